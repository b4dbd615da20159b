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
  // Every reason the settings fail the check, one plain line each naming its entry ("FCount is
  // not a number: 'abc'", "F3 names a file that is not in the program's folder: 'x.lan'"), in
  // the file's order; empty exactly when Valid() holds.
  std::vector<std::string> Problems;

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
// the list stops at the first entry that is not kept, since the settings then fail the check
// whatever follows. The check of the entries goes on past it so that Problems names every bad
// one; it looks only at the "F<n>" entries the file has (missing ones are named as ranges), so a
// huge FCount costs no more than the file's own size. A fault while reading the files empties the
// list (and is a problem); one while reading "Language" leaves it empty. `programFolder` ends with
// a separator. A settings file that is not a regular file reads as a missing one.
TLanguageSettings ReadLanguageSettings(const std::string& programFolder);

// True when `name` is a relative path with no ".." part, so joined to a folder it stays inside it.
bool IsNameInsideFolder(const std::string& name);

// True when `programFolder` + `name` names an existing regular file of the program's folder: the
// name passes IsNameInsideFolder, and with every link on its way followed the file still lies in
// the folder or below it. A link to a file in the folder counts as that file; a link (or a linked
// subfolder) leading out of the folder does not count, as an absolute name does not: the update
// copies the language's own files, never a file from elsewhere on the disk.
bool IsLanguageFile(const std::string& programFolder, const std::string& name);

// What a file entry's name gives in the program's folder; only Usable passes IsLanguageFile.
enum class TLanguageFileState {
  Usable,         // an existing regular file in the folder or below it
  Empty,          // the entry has no name
  LeadsOut,       // absolute, a ".." part, or a link that leads out of the folder
  Missing,        // nothing of that name (or a link to nothing)
  NotRegular,     // a folder, a device, a pipe, ...
  Unreachable,    // the system refused to look (a folder on the way that may not be searched)
};
TLanguageFileState CheckLanguageFile(const std::string& programFolder, const std::string& name);
