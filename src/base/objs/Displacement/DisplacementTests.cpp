/*
 * Checks Displacement with small worked numbers: unit conversion, the invalid state, errors,
 * signed arithmetic and ordering. Nearly every expectation compares doubles exactly, so the inputs
 * are chosen to give results that are reproduced to the bit. Failing calls go through
 * OrvaTest::expectError with the expected error type and message. The last test runs the accessors
 * defined in the header side by side with SetDisplacement and GetDisplacement, because the two
 * paths must not drift apart.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "Displacement.h"
#include "Distance.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"
#include "iException.h"

using namespace Orva;

namespace {
  // Units has int as its fixed underlying type, so casting a number that names no unit is well
  // defined and the value reaches the unit check intact.
  Displacement::Units badUnit(int value) {
    return static_cast<Displacement::Units>(value);
  }
}

TEST(Displacement, UnitsAndConstruction) {
  Displacement d(-2.0, Displacement::Kilometers);
  EXPECT_EQ(-2000.0, d.GetMeters());
  EXPECT_EQ(-2.0, d.GetKilometers());

  // This constructor takes the pixel unit as meters, whereas SetDisplacement refuses it (see the
  // Errors test).
  EXPECT_EQ(5.0, Displacement(5.0, Displacement::Pixels).GetMeters());
  // A double as second argument selects the pixels-per-meter constructor: -100 / 4 = -25 meters,
  // and -25 * 4 gives the pixels back.
  Displacement pixels(-100.0, 4.0);
  EXPECT_EQ(-25.0, pixels.GetMeters());
  EXPECT_EQ(-100.0, pixels.GetPixels(4.0));
  pixels.SetPixels(9.0, 3.0);
  EXPECT_EQ(3.0, pixels.GetMeters());

  EXPECT_EQ(3.0, Displacement(Distance(3.0, Distance::Meters)).GetMeters());
  // Invalidity survives the conversion from Distance; the Null must not turn into an ordinary
  // length.
  EXPECT_FALSE(Displacement(Distance()).Valid());

  d.SetMeters(-7.5);
  EXPECT_EQ(-7.5, d.GetMeters());
  d.SetKilometers(0.25);
  EXPECT_EQ(250.0, d.GetMeters());
}

TEST(Displacement, InvalidDisplacements) {
  EXPECT_FALSE(Displacement().Valid());
  // All five special pixel values have to end up as the one invalid state, since Valid compares
  // with Null alone.
  for (double special : {Null, Lrs, Lis, His, Hrs}) {
    EXPECT_FALSE(Displacement(special, Displacement::Kilometers).Valid());
  }
  Displacement invalid;
  // An invalid displacement answers Null before the unit matters, so even units that throw for a
  // valid one are accepted here.
  EXPECT_EQ(Null, invalid.GetDisplacement(Displacement::Pixels));
  EXPECT_EQ(Null, invalid.GetDisplacement(badUnit(8)));
  EXPECT_EQ(Null, invalid.GetKilometers());
}

TEST(Displacement, Errors) {
  Displacement d(1.0, Displacement::Meters);
  OrvaTest::expectError([&] { d.SetDisplacement(5.0, Displacement::Pixels); },
                        iException::ProgrammerError,
                        "Cannot SetDisplacement with pixels, must convert to another unit first");
  OrvaTest::expectError([&] { d.GetDisplacement(Displacement::Pixels); },
                        iException::ProgrammerError,
                        "Cannot GetDisplacement with pixels, ask for another unit");
  OrvaTest::expectError([&] { d.SetDisplacement(5.0, badUnit(3)); }, iException::ProgrammerError,
                        "Displacement does not understand the enumerated value [3] as a unit");
  OrvaTest::expectError([&] { d.GetDisplacement(badUnit(12)); }, iException::ProgrammerError,
                        "Displacement does not understand the enumerated value [12] as a unit");
  // None of the four failed calls above may have changed the stored value.
  EXPECT_EQ(1.0, d.GetMeters());
}

TEST(Displacement, Length) {
  EXPECT_EQ(4.0, Displacement(-4.0, Displacement::Meters).GetLength());
  EXPECT_EQ(4.0, Displacement(4.0, Displacement::Meters).GetLength());
  // An invalid displacement has the magnitude of Null, so two invalid ones have equal lengths.
  EXPECT_EQ(std::fabs(Null), Displacement().GetLength());
  EXPECT_EQ(Displacement().GetLength(), Displacement(Null, Displacement::Meters).GetLength());
}

TEST(Displacement, Arithmetic) {
  Displacement two(2.0, Displacement::Meters), five(5.0, Displacement::Meters), invalid;
  // 2 - 5 stays a valid -3; the sign is what separates this type from Distance, which rejects
  // negative lengths.
  EXPECT_EQ(-3.0, (two - five).GetMeters());
  EXPECT_EQ(7.0, (two + five).GetMeters());
  EXPECT_FALSE((two - invalid).Valid());
  EXPECT_FALSE((invalid + two).Valid());

  Distance three(3.0, Distance::Meters);
  EXPECT_EQ(-1.0, (two - three).GetMeters());
  EXPECT_FALSE((two - Distance()).Valid());

  EXPECT_EQ(-6.0, (two * -3.0).GetMeters());
  EXPECT_EQ(-6.0, (-3.0 * two).GetMeters());
  EXPECT_EQ(-0.5, (two / -4.0).GetMeters());
  // Dividing two displacements gives a plain ratio, 2 / 5 = 0.4, so an invalid operand shows up as
  // the number Null instead of an invalid object.
  EXPECT_EQ(0.4, two / five);
  EXPECT_EQ(Null, two / invalid);
  EXPECT_EQ(Null, invalid / two);

  EXPECT_FALSE((two / Null).Valid());
  EXPECT_FALSE((two * His).Valid());
  EXPECT_FALSE((invalid * 2.0).Valid());

  // One object runs through the whole chain: 2 - 5 = -3, + 2 = -1, - 3 = -4, * -2 = 8, / 16 = 0.5.
  // A wrong step therefore also fails the ones after it.
  Displacement d(2.0, Displacement::Meters);
  d -= five;
  EXPECT_EQ(-3.0, d.GetMeters());
  d += two;
  EXPECT_EQ(-1.0, d.GetMeters());
  d -= three;
  EXPECT_EQ(-4.0, d.GetMeters());
  d *= -2.0;
  EXPECT_EQ(8.0, d.GetMeters());
  d /= 16.0;
  EXPECT_EQ(0.5, d.GetMeters());
  d *= Lis;
  EXPECT_FALSE(d.Valid());

  // Each remaining operator gets a fresh valid object, because one that is already invalid would
  // stay invalid and prove nothing.
  Displacement e(1.0, Displacement::Meters);
  e += invalid;
  EXPECT_FALSE(e.Valid());
  Displacement f(1.0, Displacement::Meters);
  f -= Distance();
  EXPECT_FALSE(f.Valid());
  Displacement g(1.0, Displacement::Meters);
  g /= Hrs;
  EXPECT_FALSE(g.Valid());
}

TEST(Displacement, Comparisons) {
  Displacement minusOne(-1.0, Displacement::Meters), zero(0.0, Displacement::Meters), invalid;
  // Ordering follows the sign, not the magnitude: -1 is below 0 although its GetLength is larger.
  EXPECT_TRUE(minusOne < zero);
  EXPECT_FALSE(minusOne > zero);
  EXPECT_TRUE(zero > minusOne);

  OrvaTest::expectError(
      [&] { (void)(invalid < zero); }, iException::ProgrammerError,
      "Displacement has not been initialized, you must initialize it first before "
      "comparing with another displacement using [<]");
  OrvaTest::expectError(
      [&] { (void)(zero > invalid); }, iException::ProgrammerError,
      "Displacement has not been initialized, you must initialize it first before "
      "comparing with another displacement using [>]");
}

TEST(Displacement, MeterAndKilometerAccessorsAgreeWithTheGeneralOnes) {
  // The accessors defined in the header against SetDisplacement and
  // GetDisplacement: the same stored bits, or the same error.
  auto outcome = [](std::function<double()> const &f) {
    // The result is reduced to text, either the bits of the double or the error message. Comparing
    // doubles directly would fail for two equal NaNs and would let 0.0 pass for -0.0.
    try {
      double v = f();
      uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      return std::to_string(bits);
    }
    catch (iException &e) {
      // The message is copied into a string before Clear is called, so clearing cannot affect what
      // is returned.
      std::string text = e.what();
      iException::Clear();
      return text;
    }
  };
  // The list covers both branches of the header setters. ValidMinimum itself takes the direct
  // store, while NaN and negative infinity fail the >= test and go to SetDisplacement. DBL_MAX
  // overflows to infinity when scaled from kilometers.
  double const values[] = {0.0, -0.0, 1.5, -2.25e3, 1.0e300, -1.0e300, DBL_MIN, DBL_MAX,
                           ValidMinimum, Null, Lrs, Lis, His, Hrs,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double v : values) {
    SCOPED_TRACE(v);
    // Both objects start from the same 7 meters, so they can still be compared if a setter throws
    // without storing.
    Displacement fast(7.0, Displacement::Meters), general(7.0, Displacement::Meters);
    EXPECT_EQ(outcome([&] { fast.SetKilometers(v); return fast.GetMeters(); }),
              outcome([&] { general.SetDisplacement(v, Displacement::Kilometers);
                            return general.GetDisplacement(Displacement::Meters); }));
    EXPECT_EQ(outcome([&] { fast.SetMeters(v); return fast.GetMeters(); }),
              outcome([&] { general.SetDisplacement(v, Displacement::Meters);
                            return general.GetDisplacement(Displacement::Meters); }));
    // Reads back what the meter setters just stored; for -2.25e3 both sides give -2.25 kilometers.
    EXPECT_EQ(outcome([&] { return fast.GetKilometers(); }),
              outcome([&] { return general.GetDisplacement(Displacement::Kilometers); }));
    EXPECT_EQ(fast.Valid(), general.GetDisplacement(Displacement::Meters) != Null);
    EXPECT_EQ(outcome([&] { return fast.GetLength(); }),
              outcome([&] { return std::fabs(general.GetDisplacement(Displacement::Meters)); }));
  }
}
