/*
 * Exercises the burning of ground polygons into a pair of cubes, one of averages and one of
 * counts. The tests create the pair from a Mapping group, from an existing cube or from a program
 * parameter, then check the vertex conversion and the pixels that were hit. Where pixels matter,
 * the process is ended and its block left before the cubes are read back from disk. The map tests
 * share one simple projection, so expected positions can be worked out by hand, while the camera
 * test gets its polygon from a second camera built on the same label.
 */
#include "ProcessGroundPolygons.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "CameraFixture.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "MapCubeTestSupport.h"
#include "Cube.h"
#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "iException.h"
#include "MosaicTestSupport.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "SpecialPixel.h"

using namespace Orva;

// Each test runs in a process of its own: the projection factory reads its
// plug-in table once per process.

namespace {
  // Opens up the cube lists and the converted vertices of the base class, so that the tests can
  // look at the state between calls and not just at the finished cubes.
  class GroundPolygons : public ProcessGroundPolygons {
    public:
      size_t inputs() const { return p_inputCubes.size(); }
      size_t outputs() const { return p_outputCubes.size(); }
      std::vector<double> const &samples() const { return m_convertedSamples; }
      std::vector<double> const &lines() const { return m_convertedLines; }
  };

  //! A Mapping group on a sphere where one degree is one meter, 1 m pixels.
  Pvl mapLabel(bool withRange = true) {
    PvlGroup m("Mapping");
    m.AddKeyword(PvlKeyword("ProjectionName", "Equirectangular"));
    m.AddKeyword(PvlKeyword("EquatorialRadius", "57.29577951308232"));
    m.AddKeyword(PvlKeyword("PolarRadius", "57.29577951308232"));
    m.AddKeyword(PvlKeyword("LatitudeType", "Planetocentric"));
    m.AddKeyword(PvlKeyword("LongitudeDirection", "PositiveEast"));
    m.AddKeyword(PvlKeyword("LongitudeDomain", "360"));
    m.AddKeyword(PvlKeyword("CenterLongitude", "0"));
    m.AddKeyword(PvlKeyword("CenterLatitude", "0"));
    m.AddKeyword(PvlKeyword("PixelResolution", "1.0"));
    // The ground range gives the cube its size, so leaving it out makes a label that has a
    // projection but no extent.
    if (withRange) {
      m.AddKeyword(PvlKeyword("MinimumLatitude", "-10"));
      m.AddKeyword(PvlKeyword("MaximumLatitude", "10"));
      m.AddKeyword(PvlKeyword("MinimumLongitude", "10"));
      m.AddKeyword(PvlKeyword("MaximumLongitude", "50"));
    }
    Pvl label;
    label.AddGroup(m);
    return label;
  }

  class ProcessGroundPolygonsTest : public OrvaTest::CubeFixture {};

  void expectNear(std::vector<double> const &expected, std::vector<double> const &actual) {
    // A failed ASSERT returns from this helper only, which keeps the loop from indexing past the
    // shorter list; the calling test carries on.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); i++) EXPECT_NEAR(expected[i], actual[i], 1e-9) << i;
  }
}

TEST_F(ProcessGroundPolygonsTest, MapProjectedPairsTakeTheirSizeFromTheMappingGroup) {
  std::string avg = dir.file("avg.cub");
  std::string cnt = dir.file("cnt.cub");
  Pvl label = mapLabel();
  DidoDidributeOutput att("+Real");
  {
    ProcessGroundPolygons p;
    p.SetOutputCube(avg, cnt, att, label, 2);
    p.EndProcess();
  }
  for (const std::string &path : {avg, cnt}) {
    Cube cube;
    cube.open(path);
    // Longitudes 10 to 50 at one degree a pixel give 40 samples, and latitudes -10 to 10 give 20
    // lines.
    EXPECT_EQ(cube.getSampleCount(), 40);
    EXPECT_EQ(cube.getLineCount(), 20);
    EXPECT_EQ(cube.getBandCount(), 2);
    PvlGroup &mapping = cube.getGroup("Mapping");
    // The corner is in projection meters: longitude 10 and latitude 10 lie 10 m from the origin at
    // one meter a degree.
    EXPECT_DOUBLE_EQ(mapping["UpperLeftCornerX"][0].ToDouble(), 10.0);
    EXPECT_DOUBLE_EQ(mapping["UpperLeftCornerY"][0].ToDouble(), 10.0);
    // Nothing was burnt, so the averages and the counts both read back as Null.
    EXPECT_TRUE(IsNullPixel(OrvaTest::readBand(path, 2)[0]));
  }

  // Without a ground range nothing is created.
  Pvl bare = mapLabel(false);
  GroundPolygons q;
  EXPECT_FALSE(OrvaTest::errorsOf([&] {
    q.SetOutputCube(dir.file("none.cub"), dir.file("none-c.cub"), att, bare, 1);
  }).empty());
  EXPECT_EQ(q.outputs(), 0u);
  EXPECT_FALSE(Filename(dir.file("none.cub")).Exists());
}

TEST_F(ProcessGroundPolygonsTest, PairsAfterACubeAndByParameter) {
  std::string given = dir.file("given.cub");
  OrvaTest::writeMapCube(given, 6, 4, 3, OrvaTest::degreeMapping(10.0, 50.0),
                         [](int s, int l, int b) { return s + 10.0 * l + 100.0 * b; });
  PvlGroup inst("Instrument");
  inst.AddKeyword(PvlKeyword("SpacecraftName", "Probe"));
  // The group is added so that the new cubes can be checked for labels carried over from the given
  // cube.
  OrvaTest::addGroups(given, {inst});
  std::string out = dir.file("out.cub");
  OrvaTest::MosaicProgram app(dir.path(), out);
  {
    GroundPolygons p;
    p.SetOutputCube("TO", given);
    // The given cube serves only as a pattern: it does not stay in the input list, while the
    // average and count cubes are both outputs.
    EXPECT_EQ(p.inputs(), 0u);
    EXPECT_EQ(p.outputs(), 2u);
    p.EndProcess();
  }
  std::string count = dir.file("out-count-.cub");
  for (const std::string &path : {out, count}) {
    Cube cube;
    cube.open(path);
    EXPECT_EQ(cube.getSampleCount(), 6);
    EXPECT_EQ(cube.getLineCount(), 4);
    EXPECT_EQ(cube.getBandCount(), 3);
    EXPECT_EQ(std::string(cube.getGroup("Instrument")["SpacecraftName"][0]), "Probe");
  }

  // Reopening without a count name finds the same count cube.
  GroundPolygons again;
  again.AppendOutputCube(given, out);
  EXPECT_EQ(again.outputs(), 2u);
  again.EndProcess();

  // The map-projected parameter form names its count cube the same way.
  Pvl label = mapLabel();
  GroundPolygons mapped;
  // The count cube of the first block is still on disk; without removing it the final check would
  // pass even if the call created nothing.
  std::remove(count.c_str());
  mapped.SetOutputCube("TO", label, 1);
  mapped.EndProcess();
  EXPECT_TRUE(Filename(count).Exists());
}

TEST_F(ProcessGroundPolygonsTest, GroundPolygonsAreBurntWhereTheyFall) {
  std::string avg = dir.file("avg.cub"), cnt = dir.file("cnt.cub");
  Pvl label = mapLabel();
  DidoDidributeOutput att("+Real");
  {
    GroundPolygons p;
    p.SetOutputCube(avg, cnt, att, label, 1);
    // One degree a pixel from longitude 10, latitude 10: the square of
    // latitudes 2 to 5 and longitudes 20 to 24 has its corners at samples
    // 10.5 and 14.5, lines 5.5 and 8.5.
    std::vector<double> lat = {2, 2, 5, 5}, lon = {20, 24, 24, 20};
    int band = 1;
    double value = 7.0;
    p.Rasterize(lat, lon, band, value);
    expectNear({10.5, 14.5, 14.5, 10.5}, p.samples());
    expectNear({8.5, 8.5, 5.5, 5.5}, p.lines());

    // A vertex that does not convert repeats the last one that did, (1, 1) before any.
    struct Case {
      std::vector<double> lat, lon, samples, lines;
    } cases[] = {
      {{2, 95, 5}, {20, 22, 24}, {10.5, 10.5, 14.5}, {8.5, 8.5, 5.5}},
      {{-95, 2, 5}, {20, 20, 24}, {1, 10.5, 14.5}, {1, 8.5, 5.5}},
      {{95, -95}, {20, 20}, {1, 1}, {1, 1}},
    };
    // All cases run on the same process, so the second one also shows that the fallback starts
    // again at (1, 1) in each call and does not reuse a vertex of the case before.
    for (Case &c : cases) {
      p.Convert(c.lat, c.lon);
      expectNear(c.samples, p.samples());
      expectNear(c.lines, p.lines());
    }
    double one = 95, lonOne = 20;
    p.Convert(one, lonOne);
    // Unlike the list form, the single-point form has no fallback: a point that does not convert
    // leaves the lists empty.
    EXPECT_TRUE(p.samples().empty());
    one = 3;
    p.Convert(one, lonOne);
    expectNear({10.5}, p.samples());
    expectNear({7.5}, p.lines());

    // A single point is no polygon, whether it converts or not.
    for (double pointLat : {3.0, 95.0}) {
      std::string errors = OrvaTest::errorsOf([&] { p.Rasterize(pointLat, lonOne, band, value); });
      // Position 0 means that the message starts with this text, so the geometry error comes first
      // for both latitudes.
      EXPECT_EQ(0u, errors.find("**PROGRAMMER ERROR** ERROR! geos exception 1 [")) << errors;
    }
    p.EndProcess();
  }
  std::vector<double> counts = OrvaTest::readBand(cnt, 1), averages = OrvaTest::readBand(avg, 1);
  for (int l = 1; l <= 20; l++) {
    for (int s = 1; s <= 40; s++) {
      bool inside = s >= 11 && s <= 14 && l >= 6 && l <= 8;
      double count = counts[(l - 1) * 40 + s - 1];
      SCOPED_TRACE(testing::Message() << s << "," << l);
      if (inside) {
        // Exactly 1 also proves that the conversions and the refused points after the first burn
        // added nothing.
        EXPECT_EQ(1.0, count);
        EXPECT_EQ(7.0, averages[(l - 1) * 40 + s - 1]);
      }
      else {
        // Written this way the check accepts a count of 0 as well as Null, which lies below every
        // valid value.
        EXPECT_FALSE(count >= 1.0);
      }
    }
  }
}

TEST_F(ProcessGroundPolygonsTest, AfterACameraCubeTheCameraConverts) {
  OrvaTest::CameraCube camera;
  camera.scene.samples = 30;
  camera.scene.lines = 20;
  std::string given = dir.file("framing.cub");
  OrvaTest::writeCameraCube(given, camera);
  Pvl label(given);
  // This camera is separate from the one the process uses, so the test goes from image to ground
  // here and from ground to image in the process.
  std::unique_ptr<Camera> reference(CameraFactory::Create(label));
  // The ground under the corners of the pixel block 5..12 x 4..9 (edges at .5).
  std::vector<double> lat, lon;
  for (auto corner : std::vector<std::pair<double, double> >{{4.5, 3.5}, {12.5, 3.5},
                                                              {12.5, 9.5}, {4.5, 9.5}}) {
    // A corner that misses the target ends the test here, before a meaningless latitude and
    // longitude can enter the polygon.
    ASSERT_TRUE(reference->SetImage(corner.first, corner.second));
    lat.push_back(reference->UniversalLatitude());
    lon.push_back(reference->UniversalLongitude());
  }
  std::string avg = dir.file("avg.cub"), cnt = dir.file("cnt.cub");
  DidoDidributeOutput att("+Real");
  {
    GroundPolygons p;
    p.SetOutputCube(avg, cnt, att, given);
    std::vector<double> values = {3.0};
    p.Rasterize(lat, lon, values);
    // The size is asserted first because the next checks index the lists directly; vertex 0 is the
    // corner (4.5, 3.5) and vertex 2 is (12.5, 9.5).
    ASSERT_EQ(4u, p.samples().size());
    EXPECT_NEAR(4.5, p.samples()[0], 1e-6);
    EXPECT_NEAR(9.5, p.lines()[2], 1e-6);
    p.EndProcess();
  }
  std::vector<double> counts = OrvaTest::readBand(cnt, 1);
  for (int l = 1; l <= 20; l++) {
    for (int s = 1; s <= 30; s++) {
      bool inside = s >= 5 && s <= 12 && l >= 4 && l <= 9;
      SCOPED_TRACE(testing::Message() << s << "," << l);
      EXPECT_EQ(inside, counts[(l - 1) * 30 + s - 1] >= 1.0);
    }
  }
}

TEST_F(ProcessGroundPolygonsTest, AShorterLongitudeListIsRefusedBeforeAnyVertexIsRead) {
  std::string avg = dir.file("avg.cub"), cnt = dir.file("cnt.cub");
  Pvl label = mapLabel();
  DidoDidributeOutput att("+Real");
  {
    GroundPolygons p;
    p.SetOutputCube(avg, cnt, att, label, 1);
    std::vector<double> lat = {2, 2, 5, 5};
    // Extra longitudes are left unused.
    std::vector<double> longer = {20, 24, 24, 20, 30, 31};
    // This conversion leaves the four vertices that must survive every refusal below.
    p.Convert(lat, longer);
    expectNear({10.5, 14.5, 14.5, 10.5}, p.samples());

    int band = 1;
    double value = 7.0;
    std::vector<double> values = {7.0};
    std::vector<double> shorter = {20, 24, 24}, none;
    // Wrapping the three calls in one signature runs each of them with both the three-value and
    // the empty list, six refusals in all.
    std::function<void(std::vector<double> &)> forms[] = {
      [&](std::vector<double> &lon) { p.Convert(lat, lon); },
      [&](std::vector<double> &lon) { p.Rasterize(lat, lon, values); },
      [&](std::vector<double> &lon) { p.Rasterize(lat, lon, band, value); },
    };
    for (auto &form : forms) {
      for (std::vector<double> *lon : {&shorter, &none}) {
        OrvaTest::expectError([&] { form(*lon); }, iException::ProgrammerError,
                              "The longitude list [" + std::to_string(lon->size()) +
                              "] is shorter than the latitude list [4]");
        // The vertices of the last conversion are kept.
        expectNear({10.5, 14.5, 14.5, 10.5}, p.samples());
      }
    }
    p.EndProcess();
  }
  // Only Convert succeeded in this test, so no pixel may have been counted.
  for (double count : OrvaTest::readBand(cnt, 1)) EXPECT_FALSE(count >= 1.0);
}
