// TCanvas with its TPen, TBrush and TFont, drawing into a TBitmap's pixels.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Types.h"

class TBitmap;

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TPenMode : uint8_t { pmCopy };
enum TBrushStyle : uint8_t { bsSolid, bsClear };
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A small set of font styles, as the platform writes [fsBold].
struct TFontStyles {
  uint8_t bits = 0;
  bool Contains(TFontStyle s) const { return bits & (1u << s); }
  TFontStyles& Include(TFontStyle s) { bits |= static_cast<uint8_t>(1u << s); return *this; }
  TFontStyles& Exclude(TFontStyle s) { bits &= static_cast<uint8_t>(~(1u << s)); return *this; }
  bool operator==(const TFontStyles&) const = default;
};

// Lines are drawn one pixel wide whatever Width holds; dotted and dashed pens leave the pixels
// between their dashes untouched.
class TPen {
 public:
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

class TBrush {
 public:
  TColor GetColor() const { return color_; }
  // Setting a colour makes a clear brush solid again.
  void SetColor(TColor c) { color_ = c; style_ = bsSolid; }
  TBrushStyle GetStyle() const { return style_; }
  void SetStyle(TBrushStyle s) { style_ = s; }

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

// Font attributes. Height < 0 is the character height without internal leading (a FreeType pixel
// size of -Height); Height > 0 is the cell height (ascent + descent).
class TFont {
 public:
  std::string Name = "MS Sans Serif";
  int Height = -11;
  TFontStyles Style;
  TColor Color = clWindowText;
  uint8_t Charset = 1;  // DEFAULT_CHARSET
  void Assign(const TFont& other) { *this = other; }
  bool operator==(const TFont&) const = default;
};

// A canvas draws on a bitmap through an origin offset and a clip rectangle, both in bitmap
// coordinates. A bitmap's own canvas has origin (0, 0) and clips to the bitmap; a control's paint
// canvas has its origin at the control and clips to the control's visible area.
class TCanvas {
 public:
  explicit TCanvas(TBitmap* target = nullptr);
  void Bind(TBitmap* target, TPoint origin, TRect clip);
  TBitmap* Target() const { return target_; }
  TPoint Origin() const { return origin_; }
  TRect ClipRect() const { return clip_; }  // in bitmap coordinates

  TPen Pen;
  TBrush Brush;
  TFont Font;

  // Paints columns Left..Right-1 and rows Top..Bottom-1 in the brush colour (nothing while the
  // brush is clear). Crossed edges are exchanged first.
  void FillRect(const TRect& r);
  // The ellipse inscribed in the box: the brush fills it, the pen (unless clear) draws its rim.
  // Crossed edges are exchanged first; a box without width or height paints nothing.
  void Ellipse(int x1, int y1, int x2, int y2);
  // Outline with the pen on the box's outer pixels (x1..x2-1, y1..y2-1), inside filled by the brush
  // unless it is clear. A dotted pen sets every other pixel along the outline.
  void Rectangle(int x1, int y1, int x2, int y2);
  void MoveTo(int x, int y);
  // Sets the pixels from the pen position towards (x, y), not (x, y) itself.
  void LineTo(int x, int y);
  void Polyline(const std::vector<TPoint>& points);
  TPoint PenPos() const { return penPos_; }

  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text);
  // Draws one line with its character cell's top-left corner at (x, y), in the font colour; the
  // cell's background is filled with the brush unless the brush is clear.
  void TextOut(int x, int y, const std::string& text);

  // Copies w x h pixels from (sx, sy) of src to (x, y) of this canvas (SRCCOPY).
  void BitBlt(int x, int y, int w, int h, const TCanvas& src, int sx, int sy);
  // Draws a bitmap at (x, y); pixels equal to transparentPixel (0x00RRGGBB) are skipped when
  // transparent is set.
  void Draw(int x, int y, const TBitmap& bmp, bool transparent = false, uint32_t transparentPixel = 0);

  void SetPixel(int x, int y, TColor c);
  TColor GetPixel(int x, int y) const;

 private:
  void PutPixel(int x, int y, uint32_t px);  // canvas coordinates, clipped
  // The clip rectangle limited to the target bitmap, in bitmap coordinates (empty without one).
  TRect DrawableRect() const;
  // Fills a rectangle given in bitmap coordinates, limited to the drawable area.
  void FillBitmapRect(TRect r, uint32_t px);
  // One pen segment from (x0, y0) towards (x1, y1), the end excluded, continuing the pen's
  // dash pattern at patternPos_.
  void PenSegment(int x0, int y0, int x1, int y1);
  TBitmap* target_ = nullptr;
  TPoint origin_{};
  TRect clip_{};
  TPoint penPos_{};
  int64_t patternPos_ = 0;  // pixels of the current line run so far, for dotted and dashed pens
};

// A picture of 32-bit pixels, 0x00RRGGBB. Setting a new size makes every pixel white (the initial
// value that drawing leaves where it paints nothing); setting the same size keeps the picture.
class TBitmap {
 public:
  TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int w) { SetSize(w, height_); }
  void SetHeight(int h) { SetSize(width_, h); }
  void SetSize(int w, int h);
  TCanvas* Canvas() { return canvas_.get(); }

  uint32_t* Scanline(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint32_t* Scanline(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  uint32_t Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  TColor PixelColor(int x, int y) const { return PixelToColor(Pixel(x, y)); }
  uint32_t* Data() { return pixels_.data(); }
  const uint32_t* Data() const { return pixels_.data(); }

  static constexpr uint32_t kInitialPixel = 0x00FFFFFF;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
  std::unique_ptr<TCanvas> canvas_;
};
