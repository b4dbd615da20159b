// Font faces and their monochrome glyphs for the canvas: fontconfig finds the font file for a
// TFont, FreeType renders each glyph once into a cached bitmap.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TFont;

namespace glyphs {

// One rendered glyph: bits is Width x Rows, one byte a pixel, 1 where the glyph sets a pixel.
// Left and Top place the bitmap relative to the pen position on the baseline (Top is upward).
struct Glyph {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Rows = 0;
  int Advance = 0;
  std::vector<uint8_t> Bits;
};

// A font file opened at one pixel size, with the glyphs rendered from it so far.
class Face {
 public:
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  int Ascent() const { return ascent_; }
  int Descent() const { return descent_; }
  int CellHeight() const { return ascent_ + descent_; }
  // The glyph of a Unicode code point (the font's missing-glyph shape when it has none).
  const Glyph& GlyphFor(uint32_t codePoint);
  // Sum of the advances of the code points.
  int Width(const std::vector<uint32_t>& codePoints);

  // Opens the face; null when the file cannot be used.
  static std::unique_ptr<Face> Open(const std::string& file, int index, int height, bool synthBold);

 private:
  Face() = default;
  bool SetSize(int height);
  void* face_ = nullptr;  // FT_Face
  bool synthBold_ = false;
  int ascent_ = 0;
  int descent_ = 0;
  std::unordered_map<uint32_t, Glyph> glyphs_;
};

// The face for a font's name, style and height, opened once and kept for the program's life;
// null when no usable font is installed. Faces and their glyph caches belong to the window's
// thread: drawing happens there only.
Face* FaceFor(const TFont& font);

// The characters of an 8-bit string read as UTF-8; each byte that does not start a valid
// sequence stands for one U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

}  // namespace glyphs
