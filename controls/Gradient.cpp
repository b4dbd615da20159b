// The background fill of the gradient controls: each style mapped to its bands or nested shapes.
#include "controls/Gradient.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/graphics/MulDiv.h"
#include "platform/graphics/NestedShapes.h"
#include "platform/graphics/PixelArea.h"

// The fill gives the picture of its shapes drawn one after another through the canvas, a later
// shape covering an earlier one, but works out each pixel's final colour first and writes it
// once: bands by rows of pixels here, the nested ellipses and rectangles by the nested-shape fill
// of the graphics (which shares the canvas's ellipse rule). This file maps each style to its
// bands or shapes; the boxes come from the same floating-point steps as drawing them one by one.

namespace {

// The colour of step i of n: each raw channel moved i/n of the way from start to end.
struct StepColors {
  int r0, g0, b0, dr, dg, db;
  StepColors(TColor start, TColor end)
      : r0(GetRValue(start)), g0(GetGValue(start)), b0(GetBValue(start)), dr(GetRValue(end) - r0),
        dg(GetGValue(end) - g0), db(GetBValue(end) - b0) {}
  TColor At(int i, int n) const {
    return RGB(r0 + MulDiv(i, dr, n), g0 + MulDiv(i, dg, n), b0 + MulDiv(i, db, n));
  }
  // The pixel the canvas writes for that colour.
  uint32_t PixelAt(int i, int n) const { return ColorToPixel(ColorToRGB(At(i, n))); }
};

// The pixels of steps first .. last of n, as PixelAt gives them. For n >= 1 by exact running
// sums: MulDiv(i, d, n) is the sign of d times floor((2 i |d| + n) / 2n), kept as a quotient and
// a remainder that grow by 2 |d| a step.
std::vector<uint32_t> StepPixels(const StepColors& colors, int first, int last, int n) {
  std::vector<uint32_t> pixels;
  if (last < first) return pixels;
  pixels.reserve(static_cast<size_t>(last - first) + 1);
  if (n <= 0 || first < 0) {
    for (int i = first; i <= last; ++i) pixels.push_back(colors.PixelAt(i, n));
    return pixels;
  }
  struct Channel {
    int base, sign;
    uint64_t q, r, dq, dr;
  };
  const uint64_t den = 2 * static_cast<uint64_t>(n);
  auto channel = [&](int base, int d) {
    const uint64_t magnitude = static_cast<uint64_t>(d < 0 ? -d : d);
    const uint64_t num = 2 * static_cast<uint64_t>(first) * magnitude + static_cast<uint64_t>(n);
    return Channel{base, d < 0 ? -1 : 1, num / den, num % den, 2 * magnitude / den, 2 * magnitude % den};
  };
  Channel ch[3] = {channel(colors.r0, colors.dr), channel(colors.g0, colors.dg), channel(colors.b0, colors.db)};
  for (int i = first;; ++i) {
    pixels.push_back(ColorToPixel(ColorToRGB(RGB(ch[0].base + ch[0].sign * static_cast<int>(ch[0].q),
                                                 ch[1].base + ch[1].sign * static_cast<int>(ch[1].q),
                                                 ch[2].base + ch[2].sign * static_cast<int>(ch[2].q)))));
    if (i == last) break;
    for (Channel& c : ch) {
      c.q += c.dq;
      c.r += c.dr;
      if (c.r >= den) {
        c.r -= den;
        ++c.q;
      }
    }
  }
  return pixels;
}

// A floating-point edge as a pixel coordinate, truncated toward zero.
int Trunc(double v) {
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::trunc(v < lo ? lo : v > hi ? hi : v));
}

void PaintSolid(TCanvas& c, int w, int h, TColor color) {
  c.Brush.SetColor(color);
  c.FillRect(Rect(0, 0, w, h));
}

// Bands i = 0 .. s-1 from MulDiv(i, w, s) to MulDiv(i + 1, w, s): they meet edge to edge and
// cover [0, w) together. One row is made up and copied to every row.
void PaintHorizontal(TCanvas& c, TPixelArea& t, int w, int h, int s, const StepColors& colors) {
  if (s <= 0) return;
  const TSpan cols = TSpan{0, w}.Within(t.Left(), t.Right());
  const TSpan rows = TSpan{0, h}.Within(t.Top(), t.Bottom());
  if (!cols.Empty() && !rows.Empty()) {
    std::vector<uint32_t> row(static_cast<size_t>(cols.To - cols.From));
    const std::vector<uint32_t> pixels = StepPixels(colors, 0, s - 1, s - 1);
    for (int i = 0; i < s; ++i) {
      const int a = MulDiv(i, w, s), b = MulDiv(i + 1, w, s);
      const TSpan band = TSpan{std::min(a, b), std::max(a, b)}.Within(cols.From, cols.To);
      if (band.Empty()) continue;
      std::fill(row.begin() + (band.From - cols.From), row.begin() + (band.To - cols.From), pixels[i]);
    }
    t.CopyRow(row, cols, rows);
  }
  c.Brush.SetColor(colors.At(s - 1, s - 1));
}

// Bands of rows, each filled once.
void PaintVertical(TCanvas& c, TPixelArea& t, int w, int h, int s, const StepColors& colors) {
  if (s <= 0) return;
  const TSpan cols = TSpan{0, w}.Within(t.Left(), t.Right());
  if (!cols.Empty()) {
    const std::vector<uint32_t> pixels = StepPixels(colors, 0, s - 1, s - 1);
    for (int i = 0; i < s; ++i) {
      const int a = MulDiv(i, h, s), b = MulDiv(i + 1, h, s);
      const TSpan band = TSpan{std::min(a, b), std::max(a, b)}.Within(t.Top(), t.Bottom());
      if (band.Empty()) continue;
      const uint32_t px = pixels[static_cast<size_t>(i)];
      for (int64_t y = band.From; y < band.To; ++y) t.Fill(y, cols.From, cols.To, px);
    }
  }
  c.Brush.SetColor(colors.At(s - 1, s - 1));
}

// The step whose colour a row (or column) k of a run of n ends in when steps 0 .. half paint k = i
// and k = n - 1 - i in turn: the later of the two, or -1 for none.
int64_t CenterStep(int64_t k, int64_t n, int64_t half) {
  int64_t step = -1;
  if (k >= 0 && k <= half) step = k;
  const int64_t mirror = n - 1 - k;
  if (mirror >= 0 && mirror <= half) step = std::max(step, mirror);
  return step;
}

// The pixels of the steps that rows (or columns) [from, to) of a run of n end in, by the step's
// number less first; -1 for none painted.
struct TCenterSteps {
  std::vector<int64_t> step;
  std::vector<uint32_t> pixels;
  int64_t first = 0;
};

TCenterSteps CenterSteps(const StepColors& colors, TSpan range, int n, int half) {
  TCenterSteps result;
  int64_t lo = half, hi = -1;
  for (int64_t k = range.From; k < range.To; ++k) {
    const int64_t step = CenterStep(k, n, half);
    result.step.push_back(step);
    if (step >= 0) lo = std::min(lo, step), hi = std::max(hi, step);
  }
  result.first = lo;
  result.pixels = StepPixels(colors, static_cast<int>(lo), static_cast<int>(hi), half);
  return result;
}

void PaintVertCenter(TCanvas& c, TPixelArea& t, int w, int h, const StepColors& colors) {
  const int half = h / 2;
  if (half == 0) return;
  const TSpan cols = TSpan{0, w}.Within(t.Left(), t.Right());
  if (!cols.Empty()) {
    const TCenterSteps steps = CenterSteps(colors, TSpan{t.Top(), t.Bottom()}, h, half);
    for (int64_t y = t.Top(); y < t.Bottom(); ++y) {
      const int64_t step = steps.step[static_cast<size_t>(y - t.Top())];
      if (step >= 0) t.Fill(y, cols.From, cols.To, steps.pixels[static_cast<size_t>(step - steps.first)]);
    }
  }
  c.Brush.SetColor(colors.At(half, half));
}

void PaintHorizCenter(TCanvas& c, TPixelArea& t, int w, int h, const StepColors& colors) {
  const int half = w / 2;
  if (half == 0) return;
  // Every column of [0, w) is painted by some step.
  const TSpan cols = TSpan{0, w}.Within(t.Left(), t.Right());
  const TSpan rows = TSpan{0, h}.Within(t.Top(), t.Bottom());
  if (!cols.Empty() && !rows.Empty()) {
    const TCenterSteps steps = CenterSteps(colors, cols, w, half);
    std::vector<uint32_t> row(static_cast<size_t>(cols.To - cols.From));
    for (size_t x = 0; x < row.size(); ++x) row[x] = steps.pixels[static_cast<size_t>(steps.step[x] - steps.first)];
    t.CopyRow(row, cols, rows);
  }
  c.Brush.SetColor(colors.At(half, half));
}

// Ellipses from a box one and a half times the bitmap's size, moved in before each is drawn.
void PaintElliptic(TCanvas& c, TPixelArea& t, int w, int h, int s, const StepColors& colors) {
  c.Pen.Style = psClear;
  c.Pen.Mode = pmCopy;
  std::vector<TNestedShape> shapes;
  shapes.reserve(static_cast<size_t>(s));
  const std::vector<uint32_t> pixels = StepPixels(colors, 0, s - 1, s - 1);
  double x1 = 0 - w / 4.0, y1 = 0 - h / 4.0;
  double x2 = w + w / 4.0, y2 = h + h / 4.0;
  const double dx = (w / 4.0 + w / 2.0) / (s - 1);
  const double dy = (h / 4.0 + h / 2.0) / (s - 1);
  for (int i = 0; i < s; ++i) {
    x1 = x1 + dx;
    x2 = x2 - dx;
    y1 = y1 + dy;
    y2 = y2 - dy;
    AddNestedShape(shapes, Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2), pixels[static_cast<size_t>(i)], true);
  }
  PaintNestedShapes(t, shapes);
  if (s > 0) c.Brush.SetColor(colors.At(s - 1, s - 1));
  c.Pen.Style = psSolid;
}

// Rectangles from the whole bitmap, moved in before each is drawn.
void PaintRectangle(TCanvas& c, TPixelArea& t, int w, int h, int s, const StepColors& colors) {
  c.Pen.Style = psClear;
  c.Pen.Mode = pmCopy;
  std::vector<TNestedShape> shapes;
  shapes.reserve(static_cast<size_t>(s));
  const std::vector<uint32_t> pixels = StepPixels(colors, 0, s - 1, s - 1);
  double x1 = 0, y1 = 0, x2 = w, y2 = h;
  const double dx = (w / 2.0) / (s - 1);
  const double dy = (h / 2.0) / (s - 1);
  for (int i = 0; i < s; ++i) {
    x1 = x1 + dx;
    x2 = x2 - dx;
    y1 = y1 + dy;
    y2 = y2 - dy;
    AddNestedShape(shapes, Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2), pixels[static_cast<size_t>(i)], false);
  }
  PaintNestedShapes(t, shapes);
  if (s > 0) c.Brush.SetColor(colors.At(s - 1, s - 1));
  c.Pen.Style = psSolid;
}

}  // namespace

void PaintGradient(TBitmap& bitmap, TGradientStyle style, uint8_t steps, TColor startColor, TColor endColor,
                   TColor solidColor) {
  TCanvas& c = *bitmap.Canvas();
  TPixelArea t(bitmap);
  const int w = bitmap.Width(), h = bitmap.Height();
  const int s = steps;
  const StepColors colors(startColor, endColor);
  switch (style) {
    case gsNone: PaintSolid(c, w, h, solidColor); break;
    case gsHorizontal: PaintHorizontal(c, t, w, h, s, colors); break;
    case gsVertical: PaintVertical(c, t, w, h, s, colors); break;
    case gsElliptic: PaintElliptic(c, t, w, h, s, colors); break;
    case gsRectangle: PaintRectangle(c, t, w, h, s, colors); break;
    case gsVertCenter: PaintVertCenter(c, t, w, h, colors); break;
    case gsHorizCenter: PaintHorizCenter(c, t, w, h, colors); break;
  }
}
