/*
 * Keeps a decoded bitmap and paints it at the control's top-left corner. Loading, AutoSize and
 * Transparent invalidate or resize the control only when something changes. StaticClassInfo
 * publishes the two flags so a form description can set them.
 */
#include "platform/forms/Image.h"

#include "platform/graphics/Bmp.h"

// A new image starts at 105 by 105 pixels until AutoSize or a load resizes it.
TImage::TImage(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }

TImage::~TImage() = default;

bool TImage::LoadFromBmp(const uint8_t* data, size_t size) {
  if (!LoadBmp(data, size, picture_)) return false;
  Invalidate();
  AdjustSize();
  return true;
}

void TImage::SetAutoSize(bool v) {
  if (autoSize_ == v) return;
  autoSize_ = v;
  AdjustSize();
}

void TImage::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  Invalidate();
}

void TImage::AdjustSize() {
  // Keeps Left and Top; switching AutoSize off leaves the last size in place.
  if (autoSize_ && HasPicture()) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
}

void TImage::Paint() {
  if (!HasPicture()) return;
  const uint32_t key = picture_.Pixel(0, picture_.Height() - 1);
  Canvas().Draw(0, 0, picture_, transparent_, key);
}

const TClassInfo& TImage::StaticClassInfo() {
  static const TClassInfo info{
      "TImage", [](TComponent* owner) -> TComponent* { return new TImage(owner); },
      TPropertyList{
          NameProp(),
          TagProp(),
          LeftProp(),
          TopProp(),
          WidthProp(),
          HeightProp(),
          OrdProp<TImage>(
              "AutoSize", TPropType::Boolean, [](TImage& i) { return i.AutoSize(); },
              [](TImage& i, int64_t v) { i.SetAutoSize(v != 0); }, 0),
          OrdProp<TImage>(
              "Transparent", TPropType::Boolean, [](TImage& i) { return i.Transparent(); },
              [](TImage& i, int64_t v) { i.SetTransparent(v != 0); }, 0),
          VisibleProp(),
      }};
  return info;
}
