// The background fill of the gradient controls.
#pragma once
#include <cstdint>

#include "controls/GXTypes.h"
#include "platform/graphics/Canvas.h"

// Fills the bitmap through its canvas with shapes whose colours step from startColor to endColor
// (the raw low three bytes of each, no system colour resolved), or with solidColor for gsNone.
// steps (2 or more) counts the shapes of gsHorizontal, gsVertical, gsElliptic and gsRectangle.
// The bitmap is not cleared first: pixels a style leaves out keep what they held. On return the
// brush is solid and the pen solid.
void PaintGradient(TBitmap& bitmap, TGradientStyle style, uint8_t steps, TColor startColor, TColor endColor,
                   TColor solidColor);
