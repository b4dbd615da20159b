#include "app/PupdateRecovery.h"

#include <cerrno>
#include <set>

#include "app/PupdateInstall.h"
#include "app/PupdateRunList.h"

namespace {

// True when `id`, standing under `path`, is the old file the record names: the same inode, size
// and time of the last content change. On a file system that makes inode numbers up anew after a
// mount (FAT), the same size and content digest (and time, where the record holds no digest).
bool IsOldFile(IFileOps& ops, const std::string& path, const TRunRecordFile& file,
               const TFileIdentity& id, bool stableInodes) {
  if (!file.hadOld || !id.exists || id.folder || id.size != file.oldSize) return false;
  if (stableInodes) return id.inode == file.oldInode && id.mtimeNs == file.oldMtimeNs;
  if (!file.hasDigest) return id.mtimeNs == file.oldMtimeNs;
  uint64_t digest = 0;
  return id.regular && ops.Digest(path, digest) && digest == file.oldDigest;
}

std::string Why(IFileOps& ops) { return ops.LastError().Text(); }

// Rolls back one file; false when something could not be put back.
bool RollBackFile(IFileOps& ops, const std::string& folder, const TRunRecordFile& file,
                  bool stableInodes, std::vector<std::string>& lines) {
  const std::string path = folder + file.name;
  bool complete = true;
  TFileIdentity current;
  if (!ops.Identify(path, current)) {
    lines.push_back(file.name + ": undo: cannot look at it: " + Why(ops));
    return false;
  }
  if (file.hadOld && !IsOldFile(ops, path, file, current, stableInodes)) {
    // The old file was moved away: find it under the planned backup name or another of its
    // backup names (an old backup in the way may have made the run go on to the next one).
    std::string found;
    std::set<std::string> looked;
    for (int k = -1; k <= kBackupAlternatives && found.empty(); ++k) {
      const std::string name = k < 0 ? file.backupName : BackupCandidate(file.name, k);
      if (!IsRecordName(name) || name == file.name || !looked.insert(name).second) continue;
      TFileIdentity id;
      if (ops.Identify(folder + name, id) && IsOldFile(ops, folder + name, file, id, stableInodes))
        found = name;
    }
    if (found.empty()) {
      lines.push_back(file.name + ": undo: the old file is under none of its backup names; " +
                      "nothing changed");
      return false;
    }
    if (current.exists && !current.regular) {
      lines.push_back(file.name + ": undo: not a regular file, left alone; the old file stays " +
                      "as " + folder + found);
      return false;
    }
    if (current.exists && !ops.DeleteFile(path)) {
      lines.push_back(file.name + ": undo: cannot delete the new file: " + Why(ops) +
                      "; the old file stays as " + folder + found);
      return false;
    }
    if (!ops.RenameFile(folder + found, path)) {
      lines.push_back(file.name + ": undo: cannot rename " + found + " back: " + Why(ops) +
                      "; the old file stays as " + folder + found);
      return false;
    }
    lines.push_back(file.name + ": undo: " + (current.exists ? "new file deleted, " : "") +
                    "old file renamed back from " + found);
  } else if (!file.hadOld && current.exists) {
    if (!current.regular) {
      lines.push_back(file.name + ": undo: not a regular file, left alone");
    } else if (ops.DeleteFile(path)) {
      lines.push_back(file.name + ": undo: new file deleted");
    } else {
      lines.push_back(file.name + ": undo: cannot delete the new file: " + Why(ops));
      complete = false;
    }
  }
  TFileIdentity temp;
  if (ops.Identify(folder + file.tempName, temp) && temp.exists && temp.regular &&
      !ops.DeleteFile(folder + file.tempName))
    lines.push_back(file.name + ": undo: cannot delete the temporary copy: " + Why(ops));
  return complete;
}

}  // namespace

bool RollBackRun(IFileOps& ops, const std::string& folder, const TRunRecord& record, size_t count,
                 std::vector<std::string>& lines) {
  bool stableInodes = true;
  try {
    TFileIdentity folderId;
    stableInodes = !ops.Identify(folder, folderId) || folderId.stableInodes;
  } catch (...) {
  }
  // A fault in one file's steps does not stop the others.
  bool complete = true;
  for (size_t i = std::min(count, record.files.size()); i-- > 0;) {
    try {
      if (!RollBackFile(ops, folder, record.files[i], stableInodes, lines)) complete = false;
    } catch (...) {
      lines.push_back(record.files[i].name + ": undo: an unexpected fault");
      complete = false;
    }
  }
  return complete;
}

namespace {

TFolderRecovery RecoverRecordedRun(IFileOps& ops, const std::string& folder,
                                   std::vector<std::string>& lines) {
  const std::string recordPath = folder + kRunRecordName;
  std::string text;
  if (!ops.ReadSmallFile(recordPath, kMaxRunRecordBytes, text)) {
    if (ops.LastError().code == ENOENT) return TFolderRecovery::NoRecord;
    lines.push_back("recover: cannot read the record of an unfinished run: " + Why(ops));
    return TFolderRecovery::Unreadable;
  }
  TRunRecord record;
  std::string error;
  bool torn = false;
  if (!ParseRunRecord(text, record, error, torn) && torn) {
    // Cut short while it was written: its run changed nothing, and the record goes.
    if (!ops.DeleteFile(recordPath) || !ops.Flush()) {
      lines.push_back("recover: cannot remove the record of a run that changed nothing: " + Why(ops));
      return TFolderRecovery::Unreadable;
    }
    lines.push_back("recover: removed the record of a run that was cut short before its first change");
    return TFolderRecovery::RolledBack;
  }
  if (!error.empty()) {
    lines.push_back("recover: " + recordPath + " is not a record this program wrote (" + error +
                    "); it is left alone");
    return TFolderRecovery::Unreadable;
  }
  lines.push_back("recover: rolling back an unfinished run in " + folder);
  const bool complete = RollBackRun(ops, folder, record, record.files.size(), lines);
  if (!ops.Flush()) {
    lines.push_back("recover: flush: " + Why(ops));
    return TFolderRecovery::Kept;
  }
  if (!complete) return TFolderRecovery::Kept;
  if (!ops.DeleteFile(recordPath) || !ops.Flush()) {
    lines.push_back("recover: cannot remove the record: " + Why(ops));
    return TFolderRecovery::Kept;
  }
  return TFolderRecovery::RolledBack;
}

}  // namespace

TFolderRecovery RecoverFolder(IFileOps& ops, const std::string& folder,
                              std::vector<std::string>& lines) {
  try {
    return RecoverRecordedRun(ops, folder, lines);
  } catch (...) {
    lines.push_back("recover: an unexpected fault");
    return TFolderRecovery::Unreadable;
  }
}

TRecoveryReport RecoverUnfinishedRuns(IFileOps& ops, const std::string& stateFolder) {
  TRecoveryReport report;
  try {
    for (const std::string& folder : RunsInProgress(stateFolder)) {
      if (!ops.LockFolder(folder)) {
        const TFileError error = ops.LastError();
        // A folder gone (a stick pulled out) or held by a run that is alive stays listed.
        report.kept.push_back(folder);
        report.reasons.push_back("recover: " + folder + ": " +
                                 (error.code == EWOULDBLOCK ? "another run is in progress in this folder"
                                                            : error.Text()));
        continue;
      }
      const TFolderRecovery result = RecoverFolder(ops, folder, report.reasons);
      ops.UnlockFolder(folder);
      if (result == TFolderRecovery::Kept || result == TFolderRecovery::Unreadable) {
        report.kept.push_back(folder);
        continue;
      }
      if (result == TFolderRecovery::RolledBack) report.undone.push_back(folder);
      RemoveRunInProgress(stateFolder, folder);
    }
  } catch (...) {
  }
  return report;
}
