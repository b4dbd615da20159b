/*
 * Reads the "Modul" section of the settings file into TLanguageSettings and gathers a problem line
 * for every fault instead of stopping at the first. ReadLanguageSettings first checks the file
 * with stat and a trial open, then loads it through TIniFile. ReadFileEntries then checks FCount
 * and each "F<n>" key the file holds. Each name goes through CheckLanguageFile, which first tests
 * the name as text with IsNameInsideFolder, then follows its links with fs::canonical and compares
 * the result with the canonical program folder through IsBelow. "Language" is read last, whatever
 * came before.
 */
#include "app/PupdateSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/system/IniFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "Modul";

// True when `path` lies in `folder` or below it; both are canonical.
bool IsBelow(const fs::path& path, const fs::path& folder) {
  // Compares whole path parts, not characters: with folder /opt/o, the path /opt/o/x.lan is below
  // it, while /opt/other and /opt/o itself are not.
  auto [inFolder, inPath] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return inFolder == folder.end() && inPath != path.end();
}

}  // namespace

// Only a part that is exactly ".." is refused: "x/../y" fails, while "..x", "./y" and "a//b" pass.
// An absolute name fails at once.
bool IsNameInsideFolder(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  for (;;) {
    size_t slash = name.find('/', start);
    size_t end = slash == std::string::npos ? name.size() : slash;
    if (name.compare(start, end - start, "..") == 0) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

TLanguageFileState CheckLanguageFile(const std::string& programFolder, const std::string& name) {
  if (name.empty()) return TLanguageFileState::Empty;
  if (!IsNameInsideFolder(name)) return TLanguageFileState::LeadsOut;
  std::error_code error;
  const fs::path path = programFolder + name;
  // fs::status follows links, so a link to nothing reads as not_found. That case is tested before
  // `error`, which is set for it as well.
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return TLanguageFileState::Missing;
  if (error) return TLanguageFileState::Unreachable;
  if (status.type() != fs::file_type::regular) return TLanguageFileState::NotRegular;
  const fs::path file = fs::canonical(path, error);
  if (error) return TLanguageFileState::Unreachable;
  const fs::path folder = fs::canonical(programFolder, error);
  if (error) return TLanguageFileState::Unreachable;
  // A name that passed IsNameInsideFolder can still resolve outside through a link, and canonical
  // catches that.
  return IsBelow(file, folder) ? TLanguageFileState::Usable : TLanguageFileState::LeadsOut;
}

bool IsLanguageFile(const std::string& programFolder, const std::string& name) {
  return CheckLanguageFile(programFolder, name) == TLanguageFileState::Usable;
}

namespace {

// What keeps the settings file from being read, as a problem line; empty when it can be read. A
// pipe or device is looked at, never opened, so nothing here can hold the start up.
std::string SettingsFileProblem(const std::string& path) {
  // stat follows links, so a link to a regular file is accepted. The open only proves read
  // permission; the descriptor is closed at once.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    const int error = errno;
    if (error == ENOENT) return "the settings file " + path + " is missing";
    return "the settings file " + path + " cannot be reached: " + std::strerror(error);
  }
  if (!S_ISREG(st.st_mode)) return "the settings file " + path + " is not a regular file";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return "the settings file " + path + " cannot be read: " + std::strerror(errno);
  ::close(fd);
  return {};
}

// Wraps the entry's value in single quotes so that an empty or space-padded name stays visible in
// the problem line.
std::string Quoted(const std::string& value) { return "'" + value + "'"; }

// Usable gives an empty string; the return after the switch covers any other value.
std::string EntryProblem(const std::string& key, const std::string& name, TLanguageFileState state) {
  switch (state) {
    case TLanguageFileState::Usable: break;
    case TLanguageFileState::Empty: return key + " is empty";
    case TLanguageFileState::LeadsOut: return key + " leads out of the program's folder: " + Quoted(name);
    case TLanguageFileState::Missing:
      return key + " names a file that is not in the program's folder: " + Quoted(name);
    case TLanguageFileState::NotRegular:
      return key + " names something that is not a regular file: " + Quoted(name);
    case TLanguageFileState::Unreachable:
      return key + " names a file that cannot be reached: " + Quoted(name);
  }
  return {};
}

// For example (2, 4) gives "F2 to F4 are missing" and (3, 3) gives "F3 is missing".
std::string MissingEntries(int64_t first, int64_t last) {
  if (first == last) return "F" + std::to_string(first) + " is missing";
  return "F" + std::to_string(first) + " to F" + std::to_string(last) + " are missing";
}

// The numbers n from 1 to `count` whose entry "F<n>" the section has (written without leading
// zeros, as the reading asks for them), in order.
std::vector<int64_t> ListedNumbers(const TIniFile& ini, int64_t count) {
  std::vector<int64_t> numbers;
  for (const std::string& key : ini.Keys(kSection)) {
    // "f" and at most 10 digits: 2147483647, the largest FCount, has 10.
    if (key.size() < 2 || key.size() > 11 || key[0] != 'f' || key[1] == '0') continue;
    if (!std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    // At most 10 digits always fits in int64_t, so stoll cannot overflow. Keys with numbers above
    // `count` are dropped, so an FCount below 1 lists none.
    const int64_t n = std::stoll(key.substr(1));
    if (n <= count) numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// Reads FCount and the file entries into `settings`, with a problem line for each bad one.
void ReadFileEntries(const TIniFile& ini, const std::string& programFolder,
                     TLanguageSettings& settings) {
  // A default that no value can equal tells a missing key from one that is present but empty.
  constexpr const char* kAbsent = "\n";  // no value can hold a line end
  const std::string count = ini.ReadString(kSection, "FCount", kAbsent);
  // Count comes from ReadInteger, which gives 0 for a bad value. `parsed` only serves the check of
  // whether the text is a number.
  settings.Count = ini.ReadInteger(kSection, "FCount", 0);
  int32_t parsed = 0;
  if (count == kAbsent) {
    settings.Problems.push_back("FCount is missing");
  } else if (!ParseIniInteger(count, parsed)) {
    settings.Problems.push_back("FCount is not a number: " + Quoted(count));
  } else if (settings.Count < 1) {
    settings.Problems.push_back("FCount is " + std::to_string(settings.Count) +
                                ": at least one file must be listed");
  }
  // Files stays the unbroken run of good entries from F1. For example, with FCount=3, F1 good, F2
  // absent and F3 good: F1 is kept, then n=3 reports "F2 is missing", and F3 is checked but not
  // kept. Files holds 1 name, not 3, so Valid() fails.
  bool listing = true;  // every entry so far is kept
  int64_t expected = 1;
  for (int64_t n : ListedNumbers(ini, settings.Count)) {
    if (n > expected) {
      settings.Problems.push_back(MissingEntries(expected, n - 1));
      listing = false;
    }
    const std::string key = "F" + std::to_string(n);
    const std::string name = ini.ReadString(kSection, key, "");
    const TLanguageFileState state = CheckLanguageFile(programFolder, name);
    if (state == TLanguageFileState::Usable) {
      if (listing) settings.Files.push_back(name);
    } else {
      settings.Problems.push_back(EntryProblem(key, name, state));
      listing = false;
    }
    expected = n + 1;
  }
  // Entries missing after the last listed one: with FCount=5 and F3 the last, this gives "F4 to F5
  // are missing".
  if (expected <= settings.Count) settings.Problems.push_back(MissingEntries(expected, settings.Count));
}

}  // namespace

TLanguageSettings ReadLanguageSettings(const std::string& programFolder) {
  TLanguageSettings settings;
  const std::string path = programFolder + kSettingsFileName;
  std::string problem = SettingsFileProblem(path);
  if (!problem.empty()) {
    settings.Problems.push_back(std::move(problem));
    return settings;
  }
  // The object is built inside the try because its constructor may throw, and is held by a pointer
  // so it outlives that block.
  std::unique_ptr<TIniFile> ini;
  try {
    ini = std::make_unique<TIniFile>(path);
  } catch (const std::exception& e) {
    settings.Problems.push_back("the settings file " + path + " cannot be read: " + e.what());
    return settings;
  } catch (...) {
    settings.Problems.push_back("the settings file " + path + " cannot be read");
    return settings;
  }
  try {
    if (!ini->SectionExists(kSection))
      settings.Problems.push_back("the settings file has no section [" + std::string(kSection) + "]");
    else
      ReadFileEntries(*ini, programFolder, settings);
  } catch (const std::exception& e) {
    // Emptying the list on a fault keeps Valid() false, whatever entries were taken before it.
    settings.Files.clear();
    settings.Problems.push_back(std::string("the file entries cannot be read: ") + e.what());
  } catch (...) {
    settings.Files.clear();
    settings.Problems.push_back("the file entries cannot be read");
  }
  try {
    // "Language" is read even when the section is missing or the entries failed, with an empty
    // default.
    settings.LanguageName = ini->ReadString(kSection, "Language", "");
  } catch (...) {
    settings.LanguageName.clear();
  }
  return settings;
}
