#include "platform/system/FileOps.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/system/Paths.h"

namespace {

// Written files whose descriptors stay open until Flush; beyond this many, Flush syncs the
// file systems of the changed folders as a whole instead: one file-system sync costs less than
// many file syncs (measured: 200 files of 64 KiB took up to 1.5 times as long as cp and sync -f
// with a sync per file, 0.85 times with one sync of the file system).
constexpr size_t kMaxKeptFiles = 16;

// The part of a temporary file's name taken from the target's name, so that the whole name
// (".", stem, ".orvalet-XXXXXX") stays within the 255 bytes a file name may have.
constexpr size_t kMaxTempStem = 255 - 1 - 15;

// How often LockFolder looks again while another process holds the lock.
constexpr int kLockPollMs = 20;

// The permission bits a copy carries over from its source: read, write and run for the owner,
// the group and others, never set-user-ID, set-group-ID or sticky. SameContent compares these
// bits, so that a file a copy put in place counts as the same as its source.
constexpr mode_t kCopiedModeBits = 0777;

// The blocks in which SameContent reads both files: a small one first, so that files that differ
// early (the usual case when a language is installed over another) cost little, then doubling up
// to the largest.
constexpr size_t kFirstCompareBlock = 16 * 1024;
constexpr size_t kCompareBlock = 256 * 1024;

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
//
// A file system that knows neither (a FAT file system in user space, which has no links) gets a
// look at the new name and a plain rename. That leaves a moment in which another program could
// put a file there; runs of this program keep out of each other by the folder's lock.
bool RenameNoReplace(const char* oldPath, const char* newPath) {
  if (renameat2(AT_FDCWD, oldPath, AT_FDCWD, newPath, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(oldPath, newPath) == 0) {
    if (unlink(oldPath) == 0) return true;
    const int code = errno;
    unlink(newPath);
    errno = code;
    return false;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return false;
  struct stat st;
  if (lstat(newPath, &st) == 0) {
    errno = EEXIST;
    return false;
  }
  if (errno != ENOENT) return false;
  return rename(oldPath, newPath) == 0;
}

// True for the errors of a chmod on a file system that keeps no permission bits.
bool KeepsNoPermissions(int code) { return code == EPERM || code == ENOSYS || code == EOPNOTSUPP; }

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

std::string TFileError::Text() const {
  if (code == 0 && path.empty()) return {};
  return path + ": " + std::strerror(code);
}

TDiskFileOps::~TDiskFileOps() {
  for (int fd : pendingFiles_) close(fd);
  for (const auto& [folder, fd] : locks_) close(fd);
}

bool TDiskFileOps::Fail(const std::string& path) { return Fail(path, errno); }

bool TDiskFileOps::Fail(const std::string& path, int code) {
  error_.code = code;
  error_.path = path;
  return false;
}

bool TDiskFileOps::FileExists(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return Fail(path);
  if (!S_ISREG(st.st_mode)) return Fail(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  return true;
}

bool TDiskFileOps::DeleteFile(const std::string& path) {
  try {
    NoteFolderOf(path);
  } catch (...) {
    return Fail(path, ENOMEM);
  }
  return unlink(path.c_str()) == 0 || Fail(path);
}

bool TDiskFileOps::RenameFile(const std::string& oldPath, const std::string& newPath) {
  try {
    NoteFolderOf(oldPath);
    NoteFolderOf(newPath);
  } catch (...) {
    return Fail(oldPath, ENOMEM);
  }
  if (RenameNoReplace(oldPath.c_str(), newPath.c_str())) return true;
  // The error concerns the new name when that is taken, else the old one.
  return Fail(errno == EEXIST ? newPath : oldPath);
}

bool TDiskFileOps::CopyFile(const std::string& source, const std::string& target) {
  return Copy(source, target, true, {});
}

bool TDiskFileOps::CopyToNewFile(const std::string& source, const std::string& target,
                                 const std::string& temp) {
  return Copy(source, target, false, temp);
}

bool TDiskFileOps::Copy(const std::string& source, const std::string& target, bool replace,
                        const std::string& givenTemp) {
  try {
    const size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return Fail(target, EINVAL);

    // O_NONBLOCK: a FIFO of that name must not hang the open; only a regular file is copied.
    TFd in(open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (in.get() < 0) return Fail(source);
    struct stat st;
    if (fstat(in.get(), &st) != 0) return Fail(source);
    if (!S_ISREG(st.st_mode)) return Fail(source, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);

    // Everything that can throw happens before the temporary file exists.
    std::string temp = givenTemp.empty()
                           ? target.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
                                 name.substr(0, kMaxTempStem) + ".orvalet-XXXXXX"
                           : givenTemp;
    NoteFolderOf(target);
    pendingFiles_.reserve(pendingFiles_.size() + 1);

    TFd out(givenTemp.empty()
                ? mkostemp(temp.data(), O_CLOEXEC)
                : open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) return Fail(temp);
    TTempFile tempFile(temp.c_str());
    // A file system without permission bits (FAT on a memory stick) refuses them: the copy then
    // has the bits that file system gives every file.
    if (fchmod(out.get(), st.st_mode & kCopiedModeBits) != 0 && !KeepsNoPermissions(errno))
      return Fail(temp);
    if (!CopyData(in.get(), out.get())) return Fail(temp);
    // Start writing back now, without waiting, so that the one flush at the end of the run finds
    // most of the data already on its way; past the files whose descriptors are kept, the flush
    // syncs the whole file system, which writes the rest together.
    if (pendingFiles_.size() < kMaxKeptFiles) sync_file_range(out.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    const bool placed = replace ? rename(temp.c_str(), target.c_str()) == 0
                                : RenameNoReplace(temp.c_str(), target.c_str());
    if (!placed) return Fail(target);
    tempFile.Keep();
    KeepForFlush(out.release());
    return true;
  } catch (...) {
    return Fail(target, ENOMEM);
  }
}

bool TDiskFileOps::Flush() {
  bool ok = true;
  // Every file's data is written out before the first file is synced, so that the first sync
  // commits the file system's journal for all of them (with the blocks a file system that
  // allocates late has given them by then) and the others find nothing left to commit: a sync
  // of one file after another, each with data still to write, costs a journal commit each
  // (measured: 4 files of 64 MiB 1.21 times as long as cp and sync -f, 200 files of 64 KiB 1.18
  // times). The file syncs that follow report a file's write error.
  // With more files than descriptors kept, the file systems of the changed folders are synced as
  // a whole instead, which puts every file, every folder and the journal on disk; the kept files
  // are then only asked for their write errors (a wait for their data, without a file sync, which
  // would have the disk empty its cache once more for each: 200 files of 64 KiB took 1.19 times as
  // long as cp and sync -f with those syncs).
  const int waitForData = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
  if (pendingOverflow_) {
    for (const std::string& folder : pendingFolders_) {
      TFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (dir.get() < 0 || syncfs(dir.get()) != 0) ok = Fail(folder);
    }
  } else {
    for (int fd : pendingFiles_) sync_file_range(fd, 0, 0, waitForData);
  }
  for (int fd : pendingFiles_) {
    const int synced = pendingOverflow_ ? sync_file_range(fd, 0, 0, waitForData) : fsync(fd);
    if (synced != 0 && ok) ok = Fail("(a file written by a copy)");
    close(fd);
  }
  pendingFiles_.clear();
  for (const std::string& folder : pendingOverflow_ ? std::vector<std::string>() : pendingFolders_) {
    TFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
      ok = Fail(folder);
      continue;
    }
    // A file system that cannot sync a folder (EINVAL) keeps its entries without being asked.
    if (fsync(dir.get()) != 0 && errno != EINVAL) ok = Fail(folder);
  }
  pendingFolders_.clear();
  pendingOverflow_ = false;
  return ok;
}

bool TDiskFileOps::Identify(const std::string& path, TFileIdentity& id) {
  id = TFileIdentity();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    return Fail(path);
  }
  id.exists = true;
  id.regular = S_ISREG(st.st_mode);
  id.folder = S_ISDIR(st.st_mode);
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.permissions = st.st_mode & 07777;
  if (id.folder) {
    struct statfs fs;
    if (statfs(path.c_str(), &fs) == 0)
      id.stableInodes = fs.f_type != MSDOS_SUPER_MAGIC && fs.f_type != EXFAT_SUPER_MAGIC &&
                        fs.f_type != FUSE_SUPER_MAGIC;
  }
  return true;
}

bool TDiskFileOps::SameContent(const std::string& first, const std::string& second, bool& same) {
  same = false;
  TFd a(open(first.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (a.get() < 0) return Fail(first);
  TFd b(open(second.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (b.get() < 0 && errno == ELOOP) return true;
  if (b.get() < 0) return Fail(second);
  struct stat sa, sb;
  if (fstat(a.get(), &sa) != 0) return Fail(first);
  if (fstat(b.get(), &sb) != 0) return Fail(second);
  if (!S_ISREG(sa.st_mode)) return Fail(first, EINVAL);
  if (!S_ISREG(sb.st_mode)) return Fail(second, EINVAL);
  if (sa.st_size != sb.st_size) return true;
  // Where the second file's file system may keep no permission bits of its own (FAT, and file
  // systems in user space, FAT among them), a copy could not make them equal: the bytes decide.
  struct statfs fs;
  const bool keepsBits = fstatfs(b.get(), &fs) != 0 ||
                         (fs.f_type != MSDOS_SUPER_MAGIC && fs.f_type != EXFAT_SUPER_MAGIC &&
                          fs.f_type != FUSE_SUPER_MAGIC);
  if (keepsBits && (sa.st_mode & kCopiedModeBits) != (sb.st_mode & kCopiedModeBits)) return true;
  posix_fadvise(a.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  posix_fadvise(b.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  std::unique_ptr<char[]> bufA(new (std::nothrow) char[kCompareBlock]);
  std::unique_ptr<char[]> bufB(new (std::nothrow) char[kCompareBlock]);
  if (!bufA || !bufB) return Fail(first, ENOMEM);
  for (size_t block = kFirstCompareBlock;; block = std::min(block * 2, kCompareBlock)) {
    const ssize_t n = read(a.get(), bufA.get(), block);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(first);
    }
    // The second file is read to exactly as many bytes, so that a file that grew or shrank since
    // the sizes were compared shows as different.
    ssize_t m = 0;
    while (m < n) {
      const ssize_t k = read(b.get(), bufB.get() + m, static_cast<size_t>(n - m));
      if (k < 0) {
        if (errno == EINTR) continue;
        return Fail(second);
      }
      if (k == 0) return true;
      m += k;
    }
    if (n == 0) {
      char extra;
      ssize_t k;
      do k = read(b.get(), &extra, 1);
      while (k < 0 && errno == EINTR);
      if (k < 0) return Fail(second);
      same = k == 0;
      return true;
    }
    if (std::memcmp(bufA.get(), bufB.get(), static_cast<size_t>(n)) != 0) return true;
  }
}

bool TDiskFileOps::Digest(const std::string& path, uint64_t& digest) {
  constexpr uint64_t kFnvOffset = 14695981039346656037ull;
  constexpr uint64_t kFnvPrime = 1099511628211ull;
  digest = kFnvOffset;
  TFd in(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (in.get() < 0) return Fail(path);
  struct stat st;
  if (fstat(in.get(), &st) != 0) return Fail(path);
  if (!S_ISREG(st.st_mode)) return Fail(path, EINVAL);
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kCompareBlock]);
  if (!buffer) return Fail(path, ENOMEM);
  for (;;) {
    const ssize_t n = read(in.get(), buffer.get(), kCompareBlock);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(path);
    }
    if (n == 0) return true;
    for (ssize_t i = 0; i < n; ++i) digest = (digest ^ buffer[i]) * kFnvPrime;
  }
}

bool TDiskFileOps::WriteNewFile(const std::string& path, const std::string& data) {
  try {
    NoteFolderOf(path);
    pendingFiles_.reserve(pendingFiles_.size() + 1);
  } catch (...) {
    return Fail(path, ENOMEM);
  }
  TFd out(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (out.get() < 0) return Fail(path);
  if (!WriteAll(out.get(), data.data(), data.size())) {
    const int code = errno;
    unlink(path.c_str());
    return Fail(path, code);
  }
  KeepForFlush(out.release());
  return true;
}

bool TDiskFileOps::ReadSmallFile(const std::string& path, size_t limit, std::string& data) {
  data.clear();
  TFd in(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (in.get() < 0) return Fail(path, errno == ELOOP ? EINVAL : errno);
  struct stat st;
  if (fstat(in.get(), &st) != 0) return Fail(path);
  if (!S_ISREG(st.st_mode)) return Fail(path, EINVAL);
  if (static_cast<uint64_t>(st.st_size) > limit) return Fail(path, EFBIG);
  try {
    data.resize(limit + 1);
  } catch (...) {
    return Fail(path, ENOMEM);
  }
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t n = read(in.get(), data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(path);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > limit) return Fail(path, EFBIG);
  data.resize(got);
  return true;
}

bool TDiskFileOps::LockFolder(const std::string& folder) {
  if (locks_.count(folder) != 0) return true;
  TFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return Fail(folder);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFolderLockWaitMs);
  while (flock(dir.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return Fail(folder);
    if (std::chrono::steady_clock::now() >= deadline) return Fail(folder, EWOULDBLOCK);
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollMs));
  }
  try {
    locks_[folder] = dir.get();
  } catch (...) {
    return Fail(folder, ENOMEM);
  }
  dir.release();
  return true;
}

void TDiskFileOps::UnlockFolder(const std::string& folder) {
  const auto it = locks_.find(folder);
  if (it == locks_.end()) return;
  close(it->second);  // closing the descriptor drops its lock
  locks_.erase(it);
}

void TDiskFileOps::NoteFolderOf(const std::string& path) {
  // The folder as errors name it: without its trailing separator, "." for a bare name.
  std::string folder = FolderOf(path);
  if (folder.empty()) folder = ".";
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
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
