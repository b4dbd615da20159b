// Path helpers on the text of paths.
#include "platform/system/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

std::string FolderOf(const std::string& path) {
  // The search is for the last slash, so only the final name is cut off and any earlier folders
  // stay in the result.
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash + 1);
}

std::string NormalizeFolderPath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    // getcwd with a null buffer and size 0 lets the C library allocate a buffer of the needed
    // size, which the unique_ptr releases with free; a null result falls back to the root.
    std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
    full = std::string(cwd ? cwd.get() : "/") + "/" + full;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= also takes the part after the last slash: "/a/../b" gives an empty part, "a", then ".."
  // pops it, then "b", so the result is "/b".
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // Without the root case a folder of "/" would give "//name".
  return folder == "/" ? "/" + name : folder + "/" + name;
}
