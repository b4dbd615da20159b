// The update killed (SIGKILL) in a child process right before each file operation of a run, and
// in the middle of a copy: whatever moment it dies, every file that stood in the suite folder
// keeps its content under its own name or its backup name, no target holds part of a copy, and
// the recovery that follows (or the next run in the folder) puts the folder back exactly as it
// was before the run, or, past the run's commit point, leaves it exactly as after the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "tests/install/InstallKit.h"

using namespace installkit;

namespace {

// Runs the install in a child process that kills itself before call number killAt (never, for
// a negative number). Returns how the child ended.
int InstallInChild(const TTree& tree, const TScenario& s, long killAt) {
  const pid_t child = fork();
  if (child == 0) {
    TDiskFileOps disk;
    TFaultyOps ops(disk);
    for (const std::string& name : s.undeletable)
      ops.undeletable.insert((tree.suite() / name).string());
    long count = 0;
    ops.failIf = [&](const TCall&) {
      if (count++ == killAt) raise(SIGKILL);
      return false;
    };
    const TUpdateOutcome outcome = InstallLanguage(ops, tree.suiteFolder(), tree.progFolder(), s.files);
    _exit(outcome == TUpdateOutcome::Installed ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST(InstallCrash, KilledBeforeEachFileOperation) {
  size_t runs = 0;
  for (const TScenario& s : Scenarios()) {
    SCOPED_TRACE(s.what);
    const TTargets targets(s);
    const TCleanRun clean = RunCleanly(s);
    for (size_t killAt = 0; killAt < clean.calls.size(); ++killAt) {
      SCOPED_TRACE("killed before call " + std::to_string(killAt));
      TTree tree;
      Prepare(tree, s);
      const TFolderState outside = tree.Outside();
      const int status = InstallInChild(tree, s, static_cast<long>(killAt));
      ++runs;
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      TFolderState suite = Snapshot(tree.suite());
      suite.erase("lomra.exe");
      CheckNothingLost(s, targets, suite);

      std::vector<std::string> lines;
      const TFolderRecovery recovery = RecoverWithFreshOps(tree.suiteFolder() + "/", lines);
      EXPECT_NE(recovery, TFolderRecovery::Kept);
      EXPECT_NE(recovery, TFolderRecovery::Unreadable);
      EXPECT_EQ(RecoveryFault(targets, clean.before, clean.after, Snapshot(tree.suite()),
                              ExpectedAfterCut(clean.calls, killAt, false)),
                "")
          << Describe(clean.calls);
      EXPECT_EQ(tree.Outside(), outside);
    }
  }
  RecordProperty("runs", static_cast<int>(runs));
  std::cout << "[ crash safety ] " << runs
            << " runs, each killed before one file operation and recovered\n";
}

// A run killed at any step, then the next run in the folder: it rolls the unfinished run back
// first and then installs, so the folder ends as after a clean run.
TEST(InstallCrash, KilledThenTheNextRunInstalls) {
  const TScenario s = Scenarios().back();
  const TCleanRun clean = RunCleanly(s);
  for (size_t killAt = 0; killAt < clean.calls.size(); ++killAt) {
    SCOPED_TRACE("killed before call " + std::to_string(killAt));
    TTree tree;
    Prepare(tree, s);
    const int status = InstallInChild(tree, s, static_cast<long>(killAt));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const bool unfinished = fs::exists(tree.suite() / kRunRecordName);
    TDiskFileOps disk;
    TUpdateReport report;
    EXPECT_EQ(RunUpdate(disk, {tree.suiteFolder(), tree.progFolder(), s.files, {}}, &report),
              TUpdateOutcome::Installed);
    EXPECT_EQ(Snapshot(tree.suite()), clean.after);
    // The report says that an unfinished run was rolled back exactly when one was there.
    const bool rolledBack =
        std::any_of(report.reasons.begin(), report.reasons.end(), [](const std::string& line) {
          return line.rfind("recover: ", 0) == 0;
        });
    EXPECT_EQ(rolledBack, unfinished);
  }
  std::cout << "[ crash safety ] " << clean.calls.size()
            << " runs of five files, each killed before one file operation, then run again\n";
}

// A copy killed halfway leaves a partial temporary file, never a partial target.
TEST(InstallCrash, KilledInTheMiddleOfACopy) {
  const std::string big(64 * 1024 * 1024, 'n');
  const TScenario s{"one big file", {{"big.lan", "old big.lan"}}, {}, {"big.lan"}};
  int caught = 0;
  for (int attempt = 0; attempt < 5 && caught == 0; ++attempt) {
    TTree tree;
    Prepare(tree, s);
    WriteFile(tree.prog() / "big.lan", big);
    const pid_t child = fork();
    if (child == 0) {
      TDiskFileOps disk;
      InstallLanguage(disk, tree.suiteFolder(), tree.progFolder(), s.files);
      _exit(0);
    }
    // Kill the child as soon as its temporary copy has some content.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool partial = false;
    while (!partial && std::chrono::steady_clock::now() < deadline) {
      std::error_code error;
      for (const fs::directory_entry& entry : fs::directory_iterator(tree.suite(), error)) {
        std::error_code sizeError;
        const std::string name = entry.path().filename();
        if (name.rfind(".big.lan.orvalet-", 0) == 0 && entry.file_size(sizeError) > 0 && !sizeError)
          partial = true;
      }
      if (waitpid(child, nullptr, WNOHANG) == child) break;
    }
    if (partial) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) continue;  // it finished first
    const TFolderState before = {{"lomra.exe", "program"}, {"big.lan", "old big.lan"}};
    TFolderState suite = Snapshot(tree.suite());
    suite.erase("lomra.exe");
    EXPECT_EQ(suite["big.la~"], "old big.lan");
    for (const auto& [name, content] : suite) {
      if (name == "big.la~" || name == kRunRecordName) continue;
      if (name == "big.lan") {
        EXPECT_TRUE(content == big) << "the target holds part of the copy";
      } else {
        ASSERT_EQ(name.rfind(".big.lan.orvalet-", 0), 0u) << name;
        EXPECT_EQ(big.compare(0, content.size(), content), 0);
        if (content.size() < big.size()) ++caught;
      }
    }
    // The recovery deletes the partial copy and renames the old file back.
    std::vector<std::string> lines;
    EXPECT_EQ(RecoverWithFreshOps(tree.suiteFolder() + "/", lines), TFolderRecovery::RolledBack);
    TFolderState after = before;
    after["big.lan"] = big;
    after["big.la~"] = "old big.lan";
    EXPECT_EQ(RecoveryFault(TTargets(s), before, after, Snapshot(tree.suite()), TExpectState::Before), "");
  }
  EXPECT_GT(caught, 0) << "no copy was caught halfway in five attempts";
}

}  // namespace
