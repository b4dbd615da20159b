/*
 * Draws with a pen, brush and font into a bound TBitmap. Canvas coordinates are shifted by
 * origin_, and every write is limited to the clip rectangle intersected with the bitmap. Fills
 * pass through FillBitmapRect in bitmap coordinates, single pixels through PutPixel, and lines
 * through PenSegment. PenSegment's patternPos_ carries the dash pattern across segments until
 * MoveTo resets it. TBitmap owns its pixels and a canvas that SetSize rebinds to the full new
 * size.
 */
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/graphics/EllipseSpans.h"
#include "platform/graphics/Glyphs.h"

namespace {

// Whether the pixel at this distance along a line is set by a pen of this style.
bool PatternOn(TPenStyle style, int64_t index) {
  // Runs alternate on and off, starting on. For psDash {18, 6}, index 20 leaves at = 2 in the
  // second run, so that pixel is off; each multiple of the period is on.
  auto cycle = [index](std::initializer_list<int> runs) {
    int period = 0;
    for (int r : runs) period += r;
    int64_t at = index % period;
    bool on = true;
    for (int r : runs) {
      if (at < r) return on;
      at -= r;
      on = !on;
    }
    return on;
  };
  switch (style) {
    case psSolid: return true;
    // Dots set the even positions 0, 2, 4 and so on.
    case psDot: return (index & 1) == 0;
    case psDash: return cycle({18, 6});
    case psDashDot: return cycle({9, 6, 3, 6});
    case psDashDotDot: return cycle({9, 3, 3, 3, 3, 3});
    case psClear: return false;
  }
  return true;
}

// Canvas rectangle to bitmap coordinates, saturated to the int range.
TRect ToBitmap(int64_t l, int64_t t, int64_t r, int64_t b, TPoint origin) {
  // Sums are taken in 64 bits and clamped, so a coordinate plus an origin near the int limits
  // saturates instead of overflowing.
  auto clampInt = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return TRect{clampInt(l + origin.X), clampInt(t + origin.Y), clampInt(r + origin.X), clampInt(b + origin.Y)};
}

}  // namespace

// ---- TCanvas ---------------------------------------------------------------------------------

TCanvas::TCanvas(TBitmap* target) {
  // A bitmap's canvas starts at origin (0, 0) clipped to the whole bitmap.
  if (target) Bind(target, TPoint{0, 0}, Rect(0, 0, target->Width(), target->Height()));
}

void TCanvas::Bind(TBitmap* target, TPoint origin, TRect clip) {
  target_ = target;
  origin_ = origin;
  clip_ = clip;
}

TRect TCanvas::DrawableRect() const {
  if (!target_) return TRect{};
  // The clip may reach past the bitmap; this intersection keeps every later scanline index inside
  // the pixels.
  return IntersectRect(clip_, Rect(0, 0, target_->Width(), target_->Height()));
}

void TCanvas::PutPixel(int x, int y, uint32_t px) {
  if (!target_) return;
  const int64_t bx = static_cast<int64_t>(x) + origin_.X;
  const int64_t by = static_cast<int64_t>(y) + origin_.Y;
  const TRect d = DrawableRect();
  if (bx < d.Left || bx >= d.Right || by < d.Top || by >= d.Bottom) return;
  target_->Scanline(static_cast<int>(by))[bx] = px;
}

void TCanvas::FillBitmapRect(TRect r, uint32_t px) {
  const TRect d = IntersectRect(r, DrawableRect());
  if (d.IsEmpty()) return;
  // An empty intersection returns first, which also covers a canvas without a target.
  for (int y = d.Top; y < d.Bottom; ++y) std::fill(target_->Scanline(y) + d.Left, target_->Scanline(y) + d.Right, px);
}

void TCanvas::FillRect(const TRect& r) {
  if (Brush.GetStyle() == bsClear) return;
  // Crossed edges are swapped, so {5, 0, 0, 5} fills the same 5 x 5 pixels as {0, 0, 5, 5}.
  const int l = std::min(r.Left, r.Right), ri = std::max(r.Left, r.Right);
  const int t = std::min(r.Top, r.Bottom), b = std::max(r.Top, r.Bottom);
  FillBitmapRect(ToBitmap(l, t, ri, b, origin_), ColorToPixel(ColorToRGB(Brush.GetColor())));
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (!target_) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2) return;
  const bool fill = Brush.GetStyle() != bsClear;
  const bool rim = Pen.Style != psClear;
  if (!fill && !rim) return;
  const uint32_t brushPx = ColorToPixel(ColorToRGB(Brush.GetColor()));
  const uint32_t penPx = ColorToPixel(ColorToRGB(Pen.Color));
  // Rows and columns of the box that can be seen, in canvas coordinates.
  const TRect d = DrawableRect();
  if (d.IsEmpty()) return;
  // Only rows inside the drawable area are visited, converted back to canvas coordinates; columns
  // are limited per row below.
  const int64_t rowFrom = std::max<int64_t>(y1, static_cast<int64_t>(d.Top) - origin_.Y);
  const int64_t rowTo = std::min<int64_t>(y2, static_cast<int64_t>(d.Bottom) - origin_.Y);
  const int64_t colFrom = static_cast<int64_t>(d.Left) - origin_.X;
  const int64_t colTo = static_cast<int64_t>(d.Right) - origin_.X;
  const TEllipseSpans ellipse(x1, y1, x2, y2);
  for (int64_t py = rowFrom; py < rowTo; ++py) {
    const TSpan row = ellipse.Row(py);
    // Span ends are exclusive, matching the std::fill range.
    const int64_t from = std::max(row.From, colFrom), to = std::min(row.To, colTo);
    if (from >= to) continue;
    uint32_t* line = target_->Scanline(static_cast<int>(py + origin_.Y));
    if (fill) std::fill(line + (from + origin_.X), line + (to + origin_.X), brushPx);
    if (!rim) continue;
    // The rim: inside pixels with a 4-neighbour outside.
    const TSpan above = ellipse.Row(py - 1), below = ellipse.Row(py + 1);
    for (int64_t px = from; px < to; ++px) {
      const bool edge = px == row.From || px == row.To - 1 || px < above.From || px >= above.To ||
                        px < below.From || px >= below.To;
      if (edge) line[px + origin_.X] = penPx;
    }
  }
}

void TCanvas::PenSegment(int x0, int y0, int x1, int y1) {
  const int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int64_t steps = std::max(adx, ady);
  // The pattern position advances by the full length even when nothing is drawn, so a clipped or
  // clear segment does not shift the next one's dashes.
  const int64_t start = patternPos_;
  patternPos_ += steps;
  if (steps == 0 || Pen.Style == psClear || !target_) return;
  const uint32_t px = ColorToPixel(ColorToRGB(Pen.Color));
  const TRect d = DrawableRect();
  if (d.IsEmpty()) return;
  const int64_t sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
  if (dx == 0 || dy == 0) {
    // Straight runs: visit only the steps that land inside the drawable area.
    int64_t tFrom = 0, tTo = steps;  // step t sets (x0 + t sx, y0 + t sy)
    auto limit = [&](int64_t p0, int64_t s, int64_t lo, int64_t hi) {  // lo <= p0 + t s < hi
      if (s == 0) {
        // A fixed coordinate outside the range empties the run.
        if (p0 < lo || p0 >= hi) tTo = tFrom;
      } else if (s > 0) {
        // Example: p0 = -3, s = 1, range [0, 10) and 20 steps give t in [3, 10). With s = -1 and
        // p0 = 12 the result is t in [3, 13), positions 9 down to 0.
        tFrom = std::max(tFrom, lo - p0);
        tTo = std::min(tTo, hi - p0);
      } else {
        tFrom = std::max(tFrom, p0 - hi + 1);
        tTo = std::min(tTo, p0 - lo + 1);
      }
    };
    limit(static_cast<int64_t>(x0) + origin_.X, sx, d.Left, d.Right);
    limit(static_cast<int64_t>(y0) + origin_.Y, sy, d.Top, d.Bottom);
    for (int64_t t = tFrom; t < tTo; ++t) {
      if (!PatternOn(Pen.Style, start + t)) continue;
      const int64_t bx = x0 + origin_.X + t * sx, by = y0 + origin_.Y + t * sy;
      // No per-pixel test is needed because t was limited to the drawable area.
      target_->Scanline(static_cast<int>(by))[bx] = px;
    }
    return;
  }
  // Bresenham along the major axis, the end point left out.
  int64_t x = x0, y = y0;
  if (adx >= ady) {
    // Example: from (0, 0) to (4, 2), err starts at 0 and the pixels set are (0, 0), (1, 0), (2,
    // 1) and (3, 1).
    int64_t err = 2 * ady - adx;
    for (int64_t t = 0; t < steps; ++t) {
      // Sloped pixels go through PutPixel, which clips each one.
      if (PatternOn(Pen.Style, start + t)) PutPixel(static_cast<int>(x), static_cast<int>(y), px);
      if (err > 0) {
        y += sy;
        err -= 2 * adx;
      }
      err += 2 * ady;
      x += sx;
    }
  } else {
    int64_t err = 2 * adx - ady;
    for (int64_t t = 0; t < steps; ++t) {
      if (PatternOn(Pen.Style, start + t)) PutPixel(static_cast<int>(x), static_cast<int>(y), px);
      if (err > 0) {
        x += sx;
        err -= 2 * ady;
      }
      err += 2 * adx;
      y += sy;
    }
  }
}

void TCanvas::MoveTo(int x, int y) {
  penPos_ = TPoint{x, y};
  // A new path restarts the dash pattern, while consecutive LineTo calls continue it.
  patternPos_ = 0;
}

void TCanvas::LineTo(int x, int y) {
  PenSegment(penPos_.X, penPos_.Y, x, y);
  penPos_ = TPoint{x, y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  // The pattern restarts for the polyline and runs on across its corners. The earlier position is
  // restored afterwards, and the pen position is not moved.
  const int64_t savedPattern = patternPos_;
  patternPos_ = 0;
  for (size_t i = 1; i < points.size(); ++i) PenSegment(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y);
  patternPos_ = savedPattern;
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // A box with zero width or height draws neither fill nor outline.
  if (x1 == x2 || y1 == y2) return;
  if (Brush.GetStyle() != bsClear)
    FillBitmapRect(ToBitmap(x1, y1, x2, y2, origin_), ColorToPixel(ColorToRGB(Brush.GetColor())));
  if (Pen.Style == psClear) return;
  // The outline clockwise from the top-left corner, each pixel once.
  const int r = x2 - 1, b = y2 - 1;
  // A box one row high, or one column wide below, is a single run; a closed outline would double
  // back over its own pixels.
  if (y1 == b) {
    Polyline({TPoint{x1, y1}, TPoint{x2, y1}});
    return;
  }
  if (x1 == r) {
    Polyline({TPoint{x1, y1}, TPoint{x1, y2}});
    return;
  }
  Polyline({TPoint{x1, y1}, TPoint{r, y1}, TPoint{r, b}, TPoint{x1, b}, TPoint{x1, y1}});
}

int TCanvas::TextWidth(const std::string& text) {
  glyphs::Face* face = glyphs::FaceFor(Font);
  // Without a face for the font, both sizes are zero and TextOut draws nothing.
  return face ? face->Width(glyphs::DecodeUtf8(text)) : 0;
}

int TCanvas::TextHeight(const std::string&) {
  glyphs::Face* face = glyphs::FaceFor(Font);
  return face ? face->CellHeight() : 0;
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  glyphs::Face* face = glyphs::FaceFor(Font);
  if (!face) return;
  const std::vector<uint32_t> chars = glyphs::DecodeUtf8(text);
  const int width = face->Width(chars);
  if (Brush.GetStyle() != bsClear) {
    // The background spans the text's advance width and the face's full cell height, drawn before
    // any glyph.
    FillBitmapRect(ToBitmap(x, y, static_cast<int64_t>(x) + width, static_cast<int64_t>(y) + face->CellHeight(), origin_),
                   ColorToPixel(ColorToRGB(Brush.GetColor())));
  }
  const uint32_t px = ColorToPixel(ColorToRGB(Font.Color));
  int64_t penX = x;
  const int64_t baseline = static_cast<int64_t>(y) + face->Ascent();
  const TRect d = DrawableRect();
  for (uint32_t cp : chars) {
    const glyphs::Glyph& g = face->GlyphFor(cp);
    for (int r = 0; r < g.Rows; ++r) {
      // Row 0 of a glyph lies g.Top rows above the baseline, which is y plus the ascent.
      const int64_t by = baseline - g.Top + r + origin_.Y;
      if (by < d.Top || by >= d.Bottom) continue;
      uint32_t* line = target_->Scanline(static_cast<int>(by));
      const uint8_t* bits = g.Bits.data() + static_cast<size_t>(r) * g.Width;
      for (int c = 0; c < g.Width; ++c) {
        // Each glyph cell is one byte, and any nonzero byte sets the pixel in the font colour
        // without blending.
        if (!bits[c]) continue;
        const int64_t bx = penX + g.Left + c + origin_.X;
        if (bx >= d.Left && bx < d.Right) line[bx] = px;
      }
    }
    penX += g.Advance;
  }
  // The pen ends at the right edge of the text, saturated to int, and MoveTo restarts the dash
  // pattern.
  MoveTo(static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(x) + width, INT32_MIN, INT32_MAX)), y);
}

void TCanvas::BitBlt(int x, int y, int w, int h, const TCanvas& src, int sx, int sy) {
  if (!target_ || !src.target_ || w <= 0 || h <= 0) return;
  const TBitmap& from = *src.target_;
  // Source and destination rectangles in their bitmaps' coordinates, trimmed together.
  int64_t dl = static_cast<int64_t>(x) + origin_.X, dt = static_cast<int64_t>(y) + origin_.Y;
  int64_t sl = static_cast<int64_t>(sx) + src.origin_.X, st = static_cast<int64_t>(sy) + src.origin_.Y;
  int64_t cw = w, ch = h;
  const TRect d = DrawableRect();
  // Moves a run that starts below lo up to lo, shifting the paired coordinate by the same amount,
  // then cuts it at hi. For example, a = -2, len = 10 and range [0, 5) give a = 0, b + 2 and len
  // 5.
  auto trim = [](int64_t& a, int64_t& b, int64_t& len, int64_t lo, int64_t hi) {  // a in [lo, hi)
    if (a < lo) {
      const int64_t cut = lo - a;
      a += cut, b += cut, len -= cut;
    }
    if (a + len > hi) len = hi - a;
  };
  trim(dl, sl, cw, d.Left, d.Right);
  trim(dt, st, ch, d.Top, d.Bottom);
  // The same pairs are trimmed against the source bitmap. A length can go negative, which the next
  // check treats as nothing to copy.
  trim(sl, dl, cw, 0, from.Width());
  trim(st, dt, ch, 0, from.Height());
  if (cw <= 0 || ch <= 0) return;
  std::vector<uint32_t> rows(static_cast<size_t>(cw) * ch);  // a copy first, in case both are one bitmap
  for (int64_t j = 0; j < ch; ++j) {
    const uint32_t* s = from.Scanline(static_cast<int>(st + j)) + sl;
    std::copy(s, s + cw, rows.begin() + j * cw);
  }
  for (int64_t j = 0; j < ch; ++j)
    std::copy(rows.begin() + j * cw, rows.begin() + (j + 1) * cw, target_->Scanline(static_cast<int>(dt + j)) + dl);
}

void TCanvas::Draw(int x, int y, const TBitmap& bmp, bool transparent, uint32_t transparentPixel) {
  if (!target_) return;
  // Only the RGB bits are compared, so the high byte of either value does not matter.
  const uint32_t key = transparentPixel & 0x00FFFFFFu;
  // The part of the picture that lands inside the drawable area, clipped once.
  const TRect d = DrawableRect();
  const int64_t left = static_cast<int64_t>(x) + origin_.X, top = static_cast<int64_t>(y) + origin_.Y;
  // i and j index the picture, and the ranges are empty when it lies wholly outside the drawable
  // area.
  const int64_t i0 = std::max<int64_t>(0, d.Left - left), i1 = std::min<int64_t>(bmp.Width(), d.Right - left);
  const int64_t j0 = std::max<int64_t>(0, d.Top - top), j1 = std::min<int64_t>(bmp.Height(), d.Bottom - top);
  for (int64_t j = j0; j < j1; ++j) {
    const uint32_t* s = bmp.Scanline(static_cast<int>(j));
    uint32_t* out = target_->Scanline(static_cast<int>(top + j)) + left;
    for (int64_t i = i0; i < i1; ++i) {
      if (transparent && (s[i] & 0x00FFFFFFu) == key) continue;
      out[i] = s[i];
    }
  }
}

void TCanvas::SetPixel(int x, int y, TColor c) { PutPixel(x, y, ColorToPixel(ColorToRGB(c))); }

TColor TCanvas::GetPixel(int x, int y) const {
  const int64_t bx = static_cast<int64_t>(x) + origin_.X, by = static_cast<int64_t>(y) + origin_.Y;
  const TRect d = DrawableRect();
  // Points outside the drawable area, and any point on a canvas without a target, give 0xFFFFFFFF.
  if (bx < d.Left || bx >= d.Right || by < d.Top || by >= d.Bottom) return static_cast<TColor>(0xFFFFFFFFu);
  return target_->PixelColor(static_cast<int>(bx), static_cast<int>(by));
}

// ---- TBitmap ---------------------------------------------------------------------------------

TBitmap::TBitmap() : canvas_(std::make_unique<TCanvas>(this)) {}

void TBitmap::SetSize(int w, int h) {
  // Negative sizes become zero. An unchanged size returns early, keeping the pixels and any origin
  // or clip bound on the canvas.
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  pixels_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), kInitialPixel);
  // The bitmap's own canvas goes back to origin (0, 0) with a clip of the full new size.
  canvas_->Bind(this, TPoint{0, 0}, Rect(0, 0, w, h));
}
