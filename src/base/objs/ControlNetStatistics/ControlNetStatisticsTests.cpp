/*
 * Checks the figures and report files that ControlNetStatistics derives from small networks built
 * in memory. Networks are filled before the statistics object is constructed, because the
 * constructor computes the stored figures and later changes of the network do not reach them.
 * Point figures come from a table of cases with hand-traced results. The cube tests share a
 * fixture that creates small cubes, writes their list and passes it to the constructor that opens
 * them. Reports are mostly compared as whole texts, so column order, separators, placeholders and
 * number format are part of what is held fixed.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ChildWrites.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlNetStatistics.h"
#include "ControlNetStatsFixtures.h"
#include "ControlPoint.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  // Shortens the enumerators in the expectation tables below.
  typedef ControlNetStatistics S;

  //! The keywords of a group as "Name=value;" in order.
  std::string layout(PvlGroup const &group) {
    // Joining names and values into one string lets a single comparison cover the order of the
    // keywords as well as their values.
    std::string text;
    for (int i = 0; i < group.Keywords(); i++) {
      text += group[i].Name() + "=" + std::string(group[i][0]) + ";";
    }
    return text;
  }

  // Returns the measure it was given, so that a residual can be set inside the measure list of a
  // point. The order is sample, then line: (3, 4) gives a sample residual of 3, a line residual of
  // 4 and a magnitude of 5.
  ControlMeasure *withResidual(ControlMeasure *m, double sample, double line) {
    m->SetResidual(sample, line);
    return m;
  }

  //! A measure at (sample, line) whose a-priori position is (10, 10).
  ControlMeasure *shifted(std::string const &serial, double sample, double line) {
    ControlMeasure *m = measureAt(serial, sample, line);
    // A shift is the position minus the a-priori position, sign included: a measure at (7, 14) has
    // a sample shift of -3, a line shift of 4 and a pixel shift of 5. Measures that come from
    // measureAt alone bring no shift data, so they leave the shift entries untouched.
    m->SetAprioriSample(10);
    m->SetAprioriLine(10);
    return m;
  }

  // Adds one logged registration value and hands the measure back. A type that is not logged
  // contributes nothing to its minimum or maximum, so a case can fill one Z-score entry from one
  // measure and the other entry from another.
  ControlMeasure *logged(ControlMeasure *m, ControlMeasureLogData::NumericLogDataType type,
                         double value) {
    m->SetLogData(ControlMeasureLogData(type, value));
    return m;
  }

  // One network with its expected figures. The integers are matched by position with PointIntStat,
  // so a case has to supply eleven of them in that order. The doubles are sparse: an entry left
  // out is still checked, against its start value, so data that reaches an unexpected entry fails
  // the case.
  struct PointStatsCase {
    std::string name;
    std::function<void(ControlNet &)> build;
    std::vector<int> ints;                 // TotalPoints .. EditLockMeasures
    std::map<int, double> doubles;         // the entries checked; others at their start values
  };

  //! The start value of a double entry: 0 for averages, the largest double for minima.
  double startValue(int stat) {
    if (stat == S::AvgResidual || stat == S::AvgPixelShift) return 0;
    static const int minima[] = {S::MinResidual, S::MinLineResidual, S::MinSampleResidual,
                                 S::MinPixelShift, S::MinLineShift, S::MinSampleShift,
                                 S::MinGoodnessOfFit, S::MinEccentricity, S::MinPixelZScore};
    for (int m : minima) {
      if (m == stat) return DBL_MAX;
    }
    // What remains are the maxima, which start at Null; the first value with data is greater and
    // replaces it.
    return Null;
  }
}

// Runs each case through the constructor without a cube list and compares the eleven integer and
// twenty double entries. The cases centre on the mixed rule of the extremes: a new signed value is
// compared with the stored magnitude, so the result depends on the order of the points and can
// differ from the true extreme.
TEST(ControlNetStatistics, PointStatisticsTable) {
  std::vector<PointStatsCase> cases = {
    {"empty network", [](ControlNet &) {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
    {"all measures ignored",
     [](ControlNet &net) {
       ControlPoint *p = addPoint(net, "P1", {withResidual(measureAt("a", 1, 1), 3, 4),
                                              withResidual(measureAt("b", 2, 2), 1, 1)});
       // The point itself stays valid although both its measures are ignored. Its statistics then
       // hold no data, so the averages stay 0 and the extremes keep their start values, even
       // though residuals were set.
       p->GetMeasure(0)->SetIgnored(true);
       p->GetMeasure(1)->SetIgnored(true);
     },
     {1, 1, 0, 0, 0, 1, 0, 2, 0, 2, 0}, {}},
    {"signed minima: -3, -0.5, 2 leave 0.5",
     [](ControlNet &net) {
       // The minimum moves from the largest double to 3, since -3 is smaller, then to 0.5, since
       // -0.5 is below 3; 2 is not below 0.5. The maximum becomes 3 at the first point and stays,
       // as neither -0.5 nor 2 exceeds it. The magnitudes 3, 0.5 and 2 average to 5.5 / 3.
       addPoint(net, "P1", {withResidual(measureAt("a", 1, 1), 0, -3)});
       addPoint(net, "P2", {withResidual(measureAt("a", 2, 2), 0, -0.5)});
       addPoint(net, "P3", {withResidual(measureAt("a", 3, 3), 0, 2)});
     },
     {3, 3, 0, 0, 0, 3, 0, 3, 3, 0, 0},
     {{S::MinLineResidual, 0.5}, {S::MaxLineResidual, 3}, {S::MinSampleResidual, 0},
      {S::MaxSampleResidual, 0}, {S::MinResidual, 0.5}, {S::MaxResidual, 3},
      {S::AvgResidual, 5.5 / 3}}},
    {"signed maxima: -2, 1 leave 2",
     [](ControlNet &net) {
       // The maximum takes -2 as 2, and the later 1 does not exceed that. The minimum also starts
       // as 2 and then drops to 1.
       addPoint(net, "P1", {withResidual(measureAt("a", 1, 1), 0, -2)});
       addPoint(net, "P2", {withResidual(measureAt("a", 2, 2), 0, 1)});
     },
     {2, 2, 0, 0, 0, 2, 0, 2, 2, 0, 0},
     {{S::MinLineResidual, 1}, {S::MaxLineResidual, 2}, {S::MinSampleResidual, 0},
      {S::MaxSampleResidual, 0}, {S::MinResidual, 1}, {S::MaxResidual, 2},
      {S::AvgResidual, 1.5}}},
    {"ignored point adds to the average but not to its divisor",
     [](ControlNet &net) {
       addPoint(net, "P1", {withResidual(measureAt("a", 1, 1), 3, 4)});
       // The magnitudes 5 and 1 add up to 6, but only P1 counts as valid, so the average is 6 / 1.
       // The extremes take in the ignored point too, which is why the smallest residual is 1.
       addPoint(net, "P2", {withResidual(measureAt("a", 2, 2), 0, 1)})->SetIgnored(true);
     },
     {2, 1, 1, 0, 0, 2, 0, 2, 2, 0, 0},
     {{S::AvgResidual, 6}, {S::MinResidual, 1}, {S::MaxResidual, 5},
      {S::MinLineResidual, 1}, {S::MaxLineResidual, 4}, {S::MinSampleResidual, 0},
      {S::MaxSampleResidual, 3}}},
    {"no valid point leaves the averages without data",
     [](ControlNet &net) {
       // Measures 3 and 4 away from the a-priori position, with a residual of the same size, give
       // 5 for both magnitudes. The extremes keep that data, while the averages are set to 0
       // because there is no valid point to divide by.
       addPoint(net, "P1", {withResidual(shifted("a", 13, 14), 3, 4)})->SetIgnored(true);
     },
     {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0},
     {{S::MinResidual, 5}, {S::MaxResidual, 5}, {S::MinLineResidual, 4},
      {S::MaxLineResidual, 4}, {S::MinSampleResidual, 3}, {S::MaxSampleResidual, 3},
      {S::MinPixelShift, 5}, {S::MaxPixelShift, 5}, {S::MinLineShift, 4},
      {S::MaxLineShift, 4}, {S::MinSampleShift, 3}, {S::MaxSampleShift, 3}}},
    {"shifts, log data, types and locks",
     [](ControlNet &net) {
       ControlMeasure *m1 = shifted("a", 12, 10);
       logged(m1, ControlMeasureLogData::GoodnessOfFit, 0.9);
       logged(m1, ControlMeasureLogData::Eccentricity, 0.2);
       logged(m1, ControlMeasureLogData::MinimumPixelZScore, -1.5);
       // With m1 at a sample shift of 2 and this one at -3, the signed minimum is stored as 3 and
       // the signed maximum as 2, so the minimum entry ends above the maximum entry. The pixel
       // shifts 2 and 5 average to 3.5 within P1; P2 has no shift but is valid, hence the divisor
       // 2.
       ControlMeasure *m2 = shifted("b", 7, 14);
       logged(m2, ControlMeasureLogData::GoodnessOfFit, 0.7);
       logged(m2, ControlMeasureLogData::MaximumPixelZScore, 2.5);
       // Locking the point also makes one of its measures count as locked. Together with the lock
       // set on m3 this gives the expected two locked measures.
       addPoint(net, "P1", {m1, m2}, ControlPoint::Fixed)->SetEditLock(true);
       ControlMeasure *m3 = measureAt("a", 5, 5);
       m3->SetEditLock(true);
       ControlPoint *p2 = addPoint(net, "P2", {m3, measureAt("b", 6, 6)},
                                   ControlPoint::Constrained);
       p2->GetMeasure(1)->SetIgnored(true);
     },
     {2, 2, 0, 1, 1, 0, 1, 4, 3, 1, 2},
     {{S::AvgPixelShift, 3.5 / 2}, {S::MinPixelShift, 2}, {S::MaxPixelShift, 5},
      {S::MinSampleShift, 3}, {S::MaxSampleShift, 2}, {S::MinLineShift, 0},
      {S::MaxLineShift, 4}, {S::MinGoodnessOfFit, 0.7}, {S::MaxGoodnessOfFit, 0.9},
      {S::MinEccentricity, 0.2}, {S::MaxEccentricity, 0.2}, {S::MinPixelZScore, 1.5},
      {S::MaxPixelZScore, 2.5}}},
  };

  for (PointStatsCase const &c : cases) {
    SCOPED_TRACE(c.name);
    ControlNet net;
    c.build(net);
    // Constructed after the build function has run, since the figures are taken from the network
    // at this moment.
    ControlNetStatistics stats(&net, nullptr);
    for (int i = 0; i < S::numPointIntStats; i++) {
      EXPECT_EQ(c.ints[i], stats.GetPointIntStat(S::PointIntStat(i))) << "int entry " << i;
    }
    for (int i = 0; i < S::numPointDoubleStats; i++) {
      auto it = c.doubles.find(i);
      double expected = it == c.doubles.end() ? startValue(i) : it->second;
      // Compares with a tolerance of a few units in the last place, which absorbs rounding in
      // averages such as 5.5 / 3; the start values match exactly.
      EXPECT_DOUBLE_EQ(expected, stats.GetPointDoubleStat(S::PointDoubleStat(i)))
          << "double entry " << i;
    }
  }
}

// Checks the point report as text: rows follow the order in which points were added, not their
// identifiers, and ignored measures are the total minus the valid ones. A point without measures
// still gets its row, with zeros.
TEST(ControlNetStatistics, PointStatisticsFile) {
  TempDir dir;
  ControlNet net;
  ControlPoint *p = addPoint(net, "P0007", {measureAt("a", 1, 1), measureAt("b", 2, 2),
                                            measureAt("c", 3, 3)});
  p->GetMeasure(1)->SetIgnored(true);
  ControlPoint *fixed = addPoint(net, "A1", {measureAt("a", 4, 4)}, ControlPoint::Fixed);
  fixed->SetIgnored(true);
  fixed->SetEditLock(true);
  addPoint(net, "Z9", {}, ControlPoint::Constrained);

  ControlNetStatistics stats(&net, nullptr);
  stats.GeneratePointStats(dir.file("points.csv"));
  EXPECT_EQ(" PointId, PointType, PointIgnore, PointEditLock, TotalMeasures, MeasuresValid, "
            "MeasuresIgnore, MeasuresEditLock,\n"
            "P0007, Free, False, False, 3, 2, 1, 0\n"
            "A1, Fixed, True, True, 1, 1, 0, 1\n"
            "Z9, Constrained, False, False, 0, 0, 0, 0\n",
            readFile(dir.file("points.csv")));

  ControlNet empty;
  ControlNetStatistics none(&empty, nullptr);
  // The earlier content is longer than a row-less report in lines, so any part of it that survived
  // would show. An empty network leaves just the header line.
  writeFile(dir.file("old.csv"), "earlier content that must go\nmore\n");
  none.GeneratePointStats(dir.file("old.csv"));
  EXPECT_EQ(" PointId, PointType, PointIgnore, PointEditLock, TotalMeasures, MeasuresValid, "
            "MeasuresIgnore, MeasuresEditLock,\n", readFile(dir.file("old.csv")));
}

TEST(ControlNetStatistics, AReportStoppedMidwayLeavesTheOldReportOrTheNew) {
  // Killed at each write in turn (a line is written at a time), the report
  // reads back as the earlier one or as the whole new one.
  TempDir dir;
  ControlNet net;
  // Six points and the header make seven lines, each flushed by std::endl, so there are several
  // moments at which a report could be cut short.
  for (int i = 0; i < 6; i++) addPoint(net, "P" + std::to_string(i), {measureAt("a", i, i)});
  ControlNetStatistics stats(&net, nullptr);
  std::string name = dir.file("points.csv");
  stats.GeneratePointStats(name);
  std::string const fresh = readFile(name);
  std::string const old = "earlier report\n";
  everyKilledWrite([&] { writeFile(name, old); }, [&] { stats.GeneratePointStats(name); },
                   [&](int n) {
                     std::string now = readFile(name);
                     // Text that is neither the old nor the fresh report would be a partial file.
                     // A call with n equal to 0 has to find the fresh report; the other calls may
                     // find either one.
                     if (n == 0) EXPECT_EQ(now, fresh);
                     else EXPECT_TRUE(now == old || now == fresh) << now;
                   });
}

// Tells the two failures apart by their message. The missing folder fails when the report is
// opened. The device /dev/full opens but refuses data, so the stream enters its failed state
// during the rows and the error is raised when the report is closed.
TEST(ControlNetStatistics, ReportFilesThatCannotBeWrittenRaiseErrors) {
  ControlNet net;
  addPoint(net, "P1", {measureAt("a", 1, 1)});
  ControlNetStatistics stats(&net, nullptr);
  expectError([&] { stats.GeneratePointStats("/nonexistent/folder/points.csv"); },
              iException::IoError, "Unable to open [/nonexistent/folder/points.csv]");
  expectError([&] { stats.GeneratePointStats("/dev/full"); }, iException::IoError,
              "Unable to write [/dev/full]");
}

// Without a list the summary holds eleven integer and twenty double figures, hence 31 keywords.
// The group passed in is replaced, so neither its earlier name nor the keyword "Stale" may
// survive.
TEST(ControlNetStatistics, SummaryWithoutListHas31Keywords) {
  ControlNet net;
  ControlPoint *p1 = addPoint(net, "P1", {withResidual(measureAt("a", 1, 1), 0, -2),
                                          withResidual(measureAt("b", 1, 1), 0, 0)},
                              ControlPoint::Fixed);
  p1->SetEditLock(true);
  addPoint(net, "P2", {withResidual(measureAt("a", 2, 2), 0, 1)})->SetIgnored(true);

  ControlNetStatistics stats(&net, nullptr);
  PvlGroup group("Earlier");
  group.AddKeyword(PvlKeyword("Stale", "1"));
  stats.GenerateControlNetStats(group);

  EXPECT_EQ("ControlNetSummary", group.Name());
  EXPECT_EQ(31, group.Keywords());
  // Residual magnitudes 2 and 0 (point P1), 1 (ignored P2): average (1 + 1) / 1; line
  // residuals -2 and 0, then 1: the signed minimum rule leaves 1.
  EXPECT_EQ("TotalPoints=2;ValidPoints=1;IgnoredPoints=1;FixedPoints=1;ConstrainedPoints=0;"
            "FreePoints=1;EditLockPoints=1;TotalMeasures=3;ValidMeasures=3;IgnoredMeasures=0;"
            "EditLockMeasures=1;AvgResidual=2.0;MinResidual=0.0;MaxResidual=2.0;"
            "MinLineResidual=1.0;MaxLineResidual=1.0;MinSampleResidual=0.0;"
            "MaxSampleResidual=0.0;MinLineShift=Null;MaxLineShift=Null;MinSampleShift=Null;"
            "MaxSampleShift=Null;AvgPixelShift=NA;MinPixelShift=NA;MaxPixelShift=NA;"
            "MinGoodnessOfFit=NA;MaxGoodnessOfFit=NA;MinEccentricity=NA;MaxEccentricity=NA;"
            "MinPixelZScore=NA;MaxPixelZScore=NA;",
            layout(group));

  // The point and lock counts follow the network at the time of the call.
  net.DeletePoint(1);
  // P2 has just been deleted, so one point remains and IgnoredPoints becomes 1 - 1, the current
  // count less the stored valid count. The lock counts are asked of the network again, while the
  // measure totals still include P2.
  p1->SetEditLock(false);
  stats.GenerateControlNetStats(group);
  EXPECT_EQ("1", std::string(group["TotalPoints"][0]));
  EXPECT_EQ("0", std::string(group["IgnoredPoints"][0]));
  EXPECT_EQ("0", std::string(group["EditLockPoints"][0]));
  EXPECT_EQ("0", std::string(group["EditLockMeasures"][0]));
  EXPECT_EQ("3", std::string(group["TotalMeasures"][0]));  // the figure of construction
}

// An average uses 0 as its marker for no data, so a genuine average of 0 is written as "Null". The
// extremes have markers of their own, so a genuine 0 there is written as "0.0".
TEST(ControlNetStatistics, SummaryPlaceholdersForEmptyAndZeroData) {
  struct Case {
    std::string name;
    std::function<void(ControlNet &)> build;
    std::string avgResidual, minResidual, maxResidual;
  } cases[] = {
    {"no data", [](ControlNet &) {}, "Null", "Null", "Null"},
    {"every residual 0 reads as no data",
     [](ControlNet &net) { addPoint(net, "P1", {withResidual(measureAt("a", 1, 1), 0, 0)}); },
     "Null", "0.0", "0.0"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    ControlNet net;
    c.build(net);
    ControlNetStatistics stats(&net, nullptr);
    PvlGroup group;
    stats.GenerateControlNetStats(group);
    EXPECT_EQ(c.avgResidual, std::string(group["AvgResidual"][0]));
    EXPECT_EQ(c.minResidual, std::string(group["MinResidual"][0]));
    EXPECT_EQ(c.maxResidual, std::string(group["MaxResidual"][0]));
    EXPECT_EQ("NA", std::string(group["AvgPixelShift"][0]));
  }
}


namespace {
  //! Cubes of the test instrument in a temporary directory, with their list.
  class ControlNetStatisticsImages : public ::testing::Test {
    protected:
      // Creates a cube and remembers its file name, so that list() names the cubes in the order of
      // their creation.
      std::string cube(std::string const &clock, int samples, int lines) {
        std::string file = makeCube(dir, clock, samples, lines);
        files.push_back(file);
        return file;
      }

      // Covers the cubes created so far; a test calls it after its last cube() call, or the later
      // cubes are absent from the list.
      std::string list() { return makeList(dir, files); }

      TempDir dir;
      std::vector<std::string> files;
      ControlNet net;
  };

  struct HullCase {
    std::string name;
    int samples, lines;
    std::vector<std::pair<double, double> > points;
    double area, ratio;
  };

  //! The measure sets and the hull areas and ratios that shapely gives for them.
  std::vector<HullCase> hullCases() {
    std::istringstream in(readFile(sourceDir() +
                                   "/src/base/objs/ControlNetStatistics/testdata/hull_cases.txt"));
    std::vector<HullCase> cases;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      // Each line reads: name, samples, lines, number of positions, that many sample and line
      // pairs, then hull area and ratio. Fields are split at white space, so a name cannot contain
      // any.
      HullCase c;
      int n;
      words >> c.name >> c.samples >> c.lines >> n;
      for (int i = 0; i < n; i++) {
        double s, l;
        words >> s >> l;
        c.points.push_back({s, l});
      }
      words >> c.area >> c.ratio;
      cases.push_back(c);
    }
    return cases;
  }
}

// Puts the cases into one network, with one cube per case and one point per position, and compares
// the hull figures with results computed independently.
TEST_F(ControlNetStatisticsImages, HullAreasAndRatiosAgreeWithShapely) {
  std::vector<HullCase> cases = hullCases();
  // Stops the test when the table was not read in full; with an empty table the loops below would
  // pass without checking anything.
  ASSERT_EQ(7u, cases.size());
  int point = 0;
  for (size_t c = 0; c < cases.size(); c++) {
    std::string clock = std::to_string(100 + c);
    cube(clock, cases[c].samples, cases[c].lines);
    for (auto const &p : cases[c].points) {
      // The point number runs on across the cases, which keeps the identifiers unique within the
      // shared network.
      addPoint(net, "P" + std::to_string(point++), {measureAt(serialOf(clock), p.first,
                                                               p.second)});
    }
  }
  ControlNetStatistics stats(&net, list(), nullptr);
  for (size_t c = 0; c < cases.size(); c++) {
    SCOPED_TRACE(cases[c].name);
    std::vector<double> figures = stats.GetImageStatsBySerialNum(serialOf(std::to_string(100 + c)));
    // A cube enters the image graph through its measures, so a case needs at least one position;
    // otherwise the figures would be an empty vector.
    ASSERT_EQ(11u, figures.size());
    EXPECT_EQ(cases[c].samples, figures[S::ImageSamples]);
    EXPECT_EQ(cases[c].lines, figures[S::ImageLines]);
    EXPECT_EQ(double(cases[c].points.size()), figures[S::ImageTotalPoints]);
    // The bound grows with the area for large hulls and stays near 1e-9 when a hull degenerates to
    // area 0.
    EXPECT_NEAR(cases[c].area, figures[S::ImageConvexHullArea], 1e-9 * (1 + cases[c].area));
    EXPECT_NEAR(cases[c].ratio, figures[S::ImageConvexHullRatio], 1e-12);
  }
  EXPECT_TRUE(stats.GetImageStatsBySerialNum("ALPHA_ORBITER/PLAIN/999").empty());
}

TEST_F(ControlNetStatisticsImages, ImageStatisticsFileAndSummary) {
  // Listed in the order 20, 3, 100, 7; rows come by serial-number text.
  std::string a = cube("20", 200, 100);
  std::string b = cube("3", 300, 100);
  std::string c = cube("100", 50, 50);
  // This cube is listed but has no measure, so it counts in TotalImages and gets a row of zeros,
  // yet adds nothing to the hull ratio statistics.
  std::string unmeasured = cube("7", 10, 10);
  std::string s20 = serialOf("20"), s3 = serialOf("3"), s100 = serialOf("100");

  // Cube 20: the triangle (1,1), (101,1), (1,51), ratio 2500 / 20000.
  ControlPoint *p1 = addPoint(net, "P1", {measureAt(s20, 1, 1), measureAt(s3, 1, 1)},
                              ControlPoint::Fixed);
  addPoint(net, "P2", {measureAt(s20, 101, 1), measureAt(s3, 101, 1)},
           ControlPoint::Constrained);
  ControlPoint *p3 = addPoint(net, "P3", {measureAt(s20, 1, 51), measureAt(s3, 1, 51),
                                          measureAt(s100, 5, 5)});
  p1->SetEditLock(true);
  p3->SetIgnored(true);
  p3->GetMeasure(2)->SetEditLock(true);

  ControlNetStatistics stats(&net, list(), nullptr);
  stats.PrintImageStats(dir.file("images.csv"));
  EXPECT_EQ("Filename, SerialNumber, TotalPoints, PointsIgnored, PointsEditLocked, Fixed, "
            "Constrained, Free, ConvexHullRatio\n" +
            c + ", " + s100 + ", 1, 1, 0, 0, 0, 1, 0\n" +
            a + ", " + s20 + ", 3, 1, 1, 1, 1, 1, 0.125\n" +
            b + ", " + s3 + ", 3, 1, 1, 1, 1, 1, 0.0833333\n" +
            unmeasured + ", " + serialOf("7") + ", 0, 0, 0, 0, 0, 0, 0\n",
            readFile(dir.file("images.csv")));

  std::vector<double> figures = stats.GetImageStatsBySerialNum(s100);
  ASSERT_EQ(11u, figures.size());
  EXPECT_EQ(1, figures[S::ImageEditLockMeasures]);
  // One measure closes to a ring of two positions, too few for a hull, so area and ratio stay 0.
  // That ratio is still added to the statistics, which makes the minimum below 0.0 and divides the
  // average by three cubes.
  EXPECT_EQ(0, figures[S::ImageConvexHullArea]);

  PvlGroup group;
  stats.GenerateControlNetStats(group);
  // Two image counts in front and three hull ratios at the end join the 31 keywords of a summary
  // without a list.
  ASSERT_EQ(36, group.Keywords());
  EXPECT_EQ("TotalImages", group[0].Name());
  EXPECT_EQ("AvgConvexHullRatio", group[35].Name());
  EXPECT_EQ("4", std::string(group["TotalImages"][0]));
  EXPECT_EQ("3", std::string(group["ImagesInControlNet"][0]));
  EXPECT_EQ("0.0", std::string(group["MinConvexHullRatio"][0]));
  EXPECT_EQ("0.125", std::string(group["MaxConvexHullRatio"][0]));
  EXPECT_EQ(std::string(iString((0.125 + 2500.0 / 30000) / 3, 14)),
            std::string(group["AvgConvexHullRatio"][0]));

  // A second pass counts the cubes again; the ratio statistics keep their values.
  stats.GenerateImageStats();
  PvlGroup again;
  stats.GenerateControlNetStats(again);
  EXPECT_EQ("6", std::string(again["ImagesInControlNet"][0]));
  for (std::string k : {"MinConvexHullRatio", "MaxConvexHullRatio", "AvgConvexHullRatio"}) {
    EXPECT_EQ(std::string(group[k.c_str()][0]), std::string(again[k.c_str()][0])) << k;
  }
}

TEST_F(ControlNetStatisticsImages, ACopyOfTheNetworkGivesTheSameStatistics) {
  std::string s1 = serialOf("1"), s2 = serialOf("2"), s3 = serialOf("3");
  cube("1", 100, 100);
  cube("2", 100, 100);
  cube("3", 100, 100);
  // Identifiers are added out of alphabetical order, so a copy that held its points in another
  // order would change the point report.
  addPoint(net, "Z1", {measureAt(s1, 1, 1), measureAt(s2, 1, 1)});
  addPoint(net, "B2", {measureAt(s1, 90, 1), measureAt(s2, 90, 1), measureAt(s3, 5, 5)})
      ->SetIgnored(true);
  ControlPoint *m3 = addPoint(net, "M3", {measureAt(s1, 1, 90), measureAt(s3, 50, 50)},
                              ControlPoint::Fixed);
  m3->GetMeasure(1)->SetIgnored(true);
  m3->SetEditLock(true);
  addPoint(net, "A4", {measureAt(s3, 9, 40)})->SetIgnored(true);

  //! Every report of the statistics of a network, as text.
  auto reports = [&](ControlNet &network) {
    // Builds new statistics for the network passed in and reads the files back within the same
    // call, since the next call writes to the same names.
    ControlNetStatistics stats(&network, list(), nullptr);
    stats.PrintImageStats(dir.file("images.csv"));
    stats.GeneratePointStats(dir.file("points.csv"));
    PvlGroup summary("ControlNetSummary");
    stats.GenerateControlNetStats(summary);
    std::ostringstream text;
    text << readFile(dir.file("images.csv")) << readFile(dir.file("points.csv")) << summary;
    return text.str();
  };
  std::string const original = reports(net);
  // Pins the row of the third cube, so that the copies are not merely compared with an equally
  // empty report. Its positions (5, 5), (50, 50) and (9, 40) span 697.5 of 10000 pixels; the
  // ignored measure at (50, 50) counts towards the hull.
  EXPECT_NE(std::string::npos, original.find(s3 + ", 3, 2, 1, 1, 0, 2, 0.06975\n")) << original;

  ControlNet copy(net);
  EXPECT_EQ(original, reports(copy));
  ControlNet assigned;
  // Assignment to an existing network is a separate path from copy construction and has to carry
  // over the same points, measures and image graph.
  assigned = net;
  EXPECT_EQ(original, reports(assigned));
}

TEST_F(ControlNetStatisticsImages, ImageStatisticsErrors) {
  cube("1", 10, 10);
  addPoint(net, "P1", {measureAt(serialOf("1"), 1, 1)});

  ControlNetStatistics noList(&net, nullptr);
  expectError([&] { noList.PrintImageStats(dir.file("images.csv")); }, iException::UserError,
              "Serial Number of Images has not been provided to get Image Stats");
  // The file name lookup in the empty list fails before a cube is opened or counted. The summary
  // afterwards still leaves out the image keywords, because it decides by the size of the list.
  expectError([&] { noList.GenerateImageStats(); }, iException::ProgrammerError,
              "Requested serial number [" + serialOf("1") + "] does not exist in the list");
  PvlGroup group;
  noList.GenerateControlNetStats(group);
  EXPECT_FALSE(group.HasKeyword("TotalImages"));
  EXPECT_FALSE(group.HasKeyword("MinConvexHullRatio"));

  ControlNetStatistics stats(&net, list(), nullptr);
  expectError([&] { stats.PrintImageStats("/nonexistent/folder/images.csv"); },
              iException::IoError, "Unable to open [/nonexistent/folder/images.csv]");
  expectError([&] { stats.PrintImageStats("/dev/full"); }, iException::IoError,
              "Unable to write [/dev/full]");

  // The list is read while the members are being initialised, so its error leaves the constructor
  // before any figure is computed.
  expectError([&] { ControlNetStatistics bad(&net, dir.file("missing.lis"), nullptr); },
              iException::UserError,
              "Can't open or invalid file list [" + dir.file("missing.lis") + "]");

  // A network cube missing from the list stops the list constructor.
  addPoint(net, "P2", {measureAt(serialOf("2"), 1, 1)});
  // The list names cube 1 only, while the network now also measures cube 2. The lookup for cube 2
  // fails during the image pass, so no object with partial figures comes into being.
  expectError([&] { ControlNetStatistics bad(&net, list(), nullptr); },
              iException::ProgrammerError,
              "Requested serial number [" + serialOf("2") + "] does not exist in the list");
}
