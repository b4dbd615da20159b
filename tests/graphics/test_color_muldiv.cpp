/*
 * Tests the helpers that drawing builds on: MulDiv's rounding and its failure value, how system
 * colours resolve, the byte order of colours and pixels, and rectangle intersection and union with
 * exclusive right and bottom edges.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Color.h"
#include "platform/graphics/MulDiv.h"
#include "platform/graphics/Types.h"

TEST(MulDiv, RoundsHalfAwayFromZeroAndFailsAsMinusOne) {
  struct Case {
    int32_t a, b, c, expected;
  } cases[] = {
      {1, 255, 2, 128},   {1, -255, 2, -128}, {-1, 255, 2, -128},  {1, 255, -2, -128}, {-1, -255, -2, -128},
      {1, 100, 3, 33},    {2, 100, 3, 67},    {-2, 100, 3, -67},   {2, 100, -3, -67},  {1, -127, 2, -64},
      {0, 5, 7, 0},       {7, 0, 3, 0},       {5, 5, 0, -1},       {0, 0, 0, -1},      {1, 1, 1, 1},
      {65536, 65536, 2, -1},  // 2^31 does not fit
      {65536, 32768, 1, -1},  // 2^31 again
      {-65536, 32768, 1, INT32_MIN},
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
      {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
      {INT32_MIN, 1, -1, -1},          // +2^31 overflows
      {INT32_MIN, INT32_MIN, 1, -1},   // 2^62
      {3, 1, 2, 2},       {5, 1, 2, 3},       {-5, 1, 2, -3},      {7, 1, 4, 2},  // 1.75 -> 2
      {1, 1, 3, 0},       {1, 1, -3, 0},
  };
  // The product is exact before dividing, as INT32_MAX^3 / INT32_MAX^2 shows, and ties round away
  // from zero: 255 / 2 gives 128 and -127 / 2 gives -64. A zero divisor or an out-of-range result
  // gives -1, which is also a valid answer.
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
  }
}

TEST(Color, SystemColoursResolveToTheClassicScheme) {
  struct Case {
    TColor color, expected;
  } cases[] = {
      {clBtnFace, 0xC0C0C0},   {clBtnShadow, 0x808080},  {clBtnHighlight, 0xFFFFFF}, {clWindow, 0xFFFFFF},
      {clWindowText, 0x000000}, {clHighlight, 0x800000}, {clHighlightText, 0xFFFFFF}, {clGrayText, 0x808080},
      {clBtnText, 0x000000},   {clActiveCaption, 0x800000}, {clInfoBk, 0xE1FFFF},
      {SystemColor(25), clBlack}, {SystemColor(0xFF), clBlack},  // unknown indices
      {clRed, clRed},          {0x12345678, 0x345678},     // a plain colour loses its top byte
  };
  for (const Case& c : cases) EXPECT_EQ(ColorToRGB(c.color), c.expected) << std::hex << c.color;
}

TEST(Color, PixelsAndColoursConvert) {
  EXPECT_EQ(ColorToPixel(RGB(0x12, 0x34, 0x56)), 0x123456u);
  EXPECT_EQ(PixelToColor(0x00123456u), RGB(0x12, 0x34, 0x56));
  // A colour keeps red in its low byte and a pixel keeps red in bits 16 to 23. A system colour's
  // low byte is its raw value, 15, not the resolved grey.
  EXPECT_EQ(GetRValue(clBtnFace), 15);  // the raw low byte of a system colour
}

TEST(Rects, IntersectAndUnion) {
  EXPECT_EQ(IntersectRect(Rect(0, 0, 10, 10), Rect(5, -5, 20, 5)), Rect(5, 0, 10, 5));
  // Rectangles that only touch, or that have no width, give the empty TRect{}. Union skips an
  // empty operand.
  EXPECT_EQ(IntersectRect(Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)), TRect{});
  EXPECT_EQ(IntersectRect(Rect(0, 0, 10, 10), Rect(3, 3, 3, 8)), TRect{});
  EXPECT_EQ(UnionRect(Rect(0, 0, 2, 2), Rect(5, 6, 7, 8)), Rect(0, 0, 7, 8));
  EXPECT_EQ(UnionRect(TRect{}, Rect(5, 6, 7, 8)), Rect(5, 6, 7, 8));
  EXPECT_EQ(UnionRect(Rect(1, 1, 4, 4), Rect(9, 9, 9, 20)), Rect(1, 1, 4, 4));
  EXPECT_EQ(UnionRect(Rect(3, 3, 3, 3), TRect{}), TRect{});
}
