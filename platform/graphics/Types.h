// Rectangles and points in pixels; the right column and bottom row of a rectangle lie outside.
#pragma once
#include <cstdint>

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  bool operator==(const TRect&) const = default;
};

inline TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
TRect IntersectRect(const TRect& a, const TRect& b);  // empty (all zero) when they do not meet
TRect UnionRect(const TRect& a, const TRect& b);      // an empty rectangle counts as nothing

// Horizontal placement of a caption.
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
