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

// The values a gradient control starts with, which are also the stored defaults its published
// properties leave out of a form description.
struct TGXDefaults {
  uint8_t Steps;
  uint8_t BevelWidth;
  TColor DisableColor;
  TColor BtnHiliteClr;
  TColor BtnShadowClr;
  TColor TxtHiliteClr;
  TColor TxtShadowClr;
  TColor BeginColor;
  TColor EndColor;
  TGradientStyle GradientStyle;
  TTextStyle TextStyle;
  TShadeType TextShadeType;
};

// The defaults of a gradient control: those both controls share, with the three they differ in.
constexpr TGXDefaults GXDefaults(uint8_t steps, TColor disableColor, TGradientStyle gradientStyle) {
  return TGXDefaults{.Steps = steps,
                     .BevelWidth = 1,
                     .DisableColor = disableColor,
                     .BtnHiliteClr = 0x00FFFFFF,
                     .BtnShadowClr = 0,
                     .TxtHiliteClr = 0,
                     .TxtShadowClr = 0x00FFFFFF,
                     .BeginColor = 0x00C0C0C0,
                     .EndColor = 0,
                     .GradientStyle = gradientStyle,
                     .TextStyle = tsRaised,
                     .TextShadeType = stLight};
}

// What one paint of a gradient control composes: the bitmap's size and font, the gradient's end
// colours, the bevel's top and bottom colours, and the caption with its state, place, style and
// offset.
struct TGXPaint {
  TFont Font;
  int Width = 0;
  int Height = 0;
  TColor Start = clBlack;
  TColor End = clBlack;
  TColor BevelTop = clWhite;
  TColor BevelBottom = clBlack;
  std::string Caption;
  bool Enabled = true;
  TAlignment Alignment = taCenter;
  TTextStyle Style = tsNormal;
  int Offset = 0;
};

template <class Derived>
class TGXProperties {
 public:
  explicit TGXProperties(const TGXDefaults& d)
      : steps_(d.Steps), bevelWidth_(d.BevelWidth), disableColor_(d.DisableColor), btnHiliteClr_(d.BtnHiliteClr),
        btnShadowClr_(d.BtnShadowClr), txtHiliteClr_(d.TxtHiliteClr), txtShadowClr_(d.TxtShadowClr),
        beginColor_(d.BeginColor), endColor_(d.EndColor), gradientStyle_(d.GradientStyle),
        textStyle_(d.TextStyle), textShadeType_(d.TextShadeType) {}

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
  // The paint of the control as it stands: its size, font, caption and state, the gradient from
  // BeginColor to EndColor, the bevel in BtnHiliteClr over BtnShadowClr, the caption in TextStyle
  // at offset 0, centred.
  TGXPaint PaintAsSet() const {
    const Derived& self = *static_cast<const Derived*>(this);
    TGXPaint p;
    p.Font = self.Font();
    p.Width = self.Width();
    p.Height = self.Height();
    p.Start = beginColor_;
    p.End = endColor_;
    p.BevelTop = btnHiliteClr_;
    p.BevelBottom = btnShadowClr_;
    p.Caption = self.Caption();
    p.Enabled = self.Enabled();
    p.Style = textStyle_;
    return p;
  }

  // The paint that both controls share, into their PaintBitmap: the bitmap's font becomes a copy
  // of the paint's, the bitmap takes the paint's size, then the gradient from Start to End, the
  // bevel in its top and bottom colours, and the caption in the paint's style and offset.
  void Compose(TBitmap& bitmap, const TGXPaint& p) const {
    TCanvas& c = *bitmap.Canvas();
    c.Font.Assign(p.Font);
    bitmap.SetWidth(p.Width);
    bitmap.SetHeight(p.Height);
    TRect r{0, 0, p.Width, p.Height};
    PaintGradient(bitmap, gradientStyle_, steps_, p.Start, p.End, beginColor_);
    c.Brush.SetStyle(bsClear);
    PaintBevel(c, r, p.BevelTop, p.BevelBottom, bevelWidth_);
    TCaptionLook look;
    look.Caption = p.Caption;
    look.Enabled = p.Enabled;
    look.DisableColor = disableColor_;
    look.TextShadeType = textShadeType_;
    look.TxtHiliteClr = txtHiliteClr_;
    look.TxtShadowClr = txtShadowClr_;
    look.BevelWidth = bevelWidth_;
    look.Alignment = p.Alignment;
    PaintCaption(bitmap, look, p.Style, p.Offset);
  }

  template <class T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    static_cast<Derived*>(this)->Invalidate();
  }

  uint8_t steps_;
  uint8_t bevelWidth_;
  TColor disableColor_;
  TColor btnHiliteClr_;
  TColor btnShadowClr_;
  TColor txtHiliteClr_;
  TColor txtShadowClr_;
  TColor beginColor_;
  TColor endColor_;
  TGradientStyle gradientStyle_;
  TTextStyle textStyle_;
  TShadeType textShadeType_;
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
  // The properties both controls publish, in the order they publish them, with the control's
  // defaults.
  static TPropInfo Steps(const TGXDefaults& d) { return Byte("Steps", &C::Steps, &C::SetSteps, d.Steps); }
  static TPropInfo BevelWidth(const TGXDefaults& d) {
    return Byte("BevelWidth", &C::BevelWidth, &C::SetBevelWidth, d.BevelWidth);
  }
  static TPropertyList Colors(const TGXDefaults& d) {  // DisableColor .. EndColor
    return TPropertyList{}
        .Add(Color("DisableColor", &C::DisableColor, &C::SetDisableColor, d.DisableColor))
        .Add(Color("BtnHiliteClr", &C::BtnHiliteClr, &C::SetBtnHiliteClr, d.BtnHiliteClr))
        .Add(Color("BtnShadowClr", &C::BtnShadowClr, &C::SetBtnShadowClr, d.BtnShadowClr))
        .Add(Color("TxtHiliteClr", &C::TxtHiliteClr, &C::SetTxtHiliteClr, d.TxtHiliteClr))
        .Add(Color("TxtShadowClr", &C::TxtShadowClr, &C::SetTxtShadowClr, d.TxtShadowClr))
        .Add(Color("BeginColor", &C::BeginColor, &C::SetBeginColor, d.BeginColor))
        .Add(Color("EndColor", &C::EndColor, &C::SetEndColor, d.EndColor));
  }
  static TPropertyList Styles(const TGXDefaults& d) {  // GradientStyle, TextStyle, TextShadeType
    return TPropertyList{}
        .Add(Enum<TGradientStyle>("GradientStyle",
                                  {"gsNone", "gsHorizontal", "gsVertical", "gsElliptic", "gsRectangle",
                                   "gsVertCenter", "gsHorizCenter"},
                                  &C::GradientStyle, &C::SetGradientStyle, d.GradientStyle))
        .Add(Enum<TTextStyle>("TextStyle", {"tsNormal", "tsRaised", "tsInset"}, &C::TextStyle, &C::SetTextStyle,
                              d.TextStyle))
        .Add(Enum<TShadeType>("TextShadeType", {"stLight", "stHeavy"}, &C::TextShadeType,
                              &C::SetTextShadeType, d.TextShadeType));
  }
};
