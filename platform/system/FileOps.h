// File operations with the results the update procedure relies on. The procedure reaches them
// through this interface, so a test can make any single call fail. Every call that fails keeps
// the system's error and the path it failed on (LastError) until the next call that fails.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The system's error (an errno value) and the path a failed call was working on.
struct TFileError {
  int code = 0;
  std::string path;
  // "path: reason", or the empty text when no call has failed.
  std::string Text() const;
};

// What stands under a name, as the folder shows it (links are not followed).
struct TFileIdentity {
  bool exists = false;
  bool regular = false;        // a regular file (not a link to one)
  bool folder = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t mtimeNs = 0;         // last change of the content, nanoseconds since 1970
  uint32_t permissions = 0;    // the permission bits (mode & 07777)
  // For a folder: whether its file system keeps inode numbers across a remount (vfat and exFAT
  // make them up anew each time a file is looked up after the mount, and a file system in user
  // space may).
  bool stableInodes = true;
};

class IFileOps {
 public:
  virtual ~IFileOps() = default;
  // True only for an existing regular file, links followed (a folder of that name does not count).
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
  // or link of that name exists. The copy is written under `temp` (a free name in the target's
  // folder, created exclusively; empty: a name made up beside the target), which is gone again
  // whatever the outcome.
  virtual bool CopyToNewFile(const std::string& source, const std::string& target,
                             const std::string& temp) = 0;
  // Makes every file written by a copy or WriteNewFile, and every folder changed by a copy,
  // rename, delete or WriteNewFile, since the last call durable. False when anything could not be
  // synced.
  virtual bool Flush() = 0;

  // What stands under `path` without following a link at its end (a path ending in '/' names the
  // folder a link leads to). True when it could look: `id.exists` then tells whether anything is
  // there. False when the look failed (a folder on the way that cannot be searched, an I/O error).
  virtual bool Identify(const std::string& path, TFileIdentity& id) = 0;
  // Compares two regular files: the same permission bits (those a copy carries over: read, write
  // and run for the owner, group and others) and the same bytes (the sizes first, then the
  // content). `second` is not followed when it is a link (a link is never the same). True when
  // both could be read: `same` then tells. False when either could not be opened or read.
  virtual bool SameContent(const std::string& first, const std::string& second, bool& same) = 0;
  // A 64-bit digest (FNV-1a) of a regular file's bytes, not following a link: to know a file again
  // on a file system that keeps neither inode numbers nor times across a remount (FAT in user
  // space). False when it could not be read.
  virtual bool Digest(const std::string& path, uint64_t& digest) = 0;
  // Writes `data` as a new file of that name (created exclusively: never through a link, never
  // replacing), made durable with its folder entry by the next Flush; until then a crash may leave
  // it shorter or empty. Fails, and leaves nothing behind, when the name is taken or a step fails.
  virtual bool WriteNewFile(const std::string& path, const std::string& data) = 0;
  // Reads a regular file of at most `limit` bytes, without following a link. False, with the
  // error ENOENT, when nothing of that name exists; with EFBIG when it is longer; with EINVAL
  // when it is not a regular file.
  virtual bool ReadSmallFile(const std::string& path, size_t limit, std::string& data) = 0;
  // Takes the exclusive lock of the folder: a lock on the folder's own open descriptor, which the
  // system drops when the process ends and which every user who may read the folder shares. When
  // another process holds it, waits a short while (kFolderLockWaitMs) and then fails with
  // EWOULDBLOCK. Taking a lock already held by this object succeeds at once.
  virtual bool LockFolder(const std::string& folder) = 0;
  // Drops the lock of the folder taken by LockFolder; nothing when none is held.
  virtual void UnlockFolder(const std::string& folder) = 0;

  // The error of the last call that failed.
  virtual TFileError LastError() const = 0;
};

// How long LockFolder waits for a folder that another run holds.
inline constexpr int kFolderLockWaitMs = 2000;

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
  bool CopyToNewFile(const std::string& source, const std::string& target,
                     const std::string& temp) override;
  bool Flush() override;
  bool Identify(const std::string& path, TFileIdentity& id) override;
  bool SameContent(const std::string& first, const std::string& second, bool& same) override;
  bool Digest(const std::string& path, uint64_t& digest) override;
  bool WriteNewFile(const std::string& path, const std::string& data) override;
  bool ReadSmallFile(const std::string& path, size_t limit, std::string& data) override;
  bool LockFolder(const std::string& folder) override;
  void UnlockFolder(const std::string& folder) override;
  TFileError LastError() const override { return error_; }

 private:
  bool Copy(const std::string& source, const std::string& target, bool replace,
            const std::string& temp);
  void NoteFolderOf(const std::string& path);
  void KeepForFlush(int fd);
  // Keeps errno and the path as the last error; returns false, for `return Fail(path);`.
  bool Fail(const std::string& path);
  bool Fail(const std::string& path, int code);

  std::vector<int> pendingFiles_;         // open descriptors of files written since the last Flush
  bool pendingOverflow_ = false;          // more files than descriptors kept: sync whole file systems
  std::vector<std::string> pendingFolders_;  // folders whose entries changed since the last Flush
  std::map<std::string, int> locks_;      // folder -> the open descriptor that holds its lock
  TFileError error_;
};
