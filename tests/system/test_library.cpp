// Loading shared objects by full path, and the program's own file name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/system/Library.h"
#include "platform/system/Paths.h"
#include "platform/system/ProgramFile.h"

namespace {

// The full path of the C library this test runs with, found through one of its functions.
std::string CLibraryPath() {
  Dl_info info{};
  // dladdr finds the shared object that holds strlen's address. If dli_fname is null, the empty
  // string returned makes the absolute-path assertion fail.
  EXPECT_NE(::dladdr(reinterpret_cast<void*>(&std::strlen), &info), 0);
  return info.dli_fname ? info.dli_fname : "";
}

TEST(Library, RefusesAPathThatIsNotAbsolute) {
  // Each of these four, including a bare library name and the empty string, must be refused before
  // any loading is tried, with an error that says "absolute".
  for (const char* path : {"mirel.so", "./mirel.so", "libc.so.6", ""}) {
    TLibrary library;
    std::string error;
    EXPECT_FALSE(library.Load(path, error)) << path;
    EXPECT_FALSE(library.Loaded());
    EXPECT_NE(error.find("absolute"), std::string::npos) << error;
  }
}

TEST(Library, MissingFileErrorNamesIt) {
  TLibrary library;
  std::string error;
  EXPECT_FALSE(library.Load("/nonexistent/folder/mirel.so", error));
  // The error for a file that does not exist must repeat the full path asked for.
  EXPECT_NE(error.find("/nonexistent/folder/mirel.so"), std::string::npos) << error;
}

TEST(Library, BindsExportedEntriesByName) {
  std::string path = CLibraryPath();
  ASSERT_EQ(path.front(), '/') << path;
  TLibrary library;
  std::string error;
  ASSERT_TRUE(library.Load(path, error)) << error;
  // Entry returns an untyped address, cast here to strlen's own signature before calling it.
  auto length = reinterpret_cast<size_t (*)(const char*)>(library.Entry("strlen", error));
  ASSERT_NE(length, nullptr) << error;
  EXPECT_EQ(length("four"), 4u);

  error.clear();
  EXPECT_EQ(library.Entry("no_such_entry_here", error), nullptr);
  EXPECT_NE(error.find("no_such_entry_here"), std::string::npos) << error;
  // A missing entry's error names both the entry and the library it was looked for in.
  EXPECT_NE(error.find(path), std::string::npos) << error;

  library.Unload();
  // After Unload, Entry returns null even for a name that was found before.
  EXPECT_EQ(library.Entry("strlen", error), nullptr);
}

TEST(ProgramFile, IsTheRunningTestProgram) {
  std::string name = ProgramFileName();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(name.front(), '/');
  // Only the part after the last '/' is compared, so the test does not depend on the build folder.
  EXPECT_EQ(name.substr(name.rfind('/') + 1), "test_system");
}

TEST(ProgramFile, FolderOfKeepsTheLastSeparator) {
  // The result keeps the trailing separator; a name with no '/' has no folder and gives the empty
  // string.
  EXPECT_EQ(FolderOf("/opt/tool/orvalet"), "/opt/tool/");
  EXPECT_EQ(FolderOf("/orvalet"), "/");
  EXPECT_EQ(FolderOf("/opt/tool/"), "/opt/tool/");
  EXPECT_EQ(FolderOf("orvalet"), "");
}

}  // namespace
