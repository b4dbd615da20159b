// A reader for private-profile settings files ("[Section]" headers and "Key=Value" lines).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Reads the whole file once, when it is constructed; every Read... call answers from memory.
// A file that is missing, cannot be read or is not a regular file (a folder, a pipe, a device)
// behaves as an empty file.
//
// Reading rules:
// - section and key names match regardless of (ASCII) letter case;
// - blanks (spaces, tabs) around names and values are dropped;
// - a value enclosed in one pair of equal quotation marks (' or ") loses them;
// - at most MaxValueLength characters of a value are read;
// - of two equal sections the first wins (the second one's keys are not seen), and of two equal
//   keys in a section the first wins;
// - a line whose first non-blank character is ';' is a comment, lines without '=' are ignored,
//   and key lines before the first section header belong to no section;
// - lines end with "\n" or "\r\n"; a value ends at a NUL byte.
class TIniFile {
 public:
  // A value is read into a buffer of 2,048 characters, one of them the terminating NUL.
  static constexpr size_t MaxValueLength = 2047;
  // Of a line longer than this only its first MaxLineLength bytes are kept, so a file without line
  // ends takes bounded memory.
  static constexpr size_t MaxLineLength = 1 << 20;

  explicit TIniFile(const std::string& fileName);

  // Settings read from text in memory by the same rules, as if it were a file's content; the
  // file name is empty.
  static TIniFile FromText(std::string_view text);

  const std::string& FileName() const { return fileName_; }

  // The value of the key, or `defaultValue` when the section or key is missing. A key that is
  // present with an empty value reads as the empty string.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;

  // The value as a whole number: decimal with an optional sign, or hexadecimal after "0x", "0X" or
  // "$"; the number must fit a signed 32-bit integer. Anything else, an empty or missing value
  // included, reads as `defaultValue`.
  int32_t ReadInteger(const std::string& section, const std::string& key,
                      int32_t defaultValue) const;

  bool SectionExists(const std::string& section) const;

  // The key names of a section as the file spells them in lower case (names match regardless of
  // case), in no particular order; empty when the section is missing.
  std::vector<std::string> Keys(const std::string& section) const;

 private:
  using TKeys = std::unordered_map<std::string, std::string>;  // folded key -> value
  struct TLoadState;

  TIniFile() = default;
  void Load();
  // Takes the next piece of the content; Finish takes the last line, which has no line end.
  void Feed(TLoadState& state, const char* p, const char* end);
  void Finish(TLoadState& state);
  void ParseLine(std::string& line, TKeys*& current);
  const std::string* Find(const std::string& section, const std::string& key) const;

  std::string fileName_;
  std::unordered_map<std::string, TKeys> sections_;  // folded section name -> its keys
};

// Parses a whole number as ReadInteger does; false when the text is not one.
bool ParseIniInteger(const std::string& text, int32_t& value);
