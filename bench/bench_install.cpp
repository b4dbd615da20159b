// The update procedure installing a language over older files, and again over the files it
// installed (a second run, which finds every file in place), beside cp --backup=simple of the same
// files followed by sync -f of the target folder, in the same run and on the same file system.
// Each iteration starts from the same state (the old files in place and no backups; or the new
// files in place with the first run's backups beside them) with nothing waiting to be written.
//
// The folders are made under $ORVALET_BENCH_TMP, else /var/tmp (a disk, not a tmpfs).
#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Pcommon.h"
#include "app/PupdateInstall.h"
#include "bench/Comparison.h"
#include "platform/system/FileOps.h"

namespace {

namespace fs = std::filesystem;

constexpr long kTmpfsMagic = 0x01021994;

bool WriteFile(const std::string& path, size_t size, char fill) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::string block(1 << 20, fill);
  bool ok = true;
  for (size_t done = 0; ok && done < size; done += block.size()) {
    const size_t n = std::min(block.size(), size - done);
    ok = std::fwrite(block.data(), 1, n, f) == n;
  }
  return std::fclose(f) == 0 && ok;
}

// Runs a program in a folder and waits for it; true when it exits with 0.
bool Run(const std::vector<std::string>& args, const std::string& folder) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(folder.c_str()) == 0) execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What stands in the suite program's folder before each run.
enum class TTargets {
  Older,    // older files under the language's names
  InPlace,  // the language's files as a first run left them, with the backups of the older ones
};

// A program folder with the language's new files and a suite program's folder with older ones,
// or with the new ones already in place.
class TFolders {
 public:
  TFolders(int count, size_t size, TTargets targets) : inPlace_(targets == TTargets::InPlace) {
    const char* root = std::getenv("ORVALET_BENCH_TMP");
    std::string pattern = std::string(root && *root ? root : "/var/tmp") + "/orvalet-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    base_ = pattern;
    program_ = base_ + "/program/";
    suite_ = base_ + "/suite";
    struct statfs fsinfo;
    tmpfs_ = statfs(base_.c_str(), &fsinfo) == 0 && static_cast<long>(fsinfo.f_type) == kTmpfsMagic;
    std::error_code ec;
    fs::create_directories(program_, ec);
    fs::create_directories(suite_, ec);
    bool ok = !ec && WriteFile(suite_ + "/" + SuiteProgramFile(1), 4096, 'P');
    for (int i = 0; ok && i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "text%03d.lan", i);
      names_.push_back(name);
      const std::string target = suite_ + "/" + name;
      ok = WriteFile(program_ + name, size, 'N') &&
           (inPlace_ ? WriteFile(target, size, 'N') && WriteFile(BackupCandidate(target, 0), size, 'O')
                     : WriteFile(target, size, 'O'));
    }
    ready_ = ok && Settle();
  }
  ~TFolders() {
    std::error_code ec;
    if (!base_.empty()) fs::remove_all(base_, ec);
  }
  bool Ready() const { return ready_; }
  bool OnTmpfs() const { return tmpfs_; }
  const std::string& Program() const { return program_; }
  const std::string& Suite() const { return suite_; }
  const std::vector<std::string>& Names() const { return names_; }

  // Puts each old file back from its backup (the update procedure's "name~" for the last
  // character, or cp's "name" + "~"), or, with the files in place, takes away cp's backups of them
  // (the update procedure leaves such a folder as it is); checks that nothing else is left, and
  // writes everything out, so that the next run starts with nothing pending.
  bool Reset() {
    for (const std::string& name : names_) {
      const std::string target = suite_ + "/" + name;
      if (inPlace_) {
        if (fs::exists(target + "~") && std::remove((target + "~").c_str()) != 0) return false;
        continue;
      }
      for (const std::string& backup : {BackupCandidate(target, 0), target + "~"}) {
        if (fs::exists(backup) && std::rename(backup.c_str(), target.c_str()) != 0) return false;
      }
    }
    std::error_code ec;
    size_t entries = 0;
    for (auto it = fs::directory_iterator(suite_, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      ++entries;
    return !ec && entries == names_.size() * (inPlace_ ? 2 : 1) + 1 && Settle();
  }

 private:
  bool Settle() {
    const int fd = open(suite_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = syncfs(fd) == 0;
    close(fd);
    return ok;
  }

  std::string base_, program_, suite_;
  std::vector<std::string> names_;
  bool inPlace_;
  bool ready_ = false, tmpfs_ = false;
};

void Install(benchmark::State& state, int count, size_t size, TTargets targets) {
  TFolders folders(count, size, targets);
  if (!folders.Ready()) {
    state.SkipWithError("cannot lay out the folders (set ORVALET_BENCH_TMP to a folder with room)");
    return;
  }
  if (folders.OnTmpfs()) state.SetLabel("on a tmpfs: no disk involved");
  std::vector<std::string> cp = {"cp", "--backup=simple"};
  for (const std::string& name : folders.Names()) cp.push_back(folders.Program() + name);
  cp.push_back(".");
  const std::vector<std::string> sync = {"sync", "-f", "."};

  bench::TComparison compare(state, bench::TStatistic::Median);
  bool installFirst = true;
  for (auto _ : state) {
    double installTime = 0, cpTime = 0;
    for (int part = 0; part < 2; ++part) {
      if (!folders.Reset()) {
        state.SkipWithError("cannot put the old files back");
        return;
      }
      if ((part == 0) == installFirst) {
        TDiskFileOps ops;
        const double t0 = bench::Now();
        const TUpdateOutcome outcome = InstallLanguage(ops, folders.Suite(), folders.Program(), folders.Names());
        installTime = bench::Now() - t0;
        if (outcome != TUpdateOutcome::Installed) {
          state.SkipWithError("the update procedure did not install the files");
          return;
        }
      } else {
        const double t0 = bench::Now();
        const bool ok = Run(cp, folders.Suite()) && Run(sync, folders.Suite());
        cpTime = bench::Now() - t0;
        if (!ok) {
          state.SkipWithError("cp or sync failed");
          return;
        }
      }
    }
    installFirst = !installFirst;
    compare.Measured(installTime);
    compare.Baseline(bench::kCpSync, cpTime);
  }
  compare.Goal(bench::kCpSync, 1.0, false);
  compare.Finish();
}

void Small(benchmark::State& state) { Install(state, 200, 64 << 10, TTargets::Older); }
void Large(benchmark::State& state) { Install(state, 4, size_t{64} << 20, TTargets::Older); }
void SmallInPlace(benchmark::State& state) { Install(state, 200, 64 << 10, TTargets::InPlace); }
void LargeInPlace(benchmark::State& state) { Install(state, 4, size_t{64} << 20, TTargets::InPlace); }

BENCHMARK(Small)->Name("install/200 files of 64 KiB")->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(Large)->Name("install/4 files of 64 MiB")->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallInPlace)->Name("install/200 files of 64 KiB, already in place")->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(LargeInPlace)->Name("install/4 files of 64 MiB, already in place")->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
