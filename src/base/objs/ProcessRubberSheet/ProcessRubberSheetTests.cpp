// Rubber-sheet resampling: the quad tree's transformation calls and its
// results for identity, failing and partly failing transformations, the
// pixel-by-pixel mode, the band-change callback, the settings and errors,
// agreement with scipy's map_coordinates (test/support/ResamplePeers.py), and
// the input windows and output tiles buffered against reads and writes of
// each by itself.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "iException.h"
#include "Interpolator.h"
#include "OrvaTestSupport.h"
#include "Portal.h"
#include "ProcessRubberSheet.h"
#include "ProcessTestCubes.h"
#include "ResampleTestSupport.h"
#include "SpecialPixel.h"
#include "TileManager.h"
#include "Transform.h"

using namespace Orva;
using namespace OrvaTest;

namespace {

  typedef std::function<bool(double &, double &, double, double)> Mapping;

  //! A transformation given by a function, counting its calls.
  class CountingTransform : public Transform {
    public:
      CountingTransform(int ns, int nl, Mapping f) : m_ns(ns), m_nl(nl), m_f(f) {
      }
      int OutputSamples() const override {
        return m_ns;
      }
      int OutputLines() const override {
        return m_nl;
      }
      bool Xform(double &inSample, double &inLine, double outSample, double outLine) override {
        calls++;
        return m_f(inSample, inLine, outSample, outLine);
      }
      long calls = 0;
    private:
      int m_ns, m_nl;
      Mapping m_f;
  };

  bool identity(double &is, double &il, double os, double ol) {
    is = os;
    il = ol;
    return true;
  }

  //! Settings of a run: tile size, minimum quad size, forced point (Null: none).
  struct Settings {
    int tileSize = 128;
    int minQuad = 8;
    double forceSamp = Null;
    double forceLine = Null;
  };

  class ProcessRubberSheetTest : public CubeFixture {
    protected:
      //! Resamples input into a new cube of the transform's size and nb bands.
      std::string resample(const std::string &input, CountingTransform &trans,
                           Interpolator::interpType type, int nb,
                           const Settings &settings = Settings(),
                           void (*bandChange)(const int) = nullptr) {
        std::string out = dir.file("out.cub");
        ProcessRubberSheet p;
        p.SetInputCube(input, DidoDidributeInput(), 0);
        p.SetOutputCube(out, DidoDidributeOutput("+Real"), trans.OutputSamples(),
                        trans.OutputLines(), nb);
        if (settings.tileSize != 128) p.SetTileSize(settings.tileSize);
        if (settings.minQuad != 8) p.SetMinimumQuadSize(settings.minQuad);
        p.SetForcedPoint(settings.forceSamp, settings.forceLine);
        if (bandChange) p.BandChange(bandChange);
        Interpolator interp(type);
        p.StartProcess(trans, interp);
        p.EndProcess();
        return out;
      }

      //! Every pixel of every band of out equals expected(s, l, b) (Null included).
      void expectPixels(const std::string &out, int ns, int nl, int nb,
                        std::function<double(int, int, int)> expected) {
        for (int b = 1; b <= nb; b++) {
          std::vector<double> band = readBand(out, b);
          ASSERT_EQ(band.size(), (size_t) ns * nl);
          for (int l = 1; l <= nl; l++) {
            for (int s = 1; s <= ns; s++) {
              double want = expected(s, l, b);
              double got = band[(l - 1) * ns + (s - 1)];
              if (IsNullPixel(want)) {
                ASSERT_TRUE(IsNullPixel(got)) << s << "," << l << "," << b << ": " << got;
              }
              else {
                ASSERT_EQ(got, want) << s << "," << l << "," << b;
              }
            }
          }
        }
      }
  };
}


TEST_F(ProcessRubberSheetTest, IdentityIsOneAcceptedQuadPerTilePosition) {
  struct Case { int ns, nl, nb; long calls; };
  const Case cases[] = {
    {128, 128, 1, 5},
    {130, 140, 3, 4 * 5},    // 2 x 2 tile positions, geometry shared by the bands
    {7, 3, 2, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.ns << "x" << c.nl << "x" << c.nb);
    std::string in = makeCube("in.cub", c.ns, c.nl, c.nb);
    CountingTransform trans(c.ns, c.nl, identity);
    std::string out = resample(in, trans, Interpolator::NearestNeighborType, c.nb);
    EXPECT_EQ(trans.calls, c.calls);
    expectPixels(out, c.ns, c.nl, c.nb, where);
  }
}


TEST_F(ProcessRubberSheetTest, FailingEverywhereCosts196CallsPerTileAndGivesNull) {
  struct Case { int ns, nl, nb; long calls; };
  const Case cases[] = {
    {128, 128, 1, 196},
    {200, 130, 2, 4 * 196},
  };
  for (const Case &c : cases) {
    std::string in = makeCube("in.cub", 50, 50, c.nb);
    CountingTransform trans(c.ns, c.nl, [](double &, double &, double, double) {
      return false;
    });
    std::string out = resample(in, trans, Interpolator::BiLinearType, c.nb);
    EXPECT_EQ(trans.calls, c.calls);
    expectPixels(out, c.ns, c.nl, c.nb, [](int, int, int) { return Null; });
  }
}


TEST_F(ProcessRubberSheetTest, SmallRegionIsFoundOnlyThroughTheForcedPoint) {
  // Output pixels 50..51 x 50..51 map; no corner or probe line touches them.
  auto inRegion = [](double s, double l) { return s >= 50 && s <= 51 && l >= 50 && l <= 51; };
  Mapping region = [inRegion](double &is, double &il, double os, double ol) {
    is = os;
    il = ol;
    return inRegion(os, ol);
  };
  struct Case { double forceSamp, forceLine; bool found; };
  const Case cases[] = {
    {Null, Null, false},
    {50, 50, true},
    {51, Null, false},       // only half set: no forced point
    {10, 10, false},         // forced elsewhere
  };
  std::string in = makeCube("in.cub", 128, 128, 1);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "forced " << c.forceSamp << "," << c.forceLine);
    CountingTransform trans(128, 128, region);
    Settings settings;
    settings.forceSamp = c.forceSamp;
    settings.forceLine = c.forceLine;
    std::string out = resample(in, trans, Interpolator::NearestNeighborType, 1, settings);
    expectPixels(out, 128, 128, 1, [&](int s, int l, int b) {
      return c.found && inRegion(s, l) ? where(s, l, b) : Null;
    });
  }
}


TEST_F(ProcessRubberSheetTest, FailingTopLeftCornerIsRefinedToSinglePixels) {
  // Fails for s < 10 and l < 10; elsewhere shifted by 3, so that the first
  // three samples and lines fall off the input cube.
  Mapping shifted = [](double &is, double &il, double os, double ol) {
    is = os - 3;
    il = ol - 3;
    return !(os < 10 && ol < 10);
  };
  auto expected = [](int s, int l, int b) {
    if ((s < 10 && l < 10) || s <= 3 || l <= 3) return Null;
    return where(s - 3, l - 3, b);
  };
  struct Case { int tileSize, minQuad; };
  const Case cases[] = {{128, 8}, {64, 8}, {100, 8}, {16, 1}, {128, 128}, {2, 8}};
  std::string in = makeCube("in.cub", 140, 130, 2);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "tile " << c.tileSize << ", quads to " << c.minQuad);
    CountingTransform trans(140, 130, shifted);
    Settings settings;
    settings.tileSize = c.tileSize;
    settings.minQuad = c.minQuad;
    std::string out = resample(in, trans, Interpolator::NearestNeighborType, 2, settings);
    expectPixels(out, 140, 130, 2, expected);
    if (c.tileSize != 2) {
      EXPECT_LT(trans.calls, 140L * 130) << "fits are used";
    }
  }
}


TEST_F(ProcessRubberSheetTest, TileSizeTwoTransformsEveryPixelOfEveryBand) {
  // Output 5 x 3 of a 4 x 3 input shifted by one sample: output sample 1
  // falls outside the input.
  std::string in = makeCube("in.cub", 4, 3, 2);
  CountingTransform trans(5, 3, [](double &is, double &il, double os, double ol) {
    is = os - 1;
    il = ol;
    return true;
  });
  Settings settings;
  settings.tileSize = 2;
  std::string out = resample(in, trans, Interpolator::NearestNeighborType, 2, settings);
  EXPECT_EQ(trans.calls, 3 * 2 * 4 * 2);   // 3 x 2 tiles of 4 pixels, each band
  expectPixels(out, 5, 3, 2, [](int s, int l, int b) {
    return s == 1 ? Null : where(s - 1, l, b);
  });
}


namespace {
  std::vector<int> bandsAnnounced;
  int announcedBand = 0;

  void announce(const int band) {
    bandsAnnounced.push_back(band);
    announcedBand = band;
  }
}


TEST_F(ProcessRubberSheetTest, BandChangeCallbackComesBeforeEachBandsTiles) {
  bandsAnnounced.clear();
  announcedBand = 0;
  // The geometry depends on the band announced: band b is shifted by b samples.
  std::string in = makeCube("in.cub", 140, 130, 3);
  CountingTransform trans(130, 130, [](double &is, double &il, double os, double ol) {
    is = os + announcedBand;
    il = ol;
    return true;
  });
  std::string out = resample(in, trans, Interpolator::NearestNeighborType, 3, Settings(),
                             announce);
  EXPECT_EQ(bandsAnnounced, (std::vector<int> {1, 2, 3}));
  EXPECT_EQ(trans.calls, 3 * 4 * 5) << "geometry of every tile computed again";
  expectPixels(out, 130, 130, 3, [](int s, int l, int b) { return where(s + b, l, b); });
}


TEST_F(ProcessRubberSheetTest, SettingsAndErrors) {
  ProcessRubberSheet p;
  EXPECT_EQ(p.TileSize(), 128);
  EXPECT_EQ(p.MinimumQuadSize(), 8);
  p.SetTileSize(64);
  p.SetMinimumQuadSize(1);
  EXPECT_EQ(p.TileSize(), 64);
  EXPECT_EQ(p.MinimumQuadSize(), 1);

  expectError([&] { p.SetTileSize(0); }, iException::ProgrammerError,
              "Invalid tile size [0]; it must be at least 1");
  expectError([&] { p.SetMinimumQuadSize(-2); }, iException::ProgrammerError,
              "Invalid minimum quad size [-2]; it must be at least 1");
  EXPECT_EQ(p.TileSize(), 64);
  EXPECT_EQ(p.MinimumQuadSize(), 1);

  CountingTransform trans(10, 10, identity);
  Interpolator interp(Interpolator::NearestNeighborType);
  std::string in = makeCube("in.cub", 10, 10, 1);

  struct Case { int inputs, outputs; std::string message; };
  const Case cases[] = {
    {0, 1, "You must specify exactly one input cube"},
    {2, 1, "You must specify exactly one input cube"},
    {1, 0, "You must specify exactly one output cube"},
    {1, 2, "You must specify exactly one output cube"},
  };
  for (const Case &c : cases) {
    ProcessRubberSheet q;
    for (int i = 0; i < c.inputs; i++) q.SetInputCube(in, DidoDidributeInput(), 0);
    for (int i = 0; i < c.outputs; i++) output(q, "o" + std::to_string(i) + ".cub", 10, 10, 1);
    expectError([&] { q.StartProcess(trans, interp); }, iException::ProgrammerError,
                c.message);
    EXPECT_EQ(trans.calls, 0);
  }

  // Errors of the interpolator propagate unchanged.
  ProcessRubberSheet q;
  q.SetInputCube(in, DidoDidributeInput(), 0);
  output(q, "o.cub", 10, 10, 1);
  Interpolator unset;
  expectError([&] { q.StartProcess(trans, unset); }, iException::ProgrammerError,
              "Interpolator type not set");
}


namespace {
  //! The backward transformations also given to the scipy peer, by its names.
  struct Peered {
    std::string peerName;
    Mapping f;
  };

  Peered affine() {
    const double a = 0.91372519, b = 0.12913377, c = 3.31771, d = -0.11092217,
                 e = 1.07038551, f = 2.1019883;
    return {"affine:0.91372519,0.12913377,3.31771,-0.11092217,1.07038551,2.1019883",
            [=](double &is, double &il, double os, double ol) {
              is = a * os + b * ol + c;
              il = d * os + e * ol + f;
              return true;
            }};
  }

  Peered radial() {
    const double cs = 64, cl = 70, k = 2e-5;
    return {"radial:64,70,2e-5", [=](double &is, double &il, double os, double ol) {
              double ds = os - cs, dl = ol - cl;
              double f = 1.0 + k * (ds * ds + dl * dl);
              is = cs + ds * f;
              il = cl + dl * f;
              return true;
            }};
  }
}


TEST_F(ProcessRubberSheetTest, AgreesWithScipyMapCoordinates) {
  const int ns = 150, nl = 140, ons = 160, onl = 150;
  auto wavy = [](int s, int l, int) { return 100.0 * std::sin(0.1 * s) * std::cos(0.07 * l) + s; };
  auto ramp = [](int s, int l, int) { return 2.0 * s + 3.0 * l; };
  struct Case {
    const char *name;
    Peered trans;
    std::function<double(int, int, int)> value;
    Interpolator::interpType type;
    int tileSize;
    double tolerance;
    double margin;   // the peer compares only where a shift of this much keeps the window inside
  };
  // Each fitted coordinate is within half a pixel: the ramp's value within
  // half a pixel's step in samples plus half a pixel's step in lines.
  const double rampTolerance = (2.0 + 3.0) * 0.5;
  const Case cases[] = {
    {"affine nearest, quad tree", affine(), wavy, Interpolator::NearestNeighborType, 128, 0, 0},
    {"affine bilinear, quad tree", affine(), wavy, Interpolator::BiLinearType, 128, 1e-9, 0},
    {"affine nearest, per pixel", affine(), wavy, Interpolator::NearestNeighborType, 2, 0, 0},
    {"affine bilinear, per pixel", affine(), wavy, Interpolator::BiLinearType, 2, 1e-9, 0},
    {"radial bilinear, per pixel", radial(), wavy, Interpolator::BiLinearType, 2, 1e-9, 0},
    {"radial nearest, per pixel", radial(), wavy, Interpolator::NearestNeighborType, 2, 0, 0},
    // Compared wherever the fit's error cannot move the window off the input.
    {"radial ramp, quad tree", radial(), ramp, Interpolator::BiLinearType, 128, rampTolerance,
     0.5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = writeCube(dir.file("in.cub"), ns, nl, 1, c.value);
    writeRaw(dir.file("in.raw"), readBand(in));
    CountingTransform trans(ons, onl, c.trans.f);
    Settings settings;
    settings.tileSize = c.tileSize;
    int order = c.type == Interpolator::NearestNeighborType ? 0 : 1;
    std::string out = resample(in, trans, c.type, 1, settings);
    std::vector<double> theirs = peer({"map", dir.file("in.raw"), std::to_string(ns),
                                       std::to_string(nl), std::to_string(order),
                                       std::to_string(c.margin), c.trans.peerName,
                                       std::to_string(ons), std::to_string(onl),
                                       dir.file("peer.raw")});
    int compared = expectNearWherePeer(readBand(out), theirs, c.tolerance, ons);
    EXPECT_GT(compared, ons * onl / 2);
  }
}


namespace {
  /**
   * The value of output position (os, ol) of band b as one portal read per
   * pixel gives it: Null where the transformation fails or leaves the input.
   */
  double portalValue(Cube &in, Transform &trans, Interpolator &interp, double os, double ol,
                     int b) {
    double is, il;
    if (!trans.Xform(is, il, os, ol) || is < 0.5 || il < 0.5 ||
        is > in.getSampleCount() + 0.5 || il > in.getLineCount() + 0.5) {
      return Null;
    }
    Portal portal(interp.Samples(), interp.Lines(), in.getPixelType(), interp.HotSample(),
                  interp.HotLine());
    portal.SetPosition(is, il, b);
    in.read(portal);
    return interp.Interpolate(is, il, portal.DoubleBuffer());
  }

  //! The bytes of a closed cube's file from its pixels on.
  std::string dataBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return bytes.substr((size_t) startByte(path) - 1);
  }
}


// The windows of a tile are read from the input in one piece; every pixel
// must be what a read of its own window gives, whatever the geometry: tiles
// past the output's edges, windows off the input, transformations that move
// up or sideways through the input, several bands (one missing from the
// input), and windows so scattered that each is read alone.
TEST_F(ProcessRubberSheetTest, WindowsReadTogetherAreTheWindowsReadOneByOne) {
  auto wavy = [](int s, int l, int b) {
    return 100.0 * std::sin(0.1 * s) * std::cos(0.07 * l) + s + 1000.0 * b;
  };
  struct Case {
    const char *name;
    int ins, inl, inb, ons, onl, onb;
    Mapping f;
    Interpolator::interpType type;
    int tileSize;
  };
  Mapping enlarged = [](double &is, double &il, double os, double ol) {
    is = (os - 0.5) / 2 + 0.5;
    il = (ol - 0.5) / 2 + 0.5;
    return true;
  };
  const Case cases[] = {
    {"enlarged by 2, quad tree", 100, 90, 1, 200, 180, 1, enlarged,
     Interpolator::BiLinearType, 128},
    {"enlarged by 2, per pixel", 100, 90, 1, 200, 180, 1, enlarged,
     Interpolator::BiLinearType, 2},
    {"turned a quarter, cubic, three bands", 140, 140, 3, 140, 140, 3,
     [](double &is, double &il, double os, double ol) {
       is = ol;
       il = 141 - os;
       return true;
     }, Interpolator::CubicConvolutionType, 64},
    {"upside down, third band missing", 70, 300, 2, 70, 300, 3,
     [](double &is, double &il, double os, double ol) {
       is = os + 0.5;
       il = 301 - ol;
       return true;
     }, Interpolator::BiLinearType, 16},
    {"upside down per pixel", 70, 300, 1, 75, 300, 1,
     [](double &is, double &il, double os, double ol) {
       is = os - 3.25;
       il = 301.5 - ol;
       return true;
     }, Interpolator::NearestNeighborType, 2},
    // Every quad holding a pixel that fails has a failing corner.
    {"failing below a diagonal, shifted off the input", 150, 150, 1, 150, 150, 1,
     [](double &is, double &il, double os, double ol) {
       is = os - 3.25;
       il = ol + 0.5;
       return ol - os <= 20;
     }, Interpolator::BiLinearType, 128},
    {"scattered windows", 600, 600, 1, 40, 30, 1,
     [](double &is, double &il, double os, double ol) {
       is = 1 + std::fmod(os * 331.7 + ol * 7.3, 598);
       il = 1 + std::fmod(ol * 297.3 + os * 13.1, 598);
       return true;
     }, Interpolator::BiLinearType, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = writeCube(dir.file("in.cub"), c.ins, c.inl, c.inb, wavy);
    CountingTransform trans(c.ons, c.onl, c.f);
    Settings settings;
    settings.tileSize = c.tileSize;
    std::string out = resample(in, trans, c.type, c.onb, settings);

    Cube input;
    input.open(in);
    Interpolator interp(c.type);
    CountingTransform reference(c.ons, c.onl, c.f);
    // The output stores 32-bit reals.
    expectPixels(out, c.ons, c.onl, c.onb, [&](int s, int l, int b) {
      double value = portalValue(input, reference, interp, s, l, b);
      return IsSpecial(value) ? value : (double) (float) value;
    });
  }
}


// Output tiles are gathered into rows and written a row at a time: the file
// must hold the bytes of writing each tile by itself, the pixels that tiles
// past the cube's edges put into the layout's padding included.
TEST_F(ProcessRubberSheetTest, RowsOfTilesWriteTheBytesOfTileWrites) {
  // 641 samples are tiled by 128 with padding; the tiles of 24 and of 2 reach
  // past the cube's right and bottom edges.
  const int ns = 641, nl = 21, nb = 2;
  // Shifted so that the pixels past the right edge get values.
  Mapping shifted = [](double &is, double &il, double os, double ol) {
    is = os - 20.5;
    il = ol - 0.5;
    return true;
  };
  std::string in = writeCube(dir.file("in.cub"), ns, nl, nb, [](int s, int l, int b) {
    return 0.5 * s + 7.0 * l + 100.0 * b;
  });
  for (int tileSize : {24, 2}) {
    SCOPED_TRACE(testing::Message() << "tiles of " << tileSize);
    CountingTransform trans(ns, nl, shifted);
    Settings settings;
    settings.tileSize = tileSize;
    std::string out = resample(in, trans, Interpolator::BiLinearType, nb, settings);

    Cube input;
    input.open(in);
    Interpolator interp(Interpolator::BiLinearType);
    CountingTransform reference(ns, nl, shifted);
    std::string expected = dir.file("expected.cub");
    {
      Cube produced;
      produced.open(out);
      Cube cube;
      cube.setDimensions(ns, nl, nb);
      cube.setPixelType(produced.getPixelType());
      cube.setFormat(produced.getFormat());
      cube.create(expected);
      TileManager tile(cube, tileSize, tileSize);
      for (int t = 1; t <= tile.MaxMap() / nb; t++) {
        for (int b = 1; b <= nb; b++) {
          tile.SetTile(t, b);
          for (int i = 0; i < tile.size(); i++) {
            tile[i] = portalValue(input, reference, interp, tile.Sample(i), tile.Line(i), b);
          }
          cube.write(tile);
        }
      }
      cube.close();
    }
    EXPECT_TRUE(dataBytes(out) == dataBytes(expected));
  }
}


// An error part-way through a row of tiles: the tiles computed before it are
// in the output, as when each tile is written as soon as it is computed.
TEST_F(ProcessRubberSheetTest, TilesBeforeAnErrorAreWritten) {
  // Below line 40 and right of sample 40 the positions lie too far out to be
  // read: the fit there places a window at no cube coordinate.
  Mapping faraway = [](double &is, double &il, double os, double ol) {
    is = (os > 40 && ol > 40) ? os * 1e9 : os;
    il = ol;
    return true;
  };
  for (int nb : {1, 2}) {
    SCOPED_TRACE(testing::Message() << nb << " bands");
    std::string in = makeCube("in.cub", 64, 64, nb);
    CountingTransform trans(64, 64, faraway);
    std::string out = dir.file("out.cub");
    ProcessRubberSheet p;
    p.SetInputCube(in, DidoDidributeInput(), 0);
    p.SetOutputCube(out, DidoDidributeOutput("+Real"), 64, 64, nb);
    p.SetTileSize(16);
    Interpolator interp(Interpolator::NearestNeighborType);
    expectError([&] { p.StartProcess(trans, interp); }, iException::ProgrammerError,
                "Invalid value for argument [sample]");
    p.EndProcess();
    // Tile rows 1 and 2 whole, and the first two tiles of row 3, in every band.
    expectPixels(out, 64, 64, nb, [](int s, int l, int b) {
      bool done = l <= 32 || (l <= 48 && s <= 32);
      return done ? where(s, l, b) : Null;
    });
  }
}
