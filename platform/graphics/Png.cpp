/*
 * Converts a bitmap's 32-bit pixels into a packed buffer of 8-bit RGB triples and hands that
 * buffer to libpng's simplified write interface. Red comes from bits 16 to 23, green from bits 8
 * to 15 and blue from the low byte; the top byte is dropped.
 */
#include "platform/graphics/Png.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "platform/graphics/Canvas.h"

bool WritePng(const TBitmap& bitmap, const std::string& path) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return false;
  std::vector<png_byte> rgb(static_cast<size_t>(w) * h * 3);
  png_byte* out = rgb.data();
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = bitmap.Scanline(y);
    for (int x = 0; x < w; ++x) {
      *out++ = static_cast<png_byte>(row[x] >> 16);
      *out++ = static_cast<png_byte>(row[x] >> 8);
      *out++ = static_cast<png_byte>(row[x]);
    }
  }
  png_image image;
  // The simplified interface expects a zeroed png_image with only version, size and format filled
  // in.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  // libpng removes the file itself when writing fails.
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), w * 3, nullptr);
  // Releases whatever libpng kept in the image, whether or not the write succeeded.
  png_image_free(&image);
  return ok != 0;
}
