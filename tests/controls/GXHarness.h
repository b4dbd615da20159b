// A form on the headless screen for the gradient controls' tests, and reference pictures composed
// directly with the drawing operations the controls call.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/BevelCaption.h"
#include "controls/Gradient.h"
#include "platform/forms/Application.h"
#include "platform/screen/headless/HeadlessScreen.h"

// The main window's font: white, bold, 13 pixels high.
inline TFont WindowFont() {
  TFont f;
  f.Name = "MS Sans Serif";
  f.Height = -13;
  f.Style.Include(fsBold);
  f.Color = clWhite;
  return f;
}

class TGXHarness {
 public:
  TGXHarness() {
    form = new TForm(nullptr);
    app.AdoptForm(form);
    form->SetClientSize(220, 120);
    form->SetFont(WindowFont());
    form->SetColor(clGray);
  }

  void Show() {
    form->Show();
    app.ProcessMessages();
  }
  TWindowHandle Window() const { return form->Handle(); }
  const TBitmap& Picture() const { return screen.Window(form->Handle())->Picture; }
  int Presents() const { return screen.Window(form->Handle())->Presents; }

  // The pixels of a rectangle of the window's picture, row by row.
  std::vector<uint32_t> Area(const TRect& r) const {
    std::vector<uint32_t> px;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) px.push_back(Picture().Pixel(x, y));
    return px;
  }
  // Whether anything asked for a repaint since the last paint.
  bool RepaintRequested() const { return form->PaintPending(); }
  void PaintNow() { form->PaintPendingNow(); }

  THeadlessScreen screen;
  TApplication app{&screen};
  TForm* form;
};

// The values one paint of a gradient control hands to the drawing operations.
struct TComposition {
  TGradientStyle Style = gsVertical;
  uint8_t Steps = 20;
  TColor Start = clSilver, End = clBlack, Solid = clSilver;
  TColor BevelTop = clWhite, BevelBottom = clBlack;
  uint8_t Bevel = 1;
  TCaptionLook Caption;
  TTextStyle TextStyle = tsRaised;
  int Offset = 0;
  bool FocusRect = false;
  TColor FocusColor = clSilver;
};

// Composes w x h pixels on a bitmap as a control's paint would, over what the bitmap holds.
inline std::vector<uint32_t> ComposeOnto(TBitmap& bmp, int w, int h, const TFont& font, const TComposition& k) {
  bmp.SetSize(w, h);
  TCanvas& c = *bmp.Canvas();
  c.Font = font;
  PaintGradient(bmp, k.Style, k.Steps, k.Start, k.End, k.Solid);
  c.Brush.SetStyle(bsClear);
  TRect r{0, 0, w, h};
  PaintBevel(c, r, k.BevelTop, k.BevelBottom, k.Bevel);
  TCaptionLook look = k.Caption;
  look.BevelWidth = k.Bevel;
  PaintCaption(bmp, look, k.TextStyle, k.Offset);
  if (k.FocusRect) {
    c.Pen.Style = psDot;
    c.Pen.Color = k.FocusColor;
    c.Brush.SetStyle(bsClear);
    c.Rectangle(k.Bevel + 2, k.Bevel + 2, w - k.Bevel - 2, h - k.Bevel - 2);
  }
  return std::vector<uint32_t>(bmp.Data(), bmp.Data() + static_cast<size_t>(w) * h);
}

// Composes w x h pixels on a fresh bitmap as a control's paint would.
inline std::vector<uint32_t> Compose(int w, int h, const TFont& font, const TComposition& k) {
  TBitmap bmp;
  return ComposeOnto(bmp, w, h, font, k);
}

// How many pixels of two pictures of one size differ.
inline int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}
