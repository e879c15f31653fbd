/*
 * Checks how projections are made from labels, how a map cube's pixel mapper is set up and how a
 * new map cube is sized from a ground range. Small builders turn keyword lists into Mapping
 * groups, bare labels or cube labels. The tests pass these to the factory, then look at both of
 * its results: the returned projection and the keywords written back into the same label. Expected
 * numbers come mostly from spheres whose radius allows working by hand, and in one Mars case from
 * PROJ and numpy. Failure cases compare the recorded error text, which lists the newest entry
 * first.
 */
#include "ProjectionFactory.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cube.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using Orva::iException;
using Orva::Projection;
using Orva::ProjectionFactory;
using Orva::Pvl;
using Orva::PvlGroup;
using Orva::PvlKeyword;

// Each test runs in a process of its own, as CTest runs them: the factory reads
// its plug-in table once per process.

namespace {
  //! A sphere on which one degree of longitude at the equator is one meter.
  const double DegreeSphere = 57.29577951308232;

  using Keywords = std::vector<std::pair<std::string, std::string>>;

  PvlGroup mappingGroup(Keywords const &keywords) {
    PvlGroup mapping("Mapping");
    for (auto const &k : keywords) mapping.AddKeyword(PvlKeyword(k.first, k.second));
    return mapping;
  }

  // Gives the least a projection needs, without resolution, corner or ground range; tests add
  // those with plus. The radius is printed with 17 digits so that the factory reads back the same
  // double, which the hand-worked extents depend on.
  Keywords sphereKeywords(double radius, std::string const &projection = "Equirectangular") {
    std::ostringstream r;
    r.precision(17);
    r << radius;
    return {{"ProjectionName", projection}, {"EquatorialRadius", r.str()},
            {"PolarRadius", r.str()}, {"LatitudeType", "Planetocentric"},
            {"LongitudeDirection", "PositiveEast"}, {"LongitudeDomain", "360"},
            {"CenterLongitude", "0"}, {"CenterLatitude", "0"}};
  }

  // Works on its own copy, so one base list can serve several labels. It appends without looking
  // for duplicates: adding a name the list already has leaves two entries, and a test that wants
  // another value must delete the keyword first.
  Keywords plus(Keywords keywords, Keywords const &more) {
    keywords.insert(keywords.end(), more.begin(), more.end());
    return keywords;
  }

  //! A label of a Mapping group alone (not a cube label).
  Pvl mapLabel(Keywords const &keywords) {
    Pvl label;
    label.AddGroup(mappingGroup(keywords));
    return label;
  }

  //! A cube label of the given size with a Mapping group.
  Pvl cubeLabel(Keywords const &keywords, int samples, int lines) {
    Pvl label;
    // Mirrors the layout of a cube's label: Dimensions sits in the Core object, while the Mapping
    // group sits beside Core, directly in OrvaCube. The size matters when CreateForCube is asked
    // to keep the cube's own.
    Orva::PvlObject cube("OrvaCube");
    Orva::PvlObject core("Core");
    PvlGroup dims("Dimensions");
    dims.AddKeyword(PvlKeyword("Samples", Orva::iString(samples)));
    dims.AddKeyword(PvlKeyword("Lines", Orva::iString(lines)));
    dims.AddKeyword(PvlKeyword("Bands", "1"));
    core.AddGroup(dims);
    cube.AddObject(core);
    cube.AddGroup(mappingGroup(keywords));
    label.AddObject(cube);
    return label;
  }

  // Searches nested objects too, so it serves bare labels and cube labels alike. The result is a
  // reference into the label: edits through it change what the factory sees, and keywords the
  // factory writes show up in it.
  PvlGroup &mapping(Pvl &label) {
    return label.FindGroup("Mapping", Pvl::Traverse);
  }

  std::string value(Pvl &label, std::string const &name) {
    return mapping(label)[name.c_str()][0];
  }
}

TEST(ProjectionFactoryCreate, WrapsEveryFailure) {
  Pvl unknown = mapLabel(plus(sphereKeywords(1000), {}));
  mapping(unknown)["ProjectionName"] = "NoSuchProjection";
  std::string errors = OrvaTest::errorsOf([&] { ProjectionFactory::Create(unknown); });
  // Only the start of the text is pinned: the wrapper, the unsupported name and then a PVL error
  // as the root cause. What that last error says is left open.
  EXPECT_EQ(0u, errors.find("**I/O ERROR** Unable to initialize Projection information from group "
                            "[Mapping]\n**SYSTEM ERROR** Unsupported projection, unable to find "
                            "plugin for [NoSuchProjection]\n**PVL ERROR**")) << errors;

  Pvl badRadius = mapLabel(sphereKeywords(-5));
  errors = OrvaTest::errorsOf([&] { ProjectionFactory::Create(badRadius); });
  // Here the whole text is compared, so an additional entry or a changed order fails the test,
  // unlike the prefix checks elsewhere.
  EXPECT_EQ("**I/O ERROR** Unable to initialize Projection information from group [Mapping]\n"
            "**PROJECTION ERROR** Invalid label group [Mapping]\n"
            "**PROJECTION ERROR** Invalid value for keyword [EquatorialRadius] it must be greater "
            "than zero", errors);
}

// The table in the temporary directory maps the name Sinusoidal to the equirectangular routine, so
// the name of the resulting projection tells which table was used. This needs the first factory
// call of the process to happen inside that directory; a table loaded earlier would stay in use.
TEST(ProjectionFactoryCreate, TheWorkingDirectoryTableWinsAndIsReadOnce) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("Projection.plugin"),
                      "Group = Sinusoidal\n  Library = libtestprojection.so\n"
                      "  Routine = EquirectangularPlugin\nEndGroup\nEnd\n");
  {
    OrvaTest::WorkingDirectory here(dir.path());
    Pvl label = mapLabel(sphereKeywords(1000, "Sinusoidal"));
    std::unique_ptr<Projection> proj(ProjectionFactory::Create(label));
    EXPECT_EQ("Equirectangular", proj->ProjectionName());
  }
  // Read once: the table found first still serves, away from that directory.
  Pvl label = mapLabel(sphereKeywords(1000, "Sinusoidal"));
  std::unique_ptr<Projection> again(ProjectionFactory::Create(label));
  EXPECT_EQ("Equirectangular", again->ProjectionName());
  // The system table's other groups are there too.
  Pvl eq = mapLabel(sphereKeywords(1000, "Equirectangular"));
  // The written table has no Equirectangular group, so success here proves that its groups were
  // joined with the system's and did not replace them.
  std::unique_ptr<Projection> third(ProjectionFactory::Create(eq));
  EXPECT_EQ("Equirectangular", third->ProjectionName());
}

namespace {
  /**
   * In a fresh process, whose first projections are made on six threads at
   * once: exits 0 when every thread got the projection it asked for.
   */
  void firstProjectionsOnSixThreads() {
    // One slot per thread, allocated beforehand: each thread writes only its own element, so no
    // lock is needed. The slots are read after runTogether returns.
    std::vector<std::string> failures(6);
    OrvaTest::runTogether(6, [&](int i) {
      // Alternating names make threads ask for different plug-ins at the same moment, so a
      // mixed-up lookup shows as a wrong projection name and not only as an exception.
      const std::string name = i % 2 ? "Sinusoidal" : "Equirectangular";
      try {
        Pvl label = mapLabel(sphereKeywords(1000, name));
        std::unique_ptr<Projection> proj(ProjectionFactory::Create(label));
        if (proj->ProjectionName() != name) failures[i] = "got " + proj->ProjectionName();
      }
      catch (iException &) {
        // The text is saved inside the thread that caught the exception, and the entries are then
        // cleared so they do not linger.
        failures[i] = iException::Errors();
        iException::Clear();
      }
    });
    bool ok = true;
    for (int i = 0; i < 6; i++) {
      if (!failures[i].empty()) std::cerr << "thread " << i << ": " << failures[i] << "\n";
      ok = ok && failures[i].empty();
    }
    // The process has to end here: the caller's death test checks the exit code, and a normal
    // return would count as a failure.
    std::exit(ok ? 0 : 1);
  }
}

TEST(ProjectionFactoryCreate, TheFirstProjectionsOfAProcessOnSixThreads) {
  // The threadsafe style starts the test program anew for each child instead of only forking it,
  // so every run begins with the plug-in table unloaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A race in the first load depends on timing, so one passing run would say little; each
  // repetition is another first use.
  for (int run = 0; run < 4; run++) {
    EXPECT_EXIT(firstProjectionsOnSixThreads(), ::testing::ExitedWithCode(0), "") << "run " << run;
  }
}

TEST(ProjectionFactoryFromCube, InstallsThePixelMapperAndCorner) {
  Pvl label = mapLabel(plus(sphereKeywords(3396190.0, "Sinusoidal"),
                            {{"PixelResolution", "1000"}, {"UpperLeftCornerX", "-50000"},
                             {"UpperLeftCornerY", "20000"}}));
  std::unique_ptr<Projection> proj(ProjectionFactory::CreateFromCube(label));
  EXPECT_EQ(1000.0, proj->Resolution());
  // World (1, 1) is the center of the first pixel, half a pixel in from the corner: -50000 + 500 =
  // -49500 and, as y falls with increasing line, 20000 - 500 = 19500. The corner itself lies at
  // world 0.5, as the next checks confirm.
  ASSERT_TRUE(proj->SetWorld(1, 1));
  EXPECT_DOUBLE_EQ(-49500.0, proj->XCoordinate());
  EXPECT_DOUBLE_EQ(19500.0, proj->YCoordinate());
  EXPECT_DOUBLE_EQ(0.5, proj->ToWorldX(-50000.0));
  EXPECT_DOUBLE_EQ(0.5, proj->ToWorldY(20000.0));
  // The corner is appended to the projection's group: the label's own keyword stays first.
  PvlGroup group = proj->Mapping();
  EXPECT_EQ("-50000", std::string(group["UpperLeftCornerX"][0]));

  std::vector<std::string> missing = {"PixelResolution", "UpperLeftCornerX", "UpperLeftCornerY"};
  for (std::string const &name : missing) {
    // A new copy for each name, so that exactly one keyword is absent at a time and the error can
    // be put down to it.
    Pvl lacking = label;
    mapping(lacking).DeleteKeyword(name);
    std::string errors = OrvaTest::errorsOf([&] { ProjectionFactory::CreateFromCube(lacking); });
    EXPECT_EQ(0u, errors.find("**PROJECTION ERROR** Unable to initialize cube projection\n**PVL ERROR**"))
        << name << ": " << errors;
  }
}

TEST(ProjectionFactoryFromCube, ACubeWrittenByTheLibraryReadsBack) {
  OrvaTest::TempDir dir;
  {
    // The writing cube lives in its own block and is closed before the file is opened again, so
    // what follows is read from disk and not from this object.
    Orva::Cube cube;
    cube.setDimensions(4, 3, 1);
    cube.create(dir.file("map.cub"));
    cube.putGroup(mappingGroup(plus(sphereKeywords(3396190.0),
                                    {{"PixelResolution", "250"}, {"UpperLeftCornerX", "1000"},
                                     {"UpperLeftCornerY", "3000"}})));
    cube.close();
  }
  Orva::Cube cube;
  cube.open(dir.file("map.cub"));
  Projection *proj = cube.getProjection();
  ASSERT_NE(nullptr, proj);
  ASSERT_TRUE(proj->SetWorld(1, 1));
  // At 250 meters per pixel the center of the first pixel is 125 meters inside the corner: 1000 +
  // 125 and 3000 - 125.
  EXPECT_DOUBLE_EQ(1125.0, proj->XCoordinate());
  EXPECT_DOUBLE_EQ(2875.0, proj->YCoordinate());
  double a = 3396190.0;
  // Equirectangular y on a sphere is the radius times the latitude in radians, so the latitude is
  // y / a turned into degrees.
  EXPECT_NEAR(2875.0 / a * 180 / M_PI, proj->UniversalLatitude(), 1e-12);
  // Going back from ground to world must return to pixel (1, 1), which checks the mapper in both
  // directions.
  ASSERT_TRUE(proj->SetUniversalGround(proj->UniversalLatitude(), proj->UniversalLongitude()));
  EXPECT_NEAR(1.0, proj->WorldX(), 1e-9);
  EXPECT_NEAR(1.0, proj->WorldY(), 1e-9);

  // A label read from a file makes the message name that file; the labels built in memory above
  // give the same message without a name.
  std::string errors = OrvaTest::errorsOf([&] {
    Pvl label;
    label.Read(dir.file("map.cub"));
    mapping(label).DeleteKeyword("PixelResolution");
    ProjectionFactory::CreateFromCube(label);
  });
  EXPECT_EQ(0u, errors.find("**PROJECTION ERROR** Unable to initialize cube projection from file [" +
                            dir.file("map.cub") + "]")) << errors;
}

TEST(ProjectionFactoryForCube, ResolutionAndScaleFromEachOther) {
  // 2 pi R = 360 km: 100 meters per pixel is 10 pixels per degree.
  double radius = 360000.0 / 6.283185307179586;
  // Two degrees each way at 1000 meters per degree is 2000 meters, hence the 20 samples and 20
  // lines expected at 100 meters per pixel.
  Keywords range = {{"MinimumLatitude", "-1"}, {"MaximumLatitude", "1"},
                    {"MinimumLongitude", "0"}, {"MaximumLongitude", "2"}};
  Pvl byResolution = mapLabel(plus(plus(sphereKeywords(radius), range), {{"PixelResolution", "100"}}));
  int samples = 0, lines = 0;
  std::unique_ptr<Projection> a(ProjectionFactory::CreateForCube(byResolution, samples, lines, false));
  // The missing partner is written back into the caller's label: 360000 / (360 * 100) = 10 here,
  // and the reverse, 100 from a scale of 10, for the second label.
  EXPECT_EQ("10.0", value(byResolution, "Scale"));
  EXPECT_EQ("pixels/degree", mapping(byResolution)["Scale"].Unit());

  Pvl byScale = mapLabel(plus(plus(sphereKeywords(radius), range), {{"Scale", "10"}}));
  // An entry the caller recorded before stays: only the missing-resolution error is dropped.
  iException::Message(iException::UserError, "recorded earlier", "test", 1);
  std::unique_ptr<Projection> b(ProjectionFactory::CreateForCube(byScale, samples, lines, false));
  // An exact comparison: the recovered PixelResolution error must be gone and nothing may be added
  // to the caller's entry. The list is then cleared so that this entry does not stay behind.
  EXPECT_EQ("**USER ERROR** recorded earlier", iException::Errors());
  iException::Clear();
  EXPECT_EQ("100.0", value(byScale, "PixelResolution"));
  EXPECT_EQ("meters/pixel", mapping(byScale)["PixelResolution"].Unit());
  EXPECT_EQ(20, samples);
  EXPECT_EQ(20, lines);
}

TEST(ProjectionFactoryForCube, SnapsTheCornerAndSizesToTheNearestPixel) {
  // On the degree sphere the equirectangular x and y are the longitude and
  // latitude in degrees, so a ground range gives exact projection extents.
  struct Case {
    double minLon, maxLon, minLat, maxLat, res;
    double cornerX, cornerY;
    int samples, lines;
  };
  // In the first row 12.34 snaps down to 12 and the top 12.34 up to 13; the width 24.49 - 12 =
  // 12.49 rounds to 12 samples. The second row misses the grid by 1e-10 and 1e-9, within the
  // tolerance of 1e-6, so its corner stays unsnapped. The last row uses half-meter pixels: 20 /
  // 0.5 = 40 samples and 10 / 0.5 = 20 lines.
  Case cases[] = {
    {12.34, 24.49, 0.0, 12.34, 1.0, 12.0, 13.0, 12, 13},
    {12.0000000001, 24.49, 0.0, 12.999999999, 1.0, 12.0000000001, 12.999999999, 12, 13},
    {12.0, 24.49, 0.0, 13.0, 1.0, 12.0, 13.0, 12, 13},
    {-10.0, 10.0, -5.0, 5.0, 0.5, -10.0, 5.0, 40, 20},
  };
  for (Case const &c : cases) {
    std::ostringstream os;
    os.precision(17);
    // Reuses one stream, emptied on each call, so the 17-digit precision set above holds for every
    // number. Fewer digits could round 12.0000000001 to 12 and lose what the second row checks.
    auto text = [&os](double v) { os.str(""); os << v; return os.str(); };
    Pvl label = mapLabel(plus(sphereKeywords(DegreeSphere),
                              {{"MinimumLongitude", text(c.minLon)}, {"MaximumLongitude", text(c.maxLon)},
                               {"MinimumLatitude", text(c.minLat)}, {"MaximumLatitude", text(c.maxLat)},
                               {"PixelResolution", text(c.res)}}));
    int samples = 0, lines = 0;
    std::unique_ptr<Projection> proj(ProjectionFactory::CreateForCube(label, samples, lines, false));
    EXPECT_EQ(c.samples, samples) << c.minLon;
    EXPECT_EQ(c.lines, lines) << c.minLon;
    EXPECT_NEAR(c.cornerX, mapping(label)["UpperLeftCornerX"][0].ToDouble(), 1e-9) << c.minLon;
    EXPECT_NEAR(c.cornerY, mapping(label)["UpperLeftCornerY"][0].ToDouble(), 1e-9) << c.minLon;
    // The returned projection maps the corner pixel.
    ASSERT_TRUE(proj->SetWorld(0.5, 0.5));
    EXPECT_NEAR(c.cornerX, proj->XCoordinate(), 1e-9);
  }
}

// Sinusoidal x is R * (lon - 45 degrees) * cos(lat), widest at the equator, so the script adds
// latitude 0 to the two latitude limits. The left limit -889120.46 snaps to -1921 * 463 = -889423
// and the top 1185493.95 to 2561 * 463 = 1185743. The unsnapped right and bottom limits then give
// about 3841.35 by 3841.23 pixels, so 3841 each way.
TEST(ProjectionFactoryForCube, MarsSizesAgreeWithProjAndNumpy) {
  Pvl label = mapLabel(plus(sphereKeywords(3396190.0, "Sinusoidal"),
                            {{"CenterLongitude", "45"}, {"MinimumLatitude", "-10"},
                             {"MaximumLatitude", "20"}, {"MinimumLongitude", "30"},
                             {"MaximumLongitude", "60"}, {"PixelResolution", "463.0"}}));
  // The base list already holds CenterLongitude 0 and plus has appended a second one, so the
  // keyword is deleted and added again to leave 45 as the value in force.
  mapping(label).DeleteKeyword("CenterLongitude");
  mapping(label).AddKeyword(PvlKeyword("CenterLongitude", "45"));
  int samples = 0, lines = 0;
  std::unique_ptr<Projection> proj(ProjectionFactory::CreateForCube(label, samples, lines, false));

  // The extent of the same points in PROJ, then the snap and size in numpy.
  std::string out = OrvaTest::python(
      "import numpy as np\n"
      "from pyproj import Proj\n"
      "p = Proj(proj='sinu', R=3396190.0, lon_0=45)\n"
      "pts = [(lon, lat) for lat in (-10, 0, 20) for lon in (30, 60)]\n"
      "x, y = p([q[0] for q in pts], [q[1] for q in pts])\n"
      "res = 463.0\n"
      "minx, maxx, miny, maxy = min(x), max(x), min(y), max(y)\n"
      "r = abs(np.fmod(minx, res))\n"
      "if r > 1e-6 and res - r > 1e-6: minx = np.floor(minx / res) * res\n"
      "r = abs(np.fmod(maxy, res))\n"
      "if r > 1e-6 and res - r > 1e-6: maxy = np.ceil(maxy / res) * res\n"
      "print(int((maxx - minx) / res + 0.5), int((maxy - miny) / res + 0.5), repr(minx), repr(maxy))\n");
  std::istringstream in(out);
  int wantSamples, wantLines;
  double cornerX, cornerY;
  // Stops the test with the script's output when Python fails or prints anything but two integers
  // and two numbers.
  ASSERT_TRUE(in >> wantSamples >> wantLines >> cornerX >> cornerY) << out;
  EXPECT_EQ(wantSamples, samples);
  EXPECT_EQ(wantLines, lines);
  EXPECT_NEAR(cornerX, mapping(label)["UpperLeftCornerX"][0].ToDouble(), 1e-3);
  EXPECT_NEAR(cornerY, mapping(label)["UpperLeftCornerY"][0].ToDouble(), 1e-3);
}

TEST(ProjectionFactoryForCube, WritesSixKeywordsWithTheirUnits) {
  Pvl label = mapLabel(plus(sphereKeywords(3396190.0),
                            {{"MinimumLatitude", "0"}, {"MaximumLatitude", "1"},
                             {"MinimumLongitude", "0"}, {"MaximumLongitude", "1"},
                             {"PixelResolution", "333.3"}}));
  // Deleting and adding these again fixes their order in the group: TargetName, the radii, then
  // PixelResolution. The values carry no units at this point, so the units checked below must come
  // from the factory.
  mapping(label).DeleteKeyword("PixelResolution");
  mapping(label).DeleteKeyword("EquatorialRadius");
  mapping(label).DeleteKeyword("PolarRadius");
  mapping(label).AddKeyword(PvlKeyword("TargetName", "Mars"));
  mapping(label).AddKeyword(PvlKeyword("EquatorialRadius", "3396190.0"));
  mapping(label).AddKeyword(PvlKeyword("PolarRadius", "3396190.0"));
  mapping(label).AddKeyword(PvlKeyword("PixelResolution", "333.3"));
  int samples = 0, lines = 0;
  std::unique_ptr<Projection> proj(ProjectionFactory::CreateForCube(label, samples, lines, false));
  PvlGroup &group = mapping(label);
  std::vector<std::pair<std::string, std::string>> units = {
    {"PixelResolution", "meters/pixel"}, {"Scale", "pixels/degree"},
    {"UpperLeftCornerX", "meters"}, {"UpperLeftCornerY", "meters"},
    {"EquatorialRadius", "meters"}, {"PolarRadius", "meters"}};
  for (auto const &u : units) EXPECT_EQ(u.second, group[u.first.c_str()].Unit()) << u.first;
  // Appended keywords come in the write-back order; the radii kept their places.
  std::vector<std::string> names;
  for (int i = 0; i < group.Keywords(); i++) names.push_back(group[i].Name());
  // Gives the position of a name in the group, or the number of names if it is absent; a group
  // without Scale would therefore fail the first comparison.
  auto at = [&names](std::string const &n) {
    return std::find(names.begin(), names.end(), n) - names.begin();
  };
  EXPECT_LT(at("Scale"), at("UpperLeftCornerX"));
  EXPECT_LT(at("UpperLeftCornerX"), at("UpperLeftCornerY"));
  // Scale = 2 pi R / (360 res), 14 significant digits.
  EXPECT_EQ(Orva::iString(6.283185307179586 * 3396190.0 / (333.3 * 360.0)), std::string(group["Scale"][0]));
  // The range starts at the center longitude, where x is 0 and already on the pixel grid, so
  // snapping must leave it at zero.
  EXPECT_EQ("0.0", std::string(group["UpperLeftCornerX"][0]));
}

TEST(ProjectionFactoryForCube, CubeLabelsKeepOrChangeTheirSize) {
  // These keywords describe an existing map cube with its corner at (-3, 4); the first half of the
  // test must keep that corner and the second must replace it.
  Keywords keywords = plus(sphereKeywords(DegreeSphere),
                           {{"PixelResolution", "1"}, {"UpperLeftCornerX", "-3"},
                            {"UpperLeftCornerY", "4"}});
  Pvl keep = cubeLabel(keywords, 7, 9);
  int samples = 0, lines = 0;
  // With sizeMatch true the size comes from the label's Dimensions group, so no ground range is
  // needed. The corner's text stays as it was and only gains its unit.
  std::unique_ptr<Projection> kept(ProjectionFactory::CreateForCube(keep, samples, lines, true));
  EXPECT_EQ(7, samples);
  EXPECT_EQ(9, lines);
  EXPECT_EQ("-3", value(keep, "UpperLeftCornerX"));
  EXPECT_EQ("meters", mapping(keep)["UpperLeftCornerX"].Unit());
  ASSERT_TRUE(kept->SetWorld(0.5, 0.5));
  EXPECT_NEAR(-3.0, kept->XCoordinate(), 1e-12);

  Pvl resize = cubeLabel(plus(keywords, {{"MinimumLatitude", "0"}, {"MaximumLatitude", "2"},
                                         {"MinimumLongitude", "10"}, {"MaximumLongitude", "15"}}),
                         7, 9);
  // With sizeMatch false the 7 by 9 size is ignored: longitudes 10 to 15 and latitudes 0 to 2 at
  // one meter per degree give 5 samples and 2 lines, with the corner at (10, 2).
  std::unique_ptr<Projection> resized(ProjectionFactory::CreateForCube(resize, samples, lines, false));
  EXPECT_EQ(5, samples);
  EXPECT_EQ(2, lines);
  EXPECT_NEAR(10.0, mapping(resize)["UpperLeftCornerX"][0].ToDouble(), 1e-9);
  EXPECT_NEAR(2.0, mapping(resize)["UpperLeftCornerY"][0].ToDouble(), 1e-9);
  // The returned projection's own group holds the new corner, once.
  PvlGroup own = resized->Mapping();
  // The projection holds its own copy of the group, so the new corner must reach that copy as well
  // as the label; a stale -3 would show here.
  EXPECT_NEAR(10.0, own["UpperLeftCornerX"][0].ToDouble(), 1e-9);
  EXPECT_NEAR(2.0, own["UpperLeftCornerY"][0].ToDouble(), 1e-9);
  EXPECT_EQ("meters", own["UpperLeftCornerX"].Unit());
  ASSERT_TRUE(resized->SetWorld(0.5, 0.5));
  EXPECT_NEAR(10.0, resized->XCoordinate(), 1e-9);
  EXPECT_NEAR(2.0, resized->YCoordinate(), 1e-9);
}

TEST(ProjectionFactoryForCube, Failures) {
  std::string const create = "**PROJECTION ERROR** Unable to create projection";
  Keywords range = {{"MinimumLatitude", "0"}, {"MaximumLatitude", "1"},
                    {"MinimumLongitude", "0"}, {"MaximumLongitude", "1"}};
  // Each label breaks one step of the sizing, and second names the entry that must come straight
  // below the outer message, so a case that fails for another reason is noticed.
  struct Case {
    Pvl label;
    std::string second;   // the entry below "Unable to create projection"
  };
  std::vector<Case> cases;
  // Neither PixelResolution nor Scale: the failed fallback keeps the missing
  // resolution's entry below its own.
  cases.push_back({mapLabel(plus(sphereKeywords(DegreeSphere), range)),
                   "**PVL ERROR** Keyword [Scale] does not exist in [Group = Mapping]\n"
                   "**PVL ERROR** Keyword [PixelResolution] does not exist in [Group = Mapping]"});
  // The resolution is present but no ground range at all.
  cases.push_back({mapLabel(plus(sphereKeywords(DegreeSphere), {{"PixelResolution", "1"}})),
                   "**PROJECTION ERROR** Invalid ground range [MinimumLatitude,MaximumLatitude,"
                   "MinimumLongitude,MaximumLongitude] missing or invalid"});
  // All four limits are present, but the longitudes span 400 degrees, more than a full turn, so
  // the range is refused with a different message.
  cases.push_back({mapLabel(plus(sphereKeywords(DegreeSphere),
                                 {{"PixelResolution", "1"}, {"MinimumLatitude", "0"},
                                  {"MaximumLatitude", "1"}, {"MinimumLongitude", "0"},
                                  {"MaximumLongitude", "400"}})),
                   "**PROJECTION ERROR** Invalid ground range [MinimumLatitude,MaximumLatitude,"
                   "MinimumLongitude,MaximumLongitude] cause invalid computation of image size"});
  // A zero resolution would be a divisor when the size is computed, so it has to be rejected
  // before that.
  cases.push_back({mapLabel(plus(plus(sphereKeywords(DegreeSphere), range), {{"PixelResolution", "0"}})),
                   "**PROJECTION ERROR** The pixel resolution [0.0]"});
  // The negative scale turns into a negative resolution, 360 / (360 * -4) = -0.25 meters. The text
  // stops at the bracket, so the printed value is not pinned.
  cases.push_back({mapLabel(plus(plus(sphereKeywords(DegreeSphere), range), {{"Scale", "-4"}})),
                   "**PROJECTION ERROR** The pixel resolution ["});
  // One meter divided by 1e-300 is a finite double but far beyond what an int can hold, so the
  // size must be tested before it is converted.
  cases.push_back({mapLabel(plus(plus(sphereKeywords(DegreeSphere), range), {{"PixelResolution", "1e-300"}})),
                   "**PROJECTION ERROR** The ground range gives ["});
  // One meter across at 100 meters per pixel gives 0.01 + 0.5 = 0.51 samples, which would truncate
  // to an image of zero samples.
  cases.push_back({mapLabel(plus(plus(sphereKeywords(DegreeSphere), range), {{"PixelResolution", "100"}})),
                   "**PROJECTION ERROR** The ground range gives [0.51"});
  for (Case &c : cases) {
    std::string errors = OrvaTest::errorsOf([&] {
      int samples, lines;
      ProjectionFactory::CreateForCube(c.label, samples, lines, false);
    });
    EXPECT_EQ(0u, errors.find(create + "\n" + c.second)) << errors;
  }

  // Without radii the projection takes them from the target, but the label lacks them.
  Keywords noRadii;
  // Removes both radii from an otherwise complete label, so the only thing that can stop the
  // sizing is the lookup of the radii in the group.
  for (auto const &k : plus(plus(sphereKeywords(DegreeSphere), range), {{"PixelResolution", "1"}})) {
    if (k.first != "EquatorialRadius" && k.first != "PolarRadius") noRadii.push_back(k);
  }
  noRadii.push_back({"TargetName", "Mars"});
  Pvl label = mapLabel(noRadii);
  std::string errors = OrvaTest::errorsOf([&] {
    int samples, lines;
    ProjectionFactory::CreateForCube(label, samples, lines, false);
  });
  EXPECT_EQ(0u, errors.find(create + "\n**PVL ERROR**")) << errors;

  // The first creation's errors carry only the factory's own words.
  Pvl broken = mapLabel(plus(sphereKeywords(-1), range));
  errors = OrvaTest::errorsOf([&] {
    int samples, lines;
    ProjectionFactory::CreateForCube(broken, samples, lines, false);
  });
  // The factory's initialization message is at the very start, so it was not wrapped in the
  // "Unable to create projection" entry that later failures get.
  EXPECT_EQ(0u, errors.find("**I/O ERROR** Unable to initialize Projection information")) << errors;
}
