// The bevel and the caption that both gradient controls draw over their background.
#pragma once
#include <cstdint>
#include <string>

#include "controls/GXTypes.h"
#include "platform/graphics/Canvas.h"

// Draws rings one-pixel frames inside rect: top and left sides in topColor, bottom and right
// sides in bottomColor (which wins at the top-right and bottom-left corners). Leaves the pen one
// pixel wide, also for 0 rings; rect becomes the area inside the frame.
void PaintBevel(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, uint8_t rings);

// What the caption drawing reads from its control.
struct TCaptionLook {
  std::string Caption;
  bool Enabled = true;
  TColor DisableColor = clGray;
  TShadeType TextShadeType = stLight;
  TColor TxtHiliteClr = clBlack;
  TColor TxtShadowClr = clWhite;
  uint8_t BevelWidth = 1;
  TAlignment Alignment = taCenter;  // the button always centres
};

// Draws the caption on the bitmap in its canvas font (already set to the control's font), flat
// or embossed by style, placed by the look's alignment and centred vertically, moved offset
// pixels right and down. The face is in the font's colour when enabled, DisableColor when not.
// The drawing is transparent; the brush is left solid.
void PaintCaption(TBitmap& bitmap, const TCaptionLook& look, TTextStyle style, int offset);
