/*
 * Checks the angle class from construction through unit conversion, setting, arithmetic and
 * ordering. Expected values are compared exactly where a number is stored or copied unchanged, and
 * with a tolerance where a conversion factor or a sum can round. Failure cases run inside lambdas
 * handed to a support helper together with the expected error type and text. The tests share only
 * a constant and a cast helper, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Angle.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"
#include "iException.h"

using namespace Orva;

namespace {
  const double HalfPi = 1.5707963267948966;

  // The enumeration has int as its fixed underlying type, so casting an int such as 7 or -1 that
  // names no enumerator is well defined and reaches the unit checks unchanged.
  Angle::Units badUnit(int value) {
    return static_cast<Angle::Units>(value);
  }
}

TEST(Angle, ConstructionInBothUnits) {
  Angle a(90.0, Angle::Degrees);
  EXPECT_DOUBLE_EQ(HalfPi, a.GetAngle(Angle::Radians));
  EXPECT_DOUBLE_EQ(90.0, a.GetAngle(Angle::Degrees));
  EXPECT_TRUE(a.Valid());

  Angle b(-2.5, Angle::Radians);
  EXPECT_EQ(-2.5, b.GetAngle(Angle::Radians));
  // -2.5 * 57.29577951308232 is about -143.2394487827058; the product may round, hence the
  // tolerance.
  EXPECT_NEAR(-143.23944878270580, b.GetAngle(Angle::Degrees), 1e-12);

  Angle copy(b);
  EXPECT_EQ(-2.5, copy.GetAngle(Angle::Radians));
  Angle assigned;
  assigned = a;
  EXPECT_EQ(a.GetAngle(Angle::Radians), assigned.GetAngle(Angle::Radians));
}

TEST(Angle, InvalidAngles) {
  EXPECT_FALSE(Angle().Valid());
  EXPECT_EQ(Null, Angle().GetAngle(Angle::Degrees));

  // Null given in radians is stored as it is (invalid); in degrees it is only a number.
  EXPECT_FALSE(Angle(Null, Angle::Radians).Valid());
  Angle scaledNull(Null, Angle::Degrees);
  EXPECT_TRUE(scaledNull.Valid());
  // Exact equality holds because the constructor forms the same product with the same factor.
  EXPECT_EQ(Null * 0.017453292519943295, scaledNull.GetAngle(Angle::Radians));

  // Other special pixel values given to the constructor are stored too.
  EXPECT_TRUE(Angle(Lrs, Angle::Radians).Valid());

  // The braces matter: with Angle() in their place the line would declare a function instead of a
  // variable.
  Angle copyOfInvalid(Angle{});
  EXPECT_FALSE(copyOfInvalid.Valid());
}

TEST(Angle, UnitErrors) {
  std::string msg7 = "Angle can not interpret the enumerated value [7] as a unit";
  OrvaTest::expectError([] { Angle(1.0, badUnit(7)); }, iException::ProgrammerError, msg7);
  // The angle must be valid here, since GetAngle returns Null for an invalid one before it looks
  // at the unit.
  OrvaTest::expectError([] { Angle(1.0, Angle::Radians).GetAngle(badUnit(7)); },
                        iException::ProgrammerError, msg7);
  OrvaTest::expectError([] { Angle a(1.0, Angle::Radians); a.SetAngle(2.0, badUnit(7)); },
                        iException::ProgrammerError, msg7);
  OrvaTest::expectError([] { Angle().UnitWrapValue(badUnit(-1)); }, iException::ProgrammerError,
                        "Angle can not interpret the enumerated value [-1] as a unit");

  // An invalid angle answers any unit with Null; Null is stored whatever the unit.
  EXPECT_EQ(Null, Angle().GetAngle(badUnit(7)));
  Angle a(1.0, Angle::Radians);
  a.SetAngle(Null, badUnit(7));
  EXPECT_FALSE(a.Valid());
}

TEST(Angle, SetAngle) {
  Angle a(1.0, Angle::Radians);
  a.SetAngle(180.0, Angle::Degrees);
  EXPECT_DOUBLE_EQ(M_PI, a.GetAngle(Angle::Radians));
  // This 0.25 is the value that each rejected call below must leave in place.
  a.SetAngle(0.25, Angle::Radians);
  EXPECT_EQ(0.25, a.GetAngle(Angle::Radians));

  for (double special : {Lrs, Lis, His, Hrs}) {
    OrvaTest::expectError([&a, special] { a.SetAngle(special, Angle::Degrees); },
                          iException::ProgrammerError, "Angle cannot be a non-Null special pixel");
    EXPECT_EQ(0.25, a.GetAngle(Angle::Radians));
  }

  // A failed unit leaves the old value.
  OrvaTest::expectError([&a] { a.SetAngle(3.0, badUnit(2)); }, iException::ProgrammerError,
                        "Angle can not interpret the enumerated value [2] as a unit");
  EXPECT_EQ(0.25, a.GetAngle(Angle::Radians));
}

TEST(Angle, UnitWrapValue) {
  EXPECT_EQ(360.0, Angle().UnitWrapValue(Angle::Degrees));
  EXPECT_EQ(6.283185307179586, Angle().UnitWrapValue(Angle::Radians));
}

TEST(Angle, Arithmetic) {
  Angle a(30.0, Angle::Degrees), b(60.0, Angle::Degrees), invalid;
  EXPECT_DOUBLE_EQ(HalfPi, (a + b).GetAngle(Angle::Radians));
  EXPECT_DOUBLE_EQ(-30.0, (a - b).GetAngle(Angle::Degrees));
  EXPECT_DOUBLE_EQ(90.0, (a * 3.0).GetAngle(Angle::Degrees));
  EXPECT_DOUBLE_EQ(90.0, (3.0 * a).GetAngle(Angle::Degrees));
  EXPECT_DOUBLE_EQ(15.0, (a / 2.0).GetAngle(Angle::Degrees));
  // An Angle divisor selects the overload that returns a plain double: 30 / 60 degrees gives 0.5,
  // with no unit.
  EXPECT_DOUBLE_EQ(0.5, a / b);

  EXPECT_FALSE((a + invalid).Valid());
  EXPECT_FALSE((invalid - a).Valid());
  EXPECT_FALSE((invalid * 2.0).Valid());
  EXPECT_FALSE((2.0 * invalid).Valid());
  EXPECT_FALSE((invalid / 2.0).Valid());
  // A ratio has no invalid angle to return, so the Null number itself marks the bad operand.
  EXPECT_EQ(Null, a / invalid);
  EXPECT_EQ(Null, invalid / a);

  // The number operand is not tested: a zero divisor goes through floating point.
  EXPECT_TRUE(std::isinf((a / 0.0).GetAngle(Angle::Radians)));
}

TEST(Angle, Comparisons) {
  // Equal degrees go through the same multiplication, so a and b hold identical radians and the
  // exact == inside <= and >= succeeds.
  Angle a(30.0, Angle::Degrees), b(30.0, Angle::Degrees), c(31.0, Angle::Degrees);
  EXPECT_TRUE(a <= b);
  EXPECT_TRUE(a >= b);
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(a > b);
  EXPECT_TRUE(a < c);
  EXPECT_TRUE(c > a);
  EXPECT_TRUE(a <= c);
  EXPECT_FALSE(a >= c);

  std::string lessMsg = "Cannot compare a invalid angles with the < operator";
  std::string greaterMsg = "Cannot compare a invalid angles with the > operator";
  Angle invalid;
  OrvaTest::expectError([&] { (void)(invalid < a); }, iException::ProgrammerError, lessMsg);
  OrvaTest::expectError([&] { (void)(a < invalid); }, iException::ProgrammerError, lessMsg);
  // The <= operator evaluates < first, so the message names the strict operator; >= likewise
  // reports >.
  OrvaTest::expectError([&] { (void)(invalid <= a); }, iException::ProgrammerError, lessMsg);
  OrvaTest::expectError([&] { (void)(invalid > a); }, iException::ProgrammerError, greaterMsg);
  OrvaTest::expectError([&] { (void)(a >= invalid); }, iException::ProgrammerError, greaterMsg);
}
