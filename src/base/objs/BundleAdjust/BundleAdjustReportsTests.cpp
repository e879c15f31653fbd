// The report files of a bundle adjustment.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "BundleAdjust.h"
#include "ChildWrites.h"
#include "BundleAdjustFormat.h"
#include "BundleAdjustFixture.h"
#include "BundleAdjustTester.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "SerialNumberList.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  // Splits at newlines and drops them, so a text ending in a newline gives no empty last entry:
  // "a\nb\n" gives 2 lines. Blank lines inside the text stay as empty strings, which keeps fixed
  // indices such as lines[3] and the exact row counts of the tables meaningful.
  std::vector<std::string> linesOf(std::string const &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }

  // Compares whole lines, leading blanks included, so a match also proves the column alignment of
  // a label and its value.
  bool hasLine(std::vector<std::string> const &lines, std::string const &line) {
    for (std::string const &l : lines) {
      if (l == line) return true;
    }
    return false;
  }

  // An empty cell between two commas counts, but a comma at the very end adds none: "a,,b," gives
  // 3 cells. A header row that ends in a comma therefore has the same cell count as a data row
  // without one.
  std::vector<std::string> cellsOf(std::string const &line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    return cells;
  }

  // A BundleRun whose constructor has already applied the standard settings. A test changes single
  // settings afterwards, so its own calls win over the standard ones.
  struct Adjustment : BundleRun {
    explicit Adjustment(BundleBlock &block) : BundleRun(block) { standardSettings(); }
  };

  // GoogleTest builds a new fixture object for each test, so each one gets its own directory
  // object and the output prefixes are resolved inside it.
  class BundleReports : public ::testing::Test {
    protected:
      TempDir dir;
  };
}

// Nothing is adjusted here: the counters are put in by hand and the text report is written
// straight from them. It is written twice under one prefix, and the second read has to show the
// changed title and counts.
TEST_F(BundleReports, HeaderCountsSigmasAndImageSummary) {
  BundleBlock block(dir);
  Adjustment run(block);
  BundleAdjust &b = *run.bundle;
  b.SetOutputFilePrefix(dir.file("run1"));
  b.SetGlobalSpacecraftPositionAprioriSigma(-1.0);
  b.SetSolveCmatrix(BundleAdjust::CameraAngles);
  b.SetGlobalCameraAnglesAprioriSigma(2.0);
  // The expected lines follow from these numbers: 100 used and 4 rejected observations make 104,
  // or 52 measures at two observations each; 100 - 30 unknowns leave 70 degrees of freedom;
  // iteration 10 with a maximum of 10 adds the remark that the maximum was reached.
  BundleAdjustTester::setCounts(b, 100, 4, 0, 0, 30, 10, 10);
  // Image 0: two of its measures rejected.
  std::string serial = block.serials[0];
  // Taken before the two increments, so that the expected text below can be built as total - 2 of
  // total.
  int total = run.net.GetNumberOfMeasuresInImage(serial);
  run.net.IncrementNumberOfRejectedMeasuresInImage(serial);
  run.net.IncrementNumberOfRejectedMeasuresInImage(serial);

  ASSERT_TRUE(b.OutputNoErrorPropagation());
  std::string text = readFile(dir.file("run1_bundleout.txt"));
  std::vector<std::string> lines = linesOf(text);
  // An ASSERT, because the lines that follow index into the vector; with an EXPECT a short report
  // would be read past its end.
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[0], "NETFIT: BUNDLE ADJUSTMENT");
  EXPECT_EQ(lines[1], "=========================");
  // Compares the 33 characters of the label and leaves out the time after it, which changes from
  // run to run.
  EXPECT_EQ(lines[3].substr(0, 33), "                       Run Time: ");
  for (std::string const &expected : {
           std::string("                 Total Measures:     52"),
           std::string("             Total Observations:    104"),
           std::string("              Good Observations:    100"),
           std::string("          Rejected Observations:      4"),
           std::string("                       Unknowns:     30"),
           std::string("             Degrees of Freedom:     70"),
           std::string("                     Iterations:     10(Maximum reached)"),
           std::string("               POINT LATITUDE SIGMA: N/A"),
           std::string("                 POINT RADIUS SIGMA: -1000.000000 (meters)"),
           std::string("          SPACECRAFT POSITION SIGMA: N/A"),
           std::string("                CAMERA ANGLES SIGMA: 2.000000 (dd)"),
           std::string("      CAMERA ANGULAR VELOCITY SIGMA: N/A"),
           std::string("  CAMERA ANGULAR ACCELERATION SIGMA: N/A"),
           std::string("              ERROR PROPAGATION: OFF"),
           std::string("           REJECTION MULTIPLIER: 3.000000"),
           std::string(" Error Propagation Elapsed Time: 0.0000 (seconds)"),
           std::string("IMAGE EXTERIOR ORIENTATION ***J2000***")}) {
    EXPECT_TRUE(hasLine(lines, expected)) << expected;
  }
  // Both constrained counts are 0 in this first report, and then their lines are left out
  // altogether instead of showing a zero.
  EXPECT_EQ(text.find("Constrained Point Parameters"), std::string::npos);
  EXPECT_EQ(text.find("Constrained Image Parameters"), std::string::npos);

  // The summary line of image 0 carries the star; without statistics the RMS is Null.
  char expected[512];
  std::snprintf(expected, sizeof expected, "%s   %5d of %5d* ", block.files[0].c_str(),
                total - 2, total);
  EXPECT_NE(text.find(expected), std::string::npos) << expected;
  // The blank after the second number stands where image 0 has its star, so this pattern would not
  // be found if image 1 were starred too.
  std::snprintf(expected, sizeof expected, "%s   %5d of %5d ", block.files[1].c_str(),
                run.net.GetNumberOfMeasuresInImage(block.serials[1]),
                run.net.GetNumberOfMeasuresInImage(block.serials[1]));
  EXPECT_NE(text.find(expected), std::string::npos) << expected;

  // The long title of the older programs' mode; constrained counts appear when above 0.
  BundleAdjustTester::setRotafix(b, true);
  // With 6 constrained point and 3 constrained image parameters the degrees of freedom become 100
  // + 6 + 3 - 30 = 79. Iteration 2 of 10 is below the maximum, so the remark behind the count is
  // gone.
  BundleAdjustTester::setCounts(b, 100, 4, 6, 3, 30, 2, 10);
  ASSERT_TRUE(b.OutputNoErrorPropagation());
  lines = linesOf(readFile(dir.file("run1_bundleout.txt")));
  EXPECT_EQ(lines[0], "NETFIT (ROTAFIX or PINMATCH): BUNDLE ADJUSTMENT");
  EXPECT_TRUE(hasLine(lines, "   Constrained Point Parameters:      6"));
  EXPECT_TRUE(hasLine(lines, "   Constrained Image Parameters:      3"));
  EXPECT_TRUE(hasLine(lines, "             Degrees of Freedom:     79"));
  EXPECT_TRUE(hasLine(lines, "                     Iterations:      2"));

  // A stream that failed to open gets no header.
  std::ofstream failed(dir.file("missing/header.txt"));
  EXPECT_FALSE(b.OutputHeader(failed));
}

// Error propagation is on, which gives the tables their sigma columns: 17 cells per point here
// against 14 in the run without it. The files are read directly after run(), so the run itself has
// to write them.
TEST_F(BundleReports, ConvergedRunWritesAllFourFiles) {
  BundleBlock block(dir);
  Adjustment run(block);
  BundleAdjust &b = *run.bundle;
  b.SetErrorPropagation(true);
  b.SetOutputFilePrefix(dir.file("adj"));
  run.run();
  ASSERT_TRUE(b.Converged());

  std::string text = readFile(dir.file("adj_bundleout.txt"));
  std::vector<std::string> lines = linesOf(text);
  EXPECT_TRUE(hasLine(lines, "IMAGE EXTERIOR ORIENTATION"));
  EXPECT_TRUE(hasLine(lines, "POINTS UNCERTAINTY SUMMARY"));
  EXPECT_TRUE(hasLine(lines, "              ERROR PROPAGATION: ON"));
  // Position not solved, angles with twist: three position lines with N/A, RA, DEC, TWI.
  int ra = 0, twist = 0, position = 0;
  for (std::string const &line : lines) {
    if (line.compare(0, 9, " RA (  a)") == 0) ra++;
    if (line.compare(0, 9, "TWI (  a)") == 0) twist++;
    if (line.compare(0, 9, "        X") == 0) {
      position++;
      EXPECT_EQ(line.substr(line.size() - 3), "N/A");
    }
  }
  EXPECT_EQ(ra, block.layout.images);
  EXPECT_EQ(twist, block.layout.images);
  EXPECT_EQ(position, block.layout.images);

  // Points table: three header lines, one row per point, 17 cells.
  std::vector<std::string> points = linesOf(readFile(dir.file("adj_bundleout_points.csv")));
  // An ASSERT again, since points[1] and points[3] are read below. No point is ignored or rejected
  // in this run, so the rows match the full number of points.
  ASSERT_EQ((int) points.size(), 3 + run.net.GetNumPoints());
  EXPECT_EQ(points[1].substr(0, 3), "ID,");
  for (std::size_t i = 3; i < points.size(); i++) EXPECT_EQ(cellsOf(points[i]).size(), 17u);
  EXPECT_NE(points[3].find(",FIXED,"), std::string::npos);

  // Images table: 4 + 6 groups of five cells, headers ending in a comma.
  std::vector<std::string> images = linesOf(readFile(dir.file("adj_bundleout_images.csv")));
  ASSERT_EQ((int) images.size(), 2 + block.layout.images);
  EXPECT_EQ(images[0].back(), ',');
  // One file name, three rms cells and six groups (X, Y, Z, RA, DEC, TWI) of five cells make 4 + 6
  // * 5 = 34.
  EXPECT_EQ(cellsOf(images[0]).size(), 34u);
  EXPECT_EQ(images[0].substr(0, 18), "Image,rms,rms,rms,");
  EXPECT_NE(images[0].find("RA,RA,RA,RA,RA,DEC,"), std::string::npos);
  EXPECT_EQ(cellsOf(images[1]).size(), 34u);
  for (int i = 0; i < block.layout.images; i++) {
    // Data rows start after two header lines. Group g starts at cell 4 + 5 * g: X covers cells 4
    // to 8 with its adjusted sigma last, and RA, the fourth group, covers 19 to 23. X is not
    // solved, hence a correction of 0 and no sigma.
    std::vector<std::string> cells = cellsOf(images[2 + i]);
    ASSERT_EQ(cells.size(), 34u);
    EXPECT_EQ(cells[0], block.files[i]);
    EXPECT_EQ(cells[5], "0");   // X correction
    EXPECT_EQ(cells[8], "N/A");  // X adjusted sigma
    EXPECT_NE(cells[23], "N/A");  // RA adjusted sigma
  }

  // Residuals: one row per used measure.
  std::vector<std::string> residuals = linesOf(readFile(dir.file("adj_residuals.csv")));
  int measures = 0;
  for (int i = 0; i < run.net.GetNumPoints(); i++) measures += run.net.GetPoint(i)->GetNumMeasures();
  ASSERT_EQ((int) residuals.size(), 3 + measures);
  EXPECT_EQ(cellsOf(residuals[3]).size(), 10u);
}

// One point is ignored before the run and another rejected after it, to tell apart how each report
// treats the two: the ignored point is missing from the text report and the points table, the
// rejected one from the points table alone.
TEST_F(BundleReports, PointSectionsAndTablesWithoutSigmas) {
  BundleBlock block(dir);
  Adjustment run(block);
  BundleAdjust &b = *run.bundle;
  b.SetOutputFilePrefix(dir.file("plain"));
  run.net.GetPoint(5)->SetIgnored(true);
  run.run();
  ASSERT_TRUE(b.Converged());
  // Rejected after the run: no row in the points table, its measures still in the residuals.
  ControlPoint *rejected = run.net.GetPoint(6);
  rejected->SetRejected(true);
  rejected->GetMeasure(0)->SetRejected(true);
  // The run has already written its files; these three calls write them again so that they show
  // the rejection made just above.
  ASSERT_TRUE(b.OutputPointsCSV());
  ASSERT_TRUE(b.OutputResiduals());
  ASSERT_TRUE(b.OutputNoErrorPropagation());

  std::string text = readFile(dir.file("plain_bundleout.txt"));
  EXPECT_EQ(text.find("POINTS UNCERTAINTY SUMMARY"), std::string::npos);
  EXPECT_EQ(text.find(" Label: " + run.net.GetPoint(5)->GetId() + "\n"), std::string::npos);
  std::vector<std::string> lines = linesOf(text);
  int details = 0;
  for (std::string const &line : lines) {
    if (line.compare(0, 10, "  LATITUDE") == 0) {
      details++;
      // The last 18 characters are 15 blanks and N/A, which checks the width of the column as well
      // as its content.
      EXPECT_EQ(line.substr(line.size() - 18), std::string(15, ' ') + "N/A");
    }
  }
  // One LATITUDE line per point except the ignored one. The rejected point still has its section
  // here, while the points table below is short of two rows.
  EXPECT_EQ(details, run.net.GetNumPoints() - 1);

  std::vector<std::string> points = linesOf(readFile(dir.file("plain_bundleout_points.csv")));
  EXPECT_EQ(points[1].substr(0, 6), ",,,,,L");
  ASSERT_EQ((int) points.size(), 3 + run.net.GetNumPoints() - 2);
  for (std::size_t i = 3; i < points.size(); i++) EXPECT_EQ(cellsOf(points[i]).size(), 14u);
  std::string rejectedId = rejected->GetId();
  // The comma is part of the comparison, so an identifier that merely begins with the same
  // characters is not taken for the rejected one.
  for (std::string const &row : points) EXPECT_NE(row.substr(0, rejectedId.size() + 1), rejectedId + ",");

  std::vector<std::string> residuals = linesOf(readFile(dir.file("plain_residuals.csv")));
  int starred = 0;
  for (std::string const &row : residuals) {
    // The star in the last cell marks a rejected measure. One measure was rejected by hand, so a
    // single row may carry it even though the whole point is rejected.
    if (row.size() > 2 && row.substr(row.size() - 2) == ",*") {
      starred++;
      EXPECT_EQ(row.substr(0, rejectedId.size() + 1), rejectedId + ",");
    }
  }
  EXPECT_EQ(starred, 1);
}

TEST_F(BundleReports, AWriteStoppedMidwayLeavesEachOldReportOrItsNewOne) {
  // Killed at each write in turn (a crash, a power loss, a kill), every
  // report reads back as the one of the earlier run or as the whole new one.
  BundleBlock block(dir);
  Adjustment run(block);
  BundleAdjust &b = *run.bundle;
  b.SetOutputFilePrefix(dir.file("k"));
  run.run();
  char const *const reports[] = {"k_bundleout.txt", "k_bundleout_points.csv",
                                 "k_bundleout_images.csv", "k_residuals.csv"};
  // The run time is the one line that differs between two writes.
  auto masked = [](std::string const &text) {
    std::string out;
    for (std::string const &line : linesOf(text)) {
      out += (line.find("Run Time:") == std::string::npos ? line : "Run Time") + "\n";
    }
    return out;
  };
  // A complete write gives the reference texts; the old text used below is a short line that no
  // real report could equal.
  b.Output();
  std::vector<std::string> fresh;
  for (char const *report : reports) fresh.push_back(masked(readFile(dir.file(report))));
  std::string const old = "report of an earlier run\n";
  everyKilledWrite(
      [&] {
        for (char const *report : reports) writeFile(dir.file(report), old);
      },
      [&] { b.Output(); },
      [&](int n) {
        for (size_t i = 0; i < fresh.size(); i++) {
          SCOPED_TRACE(reports[i]);
          std::string now = readFile(dir.file(reports[i]));
          // With n at 0 the new report must be there in full. For other values of n both the old
          // and the new text pass, but a mixture, a truncated file or an empty one does not.
          if (n == 0) EXPECT_EQ(masked(now), fresh[i]);
          else EXPECT_TRUE(now == old || masked(now) == fresh[i]) << now.size() << " bytes";
        }
      });
}

TEST_F(BundleReports, AnUnwritableReportIsAnErrorAfterTheOthers) {
  BundleBlock block(dir);
  Adjustment run(block);
  BundleAdjust &b = *run.bundle;
  b.SetOutputFilePrefix(dir.file("x"));
  // A directory where the text report should go.
  ASSERT_EQ(mkdir(dir.file("x_bundleout.txt").c_str(), 0755), 0);
  // Output() writes the other three reports before it throws, while OutputNoErrorPropagation()
  // called on its own tells of the same failure by returning false.
  expectError([&] { b.Output(); }, iException::IoError,
              "Unable to write [" + dir.file("x_bundleout.txt") + "]");
  EXPECT_FALSE(b.OutputNoErrorPropagation());
  // The tables were written all the same.
  EXPECT_FALSE(readFile(dir.file("x_bundleout_points.csv")).empty());
  EXPECT_FALSE(readFile(dir.file("x_bundleout_images.csv")).empty());
  EXPECT_FALSE(readFile(dir.file("x_residuals.csv")).empty());
}

// Position type 2 and pointing type 3 without twist: the labels and indices of one image.
TEST_F(BundleReports, ExteriorOrientationLabelsOfSolvedCoefficients) {
  // The layout is prepared without running an adjustment, so labels and column counts can be
  // checked although no sigmas exist. Two coefficients for each of X, Y and Z, three each for RA
  // and DEC, and one constant twist make 13 parameters.
  BundleBlock block(dir);
  Adjustment run(block);
  BundleAdjust &b = *run.bundle;
  b.SetOutputFilePrefix(dir.file("eo"));
  b.SetSolveCmatrix(BundleAdjust::CameraAnglesVelocityAcceleration);
  b.SetSolveTwist(false);
  b.SetSolveSpacecraftPosition(BundleAdjust::PositionVelocity);
  BundleAdjustTester::prepareLayout(b);
  ASSERT_TRUE(b.OutputNoErrorPropagation());
  ASSERT_TRUE(b.OutputImagesCSV());

  std::vector<std::string> lines = linesOf(readFile(dir.file("eo_bundleout.txt")));
  std::vector<std::string> labels;
  bool inFirstImage = false;
  for (std::string const &line : lines) {
    if (line.compare(0, 21, "Image Full File Name:") == 0) {
      // The second file name line ends the loop, so the labels collected belong to the first image
      // alone.
      if (inFirstImage) break;
      inFirstImage = true;
      continue;
    }
    // Blank and short lines and the column headings are skipped, which leaves the parameter rows.
    // Their first nine characters are the label.
    if (!inFirstImage || line.size() < 9 || line.compare(0, 9, "Parameter") == 0) continue;
    if (line.find("    Image") == 0 || line.find("Image Serial") != std::string::npos) continue;
    labels.push_back(line.substr(0, 9));
    // Without adjusted sigmas every final accuracy is N/A.
    EXPECT_EQ(line.substr(line.size() - 3), "N/A") << line;
  }
  std::vector<std::string> expected = {"        X", "       Xv", "        Y", "       Yv",
                                       "        Z", "       Zv", " RA (  c)", "    ( bt)",
                                       "    (at2)", "DEC (  c)", "    ( bt)", "    (at2)",
                                       "    TWIST"};
  EXPECT_EQ(labels, expected);

  // The images table: 6 position groups and 3 + 3 + 1 pointing groups.
  std::vector<std::string> images = linesOf(readFile(dir.file("eo_bundleout_images.csv")));
  ASSERT_GE(images.size(), 3u);
  // Thirteen groups of five cells behind the four leading ones: 4 + 13 * 5 = 69. The unsolved
  // twist still has its group.
  EXPECT_EQ(cellsOf(images[0]).size(), 4u + 13u * 5u);
  EXPECT_NE(images[0].find("RA(c),RA(c),RA(c),RA(c),RA(c),RA(bt),"), std::string::npos);
  EXPECT_NE(images[0].find("DEC(at2),TWIST,TWIST,TWIST,TWIST,TWIST,"), std::string::npos);
  EXPECT_EQ(cellsOf(images[2]).size(), 4u + 13u * 5u);
}

namespace {
  // The format attribute lets the compiler check the arguments against the format string. GCC does
  // not accept it in this place on a definition, hence the separate declaration.
  std::string bundleReportFormat(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
  std::string bundleReportFormat(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = bundleReportVFormat(fmt, args);
    va_end(args);
    return text;
  }

  std::string libraryText(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
  std::string libraryText(const char *fmt, ...) {
    // vsnprintf cuts off what does not fit, so the buffer must hold the longest line tested. The
    // largest double has 309 digits before the point, and the line with four conversions comes to
    // about 1250 characters.
    char text[2048];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    return text;
  }
}

// The report lines must come out exactly as the C library writes them: the
// fixed-point digits (rounding of exact halves included), signs of zero,
// widths, left-justification and the formats handed to the C library whole.
TEST(BundleReportFormat, WritesWhatTheCLibraryWrites) {
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, -2.5, 1e-300, -1e-12,
                                123456789.123456789, -9876.54321, 1e22, 1.7976931348623157e308,
                                4.9e-324, 0.1, 0.2, 0.3, 57.29577951308232, 3396190.0};
  // Exact halves at every precision p: odd multiples of 2^-(p + 1).
  for (int p = 0; p <= 20; p++) {
    for (int odd = 1; odd < 40; odd += 2) {
      values.push_back(std::ldexp((double) odd, -(p + 1)));
      values.push_back(-std::ldexp((double) odd, -(p + 1)) - 1024.0);
    }
  }
  // The seed is fixed, so a failing value turns up again in the next run with the same library.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int k = 0; k < 20000; k++) values.push_back(std::ldexp(unit(random), exponent(random)));
  for (int k = 0; k < 2000; k++) {
    // Random bit patterns reach exponents far outside the range above. Patterns that are NaN or
    // infinite, or too large, are dropped; memcpy reinterprets the bits without breaking the
    // aliasing rules.
    std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    if (std::isfinite(value) && std::fabs(value) < 1e30) values.push_back(value);
  }

  for (double v : values) {
    // Texts are compared rather than numbers, so "-0.00" and "0.00" count as different. ASSERT
    // stops at the first value that differs instead of reporting thousands.
    ASSERT_EQ(bundleReportFormat("%16.8lf", v), libraryText("%16.8lf", v)) << v;
    ASSERT_EQ(bundleReportFormat("%6.2lf|%-12.3f|%f|%.0lf", v, v, v, v),
              libraryText("%6.2lf|%-12.3f|%f|%.0lf", v, v, v, v)) << v;
    ASSERT_EQ(bundleReportFormat("%30.20lf", v), libraryText("%30.20lf", v)) << v;
  }

  double nan = std::numeric_limits<double>::quiet_NaN();
  double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(bundleReportFormat("%16.8lf,%16.8lf,%16.8lf", nan, inf, -inf),
            libraryText("%16.8lf,%16.8lf,%16.8lf", nan, inf, -inf));
  // 1234567890123 does not fit in 32 bits, so a %ld argument read as an int would show up here.
  EXPECT_EQ(bundleReportFormat("%5d of %d,%-6d|%10ld,%d", 17, -3, 42, 1234567890123L, 0),
            libraryText("%5d of %d,%-6d|%10ld,%d", 17, -3, 42, 1234567890123L, 0));
  // A string of 700 characters exercises a line far longer than an ordinary report row.
  std::string id(700, 'P');
  EXPECT_EQ(bundleReportFormat("%16s%15s|%-8s|%s 100%%", "P1", "FREE", "ab", id.c_str()),
            libraryText("%16s%15s|%-8s|%s 100%%", "P1", "FREE", "ab", id.c_str()));
  // Conversions and flags outside the direct subset: the whole line by the C library.
  EXPECT_EQ(bundleReportFormat("%6d %05d %e %6.3g %.17g %+.2f", 7, 42, 0.001, 1e-10, 0.1, 2.0),
            libraryText("%6d %05d %e %6.3g %.17g %+.2f", 7, 42, 0.001, 1e-10, 0.1, 2.0));
  EXPECT_EQ(bundleReportFormat("%.3s|%c|%x", "abcdef", 'z', 255u),
            libraryText("%.3s|%c|%x", "abcdef", 'z', 255u));
  EXPECT_EQ(bundleReportFormat("%s", ""), "");
  EXPECT_EQ(bundleReportFormat("no conversion"), "no conversion");
}
