/*
 * Pins down how Latitude stores, converts, rejects and copies values, by building small latitudes
 * and reading them back in degrees or radians. Since the held value is planetocentric radians, a
 * planetographic check goes through a conversion on the way in, on the way out, or both, and that
 * conversion needs both radii. Failures are checked by error type and message text through
 * OrvaTest::expectError, so rewording a message in the class breaks these tests. The tests share
 * only the small builders and message constants below and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Distance.h"
#include "Latitude.h"
#include "OrvaTestSupport.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "iException.h"

using namespace Orva;

namespace {
  Distance meters(double m) {
    return Distance(m, Distance::Meters);
  }

  // Builds a group named Mapping in memory, adding the pairs in the order given. Values are passed
  // as text, so the radii reach Latitude as strings to be read as numbers.
  PvlGroup mapping(std::vector<std::pair<std::string, std::string>> const &keywords) {
    PvlGroup group("Mapping");
    for (auto const &kw : keywords) {
      group.AddKeyword(PvlKeyword(kw.first, kw.second, ""), PvlContainer::Append);
    }
    return group;
  }

  // Only the start of the message: each use appends the rejected value in degrees and the closing
  // words, such as "95.0 degrees] is not allowed".
  const std::string PastPoles = "Latitudes past 90 degrees are not valid. The latitude [";
  const std::string OutOfRange = "Latitudes outside of the -90/90 range cannot be converted "
                                 "between Planetographic and Planetocentric";
}

TEST(Latitude, PlanetocentricValues) {
  Latitude lat(45.0, Angle::Degrees);
  EXPECT_DOUBLE_EQ(45.0, lat.GetPlanetocentric(Angle::Degrees));
  EXPECT_DOUBLE_EQ(M_PI / 4.0, lat.GetPlanetocentric(Angle::Radians));
  lat.SetPlanetocentric(-0.5, Angle::Radians);
  // Exact equality is fair here because the value is set and read in radians, the unit it is held
  // in, so no scaling rounds it.
  EXPECT_EQ(-0.5, lat.GetAngle(Angle::Radians));

  Latitude fromAngle(Angle(-30.0, Angle::Degrees));
  EXPECT_DOUBLE_EQ(-30.0, fromAngle.GetPlanetocentric(Angle::Degrees));

  EXPECT_FALSE(Latitude().Valid());
  // Null is accepted even though it is no latitude: it makes the object invalid, and reading it in
  // degrees gives Null back rather than a scaled number.
  Latitude nullLat(Null, Angle::Degrees, Latitude::AcceptAnyLatitude);
  EXPECT_FALSE(nullLat.Valid());
  EXPECT_EQ(Null, nullLat.GetPlanetocentric(Angle::Degrees));
}

TEST(Latitude, PastPoleTestByMode) {
  struct Case { int mode; bool rejects; };
  // Modes 1 and 3 have no enumerator. They are cast from int, which is well defined because
  // ErrorChecking has int as its fixed underlying type, and they pin the rule that only 0 and 1
  // switch the test off.
  for (Case c : std::vector<Case>{{0, false}, {1, false}, {2, true}, {3, true}}) {
    auto mode = static_cast<Latitude::ErrorChecking>(c.mode);
    if (c.rejects) {
      OrvaTest::expectError(
          [mode] { Latitude(95.0, Angle::Degrees, mode); }, iException::ProgrammerError,
          PastPoles + "95.0 degrees] is not allowed");
      OrvaTest::expectError([mode] { Latitude(-90.5, Angle::Degrees, mode); },
                            iException::ProgrammerError,
                            PastPoles + "-90.5 degrees] is not allowed");
    }
    else {
      EXPECT_DOUBLE_EQ(95.0, Latitude(95.0, Angle::Degrees, mode).GetAngle(Angle::Degrees))
          << "mode " << c.mode;
    }
    // The poles themselves always pass, and Null is never tested.
    EXPECT_DOUBLE_EQ(90.0, Latitude(90.0, Angle::Degrees, mode).GetAngle(Angle::Degrees));
    EXPECT_DOUBLE_EQ(-90.0, Latitude(-90.0, Angle::Degrees, mode).GetAngle(Angle::Degrees));
    EXPECT_FALSE(Latitude(Null, Angle::Degrees, mode).Valid());
  }

  // A rejected value leaves the old one.
  Latitude lat(10.0, Angle::Degrees, Latitude::RejectPastPoles);
  // The test has to run before the value is stored; otherwise the read below would give 100
  // instead of 10.
  OrvaTest::expectError([&] { lat.SetPlanetocentric(100.0, Angle::Degrees); },
                        iException::ProgrammerError, PastPoles + "100.0 degrees] is not allowed");
  EXPECT_DOUBLE_EQ(10.0, lat.GetAngle(Angle::Degrees));

  // Set through an Angle reference, the past-pole test is bypassed.
  Angle &asAngle = lat;
  // Overload lookup on an Angle reference sees only the base's SetAngle. Latitude's version is a
  // separate virtual slot and not an override, so lat takes 95 although its mode is
  // RejectPastPoles.
  asAngle.SetAngle(95.0, Angle::Degrees);
  EXPECT_DOUBLE_EQ(95.0, lat.GetAngle(Angle::Degrees));

  // Lrs is a special pixel other than Null. The expected text is the angle's own complaint, not
  // the past-pole one, although this latitude rejects values past the poles.
  OrvaTest::expectError([&] { lat.SetAngle(Lrs, Angle::Degrees); }, iException::ProgrammerError,
                        "Angle cannot be a non-Null special pixel");
}

// Expected values: src/base/objs/SurfacePoint/SurfacePointExpected.py (the angle of
// the ellipse normal).
TEST(Latitude, PlanetographicConversions) {
  // The two latitudes of a row are tied by tan(ocentric) = (polar / equatorial)^2 * tan(ographic).
  // For radii 2 and 1 and 45 degrees that is atan(0.25 * 1) = 14.036 degrees. With radii 1 and 2
  // the factor is 4, so the planetocentric value is the larger one: 10 becomes 35.196.
  struct Case { double equatorial, polar, ographic, ocentric; };
  std::vector<Case> toCentric = {
    {2.0, 1.0, 45.0, 14.036243467926484},
    {3396190.0, 3376200.0, 30.0, 29.707943722621405},
    {3396190.0, 3376200.0, -72.5, -72.30505391095988},
    {1.0, 2.0, 10.0, 35.19562007211026},
    {6378137.0, 6356752.314245, 89.9, 89.89932605170827},
  };
  for (Case const &c : toCentric) {
    Latitude lat(c.ographic, meters(c.equatorial), meters(c.polar), Latitude::Planetographic,
                 Angle::Degrees);
    EXPECT_NEAR(c.ocentric, lat.GetPlanetocentric(Angle::Degrees), 1e-11);
    // Reading the planetographic value back undoes the conversion made at construction, so both
    // directions must use the same radii.
    EXPECT_NEAR(c.ographic, lat.GetPlanetographic(Angle::Degrees), 1e-11);
  }

  std::vector<Case> toGraphic = {
    {3396190.0, 3376200.0, -60.292056277378585, -60.0},
    {6378137.0, 6356752.314245, 45.192423215983574, 45.0},
    {1.0, 2.0, 54.804379927889734, 80.0},
  };
  for (Case const &c : toGraphic) {
    // The input is given in radians here, so the unit scaling is exercised together with the
    // conversion in the other direction.
    Latitude lat(c.ocentric * M_PI / 180.0, meters(c.equatorial), meters(c.polar),
                 Latitude::Planetocentric, Angle::Radians);
    EXPECT_NEAR(c.ographic, lat.GetPlanetographic(Angle::Degrees), 1e-11);
    // The tolerance is tighter because the unit is larger: 1e-11 degrees is about 1.7e-13 radians.
    EXPECT_NEAR(c.ographic * M_PI / 180.0, lat.GetPlanetographic(Angle::Radians), 1e-13);
  }

  // The poles map to the poles.
  Latitude pole(90.0, meters(2.0), meters(1.0), Latitude::Planetographic, Angle::Degrees);
  // Pi/2 has no exact double, so the poles are compared within a tolerance.
  EXPECT_NEAR(90.0, pole.GetPlanetocentric(Angle::Degrees), 1e-12);
  EXPECT_NEAR(90.0, pole.GetPlanetographic(Angle::Degrees), 1e-12);
  Latitude southPole(-90.0, meters(2.0), meters(1.0), Latitude::Planetocentric, Angle::Degrees);
  EXPECT_NEAR(-90.0, southPole.GetPlanetographic(Angle::Degrees), 1e-12);

  Latitude lat(0.0, meters(2.0), meters(1.0), Latitude::Planetocentric, Angle::Degrees);
  // The setter takes no radii; it relies on those held since construction and replaces the old
  // value of 0.
  lat.SetPlanetographic(45.0, Angle::Degrees);
  EXPECT_NEAR(14.036243467926484, lat.GetPlanetocentric(Angle::Degrees), 1e-11);
}

TEST(Latitude, PlanetographicErrors) {
  Latitude noRadii(10.0, Angle::Degrees);
  OrvaTest::expectError(
      [&] { noRadii.SetPlanetographic(0.5, Angle::Radians); }, iException::ProgrammerError,
      "Latitude [0.5] cannot be converted to Planetocentic without the planetary radii, "
      "please use the other Latitude constructor");
  // The getter's message states the held latitude in degrees even though radians were asked for,
  // while the setter's message above repeats the raw argument, 0.5, without a unit.
  OrvaTest::expectError([&] { noRadii.GetPlanetographic(Angle::Radians); },
                        iException::ProgrammerError,
                        "Latitude [10.0 degrees] cannot be converted to Planetographic without the "
                        "planetary radii, please use the other Latitude constructor");

  Latitude lat(10.0, meters(2.0), meters(1.0), Latitude::Planetocentric, Angle::Degrees);
  // Unlike the planetocentric constructor, which takes Null as an invalid latitude, the
  // planetographic setter refuses Null and other special pixels such as His with one message.
  OrvaTest::expectError([&] { lat.SetPlanetographic(Null, Angle::Degrees); },
                        iException::ProgrammerError,
                        "Invalid planetographic latitudes are not currently supported");
  OrvaTest::expectError([&] { lat.SetPlanetographic(His, Angle::Degrees); },
                        iException::ProgrammerError,
                        "Invalid planetographic latitudes are not currently supported");
  // This limit belongs to the conversion, not to the error mode: lat was built with
  // AcceptAnyLatitude and 90.5 still fails.
  OrvaTest::expectError([&] { lat.SetPlanetographic(90.5, Angle::Degrees); },
                        iException::ProgrammerError, OutOfRange);
  // None of the three refused values above may have changed the held latitude.
  EXPECT_DOUBLE_EQ(10.0, lat.GetPlanetocentric(Angle::Degrees));

  // A planetocentric 100 needs no conversion and is accepted at construction; the error comes only
  // when the planetographic value is asked for.
  Latitude beyond(100.0, meters(2.0), meters(1.0), Latitude::Planetocentric, Angle::Degrees);
  OrvaTest::expectError([&] { beyond.GetPlanetographic(Angle::Degrees); },
                        iException::ProgrammerError, OutOfRange);

  Latitude invalid(Null, meters(2.0), meters(1.0), Latitude::Planetocentric, Angle::Radians);
  OrvaTest::expectError([&] { invalid.GetPlanetographic(Angle::Degrees); },
                        iException::ProgrammerError,
                        "Invalid planetographic latitudes are not currently supported");

  OrvaTest::expectError([] {
                          Latitude(1.0, meters(2.0), meters(1.0),
                                   static_cast<Latitude::CoordinateType>(4), Angle::Degrees);
                        },
                        iException::ProgrammerError,
                        "Enumeration value [4] is not a valid CoordinateType");
  // The unit is checked first, by the angle.
  OrvaTest::expectError([] {
                          Latitude(1.0, meters(2.0), meters(1.0),
                                   static_cast<Latitude::CoordinateType>(4),
                                   static_cast<Angle::Units>(5));
                        },
                        iException::ProgrammerError,
                        "Angle can not interpret the enumerated value [5] as a unit");
  // This latitude is valid and has radii, so the unit is the only thing that can fail.
  OrvaTest::expectError([&] { lat.GetPlanetographic(static_cast<Angle::Units>(6)); },
                        iException::ProgrammerError,
                        "Angle can not interpret the enumerated value [6] as a unit");
}

TEST(Latitude, FromMappingGroup) {
  PvlGroup graphic = mapping({{"EquatorialRadius", "2.0"}, {"PolarRadius", "1.0"},
                              {"LatitudeType", "Planetographic"}});
  // The group's LatitudeType decides how the number is read: 45 is planetographic here and is held
  // as about 14.036 degrees planetocentric.
  Latitude lat(45.0, graphic, Angle::Degrees);
  EXPECT_NEAR(14.036243467926484, lat.GetPlanetocentric(Angle::Degrees), 1e-11);
  EXPECT_NEAR(45.0, lat.GetPlanetographic(Angle::Degrees), 1e-11);

  // An Angle passed with a group is also read by LatitudeType, so pi/4 radians gives the same
  // result as 45 degrees above.
  Latitude fromAngle(Angle(M_PI / 4.0, Angle::Radians), graphic);
  EXPECT_NEAR(14.036243467926484, fromAngle.GetPlanetocentric(Angle::Degrees), 1e-11);

  PvlGroup centric = mapping({{"EquatorialRadius", "3396190"}, {"PolarRadius", "3376200"},
                              {"LatitudeType", "Planetocentric"}});
  Latitude c(-60.0, centric, Angle::Degrees);
  EXPECT_DOUBLE_EQ(-60.0, c.GetPlanetocentric(Angle::Degrees));
  EXPECT_NEAR(-60.292056277378585, c.GetPlanetographic(Angle::Degrees), 1e-11);

  // The type name is matched with its case, so a lower-case spelling is an unknown type and not a
  // synonym.
  PvlGroup lowerCase = mapping({{"EquatorialRadius", "2.0"}, {"PolarRadius", "1.0"},
                                {"LatitudeType", "planetographic"}});
  OrvaTest::expectError([&] { Latitude(10.0, lowerCase, Angle::Degrees); },
                        iException::ProgrammerError,
                        "Latitude type [planetographic] is not recognized");

  // The error mode must also take effect when the latitude is built from a group.
  OrvaTest::expectError(
      [&] { Latitude(100.0, centric, Angle::Degrees, Latitude::RejectPastPoles); },
      iException::ProgrammerError, PastPoles + "100.0 degrees] is not allowed");
}

TEST(Latitude, MappingGroupWithoutRadii) {
  PvlGroup noEquatorial = mapping({{"LatitudeType", "Planetographic"}});
  // Both radii are absent from the group, yet only EquatorialRadius may be named: reading stops at
  // the first missing keyword. The PVL error must also stand at the very start of the text.
  std::string errors = OrvaTest::errorsOf([&] { Latitude(10.0, noEquatorial, Angle::Degrees); });
  EXPECT_EQ(0u, errors.find("**PVL ERROR** ")) << errors;
  EXPECT_NE(std::string::npos, errors.find("EquatorialRadius"));
  EXPECT_EQ(std::string::npos, errors.find("PolarRadius"));
}

TEST(Latitude, IsInRange) {
  Latitude minimum(-10.0, Angle::Degrees), maximum(10.0, Angle::Degrees);
  // Both ends of the range belong to it; 0.001 degrees beyond either end is outside.
  EXPECT_TRUE(Latitude(-10.0, Angle::Degrees).IsInRange(minimum, maximum));
  EXPECT_TRUE(Latitude(10.0, Angle::Degrees).IsInRange(minimum, maximum));
  EXPECT_TRUE(Latitude(0.0, Angle::Degrees).IsInRange(minimum, maximum));
  EXPECT_FALSE(Latitude(10.001, Angle::Degrees).IsInRange(minimum, maximum));
  EXPECT_FALSE(Latitude(-10.001, Angle::Degrees).IsInRange(minimum, maximum));

  // Reversed limits are an error, not an empty range or one that wraps round.
  OrvaTest::expectError(
      [&] { Latitude(0.0, Angle::Degrees).IsInRange(maximum, minimum); }, iException::UserError,
      "Minimum latitude [10.0] degrees is greater than maximum latitude [-10.0] degrees");
  // An invalid latitude gives no plain false: the comparison operator used for the range test
  // throws.
  OrvaTest::expectError([&] { Latitude().IsInRange(minimum, maximum); },
                        iException::ProgrammerError,
                        "Cannot compare a invalid angles with the > operator");
}

TEST(Latitude, CopyAndAssignment) {
  Latitude withRadii(30.0, meters(2.0), meters(1.0), Latitude::Planetographic, Angle::Degrees,
                     Latitude::RejectPastPoles);
  Latitude copy(withRadii);
  EXPECT_EQ(withRadii.GetAngle(Angle::Radians), copy.GetAngle(Angle::Radians));
  EXPECT_NEAR(30.0, copy.GetPlanetographic(Angle::Degrees), 1e-12);
  // The copy must carry the error mode as well as the radii, or 91 would be accepted.
  OrvaTest::expectError([&] { copy.SetPlanetocentric(91.0, Angle::Degrees); },
                        iException::ProgrammerError, PastPoles + "91.0 degrees] is not allowed");

  Latitude target(5.0, Angle::Degrees);
  target = withRadii;
  // target had no radii of its own, so this read works only if the assignment brought them along.
  EXPECT_NEAR(30.0, target.GetPlanetographic(Angle::Degrees), 1e-12);

  // Assigning a latitude without radii drops them.
  Latitude noRadii(20.0, Angle::Degrees);
  target = noRadii;
  EXPECT_DOUBLE_EQ(20.0, target.GetAngle(Angle::Degrees));
  OrvaTest::expectError([&] { target.GetPlanetographic(Angle::Degrees); },
                        iException::ProgrammerError,
                        "Latitude [20.0 degrees] cannot be converted to Planetographic without the "
                        "planetary radii, please use the other Latitude constructor");
  // It also takes the mode: past-pole values are accepted again.
  target.SetPlanetocentric(95.0, Angle::Degrees);
  EXPECT_DOUBLE_EQ(95.0, target.GetAngle(Angle::Degrees));

  Latitude &self = withRadii;
  // Source and destination are one object here, so the assignment must not drop the value or the
  // radii before copying them.
  withRadii = self;
  EXPECT_NEAR(30.0, withRadii.GetPlanetographic(Angle::Degrees), 1e-12);

  Latitude invalidTarget(10.0, Angle::Degrees);
  // Assigning an invalid latitude is allowed and replaces the valid 10 degrees.
  invalidTarget = Latitude();
  EXPECT_FALSE(invalidTarget.Valid());
}

TEST(Latitude, ArithmeticGivesPlainAngles) {
  Latitude a(30.0, Angle::Degrees), b(20.0, Angle::Degrees);
  // The sum is held as an Angle, so it carries no radii or error mode and is not bound to the
  // latitude limits.
  Angle sum = a + b;
  EXPECT_DOUBLE_EQ(50.0, sum.GetAngle(Angle::Degrees));
  EXPECT_TRUE(b < a);
}
