// The reasons a failed run gives in its report: each names the file, the step that failed and the
// system's own reason, taken from real failures (a source that is a folder or cannot be read, a
// file in a shared folder that belongs to another user), and the failed run leaves the folder as
// it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "hardening/Unprivileged.h"
#include "tests/install/InstallKit.h"

using namespace installkit;

namespace {

// The reason line for a step of a file that failed with the system's error on a path.
std::string ReasonLine(const std::string& name, const std::string& step, const fs::path& path, int code) {
  return name + ": " + step + ": " + path.string() + ": " + std::strerror(code);
}

// Runs the install and checks the outcome Failed and that the report holds the reason line; on
// a mismatch says why on standard error. For use in a child process as well.
bool FailsWithReason(IFileOps& ops, const TTree& tree, const std::vector<std::string>& files,
                     const std::string& reason) {
  TUpdateReport report;
  const TUpdateOutcome outcome = InstallLanguage(ops, tree.suiteFolder(), tree.progFolder(), files, &report);
  const bool found = std::find(report.reasons.begin(), report.reasons.end(), reason) != report.reasons.end();
  if (outcome == TUpdateOutcome::Failed && found) return true;
  std::fprintf(stderr, "outcome %s, looked for \"%s\" in:\n", OutcomeName(outcome), reason.c_str());
  for (const std::string& line : report.reasons) std::fprintf(stderr, "  %s\n", line.c_str());
  return false;
}

TEST(InstallReasons, ACopyThatFailsNamesTheFileTheStepAndTheSystemsReason) {
  TTree tree;
  WriteFile(tree.suite() / "lomra.exe", "program");
  WriteFile(tree.suite() / "help.txt", "old help");
  WriteFile(tree.prog() / "help.txt", "new help");
  fs::create_directory(tree.prog() / "texts.lan");  // a folder where the language file should be
  const TFolderState before = Snapshot(tree.suite());
  TDiskFileOps disk;
  EXPECT_TRUE(FailsWithReason(disk, tree, {"help.txt", "texts.lan"},
                              ReasonLine("texts.lan", "copy", tree.prog() / "texts.lan", EISDIR)));
  EXPECT_EQ(Snapshot(tree.suite()), before);
}

// An injected fault reports EIO on the call's path: the step's name and the path are passed on.
TEST(InstallReasons, EachStepOfAFileNamesItself) {
  struct TCase {
    TOp op;
    std::string step;
    std::string path;  // in the suite folder
  };
  for (const TCase& c : {TCase{TOp::Rename, "rename to backup", "texts.lan"},
                         TCase{TOp::CopyNew, "copy", "texts.lan"},
                         TCase{TOp::Delete, "delete old backup", "texts.la~"}}) {
    SCOPED_TRACE(c.step);
    TTree tree;
    WriteFile(tree.suite() / "lomra.exe", "program");
    WriteFile(tree.suite() / "texts.lan", "old");
    WriteFile(tree.suite() / "texts.la~", "stale");
    WriteFile(tree.prog() / "texts.lan", "new");
    const std::string target = (tree.suite() / "texts.lan").string();
    const std::string path = (tree.suite() / c.path).string();
    TDiskFileOps disk;
    TFaultyOps ops(disk);
    // For the delete, every stale backup in the way, and every delete of one failing, so that no
    // backup name can be freed: the reason is the last one's.
    if (c.op == TOp::Delete)
      for (int k = 1; k <= kBackupAlternatives; ++k) WriteFile(BackupCandidate(target, k), "stale");
    ops.failIf = [&](const TCall& call) {
      if (call.op != c.op) return false;
      return c.op == TOp::Delete ? fs::path(call.first).filename().string().rfind("texts.", 0) == 0
                                 : call.first == path || call.second == path;
    };
    const std::string expectedPath = c.op == TOp::Delete    ? BackupCandidate(target, kBackupAlternatives)
                                     : c.op == TOp::CopyNew ? (tree.prog() / "texts.lan").string()
                                                            : path;
    EXPECT_TRUE(FailsWithReason(ops, tree, {"texts.lan"}, ReasonLine("texts.lan", c.step, expectedPath, EIO)))
        << Describe(ops.calls);
  }
}

// Real refusals by the system, as an ordinary user: a source without read permission; and in a
// shared folder (the sticky bit, as /tmp has) files that belong to another user, which the user
// may neither rename nor delete.
TEST(InstallReasons, RefusalsOfTheSystemAreReportedAsTheSystemGivesThem) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to give files to two users";
  struct TCase {
    const char* what;
    std::function<void(const TTree&)> prepare;  // as the superuser, whose files stay its own
    std::function<std::string(const TTree&)> reason;
  };
  const std::vector<TCase> cases = {
      {"a source that may not be read",
       [](const TTree& t) { ASSERT_EQ(chmod((t.prog() / "texts.lan").c_str(), 0), 0); },
       [](const TTree& t) { return ReasonLine("texts.lan", "copy", t.prog() / "texts.lan", EACCES); }},
      {"an old file of another user",
       [](const TTree& t) { WriteFile(t.suite() / "texts.lan", "old of another user"); },
       [](const TTree& t) {
         return ReasonLine("texts.lan", "rename to backup", t.suite() / "texts.lan", EPERM);
       }},
      {"every backup name taken by a file of another user",
       [](const TTree& t) {
         for (int k = 0; k <= kBackupAlternatives; ++k)
           WriteFile(BackupCandidate((t.suite() / "texts.lan").string(), k), "another user's");
       },
       [](const TTree& t) {
         return ReasonLine("texts.lan", "delete old backup",
                           BackupCandidate((t.suite() / "texts.lan").string(), kBackupAlternatives), EPERM);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTree tree;
    ASSERT_EQ(chmod(tree.root().c_str(), 0755), 0);
    ASSERT_EQ(chmod(tree.suite().c_str(), 01777), 0);
    WriteFile(tree.suite() / "lomra.exe", "program");
    WriteFile(tree.prog() / "texts.lan", "new");
    c.prepare(tree);
    const TFolderState before = Snapshot(tree.suite());
    const std::string reason = c.reason(tree);
    EXPECT_EXIT(hardening::RunAsOrdinaryUser(tree.prog(), [&] {
                  TDiskFileOps disk;
                  return FailsWithReason(disk, tree, {"texts.lan"}, reason);
                }),
                testing::ExitedWithCode(0), "");
    EXPECT_EQ(Snapshot(tree.suite()), before);
  }
}

}  // namespace
