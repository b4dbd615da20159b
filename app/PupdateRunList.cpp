/*
 * Keeps the list of folders with a run in progress as one file in the state folder, each path
 * ended by a NUL byte. AddRunInProgress and RemoveRunInProgress each take an exclusive lock on the
 * state folder through TListLock, read the whole list, change it in memory and write it back with
 * WriteList. WriteList writes beside the list and renames over it, so a reader sees either the old
 * list or the new one whole. Only adding is made durable. RunsInProgress reads without the lock.
 */
#include "app/PupdateRunList.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/system/StateFolder.h"

namespace {

// The longest list read back; longer ones are not lists this program wrote.
constexpr size_t kMaxListBytes = 1024 * 1024;

// The state folder's own descriptor, locked, so that two programs changing the list one after
// the other never lose each other's entries.
class TListLock {
 public:
  // flock without LOCK_NB waits until another holder lets go; when locking fails the descriptor is
  // closed and fd() gives -1, which every caller tests before touching the list.
  explicit TListLock(const std::string& stateFolder)
      : fd_(open(stateFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  // A copy would close the same descriptor twice and drop the lock early.
  TListLock(const TListLock&) = delete;
  TListLock& operator=(const TListLock&) = delete;
  ~TListLock() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A missing or unreadable list gives no folders. Only whole entries that end in a NUL and start
// with '/' are kept, so "/a/\0\0x\0/b/" gives just "/a/".
std::vector<std::string> ReadList(const std::string& path) {
  std::vector<std::string> folders;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return folders;
  std::string data;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of file, a read error or going past kMaxListBytes stops the reading, and the bytes read
    // so far are still split into entries.
    if (n <= 0 || data.size() + static_cast<size_t>(n) > kMaxListBytes) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  for (size_t start = 0, end; (end = data.find('\0', start)) != std::string::npos; start = end + 1)
    if (end > start && data[start] == '/') folders.push_back(data.substr(start, end - start));
  return folders;
}

// Replaces the list by writing beside it and renaming; durable when `durable`.
bool WriteList(const TListLock& lock, const std::string& stateFolder,
               const std::vector<std::string>& folders, bool durable) {
  const std::string path = stateFolder + kRunListName;
  // An empty list is stored as no file at all, and a list already gone counts as removed.
  if (folders.empty()) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    return !durable || fsync(lock.fd()) == 0;
  }
  std::string data;
  for (const std::string& folder : folders) data += folder + '\0';
  // mkostemp puts a unique suffix in place of the X's, in the same folder, so the rename below
  // stays on one file system.
  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  // The loop carries on after a short write and retries after EINTR. A write that returns 0 counts
  // as a failure so that the loop cannot spin.
  for (size_t done = 0; ok && done < data.size();) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The data is made durable before the rename, so after a crash the list's name never stands for
  // a file whose data was not written.
  if (ok && durable) ok = fsync(fd) == 0;
  close(fd);
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  // On any failure the temporary file goes and the old list stays as it was.
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // Syncing the folder's descriptor makes the rename, or the unlink above, durable.
  return !durable || fsync(lock.fd()) == 0;
}

}  // namespace

// A folder already listed returns true without writing. MakeFolders creates the state folder
// first, so the very first run can lock it.
bool AddRunInProgress(const std::string& stateFolder, const std::string& folder) {
  try {
    if (stateFolder.empty() || !MakeFolders(stateFolder)) return false;
    TListLock lock(stateFolder);
    if (lock.fd() < 0) return false;
    std::vector<std::string> folders = ReadList(stateFolder + kRunListName);
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) return true;
    folders.push_back(folder);
    return WriteList(lock, stateFolder, folders, true);
  } catch (...) {
    return false;
  }
}

void RemoveRunInProgress(const std::string& stateFolder, const std::string& folder) {
  try {
    if (stateFolder.empty()) return;
    TListLock lock(stateFolder);
    if (lock.fd() < 0) return;
    std::vector<std::string> folders = ReadList(stateFolder + kRunListName);
    // Every copy of `folder` is removed. When none is listed, nothing is written.
    const auto it = std::remove(folders.begin(), folders.end(), folder);
    if (it == folders.end()) return;
    folders.erase(it, folders.end());
    WriteList(lock, stateFolder, folders, false);
  } catch (...) {
  }
}

std::vector<std::string> RunsInProgress(const std::string& stateFolder) {
  try {
    if (stateFolder.empty()) return {};
    return ReadList(stateFolder + kRunListName);
  } catch (...) {
    return {};
  }
}
