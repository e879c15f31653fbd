// The cost of the mosaic scene's grid and control network items.
//
// "Grid" builds a GridGraphicsItem over a whole-globe equirectangular
// projection at densities 10000 and 100000 (base 0, 0, increments 45, 45),
// against the yardstick of the same Projection::SetUniversalGround calls
// and plain QGraphicsLineItems ("ratio"; the grid adds only its lattice
// arithmetic on top).
//
// "Network" builds a ControlNetGraphicsItem for 50000 points with a-priori
// and adjusted surface points in a scene without cubes ("firstRatio": the
// first build over projecting the 50000 points' two positions into plain
// rectangle items), then rebuilds it after a projection change from its
// cached ground positions ("rebuildRatio", against the same yardstick).
//
// The program needs ZEZUZODU naming an installation tree with the test
// projection plug-ins (the build's testtree).

#include <chrono>
#include <cmath>
#include <random>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include "Angle.h"
#include "ControlNet.h"
#include "ControlNetGraphicsItem.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "GridGraphicsItem.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MosaicSceneWidget.h"
#include "Projection.h"
#include "SurfacePoint.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace {

  using namespace OrvaBench;

  Orva::PvlGroup mapping(std::string const &name = "Equirectangular") {
    return OrvaBench::marsMapping(name);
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

  Orva::SurfacePoint surface(double lat, double lon) {
    return Orva::SurfacePoint(Orva::Latitude(lat, Orva::Angle::Degrees),
                              Orva::Longitude(lon, Orva::Angle::Degrees),
                              Orva::Distance(3396190.0, Orva::Distance::Meters));
  }

  //! The yardstick: two projections per point and one plain item each.
  double plainPoints(Orva::Projection *projection, Orva::ControlNet &net) {
    QGraphicsScene scene;
    QGraphicsLineItem *parent = new QGraphicsLineItem;
    scene.addItem(parent);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < net.GetNumPoints(); i++) {
      Orva::ControlPoint *p = net.GetPoint(i);
      QPointF d;
      for (Orva::SurfacePoint const &s : {p->GetAprioriSurfacePoint(), p->GetAdjustedSurfacePoint()}) {
        if (projection->SetUniversalGround(s.GetLatitude().GetAngle(Orva::Angle::Degrees),
                                           s.GetLongitude().GetAngle(Orva::Angle::Degrees))) {
          d = QPointF(projection->XCoordinate(), -projection->YCoordinate());
        }
      }
      new QGraphicsRectItem(QRectF(d, QSizeF(1, 1)), parent);
    }
    return seconds(start);
  }

  void BM_Network(benchmark::State &state) {
    Orva::ControlNet net;
    std::mt19937 random(70);
    std::uniform_real_distribution<double> lat(-80, 80), lon(0, 360), shift(-0.01, 0.01);
    for (int i = 0; i < 50000; i++) {
      Orva::ControlPoint *p = new Orva::ControlPoint(Orva::iString("P") + Orva::iString(i));
      double a = lat(random), b = lon(random);
      p->SetAprioriSurfacePoint(surface(a, b));
      p->SetAdjustedSurfacePoint(surface(a + shift(random), b + shift(random)));
      net.AddPoint(p);
    }
    double first = 0, rebuild = 0, plain = 0, plainAgain = 0;
    for (auto _ : state) {
      Orva::MosaicSceneWidget scene(nullptr);
      scene.setProjection(mapping());
      auto start = std::chrono::steady_clock::now();
      Orva::ControlNetGraphicsItem *item = new Orva::ControlNetGraphicsItem(&net, &scene);
      double measured = seconds(start);
      first += measured;
      state.SetIterationTime(measured);
      plain += plainPoints(scene.getProjection(), net);

      start = std::chrono::steady_clock::now();
      scene.setProjection(mapping("Sinusoidal"));
      rebuild += seconds(start);
      plainAgain += plainPoints(scene.getProjection(), net);
      delete item;
    }
    state.counters["firstRatio"] = first / plain;
    state.counters["rebuildRatio"] = rebuild / plainAgain;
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
    benchmark::RegisterBenchmark("Network", BM_Network)
        ->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
    run();
  });
}
