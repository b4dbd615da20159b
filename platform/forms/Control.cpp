/*
 * Keeps each control's position, size, caption, font, colour and its enabled and visible state,
 * and turns every change into a numbered message that Perform passes to WndProc, whose handlers
 * repaint through Invalidate. Invalidate adds up parent offsets to find the control's area on its
 * form and hands that area to the form. Inherited font and colour are copied from the parent when
 * the parent is set or the Parent flag is switched on. A left press captures the mouse and marks
 * the control clicked, and the release clicks only inside the control. The property builders
 * describe the fields that form descriptions read and write.
 */
#include "platform/forms/Control.h"

#include <stdexcept>

#include "platform/forms/Form.h"
#include "platform/forms/WinControl.h"

// By default a left press captures the mouse and can end in a click, and a double press reaches
// DblClick.
TControl::TControl(TComponent* owner) : TComponent(owner) {
  ControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
}

TControl::~TControl() {
  // The form is looked up first, while parent_ still leads to it; ParentForm finds it only by
  // walking up the parents.
  if (TForm* form = ParentForm()) form->ForgetControl(this);
  if (parent_) {
    // Invalidate needs parent_, so it runs before the removal and the area the control covered
    // gets repainted.
    Invalidate();
    parent_->RemoveControl(this);
  }
}

void TControl::SetParent(TWinControl* parent) {
  if (parent_ == parent) return;
  if (parent_) {
    // The old area is invalidated while the control still stands on the old parent; after the
    // switch, Invalidate would reach only the new form.
    Invalidate();
    parent_->RemoveControl(this);
  }
  parent_ = parent;
  if (parent_) {
    parent_->InsertControl(this);
    // parent_ must already be set, because the CMParent handlers return early without a parent and
    // copy from parent_.
    if (parentFont_) Perform(CM_PARENTFONTCHANGED);
    if (parentColor_) Perform(CM_PARENTCOLORCHANGED);
    Invalidate();
  }
}

void TControl::SetParentComponent(TComponent* parent) { SetParent(dynamic_cast<TWinControl*>(parent)); }

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  // Both the old and the new rectangle are invalidated. For example, a move from left 0 to left 20
  // with width 10 repaints both 0..10 and 20..30.
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
}

void TControl::SetCaption(const std::string& text) {
  if (text == caption_) return;
  caption_ = text;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetFont(const TFont& font) {
  // Inheritance is turned off even when the font is unchanged, so any explicit SetFont stops the
  // control from following its parent.
  parentFont_ = false;
  if (font == font_) return;
  font_ = font;
  Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool v) {
  if (parentFont_ == v) return;
  parentFont_ = v;
  // Switching inheritance on copies the parent's font at once; switching it off keeps the current
  // font as the control's own.
  if (v && parent_) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetColor(TColor c) {
  parentColor_ = false;
  if (c == color_) return;
  color_ = c;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
  if (parentColor_ == v) return;
  parentColor_ = v;
  if (v && parent_) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  if (!v) {
    // A press on a control that becomes disabled ends here: the mouse is let go, and its release
    // clicks nothing.
    SetMouseCapture(false);
    ControlState &= ~static_cast<TControlState>(csClicked);
  }
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetVisible(bool v) {
  if (visible_ == v) return;
  // Invalidate does nothing once Showing is false, so the area is invalidated before the flag
  // changes; on showing, CMVisibleChanged invalidates after the flag is set.
  if (!v) Invalidate();
  visible_ = v;
  Perform(CM_VISIBLECHANGED);
}

// One hidden ancestor is enough to hide the control. A control without a parent depends only on
// its own flag.
bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

// This returns the nearest form, counting the control itself, so a form returns itself.
TForm* TControl::ParentForm() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (auto* f = dynamic_cast<const TForm*>(c)) return const_cast<TForm*>(f);
  return nullptr;
}

// Offsets are added for the control and each parent below the form; the form's own position is
// left out. For example, a button at (5,7) in a panel at (10,20) on a form gives
// {15,27,15+width,27+height}.
TRect TControl::FormRect() const {
  int x = 0, y = 0;
  const TControl* c = this;
  for (; c && !dynamic_cast<const TForm*>(c); c = c->parent_) {
    x += c->left_;
    y += c->top_;
  }
  return {x, y, x + width_, y + height_};
}

void TControl::Invalidate() {
  if (!parent_ || !Showing()) return;
  if (TForm* form = ParentForm()) form->InvalidateFormRect(FormRect());
}

// Result starts at 0, so a message that no handler answers returns 0.
intptr_t TControl::Perform(uint32_t msg, intptr_t wParam, intptr_t lParam) {
  TMessage m{msg, wParam, lParam, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_TEXTCHANGED: CMTextChanged(m); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(m); break;
    case CM_FONTCHANGED: CMFontChanged(m); break;
    case CM_COLORCHANGED: CMColorChanged(m); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(m); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(m); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(m); break;
    default: DefaultHandler(m); break;
  }
}

void TControl::CMTextChanged(TMessage&) { Invalidate(); }
void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMVisibleChanged(TMessage&) { Invalidate(); }

// Comparing before copying means an unchanged parent font sends no CM_FONTCHANGED and causes no
// repaint.
void TControl::CMParentFontChanged(TMessage&) {
  if (!parentFont_ || !parent_) return;
  if (!(font_ == parent_->Font())) {
    font_ = parent_->Font();
    Perform(CM_FONTCHANGED);
  }
}

void TControl::CMParentColorChanged(TMessage&) {
  if (!parentColor_ || !parent_) return;
  if (color_ != parent_->Color()) {
    color_ = parent_->Color();
    Perform(CM_COLORCHANGED);
  }
}

// A release clears the capture only when this control holds it, so it never takes the capture from
// another control.
void TControl::SetMouseCapture(bool capture) {
  TForm* form = ParentForm();
  if (!form) return;
  if (capture)
    form->SetCaptureControl(this);
  else if (form->CaptureControl() == this)
    form->SetCaptureControl(nullptr);
}

void TControl::HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y, bool dblClick) {
  // Other buttons get neither capture nor a click mark, only the MouseDown hook.
  if (button != mbLeft) {
    MouseDown(button, shift, x, y);
    return;
  }
  // A double press sets no csClicked mark, so its release does not click again after DblClick.
  if (dblClick && (ControlStyle & csDoubleClicks)) {
    if (ControlStyle & csCaptureMouse) SetMouseCapture(true);
    if (ControlStyle & csClickEvents) DblClick();
    MouseDown(mbLeft, shift | ssDouble, x, y);
    return;
  }
  if (ControlStyle & csCaptureMouse) SetMouseCapture(true);
  if (ControlStyle & csClickEvents) ControlState |= csClicked;
  MouseDown(mbLeft, shift, x, y);
}

void TControl::HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    if (ControlStyle & csCaptureMouse) SetMouseCapture(false);
    if (ControlState & csClicked) {
      ControlState &= ~static_cast<TControlState>(csClicked);
      // ClientRect is in control coordinates. For example, on a 75x25 control a release at (80,10)
      // clicks nothing, and neither does a release after the control was disabled.
      if (enabled_ && ClientRect().Contains(x, y)) Click();
    }
  }
  MouseUp(button, shift, x, y);
}

void TControl::HandleMouseMove(TShiftState shift, int x, int y) { MouseMove(shift, x, y); }

void TControl::HandleMouseWheel(TShiftState shift, int delta, int x, int y) {
  // Each step adds the control's left and top, so the point reaches the parent in the parent's
  // coordinates. A disabled control is skipped, but the turn still passes on to its parent.
  for (TControl* c = this; c; c = c->parent_) {
    if (c->Enabled() && c->MouseWheel(shift, delta, x, y)) return;
    x += c->left_;
    y += c->top_;
  }
}

void TControl::Click() { OnClick(this); }
void TControl::DblClick() { OnDblClick(this); }
void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) { OnMouseDown(this, b, s, x, y); }
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) { OnMouseUp(this, b, s, x, y); }
void TControl::MouseMove(TShiftState s, int x, int y) { OnMouseMove(this, s, x, y); }
bool TControl::MouseWheel(TShiftState, int, int, int) { return false; }

void TControl::PaintControl(TCanvas&) {}

// --- published properties ---

int StoredCoordinate(int64_t value, const char* property) {
  // For example, 40000 for "Left" throws "Left must lie in -32768..32767", while -32768 and 32767
  // are accepted.
  if (value < -32768 || value > 32767)
    throw std::out_of_range(std::string(property) + " must lie in -32768..32767");
  return static_cast<int>(value);
}

TPropInfo TControl::LeftProp() {
  return OrdProp<TControl>(
      "Left", TPropType::Integer, [](TControl& c) { return c.Left(); },
      [](TControl& c, int64_t v) { c.SetLeft(StoredCoordinate(v, "Left")); });
}
TPropInfo TControl::TopProp() {
  return OrdProp<TControl>(
      "Top", TPropType::Integer, [](TControl& c) { return c.Top(); },
      [](TControl& c, int64_t v) { c.SetTop(StoredCoordinate(v, "Top")); });
}
TPropInfo TControl::WidthProp() {
  return OrdProp<TControl>(
      "Width", TPropType::Integer, [](TControl& c) { return c.Width(); },
      [](TControl& c, int64_t v) { c.SetWidth(StoredCoordinate(v, "Width")); });
}
TPropInfo TControl::HeightProp() {
  return OrdProp<TControl>(
      "Height", TPropType::Integer, [](TControl& c) { return c.Height(); },
      [](TControl& c, int64_t v) { c.SetHeight(StoredCoordinate(v, "Height")); });
}
TPropInfo TControl::CaptionProp() {
  return StrProp<TControl>(
      "Caption", [](TControl& c) { return c.Caption(); },
      [](TControl& c, const std::string& v) { c.SetCaption(v); });
}
// The colour is stored only when it is the control's own; def is the default the description may
// leave out.
TPropInfo TControl::ColorProp(std::optional<int64_t> def) {
  TPropInfo p = OrdProp<TControl>(
      "Color", TPropType::Color, [](TControl& c) { return c.Color(); },
      [](TControl& c, int64_t v) { c.SetColor(static_cast<TColor>(v)); }, def);
  p.Idents = &ColorIdents();
  p.Stored = [](TComponent& c) { return !static_cast<TControl&>(c).ParentColor(); };
  return p;
}
TPropInfo TControl::EnabledProp() {
  // The trailing 1 is the default, true.
  return OrdProp<TControl>(
      "Enabled", TPropType::Boolean, [](TControl& c) { return c.Enabled(); },
      [](TControl& c, int64_t v) { c.SetEnabled(v != 0); }, 1);
}
TPropInfo TControl::VisibleProp() {
  return OrdProp<TControl>(
      "Visible", TPropType::Boolean, [](TControl& c) { return c.Visible(); },
      [](TControl& c, int64_t v) { c.SetVisible(v != 0); }, 1);
}
TPropInfo TControl::ParentFontProp() {
  return OrdProp<TControl>(
      "ParentFont", TPropType::Boolean, [](TControl& c) { return c.ParentFont(); },
      [](TControl& c, int64_t v) { c.SetParentFont(v != 0); }, 1);
}
TPropInfo TControl::ParentColorProp() {
  return OrdProp<TControl>(
      "ParentColor", TPropType::Boolean, [](TControl& c) { return c.ParentColor(); },
      [](TControl& c, int64_t v) { c.SetParentColor(v != 0); }, 1);
}

// Every Font.* entry is stored only when ParentFont is off. Each setter copies the current font,
// changes one field and calls SetFont, so loading any of these entries also turns ParentFont off.
TPropertyList TControl::FontProps() {
  auto stored = [](TComponent& c) { return !static_cast<TControl&>(c).ParentFont(); };
  auto fontProp = [&](TPropInfo p) {
    p.Stored = stored;
    return p;
  };
  auto edit = [](TControl& c, auto change) {
    TFont f = c.Font();
    change(f);
    c.SetFont(f);
  };
  TPropertyList list;
  TPropInfo charset = OrdProp<TControl>(
      "Font.Charset", TPropType::Integer, [](TControl& c) { return c.Font().Charset; },
      [edit](TControl& c, int64_t v) { edit(c, [v](TFont& f) { f.Charset = static_cast<uint8_t>(v); }); });
  charset.Idents = &CharsetIdents();
  list.Add(fontProp(charset));
  TPropInfo color = OrdProp<TControl>(
      "Font.Color", TPropType::Color, [](TControl& c) { return c.Font().Color; },
      [edit](TControl& c, int64_t v) { edit(c, [v](TFont& f) { f.Color = static_cast<TColor>(v); }); });
  color.Idents = &ColorIdents();
  list.Add(fontProp(color));
  list.Add(fontProp(OrdProp<TControl>(
      "Font.Height", TPropType::Integer, [](TControl& c) { return c.Font().Height; },
      [edit](TControl& c, int64_t v) { edit(c, [v](TFont& f) { f.Height = static_cast<int>(v); }); })));
  list.Add(fontProp(StrProp<TControl>(
      "Font.Name", [](TControl& c) { return c.Font().Name; },
      [edit](TControl& c, const std::string& v) { edit(c, [&v](TFont& f) { f.Name = v; }); })));
  TPropInfo style = OrdProp<TControl>(
      "Font.Style", TPropType::Set, [](TControl& c) { return c.Font().Style.bits; },
      [edit](TControl& c, int64_t v) { edit(c, [v](TFont& f) { f.Style.bits = static_cast<uint8_t>(v); }); });
  style.EnumNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
  list.Add(fontProp(style));
  return list;
}

TPropInfo TControl::OnClickProp() { return EventProp("OnClick", &TControl::OnClick); }
TPropInfo TControl::OnDblClickProp() { return EventProp("OnDblClick", &TControl::OnDblClick); }
TPropInfo TControl::OnMouseDownProp() { return EventProp("OnMouseDown", &TControl::OnMouseDown); }
TPropInfo TControl::OnMouseMoveProp() { return EventProp("OnMouseMove", &TControl::OnMouseMove); }
TPropInfo TControl::OnMouseUpProp() { return EventProp("OnMouseUp", &TControl::OnMouseUp); }

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}
TGraphicControl::~TGraphicControl() = default;

// The control's own canvas is bound to the caller's target, origin and clip and given the
// control's font, so Paint draws through Canvas() in control coordinates.
void TGraphicControl::PaintControl(TCanvas& canvas) {
  canvas_.Bind(canvas.Target(), canvas.Origin(), canvas.ClipRect());
  canvas_.Font = Font();
  Paint();
}
