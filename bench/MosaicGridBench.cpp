// The cost of tracing the mosaic scene's latitude/longitude grid.
//
// "Grid" builds a GridGraphicsItem over a whole-globe equirectangular
// projection at densities 10000 and 100000 (base 0, 0, increments 45, 45),
// against the yardstick of the same Projection::SetUniversalGround calls
// and plain QGraphicsLineItems ("ratio"; the grid adds only its lattice
// arithmetic on top).
//
// The program needs ZEZUZODU naming an installation tree with the test
// projection plug-ins (the build's testtree).

#include <chrono>
#include <cmath>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsScene>

#include "Angle.h"
#include "GridGraphicsItem.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MosaicSceneWidget.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace {

  using namespace OrvaBench;

  Orva::PvlGroup mapping() {
    Orva::PvlGroup m("Mapping");
    auto add = [&m](std::string const &k, std::string const &v) {
      m.AddKeyword(Orva::PvlKeyword(k, v));
    };
    add("ProjectionName", "Equirectangular");
    add("TargetName", "Mars");
    add("EquatorialRadius", "3396190.0");
    add("PolarRadius", "3396190.0");
    add("LatitudeType", "Planetocentric");
    add("LongitudeDirection", "PositiveEast");
    add("LongitudeDomain", "360");
    add("CenterLongitude", "180.0");
    add("CenterLatitude", "0.0");
    add("MinimumLatitude", "-90");
    add("MaximumLatitude", "90");
    add("MinimumLongitude", "0");
    add("MaximumLongitude", "360");
    return m;
  }

  //! The same walk as the grid's: 5 latitude and 9 longitude lines of v + 1 points each.
  double plainGrid(Orva::Projection *projection, int density) {
    int v = density / 14 + 1;
    QGraphicsScene scene;
    QGraphicsLineItem *parent = new QGraphicsLineItem;
    scene.addItem(parent);
    auto start = std::chrono::steady_clock::now();
    auto line = [&](bool alongLatitude, double fixed) {
      QPointF previous;
      for (int k = 0; k <= v; k++) {
        double t = double(k) / v;
        double lat = alongLatitude ? fixed : -90 + 180 * t;
        double lon = alongLatitude ? 360 * t : fixed;
        if (!projection->SetUniversalGround(lat, lon)) continue;
        QPointF p(projection->XCoordinate(), -projection->YCoordinate());
        if (k > 0) new QGraphicsLineItem(QLineF(previous, p), parent);
        previous = p;
      }
    };
    for (int i = 0; i < 5; i++) line(true, -90 + 45 * i);
    for (int i = 0; i < 9; i++) line(false, 45 * i);
    return seconds(start);
  }

  void BM_Grid(benchmark::State &state) {
    int density = static_cast<int>(state.range(0));
    Orva::MosaicSceneWidget scene(nullptr);
    scene.setProjection(mapping());
    double grid = 0, plain = 0;
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      Orva::GridGraphicsItem item(Orva::Latitude(0, Orva::Angle::Degrees),
                                  Orva::Longitude(0, Orva::Angle::Degrees),
                                  Orva::Angle(45, Orva::Angle::Degrees),
                                  Orva::Angle(45, Orva::Angle::Degrees), &scene, density);
      double measured = seconds(start);
      grid += measured;
      state.SetIterationTime(measured);
      plain += plainGrid(scene.getProjection(), density);
    }
    state.counters["ratio"] = grid / plain;
  }
}

int main(int argc, char **argv) {
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    OrvaBench::quietPreferences();
    auto *bench = benchmark::RegisterBenchmark("Grid", BM_Grid);
    bench->Arg(10000)->Arg(100000);
    bench->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    run();
  });
}
