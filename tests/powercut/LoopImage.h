// File-system images mounted through loop devices, for the tests that look at the update on real
// file systems and at what a power cut leaves of it: an image made once per test, a working copy
// of it mounted for each run, and copies of the working image taken without syncing anything,
// which hold what the disk would hold if the power failed at that instant.
#pragma once
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace powercut {

namespace fs = std::filesystem;

// Runs a command line built by the tests from their own temporary paths (never from outside
// input), with its standard error joined to its output, which lands in `output`. True when it
// exits with 0.
inline bool RunCommand(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return false;
  std::string text;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = pclose(pipe);
  if (output != nullptr) *output = text;
  return status == 0;
}

inline std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Why file-system images cannot be mounted here (not root, no loop devices, the tool that makes
// the file system missing), or the empty text when they can.
inline std::string LoopUnavailable(const char* mkfsTool) {
  if (geteuid() != 0) return "loop devices need root";
  std::string output;
  if (!RunCommand("losetup -f", &output)) return "losetup -f failed: " + output;
  if (!RunCommand(std::string("command -v ") + mkfsTool, &output))
    return std::string(mkfsTool) + " is missing (scripts/setup installs it)";
  return {};
}

// A kind of file system and how it is made and mounted.
struct TImageKind {
  const char* name;
  const char* mkfsTool;
  const char* mkfsOptions;
  uint64_t megabytes;        // the image's size (created sparse)
  const char* mountOptions;  // options of the working mount besides "loop"
};

// ext4 with its default options (delayed allocation), its journal committed every second, so
// that a copy of the image taken a moment after a step shows that step's changes to folders.
inline constexpr TImageKind kExt4{"ext4", "mkfs.ext4", "-q", 64, "commit=1"};
// XFS refuses file systems under 300 MiB. Its log reaches the disk when something syncs (or
// after half a minute): the tests sync a file of their own to commit it.
inline constexpr TImageKind kXfs{"xfs", "mkfs.xfs", "-q -m reflink=0", 300, ""};
inline constexpr TImageKind kXfsReflink{"xfs-reflink", "mkfs.xfs", "-q -m reflink=1", 300, ""};
// A memory stick: names without case, no links, no inode numbers kept across mounts.
inline constexpr TImageKind kVfat{"vfat", "mkfs.vfat", "", 64, ""};

// An image of one kind in a temporary folder of its own: `pristine` as made, `working` the copy
// that is mounted at `mountPoint`. Everything is unmounted and removed at the end.
class TLoopImage {
 public:
  explicit TLoopImage(const TImageKind& kind) : kind_(kind) {
    std::string pattern = (fs::path(testing::TempDir()) / "orvalet-image-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    folder_ = pattern;
    fs::create_directory(mountPoint());
  }
  TLoopImage(const TLoopImage&) = delete;
  TLoopImage& operator=(const TLoopImage&) = delete;
  ~TLoopImage() {
    Unmount();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  fs::path mountPoint() const { return folder_ / "mnt"; }
  fs::path pristine() const { return folder_ / "pristine.img"; }
  fs::path working() const { return folder_ / "working.img"; }
  // Why the last step failed.
  const std::string& why() const { return why_; }
  // True when a mount failed because the kernel knows no file system of the kind (vfat built
  // neither in nor as a module): the test then skips.
  bool Unsupported() const { return why_.find("unknown filesystem type") != std::string::npos; }

  // Makes the pristine image: a sparse file with an empty file system.
  bool Make() {
    return Run("truncate -s " + std::to_string(kind_.megabytes) + "M " + Quoted(pristine())) &&
           Run(std::string(kind_.mkfsTool) + " " + kind_.mkfsOptions + " " + Quoted(pristine()));
  }
  // A fresh working copy of the pristine image, mounted (with `extraOptions`, such as "ro").
  bool MountFresh(const std::string& extraOptions = {}) {
    return Unmount() && Run("cp --sparse=always " + Quoted(pristine()) + " " + Quoted(working())) &&
           Mount(working(), extraOptions);
  }
  // Mounts an image at the mount point (the journal of a copy is replayed as after a reboot).
  // A FAT image on a kernel without vfat is mounted through FAT in user space (fusefat), as a
  // stick may be on such a system.
  bool Mount(const fs::path& image, const std::string& extraOptions = {}) {
    std::string options = "loop";
    if (*kind_.mountOptions != '\0') options += std::string(",") + kind_.mountOptions;
    if (!extraOptions.empty()) options += "," + extraOptions;
    if (!inUserSpace_ && Run("mount -o " + options + " " + Quoted(image) + " " + Quoted(mountPoint()))) {
      mounted_ = true;
      return true;
    }
    if (std::string(kind_.name) != "vfat" || !(inUserSpace_ || Unsupported())) return false;
    const std::string kernelWhy = why_;
    if (!Run("fusefat -o " + std::string(extraOptions == "ro" ? "ro" : "rw+") + " " + Quoted(image) +
             " " + Quoted(mountPoint()))) {
      // No FAT in user space either (no fusefat, no /dev/fuse): the test skips as without vfat.
      if (!inUserSpace_) why_ = kernelWhy + "; " + why_;
      return false;
    }
    inUserSpace_ = true;
    mounted_ = true;
    why_.clear();
    return true;
  }
  // True when the image is mounted through a file system in user space.
  bool InUserSpace() const { return inUserSpace_; }
  bool Remount(const std::string& options) {
    return Run("mount -o remount," + options + " " + Quoted(mountPoint()));
  }
  // A file system in user space is gone only when its process has ended: until then it may still
  // be writing the image.
  bool Unmount() {
    if (!mounted_) return true;
    if (!Run("umount " + Quoted(mountPoint()))) return false;
    mounted_ = false;
    return !inUserSpace_ ||
           Run("for i in $(seq 200); do pgrep -f -- " + Quoted("^fusefat .*" + mountPoint().string()) +
               " >/dev/null || exit 0; sleep 0.05; done; exit 1");
  }
  // The working image as the disk holds it now, copied to `to` without syncing anything.
  bool CopyWorking(const fs::path& to) {
    return Run("cp --sparse=always " + Quoted(working()) + " " + Quoted(to));
  }
  // Makes everything written to the mounted file system durable (the files that stood there long
  // before a run).
  bool SyncAll() { return Run("sync -f " + Quoted(mountPoint())); }
  // Commits the file system's journal as its own timer would a moment later: a file of the test
  // outside the folders under test is written and synced, which forces the journal (or XFS's
  // log) with every change made so far, and writes no other file's data.
  bool CommitJournal() {
    const fs::path sentinel = mountPoint() / "commit-sentinel";
    return Run("echo x >> " + Quoted(sentinel) + " && sync " + Quoted(sentinel));
  }

 private:
  bool Run(const std::string& command) {
    std::string output;
    if (RunCommand(command, &output)) return true;
    why_ = command + ": " + output;
    return false;
  }

  const TImageKind& kind_;
  fs::path folder_;
  bool mounted_ = false;
  bool inUserSpace_ = false;
  std::string why_;
};

}  // namespace powercut
