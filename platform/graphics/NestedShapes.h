// The fill of shapes drawn one after another, a later shape covering an earlier one, with each
// pixel worked out first and written once: the nested ellipses and rectangles of a gradient.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/graphics/EllipseSpans.h"
#include "platform/graphics/PixelArea.h"

// One shape: the ellipse inscribed in its box (by TEllipseSpans' rule, as TCanvas::Ellipse fills
// it) or the box itself (as TCanvas::FillRect fills it), in one pixel value.
struct TNestedShape {
  int64_t Left, Top, Right, Bottom;  // edges in order, with width and height
  uint32_t Px;
  bool Ellipse;
};

// Builds a shape from a box whose edges may be crossed (they are exchanged); a box without width
// or height paints nothing and adds no shape.
void AddNestedShape(std::vector<TNestedShape>& shapes, int x1, int y1, int x2, int y2, uint32_t px, bool ellipse);

// Paints the shapes into the area as if filled in order, each pixel written once. Fastest when
// each shape's row lies around the rows of the shapes after it (nested shapes); any order of
// shapes gives the picture of drawing them one by one. At most 255 shapes.
void PaintNestedShapes(TPixelArea& area, const std::vector<TNestedShape>& shapes);
