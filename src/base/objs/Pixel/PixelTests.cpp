/*
 * Runs tables of inputs through the Pixel conversions and compares the results with expected
 * codes, floats, doubles or text. Most floating results are compared through the bits overloads,
 * so a special value must come back with its exact bit pattern. The tables concentrate on the
 * edges: halves, the ends of the valid ranges, the infinities and not-a-number. The tests that
 * chain two conversions show what a storage form keeps and what it loses.
 */
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Pixel.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {
  double const NaN = std::numeric_limits<double>::quiet_NaN();
  double const Inf = std::numeric_limits<double>::infinity();

  // Exposes the representation so that EXPECT_EQ is exact: with == 0.0 and -0.0 would pass as
  // equal. memcpy reads the bytes without breaking the aliasing rules.
  std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof(b));
    return b;
  }

  // The argument's type picks the overload, so both sides of a comparison must have the same type:
  // 1.5f and 1.5 have different patterns.
  std::uint64_t bits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof(b));
    return b;
  }

  double const specials[] = {Null, Lrs, Lis, His, Hrs};
}

TEST(Pixel, To8Bit) {
  struct Case { double d; int code; };
  // -Inf is below ValidMinimum but equals no special value, so it takes the last return of that
  // branch. 1.49 + 0.5 = 1.99 truncates to 1, while 1.5 + 0.5 = 2.0 gives 2. 254.5 is not above
  // the 254.5 limit, so it is rounded to 255 and caught by the n > 254 test; 254.51 returns at the
  // limit itself.
  Case const cases[] = {
    {Null, 0}, {Lrs, 0}, {Lis, 0}, {His, 255}, {Hrs, 255}, {-Inf, 0},
    {ValidMinimum, 0}, {-7.0, 0}, {0.0, 0}, {0.49, 0},
    {0.5, 1}, {1.0, 1}, {1.49, 1}, {1.5, 2}, {127.5, 128},
    {254.0, 254}, {254.49, 254}, {254.5, 255}, {254.51, 255}, {255.0, 255},
    {1.0e10, 255}, {ValidMaximum, 255}, {Inf, 255},
  };
  for (Case const &c : cases) {
    // Names the input in a failure message, since all rows share one expectation line.
    SCOPED_TRACE(c.d);
    EXPECT_EQ(static_cast<int>(Pixel::To8Bit(c.d)), c.code);
  }
}

TEST(Pixel, To16Bit) {
  struct Case { double d; int code; };
  // -32752.5 is not below the lower limit, so it is rounded to -32753, which is under VALID_MIN2
  // and gives the Lrs code; -32752.4 becomes -32752.9 and truncates to -32752. At the top, 32767.5
  // becomes 32768, over VALID_MAX2, hence -32764.
  Case const cases[] = {
    {Null, -32768}, {Lrs, -32767}, {Lis, -32766}, {His, -32765}, {Hrs, -32764},
    {-Inf, -32767}, {ValidMinimum, -32767}, {-1.0e10, -32767},
    {-32753.0, -32767}, {-32752.5, -32767}, {-32752.4, -32752}, {-32752.0, -32752},
    {-1.5, -2}, {-0.5, -1}, {-0.4, 0}, {0.0, 0}, {0.4, 0}, {0.5, 1}, {1.5, 2},
    {32767.0, 32767}, {32767.4, 32767}, {32767.5, -32764}, {32768.0, -32764},
    {1.0e10, -32764}, {ValidMaximum, -32764}, {Inf, -32764},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.d);
    EXPECT_EQ(static_cast<int>(Pixel::To16Bit(c.d)), c.code);
  }
}

// A value that is not a number is not special, and an integer cannot hold
// it: both integer conversions give the Null code without an undefined
// float-to-integer conversion.
TEST(Pixel, NotANumberBecomesNullInIntegerForms) {
  // d < ValidMinimum is false for a NaN of either sign, so the special values are skipped and the
  // isnan test decides.
  double const nans[] = {NaN, -NaN, std::numeric_limits<double>::signaling_NaN()};
  for (double d : nans) {
    EXPECT_EQ(Pixel::To8Bit(d), NULL1);
    EXPECT_EQ(Pixel::To16Bit(d), NULL2);
    EXPECT_EQ(bits(Pixel::ToDouble(Pixel::To8Bit(d))), bits(Null));
    EXPECT_EQ(bits(Pixel::ToDouble(Pixel::To16Bit(d))), bits(Null));

    // The floating conversions pass it through.
    EXPECT_TRUE(std::isnan(Pixel::To32Bit(d)));
    EXPECT_TRUE(std::isnan(Pixel::ToFloat(d)));
    EXPECT_TRUE(std::isnan(Pixel::ToDouble(static_cast<float>(d))));
  }
}

TEST(Pixel, ToFloatOfDouble) {
  struct Case { double d; float f; };
  // The infinities never reach the cast: -Inf is below ValidMinimum and Inf is above DBL_MAX, so
  // each gives a reserved value and not an infinite float. 3.4028234663852886e+38 is FLT_MAX
  // written as a double.
  Case const cases[] = {
    {Null, NULL4}, {Lrs, LOW_REPR_SAT4}, {Lis, LOW_INSTR_SAT4},
    {His, HIGH_INSTR_SAT4}, {Hrs, HIGH_REPR_SAT4},
    {-Inf, LOW_REPR_SAT4}, {Inf, HIGH_REPR_SAT4},
    {0.0, 0.0f}, {1.5, 1.5f}, {-2.25, -2.25f}, {0.1, 0.1f},
    {3.4028234663852886e+38, FLT_MAX},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.d);
    EXPECT_EQ(bits(Pixel::ToFloat(c.d)), bits(c.f));
    EXPECT_EQ(bits(Pixel::To32Bit(c.d)), bits(c.f));
  }
}

// A finite double beyond the float range becomes an infinite float, which
// reads back as Hrs or Lrs.
TEST(Pixel, DoubleBeyondFloatRangeSaturates) {
  EXPECT_TRUE(std::isinf(Pixel::ToFloat(1.0e300)));
  EXPECT_GT(Pixel::ToFloat(1.0e300), 0.0f);
  EXPECT_TRUE(std::isinf(Pixel::ToFloat(-1.0e300)));
  EXPECT_LT(Pixel::ToFloat(-1.0e300), 0.0f);
  EXPECT_EQ(bits(Pixel::ToDouble(Pixel::ToFloat(1.0e300))), bits(Hrs));
  EXPECT_EQ(bits(Pixel::ToDouble(Pixel::ToFloat(-1.0e300))), bits(Lrs));
  EXPECT_EQ(bits(Pixel::ToDouble(Pixel::ToFloat(ValidMaximum))), bits(Hrs));
  EXPECT_EQ(bits(Pixel::ToDouble(Pixel::ToFloat(ValidMinimum))), bits(Lrs));
}

TEST(Pixel, ToDoubleOfByte) {
  // The cast picks the overload; a plain int converts equally well to unsigned char, short and
  // float, and the call would be ambiguous.
  EXPECT_EQ(bits(Pixel::ToDouble(static_cast<unsigned char>(0))), bits(Null));
  EXPECT_EQ(bits(Pixel::ToDouble(static_cast<unsigned char>(255))), bits(Hrs));
  for (int b = 1; b <= 254; b++) {
    EXPECT_EQ(Pixel::ToDouble(static_cast<unsigned char>(b)), static_cast<double>(b));
    EXPECT_EQ(Pixel::ToFloat(static_cast<unsigned char>(b)), static_cast<float>(b));
  }
  EXPECT_EQ(bits(Pixel::ToFloat(static_cast<unsigned char>(0))), bits(NULL4));
  EXPECT_EQ(bits(Pixel::ToFloat(static_cast<unsigned char>(255))), bits(HIGH_REPR_SAT4));
  EXPECT_EQ(bits(Pixel::ToDouble(Pixel::ToFloat(static_cast<unsigned char>(255)))), bits(Hrs));
}

TEST(Pixel, ToDoubleAndToFloatOfShort) {
  struct Case { int code; double d; float f; };
  // -32752 is the lowest code read as a number; anything lower enters the special branch.
  Case const cases[] = {
    {-32768, Null, NULL4}, {-32767, Lrs, LOW_REPR_SAT4}, {-32766, Lis, LOW_INSTR_SAT4},
    {-32765, His, HIGH_INSTR_SAT4}, {-32764, Hrs, HIGH_REPR_SAT4},
    {-32752, -32752.0, -32752.0f}, {-1, -1.0, -1.0f}, {0, 0.0, 0.0f},
    {32767, 32767.0, 32767.0f},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.code);
    short s = static_cast<short>(c.code);
    EXPECT_EQ(bits(Pixel::ToDouble(s)), bits(c.d));
    EXPECT_EQ(bits(Pixel::ToFloat(s)), bits(c.f));
  }

  // The reserved codes read as Lrs.
  for (int code = -32763; code <= -32753; code++) {
    SCOPED_TRACE(code);
    short s = static_cast<short>(code);
    EXPECT_EQ(bits(Pixel::ToDouble(s)), bits(Lrs));
    EXPECT_EQ(bits(Pixel::ToFloat(s)), bits(LOW_REPR_SAT4));
  }
}

TEST(Pixel, ToDoubleOfFloat) {
  float const finf = std::numeric_limits<float>::infinity();
  struct Case { float f; double d; };
  // 0.1f widens exactly, so the result is 0.10000000149011612 and not the double 0.1. VALID_MIN4
  // is not below itself and therefore converts as a number.
  Case const cases[] = {
    {NULL4, Null}, {LOW_REPR_SAT4, Lrs}, {LOW_INSTR_SAT4, Lis},
    {HIGH_INSTR_SAT4, His}, {HIGH_REPR_SAT4, Hrs},
    {-finf, Lrs}, {finf, Hrs},
    {VALID_MIN4, -3.4028224522648084e+38}, {VALID_MAX4, 3.4028234663852886e+38},
    {0.0f, 0.0}, {0.1f, 0.10000000149011612}, {-2.5f, -2.5},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.f);
    EXPECT_EQ(bits(Pixel::ToDouble(c.f)), bits(c.d));
  }
}

TEST(Pixel, SpecialValuesSurviveRoundTrips) {
  for (double x : specials) {
    SCOPED_TRACE(Pixel::ToString(x));
    EXPECT_EQ(bits(Pixel::ToDouble(Pixel::ToFloat(x))), bits(x));
    EXPECT_EQ(bits(Pixel::ToDouble(Pixel::To16Bit(x))), bits(x));
  }
  // The 1-byte form cannot tell the low values, nor the high ones, apart.
  EXPECT_EQ(bits(Pixel::ToDouble(Pixel::To8Bit(Null))), bits(Null));
  // Null, Lrs and Lis are all stored as 0, which reads as Null, so low saturation turns into
  // missing data; His and Hrs are both stored as 255, which reads as Hrs.
  EXPECT_EQ(bits(Pixel::ToDouble(Pixel::To8Bit(Lrs))), bits(Null));
  EXPECT_EQ(bits(Pixel::ToDouble(Pixel::To8Bit(Lis))), bits(Null));
  EXPECT_EQ(bits(Pixel::ToDouble(Pixel::To8Bit(His))), bits(Hrs));
  EXPECT_EQ(bits(Pixel::ToDouble(Pixel::To8Bit(Hrs))), bits(Hrs));
}

TEST(Pixel, ToString) {
  struct Case { double d; std::string text; };
  // 123456.7 rounds to the six digits 123457, while 1.0e6 would need seven and switches to
  // exponent form. Inf and NaN are not below ValidMinimum, so snprintf spells them; -Inf is below
  // it and becomes "Invalid".
  Case const cases[] = {
    {Null, "Null"}, {Lrs, "Lrs"}, {Lis, "Lis"}, {His, "His"}, {Hrs, "Hrs"},
    {-Inf, "Invalid"},
    {ValidMinimum, "-1.79769e+308"}, {ValidMaximum, "1.79769e+308"},
    {3.14159, "3.14159"}, {0.0001, "0.0001"}, {1.5e-05, "1.5e-05"},
    {123456.7, "123457"}, {1.0e6, "1e+06"}, {12345678.0, "1.23457e+07"},
    {100.0, "100"}, {0.5, "0.5"}, {0.0, "0"}, {-2.5, "-2.5"},
    {Inf, "inf"}, {NaN, "nan"},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(Pixel::ToString(c.d), c.text);
  }
}
