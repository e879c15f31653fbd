/*
 * Checks the mapping between distorted and undistorted focal plane positions against a least
 * squares fit computed separately in Python, and checks the input that the map refuses. The
 * fixture creates a camera cube, adds a synthetic grid of refined reseaus to the label in memory
 * and writes the master grid to a definition file. A test that changes the refined grid puts it
 * back into the label before it constructs the map. Positions are passed in millimetres, (pixel -
 * origin) * pitch, with the detector origin on the distorted side and pixel 50 on the undistorted
 * one.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraFixture.h"
#include "CameraFocalPlaneMap.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "ReseauDistortionMap.h"

using namespace Orva;

namespace {
  // Seventeen significant digits let a double be read back unchanged. The parenthesised form
  // serves both as a PVL value list and as a Python tuple.
  std::string list(std::vector<double> const &values) {
    std::ostringstream out;
    out.precision(17);
    out << "(";
    for (std::size_t i = 0; i < values.size(); i++) out << (i ? ", " : "") << values[i];
    out << ")";
    return out.str();
  }

  /**
   * A 5 x 5 grid of master reseaus 20 pixels apart in a 100 x 100 frame, and
   * refined reseaus that an affine distortion and a little scatter moved.
   */
  struct Reseaus {
    // Parallel lists: index 5 * row + column names the same reseau in all four.
    std::vector<double> masterLines, masterSamples, refinedLines, refinedSamples;

    Reseaus() {
      for (int r = 0; r < 5; r++) {
        for (int c = 0; c < 5; c++) {
          int i = r * 5 + c;
          double ml = 10.0 + 20.0 * r, ms = 10.0 + 20.0 * c;
          masterLines.push_back(ml);
          masterSamples.push_back(ms);
          double scatter = ((i * 37) % 7 - 3) * 0.25;
          // Multiples of 1/64, so that pixel and millimetre positions convert exactly.
          refinedSamples.push_back(std::round((1.02 * ms + 0.01 * ml + 0.5 + scatter) * 64) / 64);
          refinedLines.push_back(std::round((0.98 * ml - 0.02 * ms - 0.25 - 0.5 * scatter) * 64) /
                                 64);
        }
      }
    }

    // The extra text goes in before the closing parenthesis of the Line list, so ", 99" gives 26
    // lines against 25 samples.
    std::string definition(std::string const &extraLine = "") const {
      return "Group = Dimensions\n  DistortedLines = 100\n  DistortedSamples = 100\n"
             "  UndistortedLines = 100\n  UndistortedSamples = 100\nEnd_Group\n"
             "Group = MasterReseaus\n  Line = " +
             list(masterLines).insert(list(masterLines).size() - 1, extraLine) +
             "\n  Sample = " + list(masterSamples) + "\nEnd_Group\nEnd\n";
    }

    PvlGroup group() const {
      PvlGroup g("Reseaus");
      PvlKeyword line("Line"), sample("Sample");
      for (double v : refinedLines) line.AddValue(iString(v, 17));
      for (double v : refinedSamples) sample.AddValue(iString(v, 17));
      g.AddKeyword(line);
      g.AddKeyword(sample);
      return g;
    }
  };

  class ReseauMap : public ::testing::Test {
    protected:
      // The group is added to the label in memory after the camera is created; the cube on disk
      // does not receive it.
      void SetUp() override {
        std::string path = dir.file("frame.cub");
        // A pitch of a power of two keeps pixel and millimetre positions exact.
        OrvaTest::CameraCube c;
        c.pixelPitch = 0.5;
        OrvaTest::writeCameraCube(path, c);
        label.reset(new Pvl(path));
        camera.reset(CameraFactory::Create(*label));
        EXPECT_DOUBLE_EQ(camera->PixelPitch(), 0.5);
        // The Reseaus group sits in a nested object, as in a cube label.
        label->FindObject("OrvaCube").FindObject("Core").AddGroup(reseaus.group());
        defFile = dir.file("reseaus.def");
        OrvaTest::writeFile(defFile, reseaus.definition());
      }

      double origin(bool sample) const {
        return sample ? camera->FocalPlaneMap()->DetectorSampleOrigin() :
                        camera->FocalPlaneMap()->DetectorLineOrigin();
      }

      // Declared first and so destroyed last, after the camera and the label that were made from a
      // file in it.
      OrvaTest::TempDir dir;
      std::unique_ptr<Pvl> label;
      std::unique_ptr<Camera> camera;
      Reseaus reseaus;
      std::string defFile;
  };

  struct Probe {
    double sample, line;
  };
}

// The last probe of either list lies so far to one side that its five nearest reseaus form a
// single grid column. Their refined samples hardly differ, so these two are refused for lack of
// spread, before any fit.
TEST_F(ReseauMap, BothDirectionsAgreeWithAWeightedFitToTheFiveNearestReseaus) {
  // Image pixels of the distorted cube, and frame pixels of the undistorted one;
  // frame (50, 12) has two master reseaus of equal distance in fifth place.
  std::vector<Probe> const distorted = {{37.3, 41.9}, {52.0, 9.2}, {88.5, 77.1}, {12.0, 60.0},
                                        {-150.0, 40.0}};
  std::vector<Probe> const undistorted = {{50.0, 12.0}, {33.3, 71.2}, {95.0, 95.0},
                                          {61.0, 18.5}, {250.0, 50.0}};
  double const pitch = 0.5, s0 = origin(true), l0 = origin(false);

  std::ostringstream py;
  py.precision(17);
  // The reference solution. The spread test uses refined positions in both directions, and an
  // exact hit bypasses the fit. Multiplying the rows by w = nearest distance / own distance
  // weights the squared residuals by w squared: for frame (50, 12) the nearest reseau is 2 pixels
  // away and weighs 1, the next is 18 away and weighs 0.11. The stable sort settles the tie for
  // fifth place by the lower index, 6 rather than 8, and the map has to choose alike for the
  // results to agree.
  py << "import numpy as np\n"
     << "ml, ms = np.array(" << list(reseaus.masterLines) << "), np.array("
     << list(reseaus.masterSamples) << ")\n"
     << "rl, rs = np.array(" << list(reseaus.refinedLines) << "), np.array("
     << list(reseaus.refinedSamples) << ")\n"
     << "def mapped(line, sample, fl, fs, tl, ts, size):\n"
     << "    d = (line - fl) ** 2 + (sample - fs) ** 2\n"
     << "    idx = np.argsort(d, kind='stable')[:5]\n"
     << "    if np.std(rl[idx], ddof=1) < 10 or np.std(rs[idx], ddof=1) < 10: return None\n"
     << "    if d[idx[0]] == 0: return ts[idx[0]], tl[idx[0]]\n"
     << "    w = np.sqrt(d[idx[0]] / d[idx])\n"
     << "    A = np.column_stack([np.ones(5), fs[idx], fl[idx]]) * w[:, None]\n"
     << "    cs = np.linalg.lstsq(A, ts[idx] * w, rcond=None)[0]\n"
     << "    cl = np.linalg.lstsq(A, tl[idx] * w, rcond=None)[0]\n"
     << "    s, l = cs @ [1, sample, line], cl @ [1, sample, line]\n"
     << "    if s < 0.5 or l < 0.5 or s > size + 0.5 or l > size + 0.5: return None\n"
     << "    return s, l\n"
     << "def show(r, s0, l0):\n"
     << "    print('none 0 0' if r is None else 'ok %.17g %.17g' % ((r[0] - s0) * " << pitch
     << ", (r[1] - l0) * " << pitch << "))\n";
  for (Probe const &p : distorted) {
    py << "show(mapped(" << p.line << ", " << p.sample << ", rl, rs, ml, ms, 100), 50, 50)\n";
  }
  // Here the fit runs from master to refined, so the result is measured from the detector origin
  // instead of the frame centre.
  for (Probe const &p : undistorted) {
    py << "show(mapped(" << p.line << ", " << p.sample << ", ml, ms, rl, rs, 100), " << s0
       << ", " << l0 << ")\n";
  }
  // One run answers all probes in the order written, so the loops below must read in that same
  // order. A refusal still prints two numbers, which keeps three words to a line.
  std::istringstream peer(OrvaTest::python(py.str()));

  // The constructor attaches the map to the camera, as the next check shows; the test does not
  // delete it.
  ReseauDistortionMap *map = new ReseauDistortionMap(camera.get(), *label, defFile);
  EXPECT_EQ(camera->DistortionMap(), map);
  EXPECT_DOUBLE_EQ(map->ZDirection(), 1.0);
  auto next = [&peer](bool &ok, double &x, double &y) {
    std::string word;
    peer >> word >> x >> y;
    ok = word == "ok";
  };
  for (Probe const &p : distorted) {
    SCOPED_TRACE("distorted " + iString(p.sample) + " " + iString(p.line));
    bool ok;
    double x, y;
    next(ok, x, y);
    double dx = (p.sample - s0) * pitch, dy = (p.line - l0) * pitch;
    // A successful call first leaves a known undistorted x of 0.25 mm (frame sample 50.5), so that
    // a refused SetFocalPlane can be seen to leave it alone.
    ASSERT_TRUE(map->SetUndistortedFocalPlane(0.25, -0.5));
    double keepX = map->UndistortedFocalPlaneX();
    EXPECT_EQ(map->SetFocalPlane(dx, dy), ok);
    // The position passed in is stored even when the mapping is refused.
    EXPECT_DOUBLE_EQ(map->FocalPlaneX(), dx);
    EXPECT_DOUBLE_EQ(map->FocalPlaneY(), dy);
    if (ok) {
      EXPECT_NEAR(map->UndistortedFocalPlaneX(), x, 1e-9);
      EXPECT_NEAR(map->UndistortedFocalPlaneY(), y, 1e-9);
    }
    else {
      EXPECT_DOUBLE_EQ(map->UndistortedFocalPlaneX(), keepX);
    }
  }
  for (Probe const &p : undistorted) {
    SCOPED_TRACE("undistorted " + iString(p.sample) + " " + iString(p.line));
    bool ok;
    double x, y;
    next(ok, x, y);
    double ux = (p.sample - 50.0) * pitch, uy = (p.line - 50.0) * pitch;
    EXPECT_EQ(map->SetUndistortedFocalPlane(ux, uy), ok);
    EXPECT_DOUBLE_EQ(map->UndistortedFocalPlaneX(), ux);
    if (ok) {
      EXPECT_NEAR(map->FocalPlaneX(), x, 1e-9);
      EXPECT_NEAR(map->FocalPlaneY(), y, 1e-9);
    }
  }
}

// An exact hit returns the partner reseau directly. Pixels must survive the conversion to
// millimetres and back unchanged, or the distance would not be 0 and the fit would run instead.
TEST_F(ReseauMap, APositionOnAReseauTakesItsPartnerWithoutTheFrameTest) {
  // The last reseau's refined position lies beyond the distorted frame.
  reseaus.refinedSamples[24] = 130.0;
  label->FindGroup("Reseaus", Pvl::Traverse) = reseaus.group();
  ReseauDistortionMap *map = new ReseauDistortionMap(camera.get(), *label, defFile);
  double const pitch = 0.5, s0 = origin(true), l0 = origin(false);
  // Both end corners and the centre of the grid. Index 24 is the telling one: its partner sample
  // 130 lies past 100.5, the limit beyond which a fitted result is refused.
  for (int i : {0, 12, 24}) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(map->SetFocalPlane((reseaus.refinedSamples[i] - s0) * pitch,
                                   (reseaus.refinedLines[i] - l0) * pitch));
    EXPECT_DOUBLE_EQ(map->UndistortedFocalPlaneX(), (reseaus.masterSamples[i] - 50.0) * pitch);
    EXPECT_DOUBLE_EQ(map->UndistortedFocalPlaneY(), (reseaus.masterLines[i] - 50.0) * pitch);
    ASSERT_TRUE(map->SetUndistortedFocalPlane((reseaus.masterSamples[i] - 50.0) * pitch,
                                              (reseaus.masterLines[i] - 50.0) * pitch));
    EXPECT_DOUBLE_EQ(map->FocalPlaneX(), (reseaus.refinedSamples[i] - s0) * pitch);
    EXPECT_DOUBLE_EQ(map->FocalPlaneY(), (reseaus.refinedLines[i] - l0) * pitch);
  }
}

TEST_F(ReseauMap, FiveNearestReseausOnOneRowHaveTooLittleSpread) {
  // Refined reseaus 0 .. 4 squeezed onto one row: their lines spread less than 10 pixels.
  for (int i = 0; i < 5; i++) reseaus.refinedLines[i] = 10.0 + i;
  for (int i = 0; i < 5; i++) reseaus.refinedSamples[i] = 40.0 + 5.0 * i;
  label->FindGroup("Reseaus", Pvl::Traverse) = reseaus.group();
  ReseauDistortionMap *map = new ReseauDistortionMap(camera.get(), *label, defFile);
  double const pitch = 0.5, s0 = origin(true), l0 = origin(false);
  EXPECT_FALSE(map->SetFocalPlane((50.0 - s0) * pitch, (11.0 - l0) * pitch));
  // The master grid is the same, but the spread is tested on the refined positions.
  EXPECT_FALSE(map->SetUndistortedFocalPlane(0.0, -40.0 * pitch + 0.25));
  // The neighbours of the image centre are untouched reseaus lying crosswise, so their spread
  // suffices.
  EXPECT_TRUE(map->SetFocalPlane((50.0 - s0) * pitch, (50.0 - l0) * pitch));
}

TEST_F(ReseauMap, MismatchedOrTooFewReseausAreRefusedAtConstruction) {
  struct Case {
    std::string what, message;
    std::function<void()> edit;
  };
  std::string const bad = dir.file("bad.def");
  // The edits run inside the loop below, not while this list is built.
  std::vector<Case> const cases = {
    {"master lines", "The number of lines and samples for the master reseaus are"
                     "not equal, the data file may be bad",
     [&] { OrvaTest::writeFile(bad, reseaus.definition(", 99")); }},
    {"refined lines", "The number of lines and samples for the refined reseaus are"
                      "not equal, the data file may be bad",
     [&] {
       // Restores equal master lists, since the case before left 26 lines in this file.
       OrvaTest::writeFile(bad, reseaus.definition());
       label->FindGroup("Reseaus", Pvl::Traverse)["Line"].AddValue("5");
     }},
    {"counts", "The number of master reseaus and refined reseaus"
               "do not appear to be equal",
     [&] {
       OrvaTest::writeFile(bad, reseaus.definition());
       label->FindGroup("Reseaus", Pvl::Traverse)["Line"].AddValue("5");
       label->FindGroup("Reseaus", Pvl::Traverse)["Sample"].AddValue("5");
     }},
    {"four reseaus", "The reseau definition file [" + bad + "] holds [4] reseaus; at least "
                     "five are needed",
     [&] {
       // The label still holds 25 refined reseaus, so the counts differ as well; the expected
       // message shows that too few reseaus is reported ahead of that.
       OrvaTest::writeFile(bad, "Group = Dimensions\n  DistortedLines = 100\n"
                                "  DistortedSamples = 100\n  UndistortedLines = 100\n"
                                "  UndistortedSamples = 100\nEnd_Group\n"
                                "Group = MasterReseaus\n  Line = (1, 2, 3, 4)\n"
                                "  Sample = (1, 2, 3, 4)\nEnd_Group\nEnd\n");
     }},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the values that an earlier case appended to the label.
    label->FindGroup("Reseaus", Pvl::Traverse) = reseaus.group();
    c.edit();
    OrvaTest::expectError([&] { new ReseauDistortionMap(camera.get(), *label, bad); },
                          iException::UserError, c.message);
  }
  // A definition file without the master group is the PVL classes' error.
  OrvaTest::writeFile(bad, "Group = Dimensions\n  DistortedLines = 1\n  DistortedSamples = 1\n"
                           "  UndistortedLines = 1\n  UndistortedSamples = 1\nEnd_Group\nEnd\n");
  // Requires some error but does not fix its text. The label's group is intact here, because the
  // last case changed just the file.
  EXPECT_NE(OrvaTest::errorsOf([&] { new ReseauDistortionMap(camera.get(), *label, bad); }),
            "");
}
