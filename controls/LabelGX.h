// TLabelGX: a one-line caption on a gradient background inside a bevel, composed in its own
// off-screen bitmap and copied to its parent in one block.
#pragma once
#include <memory>

#include "controls/GXProperties.h"
#include "platform/forms/CustomLabel.h"

class TLabelGX : public TCustomLabel, public TGXProperties<TLabelGX> {
 public:
  // The values a label starts with and its stored defaults.
  static constexpr TGXDefaults kDefaults = GXDefaults(32, 0x00808080, gsElliptic);

  explicit TLabelGX(TComponent* owner);
  ~TLabelGX() override;

  TBitmap& PaintBitmap() { return *paintBitmap_; }
  void Paint() override;
  void WndProc(TMessage& m) override;
  using TCustomLabel::Invalidate;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

 private:
  std::unique_ptr<TBitmap> paintBitmap_;
};
