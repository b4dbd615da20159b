// The update procedure behind the update button: installs the language's files from the program's
// folder into a suite program's folder, keeping each replaced file under a backup name, all or
// nothing as far as the undo steps succeed. The window shows the message for the outcome.
#pragma once
#include <string>
#include <vector>

#include "platform/system/FileOps.h"

enum class TUpdateOutcome {
  Refused,      // not a suite program's folder, or the program's own folder: MsgNoValidExe
  NothingToDo,  // no language files: MsgUpdateError, nothing touched
  Installed,    // every file in place and on disk: MsgUpdateOk
  Failed,       // stopped at a file that could not be installed and undone: MsgUpdateError
  NotRestored,  // failed, and the undo could not put everything back: MsgUpdateError
};

// What a run tells beyond its outcome, for standard error and the log of runs. Every line is
// plain text without a trailing newline.
struct TUpdateReport {
  TUpdateOutcome outcome = TUpdateOutcome::Failed;
  std::string targetFolder;          // the folder the run worked on, with its trailing '/'
  std::vector<std::string> files;    // file by file: its old state, its backup name, what became of it
  std::vector<std::string> reasons;  // why the run failed or was refused, then what the undo did
                                     // and where any file it could not put back now is
};

// Where the update runs and what it installs.
struct TUpdateRequest {
  std::string currentFolder;               // the folder list's current folder
  std::string programFolder;               // ProgramFolder, with its trailing '/'
  std::vector<std::string> languageFiles;  // LanguageFiles in settings order
  std::string stateFolder;  // the per-user state folder that lists runs in progress; empty: none
};

// Installs the language into the request's folder. The run holds the folder's lock from its first
// look at the folder to its last change, and holds SIGTERM, SIGINT and SIGHUP until it has ended.
// An unfinished run found in the folder is rolled back first. Files whose target already holds
// the same bytes and permission bits are passed over. Before its first change the run writes its
// record in the folder (and lists the folder in the state folder); it is committed when every file
// and the folder are durable and the record is durably gone, and rolled back otherwise. When
// `report` is given it is filled in. Never throws.
TUpdateOutcome RunUpdate(IFileOps& ops, const TUpdateRequest& request, TUpdateReport* report);

// currentFolder: the folder list's current folder (a trailing '/' only at a root);
// programFolder: ProgramFolder, with its trailing '/'; languageFiles: LanguageFiles in settings
// order. RunUpdate without a state folder.
TUpdateOutcome InstallLanguage(IFileOps& ops, const std::string& currentFolder,
                               const std::string& programFolder,
                               const std::vector<std::string>& languageFiles,
                               TUpdateReport* report = nullptr);

// How many numbered backup names a file may have.
inline constexpr int kBackupAlternatives = 99;

// The backup names of a target path, as the run tries them: candidate 0 is the first choice (the
// path without its last character, then "~"), candidates 1 to 99 the numbered alternatives (the
// path without its last three characters, then "~" and two digits). The cut never reaches into
// the folder part: a shorter file name loses all of its characters and no more. Empty for a path
// that does not end in a file name.
std::string BackupCandidate(const std::string& target, int k);
