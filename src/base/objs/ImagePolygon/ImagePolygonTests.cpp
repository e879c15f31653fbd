/*
 * Checks footprints of cubes whose valid area is known in advance, so that each expected outline
 * can be worked out by hand. A Shape is written as a map cube, opened, passed through
 * ImagePolygon::Create(), and the resulting multipolygon is measured against ground points
 * computed from the same one-degree grid. Camera cubes built from a synthetic scene cover what a
 * map cube cannot: emission and incidence limits, the limb and a visible pole. Seam and pole
 * repairs are also run alone on hand-made rings, which ImagePolygonTester puts into the private
 * members. The last tests cover the stored blob: writing, reading back and refusing bad text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>
#include <geos/geom/Polygon.h>
#include <geos/io/WKTReader.h>
#include <geos/io/WKTWriter.h>

#include "Camera.h"
#include "CameraFixture.h"
#include "Cube.h"
#include "iException.h"
#include "ImagePolygon.h"
#include "MapCubeTestSupport.h"
#include "OrvaTestSupport.h"
#include "PolygonTools.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "SpecialPixel.h"

using namespace Orva;
using geos::geom::Coordinate;
using geos::geom::CoordinateArraySequence;

namespace Orva {
  //! Reaches the repair steps with hand-made rings.
  class ImagePolygonTester {
    public:
      // Replaces the ring the repair steps work on, standing in for the walk that Create() would
      // do. The object owns its point sequence, so the old one is deleted before the pointer is
      // overwritten; deleting a null pointer does nothing. Call this before fix360() or fixPole(),
      // which both work on that ring.
      static void setRing(ImagePolygon &poly, std::vector<Coordinate> const &ring) {
        delete poly.p_lonLatPoints;
        poly.p_lonLatPoints = new CoordinateArraySequence();
        for (Coordinate const &c : ring) poly.p_lonLatPoints->add(c);
      }
      static void fix360(ImagePolygon &poly) { poly.Fix360Poly(); }
      // Runs the pole step after tying the object to a cube with the same whole-image defaults
      // that Create() declares. The crossings are taken by value, so a test can pass a braced list
      // and the step may change its copy through the pointer without the caller noticing. Each
      // crossing is the ring point from which the jump over the meridian starts.
      static void fixPole(ImagePolygon &poly, Cube &cube, std::vector<Coordinate> crossings) {
        poly.initCube(cube, 1, 1, 0, 0, 1);
        poly.FixPolePoly(&crossings);
      }
      // Returns a copy, so the points stay usable after a later step replaces the ring in the
      // object.
      static std::vector<Coordinate> ring(ImagePolygon &poly) {
        std::vector<Coordinate> result;
        for (size_t i = 0; i < poly.p_lonLatPoints->size(); i++) {
          result.push_back(poly.p_lonLatPoints->getAt(i));
        }
        return result;
      }
      // Gives the object a footprint without any cube or walk. A plain POLYGON text is accepted as
      // well, because MakeMultiPolygon() wraps what the reader returns. The parsed geometry is a
      // temporary that lives to the end of the statement, which is long enough for the conversion.
      static void setPolygons(ImagePolygon &poly, std::string const &wkt) {
        geos::io::WKTReader reader(&globalFactory);
        delete poly.p_polygons;
        poly.p_polygons = PolygonTools::MakeMultiPolygon(reader.read(wkt).get());
      }
  };
}

namespace {
  // Map cubes here are one degree per pixel with the upper-left corner at
  // (10, 50): the truncation cell [s, s+1) x [l, l+1) of pixel (s, l) has its
  // middle at longitude 10 + s, latitude 50 - l.
  std::unique_ptr<geos::geom::Point> cellMiddle(double s, double l) {
    // Longitude grows with the sample while latitude falls with the line, hence the differing
    // signs. For the cell of pixel (3, 2) this gives longitude 13 and latitude 48.
    return std::unique_ptr<geos::geom::Point>(
        globalFactory.createPoint(Coordinate(10.0 + s, 50.0 - l)));
  }

  //! The ground point of the pixel position (sample, line).
  std::unique_ptr<geos::geom::Point> pixelPoint(double sample, double line) {
    // A pixel's whole-number position is its centre, half a pixel up and left of the middle of its
    // truncation cell. Position (3, 2) becomes cellMiddle(2.5, 1.5), which is longitude 12.5,
    // latitude 48.5.
    return cellMiddle(sample - 0.5, line - 0.5);
  }

  //! Distance of a point from the footprint: 0 inside or on its edge.
  double away(geos::geom::MultiPolygon *footprint, std::unique_ptr<geos::geom::Point> const &p) {
    return footprint->distance(p.get());
  }

  // A picture of the valid pixels. The rows are indexed without a range check, so there must be as
  // many rows as lines and each row must hold as many characters as samples.
  struct Shape {
    std::string name;
    int samples, lines;
    std::vector<std::string> rows;  // '#' valid, '.' Null; row 1 first
  };

  // GoogleTest builds a new fixture object for each test, so each test has its own directory and
  // names such as "pole.cub" can be used in several tests without clashing.
  class ImagePolygonTest : public ::testing::Test {
    protected:
      // Errors are cleared through a static call, not through an object, so they are dropped both
      // before and after a test to keep one test's messages out of the next one's text.
      void SetUp() override { iException::Clear(); }
      void TearDown() override { iException::Clear(); }

      // Writes the shape as a one-band map cube and returns its path. The upper-left corner is at
      // longitude x0, latitude 50; an x0 of -4 with 8 samples puts the 0/360 meridian in the
      // middle of the image.
      std::string mapCube(std::string const &name, Shape const &shape, double x0 = 10.0) {
        std::string path = dir.file(name);
        OrvaTest::writeMapCube(path, shape.samples, shape.lines, 1,
                               OrvaTest::degreeMapping(x0, 50.0),
                               [&shape](int s, int l, int) {
                                 // Samples and lines count from 1 and the strings from 0, so pixel
                                 // (3, 2) is read from rows[1][2]. Null is what marks a pixel as
                                 // outside the footprint; the value 1.0 merely has to be valid.
                                 return shape.rows[l - 1][s - 1] == '#' ? 1.0 : Null;
                               });
        return path;
      }

      OrvaTest::TempDir dir;
  };

  // The order matters: tests pick the rectangle as element 0, whose size they rely on, and the
  // L-shape as element 1. Add new shapes at the end; the loops over all shapes then take them in
  // by themselves.
  std::vector<Shape> shapes() {
    return {
      {"rectangle", 10, 8,
       {"..........", "..######..", "..######..", "..######..", "..######..",
        "..######..", "..........", ".........."}},
      {"L-shape with notch", 9, 7,
       {".........", ".#######.", ".#######.", ".###.....", ".###.....", ".###.....",
        "........."}},
      {"ragged edges touching the border", 8, 6,
       {"####....", "#####...", "######..", "#######.", "########", "..######"}},
    };
  }
}

TEST_F(ImagePolygonTest, IncrementsBelowOneFailBeforeTheCubeIsUsed) {
  Cube cube;  // never opened: the check comes first
  // Covers zero in either position and a negative value next to a good one, so that each of the
  // two increments is shown to be checked on its own.
  for (auto inc : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {-3, 4}}) {
    ImagePolygon poly;
    OrvaTest::expectError([&] { poly.Create(cube, inc.first, inc.second); },
                          iException::UserError,
                          "Sample and line increments must be 1 or greater");
  }
}

// Compares the outline with the picture pixel by pixel, using a different reference point for each
// kind: the centre for a valid pixel, the middle of the truncation cell for a Null one. The two
// differ by half a pixel because a position such as 3.9 still falls in pixel 3.
TEST_F(ImagePolygonTest, MapCubeFootprintFollowsTheNullEdges) {
  for (Shape const &shape : shapes()) {
    SCOPED_TRACE(shape.name);
    Cube cube;
    cube.open(mapCube("shape.cub", shape));
    ImagePolygon poly;
    poly.Create(cube, 1, 1, 1, 1, 0, 0, 1, false);
    ASSERT_NE(nullptr, poly.Polygons());
    EXPECT_TRUE(poly.Polygons()->isValid());
    for (int l = 1; l <= shape.lines; l++) {
      for (int s = 1; s <= shape.samples; s++) {
        // Every valid pixel position is covered; the middle of a Null
        // pixel's cell lies outside (diagonal steps may come within
        // sqrt(2)/4 of it at a notch).
        if (shape.rows[l - 1][s - 1] == '#') {
          EXPECT_LE(away(poly.Polygons(), pixelPoint(s, l)), 1e-9) << "pixel " << s << ", " << l;
        }
        else {
          // The bound sits just under the diagonal case, sqrt(2)/4 = 0.3536.
          EXPECT_GE(away(poly.Polygons(), cellMiddle(s, l)), 0.35) << "pixel " << s << ", " << l;
        }
      }
    }
    // Ends the use of "shape.cub" before the next round writes another cube under the same name.
    cube.close();
  }
}

TEST_F(ImagePolygonTest, WithoutRefinementTheEdgeStaysOnPixelCentres) {
  Cube cube;
  cube.open(mapCube("rect.cub", shapes()[0]));
  ImagePolygon poly;
  // Zero divisions switch the sub-pixel refinement off, so the ring keeps the whole pixel
  // positions found by the walk. It has to be set before Create(), which does the refining.
  poly.SetSubpixelAccuracy(0);
  poly.Create(cube, 1, 1, 1, 1, 0, 0, 1, false);
  auto coords = poly.Polygons()->getCoordinates();
  ASSERT_GT(coords->size(), 4u);
  for (size_t i = 0; i < coords->size(); i++) {
    // std::remainder(v, 1.0) is the signed distance from v to the nearest whole number. A
    // longitude of 14.5 gives 5.0 and so 0, while a refined 14.75 would give 5.25 and so 0.25,
    // which fails.
    Coordinate c = coords->getAt(i);
    // Pixel centre (s, l) lies at longitude 9.5 + s, latitude 50.5 - l.
    EXPECT_NEAR(0.0, std::remainder(c.x - 9.5, 1.0), 1e-9);
    EXPECT_NEAR(0.0, std::remainder(50.5 - c.y, 1.0), 1e-9);
  }
  // The centres of the outer valid pixels span 5 x 4 degrees.
  auto env = poly.Polygons()->getEnvelopeInternal();
  EXPECT_NEAR(5.0, env->getWidth(), 1e-9);
  EXPECT_NEAR(4.0, env->getHeight(), 1e-9);
}

// Larger increments make the walk step over pixels, so its outline may cut the edge. The test
// therefore asks for interior points to be inside and for a roughly right area instead of an exact
// outline.
TEST_F(ImagePolygonTest, CoarseIncrementsStillEncloseTheInterior) {
  Shape big{"big", 40, 30, {}};
  for (int l = 1; l <= 30; l++) {
    std::string row(40, '.');
    for (int s = 4; s <= 36; s++) {
      if (l >= 3 && l <= 27) row[s - 1] = '#';
    }
    big.rows.push_back(row);
  }
  Cube cube;
  cube.open(mapCube("big.cub", big));
  for (int inc : {1, 3, 5}) {
    SCOPED_TRACE(inc);
    ImagePolygon poly;
    poly.Create(cube, inc, inc, 1, 1, 0, 0, 1, true);
    ASSERT_NE(nullptr, poly.Polygons());
    EXPECT_TRUE(poly.Polygons()->contains(cellMiddle(20, 15).get()));
    EXPECT_TRUE(poly.Polygons()->contains(cellMiddle(8, 7).get()));
    // This point is at longitude 12, left of the first valid column, whose centres are at 13.5.
    // The refinement must not push the edge out to it.
    EXPECT_GE(away(poly.Polygons(), cellMiddle(2, 15)), 0.4);
    // The valid cells cover 33 x 25 degrees; the outline lies within a pixel ring.
    EXPECT_NEAR(33.0 * 25.0, poly.Polygons()->getArea(), 2.0 * (33 + 25));
  }
}

// The whole image is valid, so any edge inside it can come only from the start and count
// arguments.
TEST_F(ImagePolygonTest, TheAreaArgumentsLimitTheWalk) {
  Shape all{"all", 12, 10, std::vector<std::string>(10, std::string(12, '#'))};
  Cube cube;
  cube.open(mapCube("all.cub", all));
  ImagePolygon part;
  // 4 samples from sample 2 walk samples 2 to 6 (five of them).
  part.Create(cube, 1, 1, 2, 3, 4, 3, 1, false);
  // The refined edge lies half a pixel outside the walked centres.
  auto env = part.Polygons()->getEnvelopeInternal();
  EXPECT_NEAR(9.5 + 1.5, env->getMinX(), 1e-6);
  EXPECT_NEAR(9.5 + 6.5, env->getMaxX(), 1e-6);
  EXPECT_NEAR(50.5 - 6.5, env->getMinY(), 1e-6);
  EXPECT_NEAR(50.5 - 2.5, env->getMaxY(), 1e-6);
  EXPECT_LE(away(part.Polygons(), pixelPoint(6, 6)), 1e-9);
  // Pixel (7, 4) lies at longitude 16.5 and pixel (3, 7) at latitude 43.5, each half a degree past
  // the edge, so 0.4 leaves some slack.
  EXPECT_GE(away(part.Polygons(), pixelPoint(7, 4)), 0.4);
  EXPECT_GE(away(part.Polygons(), pixelPoint(3, 7)), 0.4);

  // A count of zero for samples and lines takes the area to the end of the image, which the last
  // pixel (12, 10) shows. The valid extent is asked for after Create(); with no Null pixel it
  // equals the size of the cube.
  ImagePolygon whole;
  whole.Create(cube, 1, 1, 1, 1, 0, 0, 1, false);
  EXPECT_LE(away(whole.Polygons(), pixelPoint(12, 10)), 1e-9);
  EXPECT_NEAR(12.0, whole.validSampleDim(), 1e-9);
  EXPECT_NEAR(10.0, whole.validLineDim(), 1e-9);
}

// No starting point exists here, so the walk fails in both modes and the ending of the message
// depends on the precision flag alone. The increments start at 3, which leaves room to reduce them
// when the flag is set.
TEST_F(ImagePolygonTest, ACubeWithoutValidPixelsReportsWhyItFailed) {
  Shape empty{"empty", 6, 5, std::vector<std::string>(5, std::string(6, '.'))};
  std::string path = mapCube("empty.cub", empty);
  struct Case { bool increasePrecision; std::string tail; };
  for (Case const &c : {Case{false, "The increment/step size might be too large"},
                        Case{true, "Cannot increase precision any further"}}) {
    Cube cube;
    cube.open(path);
    ImagePolygon poly;
    OrvaTest::expectError([&] { poly.Create(cube, 3, 3, 1, 1, 0, 0, 1, c.increasePrecision); },
                          iException::UserError,
                          "Cannot find polygon for image [" + std::string(cube.getFilename()) +
                          "]: " + c.tail);
    // A failed Create() must leave the footprint null, so that callers can tell by the pointer
    // that there is none.
    EXPECT_EQ(nullptr, poly.Polygons());
  }
}

TEST_F(ImagePolygonTest, CoarseWalksThatCannotCloseFailAndSmallRingsClose) {
  // With increments of 2 the walk of "between dead ends" backs up from one
  // dead end straight into the other; it fails instead of going round for
  // ever. With increments of 3 the walk of "three-point ring" closes on its
  // first point after three points, which is a ring and not a spike.
  struct Case { Shape shape; int increment; bool closes; };
  for (Case const &c : {
         Case{{"between dead ends", 7, 4, {"..#..#.", "###.##.", "..##...", "#...##."}}, 2,
              false},
         Case{{"three-point ring", 5, 4, {".###.", "#####", "..#.#", "##..."}}, 3, true}}) {
    SCOPED_TRACE(c.shape.name);
    // The same file name is used for both cases. The cube is declared inside the loop, so the one
    // from the previous round is gone before the file is written again, also after the early
    // continue.
    std::string path = mapCube("walk.cub", c.shape);
    Cube cube;
    cube.open(path);
    ImagePolygon poly;
    if (!c.closes) {
      OrvaTest::expectError(
          [&] { poly.Create(cube, c.increment, c.increment, 1, 1, 0, 0, 1, false); },
          iException::UserError,
          "Cannot find polygon for image [" + std::string(cube.getFilename()) +
          "]: The increment/step size might be too large");
      EXPECT_EQ(nullptr, poly.Polygons());
      continue;
    }
    poly.Create(cube, c.increment, c.increment, 1, 1, 0, 0, 1, false);
    ASSERT_NE(nullptr, poly.Polygons());
    // A ring that ran out and back along the same points would have no area, so this tells a true
    // three-point ring from a spike.
    EXPECT_GT(poly.Polygons()->getArea(), 0.0);
    EXPECT_TRUE(poly.Polygons()->isValid());
  }
}

TEST_F(ImagePolygonTest, ValidExtentBeforeCreateIsAProgrammerError) {
  ImagePolygon poly;
  EXPECT_NE(std::string::npos, OrvaTest::errorsOf([&] { poly.validSampleDim(); })
                                   .find("**PROGRAMMER ERROR**"));
  EXPECT_NE(std::string::npos, OrvaTest::errorsOf([&] { poly.validLineDim(); })
                                   .find("**PROGRAMMER ERROR**"));
}

// The default limits must give a usable footprint first; otherwise the failure under the negative
// limit could have another cause.
TEST_F(ImagePolygonTest, ACameraFootprintShrinksWithTheEmissionLimit) {
  OrvaTest::CameraCube camera;
  camera.scene.samples = 30;
  camera.scene.lines = 24;
  OrvaTest::writeCameraCube(dir.file("cam.cub"), camera);
  Cube cube;
  cube.open(dir.file("cam.cub"));
  ImagePolygon full;
  full.Create(cube, 2, 2, 1, 1, 0, 0, 1, true);
  ASSERT_NE(nullptr, full.Polygons());
  EXPECT_TRUE(full.Polygons()->isValid());
  EXPECT_GT(full.Polygons()->getArea(), 0.0);
  // Looks at each part by itself: a part reaching past 360 would mean that the seam split left it
  // unwrapped.
  for (size_t i = 0; i < full.Polygons()->getNumGeometries(); i++) {
    auto env = full.Polygons()->getGeometryN(i)->getEnvelopeInternal();
    EXPECT_GE(env->getMinX(), 0.0);
    EXPECT_LE(env->getMaxX(), 360.0);
    EXPECT_GE(env->getMinY(), -90.0);
    EXPECT_LE(env->getMaxY(), 90.0);
  }

  // No position passes an emission limit below zero.
  ImagePolygon none;
  none.SetEmissionLimit(-1.0);
  EXPECT_NE(std::string::npos,
            OrvaTest::errorsOf([&] { none.Create(cube, 2, 2, 1, 1, 0, 0, 1, false); })
                .find("Cannot find polygon for image ["));
}

namespace {
  //! Ground points of a grid of image positions: (longitude, latitude), or none off the target.
  std::vector<Coordinate> groundOfGrid(Camera &camera, int samples, int lines, int step) {
    std::vector<Coordinate> ground;
    for (int l = 1; l <= lines; l += step) {
      for (int s = 1; s <= samples; s += step) {
        if (camera.SetImage(s, l)) {
          ground.push_back(Coordinate(camera.UniversalLongitude(), camera.UniversalLatitude()));
        }
      }
    }
    return ground;
  }

  // Takes longitude first, the x, y order of GEOS, whereas Camera::SetUniversalGround() takes
  // latitude first. Mixing them up compiles without a warning.
  std::unique_ptr<geos::geom::Point> lonLat(double lon, double lat) {
    return std::unique_ptr<geos::geom::Point>(globalFactory.createPoint(Coordinate(lon, lat)));
  }
}

TEST_F(ImagePolygonTest, ACameraViewOfAPoleGoesAroundIt) {
  // An orbit that passes over the target's north pole a quarter period after
  // ephemeris time 0, seen at that moment.
  OrvaTest::CameraCube camera;
  camera.scene.samples = 20;
  camera.scene.lines = 20;
  camera.scene.inclination = M_PI / 2.0 + camera.scene.poleTilt;
  // The time window is centred on the exposure time set just below, a quarter of the orbit, so the
  // exposure falls inside it.
  camera.scene.startTime = camera.scene.orbitPeriod / 4.0 - 5.0;
  camera.scene.endTime = camera.scene.orbitPeriod / 4.0 + 5.0;
  camera.et = camera.scene.orbitPeriod / 4.0;
  camera.focalLength = 5.0;
  OrvaTest::writeCameraCube(dir.file("pole.cub"), camera);
  Cube cube;
  cube.open(dir.file("pole.cub"));
  Camera *cam = cube.getCamera();
  // Position 10.5 is the middle of 20 pixels, (1 + 20) / 2. Checking the scene here keeps a wrong
  // set-up from being mistaken for a wrong footprint.
  ASSERT_TRUE(cam->SetImage(10.5, 10.5));
  ASSERT_GT(cam->UniversalLatitude(), 89.9) << "the scene must look at the pole";

  ImagePolygon poly;
  poly.Create(cube, 2, 2, 1, 1, 0, 0, 1, true);
  ASSERT_NE(nullptr, poly.Polygons());
  EXPECT_TRUE(poly.Polygons()->isValid());
  auto env = poly.Polygons()->getEnvelopeInternal();
  // These are exact comparisons. The detour around the pole puts points at longitudes 0 and 360
  // and at latitude 90 itself, not close to them.
  EXPECT_EQ(0.0, env->getMinX());
  EXPECT_EQ(360.0, env->getMaxX());
  EXPECT_EQ(90.0, env->getMaxY());
  EXPECT_GT(env->getMinY(), 89.0);
  // Every longitude near the pole is covered, and so is every pixel's ground point.
  for (double lon = 5.0; lon < 360.0; lon += 30.0) {
    EXPECT_EQ(0.0, poly.Polygons()->distance(lonLat(lon, 89.999).get())) << lon;
  }
  for (Coordinate const &c : groundOfGrid(*cam, 20, 20, 3)) {
    // The outline is walked in steps of 2 pixels and its straight segments may cut slightly inside
    // the true edge, so a ground point may lie up to 0.05 degrees outside.
    EXPECT_LT(poly.Polygons()->distance(lonLat(c.x, c.y).get()), 0.05)
        << c.x << " " << c.y;
  }
}

TEST_F(ImagePolygonTest, ACameraViewPastTheLimbKeepsTheVisibleDisk) {
  // From 20000 km the limb is 9.8 degrees off nadir; the image's sides are 8
  // degrees off, so its corners look past the target.
  OrvaTest::CameraCube camera;
  camera.scene.samples = 30;
  camera.scene.lines = 30;
  camera.scene.orbitRadius = 20000.0;
  camera.scene.startTime = camera.scene.orbitPeriod / 2.0 - 5.0;
  camera.scene.endTime = camera.scene.orbitPeriod / 2.0 + 5.0;
  camera.et = camera.scene.orbitPeriod / 2.0;  // over the lit side
  // Chosen so that a half width of 0.15 is seen under 8 degrees. Towards the corners the half
  // diagonal is sqrt(2) times longer, and atan(1.414 x tan 8°) is about 11.2 degrees, past the
  // limb at 9.8.
  camera.focalLength = 0.15 / std::tan(8.0 * M_PI / 180.0);
  OrvaTest::writeCameraCube(dir.file("limb.cub"), camera);
  Cube cube;
  cube.open(dir.file("limb.cub"));
  Camera *cam = cube.getCamera();
  ASSERT_FALSE(cam->SetImage(1, 1)) << "the corners must miss the target";
  ASSERT_TRUE(cam->SetImage(15.5, 15.5));
  // Read straight after SetImage(15.5, 15.5), since the getters report the position set last and
  // later calls move the camera.
  double subLon = cam->UniversalLongitude(), subLat = cam->UniversalLatitude();

  struct Case { std::string name; bool ellipsoidLimb; double incidenceLimit; };
  // Holds the area from the first case, so the order of the cases matters: the ellipsoid case must
  // come within 5 percent of it and the incidence case must stay below it. With the incidence case
  // first it would still be 0 and the comparison would fail.
  double fullArea = 0.0;
  for (Case const &c : {Case{"pixel limb test", false, 180.0},
                        Case{"ellipsoid limb test", true, 180.0},
                        Case{"incidence limit", false, 60.0}}) {
    SCOPED_TRACE(c.name);
    ImagePolygon poly;
    poly.SetEllipsoidLimb(c.ellipsoidLimb);
    poly.SetIncidenceLimit(c.incidenceLimit);
    poly.Create(cube, 1, 1, 1, 1, 0, 0, 1, true);
    ASSERT_NE(nullptr, poly.Polygons());
    EXPECT_TRUE(poly.Polygons()->isValid());
    auto env = poly.Polygons()->getEnvelopeInternal();
    EXPECT_LT(env->getMaxY(), 90.0);
    EXPECT_GT(env->getMinY(), -90.0);
    // The far side of the target is never in the footprint.
    double farLon = std::fmod(subLon + 180.0, 360.0);
    // The opposite point has the negated latitude and a longitude half a turn on, brought back
    // under 360: from longitude 200 and latitude 5 it is longitude 20 and latitude -5.
    EXPECT_GT(poly.Polygons()->distance(lonLat(farLon, -subLat).get()), 10.0);
    // An incidence angle cannot exceed 180 degrees, so a limit of 180 cuts nothing off and marks
    // the cases that should show the full disk.
    if (c.incidenceLimit >= 180.0) {
      EXPECT_EQ(0.0, poly.Polygons()->distance(lonLat(subLon, subLat).get()));
      // Every ground point the camera sees is inside (within the walk's refinement).
      for (Coordinate const &g : groundOfGrid(*cam, 30, 30, 2)) {
        EXPECT_LT(poly.Polygons()->distance(lonLat(g.x, g.y).get()), 0.5)
            << g.x << " " << g.y;
      }
      if (fullArea == 0.0) fullArea = poly.Polygons()->getArea();
      else EXPECT_NEAR(fullArea, poly.Polygons()->getArea(), 0.05 * fullArea);
    }
    else {
      // Only ground lit at 60 degrees or less remains.
      EXPECT_LT(poly.Polygons()->getArea(), fullArea);
      for (Coordinate const &g : groundOfGrid(*cam, 30, 30, 2)) {
        // The grid holds ground points only, so the camera is moved to each one to get its
        // incidence angle. The grid is complete before the loop starts, so moving the camera does
        // not disturb it.
        cam->SetUniversalGround(g.y, g.x);
        // Two degrees above the limit of 60, because the edge is found only to the accuracy of the
        // walk. Points between 60 and 62 may fall on either side and are not checked.
        if (cam->IncidenceAngle() > 62.0) {
          EXPECT_GT(poly.Polygons()->distance(lonLat(g.x, g.y).get()), 0.0)
              << g.x << " " << g.y;
        }
      }
    }
  }
}

// Hands the footprint as WKT text and the picture as rows to a Python script, so that the
// comparison does not use the geometry code under test. Each shape is tried with and without
// refinement, and one more cube lies across the seam.
TEST_F(ImagePolygonTest, MapFootprintsAgreeWithAnIndependentOutlineOfTheValidCells) {
  std::vector<std::pair<Shape, double>> cases;
  for (Shape const &shape : shapes()) cases.push_back({shape, 10.0});
  cases.push_back({Shape{"across the seam", 8, 4, std::vector<std::string>(4, std::string(8, '#'))},
                   -4.0});
  for (auto const &c : cases) {
    Shape const &shape = c.first;
    SCOPED_TRACE(shape.name);
    for (bool refine : {false, true}) {
      SCOPED_TRACE(refine ? "refined" : "on pixel positions");
      Cube cube;
      cube.open(mapCube("outline.cub", shape, c.second));
      ImagePolygon poly;
      if (!refine) poly.SetSubpixelAccuracy(0);
      poly.Create(cube, 1, 1, 1, 1, 0, 0, 1, false);
      ASSERT_NE(nullptr, poly.Polygons());
      OrvaTest::writeFile(dir.file("outline.wkt"), poly.Polygons()->toString());
      std::string rows;
      for (std::string const &r : shape.rows) rows += r + "\n";
      OrvaTest::writeFile(dir.file("outline.rows"), rows);
      // The script is run as if started from the command line: sys.argv is replaced by the two
      // file paths and the longitude and latitude of the upper-left corner, and the run name
      // "__main__" lets a main block in it execute.
      std::istringstream out(OrvaTest::python(
          "import sys, runpy\nsys.argv = ['check', '" + dir.file("outline.wkt") + "', '" +
          dir.file("outline.rows") + "', '" + std::to_string(c.second) +
          "', '50']\nrunpy.run_path('" ORVA_SOURCE_DIR
          "/src/base/objs/ImagePolygon/testdata/check_outline.py', run_name='__main__')\n"));
      // Starting at -1 makes empty or unreadable output fail, since -1 is neither within 1e-9 of 0
      // nor at least 0.
      double outside = -1, missed = -1, ring = -1;
      out >> outside >> missed >> ring;
      EXPECT_NEAR(0.0, outside, 1e-9);
      EXPECT_NEAR(0.0, missed, 1e-9);
      EXPECT_GE(ring, 0.0);
      EXPECT_LT(ring, 1.0);
    }
  }
}

// Two neighbouring points more than 180 degrees of longitude apart are taken as a short step over
// the 0/360 meridian. From 1 to 359 the numbers differ by 358, but the ring really moves 2 degrees
// west.
TEST_F(ImagePolygonTest, SeamSplitKeepsEveryPieceInsideZeroTo360) {
  struct Case {
    std::string name;
    std::vector<Coordinate> ring;
    size_t pieces;
    bool touches0, touches360;
  };
  // The last ring already runs along both meridians and over the pole, as the pole step leaves it.
  // Its step from 0 to 360 at latitude 90 must not be cut, so one piece is expected although it
  // touches both ends; its other wide steps are exactly 180.
  std::vector<Case> cases = {
    {"no jump", {{10, 10}, {20, 10}, {20, 0}, {10, 0}, {10, 10}}, 1, false, false},
    {"westward jump from 1 to 359",
     {{1, 10}, {359, 10}, {359, 0}, {1, 0}, {1, 10}}, 2, true, true},
    {"eastward jump from 359 to 1",
     {{359, 10}, {359, 0}, {1, 0}, {1, 10}, {359, 10}}, 2, true, true},
    {"exactly 180 is no crossing",
     {{10, 10}, {190, 10}, {190, 0}, {10, 0}, {10, 10}}, 1, false, false},
    {"jumps starting at the pole",
     {{0, 80}, {0, 90}, {360, 90}, {360, 80}, {180, 70}, {0, 80}}, 1, true, true},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    ImagePolygon poly;
    ImagePolygonTester::setRing(poly, c.ring);
    ImagePolygonTester::fix360(poly);
    ASSERT_NE(nullptr, poly.Polygons());
    EXPECT_EQ(c.pieces, poly.Polygons()->getNumGeometries());
    auto env = poly.Polygons()->getEnvelopeInternal();
    EXPECT_GE(env->getMinX(), 0.0);
    EXPECT_LE(env->getMaxX(), 360.0);
    // Compares two truth values, so the test also fails when a piece touches the meridian without
    // being expected to. The equality with 0 and 360 is exact because the cut is made at those
    // longitudes.
    EXPECT_EQ(c.touches0, env->getMinX() == 0.0);
    EXPECT_EQ(c.touches360, env->getMaxX() == 360.0);
  }

  // The pieces shifted back are the unwrapped ring: 2 x 10 degrees.
  ImagePolygon poly;
  ImagePolygonTester::setRing(poly, cases[1].ring);
  ImagePolygonTester::fix360(poly);
  EXPECT_NEAR(20.0, poly.Polygons()->getArea(), 1e-9);
  for (size_t i = 0; i < poly.Polygons()->getNumGeometries(); i++) {
    // The cut at the meridian halves the ring into 359 to 360 and 0 to 1, each 1 x 10 degrees.
    EXPECT_NEAR(10.0, poly.Polygons()->getGeometryN(i)->getArea(), 1e-9);
  }
}

// Runs the split on a ring that comes from the walk. The pixel centres lie at -3.5 to 3.5, which
// in the 0 to 360 range is 356.5 to 359.5 and 0.5 to 3.5.
TEST_F(ImagePolygonTest, AMapCubeAcrossTheSeamIsSplit) {
  Shape all{"all", 8, 4, std::vector<std::string>(4, std::string(8, '#'))};
  Cube cube;
  cube.open(mapCube("seam.cub", all, -4.0));
  ImagePolygon poly;
  poly.Create(cube, 1, 1, 1, 1, 0, 0, 1, false);
  ASSERT_NE(nullptr, poly.Polygons());
  EXPECT_EQ(2u, poly.Polygons()->getNumGeometries());
  auto env = poly.Polygons()->getEnvelopeInternal();
  EXPECT_EQ(0.0, env->getMinX());
  EXPECT_EQ(360.0, env->getMaxX());
  // Valid positions span samples 1 to 9 (truncation) minus the half pixel: about 8 x 4.
  EXPECT_NEAR(32.0, poly.Polygons()->getArea(), 2.0 * (8 + 4));
}

// A ring that crosses the meridian an odd number of times does not return to the side it came from
// without going round a pole. Here the step from 350 to 10 is the single crossing; the others are
// 80 or 90 degrees wide.
TEST_F(ImagePolygonTest, AnOddCrossingIsTakenAroundTheNearerPole) {
  // The map cube's area holds neither pole, so the pole comes from the ring.
  Shape all{"all", 4, 4, std::vector<std::string>(4, std::string(4, '#'))};
  Cube cube;
  cube.open(mapCube("pole.cub", all));
  struct Case { std::string name; double lat; double pole; };
  for (Case const &c : {Case{"north", 80.0, 90.0}, Case{"south", -80.0, -90.0}}) {
    SCOPED_TRACE(c.name);
    // Mirrors the ring for the south, so that the inner points lie 5 degrees nearer the equator in
    // both cases: 75 for latitude 80 and -75 for latitude -80.
    double s = c.lat > 0 ? 1.0 : -1.0;
    std::vector<Coordinate> ring = {{350, c.lat}, {10, c.lat}, {90, c.lat - s * 5},
                                    {180, c.lat}, {270, c.lat - s * 5}, {350, c.lat}};
    ImagePolygon poly;
    ImagePolygonTester::setRing(poly, ring);
    ImagePolygonTester::fixPole(poly, cube, {Coordinate(350, c.lat)});
    std::vector<Coordinate> out = ImagePolygonTester::ring(poly);
    ASSERT_GT(out.size(), ring.size());
    // After the crossing: down the 360 meridian to the pole, across, up the 0 meridian.
    EXPECT_EQ(360.0, out[1].x);
    EXPECT_NEAR(c.lat, out[1].y, 1e-9);
    bool pole360 = false, pole0 = false;
    for (Coordinate const &p : out) {
      if (p.y == c.pole && p.x == 360.0) pole360 = true;
      if (p.y == c.pole && p.x == 0.0) pole0 = true;
    }
    EXPECT_TRUE(pole360 && pole0);
    // Fix360Poly then makes one valid polygon over the pole.
    ImagePolygonTester::fix360(poly);
    EXPECT_TRUE(poly.Polygons()->isValid());
    EXPECT_GT(poly.Polygons()->getArea(), 0.0);
  }
}

// The spacing of the detour points follows the length of the crossing segment. From latitude 80 to
// the pole are 10 degrees, and 10 / 2e-7 is 5e7 points for one meridian, so the number needs an
// upper bound.
TEST_F(ImagePolygonTest, TinyCrossingStepsInsertBoundedPoleDetours) {
  Shape all{"all", 4, 4, std::vector<std::string>(4, std::string(4, '#'))};
  Cube cube;
  cube.open(mapCube("pole.cub", all));
  // A crossing segment of 2e-7 degrees would need 5e7 points at its own spacing.
  std::vector<Coordinate> ring = {{359.9999999, 80}, {0.0000001, 80}, {180, 70},
                                  {359.9999999, 80}};
  ImagePolygon poly;
  ImagePolygonTester::setRing(poly, ring);
  ImagePolygonTester::fixPole(poly, cube, {Coordinate(359.9999999, 80)});
  size_t size = ImagePolygonTester::ring(poly).size();
  EXPECT_GT(size, ring.size());
  // Allows 100000 points for each of the two meridians, and 20 more for the ring itself and the
  // joining points.
  EXPECT_LE(size, 2u * 100000u + 20u);

  // An even number of crossings without a visible pole changes nothing.
  std::vector<Coordinate> twice = {{350, 10}, {10, 10}, {10, 0}, {350, 0}, {350, 10}};
  ImagePolygon even;
  ImagePolygonTester::setRing(even, twice);
  // The ring goes over the meridian from 350 to 10 and back from 10 to 350, so it closes without
  // going round a pole and must keep its five points.
  ImagePolygonTester::fixPole(even, cube, {Coordinate(350, 10), Coordinate(10, 0)});
  EXPECT_EQ(twice.size(), ImagePolygonTester::ring(even).size());
}

// Writes the footprint in an inner block, so that the first cube is closed and destroyed before
// the file is opened again and the second object can get its polygon only from the file.
TEST_F(ImagePolygonTest, TheFootprintBlobRoundTripsThroughTheCube) {
  Shape shape = shapes()[1];
  std::string path = mapCube("blob.cub", shape);
  std::string text;
  {
    Cube cube;
    cube.open(path, "rw");
    ImagePolygon poly;
    poly.Create(cube, 1, 1, 1, 1, 0, 0, 1, false);
    text = geos::io::WKTWriter().write(poly.Polygons());
    cube.write(poly);
    cube.close();
  }
  Cube cube;
  cube.open(path);
  ImagePolygon back;
  cube.read(back);
  ASSERT_NE(nullptr, back.Polygons());
  EXPECT_EQ(text, geos::io::WKTWriter().write(back.Polygons()));
  Pvl label(path);
  PvlObject &object = label.FindObject("Polygon");
  EXPECT_EQ("Footprint", std::string(object["Name"][0]));
  // The stored byte count equals the length of the WKT text, so the blob holds the text alone,
  // with no terminator or padding.
  EXPECT_EQ(static_cast<int>(text.size()), object["Bytes"][0].ToInteger());
}

TEST_F(ImagePolygonTest, StoredTextIsReadAsAMultipolygonOrRejected) {
  // Builds the smallest label that Read() needs to find the blob in a plain stream. StartByte
  // counts from 1.
  auto label = [](long long start, long long bytes) {
    Pvl pvl;
    PvlObject object("Polygon");
    object.AddKeyword(PvlKeyword("Name", "Footprint"));
    object.AddKeyword(PvlKeyword("StartByte", iString(start)));
    object.AddKeyword(PvlKeyword("Bytes", iString(bytes)));
    pvl.AddObject(object);
    return pvl;
  };
  // Collections nested n deep around a multipolygon.
  auto nested = [](int n) {
    std::string text;
    for (int k = 0; k < n; k++) text += "GEOMETRYCOLLECTION (";
    text += "MULTIPOLYGON (((0 0, 0 1, 1 1, 1 0, 0 0)))";
    return text + std::string(n, ')');
  };
  // An empty refusal means that the text must be accepted with the given area; otherwise the
  // refusal is the start of the expected reason and the area is not used.
  struct Case { std::string name; std::string text; double area; std::string refusal; };
  // A collection may hold multipolygons but no further collection, so nested(1) is accepted and
  // nested(2) refused. Two of the reasons end inside an open bracket, which leaves the rest of the
  // GEOS message free to vary.
  std::vector<Case> cases = {
    {"multipolygon", "MULTIPOLYGON (((0 0, 0 2, 2 2, 2 0, 0 0)))", 4.0, ""},
    {"polygon", "POLYGON ((0 0, 0 3, 1 3, 1 0, 0 0))", 3.0, ""},
    {"collection", "GEOMETRYCOLLECTION (POLYGON ((0 0, 0 1, 1 1, 1 0, 0 0)))", 1.0, ""},
    {"collection of a multipolygon", nested(1), 1.0, ""},
    {"point", "POINT (1 2)", 0.0, "the footprint is not a polygon"},
    // GEOS cannot close a ring whose first point is not a number.
    {"not a number", "POLYGON ((nan 0, 0 1, 1 1, 1 0, nan 0))", 0.0,
     "the footprint is not a polygon [IllegalArgumentException"},
    {"not WKT", "MULTIPOLYGON (((0 0, 0 x", 0.0, "the footprint is not a polygon [ParseException"},
    {"collections in a collection", nested(2), 0.0,
     "the footprint nests deeper than a collection of multipolygons"},
    // Deep enough to run GEOS's reader out of stack.
    {"deeply nested collections", nested(25000), 0.0,
     "the footprint nests deeper than a collection of multipolygons"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    // Six bytes come before the text, so the blob starts at byte 7; a reader that ignored
    // StartByte would parse "HEADER" and fail.
    std::string data = "HEADER" + c.text;
    std::istringstream stream(data);
    ImagePolygon poly;
    std::string errors = OrvaTest::errorsOf(
        [&] { poly.Read(label(7, c.text.size()), stream); });
    if (c.refusal.empty()) {
      EXPECT_EQ("", errors);
      ASSERT_NE(nullptr, poly.Polygons());
      EXPECT_NEAR(c.area, poly.Polygons()->getArea(), 1e-12);
    }
    else {
      EXPECT_NE(std::string::npos, errors.find("Unable to read Polygon [Footprint]")) << errors;
      EXPECT_NE(std::string::npos,
                errors.find("**I/O ERROR** Error reading data from Polygon [Footprint]: " +
                            c.refusal)) << errors;
      // Refused text must leave no half-built footprint behind.
      EXPECT_EQ(nullptr, poly.Polygons());
    }
  }

  // A byte count running past the end of the data fails before reading.
  std::string text = "MULTIPOLYGON (((0 0, 0 2, 2 2, 2 0, 0 0)))";
  // One byte too many is the smallest overrun. Two billion still fits a signed 32-bit integer, so
  // it has to be refused for its size against the data and not because the number overflows.
  for (long long bytes : {static_cast<long long>(text.size()) + 1, 2000000000LL}) {
    std::istringstream stream(text);
    ImagePolygon poly;
    std::string errors = OrvaTest::errorsOf([&] { poly.Read(label(1, bytes), stream); });
    EXPECT_NE(std::string::npos,
              errors.find("**I/O ERROR** Error reading data from Polygon [Footprint]"))
        << errors;
    EXPECT_EQ(nullptr, poly.Polygons());
  }
}

// The refusal must leave both the cube and the object usable: once a polygon is set, the same pair
// is written without an error, and an exception from that second write would fail the test.
TEST_F(ImagePolygonTest, WritingWithoutAFootprintFails) {
  Shape shape = shapes()[0];
  Cube cube;
  cube.open(mapCube("nofoot.cub", shape), "rw");
  ImagePolygon poly;
  EXPECT_NE(std::string::npos, OrvaTest::errorsOf([&] { cube.write(poly); })
                                   .find("Cannot write a NULL polygon!"));
  ImagePolygonTester::setPolygons(poly, "POLYGON ((0 0, 0 1, 1 1, 1 0, 0 0))");
  cube.write(poly);
  cube.close();
}
