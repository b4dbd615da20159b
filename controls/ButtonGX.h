// TButtonGX: a push button that paints a gradient, a bevel and an embossed caption in its own
// off-screen bitmap; it answers the mouse, Enter and Space with its click.
#pragma once
#include <memory>

#include "controls/GXProperties.h"
#include "platform/forms/WinControl.h"

class TButtonGX : public TCustomControl, public TGXProperties<TButtonGX> {
 public:
  // The values a button starts with and its stored defaults.
  static constexpr TGXDefaults kDefaults = GXDefaults(20, 0x00C0C0C0, gsVertical);
  static constexpr TColor kDefaultFocusColor = 0x00C0C0C0;
  static constexpr bool kDefaultEnableFocus = true;
  static constexpr bool kDefaultSwapColors = true;

  explicit TButtonGX(TComponent* owner);
  ~TButtonGX() override;

  bool EnableFocus() const { return enableFocus_; }
  void SetEnableFocus(bool v) { Set(enableFocus_, v); }
  TColor FocusColor() const { return focusColor_; }
  void SetFocusColor(TColor v) { Set(focusColor_, v); }
  bool SwapColors() const { return swapColors_; }
  void SetSwapColors(bool v) { Set(swapColors_, v); }

  // Stored only: the button takes no part in default-button and cancel-button handling.
  bool Cancel = false;
  bool Default = false;
  int32_t ModalResult = 0;

  bool ButtonUp() const { return buttonUp_; }
  bool HasFocus() const { return hasFocus_; }
  TBitmap& PaintBitmap() { return *paintBitmap_; }

  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void WndProc(TMessage& m) override;
  using TCustomControl::Invalidate;

  const TClassInfo& ClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

 private:
  void CNKeyDownGX(TMessage& m);

  bool enableFocus_ = kDefaultEnableFocus;
  TColor focusColor_ = kDefaultFocusColor;
  bool hasFocus_ = false;
  bool swapColors_ = kDefaultSwapColors;
  bool buttonUp_ = true;
  std::unique_ptr<TBitmap> paintBitmap_;
};
