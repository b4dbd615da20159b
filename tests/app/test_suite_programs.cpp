// The suite program table: the twelve programs by index, nothing outside 1 to 12.
#include <gtest/gtest.h>

#include "app/Pcommon.h"

TEST(SuitePrograms, TwelveNamesAndNothingAround) {
  const char* const expected[] = {"",          "alvor.exe", "bremt.exe", "celdo.exe", "dunra.exe",
                                  "elvik.exe", "fyrst.exe", "galdo.exe", "hjarn.exe", "istra.exe",
                                  "jolma.exe", "kvist.exe", "lomra.exe", ""};
  for (int index = 0; index <= 13; ++index)
    EXPECT_EQ(SuiteProgramFile(static_cast<uint8_t>(index)), expected[index]) << index;
  EXPECT_EQ(SuiteProgramFile(255), "");
}
