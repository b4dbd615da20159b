// Reading the main window's settings from orvalet.ini in the program's folder: the language's
// files and its display name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TLanguageSettings {
  int32_t Count = 0;               // "FCount" as read (0 when missing or not a whole number)
  std::vector<std::string> Files;  // the listed files that exist, as read, in key order
  std::string LanguageName;        // "Language", empty when missing

  // The settings pass the check when at least one file is listed and every one of "F1" to
  // "F" + Count names an existing file.
  bool Valid() const {
    return !Files.empty() && Count >= 1 && Files.size() == static_cast<size_t>(Count);
  }
};

// The name of the settings file in the program's folder.
inline constexpr const char* kSettingsFileName = "orvalet.ini";

// Reads `programFolder` + "orvalet.ini" (once) from its section "Modul": "FCount", then "F1",
// "F2", ... up to "F" + FCount, then "Language". A file entry is kept when IsLanguageFile says so;
// the reading stops at the first entry that is not kept, since the settings then fail the check
// whatever follows. A fault while reading the files empties the list; one while reading
// "Language" leaves it empty. `programFolder` ends with a separator. A settings file that is not
// a regular file reads as a missing one.
TLanguageSettings ReadLanguageSettings(const std::string& programFolder);

// True when `name` is a relative path with no ".." part, so joined to a folder it stays inside it.
bool IsNameInsideFolder(const std::string& name);

// True when `programFolder` + `name` names an existing regular file of the program's folder: the
// name passes IsNameInsideFolder, and with every link on its way followed the file still lies in
// the folder or below it. A link to a file in the folder counts as that file; a link (or a linked
// subfolder) leading out of the folder does not count, as an absolute name does not: the update
// copies the language's own files, never a file from elsewhere on the disk.
bool IsLanguageFile(const std::string& programFolder, const std::string& name);
