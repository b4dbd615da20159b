// The X11 screen's own count of the image data it sends to the server: how many image requests
// and how many bytes of pixels, so that a test (or a user on a slow remote display) can see what
// the program costs the connection. With ORVALET_X11_TRAFFIC naming a file, each request appends
// one line to it: "<requests so far> <bytes so far> <left> <top> <width> <height>".
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/graphics/Types.h"

class TImageTraffic {
 public:
  // Reads ORVALET_X11_TRAFFIC; without it nothing is written. A file that cannot be opened is
  // said once on standard error and counting goes on without it.
  static TImageTraffic FromEnvironment();
  explicit TImageTraffic(const std::string& logPath);
  ~TImageTraffic();
  TImageTraffic(TImageTraffic&& other) noexcept;
  TImageTraffic(const TImageTraffic&) = delete;
  TImageTraffic& operator=(const TImageTraffic&) = delete;

  // One image request for the area r, of bitsPerPixel pixels.
  void Count(const TRect& r, int bitsPerPixel);
  int64_t Requests() const { return requests_; }
  int64_t Bytes() const { return bytes_; }

 private:
  int64_t requests_ = 0;
  int64_t bytes_ = 0;
  std::FILE* log_ = nullptr;
};
