/*
 * Tests the bevel rings and caption text drawn onto bitmaps that are first filled with a marker
 * colour, so every pixel the code touches stands out. Bevel pictures are turned into rows of
 * characters and compared with a ring model. Caption pictures are compared pixel for pixel with a
 * second bitmap on which the expected text outputs are drawn with TextOut. The caption fixture
 * measures the test caption once in SetUp, and within a case Draw must run before Expect because
 * Draw resets the expected bitmap.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "controls/BevelCaption.h"

namespace {

// Any pixel still holding this value was left undrawn.
constexpr uint32_t kMarker = 0x123456;
constexpr uint32_t kTop = 0xFF0000;     // clRed as a pixel
constexpr uint32_t kBottom = 0x0000FF;  // clBlue as a pixel

// SetSize alone does not set the content, so all w*h pixels are filled with the marker.
void Prepare(TBitmap& bmp, int w, int h) {
  bmp.SetSize(w, h);
  std::fill(bmp.Data(), bmp.Data() + static_cast<size_t>(w) * h, kMarker);
}

// '?' marks any colour other than the two bevel colours and the marker. ExpectedRings never
// produces it, so a stray colour fails the comparison.
std::vector<std::string> Picture(const TBitmap& bmp) {
  std::vector<std::string> rows;
  for (int y = 0; y < bmp.Height(); ++y) {
    std::string row;
    for (int x = 0; x < bmp.Width(); ++x) {
      const uint32_t p = bmp.Pixel(x, y);
      row += p == kTop ? 'T' : p == kBottom ? 'B' : p == kMarker ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Ring k: top colour on row k and column k, bottom colour on column W-1-k and row H-1-k, the
// bottom colour winning where they meet.
std::vector<std::string> ExpectedRings(int w, int h, int rings) {
  std::vector<std::string> rows(h, std::string(w, '.'));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // k is the pixel's distance to the nearest edge, which is the ring it belongs to. For 10x8,
      // pixel (9,0) has k 0 and x equal to 9, so it gets the bottom colour; pixel (0,0) gets the
      // top colour.
      const int k = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
      if (k < rings) rows[y][x] = (x == w - 1 - k || y == h - 1 - k) ? 'B' : 'T';
    }
  }
  return rows;
}

}  // namespace

// Besides the picture, the rectangle must shrink by rings on each side, and a pen width of 3 set
// beforehand must neither widen the rings nor survive the call.
TEST(Bevel, RingsAndTheRectangleLeftInside) {
  struct Case {
    int w, h, rings;
  } cases[] = {{10, 8, 0}, {10, 8, 1}, {10, 8, 2}, {10, 8, 4}, {77, 29, 1}, {5, 5, 2}};
  for (const Case& c : cases) {
    TBitmap bmp;
    Prepare(bmp, c.w, c.h);
    TCanvas& canvas = *bmp.Canvas();
    canvas.Pen.Width = 3;
    TRect r = Rect(0, 0, c.w, c.h);
    PaintBevel(canvas, r, clRed, clBlue, static_cast<uint8_t>(c.rings));
    EXPECT_EQ(Picture(bmp), ExpectedRings(c.w, c.h, c.rings)) << c.w << "x" << c.h << ", " << c.rings << " rings";
    EXPECT_EQ(r, Rect(c.rings, c.rings, c.w - c.rings, c.h - c.rings));
    EXPECT_EQ(canvas.Pen.Width, 1);
  }
}

// More rings than half the size: the inner rings come from crossed rectangles and are still
// drawn by the line rule.
TEST(Bevel, RingsBeyondHalfTheSize) {
  TBitmap bmp;
  Prepare(bmp, 4, 3);
  TRect r = Rect(0, 0, 4, 3);
  PaintBevel(*bmp.Canvas(), r, clRed, clBlue, 3);
  EXPECT_EQ(Picture(bmp), (std::vector<std::string>{"TTTB", "TBTB", "BBTB"}));
  // The rectangle keeps moving in past crossing: Left 3 ends beyond Right 1.
  EXPECT_EQ(r, Rect(3, 3, 1, 0));

  Prepare(bmp, 4, 3);
  r = Rect(0, 0, 4, 3);
  PaintBevel(*bmp.Canvas(), r, clRed, clBlue, 255);  // far beyond: clipped, no harm
  // No clamping: each side moves by 255, giving Rect(255, 255, -251, -252).
  EXPECT_EQ(r, Rect(255, 255, 4 - 255, 3 - 255));
}

namespace {

// One expected TextOut of the caption: its colour and its shift from the caption's origin.
struct Drawing {
  TColor color;
  int dx, dy;
};

// Four distinct colours, so Colours() shows which drawings reached the bitmap.
constexpr TColor kFace = clRed, kHilite = clLime, kShadow = clBlue, kDisabled = clGray;

class CaptionTest : public ::testing::Test {
 protected:
  // The caption is measured with the test font on a separate bitmap, so cases can size their
  // bitmaps relative to the text.
  void SetUp() override {
    probe_.Canvas()->Font = Font();
    tw_ = probe_.Canvas()->TextWidth(kCaption);
    th_ = probe_.Canvas()->TextHeight(kCaption);
  }
  static TFont Font() {
    TFont f;
    f.Height = -13;
    f.Style.Include(fsBold);
    f.Color = kFace;
    return f;
  }
  static TCaptionLook Look(const std::string& caption) {
    TCaptionLook look;
    look.Caption = caption;
    look.DisableColor = kDisabled;
    look.TxtHiliteClr = kHilite;
    look.TxtShadowClr = kShadow;
    return look;
  }
  // The bitmap drawn by PaintCaption, and the same background with the expected text outputs.
  void Draw(int w, int h, const TCaptionLook& look, TTextStyle style, int offset) {
    Prepare(actual_, w, h);
    actual_.Canvas()->Font = Font();
    PaintCaption(actual_, look, style, offset);
    // expected_ gets the same marker background and font as actual_, so only the text outputs
    // drawn by Expect can differ.
    Prepare(expected_, w, h);
    expected_.Canvas()->Font = Font();
  }
  // Drawings are made in list order with a clear brush, so where glyphs overlap a later drawing
  // covers an earlier one.
  void Expect(int x0, int y0, const std::string& caption, std::vector<Drawing> drawings) {
    TCanvas& c = *expected_.Canvas();
    c.Brush.SetStyle(bsClear);
    for (const Drawing& d : drawings) {
      c.Font.Color = d.color;
      c.TextOut(x0 + d.dx, y0 + d.dy, caption);
    }
  }
  // expected_ has the same size as actual_, because Draw prepared both.
  bool Same() const {
    return std::equal(actual_.Data(), actual_.Data() + static_cast<size_t>(actual_.Width()) * actual_.Height(),
                      expected_.Data());
  }
  std::set<uint32_t> Colours() const {
    return std::set<uint32_t>(actual_.Data(), actual_.Data() + static_cast<size_t>(actual_.Width()) * actual_.Height());
  }

  static constexpr const char* kCaption = "Update";
  TBitmap probe_, actual_, expected_;
  int tw_ = 0, th_ = 0;
};

}  // namespace

TEST_F(CaptionTest, Placement) {
  // The origin follows from the cases. Left gives 2 plus the bevel. Right gives the width minus tw
  // minus 1 minus the bevel, for example 20 - 1 - 1 = 18. Centre gives half the spare size
  // truncated toward zero, so 7 gives 3 and -7 gives -3. y is half the spare height, for example 6
  // gives 3.
  struct Case {
    const char* name;
    TAlignment alignment;
    uint8_t bevel;
    int extraW, extraH;  // the bitmap's size beyond the text's
    int x0, y0;          // in terms of the same offsets from tw and th, as the cases say
  } cases[] = {
      {"left, no bevel", taLeftJustify, 0, 20, 6, 2, 3},
      {"left, bevel 3", taLeftJustify, 3, 20, 6, 5, 3},
      {"right, no bevel", taRightJustify, 0, 20, 6, 19, 3},
      {"right, bevel 1", taRightJustify, 1, 20, 6, 18, 3},
      {"centre, odd difference", taCenter, 1, 7, 7, 3, 3},
      {"centre, even difference", taCenter, 1, 8, 0, 4, 0},
      {"centre, wider than the bitmap", taCenter, 1, -7, -5, -3, -2},
      {"left, bevel beyond the bitmap", taLeftJustify, 200, 20, 6, 202, 3},
  };
  for (const Case& c : cases) {
    TCaptionLook look = Look(kCaption);
    look.Alignment = c.alignment;
    look.BevelWidth = c.bevel;
    Draw(tw_ + c.extraW, th_ + c.extraH, look, tsNormal, 0);
    Expect(c.x0, c.y0, kCaption, {{kFace, 0, 0}});
    EXPECT_TRUE(Same()) << c.name;
    // A face pixel is expected only when the origin lies left of the right edge. For a bevel of
    // 200, x0 is 202, and the test makes no such check.
    if (c.x0 < tw_ + c.extraW) {
      EXPECT_TRUE(Colours().count(0xFF0000)) << c.name;
    }
    // After PaintCaption the brush is solid again and the font colour is back to the face colour.
    EXPECT_EQ(actual_.Canvas()->Brush.GetStyle(), bsSolid);
    EXPECT_EQ(actual_.Canvas()->Font.Color, kFace);
  }
}

// Raised draws the highlight at (-1,-1) first, inset draws it at (1,1), heavy adds the shadow at
// the opposite corner, and the face comes last. Disabled changes only the last drawing's colour.
// The offset shifts every drawing by the same amount in x and y.
TEST_F(CaptionTest, StylesShadesAndEnabledState) {
  struct Case {
    TTextStyle style;
    TShadeType shade;
    bool enabled;
    std::vector<Drawing> drawings;
  } cases[] = {
      {tsNormal, stLight, true, {{kFace, 0, 0}}},
      {tsNormal, stHeavy, true, {{kFace, 0, 0}}},
      {tsNormal, stLight, false, {{kDisabled, 0, 0}}},
      {tsRaised, stLight, true, {{kHilite, -1, -1}, {kFace, 0, 0}}},
      {tsRaised, stLight, false, {{kHilite, -1, -1}, {kDisabled, 0, 0}}},
      {tsRaised, stHeavy, true, {{kHilite, -1, -1}, {kShadow, 1, 1}, {kFace, 0, 0}}},
      {tsRaised, stHeavy, false, {{kHilite, -1, -1}, {kShadow, 1, 1}, {kDisabled, 0, 0}}},
      {tsInset, stLight, true, {{kHilite, 1, 1}, {kFace, 0, 0}}},
      {tsInset, stLight, false, {{kHilite, 1, 1}, {kDisabled, 0, 0}}},
      {tsInset, stHeavy, true, {{kShadow, -1, -1}, {kHilite, 1, 1}, {kFace, 0, 0}}},
      {tsInset, stHeavy, false, {{kShadow, -1, -1}, {kHilite, 1, 1}, {kDisabled, 0, 0}}},
  };
  for (int offset : {0, 1}) {
    for (const Case& c : cases) {
      TCaptionLook look = Look(kCaption);
      look.TextShadeType = c.shade;
      look.Enabled = c.enabled;
      Draw(tw_ + 10, th_ + 4, look, c.style, offset);
      Expect(5 + offset, 2 + offset, kCaption, c.drawings);
      EXPECT_TRUE(Same()) << "style " << int(c.style) << ", shade " << int(c.shade) << ", enabled " << c.enabled
                          << ", offset " << offset;
      // Every drawing shows somewhere, and nothing else but the background does.
      std::set<uint32_t> colours{kMarker};
      // Each TColor is converted to its pixel value so the set can be compared with the raw bitmap
      // data.
      for (const Drawing& d : c.drawings) colours.insert(ColorToPixel(ColorToRGB(d.color)));
      EXPECT_EQ(Colours(), colours);
    }
  }
}

TEST_F(CaptionTest, EmptyCaptionDrawsNothingAndAmpersandIsDrawn) {
  Draw(40, 20, Look(""), tsRaised, 0);
  EXPECT_EQ(Colours(), std::set<uint32_t>{kMarker});

  const std::string amp = "&Update";
  const int width = probe_.Canvas()->TextWidth(amp);
  const int ampWidth = probe_.Canvas()->TextWidth("&");
  // The ampersand's width adds plainly to the rest, so no prefix handling removes it.
  EXPECT_EQ(width, ampWidth + tw_);
  Draw(width + 4, th_, Look(amp), tsNormal, 0);
  // The ampersand is a glyph of its own and underlines nothing: the picture is the two parts side
  // by side.
  Expect(2, 0, "&", {{kFace, 0, 0}});
  Expect(2 + ampWidth, 0, kCaption, {{kFace, 0, 0}});
  EXPECT_TRUE(Same());
  TBitmap plain;
  Prepare(plain, width + 4, th_);
  plain.Canvas()->Font = Font();
  plain.Canvas()->Brush.SetStyle(bsClear);
  plain.Canvas()->TextOut(2, 0, "&");
  // Proves that "&" has visible pixels, so the earlier Same() did not pass merely because neither
  // bitmap drew the ampersand.
  EXPECT_FALSE(std::equal(plain.Data(), plain.Data() + (width + 4) * th_,
                          std::vector<uint32_t>((width + 4) * th_, kMarker).data()));  // the ampersand shows
}

TEST_F(CaptionTest, SystemColoursAreResolvedByTheCanvas) {
  TCaptionLook look = Look(kCaption);
  look.Enabled = false;
  look.DisableColor = clGrayText;
  Draw(tw_ + 4, th_ + 4, look, tsNormal, 0);
  // The canvas resolves clGrayText to the pixel 0x808080, and that value and the marker are the
  // only colours present.
  EXPECT_EQ(Colours(), (std::set<uint32_t>{kMarker, 0x808080}));
}
