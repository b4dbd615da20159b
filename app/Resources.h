// Files built into the program: the window's stored layout, the logo and the icon.
#pragma once
#include <string_view>

// The bytes of a built-in file by its name ("Pupdate.form", "Logo.bmp", "Icon.bmp"); empty when
// there is none.
std::string_view EmbeddedResource(const char* name);
