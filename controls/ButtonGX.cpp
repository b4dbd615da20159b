#include "controls/ButtonGX.h"

#include "platform/forms/StoredProperties.h"

TButtonGX::TButtonGX(TComponent* owner) : TCustomControl(owner) {
  btnHiliteClr_ = 0x00FFFFFF;
  btnShadowClr_ = 0;
  txtHiliteClr_ = 0;
  txtShadowClr_ = 0x00FFFFFF;
  beginColor_ = 0x00C0C0C0;
  endColor_ = 0;
  SetHeight(29);
  SetWidth(77);
  paintBitmap_ = std::make_unique<TBitmap>();
  paintBitmap_->Canvas()->Pen.Style = psSolid;
  paintBitmap_->Canvas()->Pen.Mode = pmCopy;
  buttonUp_ = true;
  ControlStyle |= csOpaque;
  swapColors_ = true;
  textStyle_ = tsRaised;
  textShadeType_ = stLight;
  gradientStyle_ = gsVertical;
  SetTabStop(true);
  hasFocus_ = false;
  disableColor_ = 0x00C0C0C0;
  focusColor_ = 0x00C0C0C0;
  enableFocus_ = true;
  bevelWidth_ = 1;
  steps_ = 20;
}

TButtonGX::~TButtonGX() { paintBitmap_.reset(); }

void TButtonGX::Paint() {
  TCustomControl::Paint();
  bool down = !buttonUp_;
  TColor start = beginColor_, end = endColor_;
  if (down && swapColors_) std::swap(start, end);
  TBitmap& bmp = *paintBitmap_;
  TCanvas& c = *bmp.Canvas();
  // A disabled button always shows a flat caption.
  Compose(bmp, Font(), Width(), Height(), start, end, down ? btnShadowClr_ : btnHiliteClr_,
          down ? btnHiliteClr_ : btnShadowClr_, Caption(), Enabled(), taCenter, Enabled() ? textStyle_ : tsNormal,
          down ? 1 : 0);
  if (hasFocus_ && enableFocus_) {
    c.Pen.Style = psDot;
    c.Pen.Color = focusColor_;
    c.Brush.SetStyle(bsClear);
    if (Width() > 5 && Height() > 5) {
      int b = bevelWidth_;
      c.Rectangle(b + 2, b + 2, Width() - b - 2, Height() - b - 2);
    }
    c.Pen.Style = psSolid;
  }
  Canvas().BitBlt(0, 0, Width(), Height(), c, 0, 0);
}

void TButtonGX::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  buttonUp_ = false;
  SetFocus();
  Invalidate();
}

void TButtonGX::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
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
  if (key != 0 && (key == VK_RETURN || key == VK_SPACE) && OnClick) OnClick.Fn(this);
}

void TButtonGX::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CN_KEYDOWN: CNKeyDownGX(m); return;
    case CM_ENTER:
      TCustomControl::WndProc(m);
      hasFocus_ = true;
      Invalidate();
      return;
    case CM_EXIT:
      TCustomControl::WndProc(m);
      hasFocus_ = false;
      Invalidate();
      return;
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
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
  auto boolField = [](const char* name, bool TButtonGX::*field) {
    return OrdProp<TButtonGX>(
        name, TPropType::Boolean, [field](TButtonGX& b) { return b.*field; },
        [field](TButtonGX& b, int64_t v) { b.*field = v != 0; }, 0);
  };
  TPropInfo modalResult = OrdProp<TButtonGX>(
      "ModalResult", TPropType::Integer, [](TButtonGX& b) { return b.ModalResult; },
      [](TButtonGX& b, int64_t v) { b.ModalResult = static_cast<int32_t>(v); }, 0);
  modalResult.Idents = &ModalResultIdents();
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
          .Add(P::Byte("Steps", &TButtonGX::Steps, &TButtonGX::SetSteps, 20))
          .Add(P::Byte("BevelWidth", &TButtonGX::BevelWidth, &TButtonGX::SetBevelWidth, 1))
          .Add(P::Color("FocusColor", &TButtonGX::FocusColor, &TButtonGX::SetFocusColor, 0x00C0C0C0))
          .Add(P::Bool("EnableFocus", &TButtonGX::EnableFocus, &TButtonGX::SetEnableFocus, true))
          .Add(P::Color("DisableColor", &TButtonGX::DisableColor, &TButtonGX::SetDisableColor, 0x00C0C0C0))
          .Add(P::Color("BtnHiliteClr", &TButtonGX::BtnHiliteClr, &TButtonGX::SetBtnHiliteClr, 0x00FFFFFF))
          .Add(P::Color("BtnShadowClr", &TButtonGX::BtnShadowClr, &TButtonGX::SetBtnShadowClr, 0))
          .Add(P::Color("TxtHiliteClr", &TButtonGX::TxtHiliteClr, &TButtonGX::SetTxtHiliteClr, 0))
          .Add(P::Color("TxtShadowClr", &TButtonGX::TxtShadowClr, &TButtonGX::SetTxtShadowClr, 0x00FFFFFF))
          .Add(P::Color("BeginColor", &TButtonGX::BeginColor, &TButtonGX::SetBeginColor, 0x00C0C0C0))
          .Add(P::Color("EndColor", &TButtonGX::EndColor, &TButtonGX::SetEndColor, 0))
          .Add(P::Bool("SwapColors", &TButtonGX::SwapColors, &TButtonGX::SetSwapColors, true))
          .Add(P::GradientStyle(gsVertical))
          .Add(P::TextStyle())
          .Add(P::TextShadeType())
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
