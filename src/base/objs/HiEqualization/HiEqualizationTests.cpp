/*
 * Exercises HiEqualization with small synthetic cubes whose correct results can be worked out by
 * hand. The strip tests drive the statistics functor directly on ramp lines, while the fixture
 * writes cubes and list files into a temporary directory and runs the class through them. Those
 * runs follow the order the class needs: construct from a list, add holds, calculate statistics,
 * then write, evaluate or apply the correction. Pixel values, result keywords and error texts are
 * checked along the way.
 */
#include "HiEqualization.h"

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "Brick.h"
#include "Cube.h"
#include "iException.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"
#include "PixelType.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Statistics.h"

using Orva::HiEqualization;
using Orva::iException;

namespace {
  //! CPMM numbers of some CCDs.
  const int CpmmOfCcd[14] = {0, 1, 2, 3, 5, 8, 10, 11, 12, 13, 6, 7, 4, 9};

  // GoogleTest builds a new fixture for each test, so cubes and lists of one test do not reach
  // another.
  class HiEqualizationTest : public ::testing::Test {
    protected:
      //! A CCD cube whose pixel (s, l) is gain * (1.5 l + s % 6) + offset, so the
      //! 6-pixel edge strips of 256-sample lines hold the same values on both sides.
      std::string ccd(std::string const &name, int ccdNumber, int samples = 256, double gain = 1,
                      double offset = 0, int bands = 1, bool instrument = true, int cpmm = -1) {
        std::string path = dir.file(name);
        Orva::Cube cube;
        cube.setDimensions(samples, 4, bands);
        cube.setPixelType(Orva::Real);
        cube.create(path);
        Orva::LineManager line(cube);
        for (line.begin(); !line.end(); line.next()) {
          for (int i = 0; i < line.size(); i++) {
            line[i] = gain * (1.5 * line.Line() + (i + 1) % 6) + offset;
          }
          cube.write(line);
        }
        if (instrument) {
          Orva::PvlGroup inst("Instrument");
          // A non-negative cpmm is written as given, which lets a test store an out-of-range
          // number. Otherwise ccdNumber indexes the table and must be 0 to 13.
          inst.AddKeyword(Orva::PvlKeyword("CpmmNumber",
                                           Orva::iString(cpmm >= 0 ? cpmm : CpmmOfCcd[ccdNumber])));
          cube.putGroup(inst);
        }
        // Closed before the path is returned, because the code under test opens the file itself.
        cube.close();
        return path;
      }

      // Writes one name per line and returns the list's path. Lists that must exist side by side
      // need different file names, since the default is the same each time.
      std::string list(std::vector<std::string> const &names, std::string const &file = "from.lis") {
        std::string text;
        for (auto const &n : names) text += n + "\n";
        OrvaTest::writeFile(dir.file(file), text);
        return dir.file(file);
      }

      OrvaTest::TempDir dir;
  };
}

TEST(HiEqualizationTypes, CcdClasses) {
  // The pairs cover both ends of each range, plus -1 and 14, which fall through to type 2.
  std::pair<int, int> cases[] = {{0, 0}, {9, 0}, {10, 1}, {11, 1}, {12, 2}, {13, 2}, {-1, 2}, {14, 2}};
  for (auto const &c : cases) EXPECT_EQ(c.second, HiEqualization::getCCDType(c.first)) << c.first;
}

TEST(HiEqualizationStrips, WidthsFollowTheLineLength) {
  std::pair<int, int> cases[] = {{2048, 48}, {1024, 24}, {682, 18}, {683, 18}, {256, 6}, {512, 12}};
  for (auto const &c : cases) {
    Orva::Statistics image, left, right;
    HiEqualization::HiCalculateFunctor func(&image, &left, &right);
    Orva::Brick line(c.first, 1, 1, Orva::Real);
    // On a ramp the strip averages reveal position as well as size: a shifted strip would keep its
    // count but change its mean.
    for (int i = 0; i < c.first; i++) line[i] = i;
    func(line);
    EXPECT_EQ(c.first, image.ValidPixels()) << c.first;
    EXPECT_EQ(c.second, left.ValidPixels()) << c.first;
    EXPECT_EQ(c.second, right.ValidPixels()) << c.first;
    // For 2048 samples the left strip holds 0 to 47, averaging 23.5, and the right one 2000 to
    // 2047, averaging 2048 - 24.5 = 2023.5.
    EXPECT_DOUBLE_EQ((c.second - 1) / 2.0, left.Average());
    EXPECT_DOUBLE_EQ(c.first - (c.second + 1) / 2.0, right.Average());
  }
}

TEST(HiEqualizationStrips, AddStatsTakesALineDirectly) {
  // addStats is callable on its own, without the functor's line sampling.
  Orva::Statistics image, left, right;
  HiEqualization::HiCalculateFunctor func(&image, &left, &right);
  Orva::Brick line(682, 1, 1, Orva::Real);
  for (int i = 0; i < 682; i++) line[i] = i;
  func.addStats(line);
  // The second call shows that counts accumulate across lines: 1364 for the image and 36 for each
  // strip.
  func.addStats(line);
  EXPECT_EQ(2 * 682, image.ValidPixels());
  EXPECT_EQ(2 * 18, left.ValidPixels());
  EXPECT_EQ(2 * 18, right.ValidPixels());

  Orva::Statistics all;
  // The 10.0 given here has no effect on a direct addStats call, so all 682 pixels count.
  Orva::Equalization::CalculateFunctor sampled(&all, 10.0);
  sampled.addStats(line);
  EXPECT_EQ(682, all.ValidPixels());
}

TEST_F(HiEqualizationTest, InputsAreSortedByCcdAndKeepTheirOutputNames) {
  // Listed as CCDs 5, 3, 4, so sorting has to move every image and m_listOrder becomes 1, 2, 0.
  std::string c5 = ccd("c5.cub", 5), c3 = ccd("c3.cub", 3), c4 = ccd("c4.cub", 4);
  HiEqualization eq(list({c5, c3, c4}));
  std::vector<std::string> expected = {c3, c4, c5};
  EXPECT_EQ(expected, std::vector<std::string>(eq.getInputs().begin(), eq.getInputs().end()));

  // The hold has to be added before calculateStatistics, which reads the holds just before
  // solving.
  eq.addHolds(list({c4}, "hold.lis"));
  eq.calculateStatistics();
  // Outputs listed in the from-list's order stay with their images.
  eq.applyCorrection(list({dir.file("o5.cub"), dir.file("o3.cub"), dir.file("o4.cub")}, "to.lis"));
  Orva::Cube o4;
  o4.open(dir.file("o4.cub"));
  Orva::Cube in4;
  in4.open(c4);
  Orva::LineManager a(o4), b(in4);
  a.SetLine(2, 1);
  b.SetLine(2, 1);
  o4.read(a);
  in4.read(b);
  // The held image keeps gain 1 and offset 0.
  for (int i = 0; i < a.size(); i++) EXPECT_NEAR(b[i], a[i], 1e-4);

  Orva::PvlGroup results = eq.getResults();
  // Three images in a row touch along two edges.
  EXPECT_EQ("2", std::string(results["ValidOverlaps"][0]));
  EXPECT_EQ("1000", std::string(results["MinCount"][0]));
  // Results follow CCD order, so c3 comes first although it was second in the from-list.
  EXPECT_EQ(c3, std::string(results["FileName"][0]));

  // The same-name test pairs each to-list line with the same from-list line.
  OrvaTest::expectError([&] {
    eq.applyCorrection(list({dir.file("x5.cub"), c3, dir.file("x4.cub")}, "same.lis"));
  }, iException::UserError,
     "The to list file [" + c3 + "] has the same name as its corresponding from list file.");
}

TEST_F(HiEqualizationTest, NeighboursAreEqualizedAlongTheirEdges) {
  std::string a = ccd("a.cub", 0), b = ccd("b.cub", 1, 256, 2.0, 5.0);
  HiEqualization eq(list({a, b}));
  eq.addHolds(list({a}, "hold.lis"));
  eq.calculateStatistics();
  eq.write(dir.file("stats.pvl"));
  std::string text = OrvaTest::readFile(dir.file("stats.pvl"));
  EXPECT_EQ(std::string::npos, text.find("OverlapStatistics"));
  // Image b is twice a plus 5 everywhere: its gain is one half.
  double slope = (eq.evaluate(100.0, 1, 0) - eq.evaluate(0.0, 1, 0)) / 100.0;
  // Subtracting the value at 0 from the value at 100 cancels the offset and leaves the gain alone.
  // The spread of b is twice that of the held a, hence one half.
  EXPECT_NEAR(0.5, slope, 1e-9);

  // Without a hold the solver refuses.
  HiEqualization free(list({a, b}, "free.lis"));
  // Construction succeeds; the refusal comes from calculateStatistics, with one overlap and no
  // hold for two images.
  OrvaTest::expectError([&] { free.calculateStatistics(); }, iException::UserError,
                        "The number of overlaps and holds must be greater than the number of "
                        "input images");
}

TEST_F(HiEqualizationTest, InputChecks) {
  std::string r1 = ccd("r1.cub", 1), ir = ccd("ir.cub", 10), ir2 = ccd("ir2.cub", 11);
  OrvaTest::expectError([&] { HiEqualization eq(list({r1, ir}, "mix.lis")); }, iException::UserError,
                        "The list of input images must be all RED, all IR, or all BG");
  // CCD 11 listed before CCD 10 is accepted, since the order in the list does not matter.
  EXPECT_NO_THROW(HiEqualization(list({ir2, ir}, "ir.lis")));
  std::string ir3 = ccd("ir3.cub", 10);
  OrvaTest::expectError([&] { HiEqualization eq(list({ir, ir2, ir3}, "ir3.lis")); },
                        iException::UserError, "A list of IR images must have exactly two file names");
  std::string bg = ccd("bg.cub", 12), bg2 = ccd("bg2.cub", 13), bg3 = ccd("bg3.cub", 12);
  OrvaTest::expectError([&] { HiEqualization eq(list({bg, bg2, bg3}, "bg.lis")); },
                        iException::UserError, "A list of BG images must have exactly two file names");

  // errorCheck sets no lower limit for RED images, so this message comes from the inherited
  // loading.
  OrvaTest::expectError([&] { HiEqualization eq(list({r1}, "one.lis")); }, iException::UserError,
                        "The input file [" + dir.file("one.lis") + "] must contain at least 2 file names");
  // Repeating one valid file is enough, because the count is tested before any cube is opened.
  std::vector<std::string> eleven(11, r1);
  OrvaTest::expectError([&] { HiEqualization eq(list(eleven, "eleven.lis")); }, iException::UserError,
                        "The input file [" + dir.file("eleven.lis") +
                        "] cannot contain more than 10 file names");

  std::string noInst = ccd("noinst.cub", 2, 256, 1, 0, 1, false);
  // CPMM 14 is the first value past the accepted range of 0 to 13.
  std::string badCpmm = ccd("cpmm.cub", 2, 256, 1, 0, 1, true, 14);
  for (std::string const &bad : {noInst, badCpmm}) {
    std::string errors = OrvaTest::errorsOf([&] { HiEqualization eq(list({r1, bad}, "bad.lis")); });
    // Only the start of the report is compared, because the underlying cause may follow the file
    // message and differs between the two cubes.
    EXPECT_EQ(0u, errors.find("**USER ERROR** The [" + bad + "] file is not a valid HiRise image\n"))
        << errors;
  }
  // The instrument group is valid here, so the band count alone causes the error.
  std::string twoBands = ccd("bands.cub", 2, 256, 1, 0, 2);
  OrvaTest::expectError([&] { HiEqualization eq(list({twoBands, r1}, "bands.lis")); },
                        iException::UserError,
                        "The [" + twoBands + "] file has [2] bands: a HiRise CCD image has one band");
}
