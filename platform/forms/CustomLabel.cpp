/*
 * Implements a windowless label that paints its caption aligned inside its bounds. With AutoSize
 * on, AdjustBounds resizes the label to the measured caption whenever the text, the font or
 * AutoSize changes. WndProc catches CM_DIALOGCHAR before the base dispatch and moves focus to
 * FocusControl when the key matches the caption's accelerator. Notification clears FocusControl
 * when that control is removed.
 */
#include "platform/forms/CustomLabel.h"

#include <cctype>

#include "platform/forms/WinControl.h"

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle |= csOpaque;
  SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment a) {
  if (alignment_ == a) return;
  alignment_ = a;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool v) {
  if (autoSize_ == v) return;
  autoSize_ = v;
  AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout v) {
  if (layout_ == v) return;
  layout_ = v;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  // A transparent label leaves the background to its parent, so it is no longer marked opaque.
  if (v)
    ControlStyle &= ~static_cast<TControlStyle>(csOpaque);
  else
    ControlStyle |= csOpaque;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
  if (showAccelChar_ == v) return;
  showAccelChar_ = v;
  Invalidate();
}

void TCustomLabel::WndProc(TMessage& m) {
  if (m.Msg == CM_DIALOGCHAR) {
    CMDialogChar(m);
    return;
  }
  TGraphicControl::WndProc(m);
}

// '&&' stands for a literal ampersand and is skipped. For example, "Save && &Quit" returns 'Q',
// while a caption ending in '&' or without one returns 0.
char AccelChar(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

void TCustomLabel::CMDialogChar(TMessage& m) {
  if (!focusControl_ || !Enabled() || !showAccelChar_) return;
  const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(m.WParam)));
  // Both sides are upper-cased, so 'q' matches "&Quit". Rejecting key 0 keeps a caption with no
  // accelerator (AccelChar 0) from ever matching. Result 1 reports the key as handled.
  if (key == 0 || key != AccelChar(Caption()) || !focusControl_->CanFocus()) return;
  focusControl_->SetFocus();
  m.Result = 1;
}

void TCustomLabel::CMTextChanged(TMessage&) {
  // The old area is invalidated first; if AdjustBounds then changes the size, SetBounds
  // invalidates the old and the new rectangle itself.
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& m) {
  TGraphicControl::CMFontChanged(m);
  AdjustBounds();
}

void TCustomLabel::AdjustBounds() {
  if (!autoSize_) return;
  // Text is measured with a 1x1 scratch bitmap's canvas in the label's font. An empty caption gets
  // width 0 but the height of "W", so an empty auto-sized label keeps one line of height.
  TBitmap scratch;
  scratch.SetSize(1, 1);
  TCanvas& c = *scratch.Canvas();
  c.Font = Font();
  int w = Caption().empty() ? 0 : c.TextWidth(Caption());
  int h = c.TextHeight(Caption().empty() ? std::string("W") : Caption());
  SetBounds(Left(), Top(), w, h);
}

void TCustomLabel::Paint() {
  TCanvas& c = Canvas();
  if (!transparent_) {
    c.Brush.SetColor(Color());
    c.FillRect(ClientRect());
  }
  c.Brush.SetStyle(bsClear);
  c.Font = Font();
  // A disabled label draws its text in the grey text colour whatever its font colour.
  if (!Enabled()) c.Font.Color = clGrayText;
  int tw = c.TextWidth(Caption());
  int th = c.TextHeight(Caption());
  // For example, a 65-pixel-wide label with 40-pixel text starts the text at 0 when
  // left-justified, 25 when right-justified and 12 when centred.
  int x = alignment_ == taLeftJustify ? 0 : alignment_ == taRightJustify ? Width() - tw : (Width() - tw) / 2;
  int y = layout_ == tlTop ? 0 : layout_ == tlBottom ? Height() - th : (Height() - th) / 2;
  c.TextOut(x, y, Caption());
  // The brush is restored to solid because the canvas outlives this paint.
  c.Brush.SetStyle(bsSolid);
}

TPropInfo TCustomLabel::AlignmentProp() {
  return EnumProp<TCustomLabel>(
      "Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, [](TCustomLabel& l) { return l.Alignment(); },
      [](TCustomLabel& l, int64_t v) { l.SetAlignment(static_cast<TAlignment>(v)); }, taLeftJustify);
}
TPropInfo TCustomLabel::AutoSizeProp() {
  return OrdProp<TCustomLabel>(
      "AutoSize", TPropType::Boolean, [](TCustomLabel& l) { return l.AutoSize(); },
      [](TCustomLabel& l, int64_t v) { l.SetAutoSize(v != 0); }, 1);
}
TPropInfo TCustomLabel::LayoutProp() {
  return EnumProp<TCustomLabel>(
      "Layout", {"tlTop", "tlCenter", "tlBottom"}, [](TCustomLabel& l) { return l.Layout(); },
      [](TCustomLabel& l, int64_t v) { l.SetLayout(static_cast<TTextLayout>(v)); }, tlTop);
}
TPropInfo TCustomLabel::WordWrapProp() {
  return OrdProp<TCustomLabel>(
      "WordWrap", TPropType::Boolean, [](TCustomLabel& l) { return l.WordWrap(); },
      [](TCustomLabel& l, int64_t v) { l.SetWordWrap(v != 0); }, 0);
}
TPropInfo TCustomLabel::TransparentProp() {
  return OrdProp<TCustomLabel>(
      "Transparent", TPropType::Boolean, [](TCustomLabel& l) { return l.Transparent(); },
      [](TCustomLabel& l, int64_t v) { l.SetTransparent(v != 0); }, 0);
}
TPropInfo TCustomLabel::ShowAccelCharProp() {
  return OrdProp<TCustomLabel>(
      "ShowAccelChar", TPropType::Boolean, [](TCustomLabel& l) { return l.ShowAccelChar(); },
      [](TCustomLabel& l, int64_t v) { l.SetShowAccelChar(v != 0); }, 1);
}
TPropInfo TCustomLabel::FocusControlProp() {
  TPropInfo p;
  p.Name = "FocusControl";
  p.Type = TPropType::Component;
  p.Get = [](TComponent& c) {
    auto* f = static_cast<TCustomLabel&>(c).FocusControl();
    return TValue{0, f ? f->Name() : std::string()};
  };
  p.Set = [](TComponent& c, const TValue& v) {
    auto& label = static_cast<TCustomLabel&>(c);
    // An empty name clears the link. Any other name must belong to a windowed control under the
    // same root, or loading throws.
    if (v.Str.empty()) {
      label.SetFocusControl(nullptr);
      return;
    }
    TComponent* target = c.Root()->FindComponent(v.Str);
    auto* w = dynamic_cast<TWinControl*>(target);
    if (!w) throw std::runtime_error("no windowed control named " + v.Str);
    label.SetFocusControl(w);
  };
  return p;
}

void TCustomLabel::SetFocusControl(TWinControl* c) {
  focusControl_ = c;
  // The label registers for a free notification, so Notification clears focusControl_ before that
  // control goes away.
  if (c) FreeNotification(c);
}

void TCustomLabel::Notification(TComponent* removed) {
  TGraphicControl::Notification(removed);
  if (removed == focusControl_) focusControl_ = nullptr;
}
