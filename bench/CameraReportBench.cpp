// The camera reports on a framing test camera of 64 x 64 pixels (the test
// tree's TESTCRAFT/FRAMECAM plug-in over the analytic tables of the tests).
//
// BM_CameraStatistics: CameraStatistics with both increments 1; "ratio"
// divides its time per grid point by that of Camera::SetImage alone.
//
// BM_GroundRangeResolution: the once-per-camera outline walk on a new camera
// each iteration; "ratio" divides its time per pixel corner of the outline by
// that of Camera::SetImage alone at the same corners.
//
// BM_GroundGridCreateGrid: GroundGrid::CreateGrid of four latitude and four
// longitude lines over the camera; "calls" counts the ground-to-image calls
// per set bit.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "CameraFixture.h"

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraStatistics.h"
#include "GroundGrid.h"
#include "Latitude.h"
#include "Longitude.h"
#include "UniversalGroundMap.h"
#include "Pvl.h"

namespace OrvaTest {
  //! The test tree the fixture's names point into.
  std::string testTree() {
    return ORVA_BENCH_TREE;
  }
}

namespace {
  using OrvaBench::seconds;

  const int Size = 64;

  //! The cube, written once into a temporary folder.
  std::string cubePath() {
    static std::string path;
    if (!path.empty()) return path;
    setenv("ZEZUZODU", ORVA_BENCH_TREE, 1);
    OrvaBench::quietPreferences();
    static OrvaBench::TempFolder folder("orvacamerareportbench");
    path = folder.path() + "/frame.cub";
    OrvaTest::CameraCube c;
    c.scene.samples = Size;
    c.scene.lines = Size;
    OrvaTest::writeCameraCube(path, c);
    return path;
  }

  std::unique_ptr<Orva::Camera> camera(Orva::Pvl &label) {
    label = Orva::Pvl(cubePath());
    return std::unique_ptr<Orva::Camera>(Orva::CameraFactory::Create(label));
  }

  //! A grid that counts its ground-to-image calls.
  class CountingGrid : public Orva::GroundGrid {
    public:
      using GroundGrid::GroundGrid;
      bool GetXY(Orva::Latitude lat, Orva::Longitude lon, unsigned int &x,
                 unsigned int &y) override {
        calls++;
        return GroundGrid::GetXY(lat, lon, x, y);
      }
      long long calls = 0;
  };

  //! Seconds per SetImage over a list of positions.
  double perSetImage(Orva::Camera &cam, std::vector<std::pair<double, double> > const &at) {
    auto start = std::chrono::steady_clock::now();
    for (int repeat = 0; repeat < 5; repeat++) {
      for (auto const &p : at) benchmark::DoNotOptimize(cam.SetImage(p.first, p.second));
    }
    return seconds(start) / (5.0 * at.size());
  }
}

static void BM_CameraStatistics(benchmark::State &state) {
  Orva::Pvl label;
  std::unique_ptr<Orva::Camera> cam = camera(label);
  double total = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Orva::CameraStatistics stats(cam.get(), 1, 1);
    benchmark::DoNotOptimize(stats.getLatStat());
    double elapsed = seconds(start);
    total += elapsed;
    state.SetIterationTime(elapsed);
  }
  std::vector<std::pair<double, double> > grid;
  for (int l = 1; l <= Size; l++) {
    for (int s = 1; s <= Size; s++) grid.push_back({s, l});
  }
  double points = double(Size) * Size;
  state.counters["ratio"] = total / state.iterations() / points / perSetImage(*cam, grid);
  state.counters["points"] = points;
}
BENCHMARK(BM_CameraStatistics)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_GroundRangeResolution(benchmark::State &state) {
  double total = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    Orva::Pvl label;
    std::unique_ptr<Orva::Camera> cam = camera(label);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    cam->GroundRangeResolution();
    double elapsed = seconds(start);
    total += elapsed;
    state.SetIterationTime(elapsed);
  }
  // The corners of the outline: the first and last corner lines whole, two per line between.
  std::vector<std::pair<double, double> > corners;
  for (int l = 0; l <= Size; l++) {
    for (int s = 0; s <= Size; s++) {
      if (l == 0 || l == Size || s == 0 || s == Size) corners.push_back({s + 0.5, l + 0.5});
    }
  }
  Orva::Pvl label;
  std::unique_ptr<Orva::Camera> cam = camera(label);
  state.counters["ratio"] =
      total / state.iterations() / corners.size() / perSetImage(*cam, corners);
  state.counters["corners"] = double(corners.size());
}
BENCHMARK(BM_GroundRangeResolution)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_GroundGridCreateGrid(benchmark::State &state) {
  Orva::Pvl label;
  label = Orva::Pvl(cubePath());
  Orva::UniversalGroundMap gmap(label);
  Orva::Pvl basic;
  gmap.GetCamera()->BasicMapping(basic);
  Orva::PvlGroup &mapping = basic.FindGroup("Mapping");
  double minLat = mapping["MinimumLatitude"][0].ToDouble();
  double maxLat = mapping["MaximumLatitude"][0].ToDouble();
  double minLon = mapping["MinimumLongitude"][0].ToDouble();
  double maxLon = mapping["MaximumLongitude"][0].ToDouble();
  CountingGrid grid(&gmap, false, Size, Size);
  for (auto _ : state) {
    grid.calls = 0;
    auto start = std::chrono::steady_clock::now();
    grid.CreateGrid(Orva::Latitude(minLat, Orva::Angle::Degrees),
                    Orva::Longitude(minLon, Orva::Angle::Degrees),
                    Orva::Angle((maxLat - minLat) / 4.0, Orva::Angle::Degrees),
                    Orva::Angle((maxLon - minLon) / 4.0, Orva::Angle::Degrees), 0);
    double elapsed = seconds(start);
    state.SetIterationTime(elapsed);
  }
  long long bits = 0;
  for (int y = 0; y < Size; y++) {
    for (int x = 0; x < Size; x++) bits += grid.PixelOnGrid(x, y) ? 1 : 0;
  }
  state.counters["calls"] = bits ? double(grid.calls) / bits : 0.0;
  state.counters["bits"] = double(bits);
}
BENCHMARK(BM_GroundGridCreateGrid)->UseManualTime()->Unit(benchmark::kMillisecond);
