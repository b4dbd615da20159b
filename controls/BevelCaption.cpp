/*
 * Draws the bevel frame and the caption that gradient controls lay over their background.
 * PaintBevel steps rect inward one ring at a time and leaves the caller the inner area.
 * PaintCaption places the text by alignment and draws each copy that DrawingsFor lists, face last
 * so it covers the shadows.
 */
#include "controls/BevelCaption.h"

#include <vector>

void PaintBevel(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, uint8_t rings) {
  canvas.Pen.Width = 1;
  // The lines lie on the rectangle's last column and last row.
  --rect.Right;
  --rect.Bottom;
  for (int ring = 0; ring < rings; ++ring) {
    canvas.Pen.Color = topColor;
    canvas.Polyline({TPoint{rect.Left, rect.Bottom}, TPoint{rect.Left, rect.Top}, TPoint{rect.Right, rect.Top}});
    canvas.Pen.Color = bottomColor;
    // Running to Left - 1 lets the bottom colour also take the bottom-left corner.
    canvas.Polyline({TPoint{rect.Right, rect.Top}, TPoint{rect.Right, rect.Bottom}, TPoint{rect.Left - 1, rect.Bottom}});
    ++rect.Left;
    ++rect.Top;
    --rect.Right;
    --rect.Bottom;
  }
  // Restores exclusive edges: for {0,0,10,10} and one ring the lines lie on column 9 and row 9,
  // and rect ends as {1,1,9,9}.
  ++rect.Right;
  ++rect.Bottom;
}

namespace {

struct Drawing {
  TColor color;
  int dx, dy;
};

// The copies of the caption for a text style, in drawing order; the face comes last.
std::vector<Drawing> DrawingsFor(TTextStyle style, const TCaptionLook& look, TColor face) {
  const bool heavy = look.TextShadeType == stHeavy;
  switch (style) {
    case tsRaised:
      if (heavy) return {{look.TxtHiliteClr, -1, -1}, {look.TxtShadowClr, 1, 1}, {face, 0, 0}};
      return {{look.TxtHiliteClr, -1, -1}, {face, 0, 0}};
    case tsInset:
      if (heavy) return {{look.TxtShadowClr, -1, -1}, {look.TxtHiliteClr, 1, 1}, {face, 0, 0}};
      return {{look.TxtHiliteClr, 1, 1}, {face, 0, 0}};
    case tsNormal: break;
  }
  return {{face, 0, 0}};
}

}  // namespace

void PaintCaption(TBitmap& bitmap, const TCaptionLook& look, TTextStyle style, int offset) {
  TCanvas& canvas = *bitmap.Canvas();
  const int w = bitmap.Width(), h = bitmap.Height();
  int x0 = 0;
  switch (look.Alignment) {
    case taLeftJustify: x0 = look.BevelWidth + 2; break;
    // Ends BevelWidth + 1 pixels short of the right edge: width 77, text 40 and bevel 1 give x0 =
    // 35.
    case taRightJustify: x0 = w - canvas.TextWidth(look.Caption) - look.BevelWidth - 1; break;
    case taCenter: x0 = (w - canvas.TextWidth(look.Caption)) / 2; break;
  }
  const int y0 = (h - canvas.TextHeight(look.Caption)) / 2;
  const TColor fontColor = canvas.Font.Color;
  const TColor face = look.Enabled ? fontColor : look.DisableColor;
  // A clear brush keeps the gradient visible around the glyphs.
  canvas.Brush.SetStyle(bsClear);
  for (const Drawing& d : DrawingsFor(style, look, face)) {
    canvas.Font.Color = d.color;
    canvas.TextOut(x0 + offset + d.dx, y0 + offset + d.dy, look.Caption);
  }
  canvas.Font.Color = fontColor;
  canvas.Brush.SetStyle(bsSolid);
}
