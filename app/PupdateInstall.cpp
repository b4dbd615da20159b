#include "app/PupdateInstall.h"

#include <algorithm>
#include <set>

#include "app/Pcommon.h"
#include "platform/system/Locale.h"

namespace {

constexpr int kAlternatives = 99;

// One distinct language file of the run and what the run has done to it so far.
struct TLanguageFile {
  std::string source;
  std::string target;
  bool movedAway = false;  // the file that stood at the target now has the backup name
  bool copied = false;     // the target holds the new file
};

// The path with repeated separators and "." parts taken out, so that two spellings of one
// name ("texts.lan", "./texts.lan") are seen as the same file.
std::string Normalised(const std::string& path) {
  std::string result;
  if (!path.empty() && path[0] == '/') result = "/";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (!result.empty() && result.back() != '/') result += '/';
      result += part;
    }
    start = end + 1;
  }
  return result;
}

// The key under which names are kept apart from the run's targets and backups. Upper case, so
// that on a file system that ignores case (a memory stick) two names that differ only in case
// are never taken for different files; on one that keeps case this only passes over a backup
// name that would have been free.
std::string CollisionKey(const std::string& path) { return AnsiUpperCase(Normalised(path)); }

// Both undo steps of one file, for what this run did to it only: the new file is deleted when the
// copy put it there, and the backup renamed back when the run moved the old file to it (so a
// stale file of the backup name is never taken for the old one). Their results are ignored and a
// fault in one does not stop the other: a backup that cannot be renamed back stays under its
// backup name, and a rename back never replaces whatever stands at the target.
void Undo(IFileOps& ops, const TLanguageFile& file, const std::string& backupName) {
  if (file.copied) {
    try {
      ops.DeleteFile(file.target);
    } catch (...) {
    }
  }
  if (file.movedAway) {
    try {
      ops.RenameFile(backupName, file.target);
    } catch (...) {
    }
  }
}

class TInstallRun {
 public:
  TInstallRun(IFileOps& ops, std::vector<TLanguageFile> files)
      : ops_(ops), files_(std::move(files)) {
    for (const TLanguageFile& file : files_) targetKeys_.insert(CollisionKey(file.target));
  }

  // Installs the files in order; at the first that fails, puts it back, undoes the earlier ones
  // in reverse order and leaves the later ones alone.
  bool Run() {
    std::vector<std::string> backupNames;  // entry j: the backup name of file j
    size_t j = 0;
    bool ok = false;
    try {
      for (; j < files_.size(); ++j) {
        ok = false;
        TLanguageFile& file = files_[j];
        backupNames.push_back(BackupCandidate(file.target, 0));
        if (!FreeBackupName(file.target, backupNames[j])) break;
        if (ops_.FileExists(file.target)) {
          if (!ops_.RenameFile(file.target, backupNames[j])) break;
          file.movedAway = true;
        }
        // The target name is free now. A copy that may not replace keeps a file that stands
        // there after all (one the existence test missed) from being overwritten; a copy that
        // fails leaves nothing of its own under the target's name, so there is nothing to delete.
        if (!ops_.CopyToNewFile(file.source, file.target)) break;
        file.copied = true;
        ok = true;
      }
      // Reported only once the files are on disk. When the flush fails they are in place but may
      // not survive a crash, while the files they replaced are safe under their backup names:
      // the whole run is undone and reported as failed, so the message never claims more than
      // what is durable.
      if (ok && !ops_.Flush()) ok = false;
    } catch (...) {
      ok = false;
    }
    if (!ok) {
      // The file being worked on (if any) first, then the earlier ones back to the first.
      for (size_t i = std::min(j + 1, files_.size()); i-- > 0;) {
        if (i < backupNames.size()) Undo(ops_, files_[i], backupNames[i]);
      }
      try {
        ops_.Flush();  // the restored names made durable; the result changes nothing
      } catch (...) {
      }
    }
    return ok;
  }

 private:
  // Finds a backup name for the target that is free, deleting an old backup in the way; the
  // name found is left in backupName. A name that is a target of this run, or a backup already
  // taken in this run, is neither deleted nor used: the search passes over it.
  bool FreeBackupName(const std::string& target, std::string& backupName) {
    for (int k = 0; k <= kAlternatives; ++k) {
      backupName = BackupCandidate(target, k);
      if (backupName.empty()) return false;
      const std::string key = CollisionKey(backupName);
      if (targetKeys_.count(key) != 0 || takenKeys_.count(key) != 0) continue;
      if (!ops_.FileExists(backupName) || ops_.DeleteFile(backupName)) {
        takenKeys_.insert(key);
        return true;
      }
    }
    return false;
  }

  IFileOps& ops_;
  std::vector<TLanguageFile> files_;
  std::set<std::string> targetKeys_;
  std::set<std::string> takenKeys_;
};

}  // namespace

std::string BackupCandidate(const std::string& target, int k) {
  const size_t slash = target.rfind('/');
  const size_t nameLength = slash == std::string::npos ? target.size() : target.size() - slash - 1;
  if (nameLength == 0 || k < 0 || k > kAlternatives) return {};
  if (k == 0) return target.substr(0, target.size() - 1) + "~";
  const size_t cut = std::min<size_t>(3, nameLength);
  const char digits[] = {static_cast<char>('0' + k / 10), static_cast<char>('0' + k % 10), '\0'};
  return target.substr(0, target.size() - cut) + "~" + digits;
}

static TUpdateOutcome InstallLanguageOutcome(IFileOps& ops, const std::string& currentFolder,
                               const std::string& programFolder, const std::vector<std::string>& languageFiles) {
  try {
    std::string targetFolder = currentFolder;
    if (targetFolder.empty() || targetFolder.back() != '/') targetFolder += '/';

    bool recognised = false;
    for (uint8_t i = 1; i <= 12 && !recognised; ++i)
      recognised = ops.FileExists(targetFolder + SuiteProgramFile(i));
    if (!recognised) return TUpdateOutcome::Refused;
    if (AnsiUpperCase(targetFolder) == AnsiUpperCase(programFolder))
      return TUpdateOutcome::Refused;
    if (languageFiles.empty()) return TUpdateOutcome::NothingToDo;

    // A name listed twice is installed once: a second pass would take the file of the first for
    // the old one and push the real old file out of its backup name.
    std::vector<TLanguageFile> files;
    std::set<std::string> seen;
    for (const std::string& name : languageFiles) {
      TLanguageFile file;
      file.source = programFolder + name;
      file.target = targetFolder + name;
      if (seen.insert(Normalised(file.target)).second) files.push_back(std::move(file));
    }
    return TInstallRun(ops, std::move(files)).Run() ? TUpdateOutcome::Installed
                                                    : TUpdateOutcome::Failed;
  } catch (...) {
    // A fault before the file work began (nothing has been touched).
    return TUpdateOutcome::Failed;
  }
}

TUpdateOutcome InstallLanguage(IFileOps& ops, const std::string& currentFolder,
                               const std::string& programFolder,
                               const std::vector<std::string>& languageFiles,
                               TUpdateReport* report) {
  const TUpdateOutcome outcome = InstallLanguageOutcome(ops, currentFolder, programFolder, languageFiles);
  if (report != nullptr) report->outcome = outcome;
  return outcome;
}
