// TEllipseSpans: which pixels of each row lie inside the ellipse inscribed in a box, the one rule
// that the canvas's Ellipse and the nested-shape fill share.
#pragma once
#include <cstdint>

#include "platform/graphics/PixelArea.h"

// A pixel is inside when its centre lies in the ellipse: in doubled coordinates
// X = 2x + 1 - (left + right), Y = 2y + 1 - (top + bottom), when X^2 h^2 <= w^2 (h^2 - Y^2) for the
// box's width w and height h. The test is exact for every box of int coordinates.
class TEllipseSpans {
 public:
  // The box left <= x < right, top <= y < bottom; the caller exchanges crossed edges and leaves
  // out boxes without width or height.
  TEllipseSpans(int64_t left, int64_t top, int64_t right, int64_t bottom);

  int64_t Top() const { return top_; }
  int64_t Bottom() const { return bottom_; }
  uint64_t Width() const { return w_; }
  uint64_t Height() const { return h_; }

  // The columns of row y inside the ellipse; empty for a row outside the box. Rows at the same
  // distance above and below the centre have the same half-width: with known (room for
  // (Height() + 1) / 2 entries, each kUnknown at first, for a box narrower than 2^31) found
  // half-widths are kept there and reused.
  static constexpr uint32_t kUnknown = 0xFFFFFFFFu;
  TSpan Row(int64_t y, uint32_t* known = nullptr) const {
    if (y < top_ || y >= bottom_) return {};
    const int64_t yy = 2 * y + 1 - (top_ + bottom_);
    const uint64_t ay = static_cast<uint64_t>(yy < 0 ? -yy : yy);  // < h
    uint64_t a;
    if (known && known[ay >> 1] != kUnknown) {
      a = known[ay >> 1];
    } else {
      a = HalfWidth(ay);
      if (known) known[ay >> 1] = static_cast<uint32_t>(a);
    }
    // From = ceil((sum - A) / 2), the last column floor((sum + A) / 2); shifting right floors.
    const int64_t lo = -((static_cast<int64_t>(a) - sum_) >> 1);
    const int64_t hi = (sum_ + static_cast<int64_t>(a)) >> 1;
    return {lo, hi + 1};
  }

 private:
  // The half-width A of the rows at |Y| = ay (in doubled coordinates): the largest A with
  // A^2 h^2 <= w^2 (h^2 - ay^2).
  uint64_t HalfWidth(uint64_t ay) const;

  int64_t left_, top_, right_, bottom_;
  // w^2 h^2 fits in 64 bits and h^2 in the 53 bits of a double's mantissa: the fast path is exact.
  bool exact_ = false;
  uint64_t w_ = 0, h_ = 0, ww_ = 0, hh_ = 0;
  double slope_ = 0;  // w / h
  int64_t sum_ = 0;   // the centre line in doubled coordinates: left + right - 1
};
