// The one-byte enumerations of the gradient controls.
#pragma once
#include <cstdint>

enum TGradientStyle : uint8_t { gsNone, gsHorizontal, gsVertical, gsElliptic, gsRectangle, gsVertCenter, gsHorizCenter };
enum TTextStyle : uint8_t { tsNormal, tsRaised, tsInset };
enum TShadeType : uint8_t { stLight, stHeavy };
