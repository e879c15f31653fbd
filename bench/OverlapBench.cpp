// Cutting footprints into overlaps.
//
// Search/N: FindImageOverlaps(serials, polygons) over a brick-laid grid of N
// footprints of 4 x 4 degrees, 3 degrees apart in their row and half a step
// shifted from row to row, so that each meets its 2 row neighbours and 2 to 4
// of the rows above and below (4 to 6 neighbours inside the grid, fewer at its
// border). The yardstick is shapely (/usr/bin/python3, bench/overlap-partition.py)
// over the same footprints as WKT: an STRtree query for the pairs whose
// envelopes meet, the intersection of every intersecting pair, and the
// partition of the covered ground into the faces of the noded boundaries
// labelled by the footprints that contain them and joined label by label
// into one area each. The script times itself after reading the WKT, as the
// search is timed after the polygons are built. Counters: "ratio" is the
// search time over shapely's; "growth" and "peer_growth" the time for N over
// the time for N / 4 (the previous size) of each side, about 4 for a search
// linear in the number of overlaps and 5 to 5.4 for N log N; "areas" and
// "peer_areas" the overlap areas each side found (entries that are not
// empty, and labels), and "area_gap" the difference of their total areas.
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
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <geos/geom/Geometry.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKTReader.h>

#include "BenchSupport.h"
#include "MapCubeTestSupport.h"

#include "Cube.h"
#include "ImageOverlap.h"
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

  struct SearchResult {
    double seconds = 0.0;
    int areas = 0;
    double totalArea = 0.0;
  };

  SearchResult search(int n) {
    Grid g = grid(n);
    Orva::ImageOverlapSet set(true);
    SearchResult result;
    auto start = Clock::now();
    set.FindImageOverlaps(g.serials, g.polygons);
    result.seconds = OrvaBench::seconds(start);
    for (int k = 0; k < set.OverlapCount(); k++) {
      if (set.OverlapAt(k)->AreaPolygon()->isEmpty()) continue;
      result.areas++;
      result.totalArea += set.OverlapAt(k)->AreaPolygon()->getArea();
    }
    return result;
  }

  //! shapely's own timing of the same footprints; seconds < 0 when it could not run.
  SearchResult shapelySearch(int n) {
    std::string file = OrvaBench::path("footprints" + std::to_string(n) + ".wkt");
    {
      std::ofstream out(file, std::ios::binary);
      Grid g = grid(n);
      for (MultiPolygon *polygon : g.polygons) out << polygon->toString() << "\n";
    }
    SearchResult result;
    result.seconds = -1.0;
    QProcess python;
    python.start("/usr/bin/python3", QStringList()
                                         << ORVA_BENCH_SOURCE "/overlap-partition.py"
                                         << QString::fromStdString(file));
    if (!python.waitForFinished(-1) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
      return result;
    }
    QStringList fields = QString::fromLocal8Bit(python.readAllStandardOutput()).split(' ');
    if (fields.size() != 4) return result;
    double seconds = fields[0].toDouble(), total = fields[2].toDouble();
    int areas = fields[1].toInt();
    result.seconds = seconds;
    result.areas = areas;
    result.totalArea = total;
    return result;
  }

  std::map<int, double> searchTimes, peerTimes;

  void BM_Search(benchmark::State &state) {
    int n = (int) state.range(0);
    SearchResult ours, peer;
    for (auto _ : state) {
      ours = search(n);
      peer = shapelySearch(n);
      if (peer.seconds < 0.0) {
        state.SkipWithError("shapely did not run under /usr/bin/python3");
        return;
      }
      state.SetIterationTime(ours.seconds);
    }
    searchTimes[n] = ours.seconds;
    peerTimes[n] = peer.seconds;
    state.counters["ratio"] = ours.seconds / peer.seconds;
    if (searchTimes.count(n / 4)) {
      state.counters["growth"] = ours.seconds / searchTimes[n / 4];
      state.counters["peer_growth"] = peer.seconds / peerTimes[n / 4];
    }
    state.counters["areas"] = ours.areas;
    state.counters["peer_areas"] = peer.areas;
    state.counters["area_gap"] = ours.totalArea - peer.totalArea;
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
