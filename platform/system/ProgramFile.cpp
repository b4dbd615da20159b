#include "platform/system/ProgramFile.h"

#include <unistd.h>

#include <vector>

std::string ProgramFileName() {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::string();
    if (static_cast<size_t>(length) < buffer.size())
      return std::string(buffer.data(), static_cast<size_t>(length));
    buffer.resize(buffer.size() * 2);  // the name may have been cut: try a larger buffer
  }
}

