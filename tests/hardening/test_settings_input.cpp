// Settings files that a user can hand the program: huge, binary, without line ends, with very long
// names, or not a file at all. The settings reading always answers (valid or not) and never faults
// or hangs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/PupdateSettings.h"
#include "Unprivileged.h"
#include "install/InstallKit.h"

namespace fs = std::filesystem;
using installkit::TTree;
using installkit::WriteFile;

namespace {

using Files = std::vector<std::string>;

const std::string kValid = "[Modul]\nFCount=2\nF1=a.lan\nF2=b.lan\nLanguage=Dansk\n";
const char kCutByNuls[] = "[Modul]\nFCount=2\0\xff\nF1=a.lan\0b\nF2=b.lan";

class SettingsInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(tree_.prog() / "a.lan", "a");
    WriteFile(tree_.prog() / "b.lan", "b");
  }
  fs::path SettingsFile() const { return tree_.prog() / kSettingsFileName; }
  void WriteSettings(const std::string& content) { WriteFile(SettingsFile(), content); }
  TLanguageSettings Read() const { return ReadLanguageSettings(tree_.progFolder()); }

  TTree tree_;
};

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST_F(SettingsInputTest, HugeBinaryOrUnendedFilesGiveAnAnswer) {
  constexpr size_t kHuge = 50u << 20;
  std::string keys;  // the same 50 MB as key lines: many distinct keys of the section itself
  keys.reserve(kHuge + 64);
  for (size_t i = 0; keys.size() < kHuge; ++i) keys += "k" + std::to_string(i) + "=value\n";
  struct Case {
    const char* name;
    std::string content;
    bool valid;
  };
  const Case cases[] = {
      {"50 MB of comments after the settings", kValid + std::string(kHuge, ';'), true},
      {"50 MB line without an end after the settings", kValid + std::string(kHuge, 'x'), true},
      {"50 MB of keys in the section", "[Modul]\n" + keys + kValid.substr(8), true},
      {"settings after 50 MB without a line end", std::string(kHuge, 'x') + kValid, false},
      {"settings after 4 MB of binary", RandomBytes(4 << 20, 1) + "\n" + kValid, true},
      {"4 MB of binary", RandomBytes(4 << 20, 2), false},
      {"settings in binary, cut by NULs", std::string(kCutByNuls, sizeof kCutByNuls - 1), true},
      {"no line ends at all", "[Modul]FCount=2F1=a.lanF2=b.lan", false},
      {"carriage returns only", "[Modul]\rFCount=2\rF1=a.lan\rF2=b.lan\r", false},
      {"empty file", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.content);
    const TLanguageSettings settings = Read();
    EXPECT_EQ(settings.Valid(), c.valid);
    if (c.valid) {
      EXPECT_EQ(settings.Files, (Files{"a.lan", "b.lan"}));
    }
  }
}

// A relative name of exactly `length` characters that names a file below the folder: folders of
// 200 characters, then a file name that makes up the rest.
std::string LongName(size_t length) {
  std::string name;
  while (length - name.size() > 250) name += std::string(200, 'd') + "/";
  return name + std::string(length - name.size(), 'f');
}

TEST_F(SettingsInputTest, NamesOf2047CharactersAreReadAndLongerOnesCut) {
  const std::string name = LongName(2047);
  ASSERT_EQ(name.size(), 2047u);
  fs::create_directories((tree_.prog() / name).parent_path());
  WriteFile(tree_.prog() / name, "long");

  WriteSettings("[Modul]\nFCount=1\nF1=" + name + "\n");
  EXPECT_EQ(Read().Files, Files{name});
  // Longer values are cut to 2,047 characters: what is read is that first part.
  WriteSettings("[Modul]\nFCount=1\nF1=" + name + "xyz\n");
  EXPECT_EQ(Read().Files, Files{name});
  WriteSettings("[Modul]\nFCount=1\nF1=" + name + std::string(1 << 20, 'z') + "\n");
  EXPECT_EQ(Read().Files, Files{name});
  // A name the file system cannot hold (one part beyond 255 bytes) names no file.
  WriteSettings("[Modul]\nFCount=1\nF1=" + std::string(2047, 'n') + "\n");
  EXPECT_FALSE(Read().Valid());
  // The language name is cut the same way.
  WriteSettings("[Modul]\nFCount=1\nF1=a.lan\nLanguage=" + std::string(5000, 'L') + "\n");
  EXPECT_EQ(Read().LanguageName, std::string(2047, 'L'));
}

// Child process: reading settings that are not a regular file answers "invalid" within seconds.
[[noreturn]] void ReadWithin10Seconds(const std::string& folder) {
  ::alarm(10);
  const TLanguageSettings settings = ReadLanguageSettings(folder);
  std::_Exit(settings.Valid() || settings.Count != 0 ? 1 : 0);
}

TEST_F(SettingsInputTest, SettingsThatAreNoFileReadAsMissing) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a pipe without a writer", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"a link to nowhere", [](const fs::path& p) { fs::create_symlink("gone.ini", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(SettingsFile());
    c.make(SettingsFile());
    EXPECT_EXIT(ReadWithin10Seconds(tree_.progFolder()), ::testing::ExitedWithCode(0), "");
  }
  // A link to a settings file is read as that file.
  fs::remove_all(SettingsFile());
  WriteFile(tree_.root() / "elsewhere.ini", kValid);
  fs::create_symlink(tree_.root() / "elsewhere.ini", SettingsFile());
  EXPECT_TRUE(Read().Valid());
}

}  // namespace

namespace {

// What the system refused is named: a settings file that may not be read, and a file entry below
// a folder that may not be searched. Run as an ordinary user, since the superuser passes both.
TEST_F(SettingsInputTest, RefusedAccessIsNamedAsAProblem) {
  WriteSettings("[Modul]\nFCount=2\nF1=a.lan\nF2=locked/c.lan\n");
  fs::create_directory(tree_.prog() / "locked");
  WriteFile(tree_.prog() / "locked/c.lan", "c");
  const std::string ini = tree_.progFolder() + kSettingsFileName;
  EXPECT_EXIT(hardening::RunAsOrdinaryUser(tree_.root(), [&] {
                fs::permissions(tree_.prog() / "locked", fs::perms::owner_read);
                const std::vector<std::string> locked = Read().Problems;
                fs::permissions(tree_.prog() / "locked", fs::perms::owner_all);
                fs::permissions(SettingsFile(), fs::perms::none);
                const std::vector<std::string> unreadable = Read().Problems;
                const std::vector<std::string> wantLocked = {
                    "F2 names a file that cannot be reached: 'locked/c.lan'"};
                const std::vector<std::string> wantUnreadable = {
                    "the settings file " + ini + " cannot be read: Permission denied"};
                if (locked != wantLocked || unreadable != wantUnreadable)
                  std::fprintf(stderr, "%s / %s\n", locked.empty() ? "" : locked[0].c_str(),
                               unreadable.empty() ? "" : unreadable[0].c_str());
                return locked == wantLocked && unreadable == wantUnreadable;
              }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
