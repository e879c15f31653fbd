// Scatter plot data of a two-band 4096 x 4096 Real cube, measured against
// one plain line-by-line read of both bands; and a 512 x 512 replot of a
// spectrogram of that data against the same counts as Qwt matrix data.
//
// The "ratio" counter of BuildScatterData is the construction time (two
// histogram passes and the counting pass) divided by the time of reading
// every line of both bands once; about 3 is expected. The "ratio" of
// Replot512 is the replot time with the scatter data divided by that with
// a QwtMatrixRasterData of the same counts.
//
// "PlotMoveAlarm" is one mouse move over the plot of a scatter plot window
// of the two bands, with two 1000 x 800 viewports at scale 1 showing band 1
// and band 2 (the window's box: half of each band's DN range around the
// plot's middle); the move sets the box and both viewports draw their red
// points, each pixel whose own DN passes reading the other band's DN through
// a one-pixel portal. Its "ratio" is that time divided by one brick read of
// the visible 1000 x 800 area of the other band.
//
// Options (besides Google Benchmark's own):
//   --dir=PATH   where the cube goes; default a new directory beside the
//                program (in the build tree), removed afterwards
//   --tiled      a tiled cube instead of a band-sequential one
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <qwt_matrix_raster_data.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_spectrogram.h>

#include "BenchSupport.h"
#include "Brick.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "iException.h"
#include "LineManager.h"
#include "MdiCubeViewport.h"
#include "ScatterPlotData.h"
#include "ScatterPlotWindow.h"
#include "ViewportBuffer.h"

namespace {
  using namespace OrvaBench;

  const int size = 4096;
  const int bins = 512;

  std::string cubeFile() {
    return config().dir + "/scatter.cub";
  }

  //! Two correlated bands with some scatter, band-sequential or tiled.
  void makeCube(bool tiled) {
    Orva::Cube cube;
    cube.setDimensions(size, size, 2);
    cube.setPixelType(Orva::Real);
    cube.setFormat(tiled ? Orva::Cube::Tile : Orva::Cube::Bsq);
    cube.create(cubeFile());
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) {
        int s = line.Sample(i);
        int l = line.Line();
        double base = (s * 31 + l * 17) % 1000;
        line[i] = line.Band() == 1 ? base : 0.5 * base + ((s * l) % 97);
      }
      cube.write(line);
    }
    cube.close();
  }

  double plainRead(Orva::Cube &cube) {
    auto start = std::chrono::steady_clock::now();
    Orva::LineManager line(cube);
    double sum = 0;
    for (line.begin(); !line.end(); line.next()) {
      cube.read(line);
      sum += line[0];
    }
    benchmark::DoNotOptimize(sum);
    return seconds(start);
  }

  void BM_BuildScatterData(benchmark::State &state) {
    Orva::Cube cube;
    cube.open(cubeFile(), "r");
    double plain = 0, measured = 0;
    for (auto _ : state) {
      plain += plainRead(cube);
      auto start = std::chrono::steady_clock::now();
      Orva::ScatterPlotData data(&cube, 1, bins, &cube, 2, bins,
                                 Orva::QwtDoubleRange(1, size), Orva::QwtDoubleRange(1, size));
      benchmark::DoNotOptimize(data.maxCount());
      double t = seconds(start);
      measured += t;
      state.SetIterationTime(t);
    }
    state.counters["ratio"] = measured / plain;
    cube.close();
  }

  double replotSeconds(QwtPlot &plot, int times) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; i++) {
      plot.replot();
      QApplication::processEvents();
    }
    return seconds(start) / times;
  }

  void BM_Replot512(benchmark::State &state) {
    Orva::Cube cube;
    cube.open(cubeFile(), "r");
    Orva::ScatterPlotData data(&cube, 1, bins, &cube, 2, bins,
                               Orva::QwtDoubleRange(1, size), Orva::QwtDoubleRange(1, size));
    cube.close();

    QVector<double> counts;
    counts.reserve(data.numberOfBins());
    for (int i = 0; i < data.numberOfBins(); i++) counts << data.binCount(i);
    QwtMatrixRasterData *matrix = new QwtMatrixRasterData;
    matrix->setValueMatrix(counts, bins);
    matrix->setInterval(Qt::XAxis, data.interval(Qt::XAxis));
    matrix->setInterval(Qt::YAxis, data.interval(Qt::YAxis));
    matrix->setInterval(Qt::ZAxis, data.interval(Qt::ZAxis));

    auto makePlot = [&data](QwtRasterData *raster) {
      QwtPlot *plot = new QwtPlot;
      QwtPlotSpectrogram *spectrogram = new QwtPlotSpectrogram;
      spectrogram->setRenderThreadCount(1);
      spectrogram->setData(raster);
      spectrogram->attach(plot);
      plot->setAxisScale(QwtPlot::xBottom, data.xCubeMin(), data.xCubeMax());
      plot->setAxisScale(QwtPlot::yLeft, data.yCubeMin(), data.yCubeMax());
      plot->resize(512, 512);
      plot->show();
      plot->canvas()->resize(512, 512);
      return std::unique_ptr<QwtPlot>(plot);
    };
    std::unique_ptr<QwtPlot> scatterPlot = makePlot(data.copy());
    std::unique_ptr<QwtPlot> matrixPlot = makePlot(matrix);

    double plain = 0, measured = 0;
    for (auto _ : state) {
      plain += replotSeconds(*matrixPlot, 3);
      double t = replotSeconds(*scatterPlot, 3);
      measured += t;
      state.SetIterationTime(t);
    }
    state.counters["ratio"] = measured / plain;
  }

  const int viewWidth = 1000;
  const int viewHeight = 800;

  //! A shown viewport of the band whose drawing area is 1000 x 800, at scale 1 from (1, 1).
  std::unique_ptr<Orva::MdiCubeViewport> bandViewport(Orva::Cube &cube,
                                                      Orva::CubeDataThread &thread, int band) {
    std::unique_ptr<Orva::MdiCubeViewport> v(new Orva::MdiCubeViewport(&cube, &thread));
    v->setAttribute(Qt::WA_DeleteOnClose, false);
    v->resize(viewWidth + v->verticalScrollBar()->sizeHint().width(),
              viewHeight + v->horizontalScrollBar()->sizeHint().height());
    v->show();
    if (band != 1) v->viewGray(band);
    v->setScale(1.0, viewWidth / 2 + 0.5, viewHeight / 2 + 0.5);
    while (!v->grayBuffer() || v->grayBuffer()->working()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return v;
  }

  //! One brick read of the visible area of a band.
  double visibleAreaRead(Orva::Cube &cube, int band) {
    auto start = std::chrono::steady_clock::now();
    Orva::Brick brick(viewWidth, viewHeight, 1, cube.getPixelType());
    brick.SetBasePosition(1, 1, band);
    cube.read(brick);
    benchmark::DoNotOptimize(brick[0]);
    return seconds(start);
  }

  void BM_PlotMoveAlarm(benchmark::State &state) {
    // The window writes its settings into the home folder when it goes.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", config().dir.c_str(), 1);
    {
      Orva::Cube cube;
      cube.open(cubeFile(), "r");
      Orva::CubeDataThread thread;
      thread.AddCube(&cube);
      std::unique_ptr<Orva::MdiCubeViewport> xView = bandViewport(cube, thread, 1);
      std::unique_ptr<Orva::MdiCubeViewport> yView = bandViewport(cube, thread, 2);

      QWidget parent;
      Orva::ScatterPlotWindow window("Scatter Plot", &cube, 1, bins, &cube, 2, bins,
                                     Orva::QwtDoubleRange(1, viewWidth),
                                     Orva::QwtDoubleRange(1, viewHeight), &parent);
      window.resize(600, 500);
      window.show();
      QCoreApplication::processEvents();
      Orva::ScatterPlotData const *data = window.scatterData();
      window.setAlarmingViewport(true);
      window.setAlarmViewportUnits(Orva::ScatterPlotWindow::CubeUnits);
      window.setAlarmViewportDnBoxSize((data->xCubeMax() - data->xCubeMin()) / 2,
                                       (data->yCubeMax() - data->yCubeMin()) / 2);
      QWidget *canvas = window.plot()->canvas();
      QPoint middle(canvas->width() / 2, canvas->height() / 2);
      QImage picture(viewWidth, viewHeight, QImage::Format_RGB32);

      double plain = 0, measured = 0;
      for (auto _ : state) {
        plain += visibleAreaRead(cube, 2);
        auto start = std::chrono::steady_clock::now();
        QMouseEvent move(QEvent::MouseMove, middle, canvas->mapToGlobal(middle), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        for (Orva::MdiCubeViewport *v : {xView.get(), yView.get()}) {
          QPainter painter(&picture);
          window.paint(v, &painter);
        }
        double t = seconds(start);
        measured += t;
        state.SetIterationTime(t);
      }
      state.counters["ratio"] = measured / plain;
      xView.reset();
      yView.reset();
      cube.close();
    }
    setenv("HOME", home.c_str(), 1);
  }
}

int main(int argc, char **argv) {
  bool tiled = false;
  auto ownOption = [&tiled](std::string const &arg) {
    if (arg != "--tiled") return false;
    tiled = true;
    return true;
  };
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv, ownOption);

  if (!OrvaBench::makeDefaultDir(argv[0], "scatter-bench")) return 1;

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int status = 0;
  try {
    OrvaBench::quietPreferences();
    makeCube(tiled);

    benchmark::RegisterBenchmark("BuildScatterData", BM_BuildScatterData)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("Replot512", BM_Replot512)
        ->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlotMoveAlarm", BM_PlotMoveAlarm)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

    int restCount = (int) rest.size();
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
  }
  catch (Orva::iException &) {
    status = Orva::iException::Report(false);
  }
  benchmark::Shutdown();

  OrvaBench::removeDefaultDir();
  return status;
}
