// Enlargement: output sizes, the backward mapping, the input area, the
// results group and label update, and agreement with gdal_translate and
// scipy on the same pixels (test/support/ResamplePeers.py).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "Enlarge.h"
#include "iException.h"
#include "Interpolator.h"
#include "iString.h"
#include "MapCubeTestSupport.h"
#include "OrvaTestSupport.h"
#include "ProcessRubberSheet.h"
#include "ProcessTestCubes.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "ResampleTestSupport.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  class EnlargeTest : public CubeFixture {
    protected:
      //! An open cube of ns x nl x 1 whose pixels tell their position.
      Cube &openCube(Cube &cube, int ns, int nl) {
        cube.open(makeCube("in.cub", ns, nl, 1));
        return cube;
      }

      //! Enlarges input into out.cub through the rubber-sheet process.
      std::string enlarge(const std::string &input, double sampleScale, double lineScale,
                          Interpolator::interpType type, PvlGroup *results = nullptr) {
        // Each call uses the same out.cub, so a test must read one result before it calls again.
        std::string out = dir.file("out.cub");
        ProcessRubberSheet p;
        Cube *in = p.SetInputCube(input, DidoDidributeInput(), 0);
        // The transformation comes before the output cube, whose size it supplies.
        Enlarge trans(in, sampleScale, lineScale);
        Cube *ocube = p.SetOutputCube(out, DidoDidributeOutput("+Real"), trans.OutputSamples(),
                                      trans.OutputLines(), in->getBandCount());
        Interpolator interp(type);
        p.StartProcess(trans, interp);
        // UpdateOutputLabel works on both the input and the output cube, so it runs while the
        // process still has them, before EndProcess.
        if (results) *results = trans.UpdateOutputLabel(ocube);
        p.EndProcess();
        return out;
      }
  };
}


TEST_F(EnlargeTest, OutputSizeAndBackwardMapping) {
  Cube cube;
  Enlarge e(&openCube(cube, 100, 50), 2, 3);
  EXPECT_EQ(e.OutputSamples(), 200);
  EXPECT_EQ(e.OutputLines(), 150);
  // An output position (os, ol) and the input position (is, il) expected for it.
  struct Case { double os, ol, is, il; };
  const Case cases[] = {
    {1, 1, 0.75, 2.0 / 3},
    {200, 150, 100.25, 50 + 1.0 / 3},
    {0.5, 0.5, 0.5, 0.5},        // outer edges coincide
    {200.5, 150.5, 100.5, 50.5},
  };
  for (const Case &c : cases) {
    double is, il;
    EXPECT_TRUE(e.Xform(is, il, c.os, c.ol));
    EXPECT_NEAR(is, c.is, 1e-12);
    EXPECT_NEAR(il, c.il, 1e-12);
  }

  Cube small;
  small.open(writeCube(dir.file("small.cub"), 3, 2, 1, nullptr));
  // Rounding up lets the last output pixel reach past the input: sample 5 maps to 4.5 / 1.5 + 0.5
  // = 3.5, which is already the outer edge of input sample 3.
  Enlarge half(&small, 1.5, 1.25);
  EXPECT_EQ(half.OutputSamples(), 5);   // ceil 4.5
  EXPECT_EQ(half.OutputLines(), 3);     // ceil 2.5
}


TEST_F(EnlargeTest, InputAreaIsClampedAndMustNotBeInverted) {
  struct Case {
    double ss, es, sl, el;
    bool fails;
    int ons, onl;          // after the call (unchanged after a failure)
    double is1, il1;       // input position of output pixel (1, 1) afterwards
  };
  const Case cases[] = {
    {10, 5, 1, 1, true, 200, 100, 0.75, 0.75},
    {1, 1, 9, 8, true, 200, 100, 0.75, 0.75},
    {150, 200, 1, 10, true, 200, 100, 0.75, 0.75},   // inverted once the end is clamped
    {1, 10, 60, 70, true, 200, 100, 0.75, 0.75},     // likewise in lines
    {0, 20, 1, 10, false, 40, 20, 0.75, 0.75},       // start below 1 keeps 1
    {11, 20, 21, 130, false, 20, 60, 10.75, 20.75},  // end past the cube keeps 50
    {5, 5, 7, 7, false, 2, 2, 4.75, 6.75},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.ss << "," << c.es << "," << c.sl << "," << c.el);
    Cube cube;
    // A bound outside the cube falls back to the previous one, so each case needs a fresh Enlarge;
    // a shared one would fall back to the area of the case before it.
    Enlarge e(&openCube(cube, 100, 50), 2, 2);
    if (c.fails) {
      expectError([&] { e.SetInputArea(c.ss, c.es, c.sl, c.el); },
                  iException::ProgrammerError, "Error in Input Area Dimesions");
    }
    else {
      e.SetInputArea(c.ss, c.es, c.sl, c.el);
    }
    // These checks run after failures too: 200 x 100 and (0.75, 0.75) show that a refused area
    // left the whole cube selected.
    EXPECT_EQ(e.OutputSamples(), c.ons);
    EXPECT_EQ(e.OutputLines(), c.onl);
    double is, il;
    e.Xform(is, il, 1, 1);
    EXPECT_DOUBLE_EQ(is, c.is1);
    EXPECT_DOUBLE_EQ(il, c.il1);
  }
}


TEST_F(EnlargeTest, ScalesMustBeFiniteAndPositive) {
  Cube cube;
  openCube(cube, 10, 10);
  // Zero, the negative number and NaN all fail the comparison with 0; infinity passes it and is
  // refused only because it is not finite.
  const double bad[] = {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()};
  for (double scale : bad) {
    SCOPED_TRACE(scale);
    // The other scale is a valid 1, so the message has to name the scale that is wrong.
    expectError([&] { Enlarge e(&cube, scale, 1); }, iException::ProgrammerError,
                "Invalid sample scale [" + iString(scale) + "]; it must be a finite number above 0");
    expectError([&] { Enlarge e(&cube, 1, scale); }, iException::ProgrammerError,
                "Invalid line scale [" + iString(scale) + "]; it must be a finite number above 0");
  }
}


TEST_F(EnlargeTest, ResultsGroupAndLabelOfAnEnlargedArea) {
  std::string out = dir.file("out.cub");
  ProcessRubberSheet p;
  Cube *in = p.SetInputCube(makeCube("in.cub", 100, 50, 1), DidoDidributeInput(), 0);
  Enlarge trans(in, 2, 2);
  // Must precede SetOutputCube, which takes its size from trans: 10 x 10 input pixels at scale 2
  // give 20 x 20.
  trans.SetInputArea(11, 20, 21, 30);
  Cube *ocube = p.SetOutputCube(out, DidoDidributeOutput("+Real"), trans.OutputSamples(),
                                trans.OutputLines(), 1);
  Interpolator interp(Interpolator::NearestNeighborType);
  p.StartProcess(trans, interp);
  PvlGroup results = trans.UpdateOutputLabel(ocube);

  // Flattens the group to name=value strings, so that one comparison covers names, values and
  // order. A keyword with a unit gets "<unit>" appended and would therefore fail.
  std::vector<std::string> got;
  for (auto it = results.Begin(); it != results.End(); ++it) {
    got.push_back(it->Name() + "=" + (*it)[0] + (it->Unit().empty() ? "" : "<unit>"));
  }
  EXPECT_EQ(results.Name(), "Results");
  EXPECT_EQ(got, (std::vector<std::string> {
    "InputLines=50", "InputSamples=100", "StartingLine=21", "StartingSample=11",
    "EndingLine=30", "EndingSample=20", "LineIncrement=0.5", "SampleIncrement=0.5",
    "OutputLines=20", "OutputSamples=20"}));

  // The AlphaCube bounds are pixel edges, half a pixel outside the area: 11 - 0.5 = 10.5 and 20 +
  // 0.5 = 20.5.
  PvlGroup &alpha = ocube->getGroup("AlphaCube");
  EXPECT_EQ(alpha["AlphaStartingSample"][0], "10.5");
  EXPECT_EQ(alpha["AlphaEndingSample"][0], "20.5");
  EXPECT_EQ(alpha["AlphaStartingLine"][0], "20.5");
  EXPECT_EQ(alpha["AlphaEndingLine"][0], "30.5");
  p.EndProcess();

  // Each input pixel of the area became 2 x 2 output pixels.
  EXPECT_EQ(pixel(out, 1, 1, 1), where(11, 21, 1));
  EXPECT_EQ(pixel(out, 2, 2, 1), where(11, 21, 1));
  // Output sample 2 maps to 1.5 / 2 + 0.5 + 10 = 11.25 and sample 3 to 11.75, so the nearest input
  // sample changes from 11 to 12 here.
  EXPECT_EQ(pixel(out, 3, 1, 1), where(12, 21, 1));
  EXPECT_EQ(pixel(out, 20, 20, 1), where(20, 30, 1));
}


TEST_F(EnlargeTest, ResultsTruncateAFractionalArea) {
  Cube cube;
  Enlarge e(&openCube(cube, 100, 50), 4, 4);
  // The output size comes from the fractional bounds, while the reported bounds are cut to whole
  // numbers. The truncated samples 10 to 20 would give 44 output samples instead of 43.
  e.SetInputArea(10.75, 20.5, 3.5, 7.25);
  Cube out;
  // Only the label is examined, so the output cube is created directly and no process is run.
  out.setDimensions(e.OutputSamples(), e.OutputLines(), 1);
  out.create(dir.file("out.cub"));
  PvlGroup results = e.UpdateOutputLabel(&out);
  EXPECT_EQ(results["StartingSample"][0], "10");
  EXPECT_EQ(results["EndingSample"][0], "20");
  EXPECT_EQ(results["StartingLine"][0], "3");
  EXPECT_EQ(results["EndingLine"][0], "7");
  EXPECT_EQ(results["SampleIncrement"][0], "0.25");
  EXPECT_EQ(results["OutputSamples"][0], "43");   // (20.5 - 10.75 + 1) x 4
  // The label follows the truncated start, 10 - 0.5 = 9.5, and not 10.75 - 0.5.
  EXPECT_EQ(out.getGroup("AlphaCube")["AlphaStartingSample"][0], "9.5");
  out.close(true);
}


// With 2 x 3 output pixels per input pixel, a single PixelResolution no longer fits both
// directions, so the Mapping group must be gone from the output while AlphaCube is present.
TEST_F(EnlargeTest, DifferentScalesDropTheMappingGroup) {
  std::string path = dir.file("map.cub");
  {
    Cube cube;
    cube.setDimensions(20, 10, 1);
    cube.create(path);
    PvlGroup mapping("Mapping");
    mapping.AddKeyword(PvlKeyword("ProjectionName", "Equirectangular"));
    mapping.AddKeyword(PvlKeyword("PixelResolution", "100.0", "meters/pixel"));
    mapping.AddKeyword(PvlKeyword("Scale", "10.0", "pixels/degree"));
    cube.putGroup(mapping);
    // Closed here so that the process in enlarge opens a finished file.
    cube.close();
  }
  PvlGroup results;
  std::string out = enlarge(path, 2, 3, Interpolator::NearestNeighborType, &results);
  EXPECT_EQ(results["MappingGroupDeleted"][0], "True");
  // The note about the deletion is added after the other keywords of the group.
  EXPECT_EQ(results[results.Keywords() - 1].Name(), "MappingGroupDeleted");
  Cube ocube;
  ocube.open(out);
  EXPECT_FALSE(ocube.hasGroup("Mapping"));
  EXPECT_TRUE(ocube.hasGroup("AlphaCube"));
}


TEST_F(EnlargeTest, AMappingGroupWithoutScaleGetsTheEnlargedResolutionAndScale) {
  // Scale in pixels per degree at the equator: 2 pi R / (360 x resolution).
  struct Case {
    double resolution, radius, scale;
    std::string newResolution;
  };
  // The first radius is 180 / pi, so 2 pi R is 360 and Scale is simply 1 / resolution: 1.0
  // enlarged by 2 gives resolution 0.5 and 2 pixels per degree.
  Case const cases[] = {
    {1.0, 57.29577951308232, 2, "0.5"},
    {100.0, 3396190.0, 4, "25.0"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.newResolution);
    std::string path = dir.file("map.cub");
    writeMapCube(path, 20, 10, 1, degreeMapping(0, 0, c.resolution, c.radius),
                 [](int s, int l, int) { return s + 100.0 * l; });
    PvlGroup results;
    std::string out = enlarge(path, c.scale, c.scale, Interpolator::NearestNeighborType,
                              &results);
    EXPECT_FALSE(results.HasKeyword("MappingGroupDeleted"));
    Cube ocube;
    ocube.open(out);
    PvlGroup &mapping = ocube.getGroup("Mapping");
    EXPECT_EQ(mapping["PixelResolution"][0], c.newResolution);
    double resolution = c.resolution / c.scale;
    EXPECT_EQ(mapping["Scale"][0],
              iString(6.283185307179586 * c.radius / (360.0 * resolution), 14));
    EXPECT_EQ(mapping["Scale"].Unit(), "pixels/degree");
    // The enlargement starts at the outer edge of the first pixel, so the upper left corner does
    // not move.
    EXPECT_EQ(mapping["UpperLeftCornerX"][0], "0.0");
    EXPECT_EQ(ocube.getSampleCount(), 20 * c.scale);
  }
}


TEST_F(EnlargeTest, AgreesWithGdalTranslateAndScipy) {
  const int ns = 100, nl = 80;
  // The pattern varies differently along samples and lines, so swapped axes or a shifted position
  // would show up in the comparison.
  std::string in = writeCube(dir.file("in.cub"), ns, nl, 1, [](int s, int l, int) {
    return 100.0 * std::sin(0.13 * s) * std::cos(0.09 * l) + 0.5 * s;
  }, Real, 0.0, 1.0, Cube::Bsq);
  // The scipy case reads these plain pixels, while the gdal cases read the cube itself from the
  // byte where its pixels start.
  writeRaw(dir.file("in.raw"), readBand(in));

  struct Case {
    const char *name;
    double sampleScale, lineScale;
    Interpolator::interpType type;
    std::vector<std::string> peerArgs;   // before the result file
    double tolerance;
    bool interiorOnly;                   // the outer ring of output pixels is not compared
  };
  const std::string start = std::to_string(startByte(in));
  const Case cases[] = {
    {"gdal near by 2", 2, 2, Interpolator::NearestNeighborType,
     {"gdal", in, start, "100", "80", "near", "200%", "200%"}, 0, false},
    {"gdal bilinear by 2", 2, 2, Interpolator::BiLinearType,
     {"gdal", in, start, "100", "80", "bilinear", "200%", "200%"}, 1e-6, true},
    {"scipy bilinear by 1.5 x 2.5", 1.5, 2.5, Interpolator::BiLinearType,
     {"map", dir.file("in.raw"), "100", "80", "1", "0", "enlarge:1.5,2.5", "150", "200"},
     1e-9, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = enlarge(in, c.sampleScale, c.lineScale, c.type);
    Cube ocube;
    ocube.open(out);
    int ons = ocube.getSampleCount(), onl = ocube.getLineCount();
    ocube.close();
    std::vector<std::string> args = c.peerArgs;
    // The result file goes last, after the arguments listed in the case.
    args.push_back(dir.file("peer.raw"));
    std::vector<double> theirs = peer(args);
    if (c.interiorOnly) {
      for (int l = 1; l <= onl; l++) {
        for (int s = 1; s <= ons; s++) {
          if (s == 1 || l == 1 || s == ons || l == onl) {
            theirs[(l - 1) * ons + s - 1] = std::nan("");
          }
        }
      }
    }
    int compared = expectNearWherePeer(readBand(out), theirs, c.tolerance, ons);
    // Guards against a comparison that passes because it skipped nearly everything: for 200 x 160
    // output pixels at least 198 x 158 = 31284 must have been compared.
    EXPECT_GE(compared, (ons - 2) * (onl - 2));
  }
}
