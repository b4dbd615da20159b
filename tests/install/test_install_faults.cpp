// Every file operation of a run made to fail in turn, then two of them at once: whatever fails, no
// file that stood in the suite folder before the run loses its content, and the outcome tells
// what the folder holds.
#include <gtest/gtest.h>

#include <iostream>

#include "tests/install/InstallKit.h"

using namespace installkit;

namespace {

struct TScenario {
  const char* what;
  TFolderState before;                // the suite folder, its program file aside
  std::set<std::string> undeletable;  // names in it that cannot be deleted
  std::vector<std::string> files;
};

std::vector<TScenario> Scenarios() {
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

std::string New(const std::string& name) { return "new " + name; }

struct TResult {
  TUpdateOutcome outcome;
  std::vector<TCall> calls;
  TFolderState suite;
  bool outsideUnchanged;
};

TResult RunOnce(const TScenario& s, const std::set<size_t>& failCalls, bool throwing) {
  TTree tree;
  WriteFile(tree.suite() / "lomra.exe", "program");
  for (const auto& [name, content] : s.before) WriteFile(tree.suite() / name, content);
  for (const std::string& name : s.files)
    WriteFile(tree.prog() / name, New(fs::path(name).lexically_normal().string()));
  const TFolderState outside = tree.Outside();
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

// What must hold after any run, with any faults.
void CheckNothingLost(const TScenario& s, const TTargets& targets, const TResult& r) {
  EXPECT_TRUE(r.outsideUnchanged);
  for (const auto& [name, content] : r.suite) {
    // No stray file (a temporary copy, a backup of something else) is left behind.
    EXPECT_TRUE(s.before.count(name) != 0 || targets.IsTarget(name) || targets.BackupOwner(name) >= 0)
        << "stray file " << name;
    // A target holds its old content or the whole new one, never part of a copy.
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
    for (const auto& [name, content] : r.suite)
      kept = kept || (content == old->second &&
                      (name == targets.names[i] || targets.candidates[i].count(name) != 0));
    EXPECT_TRUE(kept) << "old content of " << targets.names[i] << " lost";
  }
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
      EXPECT_EQ(r.calls.back().op, TOp::Flush);
      EXPECT_TRUE(r.calls.back().result && !r.calls.back().faulted);
      // A file that was not a backup name of this run kept its content.
      for (const auto& [name, content] : s.before) {
        if (!targets.IsTarget(name) && targets.BackupOwner(name) < 0) {
          EXPECT_EQ(r.suite.count(name) ? r.suite.at(name) : "(gone)", content);
        }
      }
      break;
    }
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
    const TResult clean = RunOnce(s, {}, false);
    ++runs;
    ASSERT_EQ(OutcomeName(clean.outcome), OutcomeName(TUpdateOutcome::Installed)) << Describe(clean.calls);
    CheckNothingLost(s, targets, clean);
    CheckOutcome(s, targets, clean);

    for (const bool throwing : {false, true}) {
      for (size_t first = 0; first < clean.calls.size(); ++first) {
        const TResult single = RunOnce(s, {first}, throwing);
        ++runs;
        ++singles;
        SCOPED_TRACE(Describe(single.calls));
        const TCall& faulted = single.calls[first];
        ASSERT_TRUE(faulted.faulted);
        if (throwing) {
          EXPECT_EQ(OutcomeName(single.outcome), OutcomeName(TUpdateOutcome::Failed));
        } else if (faulted.op == TOp::Exists && fs::path(faulted.first).filename() == "lomra.exe") {
          EXPECT_EQ(OutcomeName(single.outcome), OutcomeName(TUpdateOutcome::Refused));
        } else if (faulted.op == TOp::Rename || faulted.op == TOp::CopyNew || faulted.op == TOp::Flush) {
          EXPECT_EQ(OutcomeName(single.outcome), OutcomeName(TUpdateOutcome::Failed));
        }
        CheckNothingLost(s, targets, single);
        CheckOutcome(s, targets, single);

        // A second fault among the steps that follow the first, the undo steps included.
        for (size_t second = first + 1; second < single.calls.size(); ++second) {
          const TResult twice = RunOnce(s, {first, second}, throwing);
          ++runs;
          ++doubles;
          SCOPED_TRACE(Describe(twice.calls));
          CheckNothingLost(s, targets, twice);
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
