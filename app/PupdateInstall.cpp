#include "app/PupdateInstall.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <set>

#include "app/Pcommon.h"
#include "app/PupdateRecord.h"
#include "app/PupdateRecovery.h"
#include "app/PupdateRunList.h"
#include "platform/system/Locale.h"
#include "platform/system/Paths.h"
#include "platform/system/SignalHold.h"

namespace {

// The part of a temporary copy's name taken from the file's name, so that the whole name
// (".", stem, ".orvalet-", kTempTokenLength characters) stays within the 255 bytes of a name.
constexpr size_t kMaxTempStem = 255 - 1 - 9 - 12;
constexpr size_t kTempTokenLength = 12;

// One distinct language file of the run, what stood under its name and what the run does with it.
struct TLanguageFile {
  std::string name;    // as listed, relative to both folders
  std::string source;
  std::string target;
  TFileIdentity old;   // what stood at the target before the run
  bool inPlace = false;  // the target already holds the same bytes and permission bits
  std::string backupName;  // full path, once the file is reached
  std::string tempPath;    // full path of its temporary copy
};

// The key under which names are kept apart from the run's targets and backups. Upper case, so
// that on a file system that ignores case (a memory stick) two names that differ only in case
// are never taken for different files; on one that keeps case this only passes over a backup
// name that would have been free.
std::string CollisionKey(const std::string& path) { return AnsiUpperCase(NormalizeFolderPath(path)); }

std::string NameIn(const std::string& folder, const std::string& path) {
  return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : path;
}

// A random token for the names of the run's temporary copies, from the letters and digits.
std::string TempToken() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::string token;
  for (size_t i = 0; i < kTempTokenLength; ++i) token += kChars[device() % (sizeof kChars - 1)];
  return token;
}

// The length in bytes of the character that ends at `end` (exclusive) and starts no earlier than
// `begin`: a whole UTF-8 sequence, or one byte that is not part of a valid one.
size_t LastCharLength(const std::string& text, size_t begin, size_t end) {
  size_t start = end - 1;
  size_t continuation = 0;
  while (start > begin && continuation < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
    --start;
    ++continuation;
  }
  const unsigned char lead = static_cast<unsigned char>(text[start]);
  const size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 && lead < 0xF0 ? 3
                        : lead >= 0xC0 && lead < 0xE0 ? 2 : 1;
  return (lead & 0xC0) != 0x80 && length == continuation + 1 ? length : 1;
}

class TInstallRun {
 public:
  TInstallRun(IFileOps& ops, std::string folder, std::vector<TLanguageFile> files,
              std::string stateFolder, TUpdateReport& report)
      : ops_(ops),
        folder_(std::move(folder)),
        files_(std::move(files)),
        stateFolder_(std::move(stateFolder)),
        report_(report) {
    for (const TLanguageFile& file : files_) targetKeys_.insert(CollisionKey(file.target));
  }

  // Passes over the files already in place; records the run; installs the others in order and, at
  // the first that fails, rolls back that one and the earlier ones (the later ones are left alone).
  TUpdateOutcome Run() {
    if (!Plan()) return TUpdateOutcome::Failed;
    if (record_.files.empty()) return TUpdateOutcome::Installed;
    const bool listed = AddRunInProgress(stateFolder_, folder_);
    if (!WriteRecord()) {
      if (listed) RemoveRunInProgress(stateFolder_, folder_);
      return TUpdateOutcome::Failed;
    }

    size_t reached = 0;
    bool ok = true;
    try {
      for (TLanguageFile& file : files_) {
        if (file.inPlace) continue;
        ++reached;
        if (!Install(file)) {
          ok = false;
          break;
        }
      }
      // The commit point: the new files and the folder durable, then the record durably gone.
      if (ok && !ops_.Flush()) ok = Reason("", "flush", Why());
      if (ok && (!ops_.DeleteFile(folder_ + kRunRecordName) || !ops_.Flush()))
        ok = Reason("", "record", Why());
    } catch (...) {
      ok = Reason("", "install", "an unexpected fault");
    }
    if (ok) {
      RemoveRunInProgress(stateFolder_, folder_);
      return TUpdateOutcome::Installed;
    }
    return Undo(reached);
  }

 private:
  std::string Why() const { return ops_.LastError().Text(); }

  // Adds a reason line ("name: step: why"); false, for `return Reason(...)`.
  bool Reason(const std::string& name, const std::string& step, const std::string& why) {
    report_.reasons.push_back((name.empty() ? "" : name + ": ") + step + ": " + why);
    return false;
  }

  // Looks at every target before anything changes: what stands there, and whether it is the same
  // file already. Builds the run's record. False, with a reason, when a target cannot be used.
  bool Plan() {
    const std::string token = TempToken();
    // Where the folder's file system keeps no inode numbers across a remount, old files are
    // known again by their content.
    TFileIdentity folderId;
    if (!ops_.Identify(folder_, folderId)) return Reason("", "recognise", Why());
    for (TLanguageFile& file : files_) {
      if (!ops_.Identify(file.target, file.old)) return Reason(file.name, "recognise", Why());
      if (file.old.folder) return Reason(file.name, "recognise", file.target + ": a folder is in the way");
      // A file that already holds the same bytes and permission bits is passed over, so that
      // installing twice keeps the backups of the first run, which hold the originals.
      if (file.old.regular && !ops_.SameContent(file.source, file.target, file.inPlace))
        return Reason(file.name, "compare", Why());
      if (file.inPlace) {
        report_.files.push_back(file.name + ": already in place, passed over");
        continue;
      }
      const std::string base = NameIn(folder_, file.target);
      const size_t slash = base.rfind('/');
      const std::string stem = base.substr(slash == std::string::npos ? 0 : slash + 1);
      file.tempPath = file.target.substr(0, file.target.size() - stem.size()) + "." +
                      stem.substr(0, kMaxTempStem) + ".orvalet-" + token;
      TRunRecordFile entry;
      entry.name = base;
      entry.backupName = NameIn(folder_, BackupCandidate(file.target, 0));
      entry.tempName = NameIn(folder_, file.tempPath);
      entry.hadOld = file.old.exists;
      entry.oldInode = file.old.inode;
      entry.oldSize = file.old.size;
      entry.oldMtimeNs = file.old.mtimeNs;
      if (file.old.regular && !folderId.stableInodes) {
        if (!ops_.Digest(file.target, entry.oldDigest)) return Reason(file.name, "recognise", Why());
        entry.hasDigest = true;
      }
      record_.files.push_back(std::move(entry));
    }
    return true;
  }

  // Writes the run's record and makes it durable. On failure nothing else has changed, so a
  // record that may stand without being durable goes again (when it cannot, it names no change,
  // and the next run in the folder takes it away).
  bool WriteRecord() {
    const std::string path = folder_ + kRunRecordName;
    try {
      if (ops_.WriteNewFile(path, FormatRunRecord(record_)) && ops_.Flush()) return true;
      Reason("", "record", Why());
    } catch (...) {
      Reason("", "record", "an unexpected fault");
    }
    try {
      ops_.DeleteFile(path);
    } catch (...) {
    }
    return false;
  }

  // Frees a backup name, moves the old file to it and copies the new file in.
  bool Install(TLanguageFile& file) {
    if (!FreeBackupName(file)) return false;
    const std::string backup = NameIn(folder_, file.backupName);
    if (file.old.exists) {
      if (!ops_.RenameFile(file.target, file.backupName))
        return Reason(file.name, "rename to backup", Why());
      report_.files.push_back(file.name + ": old file (" + std::to_string(file.old.size) +
                              " bytes) kept as " + backup);
    } else {
      report_.files.push_back(file.name + ": new, no old file");
    }
    // The target name is free now. A copy that may not replace keeps a file that stands there
    // after all (one that appeared since the look) from being overwritten; a copy that fails
    // leaves nothing of its own behind.
    if (!ops_.CopyToNewFile(file.source, file.target, file.tempPath))
      return Reason(file.name, "copy", Why());
    return true;
  }

  // Finds a backup name for the file that is free, deleting an old backup in the way; the name
  // found is left in file.backupName. A name that is a target of this run, a backup already
  // taken in this run, or anything but a file (a folder, a link that leads to no file, a socket)
  // is neither deleted nor used: the search passes over it.
  bool FreeBackupName(TLanguageFile& file) {
    std::string why = "no free backup name";
    for (int k = 0; k <= kBackupAlternatives; ++k) {
      file.backupName = BackupCandidate(file.target, k);
      if (file.backupName.empty()) break;
      const std::string key = CollisionKey(file.backupName);
      if (targetKeys_.count(key) != 0 || takenKeys_.count(key) != 0) continue;
      TFileIdentity id;
      if (!ops_.Identify(file.backupName, id)) {
        why = Why();
        continue;
      }
      bool free = !id.exists;
      if (!free && ops_.FileExists(file.backupName)) {
        free = ops_.DeleteFile(file.backupName);
        if (!free) why = Why();
      }
      if (free) {
        takenKeys_.insert(key);
        return true;
      }
    }
    return Reason(file.name, "delete old backup", why);
  }

  // Rolls back the first `reached` recorded files and removes the record once the folder is as
  // it was. The record stays when something could not be put back, so that recovery tries again.
  TUpdateOutcome Undo(size_t reached) {
    std::vector<std::string> lines;
    bool complete = RollBackRun(ops_, folder_, record_, reached, lines);
    try {
      if (!ops_.Flush()) complete = Reason("", "undo: flush", Why());
      // The record may be gone already (a flush after its removal failed).
      if (complete && ((!ops_.DeleteFile(folder_ + kRunRecordName) && ops_.LastError().code != ENOENT) ||
                       !ops_.Flush()))
        lines.push_back("undo: cannot remove the record: " + Why());
    } catch (...) {
      complete = Reason("", "undo", "an unexpected fault");
    }
    report_.reasons.insert(report_.reasons.end(), lines.begin(), lines.end());
    if (!complete) {
      report_.reasons.push_back("not everything could be put back; the record " + folder_ +
                                kRunRecordName + " stays, and the next start or Update rolls "
                                "the rest back");
      return TUpdateOutcome::NotRestored;
    }
    RemoveRunInProgress(stateFolder_, folder_);
    return TUpdateOutcome::Failed;
  }

  IFileOps& ops_;
  const std::string folder_;
  std::vector<TLanguageFile> files_;
  const std::string stateFolder_;
  TUpdateReport& report_;
  TRunRecord record_;
  std::set<std::string> targetKeys_;
  std::set<std::string> takenKeys_;
};

// True when one of the suite's programs is a file of the folder.
bool Recognised(IFileOps& ops, const std::string& targetFolder) {
  for (uint8_t i = 1; i <= 12; ++i)
    if (ops.FileExists(targetFolder + SuiteProgramFile(i))) return true;
  return false;
}

// True when both paths name one folder: by their text without regard to case, or by identity
// (the same folder reached through a link or a bind mount).
bool SameFolder(IFileOps& ops, const std::string& a, const std::string& b) {
  if (AnsiUpperCase(a) == AnsiUpperCase(b)) return true;
  TFileIdentity first, second;
  return ops.Identify(a, first) && ops.Identify(b, second) && first.exists && second.exists &&
         first.device == second.device && first.inode == second.inode;
}

TUpdateOutcome Update(IFileOps& ops, const TUpdateRequest& request, TUpdateReport& report) {
  std::string& targetFolder = report.targetFolder;
  targetFolder = request.currentFolder;
  if (targetFolder.empty() || targetFolder.back() != '/') targetFolder += '/';

  const TSignalHold hold;
  if (!ops.LockFolder(targetFolder)) {
    const TFileError error = ops.LastError();
    if (error.code == EWOULDBLOCK) {
      report.reasons.push_back("lock: " + targetFolder + ": another run is in progress in this folder");
      return TUpdateOutcome::Failed;
    }
    // A folder that cannot be opened is refused as one without a suite program, unless one can
    // be seen in it after all.
    if (!Recognised(ops, targetFolder)) {
      report.reasons.push_back("recognise: " + error.Text());
      return TUpdateOutcome::Refused;
    }
    report.reasons.push_back("lock: " + error.Text());
    return TUpdateOutcome::Failed;
  }
  struct TUnlock {
    IFileOps& ops;
    const std::string& folder;
    ~TUnlock() {
      try {
        ops.UnlockFolder(folder);
      } catch (...) {
        // The lock goes with the descriptor when the program ends.
      }
    }
  } unlock{ops, targetFolder};

  if (!Recognised(ops, targetFolder)) {
    report.reasons.push_back("recognise: " + targetFolder + ": none of the suite's programs is in the folder");
    return TUpdateOutcome::Refused;
  }
  if (SameFolder(ops, targetFolder, request.programFolder)) {
    report.reasons.push_back("recognise: " + targetFolder + ": this is the program's own folder");
    return TUpdateOutcome::Refused;
  }
  if (request.languageFiles.empty()) {
    report.reasons.push_back("the settings list no language files");
    return TUpdateOutcome::NothingToDo;
  }

  // An unfinished run in the folder is rolled back before this one looks at the files.
  switch (RecoverFolder(ops, targetFolder, report.reasons)) {
    case TFolderRecovery::NoRecord: break;
    case TFolderRecovery::RolledBack: RemoveRunInProgress(request.stateFolder, targetFolder); break;
    case TFolderRecovery::Unreadable: return TUpdateOutcome::Failed;
    case TFolderRecovery::Kept:
      report.reasons.push_back("recover: the unfinished run in this folder could not be rolled back");
      return TUpdateOutcome::NotRestored;
  }

  // A name listed twice is installed once: a second pass would take the file of the first for
  // the old one and push the real old file out of its backup name.
  std::vector<TLanguageFile> files;
  std::set<std::string> seen;
  for (const std::string& name : request.languageFiles) {
    TLanguageFile file;
    file.name = name;
    file.source = request.programFolder + name;
    file.target = targetFolder + name;
    if (NormalizeFolderPath(file.target) == NormalizeFolderPath(targetFolder + kRunRecordName)) {
      report.reasons.push_back(name + ": recognise: the name is the one of the run's own record");
      return TUpdateOutcome::Failed;
    }
    if (seen.insert(NormalizeFolderPath(file.target)).second) files.push_back(std::move(file));
  }
  return TInstallRun(ops, targetFolder, std::move(files), request.stateFolder, report).Run();
}

}  // namespace

std::string BackupCandidate(const std::string& target, int k) {
  const size_t slash = target.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  if (nameStart == target.size() || k < 0 || k > kBackupAlternatives) return {};
  // The name without its last character (first choice) or last three (the numbered ones).
  size_t end = target.size();
  for (int cut = k == 0 ? 1 : 3; cut > 0 && end > nameStart; --cut)
    end -= LastCharLength(target, nameStart, end);
  if (k == 0) return target.substr(0, end) + "~";
  const char digits[] = {static_cast<char>('0' + k / 10), static_cast<char>('0' + k % 10), '\0'};
  return target.substr(0, end) + "~" + digits;
}

TUpdateOutcome RunUpdate(IFileOps& ops, const TUpdateRequest& request, TUpdateReport* report) {
  TUpdateReport local;
  TUpdateReport& out = report != nullptr ? *report : local;
  out = TUpdateReport();
  try {
    out.outcome = Update(ops, request, out);
  } catch (...) {
    // A fault before the file work began (nothing has been touched), or one the run could not
    // catch where it arose.
    out.reasons.push_back("an unexpected fault ended the run");
    out.outcome = TUpdateOutcome::Failed;
  }
  return out.outcome;
}

TUpdateOutcome InstallLanguage(IFileOps& ops, const std::string& currentFolder,
                               const std::string& programFolder,
                               const std::vector<std::string>& languageFiles,
                               TUpdateReport* report) {
  return RunUpdate(ops, {currentFolder, programFolder, languageFiles, {}}, report);
}


