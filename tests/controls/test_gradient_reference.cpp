// PaintGradient works out each pixel's final colour and writes it once; it must give exactly the
// picture, and leave exactly the pen and brush, of the shapes drawn one by one through the canvas.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "controls/Gradient.h"
#include "tests/controls/GradientReference.h"

namespace {

const TGradientStyle kStyles[] = {gsNone,      gsHorizontal, gsVertical,   gsElliptic,
                                  gsRectangle, gsVertCenter, gsHorizCenter};

struct Case {
  TGradientStyle style;
  int w, h;
  uint8_t steps;
  TColor start = clBlack, end = clWhite, solid = clBlack;
  // Canvas state before the fill.
  TColor brushColor = clWhite;
  TBrushStyle brushStyle = bsSolid;
  TPenStyle penStyle = psSolid;
  // A canvas bound with an origin and clip of its own, when set.
  bool rebind = false;
  TPoint origin{};
  TRect clip{};

  std::string Describe() const {
    char text[200];
    std::snprintf(text, sizeof text, "style %d, %d x %d, %d steps, %08X -> %08X, solid %08X%s", style, w, h, steps,
                  static_cast<unsigned>(start), static_cast<unsigned>(end), static_cast<unsigned>(solid),
                  rebind ? ", own origin and clip" : "");
    return text;
  }
};

class Random {
 public:
  explicit Random(uint64_t seed) : gen_(seed) {}
  int Int(int lo, int hi) { return lo + static_cast<int>(gen_() % static_cast<uint64_t>(hi - lo + 1)); }
  uint32_t Bits() { return static_cast<uint32_t>(gen_()); }
  // Plain colours mostly; now and then a system colour or a value with a stray top byte, whose
  // low bytes the gradient styles read raw.
  TColor Color() {
    switch (Int(0, 9)) {
      case 0: return SystemColor(Int(0, 30));
      case 1: return static_cast<TColor>(Bits());
      case 2: return Int(0, 1) ? clBlack : clWhite;
      default: return static_cast<TColor>(Bits() & 0xFFFFFFu);
    }
  }
  int Size(int max) {
    switch (Int(0, 3)) {
      case 0: return Int(0, 3);
      case 1: return Int(0, 12);
      default: return Int(0, max);
    }
  }
  uint8_t Steps() {
    switch (Int(0, 4)) {
      case 0: return static_cast<uint8_t>(Int(2, 4));
      case 1: return 255;
      default: return static_cast<uint8_t>(Int(2, 255));
    }
  }
  void Canvas(Case& c) {
    c.start = Color();
    c.end = Color();
    c.solid = Color();
    c.brushColor = Color();
    c.brushStyle = Int(0, 1) ? bsSolid : bsClear;
    const TPenStyle pens[] = {psSolid, psClear, psDot};
    c.penStyle = pens[Int(0, 2)];
  }

 private:
  std::mt19937_64 gen_;
};

// Draws the case both ways on bitmaps holding the same random pixels, so that pixels no step
// paints are checked too, and compares pictures and pen and brush.
::testing::AssertionResult SameAsReference(const Case& c, Random& random) {
  TBitmap fast, reference;
  fast.SetSize(c.w, c.h);
  reference.SetSize(c.w, c.h);
  const size_t count = static_cast<size_t>(c.w) * static_cast<size_t>(c.h);
  for (size_t i = 0; i < count; ++i) fast.Data()[i] = reference.Data()[i] = random.Bits() & 0xFFFFFFu;
  for (TBitmap* b : {&fast, &reference}) {
    TCanvas& canvas = *b->Canvas();
    if (c.rebind) canvas.Bind(b, c.origin, c.clip);
    canvas.Brush.SetColor(c.brushColor);
    canvas.Brush.SetStyle(c.brushStyle);
    canvas.Pen.Style = c.penStyle;
  }
  PaintGradient(fast, c.style, c.steps, c.start, c.end, c.solid);
  PaintGradientReference(reference, c.style, c.steps, c.start, c.end, c.solid);

  int wrong = 0;
  std::string report;
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      if (fast.Pixel(x, y) == reference.Pixel(x, y) || wrong++ >= 4) continue;
      char line[80];
      std::snprintf(line, sizeof line, " (%d,%d) is %06X, drawn step by step %06X;", x, y, fast.Pixel(x, y),
                    reference.Pixel(x, y));
      report += line;
    }
  }
  const TCanvas &f = *fast.Canvas(), &r = *reference.Canvas();
  if (f.Brush.GetColor() != r.Brush.GetColor() || f.Brush.GetStyle() != r.Brush.GetStyle())
    report += " the brush differs;";
  if (f.Pen.Style != r.Pen.Style || f.Pen.Mode != r.Pen.Mode) report += " the pen differs;";
  if (report.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << c.Describe() << ": " << wrong << " pixels differ:" << report;
}

}  // namespace

// Every small size, where rounding, empty bands, a single middle row and crossed last boxes meet.
TEST(GradientFill, SmallSizesMatchStepByStep) {
  Random random(0x5EED0001);
  for (TGradientStyle style : kStyles) {
    for (int w = 0; w <= 6; ++w) {
      for (int h = 0; h <= 6; ++h) {
        for (int steps : {2, 3, 4, 5, 7, 255}) {
          Case c{style, w, h, static_cast<uint8_t>(steps)};
          random.Canvas(c);
          EXPECT_TRUE(SameAsReference(c, random));
        }
      }
    }
  }
}

TEST(GradientFill, RandomCasesMatchStepByStep) {
  Random random(0x5EED0002);
  for (TGradientStyle style : kStyles) {
    for (int n = 0; n < 150; ++n) {
      Case c{style, random.Size(300), random.Size(300), random.Steps()};
      random.Canvas(c);
      EXPECT_TRUE(SameAsReference(c, random));
    }
  }
}

// Long thin bitmaps and large ones, where the rings of the nested shapes are many and narrow.
TEST(GradientFill, LargeAndThinBitmapsMatchStepByStep) {
  Random random(0x5EED0003);
  const struct {
    int w, h, steps;
  } sizes[] = {{1920, 1080, 32}, {1921, 1079, 2}, {801, 601, 255}, {4000, 3, 17}, {2, 3000, 200}, {777, 555, 3}};
  for (TGradientStyle style : kStyles) {
    for (const auto& size : sizes) {
      Case c{style, size.w, size.h, static_cast<uint8_t>(size.steps)};
      random.Canvas(c);
      EXPECT_TRUE(SameAsReference(c, random));
    }
  }
}

// A canvas whose origin is moved and whose clip covers part of the bitmap (or reaches past it):
// the fill reaches exactly the pixels the canvas primitives would.
TEST(GradientFill, MovedOriginAndClipMatchStepByStep) {
  Random random(0x5EED0004);
  for (TGradientStyle style : kStyles) {
    for (int n = 0; n < 40; ++n) {
      Case c{style, random.Size(120), random.Size(120), random.Steps()};
      random.Canvas(c);
      c.rebind = true;
      c.origin = TPoint{random.Int(-30, 30), random.Int(-30, 30)};
      const int l = random.Int(-10, c.w), t = random.Int(-10, c.h);
      c.clip = Rect(l, t, random.Int(l, c.w + 10), random.Int(t, c.h + 10));
      EXPECT_TRUE(SameAsReference(c, random));
    }
  }
}
