/*
 * Checks the placing of map-projected cubes in a mosaic by arithmetic that can be done by hand.
 * Small cubes are written with a Mapping group in which a meter, a pixel and an equatorial degree
 * coincide, so a corner coordinate translates directly into a sample and line. The tests pass such
 * cubes to a process that creates or opens the mosaic, places inputs, and is then ended before the
 * file is read back or reopened. Others look at the size, bands and Mapping group of the cube just
 * created, or at the text of the error raised when a call is refused.
 */
#include "ProcessMapMosaic.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Cube.h"
#include "DidoDidributeOutput.h"
#include "FileList.h"
#include "Filename.h"
#include "History.h"
#include "iException.h"
#include "MosaicTestSupport.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"

using namespace Orva;
using OrvaTest::expectError;
using OrvaTest::readBand;

// Each test runs in a process of its own: the projection factory reads its
// plug-in table once per process.

namespace {
  //! A sphere on which one degree of longitude at the equator is one meter.
  const char *DegreeSphere = "57.29577951308232";

  // Both radii are 57.2958 m, so the circumference is 360 m and a 1.0 m pixel spans one degree at
  // the equator. The corner and the ground range are left out because callers add their own.
  PvlGroup mappingGroup(const std::string &projection, double centerLon) {
    PvlGroup m("Mapping");
    m.AddKeyword(PvlKeyword("ProjectionName", projection));
    m.AddKeyword(PvlKeyword("EquatorialRadius", DegreeSphere));
    m.AddKeyword(PvlKeyword("PolarRadius", DegreeSphere));
    m.AddKeyword(PvlKeyword("LatitudeType", "Planetocentric"));
    m.AddKeyword(PvlKeyword("LongitudeDirection", "PositiveEast"));
    m.AddKeyword(PvlKeyword("LongitudeDomain", "360"));
    m.AddKeyword(PvlKeyword("CenterLongitude", iString(centerLon)));
    m.AddKeyword(PvlKeyword("CenterLatitude", "0"));
    m.AddKeyword(PvlKeyword("PixelResolution", "1.0"));
    return m;
  }

  class ProcessMapMosaicTest : public OrvaTest::CubeFixture {
    protected:
      std::string mosaic = dir.file("mosaic.cub");

      //! A map cube of one meter pixels whose upper-left corner is (ulx, uly).
      std::string mapCube(const std::string &name, int ns, int nl, int nb, double ulx,
                          double uly, double value, const std::string &projection =
                          "Equirectangular", double centerLon = 0) {
        // Band b is filled with value + b - 1: a three-band cube made with value 1 holds 1, 2 and
        // 3.
        std::string path = OrvaTest::writeCube(dir.file(name), ns, nl, nb,
                                               [=](int, int, int b) { return value + b - 1; });
        PvlGroup m = mappingGroup(projection, centerLon);
        m.AddKeyword(PvlKeyword("UpperLeftCornerX", iString(ulx)));
        m.AddKeyword(PvlKeyword("UpperLeftCornerY", iString(uly)));
        // The ground range is the same for each cube made here, wherever its corner lies. Tests
        // that need another range must edit the label afterwards.
        m.AddKeyword(PvlKeyword("MinimumLatitude", "-10"));
        m.AddKeyword(PvlKeyword("MaximumLatitude", "10"));
        m.AddKeyword(PvlKeyword("MinimumLongitude", "0"));
        m.AddKeyword(PvlKeyword("MaximumLongitude", "10"));
        OrvaTest::addGroups(path, {m});
        return path;
      }

      //! The mosaic of x -180 to 360 and y -10 to 10: 540 samples by 20 lines.
      void wideMosaic(ProcessMapMosaic &p, const std::string &templ) {
        DidoDidributeOutput att("+Real");
        p.SetOutputCube(templ, -180, 360, -10, 10, -10, 10, -180, 360, 1, att, mosaic);
      }

      // A label without a History object counts as zero entries, and the read is then not
      // attempted.
      int historyEntries(const std::string &path) {
        Cube cube;
        cube.open(path);
        if (!cube.getLabel()->HasObject("History")) return 0;
        History history("OrvaCube");
        cube.read(history);
        return history.ReturnHist().Objects();
      }
  };
}

// Input a starts at x = 650, which is sample 650.5 + 180 + 0.5 = 831. Whole turns of 360 samples
// bring it to 471 and 111, and both copies fit. Input b starts at 900, which reduces to 540 and
// 180, and only the copy at 180 is placed.
TEST_F(ProcessMapMosaicTest, PlacesEquatorialCylindricalInputsAtEveryTurn) {
  // First pixel centres at x = 650.5 and x = 719.5 (longitudes beyond 360).
  std::string templ = mapCube("templ.cub", 2, 2, 1, 0, 0, 0);
  std::string a = mapCube("a.cub", 10, 4, 1, 650, 2, 5);
  std::string b = mapCube("b.cub", 10, 4, 1, 719, 5, 7);
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  ProcessMapMosaic p;
  // BandBin matching is on by default and raises an error for an input without a BandBin group.
  // The cubes from mapCube have none, so it must be off before anything is placed.
  p.SetMatchBandBin(false);
  wideMosaic(p, templ);
  EXPECT_TRUE(p.StartProcess(a));
  // The start sample belongs to the latest placement, here the easternmost copy, so it has to be
  // read before the next StartProcess replaces it.
  int lastA = p.PlacedStartSample();
  EXPECT_TRUE(p.StartProcess(b));
  int lastB = p.PlacedStartSample();
  p.EndProcess();

  Cube m;
  m.open(mosaic);
  ASSERT_EQ(m.getSampleCount(), 540);
  ASSERT_EQ(m.getLineCount(), 20);
  m.close();
  std::vector<double> band = readBand(mosaic, 1);
  std::ostringstream ours;
  for (int l = 1; l <= 20; l++) {
    for (int s = 1; s <= 540; s++) {
      // The band is stored line after line, so sample s of line l is at (l - 1) * 540 + s - 1.
      // Writing value@sample,line in this loop order gives the same sequence as the model's sort
      // by line and then sample.
      if (!IsNullPixel(band[(l - 1) * 540 + s - 1])) ours << band[(l - 1) * 540 + s - 1] << "@"
                                                          << s << "," << l << " ";
    }
  }
  EXPECT_EQ(lastA, 471);
  EXPECT_EQ(lastB, 180);

  // PROJ gives the same positions: the mosaic pixel of each input's first
  // pixel centre, moved west by whole turns, with copies at each turn that
  // starts before the mosaic's last sample.
  std::string model = OrvaTest::python(std::string(R"(
from pyproj import Proj
eqc = Proj('+proj=eqc +R=)") + DegreeSphere + R"( +lon_0=0 +lat_ts=0 +over')
R = )" + DegreeSphere + R"(
import math
deg = lambda metres: metres / (R * math.pi / 180)
ulx, uly = eqc(-180, 10)
def world(x, y):
    return math.floor((x - ulx) + 0.5 + 0.5), math.floor((uly - y) + 0.5 + 0.5)
wrap = 2 * abs(world(*eqc(180, 0))[0] - world(*eqc(0, 0))[0])
cells = {}
turn = eqc(360, 0)[0] - eqc(0, 0)[0]   # PROJ takes longitudes up to 540 degrees
for value, lon, lat in ((5, deg(650.5), deg(1.5)), (7, deg(719.5), deg(4.5))):
    x, y = eqc(lon - 360, lat)
    s, l = world(x + turn, y)
    end = s + 10
    while end - wrap > 1:
        s -= wrap; end -= wrap
    while True:
        for ds in range(10):
            for dl in range(4):
                if 1 <= s + ds <= 540 and 1 <= l + dl <= 20:
                    cells[(l + dl, s + ds)] = value
        s += wrap
        if s >= 540: break
print(wrap)
print(' '.join('%d@%d,%d' % (v, s, l) for (l, s), v in sorted(cells.items())) + ' ')
)");
  // The model prints its turn length first, hence the leading 360, and ends the cell list with a
  // space as the loop above does. The comparison is exact text, so a change of format on one side
  // must be made on the other.
  EXPECT_EQ("360\n" + ours.str() + "\n", model);
  // The copy of b that would start at the last mosaic sample is not placed.
  EXPECT_TRUE(IsNullPixel(band[(5 - 1) * 540 + 539]));
  // Two placements within one program run leave a single history entry.
  EXPECT_EQ(historyEntries(mosaic), 1);
}

TEST_F(ProcessMapMosaicTest, ClipsAtTheWestEdgeAndSkipsInputsOutside) {
  std::string templ = mapCube("templ.cub", 2, 2, 1, 0, 0, 0);
  // First pixel at mosaic sample -3: its fifth sample lands at sample 1.
  std::string west = mapCube("west.cub", 10, 1, 1, -184, 10, 1);
  // This input spans x from -200 to -190, wholly west of the mosaic's edge at -180. It is expected
  // to be skipped even though a copy one turn east would start at sample 341.
  std::string gone = mapCube("gone.cub", 10, 1, 1, -200, 10, 1);
  std::string below = mapCube("below.cub", 10, 1, 1, 0, -30, 1);
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  ProcessMapMosaic p;
  p.SetMatchBandBin(false);
  wideMosaic(p, templ);
  EXPECT_FALSE(p.StartProcess(gone));
  EXPECT_FALSE(p.StartProcess(below));
  p.EndProcess();
  // A run that placed nothing leaves no history entry, and the created mosaic is still entirely
  // Null.
  EXPECT_EQ(historyEntries(mosaic), 0);
  for (double v : readBand(mosaic, 1)) ASSERT_TRUE(IsNullPixel(v));

  ProcessMapMosaic q;
  q.SetMatchBandBin(false);
  // The one-argument form opens the existing file, which the first process has already released
  // through EndProcess.
  q.SetOutputCube(mosaic);
  EXPECT_TRUE(q.StartProcess(west));
  // The second copy, one turn east, starts at sample 357 and is the last placement.
  EXPECT_EQ(q.PlacedStartSample(), 357);
  q.EndProcess();
  std::vector<double> band = readBand(mosaic, 1);
  EXPECT_EQ(band[0], 1.0);
  EXPECT_EQ(band[5], 1.0);
  EXPECT_TRUE(IsNullPixel(band[6]));
  EXPECT_EQ(band[356], 1.0);
  EXPECT_EQ(band[365], 1.0);
  EXPECT_TRUE(IsNullPixel(band[366]));
  EXPECT_EQ(historyEntries(mosaic), 1);
}

TEST_F(ProcessMapMosaicTest, CreatesTheMosaicFromAMappingGroup) {
  std::string templ = mapCube("templ.cub", 2, 2, 3, 0, 0, 0);
  PvlGroup m = mappingGroup("Equirectangular", 0);
  m.AddKeyword(PvlKeyword("MinimumLatitude", "-10"));
  m.AddKeyword(PvlKeyword("MaximumLatitude", "10"));
  m.AddKeyword(PvlKeyword("MinimumLongitude", "10"));
  m.AddKeyword(PvlKeyword("MaximumLongitude", "50"));
  // A corner that contradicts the ground range: the created cube must replace 999 with 10, derived
  // from the minimum longitude.
  m.AddKeyword(PvlKeyword("UpperLeftCornerX", "999"));
  DidoDidributeOutput att("+Real");
  ProcessMapMosaic p;
  p.SetOriginTracking(true);
  p.SetOverlayPriority(ProcessMosaic::InputOnTop);
  Cube *made = p.SetOutputCube(templ, m, att, mosaic);
  EXPECT_EQ(made->getSampleCount(), 40);
  EXPECT_EQ(made->getLineCount(), 20);
  // Three template bands plus one for tracking, which stays Null until an input is placed.
  EXPECT_EQ(made->getBandCount(), 4);
  EXPECT_EQ(double(made->getGroup("Mapping")["UpperLeftCornerX"][0].ToDouble()), 10.0);
  for (double v : readBand(mosaic, 4)) ASSERT_TRUE(IsNullPixel(v));
  // Once an output is set, both the creating and the opening form must refuse a second one.
  expectError([&] { p.SetOutputCube(templ, m, att, mosaic); }, iException::ProgrammerError,
              "You can only specify one output cube and projection");
  expectError([&] { p.SetOutputCube(mosaic); }, iException::ProgrammerError,
              "You can only specify one output cube and projection");
  p.EndProcess();

  // The one-argument form fails on a missing file and still creates files afterwards.
  ProcessMapMosaic q;
  EXPECT_FALSE(OrvaTest::errorsOf([&] { q.SetOutputCube(dir.file("missing.cub")); }).empty());
  std::string again = dir.file("again.cub");
  q.SetOutputCube(templ, m, att, again);
  q.EndProcess();
  Cube check;
  check.open(again);
  // Tracking is off in this process, so the band count is the template's own.
  EXPECT_EQ(check.getBandCount(), 3);
}

TEST_F(ProcessMapMosaicTest, CoversEveryInputOfAList) {
  std::string one = mapCube("one.cub", 10, 4, 1, 20, 5, 1);
  std::string three = mapCube("three.cub", 5, 6, 3, 40, 2, 1);
  // Differs from the previous cube only in its center longitude, which is enough to make the
  // Mapping groups disagree.
  std::string other = mapCube("other.cub", 5, 6, 3, 40, 2, 1, "Equirectangular", 30);
  FileList list;
  list.push_back(one);
  list.push_back(three);
  DidoDidributeOutput att("+Real");
  {
    ProcessMapMosaic p;
    p.SetOverlayPriority(ProcessMosaic::AverageOverlap);
    Cube *made = p.SetOutputCube(list, att, mosaic);
    // x from 20 to 45, y from -4 to 5.
    EXPECT_EQ(made->getSampleCount(), 25);
    EXPECT_EQ(made->getLineCount(), 9);
    // The largest band count in the list is 3, and average priority doubles it to hold one count
    // band per image band.
    EXPECT_EQ(made->getBandCount(), 6);
  }
  list.push_back(other);
  ProcessMapMosaic p;
  expectError([&] { p.SetOutputCube(list, att, mosaic); }, iException::UserError,
              "Mapping groups do not match between cubes [" + one + "] and [" + other + "]");
  // The two list forms word the mismatch differently and name the cubes in opposite order.
  expectError([&] { p.SetOutputCube(list, -10, 10, 10, 50, att, mosaic); },
              iException::UserError,
              "Mapping groups do not match between cube [" + other + "] and [" + one + "]");
  FileList empty;
  expectError([&] { p.SetOutputCube(empty, att, mosaic); }, iException::ProgrammerError,
              "The list does not contain any data");
  // The refused calls above must not leave an output cube behind, so placing is still rejected.
  expectError([&] { p.StartProcess(one); }, iException::ProgrammerError,
              "An output cube must be set before calling StartProcess");

  list.pop_back();
  // The numbers are latitudes -10 to 10, then longitudes 10 to 50, giving 40 samples. The default
  // priority needs no count bands, so the three bands are not doubled.
  Cube *made = p.SetOutputCube(list, -10, 10, 10, 50, att, mosaic);
  EXPECT_EQ(made->getSampleCount(), 40);
  EXPECT_EQ(made->getBandCount(), 3);
  expectError([&] { p.StartProcess(other); }, iException::UserError,
              "Mapping groups do not match between cube [" + other + "] and mosaic");
  // The base class rejects a new input while one is still held, so anything left by the failed
  // call is dropped first.
  p.ClearInputCubes();
  // A placement error names the input.
  p.SetNewMosaic(false);
  // BandBin matching was left on here, and one.cub overlaps the mosaic but has no BandBin group.
  // The base class raises that error, and the text must also carry the input's name without its
  // path.
  std::string errors = OrvaTest::errorsOf([&] { p.StartProcess(one); });
  EXPECT_NE(errors.find("Unable to mosaic cube [one.cub]"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Match BandBin cannot be True"), std::string::npos) << errors;
}

// The range is the union of the Mapping keywords, not of the pixel extents: the second cube's
// pixels reach x = 45, yet the expected maximum longitude is 40.
TEST_F(ProcessMapMosaicTest, AListTakesItsGroundRangeFromTheMappingGroups) {
  std::string one = mapCube("one.cub", 10, 4, 1, 20, 5, 1);
  std::string two = mapCube("two.cub", 5, 6, 1, 40, 2, 1);
  //! Sets (or, with an empty value, removes) one keyword of a closed cube's Mapping group.
  auto edit = [](const std::string &path, const std::string &name, const std::string &value) {
    Cube cube;
    // Opened read-write because the change is made in the label in memory and must be in the file
    // when the list is processed.
    cube.open(path, "rw");
    PvlGroup &mapping = cube.getLabel()->FindGroup("Mapping", Pvl::Traverse);
    if (value.empty()) mapping.DeleteKeyword(name);
    else mapping.FindKeyword(name) = value;
    cube.close();
  };
  edit(two, "MinimumLatitude", "-20");
  edit(two, "MaximumLongitude", "40");
  FileList list;
  list.push_back(one);
  list.push_back(two);
  DidoDidributeOutput att("+Real");
  {
    ProcessMapMosaic p;
    Cube *made = p.SetOutputCube(list, att, mosaic);
    PvlGroup &mapping = made->getGroup("Mapping");
    EXPECT_EQ(mapping["MinimumLatitude"][0].ToDouble(), -20.0);
    EXPECT_EQ(mapping["MaximumLatitude"][0].ToDouble(), 10.0);
    EXPECT_EQ(mapping["MinimumLongitude"][0].ToDouble(), 0.0);
    EXPECT_EQ(mapping["MaximumLongitude"][0].ToDouble(), 40.0);
    p.EndProcess();
  }

  // A group without one of the four keywords gives no range: nothing is created.
  for (const char *missing : {"MinimumLatitude", "MaximumLatitude", "MinimumLongitude",
                              "MaximumLongitude"}) {
    SCOPED_TRACE(missing);
    // Written afresh on each pass, so that exactly one keyword is missing at a time.
    std::string three = mapCube("three.cub", 5, 6, 1, 40, 2, 1);
    edit(three, missing, "");
    FileList incomplete;
    incomplete.push_back(one);
    incomplete.push_back(three);
    std::string target = dir.file("incomplete.cub");
    ProcessMapMosaic p;
    std::string errors = OrvaTest::errorsOf([&] { p.SetOutputCube(incomplete, att, target); });
    // Position 0 means the keyword error comes first in the text, with no other message ahead of
    // it.
    EXPECT_EQ(0u, errors.find("**PVL ERROR** Keyword [" + std::string(missing) +
                              "] does not exist in [Group = Mapping]")) << errors;
    // The passes share this target, so a file created by one of them would also fail the later
    // ones.
    EXPECT_FALSE(Filename(target).Exists());
  }
}
