// What the update procedure's tests share: a throw-away folder tree with the program's folder, a
// suite folder and a bystander folder; snapshots of folders; and file operations that record
// every call and fail the ones a test names.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/PupdateInstall.h"
#include "app/PupdateRecord.h"
#include "app/PupdateRecovery.h"
#include "platform/system/FileOps.h"

namespace installkit {

namespace fs = std::filesystem;

using TFolderState = std::map<std::string, std::string>;  // relative name -> content

inline void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every entry below the folder: a file by its content, a folder as "<dir>", a link as "<link>"
// and where it points.
inline TFolderState Snapshot(const fs::path& folder) {
  TFolderState state;
  if (!fs::exists(folder)) return state;
  const size_t prefix = folder.string().size() + 1;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().string().substr(prefix);
    if (entry.is_symlink())
      state[name] = "<link>" + fs::read_symlink(entry.path()).string();
    else if (entry.is_directory())
      state[name] = "<dir>";
    else
      state[name] = ReadFile(entry.path());
  }
  return state;
}

// root/prog: the program's folder with the language's files; root/suite: a suite program's
// folder; root/other: a bystander. Removed with everything in it at the end.
class TTree {
 public:
  TTree() {
    std::string pattern = (fs::path(testing::TempDir()) / "orvalet-install-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    root_ = pattern;
    fs::create_directory(prog());
    fs::create_directory(suite());
    fs::create_directory(root_ / "other");
    WriteFile(root_ / "other" / "keep.txt", "bystander");
  }
  TTree(const TTree&) = delete;
  TTree& operator=(const TTree&) = delete;
  ~TTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path root() const { return root_; }
  fs::path prog() const { return root_ / "prog"; }
  fs::path suite() const { return root_ / "suite"; }
  std::string progFolder() const { return prog().string() + "/"; }  // as ProgramFolder
  std::string suiteFolder() const { return suite().string(); }     // as the folder list shows it

  // Everything outside the suite folder.
  TFolderState Outside() const {
    TFolderState state = Snapshot(root_);
    for (auto it = state.begin(); it != state.end();)
      it = it->first.rfind("suite", 0) == 0 ? state.erase(it) : std::next(it);
    return state;
  }

 private:
  fs::path root_;
};

enum class TOp { Exists, Delete, Rename, Copy, CopyNew, Flush, Identify, Compare, Digest, WriteNew, ReadSmall, Lock, Unlock };

struct TCall {
  TOp op;
  std::string first, second;  // the paths
  bool result = false;
  bool faulted = false;
};

// Passes every call on to another IFileOps and records it. A call fails when its index (from 0,
// over all calls of the object's life) is in failCalls or when failIf says so: it then returns
// false (or throws, with throwOnFault) and does nothing. DeleteFile of a name in undeletable
// returns false and deletes nothing, as for a file the user may not remove. With flushToDisk off,
// Flush reports success without syncing (for tests that run thousands of installs and ask
// nothing of durability).
class TFaultyOps : public IFileOps {
 public:
  explicit TFaultyOps(IFileOps& inner) : inner_(inner) {}

  std::set<size_t> failCalls;
  std::function<bool(const TCall&)> failIf;
  bool throwOnFault = false;
  std::set<std::string> undeletable;
  bool flushToDisk = true;
  std::vector<TCall> calls;

  bool FileExists(const std::string& path) override {
    return Do(TOp::Exists, path, {}, [&] { return inner_.FileExists(path); });
  }
  bool DeleteFile(const std::string& path) override {
    return Do(TOp::Delete, path, {},
              [&] { return undeletable.count(path) == 0 && inner_.DeleteFile(path); });
  }
  bool RenameFile(const std::string& oldPath, const std::string& newPath) override {
    return Do(TOp::Rename, oldPath, newPath, [&] { return inner_.RenameFile(oldPath, newPath); });
  }
  bool CopyFile(const std::string& source, const std::string& target) override {
    return Do(TOp::Copy, source, target, [&] { return inner_.CopyFile(source, target); });
  }
  bool CopyToNewFile(const std::string& source, const std::string& target,
                     const std::string& temp) override {
    return Do(TOp::CopyNew, source, target, [&] { return inner_.CopyToNewFile(source, target, temp); });
  }
  bool Flush() override {
    return Do(TOp::Flush, {}, {}, [&] { return !flushToDisk || inner_.Flush(); });
  }
  bool Identify(const std::string& path, TFileIdentity& id) override {
    return Do(TOp::Identify, path, {}, [&] { return inner_.Identify(path, id); });
  }
  bool SameContent(const std::string& first, const std::string& second, bool& same) override {
    return Do(TOp::Compare, first, second, [&] { return inner_.SameContent(first, second, same); });
  }
  bool Digest(const std::string& path, uint64_t& digest) override {
    return Do(TOp::Digest, path, {}, [&] { return inner_.Digest(path, digest); });
  }
  bool WriteNewFile(const std::string& path, const std::string& data) override {
    return Do(TOp::WriteNew, path, {}, [&] { return inner_.WriteNewFile(path, data); });
  }
  bool ReadSmallFile(const std::string& path, size_t limit, std::string& data) override {
    return Do(TOp::ReadSmall, path, {}, [&] { return inner_.ReadSmallFile(path, limit, data); });
  }
  bool LockFolder(const std::string& folder) override {
    return Do(TOp::Lock, folder, {}, [&] { return inner_.LockFolder(folder); });
  }
  void UnlockFolder(const std::string& folder) override {
    Do(TOp::Unlock, folder, {}, [&] {
      inner_.UnlockFolder(folder);
      return true;
    });
  }
  // An injected fault reports EIO on the call's first path.
  TFileError LastError() const override { return injected_ ? injectedError_ : inner_.LastError(); }

  bool AnyFaulted() const {
    for (const TCall& call : calls)
      if (call.faulted) return true;
    return false;
  }

 private:
  template <typename F>
  bool Do(TOp op, const std::string& first, const std::string& second, F real) {
    const size_t index = calls.size();
    calls.push_back({op, first, second});
    if (failCalls.count(index) != 0 || (failIf && failIf(calls[index]))) {
      calls[index].faulted = true;
      injected_ = true;
      injectedError_ = {EIO, first};
      if (throwOnFault) throw std::runtime_error("injected fault");
      return false;
    }
    const bool result = real();
    calls[index].result = result;
    if (!result) injected_ = false;
    return result;
  }

  IFileOps& inner_;
  bool injected_ = false;
  TFileError injectedError_;
};

inline const char* OpName(TOp op) {
  switch (op) {
    case TOp::Exists: return "exists";
    case TOp::Delete: return "delete";
    case TOp::Rename: return "rename";
    case TOp::Copy: return "copy";
    case TOp::CopyNew: return "copy-new";
    case TOp::Flush: return "flush";
    case TOp::Identify: return "identify";
    case TOp::Compare: return "compare";
    case TOp::Digest: return "digest";
    case TOp::WriteNew: return "write-new";
    case TOp::ReadSmall: return "read-small";
    case TOp::Lock: return "lock";
    case TOp::Unlock: return "unlock";
  }
  return "?";
}

// True for the calls that only look (or lock): a run that makes only these changed nothing.
inline bool OnlyLooks(TOp op) {
  return op == TOp::Exists || op == TOp::Identify || op == TOp::Compare || op == TOp::Digest ||
         op == TOp::ReadSmall ||
         op == TOp::Lock || op == TOp::Unlock;
}

// The last call that is not only a look (the run's last change, or its last flush).
inline const TCall& LastChange(const std::vector<TCall>& calls) {
  for (size_t i = calls.size(); i-- > 0;)
    if (!OnlyLooks(calls[i].op)) return calls[i];
  throw std::runtime_error("no call changed anything");
}

inline std::string Describe(const std::vector<TCall>& calls) {
  std::string text;
  for (size_t i = 0; i < calls.size(); ++i) {
    const TCall& call = calls[i];
    text += std::to_string(i) + " " + OpName(call.op) + " " + call.first;
    if (!call.second.empty()) text += " -> " + call.second;
    text += call.faulted ? " FAULT\n" : (call.result ? " true\n" : " false\n");
  }
  return text;
}

inline const char* OutcomeName(TUpdateOutcome outcome) {
  switch (outcome) {
    case TUpdateOutcome::Refused: return "Refused";
    case TUpdateOutcome::NothingToDo: return "NothingToDo";
    case TUpdateOutcome::Installed: return "Installed";
    case TUpdateOutcome::Failed: return "Failed";
    case TUpdateOutcome::NotRestored: return "NotRestored";
  }
  return "?";
}

inline std::string New(const std::string& name) { return "new " + name; }

struct TScenario {
  const char* what;
  TFolderState before;                // the suite folder, its program file aside
  std::set<std::string> undeletable;  // names in it that cannot be deleted
  std::vector<std::string> files;
};

// Runs of one to five files: targets that exist and that do not, stale backups in the way,
// backup names that collide.
inline std::vector<TScenario> Scenarios() {
  return {
      {"one file replacing an old one", {{"texts.lan", "old texts.lan"}}, {}, {"texts.lan"}},
      {"one new file, a stale backup in the way", {{"texts.la~", "stale texts.la~"}}, {},
       {"texts.lan"}},
      {"two files, the first choice undeletable",
       {{"texts.lan", "old texts.lan"}, {"texts.la~", "stale texts.la~"},
        {"texts.~01", "stale texts.~01"}},
       {"texts.la~"},
       {"texts.lan", "help.txt"}},
      {"three names whose backups collide",
       {{"texts.lan", "old texts.lan"}, {"texts.lax", "old texts.lax"},
        {"texts.la~", "old texts.la~"}, {"texts.~01", "stale texts.~01"}},
       {},
       {"texts.lan", "texts.lax", "texts.la~"}},
      {"four names, one listed twice, short names",
       {{"texts.lan", "old texts.lan"}, {"a", "old a"}, {"~", "stale ~"}},
       {"~"},
       {"texts.lan", "a", "texts.lan", "ab"}},
      {"five files, new and old, a stale backup",
       {{"one.lan", "old one.lan"}, {"three.lan", "old three.lan"},
        {"three.la~", "stale three.la~"}, {"four.lan", "old four.lan"}, {"notes~", "old notes~"}},
       {},
       {"one.lan", "two.lan", "three.lan", "four.lan", "notes~"}},
      {"five files sharing their backup names",
       {{"m.lan", "old m.lan"}, {"m.lax", "old m.lax"}, {"m.lay", "old m.lay"},
        {"m.laz", "old m.laz"}, {"m.~01", "stale m.~01"}},
       {},
       {"m.lan", "m.lax", "m.lay", "m.laz", "m.la~"}},
  };
}

// The suite folder `suite` emptied and filled as before the scenario's run: its program file and
// the scenario's files.
inline void FillSuite(const fs::path& suite, const TScenario& s) {
  for (const fs::directory_entry& entry : fs::directory_iterator(suite)) fs::remove_all(entry.path());
  WriteFile(suite / "lomra.exe", "program");
  for (const auto& [name, content] : s.before) WriteFile(suite / name, content);
}

// The language's files of the scenario in the program's folder `prog`.
inline void FillProgram(const fs::path& prog, const TScenario& s) {
  for (const std::string& name : s.files)
    WriteFile(prog / name, New(fs::path(name).lexically_normal().string()));
}

// The suite folder with its program file and the scenario's files, the program's folder with the
// language's files.
inline void Prepare(const TTree& tree, const TScenario& s) {
  FillSuite(tree.suite(), s);
  FillProgram(tree.prog(), s);
}

// The suite folder emptied and filled as before the scenario's run again.
inline void ResetSuite(const TTree& tree, const TScenario& s) { FillSuite(tree.suite(), s); }

// The scenario's distinct targets in run order, and the names each may have as a backup.
struct TTargets {
  std::vector<std::string> names;
  std::vector<std::set<std::string>> candidates;

  explicit TTargets(const TScenario& s) {
    for (const std::string& file : s.files) {
      const std::string name = fs::path(file).lexically_normal().string();
      if (std::find(names.begin(), names.end(), name) != names.end()) continue;
      names.push_back(name);
      std::set<std::string> backups;
      for (int k = 0; k <= 99; ++k) backups.insert(BackupCandidate("/f/" + name, k).substr(3));
      candidates.push_back(backups);
    }
  }
  // The index of the first target with this name among its backup names, or -1.
  int BackupOwner(const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (candidates[i].count(name) != 0) return static_cast<int>(i);
    return -1;
  }
  bool IsTarget(const std::string& name) const {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
};

// What must hold after any run, whatever failed: every old target's content is still in the
// folder under its own name or a backup name, a target holds its old content or the whole new
// one, and no stray file is left. A killed run may leave a temporary copy (allowTemporary).
inline void CheckNothingLost(const TScenario& s, const TTargets& targets, const TFolderState& suite,
                             bool allowTemporary = false) {
  for (const auto& [name, content] : suite) {
    const bool temporary =
        allowTemporary && name[0] == '.' && name.find(".orvalet-") != std::string::npos;
    // A run that failed may leave its record when a step of its undo failed too: the next run
    // in the folder rolls it back.
    const bool record = name == ".orvalet-run";
    EXPECT_TRUE(temporary || record || s.before.count(name) != 0 || targets.IsTarget(name) ||
                targets.BackupOwner(name) >= 0)
        << "stray file " << name;
    if (targets.IsTarget(name)) {
      const auto old = s.before.find(name);
      EXPECT_TRUE(content == New(name) || (old != s.before.end() && content == old->second))
          << name << " holds " << content;
    }
  }
  for (size_t i = 0; i < targets.names.size(); ++i) {
    const auto old = s.before.find(targets.names[i]);
    if (old == s.before.end()) continue;
    bool kept = false;
    for (const auto& [name, content] : suite)
      kept = kept || (content == old->second &&
                      (name == targets.names[i] || targets.candidates[i].count(name) != 0));
    EXPECT_TRUE(kept) << "old content of " << targets.names[i] << " lost";
  }
}

// The recovery a next start makes in a folder (with its trailing '/'): a fresh disk layer takes
// the folder's lock, rolls back an unfinished run and drops the lock. What it did is appended to
// `lines`.
inline TFolderRecovery RecoverWithFreshOps(const std::string& folder, std::vector<std::string>& lines) {
  TDiskFileOps disk;
  if (!disk.LockFolder(folder)) {
    lines.push_back("lock: " + disk.LastError().Text());
    return TFolderRecovery::Unreadable;
  }
  const TFolderRecovery result = RecoverFolder(disk, folder, lines);
  disk.UnlockFolder(folder);
  return result;
}

// Which state a folder must be in after a run was cut short and the recovery ran: the state
// before the run (cut short before its commit point), the one after the clean run (past it), or
// either (cut short between the record's removal and its flush, where a power cut may keep it).
enum class TExpectState { Before, After, Either };

// Where `now` differs from `before`, in one line each. A name of `before` that is a backup name
// of a target, and not a target itself, may be missing: the run deletes stale backups in its way
// by design, and a deleted file is not put back.
inline std::string DifferenceFromBefore(const TTargets& targets, const TFolderState& before,
                                        const TFolderState& now) {
  std::string text;
  for (const auto& [name, content] : before) {
    const auto it = now.find(name);
    if (it == now.end()) {
      if (targets.IsTarget(name) || targets.BackupOwner(name) < 0) text += "missing " + name + "\n";
    } else if (it->second != content) {
      text += name + " changed (" + std::to_string(it->second.size()) + " bytes)\n";
    }
  }
  for (const auto& [name, content] : now)
    if (before.count(name) == 0) text += "added " + name + "\n";
  return text;
}

inline std::string DifferenceFrom(const TFolderState& expected, const TFolderState& now) {
  std::string text;
  for (const auto& [name, content] : expected) {
    const auto it = now.find(name);
    if (it == now.end()) text += "missing " + name + "\n";
    else if (it->second != content) text += name + " changed (" + std::to_string(it->second.size()) + " bytes)\n";
  }
  for (const auto& [name, content] : now)
    if (expected.count(name) == 0) text += "added " + name + "\n";
  return text;
}

// What is wrong with a suite folder after a run was cut short and the recovery ran (the empty
// text when nothing is): it must be exactly as `before` (stale backups aside, see
// DifferenceFromBefore) or exactly as `after` (the folder after the same run done cleanly), as
// `expect` says; a target never holds anything but its old or its whole new content (an empty
// or torn file is named as such), and no temporary copy and no record of the run are left.
inline std::string RecoveryFault(const TTargets& targets, const TFolderState& before,
                                 const TFolderState& after, const TFolderState& now,
                                 TExpectState expect) {
  std::string text;
  for (const auto& [name, content] : now) {
    if (name == kRunRecordName) {
      text += "the record " + name + " is left\n";
    } else if (name.find(".orvalet-") != std::string::npos) {
      text += "a temporary copy " + name + " is left\n";
    } else if (targets.IsTarget(name)) {
      const auto old = before.find(name);
      const auto whole = after.find(name);
      const bool isOld = old != before.end() && old->second == content;
      const bool isNew = whole != after.end() && whole->second == content;
      if (!isOld && !isNew)
        text += (content.empty() ? "an empty target " : "a torn target ") + name + " (" +
                std::to_string(content.size()) + " bytes)\n";
    }
  }
  const std::string fromBefore = DifferenceFromBefore(targets, before, now);
  const std::string fromAfter = DifferenceFrom(after, now);
  switch (expect) {
    case TExpectState::Before:
      if (!fromBefore.empty()) text += "not as before the run:\n" + fromBefore;
      break;
    case TExpectState::After:
      if (!fromAfter.empty()) text += "not as after the run:\n" + fromAfter;
      break;
    case TExpectState::Either:
      if (!fromBefore.empty() && !fromAfter.empty())
        text += "neither as before the run:\n" + fromBefore + "nor as after it:\n" + fromAfter;
      break;
  }
  return text;
}

// The index of the call that removes the run's record at its commit point (the last removal of
// the record), or calls.size() when there is none.
inline size_t CommitCall(const std::vector<TCall>& calls) {
  for (size_t i = calls.size(); i-- > 0;)
    if (calls[i].op == TOp::Delete && fs::path(calls[i].first).filename() == kRunRecordName) return i;
  return calls.size();
}

// The state a run cut short right before call `index` must be recovered to: before the run up
// to the record's removal, after it once that call has been made. `canLoseUnflushed`: the cut is
// a power cut, which loses the removal until the flush that follows it.
inline TExpectState ExpectedAfterCut(const std::vector<TCall>& calls, size_t index, bool canLoseUnflushed) {
  const size_t commit = CommitCall(calls);
  if (index <= commit) return TExpectState::Before;
  if (!canLoseUnflushed) return TExpectState::After;
  for (size_t i = commit + 1; i < index; ++i)
    if (calls[i].op == TOp::Flush) return TExpectState::After;
  return TExpectState::Either;
}

// The clean run of a scenario: its calls, and the suite folder before and after it.
struct TCleanRun {
  std::vector<TCall> calls;
  TFolderState before, after;
};

inline TCleanRun RunCleanly(const TScenario& s) {
  TCleanRun run;
  TTree tree;
  Prepare(tree, s);
  run.before = Snapshot(tree.suite());
  TDiskFileOps disk;
  TFaultyOps ops(disk);
  for (const std::string& name : s.undeletable) ops.undeletable.insert((tree.suite() / name).string());
  EXPECT_EQ(InstallLanguage(ops, tree.suiteFolder(), tree.progFolder(), s.files),
            TUpdateOutcome::Installed);
  run.calls = ops.calls;
  run.after = Snapshot(tree.suite());
  return run;
}

}  // namespace installkit
