// Cutting footprints into overlaps.
//
// Search/N: FindImageOverlaps(serials, polygons) over N seeded random
// footprints (N = 50, 100, ..., 3200), shaped as a framing camera sees the
// ground: quadrilaterals 2 to 5 degrees on a side, turned by any angle, with
// 2 to 12 vertices per edge on edges that bow out a little, centred at
// random over an area that grows with N, so that a footprint meets about six
// others at every N. The yardstick is shapely (/usr/bin/python3,
// bench/overlap-partition.py) over the same footprints as WKT: an STRtree
// query for the pairs whose envelopes meet, the intersection of every
// intersecting pair, and the partition of the covered ground into the faces
// of the noded boundaries labelled by the footprints that contain them and
// joined label by label into one area each. Each side is timed alike, from
// its polygons in memory until what it built is freed again (the script
// times itself after reading the WKT; the search is timed from its
// polygons until the set is destroyed), in turn, five times at the largest
// sizes and up to fifteen at the smallest, and the medians are compared. Counters: "ratio" is the search's median over shapely's;
// "growth" and "peer_growth" the median for N over the median for N / 2
// (the previous size) of each side, about 2 for a search linear in the number
// of overlaps and 2.1 to 2.2 for N log N; "areas" and "peer_areas" the
// overlap areas each side found (entries that are not empty, and labels), and
// "area_gap" the difference of their total areas; "load" the one-minute load
// average of the machine when the size was done.
//
// Threaded/N: the footprints of a brick-laid grid of N squares of 4 x 4
// degrees, 3 degrees apart in their row and half a step shifted from row to
// row, stored as "Footprint" blobs of N map cubes. The search on the calling
// thread, FindImageOverlaps(list), is compared with the threaded search
// FindImageOverlaps(list, file), which writes overlaps pass by pass while it
// runs. Counters: "threaded_over_direct" wall time, "direct_peak_MiB" and
// "threaded_peak_MiB" the peak resident memory growth of each (the threaded
// form only holds the unfinished tail of the list).
//
// The program needs ZEZUZODU naming an installation tree with the test
// projection plug-in (the build's testtree, set by default).
//
// Options (besides Google Benchmark's own):
//   --dir=PATH   where the cubes and lists go; default a new directory beside the program
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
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

  //! Repetitions of each side at N, at least 5, more for the quicker sizes; the medians are compared.
  int repetitions(int n) {
    return n >= 1600 ? 5 : n >= 800 ? 7 : n >= 400 ? 9 : n >= 200 ? 11 : 15;
  }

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

  std::unique_ptr<MultiPolygon> fromWkt(std::string const &text) {
    geos::io::WKTReader reader(&Orva::globalFactory);
    std::unique_ptr<geos::geom::Geometry> g = reader.read(text);
    return std::unique_ptr<MultiPolygon>(Orva::PolygonTools::MakeMultiPolygon(g.get()));
  }

  /**
   * The WKT of n random footprints (seeded by n): a quadrilateral of sides
   * 2 to 5 degrees about a random centre, turned by a random angle, with 2
   * to 12 vertices per edge on edges bowed out by up to 2% of their length.
   * The centres spread over a square of 8 square degrees per footprint.
   */
  std::vector<std::string> randomFootprints(int n) {
    std::mt19937 random(4099u + (unsigned) n);
    auto uniform = [&random](double a, double b) {
      return std::uniform_real_distribution<double>(a, b)(random);
    };
    double side = std::sqrt(8.0 * n);
    std::vector<std::string> result;
    for (int k = 0; k < n; k++) {
      double cx = uniform(10.0, 10.0 + side), cy = uniform(-side / 2.0, side / 2.0);
      double w = uniform(2.0, 5.0), h = uniform(2.0, 5.0), turn = uniform(0.0, M_PI);
      int perEdge = std::uniform_int_distribution<int>(2, 12)(random);
      double bow = uniform(0.001, 0.02);
      double corner[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
      std::ostringstream wkt;
      wkt.precision(17);
      wkt << "MULTIPOLYGON (((";
      std::pair<double, double> first;
      for (int e = 0; e < 4; e++) {
        double *a = corner[e], *b = corner[(e + 1) % 4];
        double length = std::hypot(b[0] - a[0], b[1] - a[1]);
        double nx = (b[1] - a[1]) / length, ny = -(b[0] - a[0]) / length;
        for (int s = 0; s < perEdge; s++) {
          double t = (double) s / perEdge, out = bow * length * 4.0 * t * (1.0 - t);
          double x = a[0] + t * (b[0] - a[0]) + out * nx, y = a[1] + t * (b[1] - a[1]) + out * ny;
          double lon = cx + x * std::cos(turn) - y * std::sin(turn);
          double lat = cy + x * std::sin(turn) + y * std::cos(turn);
          if (e == 0 && s == 0) first = {lon, lat};
          else wkt << ", ";
          wkt << lon << " " << lat;
        }
      }
      wkt << ", " << first.first << " " << first.second << ")))";
      result.push_back(wkt.str());
    }
    return result;
  }

  struct SearchResult {
    double seconds = 0.0;
    int areas = 0;
    double totalArea = 0.0;
  };

  double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }

  //! The search over the footprints, timed from its polygons until the set is freed.
  SearchResult search(std::vector<std::unique_ptr<MultiPolygon>> const &footprints) {
    std::vector<MultiPolygon *> polygons;
    std::vector<std::string> serials;
    for (auto const &footprint : footprints) {
      polygons.push_back(footprint.get());
      serials.push_back("S" + std::to_string(serials.size()));
    }
    SearchResult result;
    auto start = Clock::now();
    auto set = std::make_unique<Orva::ImageOverlapSet>(true);
    set->FindImageOverlaps(serials, polygons);
    result.seconds = OrvaBench::seconds(start);
    for (int k = 0; k < set->OverlapCount(); k++) {
      if (set->OverlapAt(k)->AreaPolygon()->isEmpty()) continue;
      result.areas++;
      result.totalArea += set->OverlapAt(k)->AreaPolygon()->getArea();
    }
    start = Clock::now();
    set.reset();
    result.seconds += OrvaBench::seconds(start);
    return result;
  }

  //! shapely's own timing of the footprints in the WKT file; seconds < 0 when it could not run.
  SearchResult shapelySearch(std::string const &file) {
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
    result.seconds = fields[0].toDouble();
    result.areas = fields[1].toInt();
    result.totalArea = fields[2].toDouble();
    return result;
  }

  //! The one-minute load average, -1 when unreadable.
  double loadAverage() {
    double load = -1.0;
    std::ifstream in("/proc/loadavg");
    in >> load;
    return load;
  }

  std::map<int, double> searchTimes, peerTimes;

  void BM_Search(benchmark::State &state) {
    int n = (int) state.range(0);
    std::vector<std::string> texts = randomFootprints(n);
    std::string file = OrvaBench::path("footprints" + std::to_string(n) + ".wkt");
    std::vector<std::unique_ptr<MultiPolygon>> footprints;
    {
      std::ofstream out(file, std::ios::binary);
      for (std::string const &text : texts) {
        footprints.push_back(fromWkt(text));
        out << footprints.back()->toString() << "\n";
      }
    }
    SearchResult ours, peer;
    std::vector<double> ourTimes, theirTimes;
    for (auto _ : state) {
      for (int r = 0; r < repetitions(n); r++) {
        ours = search(footprints);
        peer = shapelySearch(file);
        if (peer.seconds < 0.0) {
          state.SkipWithError("shapely did not run under /usr/bin/python3");
          return;
        }
        ourTimes.push_back(ours.seconds);
        theirTimes.push_back(peer.seconds);
      }
      state.SetIterationTime(median(ourTimes));
    }
    double ourMedian = median(ourTimes), theirMedian = median(theirTimes);
    searchTimes[n] = ourMedian;
    peerTimes[n] = theirMedian;
    state.counters["ratio"] = ourMedian / theirMedian;
    state.counters["peer_ms"] = 1e3 * theirMedian;
    if (searchTimes.count(n / 2)) {
      state.counters["growth"] = ourMedian / searchTimes[n / 2];
      state.counters["peer_growth"] = theirMedian / peerTimes[n / 2];
    }
    state.counters["areas"] = ours.areas;
    state.counters["peer_areas"] = peer.areas;
    state.counters["area_gap"] = ours.totalArea - peer.totalArea;
    state.counters["load"] = loadAverage();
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
    for (int n : {50, 100, 200, 400, 800, 1600, 3200}) {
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
