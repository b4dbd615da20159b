// Type-ahead in the platform's lists: typing a character selects the next item whose name starts
// with it. Characters arrive as character messages of 8-bit bytes in the user's code page (UTF-8),
// a character beyond ASCII as several messages, lead byte first; TTypeAhead gathers them into one
// character. Names and typed characters are compared without regard to case, as the locale's
// character classes fold them (æ finds Æble under a UTF-8 locale; in the "C" locale only ASCII
// letters fold).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class TTypeAhead {
 public:
  // Takes one typed byte. Returns true when it completes a character, which Typed() then gives
  // (folded). A control character, a stray continuation byte or an invalid sequence completes
  // nothing and starts over.
  bool Feed(char byte);
  uint32_t Typed() const { return typed_; }

  // The first item after from (counting on from the start after the last item, and ending at
  // from itself) whose name starts with the folded character ch; -1 when none does.
  static int FindNext(int count, int from, const std::function<std::string(int)>& name, uint32_t ch);

 private:
  std::string pending_;  // the bytes of the character being typed
  size_t expected_ = 0;  // how many bytes it has in all
  uint32_t typed_ = 0;
};

// The first character of a UTF-8 name, folded for comparing without case (0 for an empty name;
// U+FFFD for a name that does not start with a valid character).
uint32_t FoldedFirstChar(const std::string& name);
