/*
 * Builds log records from update reports, settings checks and recoveries, turns each into text and
 * appends it to the run log in the state folder. Data goes from a LogEntryOf function to
 * FormatLogEntry and then to AppendToRunLog, and TellRun does the last two steps after writing the
 * record's reasons to standard error. Before appending, AppendToRunLog moves a full log aside to
 * the older log's name. Failures come back as reason strings rather than exceptions, so a run
 * never changes because of its log.
 */
#include "app/PupdateLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "app/PupdateOutcome.h"
#include "platform/system/StateFolder.h"

namespace {

// A line as the log writes it: a line end or carriage return inside it (a file name may hold
// one) would break the record's form, so they are written as "\n" and "\r".
std::string OneLine(const std::string& text) {
  std::string line;
  line.reserve(text.size());
  // A line end becomes two visible characters, so a name "a" + line end + "b" is logged as a,
  // backslash, n, b and stays on one log line.
  for (char c : text) {
    if (c == '\n')
      line += "\\n";
    else if (c == '\r')
      line += "\\r";
    else
      line += c;
  }
  return line;
}

// The failed step, its path and the system's reason (errno is read before anything else runs).
std::string SystemReason(const char* what, const std::string& path) {
  // errno is copied before anything else, because building the strings calls the library and may
  // change it.
  const int error = errno;
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

// Writes the whole text to the descriptor; false (errno set) when a write failed.
bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. A call
    // interrupted by a signal before writing anything is tried again.
    const ssize_t wrote = ::write(fd, p, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write of zero bytes sets no errno, so EIO is set to give the caller's reason a real
      // cause.
      if (wrote == 0) errno = EIO;
      return false;
    }
    p += wrote;
    left -= static_cast<size_t>(wrote);
  }
  return true;
}

int OpenLog(const std::string& path) {
  // O_APPEND puts every write at the end even when another process appends at the same time.
  // O_NOFOLLOW refuses a symbolic link as the log. A newly made log gets mode 0600, readable and
  // writable by its owner only.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
}

}  // namespace

std::string OrvaletStateFolder() { return UserStateFolder("orvalet"); }

TLogEntry LogEntryOfInstall(const TUpdateReport& report, const std::string& folderAsked,
                           const std::string& language) {
  TLogEntry record;
  record.action = "install";
  // When the report names no folder (an empty targetFolder), the folder asked for stands in.
  record.folder = report.targetFolder.empty() ? folderAsked : report.targetFolder;
  record.language = language;
  record.files = report.files;
  record.outcome = OutcomeLogName(report.outcome);
  record.reasons = report.reasons;
  return record;
}

TLogEntry LogEntryOfSettings(const TLanguageSettings& settings, const std::string& programFolder) {
  TLogEntry record;
  record.action = "settings check";
  record.folder = programFolder;
  record.language = settings.LanguageName;
  record.outcome = settings.Valid() ? "the settings pass the check" : "the settings fail the check";
  record.reasons = settings.Problems;
  return record;
}

TLogEntry LogEntryOfRecovery(const TRecoveryReport& recovery) {
  TLogEntry record;
  record.action = "recovery";
  for (const std::string& folder : recovery.undone) record.files.push_back("rolled back: " + folder);
  for (const std::string& folder : recovery.kept) record.files.push_back("kept for later: " + folder);
  record.outcome = recovery.kept.empty() ? "done" : "not every folder could be reached";
  record.reasons = recovery.reasons;
  return record;
}

std::string FormatLogEntry(const TLogEntry& record, std::time_t when) {
  char stamp[64] = "";
  std::tm local{};
  // If the local time or its formatting fails (strftime returns 0), the stamp is '@' followed by
  // the raw count of seconds.
  if (::localtime_r(&when, &local) == nullptr ||
      std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %z", &local) == 0)
    std::snprintf(stamp, sizeof stamp, "@%lld", static_cast<long long>(when));
  std::string text = "== " + std::string(stamp) + "  " + OneLine(record.action) + "\n";
  // The folder and language lines are left out when empty, but the outcome line is always written.
  if (!record.folder.empty()) text += "folder: " + OneLine(record.folder) + "\n";
  if (!record.language.empty()) text += "language: " + OneLine(record.language) + "\n";
  for (const std::string& line : record.files) text += "file: " + OneLine(line) + "\n";
  text += "outcome: " + OneLine(record.outcome) + "\n";
  for (const std::string& line : record.reasons) text += "reason: " + OneLine(line) + "\n";
  // The empty line at the end separates this record from the next.
  return text + "\n";
}

bool AppendToRunLog(const std::string& stateFolder, const std::string& text, std::string& error,
                    uint64_t limit) {
  try {
    if (stateFolder.empty()) {
      error = "no state folder for the log (no home folder)";
      return false;
    }
    if (!MakeFolders(stateFolder)) {
      error = SystemReason("cannot make the folder", stateFolder);
      return false;
    }
    // The state folder carries its trailing '/', so the name is joined without a separator.
    const std::string path = stateFolder + kRunLogName;
    int fd = OpenLog(path);
    if (fd < 0) {
      error = SystemReason("cannot open", path);
      return false;
    }
    struct stat st;
    // With the default limit of 1,048,576, a log of 1,048,000 bytes and a record of 1,000 bytes
    // give 1,049,000, so the log is moved aside. An empty log is never moved aside, so an
    // oversized record still goes into a fresh log. If fstat fails, the text is appended without
    // this check.
    if (::fstat(fd, &st) == 0 && st.st_size > 0 &&
        static_cast<uint64_t>(st.st_size) + text.size() > limit) {
      ::close(fd);
      const std::string older = stateFolder + kOldRunLogName;
      // rename replaces any older log already under that name.
      if (::rename(path.c_str(), older.c_str()) != 0) {
        error = SystemReason("cannot move the full log aside to", older);
        return false;
      }
      fd = OpenLog(path);
      if (fd < 0) {
        error = SystemReason("cannot open", path);
        return false;
      }
    }
    const bool wrote = WriteAll(fd, text);
    // The reason is taken right after the write, before close can change errno. A close failure is
    // reported only when the write itself succeeded.
    if (!wrote) error = SystemReason("cannot write", path);
    if (::close(fd) != 0 && wrote) {
      error = SystemReason("cannot write", path);
      return false;
    }
    return wrote;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  } catch (...) {
    error = "an unknown fault";
    return false;
  }
}

void TellRun(const TLogEntry& record, const std::string& stateFolder, std::ostream& err) {
  try {
    // The reasons go to standard error first, so they are seen even if the log cannot be written.
    for (const std::string& reason : record.reasons) err << "orvalet: " << OneLine(reason) << '\n';
    std::string error;
    if (!AppendToRunLog(stateFolder, FormatLogEntry(record, std::time(nullptr)), error))
      err << "orvalet: the log of runs was not written: " << error << '\n';
    err.flush();
  } catch (...) {
    // Standard error itself failed: nothing is left to tell it on.
  }
}
