/*
 * Holds one dynamic library: Load opens it by absolute path, Entry looks up its exported symbols,
 * and Unload or the destructor closes it. Each failure returns an error text that names the path.
 */
#include "platform/system/Library.h"

#include <dlfcn.h>

namespace {
std::string LastError() {
  const char* text = ::dlerror();
  return text ? text : "unknown error";
}
}  // namespace

TLibrary::~TLibrary() { Unload(); }

bool TLibrary::Load(const std::string& fullPath, std::string& error) {
  Unload();
  // A relative name would make dlopen search the library paths, so only an absolute one is
  // accepted.
  if (fullPath.empty() || fullPath.front() != '/') {
    error = "cannot load library \"" + fullPath + "\": not an absolute path";
    return false;
  }
  ::dlerror();
  // RTLD_NOW resolves every symbol now, so a missing dependency fails here rather than at a later
  // call.
  void* handle = ::dlopen(fullPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror's text names the file in most cases, but not in all; say it once more.
    error = "cannot load library \"" + fullPath + "\": " + LastError();
    return false;
  }
  handle_ = handle;
  path_ = fullPath;
  return true;
}

void* TLibrary::Entry(const char* exportedName, std::string& error) const {
  if (handle_ == nullptr) {
    error = std::string("no library loaded to find entry ") + exportedName + " in";
    return nullptr;
  }
  ::dlerror();
  void* address = ::dlsym(handle_, exportedName);
  if (address == nullptr) {
    error = "library \"" + path_ + "\" has no entry " + exportedName + ": " + LastError();
    return nullptr;
  }
  return address;
}

void TLibrary::Unload() {
  if (handle_ != nullptr) ::dlclose(handle_);
  handle_ = nullptr;
  path_.clear();
}
