/*
 * Shows a folder's path and subfolders as one scrollable list and lets the keyboard and mouse move
 * through it. BuildLines turns directory_ into lines_ (the path levels, then the subfolders from
 * ReadSubfolders), and every change of folder goes through SetDirectory or Update. Geometry
 * decides from the size and line count whether a scroll bar is needed, and SyncScrollBar keeps
 * scrollBar_ and topIndex_ in step with it, so it runs after any change of size, lines or top line
 * and again before painting and hit tests. Changes of folder are reported to the follower first,
 * then to OnChange.
 */
#include "platform/forms/DirectoryListBox.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "platform/forms/ControlParts.h"
#include "platform/system/Drives.h"

namespace {

constexpr int kBorder = 2;       // the sunken edge
constexpr int kIndent = 8;       // per level
constexpr int kGlyphWidth = 16;  // the folder glyph's cell
constexpr int kTextGap = 4;      // between glyph and text
constexpr int kTextLeft = 2;     // from a line's left edge to its indented glyph cell
// The room the current folder and its subfolders always keep for their names: about a dozen
// characters of the window font, enough to tell folders apart.
constexpr int kReadableText = 96;

// The indentation of a line: a step a level, growing no further once the subfolders (one level
// below the current folder) would keep less than kReadableText pixels for their names in lines of
// the given width. Lines of the path stop a step short of that, so the subfolders always stand a
// step in from the current folder.
int LineIndent(int level, bool onPath, int linesWidth) {
  // Example for the default 145-pixel width with no scroll bar (141 pixels of lines): room = 141 -
  // 2 - 16 - 4 - 96 = 23, so deepest = 2; path lines indent at most 8 pixels and subfolders at
  // most 16.
  const int room = linesWidth - kTextLeft - kGlyphWidth - kTextGap - kReadableText;
  // At least one step, so subfolders still stand in from the path when the lines are too narrow
  // for any room; then every path line sits at 0 and the subfolders at 8.
  const int deepest = std::max(1, room / kIndent);
  return std::min(level, onPath ? deepest - 1 : deepest) * kIndent;
}

// ASCII letters only; other bytes compare unchanged.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Compares letters without regard to case: negative, zero or positive.
int CompareFolded(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char x = FoldCase(a[i]), y = FoldCase(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
  }
  // Equal up to the shorter length: the shorter name comes first, so "app" comes before "Apps".
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Name order: hidden names after the others; letters without regard to case, then byte order.
bool NameBefore(const std::string& a, const std::string& b) {
  // Relies on names being non-empty, which directory entries are.
  bool hiddenA = a[0] == '.', hiddenB = b[0] == '.';
  if (hiddenA != hiddenB) return hiddenB;
  if (int c = CompareFolded(a, b); c != 0) return c < 0;
  // Names equal when folded keep a fixed order by bytes: "Apps" before "apps", because 'A' is
  // below 'a'.
  return a < b;
}

// A folder glyph of 14 x 11 pixels with its top-left corner at (x, y): closed, or open with its
// front flap tilted.
void DrawFolderGlyph(TCanvas& c, int x, int y, bool open) {
  const TColor outline = RGB(128, 96, 0);
  const TColor face = RGB(255, 216, 96);
  const TColor back = RGB(216, 168, 40);
  c.Brush.SetColor(outline);
  c.FillRect({x + 1, y, x + 6, y + 2});     // the tab
  c.FillRect({x, y + 2, x + 14, y + 11});   // the body's outline
  c.Brush.SetColor(open ? back : face);
  c.FillRect({x + 2, y + 1, x + 5, y + 2});
  c.FillRect({x + 1, y + 3, x + 13, y + 10});
  if (!open) return;
  // The front flap: a parallelogram leaning right, from row 5 to the bottom.
  for (int row = 5; row <= 10; ++row) {
    // Row 5 shifts 3 pixels right and row 10 none, so the flap's top leans right.
    int shift = (10 - row) * 3 / 5;
    int left = x + shift, right = x + 13 + shift;
    c.Brush.SetColor(outline);
    // Clamped to x + 16 so the tilted flap stays inside the glyph's 16-pixel cell.
    c.FillRect({left, y + row, std::min(right + 1, x + 16), y + row + 1});
    if (row > 5 && row < 10) {
      c.Brush.SetColor(face);
      c.FillRect({left + 1, y + row, std::min(right, x + 15), y + row + 1});
    }
  }
}

}  // namespace

std::vector<std::string> ReadSubfolders(const std::string& folder) {
  std::vector<std::string> names;
  struct TCloseDir {
    void operator()(DIR* d) const { closedir(d); }
  };
  // The deleter closes the directory on every return from here on.
  std::unique_ptr<DIR, TCloseDir> dir(opendir(folder.c_str()));
  if (!dir) return names;
  while (dirent* e = readdir(dir.get())) {
    std::string name = e->d_name;
    // The entries for the folder itself and its parent are not subfolders.
    if (name == "." || name == "..") continue;
    bool isFolder = e->d_type == DT_DIR;
    // DT_UNKNOWN comes from file systems that report no entry types; stat, unlike the entry,
    // follows links, and a broken link fails stat and is left out.
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      // Follow links: a link to a folder is a folder.
      struct stat info;
      isFolder = stat(JoinPath(folder, name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    if (isFolder) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), NameBefore);
  return names;
}

TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TCustomControl(owner) {
  ControlStyle |= csOpaque;
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 145, 97);
  // The working folder; BuildLines runs without Changed, so OnChange is not run at construction.
  directory_ = NormalizeFolderPath(".");
  BuildLines();
}

TDirectoryListBox::~TDirectoryListBox() {
  // Tells the follower so it drops its link to a list that is going away.
  if (follower_) follower_->DirListUnlinked();
}

void TDirectoryListBox::SetFollower(TDirListFollower* follower) {
  if (follower == follower_) return;
  TDirListFollower* old = follower_;
  // follower_ changes before the old follower is told, so during DirListUnlinked the list already
  // names the new one; the new follower is not told anything here.
  follower_ = follower;
  if (old) old->DirListUnlinked();
}

void TDirectoryListBox::SetDirectory(const std::string& path) {
  if (path.empty()) return;
  std::string folder = NormalizeFolderPath(path);
  // Comparing the normalized form skips a re-read and OnChange when the same folder is given
  // another way, such as with a trailing separator.
  if (folder == directory_) return;
  directory_ = folder;
  BuildLines();
  Changed();
}

std::string TDirectoryListBox::Drive() const {
  // A linked drive selector may hold a fixed list of drives, so its list is used instead of the
  // machine's.
  return DriveOfPath(directory_, follower_ ? follower_->Drives() : ReadDrives());
}

void TDirectoryListBox::SetDrive(const std::string& drive) {
  if (drive.empty() || Drive() == NormalizeFolderPath(drive)) return;
  // The drive string is a mount point path, so the list moves to that drive's root folder.
  SetDirectory(drive);
}

void TDirectoryListBox::Update() {
  // BuildLines resets the selection and top line, so both are saved here first.
  std::string selected = itemIndex_ >= 0 ? lines_[static_cast<size_t>(itemIndex_)].Path : std::string();
  int top = topIndex_;
  BuildLines();
  for (int i = 0; i < Count(); ++i)
    if (lines_[static_cast<size_t>(i)].Path == selected) itemIndex_ = i;
  // The old top line is restored and then clamped by MakeVisible's SyncScrollBar to the new line
  // count.
  topIndex_ = top;
  MakeVisible(itemIndex_);
  Invalidate();
}

void TDirectoryListBox::BuildLines() {
  lines_.clear();
  // The root line is always first, so the list never has fewer than one line after a build.
  lines_.push_back({"/", "/", 0, true});
  std::string path;
  size_t start = 1;
  while (start < directory_.size()) {
    size_t end = directory_.find('/', start);
    // The last part has no separator after it.
    if (end == std::string::npos) end = directory_.size();
    std::string name = directory_.substr(start, end - start);
    path += "/" + name;
    // A path line's level is its index: for "/home/ann" the lines are "/" (0), "home" as "/home"
    // (1) and "ann" as "/home/ann" (2), and pathLines_ becomes 3.
    lines_.push_back({name, path, static_cast<int>(lines_.size()), true});
    start = end + 1;
  }
  // For "/" the loop does not run and pathLines_ is 1.
  pathLines_ = Count();
  for (std::string& name : ReadSubfolders(directory_))
    lines_.push_back({name, JoinPath(directory_, name), pathLines_, false});
  // The current folder's line is selected; when it lies below the view it heads the view, so
  // its subfolders show beneath it.
  itemIndex_ = pathLines_ - 1;
  topIndex_ = 0;
  // Example: at 5 visible lines, a current folder at index 6 becomes the top line.
  if (itemIndex_ >= VisibleLineCount()) topIndex_ = itemIndex_;
  SyncScrollBar();
  Invalidate();
}

void TDirectoryListBox::Changed() {
  // The follower hears of the change before OnChange runs.
  if (follower_) follower_->DirListChanged();
  OnChange(this);
}

void TDirectoryListBox::SetItemIndex(int index) {
  if (Count() == 0) return;
  // Out-of-range indexes select the first or last line.
  Select(std::clamp(index, 0, Count() - 1));
}

void TDirectoryListBox::SetTopIndex(int index) {
  int old = topIndex_;
  topIndex_ = index;
  SyncScrollBar();
  // Compared after SyncScrollBar's clamping, so a scroll past either end that changes nothing does
  // not repaint.
  if (topIndex_ != old) Invalidate();
}

void TDirectoryListBox::OpenCurrent() {
  if (itemIndex_ < 0 || itemIndex_ >= Count()) return;
  std::string path = lines_[static_cast<size_t>(itemIndex_)].Path;
  if (path == directory_)
    Update();
  else
    SetDirectory(path);
}

void TDirectoryListBox::SetItemHeight(int h) {
  // At least 1 pixel, since VisibleLineCount and ItemAtPos divide by the item height.
  h = std::max(1, h);
  if (h == itemHeight_) return;
  itemHeight_ = h;
  MakeVisible(itemIndex_);
  Invalidate();
}

void TDirectoryListBox::SetBounds(int left, int top, int width, int height) {
  TCustomControl::SetBounds(left, top, width, height);
  // The scroll bar's presence and page depend on the size.
  SyncScrollBar();
}

TDirectoryListBox::TGeometry TDirectoryListBox::Geometry() const {
  TGeometry g;
  // Clamped so a control smaller than its borders gets an empty area rather than a negative one.
  TRect inner{kBorder, kBorder, std::max(kBorder, Width() - kBorder), std::max(kBorder, Height() - kBorder)};
  g.Lines = inner;
  // The product is taken in 64 bits so a huge count or item height cannot overflow. Example at the
  // default 145 x 97 size: the inner height is 93, so with 16-pixel items a sixth line (96 pixels)
  // brings the bar. The bar is left out when the area is no wider than it.
  if (static_cast<int64_t>(Count()) * itemHeight_ > inner.Height() && inner.Width() > TVScrollBar::kWidth) {
    g.Bar = {inner.Right - TVScrollBar::kWidth, inner.Top, inner.Right, inner.Bottom};
    g.Lines.Right = g.Bar.Left;
  }
  return g;
}

// Only whole lines count: 93 / 16 gives 5.
int TDirectoryListBox::VisibleLineCount() const { return std::max(1, Geometry().Lines.Height() / itemHeight_); }

void TDirectoryListBox::SyncScrollBar() {
  TGeometry g = Geometry();
  scrollBar_.SetBounds(g.Bar);
  scrollBar_.SetRange(Count(), VisibleLineCount());
  // The top line may never leave the range the bar allows, so the last page stays full.
  topIndex_ = std::clamp(topIndex_, 0, scrollBar_.MaxPosition());
  scrollBar_.SetPosition(topIndex_);
}

void TDirectoryListBox::MakeVisible(int index) {
  if (index >= 0) {
    int rows = VisibleLineCount();
    // Scrolls up to bring a line above the view to the top, or down to bring one below it to the
    // bottom; a negative index only resyncs.
    if (index < topIndex_) topIndex_ = index;
    if (index >= topIndex_ + rows) topIndex_ = index - rows + 1;
  }
  SyncScrollBar();
}

void TDirectoryListBox::Select(int index) {
  // Selecting the selected line again still scrolls it into view, without a repaint.
  if (index == itemIndex_) {
    MakeVisible(index);
    return;
  }
  itemIndex_ = index;
  MakeVisible(index);
  Invalidate();
}

TRect TDirectoryListBox::ItemRect(int index) const {
  TRect lines = Geometry().Lines;
  // Lines above the top line get rectangles above the area.
  int top = lines.Top + (index - topIndex_) * itemHeight_;
  return {lines.Left, top, lines.Right, top + itemHeight_};
}

int TDirectoryListBox::ItemAtPos(int x, int y) const {
  TRect lines = Geometry().Lines;
  // Points on the border or the scroll bar hit no line.
  if (!lines.Contains(x, y)) return -1;
  int index = topIndex_ + (y - lines.Top) / itemHeight_;
  return index < Count() ? index : -1;
}

void TDirectoryListBox::WndProc(TMessage& m) {
  // Enter opens the selected line instead of acting as the form's dialog key.
  if (m.Msg == CM_WANTSPECIALKEY) {
    // Only Enter is claimed; other special keys stay with the form.
    m.Result = m.WParam == VK_RETURN ? 1 : 0;
    return;
  }
  TCustomControl::WndProc(m);
}

void TDirectoryListBox::KeyDown(uint16_t& key, TShiftState shift) {
  // The base class runs OnKeyDown first, which may consume the key by setting it to 0.
  TCustomControl::KeyDown(key, shift);
  // Alt and Ctrl combinations are left to the form.
  if (key == 0 || Count() == 0 || (shift & (ssAlt | ssCtrl))) return;
  // A page keeps one line of the old view in the new one: 5 visible lines step 4.
  int page = std::max(1, VisibleLineCount() - 1);
  int index = itemIndex_;
  switch (key) {
    case VK_UP:
    case VK_LEFT: index -= 1; break;
    case VK_DOWN:
    case VK_RIGHT: index += 1; break;
    case VK_PRIOR: index -= page; break;
    case VK_NEXT: index += page; break;
    case VK_HOME: index = 0; break;
    case VK_END: index = Count() - 1; break;
    case VK_RETURN:
      key = 0;
      OpenCurrent();
      return;
    default: return;
  }
  // Handled keys are consumed so they go no further.
  key = 0;
  Select(std::clamp(index, 0, Count() - 1));
}

void TDirectoryListBox::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  // Only characters the type-ahead takes start a search.
  if (key == 0 || !typeAhead_.Feed(key) || Count() == 0) return;
  // A typed character selects the next line whose name starts with it.
  int found = TTypeAhead::FindNext(
      Count(), itemIndex_, [this](int i) { return lines_[static_cast<size_t>(i)].Text; }, typeAhead_.Typed());
  if (found >= 0) Select(found);
}

void TDirectoryListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    // The bar's bounds are brought up to date before the press is tested against it.
    SyncScrollBar();
    if ((shift & ssDouble) && openedOnDblClick_) {
      // The press that ends a double-click has opened its line already (DblClick).
      openedOnDblClick_ = false;
    } else {
      // Cleared on every press, so a double-click on the scroll bar or below the lines opens
      // nothing.
      lastDownOnLine_ = false;
      if (scrollBar_.MouseDown(x, y)) {
        // The top line follows the bar at once, then on each step of the auto-repeat while the
        // press is held on an arrow or the track.
        topIndex_ = scrollBar_.Position();
        Invalidate();
        if (scrollBar_.Repeats()) {
          scrollRepeat_.Start([this] {
            if (scrollBar_.RepeatStep()) {
              topIndex_ = scrollBar_.Position();
              Invalidate();
            }
          });
        }
      } else if (int index = ItemAtPos(x, y); index >= 0) {
        // The press starts drag selection until MouseUp.
        lastDownOnLine_ = true;
        selecting_ = true;
        Select(index);
      }
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TDirectoryListBox::MouseMove(TShiftState shift, int x, int y) {
  if (scrollBar_.Tracking()) {
    if (scrollBar_.MouseMove(x, y)) {
      topIndex_ = scrollBar_.Position();
      Invalidate();
    }
  } else if (selecting_) {
    // Dragging over the lines moves the selection with the mouse.
    TRect lines = Geometry().Lines;
    // The point is kept inside the lines vertically, so dragging above them selects the top
    // visible line.
    int index = ItemAtPos(x, std::clamp(y, lines.Top, lines.Bottom - 1));
    // With no line under the point and the pointer not above the lines, the last line is selected.
    if (index < 0 && y >= lines.Top) index = Count() - 1;
    if (index >= 0) Select(index);
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TDirectoryListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (scrollBar_.Tracking()) Invalidate();
    // Ends any repeat, bar drag and drag selection begun by the press.
    scrollRepeat_.Stop();
    scrollBar_.MouseUp();
    selecting_ = false;
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

bool TDirectoryListBox::MouseWheel(TShiftState, int delta, int, int) {
  // A positive delta scrolls towards the first line; SetTopIndex clamps the result.
  SetTopIndex(topIndex_ - delta * TVScrollBar::kWheelLines);
  return true;
}

void TDirectoryListBox::DblClick() {
  TCustomControl::DblClick();
  if (!lastDownOnLine_) return;
  // Marks the press that follows as handled, so it does not select whatever line of the new folder
  // lies under the mouse.
  openedOnDblClick_ = true;
  OpenCurrent();
}

void TDirectoryListBox::CMEnter(TMessage& m) {
  TCustomControl::CMEnter(m);
  // The selection's focus rectangle shows only while focused.
  Invalidate();
}

void TDirectoryListBox::CMExit(TMessage& m) {
  TCustomControl::CMExit(m);
  Invalidate();
}

void TDirectoryListBox::Paint() {
  TCanvas& c = Canvas();
  // Brings the bar and top line up to date with the present size before drawing.
  SyncScrollBar();
  DrawEdge(c, ClientRect(), TEdge::Sunken);
  TGeometry g = Geometry();
  c.Brush.SetColor(Color());
  c.FillRect(g.Lines);

  // Lines draw through a canvas clipped to their area, so a long name ends at its edge.
  TCanvas lines;
  TPoint origin = c.Origin();
  TRect area{origin.X + g.Lines.Left, origin.Y + g.Lines.Top, origin.X + g.Lines.Right, origin.Y + g.Lines.Bottom};
  // The bound canvas shares the target and origin, and its clip is the visible part of the lines
  // area.
  lines.Bind(c.Target(), origin, IntersectRect(c.ClipRect(), area));
  lines.Font = Font();
  const int textHeight = lines.TextHeight("W");
  const TColor textColor = Enabled() ? Font().Color : clGrayText;
  // Drawing stops at the first line starting at or below the bottom; a partly visible last line is
  // drawn and clipped.
  for (int i = topIndex_; i < Count(); ++i) {
    TRect row = ItemRect(i);
    if (row.Top >= g.Lines.Bottom) break;
    const TLine& line = lines_[static_cast<size_t>(i)];
    int x = row.Left + kTextLeft + LineIndent(line.Level, line.OnPath, g.Lines.Width());
    // The 11-pixel glyph is centred in the line: 2 pixels down at the 16-pixel height. Path lines
    // draw it open.
    DrawFolderGlyph(lines, x + 1, row.Top + (itemHeight_ - 11) / 2, line.OnPath);
    int tx = x + kGlyphWidth + kTextGap;
    int ty = row.Top + (itemHeight_ - textHeight) / 2;
    lines.Font.Color = textColor;
    if (i == itemIndex_) {
      // The highlight spans the text with 2 pixels either side, not the whole line.
      TRect mark{tx - 2, row.Top, tx + lines.TextWidth(line.Text) + 2, row.Bottom};
      lines.Brush.SetColor(clHighlight);
      lines.FillRect(mark);
      lines.Font.Color = clHighlightText;
      if (Focused()) DrawFocusRect(lines, mark, clHighlightText);
    }
    // A clear brush keeps the highlight behind the text.
    lines.Brush.SetStyle(bsClear);
    lines.TextOut(tx, ty, line.Text);
    lines.Brush.SetStyle(bsSolid);
  }
  if (!g.Bar.IsEmpty()) scrollBar_.Paint(c);
}

const TClassInfo& TDirectoryListBox::StaticClassInfo() {
  // Built once, on the first call.
  static const TClassInfo info = [] {
    TPropertyList props{NameProp(), TagProp(), LeftProp(), TopProp(), WidthProp(), HeightProp(), ColorProp(clWindow),
                        EnabledProp()};
    props.Add(FontProps());
    props.Add(OrdProp<TDirectoryListBox>(
        "ItemHeight", TPropType::Integer, [](TDirectoryListBox& l) { return l.ItemHeight(); },
        [](TDirectoryListBox& l, int64_t v) { l.SetItemHeight(static_cast<int>(v)); }, 16));
    props.Add(ParentFontProp());
    props.Add(TabOrderProp()).Add(TabStopProp(1)).Add(VisibleProp());
    props.Add(EventProp("OnChange", &TDirectoryListBox::OnChange));
    props.Add(OnClickProp()).Add(OnDblClickProp()).Add(OnEnterProp()).Add(OnExitProp());
    props.Add(OnKeyDownProp()).Add(OnKeyPressProp()).Add(OnKeyUpProp());
    props.Add(OnMouseDownProp()).Add(OnMouseMoveProp()).Add(OnMouseUpProp());
    return TClassInfo{"TDirectoryListBox",
                      [](TComponent* owner) -> TComponent* { return new TDirectoryListBox(owner); }, props};
  }();
  return info;
}
