/*
 * Finds a program's per-user state folder from XDG_STATE_HOME, else from $HOME or the password
 * entry. It also makes a folder path one level at a time and then checks that the whole path is a
 * folder.
 */
#include "platform/system/StateFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

std::string UserStateFolder(const std::string& program) {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (state != nullptr && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      const passwd* entry = getpwuid(getuid());
      home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return {};
    base = std::string(home) + "/.local/state";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + program + "/";
}

bool MakeFolders(const std::string& folder) {
  // The search starts at index 1 to skip the leading slash: "/a/b/" makes "/a" and then "/a/b",
  // and the loop stops at the trailing slash.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    // An existing part (EEXIST) is accepted here even when it is a file, because mkdir reports
    // EEXIST for a file as well.
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos || slash + 1 >= folder.size()) break;
  }
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return false;
  // A file with the folder's name passes the loop, so it is caught here and reported as ENOTDIR.
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}
