// Gathering invalid rectangles of a window into a few disjoint ones.
#include "platform/forms/DirtyRegion.h"

#include <algorithm>
#include <utility>

namespace {
// Overlapping or sharing an edge: such rectangles paint as well together as apart.
bool Meet(const TRect& a, const TRect& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}
}  // namespace

void TDirtyRegion::Add(const TRect& r) {
  if (r.IsEmpty()) return;
  TRect merged = r;
  // A merge may grow the rectangle onto others; repeat until none meets it.
  for (bool again = true; again;) {
    again = false;
    for (auto it = rects_.begin(); it != rects_.end(); ++it) {
      if (Meet(*it, merged)) {
        merged = UnionRect(*it, merged);
        rects_.erase(it);
        again = true;
        break;
      }
    }
  }
  rects_.push_back(merged);
  if (rects_.size() > kMaxRects) {
    TRect bounds;
    for (const TRect& x : rects_) bounds = UnionRect(bounds, x);
    rects_.assign(1, bounds);
  }
}

std::vector<TRect> TDirtyRegion::Take() { return std::exchange(rects_, {}); }
