// The language text file beside the library (mirel.lng) that is no regular file: the library
// answers from its own English texts at once, never waiting on a pipe or reading a device for ever.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Pcommon.h"
#include "install/InstallKit.h"

namespace fs = std::filesystem;

namespace {

std::string BuiltLibrary() {
  const char* build = std::getenv("ORVALET_BUILD");
  return build == nullptr ? std::string() : std::string(build) + "/mirel.so";
}

// Child process: the library in `folder` answers a key with its English text within seconds.
[[noreturn]] void LookUpWithin10Seconds(const std::string& folder) {
  ::alarm(10);
  std::string error;
  const bool loaded = LoadTextLibrary(folder + "mirel.so", error);
  std::_Exit(loaded && LookupText("Afslut") == "Exit" ? 0 : 1);
}

TEST(LanguageFileInput, LanguageFileThatIsNoFileGivesTheBuiltInTexts) {
  const std::string library = BuiltLibrary();
  ASSERT_TRUE(fs::is_regular_file(library)) << "mirel.so is not built: " << library;
  installkit::TTree tree;
  const std::string folder = tree.progFolder();
  fs::copy_file(library, folder + "mirel.so");
  const fs::path lng = folder + "mirel.lng";
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a pipe without a writer", [&] { ASSERT_EQ(::mkfifo(lng.c_str(), 0600), 0); }},
      {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", lng); }},
      {"a folder", [&] { fs::create_directory(lng); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(lng);
    c.make();
    EXPECT_EXIT(LookUpWithin10Seconds(folder), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
