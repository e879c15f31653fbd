/*
 * Exercises the base projection through a minimal concrete subclass, and the plug-in projections
 * through ProjectionFactory. The tests build a label in memory from a list of keyword pairs,
 * construct a projection from it and read back the state that each call leaves behind. Expected
 * numbers are literals or come from Python snippets running numpy, PROJ's cct or pyproj, whose
 * printed values are read back in the order the inputs were written. Tests that look up target
 * radii also count the loaded SPICE kernels, because that count is shared by the whole process.
 */
#include "Projection.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "Displacement.h"
#include "iException.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "WorldMapper.h"

using Orva::iException;
using Orva::Projection;
using Orva::Pvl;
using Orva::PvlGroup;
using Orva::PvlKeyword;

namespace {
  //! The base's identity projection, with its protected helpers in reach.
  class PlainProjection : public Projection {
    public:
      // Takes the label by non-const reference, as the base does, so callers need a named Pvl; a
      // temporary does not bind.
      explicit PlainProjection(Pvl &label) : Projection(label) {}
      // Returns a member instead of the label's ProjectionName keyword, so a test can make two
      // otherwise equal projections differ by name alone.
      std::string ProjectionName() const override { return m_name; }
      std::string Version() const override { return "1"; }
      using Projection::GetX;
      using Projection::GetY;
      using Projection::SetComputedXY;
      using Projection::XYRangeCheck;

      //! Rejects points east of 100 degrees, to show the extent is not grown.
      bool SetGround(const double lat, const double lon) override {
        // The base stores the point first and its result is dropped. A point rejected below
        // therefore still leaves its latitude, longitude, x and y behind.
        Projection::SetGround(lat, lon);
        // The limit is inclusive: 100 passes and 150 fails. A NaN longitude compares false and is
        // rejected too.
        m_good = lon <= 100.0;
        return m_good;
      }
      // These read the extent members directly, because XYRange returns false for a label without
      // a ground range, while XYRangeCheck can be called on any projection.
      double minimumX() const { return m_minimumX; }
      double maximumX() const { return m_maximumX; }
      double minimumY() const { return m_minimumY; }
      double maximumY() const { return m_maximumY; }

      std::string m_name = "Plain";
  };

  //! A world mapper of a fixed resolution and upper-left corner.
  class TestMapper : public Orva::WorldMapper {
    public:
      // World coordinate 0.5 falls on the corner (x0, y0), so the centre of the first pixel is at
      // world 1. The resolution must not be zero, since the world functions divide by it.
      TestMapper(double resolution, double x0, double y0) : r(resolution), x0(x0), y0(y0) {}
      // With r = 0.5 and x0 = 10, world 3.5 gives (3.5 - 0.5) * 0.5 + 10 = 11.5.
      double ProjectionX(double s) const override { return (s - 0.5) * r + x0; }
      // World y grows downward while projection y grows upward, hence the subtraction: with r =
      // 0.5 and y0 = 30, world 5.5 gives 30 - 5 * 0.5 = 27.5.
      double ProjectionY(double l) const override { return y0 - (l - 0.5) * r; }
      // This and WorldY must stay the inverses of the two functions above, or the round trips
      // through SetWorld fail: (11.5 - 10) / 0.5 + 0.5 is 3.5 again.
      double WorldX(double x) const override { return (x - x0) / r + 0.5; }
      double WorldY(double y) const override { return (y0 - y) / r + 0.5; }
      double Resolution() const override { return r; }
      double r, x0, y0;
  };

  struct Keywords {
    std::vector<std::pair<std::string, std::string>> values;
  };

  //! A label with a Mapping group of the given keywords (name, value).
  Pvl mappingLabel(std::vector<std::pair<std::string, std::string>> const &keywords) {
    // Filled from the inside out: keywords into the group, group into the object, object into the
    // label. Nothing is checked here, so a test can pass missing or invalid values through to the
    // projection's constructor.
    PvlGroup mapping("Mapping");
    for (auto const &k : keywords) mapping.AddKeyword(PvlKeyword(k.first, k.second));
    Orva::PvlObject cube("OrvaCube");
    cube.AddGroup(mapping);
    Pvl label;
    label.AddObject(cube);
    return label;
  }

  // The common starting point. Both radii are present, so no target name is needed, and there is
  // no ground range or rotation; tests change, add or drop keywords from here.
  std::vector<std::pair<std::string, std::string>> marsKeywords() {
    return {{"ProjectionName", "Plain"}, {"EquatorialRadius", "3396190.0"},
            {"PolarRadius", "3376200.0"}, {"LatitudeType", "Planetocentric"},
            {"LongitudeDirection", "PositiveEast"}, {"LongitudeDomain", "360"}};
  }

  // Returns a copy of the list with the changes applied. An existing keyword keeps its position
  // and gets the new value, and an unknown one is appended: changing PolarRadius leaves six
  // entries, adding Rotation makes seven.
  std::vector<std::pair<std::string, std::string>> with(
      std::vector<std::pair<std::string, std::string>> keywords,
      std::vector<std::pair<std::string, std::string>> const &changes) {
    for (auto const &c : changes) {
      bool replaced = false;
      for (auto &k : keywords) {
        if (k.first == c.first) {
          k.second = c.second;
          replaced = true;
        }
      }
      // The appended entry is seen by the next change, so a name given twice in the changes is
      // added once and then overwritten by the later value.
      if (!replaced) keywords.push_back(c);
    }
    return keywords;
  }

  // Returns a copy that lacks the named keywords and keeps the order of the rest; a name that is
  // not in the list has no effect. Nested inside the function above, it swaps the two radii for a
  // target name.
  std::vector<std::pair<std::string, std::string>> without(
      std::vector<std::pair<std::string, std::string>> keywords,
      std::vector<std::string> const &names) {
    std::vector<std::pair<std::string, std::string>> kept;
    for (auto const &k : keywords) {
      if (std::find(names.begin(), names.end(), k.first) == names.end()) kept.push_back(k);
    }
    return kept;
  }

  // The label ends with this call while the projection lives on, which works because the
  // projection reads what it needs during construction and keeps its own copy of the group.
  std::unique_ptr<PlainProjection> plain(std::vector<std::pair<std::string, std::string>> const &k) {
    Pvl label = mappingLabel(k);
    return std::make_unique<PlainProjection>(label);
  }

  // Counts the kernels of all kinds that CSPICE holds. The total belongs to the process, so an
  // expected zero also depends on earlier tests in the same run leaving nothing loaded.
  int loadedKernels() {
    SpiceInt count = 0;
    ktotal_c("ALL", &count);
    return count;
  }
}

// ---------------------------------------------------------------------------
// Construction

TEST(ProjectionConstruction, ErrorsSitBelowTheMappingGroupMessage) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> keywords;
    std::string cause;
  };
  auto mars = marsKeywords();
  // Each entry spoils one aspect of an otherwise valid label, so the message can only come from
  // that check. The spellings matter: a lower-case latitude type and a domain of 360.0 are both
  // refused. Equal latitude limits count as badly ordered. Range cases give all four limits,
  // because an incomplete range is ignored instead of checked.
  Case cases[] = {
    {without(mars, {"EquatorialRadius"}),
     "No target radii available through keywords [EquatorialRadius and PolarRadius] or [TargetName]."},
    {with(mars, {{"EquatorialRadius", "0"}}),
     "Invalid value for keyword [EquatorialRadius] it must be greater than zero"},
    {with(mars, {{"PolarRadius", "-1"}}),
     "Invalid value for keyword [PolarRadius] it must be greater than zero"},
    {with(mars, {{"LatitudeType", "planetocentric"}}),
     "Invalid value for keyword [LatitudeType] must be [Planetographic or Planetocentric]"},
    {with(mars, {{"LongitudeDirection", "East"}}),
     "Invalid value for keyword [LongitudeDirection] must be [PositiveWest or PositiveEast]"},
    {with(mars, {{"LongitudeDomain", "360.0"}}),
     "Invalid value for keyword [LongitudeDomain] must be [180 or 360]"},
    {with(mars, {{"MinimumLatitude", "-91"}, {"MaximumLatitude", "10"},
                 {"MinimumLongitude", "0"}, {"MaximumLongitude", "10"}}),
     "[MinimumLatitude] of [-91.0] is outside the range of [-90:90]"},
    {with(mars, {{"MinimumLatitude", "-10"}, {"MaximumLatitude", "90.5"},
                 {"MinimumLongitude", "0"}, {"MaximumLongitude", "10"}}),
     "[MaximumLatitude] of [90.5] is outside the range of [-90:90]"},
    {with(mars, {{"MinimumLatitude", "10"}, {"MaximumLatitude", "10"},
                 {"MinimumLongitude", "0"}, {"MaximumLongitude", "10"}}),
     "[MinimumLatitude,MaximumLatitude] of [10.0,10.0] are not properly ordered"},
    {with(mars, {{"MinimumLatitude", "0"}, {"MaximumLatitude", "10"},
                 {"MinimumLongitude", "20"}, {"MaximumLongitude", "-20"}}),
     "[MinimumLongitude,MaximumLongitude] of [20.0,-20.0] are not properly ordered"},
  };
  for (Case const &c : cases) {
    Pvl label = mappingLabel(c.keywords);
    std::string errors = OrvaTest::errorsOf([&] { PlainProjection p(label); });
    // Compares the complete text, so an extra message, or the cause placed above the group's
    // message, fails as well.
    EXPECT_EQ("**PROJECTION ERROR** Invalid label group [Mapping]\n**PROJECTION ERROR** " +
              c.cause, errors);
  }

  // Causes of other kinds stay below the projection's message as they were raised.
  struct Other {
    Pvl label;
    std::string type;
  };
  // In turn: a label with no Mapping group, a group without a required keyword, and a radius that
  // is not a number. Only the outer message and the kind of the cause are compared, not the
  // cause's wording.
  std::vector<Other> others;
  others.push_back({Pvl(), "**PVL ERROR**"});
  others.push_back({mappingLabel(without(mars, {"LatitudeType"})), "**PVL ERROR**"});
  others.push_back({mappingLabel(with(mars, {{"PolarRadius", "big"}})), "ERROR**"});
  for (Other &o : others) {
    std::string errors = OrvaTest::errorsOf([&] { PlainProjection p(o.label); });
    // A find result of 0 means that the text starts with the outer message.
    EXPECT_EQ(0u, errors.find("**PROJECTION ERROR** Invalid label group [Mapping]\n")) << errors;
    // The outer message is 50 characters long, so the search starts at the line break after it.
    // From offset 0, the third entry's "ERROR**" would match inside the outer message and prove
    // nothing.
    EXPECT_NE(std::string::npos, errors.find(o.type, 50)) << errors;
  }
}

// Sets the latitude type, direction and domain to the opposite of the common starting list, so a
// value that ignored the label would show up.
TEST(ProjectionConstruction, ReadsTheSharedKeywords) {
  auto p = plain(with(marsKeywords(), {{"LatitudeType", "Planetographic"},
                                      {"LongitudeDirection", "PositiveWest"},
                                      {"LongitudeDomain", "180"}, {"Rotation", "30"}}));
  EXPECT_DOUBLE_EQ(3396190.0, p->EquatorialRadius());
  EXPECT_DOUBLE_EQ(3376200.0, p->PolarRadius());
  // The eccentricity is the square root of 1 - (polar / equatorial) squared, about 0.108 for these
  // radii.
  EXPECT_DOUBLE_EQ(std::sqrt(1 - 3376200.0 * 3376200.0 / (3396190.0 * 3396190.0)), p->Eccentricity());
  EXPECT_TRUE(p->IsPlanetographic());
  EXPECT_TRUE(p->IsPositiveWest());
  EXPECT_TRUE(p->Has180Domain());
  EXPECT_EQ("Planetographic", p->LatitudeTypeString());
  EXPECT_EQ("PositiveWest", p->LongitudeDirectionString());
  EXPECT_EQ("180", p->LongitudeDomainString());
  EXPECT_DOUBLE_EQ(30.0, p->Rotation());
  // Construction alone sets no current point, so the projection is not good until a point has been
  // set.
  EXPECT_FALSE(p->IsGood());
  EXPECT_FALSE(p->IsSky());
  EXPECT_FALSE(p->HasGroundRange());
  EXPECT_FALSE(p->IsEquatorialCylindrical());
  EXPECT_EQ(0.0, p->TrueScaleLatitude());

  auto sky = plain(with(marsKeywords(), {{"TargetName", "sky"}}));
  EXPECT_TRUE(sky->IsSky());
}

TEST(ProjectionConstruction, GroundRange) {
  // Latitudes of exactly -90 and 90 are accepted. Longitudes are not tied to the domain: -720 to
  // 10 is kept as given, although it spans more than two turns.
  auto full = plain(with(marsKeywords(), {{"MinimumLatitude", "-90"}, {"MaximumLatitude", "90"},
                                         {"MinimumLongitude", "-720"}, {"MaximumLongitude", "10"}}));
  ASSERT_TRUE(full->HasGroundRange());
  EXPECT_EQ(-90.0, full->MinimumLatitude());
  EXPECT_EQ(-720.0, full->MinimumLongitude());
  double minX, maxX, minY, maxY;
  // Under the identity projection x is the longitude and y the latitude, so the extent repeats the
  // ground range and shows that the longitudes are not wrapped.
  ASSERT_TRUE(full->XYRange(minX, maxX, minY, maxY));
  EXPECT_EQ(-720.0, minX);
  EXPECT_EQ(10.0, maxX);
  EXPECT_EQ(-90.0, minY);
  EXPECT_EQ(90.0, maxY);

  // MaximumLongitude is absent, so the range counts as not given. The latitude of -95 raises no
  // error here, whereas with all four limits an out-of-range latitude is refused.
  auto three = plain(with(marsKeywords(), {{"MinimumLatitude", "-95"}, {"MaximumLatitude", "90"},
                                          {"MinimumLongitude", "0"}}));
  EXPECT_FALSE(three->HasGroundRange());
  EXPECT_FALSE(three->XYRange(minX, maxX, minY, maxY));
  PvlGroup mapping = three->Mapping();
  // The label did hold this keyword, but an incomplete range is left out of the returned groups
  // altogether.
  EXPECT_FALSE(mapping.HasKeyword("MinimumLatitude"));
  EXPECT_EQ(0, three->MappingLatitudes().Keywords());
  EXPECT_EQ(0, three->MappingLongitudes().Keywords());
}

// ---------------------------------------------------------------------------
// The current point, rotation, world coordinates and extent

TEST(ProjectionPoint, RotationTurnsThePlaneAndBack) {
  auto p = plain(with(marsKeywords(), {{"Rotation", "90"}}));
  // The stored point is x cos r + y sin r and y cos r - x sin r. For (1, 0) and 90 degrees that
  // gives (0, -1), and GetX and GetY turn it back to (1, 0).
  p->SetComputedXY(1, 0);
  // The cosine of 90 degrees in radians is about 6e-17 in double precision, so the zero needs an
  // absolute tolerance; EXPECT_DOUBLE_EQ allows only a few representable steps, which are tiny
  // near zero.
  EXPECT_NEAR(0.0, p->XCoordinate(), 1e-15);
  EXPECT_DOUBLE_EQ(-1.0, p->YCoordinate());
  EXPECT_DOUBLE_EQ(1.0, p->GetX());
  EXPECT_NEAR(0.0, p->GetY(), 1e-15);

  auto none = plain(marsKeywords());
  none->SetComputedXY(3, 4);
  EXPECT_EQ(3.0, none->XCoordinate());
  EXPECT_EQ(4.0, none->GetY());
}

TEST(ProjectionPoint, WorldCoordinatesGoThroughTheMapper) {
  auto p = plain(marsKeywords());
  ASSERT_TRUE(p->SetGround(10, 20));
  // Without a mapper, world and projection coordinates are the same, and both resolution and scale
  // are 1.
  EXPECT_EQ(p->XCoordinate(), p->WorldX());
  EXPECT_EQ(p->YCoordinate(), p->WorldY());
  EXPECT_EQ(1.0, p->Resolution());
  EXPECT_EQ(1.0, p->Scale());
  EXPECT_EQ(5.0, p->ToWorldX(5.0));
  EXPECT_EQ(5.0, p->ToProjectionY(5.0));

  // The mapper must come from new and must not be deleted here, because the projection takes
  // ownership.
  p->SetWorldMapper(new TestMapper(0.5, 10.0, 30.0));
  // The mapper turns world (3.5, 5.5) into x 11.5 and y 27.5, and the identity inverse makes those
  // the longitude and latitude. Reading the world coordinates back closes the loop.
  ASSERT_TRUE(p->SetWorld(3.5, 5.5));
  EXPECT_DOUBLE_EQ(11.5, p->XCoordinate());
  EXPECT_DOUBLE_EQ(27.5, p->YCoordinate());
  EXPECT_DOUBLE_EQ(11.5, p->Longitude());
  EXPECT_DOUBLE_EQ(27.5, p->Latitude());
  EXPECT_DOUBLE_EQ(3.5, p->WorldX());
  EXPECT_DOUBLE_EQ(5.5, p->WorldY());
  EXPECT_DOUBLE_EQ(0.5, p->Resolution());
  // The local radius at the true-scale latitude (0: the equatorial radius) per resolution.
  EXPECT_DOUBLE_EQ(3396190.0 / 0.5, p->Scale());
}

namespace {
  //! A mapper that counts its own destruction.
  class CountedMapper : public TestMapper {
    public:
      // Keeps a reference to the caller's counter, so the counter must outlive the mapper.
      CountedMapper(double resolution, int &deleted) : TestMapper(resolution, 0, 0), d(deleted) {}
      ~CountedMapper() override { ++d; }
      int &d;
  };
}

TEST(ProjectionPoint, AReplacedMapperIsDeletedAndTheLastOneGoesWithTheProjection) {
  // Declared outside the inner block because the projection destroys its last mapper when that
  // block ends, and the mapper's destructor still writes to this counter.
  int deleted = 0;
  {
    auto p = plain(marsKeywords());
    CountedMapper *first = new CountedMapper(2.0, deleted);
    p->SetWorldMapper(first);
    // Deleting the old mapper without comparing the pointers would free the one being installed,
    // and the Resolution call below would read freed memory.
    p->SetWorldMapper(first);   // the same mapper again is kept
    EXPECT_EQ(0, deleted);
    EXPECT_EQ(2.0, p->Resolution());
    // Installing a different mapper deletes the first at once, so the count is 1 while the
    // projection is still alive.
    p->SetWorldMapper(new CountedMapper(4.0, deleted));
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(4.0, p->Resolution());
  }
  EXPECT_EQ(2, deleted);
}

TEST(ProjectionPoint, RejectedPointsDoNotGrowTheExtent) {
  auto p = plain(marsKeywords());
  // The extent starts inverted, with the minimum at the largest double and the maximum at its
  // negative, so the first accepted point replaces both ends.
  EXPECT_EQ(DBL_MAX, p->minimumX());
  EXPECT_EQ(-DBL_MAX, p->maximumY());
  // The arguments are latitude, then longitude, so (10, 20) contributes x = 20 and y = 10.
  p->XYRangeCheck(10, 20);
  p->XYRangeCheck(-5, 50);
  p->XYRangeCheck(80, 150);   // rejected
  // Had (80, 150) been counted, the maximum x would be 150 and the maximum y 80.
  EXPECT_EQ(20.0, p->minimumX());
  EXPECT_EQ(50.0, p->maximumX());
  EXPECT_EQ(-5.0, p->minimumY());
  EXPECT_EQ(10.0, p->maximumY());
}

TEST(ProjectionPoint, UniversalGroundFollowsTheConventions) {
  struct Case {
    std::string type, direction, domain;
    double lat, lon;        // universal: planetocentric, positive east
    double wantLon;         // in the projection's direction and domain
  };
  // In a positive-west projection, universal longitude 10 becomes -10, which is written 350 in the
  // 360 domain and stays -10 in the 180 domain. Longitude 725 is two full turns plus 5.
  Case cases[] = {
    {"Planetocentric", "PositiveEast", "360", 20, -10, 350},
    {"Planetocentric", "PositiveEast", "180", 20, 350, -10},
    {"Planetocentric", "PositiveWest", "360", 20, 10, 350},
    {"Planetocentric", "PositiveWest", "180", 20, 10, -10},
    {"Planetographic", "PositiveEast", "360", 20, 725, 5},
  };
  for (Case const &c : cases) {
    auto p = plain(with(marsKeywords(), {{"LatitudeType", c.type},
                                        {"LongitudeDirection", c.direction},
                                        {"LongitudeDomain", c.domain}}));
    // The result is not asserted: a longitude of 350 lies beyond the 100 degree limit of
    // PlainProjection, so that point is not good, yet its coordinates are stored and can be
    // compared.
    p->SetUniversalGround(c.lat, c.lon);
    EXPECT_DOUBLE_EQ(c.wantLon, p->Longitude()) << c.type << c.direction << c.domain;
    // Universal latitudes are planetocentric, so a planetographic projection must hold the
    // converted value. The static conversion used here is compared with PROJ in a test of its own.
    double wantLat = c.type == "Planetocentric" ? c.lat
                     : Projection::ToPlanetographic(c.lat, 3396190.0, 3376200.0);
    EXPECT_DOUBLE_EQ(wantLat, p->Latitude());
    EXPECT_NEAR(c.lat, p->UniversalLatitude(), 1e-12);
    // The universal longitude comes back in 0 to 360 whatever the label's domain: -10 is returned
    // as 350, even from a projection that stores it as -10.
    EXPECT_NEAR(Projection::To360Domain(c.lon), p->UniversalLongitude(), 1e-12);
  }
}

// ---------------------------------------------------------------------------
// The Mapping group and comparison

TEST(ProjectionMapping, KeywordsInTheirOrder) {
  // The keywords are deliberately out of order here, and one of them, Extra, is unknown to the
  // base; the result must have the fixed order listed below and leave Extra out.
  auto p = plain(with(marsKeywords(), {{"Rotation", "5"}, {"MaximumLongitude", "20"},
                                      {"MinimumLongitude", "10"}, {"MaximumLatitude", "5"},
                                      {"MinimumLatitude", "-5"}, {"Scale", "4"},
                                      {"PixelResolution", "100"}, {"TargetName", "Mars"},
                                      {"Extra", "1"}}));
  // The two corners use different units to show that both are stored in meters: 2.5 kilometers
  // becomes 2500.0.
  p->SetUpperLeftCorner(Orva::Displacement(-1500.5, Orva::Displacement::Meters),
                        Orva::Displacement(2.5, Orva::Displacement::Kilometers));
  PvlGroup mapping = p->Mapping();
  std::vector<std::string> names;
  for (int i = 0; i < mapping.Keywords(); i++) names.push_back(mapping[i].Name());
  std::vector<std::string> expected = {
    "TargetName", "ProjectionName", "EquatorialRadius", "PolarRadius", "LatitudeType",
    "LongitudeDirection", "LongitudeDomain", "PixelResolution", "Scale", "UpperLeftCornerX",
    "UpperLeftCornerY", "MinimumLatitude", "MaximumLatitude", "MinimumLongitude",
    "MaximumLongitude", "Rotation"};
  EXPECT_EQ(expected, names);
  EXPECT_EQ("-1500.5", std::string(mapping["UpperLeftCornerX"][0]));
  EXPECT_EQ("meters", mapping["UpperLeftCornerY"].Unit());
  EXPECT_EQ("2500.0", std::string(mapping["UpperLeftCornerY"][0]));

  // A second corner replaces the first.
  p->SetUpperLeftCorner(Orva::Displacement(7, Orva::Displacement::Meters),
                        Orva::Displacement(8, Orva::Displacement::Meters));
  mapping = p->Mapping();
  EXPECT_EQ("7.0", std::string(mapping["UpperLeftCornerX"][0]));
  EXPECT_EQ("8.0", std::string(mapping["UpperLeftCornerY"][0]));
  // Still 16 keywords: six from the starting list, eight of the nine added ones and the two
  // corners. A second corner that was appended instead of replaced would make it 18.
  EXPECT_EQ(names.size(), static_cast<size_t>(mapping.Keywords()));

  PvlGroup lats = p->MappingLatitudes();
  ASSERT_EQ(2, lats.Keywords());
  EXPECT_EQ("MinimumLatitude", lats[0].Name());
  PvlGroup lons = p->MappingLongitudes();
  ASSERT_EQ(2, lons.Keywords());
  EXPECT_EQ("MaximumLongitude", lons[1].Name());
}

// Name, radii and longitude direction decide equality, while the domain and the rotation do not.
TEST(ProjectionMapping, ComparisonIgnoresDomainsAndRanges) {
  auto a = plain(marsKeywords());
  auto b = plain(with(marsKeywords(), {{"LongitudeDomain", "180"}, {"Rotation", "10"}}));
  // Equal radii make this target a sphere, which differs from the others in the polar radius
  // alone.
  auto sphere = plain(with(marsKeywords(), {{"PolarRadius", "3396190.0"}}));
  auto west = plain(with(marsKeywords(), {{"LongitudeDirection", "PositiveWest"}}));
  auto other = plain(marsKeywords());
  other->m_name = "Other";
  EXPECT_TRUE(*a == *b);
  EXPECT_FALSE(*a != *b);
  EXPECT_FALSE(*a == *sphere);
  EXPECT_FALSE(*a == *west);
  EXPECT_TRUE(*a != *other);
  // The projection was equal to the first one until now. Its resolution becomes 2 while the other,
  // without a mapper, still has 1, and that is enough to make them unequal.
  b->SetWorldMapper(new TestMapper(2, 0, 0));
  EXPECT_FALSE(*a == *b);
}

// ---------------------------------------------------------------------------
// Conversions

TEST(ProjectionConversions, Domains) {
  double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double in, to360, to180;
  };
  // Both ends of a domain are kept: 360 stays 360, and -180 and 180 stay apart. Whole turns keep
  // their side, so 720 becomes 360 but -360 becomes 0, and 540 becomes 180 but -540 becomes -180.
  // At 1e20 neighbouring doubles are 16384 apart, so repeatedly subtracting 360 would never change
  // the value; the result has to come from a remainder.
  Case cases[] = {
    {-360, 0, -360 + 360}, {720, 360, 0}, {360, 360, 0}, {0, 0, 0}, {-0.5, 359.5, -0.5},
    {540, 180, 180}, {-180, 180, -180}, {180, 180, 180}, {-540, 180, -180}, {190, 190, -170},
    {1e20, std::fmod(1e20, 360.0), std::fmod(1e20 - 180, 360.0) - 180},
    {-725, 355, -5},
  };
  for (Case const &c : cases) {
    EXPECT_DOUBLE_EQ(c.to360, Projection::To360Domain(c.in)) << c.in;
    EXPECT_DOUBLE_EQ(c.to180, Projection::To180Domain(c.in)) << c.in;
  }
  // NaN and the infinities pass through unchanged instead of raising an error.
  EXPECT_TRUE(std::isnan(Projection::To360Domain(nan)));
  EXPECT_EQ(HUGE_VAL, Projection::To180Domain(HUGE_VAL));
  EXPECT_EQ(-HUGE_VAL, Projection::To360Domain(-HUGE_VAL));

  // Reversing the direction negates the longitude and then moves it into the domain: 90 becomes
  // -90, which is 270 in the 360 domain.
  EXPECT_EQ(270.0, Projection::ToPositiveWest(90, 360));
  EXPECT_EQ(-90.0, Projection::ToPositiveWest(90, 180));
  // The input may lie outside the target domain: 270 west is -270 east, which becomes 90.
  EXPECT_EQ(90.0, Projection::ToPositiveEast(270, 180));
  OrvaTest::expectError([] { Projection::ToPositiveWest(90, 90); }, iException::ProgrammerError,
                        "Domain [90] is not 180 or 360.");
  OrvaTest::expectError([] { Projection::ToPositiveEast(1, 0); }, iException::ProgrammerError,
                        "Domain [0] is not 180 or 360.");
}

TEST(ProjectionConversions, LatitudeTypesAgreeWithProj) {
  double a = 3396190.0, b = 3376200.0;
  std::vector<double> lats = {-89.5, -45, -20, 0, 10, 33.3, 60, 89.99};
  std::ostringstream input;
  input.precision(17);
  // The doubled backslash puts an escape sequence into the Python source, so the quoted string
  // stays on one line there and Python makes the line break. Each row is longitude, latitude,
  // height and time, and 17 digits carry a double without loss.
  for (double lat : lats) input << "0 " << lat << " 0 0\\n";
  // cct +proj=geoc takes geodetic (planetographic) latitudes to geocentric ones.
  std::string out = OrvaTest::python(
      "import subprocess\n"
      "text = '" + input.str() + "'\n"
      "fwd = subprocess.run(['cct', '-d', '12', '+proj=geoc', '+a=3396190', '+b=3376200'],"
      " input=text, capture_output=True, text=True).stdout.split('\\n')\n"
      "inv = subprocess.run(['cct', '-d', '12', '-I', '+proj=geoc', '+a=3396190', '+b=3376200'],"
      " input=text, capture_output=True, text=True).stdout.split('\\n')\n"
      "for f, i in zip(fwd, inv):\n"
      "    if f.strip(): print(f.split()[1], i.split()[1])\n");
  std::istringstream in(out);
  // The script prints one line per latitude with the forward and the inverse result, so this loop
  // must read them in the same order as the input was written.
  for (double lat : lats) {
    double centric, graphic;
    ASSERT_TRUE(in >> centric >> graphic) << out;
    EXPECT_NEAR(centric, Projection::ToPlanetocentric(lat, a, b), 1e-9) << lat;
    EXPECT_NEAR(graphic, Projection::ToPlanetographic(lat, a, b), 1e-9) << lat;
  }
  // A pole is returned exactly, a latitude beyond the pole comes back unchanged, and with equal
  // radii the two latitude types coincide.
  EXPECT_EQ(90.0, Projection::ToPlanetographic(90, a, b));
  EXPECT_EQ(-95.0, Projection::ToPlanetocentric(-95, a, b));
  EXPECT_NEAR(33.3, Projection::ToPlanetographic(33.3, a, a), 1e-13);
}

TEST(ProjectionConversions, RadiusAndEllipsoidFunctionsAgreeWithNumpy) {
  auto p = plain(marsKeywords());
  EXPECT_DOUBLE_EQ(3396190.0, p->LocalRadius(0));
  EXPECT_DOUBLE_EQ(3376200.0, p->LocalRadius(90));
  // The form without an argument uses the latitude of the current point, so a point has to be set
  // first.
  p->SetGround(45, 0);
  EXPECT_DOUBLE_EQ(p->LocalRadius(45), p->LocalRadius());

  // The radius is a b / hypot(a sin lat, b cos lat), which reduces to a at the equator and b at
  // the pole, the two values checked above. The four printed numbers are read back below in this
  // order.
  std::string out = OrvaTest::python(
      "import numpy as np\n"
      "a, b = 3396190.0, 3376200.0\n"
      "e = np.sqrt(1 - (b / a) ** 2)\n"
      "print(repr(a * b / np.hypot(a * np.sin(np.radians(33.0)), b * np.cos(np.radians(33.0)))))\n"
      "print(repr(np.sqrt((1 + e) ** (1 + e) * (1 - e) ** (1 - e))))\n"
      "phi = 0.7\n"
      "print(repr(np.cos(phi) / np.sqrt(1 - (e * np.sin(phi)) ** 2)))\n"
      "c = e * np.sin(phi)\n"
      "print(repr(np.tan((np.pi / 2 - phi) / 2) / ((1 - c) / (1 + c)) ** (e / 2)))\n");
  std::istringstream in(out);
  double radius, e4, m, t;
  ASSERT_TRUE(in >> radius >> e4 >> m >> t) << out;
  EXPECT_NEAR(radius, p->LocalRadius(33.0), 1e-8);
  EXPECT_NEAR(e4, p->e4Compute(), 1e-15);
  EXPECT_NEAR(m, p->mCompute(std::sin(0.7), std::cos(0.7)), 1e-15);
  EXPECT_NEAR(t, p->tCompute(0.7, std::sin(0.7)), 1e-15);
  // Recovers the latitude of 0.7 radians from t. The tolerance is wider than for the closed
  // formulas because this function has to converge on its answer.
  EXPECT_NEAR(0.7, p->phi2Compute(t), 1e-10);

  // The value is exactly 0 at both poles, so t cannot tell one pole from the other.
  EXPECT_EQ(0.0, p->tCompute(M_PI / 2, 1.0));
  EXPECT_EQ(0.0, p->tCompute(-M_PI / 2, -1.0));
  auto sphere = plain(with(marsKeywords(), {{"PolarRadius", "3396190.0"}}));
  // On a sphere the eccentricity is 0 and t is simply the tangent of half the angle from the pole,
  // so the inverse is good to rounding error.
  EXPECT_NEAR(0.3, sphere->phi2Compute(sphere->tCompute(0.3, std::sin(0.3))), 1e-15);
  // A NaN cannot meet the convergence test, and the function reports an error instead of returning
  // a number.
  OrvaTest::expectError([&] { p->phi2Compute(std::numeric_limits<double>::quiet_NaN()); },
                        iException::ProjectionError, "Failed to converge in Projection::tCompute");
}

TEST(ProjectionConversions, EllipsoidFunctionsAgreeWithProj) {
  // PROJ's ellipsoidal polar stereographic (true scale at the pole) puts a
  // latitude at the distance 2 a t / e4 from the pole, and its Mercator with
  // true scale at 30 degrees has y = -a m(30) ln t; phi2Compute inverts t.
  auto p = plain(marsKeywords());
  double a = 3396190.0;
  // Stops short of 90 because t is 0 at the pole and its logarithm is not finite, so the Mercator
  // y has no value there.
  std::vector<double> lats = {89.5, 85, 60, 30, 5, 0, -40};
  std::ostringstream list;
  list.precision(17);
  for (double lat : lats) list << lat << ",";
  std::string out = OrvaTest::python(
      "from pyproj import Proj\n"
      "import math\n"
      "ps = Proj(proj='stere', lat_0=90, lat_ts=90, a=3396190.0, b=3376200.0)\n"
      "merc = Proj(proj='merc', lat_ts=30, a=3396190.0, b=3376200.0)\n"
      "for lat in [" + list.str() + "]:\n"
      "    x, y = ps(0, lat)\n"
      "    print(repr(math.hypot(x, y)), repr(merc(0, lat)[1]))\n");
  std::istringstream in(out);
  // The Mercator scale factor belongs to the latitude of true scale, 30 degrees, and must match
  // lat_ts in the script above.
  double m30 = p->mCompute(std::sin(30 * M_PI / 180), std::cos(30 * M_PI / 180));
  for (double lat : lats) {
    double rho, y;
    ASSERT_TRUE(in >> rho >> y) << out;
    double phi = lat * M_PI / 180;
    double t = p->tCompute(phi, std::sin(phi));
    EXPECT_NEAR(rho, 2 * a * t / p->e4Compute(), 1e-6) << lat;
    // At the equator t is 1 and its logarithm 0, which gives y = 0; south of it t exceeds 1 and y
    // turns negative.
    EXPECT_NEAR(y, -a * m30 * std::log(t), 1e-6) << lat;
    // Here t is derived from PROJ's y and not from tCompute, so an error shared by the two
    // functions cannot cancel out.
    EXPECT_NEAR(phi, p->phi2Compute(std::exp(-y / (a * m30))), 1e-10) << lat;
  }
}

TEST(ProjectionConversions, AnglesAsText) {
  // The sign survives when the degrees are 0, as in -0.25. A value 0.00000036 seconds short of a
  // degree rounds up and carries through to 1 00m 00.000s instead of showing 60 seconds. Negative
  // zero gets no sign, but -1e-12 does, although its digits are all zero.
  std::pair<double, std::string> dms[] = {
    {10.5, "10 30m 00.000s"}, {-0.25, "-0 15m 00.000s"}, {0.0001, "0 00m 00.360s"},
    {0.9999999999, "1 00m 00.000s"}, {359.999, "359 59m 56.400s"}, {0, "0 00m 00.000s"},
    {-0.0, "0 00m 00.000s"}, {-1e-12, "-0 00m 00.000s"},
  };
  for (auto const &c : dms) EXPECT_EQ(c.second, Projection::ToDMS(c.first)) << c.first;

  // Fifteen degrees make an hour. Negative angles are first brought into 0 to 360, so -90 reads as
  // 18h, while 360 stays 24h. The quarter degree in 15.25 is one minute.
  std::pair<double, std::string> hms[] = {
    {180, "12h 00m 00.000s"}, {-90, "18h 00m 00.000s"}, {270, "18h 00m 00.000s"},
    {360, "24h 00m 00.000s"}, {0, "00h 00m 00.000s"}, {15.25, "01h 01m 00.000s"},
  };
  for (auto const &c : hms) EXPECT_EQ(c.second, Projection::ToHMS(c.first)) << c.first;
  EXPECT_EQ(2.0, Projection::ToHours(30));

  // Angles that are not finite have no text form and raise an error, unlike in the domain
  // conversions, which pass them through.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_EQ(0u, OrvaTest::errorsOf([&] { Projection::ToDMS(bad); }).find("**PROGRAMMER ERROR**"));
    EXPECT_EQ(0u, OrvaTest::errorsOf([&] { Projection::ToHMS(bad); }).find("**PROGRAMMER ERROR**"));
  }
}

// ---------------------------------------------------------------------------
// Target radii

TEST(ProjectionTargetRadii, FromThePlanetaryConstantsKernel) {
  PvlGroup radii = Projection::TargetRadii("Mars");
  ASSERT_EQ(3, radii.Keywords());
  EXPECT_EQ("TargetName", radii[0].Name());
  EXPECT_EQ("Mars", std::string(radii[0][0]));
  // Planetary constants kernels hold radii in kilometers, while the keywords are in meters.
  EXPECT_EQ("3396190.0", std::string(radii["EquatorialRadius"][0]));
  EXPECT_EQ("meters", radii["EquatorialRadius"].Unit());
  EXPECT_EQ("3376200.0", std::string(radii["PolarRadius"][0]));
  // The lookup must unload whatever kernel it loaded, or the count would carry over into later
  // calls.
  EXPECT_EQ(0, loadedKernels());

  // Radii of a projection whose group names only its target.
  auto p = plain(with(without(marsKeywords(), {"EquatorialRadius", "PolarRadius"}),
                      {{"TargetName", "Jupiter"}}));
  // The label names another planet and gives no radii, so these numbers can only come from the
  // lookup.
  EXPECT_DOUBLE_EQ(71492000.0, p->EquatorialRadius());
  EXPECT_DOUBLE_EQ(66854000.0, p->PolarRadius());
  EXPECT_EQ(0, loadedKernels());
  // The looked-up radii are available from the accessors, but asking such a projection for its
  // Mapping group raises an error.
  std::string errors = OrvaTest::errorsOf([&] { p->Mapping(); });
  EXPECT_EQ(0u, errors.find("**PVL ERROR**")) << errors;
}

TEST(ProjectionTargetRadii, Failures) {
  OrvaTest::expectError([] { Projection::TargetRadii("Planet Nine"); }, iException::IoError,
                        "Could not convert target name [Planet Nine] to NAIF code");
  // The kernel count must be back at zero on the failing paths as well.
  EXPECT_EQ(0, loadedKernels());

  // These names pass the conversion to a NAIF code, so the failure comes from the later step that
  // looks for the radii.
  for (std::string target : {"Phobos", "Deimos"}) {
    std::string errors = OrvaTest::errorsOf([&] { Projection::TargetRadii(target); });
    EXPECT_EQ(0u, errors.find("**I/O ERROR** Could not find the radii of target [" + target + "]"))
        << errors;
    EXPECT_EQ(0, loadedKernels());
    // CSPICE keeps its error status until it is reset, and many of its routines return at once
    // while it is set, so a status left behind would spoil later calls.
    EXPECT_FALSE(failed_c());
  }

  // The same failure reached through the constructor: the I/O error keeps its text and sits below
  // the Mapping group message.
  auto keywords = with(without(marsKeywords(), {"EquatorialRadius", "PolarRadius"}),
                       {{"TargetName", "Planet Nine"}});
  Pvl label = mappingLabel(keywords);
  std::string errors = OrvaTest::errorsOf([&] { PlainProjection p(label); });
  EXPECT_EQ("**PROJECTION ERROR** Invalid label group [Mapping]\n"
            "**I/O ERROR** Could not convert target name [Planet Nine] to NAIF code", errors);
}

TEST(ProjectionTargetRadii, CompletesAMappingGroupFromTheInstrument) {
  Pvl label;
  Orva::PvlObject cube("OrvaCube");
  PvlGroup inst("Instrument");
  // The two groups name different targets to show which one is used; the Moon's radius expected
  // below means that the Instrument group takes precedence.
  inst.AddKeyword(PvlKeyword("TargetName", "Moon"));
  cube.AddGroup(inst);
  label.AddObject(cube);

  PvlGroup mapping("Mapping");
  mapping.AddKeyword(PvlKeyword("TargetName", "Mars"));
  // One radius alone does not count as given, so this 5 must be replaced by a looked-up value, not
  // kept beside the new radius.
  mapping.AddKeyword(PvlKeyword("PolarRadius", "5"));
  PvlGroup result = Projection::TargetRadii(label, mapping);
  // The caller's group is completed in place: the target name stays first and the two radii
  // follow, three keywords in all.
  ASSERT_EQ(3, mapping.Keywords());
  EXPECT_EQ("EquatorialRadius", mapping[1].Name());
  EXPECT_EQ("1737400.0", std::string(mapping[1][0]));
  EXPECT_EQ("PolarRadius", mapping[2].Name());
  EXPECT_EQ("meters", mapping[2].Unit());
  EXPECT_EQ(3, result.Keywords());

  // A complete group is returned as it is.
  PvlGroup complete("Mapping");
  // With both radii present no lookup is needed, and the label's Moon has no influence on the
  // values.
  complete.AddKeyword(PvlKeyword("EquatorialRadius", "1"));
  complete.AddKeyword(PvlKeyword("PolarRadius", "2"));
  EXPECT_EQ("2", std::string(Projection::TargetRadii(label, complete)["PolarRadius"][0]));
}

// ---------------------------------------------------------------------------
// The test projections through the factory, against PROJ

namespace {
  // The rotation is text because it is pasted unchanged into both the label and the Python source.
  struct ProjCase {
    std::string projection, latType, direction, domain, rotation;
    double lat, lon;   // universal
  };

  Pvl testProjectionLabel(ProjCase const &c) {
    // The centre of longitude 30 and latitude 15 is repeated as lon_0 and lat_ts in the Python
    // script below; both places must change together.
    auto keywords = with(marsKeywords(), {{"ProjectionName", c.projection},
                                          {"LatitudeType", c.latType},
                                          {"LongitudeDirection", c.direction},
                                          {"LongitudeDomain", c.domain},
                                          {"Rotation", c.rotation},
                                          {"CenterLongitude", "30"}, {"CenterLatitude", "15"}});
    return mappingLabel(keywords);
  }
}

TEST(ProjectionTestPlugins, ForwardAndInverseAgreeWithProj) {
  std::vector<ProjCase> cases;
  // Five cases for each projection, which between them cover both latitude types, both directions,
  // both domains, both hemispheres and a rotated plane.
  for (std::string proj : {"Equirectangular", "Sinusoidal"}) {
    cases.push_back({proj, "Planetocentric", "PositiveEast", "360", "0", 20, 50});
    cases.push_back({proj, "Planetographic", "PositiveEast", "360", "0", -35, 10});
    cases.push_back({proj, "Planetocentric", "PositiveWest", "360", "0", 60, 100});
    cases.push_back({proj, "Planetographic", "PositiveWest", "180", "0", -70, 340});
    cases.push_back({proj, "Planetocentric", "PositiveEast", "180", "30", 5, -20});
  }

  // The expected x, y: the planetographic latitude from cct, then proj's
  // formulas on the sphere of the equatorial radius with lon_0 = 30 in the
  // projection's own longitudes (a positive-west projection's x grows
  // eastward, so its x is negated), then the rotation.
  std::ostringstream rows;
  rows.precision(17);
  // Writes each case as a Python tuple. The comma after the last one is valid in a Python list.
  for (ProjCase const &c : cases) {
    rows << "('" << c.projection << "','" << c.latType << "','" << c.direction << "',"
         << c.rotation << "," << c.lat << "," << c.lon << "),";
  }
  // Universal longitude 340 in a positive-west case becomes -340, and the wrap (-340 + 180) % 360
  // - 180 makes it 20; Python's remainder is not negative here.
  std::string out = OrvaTest::python(
      "import subprocess, math\n"
      "from pyproj import Proj\n"
      "a, b = 3396190.0, 3376200.0\n"
      "for name, lt, d, rot, lat, lon in [" + rows.str() + "]:\n"
      "    if lt == 'Planetographic':\n"
      "        r = subprocess.run(['cct', '-d', '15', '-I', '+proj=geoc', '+a=%r' % a, '+b=%r' % b],"
      " input='0 %r 0 0\\n' % lat, capture_output=True, text=True).stdout.split()\n"
      "        lat = float(r[1])\n"
      "    lam = lon if d == 'PositiveEast' else -lon\n"
      "    lam = (lam + 180) % 360 - 180\n"
      "    if name == 'Equirectangular':\n"
      "        p = Proj(proj='eqc', R=a, lat_ts=15, lon_0=30)\n"
      "    else:\n"
      "        p = Proj(proj='sinu', R=a, lon_0=30)\n"
      "    x, y = p(lam, lat)\n"
      "    if d == 'PositiveWest': x = -x\n"
      "    t = math.radians(rot)\n"
      "    print(repr(x * math.cos(t) + y * math.sin(t)), repr(y * math.cos(t) - x * math.sin(t)))\n");
  std::istringstream in(out);
  for (ProjCase const &c : cases) {
    double x, y;
    ASSERT_TRUE(in >> x >> y) << out;
    Pvl label = testProjectionLabel(c);
    // The factory returns a pointer that the caller must delete, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<Projection> proj(Orva::ProjectionFactory::Create(label));
    std::string what = c.projection + " " + c.latType + " " + c.direction + " " + c.domain +
                       " rotation " + c.rotation;
    ASSERT_TRUE(proj->SetUniversalGround(c.lat, c.lon)) << what;
    EXPECT_NEAR(x, proj->XCoordinate(), 1e-6) << what;
    EXPECT_NEAR(y, proj->YCoordinate(), 1e-6) << what;

    // Back through the inverse, and through world coordinates of a mapper.
    ASSERT_TRUE(proj->SetCoordinate(x, y)) << what;
    // The inverse starts from PROJ's x and y, so it is checked on its own and not merely as
    // undoing this projection's forward step.
    EXPECT_NEAR(c.lat, proj->UniversalLatitude(), 1e-9) << what;
    EXPECT_NEAR(Projection::To360Domain(c.lon), proj->UniversalLongitude(), 1e-9) << what;
    // The plain pointer is kept to compute world coordinates after the projection has taken
    // ownership; it stays valid while the projection lives and no other mapper is installed.
    TestMapper *mapper = new TestMapper(250.0, -5e5, 4e5);
    proj->SetWorldMapper(mapper);
    ASSERT_TRUE(proj->SetWorld(mapper->WorldX(x), mapper->WorldY(y))) << what;
    EXPECT_NEAR(c.lat, proj->UniversalLatitude(), 1e-9) << what;
    EXPECT_NEAR(mapper->WorldX(x), proj->WorldX(), 1e-9) << what;
  }
}

TEST(ProjectionTestPlugins, OwnKeywordsAndExtent) {
  ProjCase c{"Equirectangular", "Planetocentric", "PositiveEast", "360", "0", 0, 0};
  Pvl label = testProjectionLabel(c);
  // The limits are added to the group inside the label, and this has to happen before Create,
  // because the ground range is read during construction.
  label.FindGroup("Mapping", Pvl::Traverse).AddKeyword(PvlKeyword("MinimumLatitude", "-10"));
  label.FindGroup("Mapping", Pvl::Traverse).AddKeyword(PvlKeyword("MaximumLatitude", "10"));
  label.FindGroup("Mapping", Pvl::Traverse).AddKeyword(PvlKeyword("MinimumLongitude", "20"));
  label.FindGroup("Mapping", Pvl::Traverse).AddKeyword(PvlKeyword("MaximumLongitude", "40"));
  std::unique_ptr<Projection> eq(Orva::ProjectionFactory::Create(label));
  EXPECT_TRUE(eq->IsEquatorialCylindrical());
  EXPECT_EQ(15.0, eq->TrueScaleLatitude());
  EXPECT_EQ("Equirectangular", eq->ProjectionName());
  PvlGroup mapping = eq->Mapping();
  // A projection's own keywords follow those of the base, so its last one closes the group.
  EXPECT_EQ("CenterLatitude", mapping[mapping.Keywords() - 1].Name());
  EXPECT_TRUE(mapping.HasKeyword("CenterLongitude"));

  double minX, maxX, minY, maxY;
  ASSERT_TRUE(eq->XYRange(minX, maxX, minY, maxY));
  double a = 3396190.0;
  // Longitudes 20 to 40 lie 10 degrees to either side of the centre at 30. Their x is a times the
  // offset in radians times cos 15, about 572550 meters, while y is a times the latitude without
  // the cosine.
  EXPECT_NEAR(a * (-10 * M_PI / 180) * std::cos(15 * M_PI / 180), minX, 1e-6);
  EXPECT_NEAR(a * (10 * M_PI / 180) * std::cos(15 * M_PI / 180), maxX, 1e-6);
  EXPECT_NEAR(a * (-10 * M_PI / 180), minY, 1e-6);

  c.projection = "Sinusoidal";
  Pvl sinLabel = testProjectionLabel(c);
  std::unique_ptr<Projection> sinu(Orva::ProjectionFactory::Create(sinLabel));
  EXPECT_FALSE(sinu->IsEquatorialCylindrical());
  EXPECT_TRUE(*sinu != *eq);
  // A second object built from the same label must compare equal although it is a different
  // instance.
  std::unique_ptr<Projection> sinu2(Orva::ProjectionFactory::Create(sinLabel));
  EXPECT_TRUE(*sinu == *sinu2);
}

// Projects a grid of points over each ground range and requires all of them to lie inside the
// extent that XYRange reports, then checks that an unrotated extent is not much larger than the
// points need.
TEST(ProjectionTestPlugins, XYRangeHoldsTheProjectionOfEveryGroundPointOfTheRange) {
  struct RangeCase {
    std::string what, direction, domain, rotation, center;
    double minLat, maxLat, minLon, maxLon;
  };
  // The x extremes can lie inside the range instead of at its ends. With the centre at 343,
  // longitudes 0 and 360 are both 17 degrees east of it, while the map's edges are at 163. In the
  // case north of the equator, the sinusoidal x is widest at latitude 10, the limit closest to the
  // equator.
  std::vector<RangeCase> cases = {
    // The whole planet about a centre away from the range's ends: both edges of the map.
    {"whole planet", "PositiveEast", "360", "0", "343", -90, 90, 0, 360},
    {"centre inside, no far meridian", "PositiveEast", "360", "0", "30", -10, 10, 20, 40},
    {"far meridian inside, north of the equator", "PositiveEast", "360", "0", "0", 10, 60, 100, 300},
    {"positive west", "PositiveWest", "360", "0", "30", -60, -5, 150, 250},
    {"domain 180", "PositiveEast", "180", "0", "30", -45, 30, -180, 180},
    {"range off the centre's side", "PositiveEast", "360", "0", "10", -20, 20, 60, 120},
    {"rotated", "PositiveEast", "360", "30", "343", -90, 90, 0, 360},
  };
  double const a = 3396190.0;
  for (std::string projection : {"Equirectangular", "Sinusoidal", "ExampleSinusoidal"}) {
    for (RangeCase const &c : cases) {
      SCOPED_TRACE(projection + ", " + c.what);
      auto keywords = with(marsKeywords(), {{"ProjectionName", projection},
                                            {"LongitudeDirection", c.direction},
                                            {"LongitudeDomain", c.domain},
                                            {"Rotation", c.rotation},
                                            {"CenterLongitude", c.center},
                                            {"CenterLatitude", "15"},
                                            {"MinimumLatitude", std::to_string(c.minLat)},
                                            {"MaximumLatitude", std::to_string(c.maxLat)},
                                            {"MinimumLongitude", std::to_string(c.minLon)},
                                            {"MaximumLongitude", std::to_string(c.maxLon)}});
      Pvl label = mappingLabel(keywords);
      std::unique_ptr<Projection> proj(Orva::ProjectionFactory::Create(label));
      double minX, maxX, minY, maxY;
      ASSERT_TRUE(proj->XYRange(minX, maxX, minY, maxY));

      // Half a degree apart, the range's ends included.
      int const latSteps = 2 * int(c.maxLat - c.minLat), lonSteps = 2 * int(c.maxLon - c.minLon);
      // Starts inverted, so the first sample sets both ends of each range.
      double lowX = HUGE_VAL, highX = -HUGE_VAL, lowY = HUGE_VAL, highY = -HUGE_VAL;
      int outside = 0;
      for (int i = 0; i <= latSteps; i++) {
        // Computed from the index and not by adding a step repeatedly, so no error builds up and
        // the last row falls exactly on the range's end: -90 + 180 * 360 / 360 = 90.
        double lat = c.minLat + (c.maxLat - c.minLat) * i / latSteps;
        for (int j = 0; j <= lonSteps; j++) {
          double lon = c.minLon + (c.maxLon - c.minLon) * j / lonSteps;
          ASSERT_TRUE(proj->SetGround(lat, lon)) << lat << " " << lon;
          double x = proj->XCoordinate(), y = proj->YCoordinate();
          if (x < minX - 1e-6 || x > maxX + 1e-6 || y < minY - 1e-6 || y > maxY + 1e-6) {
            // Reports only the first point outside and counts the others, since the whole planet
            // has 361 * 721 samples and could otherwise flood the output.
            if (outside++ == 0) ADD_FAILURE() << "(" << lat << ", " << lon << ") projects to ("
                                              << x << ", " << y << ") outside x " << minX
                                              << ".." << maxX << ", y " << minY << ".." << maxY;
          }
          lowX = std::min(lowX, x);
          highX = std::max(highX, x);
          lowY = std::min(lowY, y);
          highY = std::max(highY, y);
        }
      }
      EXPECT_EQ(0, outside);
      // Unrotated, the extent is the samples' within a half-degree step.
      if (c.rotation == "0") {
        // Half a degree along the equator, about 29637 meters. A map edge may fall between two
        // samples or be reached from one side only, so x can miss it by up to one step.
        double step = a * 0.5 * M_PI / 180;
        EXPECT_NEAR(lowX, minX, step);
        EXPECT_NEAR(highX, maxX, step);
        // The latitude limits are sampled exactly and y does not depend on the longitude in these
        // projections, so no step allowance is needed.
        EXPECT_NEAR(lowY, minY, 1e-6);
        EXPECT_NEAR(highY, maxY, 1e-6);
      }
    }
  }
}
