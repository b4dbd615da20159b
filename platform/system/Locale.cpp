#include "platform/system/Locale.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>

void InitLocale() { std::setlocale(LC_ALL, ""); }

std::string AnsiUpperCase(const std::string& text) {
  // In a multi-byte locale a byte of 0x80 or above is part of a longer character: only the
  // single-byte characters are mapped, so every multi-byte character keeps its bytes.
  const bool multiByte = MB_CUR_MAX > 1;
  std::string result(text);
  for (char& c : result) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (multiByte && byte >= 0x80) continue;
    c = static_cast<char>(std::toupper(byte));
  }
  return result;
}

std::string LongTimeString(const std::tm& localTime) {
  const char* format = nl_langinfo(T_FMT);
  if (format == nullptr || *format == '\0') format = "%H:%M:%S";
  char buffer[256];
  size_t length = std::strftime(buffer, sizeof buffer, format, &localTime);
  if (length == 0) length = std::strftime(buffer, sizeof buffer, "%H:%M:%S", &localTime);
  return std::string(buffer, length);
}

std::string CurrentLongTimeString() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return LongTimeString(local);
}
