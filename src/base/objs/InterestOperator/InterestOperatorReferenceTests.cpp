// Reference choice by interest over a small network of generated cubes.
#include "InterestOperator.h"

#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "Filename.h"
#include "iException.h"
#include "InterestOperatorFactory.h"
#include "InterestTestSupport.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"

using Orva::ControlMeasure;
using Orva::ControlNet;
using Orva::ControlPoint;
using Orva::Cube;
using Orva::iException;
using Orva::InterestOperator;
using Orva::Pvl;
using Orva::PvlGroup;
using Orva::PvlKeyword;
using Orva::PvlObject;

namespace {
  // The four serial numbers stand for the cubes 600 to 603, which SetUp creates in the same order,
  // so A, B, C and D match the indices 0 to 3 of files that through() and startGeometry() take.
  const std::string A = OrvaTest::serialOf("600");
  const std::string B = OrvaTest::serialOf("601");
  const std::string C = OrvaTest::serialOf("602");
  const std::string D = OrvaTest::serialOf("603");

  //! A measure on a cube at a position, optionally ignored or edit-locked.
  struct M {
    // The two flags come last with defaults, so a brace list may stop early: {A, 5, 5} is a plain
    // measure, {D, 8, 8, true} an ignored one and {B, 6, 6, false, true} a locked one that is not
    // ignored.
    std::string serial;
    double sample, line;
    bool ignored = false;
    bool locked = false;
  };

  // Builds a point in two passes: ignored flags go on the measures before they join the point,
  // edit locks only afterwards. The point's own lock is the last call, so no setter here runs on a
  // point that add() has already locked.
  ControlPoint *add(ControlNet &net, std::string const &id, std::vector<M> const &measures,
                    ControlPoint::PointType type = ControlPoint::Free, bool ignored = false,
                    bool locked = false) {
    std::vector<ControlMeasure *> list;
    for (M const &m : measures) {
      ControlMeasure *measure = OrvaTest::measureAt(m.serial, m.sample, m.line);
      measure->SetIgnored(m.ignored);
      list.push_back(measure);
    }
    ControlPoint *p = OrvaTest::addPoint(net, id, list, type);
    for (size_t i = 0; i < measures.size(); i++) {
      // Locks are set through the point by index, which relies on the point keeping its measures
      // in the order of the list.
      if (measures[i].locked) p->GetMeasure(static_cast<int>(i))->SetEditLock(true);
    }
    p->SetIgnored(ignored);
    p->SetEditLock(locked);
    return p;
  }

  //! The keywords and groups of a log object as lines "key = value" and "[group]".
  std::string render(PvlObject const &object) {
    // Only the first value of each keyword is written. Order and repeated names are kept, so
    // several MeasureDetails groups in one point stay separate and can be compared line by line.
    std::ostringstream out;
    for (int i = 0; i < object.Keywords(); i++) {
      out << object[i].Name() << " = " << std::string(object[i][0]) << "\n";
    }
    for (int g = 0; g < object.Groups(); g++) {
      PvlGroup const &group = object.Group(g);
      out << "[" << group.Name() << "]\n";
      for (int i = 0; i < group.Keywords(); i++) {
        out << "  " << group[i].Name() << " = " << std::string(group[i][0]) << "\n";
      }
    }
    return out.str();
  }

  // Gives each test four fresh 16 x 16 cubes and a serial number list in a temporary directory.
  // The expected values come from two sources outside the operator: the Python search in peer()
  // and the cube cameras in through() and startGeometry().
  class ReferenceChoiceTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // The error stack is static and outlives a test, so it is emptied before and after each
        // one; otherwise a message left by one test could turn up in the next.
        iException::Clear();
        // The textures decide the outcomes: 600 has strong interest, 601 a weaker one, and the
        // flat 602 and 603 have zero variance. Cube 602 also gets its own geometry value, which
        // shifts the ground it sees. The order must stay the same because tests address files by
        // index.
        files = {
          OrvaTest::interestCube(dir, "600", 16, 16, OrvaTest::scenePixels("textured", 16, 16)),
          OrvaTest::interestCube(dir, "601", 16, 16, OrvaTest::scenePixels("weak", 16, 16)),
          OrvaTest::interestCube(dir, "602", 16, 16, OrvaTest::scenePixels("flat", 16, 16),
                                 1005.4),
          OrvaTest::interestCube(dir, "603", 16, 16, OrvaTest::scenePixels("flat", 16, 16)),
        };
        // The operator finds cubes through this list and not through files, so a test that adds a
        // cube has to write the list again.
        list = OrvaTest::makeList(dir, files);
      }
      void TearDown() override { iException::Clear(); }

      /**
       * The numpy peer's best interest and position of the variance operator
       * (4 x 4 windows, one pixel either way, minimum 1) on a scene.
       */
      std::vector<double> peer(std::string const &scene, int sample, int line) {
        // The printed order fixes the meaning of the result: [0] best interest, [1] sample, [2]
        // line, [3] success as 0 or 1. The window, movement and minimum written into the script
        // have to match those of variance(1.0), or the two searches are no longer comparable.
        return OrvaTest::numbersOf(OrvaTest::python(
            OrvaTest::interestScript() + "\nb, s, l, ok, n = search(pixels('" + scene +
            "', 16, 16), " + std::to_string(sample) + ", " + std::to_string(line) +
            ", 4, 4, 1, 1, 'variance', 1.0)\nprint(b, s, l, int(ok))\n"));
      }

      //! Where the ground seen at (sample, line) of one cube falls in another (camera geometry).
      std::pair<double, double> through(int from, double sample, double line, int to) {
        // Goes from pixel to ground in the first cube and from ground to pixel in the second. The
        // second camera's return value is not asserted, because a position outside that cube is a
        // wanted result: tests read it to show that a measure leaves the image.
        Cube a, b;
        a.open(files[from]);
        b.open(files[to]);
        EXPECT_TRUE(a.getCamera()->SetImage(sample, line));
        b.getCamera()->SetUniversalGround(a.getCamera()->UniversalLatitude(),
                                          a.getCamera()->UniversalLongitude());
        return {b.getCamera()->Sample(), b.getCamera()->Line()};
      }

      //! The camera values of a failed search's record: those at the rounded start.
      std::string startGeometry(int cube, int sample, int line, double dn) {
        // The start is passed as whole numbers because the record holds the camera values at the
        // rounded position. All four items go on one line, each led by two spaces, which is the
        // form expectLog() splits.
        Cube c;
        c.open(files[cube]);
        Orva::Camera *camera = c.getCamera();
        EXPECT_TRUE(camera->SetImage(sample, line));
        return "  EmissionAngle ~ " + number(camera->EmissionAngle()) +
               "  IncidenceAngle ~ " + number(camera->IncidenceAngle()) +
               "  Resolution ~ " + number(camera->PixelResolution()) +
               "  DNValue ~ " + number(dn) + "\n";
      }

      static std::string number(double v) {
        // Seventeen significant digits let a double be read back exactly, so the text form adds no
        // error to the comparison in expectLog(). The longest such text, with sign, point and
        // exponent, fits well within 40 characters.
        char text[40];
        std::snprintf(text, sizeof(text), "%.17g", v);
        return text;
      }

      std::unique_ptr<InterestOperator> variance(double minimum) {
        // Uses the same 4 x 4 window and one-pixel movement as peer(). The edge tolerance of 2 is
        // what makes the measures at sample 1 fail validation in the locked points. The caller
        // owns the operator returned.
        Pvl pvl = OrvaTest::interestDefinition("TestVariance", 4, 4, 1, 1, minimum,
                                               {{"PixelsFromEdge", "2"}});
        return std::unique_ptr<InterestOperator>(Orva::InterestOperatorFactory::Create(pvl));
      }

      OrvaTest::TempDir dir;
      std::vector<std::string> files;
      std::string list;
  };
}


namespace {
  /**
   * Compares a rendered log object with the expected lines key by key:
   * "key ~ number" compares numbers to a relative 1e-8, every other line exactly.
   * Several "~" items may share one expected line.
   */
  void expectLog(std::string const &expected, std::string const &actual,
                 std::string const &where) {
    // The function returns void because the ASSERT macros leave it with a plain return. A failed
    // ASSERT ends only this comparison; the calling test goes on.
    std::vector<std::string> want, got;
    std::istringstream e(expected), a(actual);
    for (std::string line; std::getline(e, line);) {
      // Split "  K1 ~ v1  K2 ~ v2" into one line per item.
      std::string::size_type at;
      // The search starts at index 2 to skip the item's own indentation. In "  EmissionAngle ~ 0
      // IncidenceAngle ~ 0" the next double space is at 19, so the first item is cut there and the
      // rest again starts with its two spaces. Requiring " ~ " before the gap keeps exact lines
      // with double spaces whole.
      while ((at = line.find("  ", 2)) != std::string::npos && line.find(" ~ ") < at) {
        want.push_back(line.substr(0, at));
        line = line.substr(at);
      }
      want.push_back(line);
    }
    for (std::string line; std::getline(a, line);) got.push_back(line);
    // Lines are paired by index, so a differing count would shift every later pair; the whole log
    // is printed instead.
    ASSERT_EQ(want.size(), got.size()) << where << "\n" << actual;
    for (size_t i = 0; i < want.size(); i++) {
      std::string::size_type tilde = want[i].find(" ~ ");
      if (tilde == std::string::npos) {
        EXPECT_EQ(want[i], got[i]) << where << " line " << i;
        continue;
      }
      std::string key = want[i].substr(0, tilde);
      // The key still carries its indentation and must stand at position 0, so a keyword of the
      // right name at the wrong level, in the object instead of a group, does not match.
      ASSERT_EQ(0u, got[i].find(key + " = ")) << where << ": " << got[i];
      // The largest double written with 14 digits reads back as infinity.
      double w = std::strtod(want[i].substr(tilde + 3).c_str(), nullptr);
      // Both " ~ " and " = " are three characters long, so the number starts at key.size() + 3 in
      // the actual line too.
      double g = std::strtod(got[i].substr(key.size() + 3).c_str(), nullptr);
      // Below magnitude 1 the tolerance is an absolute 1e-8, above it grows with the expected
      // value: for 250 it is 2.5e-6. An infinite reading can never pass the first test, so the
      // second accepts it for a DBL_MAX of the same sign.
      bool same = std::fabs(w - g) <= 1e-8 * std::max(1.0, std::fabs(w)) ||
                  (std::isinf(g) && std::fabs(w) == DBL_MAX && (g > 0) == (w > 0));
      EXPECT_TRUE(same) << where << ": " << key << " " << w << " " << got[i];
    }
  }

  std::string location(double sample, double line) {
    // The cast drops the fraction instead of rounding: (8.7, 8.2) becomes "8,8", and a sample a
    // hair below 13 becomes 12. Expected locations and deltas are therefore computed from the
    // camera result where a measure was moved through the ground.
    return std::to_string(static_cast<int>(sample)) + "," + std::to_string(static_cast<int>(line));
  }
}

// Runs one network whose twelve points each take a different way through the reference choice:
// five are searched, four are only commented on, one is refused for its locks and two take the
// locked path. The log, the totals and the network itself are then checked.
TEST_F(ReferenceChoiceTest, ANetworkOfEveryKindOfPoint) {
  ControlNet net;
  // B starts as the reference because it is first. A has the stronger texture and takes over,
  // moving to (13, 8). C then lands near sample 2.5, still in the image but too close to the edge,
  // so it fails validation.
  ControlPoint *changed = add(net, "Changed", {{B, 12, 8}, {A, 12, 8}, {C, 4, 8}});
  // With this source set, a changed reference has to be reported by the extra AprioriSource line
  // at the end of the change group.
  changed->SetAprioriSurfacePointSource(ControlPoint::SurfacePointSource::Reference);
  // A stays at (5, 5), which puts C about ten samples to the left, outside its image. D is ignored
  // from the start, and its fractional position shows that the log truncates while the measure
  // keeps 8.7.
  ControlPoint *notIn = add(net, "NotInImage", {{A, 5, 5}, {B, 5, 5}, {C, 10, 10},
                                                {D, 8.7, 8.2, true}});
  // C again falls outside its image, which leaves A as the only good measure, one fewer than the
  // two a point needs.
  ControlPoint *tooFew = add(net, "TooFew", {{A, 8, 12}, {C, 8, 12}});
  // A lone measure is still searched and moved, although the point ends up ignored.
  ControlPoint *single = add(net, "Single", {{A, 12, 8}});
  // Both cubes are flat, so each variance is 0, below the minimum of 1, and no measure can become
  // the reference.
  ControlPoint *noSearch = add(net, "NoSearch", {{C, 8, 8}, {D, 8, 8}});
  ControlPoint *ignored = add(net, "Ignored", {{A, 6, 6}, {B, 6, 6}}, ControlPoint::Free, true);
  add(net, "FixedIgnored", {{A, 6, 6}, {B, 6, 6}}, ControlPoint::Fixed, true);
  add(net, "Constrained", {{A, 6, 6}, {B, 6, 6}}, ControlPoint::Constrained);
  add(net, "Empty", {});
  // Measure 1 is locked but the reference, measure 0, is not. The point gets only an error entry,
  // with no measure details.
  ControlPoint *lockedOther = add(net, "LockedOther", {{A, 6, 6}, {B, 6, 6, false, true}});
  // A at sample 1 fails the edge tolerance of 2, yet the point's lock keeps it from being ignored.
  // B was ignored beforehand and stays so.
  ControlPoint *lockedPoint = add(net, "LockedPoint", {{A, 1, 8}, {B, 6, 6, true}},
                                  ControlPoint::Free, false, true);
  // The three measures cover the cases under a locked reference: A fails but is locked and stays,
  // B fails unlocked and is ignored, D passes.
  ControlPoint *lockedRef = add(net, "LockedRef", {{A, 1, 8, false, true}, {B, 1, 9},
                                                   {D, 8, 8}});

  // What the numpy peer finds around each start, and where the camera geometry moves
  // the other measures.
  std::vector<double> a128 = peer("textured", 12, 8), b128 = peer("weak", 12, 8);
  std::vector<double> a55 = peer("textured", 5, 5), b55 = peer("weak", 5, 5);
  std::vector<double> a812 = peer("textured", 8, 12);
  ASSERT_EQ(4u, a128.size());
  // Only position and success are compared here; the best interest in [0] goes into the expected
  // log, where a tolerance applies. The move from sample 12 to 13 uses the full one pixel allowed.
  EXPECT_EQ((std::vector<double>{13, 8, 1}), std::vector<double>(a128.begin() + 1, a128.end()));
  EXPECT_EQ(0.0, b55[3]);  // B's texture is too weak at (5, 5)
  // A becomes or stays the reference in these points, so the other measures are expected where the
  // ground under A's best position appears in their cubes, not at their own best positions.
  auto bChanged = through(0, a128[1], a128[2], 1);
  auto cChanged = through(0, a128[1], a128[2], 2);
  auto bNotIn = through(0, a55[1], a55[2], 1);
  auto cNotIn = through(0, a55[1], a55[2], 2);
  auto cTooFew = through(0, a812[1], a812[2], 2);
  // Same geometry for A and B; C sees the ground about ten samples further on.
  EXPECT_NEAR(a128[1], bChanged.first, 1e-6);
  EXPECT_NEAR(a128[2], bChanged.second, 1e-6);
  // From 13 this puts C between 1.5 and 3.5, inside the image.
  EXPECT_NEAR(a128[1] - 10.5, cChanged.first, 1.0);
  // Pixel 1 covers samples 0.5 to 1.5, so anything below 0.5 lies off the left edge. That is why
  // these two points report C as not in the image.
  EXPECT_LT(cNotIn.first, 0.5);
  EXPECT_LT(cTooFew.first, 0.5);

  std::unique_ptr<InterestOperator> op = variance(1.0);
  op->Operate(net, list, "");
  Pvl *log = op->GetLogPvl();
  // Every point gets exactly one entry, including the ignored ones and the one without measures.
  ASSERT_EQ(12, log->Objects());

  // Measures whose search succeeded carry what the validity check left (no camera or
  // pixel is needed by the definition: 0); failed searches the start's geometry and pixel.
  const std::string noCamera = "  EmissionAngle ~ 0  IncidenceAngle ~ 0  Resolution ~ 0"
                               "  DNValue ~ 0\n";
  std::map<std::string, std::string> expected;
  // Groups follow the order of the measures in the point, and the change group comes last.
  // PrevLocation is B's place before the run, while NewLocation is A's place after the search.
  expected["Changed"] =
      "PointId = Changed\n"
      "[MeasureDetails]\n"
      "  SerialNum = " + B + "\n"
      "  OriginalLocation = 12,8\n"
      "  NewLocation = " + location(bChanged.first, bChanged.second) + "\n"
      "  DeltaSample = " + std::to_string(std::abs(int(bChanged.first) - 12)) + "\n"
      "  DeltaLine = " + std::to_string(std::abs(int(bChanged.second) - 8)) + "\n"
      "  Reference = false\n"
      "  BestInterest ~ " + number(b128[0]) + "\n" + noCamera +
      "[MeasureDetails]\n"
      "  SerialNum = " + A + "\n"
      "  OriginalLocation = 12,8\n"
      "  NewLocation = 13,8\n"
      "  DeltaSample = 1\n"
      "  DeltaLine = 0\n"
      "  Reference = true\n"
      "  BestInterest ~ " + number(a128[0]) + "\n" + noCamera +
      "[MeasureDetails]\n"
      "  SerialNum = " + C + "\n"
      "  OriginalLocation = 4,8\n"
      "  Ignored = Failed Validation Test-failed: \n"
      "  Pixels From Edge is less than tolerance 2\n"
      "  NewLocation = " + location(cChanged.first, cChanged.second) + "\n"
      "  DeltaSample = " + std::to_string(std::abs(int(cChanged.first) - 4)) + "\n"
      "  DeltaLine = " + std::to_string(std::abs(int(cChanged.second) - 8)) + "\n"
      "  Reference = false\n"
      "  BestInterest ~ 0\n" + startGeometry(2, 4, 8, 100) +
      "[ReferenceChangeDetails]\n"
      "  PrevSerialNumber = " + B + "\n"
      "  PrevBestInterest ~ " + number(b128[0]) + "\n"
      "  PrevLocation = 12,8\n"
      "  NewSerialNumber = " + A + "\n"
      "  NewBestInterest ~ " + number(a128[0]) + "\n"
      "  NewLocation = 13,8\n"
      "  AprioriSource = Reference is the source and has changed\n";
  // B's search fails for want of interest, but B is not ignored: it is moved with the reference
  // and counts as a good measure. Together with A it makes the required two, so the point survives
  // even though C and D are ignored.
  expected["NotInImage"] =
      "PointId = NotInImage\n"
      "Reference = No Change\n"
      "[MeasureDetails]\n"
      "  SerialNum = " + A + "\n"
      "  OriginalLocation = 5,5\n"
      "  NewLocation = 5,5\n"
      "  DeltaSample = 0\n"
      "  DeltaLine = 0\n"
      "  Reference = true\n"
      "  BestInterest ~ " + number(a55[0]) + "\n" + noCamera +
      "[MeasureDetails]\n"
      "  SerialNum = " + B + "\n"
      "  OriginalLocation = 5,5\n"
      "  NewLocation = " + location(bNotIn.first, bNotIn.second) + "\n"
      "  DeltaSample = " + std::to_string(std::abs(int(bNotIn.first) - 5)) + "\n"
      "  DeltaLine = " + std::to_string(std::abs(int(bNotIn.second) - 5)) + "\n"
      "  Reference = false\n"
      "  BestInterest ~ " + number(b55[0]) + "\n" + startGeometry(1, 5, 5, 100) +
      "[MeasureDetails]\n"
      "  SerialNum = " + C + "\n"
      "  OriginalLocation = 10,10\n"
      "  Ignored = True\n"
      "  Comments = New location is not in the Image\n"
      "  BestInterest ~ 0\n" + startGeometry(2, 10, 10, 100) +
      // Ignored before the search: its record keeps the initial values.
      "[MeasureDetails]\n"
      "  SerialNum = " + D + "\n"
      "  OriginalLocation = 8,8\n"
      "  Ignored = True\n"
      "  BestInterest ~ " + number(Orva::Null) + "\n"
      "  EmissionAngle ~ 135  IncidenceAngle ~ 135  Resolution ~ " + number(DBL_MAX) +
      "  DNValue ~ " + number(Orva::ValidMinimum) + "\n";
  expected["TooFew"] =
      "PointId = TooFew\n"
      "Ignored = Good Measures less than 2\n"
      "Reference = No Change\n"
      "[MeasureDetails]\n"
      "  SerialNum = " + A + "\n"
      "  OriginalLocation = 8,12\n"
      "  NewLocation = " + location(a812[1], a812[2]) + "\n"
      "  DeltaSample = " + std::to_string(std::abs(int(a812[1]) - 8)) + "\n"
      "  DeltaLine = " + std::to_string(std::abs(int(a812[2]) - 12)) + "\n"
      "  Reference = true\n"
      "  BestInterest ~ " + number(a812[0]) + "\n" + noCamera +
      "[MeasureDetails]\n"
      "  SerialNum = " + C + "\n"
      "  OriginalLocation = 8,12\n"
      "  Ignored = True\n"
      "  Comments = New location is not in the Image\n"
      "  BestInterest ~ 0\n" + startGeometry(2, 8, 12, 100);
  expected["Single"] =
      "PointId = Single\n"
      "Ignored = Good Measures less than 2\n"
      "Reference = No Change\n"
      "[MeasureDetails]\n"
      "  SerialNum = " + A + "\n"
      "  OriginalLocation = 12,8\n"
      "  NewLocation = 13,8\n"
      "  DeltaSample = 1\n"
      "  DeltaLine = 0\n"
      "  Reference = true\n"
      "  BestInterest ~ " + number(a128[0]) + "\n" + noCamera;
  // With no successful search there is no reference position to move to, so the groups have no
  // NewLocation or delta lines. The records hold interest 0 and the geometry at the unchanged
  // start.
  expected["NoSearch"] =
      "PointId = NoSearch\n"
      "Ignored = Good Measures less than 2\n"
      "Reference = No Change\n"
      "[MeasureDetails]\n"
      "  SerialNum = " + C + "\n"
      "  OriginalLocation = 8,8\n"
      "  Ignored = True\n"
      "  BestInterest ~ 0\n" + startGeometry(2, 8, 8, 100) +
      "[MeasureDetails]\n"
      "  SerialNum = " + D + "\n"
      "  OriginalLocation = 8,8\n"
      "  Ignored = True\n"
      "  BestInterest ~ 0\n" + startGeometry(3, 8, 8, 100);
  expected["Ignored"] = "PointId = Ignored\nComment1 = Point was originally Ignored\n";
  // The comments are numbered as they are added: the ignored state first, then the point type. A
  // point with only the second reason has it as Comment1.
  expected["FixedIgnored"] = "PointId = FixedIgnored\nComment1 = Point was originally Ignored\n"
                             "Comment2 = Fixed Point\n";
  expected["Constrained"] = "PointId = Constrained\nComment1 = Constrained Point\n";
  expected["Empty"] = "PointId = Empty\nComment1 = No Measures in the Point\n";
  expected["LockedOther"] =
      "PointId = LockedOther\n"
      "Error = Point has a Measure with EditLock set to true but the Reference is not Locked\n";
  // The point has fewer than two good measures but is kept because of its lock, and the log says
  // so under UnIgnored.
  expected["LockedPoint"] =
      "PointId = LockedPoint\n"
      "Reference = No Change, PointEditLock\n"
      "UnIgnored = Good Measures less than 2 but Point EditLock is True\n"
      "[MeasureDetails]\n"
      "  SerialNum = " + A + "\n"
      "  OriginalLocation = 1,8\n"
      "  EditLock = True\n"
      "  UnIgnored = Failed Validation Test but not Ignored as Point EditLock is True\n"
      "[MeasureDetails]\n"
      "  SerialNum = " + B + "\n"
      "  OriginalLocation = 6,6\n"
      "  Ignored = Originally Ignored\n";
  expected["LockedRef"] =
      "PointId = LockedRef\n"
      "[MeasureDetails]\n"
      "  SerialNum = " + A + "\n"
      "  OriginalLocation = 1,8\n"
      "  EditLock = True\n"
      "  Error = Failed the Validation Test but is Locked\n"
      "[MeasureDetails]\n"
      "  SerialNum = " + B + "\n"
      "  OriginalLocation = 1,9\n"
      "  Ignored = Failed Emission, Incidence, Resolution and/or Dn Value Test\n"
      "[MeasureDetails]\n"
      "  SerialNum = " + D + "\n"
      "  OriginalLocation = 8,8\n";

  for (int o = 0; o < log->Objects(); o++) {
    PvlObject const &object = log->Object(o);
    EXPECT_EQ("PointDetails", object.Name());
    std::string id = object["PointId"][0];
    // Entry o belongs to point o, so the log has to follow the order of the network.
    EXPECT_EQ(std::string(net.GetPoint(o)->GetId()), id);
    // The key is checked first because operator[] on the map would silently insert an empty text
    // for an unknown id.
    ASSERT_EQ(1u, expected.count(id)) << id;
    expectLog(expected[id], render(object), id);
  }

  // Totals. Points modified: the five interest-path points and both locked-path points
  // (LockedPoint's ignored measure got a date-time and chooser). Measures modified:
  // Changed 3, NotInImage 3 or 2 (A stays where it was; B only if the geometry moved
  // it; C; D got its stamps), TooFew 2, Single 1, NoSearch 2, and LockedRef's B.
  bool bMoved = bNotIn.first != 5.0 || bNotIn.second != 5.0;
  ASSERT_EQ(2, log->Groups());
  EXPECT_EQ("StandardOptions", log->Group(0).Name());
  PvlGroup const &totals = log->Group(1);
  EXPECT_EQ("Statistics", totals.Name());
  ASSERT_EQ(3, totals.Keywords());
  EXPECT_EQ("PointsModified", totals[0].Name());
  EXPECT_EQ("7", std::string(totals[0][0]));
  EXPECT_EQ("ReferenceChanged", totals[1].Name());
  EXPECT_EQ("1", std::string(totals[1][0]));
  EXPECT_EQ("MeasuresModified", totals[2].Name());
  EXPECT_EQ(std::to_string(bMoved ? 12 : 11), std::string(totals[2][0]));

  // The network after the run.
  EXPECT_EQ(1, changed->IndexOfRefMeasure());
  EXPECT_FALSE(changed->IsIgnored());
  // A's position is a whole-pixel candidate of the search and can be compared exactly. B's comes
  // through two camera models, so it needs a tolerance.
  EXPECT_EQ(13.0, changed->GetMeasure(1)->GetSample());
  EXPECT_EQ(8.0, changed->GetMeasure(1)->GetLine());
  EXPECT_NEAR(13.0, changed->GetMeasure(0)->GetSample(), 1e-6);
  EXPECT_NEAR(8.0, changed->GetMeasure(0)->GetLine(), 1e-6);
  EXPECT_FALSE(changed->GetMeasure(0)->IsIgnored());
  EXPECT_TRUE(changed->GetMeasure(2)->IsIgnored());
  EXPECT_EQ(ControlMeasure::Candidate, changed->GetMeasure(1)->GetType());
  // Set by the interest path, then cleared again by the setters that moved the measure.
  EXPECT_EQ("Unknown", std::string(changed->GetMeasure(1)->GetChooserName()));  // none set

  EXPECT_FALSE(notIn->IsIgnored());
  EXPECT_EQ(0, notIn->IndexOfRefMeasure());
  EXPECT_TRUE(notIn->GetMeasure(2)->IsIgnored());
  // The stamps survive on the measure that was ignored before.
  EXPECT_EQ("Application anchorpick(interest)",
            std::string(notIn->GetMeasure(3)->GetChooserName()));
  EXPECT_NE("", std::string(notIn->GetMeasure(3)->GetDateTime()));
  EXPECT_EQ(8.7, notIn->GetMeasure(3)->GetSample());

  EXPECT_TRUE(tooFew->IsIgnored());
  EXPECT_TRUE(tooFew->GetMeasure(1)->IsIgnored());
  EXPECT_TRUE(single->IsIgnored());
  EXPECT_EQ(13.0, single->GetMeasure(0)->GetSample());
  EXPECT_TRUE(noSearch->IsIgnored());
  EXPECT_TRUE(noSearch->GetMeasure(0)->IsIgnored() && noSearch->GetMeasure(1)->IsIgnored());
  EXPECT_EQ(8.0, noSearch->GetMeasure(0)->GetSample());

  // Comment path: stamped with the capitalised chooser name, otherwise unchanged.
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ("Application anchorpick(Interest)",
              std::string(ignored->GetMeasure(i)->GetChooserName()));
    EXPECT_NE("", std::string(ignored->GetMeasure(i)->GetDateTime()));
    EXPECT_EQ(6.0, ignored->GetMeasure(i)->GetSample());
    // The point refused for its locks is checked in the same loop: unlike the commented point, its
    // measures get no stamp.
    EXPECT_EQ("Unknown", std::string(lockedOther->GetMeasure(i)->GetChooserName()));  // none set
  }

  // Locked path: nothing moves, the reference stays, only unlocked failures are ignored.
  EXPECT_FALSE(lockedPoint->IsIgnored());
  EXPECT_FALSE(lockedPoint->GetMeasure(0)->IsIgnored());
  EXPECT_EQ("Unknown", std::string(lockedPoint->GetMeasure(0)->GetChooserName()));  // none set
  EXPECT_EQ("Application anchorpick(interest)",
            std::string(lockedPoint->GetMeasure(1)->GetChooserName()));
  EXPECT_FALSE(lockedRef->IsIgnored());
  EXPECT_EQ(0, lockedRef->IndexOfRefMeasure());
  EXPECT_FALSE(lockedRef->GetMeasure(0)->IsIgnored());
  EXPECT_TRUE(lockedRef->GetMeasure(1)->IsIgnored());
  EXPECT_FALSE(lockedRef->GetMeasure(2)->IsIgnored());
  EXPECT_EQ(1.0, lockedRef->GetMeasure(0)->GetSample());
}

// Covers the gap between success and usefulness: a search may reach the minimum and still find
// only the worst interest, which must not keep a point alive.
TEST_F(ReferenceChoiceTest, ABestInterestAtTheWorstDropsThePointAndRunsAppendTotals) {
  ControlNet net;
  ControlPoint *flat = add(net, "Flat", {{C, 8, 8}, {D, 8, 8}});
  // With a minimum of 0, flat windows succeed with the worst interest (0).
  std::unique_ptr<InterestOperator> op = variance(0.0);
  op->Operate(net, list, "");
  EXPECT_TRUE(flat->IsIgnored());
  // The later of the two equal measures became the reference before both were dropped.
  EXPECT_EQ(1, flat->IndexOfRefMeasure());
  EXPECT_TRUE(flat->GetMeasure(0)->IsIgnored() && flat->GetMeasure(1)->IsIgnored());

  // A second run finds the point ignored and only comments on it.
  op->FindAnchorpick(net);
  Pvl *log = op->GetLogPvl();
  ASSERT_EQ(2, log->Objects());
  // These searches count as successful, so the camera values are 0. The same flat windows under a
  // minimum of 1, as in the point NoSearch, record the geometry at the start instead.
  expectLog("PointId = Flat\nIgnored = Good Measures less than 2\nReference = No Change\n"
            "[MeasureDetails]\n  SerialNum = " + C + "\n  OriginalLocation = 8,8\n"
            "  Ignored = True\n  BestInterest ~ 0\n  EmissionAngle ~ 0  IncidenceAngle ~ 0"
            "  Resolution ~ 0  DNValue ~ 0\n"
            "[MeasureDetails]\n  SerialNum = " + D + "\n  OriginalLocation = 8,8\n"
            "  Ignored = True\n  BestInterest ~ 0\n  EmissionAngle ~ 0  IncidenceAngle ~ 0"
            "  Resolution ~ 0  DNValue ~ 0\n", render(log->Object(0)), "first run");
  expectLog("PointId = Flat\nComment1 = Point was originally Ignored\n",
            render(log->Object(1)), "second run");

  ASSERT_EQ(3, log->Groups());
  EXPECT_EQ("Statistics", log->Group(1).Name());
  EXPECT_EQ("PointsModified=1 ReferenceChanged=0 MeasuresModified=2",
            std::string(log->Group(1)[0].Name()) + "=" + std::string(log->Group(1)[0][0]) +
            " " + log->Group(1)[1].Name() + "=" + std::string(log->Group(1)[1][0]) + " " +
            log->Group(1)[2].Name() + "=" + std::string(log->Group(1)[2][0]));
  PvlGroup const &both = log->Group(2);
  // The second run's group holds the first run's three totals followed by its own. The names
  // repeat, so the values are read by index; a lookup by name could not tell the two sets apart.
  ASSERT_EQ(6, both.Keywords());
  std::string values;
  for (int i = 0; i < 6; i++) values += both[i].Name() + "=" + std::string(both[i][0]) + " ";
  EXPECT_EQ("PointsModified=1 ReferenceChanged=0 MeasuresModified=2 "
            "PointsModified=0 ReferenceChanged=0 MeasuresModified=0 ", values);
}

TEST_F(ReferenceChoiceTest, APreviousReferenceIgnoredBeforeTheSearchHasNoLocationOfItsOwn) {
  ControlNet net;
  // C holds the reference but is ignored, so it is never searched. A's texture beats B's and takes
  // the reference over, which is what produces the change group.
  ControlPoint *point = add(net, "PrevIgnored", {{C, 12, 8, true}, {B, 12, 8}, {A, 12, 8}});
  point->SetRefMeasure(0);
  ASSERT_EQ(0, point->IndexOfRefMeasure());
  std::unique_ptr<InterestOperator> op = variance(1.0);
  op->Operate(net, list, "");
  PvlObject const &entry = op->GetLogPvl()->Object(0);
  ASSERT_TRUE(entry.HasGroup("ReferenceChangeDetails")) << render(entry);
  PvlGroup const &change = entry.FindGroup("ReferenceChangeDetails");
  EXPECT_EQ("", std::string(change["PrevSerialNumber"][0]));
  EXPECT_EQ("-2147483648,-2147483648", std::string(change["PrevLocation"][0]));
}

// Three points without any measure make the point count larger than the measure count. Finding the
// entry of E3 at index 2 shows that the run went through to the end.
TEST_F(ReferenceChoiceTest, MorePointsThanMeasuresStillReportProgress) {
  ControlNet net;
  add(net, "E1", {});
  add(net, "E2", {});
  add(net, "E3", {});
  std::unique_ptr<InterestOperator> op = variance(1.0);
  op->Operate(net, list, "");
  ASSERT_EQ(3, op->GetLogPvl()->Objects());
  expectLog("PointId = E3\nComment1 = No Measures in the Point\n",
            render(op->GetLogPvl()->Object(2)), "E3");
}

// Points are handled in network order, so an error in the second leaves the first finished and the
// third untouched. Serial 999 is in no list, which makes Stray fail.
TEST_F(ReferenceChoiceTest, AnErrorStopsTheRunBeforeTheTotals) {
  ControlNet net;
  add(net, "Good", {{A, 12, 8}, {B, 12, 8}});
  add(net, "Stray", {{A, 12, 8}, {OrvaTest::serialOf("999"), 12, 8}});
  add(net, "Later", {{A, 12, 8}, {B, 12, 8}});
  std::unique_ptr<InterestOperator> op = variance(1.0);
  std::string errors = OrvaTest::errorsOf([&] { op->Operate(net, list, ""); });
  EXPECT_NE(std::string::npos, errors.find("Requested serial number [" +
                                           OrvaTest::serialOf("999") + "]")) << errors;
  Pvl *log = op->GetLogPvl();
  // Stray leaves no partial entry, and the totals are missing because they are written only after
  // the last point.
  ASSERT_EQ(1, log->Objects());
  EXPECT_EQ("Good", std::string(log->Object(0)["PointId"][0]));
  EXPECT_FALSE(log->HasGroup("Statistics"));
  // A completed search would have moved this measure to sample 13, so 12 proves that Later was
  // never reached.
  EXPECT_EQ(12.0, net.GetPoint(2)->GetMeasure(0)->GetSample());
}

TEST_F(ReferenceChoiceTest, ACubeWithoutACameraStopsTheRun) {
  // A cube of the test instrument whose label lacks the camera's kernel values.
  std::string bad = OrvaTest::interestCube(dir, "604", 16, 16,
                                           OrvaTest::scenePixels("textured", 16, 16), 1005.0,
                                           false, [](Pvl &label) {
                                             // Removing this object leaves a cube that can still
                                             // be listed and opened, but for which no camera can
                                             // be created.
                                             label.DeleteObject("NaifKeywords");
                                           });
  files.push_back(bad);
  // The list from SetUp does not know the new cube. Without this second list the run would stop at
  // the serial number lookup and not at the camera.
  list = OrvaTest::makeList(dir, files, "withbad.lis");
  ControlNet net;
  add(net, "Bad", {{A, 5, 5}, {OrvaTest::serialOf("604"), 12, 8}});
  std::unique_ptr<InterestOperator> op = variance(1.0);
  std::string errors = OrvaTest::errorsOf([&] { op->Operate(net, list, ""); });
  // Position 0 requires the message to be the first one reported, not merely to be somewhere in
  // the text.
  EXPECT_EQ(0u, errors.find("**USER ERROR** Cannot Create Camera for Image:" +
                            Orva::Filename(bad).Expanded())) << errors;
  // The failing measure is the second one, so this also shows that a point is logged only once all
  // its measures have been dealt with.
  EXPECT_EQ(0, op->GetLogPvl()->Objects());
}
