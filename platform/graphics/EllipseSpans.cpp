// The rows of an ellipse inscribed in a box, found exactly.
#include "platform/graphics/EllipseSpans.h"

#include <cmath>

namespace {

// The largest A (at most w) with A^2 h^2 <= rhs, starting from a guess; U is wide enough for
// w^2 h^2.
template <typename U>
uint64_t LargestHalfWidth(uint64_t a, uint64_t w, U hh, U rhs) {
  if (a > w) a = w;
  while (a > 0 && static_cast<U>(a) * a * hh > rhs) --a;
  while (a < w && static_cast<U>(a + 1) * (a + 1) * hh <= rhs) ++a;
  return a;
}

}  // namespace

TEllipseSpans::TEllipseSpans(int64_t left, int64_t top, int64_t right, int64_t bottom)
    : left_(left), top_(top), right_(right), bottom_(bottom) {
  w_ = static_cast<uint64_t>(right_ - left_);
  h_ = static_cast<uint64_t>(bottom_ - top_);
  ww_ = w_ * w_;  // both below 2^32
  hh_ = h_ * h_;
  exact_ = w_ * h_ < (uint64_t{1} << 32) && h_ < (uint64_t{1} << 26);
  slope_ = h_ ? static_cast<double>(w_) / static_cast<double>(h_) : 0;
  sum_ = left_ + right_ - 1;
}

uint64_t TEllipseSpans::HalfWidth(uint64_t ay) const {
  const uint64_t inner = hh_ - ay * ay;
  if (exact_) {
    // A = floor(w sqrt(inner) / h), which x carries with a relative error of a few units in the
    // last place: its whole part is A unless x lies that close to a whole number.
    const double x = slope_ * std::sqrt(static_cast<double>(inner));
    const uint64_t whole = static_cast<uint64_t>(x);
    const double fraction = x - static_cast<double>(whole), margin = x * 0x1p-48;
    if (fraction > margin && fraction < 1 - margin) return whole;
    return LargestHalfWidth<uint64_t>(whole, w_, hh_, ww_ * inner);
  }
  using U = unsigned __int128;
  const U rhs = static_cast<U>(ww_) * inner;
  const uint64_t guess =
      static_cast<uint64_t>(std::sqrt(static_cast<long double>(rhs)) / static_cast<long double>(h_));
  return LargestHalfWidth<U>(guess, w_, static_cast<U>(hh_), rhs);
}
