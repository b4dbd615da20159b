// Writing a bitmap as a PNG file (8-bit RGB), for screenshots and test pictures.
#pragma once
#include <string>

class TBitmap;

// False when the bitmap is empty or the file cannot be written (no partial file is left then).
bool WritePng(const TBitmap& bitmap, const std::string& path);
