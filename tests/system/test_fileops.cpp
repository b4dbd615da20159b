// The disk's file operations: what counts as a file, renames that never replace, copies that
// replace by writing beside the target, and the flush at the end of a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/system/FileOps.h"

namespace {

namespace fs = std::filesystem;

class FileOpsTest : public testing::Test {
 protected:
  FileOpsTest() {
    std::string pattern = (fs::path(testing::TempDir()) / "orvalet-fileops-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
  }
  ~FileOpsTest() override {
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
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
      names.insert(entry.path().filename());
    return names;
  }

  fs::path dir_;
  TDiskFileOps ops_;
};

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
  EXPECT_FALSE(ops_.RenameFile(P("old"), P("again")));
}

TEST_F(FileOpsTest, CopyReplacesAndKeepsThePermissionBits) {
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
  EXPECT_EQ(st.st_mode & 07777, 0754u);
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
  EXPECT_FALSE(version.str().empty());
}

TEST_F(FileOpsTest, CopyToNewFileNeedsAFreeName) {
  Write("source", "new");
  Write("target", "old");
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
  if (geteuid() != 0) cases.push_back({"unreadable source", P("unreadable"), P("target")});
  const std::set<std::string> before = Names();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ops_.CopyFile(c.source, c.target));
    EXPECT_FALSE(ops_.CopyToNewFile(c.source, c.target, ""));
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(Read("target"), "old");
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
    EXPECT_TRUE(fs::is_empty(dir_ / "folder-target"));
  }
}

TEST_F(FileOpsTest, LongNamesStillCopy) {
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

  ASSERT_TRUE(ops_.CopyFile(P("renamed"), P("sub/copy")));
  fs::remove_all(dir_ / "sub");
  EXPECT_FALSE(ops_.Flush());
  EXPECT_TRUE(ops_.Flush());  // the failure is reported once, then forgotten
}

// More files than the descriptors kept open for the flush: the rest are synced with their file
// system as a whole.
TEST_F(FileOpsTest, ManyFilesFlushTogether) {
  Write("source", "content");
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(ops_.CopyFile(P("source"), P("copy" + std::to_string(i))));
  EXPECT_TRUE(ops_.Flush());
  EXPECT_EQ(Names().size(), 301u);
  EXPECT_EQ(Read("copy299"), "content");
}

}  // namespace
