// The count of image data sent to the X server, and its optional log file.
#include "platform/screen/x11/X11Traffic.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// With the variable unset the path is empty, and the constructor then opens no file.
TImageTraffic TImageTraffic::FromEnvironment() {
  const char* path = std::getenv("ORVALET_X11_TRAFFIC");
  return TImageTraffic(path ? path : "");
}

TImageTraffic::TImageTraffic(const std::string& logPath) {
  if (logPath.empty()) return;
  log_ = std::fopen(logPath.c_str(), "a");
  // Without the file, log_ stays null and Count still counts requests and bytes.
  if (!log_) std::fprintf(stderr, "orvalet: cannot write %s: %s\n", logPath.c_str(), std::strerror(errno));
}

TImageTraffic::TImageTraffic(TImageTraffic&& other) noexcept
    : requests_(other.requests_), bytes_(other.bytes_), log_(other.log_) {
  // The moved-from object no longer closes the file; only the new one does.
  other.log_ = nullptr;
}

TImageTraffic::~TImageTraffic() {
  if (log_) std::fclose(log_);
}

void TImageTraffic::Count(const TRect& r, int bitsPerPixel) {
  ++requests_;
  // Widened to 64 bits before multiplying, so a large area cannot overflow int: 100 by 50 at 32
  // bits per pixel adds 20000 bytes.
  bytes_ += static_cast<int64_t>(r.Width()) * r.Height() * bitsPerPixel / 8;
  if (!log_) return;
  std::fprintf(log_, "%lld %lld %d %d %d %d\n", static_cast<long long>(requests_), static_cast<long long>(bytes_),
               r.Left, r.Top, r.Width(), r.Height());
  // Flushed after each request, so the file is current while the program runs.
  std::fflush(log_);
}
