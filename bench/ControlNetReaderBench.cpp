// The concurrent control network reader on a 100,000-point binary network.
//
// BM_ConcurrentReader reports read_ratio (read() until networkReadFinished
// over the synchronous ControlNet(filename) of the same file) and gap_ratio
// (the largest gap between the ticks of a 10 ms timer on the reader's thread
// during the read over the largest gap of the same timer on an idle loop of
// the same length): near 1 when the read leaves the thread free.
#include <algorithm>
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "ConcurrentControlNetReader.h"
#include "ControlNet.h"
#include "ControlNetVersioner.h"
#include "Filename.h"
#include "NetworkBenchSupport.h"

namespace {
  using namespace NetworkBench;

  QCoreApplication *application() {
    static int argc = 1;
    static char name[] = "ControlNetReaderBench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    return app;
  }

  //! The largest gap in ms between the ticks of a 10 ms timer while the loop runs.
  struct TickGaps {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 largest = 0;
    QTimer timer;

    TickGaps() {
      timer.setInterval(10);
      QObject::connect(&timer, &QTimer::timeout, [this] {
        qint64 now = clock.elapsed();
        largest = std::max(largest, now - last);
        last = now;
      });
      clock.start();
      timer.start();
    }
  };

  void BM_ConcurrentReader(benchmark::State &state) {
    application();
    TempName const file(".net");
    Orva::ControlNetVersioner::Write(Orva::Filename(file.path()), network());
    double syncTime = 0, readTime = 0;
    double busyGap = 0, idleGap = 0;
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      {
        Orva::ControlNet synchronous(file.path());
        benchmark::DoNotOptimize(synchronous.GetNumPoints());
      }
      auto t1 = std::chrono::steady_clock::now();

      Orva::ConcurrentControlNetReader reader;
      Orva::ControlNet *net = nullptr;
      QEventLoop loop;
      QObject::connect(&reader, &Orva::ConcurrentControlNetReader::networkReadFinished,
                       [&](Orva::ControlNet *n) { net = n; loop.quit(); });
      QObject::connect(&reader, &Orva::ConcurrentControlNetReader::networkReadFailed,
                       [&](QString) { loop.quit(); });
      auto t2 = std::chrono::steady_clock::now();
      qint64 busy;
      {
        TickGaps gaps;
        reader.read(QString::fromStdString(file.path()));
        loop.exec();
        busy = std::max(gaps.largest, gaps.clock.elapsed() - gaps.last);
      }
      auto t3 = std::chrono::steady_clock::now();
      if (!net) state.SkipWithError("the network could not be read");
      delete net;

      // The same timer on an idle loop of the same length.
      qint64 idle;
      {
        TickGaps gaps;
        QEventLoop idleLoop;
        QTimer::singleShot(static_cast<int>(seconds(t2, t3) * 1000.0) + 1, &idleLoop,
                           &QEventLoop::quit);
        idleLoop.exec();
        idle = gaps.largest;
      }
      syncTime += seconds(t0, t1);
      readTime += seconds(t2, t3);
      busyGap = std::max(busyGap, static_cast<double>(busy));
      idleGap = std::max(idleGap, static_cast<double>(idle));
    }
    state.counters["points"] = kPoints;
    state.counters["read_s"] = benchmark::Counter(readTime, benchmark::Counter::kAvgIterations);
    state.counters["read_ratio"] = syncTime > 0 ? readTime / syncTime : 0.0;
    state.counters["gap_ms"] = busyGap;
    state.counters["gap_ratio"] = idleGap > 0 ? busyGap / idleGap : 0.0;
  }
  BENCHMARK(BM_ConcurrentReader)->Unit(benchmark::kMillisecond)->Iterations(3);
}
