// The mosaic scene's cost per cube, offscreen.
//
// N synthetic cubes (N = 250, 500, 1000, 2000, 4000), each a small map cube
// carrying a 50-vertex "Footprint", are opened once as cube display
// properties. For each N, "AddAndRender" measures:
//   - MosaicSceneWidget::addCubes of the first N displays into a new scene
//     with an equirectangular projection, against the yardstick of the same
//     Projection::SetUniversalGround calls and plain QGraphicsPolygonItems in
//     a QGraphicsScene ("addRatio");
//   - a full redraw, QGraphicsView::render into a 1600 x 1000 image at fit
//     scale, against QPainter drawing the same polygons with the same
//     brushes and pens through the view's transform ("renderRatio");
//   - each per-cube time over the same time at the smallest N
//     ("addGrowth", "renderGrowth"; about 1 when the scene grows linearly).
//
// The program needs ZEZUZODU naming an installation tree with the test
// projection plug-ins (the build's testtree).
//
// Options (besides Google Benchmark's own):
//   --dir=PATH     where the cubes go; default a new directory beside the
//                  program (in the build tree), removed afterwards
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "MosaicBenchCubes.h"

#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/MultiPolygon.h>

#include <QApplication>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include "Cube.h"
#include "CubeDisplayProperties.h"
#include "iString.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "Projection.h"
#include "ProjectionFactory.h"

namespace {

  using namespace OrvaBench;

  std::vector<int> const counts = {250, 500, 1000, 2000, 4000};

  Orva::PvlGroup mapping() { return OrvaBench::marsMapping(); }

  std::vector<Orva::CubeDisplayProperties *> &displays() {
    static std::vector<Orva::CubeDisplayProperties *> made;
    return made;
  }

  //! Opens the cubes as displays, their reports on standard error silenced.
  void openDisplays() {
    std::mt19937 random(69);
    int saved = dup(2);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    for (int i = 0; i < counts.back(); i++) {
      std::string file = path("cube" + std::to_string(i) + ".cub");
      makeFootprintCube(file, starFootprint(random));
      Orva::CubeDisplayProperties *d =
          new Orva::CubeDisplayProperties(QString::fromStdString(file), nullptr);
      d->closeCube();
      displays().push_back(d);
    }
    fflush(stderr);
    dup2(saved, 2);
    close(null);
    close(saved);
  }

  //! The yardstick of adding: the same projections and plain polygon items.
  double plainAdd(Orva::Projection *projection, int n, QGraphicsScene &scene) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; i++) {
      geos::geom::MultiPolygon *fp = displays()[i]->footprint(nullptr);
      for (std::size_t g = 0; g < fp->getNumGeometries(); g++) {
        std::unique_ptr<geos::geom::CoordinateSequence> v = fp->getGeometryN(g)->getCoordinates();
        QPolygonF points;
        for (std::size_t j = 0; j < v->getSize(); j++) {
          if (projection->SetUniversalGround(v->getAt(j).y, v->getAt(j).x)) {
            points << QPointF(projection->XCoordinate(), -projection->YCoordinate());
          }
        }
        QGraphicsPolygonItem *item = scene.addPolygon(points);
        item->setBrush(QColor(200, 100, 50, 60));
        item->setPen(QPen(QBrush(QColor(200, 100, 50)), 0));
      }
    }
    return seconds(start);
  }

  //! The yardstick of drawing: QPainter draws the scene's polygons through the view's transform.
  double plainRender(Orva::MosaicSceneWidget &scene, QImage &image) {
    QList<QGraphicsPolygonItem *> polygons;
    for (QGraphicsItem *item : scene.getScene()->items(Qt::AscendingOrder)) {
      if (auto *p = dynamic_cast<QGraphicsPolygonItem *>(item)) polygons << p;
    }
    QTransform transform = scene.getView()->viewportTransform();
    auto start = std::chrono::steady_clock::now();
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setTransform(transform);
    for (QGraphicsPolygonItem *p : polygons) {
      painter.setBrush(p->brush());
      painter.setPen(p->pen());
      painter.drawPolygon(p->polygon());
    }
    painter.end();
    return seconds(start);
  }

  double renderScene(Orva::MosaicSceneWidget &scene, QImage &image) {
    auto start = std::chrono::steady_clock::now();
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.getView()->render(&painter);
    painter.end();
    return seconds(start);
  }

  void BM_AddAndRender(benchmark::State &state) {
    static double addPerCubeAtSmallest = 0, renderPerCubeAtSmallest = 0;
    int n = static_cast<int>(state.range(0));
    QList<Orva::CubeDisplayProperties *> list;
    for (int i = 0; i < n; i++) list << displays()[i];

    double add = 0, plain = 0, render = 0, plainDraw = 0;
    for (auto _ : state) {
      Orva::MosaicSceneWidget scene(nullptr);
      scene.setProjection(mapping());
      scene.resize(1600, 1000);
      scene.show();
      auto start = std::chrono::steady_clock::now();
      scene.addCubes(list);
      double measured = seconds(start);
      state.SetIterationTime(measured);
      add += measured;

      std::unique_ptr<Orva::Projection> projection;
      {
        Orva::Pvl label;
        label.AddGroup(mapping());
        projection.reset(Orva::ProjectionFactory::Create(label, false));
      }
      QGraphicsScene yardstick;
      plain += plainAdd(projection.get(), n, yardstick);

      scene.refit();
      QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
      render += renderScene(scene, image);
      plainDraw += plainRender(scene, image);
    }

    double runs = static_cast<double>(state.iterations());
    double addPerCube = add / runs / n, renderPerCube = render / runs / n;
    if (n == counts.front()) {
      addPerCubeAtSmallest = addPerCube;
      renderPerCubeAtSmallest = renderPerCube;
    }
    state.counters["addRatio"] = add / plain;
    state.counters["renderRatio"] = render / plainDraw;
    state.counters["addPerCube_us"] = 1e6 * addPerCube;
    if (addPerCubeAtSmallest > 0) {
      state.counters["addGrowth"] = addPerCube / addPerCubeAtSmallest;
      state.counters["renderGrowth"] = renderPerCube / renderPerCubeAtSmallest;
    }
  }
}

int main(int argc, char **argv) {
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv);

  if (!OrvaBench::makeDefaultDir(argv[0], "mosaicscene-bench")) return 1;

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    OrvaBench::quietPreferences();
    openDisplays();
    auto *bench = benchmark::RegisterBenchmark("AddAndRender", BM_AddAndRender);
    for (int n : counts) bench->Arg(n);
    bench->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    run();
    for (Orva::CubeDisplayProperties *d : displays()) delete d;
    displays().clear();
  });
}
