/*
 * Lists the mount points a user may choose as drives. ParseMountTable takes the second field of
 * each mount table line, undoes its octal escapes and skips pseudo types and system folders. It
 * drops trailing slashes, then sorts and removes duplicates. ReadDrives feeds it the running
 * system's table and drops entries that are not folders, and DriveOfPath and DriveRootFolder work
 * on that list.
 */
#include "platform/system/Drives.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string_view>

namespace {

bool IsPseudoType(std::string_view type) {
  static constexpr std::array<std::string_view, 26> kPseudo = {
      "proc",      "sysfs",      "devpts",    "devtmpfs",    "tmpfs",      "ramfs",
      "securityfs", "debugfs",   "tracefs",   "mqueue",      "pstore",     "bpf",
      "autofs",    "fusectl",    "configfs",  "hugetlbfs",   "binfmt_misc", "nsfs",
      "efivarfs",  "rpc_pipefs", "selinuxfs", "cgroup",      "cgroup2",    "squashfs",
      "nfsd",      "rootfs"};
  if (std::find(kPseudo.begin(), kPseudo.end(), type) != kPseudo.end()) return true;
  // Helper file systems of the desktop and of containers, served through FUSE.
  return type == "fuse.gvfsd-fuse" || type == "fuse.portal" || type == "fuse.lxcfs" ||
         type == "fuse.snapfuse";
}

// Strictly below folder: /media/usb/x is under /media/usb, but /media/usb itself and /media/usb2
// are not.
bool IsUnder(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
         path[folder.size()] == '/';
}

bool IsSystemFolder(std::string_view mountPoint) {
  for (std::string_view folder : {"/proc", "/sys", "/dev"})
    if (mountPoint == folder || IsUnder(mountPoint, folder)) return true;
  return false;
}

// Undoes the octal escapes ("\040" for a blank) of a mount table field.
std::string Unescape(const std::string& field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      // A first digit of 0 to 3 keeps the value within a byte: \040 gives 32, a blank. A backslash
      // without three octal digits after it stays as it is.
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

}  // namespace

std::vector<std::string> ParseMountTable(const std::string& text) {
  // "/" is listed before any line is read, so empty or unreadable text still gives it.
  std::vector<std::string> drives{"/"};
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, mountPoint, type;
    // Lines with fewer than three fields are skipped.
    if (!(fields >> device >> mountPoint >> type)) continue;
    if (device.front() == '#') continue;
    mountPoint = Unescape(mountPoint);
    if (mountPoint.empty() || mountPoint.front() != '/') continue;
    if (IsPseudoType(type) || IsSystemFolder(mountPoint)) continue;
    while (mountPoint.size() > 1 && mountPoint.back() == '/') mountPoint.pop_back();
    // Trailing slashes were trimmed just above, /mnt/data/ to /mnt/data, so the same place listed
    // twice merges in the unique step below.
    drives.push_back(mountPoint);
  }
  std::sort(drives.begin(), drives.end());
  drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
  return drives;
}

std::vector<std::string> ReadDrives() {
  std::string text;
  for (const char* table : {"/proc/self/mounts", "/etc/mtab"}) {
    std::ifstream in(table);
    if (!in) continue;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    // /etc/mtab is read only when /proc/self/mounts is missing or empty.
    if (!text.empty()) break;
  }
  std::vector<std::string> drives = ParseMountTable(text);
  // A bind mount of a single file (common in containers) is no place to choose a folder in.
  std::erase_if(drives, [](const std::string& drive) {
    struct stat info;
    // "/" is kept even when stat fails on it.
    return drive != "/" && (::stat(drive.c_str(), &info) != 0 || !S_ISDIR(info.st_mode));
  });
  return drives;
}

std::string DriveOfPath(const std::string& path, const std::vector<std::string>& drives) {
  std::string best;
  for (const std::string& drive : drives) {
    // Only drives longer than the best so far are tried, so the longest holding drive wins in any
    // order: with / and /media/usb, the path /media/usb2/x gives /.
    if (drive.empty() || drive.size() <= best.size()) continue;
    bool holds = drive == "/" ? !path.empty() && path.front() == '/'
                              : path == drive || IsUnder(path, drive);
    if (holds) best = drive;
  }
  return best;
}

std::string DriveRootFolder(const std::string& drive) {
  // An empty drive gives "/".
  if (!drive.empty() && drive.back() == '/') return drive;
  return drive + "/";
}
