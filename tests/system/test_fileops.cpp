// The disk's file operations: what counts as a file, renames that never replace, copies that
// replace by writing beside the target, the flush at the end of a run, the looks and reads that
// never follow a link, the folder's lock, and the error and path each failing call keeps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "hardening/Unprivileged.h"
#include "platform/system/FileOps.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder under the test framework's temporary directory and its own
// TDiskFileOps, so the last error, anything pending for the flush and any folder lock start empty
// and are dropped with the fixture.
class FileOpsTest : public testing::Test {
 protected:
  FileOpsTest() {
    std::string pattern = (fs::path(testing::TempDir()) / "orvalet-fileops-XXXXXX").string();
    // mkdtemp rewrites the six X's in place, which is why it is given the string's own buffer; a
    // failure throws from the constructor and so fails the test.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
  }
  ~FileOpsTest() override {
    // The error_code form of remove_all keeps teardown from throwing.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string P(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The names in the folder, so that a test sees every temporary file left behind.
  std::set<std::string> Names() const {
    // A sorted set, so a test can compare the whole folder with an expected list whatever order
    // the directory yields its entries in.
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
      names.insert(entry.path().filename());
    return names;
  }

  fs::path dir_;
  TDiskFileOps ops_;
};

// What a failing call leaves as its error: the system's code and the path it concerns.
void ExpectError(const IFileOps& ops, int code, const std::string& path) {
  // The message prints the text of the code actually found, and the last check pins Text as the
  // path, a colon, a space and the system's message.
  EXPECT_EQ(ops.LastError().code, code) << std::strerror(ops.LastError().code);
  EXPECT_EQ(ops.LastError().path, path);
  EXPECT_EQ(ops.LastError().Text(), path + ": " + std::strerror(code));
}

// FileExists counts a link that leads to a regular file, while a dangling link, a folder, a link
// to a folder and a FIFO do not count.
TEST_F(FileOpsTest, ExistsOnlyForARegularFile) {
  Write("file", "x");
  fs::create_directory(dir_ / "folder");
  fs::create_symlink(dir_ / "file", dir_ / "to-file");
  fs::create_symlink(dir_ / "folder", dir_ / "to-folder");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  ASSERT_EQ(mkfifo(P("fifo").c_str(), 0600), 0);
  const std::vector<std::pair<const char*, bool>> cases = {
      {"file", true},       {"folder", false},   {"to-file", true}, {"to-folder", false},
      {"dangling", false},  {"fifo", false},     {"missing", false}};
  for (const auto& [name, exists] : cases) EXPECT_EQ(ops_.FileExists(P(name)), exists) << name;
}

// A folder is refused and left standing, and a missing name fails as well.
TEST_F(FileOpsTest, DeleteTakesFilesNotFolders) {
  Write("file", "x");
  fs::create_directory(dir_ / "folder");
  EXPECT_TRUE(ops_.DeleteFile(P("file")));
  EXPECT_FALSE(fs::exists(dir_ / "file"));
  EXPECT_FALSE(ops_.DeleteFile(P("folder")));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_FALSE(ops_.DeleteFile(P("missing")));
}

TEST_F(FileOpsTest, RenameNeverReplaces) {
  Write("old", "old content");
  Write("file", "other content");
  fs::create_directory(dir_ / "folder");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  // A dangling link counts as taken even though nothing lies behind it, and each refused rename
  // leaves the source's content in place.
  for (const char* taken : {"file", "folder", "dangling"}) {
    EXPECT_FALSE(ops_.RenameFile(P("old"), P(taken))) << taken;
    EXPECT_EQ(Read("old"), "old content");
  }
  EXPECT_EQ(Read("file"), "other content");
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));

  EXPECT_TRUE(ops_.RenameFile(P("old"), P("new")));
  EXPECT_EQ(Read("new"), "old content");
  EXPECT_FALSE(fs::exists(dir_ / "old"));
  // The source is gone after the first rename, so renaming it again fails.
  EXPECT_FALSE(ops_.RenameFile(P("old"), P("again")));
}

TEST_F(FileOpsTest, CopyReplacesAndKeepsThePermissionBits) {
  // Three megabytes and seventeen bytes drawn from a fixed seed, so a failure repeats and the
  // content is not one repeated byte.
  std::string content(3 * 1024 * 1024 + 17, '\0');
  std::mt19937 random(7);
  for (char& c : content) c = static_cast<char>(random());
  Write("source", content);
  ASSERT_EQ(chmod(P("source").c_str(), 0754), 0);
  Write("target", "old");
  ASSERT_EQ(chmod(P("target").c_str(), 0600), 0);

  ASSERT_TRUE(ops_.CopyFile(P("source"), P("target")));
  EXPECT_TRUE(Read("target") == content);
  struct stat st;
  ASSERT_EQ(stat(P("target").c_str(), &st), 0);
  // The source's 0754 replaces the target's own 0600, so the copy carries the source's permission
  // bits rather than keeping the old file's.
  EXPECT_EQ(st.st_mode & 07777, 0754u);
  // No temporary file from writing beside the target is left once the copy returns.
  EXPECT_EQ(Names(), (std::set<std::string>{"source", "target"}));
  EXPECT_TRUE(ops_.Flush());
}

TEST_F(FileOpsTest, CopiesEmptyFilesAndFilesOfUntoldSize) {
  Write("empty", "");
  ASSERT_TRUE(ops_.CopyFile(P("empty"), P("empty-copy")));
  EXPECT_EQ(Read("empty-copy"), "");
  // /proc gives its files a size of 0: the copy must read to the end all the same.
  std::ifstream in("/proc/version");
  std::ostringstream version;
  version << in.rdbuf();
  ASSERT_TRUE(ops_.CopyFile("/proc/version", P("version")));
  EXPECT_EQ(Read("version"), version.str());
  // Guards the comparison above from passing on two empty reads.
  EXPECT_FALSE(version.str().empty());
}

TEST_F(FileOpsTest, CopyToNewFileNeedsAFreeName) {
  Write("source", "new");
  Write("target", "old");
  // An empty third argument is accepted; the existing target is refused and keeps its content.
  EXPECT_FALSE(ops_.CopyToNewFile(P("source"), P("target"), ""));
  EXPECT_EQ(Read("target"), "old");
  EXPECT_TRUE(ops_.CopyToNewFile(P("source"), P("free"), ""));
  EXPECT_EQ(Read("free"), "new");
  EXPECT_EQ(Names(), (std::set<std::string>{"source", "target", "free"}));
}

// A failed copy leaves the target as it was and no temporary file behind.
TEST_F(FileOpsTest, FailedCopiesLeaveNothingBehind) {
  Write("source", "new");
  Write("target", "old");
  fs::create_directory(dir_ / "folder");
  fs::create_directory(dir_ / "folder-target");
  // A FIFO with no writer would block a plain open for reading, so this case also shows that the
  // copy does not wait on it.
  ASSERT_EQ(mkfifo(P("fifo").c_str(), 0600), 0);
  struct TCase {
    const char* what;
    std::string source, target;
  };
  std::vector<TCase> cases = {
      {"missing source", P("missing"), P("target")},
      {"source a folder", P("folder"), P("target")},
      {"source a FIFO (and no hang)", P("fifo"), P("target")},
      {"target a folder", P("source"), P("folder-target")},
      {"target's folder missing", P("source"), P("gone/target")},
      {"target ends in a separator", P("source"), P("folder/")},
  };
  Write("unreadable", "secret");
  ASSERT_EQ(chmod(P("unreadable").c_str(), 0), 0);
  // Root reads a file of mode 0 regardless, so this case applies only to an ordinary user.
  if (geteuid() != 0) cases.push_back({"unreadable source", P("unreadable"), P("target")});
  // Taken after all the setup, so any name that a failing copy adds or removes shows up in the
  // comparison.
  const std::set<std::string> before = Names();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ops_.CopyFile(c.source, c.target));
    EXPECT_FALSE(ops_.CopyToNewFile(c.source, c.target, ""));
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(Read("target"), "old");
    // The separator and folder cases must not create anything inside the folders they name.
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
    EXPECT_TRUE(fs::is_empty(dir_ / "folder-target"));
  }
}

TEST_F(FileOpsTest, LongNamesStillCopy) {
  // 250 characters is close to the usual 255-byte name limit of Linux file systems, yet the copy
  // succeeds and leaves no other name beside it.
  const std::string name(250, 'n');
  Write("source", "content");
  ASSERT_TRUE(ops_.CopyFile(P("source"), P(name)));
  EXPECT_EQ(Read(name), "content");
  EXPECT_EQ(Names(), (std::set<std::string>{"source", name}));
}

TEST_F(FileOpsTest, FlushReportsAFolderItCannotSync) {
  EXPECT_TRUE(ops_.Flush());  // nothing written: nothing to fail
  fs::create_directory(dir_ / "sub");
  Write("source", "content");
  ASSERT_TRUE(ops_.CopyFile(P("source"), P("sub/copy")));
  ASSERT_TRUE(ops_.RenameFile(P("source"), P("renamed")));
  EXPECT_TRUE(ops_.Flush());

  // A second copy into sub is pending for the next flush, and removing sub before that flush makes
  // it fail.
  ASSERT_TRUE(ops_.CopyFile(P("renamed"), P("sub/copy")));
  fs::remove_all(dir_ / "sub");
  EXPECT_FALSE(ops_.Flush());
  EXPECT_TRUE(ops_.Flush());  // the failure is reported once, then forgotten
}

// More files than the descriptors kept open for the flush: the rest are synced with their file
// system as a whole.
TEST_F(FileOpsTest, ManyFilesFlushTogether) {
  Write("source", "content");
  // Each of the 300 copies adds to what the next Flush must sync.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(ops_.CopyFile(P("source"), P("copy" + std::to_string(i))));
  EXPECT_TRUE(ops_.Flush());
  // The source plus the 300 copies.
  EXPECT_EQ(Names().size(), 301u);
  EXPECT_EQ(Read("copy299"), "content");
}

// The whole-file-system sync reports a folder it cannot reach as well.
TEST_F(FileOpsTest, ManyFilesInAFolderThatIsGoneFailTheFlush) {
  Write("source", "content");
  fs::create_directory(dir_ / "sub");
  // Forty files, synced with their file system as a whole, as the comment above the test
  // describes.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(ops_.CopyFile(P("source"), P("sub/copy" + std::to_string(i))));
  fs::remove_all(dir_ / "sub");
  EXPECT_FALSE(ops_.Flush());
  // The error names the missing folder, not any of the forty files that were in it.
  ExpectError(ops_, ENOENT, P("sub"));
  EXPECT_TRUE(ops_.Flush());
}


TEST_F(FileOpsTest, IdentifyTellsWhatStandsUnderTheNameWithoutFollowingALink) {
  // Five bytes and mode 0640 give the size and permissions known values to check.
  Write("file", "12345");
  ASSERT_EQ(chmod(P("file").c_str(), 0640), 0);
  fs::create_directory(dir_ / "folder");
  fs::create_symlink(dir_ / "file", dir_ / "to-file");
  fs::create_symlink(dir_ / "folder", dir_ / "to-folder");
  struct stat file, link, folder;
  ASSERT_EQ(stat(P("file").c_str(), &file), 0);
  ASSERT_EQ(lstat(P("to-file").c_str(), &link), 0);
  ASSERT_EQ(stat(P("folder").c_str(), &folder), 0);

  TFileIdentity id;
  ASSERT_TRUE(ops_.Identify(P("file"), id));
  EXPECT_TRUE(id.exists && id.regular && !id.folder);
  EXPECT_EQ(id.inode, file.st_ino);
  EXPECT_EQ(id.device, file.st_dev);
  EXPECT_EQ(id.size, 5);
  EXPECT_EQ(id.permissions, 0640u);
  // The modification time is in nanoseconds: seconds times 1000000000 plus the nanosecond part, so
  // 2 s and 5 ns give 2000000005.
  EXPECT_EQ(id.mtimeNs, file.st_mtim.tv_sec * 1000000000LL + file.st_mtim.tv_nsec);

  ASSERT_TRUE(ops_.Identify(P("to-file"), id));
  EXPECT_TRUE(id.exists && !id.regular && !id.folder) << "a link to a file is not the file";
  EXPECT_EQ(id.inode, link.st_ino);

  // Without a trailing separator the link itself is described, so it is not a folder.
  ASSERT_TRUE(ops_.Identify(P("to-folder"), id));
  EXPECT_TRUE(id.exists && !id.folder);
  ASSERT_TRUE(ops_.Identify(P("to-folder") + "/", id));  // the folder the link leads to
  EXPECT_TRUE(id.exists && id.folder && !id.regular);
  EXPECT_EQ(id.inode, folder.st_ino);
  // The temporary folder's file system is expected to report stable inode numbers.
  EXPECT_TRUE(id.stableInodes);

  ASSERT_TRUE(ops_.Identify(P("missing"), id)) << "nothing there is an answer, not a failure";
  EXPECT_FALSE(id.exists);
  // A regular file where a folder must be is a failure, unlike a missing final name.
  EXPECT_FALSE(ops_.Identify(P("file") + "/inside", id));  // a file on the way
  ExpectError(ops_, ENOTDIR, P("file") + "/inside");
}

TEST_F(FileOpsTest, SameContentAsksForTheSameBytesAndPermissionBits) {
  const std::string content(300 * 1024 + 5, 'c');  // over one block of the comparison
  std::string changedAtEnd = content;
  changedAtEnd.back() = 'd';
  Write("first", content);
  ASSERT_EQ(chmod(P("first").c_str(), 0644), 0);
  struct TCase {
    const char* what;
    std::function<void()> make;  // makes "second"
    bool same;
  };
  const std::vector<TCase> cases = {
      {"the same bytes and bits",
       [&] {
         Write("second", content);
         ASSERT_EQ(chmod(P("second").c_str(), 0644), 0);
       },
       true},
      {"one byte different at the end", [&] { Write("second", changedAtEnd); }, false},
      {"longer", [&] { Write("second", content + "x"); }, false},
      {"shorter", [&] { Write("second", content.substr(1)); }, false},
      {"empty", [&] { Write("second", ""); }, false},
      {"the same bytes, other permission bits",
       [&] {
         Write("second", content);
         ASSERT_EQ(chmod(P("second").c_str(), 0600), 0);
       },
       false},
      {"a link to the first", [&] { fs::create_symlink(dir_ / "first", dir_ / "second"); }, false},
      // A copy never carries set-user-ID, set-group-ID or sticky over: they are not compared.
      {"the same bytes and bits, and set-group-ID",
       [&] {
         Write("second", content);
         ASSERT_EQ(chmod(P("second").c_str(), 02644), 0);
       },
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes whatever the previous case made, link or file, before making the next one.
    fs::remove(dir_ / "second");
    c.make();
    // Starts as the opposite of the expected answer, so a call that never sets it cannot pass.
    bool same = !c.same;
    EXPECT_TRUE(ops_.SameContent(P("first"), P("second"), same));
    EXPECT_EQ(same, c.same);
  }

  bool same = true;
  // A missing file on either side fails with ENOENT on that path, and the first of these cases
  // also shows that same is cleared.
  EXPECT_FALSE(ops_.SameContent(P("first"), P("missing"), same));
  EXPECT_FALSE(same);
  ExpectError(ops_, ENOENT, P("missing"));
  EXPECT_FALSE(ops_.SameContent(P("missing"), P("first"), same));
  ExpectError(ops_, ENOENT, P("missing"));
  fs::create_directory(dir_ / "folder");
  EXPECT_FALSE(ops_.SameContent(P("first"), P("folder"), same));
  // A folder on the second side fails with EINVAL instead of being compared.
  ExpectError(ops_, EINVAL, P("folder"));
}

// Reading needs a file the user may read: the check runs as an ordinary user.
TEST_F(FileOpsTest, SameContentFailsWithTheReasonOnAnUnreadableFile) {
  Write("first", "content");
  Write("second", "content");
  ASSERT_EQ(chmod(P("second").c_str(), 0), 0);
  // EXPECT_EXIT runs this in a child process with its own TDiskFileOps; the child must end with
  // code 0, and on a mismatch the lambda prints what it found to stderr and returns false.
  EXPECT_EXIT(hardening::RunAsOrdinaryUser(dir_, [&] {
                TDiskFileOps ops;
                bool same = true;
                const bool ok = ops.SameContent(P("first"), P("second"), same);
                const TFileError error = ops.LastError();
                // Passes only if the call fails, same has been cleared from true, and the error is
                // EACCES on the unreadable second file.
                if (ok || same || error.code != EACCES || error.path != P("second")) {
                  std::fprintf(stderr, "ok %d same %d: %s\n", ok, same, error.Text().c_str());
                  return false;
                }
                return true;
              }),
              testing::ExitedWithCode(0), "");
}

TEST_F(FileOpsTest, WriteNewFileOnlyUnderAFreeNameAndNeverThroughALink) {
  // The record is created under a free name, and the flush succeeds with it pending.
  ASSERT_TRUE(ops_.WriteNewFile(P("record"), "line\n"));
  EXPECT_EQ(Read("record"), "line\n");
  EXPECT_TRUE(ops_.Flush());

  Write("taken", "kept");
  fs::create_symlink(dir_ / "taken", dir_ / "link-to-file");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  fs::create_directory(dir_ / "folder");
  const std::set<std::string> before = Names();
  // Every existing name is refused with EEXIST, whether it is a link to a file, a dangling link or
  // a folder, and the folder's names stay unchanged.
  for (const char* name : {"taken", "link-to-file", "dangling", "folder"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ops_.WriteNewFile(P(name), "new"));
    ExpectError(ops_, EEXIST, P(name));
    EXPECT_EQ(Names(), before);
  }
  EXPECT_EQ(Read("taken"), "kept");
  // Checks that the write did not follow the dangling link and create its target.
  EXPECT_FALSE(fs::exists(dir_ / "nowhere")) << "written through the dangling link";
  // A missing parent folder fails with ENOENT on the full path that was to be written.
  EXPECT_FALSE(ops_.WriteNewFile(P("gone/record"), "x"));
  ExpectError(ops_, ENOENT, P("gone/record"));
}

TEST_F(FileOpsTest, ReadSmallFileReadsOnlyASmallRegularFile) {
  Write("small", "0123456789");
  Write("empty", "");
  fs::create_symlink(dir_ / "small", dir_ / "link");
  fs::create_directory(dir_ / "folder");
  std::string data;
  ASSERT_TRUE(ops_.ReadSmallFile(P("small"), 10, data));  // exactly the limit
  EXPECT_EQ(data, "0123456789");
  ASSERT_TRUE(ops_.ReadSmallFile(P("empty"), 10, data));
  EXPECT_EQ(data, "");
  struct TCase {
    const char* name;
    size_t limit;
    int code;
  };
  // The limit is inclusive: ten bytes pass with limit 10 and fail with EFBIG at 9; a link is
  // refused with EINVAL rather than followed, as is a folder.
  for (const TCase& c : {TCase{"missing", 10, ENOENT}, TCase{"small", 9, EFBIG},
                         TCase{"link", 100, EINVAL}, TCase{"folder", 100, EINVAL}}) {
    SCOPED_TRACE(c.name);
    data = "before";
    EXPECT_FALSE(ops_.ReadSmallFile(P(c.name), c.limit, data));
    ExpectError(ops_, c.code, P(c.name));
  }
}

TEST_F(FileOpsTest, TheFolderLockKeepsAnotherHolderOutUntilItIsDropped) {
  const std::string folder = dir_.string() + "/";
  TDiskFileOps other;
  ASSERT_TRUE(ops_.LockFolder(folder));
  // Locking twice from the same holder succeeds at once instead of blocking on itself.
  EXPECT_TRUE(ops_.LockFolder(folder)) << "the holder takes it again at once";

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(other.LockFolder(folder));
  const auto waited = std::chrono::steady_clock::now() - start;
  ExpectError(other, EWOULDBLOCK, folder);
  // The refusal comes only after waiting at least kFolderLockWaitMs, with EWOULDBLOCK on the
  // folder's path.
  EXPECT_GE(waited, std::chrono::milliseconds(kFolderLockWaitMs)) << "it gave up without waiting";

  // The lock is the folder's, whatever name reaches it.
  fs::create_symlink(dir_, dir_.string() + "-link");
  TDiskFileOps third;
  // A link to the same folder reaches the same lock, so a third holder is refused through it.
  EXPECT_FALSE(third.LockFolder(dir_.string() + "-link/"));
  fs::remove(dir_.string() + "-link");

  ops_.UnlockFolder(folder);
  // Once the first holder unlocks, the other object gets the lock.
  EXPECT_TRUE(other.LockFolder(folder));
  other.UnlockFolder(folder);
  other.UnlockFolder(folder);  // nothing held: nothing happens

  // Dropped with the object that held it, as with a process that ends.
  {
    TDiskFileOps holder;
    ASSERT_TRUE(holder.LockFolder(folder));
  }
  // A plain flock through a fresh descriptor succeeds, which shows that no lock outlived the
  // destroyed holder.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  close(fd);

  Write("file", "x");
  // A file and a missing name cannot be locked; they fail with ENOTDIR and ENOENT on the path
  // given.
  EXPECT_FALSE(ops_.LockFolder(P("file")));
  ExpectError(ops_, ENOTDIR, P("file"));
  EXPECT_FALSE(ops_.LockFolder(P("missing")));
  ExpectError(ops_, ENOENT, P("missing"));
}

// A copy, rename or delete that the system refuses keeps its error and the path it concerns.
TEST_F(FileOpsTest, FailingCallsKeepTheSystemsErrorAndThePath) {
  Write("source", "new");
  Write("taken", "old");
  fs::create_directory(dir_ / "folder");
  struct TCase {
    const char* what;
    std::function<bool()> call;
    int code;
    std::string path;
  };
  // When a temporary name is given, failures in creating it report that temporary path rather than
  // the target: a taken temporary name gives EEXIST on it, and a missing folder gives ENOENT on
  // the temporary path inside it.
  const std::vector<TCase> cases = {
      {"copy of a missing source", [&] { return ops_.CopyToNewFile(P("missing"), P("t"), ""); }, ENOENT, P("missing")},
      {"copy of a folder", [&] { return ops_.CopyFile(P("folder"), P("t")); }, EISDIR, P("folder")},
      {"copy to a taken name", [&] { return ops_.CopyToNewFile(P("source"), P("taken"), ""); }, EEXIST, P("taken")},
      {"copy under a taken temporary name",
       [&] { return ops_.CopyToNewFile(P("source"), P("t"), P("taken")); }, EEXIST, P("taken")},
      {"copy into a missing folder",
       [&] { return ops_.CopyToNewFile(P("source"), P("gone/t"), P("gone/.t.tmp")); }, ENOENT, P("gone/.t.tmp")},
      {"rename of a missing file", [&] { return ops_.RenameFile(P("missing"), P("t")); }, ENOENT, P("missing")},
      {"rename to a taken name", [&] { return ops_.RenameFile(P("source"), P("taken")); }, EEXIST, P("taken")},
      {"delete of a missing file", [&] { return ops_.DeleteFile(P("missing")); }, ENOENT, P("missing")},
      {"delete of a folder", [&] { return ops_.DeleteFile(P("folder")); }, EISDIR, P("folder")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.call());
    ExpectError(ops_, c.code, c.path);
  }
  EXPECT_EQ(Read("taken"), "old");
  // None of the failing calls created, renamed or removed a name.
  EXPECT_EQ(Names(), (std::set<std::string>{"source", "taken", "folder"}));

  // Permissions, as an ordinary user: a source that may not be read, a folder that may not be
  // written.
  Write("folder/inside", "x");
  Write("unreadable", "secret");
  ASSERT_EQ(chmod(P("unreadable").c_str(), 0), 0);
  // With the folder at 0555 an ordinary user may not create, rename or delete inside it, so each
  // of those calls fails with EACCES, and the rename reports its source path.
  ASSERT_EQ(chmod(P("folder").c_str(), 0555), 0);
  EXPECT_EXIT(hardening::RunAsOrdinaryUser(dir_, [&] {
                TDiskFileOps ops;
                const std::vector<std::pair<std::function<bool()>, std::string>> calls = {
                    {[&] { return ops.CopyToNewFile(P("unreadable"), P("t"), ""); }, P("unreadable")},
                    {[&] { return ops.CopyToNewFile(P("source"), P("folder/t"), P("folder/.t.tmp")); },
                     P("folder/.t.tmp")},
                    {[&] { return ops.RenameFile(P("folder/inside"), P("folder/t")); }, P("folder/inside")},
                    {[&] { return ops.DeleteFile(P("folder/inside")); }, P("folder/inside")},
                };
                bool ok = true;
                for (size_t i = 0; i < calls.size(); ++i) {
                  const bool result = calls[i].first();
                  const TFileError error = ops.LastError();
                  // Every call is checked before the verdict, so one stderr line appears for each
                  // mismatch.
                  if (result || error.code != EACCES || error.path != calls[i].second) {
                    std::fprintf(stderr, "call %zu: %d %s\n", i, result, error.Text().c_str());
                    ok = false;
                  }
                }
                return ok;
              }),
              testing::ExitedWithCode(0), "");
}

}  // namespace
