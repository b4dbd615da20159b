/*
 * Holds the child controls standing on a control, gives windowed children their tab order, finds
 * the child under a point and composes a control and its children onto a bitmap. Keyboard input
 * enters through DispatchKeyDown, DispatchKeyUp and DispatchChar. Each first sends a CN_
 * notification through WndProc, where dialog keys and accelerators may go to the form. Only then
 * do the form's key preview and the control's own key events run. Focus is the form's
 * ActiveControl, reached through ParentForm.
 */
#include "platform/forms/WinControl.h"

#include <algorithm>

#include "platform/forms/Form.h"

// Only the shift, ctrl and alt bits are read; the repeat bit and the count in keyData do not
// affect the result.
TShiftState KeyDataToShiftState(intptr_t keyData) {
  TShiftState s = 0;
  if (keyData & kKeyDataShift) s |= ssShift;
  if (keyData & kKeyDataCtrl) s |= ssCtrl;
  if (keyData & kKeyDataAlt) s |= ssAlt;
  return s;
}

// Builds key data for a synthesized key message with a count of one. For example, Shift+Ctrl
// without repeat gives 1 | kKeyDataShift | kKeyDataCtrl.
static intptr_t ShiftStateToKeyData(TShiftState shift, bool repeat) {
  intptr_t d = 1;  // repeat count
  if (shift & ssShift) d |= kKeyDataShift;
  if (shift & ssCtrl) d |= kKeyDataCtrl;
  if (shift & ssAlt) d |= kKeyDataAlt;
  if (repeat) d |= kKeyDataRepeat;
  return d;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Children that this control owns go first, while it is still whole; others are only unlinked.
  while (ComponentCount() > 0) delete Component(ComponentCount() - 1);
  // Iterates a copy, so changes to controls_ while each child is unlinked cannot disturb the loop;
  // these children are not deleted.
  for (TControl* c : std::vector<TControl*>(controls_)) c->SetParent(nullptr);
}

void TWinControl::InsertControl(TControl* c) {
  // A windowed child without a place in the tab order joins its end.
  if (auto* w = dynamic_cast<TWinControl*>(c); w && w->tabOrder_ < 0) {
    // Example: windowed siblings with orders 0 and 2 give the newcomer 3, and with no windowed
    // siblings it gets 0. A child that already has an order keeps it, even if a sibling has the
    // same one.
    int last = -1;
    for (TControl* sibling : controls_)
      if (auto* s = dynamic_cast<TWinControl*>(sibling)) last = std::max(last, s->tabOrder_);
    w->tabOrder_ = last + 1;
  }
  // Appending means later children lie above earlier ones for ControlAtPos and are painted after
  // them in PaintTo.
  controls_.push_back(c);
}

void TWinControl::RemoveControl(TControl* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& visit) const {
  for (TControl* c : controls_) visit(c);
}

TControl* TWinControl::ControlAtPos(int x, int y) const {
  // Windowed children lie above the windowless ones; later children above earlier ones.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
      TControl* c = *it;
      // Pass 0 considers windowed children and pass 1 windowless ones. A hidden or disabled child
      // never matches, and its descendants are not searched.
      if (c->IsWindowed() != (pass == 0) || !c->Visible() || !c->Enabled()) continue;
      if (!c->BoundsRect().Contains(x, y)) continue;
      if (auto* w = dynamic_cast<TWinControl*>(c)) {
        // The point is moved into the child's coordinates before searching deeper; when no
        // grandchild matches, the windowed child itself is returned.
        if (TControl* inner = w->ControlAtPos(x - c->Left(), y - c->Top())) return inner;
      }
      return c;
    }
  }
  return nullptr;
}

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list;
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) list.push_back(w);
  // Negative orders sort after all others, and stable_sort keeps equal orders in insertion order.
  std::stable_sort(list.begin(), list.end(), [](TWinControl* a, TWinControl* b) {
    return (a->tabOrder_ < 0 ? INT32_MAX : a->tabOrder_) < (b->tabOrder_ < 0 ? INT32_MAX : b->tabOrder_);
  });
  return list;
}

// With a parent this is the position in the parent's TabList, not the stored value: stored orders
// 0 and 5 on two siblings read back as 0 and 1.
int TWinControl::TabOrder() const {
  if (!Parent()) return tabOrder_;
  auto list = Parent()->TabList();
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) { tabOrder_ = order; }

bool TWinControl::Focused() const {
  TForm* form = ParentForm();
  return form && form->ActiveControl() == this;
}

bool TWinControl::CanFocus() const {
  TForm* form = ParentForm();
  if (!form) return false;
  // Walks up through every parent, so a hidden or disabled ancestor also prevents focus; TabStop
  // is not consulted.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (TForm* form = ParentForm()) {
    // A form focusing itself clears its ActiveControl; without a form nothing happens.
    if (form == this)
      form->SetActiveControl(nullptr);
    else
      form->SetActiveControl(this);
  }
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) { OnKeyDown(this, key, shift); }
void TWinControl::KeyUp(uint16_t& key, TShiftState shift) { OnKeyUp(this, key, shift); }
void TWinControl::KeyPress(char& key) { OnKeyPress(this, key); }

void TWinControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
      CNKeyDown(m);
      break;
    case CN_CHAR: CNChar(m); break;
    case CM_ENTER: CMEnter(m); break;
    case CM_EXIT: CMExit(m); break;
    case WM_ERASEBKGND: WMEraseBkgnd(m); break;
    case WM_GETDLGCODE: m.Result = GetDlgCode(); break;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      // Offered to every child; none of the platform's controls takes it.
      for (TControl* c : std::vector<TControl*>(controls_)) {
        c->WndProc(m);
        if (m.Result) break;
      }
      break;
    default: TControl::WndProc(m); break;
  }
}

void TWinControl::CMEnabledChanged(TMessage& m) {
  // A control that became disabled gives up the input focus.
  if (!Enabled()) {
    // A form never clears its own focus this way, and the focus is cleared before the base handler
    // runs.
    if (TForm* form = ParentForm(); form && form != this && form->ActiveControl() == this)
      form->SetActiveControl(nullptr);
  }
  TControl::CMEnabledChanged(m);
}

void TWinControl::CMFontChanged(TMessage& m) {
  TControl::CMFontChanged(m);
  // Children are notified after the base handler, through a copy of the list.
  for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& m) {
  TControl::CMColorChanged(m);
  for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMEnter(TMessage&) { OnEnter(this); }
void TWinControl::CMExit(TMessage&) { OnExit(this); }

void TWinControl::CNKeyDown(TMessage& m) {
  // Result 1 means consumed. Every early return keeps it, and only the last line reports the key
  // as unhandled.
  m.Result = 1;
  uint16_t key = static_cast<uint16_t>(m.WParam);
  // Alt with a letter or digit offers the character to the form's controls as an accelerator.
  const bool letterOrDigit = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
  // Example: Alt+S arrives as CN_SYSKEYDOWN with key 'S' and goes to the form as CM_DIALOGCHAR,
  // where a nonzero answer consumes it. Plain letters skip this step.
  if (m.Msg == CN_SYSKEYDOWN && letterOrDigit) {
    if (TForm* form = ParentForm(); form && form->Perform(CM_DIALOGCHAR, key, m.LParam) != 0) return;
  }
  intptr_t mask = 0;
  switch (key) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
  }
  // The form gets the key only when the control wants neither the key itself nor its class in
  // GetDlgCode. VK_TAB with a GetDlgCode of 0 is offered as CM_DIALOGKEY, while DLGC_WANTTAB keeps
  // it in the control. Keys with mask 0 are never offered.
  if (mask != 0 && Perform(CM_WANTSPECIALKEY, key) == 0 && (Perform(WM_GETDLGCODE) & mask) == 0) {
    if (TForm* form = ParentForm(); form && form->Perform(CM_DIALOGKEY, key, m.LParam) != 0) return;
  }
  m.Result = 0;
}

void TWinControl::CNChar(TMessage& m) {
  m.Result = 1;
  // Characters go to the form only when the control lacks DLGC_WANTCHARS and is not the form
  // itself.
  if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) {
    if (TForm* form = ParentForm(); form && form != this && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0)
      return;
  }
  m.Result = 0;
}

bool TWinControl::DoKeyDown(uint16_t& key, intptr_t keyData) {
  TForm* form = ParentForm();
  // With KeyPreview the form sees the key first, and a true result stops here; a form does not
  // preview its own keys.
  if (form && form != this && form->KeyPreview && form->DoKeyDown(key, keyData)) return true;
  if (!(ControlStyle & csNoStdEvents)) {
    KeyDown(key, KeyDataToShiftState(keyData));
    // A handler consumes the key by zeroing it. With csNoStdEvents the control's events are
    // skipped and the key stays unhandled.
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyPress(char& key) {
  TForm* form = ParentForm();
  if (form && form != this && form->KeyPreview && form->DoKeyPress(key)) return true;
  if (!(ControlStyle & csNoStdEvents)) {
    KeyPress(key);
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DispatchKeyDown(uint16_t key, TShiftState shift, bool repeat) {
  intptr_t keyData = ShiftStateToKeyData(shift, repeat);
  bool alt = shift & ssAlt;
  // Alt selects CN_SYSKEYDOWN, which lets CNKeyDown try accelerators.
  TMessage cn{static_cast<uint32_t>(alt ? CN_SYSKEYDOWN : CN_KEYDOWN), key, keyData, 0};
  WndProc(cn);
  // A nonzero Result means the form took the key in CNKeyDown, so no key events or default
  // handling run.
  if (cn.Result != 0) return false;
  uint16_t k = key;
  if (!DoKeyDown(k, keyData)) {
    // DefaultKeyDown receives the key as the handlers left it, and only when none consumed it.
    if (TForm* form = ParentForm()) form->DefaultKeyDown(k, shift);
  }
  return true;
}

void TWinControl::DispatchKeyUp(uint16_t key, TShiftState shift) {
  uint16_t k = key;
  TForm* form = ParentForm();
  if (form && form != this && form->KeyPreview) {
    form->KeyUp(k, shift);
    // The form's KeyUp consumes the key by zeroing it; key-up has no CN_ notification and no
    // default handling.
    if (k == 0) return;
  }
  if (!(ControlStyle & csNoStdEvents)) KeyUp(k, shift);
}

void TWinControl::DispatchChar(char ch) {
  // The cast through unsigned char keeps bytes from 0x80 up positive in WParam instead of
  // sign-extending them.
  TMessage cn{CN_CHAR, static_cast<unsigned char>(ch), 0, 0};
  WndProc(cn);
  if (cn.Result != 0) return;
  char c = ch;
  // The result is ignored, so a consumed character and an unhandled one end alike.
  DoKeyPress(c);
}

namespace {
// Carries the surface, the control's origin and the area to erase from PaintTo to WMEraseBkgnd
// through LParam. It lives on PaintTo's stack only for the duration of the Perform call.
struct TEraseContext {
  TBitmap* surface;
  TPoint origin;
  TRect clip;
};
}  // namespace

void TWinControl::WMEraseBkgnd(TMessage& m) {
  // Without a context nothing is painted, yet Result is still 1.
  auto* ctx = reinterpret_cast<TEraseContext*>(m.LParam);
  if (ctx) {
    TCanvas canvas;
    canvas.Bind(ctx->surface, ctx->origin, ctx->clip);
    canvas.Brush.SetColor(Color());
    // The rectangle is in control coordinates; the canvas origin places it and the clip limits it
    // to the area being painted.
    canvas.FillRect({0, 0, Width(), Height()});
  }
  m.Result = 1;
}

void TWinControl::PaintWindow(TBitmap&, TPoint, const TRect&) {}

void TWinControl::PaintTo(TBitmap& surface, TPoint origin, const TRect& clip) {
  // area is the part of clip this control covers on the surface, and every later step, children
  // included, stays inside it.
  TRect area = IntersectRect(clip, {origin.X, origin.Y, origin.X + Width(), origin.Y + Height()});
  if (area.IsEmpty()) return;
  // csOpaque controls skip the fill, so the surface keeps whatever PaintWindow does not draw over.
  if (!(ControlStyle & csOpaque)) {
    TEraseContext ctx{&surface, origin, area};
    Perform(WM_ERASEBKGND, 0, reinterpret_cast<intptr_t>(&ctx));
  }
  PaintWindow(surface, origin, area);
  // Windowless children are drawn first, each with a canvas whose origin is the child and whose
  // clip is its overlap with area. Windowed children follow and end on top, the layering
  // ControlAtPos searches.
  for (TControl* c : controls_) {
    if (c->IsWindowed() || !c->Visible()) continue;
    TPoint at{origin.X + c->Left(), origin.Y + c->Top()};
    TRect r = IntersectRect(area, {at.X, at.Y, at.X + c->Width(), at.Y + c->Height()});
    if (r.IsEmpty()) continue;
    TCanvas canvas;
    canvas.Bind(&surface, at, r);
    c->PaintControl(canvas);
  }
  for (TControl* c : controls_) {
    if (!c->IsWindowed() || !c->Visible()) continue;
    // The child's surface position is the parent origin plus its Left and Top, and the parent's
    // area becomes its clip.
    static_cast<TWinControl*>(c)->PaintTo(surface, {origin.X + c->Left(), origin.Y + c->Top()}, area);
  }
}

TPropInfo TWinControl::TabOrderProp() {
  // Reading gives the position from TabOrder while writing stores the raw value, so a written
  // order may read back differently.
  TPropInfo p = OrdProp<TWinControl>(
      "TabOrder", TPropType::Integer, [](TWinControl& c) { return c.TabOrder(); },
      [](TWinControl& c, int64_t v) { c.SetTabOrder(static_cast<int>(v)); });
  return p;
}

TPropInfo TWinControl::TabStopProp(std::optional<int64_t> def) {
  // Any nonzero value sets TabStop; def is handed on as the property's default.
  return OrdProp<TWinControl>(
      "TabStop", TPropType::Boolean, [](TWinControl& c) { return c.TabStop(); },
      [](TWinControl& c, int64_t v) { c.SetTabStop(v != 0); }, def);
}

TPropInfo TWinControl::OnEnterProp() { return EventProp("OnEnter", &TWinControl::OnEnter); }
TPropInfo TWinControl::OnExitProp() { return EventProp("OnExit", &TWinControl::OnExit); }
TPropInfo TWinControl::OnKeyDownProp() { return EventProp("OnKeyDown", &TWinControl::OnKeyDown); }
TPropInfo TWinControl::OnKeyPressProp() { return EventProp("OnKeyPress", &TWinControl::OnKeyPress); }
TPropInfo TWinControl::OnKeyUpProp() { return EventProp("OnKeyUp", &TWinControl::OnKeyUp); }

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}
TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintWindow(TBitmap& surface, TPoint origin, const TRect& clip) {
  // The canvas is rebound on every paint to this pass's surface, origin and clip. Font and brush
  // colour are reset from the control before Paint.
  canvas_.Bind(&surface, origin, clip);
  canvas_.Font = Font();
  canvas_.Brush.SetColor(Color());
  Paint();
}
