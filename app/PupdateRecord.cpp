/*
 * Writes and reads the record of a run in progress. The record is a header line, then one "file"
 * line per file with its escaped names and the old file's identity or "none", then an end line.
 * FormatRunRecord and ParseRunRecord mirror each other. The parser is strict: any departure fails
 * with a reason that carries the line number. It also sets `torn` when the text looks cut off
 * while being written, as opposed to text that is wrong in form.
 */
#include "app/PupdateRecord.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

constexpr const char* kHeader = "orvalet run record 1";
constexpr const char* kEnd = "end";
// The longest file name a folder may hold, in bytes.
constexpr size_t kMaxNameBytes = 255;

// Only these bytes appear as they are. Every other byte, the separator '/' and space included, is
// escaped.
bool Unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-' || c == '~' || c == '+' || c == ',' || c == '=' || c == '@';
}

// Every byte but the unreserved ones as %XX, so that a name with spaces, newlines or bytes that
// are not text stays one field of one line.
std::string Escape(const std::string& name) {
  // Each escaped byte becomes '%' and two upper-case hex digits. A line end (byte 10) becomes
  // "%0A" and a space "%20".
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const std::string& field, std::string& name) {
  name.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    if (c == '%') {
      // A '%' needs two more characters after it, so a field ending in "%4" fails.
      if (i + 2 >= field.size()) return false;
      const int high = HexDigit(field[i + 1]), low = HexDigit(field[i + 2]);
      if (high < 0 || low < 0) return false;
      const unsigned char decoded = static_cast<unsigned char>(high * 16 + low);
      // "%41" would decode to 'A', which Escape writes as it is, so it is refused. Lower-case hex
      // is refused by HexDigit for the same reason.
      if (Unreserved(decoded)) return false;  // one spelling per name
      name += static_cast<char>(decoded);
      i += 2;
    } else if (Unreserved(c)) {
      name += static_cast<char>(c);
    } else {
      return false;
    }
  }
  return true;
}

// A decimal number without sign or leading zeros that fits in 63 bits (in 64 without `signedRange`).
bool ParseNumber(const std::string& text, uint64_t& value, bool signedRange = true) {
  // This rejects an empty text, more than 20 digits (UINT64_MAX has 20) and leading zeros such as
  // "07", though "0" itself passes.
  if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0')) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // This checks for overflow before multiplying. At value 1844674407370955161, the digit 6 still
    // fits but 7 would pass UINT64_MAX.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return !signedRange || value <= static_cast<uint64_t>(INT64_MAX);
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    // Empty fields are kept: "a//b" gives "a", "" and "b", and an empty line gives one empty
    // field.
    const size_t at = line.find(separator, start);
    fields.push_back(line.substr(start, at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return fields;
}

}  // namespace

bool IsRecordName(const std::string& name) {
  if (name.find('\0') != std::string::npos) return false;
  // Each part between slashes must be a real name, so "/a" (empty first part), "a/../b" and "" are
  // all refused.
  for (const std::string& part : Split(name, '/'))
    if (part.empty() || part.size() > kMaxNameBytes || part == "." || part == "..") return false;
  return true;
}

std::string FormatRunRecord(const TRunRecord& record) {
  std::string text = std::string(kHeader) + "\n";
  for (const TRunRecordFile& file : record.files) {
    text += "file " + Escape(file.name) + " " + Escape(file.backupName) + " " +
            Escape(file.tempName) + " ";
    // The identity is written as inode/size/mtime, with "/digest" added only when there is one,
    // for example "12/340/5000/77".
    if (file.hadOld) {
      text += std::to_string(file.oldInode) + "/" + std::to_string(file.oldSize) + "/" +
              std::to_string(file.oldMtimeNs);
      if (file.hasDigest) text += "/" + std::to_string(file.oldDigest);
    }
    else
      text += "none";
    text += "\n";
  }
  return text + kEnd + "\n";
}

// `torn` is set for empty text, a missing end line or a last line without its line end. A wrong
// header or a bad field fails with `torn` false.
bool ParseRunRecord(const std::string& text, TRunRecord& record, std::string& error, bool& torn) {
  record = TRunRecord();
  torn = false;
  std::istringstream lines(text);
  std::string line;
  size_t number = 0;
  bool ended = false;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    // The last line without its end of line, before the end line was written: cut while written.
    if (lines.eof() && !ended) {
      torn = true;
      return fail("cut short");
    }
    // Nothing, not even an empty line, may follow the end line.
    if (ended) return fail("text after the end line");
    if (number == 1) {
      if (line != kHeader) return fail("not a run record of this program");
      continue;
    }
    if (line == kEnd) {
      ended = true;
      continue;
    }
    const std::vector<std::string> fields = Split(line, ' ');
    // Escaped names hold no spaces, so a file line written by FormatRunRecord splits into exactly
    // five fields.
    if (fields.size() != 5 || fields[0] != "file") return fail("not a file line");
    TRunRecordFile file;
    if (!Unescape(fields[1], file.name) || !IsRecordName(file.name)) return fail("a bad file name");
    if (!Unescape(fields[2], file.backupName) || !IsRecordName(file.backupName))
      return fail("a bad backup name");
    if (!Unescape(fields[3], file.tempName) || !IsRecordName(file.tempName))
      return fail("a bad temporary name");
    if (fields[4] != "none") {
      const std::vector<std::string> parts = Split(fields[4], '/');
      uint64_t inode = 0, size = 0, mtime = 0;
      if ((parts.size() != 3 && parts.size() != 4) || !ParseNumber(parts[0], inode) ||
          !ParseNumber(parts[1], size) || !ParseNumber(parts[2], mtime) ||
          (parts.size() == 4 && !ParseNumber(parts[3], file.oldDigest, false)))
        return fail("a bad identity of the old file");
      // Three parts mean no digest. The digest is the only number read over the full 64-bit range.
      file.hasDigest = parts.size() == 4;
      file.hadOld = true;
      file.oldInode = inode;
      // These casts keep the value, because ParseNumber accepted nothing above INT64_MAX here.
      file.oldSize = static_cast<int64_t>(size);
      file.oldMtimeNs = static_cast<int64_t>(mtime);
    }
    record.files.push_back(std::move(file));
  }
  // Getting here means every line read had its line end. The record still counts as torn when
  // nothing was read or the end line never came.
  torn = number == 0 || !ended;
  if (number == 0) return fail("empty");
  if (!ended) return fail("no end line");
  if (!text.empty() && text.back() != '\n') return fail("no end of line after the end line");
  return true;
}
