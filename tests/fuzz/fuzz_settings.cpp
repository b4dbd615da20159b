// The settings reader over any bytes: reading the program's settings from them never faults, every
// value keeps the reader's limits, and whole numbers read as an independent parse of the same text
// says.
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/system/IniFile.h"

namespace {

const std::string kDefault = "\x01<default>";

// A name in capitals and between blanks.
std::string Shouted(const std::string& name) {
  std::string shouted = " \t" + name + "\t ";
  for (char& c : shouted)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return shouted;
}

bool AllOf(std::string_view text, bool (*digit)(char)) {
  if (text.empty()) return false;
  for (char c : text)
    if (!digit(c)) return false;
  return true;
}
bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) {
  return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A whole number as the reader's rules put it, through the C library: decimal with an optional
// sign, or hexadecimal after "0x", "0X" or "$"; it must fit a signed 32-bit integer.
bool ReferenceInteger(const std::string& text, int32_t& value) {
  std::string digits;
  int base = 10;
  bool negative = false;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    digits = text.substr(2);
    base = 16;
  } else if (text.size() > 1 && text[0] == '$') {
    digits = text.substr(1);
    base = 16;
  } else if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    digits = text.substr(1);
    negative = text[0] == '-';
  } else {
    digits = text;
  }
  if (!AllOf(digits, base == 16 ? IsHex : IsDecimal)) return false;
  errno = 0;
  const unsigned long long magnitude = std::strtoull(digits.c_str(), nullptr, base);
  if (errno == ERANGE) return false;
  const unsigned long long limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
  if (magnitude > limit) return false;
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                   : static_cast<int32_t>(magnitude);
  return true;
}

void CheckValue(const std::string& value) {
  if (value == kDefault) return;
  FUZZ_CHECK(value.size() <= TIniFile::MaxValueLength);
  FUZZ_CHECK(value.find('\n') == std::string::npos);
  FUZZ_CHECK(value.find('\0') == std::string::npos);
}

void CheckInteger(const TIniFile& ini, const std::string& section, const std::string& key) {
  const std::string text = ini.ReadString(section, key, "");
  int32_t parsed = 0;
  const bool isNumber = ParseIniInteger(text, parsed);
  int32_t expected = 0;
  FUZZ_CHECK(isNumber == ReferenceInteger(text, expected));
  if (isNumber) FUZZ_CHECK(parsed == expected);
  FUZZ_CHECK(ini.ReadInteger(section, key, -77) == (isNumber ? parsed : -77));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TIniFile ini = TIniFile::FromText(text);

  // What the program reads: the count, the file entries it names (a few), the language's name.
  CheckInteger(ini, "Modul", "FCount");
  const int32_t count = ini.ReadInteger("Modul", "FCount", 0);
  for (int32_t i = 1; i <= count && i <= 16; ++i)
    CheckValue(ini.ReadString("Modul", "F" + std::to_string(i), kDefault));
  CheckValue(ini.ReadString("Modul", "Language", kDefault));

  // The first section and the first key line after it, asked for as a user might write them:
  // blanks around a name and letter case never change the answer.
  const size_t open = text.find('[');
  const size_t close = text.find(']', open == std::string_view::npos ? text.size() : open);
  const size_t lineEnd = text.find('\n', close == std::string_view::npos ? text.size() : close);
  const size_t equals = text.find('=', lineEnd == std::string_view::npos ? text.size() : lineEnd);
  if (equals != std::string_view::npos && close - open < 256) {
    const size_t keyStart = text.rfind('\n', equals) + 1;
    const std::string section(text.substr(open + 1, close - open - 1));
    const std::string key(text.substr(keyStart, equals - keyStart));
    CheckValue(ini.ReadString(section, key, kDefault));
    CheckInteger(ini, section, key);
    FUZZ_CHECK(ini.ReadString(Shouted(section), Shouted(key), kDefault) ==
               ini.ReadString(section, key, kDefault));
    FUZZ_CHECK(ini.SectionExists(Shouted(section)) == ini.SectionExists(section));
  }

  // The whole input as one number, for the number reader alone.
  if (size <= 64) {
    const std::string whole(text);
    int32_t parsed = 0;
    int32_t expected = 0;
    const bool isNumber = ParseIniInteger(whole, parsed);
    FUZZ_CHECK(isNumber == ReferenceInteger(whole, expected));
    if (isNumber) FUZZ_CHECK(parsed == expected);
  }
  return 0;
}
