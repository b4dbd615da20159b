// Gathering typed bytes into characters and finding the next name that starts with one.
#include "platform/forms/TypeAhead.h"

#include <cwctype>

#include "platform/graphics/Glyphs.h"

namespace {

// The length of a UTF-8 sequence from its lead byte; 0 for a byte that cannot lead one.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// wchar_t holds Unicode code points in the C library's wide characters on this platform.
uint32_t Fold(uint32_t cp) { return static_cast<uint32_t>(std::towlower(static_cast<wint_t>(cp))); }

}  // namespace

bool TTypeAhead::Feed(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  if (pending_.empty()) {
    expected_ = SequenceLength(b);
    if (expected_ == 0 || b <= ' ' || b == 127) return false;
  } else if ((b & 0xC0) != 0x80) {
    // A new character began before the last one was whole: the broken one is dropped.
    pending_.clear();
    return Feed(byte);
  }
  pending_ += byte;
  if (pending_.size() < expected_) return false;
  std::vector<uint32_t> chars = glyphs::DecodeUtf8(pending_);
  pending_.clear();
  if (chars.size() != 1 || chars[0] == 0xFFFD) return false;
  typed_ = Fold(chars[0]);
  return true;
}

uint32_t FoldedFirstChar(const std::string& name) {
  if (name.empty()) return 0;
  size_t length = SequenceLength(static_cast<unsigned char>(name[0]));
  std::vector<uint32_t> chars = glyphs::DecodeUtf8(name.substr(0, length == 0 ? 1 : length));
  return chars.size() == 1 ? Fold(chars[0]) : 0xFFFD;
}

int TTypeAhead::FindNext(int count, int from, const std::function<std::string(int)>& name, uint32_t ch) {
  if (count <= 0) return -1;
  for (int step = 1; step <= count; ++step) {
    int i = ((from + step) % count + count) % count;
    if (FoldedFirstChar(name(i)) == ch) return i;
  }
  return -1;
}
