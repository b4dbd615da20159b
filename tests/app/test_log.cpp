// The log of runs: a record's form, appending in the state folder, the bound (one older log kept),
// a log that cannot be written, and the reasons on standard error.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/PupdateLog.h"

namespace fs = std::filesystem;

namespace {

// Reads a whole file as bytes; a file that cannot be opened gives the empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RunLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orv_log_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // state_ lies two levels below root_ and does not exist yet, so the first append must make
    // both folders.
    state_ = root_ + "/state/orvalet/";
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string root_;
  std::string state_;
};

// A failed install with two files and two reasons, so every part of a record is filled.
TUpdateReport FailedReport() {
  TUpdateReport report;
  report.outcome = TUpdateOutcome::Failed;
  report.targetFolder = "/suite/Celdo/";
  report.files = {"mirel.lng: existed, backup mirel.ln~, put back", "celdo.lan: new, copy failed"};
  report.reasons = {"copy celdo.lan: No space left on device", "undo: mirel.ln~ renamed back"};
  return report;
}

TEST_F(RunLogTest, RecordHoldsTimeFolderLanguageFilesOutcomeAndReasons) {
  const std::string text =
      FormatLogEntry(LogEntryOfInstall(FailedReport(), "/asked", "Dansk"), 0);
  const std::string body =
      "  install\n"
      "folder: /suite/Celdo/\n"
      "language: Dansk\n"
      "file: mirel.lng: existed, backup mirel.ln~, put back\n"
      "file: celdo.lan: new, copy failed\n"
      "outcome: failed, undone\n"
      "reason: copy celdo.lan: No space left on device\n"
      "reason: undo: mirel.ln~ renamed back\n"
      "\n";
  // Only the tail is compared exactly; the start of the header is checked on its own below.
  ASSERT_GE(text.size(), body.size());
  // The body starts with two spaces and "install", so it ends the header line that opens with "==
  // ".
  EXPECT_EQ(text.substr(text.size() - body.size()), body);
  EXPECT_EQ(text.rfind("== ", 0), 0u) << text;  // the header line opens with the time

  // The folder asked for stands in when the report names none; a line end in a name stays on
  // its line.
  TUpdateReport refused;
  refused.outcome = TUpdateOutcome::Refused;
  refused.files = {"a\nb"};
  // An empty language leaves out the language line entirely.
  const std::string other = FormatLogEntry(LogEntryOfInstall(refused, "/asked", ""), 0);
  EXPECT_NE(other.find("folder: /asked\n"), std::string::npos) << other;
  EXPECT_EQ(other.find("language:"), std::string::npos) << other;
  EXPECT_NE(other.find("file: a\\nb\n"), std::string::npos) << other;
  EXPECT_NE(other.find("outcome: refused\n"), std::string::npos) << other;
}

TEST_F(RunLogTest, SettingsRecordNamesEveryProblem) {
  TLanguageSettings settings;
  settings.LanguageName = "Dansk";
  settings.Problems = {"FCount is not a number: 'x'", "F2 is empty"};
  // A settings record is titled "settings check", names the folder given and puts each problem on
  // its own reason line.
  const std::string text = FormatLogEntry(LogEntryOfSettings(settings, "/prog/"), 0);
  EXPECT_NE(text.find("settings check\nfolder: /prog/\nlanguage: Dansk\n"
                      "outcome: the settings fail the check\n"
                      "reason: FCount is not a number: 'x'\nreason: F2 is empty\n"),
            std::string::npos)
      << text;
}

TEST_F(RunLogTest, AppendsInTheStateFolderAndKeepsOneOlderLogPastTheLimit) {
  std::string error;
  // The last argument sets the limit to 20 bytes, so a few short records are enough to move the
  // log aside.
  ASSERT_TRUE(AppendToRunLog(state_, "first\n", error, 20)) << error;  // makes the folders
  ASSERT_TRUE(AppendToRunLog(state_, "second\n", error, 20)) << error;
  EXPECT_EQ(ReadAll(state_ + "orvalet.log"), "first\nsecond\n");
  // The folders made get mode 0700, with no group or other bits.
  EXPECT_EQ(fs::status(state_).permissions() & fs::perms::all, fs::perms::owner_all);

  // 13 + 8 bytes would pass 20: the log moves aside and a new one starts.
  ASSERT_TRUE(AppendToRunLog(state_, "third..\n", error, 20)) << error;
  EXPECT_EQ(ReadAll(state_ + "orvalet.log.1"), "first\nsecond\n");
  EXPECT_EQ(ReadAll(state_ + "orvalet.log"), "third..\n");
  // Only one older log is kept.
  ASSERT_TRUE(AppendToRunLog(state_, "a record longer than the limit\n", error, 20)) << error;
  EXPECT_EQ(ReadAll(state_ + "orvalet.log.1"), "third..\n");
  EXPECT_EQ(ReadAll(state_ + "orvalet.log"), "a record longer than the limit\n");
  EXPECT_FALSE(fs::exists(state_ + "orvalet.log.2"));
}

TEST_F(RunLogTest, TheDefaultLimitIsOneMebibyte) {
  std::string error;
  const std::string record(64 * 1024, 'x');
  // Sixteen records of 64 KiB reach exactly 1 MiB and the log is not moved, so it moves only when
  // a record would pass the limit.
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(AppendToRunLog(state_, record, error)) << error;
  EXPECT_EQ(fs::file_size(state_ + "orvalet.log"), 1024u * 1024u);
  EXPECT_FALSE(fs::exists(state_ + "orvalet.log.1"));
  // The seventeenth record would pass 1 MiB, so the full log moves to .log.1.
  ASSERT_TRUE(AppendToRunLog(state_, record, error)) << error;
  EXPECT_EQ(fs::file_size(state_ + "orvalet.log.1"), 1024u * 1024u);
  EXPECT_EQ(fs::file_size(state_ + "orvalet.log"), record.size());
}

TEST_F(RunLogTest, ALogThatCannotBeWrittenIsToldOnceAndChangesNothingElse) {
  std::string error;
  // A file where the state folder should be.
  fs::create_directories(root_ + "/state");
  // A plain file at state/orvalet makes the state folder impossible to create.
  std::ofstream(root_ + "/state/orvalet") << "in the way";
  EXPECT_FALSE(AppendToRunLog(state_, "x\n", error));
  EXPECT_NE(error.find(state_), std::string::npos) << error;
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
  // An empty folder path also fails, and it still sets an error.
  EXPECT_FALSE(AppendToRunLog("", "x\n", error));
  EXPECT_FALSE(error.empty());

  std::ostringstream err;
  // TellRun prints each reason after "orvalet: ", then one more line when the log could not be
  // written; it reports no failure of its own.
  TellRun(LogEntryOfInstall(FailedReport(), "/asked", "Dansk"), state_, err);
  EXPECT_EQ(err.str(),
            "orvalet: copy celdo.lan: No space left on device\n"
            "orvalet: undo: mirel.ln~ renamed back\n"
            "orvalet: the log of runs was not written: cannot make the folder " + state_ +
                ": Not a directory\n");
  // The file in the way is left as it was.
  EXPECT_EQ(ReadAll(root_ + "/state/orvalet"), "in the way");
}

TEST_F(RunLogTest, TellRunWritesTheReasonsAndTheRecord) {
  std::ostringstream err;
  // With a writable state folder the reasons still go to standard error, and no line about the log
  // is added.
  TellRun(LogEntryOfInstall(FailedReport(), "/asked", "Dansk"), state_, err);
  EXPECT_EQ(err.str(),
            "orvalet: copy celdo.lan: No space left on device\n"
            "orvalet: undo: mirel.ln~ renamed back\n");
  const std::string log = ReadAll(state_ + "orvalet.log");
  EXPECT_NE(log.find("outcome: failed, undone\nreason: copy celdo.lan"), std::string::npos) << log;
}

TEST(StateFolder, OrvaletsFolderFollowsXdgStateHome) {
  // The variable is saved here and put back afterwards, so later tests see the same environment.
  const char* before = std::getenv("XDG_STATE_HOME");
  const std::string saved = before ? before : "";
  ::setenv("XDG_STATE_HOME", "/somewhere/state/", 1);
  // The trailing '/' of XDG_STATE_HOME is not doubled in the result.
  EXPECT_EQ(OrvaletStateFolder(), "/somewhere/state/orvalet/");
  if (before) ::setenv("XDG_STATE_HOME", saved.c_str(), 1); else ::unsetenv("XDG_STATE_HOME");
}

}  // namespace
