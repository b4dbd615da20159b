// File operations with the results the update procedure relies on. The procedure reaches them
// through this interface, so a test can make any single call fail.
#pragma once
#include <string>
#include <vector>

class IFileOps {
 public:
  virtual ~IFileOps() = default;
  // True only for an existing regular file (a folder of that name does not count).
  virtual bool FileExists(const std::string& path) = 0;
  // True when the file was deleted.
  virtual bool DeleteFile(const std::string& path) = 0;
  // Moves the file to the new name; fails, and changes nothing, when a file or folder of the new
  // name exists.
  virtual bool RenameFile(const std::string& oldPath, const std::string& newPath) = 0;
  // Copies the content to the target, replacing a file of that name: written beside the target and
  // renamed over it, with the source's permission bits, so no crash leaves a half-written file
  // under the target's name. On failure the target is as it was.
  virtual bool CopyFile(const std::string& source, const std::string& target) = 0;
  // As CopyFile, but the target name must be free: fails, and changes nothing, when a file, folder
  // or link of that name exists.
  virtual bool CopyToNewFile(const std::string& source, const std::string& target) = 0;
  // Makes every file written by a copy, and every folder changed by a copy, rename or delete,
  // since the last call durable (one flush per run). False when anything could not be synced.
  virtual bool Flush() = 0;
};

// The real file system.
class TDiskFileOps : public IFileOps {
 public:
  TDiskFileOps() = default;
  TDiskFileOps(const TDiskFileOps&) = delete;
  TDiskFileOps& operator=(const TDiskFileOps&) = delete;
  ~TDiskFileOps() override;

  bool FileExists(const std::string& path) override;
  bool DeleteFile(const std::string& path) override;
  bool RenameFile(const std::string& oldPath, const std::string& newPath) override;
  bool CopyFile(const std::string& source, const std::string& target) override;
  bool CopyToNewFile(const std::string& source, const std::string& target) override;
  bool Flush() override;

 private:
  bool Copy(const std::string& source, const std::string& target, bool replace);
  void NoteFolderOf(const std::string& path);
  void KeepForFlush(int fd);

  std::vector<int> pendingFiles_;         // open descriptors of files written since the last Flush
  bool pendingOverflow_ = false;          // more files than descriptors kept: sync whole file systems
  std::vector<std::string> pendingFolders_;  // folders whose entries changed since the last Flush
};
