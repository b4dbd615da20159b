/*
 * Tests text drawing on a 120 x 30 bitmap filled with a background no glyph uses, with a 13-pixel
 * bold red font set before each test. It covers cell height and summed widths, glyph pixels kept
 * inside the text's cell, clipping and colour resolution, one replacement glyph per invalid UTF-8
 * byte, face caching, and fallback fonts for missing characters. Glyphs are monochrome, so every
 * changed pixel is exactly the font colour or the brush colour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Glyphs.h"

namespace {

constexpr uint32_t kBackground = 0x123456;

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(bmp_, 120, 30);
    TCanvas& c = *bmp_.Canvas();
    c.Font.Name = "MS Sans Serif";
    // A negative height gives the character size, and the cell then comes out 13 to 18 high. A
    // positive height, as the next test shows, is the cell itself.
    c.Font.Height = -13;
    c.Font.Style = TFontStyles{}.Include(fsBold);
    c.Font.Color = clRed;
  }
  static void Fill(TBitmap& bmp, int w, int h) {
    bmp.SetSize(w, h);
    std::fill(bmp.Data(), bmp.Data() + static_cast<size_t>(w) * h, kBackground);
  }
  std::set<uint32_t> Colours() const {
    return std::set<uint32_t>(bmp_.Data(), bmp_.Data() + static_cast<size_t>(bmp_.Width()) * bmp_.Height());
  }
  TBitmap bmp_;
};

}  // namespace

TEST_F(TextTest, HeightIsTheCellWhateverTheCharactersAndWidthAddsUp) {
  TCanvas& c = *bmp_.Canvas();
  // Height depends on the font alone, so empty text and dots report the same as "Wg".
  const int th = c.TextHeight("Wg");
  EXPECT_GE(th, 13);
  EXPECT_LE(th, 18);
  EXPECT_EQ(c.TextHeight(""), th);
  EXPECT_EQ(c.TextHeight("...."), th);
  EXPECT_EQ(c.TextWidth(""), 0);
  const int a = c.TextWidth("A"), b = c.TextWidth("b"), amp = c.TextWidth("&");
  EXPECT_GT(a, 0);
  EXPECT_GT(amp, 0);  // an ampersand is a character like any other
  EXPECT_EQ(c.TextWidth("Ab&"), a + b + amp);
  EXPECT_EQ(c.TextWidth("AV"), c.TextWidth("A") + c.TextWidth("V"));  // no kerning
}

TEST_F(TextTest, BoldIsWiderThanRegularAndPositiveHeightIsTheCell) {
  TCanvas& c = *bmp_.Canvas();
  const int bold = c.TextWidth("Update files");
  c.Font.Style = TFontStyles{};
  EXPECT_LT(c.TextWidth("Update files"), bold);
  c.Font.Height = 20;
  EXPECT_LE(c.TextHeight("x"), 20);
  EXPECT_GE(c.TextHeight("x"), 18);
  // An unknown family falls back to the sans face rather than drawing nothing.
  c.Font.Name = "No Such Family At All";
  c.Font.Height = -13;
  EXPECT_GT(c.TextWidth("x"), 0);
  EXPECT_GT(c.TextHeight("x"), 0);
}

TEST_F(TextTest, ClearBrushTouchesOnlyGlyphPixelsInTheFontColour) {
  TCanvas& c = *bmp_.Canvas();
  c.Brush.SetStyle(bsClear);
  const int x = 5, y = 4;
  c.TextOut(x, y, "Hello &World");
  const int tw = c.TextWidth("Hello &World"), th = c.TextHeight("Hello &World");
  int glyphPixels = 0;
  for (int py = 0; py < bmp_.Height(); ++py) {
    for (int px = 0; px < bmp_.Width(); ++px) {
      const uint32_t p = bmp_.Pixel(px, py);
      ASSERT_TRUE(p == kBackground || p == 0xFF0000) << std::hex << p;  // monochrome: no blending
      if (p != kBackground) {
        ++glyphPixels;
        EXPECT_TRUE(px >= x && px < x + tw && py >= y && py < y + th) << px << "," << py;
      }
    }
  }
  EXPECT_GT(glyphPixels, 50);
  // TextOut moves the pen to the text's right end on the same line.
  EXPECT_EQ(c.PenPos(), (TPoint{x + tw, y}));
}

TEST_F(TextTest, SolidBrushFillsTheCellFirst) {
  TCanvas& c = *bmp_.Canvas();
  c.Brush.SetColor(clBlue);
  c.TextOut(3, 2, "Hi");
  const int tw = c.TextWidth("Hi"), th = c.TextHeight("Hi");
  // Exactly three colours remain: untouched background, the blue cell and red glyphs. The loop
  // then checks that the changed pixels form exactly the cell.
  EXPECT_EQ(Colours(), (std::set<uint32_t>{kBackground, 0x0000FF, 0xFF0000}));
  for (int py = 0; py < bmp_.Height(); ++py) {
    for (int px = 0; px < bmp_.Width(); ++px) {
      const bool inCell = px >= 3 && px < 3 + tw && py >= 2 && py < 2 + th;
      EXPECT_EQ(bmp_.Pixel(px, py) != kBackground, inCell) << px << "," << py;
    }
  }
}

TEST_F(TextTest, TextIsClippedAndSystemColoursResolve) {
  TCanvas& c = *bmp_.Canvas();
  c.Brush.SetStyle(bsClear);
  c.Font.Color = clHighlight;
  c.TextOut(-4, -6, "Wide text that runs off the bitmap on the right");
  // clHighlight is 0x800000 by ColorToRGB. With red in the colour's low byte, that becomes pixel
  // 0x000080.
  EXPECT_EQ(Colours(), (std::set<uint32_t>{kBackground, 0x000080}));
}

TEST_F(TextTest, InvalidUtf8DrawsOneReplacementGlyphPerByte) {
  TCanvas& c = *bmp_.Canvas();
  c.Brush.SetStyle(bsClear);
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(c.TextWidth("\xFF"), c.TextWidth(replacement));
  EXPECT_EQ(c.TextWidth("A\xC3" "B"), c.TextWidth("A" + replacement + "B"));
  c.TextOut(2, 2, "\xFF");
  TBitmap expected;
  Fill(expected, 120, 30);
  expected.Canvas()->Font = c.Font;
  expected.Canvas()->Brush.SetStyle(bsClear);
  expected.Canvas()->TextOut(2, 2, replacement);
  // Drawing byte 0xFF must give the same pixels as drawing the replacement character itself on an
  // identically prepared bitmap.
  EXPECT_TRUE(std::equal(bmp_.Data(), bmp_.Data() + 120 * 30, expected.Data()));
  EXPECT_GT(Colours().size(), 1u);
}

TEST(Utf8, DecodesValidSequencesAndReplacesEachBadByte) {
  using V = std::vector<uint32_t>;
  constexpr uint32_t R = 0xFFFD;
  struct Case {
    const char* name;
    std::string text;
    V expected;
  } cases[] = {
      {"ascii", "A&\t\n", {'A', '&', '\t', '\n'}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE2\x82\xAC", {0x20AC}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"lone latin-1 byte", "caf\xE9!", {'c', 'a', 'f', R, '!'}},
      {"overlong", "\xC0\xAF", {R, R}},
      {"overlong three", "\xE0\x80\xAF", {R, R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"truncated", "\xE2\x82", {R, R}},
      {"stray continuation", "\x80" "A", {R, 'A'}},
      {"interrupted", "\xE2" "AB", {R, 'A', 'B'}},
  };
  // Each byte that cannot start or continue a valid sequence becomes one U+FFFD, so overlong and
  // surrogate forms give one per byte. A cut-off sequence does not swallow the ASCII byte after
  // it.
  for (const Case& c : cases) EXPECT_EQ(glyphs::DecodeUtf8(c.text), c.expected) << c.name;
}

TEST(Glyphs, FacesAreOpenedOncePerFont) {
  TFont font;
  font.Height = -13;
  // FaceFor returns the same pointer for the same attributes, so each face is opened once and then
  // reused.
  glyphs::Face* a = glyphs::FaceFor(font);
  ASSERT_NE(a, nullptr);
  font.Color = clRed;  // the colour is not part of the face
  EXPECT_EQ(glyphs::FaceFor(font), a);
  font.Style.Include(fsBold);
  EXPECT_NE(glyphs::FaceFor(font), a);
}

// A character that the window's font lacks draws from the next font of fontconfig's fallback
// order that has it (scripts/setup installs a font with CJK glyphs), not as the missing-glyph box;
// the line keeps the font's own height.
TEST_F(TextTest, MissingCharactersDrawFromAFallbackFont) {
  TCanvas& c = *bmp_.Canvas();
  c.Brush.SetStyle(bsClear);
  // The box: a character no font has (the last private-use code point).
  const std::string none = "\xF4\x8F\xBF\xBD";
  // Each drawing starts from a fresh background, so the vectors compare single drawings.
  auto drawn = [&](const std::string& text) {
    Fill(bmp_, 120, 30);
    c.TextOut(2, 2, text);
    return std::vector<uint32_t>(bmp_.Data(), bmp_.Data() + 120 * 30);
  };
  const std::vector<uint32_t> box = drawn(none);
  const std::vector<uint32_t> zhong = drawn("\xE4\xB8\xAD");  // U+4E2D
  const std::vector<uint32_t> wen = drawn("\xE6\x96\x87");    // U+6587
  ASSERT_NE(zhong, box) << "no installed font has U+4E2D: scripts/setup installs fonts-wqy-microhei";
  EXPECT_NE(wen, box);
  EXPECT_NE(zhong, wen);
  // More than 20 pixels in the font colour show that the fallback glyph was drawn in the font's
  // colour.
  EXPECT_GT(std::count(zhong.begin(), zhong.end(), ColorToPixel(clRed)), 20);
  EXPECT_GE(c.TextWidth("\xE4\xB8\xAD"), 11);  // a full-width character at 13 pixels
  EXPECT_EQ(c.TextHeight("\xE4\xB8\xAD\xE6\x96\x87"), c.TextHeight("W"));
  // Latin text next to it is drawn as alone.
  const std::vector<uint32_t> latin = drawn("Ab");
  const std::vector<uint32_t> mixed = drawn("Ab\xE4\xB8\xAD");
  const int abWidth = c.TextWidth("Ab");
  // The columns up to the end of "Ab" must match the Latin-only drawing pixel for pixel. So the
  // fallback character neither shifts nor changes the text before it.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 2 + abWidth; ++x)
      ASSERT_EQ(mixed[static_cast<size_t>(y) * 120 + x], latin[static_cast<size_t>(y) * 120 + x]) << x << "," << y;
}
