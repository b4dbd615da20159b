// The part of a window that needs painting: a few disjoint rectangles, so that two small changes
// far apart (a button and the list it moved the focus from) paint and send only themselves, not
// the whole area between them.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/graphics/Types.h"

class TDirtyRegion {
 public:
  // Beyond this many rectangles the region becomes their bounding rectangle: painting a few
  // rectangles is cheap, keeping a long list merged is not worth it.
  static constexpr std::size_t kMaxRects = 8;

  // Adds r; rectangles that overlap or touch it merge with it into their bounding rectangle.
  void Add(const TRect& r);
  bool IsEmpty() const { return rects_.empty(); }
  void Clear() { rects_.clear(); }
  // The rectangles, disjoint.
  const std::vector<TRect>& Rects() const { return rects_; }
  // Hands the rectangles over and leaves the region empty.
  std::vector<TRect> Take();

 private:
  std::vector<TRect> rects_;
};
