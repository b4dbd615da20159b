#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/forms/CustomLabel.h"

namespace {

// A windowless control that fills its area.
struct TPatch : TCustomLabel {
  TPatch(TComponent* owner, TColor color) : TCustomLabel(owner), color_(color) {}
  void Paint() override {
    Canvas().Brush.SetColor(color_);
    Canvas().FillRect(ClientRect());
  }
  const TClassInfo& ClassInfo() const override {
    static const TClassInfo info{"TPatch", nullptr, {}};
    return info;
  }
  TColor color_;
};

}  // namespace

// The window is composed back to front: the form's background, its windowless controls, then its
// windowed controls, each clipped to its parent; a control that is not opaque has its background
// erased in its colour first.
TEST(Paint, CompositionOrderAndClipping) {
  TFormHarness h;
  h.form->SetColor(clGray);
  TProbe* p = h.Add("P", 10, 10, 100, 50);
  p->SetColor(clRed);
  TProbe* q = h.Add("Q", 150, 10, 100, 50);
  q->SetColor(clRed);
  q->ControlStyle |= csOpaque;
  TProbe* inner = h.Add("I", 80, 30, 40, 40, p);
  inner->Fill = clBlue;
  auto* patch = new TPatch(h.form, clLime);
  patch->SetParent(h.form);
  patch->SetBounds(100, 20, 40, 20);
  h.Show();

  const TBitmap& pic = h.screen.Window(h.Window())->Picture;
  struct Expect {
    int x, y;
    TColor color;
    const char* what;
  } expected[] = {
      {5, 5, clGray, "the form's background"},
      {15, 15, clRed, "P erased in its colour"},
      {160, 15, clGray, "Q is opaque: not erased"},
      {95, 45, clBlue, "I inside P"},
      {95, 65, clGray, "I clipped to P"},
      {105, 25, clRed, "windowed P over the windowless patch"},
      {120, 25, clLime, "the patch"},
  };
  for (const Expect& e : expected) EXPECT_EQ(pic.Pixel(e.x, e.y), ColorToPixel(e.color)) << e.what;
}

// Font and colour follow the parent while ParentFont and ParentColor are on.
TEST(Paint, ParentFontAndColor) {
  TFormHarness h;
  TProbe* p = h.Add("P", 10, 10);
  TProbe* fixed = h.Add("F", 60, 10);
  TFont own;
  own.Name = "Own";
  fixed->SetFont(own);
  fixed->SetColor(clBlue);
  TFont f;
  f.Height = -13;
  f.Color = clWhite;
  h.form->SetFont(f);
  h.form->SetColor(clGray);
  EXPECT_EQ(p->Font(), f);
  EXPECT_EQ(p->Color(), clGray);
  EXPECT_TRUE(p->ParentFont() && p->ParentColor());
  EXPECT_EQ(fixed->Font().Name, "Own");
  EXPECT_EQ(fixed->Color(), clBlue);
  fixed->SetParentFont(true);
  EXPECT_EQ(fixed->Font(), f);
}
