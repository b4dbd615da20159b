// TPixelArea: the pixels of a bitmap that its canvas lets drawing reach, addressed in canvas
// coordinates, for fills that work out each pixel's colour first and write it once.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/graphics/Canvas.h"

// The columns (or rows) [From, To); empty when From >= To.
struct TSpan {
  int64_t From = 0, To = 0;
  // The part of the span within [lo, hi).
  TSpan Within(int64_t lo, int64_t hi) const { return {std::max(From, lo), std::min(To, hi)}; }
  bool Empty() const { return From >= To; }
  bool operator==(const TSpan&) const = default;
};

class TPixelArea {
 public:
  // The area of the bitmap's own canvas: its clip rectangle within the bitmap, through its origin.
  explicit TPixelArea(TBitmap& bitmap);

  // The reachable rectangle in canvas coordinates (empty: nothing can be drawn).
  int64_t Left() const { return left_; }
  int64_t Top() const { return top_; }
  int64_t Right() const { return right_; }
  int64_t Bottom() const { return bottom_; }
  bool Empty() const { return left_ >= right_ || top_ >= bottom_; }

  // The pixel at a reachable point of the canvas; callers keep within Left..Right, Top..Bottom.
  uint32_t* At(int64_t x, int64_t y) { return bitmap_.Scanline(static_cast<int>(y + oy_)) + (x + ox_); }
  // Paints columns [from, to) of row y, all reachable, in one pixel value.
  void Fill(int64_t y, int64_t from, int64_t to, uint32_t px) { std::fill(At(from, y), At(to, y), px); }
  // Copies a row of pixels to columns cols of each of the rows rows (row.size() == cols' width).
  void CopyRow(const std::vector<uint32_t>& row, TSpan cols, TSpan rows);

 private:
  TBitmap& bitmap_;
  int64_t ox_ = 0, oy_ = 0;
  int64_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};
