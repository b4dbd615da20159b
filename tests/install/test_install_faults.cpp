// Every file operation of a run made to fail in turn, then two of them at once: whatever fails, no
// file that stood in the suite folder before the run loses its content, and the outcome tells
// what the folder holds.
#include <gtest/gtest.h>

#include <iostream>

#include "tests/install/InstallKit.h"

using namespace installkit;

namespace {

struct TResult {
  TUpdateOutcome outcome;
  std::vector<TCall> calls;
  TFolderState suite;
  bool outsideUnchanged;
};

// One run over the scenario's tree, its suite folder set up afresh.
TResult RunOnce(const TTree& tree, const TFolderState& outside, const TScenario& s,
                const std::set<size_t>& failCalls, bool throwing) {
  ResetSuite(tree, s);
  TDiskFileOps disk;
  TFaultyOps ops(disk);
  ops.failCalls = failCalls;
  ops.throwOnFault = throwing;
  ops.flushToDisk = false;
  for (const std::string& name : s.undeletable) ops.undeletable.insert((tree.suite() / name).string());
  TResult result;
  result.outcome = InstallLanguage(ops, tree.suiteFolder(), tree.progFolder(), s.files);
  result.calls = ops.calls;
  result.suite = Snapshot(tree.suite());
  result.suite.erase("lomra.exe");
  result.outsideUnchanged = tree.Outside() == outside;
  return result;
}

// The index of the file the run was working on when the first fault struck.
size_t FailedIndex(const std::vector<TCall>& calls) {
  size_t copied = 0;
  for (const TCall& call : calls) {
    if (call.faulted) break;
    if (call.op == TOp::CopyNew && call.result) ++copied;
  }
  return copied;
}

void CheckOutcome(const TScenario& s, const TTargets& targets, const TResult& r) {
  size_t faults = 0;
  for (const TCall& call : r.calls) faults += call.faulted;
  switch (r.outcome) {
    case TUpdateOutcome::Installed: {
      EXPECT_EQ(r.suite.count(".orvalet-run"), 0u) << "the record outlived the commit";
      for (const std::string& name : targets.names) EXPECT_EQ(r.suite.count(name) ? r.suite.at(name) : "", New(name));
      for (size_t i = 0; i < targets.names.size(); ++i) {
        const auto old = s.before.find(targets.names[i]);
        if (old == s.before.end()) continue;
        bool backedUp = false;
        for (const std::string& name : targets.candidates[i])
          backedUp = backedUp || (r.suite.count(name) != 0 && r.suite.at(name) == old->second);
        EXPECT_TRUE(backedUp) << targets.names[i] << " not under a backup name";
      }
      // Every file of the run was on disk before the run said so.
      ASSERT_FALSE(r.calls.empty());
      EXPECT_EQ(LastChange(r.calls).op, TOp::Flush);
      EXPECT_TRUE(LastChange(r.calls).result && !LastChange(r.calls).faulted);
      // A file that was not a backup name of this run kept its content.
      for (const auto& [name, content] : s.before) {
        if (!targets.IsTarget(name) && targets.BackupOwner(name) < 0) {
          EXPECT_EQ(r.suite.count(name) ? r.suite.at(name) : "(gone)", content);
        }
      }
      break;
    }
    case TUpdateOutcome::NotRestored:
    case TUpdateOutcome::Failed: {
      if (faults != 1) break;  // an undo step failed as well: only nothing lost is asked for
      // Every undo step succeeded: the folder is as before, less the stale backups that the run
      // had cleared for the failed file and those before it.
      const size_t failed = FailedIndex(r.calls);
      for (const auto& [name, content] : r.suite) {
        const auto old = s.before.find(name);
        EXPECT_TRUE(old != s.before.end() && old->second == content) << "after the undo " << name;
      }
      for (const auto& [name, content] : s.before) {
        if (r.suite.count(name) != 0) continue;
        const int owner = targets.BackupOwner(name);
        EXPECT_TRUE(!targets.IsTarget(name) && owner >= 0 && static_cast<size_t>(owner) <= failed)
            << name << " gone after the undo";
      }
      break;
    }
    case TUpdateOutcome::Refused:
      EXPECT_EQ(r.suite, s.before);
      break;
    case TUpdateOutcome::NothingToDo:
      ADD_FAILURE() << "the list is not empty";
      break;
  }
}

TEST(InstallFaults, EveryCallFailingInTurnThenTwoAtOnce) {
  size_t runs = 0, singles = 0, doubles = 0;
  for (const TScenario& s : Scenarios()) {
    SCOPED_TRACE(s.what);
    const TTargets targets(s);
    const TTree tree;
    Prepare(tree, s);
    const TFolderState outside = tree.Outside();
    const TResult clean = RunOnce(tree, outside, s, {}, false);
    ++runs;
    ASSERT_EQ(OutcomeName(clean.outcome), OutcomeName(TUpdateOutcome::Installed)) << Describe(clean.calls);
    CheckNothingLost(s, targets, clean.suite);
    EXPECT_TRUE(clean.outsideUnchanged);
    CheckOutcome(s, targets, clean);

    for (const bool throwing : {false, true}) {
      for (size_t first = 0; first < clean.calls.size(); ++first) {
        const TResult single = RunOnce(tree, outside, s, {first}, throwing);
        ++runs;
        ++singles;
        SCOPED_TRACE(Describe(single.calls));
        const TCall& faulted = single.calls[first];
        ASSERT_TRUE(faulted.faulted);
        if (faulted.op == TOp::Unlock) {
          // The lock is let go after the run's last change: the outcome stands.
          EXPECT_EQ(OutcomeName(single.outcome), OutcomeName(clean.outcome));
        } else if (throwing) {
          EXPECT_EQ(OutcomeName(single.outcome), OutcomeName(TUpdateOutcome::Failed));
        } else if (faulted.op == TOp::Exists && fs::path(faulted.first).filename() == "lomra.exe") {
          EXPECT_EQ(OutcomeName(single.outcome), OutcomeName(TUpdateOutcome::Refused));
        } else if (faulted.op == TOp::Rename || faulted.op == TOp::CopyNew || faulted.op == TOp::Flush) {
          EXPECT_EQ(OutcomeName(single.outcome), OutcomeName(TUpdateOutcome::Failed));
        }
        CheckNothingLost(s, targets, single.suite);
        EXPECT_TRUE(single.outsideUnchanged);
        CheckOutcome(s, targets, single);

        // A second fault among the steps that follow the first, the undo steps included.
        for (size_t second = first + 1; second < single.calls.size(); ++second) {
          const TResult twice = RunOnce(tree, outside, s, {first, second}, throwing);
          ++runs;
          ++doubles;
          SCOPED_TRACE(Describe(twice.calls));
          CheckNothingLost(s, targets, twice.suite);
          EXPECT_TRUE(twice.outsideUnchanged);
          CheckOutcome(s, targets, twice);
        }
        if (HasFailure()) return;
      }
    }
  }
  RecordProperty("runs", static_cast<int>(runs));
  std::cout << "[ fault injection ] " << runs << " runs: " << Scenarios().size() << " without a fault, "
            << singles << " with one, " << doubles << " with two\n";
}

}  // namespace
