/*
 * Tests the bitmap and its canvas by drawing on bitmaps filled with a marker colour and reading
 * back which pixels changed. Picture turns a bitmap into rows of characters so a whole drawing can
 * be compared at once. InsideEllipse is the reference for filled ellipses: a pixel belongs when
 * its centre lies in the ellipse inscribed in the box. Fills and rectangles leave out their right
 * and bottom edges, lines leave out their end point, and crossed corners are swapped. The clip
 * rectangle is in bitmap pixels, while drawing coordinates are shifted by the canvas origin.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMarker = 0x123456;  // a background no drawing here uses

// A bitmap filled with a marker, so that any pixel a drawing touches shows.
void Prepare(TBitmap& bmp, int w, int h, uint32_t fill = kMarker) {
  bmp.SetSize(w, h);
  std::fill(bmp.Data(), bmp.Data() + static_cast<size_t>(w) * h, fill);
}

// The picture as rows of characters: '.' for the marker, otherwise the given key.
std::vector<std::string> Picture(const TBitmap& bmp, uint32_t px, char key = '#') {
  std::vector<std::string> rows;
  for (int y = 0; y < bmp.Height(); ++y) {
    std::string row;
    for (int x = 0; x < bmp.Width(); ++x) row += bmp.Pixel(x, y) == px ? key : bmp.Pixel(x, y) == kMarker ? '.' : '?';
    rows.push_back(row);
  }
  return rows;
}

bool InsideEllipse(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t px, int64_t py) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const int64_t w = x2 - x1, h = y2 - y1;
  if (w == 0 || h == 0) return false;
  // Doubling keeps pixel centres whole: X is twice the centre's offset from the box's middle, and
  // the test is (X/w)^2 + (Y/h)^2 <= 1 multiplied by w^2 h^2. For box 0, 0, 9, 7, pixel (4, 3)
  // gives X = Y = 0 and is inside. Pixel (0, 0) gives 64 * 49 + 36 * 81 = 6052 > 3969 and is
  // outside.
  const int64_t X = 2 * px + 1 - (x1 + x2), Y = 2 * py + 1 - (y1 + y2);
  return X * X * h * h + Y * Y * w * w <= w * w * h * h;
}

}  // namespace

TEST(Bitmap, NewSizeIsWhiteAndSameSizeKeepsThePicture) {
  TBitmap bmp;
  EXPECT_EQ(bmp.Width(), 0);
  bmp.SetSize(4, 3);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(bmp.Data()[i], TBitmap::kInitialPixel);
  bmp.Data()[5] = 0x0000FF;
  bmp.SetWidth(4);
  bmp.SetHeight(3);
  EXPECT_EQ(bmp.Data()[5], 0x0000FFu);
  // Changing a dimension starts the picture over in white, as pixel (0, 1) shows.
  bmp.SetSize(5, 3);
  EXPECT_EQ(bmp.Pixel(0, 1), kWhite);
  EXPECT_EQ(bmp.Canvas()->ClipRect(), Rect(0, 0, 5, 3));
  EXPECT_EQ(bmp.Canvas()->Origin(), (TPoint{0, 0}));
  EXPECT_EQ(bmp.Canvas()->Target(), &bmp);
  bmp.SetSize(-3, 2);
  EXPECT_EQ(bmp.Width(), 0);
}

TEST(Canvas, FillRectExchangesCrossedEdgesClipsAndResolvesColours) {
  TBitmap a, b;
  Prepare(a, 8, 6);
  Prepare(b, 8, 6);
  a.Canvas()->Brush.SetColor(clRed);
  b.Canvas()->Brush.SetColor(clRed);
  a.Canvas()->FillRect(Rect(2, 1, 5, 4));
  // Rect(2, 1, 5, 4) fills columns 2 to 4 and rows 1 to 3. Its crossed form fills the same pixels.
  b.Canvas()->FillRect(Rect(5, 4, 2, 1));
  EXPECT_EQ(Picture(a, 0xFF0000), Picture(b, 0xFF0000));
  EXPECT_EQ(Picture(a, 0xFF0000), (std::vector<std::string>{"........", "..###...", "..###...", "..###...",
                                                             "........", "........"}));

  Prepare(a, 4, 3);
  a.Canvas()->Brush.SetColor(clBtnFace);
  a.Canvas()->FillRect(Rect(-5, -5, 2, 100));
  EXPECT_EQ(Picture(a, 0xC0C0C0), (std::vector<std::string>{"##..", "##..", "##.."}));

  Prepare(a, 4, 3);
  a.Canvas()->Brush.SetStyle(bsClear);
  a.Canvas()->FillRect(Rect(0, 0, 4, 3));
  a.Canvas()->FillRect(Rect(1, 1, 1, 3));
  EXPECT_EQ(Picture(a, 0), (std::vector<std::string>{"....", "....", "...."}));
  a.Canvas()->Brush.SetColor(clBlack);  // a colour makes the brush solid again
  EXPECT_EQ(a.Canvas()->Brush.GetStyle(), bsSolid);
}

TEST(Canvas, OriginAndClipRectLimitDrawing) {
  TBitmap bmp;
  Prepare(bmp, 6, 5);
  TCanvas canvas;
  // Canvas (0, 0) is bitmap (2, 1) and the clip covers bitmap columns 2 to 4, rows 1 and 2, so the
  // huge fill lands there only. SetPixel(-1, 0) aims at bitmap (1, 1), outside the clip.
  canvas.Bind(&bmp, TPoint{2, 1}, Rect(2, 1, 5, 3));
  canvas.Brush.SetColor(clBlack);
  canvas.FillRect(Rect(-10, -10, 100, 100));
  canvas.SetPixel(-1, 0, clBlack);  // left of the clip
  EXPECT_EQ(Picture(bmp, 0), (std::vector<std::string>{"......", "..###.", "..###.", "......", "......"}));
  EXPECT_EQ(canvas.GetPixel(0, 0), clBlack);
  EXPECT_EQ(canvas.GetPixel(-1, 0), static_cast<TColor>(0xFFFFFFFF));
  canvas.Bind(&bmp, TPoint{0, 0}, Rect(-10, -10, 100, 100));  // a clip larger than the bitmap
  canvas.FillRect(Rect(0, 0, 100, 100));
  EXPECT_EQ(bmp.Pixel(5, 4), 0u);
}

// The worked cases of the inside rule: a pixel is inside when its centre is in the ellipse.
TEST(Ellipse, InscribedCases) {
  TBitmap bmp;
  Prepare(bmp, 100, 20);
  TCanvas& c = *bmp.Canvas();
  c.Pen.Style = psClear;
  c.Brush.SetColor(clBlack);
  c.Ellipse(0, 0, 100, 20);
  EXPECT_EQ(bmp.Pixel(0, 0), kMarker);
  EXPECT_EQ(bmp.Pixel(99, 19), kMarker);
  EXPECT_EQ(bmp.Pixel(0, 10), 0u);
  EXPECT_EQ(bmp.Pixel(50, 0), 0u);
  EXPECT_EQ(bmp.Pixel(50, 19), 0u);

  // The header's first ellipse covers the whole bitmap, corners included.
  Prepare(bmp, 406, 25);
  c.Ellipse(-91, -5, 497, 30);
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 406; ++x) ASSERT_EQ(bmp.Pixel(x, y), 0u) << x << "," << y;

  // Boxes without width or height paint nothing.
  Prepare(bmp, 406, 25);
  c.Ellipse(202, 12, 203, 12);
  c.Ellipse(50, 3, 50, 20);
  for (int i = 0; i < 406 * 25; ++i) ASSERT_EQ(bmp.Data()[i], kMarker);
}

TEST(Ellipse, MatchesTheCentreRuleForEveryBoxUpTo13) {
  TBitmap bmp;
  TCanvas& c = *bmp.Canvas();
  c.Pen.Style = psClear;
  c.Brush.SetColor(clBlack);
  for (int w = 0; w <= 13; ++w) {
    for (int h = 0; h <= 13; ++h) {
      Prepare(bmp, 18, 18);
      // Boxes with an odd w + h are given with their corners swapped, so crossed boxes are covered
      // throughout the sweep.
      const bool crossed = (w + h) % 2 == 1;
      if (crossed) c.Ellipse(2 + w, 3 + h, 2, 3);
      else c.Ellipse(2, 3, 2 + w, 3 + h);
      for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
          ASSERT_EQ(bmp.Pixel(x, y) == 0, InsideEllipse(2, 3, 2 + w, 3 + h, x, y)) << w << "x" << h << " @" << x << "," << y;
    }
  }
}

// Boxes of billions of pixels must not overflow: a window onto the top edge of a huge ellipse,
// checked against long double arithmetic wherever that is unambiguous.
TEST(Ellipse, HugeBoxesStayExact) {
  // Here x1 + x2 is 0 and the box is 4000000000 by 2000000008, so w^2 h^2 is near 6.4e37, far
  // beyond a 64-bit integer.
  const int64_t x1 = -2000000000, y1 = -1000000000, x2 = 2000000000, y2 = 1000000008;
  TBitmap bmp;
  Prepare(bmp, 200, 8);
  TCanvas canvas;
  // Bitmap pixel (x, y) is canvas (x + 126400, y - 1000000000), so the window holds the box's
  // eight top rows, just right of its middle.
  canvas.Bind(&bmp, TPoint{-126400, 1000000000}, Rect(0, 0, 200, 8));
  canvas.Pen.Style = psClear;
  canvas.Brush.SetColor(clBlack);
  canvas.Ellipse(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2));
  int inside = 0, outside = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 200; ++x) {
      const long double px = x + 126400, py = y - 1000000000;
      const long double w = x2 - x1, h = y2 - y1;
      const long double X = 2 * px + 1 - (x1 + x2), Y = 2 * py + 1 - (y1 + y2);
      const long double lhs = X * X * h * h + Y * Y * w * w, rhs = w * w * h * h;
      // Pixels whose two sides agree to about 15 digits are skipped, because long double cannot
      // settle them. Every other pixel must match exactly.
      if (std::abs(lhs - rhs) < rhs * 1e-15L) continue;
      const bool expected = lhs <= rhs;
      (expected ? inside : outside)++;
      ASSERT_EQ(bmp.Pixel(x, y) == 0, expected) << x << "," << y;
    }
  }
  EXPECT_GT(inside, 0);
  EXPECT_GT(outside, 0);
}

TEST(Ellipse, PenDrawsTheRimAndClearBrushLeavesTheInside) {
  TBitmap bmp;
  Prepare(bmp, 9, 7);
  TCanvas& c = *bmp.Canvas();
  c.Pen.Color = clRed;
  c.Brush.SetColor(clBlack);
  c.Ellipse(0, 0, 9, 7);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool in = InsideEllipse(0, 0, 9, 7, x, y);
      // The rim is every inside pixel with a four-neighbour outside. The pen paints the rim red
      // and the brush paints the rest black.
      const bool rim = in && (!InsideEllipse(0, 0, 9, 7, x - 1, y) || !InsideEllipse(0, 0, 9, 7, x + 1, y) ||
                              !InsideEllipse(0, 0, 9, 7, x, y - 1) || !InsideEllipse(0, 0, 9, 7, x, y + 1));
      const uint32_t expected = !in ? kMarker : rim ? 0xFF0000 : 0;
      EXPECT_EQ(bmp.Pixel(x, y), expected) << x << "," << y;
    }
  }
  Prepare(bmp, 9, 7);
  c.Brush.SetStyle(bsClear);
  c.Ellipse(0, 0, 9, 7);
  EXPECT_EQ(bmp.Pixel(4, 3), kMarker);
  EXPECT_EQ(bmp.Pixel(4, 0), 0xFF0000u);
}

TEST(Lines, SetTheStartAndEveryPixelTowardsTheEndButNotTheEnd) {
  struct Case {
    const char* name;
    std::vector<TPoint> points;
    std::vector<std::string> expected;
  } cases[] = {
      {"right", {{1, 1}, {5, 1}}, {"......", ".####.", "......", "......"}},
      {"left", {{5, 1}, {1, 1}}, {"......", "..####", "......", "......"}},
      {"down", {{2, 0}, {2, 3}}, {"..#...", "..#...", "..#...", "......"}},
      {"up", {{2, 3}, {2, 0}}, {"......", "..#...", "..#...", "..#..."}},
      {"zero length", {{3, 2}, {3, 2}}, {"......", "......", "......", "......"}},
      {"three points", {{0, 3}, {0, 0}, {4, 0}}, {"####..", "#.....", "#.....", "#....."}},
      {"diagonal", {{0, 0}, {3, 3}}, {"#.....", ".#....", "..#...", "......"}},
      {"shallow", {{0, 0}, {6, 2}}, {"##....", "..###.", ".....#", "......"}},
      {"clipped", {{-3, 2}, {20, 2}}, {"......", "......", "######", "......"}},
  };
  // Each segment leaves its end for the next one. So "left" sets 5, 4, 3, 2, and in "three points"
  // the corner (0, 0) is drawn by the second segment.
  for (const Case& c : cases) {
    TBitmap bmp;
    Prepare(bmp, 6, 4);
    bmp.Canvas()->Pen.Color = clBlack;
    bmp.Canvas()->Polyline(c.points);
    EXPECT_EQ(Picture(bmp, 0), c.expected) << c.name;
    // MoveTo and LineTo draw the same.
    Prepare(bmp, 6, 4);
    bmp.Canvas()->MoveTo(c.points[0].X, c.points[0].Y);
    for (size_t i = 1; i < c.points.size(); ++i) bmp.Canvas()->LineTo(c.points[i].X, c.points[i].Y);
    EXPECT_EQ(Picture(bmp, 0), c.expected) << c.name << " by LineTo";
    EXPECT_EQ(bmp.Canvas()->PenPos(), c.points.back());
  }
}

TEST(Lines, ClearPenDrawsNothingAndDottedPenAlternates) {
  TBitmap bmp;
  Prepare(bmp, 8, 2);
  TCanvas& c = *bmp.Canvas();
  c.Pen.Color = clBlack;
  c.Pen.Style = psClear;
  c.MoveTo(0, 0);
  c.LineTo(8, 0);
  EXPECT_EQ(c.PenPos(), (TPoint{8, 0}));
  c.Pen.Style = psDot;
  c.MoveTo(0, 1);
  // Counting pixels along the path, the first segment sets counts 0 and 2. The second segment goes
  // on from count 3 and sets 4 and 6.
  c.LineTo(3, 1);
  c.LineTo(8, 1);  // the pattern runs on across the joint
  EXPECT_EQ(Picture(bmp, 0), (std::vector<std::string>{"........", "#.#.#.#."}));
}

TEST(Rectangle, OutlineFillAndDottedOutline) {
  TBitmap bmp;
  Prepare(bmp, 7, 5);
  TCanvas& c = *bmp.Canvas();
  c.Pen.Color = clBlack;
  c.Brush.SetColor(clRed);
  c.Rectangle(0, 0, 6, 4);
  EXPECT_EQ(Picture(bmp, 0), (std::vector<std::string>{"######.", "#????#.", "#????#.", "######.", "......."}));
  EXPECT_EQ(bmp.Pixel(1, 1), 0xFF0000u);

  // Dotted and transparent: every other pixel clockwise from the top-left corner.
  Prepare(bmp, 7, 5);
  c.Pen.Style = psDot;
  c.Brush.SetStyle(bsClear);
  c.Rectangle(0, 0, 6, 4);
  // The perimeter has 16 pixels. Counts 0, 2 and 4 fall on the top row, 6 and 8 on the right
  // column at rows 1 and 3, 10 and 12 on the bottom at x 3 and 1, and 14 on the left at row 2.
  EXPECT_EQ(Picture(bmp, 0), (std::vector<std::string>{"#.#.#..", ".....#.", "#......", ".#.#.#.", "......."}));

  // One pixel high or wide, and crossed edges.
  Prepare(bmp, 7, 5);
  c.Pen.Style = psSolid;
  c.Rectangle(1, 1, 5, 2);
  // Rectangle(6, 4, 5, 1) is the crossed form of column 5, rows 1 to 3. Rectangle(0, 4, 1, 5) is
  // the single pixel (0, 4).
  c.Rectangle(6, 4, 5, 1);
  c.Rectangle(0, 4, 1, 5);
  EXPECT_EQ(Picture(bmp, 0), (std::vector<std::string>{".......", ".#####.", ".....#.", ".....#.", "#......"}));
}

TEST(Blit, CopiesClipsAndHandlesOverlap) {
  TBitmap src, dst;
  Prepare(src, 4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) src.Scanline(y)[x] = static_cast<uint32_t>(y * 16 + x);
  Prepare(dst, 5, 4);
  // Destination (2, 1) takes source (1, 1), which is 1 * 16 + 1 = 17. Destination (4, 2) takes
  // source (3, 2), which is 35.
  dst.Canvas()->BitBlt(2, 1, 4, 3, *src.Canvas(), 1, 1);  // source runs out at the right and bottom
  EXPECT_EQ(dst.Pixel(2, 1), 17u);
  EXPECT_EQ(dst.Pixel(4, 2), 35u);
  EXPECT_EQ(dst.Pixel(2, 3), kMarker);  // no source row 3
  EXPECT_EQ(dst.Pixel(1, 1), kMarker);

  // Within one bitmap, shifted right by one: the copy reads the picture from before it.
  src.Canvas()->BitBlt(1, 0, 3, 1, *src.Canvas(), 0, 0);
  EXPECT_EQ(src.Pixel(1, 0), 0u);
  EXPECT_EQ(src.Pixel(2, 0), 1u);
  EXPECT_EQ(src.Pixel(3, 0), 2u);

  TBitmap logo;
  Prepare(logo, 2, 2, 0x00FF00);
  logo.Scanline(0)[0] = 0xABCDEF;
  Prepare(dst, 3, 3);
  dst.Canvas()->Draw(1, 1, logo, true, 0x00FF00);
  EXPECT_EQ(dst.Pixel(1, 1), 0xABCDEFu);
  EXPECT_EQ(dst.Pixel(2, 2), kMarker);
  dst.Canvas()->Draw(1, 1, logo);
  EXPECT_EQ(dst.Pixel(2, 2), 0x00FF00u);

  // A picture that hangs over every edge keeps to the canvas's clip, whatever its origin.
  Prepare(dst, 3, 3);
  dst.Canvas()->Draw(-1, -1, logo);
  EXPECT_EQ(dst.Pixel(0, 0), 0x00FF00u);
  EXPECT_EQ(dst.Pixel(1, 0), kMarker);
  dst.Canvas()->Draw(2, 2, logo);
  EXPECT_EQ(dst.Pixel(2, 2), 0xABCDEFu);
  TCanvas part;
  // Canvas x 0 is bitmap column 1 and the clip is column 1 alone. The logo drawn at x -1 spans
  // columns 0 and 1, but only column 1 changes.
  part.Bind(&dst, {1, 0}, {1, 0, 2, 3});
  Prepare(dst, 3, 3);
  part.Draw(-1, 0, logo);
  EXPECT_EQ(dst.Pixel(0, 0), kMarker);
  EXPECT_EQ(dst.Pixel(1, 0), 0x00FF00u);
  EXPECT_EQ(dst.Pixel(1, 1), 0x00FF00u);
  EXPECT_EQ(dst.Pixel(2, 0), kMarker);
}
