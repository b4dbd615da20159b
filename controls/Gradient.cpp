#include "controls/Gradient.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/graphics/MulDiv.h"

// The fill gives the picture of its shapes drawn one after another through the canvas, a later
// shape covering an earlier one, but works out each pixel's final colour first and writes it
// once: bands and pixel rows and columns by rows of pixels, the nested ellipses and rectangles
// row by row, from the last shape back to the first, each painting only what no later shape
// covers. The boxes come from the same floating-point steps, and a pixel belongs to an ellipse by
// the same exact integer test as the canvas's filled ellipse.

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

// A floating-point edge as a pixel coordinate, truncated toward zero.
int Trunc(double v) {
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::trunc(v < lo ? lo : v > hi ? hi : v));
}

int64_t FloorDiv2(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }
int64_t CeilDiv2(int64_t v) { return -FloorDiv2(-v); }

// The pixels the canvas lets drawing reach, in canvas coordinates, and where they lie in the
// bitmap.
class TTarget {
 public:
  explicit TTarget(TBitmap& bitmap) : bitmap_(bitmap) {
    const TCanvas& c = *bitmap.Canvas();
    const TRect d = IntersectRect(c.ClipRect(), Rect(0, 0, bitmap.Width(), bitmap.Height()));
    ox_ = c.Origin().X;
    oy_ = c.Origin().Y;
    if (!d.IsEmpty()) {
      left_ = d.Left - ox_;
      top_ = d.Top - oy_;
      right_ = d.Right - ox_;
      bottom_ = d.Bottom - oy_;
    }
  }
  int64_t Left() const { return left_; }
  int64_t Top() const { return top_; }
  int64_t Right() const { return right_; }
  int64_t Bottom() const { return bottom_; }
  bool Empty() const { return left_ >= right_ || top_ >= bottom_; }

  // Columns [from, to) of canvas row y, all reachable.
  uint32_t* At(int64_t x, int64_t y) { return bitmap_.Scanline(static_cast<int>(y + oy_)) + (x + ox_); }
  void Fill(int64_t y, int64_t from, int64_t to, uint32_t px) { std::fill(At(from, y), At(to, y), px); }

 private:
  TBitmap& bitmap_;
  int64_t ox_ = 0, oy_ = 0;
  int64_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// [from, to) limited to [lo, hi).
struct TRange {
  int64_t from, to;
  TRange Within(int64_t lo, int64_t hi) const { return {std::max(from, lo), std::min(to, hi)}; }
  bool Empty() const { return from >= to; }
};

// A row of pixels in their final colours, copied to the rows [rows.from, rows.to) of the target.
void CopyRow(TTarget& t, const std::vector<uint32_t>& row, TRange cols, TRange rows) {
  const size_t bytes = row.size() * sizeof(uint32_t);
  for (int64_t y = rows.from; y < rows.to; ++y) std::memcpy(t.At(cols.from, y), row.data(), bytes);
}

void PaintSolid(TCanvas& c, int w, int h, TColor color) {
  c.Brush.SetColor(color);
  c.FillRect(Rect(0, 0, w, h));
}

// Bands i = 0 .. s-1 from MulDiv(i, w, s) to MulDiv(i + 1, w, s): they meet edge to edge and
// cover [0, w) together. One row is made up and copied to every row.
void PaintHorizontal(TCanvas& c, TTarget& t, int w, int h, int s, const StepColors& colors) {
  if (s <= 0) return;
  const TRange cols = TRange{0, w}.Within(t.Left(), t.Right());
  const TRange rows = TRange{0, h}.Within(t.Top(), t.Bottom());
  if (!cols.Empty() && !rows.Empty()) {
    std::vector<uint32_t> row(static_cast<size_t>(cols.to - cols.from));
    for (int i = 0; i < s; ++i) {
      const int a = MulDiv(i, w, s), b = MulDiv(i + 1, w, s);
      const TRange band = TRange{std::min(a, b), std::max(a, b)}.Within(cols.from, cols.to);
      if (band.Empty()) continue;
      std::fill(row.begin() + (band.from - cols.from), row.begin() + (band.to - cols.from), colors.PixelAt(i, s - 1));
    }
    CopyRow(t, row, cols, rows);
  }
  c.Brush.SetColor(colors.At(s - 1, s - 1));
}

// Bands of rows, each filled once.
void PaintVertical(TCanvas& c, TTarget& t, int w, int h, int s, const StepColors& colors) {
  if (s <= 0) return;
  const TRange cols = TRange{0, w}.Within(t.Left(), t.Right());
  if (!cols.Empty()) {
    for (int i = 0; i < s; ++i) {
      const int a = MulDiv(i, h, s), b = MulDiv(i + 1, h, s);
      const TRange band = TRange{std::min(a, b), std::max(a, b)}.Within(t.Top(), t.Bottom());
      if (band.Empty()) continue;
      const uint32_t px = colors.PixelAt(i, s - 1);
      for (int64_t y = band.from; y < band.to; ++y) t.Fill(y, cols.from, cols.to, px);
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

void PaintVertCenter(TCanvas& c, TTarget& t, int w, int h, const StepColors& colors) {
  const int half = h / 2;
  if (half == 0) return;
  const TRange cols = TRange{0, w}.Within(t.Left(), t.Right());
  if (!cols.Empty()) {
    for (int64_t y = t.Top(); y < t.Bottom(); ++y) {
      const int64_t step = CenterStep(y, h, half);
      if (step >= 0) t.Fill(y, cols.from, cols.to, colors.PixelAt(static_cast<int>(step), half));
    }
  }
  c.Brush.SetColor(colors.At(half, half));
}

void PaintHorizCenter(TCanvas& c, TTarget& t, int w, int h, const StepColors& colors) {
  const int half = w / 2;
  if (half == 0) return;
  // Every column of [0, w) is painted by some step.
  const TRange cols = TRange{0, w}.Within(t.Left(), t.Right());
  const TRange rows = TRange{0, h}.Within(t.Top(), t.Bottom());
  if (!cols.Empty() && !rows.Empty()) {
    std::vector<uint32_t> row(static_cast<size_t>(cols.to - cols.from));
    for (int64_t x = cols.from; x < cols.to; ++x)
      row[static_cast<size_t>(x - cols.from)] = colors.PixelAt(static_cast<int>(CenterStep(x, w, half)), half);
    CopyRow(t, row, cols, rows);
  }
  c.Brush.SetColor(colors.At(half, half));
}

// ---- Nested shapes ------------------------------------------------------------------------------

// One step's shape: its box with crossed edges exchanged (left < right, top < bottom), and its
// pixel. For an ellipse, the half-width of the row last asked for is kept, since it changes
// little from one row to the next.
struct TShape {
  int64_t left, top, right, bottom;
  uint32_t px;
  bool ellipse;
  bool known = false;  // a holds the half-width of some earlier row
  uint64_t a = 0;
};

// The columns [from, to) of row y of the ellipse inscribed in the box. A pixel is inside when
// its centre lies in the ellipse: with w, h the box's size and, in doubled coordinates,
// X = 2x + 1 - (left + right), Y = 2y + 1 - (top + bottom), when X^2 h^2 <= w^2 (h^2 - Y^2). The
// row's inside is |X| <= A for the largest A with A^2 h^2 <= w^2 (h^2 - Y^2), found exactly in U
// (wide enough for w^2 h^2).
template <typename U>
TRange EllipseRow(TShape& e, int64_t y) {
  const uint64_t w = static_cast<uint64_t>(e.right - e.left);
  const uint64_t h = static_cast<uint64_t>(e.bottom - e.top);
  const int64_t yy = 2 * y + 1 - (e.top + e.bottom);
  const uint64_t ay = static_cast<uint64_t>(yy < 0 ? -yy : yy);  // < h
  const U hh = static_cast<U>(h) * h;
  const U rhs = static_cast<U>(w * w) * (h * h - ay * ay);
  uint64_t a = e.a;
  if (!e.known) {
    a = static_cast<uint64_t>(std::sqrt(static_cast<long double>(rhs)) / static_cast<long double>(h));
    if (a > w) a = w;
    e.known = true;
  }
  while (a > 0 && static_cast<U>(a) * a * hh > rhs) --a;
  while (a < w && static_cast<U>(a + 1) * (a + 1) * hh <= rhs) ++a;
  e.a = a;
  const int64_t sum = e.left + e.right - 1;
  const int64_t lo = CeilDiv2(sum - static_cast<int64_t>(a));
  const int64_t hi = FloorDiv2(sum + static_cast<int64_t>(a));
  return {lo, hi + 1};
}

TRange ShapeRow(TShape& s, int64_t y) {
  if (!s.ellipse) return {s.left, s.right};
  const uint64_t w = static_cast<uint64_t>(s.right - s.left), h = static_cast<uint64_t>(s.bottom - s.top);
  // w^2 h^2 fits in 64 bits when w h < 2^32.
  if (w < (uint64_t{1} << 32) && h < (uint64_t{1} << 32) && w * h < (uint64_t{1} << 32))
    return EllipseRow<uint64_t>(s, y);
  return EllipseRow<unsigned __int128>(s, y);
}

// The parts of one row already painted by later shapes: sorted, disjoint column ranges.
class TRowCover {
 public:
  void Clear() { count_ = 0; }
  // Paints the columns of [from, to) that no earlier call covered, and adds them to the cover.
  void Paint(TTarget& t, int64_t y, int64_t from, int64_t to, uint32_t px) {
    TRange* ranges = ranges_[current_].data();
    TRange* next = ranges_[1 - current_].data();
    size_t n = 0, i = 0;
    while (i < count_ && ranges[i].to < from) next[n++] = ranges[i++];
    TRange merged{from, to};
    int64_t at = from;
    for (; i < count_ && ranges[i].from <= to; ++i) {
      if (ranges[i].from > at) t.Fill(y, at, ranges[i].from, px);
      at = std::max(at, ranges[i].to);
      merged.from = std::min(merged.from, ranges[i].from);
      merged.to = std::max(merged.to, ranges[i].to);
    }
    if (at < to) t.Fill(y, at, to, px);
    next[n++] = merged;
    while (i < count_) next[n++] = ranges[i++];
    current_ = 1 - current_;
    count_ = n;
  }
  bool Covers(int64_t from, int64_t to) const {
    const TRange* ranges = ranges_[current_].data();
    return count_ == 1 && ranges[0].from <= from && ranges[0].to >= to;
  }

 private:
  // At most one range per shape, and there are at most 255 shapes. The ranges are rebuilt from
  // one array into the other.
  std::array<std::array<TRange, 256>, 2> ranges_{};
  int current_ = 0;
  size_t count_ = 0;
};

// Paints the shapes as if drawn in order, writing each pixel once: on each row the shapes are
// taken from the last to the first, each painting only what the later ones left.
void PaintShapes(TTarget& t, std::vector<TShape>& shapes) {
  if (t.Empty() || shapes.empty()) return;
  TRowCover cover;
  for (int64_t y = t.Top(); y < t.Bottom(); ++y) {
    cover.Clear();
    for (size_t i = shapes.size(); i-- > 0;) {
      TShape& s = shapes[i];
      if (y < s.top || y >= s.bottom) continue;
      const TRange cols = ShapeRow(s, y).Within(t.Left(), t.Right());
      if (cols.Empty()) continue;
      cover.Paint(t, y, cols.from, cols.to, s.px);
      if (cover.Covers(t.Left(), t.Right())) break;
    }
  }
}

// The box of a step with its edges exchanged where crossed; false for a box without width or
// height, which paints nothing.
bool AddShape(std::vector<TShape>& shapes, int x1, int y1, int x2, int y2, uint32_t px, bool ellipse) {
  TShape s{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), px, ellipse};
  if (s.left == s.right || s.top == s.bottom) return false;
  shapes.push_back(s);
  return true;
}

// Ellipses from a box one and a half times the bitmap's size, moved in before each is drawn.
void PaintElliptic(TCanvas& c, TTarget& t, int w, int h, int s, const StepColors& colors) {
  c.Pen.Style = psClear;
  c.Pen.Mode = pmCopy;
  std::vector<TShape> shapes;
  shapes.reserve(static_cast<size_t>(s));
  double x1 = 0 - w / 4.0, y1 = 0 - h / 4.0;
  double x2 = w + w / 4.0, y2 = h + h / 4.0;
  const double dx = (w / 4.0 + w / 2.0) / (s - 1);
  const double dy = (h / 4.0 + h / 2.0) / (s - 1);
  for (int i = 0; i < s; ++i) {
    x1 = x1 + dx;
    x2 = x2 - dx;
    y1 = y1 + dy;
    y2 = y2 - dy;
    AddShape(shapes, Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2), colors.PixelAt(i, s - 1), true);
  }
  PaintShapes(t, shapes);
  if (s > 0) c.Brush.SetColor(colors.At(s - 1, s - 1));
  c.Pen.Style = psSolid;
}

// Rectangles from the whole bitmap, moved in before each is drawn.
void PaintRectangle(TCanvas& c, TTarget& t, int w, int h, int s, const StepColors& colors) {
  c.Pen.Style = psClear;
  c.Pen.Mode = pmCopy;
  std::vector<TShape> shapes;
  shapes.reserve(static_cast<size_t>(s));
  double x1 = 0, y1 = 0, x2 = w, y2 = h;
  const double dx = (w / 2.0) / (s - 1);
  const double dy = (h / 2.0) / (s - 1);
  for (int i = 0; i < s; ++i) {
    x1 = x1 + dx;
    x2 = x2 - dx;
    y1 = y1 + dy;
    y2 = y2 - dy;
    AddShape(shapes, Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2), colors.PixelAt(i, s - 1), false);
  }
  PaintShapes(t, shapes);
  if (s > 0) c.Brush.SetColor(colors.At(s - 1, s - 1));
  c.Pen.Style = psSolid;
}

}  // namespace

void PaintGradient(TBitmap& bitmap, TGradientStyle style, uint8_t steps, TColor startColor, TColor endColor,
                   TColor solidColor) {
  TCanvas& c = *bitmap.Canvas();
  TTarget t(bitmap);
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
