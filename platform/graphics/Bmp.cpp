/*
 * Decodes an uncompressed BMP file held in memory into a TBitmap of 0x00RRGGBB pixels, reading
 * header fields as little-endian through U16, U32 and I32. It checks the headers, reads the
 * palette for formats of 8 bits or fewer, and checks that every pixel row fits in the buffer. It
 * decodes into a temporary vector and only then resizes and fills out.
 */
#include "platform/graphics/Bmp.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/Canvas.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBiRgb = 0;
constexpr int64_t kMaxSide = 32768;  // no picture of ours comes near; keeps allocations sane

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

}  // namespace

bool LoadBmp(const uint8_t* data, size_t size, TBitmap& out) {
  if (!data || size < kFileHeaderSize + kInfoHeaderSize) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t pixelOffset = U32(data + 10);
  const uint8_t* info = data + kFileHeaderSize;
  const uint32_t infoSize = U32(info);
  // Longer info headers are accepted; their extra fields are skipped because the palette starts
  // after the full infoSize.
  if (infoSize < kInfoHeaderSize || infoSize > size - kFileHeaderSize) return false;
  const int64_t width = I32(info + 4);
  const int64_t rawHeight = I32(info + 8);
  const uint16_t planes = U16(info + 12);
  const uint16_t bits = U16(info + 14);
  const uint32_t compression = U32(info + 16);
  const uint32_t colorsUsed = U32(info + 32);
  if (planes != 1 || compression != kBiRgb) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // A negative height marks rows stored top to bottom; otherwise the first stored row is the
  // bottom one.
  const bool topDown = rawHeight < 0;
  const int64_t height = topDown ? -rawHeight : rawHeight;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;

  // Palette: right after the info header, four bytes (blue, green, red, unused) an entry.
  std::vector<uint32_t> palette;
  if (bits <= 8) {
    const uint32_t maxColors = 1u << bits;
    // A colorsUsed of zero means the full palette of 2 to the power bits entries; at 8 bits at
    // most 256 entries are allowed.
    const uint32_t count = colorsUsed == 0 ? maxColors : colorsUsed;
    if (count > maxColors) return false;
    const uint64_t paletteStart = kFileHeaderSize + static_cast<uint64_t>(infoSize);
    // The sum is computed in 64 bits so it cannot wrap around the size check.
    if (paletteStart + static_cast<uint64_t>(count) * 4 > size) return false;
    palette.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = data + paletteStart + i * 4;
      palette[i] = (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
    }
  }

  // Rows are padded to four bytes.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  if (pixelOffset < kFileHeaderSize + kInfoHeaderSize || pixelOffset > size) return false;
  // Example: width 3 at 24 bits is 72 bits, rounded up to 3 words, giving a stride of 12 bytes;
  // width 10 at 1 bit takes one word, 4 bytes.
  if (stride * static_cast<uint64_t>(height) > size - pixelOffset) return false;

  // Decoding into a separate vector lets a bad palette index found mid-picture return false with
  // out untouched.
  std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = data + pixelOffset + static_cast<size_t>(row * stride);
    const int64_t y = topDown ? row : height - 1 - row;
    uint32_t* dst = pixels.data() + y * width;
    for (int64_t x = 0; x < width; ++x) {
      uint32_t px = 0;
      if (bits <= 8) {
        const int64_t bitPos = x * bits;
        const uint8_t byte = src[bitPos / 8];
        // Pixels are packed from the high bits: at 4 bits, x = 0 has shift 4 (high nibble) and x =
        // 1 has shift 0.
        const unsigned shift = static_cast<unsigned>(8 - bits - bitPos % 8);
        const uint32_t index = (byte >> shift) & ((1u << bits) - 1);
        // Even a valid-width index fails when colorsUsed made the palette shorter.
        if (index >= palette.size()) return false;
        px = palette[index];
      } else {
        // At 32 bits the fourth byte of each pixel is ignored.
        const uint8_t* p = src + x * (bits / 8);
        px = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
      }
      dst[x] = px;
    }
  }
  out.SetSize(static_cast<int>(width), static_cast<int>(height));
  std::copy(pixels.begin(), pixels.end(), out.Data());
  return true;
}
