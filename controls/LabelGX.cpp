/*
 * Implements TLabelGX. The label keeps an off-screen bitmap for its whole life. On every Paint it
 * composes that bitmap from its gradient properties and its own alignment, then copies it to its
 * canvas in one BitBlt. Background erasing is skipped, and changes of text or enabled state queue
 * a repaint after the label's own handling. StaticClassInfo builds the class record once, and
 * registration and the form reader use that record.
 */
#include "controls/LabelGX.h"

#include "platform/forms/StoredProperties.h"

TLabelGX::TLabelGX(TComponent* owner) : TCustomLabel(owner), TGXProperties<TLabelGX>(kDefaults) {
  paintBitmap_ = std::make_unique<TBitmap>();
  paintBitmap_->Canvas()->Pen.Style = psSolid;
  paintBitmap_->Canvas()->Pen.Mode = pmCopy;
  // csOpaque declares that the control paints all of its area. AutoSize off keeps the size the
  // label is given instead of fitting the caption.
  ControlStyle |= csOpaque;
  SetAutoSize(false);
}

TLabelGX::~TLabelGX() { paintBitmap_.reset(); }

void TLabelGX::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      m.Result = 0;  // the paint covers every pixel; nothing is erased
      return;
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
      // The base handles the change first, so the new caption or state is in place before the
      // repaint is queued.
      TCustomLabel::WndProc(m);
      Invalidate();
      return;
    default:
      TCustomLabel::WndProc(m);
  }
}

void TLabelGX::Paint() {
  TBitmap& bmp = *paintBitmap_;
  TGXPaint p = PaintAsSet();
  // The label's Alignment replaces whatever PaintAsSet put there, so Compose places the caption as
  // the property says.
  p.Alignment = Alignment();
  Compose(bmp, p);
  // Copies the Width() by Height() pixels at the bitmap's top-left corner to the label's canvas at
  // its origin.
  Canvas().BitBlt(0, 0, Width(), Height(), *bmp.Canvas(), 0, 0);
}

const TClassInfo& TLabelGX::ClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TLabelGX::StaticClassInfo() {
  using P = TGXPropInfo<TLabelGX>;
  // A function-local static built on the first call. Its list order is the order a form
  // description lists properties, and the gradient properties take their stored defaults from
  // kDefaults, the same values the constructor starts from.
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
          .Add(P::Steps(kDefaults))
          .Add(P::BevelWidth(kDefaults))
          .Add(P::Colors(kDefaults))
          .Add(P::Styles(kDefaults))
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
