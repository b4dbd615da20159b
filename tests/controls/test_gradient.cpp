/*
 * Checks PaintGradient pixel by pixel for every gradient style. Most bitmaps are first filled with
 * a marker colour so that pixels a style leaves untouched can be told from painted ones. Expected
 * pictures are functions of (x, y) compared over the whole bitmap. The cases cover a 100 x 20
 * worked example with four steps, edge cases of step count, size and system colours, and the
 * button and header sizes. They also cover centre styles ignoring Steps, the canvas's pen and
 * brush state afterwards, and empty bitmaps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls/Gradient.h"
#include "platform/graphics/MulDiv.h"

namespace {

constexpr uint32_t kMarker = 0x123456;  // stands for "not painted"

// Repeats one channel value into all three bytes, so Grey(85) is 0x555555.
uint32_t Grey(int v) { return static_cast<uint32_t>(v) * 0x010101u; }

// The ellipse inscribed in a box, by the canvas's rule (pixel centres inside).
bool InEllipse(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t px, int64_t py) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const int64_t w = x2 - x1, h = y2 - y1;
  if (w == 0 || h == 0) return false;
  const int64_t X = 2 * px + 1 - (x1 + x2), Y = 2 * py + 1 - (y1 + y2);
  return X * X * h * h + Y * Y * w * w <= w * w * h * h;
}

// Half-open: the right and bottom edges are excluded.
bool InRect(int l, int t, int r, int b, int x, int y) { return x >= l && x < r && y >= t && y < b; }

void Prepare(TBitmap& bmp, int w, int h) {
  bmp.SetSize(w, h);
  std::fill(bmp.Data(), bmp.Data() + static_cast<size_t>(w) * h, kMarker);
}

using Expected = std::function<uint32_t(int x, int y)>;

// Compares every pixel; reports the first few differences.
::testing::AssertionResult PictureIs(const TBitmap& bmp, const Expected& expected) {
  // Counts every differing pixel but describes only the first five, to keep failure messages
  // short.
  int wrong = 0;
  std::string report;
  for (int y = 0; y < bmp.Height(); ++y) {
    for (int x = 0; x < bmp.Width(); ++x) {
      const uint32_t want = expected(x, y), got = bmp.Pixel(x, y);
      if (want != got && wrong++ < 5) {
        char line[80];
        std::snprintf(line, sizeof line, " (%d,%d) is %06X, expected %06X;", x, y, got, want);
        report += line;
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ:" << report;
}

}  // namespace

// The worked examples: 100 x 20, four steps from black to white.
TEST(Gradient, WorkedExamplesAllStyles) {
  struct Case {
    const char* name;
    TGradientStyle style;
    Expected expected;
  } cases[] = {
      {"none", gsNone, [](int, int) { return Grey(0); }},
      {"horizontal", gsHorizontal, [](int x, int) { return Grey(x < 25 ? 0 : x < 50 ? 85 : x < 75 ? 170 : 255); }},
      {"vertical", gsVertical, [](int, int y) { return Grey(y < 5 ? 0 : y < 10 ? 85 : y < 15 ? 170 : 255); }},
      {"elliptic", gsElliptic,
       [](int x, int y) {
         if (InEllipse(25, 5, 75, 15, x, y)) return Grey(255);
         return InEllipse(0, 0, 100, 20, x, y) ? Grey(0) : kMarker;
       }},
      {"rectangle", gsRectangle,
       [](int x, int y) {
         if (InRect(33, 6, 66, 13, x, y)) return Grey(255);
         return InRect(16, 3, 83, 16, x, y) ? Grey(0) : kMarker;
       }},
      {"vertcenter", gsVertCenter,
       [](int, int y) {
         // k is the distance to the nearer edge row. For 20 rows the two middle rows, where k = 9,
         // are white, and the rest follow MulDiv(k, 255, 10).
         const int k = std::min(y, 19 - y);
         return k >= 9 ? Grey(255) : Grey(MulDiv(k, 255, 10));
       }},
      {"horizcenter", gsHorizCenter,
       [](int x, int) {
         const int k = std::min(x, 99 - x);
         return k >= 49 ? Grey(255) : Grey(MulDiv(k, 255, 50));
       }},
  };
  for (const Case& c : cases) {
    TBitmap bmp;
    Prepare(bmp, 100, 20);
    // gsNone fills with the last argument, which is why its case expects black here and silver
    // from clBtnFace in the edge cases.
    PaintGradient(bmp, c.style, 4, clBlack, clWhite, clBlack);
    EXPECT_TRUE(PictureIs(bmp, c.expected)) << c.name;
  }
  // The step colours the table names.
  TBitmap bmp;
  Prepare(bmp, 100, 20);
  PaintGradient(bmp, gsVertCenter, 4, clBlack, clWhite, clBlack);
  // Row 1 gives MulDiv(1, 255, 10) = 25.5, rounded to 26, and row 8 gives exactly 204.
  EXPECT_EQ(bmp.Pixel(0, 1), Grey(26));
  EXPECT_EQ(bmp.Pixel(0, 8), Grey(204));
  PaintGradient(bmp, gsHorizCenter, 4, clBlack, clWhite, clBlack);
  // Column 25 gives 127.5, rounded to 128. Columns 48 and 51 both sit 48 from an edge, and 48 *
  // 255 / 50 = 244.8 rounds to 245.
  for (auto [x, v] : {std::pair{1, 5}, {98, 5}, {10, 51}, {89, 51}, {25, 128}, {74, 128}, {48, 245}, {51, 245}})
    EXPECT_EQ(bmp.Pixel(x, 7), Grey(v)) << x;
}

// A newly sized bitmap is white where a style leaves pixels out.
TEST(Gradient, UnpaintedPixelsOfANewBitmapStayWhite) {
  // Without Prepare the bitmap starts white. The rectangle style leaves the corners white, and its
  // first rectangle starts at (16, 3) in the start colour.
  TBitmap bmp;
  bmp.SetSize(100, 20);
  PaintGradient(bmp, gsRectangle, 4, clRed, clBlue, clBlack);
  EXPECT_EQ(bmp.Pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(bmp.Pixel(99, 19), 0xFFFFFFu);
  EXPECT_EQ(bmp.Pixel(16, 3), 0xFF0000u);
  PaintGradient(bmp, gsElliptic, 4, clRed, clBlue, clBlack);
  EXPECT_EQ(bmp.Pixel(0, 0), 0xFFFFFFu);
}

TEST(Gradient, EdgeCases) {
  struct Case {
    const char* name;
    int w, h;
    TGradientStyle style;
    uint8_t steps;
    TColor start, end;
    Expected expected;
  } cases[] = {
      {"horizontal, 3 steps, white to black", 100, 4, gsHorizontal, 3, clWhite, clBlack,
       [](int x, int) { return Grey(x <= 32 ? 255 : x <= 66 ? 127 : 0); }},
      {"horizontal, 3 steps, black to white", 100, 4, gsHorizontal, 3, clBlack, clWhite,
       [](int x, int) { return Grey(x <= 32 ? 0 : x <= 66 ? 128 : 255); }},
      {"horizontal, more steps than columns", 10, 3, gsHorizontal, 32, clBlack, clWhite,
       [](int x, int) {
         // Each column shows one of the 32 steps, each step coloured MulDiv(step, 255, 31), so
         // with only 10 columns most steps never appear.
         const int step[] = {1, 4, 7, 11, 14, 17, 20, 23, 27, 30};
         return Grey(MulDiv(step[x], 255, 31));
       }},
      {"vertical, 3 steps", 4, 100, gsVertical, 3, clBlack, clWhite,
       [](int, int y) { return Grey(y <= 32 ? 0 : y <= 66 ? 128 : 255); }},
      {"rectangle, 2 steps", 30, 11, gsRectangle, 2, clRed, clBlue, [](int, int) { return 0x0000FFu; }},
      {"elliptic, 2 steps", 30, 11, gsElliptic, 2, clRed, clBlue, [](int, int) { return 0x0000FFu; }},
      {"elliptic, 3 steps", 100, 20, gsElliptic, 3, clBlack, clWhite,
       [](int x, int y) { return InEllipse(12, 2, 87, 17, x, y) ? Grey(255) : kMarker; }},
      {"rectangle, 3 steps", 100, 20, gsRectangle, 3, clBlack, clWhite,
       [](int x, int y) { return InRect(25, 5, 75, 15, x, y) ? Grey(255) : kMarker; }},
      {"vertcenter, odd height", 3, 21, gsVertCenter, 4, clBlack, clWhite,
       [](int, int y) {
         const int k = std::min(y, 20 - y);
         return Grey(MulDiv(k, 255, 10));
       }},
      {"vertcenter, one row", 5, 1, gsVertCenter, 4, clBlack, clWhite, [](int, int) { return kMarker; }},
      {"horizcenter, one column", 1, 5, gsHorizCenter, 4, clBlack, clWhite, [](int, int) { return kMarker; }},
      {"horizcenter, two columns", 2, 3, gsHorizCenter, 4, clBlack, clWhite, [](int, int) { return Grey(255); }},
      // A system colour is split into its raw bytes: clBtnFace is red 15, green 0, blue 0.
      {"vertical from clBtnFace", 3, 2, gsVertical, 2, clBtnFace, clBtnFace, [](int, int) { return 0x0F0000u; }},
      {"none with clBtnFace", 3, 2, gsNone, 2, clRed, clBlue, [](int, int) { return 0xC0C0C0u; }},
  };
  for (const Case& c : cases) {
    TBitmap bmp;
    Prepare(bmp, c.w, c.h);
    // gsNone gets clBtnFace as its fill, which comes out as 0xC0C0C0. Every other style is handed
    // its start colour, and a gradient from clBtnFace uses that colour's raw bytes instead.
    PaintGradient(bmp, c.style, c.steps, c.start, c.end, c.style == gsNone ? clBtnFace : c.start);
    EXPECT_TRUE(PictureIs(bmp, c.expected)) << c.name;
  }
}

TEST(Gradient, RectangleAtTheButtonSize) {
  TBitmap bmp;
  Prepare(bmp, 77, 29);
  // With 20 steps the rectangles start two columns in and stop one row short, so columns 0, 1 and
  // 74 to 76 and row 28 keep the marker.
  PaintGradient(bmp, gsRectangle, 20, clBlack, clWhite, clBlack);
  for (int y = 0; y < 29; ++y) {
    for (int x = 0; x < 77; ++x) {
      const bool painted = InRect(2, 0, 74, 28, x, y);
      EXPECT_EQ(bmp.Pixel(x, y) != kMarker, painted) << x << "," << y;
    }
  }
  EXPECT_EQ(bmp.Pixel(2, 0), Grey(0));     // the first rectangle, in the start colour
  EXPECT_EQ(bmp.Pixel(73, 27), Grey(0));
  for (int y = 13; y < 15; ++y)            // the last, crossed rectangle repaints step 17's
    for (int x = 36; x < 40; ++x) EXPECT_EQ(bmp.Pixel(x, y), Grey(255)) << x << "," << y;
  // The pixels just left of and just above that white block keep step 16's grey, MulDiv(16, 255,
  // 19).
  EXPECT_EQ(bmp.Pixel(35, 13), Grey(MulDiv(16, 255, 19)));
  EXPECT_EQ(bmp.Pixel(36, 12), Grey(MulDiv(16, 255, 19)));
}

TEST(Gradient, HeaderEllipseFromSilverToBlack) {
  TBitmap bmp;
  Prepare(bmp, 406, 25);
  // Step s is grey 192 - MulDiv(s, 192, 31), stepping down from silver at step 0 to black at step
  // 31.
  PaintGradient(bmp, gsElliptic, 32, clSilver, clBlack, clSilver);
  // Step 0 covers everything; step 1's ellipse still reaches the corners, step 2's does not.
  const uint32_t step1 = Grey(192 - MulDiv(1, 192, 31));
  for (auto [x, y] : {std::pair{0, 0}, {405, 0}, {0, 24}, {405, 24}}) EXPECT_EQ(bmp.Pixel(x, y), step1);
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 406; ++x) {
      ASSERT_NE(bmp.Pixel(x, y), kMarker) << x << "," << y;
      // Black exactly inside the last ellipse; steps 29 and 30 do not show.
      EXPECT_EQ(bmp.Pixel(x, y) == 0, InEllipse(193, 11, 212, 13, x, y)) << x << "," << y;
    }
  }
  const uint32_t step29 = Grey(192 - MulDiv(29, 192, 31)), step30 = Grey(192 - MulDiv(30, 192, 31));
  for (int i = 0; i < 406 * 25; ++i) {
    EXPECT_NE(bmp.Data()[i], step29);
    EXPECT_NE(bmp.Data()[i], step30);
  }
  EXPECT_TRUE(InEllipse(193, 11, 212, 13, 202, 12));
  EXPECT_EQ(bmp.Pixel(202, 12), 0u);
}

TEST(Gradient, CentreStylesIgnoreSteps) {
  for (TGradientStyle style : {gsVertCenter, gsHorizCenter}) {
    TBitmap a, b;
    Prepare(a, 31, 17);
    Prepare(b, 31, 17);
    PaintGradient(a, style, 2, clRed, clAqua, clBlack);
    // Same size and colours, with only the step count differing, 2 against 200; the whole pixel
    // arrays must be equal.
    PaintGradient(b, style, 200, clRed, clAqua, clBlack);
    EXPECT_TRUE(std::equal(a.Data(), a.Data() + 31 * 17, b.Data())) << int(style);
  }
}

TEST(Gradient, LeavesPenSolidAndBrushSolidWhateverCameBefore) {
  for (TGradientStyle style : {gsNone, gsHorizontal, gsVertical, gsElliptic, gsRectangle, gsVertCenter, gsHorizCenter}) {
    TBitmap bmp;
    Prepare(bmp, 20, 10);
    TCanvas& c = *bmp.Canvas();
    // The brush starts clear, and the pen is dotted except for the two shape styles, where it is
    // solid. The fill must still happen, the brush must end solid, the pen must keep its style,
    // and the pen must end in copy mode.
    c.Brush.SetStyle(bsClear);  // as an earlier paint may leave it
    c.Pen.Style = (style == gsElliptic || style == gsRectangle) ? psSolid : psDot;
    const TPenStyle before = c.Pen.Style;
    PaintGradient(bmp, style, 2, clRed, clRed, clRed);
    EXPECT_EQ(bmp.Pixel(10, 5), 0xFF0000u) << int(style);  // a clear brush did not stop the fill
    EXPECT_EQ(c.Brush.GetStyle(), bsSolid) << int(style);
    EXPECT_EQ(c.Pen.Style, before) << int(style);
    EXPECT_EQ(c.Pen.Mode, pmCopy) << int(style);
    // After the ellipses and rectangles the pen draws again.
    c.Pen.Color = clBlack;
    // A two-point line across row 0 confirms the pen still draws after the gradient. The pixel is
    // checked only when the pen was solid.
    c.Polyline({TPoint{0, 0}, TPoint{5, 0}});
    if (before == psSolid) {
      EXPECT_EQ(bmp.Pixel(1, 0), 0u) << int(style);
    }
  }
}

TEST(Gradient, EmptyBitmapsPaintNothing) {
  for (TGradientStyle style : {gsNone, gsHorizontal, gsVertical, gsElliptic, gsRectangle, gsVertCenter, gsHorizCenter}) {
    // Zero width, zero height or both, with the largest step count: painting must return and leave
    // the size unchanged.
    for (auto [w, h] : {std::pair{0, 0}, {0, 10}, {10, 0}}) {
      TBitmap bmp;
      bmp.SetSize(w, h);
      PaintGradient(bmp, style, 255, clBlack, clWhite, clBlack);
      EXPECT_EQ(bmp.Width(), w);
    }
  }
}
