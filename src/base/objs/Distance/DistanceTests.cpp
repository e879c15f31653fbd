/*
 * Checks Distance with small worked numbers: unit conversion, the invalid state, rejected values,
 * arithmetic and comparisons. Unlike a Displacement, a Distance may not be negative, so several
 * cases show where a negative result throws and that the old value then survives. The last two
 * tests derive local classes that override SetDistance or GetDistance. They hold the inherited
 * operators and readers to those two virtual functions, which a direct access to the stored meters
 * would bypass.
 */
#include <gtest/gtest.h>

#include <string>

#include "Displacement.h"
#include "Distance.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"
#include "iException.h"

using namespace Orva;

namespace {
  // Any int, even a negative one, is a valid value of Units because its underlying type is fixed,
  // so the cast delivers the number unchanged to the unit checks.
  Distance::Units badUnit(int value) {
    return static_cast<Distance::Units>(value);
  }

  // These texts repeat the messages thrown by SetDistance and getUnitError and have to change
  // together with them.
  const std::string PixelSet = "Cannot SetDistance with pixels, must convert to another unit first";
  const std::string PixelGet = "Cannot GetDistance with pixels, ask for another unit";
}

TEST(Distance, UnitsAndConstruction) {
  Distance km(2.5, Distance::Kilometers);
  EXPECT_EQ(2500.0, km.GetMeters());
  EXPECT_EQ(2.5, km.GetKilometers());

  // The pixel unit is taken as meters by this constructor.
  EXPECT_EQ(5.0, Distance(5.0, Distance::Pixels).GetMeters());

  // A double as second argument means pixels per meter: 100 / 2 = 50 meters, and 50 * 2 = 100
  // pixels on the way back.
  Distance pixels(100.0, 2.0);
  EXPECT_EQ(50.0, pixels.GetMeters());
  EXPECT_EQ(100.0, pixels.GetPixels(2.0));
  pixels.SetPixels(30.0, 3.0);
  EXPECT_EQ(10.0, pixels.GetMeters());

  // Zero is a real length; only Null marks a distance as invalid.
  Distance zero(0.0, Distance::Meters);
  EXPECT_TRUE(zero.Valid());

  Distance copy(km);
  EXPECT_EQ(2500.0, copy.GetMeters());
  copy.SetKilometers(1.0);
  EXPECT_EQ(1000.0, copy.GetMeters());
  copy.SetMeters(7.0);
  // Exact comparison holds because 7 / 1000 is rounded once, to the same double as the literal
  // 0.007. Multiplying by 0.001 would round twice and need not match.
  EXPECT_EQ(0.007, copy.GetKilometers());
}

TEST(Distance, InvalidDistances) {
  EXPECT_FALSE(Distance().Valid());
  // SetDistance tests for special values before it looks at the unit or the sign, so these give an
  // invalid distance and are neither scaled nor rejected as negative.
  for (double special : {Null, Lrs, Lis, His, Hrs}) {
    EXPECT_FALSE(Distance(special, Distance::Meters).Valid());
    EXPECT_FALSE(Distance(special, Distance::Kilometers).Valid());
  }
  Distance invalid;
  EXPECT_EQ(Null, invalid.GetKilometers());
  // GetDistance returns Null before checking the unit, so pixels and unknown units throw only for
  // a valid distance.
  EXPECT_EQ(Null, invalid.GetDistance(Distance::Pixels));
  EXPECT_EQ(Null, invalid.GetDistance(badUnit(9)));
  EXPECT_EQ(Null, invalid.GetPixels(2.0));

  Distance valid(3.0, Distance::Meters);
  valid.SetMeters(Lrs);
  EXPECT_FALSE(valid.Valid());
}

TEST(Distance, Errors) {
  // The sign is checked after conversion, which is why -1 kilometer is reported as -1000.0 meters.
  OrvaTest::expectError(
      [] { Distance(-1.0, Distance::Kilometers); }, iException::ProgrammerError,
      "Negative distances are not supported, the value [-1000.0 meters] cannot be "
      "stored in the Distance class");

  Distance d(5.0, Distance::Meters);
  OrvaTest::expectError([&] { d.SetDistance(5.0, Distance::Pixels); }, iException::ProgrammerError,
                        PixelSet);
  OrvaTest::expectError([&] { d.GetDistance(Distance::Pixels); }, iException::ProgrammerError,
                        PixelGet);
  // The value must be an ordinary number, as a special one would return before the unit is
  // examined. Unit 3 matches no case in SetDistance, so its local meters stays Null and that
  // raises the error.
  OrvaTest::expectError([&] { d.SetDistance(5.0, badUnit(3)); }, iException::ProgrammerError,
                        "Distance does not understand the enumerated value [3] as a unit");
  OrvaTest::expectError([&] { d.GetDistance(badUnit(-4)); }, iException::ProgrammerError,
                        "Distance does not understand the enumerated value [-4] as a unit");
  OrvaTest::expectError([&] { d.SetMeters(-0.5); }, iException::ProgrammerError,
                        "Negative distances are not supported, the value [-0.5 meters] cannot be "
                        "stored in the Distance class");
  // Every failure leaves the old value.
  EXPECT_EQ(5.0, d.GetMeters());
}

TEST(Distance, Arithmetic) {
  Distance three(3.0, Distance::Meters), five(5.0, Distance::Meters), invalid;

  EXPECT_EQ(8.0, (three + five).GetMeters());
  EXPECT_FALSE((three + invalid).Valid());

  // Subtraction yields a Displacement, since 3 - 5 = -2 could not be held by a Distance.
  Displacement diff = three - five;
  EXPECT_EQ(-2.0, diff.GetMeters());
  EXPECT_FALSE((invalid - five).Valid());

  EXPECT_EQ(15.0, (three * 5.0).GetMeters());
  EXPECT_EQ(15.0, (5.0 * three).GetMeters());
  EXPECT_EQ(1.5, (three / 2.0).GetMeters());
  EXPECT_EQ(0.6, three / five);
  EXPECT_EQ(Null, three / invalid);
  EXPECT_EQ(Null, invalid / three);

  EXPECT_FALSE((three * Null).Valid());
  EXPECT_FALSE((three / His).Valid());
  EXPECT_FALSE((invalid * 2.0).Valid());
  EXPECT_FALSE((invalid / 2.0).Valid());
  // A zero divisor has no length to give.
  EXPECT_FALSE((three / 0.0).Valid());

  // The factor -1 is not a special value, so the product -3 is computed and then refused when the
  // result is constructed.
  OrvaTest::expectError([&] { (void)(three * -1.0); }, iException::ProgrammerError,
                        "Negative distances are not supported, the value [-3.0 meters] cannot be "
                        "stored in the Distance class");
}

TEST(Distance, CompoundAssignment) {
  // The chain runs 3 + 2 = 5, - 1 = 4, * 2.5 = 10, / 4 = 2.5, each step working on the previous
  // result.
  Distance d(3.0, Distance::Meters);
  d += Distance(2.0, Distance::Meters);
  EXPECT_EQ(5.0, d.GetMeters());
  d -= Distance(1.0, Distance::Meters);
  EXPECT_EQ(4.0, d.GetMeters());
  d *= 2.5;
  EXPECT_EQ(10.0, d.GetMeters());
  d /= 4.0;
  EXPECT_EQ(2.5, d.GetMeters());

  Distance small(3.0, Distance::Meters);
  // In contrast to the binary minus, -= has to store 3 - 5 in the Distance itself. SetDistance
  // throws before assigning, so the 3 meters remain.
  OrvaTest::expectError([&] { small -= Distance(5.0, Distance::Meters); },
                        iException::ProgrammerError,
                        "Negative distances are not supported, the value [-2.0 meters] cannot be "
                        "stored in the Distance class");
  EXPECT_EQ(3.0, small.GetMeters());

  Distance a(3.0, Distance::Meters);
  a += Distance();
  EXPECT_FALSE(a.Valid());
  // Invalidity sticks: adding a valid length does not bring the distance back, only storing a new
  // value does.
  a += Distance(1.0, Distance::Meters);
  EXPECT_FALSE(a.Valid());
  Distance b(3.0, Distance::Meters);
  b *= Null;
  EXPECT_FALSE(b.Valid());
  Distance c(3.0, Distance::Meters);
  c /= Lrs;
  EXPECT_FALSE(c.Valid());
  Distance e(3.0, Distance::Meters);
  e -= Distance();
  EXPECT_FALSE(e.Valid());
  Distance f(3.0, Distance::Meters);
  f /= 0.0;
  EXPECT_FALSE(f.Valid());
}

TEST(Distance, Comparisons) {
  // The operands differ in unit, and the comparison uses meters: 1 against 2000.
  Distance a(1.0, Distance::Meters), b(2.0, Distance::Kilometers), invalid;
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(a > b);
  EXPECT_TRUE(b > a);
  EXPECT_FALSE(a < a);

  std::string lessMsg = "Distance has not been initialized, you must initialize it first "
                        "before comparing with another distance using [<]";
  std::string greaterMsg = "Distance has not been initialized, you must initialize it first "
                           "before comparing with another distance using [>]";
  // An invalid operand on either side throws, and the message names the operator that was used.
  OrvaTest::expectError([&] { (void)(invalid < a); }, iException::ProgrammerError, lessMsg);
  OrvaTest::expectError([&] { (void)(a < invalid); }, iException::ProgrammerError, lessMsg);
  OrvaTest::expectError([&] { (void)(invalid > a); }, iException::ProgrammerError, greaterMsg);
}

TEST(Distance, AssignmentGoesThroughTheVirtualSetter) {
  // A length type that refuses anything over 10 meters, to show that the
  // operators store through the virtual operations.
  class ShortDistance : public Distance {
    public:
      using Distance::Distance;
      void SetDistance(double const &distance, Units unit) override {
        if (distance != Null && distance > 10.0) {
          Distance::SetDistance(10.0, Meters);
          return;
        }
        // The qualified call is essential: a plain SetDistance would dispatch back to this
        // override and recurse without end.
        Distance::SetDistance(distance, unit);
      }
  };
  ShortDistance d;
  // Assigning through a Distance reference selects the operator= of Distance, which stores through
  // the virtual setter, so 25 is capped at 10.
  Distance &base = d;
  base = Distance(25.0, Distance::Meters);
  EXPECT_EQ(10.0, d.GetMeters());
  d.SetMeters(4.0);
  EXPECT_EQ(4.0, d.GetMeters());
  // 4 * 5 = 20 is first built as a plain Distance, without the cap; assigning it back to d goes
  // through the override and leaves 10.
  d *= 5.0;
  EXPECT_EQ(10.0, d.GetMeters());

  Distance self(6.0, Distance::Meters);
  Distance &ref = self;
  // Self-assignment is recognized by address and returns without storing anything.
  self = ref;
  EXPECT_EQ(6.0, self.GetMeters());
}

TEST(Distance, ReadersGoThroughTheVirtualGetter) {
  // A length type read back in feet: every reader follows the override.
  class Feet : public Distance {
    public:
      using Distance::Distance;
      double GetDistance(Units unit) const override {
        double value = Distance::GetDistance(unit);
        // Null has to pass through undivided, otherwise it would no longer equal Null and Valid
        // would report an unset length as valid.
        return value == Null ? Null : value / 0.3048;
      }
  };
  // The constructor stores 3.048 meters and only reading converts: 3.048 / 0.3048 = 10, and
  // 0.003048 / 0.3048 = 0.01 for kilometers. The extra division can round, so these checks allow a
  // few units in the last place.
  Feet d(3.048, Distance::Meters);
  Distance const &base = d;
  EXPECT_DOUBLE_EQ(10.0, base.GetMeters());
  EXPECT_DOUBLE_EQ(0.01, base.GetKilometers());
  EXPECT_TRUE(base.Valid());
  EXPECT_FALSE(Feet().Valid());
}
