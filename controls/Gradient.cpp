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
    const std::vector<uint32_t> pixels = StepPixels(colors, 0, s - 1, s - 1);
    for (int i = 0; i < s; ++i) {
      const int a = MulDiv(i, w, s), b = MulDiv(i + 1, w, s);
      const TRange band = TRange{std::min(a, b), std::max(a, b)}.Within(cols.from, cols.to);
      if (band.Empty()) continue;
      std::fill(row.begin() + (band.from - cols.from), row.begin() + (band.to - cols.from), pixels[i]);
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
    const std::vector<uint32_t> pixels = StepPixels(colors, 0, s - 1, s - 1);
    for (int i = 0; i < s; ++i) {
      const int a = MulDiv(i, h, s), b = MulDiv(i + 1, h, s);
      const TRange band = TRange{std::min(a, b), std::max(a, b)}.Within(t.Top(), t.Bottom());
      if (band.Empty()) continue;
      const uint32_t px = pixels[static_cast<size_t>(i)];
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

// The pixels of the steps that rows (or columns) [from, to) of a run of n end in, by the step's
// number less first; -1 for none painted.
struct TCenterSteps {
  std::vector<int64_t> step;
  std::vector<uint32_t> pixels;
  int64_t first = 0;
};

TCenterSteps CenterSteps(const StepColors& colors, TRange range, int n, int half) {
  TCenterSteps result;
  int64_t lo = half, hi = -1;
  for (int64_t k = range.from; k < range.to; ++k) {
    const int64_t step = CenterStep(k, n, half);
    result.step.push_back(step);
    if (step >= 0) lo = std::min(lo, step), hi = std::max(hi, step);
  }
  result.first = lo;
  result.pixels = StepPixels(colors, static_cast<int>(lo), static_cast<int>(hi), half);
  return result;
}

void PaintVertCenter(TCanvas& c, TTarget& t, int w, int h, const StepColors& colors) {
  const int half = h / 2;
  if (half == 0) return;
  const TRange cols = TRange{0, w}.Within(t.Left(), t.Right());
  if (!cols.Empty()) {
    const TCenterSteps steps = CenterSteps(colors, TRange{t.Top(), t.Bottom()}, h, half);
    for (int64_t y = t.Top(); y < t.Bottom(); ++y) {
      const int64_t step = steps.step[static_cast<size_t>(y - t.Top())];
      if (step >= 0) t.Fill(y, cols.from, cols.to, steps.pixels[static_cast<size_t>(step - steps.first)]);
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
    const TCenterSteps steps = CenterSteps(colors, cols, w, half);
    std::vector<uint32_t> row(static_cast<size_t>(cols.to - cols.from));
    for (size_t x = 0; x < row.size(); ++x) row[x] = steps.pixels[static_cast<size_t>(steps.step[x] - steps.first)];
    CopyRow(t, row, cols, rows);
  }
  c.Brush.SetColor(colors.At(half, half));
}

// ---- Nested shapes ------------------------------------------------------------------------------

// One step's shape: its box with crossed edges exchanged (left < right, top < bottom), and its
// pixel. An ellipse also keeps what finding its rows needs.
struct TShape {
  int64_t left, top, right, bottom;
  uint32_t px;
  bool ellipse;
  // Ellipse: the box's width and height and their squares; exact when w^2 h^2 fits in 64 bits
  // and h^2 in the 53 bits of a double's mantissa; the centre line sum = left + right - 1 in
  // doubled coordinates.
  bool exact = false;
  uint64_t w = 0, h = 0, ww = 0, hh = 0;
  double slope = 0;  // w / h
  int64_t sum = 0;
};

TShape MakeShape(int x1, int y1, int x2, int y2, uint32_t px, bool ellipse) {
  TShape s{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), px, ellipse};
  if (ellipse) {
    s.w = static_cast<uint64_t>(s.right - s.left);
    s.h = static_cast<uint64_t>(s.bottom - s.top);
    s.ww = s.w * s.w;  // both below 2^32
    s.hh = s.h * s.h;
    s.exact = s.w * s.h < (uint64_t{1} << 32) && s.h < (uint64_t{1} << 26);
    s.slope = s.h ? static_cast<double>(s.w) / static_cast<double>(s.h) : 0;
    s.sum = s.left + s.right - 1;
  }
  return s;
}

// The largest A (at most w) with A^2 h^2 <= rhs, starting from a guess; U is wide enough for
// w^2 h^2.
template <typename U>
uint64_t HalfWidth(uint64_t a, uint64_t w, U hh, U rhs) {
  if (a > w) a = w;
  while (a > 0 && static_cast<U>(a) * a * hh > rhs) --a;
  while (a < w && static_cast<U>(a + 1) * (a + 1) * hh <= rhs) ++a;
  return a;
}

// The columns [from, to) of row y (top <= y < bottom) of the ellipse inscribed in the box. A
// pixel is inside when its centre lies in the ellipse: in doubled coordinates
// X = 2x + 1 - (left + right), Y = 2y + 1 - (top + bottom), when X^2 h^2 <= w^2 (h^2 - Y^2). So
// the row's inside is |X| <= A for the largest A with A^2 h^2 <= w^2 (h^2 - Y^2), found exactly.
// Rows at the same distance above and below the centre share A: known holds it by |Y| / 2 where
// there is room (kUnknown until found).
constexpr uint32_t kUnknown = 0xFFFFFFFFu;

TRange EllipseRow(const TShape& e, int64_t y, uint32_t* known) {
  const int64_t yy = 2 * y + 1 - (e.top + e.bottom);
  const uint64_t ay = static_cast<uint64_t>(yy < 0 ? -yy : yy);  // < h
  uint64_t a;
  if (known && known[ay >> 1] != kUnknown) {
    a = known[ay >> 1];
  } else {
    const uint64_t inner = e.hh - ay * ay;
    if (e.exact) {
      // A = floor(w sqrt(inner) / h), which x carries with a relative error of a few units in
      // the last place: its whole part is A unless x lies that close to a whole number.
      const double x = e.slope * std::sqrt(static_cast<double>(inner));
      const uint64_t whole = static_cast<uint64_t>(x);
      const double fraction = x - static_cast<double>(whole), margin = x * 0x1p-48;
      if (fraction > margin && fraction < 1 - margin)
        a = whole;
      else
        a = HalfWidth<uint64_t>(whole, e.w, e.hh, e.ww * inner);
    } else {
      using U = unsigned __int128;
      const U rhs = static_cast<U>(e.ww) * inner;
      const uint64_t guess =
          static_cast<uint64_t>(std::sqrt(static_cast<long double>(rhs)) / static_cast<long double>(e.h));
      a = HalfWidth<U>(guess, e.w, static_cast<U>(e.hh), rhs);
    }
    if (known) known[ay >> 1] = static_cast<uint32_t>(a);
  }
  // lo = ceil((sum - A) / 2), hi = floor((sum + A) / 2); shifting right floors.
  const int64_t lo = -((static_cast<int64_t>(a) - e.sum) >> 1);
  const int64_t hi = (e.sum + static_cast<int64_t>(a)) >> 1;
  return {lo, hi + 1};
}

// The half-widths each ellipse has found so far, by |Y| / 2, for the ellipses narrower than
// 2^31 (so that no half-width is kUnknown) while the whole stays within a bound.
class TKnownWidths {
 public:
  explicit TKnownWidths(const std::vector<TShape>& shapes) : offsets_(shapes.size(), kNone) {
    constexpr size_t kMaxEntries = size_t{1} << 22;
    size_t total = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
      const TShape& s = shapes[i];
      if (!s.ellipse || s.w >= (uint64_t{1} << 31) || s.h < 2) continue;
      const size_t size = static_cast<size_t>((s.h + 1) / 2);
      if (size > kMaxEntries - total) break;
      offsets_[i] = total;
      total += size;
    }
    widths_.assign(total, kUnknown);
  }
  uint32_t* For(size_t shape) { return offsets_[shape] == kNone ? nullptr : widths_.data() + offsets_[shape]; }

 private:
  static constexpr size_t kNone = ~size_t{0};
  std::vector<size_t> offsets_;
  std::vector<uint32_t> widths_;
};

// The columns of row y that a shape paints, limited to [left, right) (empty when none).
TRange ShapeRow(const TShape& s, int64_t y, int64_t left, int64_t right, uint32_t* known) {
  if (y < s.top || y >= s.bottom) return {0, 0};
  const TRange r = (s.ellipse ? EllipseRow(s, y, known) : TRange{s.left, s.right}).Within(left, right);
  return r.Empty() ? TRange{0, 0} : r;
}

// The parts of one row already painted by later shapes: sorted, disjoint column ranges.
class TRowCover {
 public:
  void Clear() { count_ = 0; }
  // The cover of a row painted elsewhere: one range, or nothing.
  void Set(TRange painted) {
    ranges_[current_][0] = painted;
    count_ = painted.Empty() ? 0 : 1;
  }
  // Paints the columns of [from, to) that no earlier call covered, and adds them to the cover.
  void Paint(TTarget& t, int64_t y, int64_t from, int64_t to, uint32_t px) {
    TRange* ranges = ranges_[current_].data();
    if (count_ == 0) {
      t.Fill(y, from, to, px);
      ranges[0] = {from, to};
      count_ = 1;
      return;
    }
    if (count_ == 1 && from <= ranges[0].from && to >= ranges[0].to) {
      // Around what is painted: the usual case of shapes nested in one another.
      t.Fill(y, from, ranges[0].from, px);
      t.Fill(y, ranges[0].to, to, px);
      ranges[0] = {from, to};
      return;
    }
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
  // Copies the covered columns of row y - 1 into row y.
  void CopyDown(TTarget& t, int64_t y) const {
    const TRange* ranges = ranges_[current_].data();
    for (size_t i = 0; i < count_; ++i) {
      std::memcpy(t.At(ranges[i].from, y), t.At(ranges[i].from, y - 1),
                  static_cast<size_t>(ranges[i].to - ranges[i].from) * sizeof(uint32_t));
    }
  }

 private:
  // At most one range per shape, and there are at most 255 shapes. The ranges are rebuilt from
  // one array into the other.
  std::array<std::array<TRange, 256>, 2> ranges_;
  int current_ = 0;
  size_t count_ = 0;
};

// Writes runs of pixels one after another from the start of a row's painted part to its end,
// eight pixels a step. A run's last step may reach up to seven pixels past it, into the runs
// after it, which are written later; near the end, where that would reach past the end, the
// pixels are written one by one.
class TRunWriter {
 public:
  TRunWriter(uint32_t* row, size_t length) : at_(row), end_(row + length) {}
  void Run(size_t length, uint32_t px) {
    const uint32_t eight[8] = {px, px, px, px, px, px, px, px};
    // Locals, which the stores cannot alias.
    uint32_t* at = at_;
    uint32_t* const stop = at + length;
    at_ = stop;
    if (end_ - stop >= 8) {
      do {
        std::memcpy(at, eight, sizeof eight);
        at += 8;
      } while (at < stop);
    } else {
      for (; at < stop; ++at) *at = px;
    }
  }

 private:
  uint32_t* at_;
  uint32_t* const end_;
};

// A row of shapes nested in one another, taken from the last shape to the first: the innermost
// span, and the pieces each earlier shape shows left and right of the shapes after it. The row
// is then written from left to right in one pass.
class TNestedRow {
 public:
  explicit TNestedRow(size_t shapes) : left_(shapes), right_(shapes) {}

  void Clear() {
    count_ = 0;
    painted_ = {0, 0};
    nested_ = true;
  }
  // Adds the span of the next shape back towards the first. A span that neither holds nor lies
  // within what the later shapes cover ends the nesting: such a row is painted the general way.
  void Add(TRange s, uint32_t px) {
    if (s.Empty() || !nested_) return;
    if (painted_.Empty()) {
      painted_ = s;
      inner_ = {static_cast<size_t>(s.to - s.from), px};
    } else if (s.from <= painted_.from && s.to >= painted_.to) {
      left_[count_] = {static_cast<size_t>(painted_.from - s.from), px};
      right_[count_] = {static_cast<size_t>(s.to - painted_.to), px};
      ++count_;
      painted_ = s;
    } else if (s.from < painted_.from || s.to > painted_.to) {
      nested_ = false;
    }
  }
  bool Nested() const { return nested_; }
  TRange Painted() const { return painted_; }

  void Write(TTarget& t, int64_t y) const {
    if (painted_.Empty()) return;
    TRunWriter writer(t.At(painted_.from, y), static_cast<size_t>(painted_.to - painted_.from));
    for (size_t k = count_; k-- > 0;) writer.Run(left_[k].length, left_[k].px);
    writer.Run(inner_.length, inner_.px);
    for (size_t k = 0; k < count_; ++k) writer.Run(right_[k].length, right_[k].px);
  }

 private:
  // A piece's length and pixel.
  struct TPiece {
    size_t length;
    uint32_t px;
  };
  // The innermost span; then for the k-th shape out from it, its pieces left and right of the
  // spans inside it.
  TPiece inner_{0, 0};
  std::vector<TPiece> left_, right_;
  size_t count_ = 0;
  TRange painted_{0, 0};
  bool nested_ = true;
};

// Paints the shapes as if drawn in order, writing each pixel once: on each row the shapes are
// taken from the last to the first, each painting only what the later ones left. A row whose
// shapes cover the same columns as the row above is a copy of it.
void PaintShapes(TTarget& t, const std::vector<TShape>& shapes) {
  if (t.Empty() || shapes.empty()) return;
  const size_t n = shapes.size();
  std::vector<TRange> spans(n);  // of the row above, then of this row
  TRowCover cover;                // what the row above painted
  TNestedRow nested(n);
  TKnownWidths known(shapes);
  std::vector<uint32_t*> knownOf(n);
  for (size_t i = 0; i < n; ++i) knownOf[i] = known.For(i);
  for (int64_t y = t.Top(); y < t.Bottom(); ++y) {
    bool same = y > t.Top();
    nested.Clear();
    for (size_t i = n; i-- > 0;) {
      const TRange span = ShapeRow(shapes[i], y, t.Left(), t.Right(), knownOf[i]);
      same = same && span.from == spans[i].from && span.to == spans[i].to;
      spans[i] = span;
      nested.Add(span, shapes[i].px);
    }
    if (same) {
      cover.CopyDown(t, y);
    } else if (nested.Nested()) {
      nested.Write(t, y);
      cover.Set(nested.Painted());
    } else {
      cover.Clear();
      for (size_t i = n; i-- > 0;) {
        if (spans[i].Empty()) continue;
        cover.Paint(t, y, spans[i].from, spans[i].to, shapes[i].px);
        if (cover.Covers(t.Left(), t.Right())) break;
      }
    }
  }
}

// The box of a step with its edges exchanged where crossed; a box without width or height
// paints nothing and is left out.
void AddShape(std::vector<TShape>& shapes, int x1, int y1, int x2, int y2, uint32_t px, bool ellipse) {
  if (x1 == x2 || y1 == y2) return;
  shapes.push_back(MakeShape(x1, y1, x2, y2, px, ellipse));
}

// Ellipses from a box one and a half times the bitmap's size, moved in before each is drawn.
void PaintElliptic(TCanvas& c, TTarget& t, int w, int h, int s, const StepColors& colors) {
  c.Pen.Style = psClear;
  c.Pen.Mode = pmCopy;
  std::vector<TShape> shapes;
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
    AddShape(shapes, Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2), pixels[static_cast<size_t>(i)], true);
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
  const std::vector<uint32_t> pixels = StepPixels(colors, 0, s - 1, s - 1);
  double x1 = 0, y1 = 0, x2 = w, y2 = h;
  const double dx = (w / 2.0) / (s - 1);
  const double dy = (h / 2.0) / (s - 1);
  for (int i = 0; i < s; ++i) {
    x1 = x1 + dx;
    x2 = x2 - dx;
    y1 = y1 + dy;
    y2 = y2 - dy;
    AddShape(shapes, Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2), pixels[static_cast<size_t>(i)], false);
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
