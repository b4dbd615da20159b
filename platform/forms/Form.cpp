/*
 * Implements the top-level window: it builds a screen window from the form's properties, routes
 * screen events (mouse, keys, resize, expose, close) to its controls, and moves the focus with the
 * dialog keys in tab order. Invalidated rectangles gather in dirty_ and are composed into picture_
 * and handed to the screen by PaintPendingNow. handle_ is 0 whenever no screen window exists: Show
 * creates the window, Hide destroys it, and screen calls are made only while a handle exists.
 * activeControl_, mouseTarget_ and lastDownControl_ are plain pointers that ForgetControl must
 * clear before a control goes away.
 */
#include "platform/forms/Form.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/forms/Application.h"

// The form keeps its own font and colour instead of taking its parent's, and starts with a 320 x
// 240 client area at the origin.
TForm::TForm(TComponent* owner) : TWinControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetParentFont(false);
  SetParentColor(false);
  TFont f;
  f.Color = clWindowText;
  font_ = f;
  SetBounds(0, 0, 320, 240);
}

// The loop ends only because deleting a component takes it out of the form's list. Owned
// components are deleted last first, before the application is told and before the screen window
// is destroyed.
TForm::~TForm() {
  while (ComponentCount() > 0) delete Component(ComponentCount() - 1);
  if (Application) Application->FormDestroyed(this);
  if (handle_ && Application) Application->Screen().DestroyWindow(handle_);
}

namespace {
// A size worked out in 64 bits, held to the range of int: a stored size near the end of that range
// (a form description may give any 32-bit value) cannot overflow on its way between the outer and
// the client size.
int Saturated(int64_t size) {
  return static_cast<int>(std::clamp<int64_t>(size, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

// Example: a client width of 100 gives an outer width of 108, and a client height of 100 gives 100
// + 8 + 19 = 127. A width of INT_MAX stays INT_MAX instead of wrapping.
int TForm::OuterWidth() const { return Saturated(int64_t{Width()} + 2 * kFrameWidth); }
int TForm::OuterHeight() const { return Saturated(int64_t{Height()} + 2 * kFrameWidth + kCaptionHeight); }
// This is the inverse of OuterWidth and OuterHeight: an outer size of 108 x 127 gives a client
// size of 100 x 100.
void TForm::SetOuterSize(int width, int height) {
  SetBounds(Left(), Top(), Saturated(int64_t{width} - 2 * kFrameWidth),
            Saturated(int64_t{height} - 2 * kFrameWidth - kCaptionHeight));
}

void TForm::DoCreate() { OnCreate(this); }

// The position indexes the menu as it is now, so each removal shifts the later entries down one
// place. An open window gets the new actions at once.
bool TForm::RemoveSystemMenuItem(int position) {
  if (position < 0 || position >= static_cast<int>(systemMenu_.size())) return false;
  systemMenu_.erase(systemMenu_.begin() + position);
  if (handle_) Application->Screen().SetActions(handle_, Actions());
  return true;
}

// Move depends only on the menu entry. Minimize and Maximize need the system-menu icon, their own
// icon and their menu entry. Close needs the system-menu icon and SC_CLOSE. So clearing
// biSystemMenu turns off all three, whatever entries remain.
TWindowActions TForm::Actions() const {
  auto has = [this](TSystemCommand c) {
    return std::find(systemMenu_.begin(), systemMenu_.end(), c) != systemMenu_.end();
  };
  TWindowActions a;
  bool menu = BorderIcons & (1 << biSystemMenu);
  a.Move = has(SC_MOVE);
  // The frame stays sizeable whatever the menu offers.
  a.Resize = BorderStyle == bsSizeable || BorderStyle == bsSizeToolWin;
  a.Minimize = menu && (BorderIcons & (1 << biMinimize)) && has(SC_MINIMIZE);
  a.Maximize = menu && (BorderIcons & (1 << biMaximize)) && has(SC_MAXIMIZE);
  a.Close = menu && has(SC_CLOSE);
  return a;
}

// Call this before the control is freed; otherwise the form keeps dangling pointers for focus,
// capture or double-click.
void TForm::ForgetControl(TControl* control) {
  if (mouseTarget_ == control) mouseTarget_ = nullptr;
  if (lastDownControl_ == control) lastDownControl_ = nullptr;
  if (activeControl_ == control) activeControl_ = nullptr;
}

// A null control only takes the focus away. activeControl_ is cleared before CM_EXIT runs, so an
// exit handler sees no focused control and may set one itself; in that case the requested control
// is dropped.
void TForm::SetActiveControl(TWinControl* control) {
  if (control == activeControl_) return;
  if (control && !control->CanFocus()) return;
  TWinControl* old = activeControl_;
  if (old) {
    activeControl_ = nullptr;
    old->Perform(CM_EXIT);
    // A handler of CM_EXIT may have moved the focus elsewhere already, or made the control
    // unable to take it.
    if (activeControl_ || (control && !control->CanFocus())) return;
  }
  activeControl_ = control;
  if (control) control->Perform(CM_ENTER);
}

// Depth first: each control comes before its own children, in each parent's TabList order.
static void CollectTabOrder(const TWinControl* parent, std::vector<TWinControl*>& out) {
  for (TWinControl* w : parent->TabList()) {
    out.push_back(w);
    CollectTabOrder(w, out);
  }
}

// Each control is visited at most once, and current is skipped. When current is not in the list,
// the start is one before the first step: forward with n = 3 starts at 2 and tries 0, 1, 2.
// Backward starts at 0 and tries 2, 1, 0.
TWinControl* TForm::FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const {
  std::vector<TWinControl*> list;
  CollectTabOrder(this, list);
  if (list.empty()) return nullptr;
  int n = static_cast<int>(list.size());
  auto it = std::find(list.begin(), list.end(), current);
  int start = it == list.end() ? (forward ? n - 1 : 0) : static_cast<int>(it - list.begin());
  for (int step = 1; step <= n; ++step) {
    int i = forward ? (start + step) % n : (start - step + n) % n;
    TWinControl* c = list[static_cast<size_t>(i)];
    if (c != current && c->CanFocus() && (!checkTabStop || c->TabStop())) return c;
  }
  return nullptr;
}

void TForm::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
  if (TWinControl* next = FindNextControl(current, forward, checkTabStop)) next->SetFocus();
}

// CM_DIALOGKEY goes to the form's own handler instead of the default dispatch.
void TForm::WndProc(TMessage& m) {
  if (m.Msg == CM_DIALOGKEY) {
    CMDialogKey(m);
    return;
  }
  TWinControl::WndProc(m);
}

// Tab and Shift+Tab move only among tab stops. Arrow keys move among all focusable controls,
// forward for Right and Down. Ctrl+Tab, any Alt combination and other keys go on to the controls.
// Result 1 marks the key as used.
void TForm::CMDialogKey(TMessage& m) {
  TShiftState shift = KeyDataToShiftState(m.LParam);
  if (!(shift & ssAlt)) {
    switch (m.WParam) {
      case VK_TAB:
        if (!(shift & ssCtrl)) {
          SelectNext(activeControl_, !(shift & ssShift), true);
          m.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        SelectNext(activeControl_, m.WParam == VK_RIGHT || m.WParam == VK_DOWN, false);
        m.Result = 1;
        return;
      default: break;
    }
  }
  TWinControl::WndProc(m);  // offered to the controls
}

void TForm::DefaultKeyDown(uint16_t key, TShiftState shift) {
  // Alt+F4 closes only when Alt is held alone, without Shift or Ctrl.
  if (key == VK_F4 && (shift & (ssAlt | ssShift | ssCtrl)) == ssAlt) {
    Close();
  } else if (key == VK_F1) {
    // Either branch asks the application for the form's HelpContext.
    int context = activeControl_ ? 0 : HelpContext;
    Application->HelpContext(context ? context : HelpContext);
  }
}

void TForm::CMTextChanged(TMessage&) {
  // A form's caption is its window's title, in the frame: nothing of the client area changes.
  if (handle_) Application->Screen().SetTitle(handle_, Caption());
}

// A dialog is owned by, and centred on, the active form (or else the main form) when that form has
// a window and is not this form; otherwise it is centred on the screen. Actions and icon are set
// after creation because they need the handle.
void TForm::CreateScreenWindow() {
  TWindowParams p;
  p.Title = Caption();
  p.ClientWidth = Width();
  p.ClientHeight = Height();
  p.Left = Left();
  p.Top = Top();
  p.Place = Position == poScreenCenter ? TWindowParams::Placement::CenterScreen : TWindowParams::Placement::Position;
  p.Sizeable = BorderStyle == bsSizeable || BorderStyle == bsSizeToolWin;
  p.Dialog = IsDialog;
  if (IsDialog) {
    TForm* over = Application->ActiveForm() ? Application->ActiveForm() : Application->MainForm();
    if (over && over != this && over->handle_) {
      p.Owner = over->handle_;
      p.Place = TWindowParams::Placement::CenterOwner;
    } else {
      p.Place = TWindowParams::Placement::CenterScreen;
    }
  }
  p.Text = dialogText_;
  handle_ = Application->Screen().CreateWindow(p);
  Application->Screen().SetActions(handle_, Actions());
  if (icon_) Application->Screen().SetIcon(handle_, *icon_);
}

// Does nothing while a window exists. The picture is sized and the whole client area is
// invalidated, so the first paint covers everything. A dialog takes the screen focus and focuses
// its first tab stop itself instead of becoming the active form.
void TForm::Show() {
  if (handle_) return;
  OnShow(this);
  // A show handler that ended the program leaves no window behind.
  if (Application->Terminated()) return;
  CreateScreenWindow();
  picture_.SetSize(Width(), Height());
  dirty_.Clear();
  InvalidateFormRect(ClientRect());
  Application->Screen().ShowWindow(handle_, true);
  if (!IsDialog)
    Application->SetActiveForm(this);
  else {
    Application->Screen().SetFocus(handle_);
    if (!activeControl_) SetActiveControl(FindNextControl(nullptr, true, true));
  }
}

// The screen window is destroyed, so the next Show builds a new one. activeControl_ is kept.
void TForm::Hide() {
  if (!handle_) return;
  Application->Screen().DestroyWindow(handle_);
  handle_ = 0;
  active_ = false;
}

// Closing the main form ends the program instead of hiding it.
void TForm::Close() {
  if (this == Application->MainForm())
    Application->Terminate();
  else
    Hide();
}

void TForm::Activate() {
  // OnActivate runs once per activation, until Deactivate clears active_.
  if (active_) return;
  active_ = true;
  if (handle_) Application->Screen().SetFocus(handle_);
  if (!activeControl_) {
    if (TWinControl* first = FindNextControl(nullptr, true, true)) SetActiveControl(first);
  }
  OnActivate(this);
}

void TForm::InvalidateFormRect(const TRect& r) {
  // Rectangles are clipped to the client area before they are stored.
  dirty_.Add(IntersectRect(r, ClientRect()));
}

void TForm::Invalidate() { InvalidateFormRect(ClientRect()); }

// A resize drops the pending rectangles and invalidates the whole client area, because they
// describe the old size. A move alone keeps them.
void TForm::SetBounds(int left, int top, int width, int height) {
  bool resized = width != Width() || height != Height();
  TWinControl::SetBounds(left, top, width, height);
  if (resized) {
    dirty_.Clear();
    InvalidateFormRect(ClientRect());
  }
}

void TForm::PaintPendingNow() {
  if (!handle_ || dirty_.IsEmpty()) return;
  // Take empties the dirty region. Each area is painted on its own into the resized picture, then
  // all the areas are presented together.
  std::vector<TRect> areas = dirty_.Take();
  picture_.SetSize(Width(), Height());
  for (const TRect& area : areas) PaintTo(picture_, {0, 0}, area);
  Application->Screen().Present(handle_, picture_, areas);
}

void TForm::PaintWindow(TBitmap& surface, TPoint origin, const TRect& clip) {
  (void)surface;
  (void)origin;
  (void)clip;  // the form's background is its erase
}

TControl* TForm::MouseTarget(int x, int y, TPoint& local) {
  // A captured control takes events even outside its own area, so local coordinates can be
  // negative or lie beyond its size.
  TControl* target = mouseTarget_ ? mouseTarget_ : ControlAtPos(x, y);
  if (!target) target = this;
  TRect r = target == this ? ClientRect() : target->FormRect();
  local = {x - r.Left, y - r.Top};
  return target;
}

void TForm::HandleScreenEvent(const TScreenEvent& e) {
  switch (e.Kind) {
    case TScreenEventKind::MouseDown: {
      TPoint at;
      TControl* target = MouseTarget(e.X, e.Y, at);
      // A double-click is a second left press on the same control within the screen's time and
      // distance limits. With a distance of 4, presses at (10,10) and (13,14) count.
      bool dbl = e.Button == mbLeft && target == lastDownControl_ && lastDownButton_ == mbLeft &&
                 e.Time - lastDownTime_ <= Application->Screen().DoubleClickTime() &&
                 std::abs(e.X - lastDownPos_.X) <= Application->Screen().DoubleClickDistance() &&
                 std::abs(e.Y - lastDownPos_.Y) <= Application->Screen().DoubleClickDistance();
      // The press after a double-click starts a new click.
      lastDownControl_ = dbl ? nullptr : target;
      lastDownTime_ = e.Time;
      lastDownPos_ = {e.X, e.Y};
      lastDownButton_ = e.Button;
      target->HandleMouseDown(e.Button, e.Shift, at.X, at.Y, dbl);
      break;
    }
    case TScreenEventKind::MouseUp: {
      TPoint at;
      TControl* target = MouseTarget(e.X, e.Y, at);
      target->HandleMouseUp(e.Button, e.Shift, at.X, at.Y);
      break;
    }
    case TScreenEventKind::MouseMove: {
      TPoint at;
      TControl* target = MouseTarget(e.X, e.Y, at);
      target->HandleMouseMove(e.Shift, at.X, at.Y);
      break;
    }
    case TScreenEventKind::MouseWheel: {
      // The wheel turns what lies under the mouse (or what holds the mouse), or the nearest
      // parent of it that scrolls.
      TControl* target = mouseTarget_ ? mouseTarget_ : ControlAtPos(e.X, e.Y);
      if (!target) target = this;
      TRect r = target == this ? ClientRect() : target->FormRect();
      target->HandleMouseWheel(e.Shift, e.WheelDelta, e.X - r.Left, e.Y - r.Top);
      break;
    }
    case TScreenEventKind::KeyDown: {
      // Keys go to the focused control, or to the form when no control is focused.
      TWinControl* target = activeControl_ ? activeControl_ : this;
      const bool delivered = target->DispatchKeyDown(e.Key, e.Shift, e.Repeat);
      // The character goes where the key went down, as a translated key message does; a key that
      // the key notification consumed is not translated. A character beyond ASCII comes as its
      // bytes in the code page, one character message each, lead byte first.
      if (delivered && e.Char && handle_) target->DispatchChar(static_cast<char>(e.Char));
      // handle_ is checked before each character, so a key handler that hid the form stops the
      // rest.
      for (size_t i = 0; delivered && i < e.Text.size() && handle_; ++i) target->DispatchChar(e.Text[i]);
      break;
    }
    case TScreenEventKind::KeyUp: {
      TWinControl* target = activeControl_ ? activeControl_ : this;
      target->DispatchKeyUp(e.Key, e.Shift);
      break;
    }
    case TScreenEventKind::Resize:
      // The screen reports the client size; SetBounds then invalidates all of it.
      SetClientSize(e.Width, e.Height);
      break;
    case TScreenEventKind::Expose:
      InvalidateFormRect(e.Area);
      break;
    case TScreenEventKind::CloseRequest:
      // A close request from the frame is ignored unless the form offers Close.
      if (Actions().Close) Close();
      break;
    case TScreenEventKind::FocusIn:
    case TScreenEventKind::FocusOut:
      break;
  }
}

void TForm::SetIcon(const TBitmap& icon) {
  // The form owns its own copy of the Width * Height pixels, and an open window gets it at once.
  icon_ = std::make_unique<TBitmap>();
  icon_->SetSize(icon.Width(), icon.Height());
  std::copy(icon.Data(), icon.Data() + static_cast<size_t>(icon.Width()) * icon.Height(), icon_->Data());
  if (handle_) Application->Screen().SetIcon(handle_, *icon_);
}

// Width and Height are stored as outer sizes and pass through SetOuterSize. The BorderIcons
// default of 7 sets bits 0 to 2, which matches the system-menu, minimize and maximize default in
// the class.
TPropertyList TForm::FormProps() {
  TPropertyList list;
  list.Add(NameProp()).Add(TagProp()).Add(LeftProp()).Add(TopProp());
  list.Add(OrdProp<TForm>(
      "Width", TPropType::Integer, [](TForm& f) { return f.OuterWidth(); },
      [](TForm& f, int64_t v) { f.SetOuterSize(StoredCoordinate(v, "Width"), f.OuterHeight()); }));
  list.Add(OrdProp<TForm>(
      "Height", TPropType::Integer, [](TForm& f) { return f.OuterHeight(); },
      [](TForm& f, int64_t v) { f.SetOuterSize(f.OuterWidth(), StoredCoordinate(v, "Height")); }));
  TPropInfo icons = OrdProp<TForm>(
      "BorderIcons", TPropType::Set, [](TForm& f) { return f.BorderIcons; },
      [](TForm& f, int64_t v) { f.BorderIcons = static_cast<uint8_t>(v); }, 7);
  icons.EnumNames = {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};
  list.Add(icons);
  list.Add(EnumProp<TForm>(
      "BorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"},
      [](TForm& f) { return f.BorderStyle; },
      [](TForm& f, int64_t v) { f.BorderStyle = static_cast<TFormBorderStyle>(v); }, bsSizeable));
  list.Add(CaptionProp()).Add(ColorProp(clBtnFace)).Add(FontProps());
  list.Add(OrdProp<TForm>(
      "HelpContext", TPropType::Integer, [](TForm& f) { return f.HelpContext; },
      [](TForm& f, int64_t v) { f.HelpContext = static_cast<int>(v); }, 0));
  list.Add(OrdProp<TForm>(
      "KeyPreview", TPropType::Boolean, [](TForm& f) { return f.KeyPreview; },
      [](TForm& f, int64_t v) { f.KeyPreview = v != 0; }, 0));
  list.Add(EnumProp<TForm>(
      "Position", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter"},
      [](TForm& f) { return f.Position; }, [](TForm& f, int64_t v) { f.Position = static_cast<TPosition>(v); },
      poDesigned));
  list.Add(EventProp("OnActivate", &TForm::OnActivate));
  list.Add(EventProp("OnCreate", &TForm::OnCreate));
  list.Add(EventProp("OnDestroy", &TForm::OnDestroy));
  list.Add(OnKeyDownProp()).Add(OnKeyPressProp());
  list.Add(EventProp("OnShow", &TForm::OnShow));
  return list;
}

const TClassInfo& TForm::ClassInfo() const {
  // Built once, on the first call, and shared by every TForm.
  static const TClassInfo info{"TForm", [](TComponent* owner) -> TComponent* { return new TForm(owner); },
                               FormProps()};
  return info;
}
