// A shared object loaded at run time by its full path, and its exported entries.
#pragma once
#include <string>

class TLibrary {
 public:
  TLibrary() = default;
  ~TLibrary();
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;

  // Loads the shared object at `fullPath`, resolving all its symbols at once and keeping them to
  // itself. Only an absolute path is accepted: a library is never found through a search path. On
  // failure returns false and sets `error` to a text that names the file.
  bool Load(const std::string& fullPath, std::string& error);
  bool Loaded() const { return handle_ != nullptr; }
  const std::string& Path() const { return path_; }

  // The address of the exported symbol `exportedName`, or null with `error` set (naming the
  // symbol and the file) when the library lacks it or is not loaded.
  void* Entry(const char* exportedName, std::string& error) const;

  // Unloads the library; the addresses of its entries are then no longer valid.
  void Unload();

 private:
  void* handle_ = nullptr;
  std::string path_;
};
