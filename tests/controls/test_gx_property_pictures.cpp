// Non-default property values of the gradient controls, each checked against the picture composed
// from the drawing operations with that value.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GXHarness.h"
#include "controls/ButtonGX.h"
#include "controls/LabelGX.h"

namespace {

// Each case fills exactly one of label or button and leaves the other nullptr; the loop picks the
// control to build, and the defaults to start from, by testing label alone. expect edits a
// composition that already holds those defaults, so it names only what the case changes.
struct TValueCase {
  const char* name;
  std::function<void(TLabelGX&)> label;    // for a label case
  std::function<void(TButtonGX&)> button;  // for a button case
  std::function<void(TComposition&)> expect;  // changes to the picture of the defaults
};

// The defaults of each control as its paint hands them to the drawing operations.
TComposition LabelDefaults() {
  // These must match what a freshly built TLabelGX hands to the drawing operations; if one
  // drifted, every label case would differ from its expected picture even where the property under
  // test paints correctly.
  TComposition k;
  k.Style = gsElliptic;
  k.Steps = 32;
  k.Caption.Caption = "Value";
  k.Caption.DisableColor = clGray;
  k.Caption.Alignment = taLeftJustify;
  return k;
}

// The button keeps TComposition's own gradient style and step count; only the caption and a silver
// disable colour are set here.
TComposition ButtonDefaults() {
  TComposition k;
  k.Caption.Caption = "Value";
  k.Caption.DisableColor = clSilver;
  return k;
}

}  // namespace

TEST(GXPropertyPictures, NonDefaultValuesReachThePicture) {
  const TValueCase cases[] = {
      {"label stHeavy", [](TLabelGX& l) { l.SetTextShadeType(stHeavy); }, nullptr,
       [](TComposition& k) { k.Caption.TextShadeType = stHeavy; }},
      {"label stHeavy, TxtShadowClr",
       [](TLabelGX& l) {
         l.SetTextShadeType(stHeavy);
         l.SetTxtShadowClr(clRed);
       },
       nullptr,
       [](TComposition& k) {
         k.Caption.TextShadeType = stHeavy;
         k.Caption.TxtShadowClr = clRed;
       }},
      {"label TxtHiliteClr, tsInset",
       [](TLabelGX& l) {
         l.SetTxtHiliteClr(clBlue);
         l.SetTextStyle(tsInset);
       },
       nullptr,
       [](TComposition& k) {
         k.Caption.TxtHiliteClr = clBlue;
         k.TextStyle = tsInset;
       }},
      {"label BtnHiliteClr and BtnShadowClr",
       [](TLabelGX& l) {
         l.SetBtnHiliteClr(clYellow);
         l.SetBtnShadowClr(clNavy);
       },
       nullptr,
       [](TComposition& k) {
         k.BevelTop = clYellow;
         k.BevelBottom = clNavy;
       }},
      {"label BeginColor and EndColor",
       [](TLabelGX& l) {
         l.SetBeginColor(0x00123456);
         l.SetEndColor(0x00FEDCBA);
       },
       nullptr,
       [](TComposition& k) {
         // BeginColor feeds both the gradient's start and its solid colour, so the expected
         // picture sets both.
         k.Start = k.Solid = 0x00123456;
         k.End = 0x00FEDCBA;
       }},
      {"label right-aligned", [](TLabelGX& l) { l.SetAlignment(taRightJustify); }, nullptr,
       [](TComposition& k) { k.Caption.Alignment = taRightJustify; }},
      {"label BevelWidth 3, gsHorizCenter",
       [](TLabelGX& l) {
         l.SetBevelWidth(3);
         l.SetGradientStyle(gsHorizCenter);
       },
       nullptr,
       [](TComposition& k) {
         k.Bevel = 3;
         k.Style = gsHorizCenter;
       }},
      {"button Steps 5", nullptr, [](TButtonGX& b) { b.SetSteps(5); }, [](TComposition& k) { k.Steps = 5; }},
      {"button stHeavy, TxtShadowClr",
       nullptr,
       [](TButtonGX& b) {
         b.SetTextShadeType(stHeavy);
         b.SetTxtShadowClr(clLime);
       },
       [](TComposition& k) {
         k.Caption.TextShadeType = stHeavy;
         k.Caption.TxtShadowClr = clLime;
       }},
      {"button BtnHiliteClr and BtnShadowClr",
       nullptr,
       [](TButtonGX& b) {
         b.SetBtnHiliteClr(clFuchsia);
         b.SetBtnShadowClr(clTeal);
       },
       [](TComposition& k) {
         k.BevelTop = clFuchsia;
         k.BevelBottom = clTeal;
       }},
      {"button gsRectangle, 255 steps",
       nullptr,
       [](TButtonGX& b) {
         b.SetGradientStyle(gsRectangle);
         b.SetSteps(255);
       },
       [](TComposition& k) {
         k.Style = gsRectangle;
         k.Steps = 255;
       }},
  };
  // Each case gets its own harness, so no control from an earlier case is left on the form or in
  // its picture.
  for (const TValueCase& c : cases) {
    TGXHarness h;
    TComposition k = c.label ? LabelDefaults() : ButtonDefaults();
    TControl* control;
    if (c.label) {
      auto* label = new TLabelGX(h.form);
      c.label(*label);
      control = label;
    } else {
      auto* button = new TButtonGX(h.form);
      // Focus is switched off before the case's values are applied, since the compositions here
      // set nothing about focus.
      button->SetEnableFocus(false);
      c.button(*button);
      control = button;
    }
    control->SetParent(h.form);
    // 140 x 31 must equal the size passed to Compose below, because Differences compares the
    // control's area with the composed picture pixel for pixel.
    control->SetBounds(10, 10, 140, 31);
    control->SetCaption("Value");
    c.expect(k);
    const auto defaults = Compose(140, 31, WindowFont(), c.label ? LabelDefaults() : ButtonDefaults());
    const auto expected = Compose(140, 31, WindowFont(), k);
    // A guard: if the value left the composed picture unchanged, the final check could pass
    // without the property reaching the paint at all. The expected picture must therefore differ
    // from the defaults in at least one pixel.
    ASSERT_GT(Differences(expected, defaults), 0) << c.name << ": the value must show";
    h.Show();
    EXPECT_EQ(Differences(h.Area(control->FormRect()), expected), 0) << c.name;
  }
}

// A second paint at the same size draws over the first: pixels that no step of the gradient paints
// (gsRectangle's first rectangle lies inside the border) keep what the first paint left there.
TEST(GXPropertyPictures, SecondPaintKeepsThePixelsNoStepPaints) {
  TGXHarness h;
  auto* label = new TLabelGX(h.form);
  label->SetParent(h.form);
  label->SetBounds(10, 10, 140, 31);
  label->SetCaption("Value");
  // The first paint uses a style that covers the whole area, so every pixel the second paint skips
  // holds a known gradient colour.
  label->SetGradientStyle(gsVertical);  // paints every pixel
  h.Show();
  label->SetGradientStyle(gsRectangle);
  label->SetBeginColor(clRed);
  label->SetEndColor(clBlue);
  // The changes come after the first paint; processing messages lets the requested repaint draw
  // over it.
  h.app.ProcessMessages();

  TComposition first = LabelDefaults();
  first.Style = gsVertical;
  TComposition second = first;
  second.Style = gsRectangle;
  second.Start = second.Solid = clRed;
  second.End = clBlue;
  // Both compositions go onto the same bitmap, so the second draws over the first just as the
  // control's second paint does, and skipped pixels keep the vertical gradient.
  TBitmap bmp;
  ComposeOnto(bmp, 140, 31, WindowFont(), first);
  const auto expected = ComposeOnto(bmp, 140, 31, WindowFont(), second);
  // Without this difference from a fresh composition the test could not tell keeping the old
  // pixels from painting them anew.
  ASSERT_GT(Differences(expected, Compose(140, 31, WindowFont(), second)), 0)
      << "the gradient leaves some pixels out at this size";
  EXPECT_EQ(Differences(h.Area(label->FormRect()), expected), 0);
}
