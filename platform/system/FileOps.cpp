#include "platform/system/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Written files whose descriptors stay open until Flush; beyond this many, Flush syncs the
// file systems of the changed folders as a whole instead: one file-system sync costs less than
// many file syncs (measured: 200 files of 64 KiB took up to 1.5 times as long as cp and sync -f
// with a sync per file, 0.85 times with one sync of the file system).
constexpr size_t kMaxKeptFiles = 16;

// The part of a temporary file's name taken from the target's name, so that the whole name
// (".", stem, ".orvalet-XXXXXX") stays within the 255 bytes a file name may have.
constexpr size_t kMaxTempStem = 255 - 1 - 15;

// The folder that holds a path's last component.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

class TFd {
 public:
  explicit TFd(int fd = -1) : fd_(fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// A temporary file that is removed again unless it was put in place.
class TTempFile {
 public:
  explicit TTempFile(const char* path) : path_(path) {}
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  ~TTempFile() {
    if (path_ != nullptr) unlink(path_);
  }
  void Keep() { path_ = nullptr; }

 private:
  const char* path_;
};

// Moves a file to a new name that must be free. Where the file system does not know the
// no-replace flag, a hard link (which never replaces either) and an unlink of the old name do it.
bool RenameNoReplace(const char* oldPath, const char* newPath) {
  if (renameat2(AT_FDCWD, oldPath, AT_FDCWD, newPath, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(oldPath, newPath) != 0) return false;
  if (unlink(oldPath) != 0) {
    unlink(newPath);
    return false;
  }
  return true;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies from the descriptors' current offsets to the end of the source: in the kernel where it
// can, else through a buffer.
bool CopyData(int in, int out) {
  off_t copied = 0;
  for (;;) {
    const ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
    if (n > 0) {
      copied += n;
      continue;
    }
    if (n == 0 && copied > 0) return true;
    if (n < 0 && errno == EINTR) continue;
    // Nothing copied at all (an empty file, or one whose size the file system does not tell, as
    // in /proc), or a file system or pair of file systems that cannot copy in the kernel: go on
    // with plain reads and writes from where it stopped.
    if (n == 0 || errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
      break;
    return false;
  }
  static constexpr size_t kBuffer = 128 * 1024;
  std::unique_ptr<char[]> buffer(new char[kBuffer]);
  for (;;) {
    const ssize_t n = read(in, buffer.get(), kBuffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!WriteAll(out, buffer.get(), static_cast<size_t>(n))) return false;
  }
}

}  // namespace

TDiskFileOps::~TDiskFileOps() {
  for (int fd : pendingFiles_) close(fd);
}

bool TDiskFileOps::FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool TDiskFileOps::DeleteFile(const std::string& path) {
  try {
    NoteFolderOf(path);
  } catch (...) {
    return false;
  }
  return unlink(path.c_str()) == 0;
}

bool TDiskFileOps::RenameFile(const std::string& oldPath, const std::string& newPath) {
  try {
    NoteFolderOf(oldPath);
    NoteFolderOf(newPath);
  } catch (...) {
    return false;
  }
  return RenameNoReplace(oldPath.c_str(), newPath.c_str());
}

bool TDiskFileOps::CopyFile(const std::string& source, const std::string& target) {
  return Copy(source, target, true);
}

bool TDiskFileOps::CopyToNewFile(const std::string& source, const std::string& target) {
  return Copy(source, target, false);
}

bool TDiskFileOps::Copy(const std::string& source, const std::string& target, bool replace) {
  try {
    const size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return false;

    // O_NONBLOCK: a FIFO of that name must not hang the open; only a regular file is copied.
    TFd in(open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (in.get() < 0) return false;
    struct stat st;
    if (fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

    // Everything that can throw happens before the temporary file exists.
    std::string temp = target.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
                       name.substr(0, kMaxTempStem) + ".orvalet-XXXXXX";
    NoteFolderOf(target);
    pendingFiles_.reserve(pendingFiles_.size() + 1);

    TFd out(mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0) return false;
    TTempFile tempFile(temp.c_str());
    if (fchmod(out.get(), st.st_mode & 0777) != 0 || !CopyData(in.get(), out.get())) return false;
    // Start writing back now, without waiting, so that the one flush at the end of the run finds
    // most of the data already on its way.
    sync_file_range(out.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    const bool placed = replace ? rename(temp.c_str(), target.c_str()) == 0
                                : RenameNoReplace(temp.c_str(), target.c_str());
    if (!placed) return false;
    tempFile.Keep();
    KeepForFlush(out.release());
    return true;
  } catch (...) {
    return false;
  }
}

bool TDiskFileOps::Flush() {
  bool ok = true;
  for (int fd : pendingFiles_) {
    if (fsync(fd) != 0) ok = false;
    close(fd);
  }
  pendingFiles_.clear();
  for (const std::string& folder : pendingFolders_) {
    TFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
      ok = false;
      continue;
    }
    if (pendingOverflow_ && syncfs(dir.get()) != 0) ok = false;
    // A file system that cannot sync a folder (EINVAL) keeps its entries without being asked.
    if (fsync(dir.get()) != 0 && errno != EINVAL) ok = false;
  }
  pendingFolders_.clear();
  pendingOverflow_ = false;
  return ok;
}

void TDiskFileOps::NoteFolderOf(const std::string& path) {
  std::string folder = FolderOf(path);
  if (std::find(pendingFolders_.begin(), pendingFolders_.end(), folder) == pendingFolders_.end())
    pendingFolders_.push_back(std::move(folder));
}

// Never throws: room for the descriptor was reserved before the file was put in place.
void TDiskFileOps::KeepForFlush(int fd) {
  if (pendingFiles_.size() < kMaxKeptFiles) {
    pendingFiles_.push_back(fd);
  } else {
    close(fd);
    pendingOverflow_ = true;
  }
}
