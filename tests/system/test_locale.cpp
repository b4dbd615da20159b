// Upper-casing and the long time format by the locale.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <regex>

#include "platform/system/Locale.h"

namespace {

// Runs a test under a locale and puts the "C" locale back afterwards.
class LocaleTest : public testing::Test {
 protected:
  ~LocaleTest() override { std::setlocale(LC_ALL, "C"); }
  bool Use(const char* name) { return std::setlocale(LC_ALL, name) != nullptr; }
};

TEST_F(LocaleTest, UpperCaseInTheCLocale) {
  ASSERT_TRUE(Use("C"));
  EXPECT_EQ(AnsiUpperCase("/home/ann/Suite 2/texts.lan~"), "/HOME/ANN/SUITE 2/TEXTS.LAN~");
  EXPECT_EQ(AnsiUpperCase(""), "");
  EXPECT_EQ(AnsiUpperCase(std::string("a\0b", 3)), std::string("A\0B", 3));
  EXPECT_EQ(AnsiUpperCase("\xe9t\xe9"), "\xe9T\xe9");  // no letters above 0x7F in "C"
}

TEST_F(LocaleTest, UpperCaseKeepsMultiByteCharactersWhole) {
  if (!Use("C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale on this system";
  ASSERT_GT(MB_CUR_MAX, 1u);
  // "straße/été/ÿ" in UTF-8: the ASCII letters change, every byte of ß, é and ÿ stays.
  EXPECT_EQ(AnsiUpperCase("stra\xc3\x9f" "e/\xc3\xa9t\xc3\xa9/\xc3\xbf"),
            "STRA\xc3\x9f" "E/\xc3\xa9T\xc3\xa9/\xc3\xbf");
}

TEST_F(LocaleTest, InitLocaleTakesTheUsersLocale) {
  const char* saved = getenv("LC_ALL");
  const std::string savedValue = saved ? saved : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  InitLocale();
  const std::string active = std::setlocale(LC_ALL, nullptr);
  if (saved) {
    setenv("LC_ALL", savedValue.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  if (active == "C") GTEST_SKIP() << "no C.UTF-8 locale on this system";
  EXPECT_EQ(active, "C.UTF-8");
}

TEST_F(LocaleTest, LongTimeFormatHasTheSeconds) {
  ASSERT_TRUE(Use("C"));
  std::tm time{};
  time.tm_hour = 13;
  time.tm_min = 5;
  time.tm_sec = 9;
  EXPECT_EQ(LongTimeString(time), "13:05:09");
  EXPECT_TRUE(std::regex_match(CurrentLongTimeString(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]")));
  if (Use("C.UTF-8")) {
    EXPECT_EQ(LongTimeString(time), "13:05:09");
  }
}

}  // namespace
