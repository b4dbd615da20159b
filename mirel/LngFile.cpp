/*
 * Walks the content line by line and maps each key to its text, skipping comment, blank and
 * keyless lines.
 */
#include "mirel/LngFile.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

TLngTexts ParseLng(std::string_view content) {
  TLngTexts texts;
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  while (!content.empty()) {
    size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    // When no newline is left, the whole rest is the last line; otherwise the '\n' is dropped
    // along with it.
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (first == line.size() || line[first] == ';') continue;
    size_t equals = line.find('=', first);
    if (equals == std::string_view::npos) continue;
    size_t keyEnd = equals;
    while (keyEnd > first && IsBlank(line[keyEnd - 1])) --keyEnd;
    // For example, "  =x" trims to an empty key and is dropped.
    if (keyEnd == first) continue;
    texts.try_emplace(std::string(line.substr(first, keyEnd - first)),
                      std::string(line.substr(equals + 1)));
  }
  return texts;
}
