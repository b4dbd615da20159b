// MulDiv: a * b as a 64-bit product divided by c, rounded to the nearest integer with an exact half
// away from zero; -1 for a zero divisor or a result outside the signed 32-bit range.
#pragma once
#include <cstdint>

int32_t MulDiv(int32_t a, int32_t b, int32_t c);
