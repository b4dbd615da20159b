/*
 * Tests the picture control by building an 8-bit palette BMP in memory from rows of colour indices
 * and loading it into an image placed on the harness form. Load is the shared path: it encodes
 * kRows with kPalette and hands the bytes to LoadFromBmp. Each test then checks the control's
 * bounds, or reads pixels back from the headless screen's picture through the harness. The tests
 * cover sizing, transparency, rejected bytes and an empty control.
 */
#include "platform/forms/Image.h"

#include <cstring>

#include "test_dirlist_fixture.h"

using namespace folders_test;

namespace {

// Writes the low 16 bits of v little-endian, low byte first.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Writes v little-endian over four bytes, so 1078 becomes 36 04 00 00.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// An 8-bit BMP with a 256-colour palette: rows top to bottom, each pixel a palette index.
std::vector<uint8_t> Bmp8(const std::vector<std::vector<uint8_t>>& rows, const std::vector<TColor>& palette) {
  const uint32_t h = static_cast<uint32_t>(rows.size()), w = static_cast<uint32_t>(rows[0].size());
  // Each row is padded to a multiple of four bytes: a width of 5 gives (5 + 3) & ~3 = 8.
  const uint32_t stride = (w + 3) & ~3u;
  // Pixels start after the 14-byte file header, the 40-byte info header and a full 256-entry
  // palette, so at 1078; unused entries stay zero.
  const uint32_t offset = 14 + 40 + 256 * 4;
  std::vector<uint8_t> b(offset + stride * h, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, offset);
  Put32(b, 14, 40);
  Put32(b, 18, w);
  Put32(b, 22, h);
  Put16(b, 26, 1);
  Put16(b, 28, 8);
  // Palette entries are stored as blue, green, red, with the fourth byte left zero.
  for (size_t i = 0; i < palette.size(); ++i) {
    b[54 + i * 4] = GetBValue(palette[i]);
    b[54 + i * 4 + 1] = GetGValue(palette[i]);
    b[54 + i * 4 + 2] = GetRValue(palette[i]);
  }
  // A positive height means rows are stored bottom-up, so rows[0] goes to the last row in the
  // buffer.
  for (uint32_t y = 0; y < h; ++y)  // bottom-up
    std::memcpy(&b[offset + (h - 1 - y) * stride], rows[y].data(), w);
  return b;
}

// 5 x 4: index 1 (magenta) is the lower-left pixel's colour and also appears inside.
const std::vector<TColor> kPalette = {clRed, clFuchsia, clLime, clBlue};
const std::vector<std::vector<uint8_t>> kRows = {
    {0, 0, 2, 2, 1},
    {0, 1, 2, 3, 3},
    {3, 3, 1, 0, 0},
    {1, 2, 2, 2, 0},
};

class ImageTest : public ::testing::Test {
 protected:
  ImageTest() {
    image = new TImage(h.form);
    image->SetParent(h.form);
    image->SetBounds(10, 20, 30, 30);
  }
  bool Load() {
    auto bytes = Bmp8(kRows, kPalette);
    return image->LoadFromBmp(bytes.data(), bytes.size());
  }
  TFormHarness h;
  TImage* image;
};

}  // namespace

TEST_F(ImageTest, AutoSizeTakesThePicturesSize) {
  ASSERT_TRUE(Load());
  EXPECT_EQ(image->BoundsRect(), (TRect{10, 20, 40, 50}));  // AutoSize off: the size stays
  image->SetAutoSize(true);
  // AutoSize takes the picture's 5 x 4 size, so the right edge is 10 + 5 and the bottom is 20 + 4.
  EXPECT_EQ(image->BoundsRect(), (TRect{10, 20, 15, 24}));
  image->SetBounds(10, 20, 30, 30);
  ASSERT_TRUE(Load());  // loading with AutoSize on sizes again
  EXPECT_EQ(image->BoundsRect(), (TRect{10, 20, 15, 24}));
}

TEST_F(ImageTest, TransparentLeavesTheLowerLeftColourToTheParent) {
  ASSERT_TRUE(Load());
  image->SetAutoSize(true);
  for (bool transparent : {true, false}) {
    image->SetTransparent(transparent);
    // The form is shown only on the first pass; the second pass just repaints after the setting
    // changes.
    if (!h.form->HasWindow()) h.Show();
    h.app.ProcessMessages();
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) {
        uint8_t index = kRows[static_cast<size_t>(y)][static_cast<size_t>(x)];
        // When transparent, every index-1 pixel, not only the corner, shows the form's gray.
        uint32_t expect = transparent && index == 1 ? Px(clGray) : Px(kPalette[index]);
        EXPECT_EQ(h.Pixel(*image, x, y), expect) << x << "," << y << " transparent " << transparent;
      }
    }
  }
  // Nothing is drawn outside the control.
  EXPECT_EQ(h.Picture().Pixel(15, 20), Px(clGray));
}

TEST_F(ImageTest, BytesThatAreNoPictureKeepThePictureItHad) {
  ASSERT_TRUE(Load());
  image->SetAutoSize(true);
  std::vector<uint8_t> bad = Bmp8(kRows, kPalette);
  bad[28] = 7;  // bits per pixel no BMP has
  EXPECT_FALSE(image->LoadFromBmp(bad.data(), bad.size()));
  // Ten bytes end before the info header, so this load fails as well.
  EXPECT_FALSE(image->LoadFromBmp(bad.data(), 10));
  EXPECT_EQ(image->Picture().Width(), 5);
  EXPECT_EQ(image->BoundsRect(), (TRect{10, 20, 15, 24}));
  h.Show();
  EXPECT_EQ(h.Pixel(*image, 0, 0), Px(clRed));
}

TEST_F(ImageTest, WithoutAPictureDrawsNothing) {
  h.Show();
  EXPECT_FALSE(image->HasPicture());
  EXPECT_EQ(h.Pixel(*image, 0, 0), Px(clGray));
}
