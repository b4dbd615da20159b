// The small drawn pieces of the platform's standard controls: 3-D edges, the arrow glyph of a
// scroll or drop button, and the dotted focus rectangle.
#pragma once
#include "platform/graphics/Canvas.h"

enum class TEdge : uint8_t {
  Raised,  // a button: light above and left, dark below and right, two rings
  Sunken,  // a list or edit field: the raised edge turned inside out
  Pressed, // a held button: one dark ring outside, one shadow ring inside
};

// Draws the two rings of the edge on the outer pixels of r and returns the rectangle inside them.
TRect DrawEdge(TCanvas& canvas, const TRect& r, TEdge edge);

enum class TArrow : uint8_t { Up, Down };
// A solid triangle of 7 x 4 pixels centred in r (moved one pixel right and down when shifted,
// as on a held button).
void DrawArrowGlyph(TCanvas& canvas, const TRect& r, TArrow arrow, TColor color, bool shifted = false);

// A dotted outline on the outer pixels of r, every other pixel set.
void DrawFocusRect(TCanvas& canvas, const TRect& r, TColor color);
