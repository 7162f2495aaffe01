/*
 * Checks how sizes of growing length fit a right-aligned column of fourteen characters.
 */
#include "interpreter/listing_format.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

TEST(ListingFormat, SizeColumn) {
  EXPECT_EQ(SizeColumn(0), "             0");
  EXPECT_EQ(SizeColumn(1234567), "     1,234,567");
  EXPECT_EQ(SizeColumn(99999999999ULL), "99,999,999,999");
  // With commas this takes fifteen characters, so they are dropped.
  EXPECT_EQ(SizeColumn(123456789012ULL), "  123456789012");
  // Twenty digits overflow even without commas, so nines fill the column.
  EXPECT_EQ(SizeColumn(~0ULL), "99999999999999");
}

}  // namespace
}  // namespace tabulon
