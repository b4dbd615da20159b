/*
 * Shows the drive (mount point) that holds a folder as a box with a drop-down list,
 * TDriveDropList, which is placed on the form while open. Linked through SetDirList, the box is
 * the folder list's follower: choosing a drive moves the list to that drive's root, and each move
 * of the list's folder comes back as DirListChanged, which updates drive_ without calling the list
 * again. Drives come either from the reader (machineDrives_ set), read again when the list opens,
 * on step keys, on typing and when no drive holds a path, or from a fixed list given by
 * SetDriveList. The box keeps the focus, and while the list is open its keys move the list's
 * marked line.
 */
#include "platform/forms/DriveComboBox.h"

#include <algorithm>

#include "platform/forms/AutoRepeat.h"
#include "platform/forms/ControlParts.h"
#include "platform/forms/DirectoryListBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/ScrollBar.h"
#include "platform/system/Drives.h"

namespace {
constexpr int kBorder = 2;   // the box's sunken edge
constexpr int kButton = 16;  // the drop button's width
constexpr int kGlyphGap = 4;

// The keys that step through the drives while the list is closed.
bool IsDriveStepKey(uint16_t key) {
  switch (key) {
    case VK_UP: case VK_LEFT: case VK_DOWN: case VK_RIGHT: case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
      return true;
    default: return false;
  }
}
}  // namespace

void DrawDriveGlyph(TCanvas& c, int x, int y) {
  c.Brush.SetColor(RGB(64, 64, 64));
  // Two overlapping rectangles give a 16 x 10 body with its corners cut.
  c.FillRect({x, y + 1, x + 16, y + 9});
  c.FillRect({x + 1, y, x + 15, y + 10});
  c.Brush.SetColor(clSilver);
  c.FillRect({x + 1, y + 1, x + 15, y + 9});
  c.Brush.SetColor(clGray);
  c.FillRect({x + 3, y + 3, x + 10, y + 4});  // a slot
  c.Brush.SetColor(clLime);
  c.FillRect({x + 12, y + 6, x + 14, y + 8});  // the light
}

// The drop-down list: a control on the form, above its other controls while open. It holds the
// mouse while open; keys reach it through the box, which keeps the focus.
class TDriveDropList : public TCustomControl {
 public:
  // Owned by the box and hidden until DropDown shows it.
  explicit TDriveDropList(TDriveComboBox* combo) : TCustomControl(combo), combo_(combo) {
    // Replaces every other style with csOpaque.
    ControlStyle = csOpaque;
    SetVisible(false);
  }

  // The box keeps the focus while the list is open.
  bool CanFocus() const override { return false; }
  void Capture(bool on) { SetMouseCapture(on); }

  int Hot() const { return hot_; }
  void SetHot(int index) {
    int count = static_cast<int>(combo_->Drives().size());
    if (count == 0) return;
    hot_ = std::clamp(index, 0, count - 1);
    // Sync comes first, since the page the scroll test uses depends on the range.
    Sync();
    // Scrolls the marked line into view at the top or the bottom of the list.
    if (hot_ < bar_.Position()) bar_.SetPosition(hot_);
    if (hot_ >= bar_.Position() + bar_.Page()) bar_.SetPosition(hot_ - bar_.Page() + 1);
    Invalidate();
  }

  // The lines area and the scroll bar for the present size.
  TRect LinesRect() const {
    // A 1-pixel frame surrounds the lines.
    TRect r{1, 1, std::max(1, Width() - 1), std::max(1, Height() - 1)};
    if (HasBar()) r.Right -= TVScrollBar::kWidth;
    return r;
  }
  // The bar appears only when the drives outnumber the lines the list shows.
  bool HasBar() const { return static_cast<int>(combo_->Drives().size()) > TDriveComboBox::kDropLines; }
  void Sync() {
    TRect lines = LinesRect();
    // An empty rectangle when there is no bar.
    bar_.SetBounds(HasBar() ? TRect{lines.Right, lines.Top, Width() - 1, Height() - 1} : TRect{});
    bar_.SetRange(static_cast<int>(combo_->Drives().size()), std::max(1, lines.Height() / TDriveComboBox::kItemHeight));
  }
  int LineAt(int x, int y) const {
    TRect lines = LinesRect();
    if (!lines.Contains(x, y)) return -1;
    int index = bar_.Position() + (y - lines.Top) / TDriveComboBox::kItemHeight;
    // -1 outside the lines area or below the last drive.
    return index < static_cast<int>(combo_->Drives().size()) ? index : -1;
  }

  void Paint() override {
    Sync();
    TCanvas& c = Canvas();
    c.Font = combo_->Font();
    c.Brush.SetColor(combo_->Font().Color);
    // Filling all in the font colour and then the lines area in the box colour leaves the 1-pixel
    // frame in the font colour.
    c.FillRect(ClientRect());
    TRect lines = LinesRect();
    c.Brush.SetColor(combo_->Color());
    c.FillRect(lines);
    TCanvas clipped;
    TPoint o = c.Origin();
    clipped.Bind(c.Target(), o,
                 IntersectRect(c.ClipRect(), {o.X + lines.Left, o.Y + lines.Top, o.X + lines.Right, o.Y + lines.Bottom}));
    clipped.Font = combo_->Font();
    const auto& drives = combo_->Drives();
    const int th = clipped.TextHeight("W");
    for (int i = bar_.Position(); i < static_cast<int>(drives.size()); ++i) {
      int top = lines.Top + (i - bar_.Position()) * TDriveComboBox::kItemHeight;
      if (top >= lines.Bottom) break;
      TRect row{lines.Left, top, lines.Right, top + TDriveComboBox::kItemHeight};
      clipped.Font.Color = combo_->Font().Color;
      if (i == hot_) {
        clipped.Brush.SetColor(clHighlight);
        clipped.FillRect(row);
        clipped.Font.Color = clHighlightText;
      }
      DrawDriveGlyph(clipped, row.Left + 2, row.Top + (row.Height() - 10) / 2);
      clipped.Brush.SetStyle(bsClear);
      // The text starts past the 2-pixel inset, the 16-pixel glyph and the gap.
      clipped.TextOut(row.Left + 2 + 16 + kGlyphGap, row.Top + (row.Height() - th) / 2, drives[static_cast<size_t>(i)]);
      clipped.Brush.SetStyle(bsSolid);
    }
    if (HasBar()) bar_.Paint(c);
  }

  const TClassInfo& ClassInfo() const override {
    // The class info gives no factory and no properties.
    static const TClassInfo info{"TDriveDropList", nullptr, {}};
    return info;
  }

 protected:
  void MouseDown(TMouseButton button, TShiftState, int x, int y) override {
    // A press anywhere outside the open list closes it unchanged.
    if (!ClientRect().Contains(x, y)) {
      // Captured, the list also receives presses outside itself.
      combo_->CloseUp(false);
      return;
    }
    // Other buttons inside the list do nothing.
    if (button != mbLeft) return;
    Sync();
    if (bar_.MouseDown(x, y)) {
      Invalidate();
      if (bar_.Repeats()) {
        repeat_.Start([this] {
          if (bar_.RepeatStep()) Invalidate();
        });
      }
      return;
    }
    // A press on a line only marks it; the release chooses it.
    if (int index = LineAt(x, y); index >= 0) SetHot(index);
  }
  void MouseMove(TShiftState, int x, int y) override {
    if (bar_.Tracking()) {
      if (bar_.MouseMove(x, y)) Invalidate();
      return;
    }
    // The marked line follows the mouse.
    if (int index = LineAt(x, y); index >= 0 && index != hot_) {
      // Only marks the line; unlike SetHot it does not scroll.
      hot_ = index;
      Invalidate();
    }
  }
  void MouseUp(TMouseButton button, TShiftState, int x, int y) override {
    if (button != mbLeft) return;
    if (bar_.Tracking()) {
      repeat_.Stop();
      bar_.MouseUp();
      Invalidate();
      return;
    }
    // Releasing the button over a line chooses it (also after pressing on the box and dragging).
    if (int index = LineAt(x, y); index >= 0) {
      hot_ = index;
      // A release off every line leaves the list open.
      combo_->CloseUp(true);
    }
  }
  bool MouseWheel(TShiftState, int delta, int, int) override {
    Sync();
    // SetPosition tells whether the position changed, so only a change repaints.
    if (bar_.SetPosition(bar_.Position() - delta * TVScrollBar::kWheelLines)) Invalidate();
    return true;
  }

 private:
  TDriveComboBox* combo_;
  int hot_ = -1;
  TVScrollBar bar_;
  TAutoRepeat repeat_;  // a held arrow or track of the scroll bar
};

TDriveComboBox::TDriveComboBox(TComponent* owner) : TCustomControl(owner) {
  // Clicks open the list in MouseDown, so the click and double-click events are not raised.
  ControlStyle &= ~static_cast<TControlStyle>(csClickEvents | csDoubleClicks);
  ControlStyle |= csOpaque;
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 145, 22);
  drives_ = ReadDrives();
  // The drive that holds the working folder.
  drive_ = DriveOfPath(NormalizeFolderPath("."), drives_);
}

TDriveComboBox::~TDriveComboBox() {
  // Clears the list's follower so it no longer reports to this box.
  if (dirList_) dirList_->SetFollower(nullptr);
}

int TDriveComboBox::ItemIndex() const {
  auto it = std::find(drives_.begin(), drives_.end(), drive_);
  // -1 when drive_ is not among the drives, as after a fixed list without it.
  return it == drives_.end() ? -1 : static_cast<int>(it - drives_.begin());
}

void TDriveComboBox::BuildList() {
  // drive_ is left as it was, even when the new drives lack it.
  drives_ = readDrives_();
  machineDrives_ = true;
  Invalidate();
}

void TDriveComboBox::SetDriveReader(std::function<std::vector<std::string>()> reader) {
  readDrives_ = std::move(reader);
  BuildList();
  // Takes the drive from the linked list's folder in the new drives; without a list nothing more
  // happens.
  DirListChanged();
}

void TDriveComboBox::SetDriveList(std::vector<std::string> drives) {
  // Closes first, since the marked line indexes the old drives.
  CloseUp(false);
  drives_ = std::move(drives);
  std::sort(drives_.begin(), drives_.end());
  // Sorted and without duplicates; being fixed, it is not replaced by a re-read.
  drives_.erase(std::unique(drives_.begin(), drives_.end()), drives_.end());
  machineDrives_ = false;
  Invalidate();
  DirListChanged();
}

void TDriveComboBox::SetDrive(const std::string& path) {
  std::string holder = DriveOfPath(path, drives_);
  // A path that no known drive holds re-reads the machine's drives once, so a newly mounted one is
  // found.
  if (holder.empty() && machineDrives_) {
    BuildList();
    holder = DriveOfPath(path, drives_);
  }
  // A path no drive holds changes nothing.
  if (holder.empty() || holder == drive_) return;
  std::string old = drive_;
  drive_ = holder;
  Invalidate();
  // The list moves to the new drive's root before OnChange runs.
  if (dirList_) dirList_->SetDrive(holder);
  Changed(old);
}

void TDriveComboBox::ChooseDrive(int index) {
  if (index < 0 || index >= static_cast<int>(drives_.size())) return;
  std::string old = drive_;
  drive_ = drives_[static_cast<size_t>(index)];
  Invalidate();
  // Choosing the drive already shown still tells the list, which returns early when its folder
  // already lies on that drive; OnChange runs only on a real change.
  if (dirList_) dirList_->SetDrive(drive_);
  Changed(old);
}

void TDriveComboBox::DirListChanged() {
  if (!dirList_) return;
  // The list is not called back here, so a change of its folder makes no loop.
  std::string holder = DriveOfPath(dirList_->Directory(), drives_);
  if (holder.empty() && machineDrives_) {
    BuildList();
    holder = DriveOfPath(dirList_->Directory(), drives_);
  }
  if (holder.empty() || holder == drive_) return;
  std::string old = drive_;
  drive_ = holder;
  Invalidate();
  Changed(old);
}

void TDriveComboBox::Changed(const std::string& old) {
  if (drive_ != old) OnChange(this);
}

void TDriveComboBox::SetDirList(TDirectoryListBox* list) {
  if (list == dirList_) return;
  // The old list is unlinked first; the new list's SetFollower unlinks its own previous follower.
  if (dirList_) dirList_->SetFollower(nullptr);
  dirList_ = list;
  if (!list) return;
  list->SetFollower(this);
  // The shown drive follows the new list's folder at once.
  DirListChanged();
}

// -1 and empty while closed.
int TDriveComboBox::DropIndex() const { return dropped_ ? dropList_->Hot() : -1; }

TRect TDriveComboBox::DropRect() const { return dropped_ ? dropList_->BoundsRect() : TRect{}; }

void TDriveComboBox::DropDown() {
  if (dropped_) return;
  TForm* form = ParentForm();
  // Opens only on a showing, enabled box inside a form.
  if (!form || !Showing() || !Enabled()) return;
  if (machineDrives_) BuildList();
  // With no drives the list does not open.
  if (drives_.empty()) return;
  // Made once, on first open, and reused.
  if (!dropList_) dropList_ = new TDriveDropList(this);
  // Joining the form last puts the list above the form's other controls.
  dropList_->SetParent(nullptr);
  dropList_->SetParent(form);
  int lines = std::min(static_cast<int>(drives_.size()), kDropLines);
  // The 2 pixels are the frame: 3 drives, fewer than kDropLines, give 3 * kItemHeight + 2.
  int height = lines * kItemHeight + 2;
  TRect box = FormRect();
  int top = box.Bottom;
  // The list opens below the box, or above it when it would run past the form's bottom and fits
  // above.
  if (top + height > form->Height() && box.Top - height >= 0) top = box.Top - height;
  dropList_->SetBounds(box.Left, top, Width(), height);
  dropped_ = true;
  // Marks the current drive, or the first when drive_ is not in the list.
  dropList_->SetHot(std::max(0, ItemIndex()));
  dropList_->SetVisible(true);
  // Capture routes every press to the list, so one outside closes it.
  dropList_->Capture(true);
  Invalidate();
}

void TDriveComboBox::CloseUp(bool accept) {
  if (!dropped_) return;
  dropped_ = false;
  // Read before the list hides, for ChooseDrive.
  int index = dropList_->Hot();
  dropList_->Capture(false);
  dropList_->SetVisible(false);
  Invalidate();
  if (accept) ChooseDrive(index);
}

void TDriveComboBox::WndProc(TMessage& m) {
  // Swallows the one character of the Enter or Escape that closed the list, so it reaches neither
  // KeyPress nor the form.
  if (m.Msg == CN_CHAR && swallowChar_ != 0 && m.WParam == static_cast<unsigned char>(swallowChar_)) {
    swallowChar_ = 0;
    m.Result = 1;
    return;
  }
  TCustomControl::WndProc(m);
}

void TDriveComboBox::CNKeyDown(TMessage& m) {
  // Cleared on each key down, so a character left unswallowed cannot catch a later key.
  swallowChar_ = 0;
  // Enter and Escape belong to the open list: they close it, and neither the key nor its
  // character reaches the form.
  if (dropped_ && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE)) {
    bool accept = m.WParam == VK_RETURN;
    swallowChar_ = accept ? '\r' : '\x1b';
    CloseUp(accept);
    m.Result = 1;
    return;
  }
  TCustomControl::CNKeyDown(m);
}

void TDriveComboBox::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key == 0) return;
  bool altArrow = (shift & ssAlt) && (key == VK_DOWN || key == VK_UP);
  bool f4 = key == VK_F4 && !(shift & (ssAlt | ssCtrl | ssShift));
  // Alt+Up, Alt+Down and plain F4 toggle the list; closing this way accepts the marked drive.
  if (altArrow || f4) {
    key = 0;
    if (dropped_)
      CloseUp(true);
    else
      DropDown();
    return;
  }
  if (shift & (ssAlt | ssCtrl)) return;
  if (!dropped_ && machineDrives_ && IsDriveStepKey(key)) BuildList();
  if (drives_.empty()) return;
  int count = static_cast<int>(drives_.size());
  int current = dropped_ ? dropList_->Hot() : ItemIndex();
  int index = current;
  switch (key) {
    case VK_UP:
    // With no current drive (-1), Up and Left go to the first; Down goes to index 0 as well.
    case VK_LEFT: index = current < 0 ? 0 : current - 1; break;
    case VK_DOWN:
    case VK_RIGHT: index = current + 1; break;
    // A page steps one line less than the list shows.
    case VK_PRIOR: index = current - (kDropLines - 1); break;
    case VK_NEXT: index = current + (kDropLines - 1); break;
    case VK_HOME: index = 0; break;
    case VK_END: index = count - 1; break;
    default: return;
  }
  key = 0;
  index = std::clamp(index, 0, count - 1);
  // Open, the keys only move the marked line; closed, they choose a drive at once.
  if (dropped_)
    dropList_->SetHot(index);
  else if (index != current)
    ChooseDrive(index);
}

void TDriveComboBox::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  if (key == 0 || !typeAhead_.Feed(key)) return;
  if (!dropped_ && machineDrives_) BuildList();
  // A drive goes by the name of its mount point's last folder ("/" by itself).
  auto name = [this](int i) {
    const std::string& drive = drives_[static_cast<size_t>(i)];
    // "/media/usb" is named "usb".
    return drive == "/" ? drive : drive.substr(drive.rfind('/') + 1);
  };
  int current = dropped_ ? dropList_->Hot() : ItemIndex();
  int found = TTypeAhead::FindNext(static_cast<int>(drives_.size()), current, name, typeAhead_.Typed());
  if (found < 0) return;
  if (dropped_)
    dropList_->SetHot(found);
  else if (found != current)
    ChooseDrive(found);
}

void TDriveComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    // A press on the box toggles the list; closing this way keeps the drive.
    if (dropped_)
      CloseUp(false);
    else
      DropDown();
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TDriveComboBox::CMEnter(TMessage& m) {
  TCustomControl::CMEnter(m);
  Invalidate();
}

void TDriveComboBox::CMExit(TMessage& m) {
  TCustomControl::CMExit(m);
  // Losing the focus closes the list unchanged.
  CloseUp(false);
  Invalidate();
}

void TDriveComboBox::CMVisibleChanged(TMessage& m) {
  TCustomControl::CMVisibleChanged(m);
  // Hiding or disabling the box closes the list, which otherwise would stay on the form.
  if (!Visible()) CloseUp(false);
}

void TDriveComboBox::CMEnabledChanged(TMessage& m) {
  TCustomControl::CMEnabledChanged(m);
  if (!Enabled()) CloseUp(false);
}

void TDriveComboBox::Paint() {
  TCanvas& c = Canvas();
  TRect inner = DrawEdge(c, ClientRect(), TEdge::Sunken);
  // The button takes the right kButton pixels, clamped so a narrow box gets no negative field.
  TRect button{std::max(inner.Left, inner.Right - kButton), inner.Top, inner.Right, inner.Bottom};
  TRect field{inner.Left, inner.Top, button.Left, inner.Bottom};
  c.Brush.SetColor(Color());
  c.FillRect(field);

  TRect face = DrawEdge(c, button, dropped_ ? TEdge::Pressed : TEdge::Raised);
  c.Brush.SetColor(clBtnFace);
  c.FillRect(face);
  DrawArrowGlyph(c, button, TArrow::Down, Enabled() ? clBtnText : clGrayText, dropped_);

  // The field draws through a canvas clipped to it, so a long mount point ends at the button.
  TCanvas text;
  TPoint o = c.Origin();
  text.Bind(c.Target(), o,
            IntersectRect(c.ClipRect(), {o.X + field.Left, o.Y + field.Top, o.X + field.Right, o.Y + field.Bottom}));
  text.Font = Font();
  text.Font.Color = Enabled() ? Font().Color : clGrayText;
  // The field is highlighted while focused, except while the list is open.
  bool marked = Focused() && !dropped_;
  TRect mark{field.Left + 1, field.Top + 1, field.Right - 1, field.Bottom - 1};
  if (marked) {
    text.Brush.SetColor(clHighlight);
    text.FillRect(mark);
    text.Font.Color = clHighlightText;
  }
  DrawDriveGlyph(text, field.Left + 2, field.Top + (field.Height() - 10) / 2);
  int th = text.TextHeight("W");
  text.Brush.SetStyle(bsClear);
  text.TextOut(field.Left + 2 + 16 + kGlyphGap, field.Top + (field.Height() - th) / 2, drive_);
  text.Brush.SetStyle(bsSolid);
  if (marked) DrawFocusRect(text, mark, clHighlightText);
}

const TClassInfo& TDriveComboBox::StaticClassInfo() {
  static const TClassInfo info = [] {
    TPropertyList props{NameProp(), TagProp(), LeftProp(), TopProp(), WidthProp(), HeightProp(), ColorProp(clWindow)};
    TPropInfo dirList;
    dirList.Name = "DirList";
    dirList.Type = TPropType::Component;
    // The property is stored as the list's name; no list gives an empty name.
    dirList.Get = [](TComponent& c) {
      auto* list = static_cast<TDriveComboBox&>(c).DirList();
      return TValue{0, list ? list->Name() : std::string()};
    };
    dirList.Set = [](TComponent& c, const TValue& v) {
      auto& box = static_cast<TDriveComboBox&>(c);
      if (v.Str.empty()) {
        box.SetDirList(nullptr);
        return;
      }
      // Found through the root component; an empty name unlinks, and a name that finds no folder
      // list throws.
      auto* list = dynamic_cast<TDirectoryListBox*>(c.Root()->FindComponent(v.Str));
      if (!list) throw std::runtime_error("no folder list named " + v.Str);
      box.SetDirList(list);
    };
    props.Add(dirList);
    props.Add(EnabledProp());
    props.Add(FontProps());
    props.Add(ParentFontProp());
    props.Add(TabOrderProp()).Add(TabStopProp(1)).Add(VisibleProp());
    props.Add(EventProp("OnChange", &TDriveComboBox::OnChange));
    // No click events are listed, matching the styles removed in the constructor.
    props.Add(OnEnterProp()).Add(OnExitProp());
    props.Add(OnKeyDownProp()).Add(OnKeyPressProp()).Add(OnKeyUpProp());
    return TClassInfo{"TDriveComboBox", [](TComponent* owner) -> TComponent* { return new TDriveComboBox(owner); },
                      props};
  }();
  return info;
}
