// The update road through the window on the headless screen: open the suite folder in the folder
// list as a user would, press the update button, read the message, find the files.
#include "WupdateFixture.h"
#include "controls/ButtonGX.h"
#include "platform/forms/DirectoryListBox.h"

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
