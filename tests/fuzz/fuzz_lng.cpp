// The reader of the language text file (mirel.lng) over any bytes: every key is a trimmed,
// non-empty name of one line, every text one line, and a byte order mark changes nothing.
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "mirel/LngFile.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const TLngTexts texts = ParseLng(content);
  for (const auto& [key, text] : texts) {
    FUZZ_CHECK(!key.empty());
    FUZZ_CHECK(!IsBlank(key.front()) && !IsBlank(key.back()));
    FUZZ_CHECK(key.front() != ';');
    FUZZ_CHECK(key.find('\n') == std::string::npos && key.find('=') == std::string::npos);
    FUZZ_CHECK(text.find('\n') == std::string::npos);
    FUZZ_CHECK(key.size() + text.size() < size);
  }
  if (content.substr(0, 3) != "\xEF\xBB\xBF") {
    const std::string marked = "\xEF\xBB\xBF" + std::string(content);
    FUZZ_CHECK(ParseLng(marked) == texts);
  }
  return 0;
}
