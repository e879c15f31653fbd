// Reduction by nearest pixel and by averaging, driven line by line over the
// output cube: the pixels picked, the area-weighted means, the valid-fraction
// replacement, input areas over several bands, the results group and label
// update, and agreement with gdal_translate -r average and a numpy block mean.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Average.h"
#include "Cube.h"
#include "DidoDidributeOutput.h"
#include "iException.h"
#include "Nearest.h"
#include "OrvaTestSupport.h"
#include "ProcessByLine.h"
#include "ProcessTestCubes.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Reduce.h"
#include "ResampleTestSupport.h"
#include "SpecialPixel.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  typedef std::function<double(int, int, int)> Values;

  class ReduceTest : public CubeFixture {
    protected:
      Cube in;

      //! Opens a new Real input cube of ns x nl x nb with the given pixels.
      Cube &input(int ns, int nl, int nb, Values values = where,
                  Cube::Format format = Cube::Tile) {
        in.open(writeCube(dir.file("in.cub"), ns, nl, nb, values, Real, 0.0, 1.0, format));
        return in;
      }

      //! Runs the reduction over a new output cube of its size with nb bands.
      template <class R>
      std::string run(R &reduction, int nb, PvlGroup *results = nullptr) {
        std::string out = dir.file("out.cub");
        ProcessByLine p;
        Cube *ocube = p.SetOutputCube(out, DidoDidributeOutput("+Real"),
                                      reduction.OutputSamples(), reduction.OutputLines(), nb);
        p.StartProcess(reduction);
        if (results) *results = reduction.UpdateOutputLabel(ocube);
        p.EndProcess();
        return out;
      }

      //! Every pixel of every band of out equals expected(s, l, b), specials by kind.
      void expectPixels(const std::string &out, int ns, int nl, int nb, Values expected,
                        double tolerance = 0) {
        for (int b = 1; b <= nb; b++) {
          std::vector<double> band = readBand(out, b);
          ASSERT_EQ(band.size(), (size_t) ns * nl);
          for (int l = 1; l <= nl; l++) {
            for (int s = 1; s <= ns; s++) {
              double want = expected(s, l, b);
              double got = band[(l - 1) * ns + s - 1];
              if (IsSpecial(want)) {
                ASSERT_EQ(got, want) << s << "," << l << "," << b;
              }
              else {
                ASSERT_NEAR(got, want, tolerance) << s << "," << l << "," << b;
              }
            }
          }
        }
      }
  };
}


TEST_F(ReduceTest, NearestTakesTheFirstPixelOfEachBlock) {
  struct Case {
    double sscale, lscale;
    std::vector<int> area;        // start sample, end sample, start line, end line; empty: all
    std::vector<int> samples;     // input sample of each output sample
    std::vector<int> lines;       // input line of each output line
  };
  const Case cases[] = {
    {2, 2, {}, {1, 3, 5, 7, 9}, {1, 3, 5}},
    {3, 1, {}, {1, 4, 7, 10}, {1, 2, 3, 4, 5, 6}},
    {2.5, 2.5, {}, {1, 3, 6, 8}, {1, 4, 6}},
    {2, 2, {3, 9, 2, 6}, {3, 5, 7, 9}, {2, 4, 6}},
    {1, 1, {4, 5, 6, 6}, {4, 5}, {6}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.sscale << " x " << c.lscale);
    input(10, 6, 2, [](int s, int l, int b) {
      return s == 1 && l == 1 ? His : where(s, l, b);   // specials are copied as they are
    });
    Nearest nearest(&in, {}, c.sscale, c.lscale);
    if (!c.area.empty()) nearest.setInputBoundary(c.area[0], c.area[1], c.area[2], c.area[3]);
    ASSERT_EQ(nearest.OutputSamples(), (int) c.samples.size());
    ASSERT_EQ(nearest.OutputLines(), (int) c.lines.size());
    std::string out = run(nearest, 2);
    in.close();
    expectPixels(out, (int) c.samples.size(), (int) c.lines.size(), 2, [&](int s, int l, int b) {
      int is = c.samples[s - 1], il = c.lines[l - 1];
      return is == 1 && il == 1 ? His : where(is, il, b);
    });
  }
}


TEST_F(ReduceTest, AverageWeighsPixelsByTheirCoveredFraction) {
  struct Case {
    const char *name;
    int ns, nl;
    Values values;
    double sscale, lscale, validFraction;
    std::string mode;
    std::vector<std::vector<double>> expected;   // output lines of band 1
  };
  auto ramp = [](int s, int, int) { return (double) s; };
  auto tens = [](int s, int, int) { return 10.0 * s; };
  auto lines = [](int, int l, int) { return 10.0 * l; };
  // Block 1 of a 4 x 2 cube keeps 2 valid pixels, the second 3; pixel (2, 2) is Lrs.
  auto holes = [](int s, int l, int) {
    if (s == 1 && l == 1) return Null;
    if (s == 2 && l == 2) return Lrs;
    if (s == 4 && l == 2) return Null;
    return 10.0 * s + l;
  };
  std::vector<double> thirds;
  for (int j = 0; j < 33; j++) thirds.push_back(3 * j + 2);
  thirds.push_back(100);   // the narrow last pixel, sample 100 alone
  const Case cases[] = {
    {"100 samples by 3", 100, 1, ramp, 3, 1, 0.5, "NULL", {thirds}},
    {"split pixel at 2.5", 5, 1, tens, 2.5, 1, 0.5, "NULL", {{18, 42}}},
    {"10 lines by 2", 1, 10, lines, 1, 2, 0.5, "NULL", {{15}, {35}, {55}, {75}, {95}}},
    {"3 lines by 1.5", 1, 3, lines, 1, 1.5, 0.5, "NULL", {{(10 + 10) / 1.5}, {(10 + 30) / 1.5}}},
    {"too few valid, Null", 4, 2, holes, 2, 2, 0.5, "NULL", {{Null, (31 + 32 + 41) / 3.0}}},
    {"too few valid, nearest", 4, 2, holes, 2, 2, 0.5, "NEAREST", {{Lrs, (31 + 32 + 41) / 3.0}}},
    {"all valid needed", 4, 2, holes, 2, 2, 0.75, "NEAREST", {{Lrs, Null}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    input(c.ns, c.nl, 1, c.values);
    Average average(&in, {}, c.sscale, c.lscale, c.validFraction, c.mode);
    ASSERT_EQ(average.OutputLines(), (int) c.expected.size());
    ASSERT_EQ(average.OutputSamples(), (int) c.expected[0].size());
    std::string out = run(average, 1);
    in.close();
    expectPixels(out, average.OutputSamples(), average.OutputLines(), 1,
                 [&](int s, int l, int) { return c.expected[l - 1][s - 1]; }, 1e-4);
  }
}


TEST_F(ReduceTest, InputAreaAppliesToEveryBand) {
  input(60, 70, 3);
  {
    Nearest nearest(&in, {"1", "2", "3"}, 2, 2);
    nearest.setInputBoundary(11, 50, 21, 60);
    PvlGroup results;
    std::string out = run(nearest, 3, &results);
    expectPixels(out, 20, 20, 3, [](int s, int l, int b) {
      return where(11 + 2 * (s - 1), 21 + 2 * (l - 1), b);
    });
    Cube ocube;
    ocube.open(out);
    PvlGroup &alpha = ocube.getGroup("AlphaCube");
    EXPECT_EQ(alpha["AlphaStartingSample"][0], "10.5");
    EXPECT_EQ(alpha["AlphaEndingSample"][0], "50.5");
    EXPECT_EQ(alpha["AlphaStartingLine"][0], "20.5");
    EXPECT_EQ(alpha["AlphaEndingLine"][0], "60.5");
    EXPECT_EQ(alpha["BetaSamples"][0], "20");
  }
  {
    // Each 2 x 2 block's mean is its centre's position value.
    Average average(&in, {}, 2, 2, 0.5, "NULL");
    average.setInputBoundary(11, 50, 21, 60);
    std::string out = run(average, 3);
    expectPixels(out, 20, 20, 3, [](int s, int l, int b) {
      return where(11 + 2 * (s - 1), 21 + 2 * (l - 1), b) + 0.5 + 500.0;
    }, 0.3);   // within about one float step of values near 3e6
  }
}


TEST_F(ReduceTest, ResultsGroupInOrder) {
  input(100, 50, 1);
  Average average(&in, {}, 3, 2, 0.5, "NULL");
  average.setInputBoundary(1, 100, 11, 50);
  EXPECT_EQ(average.OutputSamples(), 34);
  PvlGroup results;
  run(average, 1, &results);
  std::vector<std::string> got;
  for (auto it = results.Begin(); it != results.End(); ++it) {
    got.push_back(it->Name() + "=" + (*it)[0] + (it->Unit().empty() ? "" : "<unit>"));
  }
  EXPECT_EQ(results.Name(), "Results");
  EXPECT_EQ(got, (std::vector<std::string> {
    "InputLines=40", "InputSamples=100", "StartingLine=11", "StartingSample=1",
    "EndingLine=50", "EndingSample=100", "LineIncrement=2.0", "SampleIncrement=3.0",
    "OutputLines=20", "OutputSamples=34"}));
}


TEST_F(ReduceTest, ScalesAndAreasAreChecked) {
  input(10, 10, 1);
  const double bad[] = {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()};
  for (double scale : bad) {
    SCOPED_TRACE(scale);
    expectError([&] { Nearest n(&in, {}, scale, 1); }, iException::ProgrammerError,
                "Invalid sample scale [" + iString(scale) + "]; it must be a finite number above 0");
    expectError([&] { Average a(&in, {}, 1, scale, 0.5, "NULL"); }, iException::ProgrammerError,
                "Invalid line scale [" + iString(scale) + "]; it must be a finite number above 0");
  }

  // An inverted area is stored as given and refused by the label update.
  Nearest nearest(&in, {}, 2, 2);
  nearest.setInputBoundary(8, 3, 1, 10);
  Cube out;
  out.setDimensions(1, 5, 1);
  out.create(dir.file("out.cub"));
  expectError([&] { nearest.UpdateOutputLabel(&out); }, iException::ProgrammerError,
              "Invalid start/end sample range [8,3] specified for subarea");
  out.close(true);
}


TEST_F(ReduceTest, AverageAgreesWithGdalAndNumpy) {
  const int ns = 64, nl = 48;
  input(ns, nl, 1, [](int s, int l, int) {
    return 100.0 * std::sin(0.37 * s) * std::cos(0.23 * l) + 0.25 * s * l;
  }, Cube::Bsq);
  Average average(&in, {}, 2, 2, 0.5, "NULL");
  std::string out = run(average, 1);
  std::string path = in.getFilename();
  in.close();
  std::vector<double> ours = readBand(out);
  writeRaw(dir.file("in.raw"), readBand(path));
  std::vector<double> gdal = peer({"gdal", path, std::to_string(startByte(path)),
                                   std::to_string(ns), std::to_string(nl), "average",
                                   "50%", "50%", dir.file("gdal.raw")});
  std::vector<double> numpy = peer({"blockmean", dir.file("in.raw"), std::to_string(ns),
                                    std::to_string(nl), "2", dir.file("numpy.raw")});
  // GDAL sums in float: a few float roundings apart.
  EXPECT_EQ(expectNearWherePeer(ours, gdal, 0, ns / 2, 5e-7), ns * nl / 4);
  EXPECT_EQ(expectNearWherePeer(ours, numpy, 0, ns / 2), ns * nl / 4);
}
