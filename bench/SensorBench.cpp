// Sensor::SetLookDirection over a 64 x 64 grid of look directions (up to 20
// degrees from nadir) on the ellipsoid and on two global DEMs of one post per
// degree (a constant radius and a hill); "over_ellipsoid" divides each DEM
// time by the ellipsoid's. Sensor::DemRadius at 100,000 ground points is
// timed against a bilinear lookup in a plain array of the same posts
// ("over_array"). The SPICE cube holds the cached tables of the test scene;
// the DEMs use the test tree's equirectangular projection plug-in.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "SpiceFixture.h"

#include "Cube.h"
#include "iException.h"
#include "CubeManager.h"
#include "iString.h"
#include "iTime.h"
#include "LineManager.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Sensor.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

namespace OrvaTest {
  //! The test tree the fixture's kernel names point into.
  std::string testTree() {
    // Returns the same build-time path that main puts into ZEZUZODU, so the kernel names and the
    // preferences resolve against one tree.
    return ORVA_BENCH_TREE;
  }
}

namespace {
  using OrvaBench::seconds;

  // Radius in metres, written to the DEM labels as both the equatorial and the polar radius. Res
  // is the length of one degree on that sphere, about 59,275 m.
  const double A = 3396190.0;
  const double Res = A * M_PI / 180.0;
  // A global grid of 360 x 180 posts plus one extra post on each edge, so that a bilinear lookup
  // near longitude 0 or 360 still finds both neighbours.
  const int Samples = 362, Lines = 182;
  const int Grid = 64;
  const double Et = 1005.0;

  // Radius in metres of a hill 40 km high centred on 23 N, 10 E. Longitude is scaled by the cosine
  // of the centre latitude to make the hill round; three degrees from the centre its height has
  // dropped to 1/e of the peak.
  double hill(double lat, double lon) {
    double dlat = lat - 23.0, dlon = (lon - 10.0) * std::cos(23.0 * M_PI / 180.0);
    return 3390000.0 + 40000.0 * std::exp(-(dlat * dlat + dlon * dlon) / 9.0);
  }

  // Takes two unused arguments so that it fits the same function pointer as hill.
  double constant(double, double) {
    return 3401000.0;
  }

  //! Posts of the DEM, line by line, as the cube stores them.
  std::vector<float> posts(double (*radius)(double, double)) {
    std::vector<float> p(Samples * Lines);
    for (int l = 1; l <= Lines; l++) {
      for (int s = 1; s <= Samples; s++) p[(l - 1) * Samples + s - 1] = radius(91.5 - l, s - 1.5);
    }
    return p;
  }

  std::string writeDem(std::string const &name, double (*radius)(double, double)) {
    std::string path = OrvaBench::path(name + ".cub");
    std::vector<float> p = posts(radius);
    Orva::Cube cube;
    cube.setDimensions(Samples, Lines, 1);
    cube.setPixelType(Orva::Real);
    cube.create(path);
    Orva::LineManager line(cube);
    // Starting from the first post rather than from zero gives the constant DEM equal minimum and
    // maximum radii.
    float lo = p[0], hi = p[0];
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) {
        float v = p[(line.Line() - 1) * Samples + i];
        line[i] = v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      cube.write(line);
    }
    Orva::PvlGroup mapping("Mapping");
    auto add = [&mapping](std::string const &key, Orva::iString const &value) {
      mapping.AddKeyword(Orva::PvlKeyword(key, value));
    };
    add("ProjectionName", "Equirectangular");
    add("EquatorialRadius", Orva::iString(A, 17));
    add("PolarRadius", Orva::iString(A, 17));
    add("LatitudeType", "Planetocentric");
    add("LongitudeDirection", "PositiveEast");
    add("LongitudeDomain", "360");
    add("CenterLongitude", "180.0");
    add("CenterLatitude", "0.0");
    add("PixelResolution", Orva::iString(Res, 17));
    add("Scale", "1.0");
    add("UpperLeftCornerX", Orva::iString(-181.0 * Res, 17));
    add("UpperLeftCornerY", Orva::iString(91.0 * Res, 17));
    cube.putGroup(mapping);
    Orva::TableRecord record;
    Orva::TableField minField("MinimumRadius", Orva::TableField::Double);
    Orva::TableField maxField("MaximumRadius", Orva::TableField::Double);
    record += minField;
    record += maxField;
    // The table holds kilometres while the posts are metres; the constant DEM gets 3401 in both
    // fields.
    record[0] = lo / 1000.0;
    record[1] = hi / 1000.0;
    Orva::Table table("ShapeModelStatistics", record);
    table += record;
    cube.write(table);
    cube.close();
    return path;
  }

  //! The SPICE cube, naming the DEM when one is given.
  std::string spiceCube(std::string const &name, std::string const &dem) {
    // This adds the same extension as writeDem, so a SPICE cube and its DEM need different names
    // or one would overwrite the other.
    std::string path = OrvaBench::path(name + ".cub");
    OrvaTest::writeSpiceCube(path, OrvaTest::SpiceScene(), [&dem](Orva::Pvl &lab) {
      if (!dem.empty()) {
        lab.FindGroup("Kernels", Orva::Pvl::Traverse)
            .AddKeyword(Orva::PvlKeyword("ElevationModel", dem));
      }
    });
    return path;
  }

  // Paths of the three SPICE cubes; hillDem is the elevation cube that the hill cube's label
  // names.
  struct Files {
    std::string ellipsoid, constant, hill, hillDem;
  };

  // Builds the cubes on the first call and hands out the same paths afterwards. The callers ask
  // for them before their timed loops, so the writing is not measured. The output directory must
  // exist by then.
  Files const &files() {
    static Files f;
    if (f.ellipsoid.empty()) {
      f.ellipsoid = spiceCube("ellipsoid", "");
      f.constant = spiceCube("constant", writeDem("constantdem", constant));
      f.hillDem = writeDem("hilldem", hill);
      f.hill = spiceCube("hill", f.hillDem);
    }
    return f;
  }

  // Mean seconds per grid by surface name, kept between benchmarks. Google Benchmark may call a
  // function several times while it settles the iteration count; the last call's value stays.
  std::map<std::string, double> &lookTimes() {
    static std::map<std::string, double> times;
    return times;
  }

  void lookGrid(benchmark::State &state, std::string const &name, std::string const &cube) {
    Orva::Pvl lab(cube);
    Orva::Sensor sensor(lab);
    sensor.SetTime(Orva::iTime(Et));
    double span = std::tan(20.0 * M_PI / 180.0);
    double total = 0.0;
    long hits = 0;
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < Grid; i++) {
        for (int j = 0; j < Grid; j++) {
          // Each axis runs evenly from -tan(20°) to +tan(20°), i = 0 and i = 63 being the ends, so
          // the corner looks tilt about 27 degrees from the z axis. The vector is not of unit
          // length.
          double v[3] = {span * (2.0 * i / (Grid - 1) - 1.0), span * (2.0 * j / (Grid - 1) - 1.0),
                         1.0};
          hits += sensor.SetLookDirection(v);
        }
      }
      double elapsed = seconds(start);
      total += elapsed;
      state.SetIterationTime(elapsed);
    }
    double perGrid = total / state.iterations();
    lookTimes()[name] = perGrid;
    state.counters["looks_per_s"] = Grid * Grid / perGrid;
    state.counters["hit_fraction"] = (double) hits / (Grid * Grid * state.iterations());
    // The ellipsoid has to run first, which the registration order below gives. If a filter leaves
    // it out, the counter is omitted; without the count test, operator[] would insert a zero to
    // divide by.
    if (name != "ellipsoid" && lookTimes().count("ellipsoid")) {
      state.counters["over_ellipsoid"] = perGrid / lookTimes()["ellipsoid"];
    }
  }
}

static void BM_LookEllipsoid(benchmark::State &state) {
  lookGrid(state, "ellipsoid", files().ellipsoid);
}
BENCHMARK(BM_LookEllipsoid)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_LookConstantDem(benchmark::State &state) {
  lookGrid(state, "constant", files().constant);
}
BENCHMARK(BM_LookConstantDem)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_LookHillDem(benchmark::State &state) {
  lookGrid(state, "hill", files().hill);
}
BENCHMARK(BM_LookHillDem)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_DemRadius(benchmark::State &state) {
  Orva::Pvl lab(files().hill);
  Orva::Sensor sensor(lab);
  const int points = 100000;
  std::vector<double> lats(points), lons(points);
  for (int i = 0; i < points; i++) {
    // A walk over the hill region, as the ground points of one image come.
    lats[i] = 10.0 + 25.0 * (i % 317) / 317.0;
    // Latitude runs through 317 steps for each longitude step, so consecutive points mostly share
    // a one-degree cell. The integer division i / 317 is intended: it reaches 315, which takes
    // longitude from 355 across 360 to just under 15.
    lons[i] = 355.0 + 20.0 * (i / 317) / (points / 317.0);
    if (lons[i] >= 360.0) lons[i] -= 360.0;
  }
  double total = 0.0, sum = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < points; i++) sum += sensor.DemRadius(lats[i], lons[i]);
    double elapsed = seconds(start);
    total += elapsed;
    state.SetIterationTime(elapsed);
  }
  benchmark::DoNotOptimize(sum);
  double perRun = total / state.iterations();

  // The yardstick: bilinear interpolation in a plain array of the same posts.
  std::vector<float> p = posts(hill);
  auto start = std::chrono::steady_clock::now();
  double plainSum = 0.0;
  for (int i = 0; i < points; i++) {
    double dlon = lons[i] - 180.0;
    if (dlon < -180.0) dlon += 360.0;
    if (dlon > 180.0) dlon -= 360.0;
    double sample = dlon + 181.0 + 0.5, line = 91.0 - lats[i] + 0.5;
    int s = (int) sample, l = (int) line;
    double fs = sample - s, fl = line - l;
    const float *w = &p[(l - 1) * Samples + s - 1];
    plainSum += ((1 - fs) * (1 - fl) * w[0] + fs * (1 - fl) * w[1] +
                 (1 - fs) * fl * w[Samples] + fs * fl * w[Samples + 1]) / 1000.0;
  }
  double plain = seconds(start);
  benchmark::DoNotOptimize(plainSum);
  // The array loop is timed over a single pass, whereas perRun is the mean over the iterations.
  state.counters["over_array"] = perRun / plain;
  state.counters["lookups_per_s"] = points / perRun;
}
BENCHMARK(BM_DemRadius)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv);
  if (!OrvaBench::makeDefaultDir(argv[0], "sensor-bench")) return 1;
  // The DEMs' projection plug-in is the test tree's.
  setenv("ZEZUZODU", ORVA_BENCH_TREE, 1);

  int status = 0;
  try {
    OrvaBench::quietPreferences();
    int restCount = (int) rest.size();
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // Done before removeDefaultDir, while the directory holding the cubes still exists.
    Orva::CubeManager::p_instance.CleanCubes();
  }
  catch (Orva::iException &) {
    // The exception becomes the exit status here, so shutdown and the directory removal below
    // still run.
    status = Orva::iException::Report(false);
  }
  benchmark::Shutdown();
  OrvaBench::removeDefaultDir();
  return status;
}
