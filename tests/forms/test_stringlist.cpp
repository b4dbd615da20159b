/*
 * Checks that the string list keeps insertion order and duplicates. IndexOf matches names exactly,
 * case included. Indices shift down after Delete, and any index outside the list throws
 * std::out_of_range.
 */
#include "platform/forms/StringList.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(StringList, KeepsOrderAndDuplicatesAndFindsByExactName) {
  TStringList list;
  EXPECT_EQ(list.Add("mirel.lng"), 0);
  EXPECT_EQ(list.Add("help.txt"), 1);
  // A duplicate is appended, and Add returns its index.
  EXPECT_EQ(list.Add("mirel.lng"), 2);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list[2], "mirel.lng");
  // IndexOf gives the first of the duplicates.
  EXPECT_EQ(list.IndexOf("mirel.lng"), 0);
  EXPECT_EQ(list.IndexOf("MIREL.LNG"), -1);  // names keep their case
  EXPECT_EQ(list.IndexOf("absent"), -1);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], "help.txt");
  EXPECT_EQ(list.IndexOf("mirel.lng"), 1);
  list[0] = "\xe6\xf8\xe5.txt";  // 8-bit text as it is
  EXPECT_EQ(list[0], "\xe6\xf8\xe5.txt");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, IndexOutsideTheListThrows) {
  TStringList list;
  list.Add("a");
  EXPECT_THROW(list[1], std::out_of_range);
  EXPECT_THROW(list[-1], std::out_of_range);
  EXPECT_THROW(list.Delete(1), std::out_of_range);
  // The failed Delete leaves the list unchanged.
  EXPECT_EQ(list.Count(), 1);
}
