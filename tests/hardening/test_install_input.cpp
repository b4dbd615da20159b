// What a user can do to the folders between the choice and the click: a chosen folder that is gone
// or cannot be read or written, and language files that are folders, links or unreadable. The run
// answers with its outcome (and so the window with its message) and keeps every file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Unprivileged.h"
#include "app/PupdateInstall.h"
#include "app/PupdateSettings.h"
#include "install/InstallKit.h"

namespace fs = std::filesystem;
using installkit::OutcomeName;
using installkit::Snapshot;
using installkit::TFolderState;
using installkit::TTree;
using installkit::WriteFile;

namespace {

using Files = std::vector<std::string>;

// A program folder with two language files and a suite folder holding a program and the old
// versions of both.
class InstallInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(tree_.prog() / "a.lan", "new a");
    WriteFile(tree_.prog() / "b.lan", "new b");
    WriteFile(tree_.suite() / "lomra.exe", "program");
    WriteFile(tree_.suite() / "a.lan", "old a");
    WriteFile(tree_.suite() / "b.lan", "old b");
  }

  TUpdateOutcome Install(const std::string& folder, const Files& files) {
    TDiskFileOps disk;
    return InstallLanguage(disk, folder, tree_.progFolder(), files);
  }
  TLanguageSettings Settings(const Files& files) {
    std::string ini = "[Modul]\nFCount=" + std::to_string(files.size()) + "\n";
    for (size_t i = 0; i < files.size(); ++i)
      ini += "F" + std::to_string(i + 1) + "=" + files[i] + "\n";
    WriteFile(tree_.prog() / kSettingsFileName, ini);
    return ReadLanguageSettings(tree_.progFolder());
  }

  TTree tree_;
};

TEST_F(InstallInputTest, ChosenFolderGoneOrReplacedIsRefused) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& suite)> change;
  };
  const Case cases[] = {
      {"removed", [](const fs::path& suite) { fs::remove_all(suite); }},
      {"renamed away", [](const fs::path& suite) { fs::rename(suite, suite.string() + ".old"); }},
      {"replaced by a file",
       [](const fs::path& suite) {
         fs::remove_all(suite);
         WriteFile(suite, "a file now");
       }},
      {"emptied",
       [](const fs::path& suite) {
         fs::remove_all(suite);
         fs::create_directory(suite);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTree tree;
    WriteFile(tree.prog() / "a.lan", "new a");
    WriteFile(tree.suite() / "lomra.exe", "program");
    WriteFile(tree.suite() / "a.lan", "old a");
    c.change(tree.suite());
    const TFolderState before = Snapshot(tree.root());
    TDiskFileOps disk;
    EXPECT_EQ(OutcomeName(InstallLanguage(disk, tree.suiteFolder(), tree.progFolder(), {"a.lan"})),
              OutcomeName(TUpdateOutcome::Refused));
    EXPECT_EQ(Snapshot(tree.root()), before);
  }
}

TEST_F(InstallInputTest, ChosenFolderUnreadableIsRefusedAndUnwritableFails) {
  const fs::path root = tree_.root();
  const std::string suite = tree_.suiteFolder();
  const std::string prog = tree_.progFolder();
  const TFolderState before = Snapshot(root);
  struct Case {
    const char* name;
    fs::perms perms;
    TUpdateOutcome outcome;
  };
  const Case cases[] = {
      {"no access at all", fs::perms::none, TUpdateOutcome::Refused},
      {"names readable, files not reachable", fs::perms::owner_read, TUpdateOutcome::Refused},
      {"read-only", fs::perms::owner_read | fs::perms::owner_exec, TUpdateOutcome::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(hardening::RunAsOrdinaryUser(root, [&] {
                  fs::permissions(suite, c.perms);
                  TDiskFileOps disk;
                  const TUpdateOutcome outcome = InstallLanguage(disk, suite, prog, {"a.lan", "b.lan"});
                  fs::permissions(suite, fs::perms::owner_all);
                  if (outcome != c.outcome) std::fprintf(stderr, "outcome %s\n", OutcomeName(outcome));
                  return outcome == c.outcome && Snapshot(root) == before;
                }),
                ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(InstallInputTest, LanguageFileThatIsAFolderOrGoneFailsAndKeepsEveryFile) {
  ASSERT_TRUE(Settings({"a.lan", "b.lan"}).Valid());
  // Between the start and the click the second file becomes a folder, or goes.
  for (bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "a folder" : "gone");
    fs::remove_all(tree_.prog() / "b.lan");
    if (folder) fs::create_directory(tree_.prog() / "b.lan");
    const TFolderState before = Snapshot(tree_.root());
    EXPECT_EQ(OutcomeName(Install(tree_.suiteFolder(), {"a.lan", "b.lan"})),
              OutcomeName(TUpdateOutcome::Failed));
    EXPECT_EQ(Snapshot(tree_.root()), before);
    EXPECT_FALSE(Settings({"a.lan", "b.lan"}).Valid());
  }
}

TEST_F(InstallInputTest, UnreadableLanguageFileFailsAndKeepsEveryFile) {
  const fs::path root = tree_.root();
  const std::string suite = tree_.suiteFolder();
  const std::string prog = tree_.progFolder();
  ASSERT_TRUE(Settings({"a.lan", "b.lan"}).Valid());
  const TFolderState before = Snapshot(root);
  EXPECT_EXIT(hardening::RunAsOrdinaryUser(root, [&] {
                fs::permissions(prog + "b.lan", fs::perms::none);
                // It is a file of the folder: the settings pass, the copy cannot read it.
                const bool valid = ReadLanguageSettings(prog).Valid();
                TDiskFileOps disk;
                const TUpdateOutcome outcome = InstallLanguage(disk, suite, prog, {"a.lan", "b.lan"});
                fs::permissions(prog + "b.lan", fs::perms::owner_read | fs::perms::owner_write);
                if (outcome != TUpdateOutcome::Failed) std::fprintf(stderr, "outcome %s\n", OutcomeName(outcome));
                return valid && outcome == TUpdateOutcome::Failed && Snapshot(root) == before;
              }),
              ::testing::ExitedWithCode(0), "");
}

// Links among the language files. A link that stays in the program's folder is the file it leads
// to; one that leads out of the folder (to a file, or through a linked folder) fails the settings
// check as an absolute name does, so the update never copies a file from elsewhere on the disk.
TEST_F(InstallInputTest, LinksCountOnlyWhileTheyStayInTheProgramFolder) {
  const fs::path prog = tree_.prog();
  fs::create_directory(prog / "sub");
  WriteFile(prog / "sub" / "c.lan", "new c");
  WriteFile(tree_.root() / "other" / "secret.txt", "not the language's");
  fs::create_symlink("a.lan", prog / "to_a.lan");
  fs::create_symlink("sub/c.lan", prog / "to_c.lan");
  fs::create_symlink(prog / "a.lan", prog / "absolute_to_a.lan");
  fs::create_symlink("sub", prog / "linked_sub");
  fs::create_symlink("../other/secret.txt", prog / "out.lan");
  fs::create_symlink(tree_.root() / "other" / "secret.txt", prog / "absolute_out.lan");
  fs::create_symlink("../other", prog / "linked_other");
  fs::create_symlink("gone.lan", prog / "dangling.lan");
  fs::create_symlink("sub", prog / "folder_link.lan");
  fs::create_symlink("/dev/zero", prog / "device.lan");
  fs::create_symlink("loop.lan", prog / "loop.lan");

  struct Case {
    const char* name;
    bool valid;
  };
  const Case cases[] = {
      {"to_a.lan", true},
      {"to_c.lan", true},
      {"absolute_to_a.lan", true},
      {"linked_sub/c.lan", true},
      {"out.lan", false},
      {"absolute_out.lan", false},
      {"linked_other/secret.txt", false},
      {"dangling.lan", false},
      {"folder_link.lan", false},
      {"device.lan", false},
      {"loop.lan", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TLanguageSettings settings = Settings({"a.lan", c.name});
    EXPECT_EQ(settings.Valid(), c.valid);
    EXPECT_EQ(IsLanguageFile(tree_.progFolder(), c.name), c.valid);
  }

  // A link that stays inside is installed as the file it leads to: the target becomes a file.
  ASSERT_TRUE(Settings({"to_c.lan"}).Valid());
  EXPECT_EQ(OutcomeName(Install(tree_.suiteFolder(), {"to_c.lan"})),
            OutcomeName(TUpdateOutcome::Installed));
  EXPECT_EQ(fs::symlink_status(tree_.suite() / "to_c.lan").type(), fs::file_type::regular);
  EXPECT_EQ(installkit::ReadFile(tree_.suite() / "to_c.lan"), "new c");
}

// The program folder itself may be reached through a link: its files are still its own.
TEST_F(InstallInputTest, ProgramFolderReachedThroughALink) {
  fs::create_symlink(tree_.prog(), tree_.root() / "prog-link");
  const std::string linked = (tree_.root() / "prog-link").string() + "/";
  WriteFile(tree_.prog() / kSettingsFileName, "[Modul]\nFCount=2\nF1=a.lan\nF2=b.lan\n");
  EXPECT_TRUE(ReadLanguageSettings(linked).Valid());
}

// Links in the chosen folder: the run moves a link standing under a target's name aside as it
// is (never writing through it), and a link in a backup's way is removed, not what it leads to.
TEST_F(InstallInputTest, LinksInTheChosenFolderAreNeverWrittenThrough) {
  const fs::path suite = tree_.suite();
  const fs::path other = tree_.root() / "other";
  WriteFile(other / "shared.lan", "someone else's");
  WriteFile(other / "old_backup.txt", "kept");
  fs::remove(suite / "a.lan");
  fs::create_symlink(other / "shared.lan", suite / "a.lan");
  fs::create_symlink(other / "old_backup.txt", suite / "b.la~");
  const TFolderState otherBefore = Snapshot(other);

  EXPECT_EQ(OutcomeName(Install(tree_.suiteFolder(), {"a.lan", "b.lan"})),
            OutcomeName(TUpdateOutcome::Installed));
  EXPECT_EQ(Snapshot(other), otherBefore);
  const TFolderState expected = {
      {"lomra.exe", "program"},
      {"a.lan", "new a"},
      {"a.la~", "<link>" + (other / "shared.lan").string()},
      {"b.lan", "new b"},
      {"b.la~", "old b"},
  };
  EXPECT_EQ(Snapshot(suite), expected);
}

}  // namespace
