// Ground grids over a map-projected cube and the bit raster's layout.
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Angle.h"
#include "Camera.h"
#include "CameraFixture.h"
#include "Cube.h"
#include "GroundGrid.h"
#include "iException.h"
#include "iString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MapCubeTestSupport.h"
#include "OrvaTestSupport.h"
#include "Progress.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "UniversalGroundMap.h"

using namespace Orva;

namespace {
  const int Samples = 100, Lines = 90;

  //! A map cube of one degree per pixel, longitudes 0 to 100 and latitudes 50 to -40.
  class Grid : public ::testing::Test {
    protected:
      void SetUp() override { make({{"MinimumLatitude", "-33"}, {"MaximumLatitude", "47"},
                                    {"MinimumLongitude", "5"}, {"MaximumLongitude", "95"}}); }

      void make(std::vector<std::pair<std::string, std::string> > const &limits) {
        gmap.reset();
        cube.reset();
        PvlGroup mapping = OrvaTest::degreeMapping(0.0, 50.0);
        for (auto const &k : limits) {
          if (mapping.HasKeyword(k.first)) mapping.FindKeyword(k.first) = PvlKeyword(k.first, k.second);
          else mapping.AddKeyword(PvlKeyword(k.first, k.second));
        }
        std::string path = dir.file("map" + iString(++count) + ".cub");
        OrvaTest::writeMapCube(path, Samples, Lines, 1, mapping,
                               [](int, int, int) { return 1.0; });
        cube.reset(new Cube);
        cube->open(path);
        gmap.reset(new UniversalGroundMap(*cube));
      }

      //! Every set pixel of a raster.
      std::set<std::pair<int, int> > bits(GroundGrid &grid, bool latGrid) {
        std::set<std::pair<int, int> > on;
        for (int y = 0; y < Lines; y++) {
          for (int x = 0; x < Samples; x++) {
            if (grid.PixelOnGrid(x, y, latGrid)) on.insert({x, y});
          }
        }
        return on;
      }

      OrvaTest::TempDir dir;
      int count = 0;
      std::unique_ptr<Cube> cube;
      std::unique_ptr<UniversalGroundMap> gmap;
  };

  Latitude lat(double d) { return Latitude(d, Angle::Degrees); }
  Longitude lon(double d) { return Longitude(d, Angle::Degrees); }
  Angle deg(double d) { return Angle(d, Angle::Degrees); }
}

TEST_F(Grid, BitsAreOneContinuousStringWithoutRowPadding) {
  GroundGrid grid(gmap.get(), false, 10, 3);
  // 30 bits in 4 bytes: bit 29 is pixel (9, 2), the last one.
  grid.SetGridBit(9, 2, true);
  EXPECT_TRUE(grid.PixelOnGrid(9, 2));
  EXPECT_TRUE(grid.GetGridBit(9, 2, false)) << "one raster for both kinds of lines";
  EXPECT_FALSE(grid.PixelOnGrid(8, 2));
  // Bits 30 and 31 still lie in byte 3; bit 32 is past the raster.
  grid.SetGridBit(1, 3, true);
  EXPECT_TRUE(grid.GetGridBit(1, 3, true));
  EXPECT_FALSE(grid.PixelOnGrid(1, 3)) << "outside the raster's lines";
  grid.SetGridBit(2, 3, true);
  EXPECT_FALSE(grid.GetGridBit(2, 3, true));
  // Pixel (0, 1) is bit 10, the same bit as (10, 0).
  grid.SetGridBit(0, 1, true);
  EXPECT_TRUE(grid.GetGridBit(10, 0, true));
  EXPECT_TRUE(grid.PixelOnGrid(0, 1));
  EXPECT_FALSE(grid.PixelOnGrid(-1, 0));
  EXPECT_FALSE(grid.PixelOnGrid(10, 0));

  // Split rasters: PixelOnGrid(x, y) answers for the latitude lines.
  GroundGrid split(gmap.get(), true, 10, 3);
  split.SetGridBit(4, 1, false);
  EXPECT_FALSE(split.PixelOnGrid(4, 1));
  EXPECT_TRUE(split.PixelOnGrid(4, 1, false));
  split.SetGridBit(5, 1, true);
  EXPECT_TRUE(split.PixelOnGrid(5, 1));
  EXPECT_FALSE(split.PixelOnGrid(5, 1, false));

  // A raster of 2^32 pixels or more cannot be numbered.
  EXPECT_NE(OrvaTest::errorsOf([&]() { GroundGrid(gmap.get(), false, 65536, 65536); })
                .find("PROGRAMMER ERROR"),
            std::string::npos);
}

TEST_F(Grid, SegmentsSetOnePixelPerColumn) {
  struct Case {
    unsigned x1, y1, x2, y2;
    std::set<std::pair<int, int> > on;
  } const cases[] = {
    {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
    {2, 5, 2, 9, {{2, 5}}},
    {4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
    {1, 6, 3, 0, {{1, 6}, {2, 3}, {3, 0}}},
  };
  for (Case const &k : cases) {
    GroundGrid grid(gmap.get(), false, Samples, Lines);
    grid.DrawLineOnGrid(k.x1, k.y1, k.x2, k.y2, true);
    EXPECT_EQ(bits(grid, true), k.on) << k.x1 << "," << k.y1 << " " << k.x2 << "," << k.y2;
  }
}

TEST_F(Grid, GroundPointsToPixels) {
  GroundGrid grid(gmap.get(), false, Samples, Lines);
  struct Case {
    double lat, lon;
    bool ok;
    unsigned x, y;
  } const cases[] = {
    {49.5, 0.0, true, 0, 0},        // sample 0.5, line 0.5
    {49.5, -0.1, false, 7, 7},      // sample 0.4: untouched
    {10.2, 33.7, true, 33, 39},
    {-39.9, 99.9, true, 99, 89},
    {-40.5, 50.0, false, 50, 90},   // past the last line: written, false
  };
  for (Case const &k : cases) {
    unsigned x = 7, y = 7;
    EXPECT_EQ(grid.GetXY(lat(k.lat), lon(k.lon), x, y), k.ok) << k.lat << " " << k.lon;
    EXPECT_EQ(x, k.x);
    EXPECT_EQ(y, k.y);
  }
}

TEST_F(Grid, GridLinesAgreeWithTheProjectionFormulas) {
  GroundGrid grid(gmap.get(), true, Samples, Lines);
  Progress progress;
  // Grid lines through pixel centres: latitudes -29.5 to 40.5, longitudes 20.5 to 80.5.
  grid.CreateGrid(lat(0.5), lon(0.5), deg(10.0), deg(20.0), &progress);

  // numpy: each grid line walked in radian steps of ten pixels' worth, every
  // step through the cube's equirectangular formulas (x = longitude and
  // y = latitude in metres on this sphere, one metre per pixel).
  std::ostringstream py;
  py.precision(17);
  py << "import numpy as np\n"
     << "D = 0.017453292519943295\n"
     << "R = 57.29577951308232\n"
     << "step = (1.0 / R * 10.0) * D\n"
     << "def pixel(lat, lon):\n"
     << "    s, l = (lon / D - 0.0) / 1.0 + 0.5, (50.0 - lat / D) / 1.0 + 0.5\n"
     << "    return int(s - 0.5), int(l - 0.5)\n"
     << "def lines(base, lo, hi, inc):\n"
     << "    start = base - np.floor((base - lo) / inc) * inc\n"
     << "    end = start + np.trunc((hi - start) / inc) * inc\n"
     << "    v, out = start, []\n"
     << "    while v <= end + inc / 2:\n"
     << "        out.append(v)\n"
     << "        v += inc\n"
     << "    return out\n"
     << "def walk(lo, hi):\n"
     << "    v, out = lo, []\n"
     << "    while v <= hi:\n"
     << "        out.append(v)\n"
     << "        v += step\n"
     << "    return out\n"
     // Consecutive different pixels are joined one pixel per column; a
     // segment within one column keeps only its first pixel.
     << "def join(points, on):\n"
     << "    for (x1, y1), (x2, y2) in zip(points, points[1:]):\n"
     << "        if (x1, y1) == (x2, y2): continue\n"
     << "        on.add((x1, y1))\n"
     << "        if x1 == x2: continue\n"
     << "        m = (y2 - y1) / (x2 - x1)\n"
     << "        for x in range(x1 + np.sign(x2 - x1), x2 + np.sign(x2 - x1), np.sign(x2 - x1)):\n"
     << "            on.add((x, int(m * x + y1 - x1 * m + 0.5)))\n"
     << "lat_on, lon_on = set(), set()\n"
     << "for la in lines(0.5 * D, -33 * D, 47 * D, 10 * D):\n"
     << "    join([pixel(la, lo) for lo in walk(5 * D, 95 * D)], lat_on)\n"
     << "for lo in lines(0.5 * D, 5 * D, 95 * D, 20 * D):\n"
     << "    join([pixel(la, lo) for la in walk(-33 * D, 47 * D)], lon_on)\n"
     << "print(len(lat_on), ' '.join('%d %d' % p for p in sorted(lat_on)))\n"
     << "print(len(lon_on), ' '.join('%d %d' % p for p in sorted(lon_on)))\n";
  std::istringstream out(OrvaTest::python(py.str()));
  for (bool latGrid : {true, false}) {
    SCOPED_TRACE(latGrid ? "latitude lines" : "longitude lines");
    std::size_t n = 0;
    out >> n;
    std::set<std::pair<int, int> > expected;
    for (std::size_t i = 0; i < n; i++) {
      int x, y;
      out >> x >> y;
      expected.insert({x, y});
    }
    EXPECT_GT(n, 100u);
    EXPECT_EQ(bits(grid, latGrid), expected);
  }
  // Latitudes -29.5 and 40.5 are the first and last: rows 79 and 9.
  EXPECT_TRUE(grid.PixelOnGrid(50, 79));
  EXPECT_TRUE(grid.PixelOnGrid(50, 9));
  EXPECT_FALSE(grid.PixelOnGrid(50, 89));
  EXPECT_FALSE(grid.PixelOnGrid(50, 0));

  // A second grid starts from cleared rasters.
  grid.CreateGrid(lat(5.5), lon(0.5), deg(30.0), deg(45.0), 0);
  EXPECT_FALSE(grid.PixelOnGrid(50, 79));
  EXPECT_TRUE(grid.PixelOnGrid(50, 74));  // latitude -24.5
}

TEST_F(Grid, PlanetographicGridLatitudesAreConvertedOnce) {
  // An ellipsoid (polar radius 0.8 of the equatorial) mapped one planetographic
  // degree per pixel: a grid line of planetographic latitude g lies on row
  // floor(50 - g), and the limits -33 and 47 are planetographic too.
  make({{"PolarRadius", iString(0.8 * 57.29577951308232, 16)},
        {"LatitudeType", "Planetographic"},
        {"MinimumLatitude", "-33"}, {"MaximumLatitude", "47"},
        {"MinimumLongitude", "5"}, {"MaximumLongitude", "95"}});
  PvlGroup mapping = gmap->GetProjection()->Mapping();
  GroundGrid grid(gmap.get(), true, Samples, Lines);
  grid.CreateGrid(Latitude(0.5, mapping, Angle::Degrees), lon(0.5), deg(10.0), deg(20.0), 0);

  // Latitudes -29.5 to 40.5 (planetographic) across column 50: rows 79 to 9.
  std::set<int> rows, expected;
  for (int y = 0; y < Lines; y++) {
    if (grid.PixelOnGrid(50, y, true)) rows.insert(y);
  }
  for (int k = 0; k < 8; k++) expected.insert(79 - 10 * k);
  EXPECT_EQ(rows, expected);
  // Longitude 20.5 from latitude -33 to 47: rows 3 or 4 to 82 or 83 of column 20.
  for (int y = 4; y <= 82; y++) EXPECT_TRUE(grid.PixelOnGrid(20, y, false)) << y;
  EXPECT_FALSE(grid.PixelOnGrid(20, 2, false));
  EXPECT_FALSE(grid.PixelOnGrid(20, 84, false));

  // The boundary walk draws the limits' own latitudes, on the edge of rows 2
  // and 3 and of rows 82 and 83.
  GroundGrid boundary(gmap.get(), false, Samples, Lines);
  boundary.WalkBoundary();
  rows.clear();
  for (int y = 0; y < Lines; y++) {
    if (boundary.PixelOnGrid(50, y)) rows.insert(y);
  }
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NEAR(*rows.begin(), 2.5, 0.5);
  EXPECT_NEAR(*rows.rbegin(), 82.5, 0.5);
}

TEST_F(Grid, IncrementsLimitsAndResolutions) {
  GroundGrid grid(gmap.get(), false, Samples, Lines);
  struct Bad {
    double latInc, lonInc;
  } const bad[] = {{0.0, 10.0}, {10.0, -5.0}, {NAN, 10.0}};
  for (Bad const &k : bad) {
    Angle latInc = std::isnan(k.latInc) ? Angle() : deg(k.latInc);
    EXPECT_NE(OrvaTest::errorsOf([&]() {
                grid.CreateGrid(lat(0), lon(0), latInc, deg(k.lonInc), 0);
              }).find("PROGRAMMER ERROR"),
              std::string::npos);
  }

  // A resolution of 0 or below, or an invalid one, is the default step.
  std::set<std::pair<int, int> > reference;
  for (double res : std::vector<double>{0.0, -1.0, NAN, 0.17453292519943295}) {
    grid.CreateGrid(lat(0), lon(0), deg(10), deg(10), 0, std::isnan(res) ? Angle() : deg(res),
                    std::isnan(res) ? Angle() : deg(res));
    if (reference.empty()) reference = bits(grid, true);
    EXPECT_EQ(bits(grid, true), reference) << res;
  }

  // Limits missing: a projection without the whole ground range has none.
  make({{"MinimumLatitude", "-33"}, {"MaximumLongitude", "95"}});
  GroundGrid open(gmap.get(), false, Samples, Lines);
  OrvaTest::expectError([&]() { open.CreateGrid(lat(0), lon(0), deg(10), deg(10), 0); },
                        iException::ParseError,
                        "Could not determine values for [MinimumLatitude,MaximumLatitude,"
                        "MinimumLongitude,MaximumLongitude], please specify them explicitly");
  open.SetGroundLimits(lat(-33), Longitude(), Latitude(), lon(95));
  OrvaTest::expectError([&]() { open.CreateGrid(lat(0), lon(0), deg(10), deg(10), 0); },
                        iException::ParseError,
                        "Could not determine values for [MaximumLatitude,MinimumLongitude], "
                        "please specify them explicitly");
  // Given explicitly they draw; the boundary walk adds the limit lines.
  open.SetGroundLimits(Latitude(), lon(25.5), lat(12.0), Longitude());
  open.CreateGrid(lat(0), lon(0), deg(10), deg(10), 0);
  EXPECT_TRUE(open.PixelOnGrid(60, 50));   // latitude 0
  EXPECT_FALSE(open.PixelOnGrid(60, 37));  // latitude 12.5
  open.SetGroundLimits(Latitude(), Longitude(), lat(12.5), Longitude());
  open.WalkBoundary();
  EXPECT_TRUE(open.PixelOnGrid(60, 37));
  EXPECT_TRUE(open.PixelOnGrid(25, 60));   // longitude 25.5
  EXPECT_TRUE(open.PixelOnGrid(95, 60));   // longitude 95
}

TEST(GroundGridCamera, LinesOverACameraImageLieOnTheirLatitudes) {
  OrvaTest::TempDir dir;
  std::string path = dir.file("camera.cub");
  OrvaTest::CameraCube c;
  c.scene.samples = 40;
  c.scene.lines = 40;
  OrvaTest::writeCameraCube(path, c);
  Cube cube;
  cube.open(path);
  UniversalGroundMap gmap(cube);
  ASSERT_NE(gmap.GetCamera(), nullptr);
  Camera *camera = gmap.GetCamera();

  // The limits are the camera's basic mapping: about 0.08 degrees across.
  Pvl basic;
  camera->BasicMapping(basic);
  PvlGroup &mapping = basic.FindGroup("Mapping");
  double minLat = mapping["MinimumLatitude"][0].ToDouble();
  double maxLat = mapping["MaximumLatitude"][0].ToDouble();
  double inc = (maxLat - minLat) / 4.0;

  GroundGrid grid(&gmap, true, 40, 40);
  grid.CreateGrid(Latitude(minLat, Angle::Degrees), Longitude(0.0, Angle::Degrees),
                  Angle(inc, Angle::Degrees), Angle(360.0, Angle::Degrees), 0);
  // Each set pixel lies within about a pixel of a grid latitude (a pixel is
  // about 114 m, 0.002 degrees, on this target).
  int set = 0;
  for (int y = 0; y < 40; y++) {
    for (int x = 0; x < 40; x++) {
      if (!grid.PixelOnGrid(x, y)) continue;
      set++;
      ASSERT_TRUE(camera->SetImage(x + 1.0, y + 1.0));
      double k = std::round((camera->UniversalLatitude() - minLat) / inc);
      EXPECT_NEAR(camera->UniversalLatitude(), minLat + k * inc, 0.004) << x << " " << y;
    }
  }
  EXPECT_GT(set, 40);
}
