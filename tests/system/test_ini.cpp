// The private-profile reader: name matching, value clean-up, limits, duplicates, comments, line
// ends, and whole numbers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/system/IniFile.h"

namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the six X characters in place, so the pattern must be a writable array and
    // not a string literal; a null result stops the test before folder_ is used.
    char pattern[] = "/tmp/orv_ini_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  // remove_all also deletes the settings file that Write left in the folder.
  void TearDown() override { fs::remove_all(folder_); }

  // Every call writes the same file name, so a later call replaces the earlier content.
  // FileIsReadOnceWhenOpened relies on this. Binary mode keeps "\r\n" pairs and NUL bytes exactly
  // as given.
  std::string Write(const std::string& content) {
    std::string path = folder_ + "/settings.ini";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is handed to a reader.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::string folder_;
};

// One row of the ReadString table: the file's text, the section and key looked up, and the result
// expected when "<default>" is the fallback.
struct StringCase {
  const char* name;
  std::string content;
  const char* section;
  const char* key;
  std::string expected;  // with default "<default>"
};

TEST_F(IniFileTest, ReadStringFollowsTheProfileRules) {
  // 3000 characters is well past the 2047-character cut, so the two "cut" cases can show
  // truncation.
  const std::string longValue(3000, 'v');
  // Some rows need a trace. "one pair only": ""a"" loses just its outer pair and gives "a" in
  // quotes. "cut after the quotes go": the quotes come off first and the cut follows, so the
  // result is 2047 'v' characters rather than a quote and 2046 of them. "value ends at NUL": the
  // length 17 is passed explicitly so the NUL byte stays in the content, where a plain literal
  // would stop at it.
  const StringCase cases[] = {
      {"plain", "[Modul]\nF1=texts.lan\n", "Modul", "F1", "texts.lan"},
      {"section case", "[MODUL]\nF1=a\n", "modul", "F1", "a"},
      {"key case", "[Modul]\nfcount=a\n", "Modul", "FCount", "a"},
      {"blanks around names", "[ Modul ]\n  F1  =a\n", "Modul", "F1", "a"},
      {"blanks around value", "[Modul]\nF1= \t a b \t\n", "Modul", "F1", "a b"},
      {"double quotes", "[Modul]\nF1=\" a \"\n", "Modul", "F1", " a "},
      {"single quotes", "[Modul]\nF1=' a '\n", "Modul", "F1", " a "},
      {"quotes inside blanks", "[Modul]\nF1=  \"a\"  \n", "Modul", "F1", "a"},
      {"one pair only", "[Modul]\nF1=\"\"a\"\"\n", "Modul", "F1", "\"a\""},
      {"mismatched quotes", "[Modul]\nF1=\"a'\n", "Modul", "F1", "\"a'"},
      {"lone quote", "[Modul]\nF1=\"\n", "Modul", "F1", "\""},
      {"empty quotes", "[Modul]\nF1=\"\"\n", "Modul", "F1", ""},
      {"empty value is not the default", "[Modul]\nF1=\n", "Modul", "F1", ""},
      {"cut at 2047", "[Modul]\nF1=" + longValue + "\n", "Modul", "F1", longValue.substr(0, 2047)},
      {"cut after the quotes go", "[Modul]\nF1=\"" + longValue + "\"\n", "Modul", "F1",
       longValue.substr(0, 2047)},
      {"first key wins", "[Modul]\nF1=first\nF1=second\n", "Modul", "F1", "first"},
      {"first key wins, any case", "[Modul]\nF1=first\nf1=second\n", "Modul", "F1", "first"},
      {"first section wins", "[Modul]\nF1=first\n[modul]\nF1=second\nF2=only\n", "Modul", "F1",
       "first"},
      {"second section unseen", "[Modul]\nF1=first\n[modul]\nF2=only\n", "Modul", "F2",
       "<default>"},
      {"comment line", "[Modul]\n;F1=commented\nF1=real\n", "Modul", "F1", "real"},
      {"indented comment", "[Modul]\n   ;F1=commented\n", "Modul", "F1", "<default>"},
      {"semicolon in value kept", "[Modul]\nF1=a;b\n", "Modul", "F1", "a;b"},
      {"equals in value kept", "[Modul]\nF1=a=b\n", "Modul", "F1", "a=b"},
      {"CRLF", "[Modul]\r\nF1=a\r\nF2=b\r\n", "Modul", "F2", "b"},
      {"no final line end", "[Modul]\nF1=last", "Modul", "F1", "last"},
      {"other section", "[Other]\nF1=a\n", "Modul", "F1", "<default>"},
      {"key before any section", "F1=a\n[Modul]\n", "Modul", "F1", "<default>"},
      {"missing key", "[Modul]\nF2=a\n", "Modul", "F1", "<default>"},
      {"line without equals", "[Modul]\nF1\n", "Modul", "F1", "<default>"},
      {"value ends at NUL", std::string("[Modul]\nF1=ab\0cd\n", 17), "Modul", "F1", "ab"},
      {"section of a later block", "[A]\nx=1\n[Modul]\nF1=a\n[B]\nF1=b\n", "Modul", "F1", "a"},
  };
  // Each case rewrites the file and opens a fresh reader, so no case sees another's content; the
  // case name labels any failure.
  for (const StringCase& c : cases) {
    TIniFile ini(Write(c.content));
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.name;
  }
}

TEST_F(IniFileTest, MissingFileReadsAsDefaults) {
  TIniFile ini(folder_ + "/absent.ini");
  EXPECT_EQ(ini.ReadString("Modul", "F1", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("Modul", "FCount", 7), 7);
  // Opening a path that is a folder must behave like a missing file: defaults, and no failure.
  TIniFile folder(folder_);  // a folder cannot be read as a file
  EXPECT_EQ(folder.ReadString("Modul", "F1", "dflt"), "dflt");
}

TEST_F(IniFileTest, KeysOfASectionInLowerCaseOnceEach) {
  // FromText reads the settings from a string, without any file. " F1 " and "f1" both name the
  // same key once trimmed and lowered, the commented F9 is skipped, and X belongs to another
  // section.
  TIniFile ini = TIniFile::FromText("[Modul]\nFCount=2\n F1 = a\nf1=b\n;F9=c\n[Other]\nX=1\n");
  std::vector<std::string> keys = ini.Keys("MODUL");
  // The order of Keys is not checked, so the list is sorted before comparing.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"f1", "fcount"}));
  EXPECT_TRUE(ini.Keys("Absent").empty());
}

TEST_F(IniFileTest, FileIsReadOnceWhenOpened) {
  std::string path = Write("[Modul]\nF1=before\n");
  TIniFile ini(path);
  // The file changes after the reader was built, and the read must still give the old value.
  Write("[Modul]\nF1=after\n");
  EXPECT_EQ(ini.ReadString("Modul", "F1", ""), "before");
}

// -999 marks a rejected value. Worked cases: "0X1f" is hex 1f = 31, and "$fF" is hex ff = 255.
// "007" reads as decimal 7. "0x80000000" is refused because it exceeds 2147483647. "-0x2" shows
// that a sign may not precede a hex prefix. Quotes and blanks are stripped first, as in
// ReadString.
TEST_F(IniFileTest, ReadIntegerAcceptsWholeNumbersOnly) {
  struct IntCase {
    const char* value;
    int32_t expected;  // with default -999
  };
  const IntCase cases[] = {
      {"2", 2},           {"-1", -1},          {"+3", 3},           {" 2 ", 2},
      {"'2'", 2},         {"\"2\"", 2},        {"0x2", 2},          {"0X1f", 31},
      {"$2", 2},          {"$fF", 255},        {"007", 7},          {"0", 0},
      {"2147483647", 2147483647},              {"-2147483648", INT32_MIN},
      {"0x7FFFFFFF", 2147483647},              {"abc", -999},       {"", -999},
      {"2abc", -999},     {"0x", -999},        {"$", -999},         {"99999999999", -999},
      {"2147483648", -999},                    {"-2147483649", -999},
      {"0x80000000", -999},                    {"0x1g", -999},      {"-0x2", -999},
      {"+", -999},        {"-", -999},         {"2 3", -999},       {"1.5", -999},
      {"0x-2", -999},     {"$ 2", -999},
  };
  for (const IntCase& c : cases) {
    // Each value is placed on its own FCount line in a freshly written file.
    TIniFile ini(Write(std::string("[Modul]\nFCount=") + c.value + "\n"));
    EXPECT_EQ(ini.ReadInteger("Modul", "FCount", -999), c.expected) << '"' << c.value << '"';
  }
  TIniFile missing(Write("[Modul]\n"));
  // A section without the key falls back to the given default.
  EXPECT_EQ(missing.ReadInteger("Modul", "FCount", 0), 0);
}

TEST_F(IniFileTest, LinesAcrossReadBlocksAreWhole) {
  // A comment that ends just past the reader's block size, then the settings.
  std::string content = ";" + std::string(65534, 'c') + "\n[Modul]\nF1=" + std::string(20, 'x') +
                        "\n";
  TIniFile ini(Write(content));
  EXPECT_EQ(ini.ReadString("Modul", "F1", ""), std::string(20, 'x'));
}

TEST_F(IniFileTest, OverlongLineIsCutAndLaterLinesStillRead) {
  // Adding 100000 to MaxLineLength keeps the first line far beyond the limit. F1 still yields its
  // first 2047 characters, and F2 shows the reader resumed at the next newline.
  std::string content = "[Modul]\nF1=" + std::string(TIniFile::MaxLineLength + 100000, 'a') +
                        "\nF2=after\n";
  TIniFile ini(Write(content));
  EXPECT_EQ(ini.ReadString("Modul", "F1", ""), std::string(2047, 'a'));
  EXPECT_EQ(ini.ReadString("Modul", "F2", ""), "after");
}

TEST_F(IniFileTest, HugeOrBinaryFilesAreReadWithoutHarm) {
  // 8 MB without any line end.
  TIniFile noLineEnds(Write("[Modul]FCount=" + std::string(8 << 20, '9')));
  EXPECT_EQ(noLineEnds.ReadInteger("Modul", "FCount", 0), 0);

  // A fixed seed of 42 makes the 4 << 20 (4194304) random bytes the same on every run. They may
  // contain NULs, newlines and brackets; the appended settings start after a newline of their own.
  std::mt19937 random(42);
  std::string binary(4 << 20, '\0');
  for (char& c : binary) c = static_cast<char>(random());
  binary += "\n[Modul]\nF1=found\n";
  TIniFile mixed(Write(binary));
  EXPECT_EQ(mixed.ReadString("Modul", "F1", ""), "found");
}

}  // namespace
