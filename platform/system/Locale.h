// Locale services: the user's locale is set at program start; upper-casing and the long time
// format follow it.
#pragma once
#include <ctime>
#include <string>

// Sets the user's locale (LC_ALL from the environment); call once at program start.
void InitLocale();
// Maps each 8-bit character through the locale's upper-case table; the bytes of a multi-byte
// character stay as they are.
std::string AnsiUpperCase(const std::string& text);
// The given local time in the locale's long time format (hours, minutes and seconds).
std::string LongTimeString(const std::tm& localTime);
// The current local time in the long time format.
std::string CurrentLongTimeString();
