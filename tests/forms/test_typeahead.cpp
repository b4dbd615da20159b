#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/forms/TypeAhead.h"

namespace {

// Feeds the bytes one by one and lists the characters completed.
std::vector<uint32_t> Typed(TTypeAhead& t, const std::string& bytes) {
  std::vector<uint32_t> out;
  for (char b : bytes)
    if (t.Feed(b)) out.push_back(t.Typed());
  return out;
}

}  // namespace

// Bytes gather into characters, folded by the locale; broken sequences and control characters
// give nothing and do not spoil what follows.
TEST(TypeAhead, GathersBytesIntoFoldedCharacters) {
  const char* before = setlocale(LC_CTYPE, nullptr);
  const std::string saved = before ? before : "C";
  ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  const std::vector<std::pair<std::string, std::vector<uint32_t>>> cases = {
      {"a", {'a'}},
      {"A", {'a'}},
      {"\xC3\x86", {0xE6}},                  // Æ folds to æ
      {"\xC3\xA6", {0xE6}},                  // æ
      {"\xE4\xB8\xAD", {0x4E2D}},            // a character without case
      {"\xF0\x9F\x98\x80", {0x1F600}},       // four bytes
      {"\xC3" "b", {'b'}},                   // a lead byte cut short: the next character counts
      {"\xA6" "c", {'c'}},                   // a stray continuation byte
      {"\xC0\x80" "d", {'d'}},               // an overlong form
      {"\r\t \x7F" "e", {'e'}},              // control characters and space select nothing
  };
  for (const auto& [bytes, expect] : cases) {
    TTypeAhead t;
    EXPECT_EQ(Typed(t, bytes), expect) << bytes;
  }
  EXPECT_EQ(FoldedFirstChar("\xC3\x98" "degaard"), 0xF8u);
  EXPECT_EQ(FoldedFirstChar(""), 0u);
  EXPECT_EQ(FoldedFirstChar("\xFF" "x"), 0xFFFDu);

  const std::vector<std::string> names{"apple", "\xC3\x86" "ble", "Banana", "\xC3\xA6gte"};
  auto name = [&](int i) { return names[static_cast<size_t>(i)]; };
  EXPECT_EQ(TTypeAhead::FindNext(4, 0, name, 0xE6), 1);
  EXPECT_EQ(TTypeAhead::FindNext(4, 1, name, 0xE6), 3);
  EXPECT_EQ(TTypeAhead::FindNext(4, 3, name, 0xE6), 1);  // on from the start
  EXPECT_EQ(TTypeAhead::FindNext(4, -1, name, 'a'), 0);  // nothing selected: the first
  EXPECT_EQ(TTypeAhead::FindNext(4, 0, name, 'a'), 0);   // the only one is the selected one
  EXPECT_EQ(TTypeAhead::FindNext(4, 0, name, 'z'), -1);
  EXPECT_EQ(TTypeAhead::FindNext(0, 0, name, 'a'), -1);
  setlocale(LC_CTYPE, saved.c_str());
}
