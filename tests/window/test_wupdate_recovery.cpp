// A run of the update cut short (the program killed, the power gone) is rolled back at the next
// start, before the main window shows, with one message that names the folder.
#include <sys/stat.h>

#include "WupdateFixture.h"
#include "app/PupdateRecord.h"
#include "app/PupdateRunList.h"

TEST_F(WupdateTest, AnUnfinishedRunIsRolledBackAtStartWithAMessage) {
  // What a run leaves when it dies after moving texts.lan away and copying the new one in.
  const fs::path celdo = kit_ / "Celdo";
  struct stat st;
  ASSERT_EQ(::lstat((celdo / "texts.lan").c_str(), &st), 0);
  TRunRecord record;
  record.files.push_back({"texts.lan", "texts.la~", ".texts.lan.orvalet-t", true, st.st_ino,
                          st.st_size,
                          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
  record.files.push_back({"help.txt", "help.tx~", ".help.txt.orvalet-t"});
  Write("Celdo/.orvalet-run", FormatRunRecord(record));
  fs::rename(celdo / "texts.lan", celdo / "texts.la~");
  Write("Celdo/texts.lan", "new texts");
  const std::string folder = celdo.string() + "/";
  ASSERT_TRUE(AddRunInProgress(OrvaletStateFolder(), folder));

  RunProgram({[](TWupdate&, THeadlessScreen& s) { s.Key(VK_ESCAPE); }});
  EXPECT_TRUE(ended_);
  ASSERT_GE(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].Caption, "Orvalet");
  EXPECT_EQ(boxes_[0].Text, TextOf("updatemodemessagerunrecovered") + "\n" + folder);
  EXPECT_EQ(Read("Celdo/texts.lan"), "old texts");
  EXPECT_FALSE(fs::exists(celdo / "texts.la~"));
  EXPECT_FALSE(fs::exists(celdo / ".orvalet-run"));
  EXPECT_TRUE(RunsInProgress(OrvaletStateFolder()).empty());
  EXPECT_NE(RunLog().find("rolled back: " + folder), std::string::npos) << RunLog();

  // The next start has nothing to roll back and says nothing of it.
  boxes_.clear();
  RunProgram({[](TWupdate&, THeadlessScreen& s) { s.Key(VK_ESCAPE); }});
  for (const TBox& box : boxes_)
    EXPECT_NE(box.Text.rfind(TextOf("updatemodemessagerunrecovered"), 0), 0u) << box.Text;
}
