/*
 * Checks Longitude's storage, its conversions between positive east and west, its wrapping, range
 * tests, construction and copying. Most tests run a table of hand-worked degree values through one
 * operation and compare the outcome in degrees, with a small tolerance where conversion to the
 * stored radians and back rounds. Failures are checked by passing a callable to
 * OrvaTest::expectError with the error type and message text. The tests share only the two builder
 * helpers and no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Longitude.h"
#include "OrvaTestSupport.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "iException.h"

using namespace Orva;

namespace {
  Longitude deg(double value, Longitude::Domain domain = Longitude::Domain360) {
    return Longitude(value, Angle::Degrees, Longitude::PositiveEast, domain);
  }

  // Only the keywords listed are added, in the order given, so a test can leave one out to provoke
  // the lookup error.
  PvlGroup mapping(std::vector<std::pair<std::string, std::string>> const &keywords) {
    PvlGroup group("Mapping");
    for (auto const &kw : keywords) {
      group.AddKeyword(PvlKeyword(kw.first, kw.second, ""), PvlContainer::Append);
    }
    return group;
  }
}

TEST(Longitude, StoredAsSetNotWrapped) {
  Longitude lon(370.0, Angle::Degrees, Longitude::PositiveEast, Longitude::Domain360);
  EXPECT_DOUBLE_EQ(370.0, lon.GetPositiveEast(Angle::Degrees));
  EXPECT_DOUBLE_EQ(10.0, lon.Force360Domain().GetPositiveEast(Angle::Degrees));

  // Radians in and radians out need no unit conversion, hence the exact comparison.
  Longitude fromAngle(Angle(-1.0, Angle::Radians));
  EXPECT_EQ(-1.0, fromAngle.GetPositiveEast(Angle::Radians));

  EXPECT_FALSE(Longitude().Valid());
  EXPECT_FALSE(Longitude(Null, Angle::Degrees).Valid());
  // Null lies below ValidMinimum, so SetPositiveWest hands it to SetAngle before any flip;
  // converted, it would no longer be recognised as Null.
  EXPECT_FALSE(Longitude(Null, Angle::Degrees, Longitude::PositiveWest).Valid());
  EXPECT_EQ(Null, Longitude().GetPositiveEast(Angle::Degrees));
}

// Worked by hand: in the 360 domain, west w and east e satisfy e = 2b + 360 - w,
// with b the whole turns of the value (rounded toward zero, one less when negative).
TEST(Longitude, PositiveWestConversions) {
  // West 450 has one whole turn, so b is 360 and east is 720 + 360 - 450 = 630. West -90 truncates
  // to negative zero, which is not less than zero, so b stays 0 and east is 450. West -360
  // truncates to -1 and is lowered to -2, so b is -720 and east is -720.
  struct Case { double west; Longitude::Domain domain; double east; };
  std::vector<Case> cases = {
    {90.0, Longitude::Domain360, 270.0},
    {0.0, Longitude::Domain360, 360.0},
    {360.0, Longitude::Domain360, 720.0},
    {-90.0, Longitude::Domain360, 450.0},
    {-360.0, Longitude::Domain360, -720.0},
    {350.0, Longitude::Domain360, 10.0},
    {450.0, Longitude::Domain360, 630.0},
    {90.0, Longitude::Domain180, -90.0},
    {-170.0, Longitude::Domain180, 170.0},
  };
  for (Case const &c : cases) {
    Longitude lon(c.west, Angle::Degrees, Longitude::PositiveWest, c.domain);
    EXPECT_NEAR(c.east, lon.GetPositiveEast(Angle::Degrees), 1e-11) << "west " << c.west;

    // The domain has to be set at construction, because SetPositiveWest reads it to choose between
    // negating and flipping.
    Longitude viaSetter(0.0, Angle::Degrees, Longitude::PositiveEast, c.domain);
    // The radian path must reach the same turn count as the degree path: for west 360 a quotient
    // just below 1 would give east 0 instead of 720.
    viaSetter.SetPositiveWest(c.west * M_PI / 180.0, Angle::Radians);
    EXPECT_NEAR(c.east, viaSetter.GetPositiveEast(Angle::Degrees), 1e-11) << "west " << c.west;
  }

  // The reverse reading uses the same flip, so east 0 reads west 360 in the 360 domain but 0 in
  // the 180 domain, where the value is only negated.
  struct Back { double east; Longitude::Domain domain; double west; };
  std::vector<Back> back = {
    {270.0, Longitude::Domain360, 90.0},
    {0.0, Longitude::Domain360, 360.0},
    {10.0, Longitude::Domain360, 350.0},
    {0.0, Longitude::Domain180, 0.0},
    {-45.0, Longitude::Domain180, 45.0},
  };
  for (Back const &b : back) {
    Longitude lon = deg(b.east, b.domain);
    EXPECT_NEAR(b.west, lon.GetPositiveWest(Angle::Degrees), 1e-11) << "east " << b.east;
    EXPECT_NEAR(b.west * M_PI / 180.0, lon.GetPositiveWest(Angle::Radians), 1e-13);
  }
  EXPECT_EQ(Null, Longitude().GetPositiveWest(Angle::Degrees));

  Longitude lon = deg(10.0);
  // Special pixels skip the conversion and reach SetAngle unchanged, which refuses Lis but accepts
  // Null as the invalid value.
  OrvaTest::expectError([&] { lon.SetPositiveWest(Lis, Angle::Degrees); },
                        iException::ProgrammerError, "Angle cannot be a non-Null special pixel");
  lon.SetPositiveWest(Null, Angle::Degrees);
  EXPECT_FALSE(lon.Valid());
}

TEST(Longitude, Domains) {
  // For -725.5 the floor of the turns is -3, so adding 1080 gives 354.5; that exceeds 180, so the
  // 180 form is -5.5. Exactly 180 is not greater than 180 and stays, which is why -180 also ends
  // at 180.
  struct Case { double value, in360, in180; };
  std::vector<Case> cases = {
    {360.0, 0.0, 0.0},
    {-90.0, 270.0, -90.0},
    {725.0, 5.0, 5.0},
    {270.0, 270.0, -90.0},
    {180.0, 180.0, 180.0},
    {-180.0, 180.0, 180.0},
    {180.5, 180.5, -179.5},
    {-725.5, 354.5, -5.5},
  };
  for (Case const &c : cases) {
    // Starting in the 180 domain shows that both wrapped copies switch to the 360 domain.
    Longitude lon = deg(c.value, Longitude::Domain180);
    Longitude in360 = lon.Force360Domain();
    Longitude in180 = lon.Force180Domain();
    EXPECT_NEAR(c.in360, in360.GetPositiveEast(Angle::Degrees), 1e-11) << c.value;
    EXPECT_NEAR(c.in180, in180.GetPositiveEast(Angle::Degrees), 1e-11) << c.value;
    // Both results are in the 360 domain: east 10 reads west 350.
    EXPECT_NEAR(360.0 - std::fmod(in360.GetPositiveEast(Angle::Degrees), 360.0),
                in360.GetPositiveWest(Angle::Degrees), 1e-11);
  }
  // -350 wraps to east 10, which reads west 350 under the 360 rule; the 180 rule would give -10.
  EXPECT_NEAR(350.0, deg(-350.0, Longitude::Domain180).Force180Domain()
                         .GetPositiveWest(Angle::Degrees), 1e-11);

  EXPECT_FALSE(Longitude().Force360Domain().Valid());
  EXPECT_FALSE(Longitude().Force180Domain().Valid());
}

TEST(Longitude, IsInRange) {
  // For 350 to 10 the span is 10 - 350 + 360 = 20. Value 5 has offset 15 and is inside, while 349
  // has offset 359 and is outside. Equal bounds such as 10 and 10 admit just that longitude, but
  // -720 and 0 wrap together without being equal and so mean the whole turn.
  struct Case { double min, max, value; bool inside; };
  std::vector<Case> cases = {
    {0, 360, 123.0, true},
    {0, 360, -500.0, true},
    {350, 10, 350.0, true},
    {350, 10, 355.0, true},
    {350, 10, 0.0, true},
    {350, 10, 5.0, true},
    {350, 10, 10.0, true},
    {350, 10, 180.0, false},
    {350, 10, 349.0, false},
    {10, 10, 10.0, true},
    {10, 10, 10.001, false},
    {-10, 10, 365.0, true},
    {-10, 10, 340.0, false},
    {90, 180, 450.0, true},
    {90, 180, 300.0, false},
    {90, 180, 480.0, true},
    {-720, 0, 42.0, true},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(c.inside, deg(c.value).IsInRange(deg(c.min), deg(c.max)))
        << c.value << " in " << c.min << " to " << c.max;
  }

  // An invalid bound fails when the span is compared with zero, an invalid longitude when its
  // offset is, so both report the < operator.
  std::string lessMsg = "Cannot compare a invalid angles with the < operator";
  OrvaTest::expectError([] { deg(5.0).IsInRange(Longitude(), deg(10.0)); },
                        iException::ProgrammerError, lessMsg);
  OrvaTest::expectError([] { Longitude().IsInRange(deg(0.0), deg(10.0)); },
                        iException::ProgrammerError, lessMsg);
  // The whole-turn rule does not look at the longitude.
  EXPECT_TRUE(Longitude().IsInRange(deg(0.0), deg(360.0)));
}

TEST(Longitude, ConstructionErrors) {
  // Direction has int as its fixed underlying type, so casting 2 or -1 is well defined and reaches
  // the final branch of setDirected.
  OrvaTest::expectError([] {
                          Longitude(1.0, Angle::Degrees, static_cast<Longitude::Direction>(2));
                        },
                        iException::ProgrammerError, "Longitude direction [2] not valid");
  OrvaTest::expectError(
      [] {
        Longitude(Angle(1.0, Angle::Degrees), static_cast<Longitude::Direction>(-1));
      }, iException::ProgrammerError, "Longitude direction [-1] not valid");
  // The Angle base is constructed before the direction is examined, so a bad unit is reported in
  // Angle's words.
  OrvaTest::expectError([] { Longitude(1.0, static_cast<Angle::Units>(3)); },
                        iException::ProgrammerError,
                        "Angle can not interpret the enumerated value [3] as a unit");
}

TEST(Longitude, FromMappingGroup) {
  PvlGroup west180 = mapping({{"LongitudeDomain", "180"}, {"LongitudeDirection", "PositiveWest"}});
  // The constructor sets the domain before storing the value, so west 90 is negated to -90 here
  // and flipped to 270 with the 360 group below.
  Longitude a(90.0, west180, Angle::Degrees);
  EXPECT_DOUBLE_EQ(-90.0, a.GetPositiveEast(Angle::Degrees));
  EXPECT_DOUBLE_EQ(90.0, a.GetPositiveWest(Angle::Degrees));

  PvlGroup west360 = mapping({{"LongitudeDomain", "360"}, {"LongitudeDirection", "PositiveWest"}});
  EXPECT_NEAR(270.0, Longitude(90.0, west360, Angle::Degrees).GetPositiveEast(Angle::Degrees),
              1e-11);

  PvlGroup east = mapping({{"LongitudeDomain", "360"}, {"LongitudeDirection", "PositiveEast"}});
  EXPECT_EQ(2.0, Longitude(2.0, east, Angle::Radians).GetPositiveEast(Angle::Radians));

  // The domain is matched as text, not as a number, so "360.0" is refused although it equals 360.
  PvlGroup badDomain = mapping({{"LongitudeDomain", "360.0"},
                                {"LongitudeDirection", "PositiveEast"}});
  OrvaTest::expectError([&] { Longitude(1.0, badDomain, Angle::Degrees); },
                        iException::ProgrammerError, "Longitude domain [360.0] not recognized");
  PvlGroup badDirection = mapping({{"LongitudeDomain", "180"},
                                   {"LongitudeDirection", "positiveeast"}});
  OrvaTest::expectError([&] { Longitude(1.0, badDirection, Angle::Degrees); },
                        iException::ProgrammerError,
                        "Longitude direction [positiveeast] not recognized");

  // The domain is looked up first, so its absence is reported before the unusable direction is
  // read.
  PvlGroup noDomain = mapping({{"LongitudeDirection", "Bogus"}});
  std::string errors = OrvaTest::errorsOf([&] { Longitude(1.0, noDomain, Angle::Degrees); });
  EXPECT_EQ(0u, errors.find("**PVL ERROR** ")) << errors;
  EXPECT_NE(std::string::npos, errors.find("LongitudeDomain"));
}

TEST(Longitude, CopyAndAssignment) {
  Longitude in180 = deg(-90.0, Longitude::Domain180);
  Longitude copy(in180);
  // West 90 proves the domain was copied too; under the 360 rule east -90 would read 450.
  EXPECT_DOUBLE_EQ(90.0, copy.GetPositiveWest(Angle::Degrees));

  Longitude in360 = deg(10.0);
  in360 = in180;
  EXPECT_DOUBLE_EQ(-90.0, in360.GetPositiveEast(Angle::Degrees));
  // The domain came along: the 180 rule gives west 90.
  EXPECT_DOUBLE_EQ(90.0, in360.GetPositiveWest(Angle::Degrees));

  // The reference makes this a true self-assignment, which returns early and must leave the value
  // as it was.
  Longitude &self = in360;
  in360 = self;
  EXPECT_DOUBLE_EQ(-90.0, in360.GetPositiveEast(Angle::Degrees));
}
