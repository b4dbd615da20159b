// The command line and the quiet mode: parsing (usage errors name the bad argument), each exit
// code of --install, --check printing every problem, the message on standard output as the
// window would show it, the reasons on standard error and the run in the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "app/Pcommand.h"
#include "app/Pcommon.h"
#include "app/PupdateOutcome.h"
#include "install/InstallKit.h"

namespace fs = std::filesystem;
using installkit::ReadFile;
using installkit::TFaultyOps;
using installkit::TOp;
using installkit::WriteFile;

namespace {

// Answers each key with "text of <key>", so a test can see which message key was printed. The
// static map keeps each returned pointer valid after the call.
const char* FakeText(const char* key) {
  static std::map<std::string, std::string> texts;
  std::string& text = texts[key];
  // The text is built only on the first use of a key, so a repeated key gets the same pointer.
  if (text.empty()) text = std::string("text of ") + key;
  return text.c_str();
}

TEST(CommandLine, ParsesModesAndNamesTheBadArgument) {
  struct Case {
    std::vector<std::string> args;
    TCommandMode mode;
    std::string folder;
    std::string error;  // a part of the error
  };
  // An argument after --install is taken as the folder even when it starts with '-'. An empty
  // folder, a second mode option or a stray argument is a usage error.
  const Case cases[] = {
      {{}, TCommandMode::Window, "", ""},
      {{"--install", "/x/Celdo"}, TCommandMode::Install, "/x/Celdo", ""},
      {{"--install=rel/dir"}, TCommandMode::Install, "rel/dir", ""},
      {{"--install", "-odd"}, TCommandMode::Install, "-odd", ""},
      {{"--check"}, TCommandMode::Check, "", ""},
      {{"--help"}, TCommandMode::Help, "", ""},
      {{"--version"}, TCommandMode::Version, "", ""},
      {{"--install"}, TCommandMode::UsageError, "", "--install needs a FOLDER"},
      {{"--install="}, TCommandMode::UsageError, "", "not an empty one"},
      {{"--install", ""}, TCommandMode::UsageError, "", "not an empty one"},
      {{"--frobnicate"}, TCommandMode::UsageError, "", "unknown option '--frobnicate'"},
      {{"-i", "x"}, TCommandMode::UsageError, "", "unknown option '-i'"},
      {{"--install", "a", "b"}, TCommandMode::UsageError, "", "unexpected argument 'b'"},
      {{"Celdo"}, TCommandMode::UsageError, "", "unexpected argument 'Celdo'"},
      {{"--check", "--install", "a"}, TCommandMode::UsageError, "", "'--install' cannot be combined"},
      {{"--help", "--help"}, TCommandMode::UsageError, "", "'--help' cannot be combined"},
  };
  for (const Case& c : cases) {
    const TCommandLine line = ParseCommandLine(c.args);
    // The arguments of the case are printed with any failure, so the failing row can be found.
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(line.mode, c.mode) << what;
    EXPECT_EQ(line.folder, c.folder) << what;
    // Only a part of the error text is compared, so the words around it may change.
    if (c.error.empty())
      EXPECT_EQ(line.error, "") << what;
    else
      EXPECT_NE(line.error.find(c.error), std::string::npos) << what << ": " << line.error;
  }
  // Install and Window need the language-text library; Check and Help run without it.
  EXPECT_TRUE(NeedsTextLibrary(TCommandMode::Install));
  EXPECT_TRUE(NeedsTextLibrary(TCommandMode::Window));
  EXPECT_FALSE(NeedsTextLibrary(TCommandMode::Check));
  EXPECT_FALSE(NeedsTextLibrary(TCommandMode::Help));
}

TEST(CommandLine, EachOutcomeHasItsMessageAndExitCode) {
  struct Case {
    TUpdateOutcome outcome;
    const char* key;
    int exit;
  };
  // NothingToDo shares Failed's message and exit code 1. NotRestored shares that message but exits
  // with 4, which is distinct from 1.
  const Case cases[] = {
      {TUpdateOutcome::Installed, "updatemodemessageupdateok", 0},
      {TUpdateOutcome::Failed, "updatemodemessageerrorupdating", 1},
      {TUpdateOutcome::NothingToDo, "updatemodemessageerrorupdating", 1},
      {TUpdateOutcome::Refused, "updatemodemessagenovalidexefound", 2},
      {TUpdateOutcome::NotRestored, "updatemodemessageerrorupdating", 4},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(OutcomeMessageKey(c.outcome), c.key) << static_cast<int>(c.outcome);
    EXPECT_EQ(OutcomeExitCode(c.outcome), c.exit) << static_cast<int>(c.outcome);
  }
}

class QuietModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With FakeText bound, every message printed on standard output reads "text of <key>".
    SetTextEntries(&FakeText, nullptr);
    // mkdtemp replaces the XXXXXX in place, so the pattern then holds the name of the folder it
    // made.
    char pattern[] = "/tmp/orv_quiet_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "prog");
    fs::create_directories(root_ / "Celdo");
    // The settings name two files: each lies in prog with new contents and in Celdo with old ones,
    // and Celdo also holds celdo.exe, the suite program.
    WriteFile(root_ / "prog/orvalet.ini",
              "[Modul]\nFCount=2\nF1=mirel.lng\nF2=celdo.lan\nLanguage=Dansk\n");
    WriteFile(root_ / "prog/mirel.lng", "new mirel");
    WriteFile(root_ / "prog/celdo.lan", "new celdo");
    WriteFile(root_ / "Celdo/celdo.exe", "suite program");
    WriteFile(root_ / "Celdo/mirel.lng", "old mirel");
    WriteFile(root_ / "Celdo/celdo.lan", "old celdo");
    context_.programFolder = (root_ / "prog").string() + "/";
    // The state folder is root/state/, so the log of runs is root/state/orvalet.log, which Log
    // reads.
    context_.stateFolder = (root_ / "state").string() + "/";
    // Every file operation goes through ops_, so a test can make a chosen call fail by setting
    // failIf.
    context_.ops = &ops_;
  }
  void TearDown() override {
    // The entries are unbound so that no later test sees FakeText.
    SetTextEntries(nullptr, nullptr);
    fs::remove_all(root_);
  }

  int Run(std::vector<std::string> args) {
    // Both streams are emptied, so each run's checks see only that run's output.
    out_.str("");
    err_.str("");
    return RunCommand(ParseCommandLine(args), context_, out_, err_);
  }
  std::string Log() { return ReadFile(root_ / "state/orvalet.log"); }
  std::string Celdo() { return (root_ / "Celdo").string(); }

  fs::path root_;
  TDiskFileOps disk_;
  // ops_ wraps disk_, so disk_ must be declared first: members are built in the order they are
  // declared.
  TFaultyOps ops_{disk_};
  TCommandContext context_;
  std::ostringstream out_, err_;
};

TEST_F(QuietModeTest, InstalledIsZeroWithTheWindowsMessageAndALogRecord) {
  // The folder is given with a trailing '/' here and without one in the other tests.
  EXPECT_EQ(Run({"--install", Celdo() + "/"}), 0) << err_.str();
  EXPECT_EQ(out_.str(), "text of updatemodemessageupdateok\n");
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(ReadFile(root_ / "Celdo/celdo.lan"), "new celdo");
  // The old celdo.lan is kept as celdo.la~, with its last character replaced by '~'.
  EXPECT_EQ(ReadFile(root_ / "Celdo/celdo.la~"), "old celdo");
  const std::string log = Log();
  // The header line of the record ends in "install", and the folder line follows it directly.
  EXPECT_NE(log.find("install\nfolder: " + Celdo()), std::string::npos) << log;
  EXPECT_NE(log.find("language: Dansk\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("outcome: installed\n"), std::string::npos) << log;
}

TEST_F(QuietModeTest, FailedAndUndoneIsOne) {
  // The second file's copy fails: the first is put back.
  ops_.failIf = [&](const installkit::TCall& call) {
    // call.second is the target of the copy, so only the copy onto Celdo's celdo.lan fails.
    return call.op == TOp::CopyNew && call.second == Celdo() + "/celdo.lan";
  };
  EXPECT_EQ(Run({"--install", Celdo()}), 1);
  EXPECT_EQ(out_.str(), "text of updatemodemessageerrorupdating\n");
  EXPECT_EQ(ReadFile(root_ / "Celdo/mirel.lng"), "old mirel");
  EXPECT_EQ(ReadFile(root_ / "Celdo/celdo.lan"), "old celdo");
  // The log records that the failure was undone, while the exit code stays 1.
  EXPECT_NE(Log().find("outcome: failed, undone\n"), std::string::npos) << Log();
}

TEST_F(QuietModeTest, RefusedIsTwoForAFolderWithoutAProgramAndForTheOwnFolder) {
  fs::create_directories(root_ / "empty");
  EXPECT_EQ(Run({"--install", (root_ / "empty").string()}), 2);
  EXPECT_EQ(out_.str(), "text of updatemodemessagenovalidexefound\n");

  // The own folder, spelled another way (a "." part, a ".." part and a relative name).
  WriteFile(root_ / "prog/celdo.exe", "a suite program beside the tool");
  // The snapshot taken before the runs shows afterwards that no refused run changed a file in
  // prog.
  const auto withProgram = installkit::Snapshot(root_ / "prog");
  EXPECT_EQ(Run({"--install", (root_ / "prog/./").string()}), 2);
  EXPECT_EQ(Run({"--install", (root_ / "Celdo/../prog").string()}), 2);
  const fs::path cwd = fs::current_path();
  // The working folder is changed only for the relative run and is put back before anything is
  // checked.
  fs::current_path(root_);
  const int relative = Run({"--install=prog"});
  fs::current_path(cwd);
  EXPECT_EQ(relative, 2);
  // out_ holds only the last run's output, the one with the relative folder.
  EXPECT_EQ(out_.str(), "text of updatemodemessagenovalidexefound\n");
  EXPECT_EQ(installkit::Snapshot(root_ / "prog"), withProgram);
  EXPECT_NE(Log().find("outcome: refused\n"), std::string::npos) << Log();
}

TEST_F(QuietModeTest, SettingsThatFailTheCheckAreThreeWithEveryProblemOnStandardError) {
  // F1 names a missing file, F2 is absent although FCount is 3, and F3 is an absolute path outside
  // the folder. All three are reported, not just the first.
  WriteFile(root_ / "prog/orvalet.ini", "[Modul]\nFCount=3\nF1=gone.lan\nF3=/etc/passwd\n");
  const auto before = installkit::Snapshot(root_ / "Celdo");
  EXPECT_EQ(Run({"--install", Celdo()}), 3);
  EXPECT_EQ(out_.str(), "text of updatemodemessageerrorupdatesettings\n");
  EXPECT_EQ(err_.str(),
            "orvalet: F1 names a file that is not in the program's folder: 'gone.lan'\n"
            "orvalet: F2 is missing\n"
            "orvalet: F3 leads out of the program's folder: '/etc/passwd'\n");
  // A settings failure leaves the target folder untouched.
  EXPECT_EQ(installkit::Snapshot(root_ / "Celdo"), before);
  // The first reason line follows the outcome line directly.
  EXPECT_NE(Log().find("outcome: the settings fail the check\nreason: F1 names"), std::string::npos)
      << Log();

  // --check prints the same problems on standard output, changes nothing and logs nothing new.
  const std::string log = Log();
  // --check gives each problem the settings file's path as its prefix instead of "orvalet: ".
  EXPECT_EQ(Run({"--check"}), 3);
  const std::string ini = context_.programFolder + "orvalet.ini: ";
  EXPECT_EQ(out_.str(), ini + "F1 names a file that is not in the program's folder: 'gone.lan'\n" +
                            ini + "F2 is missing\n" + ini +
                            "F3 leads out of the program's folder: '/etc/passwd'\n");
  EXPECT_EQ(Log(), log);
}

TEST_F(QuietModeTest, CheckPassesHelpAndVersionAreZeroAndUsageErrorsAreSixtyFour) {
  EXPECT_EQ(Run({"--check"}), 0);
  // The check counts FCount's two files and names the Language value from orvalet.ini.
  EXPECT_EQ(out_.str(), context_.programFolder + "orvalet.ini: the settings pass the check (2 files, language Dansk)\n");
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out_.str().find("--install FOLDER"), std::string::npos);
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(out_.str(), std::string("orvalet ") + kOrvaletVersion + "\n");
  // 64 is the usage-error code. The valid --install before --bogus is not run, since celdo.lan
  // keeps its old text.
  EXPECT_EQ(Run({"--install", Celdo(), "--bogus"}), 64);
  EXPECT_EQ(out_.str(), "");
  // A usage error prints nothing on standard output, and it adds a hint to --help on standard
  // error.
  EXPECT_EQ(err_.str(), "orvalet: unknown option '--bogus'\nTry 'orvalet --help' for more information.\n");
  EXPECT_EQ(ReadFile(root_ / "Celdo/celdo.lan"), "old celdo");
}

TEST_F(QuietModeTest, ALogThatCannotBeWrittenChangesNoOutcome) {
  // A file named state blocks the making of the state folder, so the log cannot be written.
  WriteFile(root_ / "state", "a file where the state folder should be");
  // The install still succeeds with 0; only a line on standard error tells that the log was lost.
  EXPECT_EQ(Run({"--install", Celdo()}), 0);
  EXPECT_EQ(out_.str(), "text of updatemodemessageupdateok\n");
  EXPECT_NE(err_.str().find("the log of runs was not written"), std::string::npos) << err_.str();
  EXPECT_EQ(ReadFile(root_ / "Celdo/celdo.lan"), "new celdo");
}

}  // namespace
