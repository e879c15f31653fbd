// The statistics tool's box read and the edit tool's undo memory, offscreen
// in a real viewer window.
//
// "StatisticsBox" reads the statistics of a 100 x 100 box around a pixel of
// a 1000 x 1000 Real cube (StatisticsTool::getStatistics, one cube read per
// pixel through a one-pixel brick) against one read of the same box as a
// single 100 x 100 brick; its "ratio" counter is the box's time over the
// brick's.
//
// "HorizontalLineUndoMemory" makes 1000 Horizontal Line edits of a
// 50 000-sample Real cube (each keeps one 50 000 x 1 brick on the undo
// stack) and reports the growth of the resident memory divided by 1000
// brick sizes (the brick's doubles and its raw Real pixels, 12 bytes per
// pixel) as its "ratio" counter; about 1 is expected.
//
// The program needs ZEZUZODU naming an installation tree (for example the
// build's testtree) for its preferences.
//
// Options (besides Google Benchmark's own):
//   --dir=PATH     where the cubes go; default a new directory beside the
//                  program (in the build tree), removed afterwards
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QApplication>
#include <QLineEdit>

#include "Brick.h"
#include "Cube.h"
#include "EditTool.h"
#include "LineManager.h"
#include "MdiCubeViewport.h"
#include "StatisticsTool.h"
#include "ViewportBuffer.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

namespace {

  using namespace OrvaBench;

  const int boxSide = 100;
  const int statsSide = 1000;
  const int editSamples = 50000;
  const int editLines = 8;
  const int edits = 1000;

  void makeCube(const std::string &file, int ns, int nl) {
    Orva::Cube cube;
    cube.setDimensions(ns, nl, 1);
    cube.setPixelType(Orva::Real);
    cube.create(file);
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) line[i] = (i % 97) + line.Line();
      cube.write(line);
    }
    cube.close();
  }

  void waitIdle(Orva::CubeViewport *v) {
    while (v->grayBuffer() && v->grayBuffer()->working()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  }

  //! A viewer window showing the cube, with the tool attached before the viewport opens.
  struct Viewer {
    Orva::ViewportMainWindow window{"editbench"};
    Orva::MdiCubeViewport *vp = nullptr;

    void show(Orva::Cube *cube) {
      window.resize(800, 600);
      window.show();
      vp = window.workspace()->addCubeViewport(cube);
      waitIdle(vp);
    }
  };

  void BM_StatisticsBox(benchmark::State &state) {
    Orva::Cube cube;
    cube.open(path("stats.cub"), "r");
    Viewer viewer;
    Orva::StatisticsTool *tool = new Orva::StatisticsTool(&viewer.window);
    tool->addTo(&viewer.window);
    viewer.show(&cube);
    tool->activate(true);
    for (QLineEdit *edit : {tool->samplesEdit(), tool->linesEdit()}) {
      edit->setText(QString::number(boxSide));
    }
    tool->changeBoxSamples();
    tool->changeBoxLines();
    int x, y;
    viewer.vp->cubeToViewport(statsSide / 2, statsSide / 2, x, y);

    double plainSeconds = 0.0, boxSeconds = 0.0;
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      Orva::Brick brick(boxSide, boxSide, 1, cube.getPixelType());
      brick.SetBasePosition(statsSide / 2 - boxSide / 2, statsSide / 2 - boxSide / 2, 1);
      cube.read(brick);
      benchmark::DoNotOptimize(brick[0]);
      plainSeconds += seconds(start);

      start = std::chrono::steady_clock::now();
      tool->getStatistics(QPoint(x, y));
      double measured = seconds(start);
      state.SetIterationTime(measured);
      boxSeconds += measured;
    }
    state.counters["ratio"] = boxSeconds / plainSeconds;
  }

  void BM_HorizontalLineUndoMemory(benchmark::State &state) {
    for (auto _ : state) {
      Orva::Cube cube;
      cube.open(path("wide.cub"), "rw");
      Viewer viewer;
      Orva::EditTool *tool = new Orva::EditTool(&viewer.window);
      tool->addTo(&viewer.window);
      viewer.show(&cube);
      tool->activate(true);

      long long before = procStatusBytes("VmRSS:");
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < edits; i++) {
        int line = 1 + i % editLines;
        tool->writeToCube(editSamples, 1, line, line, nullptr);
      }
      state.SetIterationTime(seconds(start));
      long long after = procStatusBytes("VmRSS:");
      double brickBytes = (double) editSamples * (sizeof(double) + sizeof(float));
      state.counters["ratio"] = (double) (after - before) / (edits * brickBytes);
      state.counters["undo_depth"] = tool->undoDepth(viewer.vp);
      viewer.vp->cubeChanged(false);
    }
  }
}

int main(int argc, char **argv) {
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv);

  if (!OrvaBench::makeDefaultDir(argv[0], "edittool-bench")) return 1;

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    OrvaBench::quietPreferences();
    makeCube(path("stats.cub"), statsSide, statsSide);
    makeCube(path("wide.cub"), editSamples, editLines);

    benchmark::RegisterBenchmark("StatisticsBox", BM_StatisticsBox)
        ->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HorizontalLineUndoMemory", BM_HorizontalLineUndoMemory)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    run();
  });
}
