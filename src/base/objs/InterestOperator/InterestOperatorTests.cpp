/*
 * Checks how an interest operator reads its definition, searches a cube around a start position,
 * judges whole control points and clips its search to an overlap polygon. Most checks use a small
 * operator whose interests come from a table, run over cubes whose pixel values encode their own
 * position, so a test can tell which windows the search loaded. Control flows from a definition
 * through the operator's constructor into Operate, InterestByPoint or FindOverlap; the latter two
 * need the serial number list read first. Fixtures build the cubes in a temporary directory, and
 * results of the built-in operators and of the polygon work are compared with values calculated in
 * Python.
 */
#include "InterestOperator.h"

#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <geos/geom/MultiPolygon.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/Point.h>
#include <geos/io/WKTWriter.h>

#include "Camera.h"
#include "Chip.h"
#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "iException.h"
#include "ImagePolygon.h"
#include "InterestOperatorFactory.h"
#include "InterestTestSupport.h"
#include "MapCubeTestSupport.h"
#include "OrvaTestSupport.h"
#include "PolygonTools.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "UniversalGroundMap.h"

using Orva::ControlMeasure;
using Orva::ControlPoint;
using Orva::Cube;
using Orva::iException;
using Orva::InterestOperator;
using Orva::Pvl;
using Orva::PvlGroup;
using Orva::PvlKeyword;
using Orva::PvlObject;
using Orva::UniversalGroundMap;

namespace {
  /**
   * An operator over cubes whose pixel values s + 100 l name their pixel: it
   * records every window it is given (size and the pixel at its tack) and
   * returns the interest a table gives that pixel, else a fallback.
   */
  class Probe : public InterestOperator {
    public:
      explicit Probe(Pvl &pvl) : InterestOperator(pvl) {}

      // Chip size first, then the cube position decoded from the pixel at the chip's tack.
      struct Window { int samples, lines, sample, line; };

      // The tack is found with integer division, so an even size takes the pixel left of or above
      // the middle: 5 samples give chip sample 3, 4 samples give 2. The base class calls this
      // during a search, and the answer depends on that one pixel alone.
      double Interest(Orva::Chip &chip) override {
        double v = chip.GetValue((chip.Samples() - 1) / 2 + 1, (chip.Lines() - 1) / 2 + 1);
        // Leaving before the push means that windows counts just the candidates with a real value
        // at the tack. Tests of clipping and of cube edges rely on that, and a special value could
        // not be decoded into a position anyway.
        if (Orva::IsSpecial(v)) return Orva::Null;
        int line = static_cast<int>(v / 100.0);
        int sample = static_cast<int>(v) - 100 * line;
        windows.push_back({chip.Samples(), chip.Lines(), sample, line});
        auto it = table.find({sample, line});
        return it == table.end() ? fallback : it->second;
      }

      // Keyed by (sample, line) in cube coordinates, not by chip position.
      std::map<std::pair<int, int>, double> table;
      // Lies above the minimum of 0 that many tests use, so an unlisted pixel still makes a
      // successful search, and below the table values, so a listed pixel wins over it.
      double fallback = 1.0;
      // Grows across calls to Operate and InterestByPoint and is not reset between them, so a test
      // that counts windows needs a fresh probe.
      std::vector<Window> windows;
  };

  // Gives the tests a temporary directory and one cube with its ground map, both built on first
  // use so that tests working on definitions alone do not pay for them.
  class InterestOperatorTest : public ::testing::Test {
    protected:
      // Clear is static, so what it resets is shared between tests. Text left over from one test
      // could otherwise stand before the message that another expects at position 0.
      void SetUp() override { iException::Clear(); }
      void TearDown() override { iException::Clear(); }

      //! The 24 x 24 cube of position values with the test camera.
      Cube &positionCube() {
        // The cube and its map are made together, so a non-null m_cube implies a non-null m_map.
        if (!m_cube) {
          std::string file = OrvaTest::interestCube(dir, "400", 24, 24,
                                                    OrvaTest::positionPixels(24, 24));
          m_cube.reset(new Cube);
          m_cube->open(file);
          m_map.reset(new UniversalGroundMap(*m_cube));
        }
        return *m_cube;
      }

      // Asks for the cube first because the map is created there. That also lets a test pass
      // positionCube() and groundMap() to one call, whose arguments may be evaluated in either
      // order.
      UniversalGroundMap &groundMap() {
        positionCube();
        return *m_map;
      }

      // Members are destroyed in reverse order: the map goes before the cube it was built from,
      // and the cube before the directory that holds its file.
      OrvaTest::TempDir dir;
      std::unique_ptr<Cube> m_cube;
      std::unique_ptr<UniversalGroundMap> m_map;
  };

  // Joins the keywords in stored order as "Name=value" with single spaces, so one string
  // comparison checks names, values and order. It takes the first value of a keyword and so needs
  // at least one in each.
  std::string texts(PvlGroup const &group) {
    std::string text;
    for (int i = 0; i < group.Keywords(); i++) {
      text += (i ? " " : "") + group[i].Name() + "=" + std::string(group[i][0]);
    }
    return text;
  }
}

TEST_F(InterestOperatorTest, OptionsAreReadAndLogged) {
  // The four sizes all differ, so a swap of samples with lines, or of the two deltas, would show.
  // The extra Name value checks that a keyword is logged with its whole list.
  Pvl pvl = OrvaTest::interestDefinition("Probe", 5, 3, 2, 1, 0.25);
  pvl.FindGroup("Operator").FindKeyword("Name").AddValue("Second");
  // The group may sit inside an object.
  Pvl nested;
  PvlObject object("Definitions");
  object.AddGroup(pvl.FindGroup("Operator"));
  nested.AddObject(object);

  Probe probe(nested);
  EXPECT_EQ(5, probe.Samples());
  EXPECT_EQ(3, probe.Lines());
  EXPECT_EQ(2, probe.DeltaSamp());
  EXPECT_EQ(1, probe.DeltaLine());
  EXPECT_EQ(0.25, probe.MinimumInterest());
  EXPECT_EQ(0.0, probe.WorstInterest());
  EXPECT_EQ(0.0, probe.InterestAmount());
  EXPECT_EQ(nullptr, probe.ClipPolygon());
  EXPECT_EQ(0, probe.Padding());
  PvlGroup options = probe.Operator();
  EXPECT_EQ("InterestOptions", options.Name());
  // DeltaLine comes before DeltaSamp in the log, although the helper takes them the other way
  // round.
  EXPECT_EQ("Name=Probe Samples=5 Lines=3 DeltaLine=1 DeltaSamp=2 MinimumInterest=0.25",
            texts(options));
  EXPECT_EQ(2, options["Name"].Size());
  // No "ValidMeasure" group: the validity definition has its defaults and an empty log.
  EXPECT_EQ(0, probe.GetLogPvl()->Groups());
  // Equal interests compare as true, which lets a later candidate replace an earlier one. A NaN as
  // first argument compares as false, so it cannot displace a real interest.
  EXPECT_TRUE(probe.CompareInterests(2.0, 2.0));
  EXPECT_FALSE(probe.CompareInterests(1.0, 2.0));
  EXPECT_FALSE(probe.CompareInterests(NAN, 2.0));

  PvlObject empty("Empty");
  // One group is appended even though it has neither a name nor keywords.
  probe.AddGroup(empty);
  ASSERT_EQ(1, empty.Groups());
  EXPECT_EQ("", empty.Group(0).Name());
  EXPECT_EQ(0, empty.Group(0).Keywords());
}

TEST_F(InterestOperatorTest, ImproperDefinitionsNameTheirFile) {
  std::string file = dir.file("def.pvl");
  // Complete except for MinimumInterest. It is read from a real file so that the error has a file
  // name to report.
  OrvaTest::writeFile(file, "Group = Operator\n  Name = Probe\n  Samples = 3\n  Lines = 3\n"
                            "  DeltaLine = 1\n  DeltaSamp = 1\nEndGroup\nEnd\n");
  Pvl noMinimum(file);
  std::string errors = OrvaTest::errorsOf([&] { Probe p(noMinimum); });
  // Position 0 requires the general message to open the text; the specific cause is looked for
  // further on.
  EXPECT_EQ(0u, errors.find("**USER ERROR** Improper format for InterestOperator PVL [" +
                            noMinimum.FileName() + "]")) << errors;
  EXPECT_NE(std::string::npos, errors.find("Keyword [MinimumInterest] does not exist"))
      << errors;

  // A definition built in memory has no file name, hence the empty brackets in the message.
  Pvl none;
  errors = OrvaTest::errorsOf([&] { Probe p(none); });
  EXPECT_EQ(0u, errors.find("**USER ERROR** Improper format for InterestOperator PVL []"))
      << errors;
  EXPECT_NE(std::string::npos, errors.find("Unable to find group [Operator]")) << errors;

  Pvl text = OrvaTest::interestDefinition("Probe", 3, 3, 1, 1, 0);
  // The keyword exists here, but its text cannot be converted to a number, which must lead to the
  // same general error as a missing keyword.
  text.FindGroup("Operator")["DeltaSamp"] = "wide";
  errors = OrvaTest::errorsOf([&] { Probe p(text); });
  EXPECT_EQ(0u, errors.find("**USER ERROR** Improper format")) << errors;

  // What was read before the failure stays logged.
  Pvl good = OrvaTest::interestDefinition("Probe", 3, 3, 1, 1, 0);
  Probe probe(good);
  // Parsing again adds to the log instead of replacing it. The six keywords of the good definition
  // are followed by the five that were read before MinimumInterest was found missing.
  EXPECT_THROW(probe.Parse(noMinimum), iException);
  iException::Clear();
  EXPECT_EQ("Name=Probe Samples=3 Lines=3 DeltaLine=1 DeltaSamp=1 MinimumInterest=0.0 "
            "Name=Probe Samples=3 Lines=3 DeltaLine=1 DeltaSamp=1", texts(probe.Operator()));
}

TEST_F(InterestOperatorTest, CandidatesCoverTheSearchWindow) {
  struct Case {
    int samples, lines, deltaSamp, deltaLine;
    int candidates;
  };
  // Candidates number (2 deltaSamp + 1)(2 deltaLine + 1): deltas 2 and 1 give 5 x 3 = 15, and
  // deltas 1 and 2 give 3 x 5 = 15. A delta of -1 gives a range from start + 1 to start - 1, which
  // is empty, so the search fails without loading a window.
  const Case cases[] = {
    {1, 1, 0, 0, 1},
    {5, 3, 2, 1, 15},
    {3, 3, 1, 2, 15},
    {5, 3, -1, 1, 0},
    {5, 3, 1, -1, 0},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(std::to_string(c.samples) + "x" + std::to_string(c.lines) + " +-" +
                 std::to_string(c.deltaSamp) + "/" + std::to_string(c.deltaLine));
    Pvl pvl = OrvaTest::interestDefinition("Probe", c.samples, c.lines, c.deltaSamp,
                                           c.deltaLine, 0);
    Probe probe(pvl);
    bool found = probe.Operate(positionCube(), groundMap(), 12, 10);
    // Stops the case on a wrong count, because the loops below index the windows by a running
    // number.
    ASSERT_EQ(static_cast<size_t>(c.candidates), probe.windows.size());
    EXPECT_EQ(c.candidates > 0, found);
    // Windows line by line, then sample by sample, around the start position.
    size_t k = 0;
    // Uses the same bounds as the expected search, so a negative delta skips the loop body here as
    // well.
    for (int l = 10 - c.deltaLine; l <= 10 + c.deltaLine; l++) {
      for (int s = 12 - c.deltaSamp; s <= 12 + c.deltaSamp; s++, k++) {
        ASSERT_LT(k, probe.windows.size());
        EXPECT_EQ(c.samples, probe.windows[k].samples);
        EXPECT_EQ(c.lines, probe.windows[k].lines);
        EXPECT_EQ(s, probe.windows[k].sample) << k;
        EXPECT_EQ(l, probe.windows[k].line) << k;
      }
    }
    if (found) {
      // All interests tie: the start position is nearest.
      EXPECT_EQ(12.0, probe.CubeSample());
      EXPECT_EQ(10.0, probe.CubeLine());
      EXPECT_EQ(1.0, probe.InterestAmount());
    }
  }
}

TEST_F(InterestOperatorTest, TiesGoToTheNearerCandidateThenTheLater) {
  struct Case {
    std::string name;
    std::map<std::pair<int, int>, double> table;
    double sample, line;
  };
  // Distances are measured from the start (12, 10). In the first case they are 1 and 2, in the
  // second both are 1. In the third, (13, 11) is about 1.41 away and (12, 8) is 2 away. The last
  // case puts the smaller interest on the start itself, which shows that distance matters only
  // between equal interests.
  const Case cases[] = {
    // Nearer by cube position, although farther by chip position.
    {"nearer", {{{11, 10}, 5.0}, {{14, 10}, 5.0}}, 11, 10},
    {"equal distance, later wins", {{{11, 10}, 5.0}, {{13, 10}, 5.0}}, 13, 10},
    {"diagonal versus straight", {{{13, 11}, 5.0}, {{12, 8}, 5.0}}, 13, 11},
    {"larger beats nearer", {{{12, 10}, 5.0}, {{10, 8}, 6.0}}, 10, 8},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    // One-pixel windows make chip and candidate the same pixel, and deltas of 2 reach every
    // position in the table.
    Pvl pvl = OrvaTest::interestDefinition("Probe", 1, 1, 2, 2, 0);
    Probe probe(pvl);
    probe.table = c.table;
    ASSERT_TRUE(probe.Operate(positionCube(), groundMap(), 12, 10));
    EXPECT_EQ(c.sample, probe.CubeSample());
    EXPECT_EQ(c.line, probe.CubeLine());
  }
}

TEST_F(InterestOperatorTest, TheMinimumInterestItselfSucceeds) {
  Pvl pvl = OrvaTest::interestDefinition("Probe", 1, 1, 1, 1, 5.0);
  Probe probe(pvl);
  // Replaces the table, so the other eight candidates return the fallback of 1.0 and 5.0 is the
  // best, exactly equal to the minimum.
  probe.table = {{{13, 9}, 5.0}};
  ASSERT_TRUE(probe.Operate(positionCube(), groundMap(), 12, 10));
  EXPECT_EQ(5.0, probe.InterestAmount());
  EXPECT_EQ(13.0, probe.CubeSample());
  EXPECT_EQ(9.0, probe.CubeLine());

  // Below the minimum: a failure that keeps the last position but reports the interest.
  probe.table = {{{11, 11}, 4.5}};
  EXPECT_FALSE(probe.Operate(positionCube(), groundMap(), 12, 10));
  EXPECT_EQ(4.5, probe.InterestAmount());
  EXPECT_EQ(13.0, probe.CubeSample());
  EXPECT_EQ(9.0, probe.CubeLine());

  // Nothing but Null interests (the window leaves the cube): the amount reads Null.
  Pvl corner = OrvaTest::interestDefinition("Probe", 1, 1, 0, 0, 0.0);
  Probe outside(corner);
  // Samples count from 1, so a start at sample 0 with zero deltas has one candidate, and it lies
  // just off the cube.
  EXPECT_FALSE(outside.Operate(positionCube(), groundMap(), 0, 12));
  EXPECT_EQ(Orva::Null, outside.InterestAmount());
}

TEST_F(InterestOperatorTest, MapProjectedCubesAreRefused) {
  std::string file = dir.file("map.cub");
  OrvaTest::writeMapCube(file, 4, 4, 1, OrvaTest::degreeMapping(10, 20),
                         [](int, int, int) { return 1.0; });
  Cube cube;
  cube.open(file);
  UniversalGroundMap map(cube);
  Pvl pvl = OrvaTest::interestDefinition("Probe", 1, 1, 0, 0, 0);
  Probe probe(pvl);
  OrvaTest::expectError([&] { probe.Operate(cube, map, 2, 2); }, iException::ProgrammerError,
                        "Cannot run interest on images with no camera. Image " +
                        std::string(cube.getFilename()) + " has no Camera");
  // The refusal comes before an interest is computed.
  EXPECT_TRUE(probe.windows.empty());
}

namespace {
  //! Points over the position cube (serial number of clock "400") and a second one ("401").
  class PointSearchTest : public InterestOperatorTest {
    protected:
      // Building the position cube here lets the tests name its file through m_cube. Both cubes
      // hold the same pixel values, so a table entry applies to either one.
      void SetUp() override {
        InterestOperatorTest::SetUp();
        positionCube();
        std::string second = OrvaTest::interestCube(dir, "401", 24, 24,
                                                    OrvaTest::positionPixels(24, 24));
        list = OrvaTest::makeList(dir, {m_cube->getFilename(), second});
      }

      //! A point of measures (serial clock, sample, line, ignored).
      static std::unique_ptr<ControlPoint> point(
          std::vector<std::tuple<std::string, double, double, bool>> const &measures) {
        std::unique_ptr<ControlPoint> p(new ControlPoint("P"));
        for (auto const &m : measures) {
          // The bare pointer is handed to the point by Add and is not deleted here.
          ControlMeasure *measure = OrvaTest::measureAt(OrvaTest::serialOf(std::get<0>(m)),
                                                        std::get<1>(m), std::get<2>(m));
          measure->SetIgnored(std::get<3>(m));
          p->Add(measure);
        }
        return p;
      }

      std::string list;
  };
}

TEST_F(PointSearchTest, RecordsOfASuccessfulSearch) {
  Pvl pvl = OrvaTest::interestDefinition("Probe", 1, 1, 0, 0, 0, {{"MinDN", "0"}});
  Probe probe(pvl);
  probe.ReadSerialNumbers(list);
  std::unique_ptr<ControlPoint> p = point({{"400", 10.5, 20.49, false},
                                           {"401", 3.2, 4.7, true}});
  // The return value is the index of the best measure in the point. The ignored second measure
  // still takes up index 1, and its record is checked below.
  EXPECT_EQ(0, probe.InterestByPoint(*p));

  // 10.5, 20.49 starts at (11, 20).
  InterestOperator::InterestResults const *r = probe.Results(0);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(OrvaTest::serialOf("400"), r->serialNum);
  EXPECT_EQ(1.0, r->bestInterest);
  EXPECT_EQ(11.0, r->bestSample);
  EXPECT_EQ(20.0, r->bestLine);
  // A successful search reports the measure's position as it was given, not rounded to (11, 20).
  EXPECT_EQ(10.5, r->origSample);
  EXPECT_EQ(20.49, r->origLine);
  EXPECT_EQ(0, r->deltaSamp);
  EXPECT_EQ(0, r->deltaLine);
  EXPECT_TRUE(r->valid);
  EXPECT_EQ(11 + 2000.0, r->dnValue);
  // The camera values stay 0 when the definition needs no camera.
  EXPECT_EQ(0.0, r->emissionAngle);

  // The ignored measure's record keeps its initial values.
  InterestOperator::InterestResults const *ignored = probe.Results(1);
  EXPECT_EQ("", ignored->serialNum);
  EXPECT_EQ(Orva::Null, ignored->bestInterest);
  EXPECT_EQ(Orva::Null, ignored->bestSample);
  EXPECT_EQ(Orva::Null, ignored->origSample);
  EXPECT_EQ(135.0, ignored->emissionAngle);
  EXPECT_EQ(135.0, ignored->incidenceAngle);
  EXPECT_EQ(Orva::ValidMinimum, ignored->dnValue);
  EXPECT_EQ(DBL_MAX, ignored->resolution);
  EXPECT_FALSE(ignored->valid);
}

TEST_F(PointSearchTest, RecordsOfAFailedSearchDescribeTheStart) {
  Pvl pvl = OrvaTest::interestDefinition("Probe", 1, 1, 1, 1, 5.0);
  Probe probe(pvl);
  probe.ReadSerialNumbers(list);
  // The start (7.6, 6.8) rounds to (8, 7), so this entry is the centre candidate. Its 4.0 beats
  // the fallback of 1.0 but stays under the minimum of 5.0.
  probe.table = {{{8, 7}, 4.0}};
  std::unique_ptr<ControlPoint> p = point({{"401", 7.6, 6.8, false}});
  EXPECT_EQ(-1, probe.InterestByPoint(*p));

  InterestOperator::InterestResults const *r = probe.Results(0);
  EXPECT_EQ(4.0, r->bestInterest);
  EXPECT_EQ(Orva::Null, r->bestSample);
  EXPECT_EQ(Orva::Null, r->bestLine);
  // Unlike after a success, the original position is the rounded start: 8 and 7 rather than 7.6
  // and 6.8. The pixel and camera values in the record are taken there too.
  EXPECT_EQ(8.0, r->origSample);
  EXPECT_EQ(7.0, r->origLine);
  EXPECT_FALSE(r->valid);
  EXPECT_EQ(8 + 700.0, r->dnValue);

  // The file is opened a second time to get the angles and resolution from a camera that the probe
  // has not used.
  Cube cube;
  cube.open(dir.file("cube401.cub"));
  Orva::Camera *camera = cube.getCamera();
  ASSERT_TRUE(camera->SetImage(8, 7));
  EXPECT_DOUBLE_EQ(camera->EmissionAngle(), r->emissionAngle);
  EXPECT_DOUBLE_EQ(camera->IncidenceAngle(), r->incidenceAngle);
  EXPECT_DOUBLE_EQ(camera->PixelResolution(), r->resolution);

  // A negative delta leaves no candidate: the failure path with a Null interest.
  Pvl none = OrvaTest::interestDefinition("Probe", 5, 1, -1, 0, 0);
  Probe empty(none);
  empty.ReadSerialNumbers(list);
  EXPECT_EQ(-1, empty.InterestByPoint(*p));
  EXPECT_TRUE(empty.windows.empty());
  EXPECT_EQ(Orva::Null, empty.Results(0)->bestInterest);
  EXPECT_EQ(8.0, empty.Results(0)->origSample);
}

TEST_F(PointSearchTest, TheBestMeasureIsTheLastOfEquals) {
  Pvl pvl = OrvaTest::interestDefinition("Probe", 1, 1, 0, 0, 0);
  Probe probe(pvl);
  probe.ReadSerialNumbers(list);

  // With no measure left to search, the result is the same -1 as for a failed search.
  std::unique_ptr<ControlPoint> ignored = point({{"400", 5, 5, true}, {"401", 5, 5, true}});
  EXPECT_EQ(-1, probe.InterestByPoint(*ignored));

  // Neither position is in the table, so both measures get 1.0 and the later index wins.
  std::unique_ptr<ControlPoint> equal = point({{"400", 5, 5, false}, {"401", 6, 6, false}});
  EXPECT_EQ(1, probe.InterestByPoint(*equal));

  // Now measure 0 has 3.0 against 1.0 for measure 1, so being last no longer decides.
  probe.table = {{{5, 5}, 3.0}};
  EXPECT_EQ(0, probe.InterestByPoint(*equal));

  // A measure whose cube is not listed fails with the list's error.
  std::unique_ptr<ControlPoint> stray = point({{"999", 5, 5, false}});
  std::string errors = OrvaTest::errorsOf([&] { probe.InterestByPoint(*stray); });
  EXPECT_NE(std::string::npos, errors.find("does not exist in the list")) << errors;
}

// Runs the same searches twice, once in a Python script and once through operators made by the
// factory, and compares the results case by case.
TEST_F(InterestOperatorTest, TestOperatorsAgreeWithNumpy) {
  struct Case {
    // The start is given as sample, then line, in the order in which both searches take it.
    std::string scene, op;
    int start[2], samples, lines, deltaSamp, deltaLine;
    double minimum;
  };
  // Some starts lie near an edge so that windows leave the 24 x 24 cube. From (22, 22) with deltas
  // of 2 the candidates run to 24, where a 3 x 3 window would need sample 25. From (3, 3) with
  // deltas of 3 they begin at 0.
  const Case cases[] = {
    {"search", "variance", {12, 12}, 4, 4, 3, 3, 1.0},
    {"search", "variance", {14, 11}, 2, 2, 2, 2, 0.0},
    {"search", "variance", {6, 6}, 4, 2, 1, 2, 0.0},
    {"search", "variance", {5, 5}, 4, 4, 1, 1, 1000.0},
    {"search", "variance", {3, 3}, 4, 4, 3, 3, 0.0},
    {"search", "sum", {10, 14}, 3, 3, 2, 2, 0.0},
    {"search", "sum", {12, 12}, 5, 3, 2, 1, 0.0},
    {"search", "sum", {9, 15}, 1, 1, 3, 3, 0.0},
    {"search", "sum", {22, 22}, 3, 3, 2, 2, 0.0},
    {"textured", "variance", {5, 12}, 2, 2, 2, 2, 0.0},
    {"textured", "sum", {6, 16}, 3, 1, 2, 2, 0.0},
    {"flat", "variance", {12, 12}, 2, 2, 2, 2, 0.0},
  };

  std::string script = OrvaTest::interestScript() + "\nscenes = {}\n";
  for (std::string scene : {"search", "textured", "flat"}) {
    script += "scenes['" + scene + "'] = pixels('" + scene + "', 24, 24)\n";
  }
  for (Case const &c : cases) {
    // Every case prints four numbers: interest, sample, line and success as 0 or 1. The repr keeps
    // the full precision of the interest. The order must match the indexing by 4 * k below.
    script += "b, s, l, ok, n = search(scenes['" + c.scene + "'], " +
              std::to_string(c.start[0]) + ", " + std::to_string(c.start[1]) + ", " +
              std::to_string(c.samples) + ", " + std::to_string(c.lines) + ", " +
              std::to_string(c.deltaSamp) + ", " + std::to_string(c.deltaLine) + ", '" +
              c.op + "', " + std::to_string(c.minimum) + ")\n"
              "print(repr(float(b)), s, l, int(ok))\n";
  }
  std::vector<double> expected = OrvaTest::numbersOf(OrvaTest::python(script));
  // Twelve cases must give 48 numbers. A short output would otherwise be read out of bounds or
  // shift the later cases.
  ASSERT_EQ(4 * (sizeof(cases) / sizeof(cases[0])), expected.size());

  std::map<std::string, std::unique_ptr<Cube>> cubes;
  std::map<std::string, std::unique_ptr<UniversalGroundMap>> maps;
  // Every scene gets its own clock, which keeps the cube files in the shared directory apart.
  int clock = 410;
  for (std::string scene : {"search", "textured", "flat"}) {
    std::string file = OrvaTest::interestCube(dir, std::to_string(clock++), 24, 24,
                                              OrvaTest::scenePixels(scene, 24, 24));
    cubes[scene].reset(new Cube);
    cubes[scene]->open(file);
    maps[scene].reset(new UniversalGroundMap(*cubes[scene]));
  }

  for (size_t k = 0; k < sizeof(cases) / sizeof(cases[0]); k++) {
    Case const &c = cases[k];
    SCOPED_TRACE(c.scene + " " + c.op + " case " + std::to_string(k));
    Pvl pvl = OrvaTest::interestDefinition(c.op == "sum" ? "TestSum" : "TestVariance",
                                           c.samples, c.lines, c.deltaSamp, c.deltaLine,
                                           c.minimum);
    std::unique_ptr<InterestOperator> op(Orva::InterestOperatorFactory::Create(pvl));
    bool found = op->Operate(*cubes[c.scene], *maps[c.scene], c.start[0], c.start[1]);
    EXPECT_EQ(expected[4 * k + 3] != 0.0, found);
    // The relative part allows for rounding in large sums, and the absolute part keeps the
    // tolerance above zero when the expected interest is 0.
    EXPECT_NEAR(expected[4 * k], op->InterestAmount(), 1e-9 * std::fabs(expected[4 * k]) + 1e-9);
    // After a failure the position is not updated, so it is compared for successful searches
    // alone.
    if (found) {
      EXPECT_EQ(expected[4 * k + 1], op->CubeSample());
      EXPECT_EQ(expected[4 * k + 2], op->CubeLine());
    }
  }
}

namespace {
  std::string wktOf(geos::geom::Geometry const *g) {
    geos::io::WKTWriter writer;
    // The text carries coordinates between GEOS and shapely, so it needs enough digits for the
    // comparisons at 1e-9 and 1e-12 to be meaningful.
    writer.setRoundingPrecision(17);
    return writer.write(g);
  }

  //! The footprint of a cube as WKT.
  std::string footprintWkt(std::string const &file) {
    Cube cube;
    cube.open(file);
    Orva::ImagePolygon polygon;
    cube.read(polygon);
    // The text is made while the polygon is still alive, so nothing returned depends on the local
    // cube or polygon.
    return wktOf(polygon.Polygons());
  }

  //! Overlaps of the three footprint cubes and the test operator that reads them.
  class OverlapTest : public InterestOperatorTest {
    protected:
      void SetUp() override {
        InterestOperatorTest::SetUp();
        std::vector<double> values = OrvaTest::positionPixels(16, 16);
        // B and C are exposed later, so the ground moves about 2.5 and 5 samples.
        files = {OrvaTest::interestCube(dir, "500", 16, 16, values, 1005.0, true),
                 OrvaTest::interestCube(dir, "501", 16, 16, values, 1005.1, true),
                 OrvaTest::interestCube(dir, "502", 16, 16, values, 1005.2, true)};
        list = OrvaTest::makeList(dir, files);
        // Kept in the order of files, which shapelyScene relies on when it names them a, b and c.
        for (std::string const &f : files) footprints.push_back(footprintWkt(f));
      }

      std::unique_ptr<ControlPoint> point(std::vector<std::string> const &clocks) {
        std::unique_ptr<ControlPoint> p(new ControlPoint("Overlap"));
        for (std::string const &c : clocks) p->Add(OrvaTest::measureAt(OrvaTest::serialOf(c),
                                                                       8, 8));
        return p;
      }

      /**
       * Python defining a (footprint A), b, c as shapely geometries and box,
       * a latitude/longitude box well inside A and B.
       */
      std::string shapelyScene() const {
        // Ends with a newline, so callers can append their own statements. The box spans 30% to
        // 70% of the bounds of the overlap of A and B in both directions, and it is wrapped as a
        // multipolygon like the entries of an overlap list.
        return "import shapely.wkt, shapely.geometry, shapely.wkb\n"
               "a = shapely.wkt.loads('" + footprints[0] + "')\n"
               "b = shapely.wkt.loads('" + footprints[1] + "')\n"
               "c = shapely.wkt.loads('" + footprints[2] + "')\n"
               "ab = a.intersection(b)\n"
               "x0, y0, x1, y1 = ab.bounds\n"
               "box = shapely.geometry.MultiPolygon([shapely.geometry.box("
               "x0 + 0.3 * (x1 - x0), y0 + 0.3 * (y1 - y0), "
               "x0 + 0.7 * (x1 - x0), y0 + 0.7 * (y1 - y0))])\n";
      }

      std::vector<std::string> files;
      std::vector<std::string> footprints;
      std::string list;
  };
}

TEST_F(OverlapTest, FootprintsIntersectAsShapelySays) {
  Pvl pvl = OrvaTest::interestDefinition("Probe", 1, 1, 0, 0, 0);
  Probe probe(pvl);
  probe.ReadSerialNumbers(list);

  std::unique_ptr<ControlPoint> abc = point({"500", "501", "502"});
  // The probe has been given no overlap list, so the polygon is computed from the footprints, and
  // the test takes ownership of it.
  std::unique_ptr<const geos::geom::MultiPolygon> overlap(probe.FindOverlap(*abc));
  ASSERT_NE(nullptr, overlap);
  std::unique_ptr<ControlPoint> ab = point({"500", "501"});
  std::unique_ptr<const geos::geom::Geometry> pair(probe.FindOverlapByImageFootPrint(*ab));

  // Equal areas alone would not notice a shifted polygon. The symmetric difference has an area
  // near 0 only when the two shapes cover the same ground.
  std::vector<double> peer = OrvaTest::numbersOf(OrvaTest::python(
      shapelyScene() +
      "g = shapely.wkt.loads('" + wktOf(overlap.get()) + "')\n"
      "h = shapely.wkt.loads('" + wktOf(pair.get()) + "')\n"
      "abc = ab.intersection(c)\n"
      "print(abc.area, g.symmetric_difference(abc).area, ab.area,\n"
      "      h.symmetric_difference(ab).area)\n"));
  ASSERT_EQ(4u, peer.size());
  EXPECT_GT(peer[0], 0.0);
  // Adding the third footprint has to make the overlap smaller, otherwise C would not be taking
  // part in the test.
  EXPECT_LT(peer[0], peer[2]);
  EXPECT_NEAR(peer[0], overlap->getArea(), 1e-9 * peer[0]);
  EXPECT_LT(peer[1], 1e-9 * peer[0]);
  EXPECT_LT(peer[3], 1e-9 * peer[2]);

  // A point of one measure has no pair of footprints.
  std::unique_ptr<ControlPoint> single = point({"500"});
  EXPECT_THROW(probe.FindOverlapByImageFootPrint(*single), iException);
  iException::Clear();
}

TEST_F(OverlapTest, AnOverlapListHoldingExactlyThePointsCubesIsUsed) {
  // Entries: A with C (two serials, but not the point's B), then B with A, then A alone.
  std::string overlaps = dir.file("overlaps.txt");
  // An entry is a line of serial numbers separated by commas and then a line with the polygon as
  // hexadecimal WKB. The first entry has the right count but a wrong cube, the second has the
  // right cubes in the reverse of the point's order, and the third holds just one of them.
  OrvaTest::python(shapelyScene() +
                   "with open('" + overlaps + "', 'w') as f:\n"
                   "    f.write('" + OrvaTest::serialOf("500") + "," +
                   OrvaTest::serialOf("502") + "\\n' + "
                   "shapely.wkb.dumps(a.intersection(c), hex=True) + '\\n')\n"
                   "    f.write('" + OrvaTest::serialOf("501") + "," +
                   OrvaTest::serialOf("500") + "\\n' + shapely.wkb.dumps(box, hex=True) + '\\n')\n"
                   "    f.write('" + OrvaTest::serialOf("500") + "\\n' + "
                   "shapely.wkb.dumps(a, hex=True))\n"
                   "print(box.wkt)\n");

  Pvl pvl = OrvaTest::interestDefinition("Probe", 1, 1, 1, 1, 0);
  Probe probe(pvl);
  Orva::ControlNet network;
  ControlPoint *p = OrvaTest::addPoint(network, "P1",
                                       {OrvaTest::measureAt(OrvaTest::serialOf("500"), 8, 8),
                                        OrvaTest::measureAt(OrvaTest::serialOf("501"), 3, 8)});
  probe.Operate(network, list, overlaps);

  // This polygon comes from the probe's overlap list, so it is held as a plain pointer and not
  // deleted, unlike the computed one further down.
  const geos::geom::MultiPolygon *found = probe.FindOverlap(*p);
  ASSERT_NE(nullptr, found);
  std::vector<double> peer = OrvaTest::numbersOf(OrvaTest::python(
      shapelyScene() + "g = shapely.wkt.loads('" + wktOf(found) + "')\n"
      "print(box.area, g.symmetric_difference(box).area)\n"));
  EXPECT_NEAR(peer[0], found->getArea(), 1e-12);
  EXPECT_LT(peer[1], 1e-12);

  // The search was clipped: the last measure's clip polygon is the box in B's pixels.
  ASSERT_NE(nullptr, probe.ClipPolygon());
  Cube cube;
  cube.open(files[1]);
  UniversalGroundMap map(cube);
  // The clip polygon is in pixels of the measure's own cube, so the latitude/longitude box must be
  // converted with the map of B before the areas can be compared.
  std::unique_ptr<geos::geom::MultiPolygon> inB(Orva::PolygonTools::LatLonToSampleLine(*found,
                                                                                       &map));
  EXPECT_NEAR(inB->getArea(), probe.ClipPolygon()->getArea(), 1e-9);
  EXPECT_GT(inB->getArea(), 1.0);
  // Pixels outside the box load as Null: every window with a value is centred inside it.
  Cube cubeA;
  cubeA.open(files[0]);
  UniversalGroundMap mapA(cubeA);
  std::unique_ptr<geos::geom::MultiPolygon> inA(Orva::PolygonTools::LatLonToSampleLine(*found,
                                                                                       &mapA));
  ASSERT_FALSE(probe.windows.empty());
  // Windows of both measures are recorded in one list without their cube, so a centre is accepted
  // if it lies in the box as seen from either A or B.
  for (Probe::Window const &w : probe.windows) {
    std::unique_ptr<geos::geom::Point> centre(
        Orva::globalFactory.createPoint(geos::geom::Coordinate(w.sample, w.line)));
    EXPECT_TRUE(inA->contains(centre.get()) || inB->contains(centre.get()))
        << w.sample << ", " << w.line;
  }
  // B's candidates around (3, 8) reach beyond the box.
  EXPECT_LT(probe.windows.size(), 18u);
  EXPECT_GT(probe.windows.size(), 9u);
  PvlObject const &details = probe.GetLogPvl()->FindObject("PointDetails");
  EXPECT_EQ("P1", std::string(details["PointId"][0]));

  // No entry with the three serial numbers: the footprints decide.
  std::unique_ptr<ControlPoint> abc = point({"500", "501", "502"});
  std::unique_ptr<const geos::geom::MultiPolygon> computed(probe.FindOverlap(*abc));
  EXPECT_GT(computed->getArea(), 0.0);
  EXPECT_LT(computed->getArea(), found->getArea() * 10);
}

TEST_F(OverlapTest, FootprintsSharingNoAreaLeaveThePointWithoutAnOverlap) {
  // D is exposed so much later that its ground lies beyond A's.
  std::vector<std::string> both = {files[0],
                                   OrvaTest::interestCube(dir, "503", 16, 16,
                                                          OrvaTest::positionPixels(16, 16),
                                                          1008.0, true)};
  std::string pair = OrvaTest::makeList(dir, both, "apart.lis");
  // An overlap list whose only entry is A alone, so the footprints decide.
  std::string overlaps = dir.file("alone.txt");
  OrvaTest::python(shapelyScene() +
                   "with open('" + overlaps + "', 'w') as f:\n"
                   "    f.write('" + OrvaTest::serialOf("500") + "\\n' + "
                   "shapely.wkb.dumps(a, hex=True))\n");

  Pvl pvl = OrvaTest::interestDefinition("Probe", 1, 1, 1, 1, 0);
  Probe probe(pvl);
  Orva::ControlNet network;
  ControlPoint *p = OrvaTest::addPoint(network, "Apart",
                                       {OrvaTest::measureAt(OrvaTest::serialOf("500"), 8, 8),
                                        OrvaTest::measureAt(OrvaTest::serialOf("503"), 8, 8)});
  // FindOverlap is called here before Operate, so the serial numbers have to be read separately.
  probe.ReadSerialNumbers(pair);
  std::unique_ptr<const geos::geom::MultiPolygon> none(probe.FindOverlap(*p));
  // Footprints that do not meet give an empty polygon, not a null pointer, so a caller has to test
  // isEmpty as well.
  ASSERT_NE(nullptr, none);
  ASSERT_TRUE(none->isEmpty());

  // Operate turns the empty overlap into an error that names the point.
  std::string errors = OrvaTest::errorsOf([&] { probe.Operate(network, pair, overlaps); });
  EXPECT_EQ(0u, errors.find("**USER ERROR** Unable to find overlap polygon for point [Apart]"))
      << errors;
  // The run stopped at the point: nothing logged, no totals, the measures untouched.
  EXPECT_EQ(0, probe.GetLogPvl()->Objects());
  EXPECT_EQ(0, probe.GetLogPvl()->Groups());
  EXPECT_FALSE(p->GetMeasure(1)->IsIgnored());
}
