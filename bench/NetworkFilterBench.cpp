// The pairwise walk of the point distance filter: PointDistanceFilter over
// networks of P and 2P points, in pixels (reference measures) and in meters
// (stored adjusted ground points), with limits that keep every point, so the
// whole walk of every pair runs each time.
//
// Counters: "scaling_pixels" and "scaling_meters" are time(2P) / time(P),
// about 4 for a walk over all pairs; "meters_over_pixels" is the time in
// meters over the time in pixels for P points, the cost of a ground distance
// over a pixel distance per pair. Each run filters a fresh copy of the
// network; copying and the filter's construction are not timed.
//
// The program needs ZEZUZODU naming an installation tree (for example the
// build's testtree) for its preferences and label templates; it writes a
// small data area of its own for the cube's serial number.
//
// Options (besides Google Benchmark's own):
//   --points=N     P (default 400)
//   --dir=PATH     where the cube and tables go; default a new directory
//                  beside the program, removed afterwards
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "Angle.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFilter.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "Distance.h"
#include "iException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SurfacePoint.h"

namespace {
  using Clock = std::chrono::steady_clock;

  int basePoints = 400;

  void writeText(std::string const &file, std::string const &text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }

  /**
   * A data area giving instrument BENCH of mission BENCH_ORBITER the serial
   * number BENCH_ORBITER/BENCH/<clock>, beside the installation's templates.
   */
  void writeDataArea() {
    using OrvaBench::path;
    Orva::PvlGroup &dataDir = Orva::Preference::Preferences().FindGroup("DataDirectory");
    std::string base = dataDir.FindKeyword("Base")[0];
    mkdir(path("base").c_str(), 0755);
    mkdir(path("base/translations").c_str(), 0755);
    mkdir(path("bench").c_str(), 0755);
    mkdir(path("bench/translations").c_str(), 0755);
    symlink((base + "/templates").c_str(), path("base/templates").c_str());
    writeText(path("base/translations/MissionName2DataDir.trn"),
              "Group = MissionName\n  InputKey = SpacecraftName\n"
              "  InputPosition = (OrvaCube, Instrument)\n"
              "  Translation = (Bench, BENCH_ORBITER)\nEnd_Group\nEnd\n");
    writeText(path("base/translations/Instruments.trn"),
              "Group = InstrumentName\n  InputKey = InstrumentId\n"
              "  InputPosition = (OrvaCube, Instrument)\n"
              "  Translation = (Bench, BENCH)\nEnd_Group\nEnd\n");
    std::string text;
    int keyword = 1;
    for (std::string key : {"SpacecraftName", "InstrumentId", "SpacecraftClockCount"}) {
      text += "Group = Key" + std::to_string(keyword) + "\n  Auto\n  InputKey = " + key +
              "\n  InputPosition = (OrvaCube, Instrument)\n  OutputName = Keyword" +
              std::to_string(keyword) + "\n  OutputPosition = (Group, SerialNumberKeywords)\n"
              "  Translation = (*, *)\nEnd_Group\n";
      keyword++;
    }
    writeText(path("bench/translations/BenchSerialNumber0001.trn"), text + "End\n");
    dataDir.AddKeyword(Orva::PvlKeyword("Base", path("base")), Orva::PvlContainer::Replace);
    dataDir.AddKeyword(Orva::PvlKeyword("Bench", path("bench")), Orva::PvlContainer::Replace);
  }

  //! One 1000 x 1000 cube and its list file.
  std::string const &cubeList() {
    static std::string list = [] {
      writeDataArea();
      Orva::Cube cube;
      cube.setDimensions(1000, 1000, 1);
      cube.create(OrvaBench::path("bench.cub"));
      Orva::PvlGroup instrument("Instrument");
      instrument.AddKeyword(Orva::PvlKeyword("SpacecraftName", "BENCH_ORBITER"));
      instrument.AddKeyword(Orva::PvlKeyword("InstrumentId", "BENCH"));
      instrument.AddKeyword(Orva::PvlKeyword("SpacecraftClockCount", "1"));
      instrument.AddKeyword(Orva::PvlKeyword("TargetName", "Mars"));
      cube.putGroup(instrument);
      cube.close();
      writeText(OrvaBench::path("cubes.lis"), OrvaBench::path("bench.cub") + "\n");
      return OrvaBench::path("cubes.lis");
    }();
    return list;
  }

  //! Points with one measure on the cube and a stored ground point each.
  std::unique_ptr<Orva::ControlNet> network(int points) {
    std::unique_ptr<Orva::ControlNet> net(new Orva::ControlNet);
    std::mt19937 random(55);
    std::uniform_real_distribution<double> pixel(1, 1000), lat(-60, 60), lon(0, 360);
    for (int i = 0; i < points; i++) {
      Orva::ControlPoint *point = new Orva::ControlPoint("Point_" + std::to_string(i));
      Orva::ControlMeasure *measure = new Orva::ControlMeasure;
      measure->SetCubeSerialNumber("BENCH_ORBITER/BENCH/1");
      measure->SetCoordinate(pixel(random), pixel(random));
      point->Add(measure);
      point->SetAdjustedSurfacePoint(Orva::SurfacePoint(
          Orva::Latitude(lat(random), Orva::Angle::Degrees),
          Orva::Longitude(lon(random), Orva::Angle::Degrees),
          Orva::Distance(3396190.0, Orva::Distance::Meters)));
      net->AddPoint(point);
    }
    return net;
  }

  //! Seconds of one filter run over a copy of the network.
  double filterSeconds(Orva::ControlNet const &original, bool meters) {
    Orva::ControlNet net(original);
    std::string list = cubeList();
    Orva::ControlNetFilter filter(&net, list, nullptr);
    Orva::PvlGroup group("Point_Distance");
    group.AddKeyword(Orva::PvlKeyword("MaxDistance", meters ? "1e9" : "5000"));
    group.AddKeyword(Orva::PvlKeyword("Units", meters ? "meters" : "pixels"));
    auto t0 = Clock::now();
    filter.PointDistanceFilter(group, false);
    double elapsed = OrvaBench::seconds(t0);
    if (net.GetNumPoints() != original.GetNumPoints()) {
      std::fprintf(stderr, "the filter removed points\n");
    }
    return elapsed;
  }

  void BM_PointDistance(benchmark::State &state) {
    std::unique_ptr<Orva::ControlNet> small = network(basePoints);
    std::unique_ptr<Orva::ControlNet> large = network(2 * basePoints);
    double pixelsP = 0, pixels2P = 0, metersP = 0, meters2P = 0;
    for (auto _ : state) {
      double run = 0;
      double t;
      t = filterSeconds(*small, false); pixelsP += t; run += t;
      t = filterSeconds(*large, false); pixels2P += t; run += t;
      t = filterSeconds(*small, true); metersP += t; run += t;
      t = filterSeconds(*large, true); meters2P += t; run += t;
      state.SetIterationTime(run);
    }
    state.counters["points"] = basePoints;
    state.counters["scaling_pixels"] = pixelsP > 0 ? pixels2P / pixelsP : 0.0;
    state.counters["scaling_meters"] = metersP > 0 ? meters2P / metersP : 0.0;
    state.counters["meters_over_pixels"] = pixelsP > 0 ? metersP / pixelsP : 0.0;
  }
}

int main(int argc, char **argv) {
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv, [](std::string const &arg) {
    if (arg.rfind("--points=", 0) != 0) return false;
    basePoints = std::stoi(arg.substr(9));
    return true;
  });
  if (!OrvaBench::makeDefaultDir(argv[0], "network-filter-bench")) return 1;

  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    OrvaBench::quietPreferences();
    benchmark::RegisterBenchmark("PointDistanceFilter", BM_PointDistance)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    run();
  });
}
