/*
 * Draws the small pieces of standard controls by filling one-pixel-high or one-pixel-wide
 * rectangles and setting single pixels. An edge is two nested rings, each coloured top-left and
 * bottom-right. The arrow is a centred triangle, and the focus rectangle is a dotted outline.
 */
#include "platform/forms/ControlParts.h"

namespace {

// One ring of an edge: the top and left sides in one colour, the bottom and right in another.
void Ring(TCanvas& c, const TRect& r, TColor topLeft, TColor bottomRight) {
  if (r.IsEmpty()) return;
  c.Brush.SetColor(topLeft);
  c.FillRect({r.Left, r.Top, r.Right, r.Top + 1});
  c.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom});
  c.Brush.SetColor(bottomRight);
  // The bottom and right sides are drawn second, so they cover the top-left colour at the
  // bottom-left and top-right corners.
  c.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
  c.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
}

TRect Shrink(const TRect& r) { return {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}; }

}  // namespace

TRect DrawEdge(TCanvas& canvas, const TRect& r, TEdge edge) {
  TRect inner = Shrink(r);
  switch (edge) {
    case TEdge::Raised:
      Ring(canvas, r, cl3DLight, cl3DDkShadow);
      Ring(canvas, inner, clBtnHighlight, clBtnShadow);
      break;
    case TEdge::Sunken:
      Ring(canvas, r, clBtnShadow, clBtnHighlight);
      Ring(canvas, inner, cl3DDkShadow, cl3DLight);
      break;
    case TEdge::Pressed:
      Ring(canvas, r, clBtnShadow, clBtnShadow);
      Ring(canvas, inner, clBtnFace, clBtnFace);
      break;
  }
  // The result is r moved in by two pixels on each side. For example, {0,0,75,25} gives
  // {2,2,73,23}.
  return Shrink(inner);
}

void DrawArrowGlyph(TCanvas& canvas, const TRect& r, TArrow arrow, TColor color, bool shifted) {
  constexpr int kWidth = 7, kHeight = 4;
  // For example, a 17-pixel-wide r gives (17-7)/2 = 5, so the glyph starts 5 pixels in, or 6 when
  // shifted.
  int left = r.Left + (r.Width() - kWidth) / 2 + (shifted ? 1 : 0);
  int top = r.Top + (r.Height() - kHeight) / 2 + (shifted ? 1 : 0);
  canvas.Brush.SetColor(color);
  for (int row = 0; row < kHeight; ++row) {
    // Down: the widest row first; up: the point first.
    int inset = arrow == TArrow::Down ? row : kHeight - 1 - row;
    canvas.FillRect({left + inset, top + row, left + kWidth - inset, top + row + 1});
  }
}

void DrawFocusRect(TCanvas& canvas, const TRect& r, TColor color) {
  if (r.IsEmpty()) return;
  for (int x = r.Left; x < r.Right; ++x) {
    // Dots fall at even offsets from r's top-left corner, so each side starts with a set pixel.
    if ((x - r.Left) % 2 == 0) {
      canvas.SetPixel(x, r.Top, color);
      canvas.SetPixel(x, r.Bottom - 1, color);
    }
  }
  for (int y = r.Top; y < r.Bottom; ++y) {
    if ((y - r.Top) % 2 == 0) {
      canvas.SetPixel(r.Left, y, color);
      canvas.SetPixel(r.Right - 1, y, color);
    }
  }
}
