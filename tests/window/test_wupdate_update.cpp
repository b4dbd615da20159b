// The update road through the window on the headless screen: open the suite folder in the folder
// list as a user would, press the update button, read the message, find the files.
#include "WupdateFixture.h"
#include "controls/ButtonGX.h"
#include "install/InstallKit.h"
#include "platform/forms/DirectoryListBox.h"
#include "platform/system/FileOps.h"

namespace {

TStep ClickUpdate() {
  return [](TWupdate& w, THeadlessScreen& s) {
    TRect r = w.Bupdate->FormRect();
    s.Click(w.Handle(), r.Left + r.Width() / 2, r.Top + r.Height() / 2);
  };
}

}  // namespace

TEST_F(WupdateTest, SuiteFolderOpenedWithKeysGetsTheLanguage) {
  std::string opened;
  RunProgram({
      [](TWupdate&, THeadlessScreen& s) { s.Key(VK_DOWN); },  // from the kit's line to its subfolder
      [](TWupdate&, THeadlessScreen& s) { s.Key(VK_RETURN); },
      [&](TWupdate& w, THeadlessScreen&) { opened = w.DirectoryListBox1->Directory(); },
      ClickUpdate(),
      [](TWupdate&, THeadlessScreen& s) { s.Key(VK_ESCAPE); },
  });
  EXPECT_TRUE(ended_);
  EXPECT_EQ(opened, (kit_ / "Celdo").string());
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].Caption, "Orvalet");
  EXPECT_EQ(boxes_[1].Text, TextOf("updatemodemessageupdateok"));
  EXPECT_EQ(Read("Celdo/texts.lan"), "new texts");
  EXPECT_EQ(Read("Celdo/texts.la~"), "old texts");
  EXPECT_EQ(Read("Celdo/help.txt"), "new help");
  EXPECT_FALSE(fs::exists(kit_ / "Celdo/help.tx~"));
}

TEST_F(WupdateTest, SuiteFolderOpenedWithADoubleClickGetsTheLanguage) {
  RunProgram({
      [](TWupdate& w, THeadlessScreen& s) {
        auto* list = w.DirectoryListBox1;
        int line = -1;
        for (int i = 0; i < list->Count(); ++i)
          if (list->Items(i) == "Celdo") line = i;
        ASSERT_GE(line, 0);
        TRect item = list->ItemRect(line);
        TRect at = list->FormRect();
        int x = at.Left + item.Left + 30, y = at.Top + item.Top + item.Height() / 2;
        s.Click(w.Handle(), x, y);
        s.Click(w.Handle(), x, y);
      },
      ClickUpdate(),
      [](TWupdate&, THeadlessScreen& s) { s.Key(VK_ESCAPE); },
  });
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].Text, TextOf("updatemodemessageupdateok"));
  EXPECT_EQ(Read("Celdo/texts.lan"), "new texts");
}

TEST_F(WupdateTest, TheProgramsOwnFolderIsRefused) {
  Write("celdo.exe", "a suite program beside the tool");
  RunProgram({ClickUpdate(), [](TWupdate&, THeadlessScreen& s) { s.Key(VK_ESCAPE); }});
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].Text, TextOf("updatemodemessagenovalidexefound"));
  EXPECT_EQ(Read("texts.lan"), "new texts");
  EXPECT_FALSE(fs::exists(kit_ / "texts.la~"));
}

// A file operation that fails: the failure message (never the success one), the suite folder as
// it was, and the run in the log.
TEST_F(WupdateTest, AFailedCopyShowsTheFailureMessage) {
  TDiskFileOps disk;
  installkit::TFaultyOps ops(disk);
  const std::string failing = (kit_ / "Celdo" / "help.txt").string();
  ops.failIf = [&](const installkit::TCall& call) {
    return call.op == installkit::TOp::CopyNew && call.second == failing;
  };
  RunProgram({
      [&](TWupdate& w, THeadlessScreen&) { w.SetFileOps(&ops); },
      [](TWupdate&, THeadlessScreen& s) { s.Key(VK_DOWN); },
      [](TWupdate&, THeadlessScreen& s) { s.Key(VK_RETURN); },
      ClickUpdate(),
      [](TWupdate&, THeadlessScreen& s) { s.Key(VK_ESCAPE); },
  });
  EXPECT_TRUE(ops.AnyFaulted()) << installkit::Describe(ops.calls);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].Caption, "Orvalet");
  EXPECT_EQ(boxes_[1].Text, TextOf("updatemodemessageerrorupdating"));
  EXPECT_EQ(Read("Celdo/texts.lan"), "old texts");
  EXPECT_FALSE(fs::exists(kit_ / "Celdo/texts.la~"));
  EXPECT_FALSE(fs::exists(kit_ / "Celdo/help.txt"));
  const std::string log = RunLog();
  EXPECT_NE(log.find("install\nfolder: " + (kit_ / "Celdo").string()), std::string::npos) << log;
  EXPECT_NE(log.find("language: Dansk\n"), std::string::npos) << log;
  EXPECT_NE(log.find("outcome: failed, undone\n"), std::string::npos) << log;
}

TEST_F(WupdateTest, AnInstalledRunIsLogged) {
  RunProgram({
      [](TWupdate&, THeadlessScreen& s) { s.Key(VK_DOWN); },
      [](TWupdate&, THeadlessScreen& s) { s.Key(VK_RETURN); },
      ClickUpdate(),
      [](TWupdate&, THeadlessScreen& s) { s.Key(VK_ESCAPE); },
  });
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].Text, TextOf("updatemodemessageupdateok"));
  EXPECT_NE(RunLog().find("outcome: installed\n"), std::string::npos) << RunLog();
}
