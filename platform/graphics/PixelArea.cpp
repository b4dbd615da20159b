// The reachable pixels of a bitmap's canvas, and copies of whole rows into them.
#include "platform/graphics/PixelArea.h"

#include <cstring>

TPixelArea::TPixelArea(TBitmap& bitmap) : bitmap_(bitmap) {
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

void TPixelArea::CopyRow(const std::vector<uint32_t>& row, TSpan cols, TSpan rows) {
  const size_t bytes = row.size() * sizeof(uint32_t);
  for (int64_t y = rows.From; y < rows.To; ++y) std::memcpy(At(cols.From, y), row.data(), bytes);
}
