// Power cuts during the update on ext4 (delayed allocation) and XFS images: the run is held
// before each step that changes the disk (and in the middle of a large copy), the image is
// copied as the disk holds it then, and the recovery on that copy must leave the suite folder
// exactly as before the run or, past its commit point, exactly as after it. The same cut of a
// run without the flushes must be caught losing a file's data.
#include <gtest/gtest.h>

#include <iostream>

#include "tests/powercut/PowerCutKit.h"

using namespace powercut;

namespace {

// The language file that makes a copy long enough to be held in its middle.
constexpr size_t kLargeFileBytes = 24 * 1024 * 1024;

void PowerCutSweep(const TImageKind& kind) {
  std::unique_ptr<TLoopImage> made;
  MountedImage(kind, made);
  if (!made) return;
  TLoopImage& image = *made;
  const fs::path suite = image.mountPoint() / "suite";

  size_t points = 0;
  std::vector<TScenario> scenarios = Scenarios();
  for (const TScenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    const TTargets targets(s);
    const TCleanRun clean = RunCleanly(s);
    TTree tree;  // the program's folder, outside the image
    FillProgram(tree.prog(), s);
    for (size_t holdAt : CutPoints(clean.calls)) {
      SCOPED_TRACE("power cut before call " + std::to_string(holdAt) + " (" +
                   OpName(clean.calls[holdAt].op) + ")");
      ASSERT_TRUE(image.MountFresh()) << image.why();
      fs::create_directory(suite);
      FillSuite(suite, s);
      ASSERT_TRUE(image.SyncAll()) << image.why();
      TRunChild child(suite, tree.prog(), s, static_cast<long>(holdAt));
      ASSERT_TRUE(child.WaitStopped());
      std::string failure;
      const std::vector<std::string> lines = CutThePowerAndRecover(image, child, suite, failure);
      ASSERT_EQ(failure, "");
      ++points;
      EXPECT_EQ(RecoveryFault(targets, clean.before, clean.after, Snapshot(suite),
                              ExpectedAfterCut(clean.calls, holdAt, true)),
                "")
          << Joined(lines);
    }
  }

  // Held in the middle of copying the third file of five, a large one.
  TScenario s = scenarios[5];
  SCOPED_TRACE("power cut in the middle of a large copy");
  const TCleanRun clean = RunCleanly(s);
  TTree tree;
  FillProgram(tree.prog(), s);
  const std::string large(kLargeFileBytes, 'L');
  WriteFile(tree.prog() / s.files[2], large);
  TFolderState after = clean.after;
  after[s.files[2]] = large;
  bool held = false;
  for (int attempt = 0; attempt < 5 && !held; ++attempt) {
    ASSERT_TRUE(image.MountFresh()) << image.why();
    fs::create_directory(suite);
    FillSuite(suite, s);
    ASSERT_TRUE(image.SyncAll()) << image.why();
    TRunChild child(suite, tree.prog(), s, -1);
    held = HoldInTheMiddleOfTheCopy(child, suite, s.files[2]);
    if (!held) continue;
    std::string failure;
    const std::vector<std::string> lines = CutThePowerAndRecover(image, child, suite, failure);
    ASSERT_EQ(failure, "");
    ++points;
    EXPECT_EQ(RecoveryFault(TTargets(s), clean.before, after, Snapshot(suite), TExpectState::Before), "")
        << Joined(lines);
  }
  EXPECT_TRUE(held) << "no copy was caught in its middle in five attempts";
  ASSERT_TRUE(image.Unmount()) << image.why();

  testing::Test::RecordProperty("powerCuts", static_cast<int>(points));
  std::cout << "[ power cut ] " << kind.name << ": " << points << " crash points over "
            << scenarios.size() << " runs of one to five files and one large copy, each recovered\n";
}

TEST(PowerCut, Ext4) { PowerCutSweep(kExt4); }
TEST(PowerCut, Xfs) { PowerCutSweep(kXfs); }

// The same cut after a run that never syncs (its copies not even started to the disk) leaves an
// empty file under a target's name: the check must report it, which shows that the copies of
// the image really hold what a power cut leaves.
void UnprotectedRunIsCaught(const TImageKind& kind) {
  std::unique_ptr<TLoopImage> made;
  MountedImage(kind, made);
  if (!made) return;
  TLoopImage& image = *made;
  const fs::path suite = image.mountPoint() / "suite";
  const TScenario s = Scenarios().front();
  const TCleanRun clean = RunCleanly(s);
  TTree tree;
  FillProgram(tree.prog(), s);
  FillSuite(suite, s);
  ASSERT_TRUE(image.SyncAll()) << image.why();
  // Held at its very end, past the record's removal: the run has reported success.
  TRunChild child(suite, tree.prog(), s, static_cast<long>(clean.calls.size() - 1), true);
  ASSERT_TRUE(child.WaitStopped());
  std::string failure;
  CutThePowerAndRecover(image, child, suite, failure);
  ASSERT_EQ(failure, "");
  const std::string fault = RecoveryFault(TTargets(s), clean.before, clean.after, Snapshot(suite),
                                          TExpectState::Either);
  EXPECT_NE(fault.find("an empty target " + s.files[0]), std::string::npos)
      << "the power cut of a run without flushes was not caught; the check found: " << fault;
}

TEST(PowerCut, Ext4WithoutFlushesIsCaught) { UnprotectedRunIsCaught(kExt4); }
TEST(PowerCut, XfsWithoutFlushesIsCaught) { UnprotectedRunIsCaught(kXfs); }

}  // namespace
