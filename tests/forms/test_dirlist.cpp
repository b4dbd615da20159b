#include <sys/wait.h>

#include <clocale>

#include "platform/forms/DirectoryListBox.h"
#include "test_dirlist_fixture.h"

using namespace folders_test;

namespace {

std::vector<std::string> Lines(const TDirectoryListBox& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Items(i));
  return out;
}

std::vector<std::string> Subfolders(const TDirectoryListBox& list) {
  std::vector<std::string> out;
  for (int i = list.PathLineCount(); i < list.Count(); ++i) out.push_back(list.Items(i));
  return out;
}

// The path lines a folder gives: "/" and then each part.
std::vector<std::string> PathLines(const std::string& folder) {
  std::vector<std::string> out{"/"};
  std::string part;
  for (char ch : folder.substr(1) + "/") {
    if (ch == '/') {
      if (!part.empty()) out.push_back(part);
      part.clear();
    } else {
      part += ch;
    }
  }
  return out;
}

TPoint LineCentre(const TDirectoryListBox& list, int index) {
  TRect r = list.ItemRect(index);
  return {r.Left + 40, (r.Top + r.Bottom) / 2};
}

// A list on the program's window, at its place there.
class DirListTest : public ::testing::Test {
 protected:
  DirListTest() {
    list = new TDirectoryListBox(h.form);
    list->SetParent(h.form);
    list->SetBounds(7, 60, 406, 205);
    list->SetColor(clBlack);
    list->OnChange.Fn = [this](TObject*) { changes.push_back(list->Directory()); };
  }
  void ClickLine(int index) {
    TPoint p = LineCentre(*list, index);
    h.Click(*list, p.X, p.Y);
  }

  TFormHarness h;
  TTempTree tree;
  TDirectoryListBox* list;
  std::vector<std::string> changes;
};

}  // namespace

TEST(DirListPath, NormalisesFolderPaths) {
  char* cwd = getcwd(nullptr, 0);
  std::string here = cwd;
  free(cwd);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/", "/"},          {"//", "/"},           {"/usr/", "/usr"},         {"/usr//lib///", "/usr/lib"},
      {"/usr/./lib", "/usr/lib"}, {"/usr/lib/..", "/usr"}, {"/..", "/"},        {"/a/b/../../..", "/"},
      {"x", here == "/" ? "/x" : here + "/x"},       {".", here},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeFolderPath(in), out) << in;
}

TEST_F(DirListTest, ShowsThePathThenTheSubfoldersInNameOrder) {
  tree.Dir("beta");
  tree.Dir("Alpha/inner");
  tree.Dir("gamma");
  tree.Dir(".hidden");
  tree.Dir("_under");
  tree.File("file.txt");
  tree.Link(tree.Path("Alpha"), "link_to_alpha");
  tree.Link(tree.Path("nowhere"), "broken_link");
  tree.Link(tree.Path("file.txt"), "link_to_file");

  list->SetDirectory(tree.Root() + "/");  // the trailing separator goes
  EXPECT_EQ(list->Directory(), tree.Root());
  EXPECT_EQ(changes, std::vector<std::string>{tree.Root()});

  std::vector<std::string> path = PathLines(tree.Root());
  ASSERT_EQ(list->PathLineCount(), static_cast<int>(path.size()));
  std::vector<std::string> lines = Lines(*list);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + list->PathLineCount()), path);
  // Folders and links to folders, letters without regard to case, hidden ones last; no files.
  EXPECT_EQ(Subfolders(*list),
            (std::vector<std::string>{"_under", "Alpha", "beta", "gamma", "link_to_alpha", ".hidden"}));
  std::string prefix;
  for (int i = 0; i < list->Count(); ++i) {
    EXPECT_EQ(list->ItemLevel(i), std::min(i, list->PathLineCount())) << i;
    if (i > 0 && i < list->PathLineCount()) prefix += "/" + path[static_cast<size_t>(i)];
    std::string expect = i >= list->PathLineCount() ? tree.Root() + "/" + list->Items(i) : i == 0 ? "/" : prefix;
    EXPECT_EQ(list->GetItemPath(i), expect) << i;
  }
  EXPECT_EQ(list->GetItemPath(0), "/");
  EXPECT_EQ(list->GetItemPath(list->PathLineCount() - 1), tree.Root());
  // The current folder's line is the selected one.
  EXPECT_EQ(list->ItemIndex(), list->PathLineCount() - 1);

  // The same folder again changes nothing; the root has one line.
  list->SetDirectory(tree.Root());
  EXPECT_EQ(changes.size(), 1u);
  list->SetDirectory("/");
  EXPECT_EQ(list->Directory(), "/");
  EXPECT_EQ(list->PathLineCount(), 1);
  EXPECT_EQ(list->Items(0), "/");
}

TEST_F(DirListTest, PaintsBlackWithTheSelectedLineMarkedAndLongNamesClipped) {
  tree.Dir(std::string(200, 'W'));
  tree.Dir("b");
  list->SetDirectory(tree.Root());
  TFont yellow = WindowFont();
  yellow.Color = clYellow;  // told apart from the white of the edge
  list->SetFont(yellow);
  h.Show();

  const int current = list->PathLineCount() - 1;
  TRect sel = list->ItemRect(current);
  EXPECT_TRUE(h.Has(*list, sel, Px(clHighlight)));
  EXPECT_TRUE(h.Has(*list, sel, Px(clHighlightText)));
  TRect other = list->ItemRect(current + 1);  // "b"
  EXPECT_FALSE(h.Has(*list, other, Px(clHighlight)));
  EXPECT_TRUE(h.Has(*list, other, Px(clYellow)));
  // Background black below the last line.
  TRect below = list->ItemRect(list->Count());
  EXPECT_EQ(h.Pixel(*list, below.Left + 100, below.Top + 8), Px(clBlack));
  // The long name reaches the right edge of the lines and stops there: the sunken edge is whole.
  TRect longLine = list->ItemRect(current + 2);
  EXPECT_TRUE(h.Has(*list, {longLine.Right - 6, longLine.Top, longLine.Right, longLine.Bottom}, Px(clYellow)));
  for (int y = longLine.Top; y < longLine.Bottom; ++y) {
    EXPECT_EQ(h.Pixel(*list, list->Width() - 1, y), Px(clBtnHighlight));
    EXPECT_EQ(h.Pixel(*list, list->Width() - 2, y), Px(cl3DLight));
  }
  EXPECT_FALSE(list->ScrollBarVisible());
}

TEST_F(DirListTest, ClickSelectsAndFocusesEnterOrDoubleClickOpens) {
  tree.Dir("a/deeper");
  tree.Dir("b");
  auto* other = new TDirectoryListBox(h.form);  // a second control that could take the focus
  other->SetParent(h.form);
  other->SetBounds(7, 280, 100, 50);
  list->SetTabOrder(1);  // the other control comes first
  other->SetTabOrder(0);
  list->SetDirectory(tree.Root());
  h.Show();
  ASSERT_EQ(h.form->ActiveControl(), other);

  const int a = list->PathLineCount();
  ClickLine(a + 1);  // "b"
  EXPECT_EQ(h.form->ActiveControl(), list);
  EXPECT_EQ(list->ItemIndex(), a + 1);
  EXPECT_EQ(list->Directory(), tree.Root());  // a click only selects

  h.Key(VK_UP);
  EXPECT_EQ(list->ItemIndex(), a);
  h.Key(VK_RETURN);
  EXPECT_EQ(list->Directory(), tree.Path("a"));
  EXPECT_EQ(list->ItemIndex(), list->PathLineCount() - 1);
  EXPECT_EQ(Subfolders(*list), std::vector<std::string>{"deeper"});

  // A double-click on a subfolder opens it; on a line of the path it goes up.
  TPoint p = LineCentre(*list, list->PathLineCount());
  h.DoubleClick(*list, p.X, p.Y);
  EXPECT_EQ(list->Directory(), tree.Path("a/deeper"));
  const int rootLine = list->PathLineCount() - 3;
  p = LineCentre(*list, rootLine);
  h.DoubleClick(*list, p.X, p.Y);
  EXPECT_EQ(list->Directory(), tree.Root());
  EXPECT_EQ(changes, (std::vector<std::string>{tree.Root(), tree.Path("a"), tree.Path("a/deeper"), tree.Root()}));
  EXPECT_EQ(h.form->ActiveControl(), list);
}

TEST_F(DirListTest, KeysMoveTheSelectionAndStayInTheList) {
  for (int i = 0; i < 5; ++i) tree.Dir("d" + std::to_string(i));
  tree.Dir("gamma");
  auto* other = new TDirectoryListBox(h.form);
  other->SetParent(h.form);
  other->SetBounds(7, 280, 100, 50);
  list->SetDirectory(tree.Root());
  h.Show();
  list->SetFocus();
  const int last = list->Count() - 1;

  struct Step {
    uint16_t key;
    int expect;
  };
  const int start = list->ItemIndex();
  const std::vector<Step> steps = {
      {VK_DOWN, start + 1}, {VK_RIGHT, start + 2}, {VK_UP, start + 1}, {VK_LEFT, start},
      {VK_HOME, 0},         {VK_UP, 0},           {VK_END, last},     {VK_DOWN, last},
  };
  for (const Step& s : steps) {
    h.Key(s.key);
    EXPECT_EQ(list->ItemIndex(), s.expect) << s.key;
    EXPECT_EQ(h.form->ActiveControl(), list) << s.key;
  }
  // A typed letter selects the next line that starts with it.
  h.Key('G');
  EXPECT_EQ(list->Items(list->ItemIndex()), "gamma");
  EXPECT_EQ(list->Directory(), tree.Root());  // moving the selection opens nothing
}

TEST_F(DirListTest, ScrollBarWhenLinesDoNotFitAndSelectionKeptInView) {
  for (int i = 0; i < 40; ++i) tree.Dir((i < 10 ? "d0" : "d") + std::to_string(i));
  list->SetDirectory(tree.Root());
  h.Show();
  list->SetFocus();
  ASSERT_TRUE(list->ScrollBarVisible());
  const int rows = list->VisibleLineCount();
  EXPECT_EQ(rows, 12);  // 201 pixels inside the edge, 16 a line
  TRect bar = list->ScrollBarRect();
  EXPECT_EQ(bar.Width(), 16);
  EXPECT_TRUE(h.Has(*list, bar, Px(clBtnFace)));
  // The lines end at the bar.
  EXPECT_EQ(list->ItemRect(0).Right, bar.Left);

  auto inView = [&] { return list->ItemIndex() >= list->TopIndex() && list->ItemIndex() < list->TopIndex() + rows; };
  h.Key(VK_END);
  EXPECT_EQ(list->ItemIndex(), list->Count() - 1);
  EXPECT_EQ(list->TopIndex(), list->Count() - rows);
  h.Key(VK_PRIOR);
  EXPECT_EQ(list->ItemIndex(), list->Count() - 1 - (rows - 1));
  EXPECT_TRUE(inView());
  h.Key(VK_HOME);
  EXPECT_EQ(list->TopIndex(), 0);
  h.Key(VK_NEXT);
  EXPECT_EQ(list->ItemIndex(), rows - 1);
  h.Key(VK_DOWN);
  EXPECT_EQ(list->TopIndex(), 1);
  EXPECT_TRUE(inView());

  // The bar's arrows scroll a line, the track below the thumb a page.
  h.Key(VK_HOME);
  h.Click(*list, bar.Left + 8, bar.Bottom - 4);
  EXPECT_EQ(list->TopIndex(), 1);
  h.Click(*list, bar.Left + 8, bar.Top + 4);
  EXPECT_EQ(list->TopIndex(), 0);
  h.Click(*list, bar.Left + 8, bar.Bottom - 24);
  EXPECT_EQ(list->TopIndex(), rows);
  EXPECT_EQ(list->ItemIndex(), 0);  // scrolling leaves the selection alone
  EXPECT_EQ(list->Directory(), tree.Root());
  // Pressing the bar twice quickly is two presses, not a double-click that opens a line.
  TRect r = list->FormRect();
  h.screen.Advance(1000);
  h.screen.Click(h.form->Handle(), r.Left + bar.Left + 8, r.Top + bar.Bottom - 4);
  h.screen.Click(h.form->Handle(), r.Left + bar.Left + 8, r.Top + bar.Bottom - 4);
  h.app.ProcessMessages();
  EXPECT_EQ(list->TopIndex(), rows + 2);
  EXPECT_EQ(list->Directory(), tree.Root());

  // A click on a line shown after scrolling selects that line.
  ClickLine(list->TopIndex() + 3);
  EXPECT_EQ(list->ItemIndex(), rows + 5);

  // Dragging the thumb (at the top of the track after Home) past the bar's end shows the last lines.
  h.Key(VK_HOME);
  TRect rr = list->FormRect();
  h.screen.MouseDown(h.form->Handle(), rr.Left + bar.Left + 8, rr.Top + bar.Top + 16 + 2);
  TScreenEvent move;
  move.Kind = TScreenEventKind::MouseMove;
  move.Window = h.form->Handle();
  move.X = rr.Left + bar.Left + 8;
  move.Y = rr.Top + bar.Bottom + 40;  // beyond the bar: the mouse is held by the list
  h.screen.Queue(move);
  h.screen.MouseUp(h.form->Handle(), move.X, move.Y);
  h.app.ProcessMessages();
  EXPECT_EQ(list->TopIndex(), list->Count() - rows);
}

TEST_F(DirListTest, DeepFolderPutsItsLineAtTheTopOfTheView) {
  std::string rel = "p1/p2/p3/p4/p5/p6/p7/p8/p9/p10/p11/p12";
  tree.Dir(rel + "/sub");
  list->SetDirectory(tree.Path(rel));
  h.Show();
  EXPECT_EQ(list->TopIndex(), std::min(list->ItemIndex(), list->Count() - list->VisibleLineCount()));
  EXPECT_GE(list->ItemIndex(), list->TopIndex());
  EXPECT_LT(list->ItemIndex(), list->TopIndex() + list->VisibleLineCount());
}

TEST_F(DirListTest, FolderThatIsNoFolderShowsItsPathAndNothingElse) {
  tree.File("file.txt");
  for (const std::string& path : {tree.Path("file.txt"), tree.Path("missing")}) {
    list->SetDirectory(path);
    EXPECT_EQ(list->Directory(), path);
    EXPECT_EQ(Lines(*list), PathLines(path));
    EXPECT_EQ(list->ItemIndex(), list->Count() - 1);
  }
}

// An unreadable folder lists its path and no subfolders. The superuser reads any folder, so when
// the tests run as root the check runs in a child process that has given up root.
TEST(DirListUnreadable, ShowsItsPathAndNoSubfolders) {
  TTempTree tree;
  tree.Dir("locked/inner");
  chmod(tree.Root().c_str(), 0755);
  tree.Lock("locked");
  auto check = [&tree]() {
    TDirectoryListBox list(nullptr);
    list.SetDirectory(tree.Path("locked"));
    return list.Directory() == tree.Path("locked") && Lines(list) == PathLines(tree.Path("locked"));
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(check());
    return;
  }
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "running as root without the right to give it up";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(DirListTest, EscapeStillReachesTheFormsKeyPreview) {
  std::string typed;
  h.form->KeyPreview = true;
  h.form->OnKeyPress.Fn = [&typed](TObject*, char& key) { typed += key; };
  tree.Dir("a");
  list->SetDirectory(tree.Root());
  h.Show();
  list->SetFocus();
  h.Key(VK_ESCAPE);
  EXPECT_EQ(typed, "\x1b");
  EXPECT_EQ(list->Directory(), tree.Root());
}

// The wheel scrolls three lines a notch and leaves the selection alone; a held arrow or track of
// the scroll bar repeats after a short delay, the track until the thumb reaches the mouse.
TEST_F(DirListTest, WheelScrollsAndHeldScrollBarRepeats) {
  for (int i = 0; i < 60; ++i) tree.Dir("d" + std::to_string(100 + i));
  list->SetDirectory(tree.Root());
  h.Show();
  const int selected = list->ItemIndex();
  list->SetTopIndex(0);
  h.app.ProcessMessages();
  const TRect r = list->FormRect();
  auto wheel = [&](int notches) {
    h.screen.Wheel(h.form->Handle(), r.Left + 50, r.Top + 50, notches);
    h.app.ProcessMessages();
  };
  wheel(-1);
  EXPECT_EQ(list->TopIndex(), 3);
  wheel(-2);
  EXPECT_EQ(list->TopIndex(), 9);
  wheel(1);
  EXPECT_EQ(list->TopIndex(), 6);
  wheel(10);
  EXPECT_EQ(list->TopIndex(), 0);
  wheel(-100);
  EXPECT_EQ(list->TopIndex(), list->Count() - list->VisibleLineCount());
  EXPECT_EQ(list->ItemIndex(), selected);
  list->SetTopIndex(0);

  const TRect bar = list->ScrollBarRect();
  const int rows = list->VisibleLineCount();
  // Holds the button at a point of the bar for ms milliseconds of the clock, then lets go.
  auto hold = [&](int x, int y, int ms) {
    h.screen.Advance(1000);
    h.screen.MouseDown(h.form->Handle(), r.Left + x, r.Top + y);
    h.app.ProcessMessages();
    for (int t = 0; t < ms; t += 10) {
      h.screen.Advance(10);
      h.app.ProcessMessages();
    }
    h.screen.MouseUp(h.form->Handle(), r.Left + x, r.Top + y);
    h.app.ProcessMessages();
  };
  // Shorter than the delay: one line, as a click.
  hold(bar.Left + 8, bar.Bottom - 4, TAutoRepeat::kDelayMs - 50);
  EXPECT_EQ(list->TopIndex(), 1);
  // Two seconds on the down arrow: the press, then a line every interval after the delay.
  list->SetTopIndex(0);
  hold(bar.Left + 8, bar.Bottom - 4, 2000);
  const int repeats = (2000 - TAutoRepeat::kDelayMs) / TAutoRepeat::kIntervalMs + 1;
  EXPECT_NEAR(list->TopIndex(), 1 + repeats, 1);
  // Nothing repeats after the release.
  const int top = list->TopIndex();
  h.screen.Advance(1000);
  h.app.ProcessMessages();
  EXPECT_EQ(list->TopIndex(), top);
  // Held on the track below the thumb, pages go by until the thumb reaches the mouse, then stop.
  list->SetTopIndex(0);
  const int y = bar.Top + bar.Height() / 2;
  hold(bar.Left + 8, y, 3000);
  EXPECT_GT(list->TopIndex(), rows);
  EXPECT_LT(list->TopIndex(), list->Count() - rows) << "the thumb stops under the mouse";
  EXPECT_EQ(list->ItemIndex(), selected);
}

// However deep the current folder lies, its line and its subfolders' lines show their names inside
// the list: indentation stops growing before it pushes them out, and the subfolders stay a step in.
TEST_F(DirListTest, DeepFoldersKeepTheirNamesInView) {
  std::string rel;
  for (int i = 0; i < 70; ++i) rel += (i ? "/" : "") + std::string("n") + std::to_string(i);
  tree.Dir(rel + "/Sub");
  list->SetFocus();
  const TRect lines{2, 2, list->Width() - 2 - TVScrollBar::kWidth, list->Height() - 2};
  // The leftmost column of a line's row that holds a pixel of colour c (or -1).
  auto firstColumn = [&](int index, uint32_t c) {
    TRect row = list->ItemRect(index);
    for (int x = lines.Left; x < lines.Right; ++x)
      for (int y = row.Top; y < row.Bottom; ++y)
        if (h.Pixel(*list, x, y) == c) return x;
    return -1;
  };
  const uint32_t outline = Px(RGB(128, 96, 0));  // the folder glyph's outline
  h.Show();
  for (int depth : {3, 40, 70}) {
    std::string folder = rel.substr(0, rel.find("/n" + std::to_string(depth)));
    if (depth == 70) folder = rel;
    list->SetDirectory(tree.Path(folder));
    h.app.ProcessMessages();
    const int current = list->PathLineCount() - 1, sub = list->PathLineCount();
    ASSERT_LT(sub, list->Count()) << depth;
    ASSERT_LT(sub, list->TopIndex() + list->VisibleLineCount()) << depth;
    // The current folder's name is marked; the mark and the subfolder's name lie inside the list
    // with room to read them.
    const int mark = firstColumn(current, Px(clHighlight));
    const int subText = firstColumn(sub, Px(clWhite));
    ASSERT_GE(mark, 0) << depth << ": the current folder's name is out of view";
    ASSERT_GE(subText, 0) << depth << ": the subfolder's name is out of view";
    EXPECT_LE(subText, lines.Right - 90) << depth;
    EXPECT_GT(firstColumn(sub, outline), firstColumn(current, outline)) << depth << ": subfolders stand a step in";
  }
  // Shallow folders indent a step a level, as before.
  list->SetDirectory(tree.Path("n0/n1"));
  h.app.ProcessMessages();
  const int p = list->PathLineCount();
  EXPECT_EQ(firstColumn(p - 1, outline) - firstColumn(p - 2, outline), 8);
}

// Type-ahead matches characters beyond ASCII, without regard to case as the locale folds them.
TEST_F(DirListTest, TypeAheadMatchesCharactersBeyondAscii) {
  const char* before = setlocale(LC_CTYPE, nullptr);
  const std::string saved = before ? before : "C";
  ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (const char* name : {"Æble", "ørred", "Åen", "apple", "Ødegård", "ægte"}) tree.Dir(name);
  list->SetDirectory(tree.Root());
  h.Show();
  list->SetFocus();
  const std::vector<std::pair<std::string, std::string>> typed = {
      {"æ", "Æble"}, {"æ", "ægte"}, {"Æ", "Æble"}, {"ø", "Ødegård"}, {"Ø", "ørred"}, {"å", "Åen"}, {"A", "apple"},
  };
  for (const auto& [ch, expect] : typed) {
    h.screen.Type(ch);
    h.app.ProcessMessages();
    EXPECT_EQ(list->Items(list->ItemIndex()), expect) << ch;
  }
  EXPECT_EQ(list->Directory(), tree.Root());
  setlocale(LC_CTYPE, saved.c_str());
}
