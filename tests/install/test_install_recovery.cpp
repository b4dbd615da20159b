// The record of a run and the recovery of runs that did not finish: the record's strict reader,
// rollback decided by identity (never by names alone, never through a link), and the list of
// runs in progress in the per-user state folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/PupdateRecord.h"
#include "app/PupdateRecovery.h"
#include "app/PupdateRunList.h"
#include "tests/install/InstallKit.h"

using namespace installkit;

namespace {

TEST(RunRecord, WrittenRecordsReadBackAndBadOnesAreRefused) {
  TRunRecord record;
  record.files.push_back({"texts.lan", "texts.la~", ".texts.lan.orvalet-abc", true, 42, 7, 1700000000123456789});
  record.files.push_back({"hj\xC3\xA6lp me.txt", "hj\xC3\xA6lp me.tx~", ".t\nx", false, 0, 0, 0});
  record.files.push_back({"sub/a.lan", "sub/a.la~", "sub/.a.lan.orvalet-abc", true, 1, 0, 0});
  const std::string text = FormatRunRecord(record);
  TRunRecord read;
  std::string error;
  bool torn = true;
  ASSERT_TRUE(ParseRunRecord(text, read, error, torn)) << error;
  EXPECT_FALSE(torn);
  ASSERT_EQ(read.files.size(), 3u);
  EXPECT_EQ(read.files[1].name, "hj\xC3\xA6lp me.txt");
  EXPECT_EQ(read.files[1].tempName, ".t\nx");
  EXPECT_EQ(read.files[0].oldMtimeNs, 1700000000123456789);
  EXPECT_EQ(FormatRunRecord(read), text);

  const std::string head = "orvalet run record 1\n";
  struct Case {
    std::string text;
    bool torn;
  };
  const Case bad[] = {
      {"", true},
      {head, true},
      {head + "file a.lan a.la~ .t 1/2/3\nend", true},
      {head + "file a.lan a.la~ .t 1/2/3\nfile b.l", true},
      {"orvalet run record 2\nend\n", false},
      {head + "file ../a a.la~ .t none\nend\n", false},
      {head + "file /etc/passwd a.la~ .t none\nend\n", false},
      {head + "file a//b a.la~ .t none\nend\n", false},
      {head + "file a.lan ./a.la~ .t none\nend\n", false},
      {head + "file a.lan a.la~ .t 01/2/3\nend\n", false},
      {head + "file a.lan a.la~ .t 1/2\nend\n", false},
      {head + "file a.lan a.la~ .t -1/2/3\nend\n", false},
      {head + "file a.lan a.la~ .t 99999999999999999999/2/3\nend\n", false},
      {head + "file a%2F..%2Fb a.la~ .t none\nend\n", false},
      {head + "file %61.lan a.la~ .t none\nend\n", false},
      {head + "file a.lan a.la~ .t none extra\nend\n", false},
      {head + "end\nfile a.lan a.la~ .t none\n", false},
      {head + "end\n\n", false},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(ParseRunRecord(c.text, read, error, torn));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(torn, c.torn);
  }
}

// A suite folder left as a run leaves it when it dies halfway through its second of three files:
// the first installed (its old file under the backup name), the second's old file moved away and
// its temporary copy begun, the third untouched.
class RecoveryTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteFile(tree_.suite() / "lomra.exe", "program");
    WriteFile(tree_.suite() / "a.lan", "old a");
    WriteFile(tree_.suite() / "b.lan", "old b");
    WriteFile(tree_.suite() / "c.lan", "old c");
    before_ = Snapshot(tree_.suite());
    TRunRecord record;
    for (const char* name : {"a.lan", "b.lan", "c.lan"}) record.files.push_back(Entry(name));
    record.files.push_back(Entry("d.lan"));  // no old file
    WriteFile(tree_.suite() / kRunRecordName, FormatRunRecord(record));
    fs::rename(tree_.suite() / "a.lan", tree_.suite() / "a.la~");
    WriteFile(tree_.suite() / "a.lan", "new a");
    WriteFile(tree_.suite() / "d.lan", "new d");
    fs::rename(tree_.suite() / "b.lan", tree_.suite() / "b.la~");
    WriteFile(tree_.suite() / ".b.lan.orvalet-t", "new");
  }

  TRunRecordFile Entry(const std::string& name) {
    TRunRecordFile file{name, name.substr(0, name.size() - 1) + "~", "." + name + ".orvalet-t"};
    struct stat st;
    if (lstat((tree_.suite() / name).c_str(), &st) == 0) {
      file.hadOld = true;
      file.oldInode = st.st_ino;
      file.oldSize = st.st_size;
      file.oldMtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return file;
  }

  std::string Folder() const { return tree_.suiteFolder() + "/"; }
  std::string State() const { return (tree_.root() / "state").string() + "/"; }

  TTree tree_;
  TFolderState before_;
};

TEST_F(RecoveryTest, UnfinishedRunIsRolledBackFromItsRecord) {
  TDiskFileOps disk;
  ASSERT_TRUE(disk.LockFolder(Folder()));
  std::vector<std::string> lines;
  EXPECT_EQ(RecoverFolder(disk, Folder(), lines), TFolderRecovery::RolledBack);
  EXPECT_EQ(Snapshot(tree_.suite()), before_);
  // Done again, it finds nothing more to do.
  EXPECT_EQ(RecoverFolder(disk, Folder(), lines), TFolderRecovery::NoRecord);
}

TEST_F(RecoveryTest, NamesAloneAreNotTrusted) {
  // The file under a's backup name is not a's old file (a copy of it, not the file itself): the
  // rollback does not take it for the old one and keeps the record.
  fs::remove(tree_.suite() / "a.la~");
  WriteFile(tree_.suite() / "a.la~", "old a");
  // A link to a file outside stands where the run's new d.lan stood: it is not the run's, and what
  // it leads to is never touched.
  fs::remove(tree_.suite() / "d.lan");
  WriteFile(tree_.root() / "other" / "d.lan", "someone else's");
  fs::create_symlink(tree_.root() / "other" / "d.lan", tree_.suite() / "d.lan");
  const TFolderState outside = tree_.Outside();
  TDiskFileOps disk;
  std::vector<std::string> lines;
  EXPECT_EQ(RecoverFolder(disk, Folder(), lines), TFolderRecovery::Kept);
  const TFolderState suite = Snapshot(tree_.suite());
  EXPECT_EQ(suite.at("a.lan"), "new a");
  EXPECT_EQ(suite.at("a.la~"), "old a");
  EXPECT_EQ(suite.at("b.lan"), "old b");  // b was still put back
  EXPECT_EQ(suite.count(kRunRecordName), 1u);
  EXPECT_EQ(tree_.Outside(), outside);
  bool named = false;
  for (const std::string& line : lines) named = named || line.find("a.lan: undo: the old file") == 0;
  EXPECT_TRUE(named) << testing::PrintToString(lines);
}

TEST_F(RecoveryTest, RunsListedInTheStateFolderAreRolledBackAtStart) {
  const std::string gone = (tree_.root() / "stick").string() + "/";
  const std::string clean = (tree_.root() / "other").string() + "/";
  ASSERT_TRUE(AddRunInProgress(State(), Folder()));
  ASSERT_TRUE(AddRunInProgress(State(), gone));
  ASSERT_TRUE(AddRunInProgress(State(), clean));
  ASSERT_TRUE(AddRunInProgress(State(), clean));  // listed once
  EXPECT_EQ(RunsInProgress(State()), (std::vector<std::string>{Folder(), gone, clean}));

  TDiskFileOps disk;
  const TRecoveryReport report = RecoverUnfinishedRuns(disk, State());
  EXPECT_EQ(report.undone, std::vector<std::string>{Folder()});
  // A folder that cannot be reached keeps its place on the list, to be tried at the next start.
  EXPECT_EQ(report.kept, std::vector<std::string>{gone});
  EXPECT_EQ(RunsInProgress(State()), std::vector<std::string>{gone});
  EXPECT_EQ(Snapshot(tree_.suite()), before_);
}

TEST_F(RecoveryTest, NextUpdateRollsBackFirstThenInstalls) {
  for (const char* name : {"a.lan", "b.lan"}) WriteFile(tree_.prog() / name, New(name));
  TDiskFileOps disk;
  TUpdateReport report;
  ASSERT_EQ(OutcomeName(RunUpdate(disk, {tree_.suiteFolder(), tree_.progFolder(), {"a.lan", "b.lan"}, State()},
                                  &report)),
            OutcomeName(TUpdateOutcome::Installed));
  TFolderState expected = before_;
  expected["a.lan"] = New("a.lan");
  expected["b.lan"] = New("b.lan");
  expected["a.la~"] = "old a";
  expected["b.la~"] = "old b";
  EXPECT_EQ(Snapshot(tree_.suite()), expected);
  EXPECT_TRUE(RunsInProgress(State()).empty());
}

}  // namespace
