#include "app/PupdateSettings.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/system/IniFile.h"

namespace {

constexpr const char* kSection = "Modul";

bool IsExistingFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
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
      if (name.empty() || !IsNameInsideFolder(name) || !IsExistingFile(programFolder + name))
        break;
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
