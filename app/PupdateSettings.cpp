#include "app/PupdateSettings.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/system/IniFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "Modul";

// True when `path` lies in `folder` or below it; both are canonical.
bool IsBelow(const fs::path& path, const fs::path& folder) {
  auto [inFolder, inPath] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return inFolder == folder.end() && inPath != path.end();
}

}  // namespace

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

bool IsLanguageFile(const std::string& programFolder, const std::string& name) {
  if (!IsNameInsideFolder(name)) return false;
  std::error_code error;
  const fs::path path = programFolder + name;
  if (!fs::is_regular_file(path, error)) return false;
  const fs::path file = fs::canonical(path, error);
  if (error) return false;
  const fs::path folder = fs::canonical(programFolder, error);
  if (error) return false;
  return IsBelow(file, folder);
}

TLanguageSettings ReadLanguageSettings(const std::string& programFolder) {
  TLanguageSettings settings;
  std::unique_ptr<TIniFile> ini;
  try {
    ini = std::make_unique<TIniFile>(programFolder + kSettingsFileName);
  } catch (...) {
    return settings;  // as good as a missing file
  }
  try {
    settings.Count = ini->ReadInteger(kSection, "FCount", 0);
    for (int64_t i = 1; i <= settings.Count; ++i) {
      std::string name = ini->ReadString(kSection, "F" + std::to_string(i), "");
      if (!IsLanguageFile(programFolder, name)) break;
      settings.Files.push_back(name);
    }
  } catch (...) {
    settings.Files.clear();
  }
  try {
    settings.LanguageName = ini->ReadString(kSection, "Language", "");
  } catch (...) {
    settings.LanguageName.clear();
  }
  return settings;
}
