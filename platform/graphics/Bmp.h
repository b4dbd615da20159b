// Reading Windows BMP pictures (BITMAPINFOHEADER and its later extensions, uncompressed, 1, 4, 8,
// 24 or 32 bits a pixel, bottom-up or top-down) into a TBitmap.
#pragma once
#include <cstddef>
#include <cstdint>

class TBitmap;

// Decodes the bytes of a BMP file into out. Every size and offset is checked against the buffer;
// on malformed or unsupported input it returns false and leaves out unchanged.
bool LoadBmp(const uint8_t* data, size_t size, TBitmap& out);
