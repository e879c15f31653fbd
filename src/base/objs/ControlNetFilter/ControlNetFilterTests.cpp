/*
 * Runs the filters on small networks built in memory and compares what is left of the network, and
 * the exact text of the report, with values worked out by hand. A fixture supplies four cubes,
 * their list file and a standard network of five points. Tests walk tables of cases, each naming a
 * filter by member pointer, its keywords and the expected result. Filters change the network they
 * are given, so a table loop refills the shared network before each case. A report is read back
 * once a filter called as the last one has finished it, or once the filter object is gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Angle.h"
#include "ChildWrites.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "ControlNetFilter.h"
#include "ControlNetStatsFixtures.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "iException.h"
#include "iString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "OrvaTestSupport.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SurfacePoint.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  // The point and cube filters share this signature, so one loop can run any of them from a table
  // through (f.*filter)(group, lastFilter).
  typedef void (ControlNetFilter::*Filter)(const PvlGroup &, bool);
  // A vector of pairs rather than a map, so the keywords enter the group in the order in which a
  // case lists them.
  typedef std::vector<std::pair<std::string, std::string> > Keywords;

  // Builds the group a filter reads its limits from. The group is named "Filter" in all cases, so
  // the names in the expected errors, such as Point_PixelShift, must come from the filter and not
  // from the group.
  PvlGroup definition(Keywords const &keywords) {
    PvlGroup group("Filter");
    for (auto const &k : keywords) group.AddKeyword(PvlKeyword(k.first, k.second));
    return group;
  }

  // Like the three helpers after it, returns its argument so that calls can be nested inside the
  // measure list of addPoint; the innermost call runs first.
  ControlMeasure *typed(ControlMeasure *m, ControlMeasure::MeasureType type) {
    m->SetType(type);
    return m;
  }

  // The pixel shift is the distance from this position to the measured one: a measure at (13,14)
  // with a priori (10,10) has a shift of sqrt(9 + 16) = 5. A measure without this call has no
  // shift and is reported as Null.
  ControlMeasure *apriori(ControlMeasure *m, double sample, double line) {
    m->SetAprioriSample(sample);
    m->SetAprioriLine(line);
    return m;
  }

  // The filters work on the magnitude of the two parts, so a residual of (3,4) counts as 5.
  ControlMeasure *residual(ControlMeasure *m, double sample, double line) {
    m->SetResidual(sample, line);
    return m;
  }

  // The fit is stored as log data of the measure, not as a plain field. A measure without that
  // entry shows NA in the fit report.
  ControlMeasure *fit(ControlMeasure *m, double value) {
    m->SetLogData(ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, value));
    return m;
  }

  // Latitude and longitude are in degrees and the radius is in meters; the radius scales the
  // distances expected in meters.
  SurfacePoint ground(double lat, double lon, double radiusMeters) {
    return SurfacePoint(Latitude(lat, Angle::Degrees), Longitude(lon, Angle::Degrees),
                        Distance(radiusMeters, Distance::Meters));
  }

  /**
   * Four cubes: 1 and 2 of 200 x 100 pixels, 3 of 300 x 200, and 4 (10 x 10)
   * that no measure touches; the network is built by each test.
   */
  class ControlNetFilterTest : public ::testing::Test {
    protected:
      // The sizes are the denominators of the convex hull ratios: 200 x 100 = 20000 for cubes 1
      // and 2, and 300 x 200 = 60000 for cube 3. Changing a size changes those expected values.
      void SetUp() override {
        for (std::string clock : {"1", "2", "3", "4"}) {
          int samples = clock == "3" ? 300 : (clock == "4" ? 10 : 200);
          int lines = clock == "3" ? 200 : (clock == "4" ? 10 : 100);
          files.push_back(makeCube(dir, clock, samples, lines));
          serials.push_back(serialOf(clock));
        }
        // The list names all four cubes, so cube 4 is in play with a count of zero although the
        // standard network has no measure on it.
        listFile = makeList(dir, files);
      }

      /**
       * The standard network (pixel shift, residual magnitude, fit, type, lock):
       *   P1 Free:                 S1 (10,10) shift 0 res 5 fit 0.8 subpixel; S2 (20,20) shift 5 res 2 manual
       *   P2 Fixed, locked:        S1 (13,14) shift 5 res 1 candidate; S3 (50,50) candidate
       *   P3 Constrained, ignored: S2 (100,50) shift 1 pixel; S3 (60,60) manual, ignored and locked
       *   P4 Free:                 no measures
       *   P5 Free:                 S1 (150,80) res 0.5 fit 0.3 pixel; S3 (70,20) manual
       */
      void standardNetwork(bool withEmptyPoint = true) {
        // The serial numbers are stored from index 0, so S1 of the table above is serials[0], the
        // cube with clock 1.
        std::string s1 = serials[0], s2 = serials[1], s3 = serials[2];
        addPoint(net, "P1",
                 {fit(residual(apriori(typed(measureAt(s1, 10, 10),
                                             ControlMeasure::RegisteredSubPixel), 10, 10), 3, 4),
                      0.8),
                  residual(apriori(typed(measureAt(s2, 20, 20), ControlMeasure::Manual), 17, 16),
                           0, 2)});
        // The pointer is kept because the edit lock is set at the end, once the whole network is
        // in place.
        ControlPoint *p2 = addPoint(
            net, "P2",
            {residual(apriori(typed(measureAt(s1, 13, 14), ControlMeasure::Candidate), 10, 10),
                      0, 1),
             typed(measureAt(s3, 50, 50), ControlMeasure::Candidate)},
            ControlPoint::Fixed);
        // This measure is both ignored and locked, so it gives P3 its counts of one ignored and
        // one locked measure and serves to show that a locked measure can be removed.
        ControlMeasure *locked = typed(measureAt(s3, 60, 60), ControlMeasure::Manual);
        locked->SetIgnored(true);
        locked->SetEditLock(true);
        ControlPoint *p3 = addPoint(
            net, "P3",
            {apriori(typed(measureAt(s2, 100, 50), ControlMeasure::RegisteredPixel), 99, 50),
             locked},
            ControlPoint::Constrained);
        // Ignores the point itself, apart from its ignored measure. The cube statistics still
        // count the point in their totals and also list it as ignored.
        p3->SetIgnored(true);
        // P4 covers the cases without any measure: a count of 0, no measure that could pass a
        // measure filter, and the error for a missing reference measure.
        if (withEmptyPoint) addPoint(net, "P4", {});
        addPoint(net, "P5",
                 {fit(residual(typed(measureAt(s1, 150, 80), ControlMeasure::RegisteredPixel),
                               0, 0.5), 0.3),
                  typed(measureAt(s3, 70, 20), ControlMeasure::Manual)});
        // No measure of P2 is locked here, yet its first one, the reference measure, then reads as
        // locked. That is why P2 is expected with one locked measure and passes the locked measure
        // count filter with a limit of 1.
        p2->SetEditLock(true);
      }

      // Creates the filter on the first call and hands out the same object afterwards, so
      // successive calls form one chain over the same cubes in play. The tests fill the network
      // before they call it.
      ControlNetFilter &filter() {
        if (!m_filter) {
          m_filter.reset(new ControlNetFilter(&net, listFile, nullptr));
          // Names the report at once, so a test using this helper can call any filter of the chain
          // as the last one.
          m_filter->SetOutputFile(dir.file("report.csv"));
        }
        return *m_filter;
      }

      // Gives the whole text of the report, so that a comparison also catches missing line ends
      // and extra rows.
      std::string report() { return readFile(dir.file("report.csv")); }

      // Takes an index from 0, so cube(0) is the cube with clock 1. The text is the file name and
      // serial number pair as the reports write it, without a trailing separator.
      std::string cube(int i) const { return files[i] + ", " + serials[i]; }

      // Declared first and therefore destroyed last, after the filter whose report lies in this
      // folder.
      TempDir dir;
      std::vector<std::string> files, serials;
      std::string listFile;
      ControlNet net;

    private:
      // Declared after the network and the folder. Members are destroyed in reverse order, so the
      // filter goes while the network it points to still exists.
      std::unique_ptr<ControlNetFilter> m_filter;
  };

  //! The fields of the standard network's points as PointStats writes them.
  std::string const P1 = "P1, Free, False, False, 2, 0, 0, ";
  // The last three fields are the counts of measures, of ignored ones and of locked ones, here 2,
  // 0 and 1. These constants end in a separator because further columns can follow on the same
  // row.
  std::string const P2 = "P2, Fixed, False, True, 2, 0, 1, ";
  std::string const P3 = "P3, Constrained, True, False, 2, 1, 1, ";
  std::string const P4 = "P4, Free, False, False, 0, 0, 0, ";
  std::string const P5 = "P5, Free, False, False, 2, 0, 0, ";
  // Ends in a separator and no line break, since filters append their own column names before they
  // end the line.
  std::string const pointHeader = "PointID, PointType, PointIgnored, PointEditLocked, "
                                  "TotalMeasures, MeasuresIgnored, MeasuresEditLocked, ";
  // Ends in a comma without a space, unlike the point header. A filter that adds columns, such as
  // the cube distance filter, continues right after it.
  std::string const cubeHeader = "FileName, SerialNumber, ImageTotalPoints, ImagePointsIgnored, "
                                 "ImagePointsEditLocked, ImagePointsFixed, "
                                 "ImagePointsConstrained, ImagePointsFree, "
                                 "ImageConvexHullRatio,";

  // One call of a filter, starting from the full standard network. An empty keyword list checks
  // the defaults of the filter.
  struct KeywordCase {
    Keywords keywords;
    std::string kept;    // the point ids left, or the error text
    // Tells which of its two meanings the text above has. If set, the network must also come
    // through the call unchanged.
    bool error;
  };

  // Groups the cases of one filter; the name goes into the trace of a failing case.
  struct FilterTable {
    std::string name;
    Filter filter;
    std::vector<KeywordCase> cases;
  };
}

// Runs the point filters that need no ground position with lastFilter false, so no report file has
// to be named.
TEST_F(ControlNetFilterTest, PointFilterKeywordTables) {
  std::string const all = "P1 P2 P3 P4 P5";
  // Limits are inclusive: a shift of 5 passes GreaterThan 5. The shift filter drops the sign of
  // its limit: LessThan -4.5 with GreaterThan 0.5 means 0.5 to 4.5 and keeps P3 with its shift of
  // 1, but not P1 with 0 and 5. The count filter rejects negative limits instead. Equal limits are
  // an error for the shift but valid for the residual magnitude. One passing measure is enough to
  // keep a point, and the cube names filter accepts any keyword name, as it goes by the values.
  std::vector<FilterTable> tables = {
    {"pixel shift", &ControlNetFilter::PointPixelShiftFilter, {
      {{}, "P1 P2 P3", false},
      {{{"LessThan", "-4.5"}, {"GreaterThan", "0.5"}}, "P3", false},
      {{{"GreaterThan", "5"}}, "P1 P2", false},
      {{{"LessThan", "2"}, {"GreaterThan", "2"}},
       "Invalid Deffile - Check Point_PixelShift Group", true},
      {{{"LessThan", "1"}, {"GreaterThan", "2"}},
       "Invalid Deffile - Check Point_PixelShift Group", true}}},
    {"residual magnitude", &ControlNetFilter::PointResMagnitudeFilter, {
      {{{"LessThan", "2"}, {"GreaterThan", "2"}}, "P1", false},
      {{{"LessThan", "1"}, {"GreaterThan", "0.5"}}, "P2 P5", false},
      {{}, "P1 P2 P5", false},
      {{{"LessThan", "1"}, {"GreaterThan", "2"}},
       "Invalid Deffile - Check Point_ResidualMagnitude Group", true}}},
    {"goodness of fit", &ControlNetFilter::PointGoodnessOfFitFilter, {
      {{}, "P1 P5", false},
      {{{"LessThan", "0.5"}}, "P5", false},
      {{{"LessThan", "0.1"}, {"GreaterThan", "-0.9"}}, "", false}}},
    {"measure count", &ControlNetFilter::PointMeasuresFilter, {
      {{}, all, false},
      {{{"GreaterThan", "1"}}, "P1 P2 P3 P5", false},
      {{{"GreaterThan", "3"}}, "", false},
      {{{"LessThan", "0"}}, "P4", false},
      {{{"LessThan", "-1"}}, "Invalid Deffile - Check Point_NumMeasures Group", true},
      {{{"GreaterThan", "-1"}}, "Invalid Deffile - Check Point_NumMeasures Group", true},
      {{{"LessThan", "1"}, {"GreaterThan", "2"}},
       "Invalid Deffile - Check Point_NumMeasures Group", true}}},
    {"locked measure count", &ControlNetFilter::PointNumMeasuresEditLockFilter, {
      {{{"GreaterThan", "1"}}, "P2 P3", false},
      {{{"LessThan", "0"}}, "P1 P4 P5", false},
      {{{"LessThan", "0"}, {"GreaterThan", "1"}},
       "Invalid Deffile - Check Point_MeasureEditLock Group", true}}},
    {"edit lock", &ControlNetFilter::PointEditLockFilter, {
      {{{"EditLock", "TRUE"}}, "P2", false},
      {{{"EditLock", "1"}}, "P2", false},
      {{{"EditLock", "yes"}}, "P1 P3 P4 P5", false},
      {{}, "P1 P3 P4 P5", false}}},
    {"point properties", &ControlNetFilter::PointPropertiesFilter, {
      {{}, all, false},
      {{{"PointType", "FREE"}}, "P1 P4 P5", false},
      {{{"PointType", "All"}, {"Ignore", "1"}}, "P3", false},
      {{{"Ignore", "false"}}, "P1 P2 P4 P5", false},
      {{{"PointType", "Constrained"}, {"Ignore", "True"}}, "P3", false},
      {{{"PointType", "Bogus"}}, "", false}}},
    {"measure properties", &ControlNetFilter::PointMeasurePropertiesFilter, {
      {{}, "P1 P2 P3 P5", false},
      {{{"MeasureType", "MANUAL"}}, "P1 P3 P5", false},
      {{{"Ignore", "1"}}, "P1 P2 P3 P5", false},
      {{{"Ignore", "True"}, {"MeasureType", "manual"}}, "P3", false},
      {{{"MeasureType", "RegisteredSubPixel"}}, "P1", false},
      {{{"MeasureType", "Other"}}, "", false}}},
    {"cube names", &ControlNetFilter::PointCubeNamesFilter, {
      {{{"Cube1", serialOf("3")}}, "P2 P3 P5", false},
      {{{"A", serialOf("1")}, {"B", serialOf("2")}}, "P1 P2 P3 P5", false},
      {{{"A", "alpha_orbiter/plain/3"}}, "", false},
      {{}, "", false}}},
  };

  for (FilterTable const &table : tables) {
    for (KeywordCase const &c : table.cases) {
      SCOPED_TRACE(table.name + ": " + (c.keywords.empty() ? "" : c.keywords[0].first + "=" +
                                        c.keywords[0].second));
      ControlNet fresh;
      // Assigning an empty network drops what the previous case left, because the filters remove
      // points from the network they are given.
      net = fresh;
      standardNetwork();
      ControlNetFilter f(&net, listFile, nullptr);
      if (c.error) {
        std::string errors = errorsOf([&] { (f.*table.filter)(definition(c.keywords), false); });
        // Position 0 and the line break require this message to come first and to be complete;
        // text after it, such as further errors, is accepted.
        EXPECT_EQ(0u, errors.find("**USER ERROR** " + c.kept + "\n")) << errors;
        // The limits have to be checked before the first removal, so a rejected definition leaves
        // all five points.
        EXPECT_EQ(all, pointIds(net));
      }
      else {
        (f.*table.filter)(definition(c.keywords), false);
        // The ids come in network order, so this also checks that the removals keep the order of
        // the remaining points.
        EXPECT_EQ(c.kept, pointIds(net));
      }
    }
  }
}

// A value that cannot be read as a number must raise an error rather than fall back to the default
// limit.
TEST_F(ControlNetFilterTest, LimitsThatAreNoNumbersRaiseParseErrors) {
  standardNetwork();
  ControlNetFilter &f = filter();
  // The count filter takes whole numbers, so 1.5 fails there although it is a valid number
  // elsewhere.
  std::vector<std::pair<Filter, std::string> > cases = {
    {&ControlNetFilter::PointPixelShiftFilter, "two"},
    {&ControlNetFilter::PointMeasuresFilter, "1.5"},
    {&ControlNetFilter::CubeNumPointsFilter, "x"},
    {&ControlNetFilter::PointLatLonFilter, "north"},
  };
  for (auto const &c : cases) {
    // The position filter has no LessThan keyword, so its bad value goes into MinLat.
    std::string name = c.first == &ControlNetFilter::PointLatLonFilter ? "MinLat" : "LessThan";
    std::string errors = errorsOf([&] { (f.*c.first)(definition({{name, c.second}}), false); });
    // The parse error may stand anywhere in the text, since other messages can surround it.
    EXPECT_NE(std::string::npos, errors.find("PARSE ERROR")) << c.second << ": " << errors;
  }
  // All cases share one filter and one network, which works because each of them fails before it
  // removes a point.
  EXPECT_EQ("P1 P2 P3 P4 P5", pointIds(net));
  std::string errors =
      errorsOf([&] { f.PointIDFilter(definition({{"NotExpression", "P*"}}), false); });
  // Expression is required for the id filter, unlike the limits of other filters. The cube name
  // filter also differs: without the keyword it keeps all cubes.
  EXPECT_EQ(0u, errors.find("**PVL ERROR** Keyword [Expression] does not exist")) << errors;
}

// An expression is cut at the asterisks into pieces, which must occur in the id in that order,
// with case respected. AB*CD therefore finds AB_CD and XABYCDZ, but neither CD_AB nor ab_cd. An
// empty piece ends the list: *AB has no pieces and keeps all five points, while AB**Q looks for AB
// alone and keeps three.
TEST_F(ControlNetFilterTest, PointIdExpressions) {
  struct Case {
    std::string expression, kept;
  } cases[] = {
    {"AB*CD", "AB_CD XABYCDZ"},
    {"*AB", "AB_CD CD_AB XABYCDZ ab_cd Q"},
    {"CD", "AB_CD CD_AB XABYCDZ"},
    {"AB**Q", "AB_CD CD_AB XABYCDZ"},
    {"Q*", "Q"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.expression);
    ControlNet fresh;
    net = fresh;
    for (std::string id : {"AB_CD", "CD_AB", "XABYCDZ", "ab_cd", "Q"}) {
      addPoint(net, id, {measureAt(serials[0], 1, 1)});
    }
    ControlNetFilter f(&net, listFile, nullptr);
    f.PointIDFilter(definition({{"Expression", c.expression}}), false);
    EXPECT_EQ(c.kept, pointIds(net));
  }
}

TEST_F(ControlNetFilterTest, RemovalRunsFromTheLastPointAndTakesLockedPoints) {
  standardNetwork();
  ControlNetFilter &f = filter();
  // The index counts from 0. After the removal the later points move down by one, which is why a
  // loop that removes points has to run from the end.
  EXPECT_EQ(ControlPoint::Success, f.FilterOutPoint(1));  // P2 is edit-locked
  EXPECT_EQ("P1 P3 P4 P5", pointIds(net));

  // Cube 3's measures: P3's own locked one goes; P5 keeps its other measure.
  f.FilterOutMeasuresBySerialNum(serials[2]);
  // Each entry is a point id and the serial numbers of its measures. P4 shows that a point without
  // measures stays in the network.
  EXPECT_EQ("P1:" + serials[0] + "," + serials[1] + " P3:" + serials[1] + " P4: P5:" +
            serials[0], pointMeasures(net));

  // Takes the hardest removal: the point is locked and the measure is its reference measure. The
  // other measure has to remain.
  ControlNet lockedNet;
  ControlPoint *p = addPoint(lockedNet, "L1", {measureAt(serials[0], 1, 1),
                                               measureAt(serials[1], 2, 2)});
  p->SetEditLock(true);
  ControlNetFilter g(&lockedNet, listFile, nullptr);
  g.FilterOutMeasuresBySerialNum(serials[0]);  // the locked point's reference measure
  EXPECT_EQ("L1:" + serials[1], pointMeasures(lockedNet));
  // Removing the measure must not leave the point unlocked.
  EXPECT_TRUE(lockedNet.GetPoint(0)->IsEditLocked());

  // Cube 4 is in the cube list but has no measure here, so being listed is not enough for this
  // call.
  expectError([&] { g.FilterOutMeasuresBySerialNum(serials[3]); }, iException::ProgrammerError,
              "Serial Number [" + serials[3] + "] does not exist in the network.");
}

TEST_F(ControlNetFilterTest, ReportPieces) {
  standardNetwork();
  {
    // The pieces end no line; the report is complete once the filter closes it.
    ControlNetFilter f(&net, listFile, nullptr);
    f.SetOutputFile(dir.file("report.csv"));
    f.PointStatsHeader();
    f.CubeStatsHeader();
    // Index 2 is P3, and measure 1 of point 0 lies on cube 2. The expected text thus ends with P3
    // and cube(1), joined without a line break.
    f.PointStats(*net.GetPoint(2));
    f.PrintCubeFileSerialNum(*net.GetPoint(0)->GetMeasure(1));
  }
  EXPECT_EQ(pointHeader + cubeHeader + P3 + cube(1), report());
}

TEST_F(ControlNetFilterTest, AReportStoppedMidwayLeavesTheOldReportOrTheNew) {
  // Killed at each write in turn, the report reads back as the earlier one
  // or as the whole new one, never as rows cut short.
  standardNetwork();
  std::string const old = "earlier report\n";
  // Builds its own filter in each run, so a child process starts with nothing opened or buffered
  // by an earlier run.
  auto work = [&] {
    ControlNetFilter f(&net, listFile, nullptr);
    f.SetOutputFile(dir.file("report.csv"));
    f.PointPropertiesFilter(definition({{"PointType", "free"}}), true);
  };
  // The network is filtered in the child processes only.
  writeFile(dir.file("report.csv"), old);
  // The limit lies far beyond the number of writes, so this run reaches its end and yields the
  // complete new report for the comparisons below.
  ASSERT_EQ(killedAtWrite(work, 1 << 30), KilledRun::Finished);
  std::string const fresh = report();
  // Checks the reference text itself; otherwise the loop could accept a wrong report as the new
  // one. The network of this process is still whole, so each later run gives the same rows.
  ASSERT_EQ(pointHeader + "\n" + P5 + "\n" + P4 + "\n" + P1 + "\n", fresh);
  // The old report is put back before each run, because an earlier run may already have replaced
  // it.
  everyKilledWrite([&] { writeFile(dir.file("report.csv"), old); }, work, [&](int n) {
    std::string now = report();
    // For n = 0 the new report is required. For other values either text is right, depending on
    // whether the kill came before or after the new report took its place.
    if (n == 0) EXPECT_EQ(now, fresh);
    else EXPECT_TRUE(now == old || now == fresh) << now;
  });
}

// Compares the reports of the measure filters as whole texts. The column names differ between
// filters, such as Filename and FileName or SerialNumber and SerialNum, and are part of what is
// checked.
TEST_F(ControlNetFilterTest, ReportsOfMeasureFilters) {
  struct Case {
    std::string name;
    Filter filter;
    Keywords keywords;
    std::string expected;
  };
  std::string measureHeader = "PointID, PointType, PointIgnored, PointEditLocked, Filename, "
                              "SerialNumber, ";
  std::string measureTail = ", MeasureType, MeasureIgnored, MeasureEditLocked, Reference, \n";
  std::string f1 = cube(0), f2 = cube(1), f3 = cube(2);
  // Rows run from the last point to the first, as the points are visited in that order. A point
  // that passes is listed with all its measures: with limits 0.5 and 1, P5 has a row for its
  // residual of 0.5 and another with Null. The measure properties report differs, as it lists just
  // the matching measures. The column Reference is True for the first measure of each point.
  std::vector<Case> cases = {
    {"pixel shift", &ControlNetFilter::PointPixelShiftFilter, {},
     measureHeader + "PixelShift" + measureTail +
     "P3, Constrained, True, False, " + f2 + ", 1.0, RegisteredPixel, False, False, True\n"
     "P3, Constrained, True, False, " + f3 + ", Null, Manual, True, True, False\n"
     "P2, Fixed, False, True, " + f1 + ", 5.0, Candidate, False, True, True\n"
     "P2, Fixed, False, True, " + f3 + ", Null, Candidate, False, False, False\n"
     "P1, Free, False, False, " + f1 + ", 0.0, RegisteredSubPixel, False, False, True\n"
     "P1, Free, False, False, " + f2 + ", 5.0, Manual, False, False, False\n"},
    {"residual magnitude", &ControlNetFilter::PointResMagnitudeFilter, {{"GreaterThan", "0.5"},
                                                                        {"LessThan", "1"}},
     measureHeader + "ResidualMagnitude" + measureTail +
     "P5, Free, False, False, " + f1 + ", 0.5, RegisteredPixel, False, False, True\n"
     "P5, Free, False, False, " + f3 + ", Null, Manual, False, False, False\n"
     "P2, Fixed, False, True, " + f1 + ", 1.0, Candidate, False, True, True\n"
     "P2, Fixed, False, True, " + f3 + ", Null, Candidate, False, False, False\n"},
    {"goodness of fit", &ControlNetFilter::PointGoodnessOfFitFilter, {},
     pointHeader + "FileName, SerialNumber, GoodnessOfFit, MeasureType, MeasureIgnored, "
     "MeasureEditLocked, Reference\n" +
     P5 + f1 + ", 0.3, RegisteredPixel, False, False, True\n" +
     P5 + f3 + ", NA, Manual, False, False, False\n" +
     P1 + f1 + ", 0.8, RegisteredSubPixel, False, False, True\n" +
     P1 + f2 + ", NA, Manual, False, False, False\n"},
    {"measure count", &ControlNetFilter::PointMeasuresFilter, {{"LessThan", "2"},
                                                               {"GreaterThan", "0"}},
     pointHeader + "Filename, SerialNum, MeasureType, MeasureIgnore, MeasureEditLock, "
     "Reference\n" +
     P5 + f1 + ", RegisteredPixel, False, False, True\n" +
     P5 + f3 + ", Manual, False, False, False\n" +
     P3 + f2 + ", RegisteredPixel, False, False, True\n" +
     P3 + f3 + ", Manual, True, True, False\n" +
     P2 + f1 + ", Candidate, False, True, True\n" +
     P2 + f3 + ", Candidate, False, False, False\n" +
     P1 + f1 + ", RegisteredSubPixel, False, False, True\n" +
     P1 + f2 + ", Manual, False, False, False\n"},
    {"locked measure count", &ControlNetFilter::PointNumMeasuresEditLockFilter,
     {{"GreaterThan", "1"}},
     pointHeader + "Filename, SerialNumber, MeasureType, MeasureIgnored, MeasureEditLocked, "
     "Reference\n" +
     P3 + f2 + ", RegisteredPixel, False, False, True\n" +
     P3 + f3 + ", Manual, True, True, False\n" +
     P2 + f1 + ", Candidate, False, True, True\n" +
     P2 + f3 + ", Candidate, False, False, False\n"},
    {"measure properties", &ControlNetFilter::PointMeasurePropertiesFilter,
     {{"MeasureType", "Manual"}},
     pointHeader + "FileName, SerialNumber, MeasureIgnored, MeasureType, MeasureEditLocked, "
     "Reference,\n" +
     P5 + files[2] + ", " + serials[2] + ",False, Manual, False, False\n" +
     P3 + files[2] + ", " + serials[2] + ",True, Manual, True, False\n" +
     P1 + files[1] + ", " + serials[1] + ",False, Manual, False, False\n"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    ControlNet fresh;
    net = fresh;
    standardNetwork();
    ControlNetFilter f(&net, listFile, nullptr);
    // The report has to be named before the filter called as the last one runs.
    f.SetOutputFile(dir.file("report.csv"));
    (f.*c.filter)(definition(c.keywords), true);
    EXPECT_EQ(c.expected, report());
  }
}

TEST_F(ControlNetFilterTest, ReportsOfFlagIdentifierAndCubeNameFilters) {
  struct Case {
    std::string name;
    Filter filter;
    Keywords keywords;
    std::string expected;
  };
  // The edit lock rows end without the final separator, so two characters are cut from P2, while
  // the other filters keep it. An expression without pieces, *P, gives a header and no rows,
  // although such a filter keeps all points.
  std::vector<Case> cases = {
    {"edit lock", &ControlNetFilter::PointEditLockFilter, {{"EditLock", "true"}},
     pointHeader + "\n" + P2.substr(0, P2.size() - 2) + "\n"},
    {"point properties", &ControlNetFilter::PointPropertiesFilter, {{"PointType", "free"}},
     pointHeader + "\n" + P5 + "\n" + P4 + "\n" + P1 + "\n"},
    {"point id", &ControlNetFilter::PointIDFilter, {{"Expression", "P*3"}},
     pointHeader + "\n" + P3 + "\n"},
    {"point id without pieces", &ControlNetFilter::PointIDFilter, {{"Expression", "*P"}},
     pointHeader + "\n"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    ControlNet fresh;
    net = fresh;
    standardNetwork();
    ControlNetFilter f(&net, listFile, nullptr);
    f.SetOutputFile(dir.file("report.csv"));
    (f.*c.filter)(definition(c.keywords), true);
    EXPECT_EQ(c.expected, report());
  }
}

// The cube figures in the rows must describe the network after the removals, so the rows can be
// written only when the pass is over. They run from the first point to the last, unlike the rows
// of the filters that write while removing.
TEST_F(ControlNetFilterTest, CubeNamesReportUsesTheRefreshedImageStatistics) {
  standardNetwork();
  filter().PointCubeNamesFilter(definition({{"Cube", serials[1]}}), true);
  EXPECT_EQ("P1 P3", pointIds(net));
  // After the pass cube 1 holds only P1, cube 2 P1 and P3, cube 3 only P3.
  EXPECT_EQ(pointHeader + cubeHeader + "ImageMeasureIgnored, ImageMeasureEditLocked, \n" +
            P1 + cube(0) + ", 1, 0, 0, 0, 0, 1, 0, False, False\n" +
            P1 + cube(1) + ", 2, 1, 0, 0, 1, 1, 0, False, False\n" +
            P3 + cube(1) + ", 2, 1, 0, 0, 1, 1, 0, False, False\n" +
            P3 + cube(2) + ", 1, 1, 0, 0, 1, 0, 0, True, True\n",
            report());
}

// Checks both effects of a cube filter: the measures of a failing cube leave the network, and the
// cube leaves the list for later cube filters. Points stay, even with no measure left.
TEST_F(ControlNetFilterTest, CubeFilterKeywordTables) {
  std::string s1 = serials[0], s2 = serials[1], s3 = serials[2];
  struct Case {
    std::string name;
    Filter filter;
    Keywords keywords;
    std::string measures;  // the network after the filter, or the error text
    std::string cubes;     // the clock counts of the cubes left in play
    bool error;
  };
  // The full standard network as pointMeasures writes it, used where a filter removes nothing or
  // fails.
  std::string untouched = "P1:" + s1 + "," + s2 + " P2:" + s1 + "," + s3 + " P3:" + s2 + "," +
                          s3 + " P4: P5:" + s1 + "," + s3;
  // The cubes have 3, 2, 3 and 0 points. Hull ratios are 175 / 20000 = 0.00875 for cube 1, about
  // 0.0042 for cube 3 and 0 for the others, so 0.005 separates cube 1 from the rest. The closest
  // measures lie 5 pixels apart on cube 1, sqrt(200) = 14.1 on cube 3 and about 85 on cube 2. Five
  // pixels fail a MaxDistance of 5, since this limit is strict. Equal limits are valid for point
  // counts but not for hull ratios.
  std::vector<Case> cases = {
    {"points: exactly 2", &ControlNetFilter::CubeNumPointsFilter,
     {{"LessThan", "2"}, {"GreaterThan", "2"}},
     "P1:" + s2 + " P2: P3:" + s2 + " P4: P5:", "2", false},
    {"points: none (the unmeasured cube counts 0)", &ControlNetFilter::CubeNumPointsFilter,
     {{"LessThan", "0"}}, "P1: P2: P3: P4: P5:", "4", false},
    {"points: defaults", &ControlNetFilter::CubeNumPointsFilter, {}, untouched, "1 2 3 4",
     false},
    {"points: inverted", &ControlNetFilter::CubeNumPointsFilter,
     {{"LessThan", "1"}, {"GreaterThan", "2"}}, "Invalid Deffile - Check Cube_NumPoints Group",
     "", true},
    {"points: negative", &ControlNetFilter::CubeNumPointsFilter, {{"GreaterThan", "-1"}},
     "Invalid Deffile - Check Cube_NumPoints Group", "", true},
    {"hull: above 0.005", &ControlNetFilter::CubeConvexHullFilter, {{"GreaterThan", "0.005"}},
     "P1:" + s1 + " P2:" + s1 + " P3: P4: P5:" + s1, "1", false},
    {"hull: below 0.005", &ControlNetFilter::CubeConvexHullFilter, {{"LessThan", "-0.005"}},
     "P1:" + s2 + " P2:" + s3 + " P3:" + s2 + "," + s3 + " P4: P5:" + s3, "2 3 4", false},
    {"hull: equal limits", &ControlNetFilter::CubeConvexHullFilter,
     {{"LessThan", "0.1"}, {"GreaterThan", "0.1"}},
     "Invalid Deffile - Check Cube_ConvexHullRatio Group", "", true},
    {"name: two pieces", &ControlNetFilter::CubeNameExpressionFilter,
     {{"Expression", "PLAIN*3"}}, "P1: P2:" + s3 + " P3:" + s3 + " P4: P5:" + s3, "3", false},
    {"name: pieces in order", &ControlNetFilter::CubeNameExpressionFilter,
     {{"Expression", "PLAIN*ALPHA"}}, "P1: P2: P3: P4: P5:", "", false},
    {"name: no pieces", &ControlNetFilter::CubeNameExpressionFilter, {{"Expression", "*3"}},
     untouched, "1 2 3 4", false},
    {"name: absent", &ControlNetFilter::CubeNameExpressionFilter, {}, untouched, "1 2 3 4",
     false},
    {"distance: 6 pixels", &ControlNetFilter::CubeDistanceFilter, {{"MaxDistance", "6"}},
     "P1:" + s1 + " P2:" + s1 + " P3: P4: P5:" + s1, "1", false},
    {"distance: the limit is strict", &ControlNetFilter::CubeDistanceFilter,
     {{"MaxDistance", "5"}, {"Units", "pixels"}}, "P1: P2: P3: P4: P5:", "", false},
    {"distance: 15 pixels", &ControlNetFilter::CubeDistanceFilter, {{"MaxDistance", "15"}},
     "P1:" + s1 + " P2:" + s1 + "," + s3 + " P3:" + s3 + " P4: P5:" + s1 + "," + s3, "1 3",
     false},
    {"distance: absent", &ControlNetFilter::CubeDistanceFilter, {},
     "Invalid Deffile - Check Cube_Distance Group", "", true},
    {"distance: negative", &ControlNetFilter::CubeDistanceFilter, {{"MaxDistance", "-10"}},
     "Invalid Deffile - Check Cube_Distance Group", "", true},
    {"distance: unknown units", &ControlNetFilter::CubeDistanceFilter,
     {{"MaxDistance", "10"}, {"Units", "Meters"}}, "Invalid Deffile - Check Cube_Distance Group",
     "", true},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    ControlNet fresh;
    net = fresh;
    standardNetwork();
    ControlNetFilter f(&net, listFile, nullptr);
    if (c.error) {
      std::string errors = errorsOf([&] { (f.*c.filter)(definition(c.keywords), false); });
      EXPECT_EQ(0u, errors.find("**USER ERROR** " + c.measures + "\n")) << errors;
      // A rejected definition must leave the measures in place too, not just the points.
      EXPECT_EQ(untouched, pointMeasures(net));
      continue;
    }
    (f.*c.filter)(definition(c.keywords), false);
    EXPECT_EQ(c.measures, pointMeasures(net));

    // The list of cubes in play is private, so it is read through a report: a name filter without
    // Expression keeps all remaining cubes and, called as the last one, writes a row for each.
    f.SetOutputFile(dir.file("probe.csv"));
    f.CubeNameExpressionFilter(PvlGroup("Probe"), true);
    std::string text = readFile(dir.file("probe.csv"));
    std::string left;
    for (size_t i = 0; i < files.size(); i++) {
      // The separator belongs to the search, so a file name that is merely the start of a longer
      // one does not match.
      if (text.find(files[i] + ", ") != std::string::npos) {
        left += (left.empty() ? "" : " ") + std::to_string(i + 1);
      }
    }
    EXPECT_EQ(c.cubes, left);
  }
}

TEST_F(ControlNetFilterTest, CubeFiltersCountCubesLeftWithoutMeasuresAsEmpty) {
  // Only P2 (cubes 1 and 3) survives the point filter: cube 2 keeps no
  // measure, and its earlier figures (two points) no longer count.
  standardNetwork();
  ControlNetFilter &f = filter();
  f.PointPropertiesFilter(definition({{"PointType", "fixed"}}), false);
  EXPECT_EQ("P2", pointIds(net));
  // LessThan 0 keeps the cubes without points: cube 4, which had none from the start, and cube 2,
  // which lost both of its points to the filter before.
  f.CubeNumPointsFilter(definition({{"LessThan", "0"}}), true);
  EXPECT_EQ(cubeHeader + "\n" + files[3] + ", " + serials[3] + ", 0, 0, 0, 0, 0, 0, 0\n" +
            files[1] + ", " + serials[1] + ", 0, 0, 0, 0, 0, 0, 0\n", report());
  // Cubes 1 and 3 fail the limit with one point each, so P2 loses both measures but remains as an
  // empty point.
  EXPECT_EQ("P2:", pointMeasures(net));
}

TEST_F(ControlNetFilterTest, FilteringACopyKeepsItsIgnoredPointsAndMeasures) {
  // Cubes 1 and 3 have three points each, P3 (ignored) among those of cube
  // 3; cube 2 has two, P3's measure among them, so it goes with its
  // measures, and so does cube 4.
  standardNetwork();
  // The first filter decides, and the second lets the two survivors through and writes them. The
  // result joins report and network, so one comparison covers both.
  auto filtered = [&](ControlNet &network, std::string const &name) {
    ControlNetFilter f(&network, listFile, nullptr);
    f.SetOutputFile(dir.file(name));
    f.CubeNumPointsFilter(definition({{"GreaterThan", "3"}}), false);
    f.CubeNumPointsFilter(definition({{"GreaterThan", "1"}}), true);
    return readFile(dir.file(name)) + pointMeasures(network);
  };
  // Both copies are made before the original is filtered. Copy construction and assignment are
  // tried separately.
  ControlNet copy(net);
  ControlNet assigned;
  assigned = net;
  std::string const original = filtered(net, "original.csv");
  // Cube 3 reaches its count of 3 through P3, which is ignored. A copy that lost P3 would have 2
  // points on that cube, below the limit of 3, and the cube would go.
  EXPECT_EQ(cubeHeader + "\n" + cube(2) + ", 3, 1, 1, 1, 1, 1, " +
            printfText("%.15g", 250.0 / 60000) + "\n" + cube(0) + ", 3, 0, 1, 1, 0, 2, " +
            printfText("%.15g", 175.0 / 20000) + "\n" + "P1:" + serials[0] + " P2:" +
            serials[0] + "," + serials[2] + " P3:" + serials[2] + " P4: P5:" + serials[0] +
            "," + serials[2], original);
  EXPECT_EQ(original, filtered(copy, "copy.csv"));
  EXPECT_EQ(original, filtered(assigned, "assigned.csv"));
}

// Two measures on the same spot, at distance 0, do not count as a close pair. Cube 1 has just such
// a pair and goes, while cube 2 stays because (5,5) and (8,9) are 5 pixels apart, below 6.
TEST_F(ControlNetFilterTest, CubeDistanceSkipsCoincidentMeasures) {
  addPoint(net, "A", {measureAt(serials[0], 5, 5)});
  addPoint(net, "B", {measureAt(serials[0], 5, 5)});
  addPoint(net, "C", {measureAt(serials[1], 5, 5)});
  addPoint(net, "D", {measureAt(serials[1], 8, 9)});
  filter().CubeDistanceFilter(definition({{"MaxDistance", "6"}}), false);
  EXPECT_EQ("A: B: C:" + serials[1] + " D:" + serials[1], pointMeasures(net));
}

TEST_F(ControlNetFilterTest, ReportsOfCubeFilters) {
  // The triangle (10,10), (13,14), (150,80) on cube 1 has the area |3 * 70 - 4 * 140| / 2 = 175.
  std::string ratio1 = printfText("%.15g", 175.0 / 20000);
  // The triangle (50,50), (60,60), (70,20) on cube 3 has the area |10 * (-30) - 10 * 20| / 2 =
  // 250.
  std::string ratio3 = printfText("%.15g", 250.0 / 60000);
  struct Case {
    std::string name;
    Filter filter;
    Keywords keywords;
    std::string expected;
  };
  // Rows run from the last cube to the first, and cubes without measures are listed with zeros.
  // The distance report adds the distance and the two point ids for each close pair: on cube 3
  // this is P2 and P3, sqrt(10 * 10 + 10 * 10) apart.
  std::vector<Case> cases = {
    {"points", &ControlNetFilter::CubeNumPointsFilter, {{"GreaterThan", "3"}},
     cubeHeader + "\n" + cube(2) + ", 3, 1, 1, 1, 1, 1, " + ratio3 + "\n" +
     cube(0) + ", 3, 0, 1, 1, 0, 2, " + ratio1 + "\n"},
    {"hull", &ControlNetFilter::CubeConvexHullFilter, {{"LessThan", "0.005"}},
     cubeHeader + "\n" + files[3] + ", " + serials[3] + ", 0, 0, 0, 0, 0, 0, 0\n" +
     cube(2) + ", 3, 1, 1, 1, 1, 1, " + ratio3 + "\n" +
     cube(1) + ", 2, 1, 0, 0, 1, 1, 0\n"},
    {"name, after the refresh", &ControlNetFilter::CubeNameExpressionFilter,
     {{"Expression", "PLAIN/*2"}},
     cubeHeader + "\n" + cube(1) + ", 2, 1, 0, 0, 1, 1, 0\n"},
    {"distance", &ControlNetFilter::CubeDistanceFilter, {{"MaxDistance", "15"}},
     cubeHeader + "Distance_PointIDs >>, \n" +
     cube(2) + ", 3, 1, 1, 1, 1, 1, " + ratio3 + ", " + iString(std::sqrt(200.0), 14) +
     "#P2#P3,\n" + cube(0) + ", 3, 0, 1, 1, 0, 2, " + ratio1 + ", 5.0#P1#P2,\n"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    ControlNet fresh;
    net = fresh;
    standardNetwork();
    ControlNetFilter f(&net, listFile, nullptr);
    f.SetOutputFile(dir.file("report.csv"));
    (f.*c.filter)(definition(c.keywords), true);
    EXPECT_EQ(c.expected, report());
  }
}

// Gives the points adjusted positions, so the filters need no camera and the results depend on the
// coordinates alone.
TEST_F(ControlNetFilterTest, GroundFiltersOnStoredPositions) {
  struct Case {
    std::string name;
    Filter filter;
    Keywords keywords;
    std::string kept;
    bool error;
  };
  // Limits of exactly 0 count as given and keep the points on the equator. A MaxLon of -10 is
  // rejected as smaller than MinLon 20, not turned into 350. One degree at a radius of 1000 km is
  // 1e6 * pi / 180 = 17453 m, between the limits 17000 and 17500. No two points can be farther
  // apart than pi * 1000 km, so 10000 km keeps all.
  std::vector<Case> cases = {
    {"latitude exactly 0", &ControlNetFilter::PointLatLonFilter,
     {{"MinLat", "0"}, {"MaxLat", "0"}}, "G1 G2", false},
    {"only MaxLon 180", &ControlNetFilter::PointLatLonFilter, {{"MaxLon", "180"}}, "G1 G2",
     false},
    {"longitudes east of 190", &ControlNetFilter::PointLatLonFilter, {{"MinLon", "190"}},
     "G3 G4", false},
    {"defaults", &ControlNetFilter::PointLatLonFilter, {}, "G1 G2 G3 G4", false},
    {"inverted latitudes", &ControlNetFilter::PointLatLonFilter,
     {{"MinLat", "20"}, {"MaxLat", "10"}}, "Invalid Deffile - Check Point_LatLon Group", true},
    {"inverted longitudes", &ControlNetFilter::PointLatLonFilter,
     {{"MinLon", "20"}, {"MaxLon", "-10"}}, "Invalid Deffile - Check Point_LatLon Group", true},
    {"meters: one degree apart", &ControlNetFilter::PointDistanceFilter,
     {{"MaxDistance", "17500"}, {"Units", "meters"}}, "G1 G2", false},
    {"meters: below one degree", &ControlNetFilter::PointDistanceFilter,
     {{"MaxDistance", "17000"}, {"Units", "meters"}}, "", false},
    {"meters: negative keeps none", &ControlNetFilter::PointDistanceFilter,
     {{"MaxDistance", "-1"}, {"Units", "meters"}}, "", false},
    {"meters: all within 10000 km", &ControlNetFilter::PointDistanceFilter,
     {{"MaxDistance", "1e7"}, {"Units", "meters"}}, "G1 G2 G3 G4", false},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    ControlNet fresh;
    net = fresh;
    // Radius 1000 km; G1 and G2 one degree apart on the equator.
    std::vector<std::pair<std::string, SurfacePoint> > points = {
      {"G1", ground(0, 45, 1e6)}, {"G2", ground(0, 46, 1e6)}, {"G3", ground(-20, 350, 1e6)},
      {"G4", ground(30, 200, 1e6)}};
    for (size_t i = 0; i < points.size(); i++) {
      ControlPoint *p = addPoint(net, points[i].first, {measureAt(serials[i % 3], 1, 1)});
      // The stored position takes precedence over the measure, whose pixel (1,1) plays no part in
      // these cases.
      p->SetAdjustedSurfacePoint(points[i].second);
    }
    ControlNetFilter f(&net, listFile, nullptr);
    if (c.error) {
      std::string errors = errorsOf([&] { (f.*c.filter)(definition(c.keywords), false); });
      EXPECT_EQ(0u, errors.find("**USER ERROR** " + c.kept + "\n")) << errors;
      EXPECT_EQ("G1 G2 G3 G4", pointIds(net));
      continue;
    }
    (f.*c.filter)(definition(c.keywords), false);
    EXPECT_EQ(c.kept, pointIds(net));
  }
}

TEST_F(ControlNetFilterTest, PixelDistanceBetweenReferenceMeasures) {
  struct Case {
    std::string maxDistance, kept;
  } cases[] = {
    {"5", "D1 D2"},        // 5 pixels apart, on different cubes: the limit is inclusive
    {"4.9", ""},
    {"130", "D1 D2 D3 D4"},
    {"-1", ""},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.maxDistance);
    ControlNet fresh;
    net = fresh;
    addPoint(net, "D1", {measureAt(serials[0], 10, 10), measureAt(serials[2], 290, 190)});
    addPoint(net, "D2", {measureAt(serials[1], 13, 14)});
    addPoint(net, "D3", {measureAt(serials[0], 100, 100)});
    addPoint(net, "D4", {measureAt(serials[2], 200, 50)});
    ControlNetFilter f(&net, listFile, nullptr);
    // An unknown unit such as feet is taken as pixels here, while the cube distance filter rejects
    // it.
    f.PointDistanceFilter(definition({{"MaxDistance", c.maxDistance}, {"Units", "feet"}}),
                          false);
    EXPECT_EQ(c.kept, pointIds(net));
  }

  ControlNet fresh;
  net = fresh;
  standardNetwork();
  ControlNetFilter f(&net, listFile, nullptr);
  // P4 has no measure and so no pixel position. The filter reports that instead of passing over
  // the point.
  expectError([&] { f.PointDistanceFilter(definition({{"MaxDistance", "5"}}), false); },
              iException::ProgrammerError, "Control point [P4] has no reference measure!");
}

TEST_F(ControlNetFilterTest, ReportsOfGroundFilters) {
  addPoint(net, "G1", {measureAt(serials[0], 1, 1)})->SetAdjustedSurfacePoint(
      ground(0, 45, 1e6));
  addPoint(net, "G2", {measureAt(serials[1], 2, 2)})->SetAdjustedSurfacePoint(
      ground(0, 46, 1e6));
  // The larger radius and the distant position keep G3 out of reach of the other two, so it is
  // dropped.
  addPoint(net, "G3", {measureAt(serials[2], 3, 3)})->SetAdjustedSurfacePoint(
      ground(-20, 350, 2e6));
  // Works the distances out independently with the haversine formula, in both directions, as
  // swapping the points can change the last digits.
  std::string expected = python(
      "import numpy as np\n"
      "def hav(a, b, r):\n"
      "    la1, lo1, la2, lo2 = np.radians([a[0], a[1], b[0], b[1]])\n"
      "    h = np.sin((la2 - la1) / 2) ** 2 + np.cos(la1) * np.cos(la2) * "
      "np.sin((lo2 - lo1) / 2) ** 2\n"
      "    return 2 * r * np.arcsin(np.sqrt(h))\n"
      "print('%.15g %.15g' % (hav((0, 46), (0, 45), 1e6), hav((0, 45), (0, 46), 1e6)))\n");
  double d21 = std::stod(expected.substr(0, expected.find(' ')));
  double d12 = std::stod(expected.substr(expected.find(' ') + 1));
  // Checks the helper script itself: one degree on a sphere of 1000 km radius is 1e6 * pi / 180 m.
  EXPECT_NEAR(17453.2925199433, d12, 1e-6);

  filter().PointDistanceFilter(definition({{"MaxDistance", "17500"}, {"Units", "meters"}}),
                               true);
  std::string text = report();
  std::string header = pointHeader + "Point#Distance >>, \n";
  ASSERT_EQ(0u, text.find(header)) << text;
  std::string rows = text.substr(header.size());
  // G3 is visited first and goes; G2 then sees G1, G1 sees G2.
  std::string g2 = "G2, Free, False, False, 1, 0, 0, G1#";
  std::string g1 = "G1, Free, False, False, 1, 0, 0, G2#";
  // The text of the rows is compared exactly up to the distance, and the distance with a
  // tolerance, because its last digits depend on the order of the floating point steps.
  ASSERT_EQ(0u, rows.find(g2)) << rows;
  size_t second = rows.find('\n') + 1;
  ASSERT_EQ(second, rows.find(g1, second)) << rows;
  // std::stod stops at the first character that is not part of the number, so the rest of the row
  // does no harm.
  EXPECT_NEAR(d21, std::stod(rows.substr(g2.size())), 1e-7);
  EXPECT_NEAR(d12, std::stod(rows.substr(second + g1.size())), 1e-7);
  // Takes the text from the first row end after the second row begins. If it is just the separator
  // and the line break, no third row follows.
  EXPECT_EQ(", \n", rows.substr(rows.find(", \n", second)));
  EXPECT_EQ("G1 G2", pointIds(net));

  // Naming the file again starts a new report, so the rows of the distance filter must not show up
  // in the next comparison.
  filter().SetOutputFile(dir.file("report.csv"));
  // The limit of 45.5 lies between G1 at 45 and G2 at 46 degrees.
  filter().PointLatLonFilter(definition({{"MaxLon", "45.5"}}), true);
  SurfacePoint g1Position = net.GetPoint(0)->GetAdjustedSurfacePoint();
  // Longitude and radius are read back from the point, since converting them between units may
  // change the last digits printed.
  EXPECT_EQ(pointHeader + "Latitude, Longitude, Radius\n" +
            "G1, Free, False, False, 1, 0, 0, " + printfText("%.15g", 0) + ", " +
            printfText("%.15g", g1Position.GetLongitude().GetAngle(Angle::Degrees)) + ", " +
            printfText("%.15g", g1Position.GetLocalRadius().GetMeters()) + "\n",
            report());
  EXPECT_EQ("G1", pointIds(net));
}

TEST_F(ControlNetFilterTest, GroundPositionsThroughCameras) {
  // A point without an adjusted position lies where the camera of its
  // reference measure's cube sees that measure: about 114 m a pixel here.
  Pvl label(files[0]);
  std::unique_ptr<Camera> camera(CameraFactory::Create(label));
  // Sets the camera to the pixel of N1, so its position is the one the filter should find for that
  // point.
  ASSERT_TRUE(camera->SetImage(10, 10));
  double lat = camera->UniversalLatitude(), lon = camera->UniversalLongitude();
  // Refills the network before each filter call, so runs in pixels and in meters start from the
  // same points.
  auto build = [this] {
    ControlNet fresh;
    net = fresh;
    addPoint(net, "N1", {measureAt(serials[0], 10, 10)});
    addPoint(net, "N2", {measureAt(serials[0], 12, 10)});
    addPoint(net, "N3", {measureAt(serials[0], 150, 90)});
  };

  build();
  // The box reaches a millionth of a degree to each side of N1, far less than the two pixels to
  // N2, so it shows that the exact pixel is used.
  ControlNetFilter(&net, listFile, nullptr).PointLatLonFilter(
      definition({{"MinLat", iString(lat - 1e-6)}, {"MaxLat", iString(lat + 1e-6)},
                  {"MinLon", iString(lon - 1e-6)}, {"MaxLon", iString(lon + 1e-6)}}), false);
  EXPECT_EQ("N1", pointIds(net));

  // In meters the filters keep what they keep in pixels at the same scale.
  struct Case {
    std::string name;
    std::function<void(ControlNetFilter &, std::string const &, std::string const &)> run;
  } cases[] = {
    {"points", [](ControlNetFilter &f, std::string const &max, std::string const &units) {
       f.PointDistanceFilter(definition({{"MaxDistance", max}, {"Units", units}}), false);
     }},
    {"cubes", [](ControlNetFilter &f, std::string const &max, std::string const &units) {
       f.CubeDistanceFilter(definition({{"MaxDistance", max}, {"Units", units}}), false);
     }},
  };
  // What stays: the points and how many measures each keeps.
  auto kept = [this] {
    // Counts the measures as well, since a cube filter keeps the points and removes their
    // measures.
    std::string text;
    for (int i = 0; i < net.GetNumPoints(); i++) {
      text += net.GetPoint(i)->GetId() + ":" +
              std::to_string(net.GetPoint(i)->GetNumMeasures()) + " ";
    }
    return text;
  };
  // N1 and N2 lie 2 pixels (about 228 m) apart, N3 far from both.
  struct Scale {
    std::string pixels, meters;
  } scales[] = {{"5", "1000"}, {"1.5", "150"}};
  // A 5 pixel or 1000 m limit takes in the 228 m between N1 and N2, and 1.5 pixels or 150 m does
  // not. Points then give N1 and N2 or nothing; the cube filter leaves one measure or none on all
  // three points.
  std::set<std::string> outcomes;
  for (Case const &c : cases) {
    for (Scale const &scale : scales) {
      SCOPED_TRACE(c.name + " " + scale.pixels);
      build();
      ControlNetFilter inPixels(&net, listFile, nullptr);
      c.run(inPixels, scale.pixels, "pixels");
      std::string pixels = kept();
      build();
      ControlNetFilter inMeters(&net, listFile, nullptr);
      c.run(inMeters, scale.meters, "meters");
      EXPECT_EQ(pixels, kept());
      outcomes.insert(pixels);
    }
  }
  // Four different outcomes prove that the limits have an effect. Without this check, equal
  // results in both units could also come from filters that remove nothing.
  EXPECT_EQ(4u, outcomes.size());  // every filter and scale leaves something else
}

TEST_F(ControlNetFilterTest, ReportFileErrors) {
  standardNetwork();
  ControlNetFilter f(&net, listFile, nullptr);
  // A file that cannot be opened is reported when it is named, before a filter has changed the
  // network.
  expectError([&] { f.SetOutputFile("/nonexistent/folder/report.csv"); }, iException::IoError,
              "Unable to open [/nonexistent/folder/report.csv]");
  // This Linux device can be opened but refuses data for lack of space, so the error appears when
  // the filter writes its report and not here.
  f.SetOutputFile("/dev/full");
  expectError([&] { f.PointEditLockFilter(PvlGroup("Lock"), true); }, iException::IoError,
              "Unable to write [/dev/full]");
}

// Runs five filters on one object, so each has to work with the points, measures and cubes left by
// those before it.
TEST_F(ControlNetFilterTest, ChainOfFiveFilters) {
  // A generated network of 16 points: point i has measures on cubes 1 to 3
  // except cube c + 1 where (i + c) % 4 == 3, one on cube 4 when i % 5 == 4,
  // is Fixed when i % 3 == 0, and lies at latitude -30 + 6i, longitude 20i.
  for (int i = 0; i < 16; i++) {
    std::vector<ControlMeasure *> measures;
    for (int c = 0; c < 3; c++) {
      // Point 1 leaves out cube 3, as (1 + 2) % 4 = 3, while point 4 has all three cubes. Of the
      // points, those with i % 4 == 0 keep three measures here and the others two.
      if ((i + c) % 4 == 3) continue;
      // The largest sample is 10 + 12 * 15 + 2 = 192 and the largest line is below 95, so the
      // measures fit on the smallest of the three cubes, 200 x 100.
      measures.push_back(measureAt(serials[c], 10 + 12 * i + c, 5 + (3 * i * i) % 90));
    }
    // Added last, so the reference measure, the first one, stays on one of the other cubes. That
    // matters for the pixel distances at the end.
    if (i % 5 == 4) measures.push_back(measureAt(serials[3], 1 + i % 3, 2));
    ControlPoint *p = addPoint(net, "N" + std::to_string(i), measures,
                               i % 3 == 0 ? ControlPoint::Fixed : ControlPoint::Free);
    p->SetAdjustedSurfacePoint(ground(-30 + 6 * i, (20 * i) % 360, 3.4e6));
  }
  std::string s1 = serials[0], s2 = serials[1], s3 = serials[2], s4 = serials[3];

  // point | measures (cubes) | latitude, longitude
  //  N0   | 1 2 3            | -30,   0
  //  N4   | 1 2 3 4          |  -6,  80
  //  N8   | 1 2 3            |  18, 160
  //  N9   | 1 2 4            |  24, 180
  //  N12  | 1 2 3            |  42, 240
  //  N14  | 1 3 4            |  54, 280   (every other point has two measures)
  ControlNetFilter &f = filter();
  // GreaterThan is inclusive, so points with exactly three measures stay.
  f.PointMeasuresFilter(definition({{"GreaterThan", "3"}}), false);
  EXPECT_EQ("N0 N4 N8 N9 N12 N14", pointIds(net));

  // Points per cube: 6, 5, 5 and 3; cube 4 goes with its measures.
  f.CubeNumPointsFilter(definition({{"GreaterThan", "4"}}), false);
  EXPECT_EQ("N0:" + s1 + "," + s2 + "," + s3 + " N4:" + s1 + "," + s2 + "," + s3 + " N8:" +
            s1 + "," + s2 + "," + s3 + " N9:" + s1 + "," + s2 + " N12:" + s1 + "," + s2 +
            "," + s3 + " N14:" + s1 + "," + s3, pointMeasures(net));

  // N0 at -30 and N14 at 54 degrees lie outside, which also takes N14 from the hull of cube 3 in
  // the next filter.
  f.PointLatLonFilter(definition({{"MinLat", "-10"}, {"MaxLat", "50"}}), false);
  EXPECT_EQ("N4 N8 N9 N12", pointIds(net));

  // Hull ratios (shapely): cubes 1 and 2 2304 / 20000, cube 3 2304 / 60000.
  f.CubeConvexHullFilter(definition({{"GreaterThan", "0.05"}}), false);

  // Reference measures on cube 1: N4 (58,53), N8 (106,17), N9 (118,68), N12 (154,77).
  f.SetOutputFile(dir.file("report.csv"));
  // N4 goes because its nearest neighbour, N8, is sqrt(48 * 48 + 36 * 36) = 60 pixels away. N8 and
  // N9 are 52.4 apart and N9 and N12 37.1, both within 55.
  f.PointDistanceFilter(definition({{"MaxDistance", "55"}}), true);

  EXPECT_EQ("N8:" + s1 + "," + s2 + " N9:" + s1 + "," + s2 + " N12:" + s1 + "," + s2,
            pointMeasures(net));
  std::string d9to12 = printfText("%.15g", std::sqrt(1377.0));
  std::string d8to9 = printfText("%.15g", std::sqrt(2745.0));
  // N9 lists two neighbours and the others one, as N8 and N12 are 76.8 pixels apart. Cube 3 went
  // in the filter before, which leaves each point two measures.
  EXPECT_EQ(pointHeader + "Point#Distance >>, \n" +
            "N12, Fixed, False, False, 2, 0, 0, N9#" + d9to12 + ", \n" +
            "N9, Fixed, False, False, 2, 0, 0, N12#" + d9to12 + ", N8#" + d8to9 + ", \n" +
            "N8, Free, False, False, 2, 0, 0, N9#" + d8to9 + ", \n",
            report());
}
