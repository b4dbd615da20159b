/*
 * Tests the BMP reader on files built byte by byte in memory, and the PNG writer against libpng's
 * own reader. MakeBmp lays out the 14-byte file header, the 40-byte info header, an optional
 * palette and padded pixel rows, so each test controls every field. The reader tests either
 * compare each decoded pixel with the colour the file names, or corrupt one field of a good file
 * at a time. Pixels on both sides are 0xRRGGBB values in row order.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/Bmp.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Png.h"

namespace {

void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// A BMP file of the picture: indexed depths take a palette of the given colours, and every pixel
// names a palette entry by its index in indices.
std::vector<uint8_t> MakeBmp(int w, int h, int bits, bool topDown, const std::vector<uint32_t>& palette,
                             const std::vector<uint32_t>& values) {
  // Rows are padded to whole 32-bit words. For w = 13 a row is 4 bytes at 1 bit (13 bits used), 8
  // bytes at 4 bits (52 bits) and 40 bytes at 24 bits (39 used).
  const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  const size_t paletteBytes = bits <= 8 ? palette.size() * 4 : 0;
  // Pixels start after both headers and four bytes per palette entry. Direct depths get no palette
  // even when one is passed.
  const size_t offset = 14 + 40 + paletteBytes;
  std::vector<uint8_t> f(offset + stride * h, 0);
  f[0] = 'B';
  f[1] = 'M';
  Put32(f, 2, static_cast<uint32_t>(f.size()));
  Put32(f, 10, static_cast<uint32_t>(offset));
  Put32(f, 14, 40);
  Put32(f, 18, static_cast<uint32_t>(w));
  // A negative height marks a file that stores its top row first. A positive height stores the
  // bottom row first.
  Put32(f, 22, static_cast<uint32_t>(topDown ? -h : h));
  Put16(f, 26, 1);
  Put16(f, 28, static_cast<uint16_t>(bits));
  Put32(f, 46, bits <= 8 ? static_cast<uint32_t>(palette.size()) : 0);
  for (size_t i = 0; bits <= 8 && i < palette.size(); ++i) {
    // Entries are stored blue, green, red and a zero byte, which is 0xRRGGBB written low byte
    // first.
    f[54 + i * 4] = static_cast<uint8_t>(palette[i]);
    f[54 + i * 4 + 1] = static_cast<uint8_t>(palette[i] >> 8);
    f[54 + i * 4 + 2] = static_cast<uint8_t>(palette[i] >> 16);
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* row = f.data() + offset + stride * (topDown ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const uint32_t v = values[static_cast<size_t>(y) * w + x];
      if (bits <= 8) {
        const int bit = x * bits;
        // Indices are packed from the most significant bit. At 4 bits, x = 0 shifts by 4 into the
        // high nibble and x = 1 shifts by 0 into the low one, so every index must stay below
        // 2^bits.
        row[bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
      } else {
        uint8_t* p = row + x * (bits / 8);
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        if (bits == 32) p[3] = 0xEE;  // the unused byte is ignored
      }
    }
  }
  return f;
}

}  // namespace

TEST(Bmp, ReadsEveryDepthBothWaysUp) {
  for (int bits : {1, 4, 8, 24, 32}) {
    for (bool topDown : {false, true}) {
      const int w = 13, h = 5;  // odd width: rows need padding at every depth
      std::vector<uint32_t> palette;
      // The 1- and 4-bit palettes are full, with 2 and 16 colours. The 8-bit file carries only 37
      // entries, a count the header's colours-used field declares.
      const int colours = bits <= 8 ? std::min(1 << bits, 37) : 0;
      for (int i = 0; i < colours; ++i) palette.push_back(static_cast<uint32_t>(i * 0x030507 + 0x100000));
      std::vector<uint32_t> values, expected;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const uint32_t v = bits <= 8 ? static_cast<uint32_t>((x * 7 + y * 3) % colours)
                                       : static_cast<uint32_t>(x * 0x0B0103 + y * 0x200000 + 1) & 0xFFFFFF;
          values.push_back(v);
          expected.push_back(bits <= 8 ? palette[v] : v);
        }
      }
      const std::vector<uint8_t> file = MakeBmp(w, h, bits, topDown, palette, values);
      TBitmap out;
      ASSERT_TRUE(LoadBmp(file.data(), file.size(), out)) << bits << " bits";
      ASSERT_EQ(out.Width(), w);
      ASSERT_EQ(out.Height(), h);
      for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(out.Data()[i], expected[i]) << bits << " bits, top-down " << topDown << ", pixel " << i;
    }
  }
}

// The good file is 8 x 4 at 8 bits with three colours, and every pixel uses index 1. Each failing
// load must leave the earlier 2 x 2 bitmap and its marker pixel as they were.
TEST(Bmp, RejectsMalformedFilesAndLeavesTheBitmapAlone) {
  const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, 0x00FF00};
  const std::vector<uint32_t> values(8 * 4, 1);
  const std::vector<uint8_t> good = MakeBmp(8, 4, 8, false, palette, values);
  TBitmap out;
  out.SetSize(2, 2);
  out.Data()[0] = 0xABCDEF;
  auto check = [&](const char* name, const std::vector<uint8_t>& file) {
    EXPECT_FALSE(LoadBmp(file.data(), file.size(), out)) << name;
    EXPECT_EQ(out.Width(), 2) << name;
    EXPECT_EQ(out.Data()[0], 0xABCDEFu) << name;
  };
  // Every truncation fails, without reading past the end (a copy of exactly that length).
  for (size_t n = 0; n < good.size(); ++n) check("truncated", std::vector<uint8_t>(good.begin(), good.begin() + n));
  EXPECT_FALSE(LoadBmp(nullptr, 100, out));

  struct Mutation {
    const char* name;
    size_t at;
    uint32_t value;
    int bytes;
  } mutations[] = {
      {"magic", 0, 'X', 1},
      {"pixel offset past the end", 10, 0x7FFFFFF0, 4},
      {"pixel offset inside the header", 10, 20, 4},
      {"header size too small", 14, 12, 4},
      {"header size past the end", 14, 0xFFFFFFF0, 4},
      {"zero width", 18, 0, 4},
      {"negative width", 18, 0xFFFFFFF8, 4},
      {"huge width", 18, 0x7FFFFFFF, 4},
      {"zero height", 22, 0, 4},
      {"most negative height", 22, 0x80000000, 4},
      {"two planes", 26, 2, 2},
      {"16 bits", 28, 16, 2},
      {"0 bits", 28, 0, 2},
      {"run-length compressed", 30, 1, 4},
      {"more colours than 8 bits hold", 46, 257, 4},
      {"palette past the end", 46, 255, 4},
      {"palette of one colour, index 1 used", 46, 1, 4},
  };
  // Each mutation writes over a fresh copy, little-endian, at MakeBmp's offsets. "Palette past the
  // end" claims 1020 bytes of palette in a 98-byte file (66 bytes of headers and palette plus 32
  // of pixels).
  for (const Mutation& m : mutations) {
    std::vector<uint8_t> bad = good;
    for (int i = 0; i < m.bytes; ++i) bad[m.at + i] = static_cast<uint8_t>(m.value >> (8 * i));
    check(m.name, bad);
  }
  ASSERT_TRUE(LoadBmp(good.data(), good.size(), out));
  EXPECT_EQ(out.Width(), 8);
  EXPECT_EQ(out.Pixel(7, 3), 0xFFFFFFu);
}

TEST(Png, WrittenPictureReadsBackWithLibpng) {
  TBitmap bmp;
  bmp.SetSize(7, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) bmp.Scanline(y)[x] = static_cast<uint32_t>(0x102030 * x + 0x0000C1 * y);
  char dir[] = "/tmp/orvalet-png-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/shot.png";
  ASSERT_TRUE(WritePng(bmp, path));

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, 7u);
  EXPECT_EQ(image.height, 3u);
  // Setting the RGB format before finishing makes libpng convert to three bytes per pixel, so the
  // buffer is 7 * 3 * 3 bytes and a row stride of 0 means packed rows.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  for (int i = 0; i < 21; ++i) {
    const uint32_t px = (static_cast<uint32_t>(rgb[i * 3]) << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
    EXPECT_EQ(px, bmp.Data()[i]) << i;
  }
  // A missing directory must fail. An empty bitmap must fail without creating a file, which leaves
  // only shot.png for the directory to be emptied before rmdir.
  EXPECT_FALSE(WritePng(bmp, std::string(dir) + "/missing/shot.png"));
  TBitmap empty;
  EXPECT_FALSE(WritePng(empty, std::string(dir) + "/empty.png"));
  EXPECT_NE(access((std::string(dir) + "/empty.png").c_str(), F_OK), 0);
  std::remove(path.c_str());
  rmdir(dir);
}
