// Runs that meet on one folder: two runs started together (in two processes, one of them held up
// at each step of its run in turn) never both change the folder and never lose an old file; a
// run killed while it holds the folder's lock leaves it free; and the signals that end a program,
// arriving during a run, wait until the run has finished or been undone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "tests/install/InstallKit.h"

using namespace installkit;

namespace {

constexpr char kBusy[] = "another run is in progress in this folder";

// How long a held-up run waits for the test's word to go on before it goes on anyway.
constexpr auto kHoldLimit = std::chrono::seconds(30);

// The calls of a clean run of the scenario, to choose the steps at which a run is held up.
std::vector<TCall> CleanCalls(const TScenario& s) {
  TTree tree;
  Prepare(tree, s);
  TDiskFileOps disk;
  TFaultyOps ops(disk);
  ops.flushToDisk = false;
  for (const std::string& name : s.undeletable) ops.undeletable.insert((tree.suite() / name).string());
  EXPECT_EQ(InstallLanguage(ops, tree.suiteFolder(), tree.progFolder(), s.files), TUpdateOutcome::Installed);
  return ops.calls;
}

// What a run in a child process told: its outcome, whether it only looked, and its reasons.
struct TChildRun {
  TUpdateOutcome outcome = TUpdateOutcome::Failed;
  bool onlyLooked = false;
  std::string reasons;
};

// A run in a child process that, before its call number `holdAt`, waits until the file `go`
// exists. It writes what it did to `result`: the outcome's number, 1 when it only looked, then
// its reasons, a line each.
pid_t StartRun(const TTree& tree, const TScenario& s, size_t holdAt, const fs::path& go,
               const fs::path& result) {
  const pid_t child = fork();
  if (child != 0) return child;
  TDiskFileOps disk;
  TFaultyOps ops(disk);
  ops.flushToDisk = false;
  for (const std::string& name : s.undeletable) ops.undeletable.insert((tree.suite() / name).string());
  size_t count = 0;
  ops.failIf = [&](const TCall&) {
    if (count++ == holdAt) {
      const auto until = std::chrono::steady_clock::now() + kHoldLimit;
      while (!fs::exists(go) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  TUpdateReport report;
  RunUpdate(ops, {tree.suiteFolder(), tree.progFolder(), s.files, {}}, &report);
  bool onlyLooked = true;
  for (const TCall& call : ops.calls) onlyLooked = onlyLooked && OnlyLooks(call.op);
  std::string text = std::to_string(static_cast<int>(report.outcome)) + "\n" + (onlyLooked ? "1" : "0") + "\n";
  for (const std::string& line : report.reasons) text += line + "\n";
  WriteFile(result, text);
  _exit(0);
}

TChildRun ReadRun(const fs::path& result) {
  std::istringstream in(ReadFile(result));
  TChildRun run;
  int outcome = -1, looked = 0;
  in >> outcome >> looked;
  run.outcome = static_cast<TUpdateOutcome>(outcome);
  run.onlyLooked = looked == 1;
  run.reasons = in.str();
  return run;
}

// The suite folder after a run that installed every file over the scenario's folder: each target
// new, each old file under one of its backup names, and nothing of a run left.
void CheckInstalledOnce(const TScenario& s, const TFolderState& suite) {
  const TTargets targets(s);
  CheckNothingLost(s, targets, suite);
  for (const std::string& name : targets.names)
    EXPECT_EQ(suite.count(name) ? suite.at(name) : "(gone)", New(name));
  for (const auto& [name, content] : suite)
    EXPECT_EQ(name.find(".orvalet-"), std::string::npos) << "the record or a temporary copy is left: " << name;
}

// Two runs started together on one folder. Whichever takes the folder first is held up before
// one step of its run (each step that changes something in turn, and its first look) until the
// other has given up: the other waits for the lock, fails with the reason and only looks; the
// first installs. Every pair runs at once, each in a tree of its own.
TEST(InstallLock, TwoRunsStartedTogetherNeverMeet) {
  for (const TScenario& s : {Scenarios()[2], Scenarios()[5]}) {
    SCOPED_TRACE(s.what);
    const std::vector<TCall> clean = CleanCalls(s);
    std::vector<size_t> holds = {1};
    for (size_t i = 0; i < clean.size(); ++i)
      if (!OnlyLooks(clean[i].op)) holds.push_back(i);

    struct TPair {
      size_t holdAt;
      std::unique_ptr<TTree> tree;
      pid_t runs[2];
    };
    std::vector<TPair> pairs;
    for (size_t holdAt : holds) {
      TPair pair{holdAt, std::make_unique<TTree>(), {}};
      Prepare(*pair.tree, s);
      for (int i = 0; i < 2; ++i)
        pair.runs[i] = StartRun(*pair.tree, s, holdAt, pair.tree->root() / "go",
                                pair.tree->root() / ("run" + std::to_string(i)));
      pairs.push_back(std::move(pair));
    }
    for (TPair& pair : pairs) {
      SCOPED_TRACE("the first run held up before call " + std::to_string(pair.holdAt) + " (" +
                   OpName(clean[pair.holdAt].op) + ")");
      const TTree& tree = *pair.tree;
      const TFolderState prog = Snapshot(tree.prog());
      // The run that did not get the folder ends first; then the held-up run may go on.
      bool ended = false;
      const auto until = std::chrono::steady_clock::now() + kHoldLimit;
      while (!ended && std::chrono::steady_clock::now() < until) {
        for (pid_t& run : pair.runs)
          if (run > 0 && waitpid(run, nullptr, WNOHANG) == run) {
            run = 0;
            ended = true;
          }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      WriteFile(tree.root() / "go", "");
      for (pid_t run : pair.runs)
        if (run > 0) waitpid(run, nullptr, 0);

      const TChildRun a = ReadRun(tree.root() / "run0"), b = ReadRun(tree.root() / "run1");
      const bool aInstalled = a.outcome == TUpdateOutcome::Installed;
      const TChildRun& installed = aInstalled ? a : b;
      const TChildRun& refused = aInstalled ? b : a;
      EXPECT_EQ(OutcomeName(installed.outcome), OutcomeName(TUpdateOutcome::Installed)) << installed.reasons;
      EXPECT_EQ(OutcomeName(refused.outcome), OutcomeName(TUpdateOutcome::Failed)) << refused.reasons;
      EXPECT_TRUE(refused.onlyLooked) << "the run that did not get the folder changed something";
      EXPECT_NE(refused.reasons.find(kBusy), std::string::npos) << refused.reasons;
      EXPECT_NE(refused.reasons.find(tree.suiteFolder()), std::string::npos) << refused.reasons;
      TFolderState suite = Snapshot(tree.suite());
      suite.erase("lomra.exe");
      CheckInstalledOnce(s, suite);
      EXPECT_EQ(Snapshot(tree.prog()), prog);
    }
  }
}

// Runs the scenario's install in a child process that sends itself `signal` before its call
// number `at`; with `failCopyOf`, the copy of that file fails. Returns how the child ended.
int RunSignalled(const TTree& tree, const TScenario& s, size_t at, int signal,
                 const std::string& failCopyOf = {}) {
  const pid_t child = fork();
  if (child == 0) {
    TDiskFileOps disk;
    TFaultyOps ops(disk);
    ops.flushToDisk = false;
    size_t count = 0;
    const std::string failing = failCopyOf.empty() ? "" : (tree.suite() / failCopyOf).string();
    ops.failIf = [&](const TCall& call) {
      if (count++ == at) raise(signal);
      return call.op == TOp::CopyNew && call.second == failing;
    };
    InstallLanguage(ops, tree.suiteFolder(), tree.progFolder(), s.files);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TFolderState SuiteOf(const TTree& tree) {
  TFolderState suite = Snapshot(tree.suite());
  suite.erase("lomra.exe");
  return suite;
}

// A run killed while it holds the folder leaves the lock to the next run at once (the system
// drops it with the process), and the next run rolls the unfinished one back and installs.
TEST(InstallLock, ARunKilledWhileHoldingTheFolderLeavesItFree) {
  const TScenario s = Scenarios()[5];
  const std::vector<TCall> clean = CleanCalls(s);
  size_t firstRename = 0;
  while (firstRename < clean.size() && clean[firstRename].op != TOp::Rename) ++firstRename;
  ASSERT_LT(firstRename, clean.size());
  for (size_t at : {size_t{1}, firstRename}) {
    SCOPED_TRACE("killed before call " + std::to_string(at));
    TTree tree;
    Prepare(tree, s);
    const int status = RunSignalled(tree, s, at, SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const std::string folder = tree.suiteFolder() + "/";
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << "the killed run's lock outlived it";
    close(fd);

    TDiskFileOps disk;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(disk.LockFolder(folder));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kFolderLockWaitMs))
        << "the next run waited for a lock nobody held";
    disk.UnlockFolder(folder);
    TUpdateReport report;
    EXPECT_EQ(OutcomeName(RunUpdate(disk, {tree.suiteFolder(), tree.progFolder(), s.files, {}}, &report)),
              OutcomeName(TUpdateOutcome::Installed));
    CheckInstalledOnce(s, SuiteOf(tree));
  }
}

// SIGTERM arriving before each call of a run in turn: the run goes on to its end and the signal
// then ends the program, so the folder is whole: every file new after a run that succeeds, every
// file as before after one whose last copy fails and is undone.
TEST(InstallLock, SigtermDuringARunActsOnlyOnceTheRunHasEnded) {
  const TScenario s{"two old files and a new one",
                    {{"a.lan", "old a.lan"}, {"b.lan", "old b.lan"}}, {}, {"a.lan", "b.lan", "c.lan"}};
  const size_t calls = CleanCalls(s).size();
  for (const bool failing : {false, true}) {
    for (size_t at = 0; at < calls; ++at) {
      SCOPED_TRACE(std::string(failing ? "the last copy failing, " : "") + "SIGTERM before call " +
                   std::to_string(at));
      TTree tree;
      Prepare(tree, s);
      const int status = RunSignalled(tree, s, at, SIGTERM, failing ? "c.lan" : "");
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
      if (failing)
        EXPECT_EQ(SuiteOf(tree), s.before);
      else
        CheckInstalledOnce(s, SuiteOf(tree));
      if (HasFailure()) return;
    }
  }
}

}  // namespace
