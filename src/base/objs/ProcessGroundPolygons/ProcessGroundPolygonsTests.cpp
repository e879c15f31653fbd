#include "ProcessGroundPolygons.h"

#include <gtest/gtest.h>

#include <cstdio>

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
  class GroundPolygons : public ProcessGroundPolygons {
    public:
      size_t inputs() const { return p_inputCubes.size(); }
      size_t outputs() const { return p_outputCubes.size(); }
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
    EXPECT_EQ(cube.getSampleCount(), 40);
    EXPECT_EQ(cube.getLineCount(), 20);
    EXPECT_EQ(cube.getBandCount(), 2);
    PvlGroup &mapping = cube.getGroup("Mapping");
    EXPECT_DOUBLE_EQ(mapping["UpperLeftCornerX"][0].ToDouble(), 10.0);
    EXPECT_DOUBLE_EQ(mapping["UpperLeftCornerY"][0].ToDouble(), 10.0);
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
  std::string given = makeCube("given.cub", 6, 4, 3);
  PvlGroup inst("Instrument");
  inst.AddKeyword(PvlKeyword("SpacecraftName", "Probe"));
  OrvaTest::addGroups(given, {inst});
  std::string out = dir.file("out.cub");
  OrvaTest::MosaicProgram app(dir.path(), out);
  {
    GroundPolygons p;
    p.SetOutputCube("TO", given);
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
  std::remove(count.c_str());
  mapped.SetOutputCube("TO", label, 1);
  mapped.EndProcess();
  EXPECT_TRUE(Filename(count).Exists());
}
