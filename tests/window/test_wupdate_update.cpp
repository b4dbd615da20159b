// The update road through the window on the headless screen: open the suite folder in the folder
// list as a user would, press the update button (once, or twice), read the message, find the files.
#include <sys/stat.h>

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

namespace {

// The steps that open the suite folder with the keys, from the kit's line to its subfolder.
std::vector<TStep> OpenCeldoThen(std::vector<TStep> then) {
  std::vector<TStep> steps = {
      [](TWupdate&, THeadlessScreen& s) { s.Key(VK_DOWN); },
      [](TWupdate&, THeadlessScreen& s) { s.Key(VK_RETURN); },
      [](TWupdate& w, THeadlessScreen&) {
        ASSERT_EQ(w.DirectoryListBox1->Directory(), (fs::path(ProgramFolder) / "Celdo").string());
      },
  };
  steps.insert(steps.end(), then.begin(), then.end());
  return steps;
}

// A press of the button that comes a while after the last click (not the end of a double-click).
TStep ClickUpdateAgain() {
  return [](TWupdate& w, THeadlessScreen& s) {
    s.Advance(s.DoubleClickTime() + 1);
    ClickUpdate()(w, s);
  };
}

ino_t InodeOf(const fs::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// A second press on the same folder finds every file in place: it changes nothing, says the
// update went well, and the backups still hold the originals.
TEST_F(WupdateTest, PressingUpdateTwiceKeepsTheOriginals) {
  ino_t texts = 0, backup = 0;
  RunProgram(OpenCeldoThen({
      ClickUpdate(),
      [&](TWupdate&, THeadlessScreen&) {
        texts = InodeOf(kit_ / "Celdo/texts.lan");
        backup = InodeOf(kit_ / "Celdo/texts.la~");
      },
      ClickUpdateAgain(),
      [](TWupdate&, THeadlessScreen& s) { s.Key(VK_ESCAPE); },
  }));
  ASSERT_EQ(boxes_.size(), 3u);
  EXPECT_EQ(boxes_[1].Text, TextOf("updatemodemessageupdateok"));
  EXPECT_EQ(boxes_[2].Text, TextOf("updatemodemessageupdateok"));
  EXPECT_EQ(Read("Celdo/texts.lan"), "new texts");
  EXPECT_EQ(Read("Celdo/texts.la~"), "old texts");
  EXPECT_EQ(Read("Celdo/help.txt"), "new help");
  EXPECT_FALSE(fs::exists(kit_ / "Celdo/help.tx~"));
  EXPECT_FALSE(fs::exists(kit_ / "Celdo/texts.~01"));
  // Passed over: the very same files, not copies of them.
  EXPECT_EQ(InodeOf(kit_ / "Celdo/texts.lan"), texts);
  EXPECT_EQ(InodeOf(kit_ / "Celdo/texts.la~"), backup);
}

// A language file that changed between the presses is installed again: its backup then holds
// the first press's version; the file that did not change keeps the original in its backup.
TEST_F(WupdateTest, PressingUpdateAgainAfterALanguageFileChanged) {
  Write("Celdo/help.txt", "old help");
  RunProgram(OpenCeldoThen({
      ClickUpdate(),
      [&](TWupdate&, THeadlessScreen&) { Write("help.txt", "newer help"); },
      ClickUpdateAgain(),
      [](TWupdate&, THeadlessScreen& s) { s.Key(VK_ESCAPE); },
  }));
  ASSERT_EQ(boxes_.size(), 3u);
  EXPECT_EQ(boxes_[2].Text, TextOf("updatemodemessageupdateok"));
  EXPECT_EQ(Read("Celdo/texts.lan"), "new texts");
  EXPECT_EQ(Read("Celdo/texts.la~"), "old texts");
  EXPECT_EQ(Read("Celdo/help.txt"), "newer help");
  EXPECT_EQ(Read("Celdo/help.tx~"), "new help");
  EXPECT_FALSE(fs::exists(kit_ / "Celdo/help.~01"));
}
