// What the power-cut tests share: the update run in a child process that is held (stopped) at a
// chosen step, the power cut taken as a copy of the image while it is held, and the recovery on
// that copy mounted where the original was.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/install/InstallKit.h"
#include "tests/powercut/LoopImage.h"

namespace powercut {

using namespace installkit;

// Makes an image of the kind, mounts a fresh copy of it and leaves it in `image`, with an empty
// folder "suite" at its root. Leaves `image` null when the test was skipped (no loop devices, no
// tool that makes the file system, no such file system in the kernel: the skip says which) or
// failed.
inline void MountedImage(const TImageKind& kind, std::unique_ptr<TLoopImage>& image) {
  image.reset();
  const std::string unavailable = LoopUnavailable(kind.mkfsTool);
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  auto made = std::make_unique<TLoopImage>(kind);
  ASSERT_TRUE(made->Make()) << made->why();
  ASSERT_TRUE(made->MountFresh() || made->Unsupported()) << made->why();
  if (made->Unsupported()) GTEST_SKIP() << made->why();
  fs::create_directory(made->mountPoint() / "suite");
  image = std::move(made);
}

// The file layer without the run's protection against a power cut: Flush syncs nothing, and a
// copy is written and renamed into place without starting its write-back, as a plain copy
// program does. Only for the tests that show the power-cut check catches what this loses.
class TUnprotectedOps : public TDiskFileOps {
 public:
  bool Flush() override { return true; }
  bool CopyToNewFile(const std::string& source, const std::string& target,
                     const std::string& temp) override {
    try {
      WriteFile(temp, ReadFile(source));
    } catch (...) {
      return false;
    }
    return RenameFile(temp, target);
  }
};

// A child process running one update; killed and reaped when the object goes, whatever state
// it is in.
class TRunChild {
 public:
  // Starts RunUpdate of the scenario from `prog` into `suite` in a child process, which stops
  // itself (SIGSTOP) right before its call number `holdAt` (never, for a negative number) and,
  // with `unprotected`, works through TUnprotectedOps.
  TRunChild(const fs::path& suite, const fs::path& prog, const TScenario& s, long holdAt,
            bool unprotected = false) {
    pid_ = fork();
    if (pid_ != 0) return;
    TDiskFileOps disk;
    TUnprotectedOps weak;
    TFaultyOps ops(unprotected ? static_cast<IFileOps&>(weak) : disk);
    for (const std::string& name : s.undeletable) ops.undeletable.insert((suite / name).string());
    long count = 0;
    ops.failIf = [&](const TCall&) {
      if (count++ == holdAt) raise(SIGSTOP);
      return false;
    };
    const TUpdateOutcome outcome =
        RunUpdate(ops, {suite.string(), prog.string() + "/", s.files, {}}, nullptr);
    _exit(outcome == TUpdateOutcome::Installed ? 0 : 1);
  }
  TRunChild(const TRunChild&) = delete;
  TRunChild& operator=(const TRunChild&) = delete;
  ~TRunChild() { Kill(); }

  pid_t pid() const { return pid_; }
  // Waits until the child has stopped; false when it ended instead.
  bool WaitStopped() {
    int status = 0;
    if (waitpid(pid_, &status, WUNTRACED) != pid_) return false;
    if (WIFSTOPPED(status)) return true;
    pid_ = -1;
    return false;
  }
  // True once the child has ended (it is then reaped).
  bool Ended() {
    if (pid_ <= 0) return true;
    if (waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }
  // Stops the child now; false when it had ended already.
  bool Stop() { return pid_ > 0 && kill(pid_, SIGSTOP) == 0 && WaitStopped(); }
  // Kills the child and waits until it is gone, so that nothing of it holds the mount.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// True once a temporary copy of `name` with some content stands in `suite`.
inline bool PartialCopyShows(const fs::path& suite, const std::string& name) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(suite, error)) {
    std::error_code sizeError;
    if (entry.path().filename().string().rfind("." + name + ".orvalet-", 0) == 0 &&
        entry.file_size(sizeError) > 0 && !sizeError)
      return true;
  }
  return false;
}

// Holds the child in the middle of its copy of `name`: stops it as soon as the temporary copy
// has some content. False when the child ended first, no copy showed within the time, or the
// copy was in place before the child stopped.
inline bool HoldInTheMiddleOfTheCopy(TRunChild& child, const fs::path& suite, const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (PartialCopyShows(suite, name)) return child.Stop() && PartialCopyShows(suite, name);
    if (child.Ended()) return false;
  }
  return false;
}

// The power cut while the child is held: the journal committed, the image copied as the disk
// holds it, the child killed, and the copy mounted where the working image was, so that every
// full path is the same. Then the recovery of the next start runs on the suite folder. Returns
// what the recovery reported; `failure` says why a step of the test itself failed.
inline std::vector<std::string> CutThePowerAndRecover(TLoopImage& image, TRunChild& child,
                                                      const fs::path& suite, std::string& failure) {
  std::vector<std::string> lines;
  const fs::path cut = image.working().string() + ".cut";
  if (!image.CommitJournal() || !image.CopyWorking(cut)) {
    failure = image.why();
    return lines;
  }
  child.Kill();
  if (!image.Unmount() || !image.Mount(cut)) {
    failure = image.why();
    return lines;
  }
  RecoverWithFreshOps(suite.string() + "/", lines);
  return lines;
}

// The steps of a clean run at which a run is cut: every call that changes the disk or syncs it,
// and the end of the run (its last call, the unlock).
inline std::vector<size_t> CutPoints(const std::vector<TCall>& calls) {
  std::vector<size_t> points;
  for (size_t i = 0; i < calls.size(); ++i)
    if (!OnlyLooks(calls[i].op) || i + 1 == calls.size()) points.push_back(i);
  return points;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace powercut
