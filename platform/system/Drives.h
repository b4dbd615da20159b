// The "drives" a user chooses from: the mounted file systems that hold user files, by mount point.
#pragma once
#include <string>
#include <vector>

// The mount points of a mount table's text (the format of /proc/self/mounts and /etc/mtab: device,
// mount point, type, options, one file system a line, blanks in names written as octal escapes
// such as "\040"). Pseudo and system file systems (proc, sysfs, tmpfs, cgroup, ...) and anything
// mounted under /proc, /sys or /dev are left out; "/" is always listed. The result is sorted by
// mount point, with each mount point once.
std::vector<std::string> ParseMountTable(const std::string& text);

// The drives of this machine: ParseMountTable of /proc/self/mounts (or /etc/mtab), keeping only
// mount points that are folders. Never empty: "/" is always there.
std::vector<std::string> ReadDrives();

// The drive that holds `path`: the mount point that is the longest prefix of the path ending at a
// separator ("/media/usb" holds "/media/usb/x" but not "/media/usb2/x"). Empty for a path that is
// not absolute or when no drive holds it.
std::string DriveOfPath(const std::string& path, const std::vector<std::string>& drives);

// The path of a drive's root folder with its trailing separator: "/" stays "/", "/media/usb"
// gives "/media/usb/".
std::string DriveRootFolder(const std::string& drive);
