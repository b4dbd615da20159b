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

// A change of the form's caption goes to the window's title and repaints nothing of the client
// area; a paint sends only the rectangles that changed, each once, however far apart they lie.
TEST(Paint, CaptionPaintsNothingAndPaintsSendOnlyTheChangedRectangles) {
  TFormHarness h;
  h.form->SetClientSize(421, 460);
  TProbe* p = h.Add("P", 10, 10, 50, 20);
  TProbe* q = h.Add("Q", 300, 400, 77, 29);
  TProbe* r = h.Add("R", 100, 200, 40, 40);
  h.Show();
  const THeadlessScreen::TWindow* w = h.screen.Window(h.Window());
  const int presents = w->Presents;
  const int64_t pixels = w->PresentedPixels;
  const int paints = p->Paints + q->Paints + r->Paints;

  for (int tick = 0; tick < 5; ++tick) {
    h.form->SetCaption("Orvalet: Dansk   12:00:0" + std::to_string(tick));
    EXPECT_FALSE(h.form->PaintPending()) << tick;
    h.Run();
  }
  EXPECT_EQ(w->Title, "Orvalet: Dansk   12:00:04");
  EXPECT_EQ(w->Presents, presents);
  EXPECT_EQ(w->PresentedPixels, pixels);
  EXPECT_EQ(p->Paints + q->Paints + r->Paints, paints);

  const int rPaints = r->Paints;
  p->Invalidate();
  q->Invalidate();
  h.Run();
  EXPECT_EQ(w->Presents, presents + 1) << "one picture for one paint";
  EXPECT_EQ(w->LastAreas, (std::vector<TRect>{{10, 10, 60, 30}, {300, 400, 377, 429}}));
  EXPECT_EQ(w->PresentedPixels, pixels + 50 * 20 + 77 * 29);
  EXPECT_EQ(r->Paints, rPaints) << "R lies between them and is not painted";
}

// The region of a paint: overlapping and touching rectangles merge, distant ones stay apart, and
// past a handful the region becomes one bounding rectangle.
TEST(Paint, DirtyRegionMergesOnlyWhatMeets) {
  TDirtyRegion region;
  region.Add({0, 0, 10, 10});
  region.Add({5, 5, 20, 20});     // overlaps: one rectangle
  region.Add({20, 0, 30, 5});     // touches its edge: merges too
  region.Add({100, 100, 110, 110});
  region.Add({});                 // nothing
  EXPECT_EQ(region.Rects(), (std::vector<TRect>{{0, 0, 30, 20}, {100, 100, 110, 110}}));
  // A rectangle that meets both joins them all.
  region.Add({25, 15, 105, 105});
  EXPECT_EQ(region.Rects(), (std::vector<TRect>{{0, 0, 110, 110}}));
  region.Clear();
  for (int i = 0; i <= static_cast<int>(TDirtyRegion::kMaxRects); ++i) region.Add({i * 20, 0, i * 20 + 5, 5});
  EXPECT_EQ(region.Rects(), (std::vector<TRect>{{0, 0, static_cast<int>(TDirtyRegion::kMaxRects) * 20 + 5, 5}}));
  EXPECT_EQ(region.Take().size(), 1u);
  EXPECT_TRUE(region.IsEmpty());
}
