// Cutting footprints into overlaps.
//
// Search/N: FindImageOverlaps(serials, polygons) over a brick-laid grid of N
// footprints of 4 x 4 degrees, 3 degrees apart in their row and half a step
// shifted from row to row, so that each meets its 2 row neighbours and 2 to 4
// of the rows above and below (4 to 6 neighbours inside the grid, fewer at its
// border). The yardstick is a plain GEOS HeuristicOverlay intersection of
// every pair of footprints whose envelopes meet. Counters: "ratio" is the
// search time over the yardstick's, "growth" the search time for N over the
// time for N / 4 (the previous size), about 4 for a search linear in the
// number of overlaps.
//
// Threaded/N: the same footprints stored as "Footprint" blobs of N map cubes.
// The search on the calling thread, FindImageOverlaps(list), is compared with
// the threaded search FindImageOverlaps(list, file), which writes overlaps
// pass by pass while it runs. Counters: "threaded_over_direct" wall time,
// "direct_peak_MiB" and "threaded_peak_MiB" the peak resident memory growth
// of each (the threaded form only holds the unfinished tail of the list).
//
// The program needs ZEZUZODU naming an installation tree with the test
// projection plug-in (the build's testtree, set by default).
//
// Options (besides Google Benchmark's own):
//   --dir=PATH   where the cubes and lists go; default a new directory beside the program
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <geos/geom/Geometry.h>
#include <geos/geom/HeuristicOverlay.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKTReader.h>

#include "BenchSupport.h"
#include "MapCubeTestSupport.h"

#include "Cube.h"
#include "ImageOverlapSet.h"
#include "ImagePolygon.h"
#include "PolygonTools.h"
#include "SerialNumberList.h"

namespace {
  using Clock = std::chrono::steady_clock;
  using geos::geom::MultiPolygon;

  //! Upper-left corners (longitude, latitude) of the brick-laid grid of n footprints.
  std::vector<std::pair<double, double>> corners(int n) {
    int perRow = (int) std::ceil(std::sqrt((double) n));
    std::vector<std::pair<double, double>> result;
    for (int k = 0; k < n; k++) {
      int row = k / perRow, column = k % perRow;
      result.push_back({10.0 + 3.0 * column + 1.5 * (row % 2), 80.0 - 3.0 * row});
    }
    return result;
  }

  std::unique_ptr<MultiPolygon> square(double x0, double y0) {
    char text[256];
    std::snprintf(text, sizeof(text),
                  "MULTIPOLYGON (((%.6f %.6f, %.6f %.6f, %.6f %.6f, %.6f %.6f, %.6f %.6f)))",
                  x0, y0, x0, y0 - 4, x0 + 4, y0 - 4, x0 + 4, y0, x0, y0);
    geos::io::WKTReader reader(&Orva::globalFactory);
    std::unique_ptr<geos::geom::Geometry> g = reader.read(text);
    return std::unique_ptr<MultiPolygon>(Orva::PolygonTools::MakeMultiPolygon(g.get()));
  }

  struct Grid {
    std::vector<std::unique_ptr<MultiPolygon>> owned;
    std::vector<MultiPolygon *> polygons;
    std::vector<std::string> serials;
  };

  Grid grid(int n) {
    Grid g;
    int k = 0;
    for (auto const &c : corners(n)) {
      g.owned.push_back(square(c.first, c.second));
      g.polygons.push_back(g.owned.back().get());
      g.serials.push_back("S" + std::to_string(k++));
    }
    return g;
  }

  double searchSeconds(int n) {
    Grid g = grid(n);
    Orva::ImageOverlapSet set(true);
    auto start = Clock::now();
    set.FindImageOverlaps(g.serials, g.polygons);
    return OrvaBench::seconds(start);
  }

  double yardstickSeconds(int n) {
    Grid g = grid(n);
    auto start = Clock::now();
    double area = 0.0;
    for (size_t i = 0; i < g.polygons.size(); i++) {
      for (size_t j = i + 1; j < g.polygons.size(); j++) {
        if (!g.polygons[i]->getEnvelopeInternal()->intersects(
                g.polygons[j]->getEnvelopeInternal())) continue;
        area += geos::geom::HeuristicOverlay(g.polygons[i], g.polygons[j], 1)->getArea();
      }
    }
    benchmark::DoNotOptimize(area);
    return OrvaBench::seconds(start);
  }

  std::map<int, double> searchTimes;

  void BM_Search(benchmark::State &state) {
    int n = (int) state.range(0);
    double search = 0.0, yardstick = 0.0;
    for (auto _ : state) {
      search = searchSeconds(n);
      yardstick = yardstickSeconds(n);
      state.SetIterationTime(search);
    }
    searchTimes[n] = search;
    state.counters["ratio"] = search / yardstick;
    if (searchTimes.count(n / 4)) state.counters["growth"] = search / searchTimes[n / 4];
  }

  //! N map cubes of 4 x 4 one-degree pixels with their footprints stored.
  Orva::SerialNumberList &cubeList(int n) {
    static std::map<int, std::unique_ptr<Orva::SerialNumberList>> lists;
    if (lists.count(n)) return *lists[n];
    lists[n] = std::make_unique<Orva::SerialNumberList>(false);
    int k = 0;
    for (auto const &c : corners(n)) {
      std::string path = OrvaBench::path("n" + std::to_string(n) + "_" + std::to_string(k++) +
                                         ".cub");
      OrvaTest::writeMapCube(path, 4, 4, 1, OrvaTest::degreeMapping(c.first, c.second),
                             [](int, int, int) { return 1.0; });
      Orva::Cube cube;
      cube.open(path, "rw");
      Orva::ImagePolygon poly;
      poly.Create(cube, 1, 1, 1, 1, 0, 0, 1, false);
      cube.write(poly);
      cube.close();
      lists[n]->Add(path, true);
    }
    return *lists[n];
  }

  void BM_Threaded(benchmark::State &state) {
    int n = (int) state.range(0);
    Orva::SerialNumberList &list = cubeList(n);
    std::string file = OrvaBench::path("threaded.lis");
    auto direct = [&] {
      Orva::ImageOverlapSet set(true);
      set.FindImageOverlaps(list);
    };
    auto threaded = [&] {
      std::remove(file.c_str());
      Orva::ImageOverlapSet set(true);
      set.FindImageOverlaps(list, file);
    };
    double directTime = 0.0, threadedTime = 0.0;
    for (auto _ : state) {
      auto start = Clock::now();
      direct();
      directTime = OrvaBench::seconds(start);
      start = Clock::now();
      threaded();
      threadedTime = OrvaBench::seconds(start);
      state.SetIterationTime(threadedTime);
    }
    state.counters["threaded_over_direct"] = threadedTime / directTime;
    state.counters["direct_peak_MiB"] = OrvaBench::peakGrowth(direct) / 1048576.0;
    state.counters["threaded_peak_MiB"] = OrvaBench::peakGrowth(threaded) / 1048576.0;
  }
}

int main(int argc, char **argv) {
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv);
  if (!std::getenv("ZEZUZODU")) setenv("ZEZUZODU", ORVA_BENCH_TREE, 1);
  if (!OrvaBench::makeDefaultDir(argv[0], "overlap-bench")) return 1;

  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    OrvaBench::quietPreferences();
    for (int n : {50, 200, 800}) {
      benchmark::RegisterBenchmark("Search", BM_Search)->Arg(n)->UseManualTime()
          ->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    for (int n : {50, 200, 800}) {
      benchmark::RegisterBenchmark("Threaded", BM_Threaded)->Arg(n)->UseManualTime()
          ->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    run();
  });
}
