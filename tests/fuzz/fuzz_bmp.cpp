// The BMP reader behind TImage over any bytes: it reads a picture of the size its header gives, or
// answers false and leaves the bitmap as it was.
#include <cstring>

#include "FuzzCheck.h"
#include "platform/graphics/Bmp.h"
#include "platform/graphics/Canvas.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmap bitmap;
  bitmap.SetSize(2, 1);
  bitmap.Data()[0] = 0x123456;
  bitmap.Data()[1] = 0x654321;
  if (!LoadBmp(data, size, bitmap)) {
    FUZZ_CHECK(bitmap.Width() == 2 && bitmap.Height() == 1);
    FUZZ_CHECK(bitmap.Data()[0] == 0x123456 && bitmap.Data()[1] == 0x654321);
    return 0;
  }
  FUZZ_CHECK(size >= 54);
  int32_t width;
  int32_t height;
  std::memcpy(&width, data + 18, 4);
  std::memcpy(&height, data + 22, 4);
  FUZZ_CHECK(bitmap.Width() == width);
  FUZZ_CHECK(bitmap.Height() == (height < 0 ? -static_cast<int64_t>(height) : height));
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) FUZZ_CHECK(bitmap.Pixel(x, y) <= 0xFFFFFF);
  return 0;
}
