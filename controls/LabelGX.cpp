#include "controls/LabelGX.h"

#include "platform/forms/StoredProperties.h"

TLabelGX::TLabelGX(TComponent* owner) : TCustomLabel(owner) {
  btnHiliteClr_ = 0x00FFFFFF;
  btnShadowClr_ = 0;
  txtHiliteClr_ = 0;
  txtShadowClr_ = 0x00FFFFFF;
  beginColor_ = 0x00C0C0C0;
  endColor_ = 0;
  paintBitmap_ = std::make_unique<TBitmap>();
  paintBitmap_->Canvas()->Pen.Style = psSolid;
  paintBitmap_->Canvas()->Pen.Mode = pmCopy;
  ControlStyle |= csOpaque;
  textStyle_ = tsRaised;
  textShadeType_ = stLight;
  gradientStyle_ = gsElliptic;
  SetAutoSize(false);
  disableColor_ = 0x00808080;
  bevelWidth_ = 1;
  steps_ = 32;
}

TLabelGX::~TLabelGX() { paintBitmap_.reset(); }

void TLabelGX::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      m.Result = 0;  // the paint covers every pixel; nothing is erased
      return;
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
      TCustomLabel::WndProc(m);
      Invalidate();
      return;
    default:
      TCustomLabel::WndProc(m);
  }
}

void TLabelGX::Paint() {
  TBitmap& bmp = *paintBitmap_;
  Compose(bmp, Font(), Width(), Height(), beginColor_, endColor_, btnHiliteClr_, btnShadowClr_, Caption(), Enabled(),
          Alignment(), textStyle_, 0);
  Canvas().BitBlt(0, 0, Width(), Height(), *bmp.Canvas(), 0, 0);
}

const TClassInfo& TLabelGX::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TLabelGX::StaticClassInfo() {
  using P = TGXPropInfo<TLabelGX>;
  static const TClassInfo info{
      "TLabelGX", [](TComponent* owner) -> TComponent* { return new TLabelGX(owner); },
      TPropertyList{}
          .Add(TComponent::NameProp())
          .Add(TComponent::TagProp())
          .Add(LeftProp())
          .Add(TopProp())
          .Add(WidthProp())
          .Add(HeightProp())
          .Add(StoredProps::Cursor())
          .Add(StoredProps::Hint())
          .Add(P::Byte("Steps", &TLabelGX::Steps, &TLabelGX::SetSteps, 32))
          .Add(P::Byte("BevelWidth", &TLabelGX::BevelWidth, &TLabelGX::SetBevelWidth, 1))
          .Add(P::Color("DisableColor", &TLabelGX::DisableColor, &TLabelGX::SetDisableColor, 0x00808080))
          .Add(P::Color("BtnHiliteClr", &TLabelGX::BtnHiliteClr, &TLabelGX::SetBtnHiliteClr, 0x00FFFFFF))
          .Add(P::Color("BtnShadowClr", &TLabelGX::BtnShadowClr, &TLabelGX::SetBtnShadowClr, 0))
          .Add(P::Color("TxtHiliteClr", &TLabelGX::TxtHiliteClr, &TLabelGX::SetTxtHiliteClr, 0))
          .Add(P::Color("TxtShadowClr", &TLabelGX::TxtShadowClr, &TLabelGX::SetTxtShadowClr, 0x00FFFFFF))
          .Add(P::Color("BeginColor", &TLabelGX::BeginColor, &TLabelGX::SetBeginColor, 0x00C0C0C0))
          .Add(P::Color("EndColor", &TLabelGX::EndColor, &TLabelGX::SetEndColor, 0))
          .Add(P::GradientStyle(gsElliptic))
          .Add(P::TextStyle())
          .Add(P::TextShadeType())
          .Add(StoredProps::Align())
          .Add(AlignmentProp())
          .Add(AutoSizeProp())
          .Add(CaptionProp())
          .Add(ColorProp(clBtnFace))
          .Add(StoredProps::DragCursor())
          .Add(StoredProps::DragMode())
          .Add(EnabledProp())
          .Add(FocusControlProp())
          .Add(FontProps())
          .Add(ParentColorProp())
          .Add(ParentFontProp())
          .Add(StoredProps::ParentShowHint())
          .Add(StoredProps::PopupMenu())
          .Add(ShowAccelCharProp())
          .Add(StoredProps::ShowHint())
          .Add(TransparentProp())
          .Add(LayoutProp())
          .Add(VisibleProp())
          .Add(WordWrapProp())
          .Add(OnClickProp())
          .Add(OnDblClickProp())
          .Add(StoredProps::OnDragDrop())
          .Add(StoredProps::OnDragOver())
          .Add(StoredProps::OnEndDrag())
          .Add(OnMouseDownProp())
          .Add(OnMouseMoveProp())
          .Add(OnMouseUpProp())
          .Add(StoredProps::OnStartDrag())};
  return info;
}
