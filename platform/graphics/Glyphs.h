// Font faces and their monochrome glyphs for the canvas: fontconfig finds the font file for a
// TFont, FreeType renders each glyph once into a cached bitmap. A character that the font lacks is
// drawn from the first font of fontconfig's fallback order for the same request that has it (as
// desktop programs do), at the same pixel size and on the same baseline; the line's height stays
// the font's own. Text is drawn character by character from left to right: right-to-left scripts
// are not shaped or reordered.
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
  // The glyph of a Unicode code point: the font's own, else the first fallback font's that has
  // it, else the font's missing-glyph shape. Control characters never fall back.
  const Glyph& GlyphFor(uint32_t codePoint);
  // Sum of the advances of the code points.
  int Width(const std::vector<uint32_t>& codePoints);

  // Opens the face; null when the file cannot be used.
  static std::unique_ptr<Face> Open(const std::string& file, int index, int height, bool synthBold);
  // The fontconfig request (an FcPattern, substituted) whose fallback order serves the characters
  // this face lacks; the face takes it over. Without one nothing falls back.
  void SetFallbackRequest(void* pattern);

 private:
  struct Fallback;
  Face() = default;
  bool SetSize(int height);
  void RenderInto(Glyph& glyph, unsigned glyphIndex);
  const Glyph* FallbackGlyph(uint32_t codePoint);
  void* face_ = nullptr;  // FT_Face
  void* request_ = nullptr;  // FcPattern of the fallback order, or null
  bool fallbacksRead_ = false;
  std::vector<std::unique_ptr<Fallback>> fallbacks_;
  int pixelSize_ = 0;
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
