// Nested shapes painted row by row, from the last shape back to the first, each pixel once.
#include "platform/graphics/NestedShapes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

// Each row is worked out from the last shape back to the first, each shape painting only what no
// later shape covers; a row whose shapes cover the same columns as the row above is a copy of it.

void AddNestedShape(std::vector<TNestedShape>& shapes, int x1, int y1, int x2, int y2, uint32_t px, bool ellipse) {
  if (x1 == x2 || y1 == y2) return;
  shapes.push_back({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), px, ellipse});
}

namespace {

// A shape's rows: the box's columns, or the ellipse's.
class TShapeRows {
 public:
  explicit TShapeRows(const TNestedShape& s) : shape_(s) {
    if (s.Ellipse) ellipse_.emplace(s.Left, s.Top, s.Right, s.Bottom);
  }
  const TEllipseSpans* Ellipse() const { return ellipse_ ? &*ellipse_ : nullptr; }
  // The columns of row y that the shape paints, limited to [left, right) (empty when none).
  TSpan Row(int64_t y, int64_t left, int64_t right, uint32_t* known) const {
    if (y < shape_.Top || y >= shape_.Bottom) return {};
    const TSpan r = (ellipse_ ? ellipse_->Row(y, known) : TSpan{shape_.Left, shape_.Right}).Within(left, right);
    return r.Empty() ? TSpan{} : r;
  }

 private:
  TNestedShape shape_;
  std::optional<TEllipseSpans> ellipse_;
};

// The half-widths each ellipse has found so far, for the ellipses narrower than 2^31 (so that no
// half-width is kUnknown) while the whole stays within a bound of 4 million entries (16 MiB).
class TKnownWidths {
 public:
  explicit TKnownWidths(const std::vector<TShapeRows>& shapes) : offsets_(shapes.size(), kNone) {
    constexpr size_t kMaxEntries = size_t{1} << 22;
    size_t total = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
      const TEllipseSpans* e = shapes[i].Ellipse();
      if (!e || e->Width() >= (uint64_t{1} << 31) || e->Height() < 2) continue;
      const size_t size = static_cast<size_t>((e->Height() + 1) / 2);
      if (size > kMaxEntries - total) break;
      offsets_[i] = total;
      total += size;
    }
    widths_.assign(total, TEllipseSpans::kUnknown);
  }
  uint32_t* For(size_t shape) { return offsets_[shape] == kNone ? nullptr : widths_.data() + offsets_[shape]; }

 private:
  static constexpr size_t kNone = ~size_t{0};
  std::vector<size_t> offsets_;
  std::vector<uint32_t> widths_;
};

// The parts of one row already painted by later shapes: sorted, disjoint column ranges.
class TRowCover {
 public:
  void Clear() { count_ = 0; }
  // The cover of a row painted elsewhere: one range, or nothing.
  void Set(TSpan painted) {
    ranges_[current_][0] = painted;
    count_ = painted.Empty() ? 0 : 1;
  }
  // Paints the columns of [from, to) that no earlier call covered, and adds them to the cover.
  void Paint(TPixelArea& t, int64_t y, int64_t from, int64_t to, uint32_t px) {
    TSpan* ranges = ranges_[current_].data();
    if (count_ == 0) {
      t.Fill(y, from, to, px);
      ranges[0] = {from, to};
      count_ = 1;
      return;
    }
    if (count_ == 1 && from <= ranges[0].From && to >= ranges[0].To) {
      // Around what is painted: the usual case of shapes nested in one another.
      t.Fill(y, from, ranges[0].From, px);
      t.Fill(y, ranges[0].To, to, px);
      ranges[0] = {from, to};
      return;
    }
    TSpan* next = ranges_[1 - current_].data();
    size_t n = 0, i = 0;
    while (i < count_ && ranges[i].To < from) next[n++] = ranges[i++];
    TSpan merged{from, to};
    int64_t at = from;
    for (; i < count_ && ranges[i].From <= to; ++i) {
      if (ranges[i].From > at) t.Fill(y, at, ranges[i].From, px);
      at = std::max(at, ranges[i].To);
      merged.From = std::min(merged.From, ranges[i].From);
      merged.To = std::max(merged.To, ranges[i].To);
    }
    if (at < to) t.Fill(y, at, to, px);
    next[n++] = merged;
    while (i < count_) next[n++] = ranges[i++];
    current_ = 1 - current_;
    count_ = n;
  }
  bool Covers(int64_t from, int64_t to) const {
    const TSpan* ranges = ranges_[current_].data();
    return count_ == 1 && ranges[0].From <= from && ranges[0].To >= to;
  }
  // Copies the covered columns of row y - 1 into row y.
  void CopyDown(TPixelArea& t, int64_t y) const {
    const TSpan* ranges = ranges_[current_].data();
    for (size_t i = 0; i < count_; ++i) {
      std::memcpy(t.At(ranges[i].From, y), t.At(ranges[i].From, y - 1),
                  static_cast<size_t>(ranges[i].To - ranges[i].From) * sizeof(uint32_t));
    }
  }

 private:
  // At most one range per shape, and there are at most 255 shapes. The ranges are rebuilt from
  // one array into the other.
  std::array<std::array<TSpan, 256>, 2> ranges_;
  int current_ = 0;
  size_t count_ = 0;
};

// Writes runs of pixels one after another from the start of a row's painted part to its end,
// kStep pixels a step (two 16-byte stores on any x86-64). A run's last step may reach up to
// kStep - 1 pixels past it, into the runs after it, which are written later; near the end, where
// that would reach past the end, the pixels are written one by one.
class TRunWriter {
 public:
  TRunWriter(uint32_t* row, size_t length) : at_(row), end_(row + length) {}
  void Run(size_t length, uint32_t px) {
    // Locals, which the stores cannot alias.
    uint32_t* at = at_;
    uint32_t* const stop = at + length;
    at_ = stop;
    if (end_ - stop >= kStep) {
      do {
        // Stores of one value, which the compiler makes vector stores of a register.
        for (int k = 0; k < kStep; ++k) at[k] = px;
        at += kStep;
      } while (at < stop);
    } else {
      for (; at < stop; ++at) *at = px;
    }
  }

 private:
  static constexpr int kStep = 8;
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
  void Add(TSpan s, uint32_t px) {
    if (s.Empty() || !nested_) return;
    if (painted_.Empty()) {
      painted_ = s;
      inner_ = {static_cast<size_t>(s.To - s.From), px};
    } else if (s.From <= painted_.From && s.To >= painted_.To) {
      left_[count_] = {static_cast<size_t>(painted_.From - s.From), px};
      right_[count_] = {static_cast<size_t>(s.To - painted_.To), px};
      ++count_;
      painted_ = s;
    } else if (s.From < painted_.From || s.To > painted_.To) {
      nested_ = false;
    }
  }
  bool Nested() const { return nested_; }
  TSpan Painted() const { return painted_; }

  void Write(TPixelArea& t, int64_t y) const {
    if (painted_.Empty()) return;
    TRunWriter writer(t.At(painted_.From, y), static_cast<size_t>(painted_.To - painted_.From));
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
  TSpan painted_{0, 0};
  bool nested_ = true;
};

}  // namespace

// Paints the shapes as if drawn in order, writing each pixel once: on each row the shapes are
// taken from the last to the first, each painting only what the later ones left. A row whose
// shapes cover the same columns as the row above is a copy of it.
void PaintNestedShapes(TPixelArea& t, const std::vector<TNestedShape>& shapes) {
  if (t.Empty() || shapes.empty()) return;
  const size_t n = shapes.size();
  std::vector<TShapeRows> rows;
  rows.reserve(n);
  for (const TNestedShape& s : shapes) rows.emplace_back(s);
  std::vector<TSpan> spans(n);  // of the row above, then of this row
  TRowCover cover;                // what the row above painted
  TNestedRow nested(n);
  TKnownWidths known(rows);
  std::vector<uint32_t*> knownOf(n);
  for (size_t i = 0; i < n; ++i) knownOf[i] = known.For(i);
  for (int64_t y = t.Top(); y < t.Bottom(); ++y) {
    bool same = y > t.Top();
    nested.Clear();
    for (size_t i = n; i-- > 0;) {
      const TSpan span = rows[i].Row(y, t.Left(), t.Right(), knownOf[i]);
      same = same && span.From == spans[i].From && span.To == spans[i].To;
      spans[i] = span;
      nested.Add(span, shapes[i].Px);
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
        cover.Paint(t, y, spans[i].From, spans[i].To, shapes[i].Px);
        if (cover.Covers(t.Left(), t.Right())) break;
      }
    }
  }
}

