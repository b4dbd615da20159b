// Drives from the mount table, and the drive that holds a path.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/system/Drives.h"

namespace {

using Drives = std::vector<std::string>;

// Of the lines shown, the pseudo file systems, the squashfs under /snap and the fuse mount drop
// out while the overlay root stays; the escapes \040, \134 and \011 become a space, a backslash
// and a tab; /home, mounted twice, comes once; the blank and one-word lines are skipped; and the
// expected list is in sorted order.
TEST(Drives, MountTableGivesUserFileSystemsSortedAndOnce) {
  const std::string table =
      "proc /proc proc rw,nosuid 0 0\n"
      "sysfs /sys sysfs rw 0 0\n"
      "devtmpfs /dev devtmpfs rw 0 0\n"
      "devpts /dev/pts devpts rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "tmpfs /dev/shm tmpfs rw 0 0\n"
      "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
      "overlay / overlay rw,lowerdir=/a 0 0\n"
      "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "/dev/sdc1 /media/back\\134slash ext4 rw 0 0\n"
      "/dev/sdd1 /mnt/tab\\011name ext4 rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"  // mounted twice
      "/dev/loop0 /snap/core/1 squashfs ro 0 0\n"
      "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0\n"
      "/dev/sde1 /run/media/ann/DISK ext4 rw 0 0\n"
      "/dev/sdf1 /mnt/odd\\04x ext4 rw 0 0\n"  // not an escape: kept as written
      "\n"
      "garbage\n";
  EXPECT_EQ(ParseMountTable(table),
            (Drives{"/", "/home", "/media/back\\slash", "/media/usb stick", "/mnt/odd\\04x",
                    "/mnt/tab\tname", "/run/media/ann/DISK"}));
}

// Even an empty table yields the root, and a rootfs line at / adds no second copy of it.
TEST(Drives, RootIsAlwaysListed) {
  EXPECT_EQ(ParseMountTable(""), Drives{"/"});
  EXPECT_EQ(ParseMountTable("rootfs / rootfs rw 0 0\n"), Drives{"/"});
}

TEST(Drives, ThisMachineHasItsRoot) {
  Drives drives = ReadDrives();
  // The live mount table differs from machine to machine, so only the order and the presence of
  // the root are checked.
  EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));
  EXPECT_NE(std::find(drives.begin(), drives.end(), "/"), drives.end());
}

// A drive matches only where its name ends at a separator in the path: /media/usb2/x falls back to
// /, and /media/usb/innerx stays on /media/usb.
TEST(Drives, DriveOfPathIsLongestPrefixAtASeparator) {
  const Drives drives = {"/", "/media/usb", "/media/usb/inner", "/home"};
  struct Case {
    const char* path;
    const char* drive;
  };
  const Case cases[] = {
      {"/media/usb/x", "/media/usb"},
      {"/media/usb", "/media/usb"},
      {"/media/usb/", "/media/usb"},
      {"/media/usb2/x", "/"},
      {"/media/usb/inner/deep/file", "/media/usb/inner"},
      {"/media/usb/innerx", "/media/usb"},
      {"/homework", "/"},
      {"/home/ann/", "/home"},
      {"/", "/"},
      {"relative/path", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DriveOfPath(c.path, drives), c.drive) << c.path;
  EXPECT_EQ(DriveOfPath("/home/x", {"/home"}), "/home");
  // With no drive at /, a path under no listed drive gets the empty string.
  EXPECT_EQ(DriveOfPath("/etc", {"/home"}), "");
}

TEST(Drives, RootFolderTakesOneSeparator) {
  EXPECT_EQ(DriveRootFolder("/"), "/");
  EXPECT_EQ(DriveRootFolder("/media/usb"), "/media/usb/");
}

}  // namespace
