// Running a check as an ordinary user: the superuser reads and writes past permission bits, so a
// test of files that cannot be read or written runs in a child process that has given its tree to
// an ordinary user and become that user. The child's exit status tells the test the result.
#pragma once
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace hardening {

// The user and group "nobody" on Linux.
constexpr uid_t kOrdinaryUser = 65534;
constexpr gid_t kOrdinaryGroup = 65534;

// In the child: when running as the superuser, hands `tree` (links included, not followed) to the
// ordinary user and becomes that user for good. False when that fails.
inline bool BecomeOrdinaryUser(const std::filesystem::path& tree) {
  if (::geteuid() != 0) return true;
  namespace fs = std::filesystem;
  if (::lchown(tree.c_str(), kOrdinaryUser, kOrdinaryGroup) != 0) return false;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree))
    if (::lchown(entry.path().c_str(), kOrdinaryUser, kOrdinaryGroup) != 0) return false;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kOrdinaryGroup) == 0 &&
         ::setuid(kOrdinaryUser) == 0 && ::geteuid() == kOrdinaryUser;
}

// Runs `check` in the child as an ordinary user owning `tree` and ends the child with status 0
// when it holds; used inside EXPECT_EXIT(..., ExitedWithCode(0), "").
[[noreturn]] inline void RunAsOrdinaryUser(const std::filesystem::path& tree,
                                           const std::function<bool()>& check) {
  if (!BecomeOrdinaryUser(tree)) {
    std::fprintf(stderr, "cannot become an ordinary user\n");
    std::_Exit(2);
  }
  std::_Exit(check() ? 0 : 1);
}

}  // namespace hardening
