// The cube viewport's loading through its viewport buffers and the cube data
// thread, offscreen.
//
// A Real cube of 2048 x 2048 pixels, one band, is made once. "FirstPicture"
// shows a new viewport of 512 x 512 viewport pixels on it and measures the
// time until the buffer holds the first complete picture at fit scale; the
// yardstick, run first in every iteration, reads the same visible lines (one
// cube line per viewport row, the samples that row needs) with Cube::read on
// one thread. Its "ratio" counter is the viewport's time over the yardstick's.
//
// "PanRefill" measures, on a loaded viewport at scale 1, the refill after a
// pan by 10 % of the width, against a full refill of the same view (a scale
// reset); its "ratio" counter is the pan's time over the full fill's.
//
// "StretchBand" computes the global stretch of a 4096 x 4096 band
// (StretchTool::stretchBand) against one plain line-by-line read of the band;
// its "ratio" counter is the stretch's time over the read's. The stretch
// needs two passes over the band, because the histogram's range comes from
// the statistics of the whole band, and it reads the band line by line for
// each. "floor_ratio" is the time of that least work written plainly here
// over the read's: two line-by-line reads, the first adding every pixel to
// the sums (in order, as the statistics keep them), squares, extremes and
// counts, the second adding the pixels within the chosen range to the
// histogram's own sums and counting them into 1024 bins; "ratio_to_floor" is
// the stretch's time over that floor's.
//
// The program needs ZEZUZODU naming an installation tree (for example the
// build's testtree) for its preferences.
//
// Options (besides Google Benchmark's own):
//   --dir=PATH     where the cube goes; default a new directory beside the
//                  program (in the build tree), removed afterwards
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QApplication>
#include <QScrollBar>

#include "Brick.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "CubeViewport.h"
#include "iException.h"
#include "LineManager.h"
#include "SpecialPixel.h"
#include "StretchTool.h"
#include "ViewportBuffer.h"

namespace {

  using namespace OrvaBench;

  const int side = 2048;
  const int view = 512;

  const int stretchSide = 4096;

  std::string cubePath() {
    return path("viewport.cub");
  }

  std::string stretchCubePath() {
    return path("stretch.cub");
  }

  void makeCube(const std::string &file, int n) {
    Orva::Cube cube;
    cube.setDimensions(n, n, 1);
    cube.setPixelType(Orva::Real);
    cube.create(file);
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) line[i] = i + line.Line();
      cube.write(line);
    }
    cube.close();
  }

  //! A viewport that keeps its default stretch.
  class BenchViewport : public Orva::CubeViewport {
    public:
      using Orva::CubeViewport::CubeViewport;
      void restretch(Orva::ViewportBuffer *) override {}
  };

  bool idle(Orva::CubeViewport &v) {
    return v.grayBuffer() && !v.grayBuffer()->working();
  }

  void waitIdle(Orva::CubeViewport &v) {
    while (!idle(v)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  void sizeTo(Orva::CubeViewport &v) {
    v.resize(view + v.verticalScrollBar()->sizeHint().width(),
             view + v.horizontalScrollBar()->sizeHint().height());
  }

  //! Reads the lines a viewport at the scale and centre shows, as its buffer asks for them.
  double plainRead(Orva::Cube &cube, double scale, int hScroll, int vScroll) {
    auto start = std::chrono::steady_clock::now();
    int xOffset = hScroll - view / 2;
    int yOffset = vScroll - view / 2;
    double first = std::max(0.5, xOffset / scale);
    double last = std::min(side + 0.5, (view - 1 + xOffset) / scale);
    int count = (int) (std::ceil(last) - std::floor(first)) + 1;
    Orva::Brick brick(count + 1, 1, 1, cube.getPixelType());
    double sum = 0.0;
    for (int y = 0; y < view; y++) {
      int line = (int) ((y + yOffset) / scale + 0.5);
      if (line < 1 || line > side) continue;
      brick.SetBasePosition((int) (first + 0.5), line, 1);
      cube.read(brick);
      sum += brick[0];
    }
    benchmark::DoNotOptimize(sum);
    return seconds(start);
  }

  void BM_FirstPicture(benchmark::State &state) {
    Orva::Cube cube;
    cube.open(cubePath(), "r");
    Orva::CubeDataThread thread;
    thread.AddCube(&cube);
    double plainSeconds = 0.0, viewSeconds = 0.0;
    for (auto _ : state) {
      double scale = (double) view / side;
      int centre = (int) (side * 0.5 * scale + 0.5) + 1;
      double plain = plainRead(cube, scale, centre, centre);

      auto start = std::chrono::steady_clock::now();
      {
        BenchViewport v(&cube, &thread);
        v.setAttribute(Qt::WA_DeleteOnClose, false);
        sizeTo(v);
        v.show();
        waitIdle(v);
        double measured = seconds(start);
        state.SetIterationTime(measured);
        viewSeconds += measured;
      }
      plainSeconds += plain;
    }
    state.counters["ratio"] = viewSeconds / plainSeconds;
  }

  void BM_PanRefill(benchmark::State &state) {
    Orva::Cube cube;
    cube.open(cubePath(), "r");
    Orva::CubeDataThread thread;
    thread.AddCube(&cube);
    BenchViewport v(&cube, &thread);
    v.setAttribute(Qt::WA_DeleteOnClose, false);
    sizeTo(v);
    v.show();
    waitIdle(v);
    v.setScale(1.0, side * 0.5, side * 0.5);
    waitIdle(v);

    double fullSeconds = 0.0, panSeconds = 0.0;
    int direction = 1;
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      v.grayBuffer()->scaleChanged();
      waitIdle(v);
      fullSeconds += seconds(start);

      start = std::chrono::steady_clock::now();
      v.scrollBy(direction * view / 10, 0);
      waitIdle(v);
      double measured = seconds(start);
      state.SetIterationTime(measured);
      panSeconds += measured;
      direction = -direction;
    }
    state.counters["ratio"] = panSeconds / fullSeconds;
  }

  //! One line-by-line read of the whole band.
  double plainBandRead(Orva::Cube &cube) {
    auto start = std::chrono::steady_clock::now();
    Orva::Brick line(cube.getSampleCount(), 1, 1, cube.getPixelType());
    double sum = 0.0;
    for (int l = 1; l <= cube.getLineCount(); l++) {
      line.SetBasePosition(1, l, 1);
      cube.read(line);
      sum += line[0];
    }
    benchmark::DoNotOptimize(sum);
    return seconds(start);
  }

  //! Sums in order, squares, extremes and count of the values not below ValidMinimum.
  struct PlainStatistics {
    double sum, squares, minimum, maximum;
    long long valid;
  };

  //! Reads band 1 line by line into line, giving each line's values to f.
  template <class F> void eachLine(Orva::Cube &cube, Orva::Brick &line, F f) {
    for (int l = 1; l <= cube.getLineCount(); l++) {
      line.SetBasePosition(1, l, 1);
      cube.read(line);
      f(line.DoubleBuffer(), line.size());
    }
  }

  PlainStatistics plainStatistics(Orva::Cube &cube, Orva::Brick &line) {
    double sum = 0.0, squares = 0.0, minimum = DBL_MAX, maximum = -DBL_MAX;
    long long valid = 0;
    eachLine(cube, line, [&](const double *v, int n) {
      for (int i = 0; i < n; i++) {
        const double x = v[i];
        if (x >= Orva::ValidMinimum) {
          sum += x;
          squares += x * x;
          minimum = x < minimum ? x : minimum;
          maximum = x > maximum ? x : maximum;
          valid++;
        }
      }
    });
    return {sum, squares, minimum, maximum, valid};
  }

  /**
   * The values in [low, high] counted into 1024 bins centred from low to
   * high, with their sums in order and squares; returns the count.
   */
  long long plainHistogram(Orva::Cube &cube, Orva::Brick &line, double low, double high,
                           long long *bins) {
    double sum = 0.0, squares = 0.0;
    long long valid = 0;
    const double scale = 1023.0 / (high - low);
    eachLine(cube, line, [&](const double *v, int n) {
      for (int i = 0; i < n; i++) {
        const double x = v[i];
        if (x >= Orva::ValidMinimum && x >= low && x <= high) {
          sum += x;
          squares += x * x;
          valid++;
          const double y = scale * (x - low) + 0.5;
          bins[y >= 0.0 ? (y < 1024.0 ? (int) y : 1023) : 0]++;
        }
      }
    });
    benchmark::DoNotOptimize(sum + squares);
    return valid;
  }

  /**
   * The least work of the global stretch, written plainly: statistics of
   * the band, then a 1024-bin histogram (with its own sums) over the range
   * they give, each pass reading the band line by line. Returns seconds;
   * the stretch's two inputs in p0 and p1.
   */
  double plainStretch(Orva::Cube &cube, double &p0, double &p1) {
    auto start = std::chrono::steady_clock::now();
    Orva::Brick line(cube.getSampleCount(), 1, 1, cube.getPixelType());
    PlainStatistics stats = plainStatistics(cube, line);
    double n = (double) stats.valid;
    double mean = stats.sum / n;
    double deviation = std::sqrt((stats.squares - stats.sum * stats.sum / n) / (n - 1.0));
    double k = std::sqrt(1.0 / (1.0 - 99.5 / 100.0));
    double low = std::max(stats.minimum, mean - k * deviation);
    double high = std::min(stats.maximum, mean + k * deviation);

    std::vector<long long> bins(1024, 0);
    long long inRange = plainHistogram(cube, line, low, high, bins.data());
    auto percent = [&](double p) {
      double running = 0.0;
      for (int b = 0; b < 1024; b++) {
        running += (double) bins[b];
        if (p <= running / (double) inRange * 100.0) return low + b * (high - low) / 1023.0;
      }
      return high;
    };
    p0 = percent(0.5);
    p1 = percent(99.5);
    return seconds(start);
  }

  void BM_StretchBand(benchmark::State &state) {
    Orva::Cube cube;
    cube.open(stretchCubePath(), "r");
    Orva::CubeDataThread thread;
    thread.AddCube(&cube);
    BenchViewport v(&cube, &thread);
    double plainSeconds = 0.0, floorSeconds = 0.0, stretchSeconds = 0.0;
    for (auto _ : state) {
      plainSeconds += plainBandRead(cube);
      double p0, p1;
      floorSeconds += plainStretch(cube, p0, p1);
      auto start = std::chrono::steady_clock::now();
      Orva::Stretch s = Orva::StretchTool::stretchBand(&v, Orva::StretchTool::Gray);
      benchmark::DoNotOptimize(s);
      double measured = seconds(start);
      state.SetIterationTime(measured);
      stretchSeconds += measured;
      // The floor does the stretch's work: its inputs agree to rounding.
      if (s.Pairs() != 2 || std::fabs(s.Input(0) - p0) > 1e-6 * std::fabs(p0) + 1e-9 ||
          std::fabs(s.Input(1) - p1) > 1e-6 * std::fabs(p1) + 1e-9) {
        state.SkipWithError("the plain stretch does not find the stretch's inputs");
        return;
      }
    }
    state.counters["ratio"] = stretchSeconds / plainSeconds;
    state.counters["floor_ratio"] = floorSeconds / plainSeconds;
    state.counters["ratio_to_floor"] = stretchSeconds / floorSeconds;
  }
}

int main(int argc, char **argv) {
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv);

  if (!OrvaBench::makeDefaultDir(argv[0], "viewport-bench")) return 1;

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    OrvaBench::quietPreferences();
    makeCube(cubePath(), side);
    makeCube(stretchCubePath(), stretchSide);

    benchmark::RegisterBenchmark("FirstPicture", BM_FirstPicture)
        ->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PanRefill", BM_PanRefill)
        ->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StretchBand", BM_StretchBand)
        ->UseManualTime()->Unit(benchmark::kMillisecond);
    run();
  });
}
