/*
 * Runs a push button whose look is recomposed into its own bitmap on each paint and then copied to
 * the screen in one blit. Mouse presses and focus changes only flip buttonUp_ or hasFocus_ and
 * invalidate. Paint reads those flags, turns a copy of the stored look into the down or disabled
 * look, and adds a dotted focus rectangle. StaticClassInfo describes the published properties and
 * their defaults for form storage.
 */
#include "controls/ButtonGX.h"

#include "platform/forms/StoredProperties.h"

TButtonGX::TButtonGX(TComponent* owner) : TCustomControl(owner), TGXProperties<TButtonGX>(kDefaults) {
  SetHeight(29);
  SetWidth(77);
  paintBitmap_ = std::make_unique<TBitmap>();
  paintBitmap_->Canvas()->Pen.Style = psSolid;
  paintBitmap_->Canvas()->Pen.Mode = pmCopy;
  buttonUp_ = true;
  ControlStyle |= csOpaque;
  SetTabStop(true);
}

TButtonGX::~TButtonGX() { paintBitmap_.reset(); }

void TButtonGX::Paint() {
  TCustomControl::Paint();
  TBitmap& bmp = *paintBitmap_;
  TCanvas& c = *bmp.Canvas();
  TGXPaint p = PaintAsSet();
  // Only the copy p changes, so the stored colours stay as set; with the default SwapColors the
  // pressed gradient runs from EndColor to BeginColor.
  if (!buttonUp_) {
    // Down: the bevel turns over, the caption moves one pixel, the colours swap if asked.
    if (swapColors_) std::swap(p.Start, p.End);
    std::swap(p.BevelTop, p.BevelBottom);
    p.Offset = 1;
  }
  if (!Enabled()) p.Style = tsNormal;  // a disabled button always shows a flat caption
  Compose(bmp, p);
  if (hasFocus_ && enableFocus_) {
    c.Pen.Style = psDot;
    c.Pen.Color = focusColor_;
    c.Brush.SetStyle(bsClear);
    if (Width() > 5 && Height() > 5) {
      int b = bevelWidth_;
      // The dotted outline lies two pixels inside the bevel: at 77 by 29 with bevel width 1 it
      // spans (3,3) to (74,26).
      c.Rectangle(b + 2, b + 2, Width() - b - 2, Height() - b - 2);
    }
    // The bitmap's canvas keeps its pen between paints, so the solid pen is put back for the next
    // bevel.
    c.Pen.Style = psSolid;
  }
  // The control's own canvas is written only here, once the whole picture is ready.
  Canvas().BitBlt(0, 0, Width(), Height(), c, 0, 0);
}

void TButtonGX::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  // Only the left button presses the button and takes focus.
  if (button != mbLeft) return;
  buttonUp_ = false;
  SetFocus();
  Invalidate();
}

void TButtonGX::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  // Any left release raises the button, wherever the pointer is.
  if (button == mbLeft) {
    buttonUp_ = true;
    Invalidate();
  }
}

void TButtonGX::CNKeyDownGX(TMessage& m) {
  TCustomControl::WndProc(m);  // the platform's own handling sets the result
  if (ControlStyle & csNoStdEvents) return;
  TShiftState shift = KeyDataToShiftState(m.LParam);
  uint16_t key = static_cast<uint16_t>(m.WParam);
  KeyDown(key, shift);
  // Enter and Space click at once, without drawing the button down; a key that KeyDown leaves at
  // zero does not click.
  if (key != 0 && (key == VK_RETURN || key == VK_SPACE) && OnClick) OnClick.Fn(this);
}

void TButtonGX::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CN_KEYDOWN: CNKeyDownGX(m); return;
    case CM_ENTER:
      TCustomControl::WndProc(m);
      // Paint draws the focus rectangle from this flag, not from the platform's focus state.
      hasFocus_ = true;
      Invalidate();
      return;
    case CM_EXIT:
      TCustomControl::WndProc(m);
      hasFocus_ = false;
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      // A press that the disabling ended leaves the button up.
      if (!Enabled()) buttonUp_ = true;
      TCustomControl::WndProc(m);
      Invalidate();
      return;
    case CM_TEXTCHANGED:
      TCustomControl::WndProc(m);
      Invalidate();
      return;
    case WM_ERASEBKGND:
      m.Result = 0;  // the paint covers every pixel; nothing is erased
      return;
    default: TCustomControl::WndProc(m);
  }
}

const TClassInfo& TButtonGX::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TButtonGX::StaticClassInfo() {
  using P = TGXPropInfo<TButtonGX>;
  // Wraps a plain bool member as a boolean property with default false.
  auto boolField = [](const char* name, bool TButtonGX::*field) {
    return OrdProp<TButtonGX>(
        name, TPropType::Boolean, [field](TButtonGX& b) { return b.*field; },
        [field](TButtonGX& b, int64_t v) { b.*field = v != 0; }, 0);
  };
  TPropInfo modalResult = OrdProp<TButtonGX>(
      "ModalResult", TPropType::Integer, [](TButtonGX& b) { return b.ModalResult; },
      [](TButtonGX& b, int64_t v) { b.ModalResult = static_cast<int32_t>(v); }, 0);
  modalResult.Idents = &ModalResultIdents();
  // Built on the first call only; every later call returns the same table, and the order of the
  // Add calls is the published order.
  static const TClassInfo info{
      "TButtonGX", [](TComponent* owner) -> TComponent* { return new TButtonGX(owner); },
      TPropertyList{}
          .Add(TComponent::NameProp())
          .Add(TComponent::TagProp())
          .Add(LeftProp())
          .Add(TopProp())
          .Add(WidthProp())
          .Add(HeightProp())
          .Add(StoredProps::Cursor())
          .Add(StoredProps::Hint())
          .Add(StoredProps::HelpContext())
          .Add(P::Steps(kDefaults))
          .Add(P::BevelWidth(kDefaults))
          .Add(P::Color("FocusColor", &TButtonGX::FocusColor, &TButtonGX::SetFocusColor, kDefaultFocusColor))
          .Add(P::Bool("EnableFocus", &TButtonGX::EnableFocus, &TButtonGX::SetEnableFocus, kDefaultEnableFocus))
          .Add(P::Colors(kDefaults))
          .Add(P::Bool("SwapColors", &TButtonGX::SwapColors, &TButtonGX::SetSwapColors, kDefaultSwapColors))
          .Add(P::Styles(kDefaults))
          .Add(boolField("Cancel", &TButtonGX::Cancel))
          .Add(CaptionProp())
          .Add(boolField("Default", &TButtonGX::Default))
          .Add(StoredProps::DragCursor())
          .Add(StoredProps::DragMode())
          .Add(EnabledProp())
          .Add(FontProps())
          .Add(modalResult)
          .Add(ParentFontProp())
          .Add(StoredProps::ParentShowHint())
          .Add(StoredProps::PopupMenu())
          .Add(StoredProps::ShowHint())
          .Add(TabOrderProp())
          .Add(TabStopProp(0))
          .Add(VisibleProp())
          .Add(OnClickProp())
          .Add(StoredProps::OnDragDrop())
          .Add(StoredProps::OnDragOver())
          .Add(StoredProps::OnEndDrag())
          .Add(OnEnterProp())
          .Add(OnExitProp())
          .Add(OnKeyDownProp())
          .Add(OnKeyPressProp())
          .Add(OnKeyUpProp())
          .Add(OnMouseDownProp())
          .Add(OnMouseMoveProp())
          .Add(OnMouseUpProp())
          .Add(StoredProps::OnStartDrag())};
  return info;
}
