/*
 * Pins the numeric codes, the label names and the case-blind reading of byte orders.
 */
#include <string>

#include <gtest/gtest.h>

#include "ByteOrder.h"

using namespace Orva;

TEST(ByteOrder, CodesAndNames) {
  EXPECT_EQ(static_cast<int>(NoByteOrder), 0);
  EXPECT_EQ(static_cast<int>(Lsb), 1);
  EXPECT_EQ(static_cast<int>(Msb), 2);

  EXPECT_EQ(ByteOrderName(NoByteOrder), "None");
  EXPECT_EQ(ByteOrderName(Lsb), "Lsb");
  EXPECT_EQ(ByteOrderName(Msb), "Msb");
  // 3 matches no case of the switch, so the name falls through to "Error".
  EXPECT_EQ(ByteOrderName(static_cast<ByteOrder>(3)), "Error");
}

TEST(ByteOrder, NamesAreReadInAnyCase) {
  struct Case { std::string text; ByteOrder order; };
  // Matching is exact apart from case: the trailing blank in "LSB " already gives NoByteOrder.
  Case const cases[] = {
    {"Lsb", Lsb}, {"lsb", Lsb}, {"LSB", Lsb}, {"Msb", Msb}, {"mSB", Msb},
    {"None", NoByteOrder}, {"NoByteOrder", NoByteOrder}, {"", NoByteOrder},
    {"LSB ", NoByteOrder}, {"Error", NoByteOrder},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ByteOrderEnumeration(c.text), c.order);
  }
}
