// The gradient, bevel and caption properties that both gradient controls carry, with the setter
// rule they share: compare, and only on a change store the value and request a repaint.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "controls/BevelCaption.h"
#include "controls/GXTypes.h"
#include "controls/Gradient.h"
#include "platform/components/Component.h"
#include "platform/graphics/Color.h"

template <class Derived>
class TGXProperties {
 public:
  uint8_t Steps() const { return steps_; }
  // Fewer than two steps are refused without a word.
  void SetSteps(uint8_t v) {
    if (v < 2) return;
    Set(steps_, v);
  }
  uint8_t BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(uint8_t v) { Set(bevelWidth_, v); }
  TColor DisableColor() const { return disableColor_; }
  void SetDisableColor(TColor v) { Set(disableColor_, v); }
  TColor BtnHiliteClr() const { return btnHiliteClr_; }
  void SetBtnHiliteClr(TColor v) { Set(btnHiliteClr_, v); }
  TColor BtnShadowClr() const { return btnShadowClr_; }
  void SetBtnShadowClr(TColor v) { Set(btnShadowClr_, v); }
  TColor TxtHiliteClr() const { return txtHiliteClr_; }
  void SetTxtHiliteClr(TColor v) { Set(txtHiliteClr_, v); }
  TColor TxtShadowClr() const { return txtShadowClr_; }
  void SetTxtShadowClr(TColor v) { Set(txtShadowClr_, v); }
  TColor BeginColor() const { return beginColor_; }
  void SetBeginColor(TColor v) { Set(beginColor_, v); }
  TColor EndColor() const { return endColor_; }
  void SetEndColor(TColor v) { Set(endColor_, v); }
  TGradientStyle GradientStyle() const { return gradientStyle_; }
  void SetGradientStyle(TGradientStyle v) { Set(gradientStyle_, v); }
  TTextStyle TextStyle() const { return textStyle_; }
  void SetTextStyle(TTextStyle v) { Set(textStyle_, v); }
  TShadeType TextShadeType() const { return textShadeType_; }
  void SetTextShadeType(TShadeType v) { Set(textShadeType_, v); }

 protected:
  // The paint that both controls share, into their PaintBitmap: the bitmap's font becomes a copy
  // of the control's, the bitmap takes the control's size, then the gradient from start to end,
  // the bevel in the top and bottom colours, and the caption in the given style and offset.
  void Compose(TBitmap& bitmap, const TFont& font, int width, int height, TColor start, TColor end, TColor top,
               TColor bottom, const std::string& caption, bool enabled, TAlignment alignment, TTextStyle style,
               int offset) const {
    TCanvas& c = *bitmap.Canvas();
    c.Font.Assign(font);
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
    TRect r{0, 0, width, height};
    PaintGradient(bitmap, gradientStyle_, steps_, start, end, beginColor_);
    c.Brush.SetStyle(bsClear);
    PaintBevel(c, r, top, bottom, bevelWidth_);
    TCaptionLook look;
    look.Caption = caption;
    look.Enabled = enabled;
    look.DisableColor = disableColor_;
    look.TextShadeType = textShadeType_;
    look.TxtHiliteClr = txtHiliteClr_;
    look.TxtShadowClr = txtShadowClr_;
    look.BevelWidth = bevelWidth_;
    look.Alignment = alignment;
    PaintCaption(bitmap, look, style, offset);
  }

  template <class T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    static_cast<Derived*>(this)->Invalidate();
  }

  uint8_t steps_ = 2;
  uint8_t bevelWidth_ = 0;
  TColor disableColor_ = 0;
  TColor btnHiliteClr_ = 0;
  TColor btnShadowClr_ = 0;
  TColor txtHiliteClr_ = 0;
  TColor txtShadowClr_ = 0;
  TColor beginColor_ = 0;
  TColor endColor_ = 0;
  TGradientStyle gradientStyle_ = gsNone;
  TTextStyle textStyle_ = tsNormal;
  TShadeType textShadeType_ = stLight;
};

// Published property entries for a class C that derives from TGXProperties<C>. Getters and
// setters keep the type of the class that declares them (C, or TGXProperties<C>): converted to
// members of C, a call through them on a base at an offset is taken by g++'s undefined-behaviour
// sanitizer for a call on an object of the wrong type.
template <class C>
struct TGXPropInfo {
  // A value that does not fit the byte is refused rather than cut to its low eight bits.
  template <class G, class S>
  static TPropInfo Byte(const char* name, G get, S set, int64_t def) {
    return OrdProp<C>(
        name, TPropType::Integer, [get](C& c) { return (c.*get)(); },
        [set, name](C& c, int64_t v) {
          if (v < 0 || v > 255) throw std::out_of_range(std::string(name) + " must lie in 0..255");
          (c.*set)(static_cast<uint8_t>(v));
        },
        def);
  }
  template <class G, class S>
  static TPropInfo Color(const char* name, G get, S set, int64_t def) {
    TPropInfo p = OrdProp<C>(
        name, TPropType::Color, [get](C& c) { return (c.*get)(); },
        [set](C& c, int64_t v) { (c.*set)(static_cast<TColor>(v)); }, def);
    return p;
  }
  template <class G, class S>
  static TPropInfo Bool(const char* name, G get, S set, bool def) {
    return OrdProp<C>(
        name, TPropType::Boolean, [get](C& c) { return (c.*get)(); }, [set](C& c, int64_t v) { (c.*set)(v != 0); },
        def ? 1 : 0);
  }
  template <class E, class G, class S>
  static TPropInfo Enum(const char* name, std::vector<std::string> names, G get, S set, E def) {
    return EnumProp<C>(
        name, std::move(names), [get](C& c) { return (c.*get)(); },
        [set](C& c, int64_t v) { (c.*set)(static_cast<E>(v)); }, static_cast<int64_t>(def));
  }
  static TPropInfo GradientStyle(TGradientStyle def) {
    return Enum<TGradientStyle>("GradientStyle",
                                {"gsNone", "gsHorizontal", "gsVertical", "gsElliptic", "gsRectangle", "gsVertCenter",
                                 "gsHorizCenter"},
                                &C::GradientStyle, &C::SetGradientStyle, def);
  }
  static TPropInfo TextStyle() {
    return Enum<TTextStyle>("TextStyle", {"tsNormal", "tsRaised", "tsInset"}, &C::TextStyle, &C::SetTextStyle,
                            tsRaised);
  }
  static TPropInfo TextShadeType() {
    return Enum<TShadeType>("TextShadeType", {"stLight", "stHeavy"}, &C::TextShadeType, &C::SetTextShadeType,
                            stLight);
  }
};
