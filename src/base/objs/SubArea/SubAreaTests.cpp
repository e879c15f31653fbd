// Sub-area label updates of unprojected and map-projected cubes: AlphaCube,
// the Mapping corner, resolution, scale and ground range, the removal of
// Mapping and Instrument for non-square resampling, and the checks of the area.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Cube.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "ProcessTestCubes.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SubArea.h"

using namespace Orva;
using namespace OrvaTest;

namespace {

  // Parses PVL text with the stream operator, so a test can state a group the way a label would
  // hold it. The text has to be a whole group, from its Group line to End_Group.
  PvlGroup group(const std::string &text) {
    std::istringstream in(text);
    PvlGroup g;
    in >> g;
    return g;
  }

  const char *mappingText =
    "Group = Mapping\n"
    "  ProjectionName = Equirectangular\n"
    "  UpperLeftCornerX = -1000.0 <meters>\n"
    "  UpperLeftCornerY = 2000.0 <meters>\n"
    "  PixelResolution = 100.0 <meters/pixel>\n"
    "  Scale = 10.0 <pixels/degree>\n"
    "  MinimumLatitude = -10.0\n"
    "  MaximumLatitude = 10.0\n"
    "  MinimumLongitude = 0.0\n"
    "  MaximumLongitude = 20.0\n"
    "End_Group\n";

  const char *instrumentText =
    "Group = Instrument\n"
    "  SpacecraftName = Probe\n"
    "End_Group\n";

  //! Which groups a test cube's label holds.
  struct Groups {
    // Cases fill this by position, so {true, false} means a Mapping group and no Instrument group.
    bool mapping, instrument;
  };

  // The tests share one pattern: makeInput writes a cube to disk, the test reopens it, makeOutput
  // prepares the output from it, and UpdateLabel then runs on both open cubes.
  class SubAreaTest : public CubeFixture {
    protected:
      //! The input cube (200 x 100), closed, with the given groups.
      std::string makeInput(Groups g, const std::string &extra = "") {
        // The name is fixed, so within a test that loops over cases each call writes to the same
        // path as the call before.
        std::string path = dir.file("in.cub");
        Cube cube;
        cube.setDimensions(200, 100, 1);
        cube.create(path);
        if (g.mapping) cube.putGroup(group(mappingText));
        if (g.instrument) cube.putGroup(group(instrumentText));
        // The extra group is how a test supplies its own AlphaCube or Mapping. A test passing its
        // own Mapping leaves g.mapping false, so that mappingText is not put in as well.
        if (!extra.empty()) cube.putGroup(group(extra));
        cube.close();
        return path;
      }

      //! An open output cube of ns x nl with the input's groups, as propagation gives it.
      void makeOutput(Cube &out, Cube &in, int ns, int nl) {
        // Size and groups must be in place before UpdateLabel runs: it reads the output's sample
        // and line counts for AlphaCube, and the copied groups let a test see that a stale Mapping
        // or Instrument is really removed from the output.
        out.setDimensions(ns, nl, 1);
        out.create(dir.file("out.cub"));
        const char *names[] = {"Mapping", "Instrument", "AlphaCube"};
        for (const char *name : names) {
          if (in.hasGroup(name)) out.putGroup(in.getGroup(name));
        }
      }

      // Gives the first value as text, so the expectations depend on number formatting too: a
      // count reads "200", while a computed resolution reads "200.0".
      static std::string value(Cube &cube, const std::string &groupName,
                               const std::string &key) {
        return cube.getGroup(groupName)[key.c_str()][0];
      }
      static std::string unit(Cube &cube, const std::string &groupName,
                              const std::string &key) {
        return cube.getGroup(groupName)[key.c_str()].Unit();
      }
  };

  // Flattens a group to "Name=value" strings in label order. Comparing two such lists checks
  // names, first values, order and count at once, but not units, which need a check of their own.
  std::vector<std::string> keywordNames(const PvlGroup &g) {
    std::vector<std::string> names;
    for (auto it = g.Begin(); it != g.End(); ++it) names.push_back(it->Name() + "=" + (*it)[0]);
    return names;
  }
}


// Each case runs one area through SetSubArea and UpdateLabel, compares the reported removals, and
// then hands the output cube to the case's own check.
TEST_F(SubAreaTest, UpdatesLabelsOfUnprojectedAndProjectedCubes) {
  typedef std::function<void(Cube &out)> Check;
  struct Case {
    const char *name;
    Groups groups;
    int sl, ss, el, es;
    double linc, sinc;
    int ons, onl;
    std::vector<std::string> results;
    Check check;
  };
  const std::vector<std::string> none;
  const Case cases[] = {
    {"whole unprojected cube at 1, 1", {false, false}, 1, 1, 100, 200, 1, 1, 200, 100, none,
     [](Cube &out) {
       EXPECT_FALSE(out.hasGroup("Mapping"));
       EXPECT_EQ(value(out, "AlphaCube", "AlphaSamples"), "200");
       EXPECT_EQ(value(out, "AlphaCube", "AlphaLines"), "100");
       // AlphaCube records outer pixel edges, not centers. Sample 1 begins at 1 - 0.5 = 0.5 and
       // sample 200 ends at 200 + 0.5 = 200.5.
       EXPECT_EQ(value(out, "AlphaCube", "AlphaStartingSample"), "0.5");
       EXPECT_EQ(value(out, "AlphaCube", "AlphaStartingLine"), "0.5");
       EXPECT_EQ(value(out, "AlphaCube", "AlphaEndingSample"), "200.5");
       EXPECT_EQ(value(out, "AlphaCube", "AlphaEndingLine"), "100.5");
       EXPECT_EQ(value(out, "AlphaCube", "BetaSamples"), "200");
       EXPECT_EQ(value(out, "AlphaCube", "BetaLines"), "100");
     }},
    {"whole projected cube at 1, 1", {true, false}, 1, 1, 100, 200, 1, 1, 200, 100, none,
     [](Cube &out) {
       // UpdateLabel calls AlphaCube::UpdateGroup without looking at the output's groups itself,
       // so this guards the rule that an output with Mapping gets no AlphaCube.
       EXPECT_FALSE(out.hasGroup("AlphaCube"));
       EXPECT_EQ(keywordNames(out.getGroup("Mapping")), keywordNames(group(mappingText)));
     }},
    {"whole projected cube at 2, 2", {true, false}, 1, 1, 100, 200, 2, 2, 100, 50, none,
     [](Cube &out) {
       EXPECT_FALSE(out.hasGroup("AlphaCube"));
       // An output pixel covers two input pixels each way, so the resolution doubles, 100 * 2 =
       // 200, and the scale halves, 10 / 2 = 5. SetValue is handed the old unit again, which keeps
       // the units checked here.
       EXPECT_EQ(value(out, "Mapping", "PixelResolution"), "200.0");
       EXPECT_EQ(unit(out, "Mapping", "PixelResolution"), "meters/pixel");
       EXPECT_EQ(value(out, "Mapping", "Scale"), "5.0");
       EXPECT_EQ(unit(out, "Mapping", "Scale"), "pixels/degree");
       // The corner is the outer edge of the first pixel, which stays put at any increment while
       // the area starts at (1, 1). The ground range stays as well, because the area is the whole
       // cube.
       EXPECT_EQ(value(out, "Mapping", "UpperLeftCornerX"), "-1000.0");
       EXPECT_EQ(value(out, "Mapping", "UpperLeftCornerY"), "2000.0");
       EXPECT_EQ(value(out, "Mapping", "MinimumLatitude"), "-10.0");
       EXPECT_EQ(value(out, "Mapping", "MaximumLongitude"), "20.0");
     }},
    {"projected cube enlarged 3 times", {true, false}, 1, 1, 100, 200, 1.0 / 3, 1.0 / 3,
     600, 300, none,
     [](Cube &out) {
       // An increment below 1 enlarges: 100 / 3 is written with 14 significant digits, and the
       // scale becomes 10 / (1/3) = 30.
       EXPECT_EQ(value(out, "Mapping", "PixelResolution"), "33.333333333333");
       EXPECT_EQ(value(out, "Mapping", "Scale"), "30.0");
     }},
    {"projected cube with an instrument at 2, 3", {true, true}, 1, 1, 100, 200, 2, 3, 67, 50,
     {"MappingGroupDeleted=True", "InstrumentGroupDeleted=True"},
     [](Cube &out) {
       // Unequal increments would need two resolutions, and Mapping has one PixelResolution, so
       // the group goes and Instrument with it. The output then counts as unprojected and receives
       // an AlphaCube.
       EXPECT_FALSE(out.hasGroup("Mapping"));
       EXPECT_FALSE(out.hasGroup("Instrument"));
       EXPECT_EQ(value(out, "AlphaCube", "AlphaEndingSample"), "200.5");
       EXPECT_EQ(value(out, "AlphaCube", "BetaSamples"), "67");
     }},
    {"projected cube without an instrument at 2, 3", {true, false}, 1, 1, 100, 200, 2, 3,
     67, 50, {"MappingGroupDeleted=True"},
     [](Cube &out) { EXPECT_FALSE(out.hasGroup("Mapping")); }},
    {"unprojected cube with an instrument at 2, 3", {false, true}, 1, 1, 100, 200, 2, 3,
     67, 50, none,
     [](Cube &out) {
       // Instrument is removed only together with a Mapping group. Without Mapping, the same
       // unequal increments leave it in place and report nothing.
       EXPECT_EQ(value(out, "Instrument", "SpacecraftName"), "Probe");
       EXPECT_EQ(value(out, "AlphaCube", "BetaLines"), "50");
     }},
    {"part of a projected cube from 1, 1", {true, true}, 1, 1, 50, 120, 1, 1, 120, 50, none,
     [](Cube &out) {
       const char *gone[] = {"MinimumLatitude", "MaximumLatitude", "MinimumLongitude",
                             "MaximumLongitude"};
       for (const char *key : gone) EXPECT_FALSE(out.getGroup("Mapping").HasKeyword(key));
       EXPECT_EQ(value(out, "Mapping", "UpperLeftCornerX"), "-1000.0");
       EXPECT_EQ(value(out, "Mapping", "PixelResolution"), "100.0");
       EXPECT_EQ(value(out, "Instrument", "SpacecraftName"), "Probe");
       EXPECT_FALSE(out.hasGroup("AlphaCube"));
     }},
    {"part of an unprojected cube", {false, false}, 21, 11, 30, 20, 0.5, 0.5, 20, 20, none,
     [](Cube &out) {
       EXPECT_EQ(value(out, "AlphaCube", "AlphaStartingSample"), "10.5");
       EXPECT_EQ(value(out, "AlphaCube", "AlphaEndingSample"), "20.5");
       EXPECT_EQ(value(out, "AlphaCube", "AlphaStartingLine"), "20.5");
       EXPECT_EQ(value(out, "AlphaCube", "AlphaEndingLine"), "30.5");
     }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = makeInput(c.groups);
    Cube in;
    in.open(path);
    Cube out;
    makeOutput(out, in, c.ons, c.onl);
    SubArea area;
    // Must come before UpdateLabel, which works from the stored area. The input size is passed as
    // lines, then samples.
    area.SetSubArea(100, 200, c.sl, c.ss, c.el, c.es, c.linc, c.sinc);
    PvlGroup results("Results");
    area.UpdateLabel(&in, &out, results);
    EXPECT_EQ(keywordNames(results), c.results);
    for (auto it = results.Begin(); it != results.End(); ++it) EXPECT_EQ(it->Unit(), "");
    // An empty result list means no removal was reported, so an Instrument group of the input has
    // to be in the output.
    if (c.groups.instrument && c.results.empty()) {
      EXPECT_TRUE(out.hasGroup("Instrument"));
    }
    c.check(out);
    // The input's own label is never changed.
    EXPECT_EQ(in.hasGroup("Mapping"), c.groups.mapping);
    // UpdateLabel deletes and edits groups in its own copy of the input label; working on the
    // cube's label directly would show up here.
    if (c.groups.mapping) {
      EXPECT_EQ(keywordNames(in.getGroup("Mapping")), keywordNames(group(mappingText)));
    }
    EXPECT_FALSE(in.hasGroup("AlphaCube"));
    out.close(true);
  }
}


// The input is itself a reduced cube: 400 x 200 Alpha pixels stand behind 200 x 100 Beta pixels,
// two per pixel each way. The new area must be expressed in the original Alpha pixels.
TEST_F(SubAreaTest, ComposesAnExistingAlphaCube) {
  std::string path = makeInput({false, false},
    "Group = AlphaCube\n"
    "  AlphaSamples = 400\n  AlphaLines = 200\n"
    "  AlphaStartingSample = 0.5\n  AlphaStartingLine = 0.5\n"
    "  AlphaEndingSample = 400.5\n  AlphaEndingLine = 200.5\n"
    "  BetaSamples = 200\n  BetaLines = 100\n"
    "End_Group\n");
  Cube in;
  in.open(path);
  Cube out;
  makeOutput(out, in, 50, 25);
  SubArea area;
  area.SetSubArea(100, 200, 51, 101, 100, 200, 2, 2);
  PvlGroup results("Results");
  area.UpdateLabel(&in, &out, results);
  EXPECT_EQ(value(out, "AlphaCube", "AlphaSamples"), "400");
  EXPECT_EQ(value(out, "AlphaCube", "AlphaStartingSample"), "200.5");
  EXPECT_EQ(value(out, "AlphaCube", "AlphaStartingLine"), "100.5");
  EXPECT_EQ(value(out, "AlphaCube", "AlphaEndingSample"), "400.5");
  EXPECT_EQ(value(out, "AlphaCube", "BetaSamples"), "50");
}


TEST_F(SubAreaTest, ShiftedProjectedAreaTakesItsCornerFromTheProjection) {
  // A complete Mapping group of the test projection plug-in: the corners of
  // an area starting at sample 101, line 51 are the projection coordinates of
  // world position (100.5, 50.5).
  std::string mapping =
    "Group = Mapping\n"
    "  ProjectionName = Equirectangular\n"
    "  EquatorialRadius = 3396190.0 <meters>\n"
    "  PolarRadius = 3376200.0 <meters>\n"
    "  LatitudeType = Planetocentric\n"
    "  LongitudeDirection = PositiveEast\n"
    "  LongitudeDomain = 360\n"
    "  CenterLongitude = 0.0\n"
    "  CenterLatitude = 0.0\n"
    "  UpperLeftCornerX = -1000.0 <meters>\n"
    "  UpperLeftCornerY = 2000.0 <meters>\n"
    "  PixelResolution = 100.0 <meters/pixel>\n"
    "  Scale = 10.0 <pixels/degree>\n"
    "  MinimumLatitude = -10.0\n"
    "  MaximumLatitude = 10.0\n"
    "  MinimumLongitude = 0.0\n"
    "  MaximumLongitude = 20.0\n"
    "End_Group\n";
  std::string path = makeInput({false, false}, mapping);
  Cube in;
  in.open(path);
  Cube out;
  makeOutput(out, in, 50, 25);
  SubArea area;
  area.SetSubArea(100, 200, 51, 101, 100, 200, 2, 2);
  PvlGroup results("Results");
  area.UpdateLabel(&in, &out, results);
  // The corner lies 100 samples and 50 lines from the old one. At 100 meters per pixel, X is -1000
  // + 100 * 100 = 9000 and Y is 2000 - 50 * 100 = -3000. The input resolution applies, although
  // the output's becomes 200.
  EXPECT_EQ(value(out, "Mapping", "UpperLeftCornerX"), "9000.0");
  EXPECT_EQ(value(out, "Mapping", "UpperLeftCornerY"), "-3000.0");
  EXPECT_EQ(unit(out, "Mapping", "UpperLeftCornerX"), "");
  EXPECT_EQ(value(out, "Mapping", "PixelResolution"), "200.0");
  EXPECT_EQ(value(out, "Mapping", "Scale"), "5.0");
  const char *gone[] = {"MinimumLatitude", "MaximumLatitude", "MinimumLongitude",
                        "MaximumLongitude"};
  for (const char *key : gone) EXPECT_FALSE(out.getGroup("Mapping").HasKeyword(key));
  EXPECT_EQ(results.Keywords(), 0);
  out.close(true);
}


// Both errors arise while UpdateLabel edits its copy of the input label, before it deletes or puts
// any group in the output. Moving the output steps earlier would break this.
TEST_F(SubAreaTest, FailuresLeaveTheOutputUntouched) {
  // A projected area not starting at (1, 1) needs the input's projection,
  // which a Mapping group without radii cannot give; a square resampling
  // needs PixelResolution and Scale.
  struct Case {
    const char *name;
    std::string mapping;
    int sl, ss;
    double inc;
    iException::errType type;
    std::string message;   // start of the newest error
  };
  std::string noResolution = mappingText;
  // Cuts the whole line, newline included. The length comes from the literal, which must match the
  // line in mappingText exactly.
  noResolution.erase(noResolution.find("  PixelResolution"),
                     std::string("  PixelResolution = 100.0 <meters/pixel>\n").size());
  // The first case fails at the corner step, with increment 1 keeping the resolution out of play.
  // The second starts at (1, 1), so it passes that step and fails on finding the resolution to
  // multiply.
  const Case cases[] = {
    {"shifted projected area", mappingText, 51, 101, 1, iException::ProjectionError,
     "Unable to initialize cube projection"},
    {"no PixelResolution", noResolution, 1, 1, 2, iException::PvlError,
     "Keyword [PixelResolution] does not exist in [Group = Mapping]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = makeInput({false, true}, c.mapping);
    Cube in;
    in.open(path);
    Cube out;
    makeOutput(out, in, 50, 25);
    SubArea area;
    area.SetSubArea(100, 200, c.sl, c.ss, 100, 200, c.inc, c.inc);
    PvlGroup results("Results");
    try {
      area.UpdateLabel(&in, &out, results);
      ADD_FAILURE() << "no error";
    }
    catch (iException &e) {
      EXPECT_EQ(e.Type(), c.type);
      std::string errors = iException::Errors();
      // Each error in the text begins with "** ", so the expected message must stand at the first
      // marker, not merely somewhere in the list.
      EXPECT_EQ(errors.find("** " + c.message), errors.find("** ")) << errors;
      iException::Clear();
    }
    EXPECT_EQ(keywordNames(out.getGroup("Mapping")), keywordNames(group(c.mapping)));
    EXPECT_TRUE(out.hasGroup("Instrument"));
    EXPECT_FALSE(out.hasGroup("AlphaCube"));
    EXPECT_EQ(results.Keywords(), 0);
    out.close(true);
  }
}


TEST(SubArea, SetSubAreaChecksInOrder) {
  struct Case {
    int sl, ss, el, es;
    double linc, sinc;
    std::string message;
  };
  // The first three rows each break two rules, and the earlier check must win: lines before
  // samples, samples before the line increment, line increment before the sample increment.
  const Case cases[] = {
    {11, 30, 10, 20, 1, 1, "Invalid start/end line range [11,10] specified for subarea"},
    {1, 30, 10, 20, 0, 1, "Invalid start/end sample range [30,20] specified for subarea"},
    {1, 1, 10, 20, 0, -1, "Invalid line increment [0.0] specified for subarea"},
    {1, 1, 10, 20, -0.5, 1, "Invalid line increment [-0.5] specified for subarea"},
    {1, 1, 10, 20, 1, 0, "Invalid sample increment [0.0] specified for subarea"},
  };
  for (const Case &c : cases) {
    SubArea area;
    expectError([&] { area.SetSubArea(100, 200, c.sl, c.ss, c.el, c.es, c.linc, c.sinc); },
                iException::ProgrammerError, c.message);
  }
  SubArea area;
  EXPECT_NO_THROW(area.SetSubArea(10, 10, 5, 5, 50, 60, 0.25, 3));  // ends not checked
}
