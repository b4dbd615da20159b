// LookupText: entry 1 first, entry 2 only when entry 1 gives no text, and every fault inside the
// library (an exception, a crash, an unreadable text) gives the empty text.
//
// The tests that provoke faults run in a child process (gtest death tests), so that the signals
// they raise never reach the test program itself and the tests also run under sanitizers, whose
// own signal handling stays untouched in the parent.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/Pcommon.h"
#include "platform/system/Paths.h"
#include "platform/system/ProgramFile.h"

namespace fs = std::filesystem;

namespace {

int gEntry1Calls = 0;
int gEntry2Calls = 0;
std::string gLastKey;

const char* Entry1Text(const char* key) {
  ++gEntry1Calls;
  gLastKey = key;
  return "from entry 1";
}
const char* Entry1Null(const char*) {
  ++gEntry1Calls;
  return nullptr;
}
const char* Entry1Empty(const char*) {
  ++gEntry1Calls;
  return "";
}
const char* Entry2Text(const char* key) {
  ++gEntry2Calls;
  gLastKey = key;
  return "from entry 2";
}
const char* Entry2Null(const char*) {
  ++gEntry2Calls;
  return nullptr;
}

// ---- Entries that fault ----

const char* Throws(const char*) {
  ++gEntry1Calls;
  throw std::runtime_error("lookup failed");
}
const char* ThrowsInt(const char*) {
  ++gEntry1Calls;
  throw 42;
}
const char* RaisesSegv(const char*) {
  ++gEntry1Calls;
  ::raise(SIGSEGV);
  return "not reached";
}
// The undefined-behaviour sanitizer would stop these two before the processor faults.
__attribute__((no_sanitize_undefined)) const char* ReadsNull(const char*) {
  ++gEntry1Calls;
  const char* volatile nowhere = nullptr;
  return *nowhere ? "x" : nullptr;
}
__attribute__((no_sanitize_undefined)) const char* DividesByZero(const char*) {
  ++gEntry1Calls;
  volatile int numerator = 100;
  volatile int zero = 0;
  static int result;
  result = numerator / zero;
  return result ? "x" : nullptr;
}

// A page that cannot be read.
char* UnreadablePage() {
  void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return page == MAP_FAILED ? nullptr : static_cast<char*>(page);
}
const char* ReturnsUnreadable(const char*) {
  ++gEntry1Calls;
  return UnreadablePage();
}
// A text whose start can be read but which runs on, without its end, into an unreadable page.
const char* ReturnsTextRunningIntoUnreadable(const char*) {
  ++gEntry1Calls;
  void* pages = ::mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return nullptr;
  char* text = static_cast<char*>(pages);
  std::memset(text, 'a', 4096);
  ::mprotect(text + 4096, 4096, PROT_NONE);
  return text + 4000;
}
// Reading a mapped file beyond its end raises SIGBUS.
const char* ReturnsTextBeyondFileEnd(const char*) {
  ++gEntry1Calls;
  FILE* file = std::tmpfile();
  if (file == nullptr) return nullptr;
  void* map = ::mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fileno(file), 0);
  return map == MAP_FAILED ? nullptr : static_cast<const char*>(map);
}
volatile int gDepthLimit = 1 << 30;  // far beyond any stack
__attribute__((noinline)) int Recurse(int depth) {
  if (depth > gDepthLimit) return 0;
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  return Recurse(depth + 1) + frame[0];
}
const char* OverflowsStack(const char*) {
  ++gEntry1Calls;
  return Recurse(0) ? "x" : nullptr;
}

const char* Entry2Faults(const char*) {
  ++gEntry2Calls;
  ::raise(SIGSEGV);
  return "not reached";
}
const char* Entry2Throws(const char*) {
  ++gEntry2Calls;
  throw std::bad_alloc();
}

class LookupTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gEntry1Calls = gEntry2Calls = 0;
    gLastKey.clear();
  }
  void TearDown() override { SetTextEntries(nullptr, nullptr); }
};

TEST_F(LookupTextTest, EntryOneTextWinsAndEntryTwoIsNotAsked) {
  SetTextEntries(Entry1Text, Entry2Text);
  EXPECT_EQ(LookupText("Afslut"), "from entry 1");
  EXPECT_EQ(gLastKey, "Afslut");
  EXPECT_EQ(gEntry1Calls, 1);
  EXPECT_EQ(gEntry2Calls, 0);
}

TEST_F(LookupTextTest, EntryTwoAnswersWhenEntryOneHasNoText) {
  for (TTextEntry entry1 : {Entry1Null, Entry1Empty}) {
    gEntry1Calls = gEntry2Calls = 0;
    SetTextEntries(entry1, Entry2Text);
    EXPECT_EQ(LookupText("updatemodeupdate"), "from entry 2");
    EXPECT_EQ(gLastKey, "updatemodeupdate");
    EXPECT_EQ(gEntry1Calls, 1);
    EXPECT_EQ(gEntry2Calls, 1);
  }
  SetTextEntries(Entry1Empty, Entry2Null);
  EXPECT_EQ(LookupText("unknown"), "");
}

TEST_F(LookupTextTest, NoLibraryGivesEmptyTexts) {
  SetTextEntries(nullptr, nullptr);
  EXPECT_EQ(LookupText("Afslut"), "");
}

// Child process: a lookup with the given entries gives the empty text, entry 1 is asked once and
// entry 2 `entry2Calls` times, and a later lookup with well-behaved entries still works.
[[noreturn]] void LookUpAndCheckEmpty(TTextEntry entry1, TTextEntry entry2, int entry2Calls) {
  SetTextEntries(entry1, entry2);
  std::string text = LookupText("updatemodeupdate");
  SetTextEntries(Entry1Null, Entry2Text);
  std::string after = LookupText("Afslut");
  // The later lookup asks each entry once more.
  bool ok = text.empty() && gEntry1Calls == 2 && gEntry2Calls == entry2Calls + 1 &&
            after == "from entry 2";
  if (!ok)
    std::fprintf(stderr, "text \"%s\", entry 1 calls %d, entry 2 calls %d, after \"%s\"\n",
                 text.c_str(), gEntry1Calls, gEntry2Calls, after.c_str());
  std::_Exit(ok ? 0 : 1);
}

void ExpectFaultGivesEmpty(TTextEntry entry1, TTextEntry entry2, int entry2Calls) {
  EXPECT_EXIT(LookUpAndCheckEmpty(entry1, entry2, entry2Calls), ::testing::ExitedWithCode(0), "");
}

TEST_F(LookupTextTest, FaultInEntryOneGivesEmptyAndSkipsEntryTwo) {
  const std::pair<const char*, TTextEntry> faults[] = {
      {"C++ exception", Throws},
      {"thrown int", ThrowsInt},
      {"raised SIGSEGV", RaisesSegv},
      {"null pointer read", ReadsNull},
      {"division by zero", DividesByZero},
      {"unreadable text", ReturnsUnreadable},
      {"text running into an unreadable page", ReturnsTextRunningIntoUnreadable},
      {"text beyond a mapped file's end (SIGBUS)", ReturnsTextBeyondFileEnd},
      {"stack overflow", OverflowsStack},
  };
  for (const auto& [name, entry1] : faults) {
    SCOPED_TRACE(name);
    ExpectFaultGivesEmpty(entry1, Entry2Text, 0);
  }
}

TEST_F(LookupTextTest, FaultInEntryTwoGivesEmpty) {
  ExpectFaultGivesEmpty(Entry1Null, Entry2Faults, 1);
  ExpectFaultGivesEmpty(Entry1Empty, Entry2Throws, 1);
}

void MarkerHandler(int) {}

// Child process: after a lookup with a fault and one without, the handlers and the alternate
// signal stack in place before are back.
[[noreturn]] void LookUpAndCheckHandlersRestored() {
  struct sigaction marker {};
  marker.sa_handler = MarkerHandler;
  sigemptyset(&marker.sa_mask);
  ::sigaction(SIGSEGV, &marker, nullptr);
  ::sigaction(SIGBUS, &marker, nullptr);
  stack_t stackBefore{};
  ::sigaltstack(nullptr, &stackBefore);

  SetTextEntries(RaisesSegv, Entry2Text);
  LookupText("a");
  SetTextEntries(Entry1Text, Entry2Text);
  LookupText("b");

  struct sigaction segv {};
  struct sigaction bus {};
  ::sigaction(SIGSEGV, nullptr, &segv);
  ::sigaction(SIGBUS, nullptr, &bus);
  stack_t stackAfter{};
  ::sigaltstack(nullptr, &stackAfter);
  bool ok = segv.sa_handler == MarkerHandler && bus.sa_handler == MarkerHandler &&
            stackAfter.ss_sp == stackBefore.ss_sp && stackAfter.ss_flags == stackBefore.ss_flags;
  std::_Exit(ok ? 0 : 1);
}

TEST_F(LookupTextTest, HandlersInPlaceBeforeAreRestored) {
  EXPECT_EXIT(LookUpAndCheckHandlersRestored(), ::testing::ExitedWithCode(0), "");
}

// ---- The real language-text library ----

std::string BuildFolder() {
  const char* build = std::getenv("ORVALET_BUILD");
  if (build != nullptr && *build != '\0') return std::string(build) + "/";
  return FolderOf(ProgramFileName()) + "../";  // the test program lies in <build>/tests/
}

class MirelTest : public LookupTextTest {
 protected:
  void SetUp() override {
    LookupTextTest::SetUp();
    library_ = fs::weakly_canonical(BuildFolder() + "mirel.so").string();
    ASSERT_TRUE(fs::is_regular_file(library_)) << library_ << " is not built";
    char pattern[] = "/tmp/orv_mirel_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = std::string(pattern) + "/";
  }
  void TearDown() override {
    LookupTextTest::TearDown();
    fs::remove_all(folder_);
  }

  std::string library_;
  std::string folder_;
};

TEST_F(MirelTest, BuiltInEnglishAnswersEveryKeyOfTheProgram) {
  std::string error;
  ASSERT_TRUE(LoadTextLibrary(library_, error)) << error;
  EXPECT_EQ(LookupText("Afslut"), "Exit");
  EXPECT_EQ(LookupText("updatemodeupdate"), "Update");
  for (const char* key :
       {"updatemodeselectpathex", "updatemodemessageerrorupdatesettings",
        "updatemodemessageupdateok", "updatemodemessageerrorupdating",
        "updatemodemessageexenotrunningandlocal", "updatemodemessagenovalidexefound"})
    EXPECT_FALSE(LookupText(key).empty()) << key;
  EXPECT_EQ(LookupText("nosuchkey"), "");
  EXPECT_EQ(LookupText("afslut"), "");  // keys match exactly
}

TEST_F(MirelTest, BuiltInEnglishHasTheRecoveryMessageAndClaimsNoFullRestore) {
  std::string error;
  ASSERT_TRUE(LoadTextLibrary(library_, error)) << error;
  EXPECT_EQ(LookupText("updatemodemessagerunrecovered"),
            "An interrupted update was undone in this folder:");
  EXPECT_EQ(LookupText("updatemodemessageerrorupdating").find("restored"), std::string::npos);
}

TEST_F(MirelTest, EntryOneAnswersFromTheLanguageFileBesideTheLibrary) {
  fs::copy_file(library_, folder_ + "mirel.so");
  std::ofstream(folder_ + "mirel.lng", std::ios::binary)
      << "\xEF\xBB\xBF; Dansk\r\n"
         "updatemodeupdate=Opdater\r\n"
         "  Afslut \t=Afslut programmet \r\n"
         "updatemodeupdate=second wins not\n"
         "updatemodemessageupdateok=\n"
         "   ;updatemodemessageerrorupdating=commented out\n"
         "no equals sign here\n"
         "=empty key\n"
         "updatemodeselectpathex=V\xE6lg mappe=ja";
  std::string error;
  ASSERT_TRUE(LoadTextLibrary(folder_ + "mirel.so", error)) << error;
  EXPECT_EQ(LookupText("updatemodeupdate"), "Opdater");
  EXPECT_EQ(LookupText("Afslut"), "Afslut programmet ");
  EXPECT_EQ(LookupText("updatemodeselectpathex"), "V\xE6lg mappe=ja");
  // An empty text or a commented-out line leaves the key to the built-in English.
  EXPECT_EQ(LookupText("updatemodemessageupdateok"), "The language has been installed.");
  EXPECT_NE(LookupText("updatemodemessageerrorupdating"), "commented out");
  EXPECT_FALSE(LookupText("updatemodemessageerrorupdating").empty());
  EXPECT_EQ(LookupText(""), "");
}

TEST_F(MirelTest, LoadFailuresNameTheFileAndKeepTheBoundEntries) {
  SetTextEntries(Entry1Text, Entry2Text);
  std::string error;
  EXPECT_FALSE(LoadTextLibrary(folder_ + "mirel.so", error));
  EXPECT_NE(error.find(folder_ + "mirel.so"), std::string::npos) << error;

  // A shared object without the two entries.
  Dl_info info{};
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(&std::strlen), &info), 0);
  error.clear();
  EXPECT_FALSE(LoadTextLibrary(info.dli_fname, error));
  EXPECT_NE(error.find(info.dli_fname), std::string::npos) << error;
  EXPECT_NE(error.find("mirel_entry_1"), std::string::npos) << error;

  EXPECT_FALSE(LoadTextLibrary("mirel.so", error));
  EXPECT_EQ(LookupText("x"), "from entry 1");
}

}  // namespace
