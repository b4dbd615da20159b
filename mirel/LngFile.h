// The language text file format: one text a line, "key=text", in the language's 8-bit encoding.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

using TLngTexts = std::unordered_map<std::string, std::string>;

// Parses the content of a language text file.
// - Lines end with "\n" or "\r\n"; a UTF-8 byte order mark at the start is skipped.
// - A line whose first non-blank character is ';' is a comment; a line without '=' is ignored.
// - The key is the part before the first '=', without blanks around it; a line with an empty key
//   is ignored. Keys match exactly (letter case counts).
// - The text is everything after the first '=', byte for byte (blanks included).
// - Of two lines with the same key the first wins.
TLngTexts ParseLng(std::string_view content);
