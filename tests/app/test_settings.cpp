// Reading the language settings from orvalet.ini: the file count, the file entries and the
// language name, and when the settings pass the check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/PupdateSettings.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder from mkdtemp holding three .lan files, a subfolder with d.lan, and
// a directory named folder.lan. It also gets one file beside that folder, in its parent, that a
// name can reach only through "..". TearDown removes both the folder and that file.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so afterwards pattern holds the created folder's path.
    // The trailing slash added to folder_ lets tests append file names directly.
    char pattern[] = "/tmp/orv_settings_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = std::string(pattern) + "/";
    // The language's files beside the program, a folder, and a file outside the program's folder.
    for (const char* name : {"a.lan", "b.lan", "c.lan"}) std::ofstream(folder_ + name) << name;
    fs::create_directory(folder_ + "sub");
    std::ofstream(folder_ + "sub/d.lan") << "d";
    fs::create_directory(folder_ + "folder.lan");
    // The file lies in the folder's parent and is named after the unique folder, for example
    // "/tmp/orv_settings_ab12cd.outside.lan", reached from folder_ only as
    // "../orv_settings_ab12cd.outside.lan".
    outside_ = folder_ + "../" + fs::path(pattern).filename().string() + ".outside.lan";
    std::ofstream(outside_) << "outside";
  }
  void TearDown() override {
    fs::remove_all(folder_);
    // The outside file is not under folder_, so remove_all does not take it and it needs its own
    // removal.
    fs::remove(outside_);
  }

  // Replaces orvalet.ini with exactly these bytes; binary mode keeps each "\n" as written.
  void WriteSettings(const std::string& content) {
    std::ofstream(folder_ + "orvalet.ini", std::ios::binary) << content;
  }

  std::string folder_;
  std::string outside_;
};

using Files = std::vector<std::string>;

// Every case puts an [Other] section with FCount=1 and F1=c.lan before [Modul], so a case passes
// only if keys are taken from [Modul] alone. For example, "no FCount" must give Count 0, not the 1
// from [Other].
TEST_F(SettingsTest, FileListAndCheck) {
  // count is the Count as read, files the list as read, and valid the result of Valid().
  struct Case {
    const char* name;
    std::string modul;  // the lines of section "Modul"
    int32_t count;
    Files files;
    bool valid;
  };
  // FCount accepts blanks, quotes and the 0x and $ hex prefixes, while file names are trimmed but
  // not unquoted. The file list stops before the first missing, empty, non-regular or outside
  // entry. Keys are built as F1 to F<FCount> in plain decimal, so F01 is never read and entries
  // beyond FCount are ignored. With FCount 2147483647 and only F1 and F2 present, the list stops
  // after them and the check fails.
  const Case cases[] = {
      {"two files", "FCount=2\nF1=a.lan\nF2=b.lan\n", 2, {"a.lan", "b.lan"}, true},
      {"no FCount", "F1=a.lan\n", 0, {}, false},
      {"FCount 0", "FCount=0\nF1=a.lan\n", 0, {}, false},
      {"FCount -1", "FCount=-1\nF1=a.lan\n", -1, {}, false},
      {"FCount abc", "FCount=abc\nF1=a.lan\n", 0, {}, false},
      {"FCount 0x2", "FCount=0x2\nF1=a.lan\nF2=b.lan\n", 2, {"a.lan", "b.lan"}, true},
      {"FCount $2", "FCount=$2\nF1=a.lan\nF2=b.lan\n", 2, {"a.lan", "b.lan"}, true},
      {"FCount in blanks", "FCount=  2  \nF1=a.lan\nF2=b.lan\n", 2, {"a.lan", "b.lan"}, true},
      {"FCount quoted", "FCount=\"2\"\nF1=a.lan\nF2=b.lan\n", 2, {"a.lan", "b.lan"}, true},
      {"F2 missing", "FCount=3\nF1=a.lan\nF3=c.lan\n", 3, {"a.lan"}, false},
      {"F2 empty", "FCount=3\nF1=a.lan\nF2=\nF3=c.lan\n", 3, {"a.lan"}, false},
      {"F2 a folder", "FCount=3\nF1=a.lan\nF2=folder.lan\nF3=c.lan\n", 3, {"a.lan"}, false},
      {"F2 absent file", "FCount=3\nF1=a.lan\nF2=gone.lan\nF3=c.lan\n", 3, {"a.lan"}, false},
      {"same file twice", "FCount=2\nF1=a.lan\nF2=a.lan\n", 2, {"a.lan", "a.lan"}, true},
      {"beyond FCount unread", "FCount=1\nF1=a.lan\nF2=gone.lan\n", 1, {"a.lan"}, true},
      {"quoted name, as read", "FCount=1\nF1=' b.lan'\n", 1, {}, false},
      {"blanks around name", "FCount=1\nf1 =  b.lan  \n", 1, {"b.lan"}, true},
      {"name in a subfolder", "FCount=1\nF1=sub/d.lan\n", 1, {"sub/d.lan"}, true},
      {"name going up", "FCount=1\nF1=sub/../a.lan\n", 1, {}, false},
      {"name outside", "FCount=1\nF1=../" + fs::path(outside_).filename().string() + "\n", 1,
       {}, false},
      {"absolute name", "FCount=1\nF1=" + folder_ + "a.lan\n", 1, {}, false},
      {"keys F1 to F10", "FCount=10\nF1=a.lan\nF2=a.lan\nF3=a.lan\nF4=a.lan\nF5=a.lan\n"
                         "F6=a.lan\nF7=a.lan\nF8=a.lan\nF9=a.lan\nF10=c.lan\nF01=b.lan\n",
       10, {"a.lan", "a.lan", "a.lan", "a.lan", "a.lan", "a.lan", "a.lan", "a.lan", "a.lan",
            "c.lan"}, true},
      // Only the first entry exists: the reading stops at F2 and answers at once.
      {"huge FCount", "FCount=0x7FFFFFFF\nF1=a.lan\n", 2147483647, {"a.lan"}, false},
      {"huge FCount, all valid so far", "FCount=2147483647\nF1=a.lan\nF2=b.lan\n", 2147483647,
       {"a.lan", "b.lan"}, false},
  };
  for (const Case& c : cases) {
    // The [Other] section comes first on purpose: its FCount and F1 must never leak into the
    // result.
    WriteSettings("[Other]\nFCount=1\nF1=c.lan\n[Modul]\n" + c.modul);
    TLanguageSettings settings = ReadLanguageSettings(folder_);
    EXPECT_EQ(settings.Count, c.count) << c.name;
    EXPECT_EQ(settings.Files, c.files) << c.name;
    EXPECT_EQ(settings.Valid(), c.valid) << c.name;
  }
}

// No orvalet.ini was written, so reading yields empty results and a failed check rather than
// stopping the test.
TEST_F(SettingsTest, MissingFileFailsTheCheck) {
  TLanguageSettings settings = ReadLanguageSettings(folder_);
  EXPECT_EQ(settings.Count, 0);
  EXPECT_TRUE(settings.Files.empty());
  EXPECT_TRUE(settings.LanguageName.empty());
  EXPECT_FALSE(settings.Valid());
}

// The section name matches in any case, blanks around "=" are allowed, and the quotes are removed
// while the blank inside them is kept, giving "Dansk ".
TEST_F(SettingsTest, LanguageName) {
  WriteSettings("[modul]\nFCount=1\nF1=a.lan\nlanguage = \"Dansk \"\n");
  TLanguageSettings settings = ReadLanguageSettings(folder_);
  EXPECT_TRUE(settings.Valid());
  EXPECT_EQ(settings.LanguageName, "Dansk ");

  // A Language key outside [Modul] is not read, and a missing name does not fail the check.
  WriteSettings("[Modul]\nFCount=1\nF1=a.lan\n[Other]\nLanguage=Dansk\n");
  settings = ReadLanguageSettings(folder_);
  EXPECT_TRUE(settings.Valid());
  EXPECT_EQ(settings.LanguageName, "");
}

// Each kind of bad entry is named, every one of them (the check goes on past the first), while
// the list of files still stops at the first bad entry as the window reads it.
TEST_F(SettingsTest, EveryProblemNamesItsEntry) {
  ::symlink(outside_.c_str(), (folder_ + "link.lan").c_str());
  ::symlink((folder_ + "nowhere").c_str(), (folder_ + "broken.lan").c_str());
  // problems is the exact list of messages in order, and Valid() must be true exactly when it is
  // empty.
  struct Case {
    const char* name;
    std::string modul;
    std::vector<std::string> problems;
  };
  // This relative name leads up out of folder_ to the outside file.
  const std::string outsideName = "../" + fs::path(outside_).filename().string();
  // Every bad entry is reported, not only the first. A link pointing outside is reported as
  // leading out, while a broken link counts as a missing file. Entries past FCount, such as F9
  // when FCount is 6, are never examined. A long run of missing keys is reported as one range
  // message instead of one message per key.
  const Case cases[] = {
      {"valid", "FCount=2\nF1=a.lan\nF2=b.lan\n", {}},
      {"no FCount", "F1=a.lan\n", {"FCount is missing"}},
      {"FCount not a number", "FCount=abc\nF1=a.lan\n", {"FCount is not a number: 'abc'"}},
      {"FCount 0", "FCount=0\nF1=a.lan\n", {"FCount is 0: at least one file must be listed"}},
      {"FCount -3", "FCount=-3\n", {"FCount is -3: at least one file must be listed"}},
      {"F2 empty", "FCount=2\nF1=a.lan\nF2=\n", {"F2 is empty"}},
      {"F2 missing", "FCount=3\nF1=a.lan\nF3=c.lan\n", {"F2 is missing"}},
      {"F3 absent file", "FCount=3\nF1=a.lan\nF2=b.lan\nF3=gone.lan\n",
       {"F3 names a file that is not in the program's folder: 'gone.lan'"}},
      {"F1 a folder", "FCount=1\nF1=folder.lan\n",
       {"F1 names something that is not a regular file: 'folder.lan'"}},
      {"F1 a broken link", "FCount=1\nF1=broken.lan\n",
       {"F1 names a file that is not in the program's folder: 'broken.lan'"}},
      {"F2 going up", "FCount=2\nF1=a.lan\nF2=" + outsideName + "\n",
       {"F2 leads out of the program's folder: '" + outsideName + "'"}},
      {"F1 absolute", "FCount=1\nF1=/etc/passwd\n",
       {"F1 leads out of the program's folder: '/etc/passwd'"}},
      {"F1 a link out", "FCount=1\nF1=link.lan\n",
       {"F1 leads out of the program's folder: 'link.lan'"}},
      {"every problem, in order",
       "FCount=6\nF1=gone.lan\nF2=a.lan\nF4=\nF6=../x\nF9=gone.lan\n",
       {"F1 names a file that is not in the program's folder: 'gone.lan'", "F3 is missing",
        "F4 is empty", "F5 is missing", "F6 leads out of the program's folder: '../x'"}},
      // Only the entries the file has are looked at: the answer comes at once.
      {"huge FCount", "FCount=2147483647\nF1=a.lan\nF2=b.lan\n",
       {"F3 to F2147483647 are missing"}},
  };
  for (const Case& c : cases) {
    // No [Other] section here, so only [Modul] supplies keys.
    WriteSettings("[Modul]\n" + c.modul);
    TLanguageSettings settings = ReadLanguageSettings(folder_);
    EXPECT_EQ(settings.Problems, c.problems) << c.name;
    EXPECT_EQ(settings.Valid(), c.problems.empty()) << c.name;
  }

  // A missing [Modul] section, a missing file and a directory in the file's place each give
  // exactly one problem, and the file message carries the settings file's full path.
  WriteSettings("[Other]\nFCount=1\n");
  EXPECT_EQ(ReadLanguageSettings(folder_).Problems,
            std::vector<std::string>{"the settings file has no section [Modul]"});
  fs::remove(folder_ + "orvalet.ini");
  EXPECT_EQ(ReadLanguageSettings(folder_).Problems,
            std::vector<std::string>{"the settings file " + folder_ + "orvalet.ini is missing"});
  fs::create_directory(folder_ + "orvalet.ini");
  EXPECT_EQ(ReadLanguageSettings(folder_).Problems,
            std::vector<std::string>{"the settings file " + folder_ +
                                     "orvalet.ini is not a regular file"});
}

// Only the string is judged and no file is touched. Dots inside a longer component, as in "..a",
// "a..b" or "...", pass. An empty name, a leading "/" or any whole ".." component fails, even
// "a/../b", which would lead back inside.
TEST(SettingsNames, OnlyNamesInsideTheFolderPass) {
  for (const char* name : {"a.lan", "sub/a.lan", "./a.lan", "..a", "a..b", "a../b", "...", "a/"})
    EXPECT_TRUE(IsNameInsideFolder(name)) << name;
  for (const char* name : {"", "/a.lan", "/", "..", "../a.lan", "a/..", "a/../b", "a//../b"})
    EXPECT_FALSE(IsNameInsideFolder(name)) << name;
}

}  // namespace
