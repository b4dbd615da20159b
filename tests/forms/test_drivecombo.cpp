#include <clocale>

#include "platform/forms/DirectoryListBox.h"
#include "platform/forms/DriveComboBox.h"
#include "platform/forms/Image.h"
#include "platform/forms/StandardClasses.h"
#include "platform/forms/Timer.h"
#include "platform/streaming/FormDescription.h"
#include "platform/system/Drives.h"
#include "test_dirlist_fixture.h"

using namespace folders_test;

namespace {

// The drive selector above the folder list, linked, as on the program's window. Escape typed at
// the form ends the program, as there.
class DriveComboTest : public ::testing::Test {
 protected:
  DriveComboTest() {
    combo = new TDriveComboBox(h.form);
    combo->SetParent(h.form);
    combo->SetBounds(7, 36, 406, 22);
    combo->SetColor(clBlack);
    combo->SetTabOrder(0);
    list = new TDirectoryListBox(h.form);
    list->SetParent(h.form);
    list->SetBounds(7, 60, 406, 205);
    list->SetColor(clBlack);
    list->SetTabOrder(1);
    combo->SetDirList(list);
    combo->OnChange.Fn = [this](TObject*) { changes.push_back(combo->Drive()); };
    h.form->KeyPreview = true;
    h.form->OnKeyPress.Fn = [this](TObject*, char& key) {
      typed += key;
      if (key == 27) h.app.Terminate();
    };
    tree.Dir("a/b");
  }
  // Two drives: "/" and the temporary folder standing for a second one.
  void TwoDrives() { combo->SetDriveList({"/", tree.Root()}); }
  TRect Field() const { return {2, 2, combo->Width() - 2 - 16, combo->Height() - 2}; }

  TFormHarness h;
  TTempTree tree;
  TDriveComboBox* combo;
  TDirectoryListBox* list;
  std::vector<std::string> changes;
  std::string typed;
};

}  // namespace

TEST_F(DriveComboTest, ListsTheMachinesDrivesAndFollowsTheFolderList) {
  EXPECT_EQ(combo->Drives(), ReadDrives());
  EXPECT_EQ(combo->Drives().front(), "/");
  list->SetDirectory(tree.Path("a/b"));
  EXPECT_EQ(combo->Drive(), DriveOfPath(tree.Path("a/b"), combo->Drives()));
  EXPECT_EQ(list->Drive(), combo->Drive());

  TwoDrives();
  EXPECT_EQ(combo->Drive(), tree.Root());
  list->SetDirectory("/usr");
  EXPECT_EQ(combo->Drive(), "/");
  list->SetDirectory(tree.Path("a"));
  EXPECT_EQ(combo->Drive(), tree.Root());
  EXPECT_EQ(changes, (std::vector<std::string>{tree.Root(), "/", tree.Root()}));

  // Setting the drive by a path on it moves the list to the drive's root; the same drive again
  // leaves the list where it is.
  combo->SetDrive("/usr/lib");
  EXPECT_EQ(combo->Drive(), "/");
  EXPECT_EQ(list->Directory(), "/");
  list->SetDirectory("/usr");
  combo->SetDrive("/");
  EXPECT_EQ(list->Directory(), "/usr");
}

TEST_F(DriveComboTest, AltDownOpensArrowsAndEnterChooseTheRoot) {
  list->SetDirectory(tree.Path("a/b"));
  h.Show();
  ASSERT_EQ(h.form->ActiveControl(), combo);
  h.Key(VK_DOWN, ssAlt);
  ASSERT_TRUE(combo->DroppedDown());
  const int n = static_cast<int>(combo->Drives().size());
  TRect drop = combo->DropRect();
  EXPECT_EQ(drop, (TRect{7, 58, 413, 58 + std::min(n, TDriveComboBox::kDropLines) * 16 + 2}));
  EXPECT_EQ(combo->DropIndex(), combo->ItemIndex());
  // The open list lies over the folder list: its white frame where the list's edge would be.
  EXPECT_EQ(h.Picture().Pixel(drop.Left, drop.Top + 5), Px(clWhite));
  EXPECT_EQ(h.Picture().Pixel(drop.Left + 100, drop.Top + 1 + combo->DropIndex() * 16 + 2), Px(clHighlight));

  h.Key(VK_END);
  h.Key(VK_HOME);
  EXPECT_EQ(combo->DropIndex(), 0);
  EXPECT_EQ(combo->Drive(), DriveOfPath(tree.Root(), combo->Drives()));  // marking chooses nothing yet
  const bool sameDrive = combo->Drive() == "/";
  h.Key(VK_RETURN);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->Drive(), "/");
  // The root of another drive; the drive that holds the list's folder already leaves it there.
  EXPECT_EQ(list->Directory(), sameDrive ? tree.Path("a/b") : "/");
  EXPECT_EQ(typed, "");  // Enter stayed with the list
  EXPECT_EQ(h.form->ActiveControl(), combo);
  // The folder list shows through again where the drop-down was.
  EXPECT_NE(h.Picture().Pixel(drop.Left, drop.Top + 5), Px(clWhite));
}

TEST_F(DriveComboTest, EscapeClosesTheListUnchanged) {
  TwoDrives();
  list->SetDirectory(tree.Path("a"));
  changes.clear();
  h.Show();
  h.Key(VK_DOWN, ssAlt);
  h.Key(VK_UP);
  EXPECT_EQ(combo->DropIndex(), 0);
  h.Key(VK_ESCAPE);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->Drive(), tree.Root());
  EXPECT_EQ(list->Directory(), tree.Path("a"));
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(h.app.Terminated()) << "the Escape that closed the list went on to the form";
  // With the list closed, Escape is the form's again.
  h.Key(VK_ESCAPE);
  EXPECT_TRUE(h.app.Terminated());
}

TEST_F(DriveComboTest, ArrowsOnTheClosedBoxChangeTheDriveAndKeepTheFocus) {
  TwoDrives();
  list->SetDirectory(tree.Path("a/b"));
  changes.clear();
  h.Show();
  h.Key(VK_UP);
  EXPECT_EQ(combo->Drive(), "/");
  EXPECT_EQ(list->Directory(), "/");
  h.Key(VK_UP);  // already the first
  h.Key(VK_DOWN);
  EXPECT_EQ(combo->Drive(), tree.Root());
  EXPECT_EQ(list->Directory(), tree.Root());
  EXPECT_EQ(changes, (std::vector<std::string>{"/", tree.Root()}));
  EXPECT_EQ(h.form->ActiveControl(), combo);
  EXPECT_FALSE(combo->DroppedDown());
  // F4 and Alt+Up open and close it too.
  h.Key(VK_F4);
  EXPECT_TRUE(combo->DroppedDown());
  h.Key(VK_UP, ssAlt);
  EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(DriveComboTest, MouseOpensChoosesAndClosesOutside) {
  TwoDrives();
  list->SetDirectory(tree.Path("a"));
  list->SetTabOrder(0);
  combo->SetTabOrder(1);
  h.Show();
  ASSERT_EQ(h.form->ActiveControl(), list);

  h.Click(*combo, 100, 10);
  EXPECT_TRUE(combo->DroppedDown());
  EXPECT_EQ(h.form->ActiveControl(), combo);
  h.Click(*combo, 100, 10);  // the box again closes it
  EXPECT_FALSE(combo->DroppedDown());

  h.Click(*combo, 100, 10);
  TRect drop = combo->DropRect();
  // A press outside the open list closes it and goes no further.
  h.Click(*list, 100, 180);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(h.form->ActiveControl(), combo);
  EXPECT_EQ(list->Directory(), tree.Path("a"));

  h.Click(*combo, 100, 10);
  ASSERT_EQ(combo->DropRect(), drop);
  h.screen.Advance(1000);
  h.screen.Click(h.form->Handle(), drop.Left + 50, drop.Top + 1 + 8);  // the first line: "/"
  h.app.ProcessMessages();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->Drive(), "/");
  EXPECT_EQ(list->Directory(), "/");

  // Choosing the drive already chosen leaves the list in its folder.
  list->SetDirectory("/usr");
  h.Click(*combo, 100, 10);
  h.screen.Advance(1000);
  h.screen.Click(h.form->Handle(), drop.Left + 50, drop.Top + 1 + 8);
  h.app.ProcessMessages();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(list->Directory(), "/usr");
}

TEST_F(DriveComboTest, LongDriveListScrollsToKeepTheMarkedLineInView) {
  std::vector<std::string> drives{"/"};
  for (int i = 10; i < 22; ++i) drives.push_back("/mnt/d" + std::to_string(i));
  combo->SetDriveList(drives);
  h.Show();
  h.Key(VK_DOWN, ssAlt);
  TRect drop = combo->DropRect();
  ASSERT_EQ(drop.Height(), TDriveComboBox::kDropLines * 16 + 2);
  auto rowMarked = [&](int row) {
    return h.Picture().Pixel(drop.Left + 100, drop.Top + 1 + row * 16 + 8) == Px(clHighlight);
  };
  EXPECT_TRUE(rowMarked(0));
  h.Key(VK_END);
  EXPECT_EQ(combo->DropIndex(), 12);
  EXPECT_TRUE(rowMarked(TDriveComboBox::kDropLines - 1));
  EXPECT_FALSE(rowMarked(0));
  // The list's scroll bar sits at its right, inside the frame: the face of its up arrow.
  EXPECT_EQ(h.Picture().Pixel(drop.Right - 1 - 16 + 2, drop.Top + 1 + 2), Px(clBtnFace));
  EXPECT_EQ(h.Picture().Pixel(drop.Right - 1 - 16 - 2, drop.Top + 1 + 2), Px(clBlack));
  h.Key(VK_RETURN);
  EXPECT_EQ(combo->Drive(), "/mnt/d21");
}

TEST_F(DriveComboTest, OpensUpwardsWithoutRoomBelow) {
  combo->SetTop(440);
  TwoDrives();
  h.Show();
  combo->DropDown();
  EXPECT_EQ(combo->DropRect(), (TRect{7, 440 - 34, 413, 440}));
}

TEST_F(DriveComboTest, FocusedBoxMarksItsDrive) {
  h.Show();
  ASSERT_EQ(h.form->ActiveControl(), combo);
  EXPECT_TRUE(h.Has(*combo, Field(), Px(clHighlight)));
  list->SetFocus();
  h.app.ProcessMessages();
  EXPECT_FALSE(h.Has(*combo, Field(), Px(clHighlight)));
  EXPECT_TRUE(h.Has(*combo, Field(), Px(clWhite)));  // the drive's name in the window's font
  EXPECT_EQ(h.Pixel(*combo, combo->Width() - 30, 11), Px(clBlack));
  EXPECT_EQ(h.Pixel(*combo, combo->Width() - 6, 6), Px(clBtnFace));  // the drop button
}

// Choosing the drive that holds the list's folder leaves the list where it is; another drive
// moves it to that drive's root. By the open list and by the keys on the closed box alike.
TEST_F(DriveComboTest, ChoosingTheDriveOfTheFolderLeavesTheListThere) {
  TwoDrives();
  list->SetDirectory(tree.Path("a/b"));
  h.Show();
  changes.clear();
  ASSERT_EQ(combo->Drive(), tree.Root());
  h.Key(VK_DOWN, ssAlt);
  ASSERT_EQ(combo->DropIndex(), 1);
  h.Key(VK_RETURN);
  EXPECT_EQ(list->Directory(), tree.Path("a/b"));
  EXPECT_EQ(combo->Drive(), tree.Root());
  EXPECT_TRUE(changes.empty());
  // Another drive, and back: each time to the root of the drive chosen.
  h.Key(VK_UP);
  EXPECT_EQ(list->Directory(), "/");
  list->SetDirectory("/usr");
  h.Key(VK_UP);  // "/" already, and the first drive: nothing moves
  EXPECT_EQ(list->Directory(), "/usr");
  h.Key(VK_DOWN);
  EXPECT_EQ(list->Directory(), tree.Root());
  EXPECT_EQ(changes, (std::vector<std::string>{"/", tree.Root()}));
  // The mouse: the open list's line of the chosen drive leaves the list in its folder.
  list->SetDirectory(tree.Path("a"));
  h.Click(*combo, 20, 10);
  ASSERT_TRUE(combo->DroppedDown());
  TRect drop = combo->DropRect();
  TRect form = combo->FormRect();
  h.Click(*combo, drop.Left - form.Left + 50, drop.Top - form.Top + 1 + 16 + 8);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(list->Directory(), tree.Path("a"));
}

// The drives are read afresh from the mount table each time the list opens and each time the keys
// step through them on the closed box: a drive mounted after start appears, one taken out goes.
TEST_F(DriveComboTest, DrivesAreReadAfreshWhenOpenedOrStepped) {
  std::vector<std::string> mounted{"/", tree.Root()};
  combo->SetDriveReader([&mounted] { return mounted; });
  list->SetDirectory(tree.Path("a/b"));
  h.Show();
  ASSERT_EQ(combo->Drives(), mounted);
  ASSERT_EQ(combo->Drive(), tree.Root());
  tree.Dir("stick");
  mounted.push_back(tree.Path("stick"));  // plugged in after start
  h.Key(VK_DOWN);
  EXPECT_EQ(combo->Drives(), mounted);
  EXPECT_EQ(combo->Drive(), tree.Path("stick"));
  EXPECT_EQ(list->Directory(), tree.Path("stick"));
  mounted = {"/", "/media/late", tree.Root()};
  h.Key(VK_DOWN, ssAlt);
  ASSERT_TRUE(combo->DroppedDown());
  EXPECT_EQ(combo->Drives(), mounted);
  h.Key(VK_ESCAPE);
  EXPECT_FALSE(combo->DroppedDown());
}

// The wheel scrolls the open list three lines a notch, leaving the marked line alone.
TEST_F(DriveComboTest, WheelScrollsTheOpenList) {
  std::vector<std::string> drives{"/"};
  for (int i = 10; i < 22; ++i) drives.push_back("/mnt/d" + std::to_string(i));
  combo->SetDriveList(drives);
  h.Show();
  h.Key(VK_DOWN, ssAlt);
  const TRect drop = combo->DropRect();
  auto rowMarked = [&](int row) {
    return h.Picture().Pixel(drop.Left + 100, drop.Top + 1 + row * 16 + 8) == Px(clHighlight);
  };
  ASSERT_TRUE(rowMarked(0));
  auto wheel = [&](int notches) {
    h.screen.Wheel(h.form->Handle(), drop.Left + 50, drop.Top + 40, notches);
    h.app.ProcessMessages();
  };
  wheel(-1);
  for (int row = 0; row < TDriveComboBox::kDropLines; ++row) EXPECT_FALSE(rowMarked(row)) << row;
  EXPECT_EQ(combo->DropIndex(), 0);
  wheel(1);
  EXPECT_TRUE(rowMarked(0));
  wheel(-1);
  h.Key(VK_RETURN);
  EXPECT_EQ(combo->Drive(), "/");
}

// Typing a character chooses the next drive whose name (the mount point's last folder) starts with
// it, beyond ASCII too, without regard to case as the locale folds letters; in the open list it
// only marks the line.
TEST_F(DriveComboTest, TypeAheadChoosesADriveByItsName) {
  const char* before = setlocale(LC_CTYPE, nullptr);
  const std::string saved = before ? before : "C";
  ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  combo->SetDriveList({"/", "/media/Æble", "/media/usb", "/mnt/ørred", tree.Root()});
  h.Show();
  ASSERT_EQ(h.form->ActiveControl(), combo);
  const std::vector<std::pair<std::string, std::string>> typed = {
      {"æ", "/media/Æble"}, {"Ø", "/mnt/ørred"}, {"U", "/media/usb"}, {"/", "/"}, {"x", "/"},
  };
  for (const auto& [ch, expect] : typed) {
    h.screen.Type(ch);
    h.app.ProcessMessages();
    EXPECT_EQ(combo->Drive(), expect) << ch;
  }
  h.Key(VK_DOWN, ssAlt);
  h.screen.Type("Ø");
  h.app.ProcessMessages();
  EXPECT_EQ(combo->DropIndex(), 3);
  EXPECT_EQ(combo->Drive(), "/");
  setlocale(LC_CTYPE, saved.c_str());
}

TEST(StandardClasses, FormDescriptionLinksTheDriveSelectorToTheFolderList) {
  THeadlessScreen screen;
  TApplication app(&screen);
  RegisterStandardClasses();
  const std::string text =
      "object Form1: TForm\n"
      "  object Ilogin: TImage\n    Left = 156\n    Top = 276\n    Width = 110\n    Height = 125\n"
      "    AutoSize = True\n    Transparent = True\n  end\n"
      "  object DriveComboBox1: TDriveComboBox\n    Left = 7\n    Top = 36\n    Width = 406\n    Height = 22\n"
      "    Color = clBlack\n    DirList = DirectoryListBox1\n    TabOrder = 0\n  end\n"
      "  object DirectoryListBox1: TDirectoryListBox\n    Left = 7\n    Top = 60\n    Width = 406\n"
      "    Height = 205\n    Color = clBlack\n    ItemHeight = 16\n    TabOrder = 1\n  end\n"
      "  object Timer1: TTimer\n    Interval = 100\n  end\n"
      "end\n";
  auto* form = new TForm(nullptr);
  app.AdoptForm(form);
  ReadComponent(text, *form);
  auto* image = dynamic_cast<TImage*>(form->FindComponent("Ilogin"));
  auto* combo = dynamic_cast<TDriveComboBox*>(form->FindComponent("DriveComboBox1"));
  auto* list = dynamic_cast<TDirectoryListBox*>(form->FindComponent("DirectoryListBox1"));
  ASSERT_TRUE(image && combo && list && dynamic_cast<TTimer*>(form->FindComponent("Timer1")));
  EXPECT_TRUE(image->AutoSize() && image->Transparent());
  EXPECT_EQ(combo->DirList(), list);
  EXPECT_EQ(combo->Color(), clBlack);
  EXPECT_TRUE(combo->TabStop() && list->TabStop());
  EXPECT_EQ(list->ItemHeight(), 16);
  EXPECT_EQ(list->BoundsRect(), (TRect{7, 60, 413, 265}));

  std::string written = WriteComponent(*form);
  EXPECT_NE(written.find("DirList = DirectoryListBox1"), std::string::npos) << written;
  EXPECT_EQ(written.find("TabStop"), std::string::npos) << written;  // True is the default
  EXPECT_EQ(written.find("ItemHeight"), std::string::npos) << written;  // 16 is the default
}
