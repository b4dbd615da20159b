/*
 * Parses settings text into a map from folded section names to maps of folded keys and values,
 * once, when the object is built. Load reads a regular file in 64 KiB pieces, and FromText passes
 * text in memory. Both hand the pieces to Feed, which cuts them into lines carried across pieces
 * in TLoadState, and then to Finish, which parses the line left without a line end. ParseLine
 * fills sections_, and every lookup trims and folds the names it is given the same way, so they
 * meet the stored form.
 */
#include "platform/system/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// '\r' counts as a blank, so the '\r' of a "\r\n" line end is dropped by trimming, like a trailing
// space.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Lowers ASCII letters only; other bytes stay as they are, so names that differ in non-ASCII case
// do not match.
std::string Fold(const std::string& name) {
  std::string folded = name;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// The part of [begin, end) without blanks at either end.
std::string Trimmed(const char* begin, const char* end) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  return std::string(begin, end);
}

std::string ValueOf(const char* begin, const char* end) {
  std::string value = Trimmed(begin, end);
  // Quotes come off only when the first and last characters are the same quote mark: 'a" keeps
  // both, and a value of one quote character stays.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  // The cut comes after the quotes are taken off, so a quoted value may keep MaxValueLength
  // characters of its content.
  if (value.size() > TIniFile::MaxValueLength) value.resize(TIniFile::MaxValueLength);
  return value;
}

}  // namespace

// Where the reading of the content stands between two pieces of it.
struct TIniFile::TLoadState {
  TKeys* current = nullptr;  // the keys of the section being read; null outside of one
  std::string line;          // the start of a line whose end has not come yet
  bool lineCut = false;      // the rest of an overlong line is being skipped
};

TIniFile::TIniFile(const std::string& fileName) : fileName_(fileName) { Load(); }

TIniFile TIniFile::FromText(std::string_view text) {
  TIniFile ini;
  TLoadState state;
  ini.Feed(state, text.data(), text.data() + text.size());
  ini.Finish(state);
  return ini;
}

void TIniFile::Load() {
  // O_NONBLOCK: opening a pipe must not wait for a writer; only a regular file is read.
  int fd = ::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st;
  // A folder, device or pipe that opened is closed again and leaves no sections.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  TLoadState state;
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // end of file, or a read error: what was read so far stands
    Feed(state, buffer, buffer + got);
  }
  ::close(fd);
  Finish(state);
}

void TIniFile::Feed(TLoadState& state, const char* p, const char* end) {
  while (p < end) {
    const char* stop = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (stop == nullptr) stop = end;
    if (!state.lineCut) {
      // state.line never exceeds MaxLineLength, so room cannot wrap around. Example: with
      // 1,048,570 bytes held and 10 more of the line in this piece, 6 are kept, lineCut is set,
      // and the other 4 are skipped with everything up to the next '\n'.
      size_t room = MaxLineLength - state.line.size();
      size_t take = static_cast<size_t>(stop - p);
      if (take > room) {
        take = room;
        state.lineCut = true;
      }
      state.line.append(p, take);
    }
    if (stop == end) return;  // the line goes on in the next piece
    // A cut line is still parsed from its kept start; lineCut is then reset so the next line is
    // read in full.
    ParseLine(state.line, state.current);
    state.line.clear();
    state.lineCut = false;
    p = stop + 1;
  }
}

void TIniFile::Finish(TLoadState& state) {
  if (!state.line.empty()) ParseLine(state.line, state.current);
  state.line.clear();
}

void TIniFile::ParseLine(std::string& line, TKeys*& current) {
  // A NUL ends the line's text, as it ends a C string.
  size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  const char* p = line.data();
  const char* end = p + line.size();
  while (p < end && IsBlank(*p)) ++p;
  if (p == end || *p == ';') return;
  if (*p == '[') {
    // A header without ']' takes the rest of the line as its name, so "[Main" opens section
    // "main"; text after ']' is ignored.
    const char* close = p + 1;
    while (close < end && *close != ']') ++close;
    std::string name = Fold(Trimmed(p + 1, close));
    auto [it, added] = sections_.try_emplace(name);
    current = added ? &it->second : nullptr;  // a repeated section is not read
    return;
  }
  // Key lines before the first header, or inside a repeated section, are dropped.
  if (current == nullptr) return;
  const char* equals = p;
  while (equals < end && *equals != '=') ++equals;
  if (equals == end) return;
  std::string key = Fold(Trimmed(p, equals));
  if (key.empty()) return;
  if (current->find(key) == current->end()) current->emplace(std::move(key), ValueOf(equals + 1, end));
}

const std::string* TIniFile::Find(const std::string& section, const std::string& key) const {
  // Lookup names get the same trimming and folding as stored names, so " Main " finds section
  // "main".
  auto s = sections_.find(Fold(Trimmed(section.data(), section.data() + section.size())));
  if (s == sections_.end()) return nullptr;
  auto k = s->second.find(Fold(Trimmed(key.data(), key.data() + key.size())));
  if (k == s->second.end()) return nullptr;
  return &k->second;
}

bool TIniFile::SectionExists(const std::string& section) const {
  return sections_.count(Fold(Trimmed(section.data(), section.data() + section.size()))) != 0;
}

std::vector<std::string> TIniFile::Keys(const std::string& section) const {
  std::vector<std::string> keys;
  auto s = sections_.find(Fold(Trimmed(section.data(), section.data() + section.size())));
  if (s == sections_.end()) return keys;
  keys.reserve(s->second.size());
  for (const auto& entry : s->second) keys.push_back(entry.first);
  return keys;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const std::string* value = Find(section, key);
  return value ? *value : defaultValue;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                              int32_t defaultValue) const {
  const std::string* text = Find(section, key);
  int32_t value;
  if (text != nullptr && ParseIniInteger(*text, value)) return value;
  return defaultValue;
}

bool ParseIniInteger(const std::string& text, int32_t& value) {
  size_t i = 0;
  unsigned base = 10;
  bool negative = false;
  // Hex takes no sign, so "-0x10" fails. A bare "0x" falls to the decimal branch and fails at 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
  } else if (text.size() > 1 && text[0] == '$') {
    base = 16;
    i = 1;
  } else if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return false;
  // The negative limit is one larger, so "-2147483648" gives INT32_MIN, while "2147483648" and
  // "0x80000000" fail.
  const int64_t limit = negative ? int64_t{1} << 31 : std::numeric_limits<int32_t>::max();
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    magnitude = magnitude * base + digit;
    // The check after each digit keeps magnitude at most 2^31 * 16 + 15, well inside int64_t, so a
    // long digit string fails before it can overflow.
    if (magnitude > limit) return false;
  }
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}
