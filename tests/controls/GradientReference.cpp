#include "tests/controls/GradientReference.h"

#include <cmath>
#include <limits>

#include "platform/graphics/MulDiv.h"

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
};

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

void PaintHorizontal(TCanvas& c, int w, int h, int s, const StepColors& colors) {
  for (int i = 0; i < s; ++i) {
    c.Brush.SetColor(colors.At(i, s - 1));
    c.FillRect(Rect(MulDiv(i, w, s), 0, MulDiv(i + 1, w, s), h));
  }
}

void PaintVertical(TCanvas& c, int w, int h, int s, const StepColors& colors) {
  for (int i = 0; i < s; ++i) {
    c.Brush.SetColor(colors.At(i, s - 1));
    c.FillRect(Rect(0, MulDiv(i, h, s), w, MulDiv(i + 1, h, s)));
  }
}

// Ellipses from a box one and a half times the bitmap's size, moved in before each is drawn.
void PaintElliptic(TCanvas& c, int w, int h, int s, const StepColors& colors) {
  c.Pen.Style = psClear;
  c.Pen.Mode = pmCopy;
  double x1 = 0 - w / 4.0, y1 = 0 - h / 4.0;
  double x2 = w + w / 4.0, y2 = h + h / 4.0;
  const double dx = (w / 4.0 + w / 2.0) / (s - 1);
  const double dy = (h / 4.0 + h / 2.0) / (s - 1);
  for (int i = 0; i < s; ++i) {
    x1 = x1 + dx;
    x2 = x2 - dx;
    y1 = y1 + dy;
    y2 = y2 - dy;
    c.Brush.SetColor(colors.At(i, s - 1));
    c.Ellipse(Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2));
  }
  c.Pen.Style = psSolid;
}

// Rectangles from the whole bitmap, moved in before each is drawn.
void PaintRectangle(TCanvas& c, int w, int h, int s, const StepColors& colors) {
  c.Pen.Style = psClear;
  c.Pen.Mode = pmCopy;
  double x1 = 0, y1 = 0, x2 = w, y2 = h;
  const double dx = (w / 2.0) / (s - 1);
  const double dy = (h / 2.0) / (s - 1);
  for (int i = 0; i < s; ++i) {
    x1 = x1 + dx;
    x2 = x2 - dx;
    y1 = y1 + dy;
    y2 = y2 - dy;
    c.Brush.SetColor(colors.At(i, s - 1));
    c.FillRect(Rect(Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2)));
  }
  c.Pen.Style = psSolid;
}

// Pairs of rows from the top and bottom edges to the middle, one step a row.
void PaintVertCenter(TCanvas& c, int w, int h, const StepColors& colors) {
  const int half = h / 2;
  if (half == 0) return;
  for (int i = 0; i <= half; ++i) {
    c.Brush.SetColor(colors.At(i, half));
    c.FillRect(Rect(0, i, w, i + 1));
    c.FillRect(Rect(0, h - 1 - i, w, h - i));
  }
}

// Pairs of columns from the left and right edges to the middle, one step a column.
void PaintHorizCenter(TCanvas& c, int w, int h, const StepColors& colors) {
  const int half = w / 2;
  if (half == 0) return;
  for (int i = 0; i <= half; ++i) {
    c.Brush.SetColor(colors.At(i, half));
    c.FillRect(Rect(i, 0, i + 1, h));
    c.FillRect(Rect(w - 1 - i, 0, w - i, h));
  }
}

}  // namespace

void PaintGradientReference(TBitmap& bitmap, TGradientStyle style, uint8_t steps, TColor startColor,
                            TColor endColor, TColor solidColor) {
  TCanvas& c = *bitmap.Canvas();
  const int w = bitmap.Width(), h = bitmap.Height();
  const int s = steps;
  const StepColors colors(startColor, endColor);
  switch (style) {
    case gsNone: PaintSolid(c, w, h, solidColor); break;
    case gsHorizontal: PaintHorizontal(c, w, h, s, colors); break;
    case gsVertical: PaintVertical(c, w, h, s, colors); break;
    case gsElliptic: PaintElliptic(c, w, h, s, colors); break;
    case gsRectangle: PaintRectangle(c, w, h, s, colors); break;
    case gsVertCenter: PaintVertCenter(c, w, h, colors); break;
    case gsHorizCenter: PaintHorizCenter(c, w, h, colors); break;
  }
}
