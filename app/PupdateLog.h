// The log of runs: each run of the update (from the window or the quiet mode), each settings file
// that failed the check and each recovery of unfinished runs appends a record to orvalet.log in
// the per-user state folder, and its reasons go to standard error. The log is bounded: once it
// would grow past its limit it becomes orvalet.log.1 (replacing the one before) and a new one
// starts. Writing the log is a courtesy: a log that cannot be written never changes a run.
#pragma once
#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/PupdateInstall.h"
#include "app/PupdateRecovery.h"
#include "app/PupdateSettings.h"

// The log's file name in the state folder, and the name of the one older log kept beside it.
inline constexpr const char* kRunLogName = "orvalet.log";
inline constexpr const char* kOldRunLogName = "orvalet.log.1";
// A log is moved aside before a record would take it past this size, so the two files together
// stay near 2 MiB; only a single record larger than the limit makes a log longer.
inline constexpr uint64_t kRunLogLimit = uint64_t{1} << 20;

// Orvalet's per-user state folder (the log, and the record of unfinished runs), with its trailing
// '/'; empty without a home folder.
std::string OrvaletStateFolder();

// One record of the log. Every line is plain text; line ends inside a line are written as "\n".
struct TLogEntry {
  std::string action;               // "install", "settings check", "recovery"
  std::string folder;               // the folder the action worked on
  std::string language;             // the language's name from the settings (may be empty)
  std::vector<std::string> files;   // file by file, what the run did
  std::string outcome;              // a few words
  std::vector<std::string> reasons; // why it failed or was refused, what the undo did
};

// The record of an update run. `folderAsked` stands for the folder when the report names none.
TLogEntry LogEntryOfInstall(const TUpdateReport& report, const std::string& folderAsked,
                           const std::string& language);
// The record of settings that fail the check in `programFolder`.
TLogEntry LogEntryOfSettings(const TLanguageSettings& settings, const std::string& programFolder);
// The record of a recovery of unfinished runs.
TLogEntry LogEntryOfRecovery(const TRecoveryReport& recovery);

// The record as the log holds it: a header line with the local time and the action, then one
// "key: value" line each, then an empty line.
std::string FormatLogEntry(const TLogEntry& record, std::time_t when);

// Appends `text` to `stateFolder` + kRunLogName, making the folder (and its parents) when needed;
// when the log holds something and the text would take it past `limit`, the log first becomes
// kOldRunLogName. The text is written with one append, so records of runs at the same time do
// not mix. False, with `error` naming the path and the system's reason, when any step failed;
// an empty `stateFolder` (no home folder) fails too. Never throws.
bool AppendToRunLog(const std::string& stateFolder, const std::string& text, std::string& error,
                    uint64_t limit = kRunLogLimit);

// Writes each reason of the record to `err` ("orvalet: " and the reason, one line each) and
// appends the record to the log in `stateFolder`; a log that cannot be written adds one line
// saying so on `err` and nothing else. Never throws.
void TellRun(const TLogEntry& record, const std::string& stateFolder, std::ostream& err);
