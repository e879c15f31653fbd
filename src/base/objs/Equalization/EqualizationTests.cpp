/*
 * Checks the equalizer on three small synthetic map cubes, written to a temporary directory, whose
 * pixels are linear functions of one shared ground field, so the right gains and offsets are known
 * in advance. A typical test constructs an equalizer from the list file, names the held images,
 * calculates statistics, and then reads the results, writes corrected cubes or sends the
 * statistics through a file. Expected numbers come from a separate numpy calculation or from the
 * adjustment formula. The remaining tests cover refusals: bad lists, calls made too early, damaged
 * statistics files and outputs that would replace an input.
 */
#include "Equalization.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Cube.h"
#include "iException.h"
#include "LineManager.h"
#include "MapCubeTestSupport.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"

using Orva::Equalization;
using Orva::iException;

namespace {
  //! The ground field every test image sees, at ground column c (0-based) and line l.
  double field(int c, int l) {
    return 10.0 + ((c * 7 + l * 13) % 17) + 0.25 * c;
  }

  /**
   * Three 20 x 6 map cubes side by side, each starting 10 degrees east of the
   * one before, so A overlaps B and B overlaps C: A sees the field, B twice the
   * field plus 5, C three times the field minus 2. Pixel (1, 1) of C is Null.
   */
  class EqualizationTest : public ::testing::Test {
    protected:
      // Writes the cubes and the from list. The tests rely on the order here: image index 0, 1 and
      // 2 and paths[0], paths[1] and paths[2] are A, B and C.
      void SetUp() override {
        struct Image {
          const char *name;
          int start;
          double gain, offset;
        };
        // The start serves both as the map position in degrees and as the first ground column, so
        // shared map positions see the same field values. A covers columns 0 to 19, B 10 to 29 and
        // C 20 to 39, which leaves A and C without a common column.
        Image images[] = {{"a.cub", 0, 1, 0}, {"b.cub", 10, 2, 5}, {"c.cub", 20, 3, -2}};
        std::string list;
        for (Image const &im : images) {
          std::string path = dir.file(im.name);
          Image copy = im;
          OrvaTest::writeMapCube(path, 20, 6, 1, OrvaTest::degreeMapping(im.start, 6),
                                 [copy](int s, int l, int) {
            // Puts one special pixel inside the overlap of B and C, so that overlap has 59 valid
            // pairs while A and B share 60.
            if (std::string(copy.name) == "c.cub" && s == 1 && l == 1) return Orva::Null;
            return field(copy.start + s - 1, l) * copy.gain + copy.offset;
          });
          list += path + "\n";
          paths.push_back(path);
        }
        fromList = dir.file("from.lis");
        OrvaTest::writeFile(fromList, list);
      }

      // Writes the names one per line and returns the path of the list, so the call can stand
      // directly where a list file name is expected.
      std::string listOf(std::vector<std::string> const &names, std::string const &file) {
        std::string text;
        for (auto const &n : names) text += n + "\n";
        OrvaTest::writeFile(dir.file(file), text);
        return dir.file(file);
      }

      OrvaTest::TempDir dir;
      std::vector<std::string> paths;
      std::string fromList;
  };

  // Flattens a cube line by line, so in these one-band cubes of 20 samples the value at 0-based
  // line l and sample s has index l * 20 + s. The Null pixel of C is therefore index 0.
  std::vector<double> readCube(std::string const &path) {
    Orva::Cube cube;
    cube.open(path);
    Orva::LineManager line(cube);
    std::vector<double> values;
    for (line.begin(); !line.end(); line.next()) {
      cube.read(line);
      for (int i = 0; i < line.size(); i++) values.push_back(line[i]);
    }
    return values;
  }
}

// Compares the solved corrections with a numpy solution, then checks that the written cubes carry
// exactly those corrections.
TEST_F(EqualizationTest, RecoversTheGainsAndOffsetsWithTheFirstHeld) {
  Equalization eq(fromList);
  eq.addHolds(listOf({paths[0]}, "hold.lis"));
  eq.calculateStatistics(100, 10, false, Orva::OverlapNormalization::GainsAndOffsets);

  // The independent solution: overlap AB is ground columns 10..19 of all six
  // lines, BC columns 20..29, with C's Null pixel (ground column 20, line 1)
  // left out of BC.
  std::string out = OrvaTest::python(
      "import numpy as np\n"
      "def f(c, l): return 10.0 + ((c * 7 + l * 13) % 17) + 0.25 * c\n"
      "def img(k, c, l): return [f(c, l), 2 * f(c, l) + 5, 3 * f(c, l) - 2][k]\n"
      "ab = [(img(0, c, l), img(1, c, l)) for l in range(1, 7) for c in range(10, 20)]\n"
      "bc = [(img(1, c, l), img(2, c, l)) for l in range(1, 7) for c in range(20, 30)"
      " if not (c == 20 and l == 1)]\n"
      "x1, y1 = np.array(ab).T; x2, y2 = np.array(bc).T\n"
      "gb = x1.std(ddof=1) / y1.std(ddof=1); gc = gb * x2.std(ddof=1) / y2.std(ddof=1)\n"
      "ob = x1.mean() - y1.mean(); oc = ob - (y2.mean() - x2.mean())\n"
      "avg = [np.mean([img(k, c, l) for l in range(1, 7) for c in range(10 * k, 10 * k + 20)"
      " if not (k == 2 and c == 20 and l == 1)]) for k in range(3)]\n"
      "print(repr(gb), repr(gc), repr(ob), repr(oc), *[repr(a) for a in avg])\n");
  // The reference chains the overlaps outwards from the held A: the gain of C is the gain of B
  // times the ratio of standard deviations in BC, and the offset of C is the offset of B plus the
  // difference of the two means in BC.
  std::istringstream in(out);
  double gb, gc, ob, oc, avgA, avgB, avgC;
  ASSERT_TRUE(in >> gb >> gc >> ob >> oc >> avgA >> avgB >> avgC) << out;
  // Checks the reference itself before it is used. B varies twice as much as A, giving 1/2, and C
  // varies 3/2 as much as B, giving 1/2 * 2/3 = 1/3; the constants 5 and -2 do not affect a
  // standard deviation.
  EXPECT_NEAR(0.5, gb, 1e-12);
  EXPECT_NEAR(1.0 / 3.0, gc, 1e-12);

  Orva::PvlGroup results = eq.getResults();
  std::vector<std::vector<double>> bands;
  // Band1 occurs once per image in the same group, so a lookup by name could not tell the images
  // apart. Walking by index collects them in from list order, each with its gain, offset and
  // average.
  for (int k = 0; k < results.Keywords(); k++) {
    if (results[k].Name() != "Band1") continue;
    bands.push_back({results[k][0].ToDouble(), results[k][1].ToDouble(), results[k][2].ToDouble()});
  }
  ASSERT_EQ(3u, bands.size());
  // A is held, so it must keep the identity correction: gain 1 and offset 0.
  EXPECT_NEAR(1.0, bands[0][0], 1e-12);
  EXPECT_NEAR(0.0, bands[0][1], 1e-9);
  EXPECT_NEAR(gb, bands[1][0], 1e-9 * gb);
  EXPECT_NEAR(gc, bands[2][0], 1e-9 * gc);
  // The tolerance is relative, and the offsets are negative because B and C are brighter than A,
  // so it needs the absolute value.
  EXPECT_NEAR(ob, bands[1][1], 1e-9 * std::fabs(ob));
  EXPECT_NEAR(oc, bands[2][1], 1e-9 * std::fabs(oc));
  EXPECT_NEAR(avgA, bands[0][2], 1e-9 * avgA);
  EXPECT_NEAR(avgC, bands[2][2], 1e-9 * avgC);
  // The two overlaps are AB and BC. Both have more than the minimum of 10 valid pairs, so both
  // also count as valid.
  EXPECT_EQ("2", std::string(results["TotalOverlaps"][0]));
  EXPECT_EQ("2", std::string(results["ValidOverlaps"][0]));
  EXPECT_EQ("false", std::string(results["Weighted"][0]));

  // The corrected cubes: ((dn - average) * gain + offset) + average, specials kept.
  eq.applyCorrection("");
  std::vector<double> c = readCube(dir.file("c.equ.cub"));
  std::vector<double> original = readCube(paths[2]);
  ASSERT_EQ(original.size(), c.size());
  // A special pixel must pass through unchanged, so it is checked alone and the loop over the
  // formula starts at index 1.
  EXPECT_EQ(Orva::Null, c[0]);
  for (std::size_t i = 1; i < c.size(); i++) {
    double expected = ((original[i] - bands[2][2]) * bands[2][0] + bands[2][1]) + bands[2][2];
    EXPECT_NEAR(expected, c[i], 1e-4) << i;   // stored as single precision
    // The public evaluate must agree with the written pixels. Its image and band indices count
    // from 0, so band 0 is the keyword Band1.
    EXPECT_NEAR(eq.evaluate(original[i], 2, 0), c[i], 1e-4);
  }
  // Every output exists with the generated name.
  EXPECT_EQ(120u, readCube(dir.file("a.equ.cub")).size());
  EXPECT_EQ(120u, readCube(dir.file("b.equ.cub")).size());
}

TEST_F(EqualizationTest, ImageAveragesSampleEveryIncrementLine) {
  // Percent 100 reads all six lines, 30 every third line from the first (1 and 4),
  // 50 every second (1, 3 and 5); the averages against numpy on the same lines.
  for (double percent : {100.0, 30.0, 50.0}) {
    Equalization eq(fromList);
    eq.addHolds(listOf({paths[0]}, "hold.lis"));
    // The minimum count of 1 leaves room for the smaller samples at 30 and 50 percent.
    eq.calculateStatistics(percent, 1, false, Orva::OverlapNormalization::GainsAndOffsets);
    // Rounds 100 / percent to the nearest whole line step: 100 gives 1, 30 gives 3.33 and so 3,
    // and 50 gives 2. At 30 percent that means two of the six lines, a third of the pixels.
    int inc = static_cast<int>(100.0 / percent + 0.5);
    std::string out = OrvaTest::python(
        "import numpy as np\n"
        "def f(c, l): return 10.0 + ((c * 7 + l * 13) % 17) + 0.25 * c\n"
        "def img(k, c, l): return [f(c, l), 2 * f(c, l) + 5, 3 * f(c, l) - 2][k]\n"
        "inc = " + std::to_string(inc) + "\n"
        "print(*[repr(float(np.mean([img(k, c, l) for l in range(1, 7, inc)"
        " for c in range(10 * k, 10 * k + 20) if not (k == 2 and c == 20 and l == 1)])))"
        " for k in range(3)])\n");
    std::istringstream in(out);
    std::vector<double> expected(3);
    ASSERT_TRUE(in >> expected[0] >> expected[1] >> expected[2]) << out;
    Orva::PvlGroup results = eq.getResults();
    int image = 0;
    for (int k = 0; k < results.Keywords(); k++) {
      if (results[k].Name() != "Band1") continue;
      // Stops before a surplus Band1 could index past the three expected averages; the check after
      // the loop catches a missing one.
      ASSERT_LT(image, 3);
      EXPECT_NEAR(expected[image], results[k][2].ToDouble(), 1e-12 * expected[image])
          << "percent " << percent << " image " << image;
      image++;
    }
    EXPECT_EQ(3, image);
  }
}

TEST_F(EqualizationTest, StatisticsFileRoundTrip) {
  Equalization eq(fromList);
  // Holds the middle image and uses weighting, so A and C both need a correction and the round
  // trip is not limited to the settings of the first test.
  eq.addHolds(listOf({paths[1]}, "hold.lis"));
  eq.calculateStatistics(50, 5, true, Orva::OverlapNormalization::GainsAndOffsets);
  std::string stats = dir.file("stats.pvl");
  eq.write(stats);

  std::string text = OrvaTest::readFile(stats);
  EXPECT_EQ(std::string::npos, text.find("\nEnd\n")) << text;
  EXPECT_NE(std::string::npos, text.find("# Formula: newDN = (oldDN - AVERAGE) * GAIN + AVERAGE + OFFSET"));
  EXPECT_NE(std::string::npos, text.find("Object = OverlapStatistics"));

  // The second equalizer gets neither holds nor a calculation: the import alone has to supply each
  // image's gain, offset and average.
  Equalization again(fromList);
  again.importStatistics(stats);
  for (int img = 0; img < 3; img++) {
    for (double dn : {12.5, 40.0, 77.25}) {
      EXPECT_NEAR(eq.evaluate(dn, img, 0), again.evaluate(dn, img, 0),
                  1e-12 * std::fabs(eq.evaluate(dn, img, 0)));
    }
  }

  // Groups in another order, with an extra one, still find their images.
  Orva::Pvl doc(stats);
  // Group 0 is the General group, and groups 1 to 3 belong to A, B and C in from list order.
  Orva::PvlObject &info = doc.FindObject("EqualizationInformation");
  Orva::PvlObject reordered("EqualizationInformation");
  reordered.AddGroup(info.Group(0));
  reordered.AddGroup(info.Group(3));
  reordered.AddGroup(info.Group(1));
  // A copy of B's group under a file name that is not an input; the import must pass over it
  // instead of refusing the file.
  Orva::PvlGroup extra = info.Group(2);
  extra["FileName"] = "/somewhere/else.cub";
  reordered.AddGroup(extra);
  reordered.AddGroup(info.Group(2));
  Orva::Pvl shuffled;
  shuffled.AddObject(reordered);
  shuffled.Write(dir.file("shuffled.pvl"));
  Equalization third(fromList);
  third.importStatistics(dir.file("shuffled.pvl"));
  // C's group now comes first among the image groups. Reading by position would give image 2 the
  // extra group, which holds B's identity correction, so only matching by file name gives the
  // right value.
  EXPECT_NEAR(eq.evaluate(40.0, 2, 0), third.evaluate(40.0, 2, 0), 1e-9);
}

TEST_F(EqualizationTest, ListAndHoldErrors) {
  std::string one = listOf({paths[0]}, "one.lis");
  OrvaTest::expectError([&] { Equalization eq(one); }, iException::UserError,
                        "The input file [" + one + "] must contain at least 2 file names");

  Equalization eq(fromList);
  // Four names for three inputs exceed the total, even though one name is repeated.
  OrvaTest::expectError([&] { eq.addHolds(listOf({paths[0], paths[1], paths[2], paths[0]}, "h.lis")); },
                        iException::UserError,
                        "The list of identifiers to be held must be less than or equal to the "
                        "total number of identitifers.");
  // This path leads to the same a.cub but is spelled differently. Holds are matched by the name as
  // written in the from list, so it is refused.
  std::string other = dir.path() + "/./a.cub";
  OrvaTest::expectError([&] { eq.addHolds(listOf({other}, "h2.lis")); }, iException::UserError,
                        "The hold list file [" + other + "] does not match a file in the from list");
  // Holding every input is allowed, as the limit is the number of inputs itself.
  EXPECT_NO_THROW(eq.addHolds(listOf(paths, "all.lis")));

  // Zero lies outside the half-open range. The refused call leaves no statistics behind, which the
  // write, applyCorrection and evaluate checks below depend on.
  OrvaTest::expectError([&] { eq.calculateStatistics(0, 10, false, 2); }, iException::ProgrammerError,
                        "The sampling percent must be a decimal (0.0, 100.0]");
  OrvaTest::expectError([&] { eq.write(dir.file("x.pvl")); }, iException::ProgrammerError,
                        "There are no equalization statistics to write: calculate them first");
  std::string none = OrvaTest::errorsOf([&] { eq.applyCorrection(""); });
  EXPECT_EQ(0u, none.find("**PROGRAMMER ERROR** There is no correction for every band")) << none;
  // Without adjustments, evaluate must report an error, since there is no gain, offset or average
  // to look up.
  EXPECT_NE("", OrvaTest::errorsOf([&] { eq.evaluate(1.0, 0, 0); }));

  // Mismatched bands and projections.
  OrvaTest::writeMapCube(dir.file("two.cub"), 20, 6, 2, OrvaTest::degreeMapping(0, 6),
                         [](int, int, int) { return 1.0; });
  // Both cubes use the same mapping, so the band count is the only difference the constructor can
  // object to.
  OrvaTest::expectError([&] { Equalization e(listOf({paths[0], dir.file("two.cub")}, "m.lis")); },
                        iException::UserError,
                        "Number of bands do not match between cubes [" + paths[0] + "] and [" +
                        dir.file("two.cub") + "]");
  OrvaTest::writeMapCube(dir.file("big.cub"), 20, 6, 1, OrvaTest::degreeMapping(0, 6, 1.0, 100.0),
                         [](int, int, int) { return 1.0; });
  // Both cubes have one band here, so the comparison of the Mapping groups is what fails.
  OrvaTest::expectError([&] { Equalization e(listOf({paths[0], dir.file("big.cub")}, "p.lis")); },
                        iException::UserError,
                        "Mapping groups do not match between cubes [" + paths[0] + "] and [" +
                        dir.file("big.cub") + "]");
}

TEST_F(EqualizationTest, OverlapsBelowTheMinimumLeaveImagesOut) {
  // Overlap AB has 60 valid pairs and BC 59: with a minimum of 60, AB is used
  // and counted invalid (the count is strict), BC is not used at all.
  Equalization eq(fromList);
  eq.addHolds(listOf({paths[0]}, "hold.lis"));
  std::string errors = OrvaTest::errorsOf([&] { eq.calculateStatistics(100, 60, false, 2); });
  // C touches no image but B, so once BC is dropped C has no overlap left and the whole
  // calculation is refused with its name.
  EXPECT_EQ("**USER ERROR** File(s) [" + paths[2] + "]  do(es) not overlap any other input "
            "images with enough valid pixels", errors);

  Equalization ok(fromList);
  ok.addHolds(listOf({paths[0]}, "hold.lis"));
  // One lower, BC takes part because 59 reaches the minimum, yet it counts as invalid because 59
  // is not greater than 59. AB, with 60, is the one valid overlap.
  ok.calculateStatistics(100, 59, false, 2);
  Orva::PvlGroup results = ok.getResults();
  EXPECT_EQ("1", std::string(results["ValidOverlaps"][0]));
  EXPECT_EQ("1", std::string(results["InvalidOverlaps"][0]));
}

TEST_F(EqualizationTest, OutputListsAndImportErrors) {
  Equalization eq(fromList);
  eq.addHolds(listOf({paths[0]}, "hold.lis"));
  eq.calculateStatistics(100, 10, false, 2);
  OrvaTest::expectError([&] { eq.applyCorrection(listOf({dir.file("x.cub")}, "to.lis")); },
                        iException::UserError,
                        "Each input file in the FROM LIST must have a corresponding output file "
                        "in the TO LIST.");
  OrvaTest::expectError([&] {
    // The second output equals the second input, so the clash is between names at the same list
    // position.
    eq.applyCorrection(listOf({dir.file("o1.cub"), paths[1], dir.file("o3.cub")}, "to2.lis"));
  }, iException::UserError,
     "The to list file [" + paths[1] + "] has the same name as its corresponding from list file.");
  // The refused lists must not spoil the equalizer: the same object can still write its
  // corrections afterwards.
  eq.applyCorrection(listOf({dir.file("o1.cub"), dir.file("o2.cub"), dir.file("o3.cub")}, "to3.lis"));
  EXPECT_EQ(20u * 6u, readCube(dir.file("o2.cub")).size());

  std::string stats = dir.file("stats.pvl");
  eq.write(stats);
  Orva::Pvl doc(stats);
  // Each case below alters its own copy of the document, so the changes do not add up from one
  // case to the next.
  Orva::PvlObject &info = doc.FindObject("EqualizationInformation");

  // Only the General group.
  Orva::Pvl onlyGeneral;
  Orva::PvlObject general("EqualizationInformation");
  general.AddGroup(info.Group(0));
  onlyGeneral.AddObject(general);
  onlyGeneral.Write(dir.file("general.pvl"));
  OrvaTest::expectError([&] { eq.importStatistics(dir.file("general.pvl")); }, iException::UserError,
                        "Each input file in the FROM LIST must have a corresponding input file in "
                        "the INPUT STATISTICS.");

  // An image the file lacks.
  Orva::Pvl renamed = doc;
  // Group 2 is the group of paths[1]. The number of groups still suffices, so the import fails
  // only when it looks for that file name.
  renamed.FindObject("EqualizationInformation").Group(2)["FileName"] = "/elsewhere.cub";
  renamed.Write(dir.file("renamed.pvl"));
  OrvaTest::expectError([&] { eq.importStatistics(dir.file("renamed.pvl")); }, iException::UserError,
                        "The from list file [" + paths[1] +
                        "] does not have any corresponding file in the stats list.");

  // Every group is looked up for its file name, also after each input found its own.
  Orva::Pvl unnamed = doc;
  Orva::PvlGroup nameless("Normalization");
  nameless.AddKeyword(Orva::PvlKeyword("Band1", "1.0"));
  unnamed.FindObject("EqualizationInformation").AddGroup(nameless);
  unnamed.Write(dir.file("unnamed.pvl"));
  std::string lookup = OrvaTest::errorsOf([&] { eq.importStatistics(dir.file("unnamed.pvl")); });
  EXPECT_NE(std::string::npos,
            lookup.find("**PVL ERROR** Keyword [Filename] does not exist in [Group = Normalization]"))
      << lookup;

  // A group with fewer band keywords than the cubes have bands.
  Orva::Pvl shortGroup = doc;
  // Group 1 belongs to paths[0], which the message must name. The loss is found before the old
  // adjustments are given up, unlike the short band further down.
  shortGroup.FindObject("EqualizationInformation").Group(1).DeleteKeyword("Band1");
  shortGroup.Write(dir.file("short.pvl"));
  std::string errors = OrvaTest::errorsOf([&] { eq.importStatistics(dir.file("short.pvl")); });
  EXPECT_EQ(0u, errors.find("**USER ERROR** The group [Normalization] of [" + paths[0] + "]"))
      << errors;
  // The adjustments are unchanged by the refused import.
  EXPECT_NO_THROW(eq.evaluate(10.0, 0, 0));

  // A band with fewer than three values fails in the read-only value lookup.
  Orva::Pvl twoValues = doc;
  // The reference points into the copied document, so assigning shortBand to it below replaces the
  // keyword in place. Only gain and offset remain, and the average at subscript 2 is missing.
  Orva::PvlKeyword &band1 = twoValues.FindObject("EqualizationInformation").Group(1)["Band1"];
  Orva::PvlKeyword shortBand("Band1", band1[0]);
  shortBand.AddValue(band1[1]);
  band1 = shortBand;
  twoValues.Write(dir.file("twovalues.pvl"));
  OrvaTest::expectError([&] { eq.importStatistics(dir.file("twovalues.pvl")); },
                        iException::ProgrammerError, "Array subscript [2] is out of array bounds");
  // The failed import emptied the adjustments.
  EXPECT_THROW(eq.evaluate(10.0, 0, 0), iException);
  // The exception was caught by the test macro, so its stored errors are cleared here to keep them
  // out of later error texts.
  iException::Clear();
}

// Verifies that all outputs are checked before the first one is created, so a refusal leaves the
// directory as it was.
TEST_F(EqualizationTest, OutputsThatWouldReplaceAnInputOrEachOtherAreRefusedFirst) {
  Equalization eq(fromList);
  eq.addHolds(listOf({paths[0]}, "hold.lis"));
  eq.calculateStatistics(100, 10, false, 2);
  // The link gives b.cub a second name, which a comparison of path texts would miss. The third
  // case is meaningless without it, so a failure ends the test.
  ASSERT_EQ(0, ::symlink(paths[1].c_str(), dir.file("link.cub").c_str()));
  std::vector<std::string> before;
  for (std::string const &path : paths) before.push_back(OrvaTest::readFile(path));
  auto replacing = [&](std::string const &out, std::string const &input) {
    return "The to list file [" + out + "] names the same file as the from list file [" + input +
           "]; choose another output file, as writing it would destroy an input of the "
           "equalization";
  };
  // An input not yet corrected, one corrected already, through a link, and one output twice.
  struct Case { std::vector<std::string> to; std::string message; };
  // The fourth case pairs o3 with o3.cub: the texts differ, but both name the same output file
  // once the cube extension is added.
  std::vector<Case> const cases = {
    {{paths[1], dir.file("o2.cub"), dir.file("o3.cub")}, replacing(paths[1], paths[1])},
    {{dir.file("o1.cub"), paths[0], dir.file("o3.cub")}, replacing(paths[0], paths[0])},
    {{dir.file("o1.cub"), dir.file("o2.cub"), dir.file("link.cub")},
     replacing(dir.file("link.cub"), paths[1])},
    {{dir.file("o1.cub"), dir.file("o3"), dir.file("o3.cub")},
     "The to list file [" + dir.file("o3.cub") + "] names the same file as the to list file [" +
     dir.file("o3") + "]; choose another output file, as the later output would replace the "
     "earlier one"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.to[0] + " " + c.to[1] + " " + c.to[2]);
    OrvaTest::expectError([&] { eq.applyCorrection(listOf(c.to, "to.lis")); },
                          iException::UserError, c.message);
    for (std::size_t i = 0; i < paths.size(); i++) {
      // Compares with == inside EXPECT_TRUE, so a failure reports the path and does not print the
      // contents of two binary files.
      EXPECT_TRUE(OrvaTest::readFile(paths[i]) == before[i]) << paths[i];
    }
    // In the last three cases o1.cub is a valid first output, so its absence shows that the
    // refusal came before any writing.
    EXPECT_FALSE(std::ifstream(dir.file("o1.cub")).good());
  }

  // The statistics file may not replace an input either.
  OrvaTest::expectError([&] { eq.write(dir.file("link.cub")); }, iException::UserError,
                        "The statistics file [" + dir.file("link.cub") + "] names the same file "
                        "as the from list file [" + paths[1] + "]; choose another output file, "
                        "as writing it would destroy an input of the equalization");
  // Writing through the link would have changed b.cub, so its bytes are compared once more.
  EXPECT_TRUE(OrvaTest::readFile(paths[1]) == before[1]);
}

TEST(EqualizationDefault, StartsWithoutInputsAtTheStartValues) {
  // The public default constructor only initialises; derived equalizers load their inputs.
  Equalization eq;
  EXPECT_EQ(0u, eq.getInputs().size());
  Orva::PvlGroup results = eq.getResults();
  EXPECT_EQ("Results", results.Name());
  // The order matters as well as the values, because the loop compares keywords by position.
  std::pair<std::string, std::string> expected[] = {
    {"TotalOverlaps", "0"}, {"ValidOverlaps", "0"}, {"InvalidOverlaps", "0"},
    {"Weighted", "false"}, {"MinCount", "1000"}};
  ASSERT_EQ(5, results.Keywords());
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(expected[i].first, results[i].Name());
    EXPECT_EQ(expected[i].second, std::string(results[i][0]));
  }
  OrvaTest::TempDir dir;
  // A results group exists from the start, but that is not enough for a statistics file: without a
  // calculation or an import, write must refuse.
  OrvaTest::expectError([&] { eq.write(dir.file("stats.pvl")); }, iException::ProgrammerError,
                        "There are no equalization statistics to write: calculate them first");
}
