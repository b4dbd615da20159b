// The background fill drawn the plain way, step by step through the canvas primitives, each
// shape painted whole in drawing order. Tests compare PaintGradient with it pixel for pixel.
#pragma once
#include <cstdint>

#include "controls/GXTypes.h"
#include "platform/graphics/Canvas.h"

// Same inputs, same picture and same pen and brush state on return as PaintGradient.
void PaintGradientReference(TBitmap& bitmap, TGradientStyle style, uint8_t steps, TColor startColor,
                            TColor endColor, TColor solidColor);
