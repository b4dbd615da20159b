#include "platform/graphics/Glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "platform/graphics/Canvas.h"

namespace glyphs {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;
constexpr int kDefaultPixelSize = 11;  // a font height of 0 means the platform's default size
constexpr int kMaxPixelSize = 1000;

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

int RoundedPixels(FT_Pos value26_6) { return static_cast<int>((value26_6 + 32) >> 6); }

// Whether a font of fontconfig's answer needs synthetic bold to look bold.
bool NeedsSynthBold(FcPattern* font, bool bold) {
  int weight = FC_WEIGHT_REGULAR;
  if (FcPatternGetInteger(font, FC_WEIGHT, 0, &weight) != FcResultMatch) weight = FC_WEIGHT_REGULAR;
  return bold && weight < FC_WEIGHT_DEMIBOLD;
}

// Finds the font file for a family and style; an absent family falls back to the sans face.
// request receives the substituted pattern (the caller owns it), for the fallback order.
bool ResolveFont(const std::string& family, bool bold, bool italic, std::string& file, int& index,
                 bool& synthBold, FcPattern*& request) {
  request = nullptr;
  // fontconfig's configuration lives until exit; FcFini then frees it (leak checkers see no loss).
  static const bool initialised = [] {
    if (!FcInit()) return false;
    std::atexit([] { FcFini(); });
    return true;
  }();
  if (!initialised) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  request = pattern;
  if (!match) return false;
  bool ok = false;
  FcChar8* path = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
    file = reinterpret_cast<const char*>(path);
    int faceIndex = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch) faceIndex = 0;
    index = faceIndex;
    synthBold = NeedsSynthBold(match, bold);
    ok = true;
  }
  FcPatternDestroy(match);
  return ok;
}

// A control character has no glyph of its own in any font worth falling back to.
bool IsControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

using FaceKey = std::tuple<std::string, bool, bool, int>;

}  // namespace

// A font of the fallback order: its file, the characters it has, and the face opened from it
// at the owner's pixel size once it is first needed.
struct Face::Fallback {
  std::string File;
  int Index = 0;
  bool SynthBold = false;
  FcCharSet* Chars = nullptr;
  bool Tried = false;
  std::unique_ptr<Face> Opened;
  ~Fallback() {
    if (Chars) FcCharSetDestroy(Chars);
  }
};

Face::~Face() {
  fallbacks_.clear();
  if (request_) FcPatternDestroy(static_cast<FcPattern*>(request_));
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

void Face::SetFallbackRequest(void* pattern) {
  if (request_) FcPatternDestroy(static_cast<FcPattern*>(request_));
  request_ = pattern;
  fallbacksRead_ = false;
  fallbacks_.clear();
}

const Glyph* Face::FallbackGlyph(uint32_t codePoint) {
  if (!request_ || IsControl(codePoint)) return nullptr;
  if (!fallbacksRead_) {
    fallbacksRead_ = true;
    // fontconfig's order for the same request, without the fonts that add no characters.
    auto* request = static_cast<FcPattern*>(request_);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, request, FcTrue, nullptr, &result);
    if (!set) return nullptr;
    int weight = FC_WEIGHT_REGULAR;
    const bool bold = FcPatternGetInteger(request, FC_WEIGHT, 0, &weight) == FcResultMatch && weight >= FC_WEIGHT_BOLD;
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      FcChar8* path = nullptr;
      FcCharSet* chars = nullptr;
      if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || !path) continue;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !chars) continue;
      auto fb = std::make_unique<Fallback>();
      fb->File = reinterpret_cast<const char*>(path);
      if (FcPatternGetInteger(font, FC_INDEX, 0, &fb->Index) != FcResultMatch) fb->Index = 0;
      fb->SynthBold = NeedsSynthBold(font, bold);
      // A copy of our own: the font set's character sets belong to fontconfig's caches, which
      // FcFini at exit wants released before the faces go.
      fb->Chars = FcCharSetCreate();
      if (!fb->Chars || !FcCharSetMerge(fb->Chars, chars, nullptr)) continue;
      fallbacks_.push_back(std::move(fb));
    }
    FcFontSetDestroy(set);
  }
  for (auto& fb : fallbacks_) {
    if (!FcCharSetHasChar(fb->Chars, codePoint)) continue;
    if (!fb->Tried) {
      fb->Tried = true;
      fb->Opened = Open(fb->File, fb->Index, -pixelSize_, fb->SynthBold);
    }
    if (!fb->Opened) continue;
    FT_Face f = static_cast<FT_Face>(fb->Opened->face_);
    // The primary font itself comes first in the order; it lacks the character.
    if (FT_Get_Char_Index(f, codePoint) == 0) continue;
    return &fb->Opened->GlyphFor(codePoint);
  }
  return nullptr;
}

std::unique_ptr<Face> Face::Open(const std::string& file, int index, int height, bool synthBold) {
  FT_Library lib = Library();
  if (!lib) return nullptr;
  FT_Face ftFace = nullptr;
  if (FT_New_Face(lib, file.c_str(), index, &ftFace) != 0) return nullptr;
  std::unique_ptr<Face> face(new Face());
  face->face_ = ftFace;
  face->synthBold_ = synthBold;
  if (!face->SetSize(height)) return nullptr;
  return face;
}

// Height < 0 is the pixel size -Height; Height > 0 is the cell height, met by the largest pixel
// size whose ascent plus descent does not exceed it.
bool Face::SetSize(int height) {
  FT_Face f = static_cast<FT_Face>(face_);
  auto apply = [&](int pixels) {
    if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixels)) != 0) return false;
    pixelSize_ = pixels;
    ascent_ = RoundedPixels(f->size->metrics.ascender);
    descent_ = RoundedPixels(-f->size->metrics.descender);
    return true;
  };
  if (height > 0) {
    for (int pixels = std::min(height, kMaxPixelSize); pixels >= 1; --pixels) {
      if (!apply(pixels)) return false;
      if (ascent_ + descent_ <= height) return true;
    }
    return true;  // even one pixel is too tall: keep the smallest size
  }
  int pixels = kDefaultPixelSize;
  if (height < 0) pixels = height < -kMaxPixelSize ? kMaxPixelSize : -height;
  return apply(pixels);
}

const Glyph& Face::GlyphFor(uint32_t codePoint) {
  auto found = glyphs_.find(codePoint);
  if (found != glyphs_.end()) return found->second;
  FT_Face f = static_cast<FT_Face>(face_);
  const FT_UInt index = FT_Get_Char_Index(f, codePoint);
  if (index == 0) {
    if (const Glyph* other = FallbackGlyph(codePoint)) return glyphs_[codePoint] = *other;
  }
  Glyph& glyph = glyphs_[codePoint];
  RenderInto(glyph, index);
  return glyph;
}

void Face::RenderInto(Glyph& glyph, unsigned index) {
  FT_Face f = static_cast<FT_Face>(face_);
  if (FT_Load_Glyph(f, index, FT_LOAD_TARGET_MONO) != 0) return;
  FT_GlyphSlot slot = f->glyph;
  if (synthBold_) FT_GlyphSlot_Embolden(slot);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP || slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
  }
  glyph.Advance = RoundedPixels(slot->advance.x);
  const FT_Bitmap& bm = slot->bitmap;
  glyph.Left = slot->bitmap_left;
  glyph.Top = slot->bitmap_top;
  glyph.Width = static_cast<int>(bm.width);
  glyph.Rows = static_cast<int>(bm.rows);
  glyph.Bits.assign(static_cast<size_t>(glyph.Width) * glyph.Rows, 0);
  for (int r = 0; r < glyph.Rows; ++r) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
    for (int c = 0; c < glyph.Width; ++c) {
      bool on = false;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) on = (row[c >> 3] >> (7 - (c & 7))) & 1;
      else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) on = row[c] >= 128;
      glyph.Bits[static_cast<size_t>(r) * glyph.Width + c] = on ? 1 : 0;
    }
  }
}

int Face::Width(const std::vector<uint32_t>& codePoints) {
  int width = 0;
  for (uint32_t cp : codePoints) width += GlyphFor(cp).Advance;
  return width;
}

Face* FaceFor(const TFont& font) {
  static std::map<FaceKey, std::unique_ptr<Face>> faces;
  const bool bold = font.Style.Contains(fsBold);
  const bool italic = font.Style.Contains(fsItalic);
  const FaceKey key{font.Name, bold, italic, font.Height};
  auto found = faces.find(key);
  if (found != faces.end()) return found->second.get();
  std::string file;
  int index = 0;
  bool synthBold = false;
  std::unique_ptr<Face> face;
  FcPattern* request = nullptr;
  if (ResolveFont(font.Name, bold, italic, file, index, synthBold, request))
    face = Face::Open(file, index, font.Height, synthBold);
  if (face)
    face->SetFallbackRequest(request);
  else if (request)
    FcPatternDestroy(request);
  Face* result = face.get();
  faces.emplace(key, std::move(face));  // a failure is remembered too
  return result;
}

std::vector<uint32_t> DecodeUtf8(const std::string& text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t b0 = static_cast<uint8_t>(text[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int length = 0;
    uint32_t cp = 0;
    uint32_t minimum = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2, cp = b0 & 0x1F, minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3, cp = b0 & 0x0F, minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4, cp = b0 & 0x07, minimum = 0x10000;
    }
    bool valid = length > 0 && i + length <= n;
    for (int k = 1; valid && k < length; ++k) {
      const uint8_t b = static_cast<uint8_t>(text[i + k]);
      if ((b & 0xC0) != 0x80) valid = false;
      else cp = (cp << 6) | (b & 0x3F);
    }
    if (valid && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
    if (valid) {
      out.push_back(cp);
      i += length;
    } else {
      out.push_back(kReplacement);
      ++i;
    }
  }
  return out;
}

}  // namespace glyphs
