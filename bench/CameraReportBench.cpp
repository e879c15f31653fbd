// The camera reports on a framing test camera of 64 x 64 pixels (the test
// tree's TESTCRAFT/FRAMECAM plug-in over the analytic tables of the tests).
//
// BM_CameraStatistics: CameraStatistics with both increments 1; "ratio"
// divides its time per grid point by that of Camera::SetImage alone.
//
// BM_GroundRangeResolution: the once-per-camera outline walk on a new camera
// each iteration; "ratio" divides its time per pixel corner of the outline by
// that of Camera::SetImage alone at the same corners.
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
    char dir[] = "/tmp/orvacamerareportbench-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    path = std::string(dir) + "/frame.cub";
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
