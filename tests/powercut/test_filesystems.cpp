// The update on the file systems users have besides ext4: a memory stick (vfat: names without
// case, no links, inode numbers made up anew at each mount), XFS that clones a copy in one call,
// a file system that fills up in the middle of a run, and a read-only mount.
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "tests/powercut/PowerCutKit.h"

using namespace powercut;

namespace {

// A test on an image of one kind, mounted fresh with an empty suite folder, and the run of five
// files, new and old, with a stale backup, whose program's folder lies outside the image.
class RealFileSystems : public testing::Test {
 protected:
  RealFileSystems() : s(Scenarios()[5]) { FillProgram(tree.prog(), s); }

  // False when the test was skipped (saying why) or failed.
  bool Open(const TImageKind& kind) {
    MountedImage(kind, made_);
    return made_ != nullptr;
  }
  TLoopImage& image() { return *made_; }
  fs::path suite() const { return made_->mountPoint() / "suite"; }

  const TScenario s;
  TTree tree;

 private:
  std::unique_ptr<TLoopImage> made_;
};

// True when the file shares a block with another file (a cloned copy).
bool SharesBlocks(const fs::path& file) {
  constexpr size_t kExtents = 64;
  std::vector<char> buffer(sizeof(fiemap) + kExtents * sizeof(fiemap_extent));
  fiemap* map = reinterpret_cast<fiemap*>(buffer.data());
  map->fm_length = FIEMAP_MAX_OFFSET;
  map->fm_flags = FIEMAP_FLAG_SYNC;
  map->fm_extent_count = kExtents;
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ioctl(fd, FS_IOC_FIEMAP, map) == 0;
  close(fd);
  for (uint32_t i = 0; ok && i < map->fm_mapped_extents; ++i)
    if ((map->fm_extents[i].fe_flags & FIEMAP_EXTENT_SHARED) != 0) return true;
  return false;
}

// Writes `bytes` bytes of 'n' to `path` as pieces cloned from a donor file in reverse order, so
// that the file lies in many extents and a clone of it takes long enough (tens of milliseconds)
// for a kill to land in its middle. False when the file system cannot clone ranges.
bool WriteFragmented(const fs::path& path, const fs::path& donor, size_t bytes) {
  constexpr size_t kPiece = 16 * 1024;
  WriteFile(donor, std::string(bytes, 'n'));
  const int in = open(donor.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = in >= 0 && out >= 0;
  const size_t pieces = bytes / kPiece;
  for (size_t i = 0; ok && i < pieces; ++i) {
    file_clone_range range{};
    range.src_fd = in;
    range.src_offset = (pieces - 1 - i) * kPiece;
    range.src_length = kPiece;
    range.dest_offset = i * kPiece;
    ok = ioctl(out, FICLONERANGE, &range) == 0;
  }
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  return ok;
}

// Sets the time of every file in the folder an hour back, as for files that stood there long
// before the run. A memory stick keeps times to two seconds and no inode numbers across mounts:
// a new file of the same size written within the same two seconds as the old one could not be
// told from it (a case the tests' freshly written old files would make up).
void AgeFiles(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(1));
}

TEST_F(RealFileSystems, VfatInstallsUndoesAndRecovers) {
  if (!Open(kVfat)) return;
  TLoopImage& image = this->image();
  const fs::path suite = this->suite();
  const TTargets targets(s);
  const TCleanRun clean = RunCleanly(s);
  const TUpdateRequest request{suite.string(), tree.progFolder(), s.files, {}};

  {
    SCOPED_TRACE("a full install");
    FillSuite(suite, s);
    AgeFiles(suite);
    TDiskFileOps disk;
    TUpdateReport report;
    EXPECT_EQ(RunUpdate(disk, request, &report), TUpdateOutcome::Installed) << Joined(report.reasons);
    EXPECT_EQ(DifferenceFrom(clean.after, Snapshot(suite)), "");
  }
  {
    SCOPED_TRACE("an install that fails at the third copy and is undone");
    FillSuite(suite, s);
    AgeFiles(suite);
    TDiskFileOps disk;
    TFaultyOps ops(disk);
    int copies = 0;
    ops.failIf = [&](const TCall& call) { return call.op == TOp::CopyNew && ++copies == 3; };
    TUpdateReport report;
    EXPECT_EQ(RunUpdate(ops, request, &report), TUpdateOutcome::Failed) << Joined(report.reasons);
    EXPECT_EQ(RecoveryFault(targets, clean.before, clean.after, Snapshot(suite), TExpectState::Before), "")
        << Joined(report.reasons);
  }
  // Killed at each step, then the stick is unmounted and mounted again (every inode number
  // changes) before the recovery. FAT in user space (fusefat, where the kernel has no vfat) does
  // not always keep the removal of a file made in the same mount when its client is killed, so
  // this part needs the kernel's vfat.
  if (image.InUserSpace()) {
    std::cout << "[ crash safety ] vfat through fusefat: kill points left out (they need the kernel's vfat)\n";
    return;
  }
  size_t points = 0;
  for (size_t killAt : CutPoints(clean.calls)) {
    SCOPED_TRACE("killed before call " + std::to_string(killAt) + ", then mounted again");
    FillSuite(suite, s);
    AgeFiles(suite);
    TRunChild child(suite, tree.prog(), s, static_cast<long>(killAt));
    ASSERT_TRUE(child.WaitStopped());
    child.Kill();
    ASSERT_TRUE(image.Unmount() && image.Mount(image.working())) << image.why();
    std::vector<std::string> lines;
    RecoverWithFreshOps(suite.string() + "/", lines);
    ++points;
    EXPECT_EQ(RecoveryFault(targets, clean.before, clean.after, Snapshot(suite),
                            ExpectedAfterCut(clean.calls, killAt, false)),
              "")
        << Joined(lines);
  }
  std::cout << "[ crash safety ] vfat: " << points << " kill points, each recovered after a new mount\n";
}

// With the source on the same XFS file system that shares blocks, the copy is a clone made in one
// call. Killed at moments spread over that call, the run never leaves a partial file under the
// target's name, and the recovery puts the folder back as before.
TEST_F(RealFileSystems, XfsReflinkCopyKilledLeavesNoPartialTarget) {
  if (!Open(kXfsReflink)) return;
  TLoopImage& image = this->image();
  const fs::path suite = this->suite();
  const fs::path prog = image.mountPoint() / "prog";
  fs::create_directory(prog);
  const TScenario one{"one big file", {{"big.lan", "old big.lan"}}, {}, {"big.lan"}};
  const TTargets targets(one);
  const std::string big(64 * 1024 * 1024, 'n');
  ASSERT_TRUE(WriteFragmented(prog / "big.lan", image.mountPoint() / "donor", big.size()));

  // The clean run, which shows that the copy is cloned.
  FillSuite(suite, one);
  const TFolderState before = Snapshot(suite);
  TDiskFileOps disk;
  TFaultyOps ops(disk);
  ASSERT_EQ(RunUpdate(ops, {suite.string(), prog.string() + "/", one.files, {}}, nullptr),
            TUpdateOutcome::Installed);
  EXPECT_TRUE(SharesBlocks(suite / "big.lan")) << "the copy was not cloned";
  const TFolderState after = Snapshot(suite);
  size_t copyCall = 0;
  while (copyCall < ops.calls.size() && ops.calls[copyCall].op != TOp::CopyNew) ++copyCall;
  ASSERT_LT(copyCall, ops.calls.size());

  // Held right before the copy, let go, and killed as soon as its temporary file shows, or a
  // while after that, the delay growing from nothing to well past the copy's end.
  const auto copyShows = [&] {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(suite, error))
      if (entry.path().filename().string().rfind(".big.lan.orvalet-", 0) == 0) return true;
    return false;
  };
  int insideCopy = 0, attempts = 0;
  for (int delayUs = 0; delayUs <= 200000; delayUs = delayUs == 0 ? 100 : delayUs * 2) {
    SCOPED_TRACE("killed " + std::to_string(delayUs) + " us after the copy showed");
    FillSuite(suite, one);
    TRunChild child(suite, prog, one, static_cast<long>(copyCall));
    ASSERT_TRUE(child.WaitStopped());
    kill(child.pid(), SIGCONT);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!copyShows() && std::chrono::steady_clock::now() < giveUp && !child.Ended()) {
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(delayUs);
    while (std::chrono::steady_clock::now() < until) {
    }
    child.Kill();
    ++attempts;
    for (const auto& [name, content] : Snapshot(suite)) {
      if (name == "big.lan") {
        EXPECT_TRUE(content == big) << "the target holds part of the copy";
      }
      if (name.rfind(".big.lan.orvalet-", 0) == 0) {
        ++insideCopy;
        EXPECT_EQ(big.compare(0, content.size(), content), 0);
      }
    }
    std::vector<std::string> lines;
    RecoverWithFreshOps(suite.string() + "/", lines);
    // The kill may come after the run's end: either state is whole.
    EXPECT_EQ(RecoveryFault(targets, before, after, Snapshot(suite), TExpectState::Either), "")
        << Joined(lines);
  }
  EXPECT_GT(insideCopy, 0) << "no kill landed between the copy's start and its rename";
  std::cout << "[ crash safety ] xfs-reflink: " << attempts << " kills around a cloned copy, "
            << insideCopy << " of them inside it\n";
}

// The third file of five does not fit: the copy runs out of space in its middle, the run is
// undone, and every file is as before.
TEST_F(RealFileSystems, FullFileSystemUndoesTheRun) {
  if (!Open(kExt4)) return;
  const fs::path suite = this->suite();
  const TCleanRun clean = RunCleanly(s);
  // Larger than the whole image.
  WriteFile(tree.prog() / s.files[2], std::string((kExt4.megabytes + 8) * 1024 * 1024, 'L'));
  FillSuite(suite, s);
  TDiskFileOps disk;
  TUpdateReport report;
  EXPECT_EQ(RunUpdate(disk, {suite.string(), tree.progFolder(), s.files, {}}, &report),
            TUpdateOutcome::Failed);
  EXPECT_NE(Joined(report.reasons).find("No space left on device"), std::string::npos)
      << Joined(report.reasons);
  EXPECT_EQ(RecoveryFault(TTargets(s), clean.before, clean.after, Snapshot(suite), TExpectState::Before), "")
      << Joined(report.reasons);
}

// On a read-only mount the run fails before it changes anything.
TEST_F(RealFileSystems, ReadOnlyMountChangesNothing) {
  if (!Open(kExt4)) return;
  TLoopImage& image = this->image();
  const fs::path suite = this->suite();
  FillSuite(suite, s);
  const TFolderState before = Snapshot(suite);
  ASSERT_TRUE(image.Remount("ro")) << image.why();
  TDiskFileOps disk;
  TUpdateReport report;
  EXPECT_EQ(RunUpdate(disk, {suite.string(), tree.progFolder(), s.files, {}}, &report),
            TUpdateOutcome::Failed);
  EXPECT_NE(Joined(report.reasons).find("Read-only file system"), std::string::npos)
      << Joined(report.reasons);
  EXPECT_EQ(DifferenceFrom(before, Snapshot(suite)), "");
}

}  // namespace
