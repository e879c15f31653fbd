/*
 * Exercises the shared part of a seeder through NullSeeder, a subclass that adds no behaviour, so
 * that the results come from the base class alone. The tests build a definition, construct a
 * seeder from it and look at the limits, the messages of StandardTests, the errors of a bad
 * definition and the leftover keywords. testsOf turns WKT into the polygon and envelope that
 * StandardTests takes.
 */
#include "PolygonSeeder.h"

#include <memory>

#include <gtest/gtest.h>

#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>
#include <geos/io/WKTReader.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "PolygonTestSupport.h"
#include "PolygonTools.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using Orva::Pvl;
using Orva::PvlGroup;
using Orva::PvlKeyword;

namespace {
  //! The smallest seeder there is: one that seeds nothing.
  class NullSeeder : public Orva::PolygonSeeder {
    public:
      explicit NullSeeder(Pvl &pvl) : Orva::PolygonSeeder(pvl) {}
      // The defaulted copy calls the base copy constructor, which is what the last test relies on.
      NullSeeder(NullSeeder const &other) = default;
      std::vector<geos::geom::Point *> Seed(const geos::geom::MultiPolygon *,
                                            Orva::Projection *) override {
        return {};
      }
  };

  std::string testsOf(Orva::PolygonSeeder &seeder, std::string const &wkt) {
    std::unique_ptr<geos::geom::MultiPolygon> m = OrvaTest::multiPolygon(wkt);
    // The envelope belongs to the multipolygon, so m must live until StandardTests has returned.
    return seeder.StandardTests(m.get(), m->getEnvelopeInternal());
  }
}

TEST(PolygonSeeder, OnlyNameGivesZeroMinimums) {
  Pvl pvl = OrvaTest::seederDefinition({PvlKeyword("Name", "Grid")});
  NullSeeder seeder(pvl);
  EXPECT_EQ(0.0, seeder.MinimumArea());
  EXPECT_EQ(0.0, seeder.MinimumThickness());
  EXPECT_EQ("", testsOf(seeder, "POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))"));
  std::unique_ptr<geos::geom::MultiPolygon> empty = Orva::globalFactory.createMultiPolygon();
  geos::geom::Envelope none;
  // Area and envelope side are both 0 here, so the ratio is a NaN; the comparison with the zero
  // minimum is false and the empty polygon passes.
  EXPECT_EQ("", seeder.StandardTests(empty.get(), &none));

  PvlGroup params = seeder.PluginParameters("Seeder");
  // The checks go by index, so they also fix the order in which PluginParameters adds its
  // keywords.
  ASSERT_EQ(3, params.Keywords());
  EXPECT_EQ("Name", params[0].Name());
  EXPECT_EQ("Grid", std::string(params[0][0]));
  EXPECT_EQ("MinimumThickness", params[1].Name());
  EXPECT_EQ("0.0", std::string(params[1][0]));
  EXPECT_EQ("MinimumArea", params[2].Name());
  EXPECT_EQ("0.0", std::string(params[2][0]));
}

TEST(PolygonSeeder, StandardTestsCheckAreaFirstThenThickness) {
  struct Case {
    std::string area, thickness, polygon, result;
  };
  // The limits are inclusive: 2 by 5 has exactly the area 10 and passes, while 9.5 by 1 falls
  // short. The 40 by 2.5 strip has the ratio 100 / 1600 = 0.0625, which passes at 0.0625 and fails
  // at 0.07. The last case breaks both limits, and only the area is reported because it is tested
  // first.
  Case cases[] = {
    {"10", "0", "POLYGON ((0 0, 9.5 0, 9.5 1, 0 1, 0 0))", "Polygon did not meet the minimum area of [10.0]"},
    {"10", "0", "POLYGON ((0 0, 2 0, 2 5, 0 5, 0 0))", ""},
    {"0", "0.07", "POLYGON ((0 0, 40 0, 40 2.5, 0 2.5, 0 0))",
     "Polygon did not meet the minimum thickness ratio of [0.07]"},
    {"0", "0.0625", "POLYGON ((0 0, 40 0, 40 2.5, 0 2.5, 0 0))", ""},
    {"1000", "0.9", "POLYGON ((0 0, 40 0, 40 2.5, 0 2.5, 0 0))",
     "Polygon did not meet the minimum area of [1000.0]"},
  };
  for (Case const &c : cases) {
    Pvl pvl = OrvaTest::seederDefinition({PvlKeyword("Name", "Grid"), PvlKeyword("MinimumArea", c.area),
                          PvlKeyword("MinimumThickness", c.thickness)});
    NullSeeder seeder(pvl);
    EXPECT_EQ(c.result, testsOf(seeder, c.polygon)) << c.polygon;
  }
}

TEST(PolygonSeeder, BadDefinitionsNameTheirLocation) {
  struct Case {
    Pvl pvl;
    std::string location;
  };
  std::vector<Case> cases;
  // Name is read before MinimumArea, so its absence is reported although the other keyword is well
  // formed.
  cases.push_back({OrvaTest::seederDefinition({PvlKeyword("MinimumArea", "1")}), "Name"});
  cases.push_back({OrvaTest::seederDefinition({PvlKeyword("Name", "Grid"), PvlKeyword("MinimumArea", "big")}),
                   "MinimumArea"});
  cases.push_back({OrvaTest::seederDefinition({PvlKeyword("Name", "Grid"), PvlKeyword("MinimumThickness", "thin")}),
                   "MinimumThickness"});
  // With no group at all, reading stops at the first step, before any keyword is looked for.
  cases.push_back({Pvl(), "Algorithm"});
  for (Case &c : cases) {
    OrvaTest::expectError([&] { NullSeeder s(c.pvl); }, Orva::iException::UserError,
                          "Improper format for PolygonSeeder PVL []. Location [" + c.location + "]");
  }

  // The cause stays in the list beneath the seeder's message.
  Pvl noName = OrvaTest::seederDefinition({});
  std::string errors = OrvaTest::errorsOf([&] { NullSeeder s(noName); });
  EXPECT_NE(std::string::npos, errors.find("Name")) << errors;
  EXPECT_NE(errors.find("Improper format"), errors.rfind("**")) << errors;
}

TEST(PolygonSeeder, InvalidInputKeepsOnlyUnreadKeywords) {
  Pvl pvl = OrvaTest::seederDefinition({PvlKeyword("Name", "Grid"), PvlKeyword("MinimumArea", "5"),
                        PvlKeyword("Wiggle", "3")});
  NullSeeder seeder(pvl);
  Pvl left = seeder.InvalidInput();
  PvlGroup &group = left.FindGroup("PolygonSeederAlgorithm", Pvl::Traverse);
  ASSERT_EQ(1, group.Keywords());
  EXPECT_EQ("Wiggle", group[0].Name());
  EXPECT_TRUE(left.HasObject("AutoSeed"));
  // The caller's definition still has its three keywords, since the seeder strikes them from its
  // own copy.
  EXPECT_EQ(3, pvl.FindGroup("PolygonSeederAlgorithm", Pvl::Traverse).Keywords());

  // A copy takes the values but no leftover definition, and is safe to use.
  NullSeeder copy(seeder);
  // The value 5 is copied as a field, whereas the leftovers of the copy start from a new, empty
  // Pvl.
  EXPECT_EQ(5.0, copy.MinimumArea());
  EXPECT_EQ(0, copy.InvalidInput().Objects());
  EXPECT_EQ(0, copy.InvalidInput().Groups());
}

