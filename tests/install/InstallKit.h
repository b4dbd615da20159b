// What the update procedure's tests share: a throw-away folder tree with the program's folder, a
// suite folder and a bystander folder; snapshots of folders; and file operations that record
// every call and fail the ones a test names.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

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
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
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

enum class TOp { Exists, Delete, Rename, Copy, CopyNew, Flush };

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
  bool CopyToNewFile(const std::string& source, const std::string& target) override {
    return Do(TOp::CopyNew, source, target, [&] { return inner_.CopyToNewFile(source, target); });
  }
  bool Flush() override {
    return Do(TOp::Flush, {}, {}, [&] { return !flushToDisk || inner_.Flush(); });
  }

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
      if (throwOnFault) throw std::runtime_error("injected fault");
      return false;
    }
    const bool result = real();
    calls[index].result = result;
    return result;
  }

  IFileOps& inner_;
};

inline const char* OpName(TOp op) {
  switch (op) {
    case TOp::Exists: return "exists";
    case TOp::Delete: return "delete";
    case TOp::Rename: return "rename";
    case TOp::Copy: return "copy";
    case TOp::CopyNew: return "copy-new";
    case TOp::Flush: return "flush";
  }
  return "?";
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
  }
  return "?";
}

}  // namespace installkit
