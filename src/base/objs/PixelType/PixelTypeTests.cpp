/*
 * Pins the numbers, names and sizes of the pixel types, and the reading of names back to types.
 * One table covers the whole enumeration; the other tests take values outside it and varied
 * spellings.
 */
#include <string>

#include <gtest/gtest.h>

#include "PixelType.h"

using namespace Orva;

TEST(PixelType, CodesNamesAndSizes) {
  struct Case { PixelType type; int code; std::string name; int size; };
  Case const cases[] = {
    {None, 0, "None", 0},
    {UnsignedByte, 1, "UnsignedByte", 1},
    {SignedByte, 2, "SignedByte", 1},
    {UnsignedWord, 3, "UnsignedWord", 2},
    {SignedWord, 4, "SignedWord", 2},
    {UnsignedInteger, 5, "UnsignedInteger", 4},
    {SignedInteger, 6, "SignedInteger", 4},
    {Real, 7, "Real", 4},
    {Double, 8, "Double", 8},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(static_cast<int>(c.type), c.code);
    EXPECT_EQ(PixelTypeName(c.type), c.name);
    EXPECT_EQ(SizeOf(c.type), c.size);
    // A written name reads back as its type.
    EXPECT_EQ(PixelTypeEnumeration(c.name), c.type);
  }
}

TEST(PixelType, ValuesOutsideTheEnumeration) {
  EXPECT_EQ(PixelTypeName(static_cast<PixelType>(9)), "Error");
  EXPECT_EQ(PixelTypeName(static_cast<PixelType>(-1)), "Error");
  // 9 matches no case, so the return after the switch answers.
  EXPECT_EQ(SizeOf(static_cast<PixelType>(9)), 0);
}

TEST(PixelType, NamesAreReadInAnyCase) {
  struct Case { std::string text; PixelType type; };
  // Only case is folded: "Real " keeps its trailing space and matches nothing, and "16bit" has no
  // alias as "8bit" has. "Error", the name given for unknown values, reads as None.
  Case const cases[] = {
    {"8bit", UnsignedByte}, {"8BIT", UnsignedByte}, {"8-Bit", UnsignedByte},
    {"unsignedbyte", UnsignedByte}, {"SIGNEDWORD", SignedWord}, {"real", Real},
    {"DoUbLe", Double}, {"signedinteger", SignedInteger},
    {"16bit", None}, {"", None}, {"Real ", None}, {"Float", None}, {"Error", None},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PixelTypeEnumeration(c.text), c.type);
  }
}
