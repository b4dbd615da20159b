// TImage: a windowless control that shows a picture read from BMP bytes at its top-left corner,
// optionally sized to the picture and drawn transparent by the picture's lower-left pixel.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/forms/Control.h"

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;

  // Reads the picture from the bytes of a BMP file. On bytes that are not a picture the platform
  // reads, returns false and keeps the picture it had.
  bool LoadFromBmp(const uint8_t* data, size_t size);
  const TBitmap& Picture() const { return picture_; }
  bool HasPicture() const { return picture_.Width() > 0 && picture_.Height() > 0; }

  // While on, the control takes the picture's size.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  // While on, pixels of the colour of the picture's lower-left pixel are not drawn.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);

  void Paint() override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

 private:
  void AdjustSize();
  TBitmap picture_;
  bool autoSize_ = false;
  bool transparent_ = false;
};
