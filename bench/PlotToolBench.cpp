// The plot tools' measurements in a viewer window, each against a plain
// read of the same pixels:
//
//   HistogramRectangle  a 10 x 10 rectangle histogram of a 4096 x 4096 Real
//                       cube ÷ one brick read of those 100 pixels; the
//                       ratio shows the whole-band pass that finds a Real
//                       band's range on every measurement.
//   HistogramCircle     a radius-200 circle histogram of the same cube ÷ a
//                       read of the same pixels chosen by a scan-line fill,
//                       one brick per row span; the ratio adds the per-pixel
//                       inside tests and one-pixel reads.
//   SpectrumPolygon     a 50 x 50 square polygon spectrum of a 256 x 256
//                       cube of 200 Real bands ÷ one 50 x 50 bounding-box
//                       brick read per band.
//
// Options (besides Google Benchmark's own):
//   --dir=PATH   where the cubes go; default a new directory beside the
//                program (in the build tree), removed afterwards
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include "BenchSupport.h"
#include "Brick.h"
#include "Cube.h"
#include "HistogramTool.h"
#include "iException.h"
#include "LineManager.h"
#include "MdiCubeViewport.h"
#include "RubberBandTool.h"
#include "SpectralPlotTool.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

namespace {
  using namespace OrvaBench;

  void makeCube(std::string const &path, int ns, int nl, int nb) {
    Orva::Cube cube;
    cube.setDimensions(ns, nl, nb);
    cube.setPixelType(Orva::Real);
    cube.setFormat(Orva::Cube::Bsq);
    cube.create(path);
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) {
        line[i] = (line.Sample(i) * 31 + line.Line() * 17 + line.Band() * 7) % 1000;
      }
      cube.write(line);
    }
    cube.close();
  }

  void mouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
    if (type == QEvent::MouseMove) b = Qt::NoButton;
    QMouseEvent e(type, p, w->mapToGlobal(p), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }

  void dragFigure(QWidget *w, QPoint a, QPoint b) {
    QEnterEvent enter(a, a, w->mapToGlobal(a));
    QApplication::sendEvent(w, &enter);
    mouse(w, QEvent::MouseButtonPress, a);
    mouse(w, QEvent::MouseMove, b);
    mouse(w, QEvent::MouseButtonRelease, b);
  }

  //! A viewer window with one tool and one cube at scale 1 around its middle.
  struct Viewer {
    Viewer(std::string const &path, int display) : window(new Orva::ViewportMainWindow("bench")) {
      window->resize(display + 300, display + 300);
      cube.open(path, "r");
    }
    Orva::MdiCubeViewport *open(int display) {
      Orva::RubberBandTool::getInstance()->addTo(window->workspace());
      window->show();
      Orva::MdiCubeViewport *vp = window->workspace()->addCubeViewport(&cube);
      QMdiSubWindow *sub = window->workspace()->subWindowList().last();
      for (int i = 0; i < 4; i++) {
        QApplication::processEvents();
        QSize have = vp->viewport()->size();
        sub->resize(sub->width() + display - have.width(), sub->height() + display - have.height());
      }
      vp->setScale(1.0, vp->cubeSamples() / 2.0, vp->cubeLines() / 2.0);
      QApplication::processEvents();
      return vp;
    }
    ~Viewer() {
      window.reset();
      cube.close();
    }
    std::unique_ptr<Orva::ViewportMainWindow> window;
    Orva::Cube cube;
  };

  QPoint at(Orva::MdiCubeViewport *vp, double s, double l) {
    int x, y;
    vp->cubeToViewport(s, l, x, y);
    return QPoint(x, y);
  }

  /**
   * Times the tool's measurement against the plain read in every iteration;
   * the iteration time is the tool's, the "ratio" counter the quotient of
   * the two totals.
   */
  void compare(benchmark::State &state, std::function<void()> const &plainRead,
               std::function<void()> const &measurement) {
    double plain = 0, measured = 0;
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      plainRead();
      plain += seconds(start);
      start = std::chrono::steady_clock::now();
      measurement();
      double t = seconds(start);
      measured += t;
      state.SetIterationTime(t);
    }
    state.counters["ratio"] = measured / plain;
  }

  //! A histogram tool, active on the big cube, with the figure made by draw.
  template <typename Draw>
  void histogramOf(benchmark::State &state, Orva::RubberBandTool::RubberBandMode mode, Draw draw,
                   std::function<void(Orva::Cube &)> const &plainRead) {
    Viewer viewer(config().dir + "/big.cub", 600);
    Orva::HistogramTool *tool = new Orva::HistogramTool(viewer.window.get());
    tool->addTo(viewer.window.get());
    Orva::MdiCubeViewport *vp = viewer.open(600);
    tool->padAction()->setChecked(true);
    Orva::RubberBandTool::enable(mode);
    draw(vp);
    QApplication::processEvents();
    compare(state, [&] { plainRead(viewer.cube); }, [&] { tool->refreshPlot(); });
  }

  void BM_HistogramRectangle(benchmark::State &state) {
    Orva::Brick row(10, 1, 1, Orva::Real);
    histogramOf(state, Orva::RubberBandTool::RectangleMode,
                [](Orva::MdiCubeViewport *vp) {
                  dragFigure(vp->viewport(), at(vp, 2000, 2000), at(vp, 2009, 2009));
                },
                [&](Orva::Cube &cube) {
                  for (int l = 2000; l < 2010; l++) {
                    row.SetBasePosition(2000, l, 1);
                    cube.read(row);
                  }
                });
  }

  void BM_HistogramCircle(benchmark::State &state) {
    // The yardstick: the rows of the radius-200 disc found by a scan-line fill.
    struct Span {
      int line, first, count;
    };
    std::vector<Span> spans;
    for (int l = 2048 - 200; l <= 2048 + 200; l++) {
      double half = std::sqrt(std::max(0.0, 200.0 * 200.0 - (l - 2048.0) * (l - 2048.0)));
      int first = (int) std::ceil(2048 - half), last = (int) std::floor(2048 + half);
      if (last >= first) spans.push_back({l, first, last - first + 1});
    }
    histogramOf(state, Orva::RubberBandTool::CircleMode,
                [](Orva::MdiCubeViewport *vp) {
                  dragFigure(vp->viewport(), at(vp, 2048, 2048), at(vp, 2248, 2248));
                },
                [&](Orva::Cube &cube) {
                  for (Span const &s : spans) {
                    Orva::Brick row(s.count, 1, 1, Orva::Real);
                    row.SetBasePosition(s.first, s.line, 1);
                    cube.read(row);
                  }
                });
  }

  void BM_SpectrumPolygon(benchmark::State &state) {
    Viewer viewer(config().dir + "/bands.cub", 400);
    Orva::SpectralPlotTool *tool = new Orva::SpectralPlotTool(viewer.window.get());
    tool->addTo(viewer.window.get());
    Orva::MdiCubeViewport *vp = viewer.open(400);
    tool->padAction()->setChecked(true);
    Orva::RubberBandTool::enable(Orva::RubberBandTool::PolygonMode);
    QWidget *w = vp->viewport();
    QPoint corners[4] = {at(vp, 100, 100), at(vp, 150, 100), at(vp, 150, 150), at(vp, 100, 150)};
    QEnterEvent enter(corners[0], corners[0], w->mapToGlobal(corners[0]));
    QApplication::sendEvent(w, &enter);
    for (int i = 0; i < 4; i++) {
      mouse(w, QEvent::MouseButtonPress, corners[i]);
      mouse(w, QEvent::MouseButtonRelease, corners[i]);
    }
    mouse(w, QEvent::MouseButtonDblClick, corners[3]);
    mouse(w, QEvent::MouseButtonRelease, corners[3]);
    QApplication::processEvents();

    Orva::Brick box(50, 50, 1, Orva::Real);
    compare(state,
            [&] {
              for (int b = 1; b <= viewer.cube.getBandCount(); b++) {
                box.SetBasePosition(100, 100, b);
                viewer.cube.read(box);
              }
            },
            [&] { tool->refreshPlot(); });
  }
}

int main(int argc, char **argv) {
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv);
  if (!OrvaBench::makeDefaultDir(argv[0], "plottool-bench")) return 1;

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return OrvaBench::runSession(rest, [](std::function<void()> const &run) {
    OrvaBench::quietPreferences();
    makeCube(OrvaBench::config().dir + "/big.cub", 4096, 4096, 1);
    makeCube(OrvaBench::config().dir + "/bands.cub", 256, 256, 200);
    benchmark::RegisterBenchmark("HistogramRectangle", BM_HistogramRectangle)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("HistogramCircle", BM_HistogramCircle)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("SpectrumPolygon", BM_SpectrumPolygon)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    run();
  });
}
