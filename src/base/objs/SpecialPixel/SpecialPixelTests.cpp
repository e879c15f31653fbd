/*
 * Pins down the special pixel constants and the predicates that classify a double. The constants
 * come first, checked by raw bit pattern and by independent decimal value for the floating-point
 * types and by plain value for the integer codes. Their numeric order is then asserted both at
 * compile time and at run time, and finally one table of doubles is run through the predicates.
 * The tests share no mutable state, so they can run in any order.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "SpecialPixel.h"

using namespace Orva;

namespace {
  // Copies the bytes with memcpy because reading a double through an integer pointer would break
  // the aliasing rules. Null, for example, yields 0xFFEFFFFFFFFFFFFB.
  std::uint64_t bits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof(b));
    return b;
  }

  // A separate overload keeps a float from being widened to double, which would give a different,
  // 64-bit pattern.
  std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof(b));
    return b;
  }

  double const NaN = std::numeric_limits<double>::quiet_NaN();
  double const Inf = std::numeric_limits<double>::infinity();
}

// The decimal values were produced independently from the bit patterns by
// Python's struct module; the literals round-trip exactly.
TEST(SpecialPixel, DoubleConstantsHaveTheirBitPatterns) {
  struct Case { double value; std::uint64_t pattern; double decimal; };
  // The sign bit is set in the first six patterns, so each step up in the last digit, from ...FA
  // to ...FF, is one step down in value.
  Case const cases[] = {
    {ValidMinimum, 0xFFEFFFFFFFFFFFFAULL, -1.7976931348623147e+308},
    {Null,         0xFFEFFFFFFFFFFFFBULL, -1.797693134862315e+308},
    {Lrs,          0xFFEFFFFFFFFFFFFCULL, -1.7976931348623151e+308},
    {Lis,          0xFFEFFFFFFFFFFFFDULL, -1.7976931348623153e+308},
    {His,          0xFFEFFFFFFFFFFFFEULL, -1.7976931348623155e+308},
    {Hrs,          0xFFEFFFFFFFFFFFFFULL, -1.7976931348623157e+308},
    {ValidMaximum, 0x7FEFFFFFFFFFFFFFULL, 1.7976931348623157e+308},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(bits(c.value), c.pattern);
    // Equality must be exact: neighbouring codes differ by a single unit in the last place, and a
    // tolerant comparison could accept Lrs for Null.
    EXPECT_EQ(c.value, c.decimal);
  }

  // The long names are the same doubles.
  EXPECT_EQ(bits(VALID_MIN8), bits(ValidMinimum));
  EXPECT_EQ(bits(NULL8), bits(Null));
  EXPECT_EQ(bits(LOW_REPR_SAT8), bits(Lrs));
  EXPECT_EQ(bits(LOW_INSTR_SAT8), bits(Lis));
  EXPECT_EQ(bits(HIGH_INSTR_SAT8), bits(His));
  EXPECT_EQ(bits(HIGH_REPR_SAT8), bits(Hrs));
  // Hrs is the lowest finite double, which leaves only negative infinity below it.
  EXPECT_EQ(Hrs, -std::numeric_limits<double>::max());
  EXPECT_EQ(ValidMaximum, std::numeric_limits<double>::max());
}

TEST(SpecialPixel, FloatConstantsHaveTheirBitPatterns) {
  struct Case { float value; std::uint32_t pattern; float decimal; };
  Case const cases[] = {
    {VALID_MIN4,      0xFF7FFFFAU, -3.4028224522648084e+38f},
    {NULL4,           0xFF7FFFFBU, -3.4028226550889045e+38f},
    {LOW_REPR_SAT4,   0xFF7FFFFCU, -3.4028228579130005e+38f},
    {LOW_INSTR_SAT4,  0xFF7FFFFDU, -3.4028230607370965e+38f},
    {HIGH_INSTR_SAT4, 0xFF7FFFFEU, -3.4028232635611926e+38f},
    {HIGH_REPR_SAT4,  0xFF7FFFFFU, -3.4028234663852886e+38f},
    {VALID_MAX4,      0x7F7FFFFFU, 3.4028234663852886e+38f},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(bits(c.value), c.pattern);
    EXPECT_EQ(c.value, c.decimal);
  }
  EXPECT_EQ(HIGH_REPR_SAT4, -std::numeric_limits<float>::max());
}

TEST(SpecialPixel, IntegerCodes) {
  EXPECT_EQ(NULL2, -32768);
  EXPECT_EQ(LOW_REPR_SAT2, -32767);
  EXPECT_EQ(LOW_INSTR_SAT2, -32766);
  EXPECT_EQ(HIGH_INSTR_SAT2, -32765);
  EXPECT_EQ(HIGH_REPR_SAT2, -32764);
  // The valid range does not start right after the codes: -32763 to -32753 are neither a named
  // code nor valid.
  EXPECT_EQ(VALID_MIN2, -32752);
  EXPECT_EQ(VALID_MAX2, 32767);

  // One byte has no room for distinct codes: 0 serves as null and both low saturations, 255 as
  // both high ones, so the kind cannot be recovered from the value.
  EXPECT_EQ(NULL1, 0);
  EXPECT_EQ(LOW_REPR_SAT1, 0);
  EXPECT_EQ(LOW_INSTR_SAT1, 0);
  EXPECT_EQ(HIGH_INSTR_SAT1, 255);
  EXPECT_EQ(HIGH_REPR_SAT1, 255);
  EXPECT_EQ(VALID_MIN1, 1);
  EXPECT_EQ(VALID_MAX1, 254);
}

// The constants are usable in constant expressions, so other static objects
// can rely on them during their own initialisation.
static_assert(Null < ValidMinimum, "Null is special");
static_assert(Hrs < His && His < Lis && Lis < Lrs && Lrs < Null, "numeric order");
static_assert(NULL4 < VALID_MIN4, "NULL4 is below the valid 4-byte range");

TEST(SpecialPixel, NumericOrderIsTheReverseOfTheBitOrder) {
  EXPECT_TRUE(Hrs < His);
  EXPECT_TRUE(His < Lis);
  EXPECT_TRUE(Lis < Lrs);
  EXPECT_TRUE(Lrs < Null);
  EXPECT_TRUE(Null < ValidMinimum);
  // Order says nothing about the class of a special value.
  EXPECT_TRUE(Hrs < Null);
}

TEST(SpecialPixel, Recognition) {
  struct Case {
    double d;
    bool special, null, lrs, lis, his, hrs, low, high;
  };
  // Negative infinity is special yet belongs to no class, while positive infinity and NaN are not
  // special. These expectations agree with a single comparison, d < ValidMinimum, which is false
  // for NaN.
  Case const cases[] = {
    //  d              spc    null   lrs    lis    his    hrs    low    high
    {Null,             true,  true,  false, false, false, false, false, false},
    {Lrs,              true,  false, true,  false, false, false, true,  false},
    {Lis,              true,  false, false, true,  false, false, true,  false},
    {His,              true,  false, false, false, true,  false, false, true},
    {Hrs,              true,  false, false, false, false, true,  false, true},
    {-Inf,             true,  false, false, false, false, false, false, false},
    {ValidMinimum,     false, false, false, false, false, false, false, false},
    {ValidMaximum,     false, false, false, false, false, false, false, false},
    {0.0,              false, false, false, false, false, false, false, false},
    {-1.0e308,         false, false, false, false, false, false, false, false},
    {Inf,              false, false, false, false, false, false, false, false},
    {NaN,              false, false, false, false, false, false, false, false},
  };
  for (Case const &c : cases) {
    // Adds the row's value to a failure message, since the expectations below are shared by all
    // rows.
    SCOPED_TRACE(c.d);
    EXPECT_EQ(IsSpecial(c.d), c.special);
    // Validity is the exact complement of being special, so NaN and positive infinity count as
    // valid.
    EXPECT_EQ(IsValidPixel(c.d), !c.special);
    EXPECT_EQ(IsNullPixel(c.d), c.null);
    EXPECT_EQ(IsLrsPixel(c.d), c.lrs);
    EXPECT_EQ(IsLisPixel(c.d), c.lis);
    EXPECT_EQ(IsHisPixel(c.d), c.his);
    EXPECT_EQ(IsHrsPixel(c.d), c.hrs);
    EXPECT_EQ(IsLowPixel(c.d), c.low);
    EXPECT_EQ(IsHighPixel(c.d), c.high);
  }
}
