// Bricks served by the cube data thread, measured against Cube::read of the
// same bricks on one thread.
//
// A Real cube of 2048 x 2048 pixels, one band, is made once. "Serve/N" asks
// the data thread for every line of the band as a one-line brick for
// reading, spread over N requester threads that each wait for their reply
// and hand the brick back; the yardstick, run first in every iteration,
// reads the same 2048 one-line bricks with Cube::read on one thread. The
// "ratio" counter is the data thread's bricks per second divided by the
// yardstick's.
//
// "WaitBehindWrite" holds a read-write brick of line 1 while a read of
// line 2 waits for it (queued on the data thread, which idles meanwhile)
// and reports the process's CPU time over the wall time of that wait
// ("cpu_per_wall"; 1 means one core busy).
//
// The program needs ZEZUZODU naming an installation tree (for example the
// build's testtree) for its preferences.
//
// Options (besides Google Benchmark's own):
//   --dir=PATH     where the cube goes; default a new directory beside the
//                  program (in the build tree), removed afterwards
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "Brick.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "iException.h"
#include "LineManager.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace {

  using namespace OrvaBench;

  const int side = 2048;

  std::string cubePath() {
    return path("serve.cub");
  }

  void makeCube() {
    Orva::Cube cube;
    cube.setDimensions(side, side, 1);
    cube.setPixelType(Orva::Real);
    cube.create(cubePath());
    Orva::LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) line[i] = i + line.Line();
      cube.write(line);
    }
    cube.close();
  }

  //! One requester's mailbox: the data thread drops its reply here.
  struct Mailbox {
    std::mutex mutex;
    std::condition_variable arrived;
    const Orva::Brick *brick = nullptr;

    const Orva::Brick *take() {
      std::unique_lock<std::mutex> lock(mutex);
      arrived.wait(lock, [this] { return brick != nullptr; });
      const Orva::Brick *b = brick;
      brick = nullptr;
      return b;
    }
  };

  void deliver(void *requester, const Orva::Brick *brick) {
    Mailbox *box = static_cast<Mailbox *>(requester);
    std::lock_guard<std::mutex> lock(box->mutex);
    box->brick = brick;
    box->arrived.notify_all();
  }

  void connectMailboxes(Orva::CubeDataThread &thread) {
    QObject::connect(&thread, &Orva::CubeDataThread::ReadReady, &thread,
                     [](void *r, int, const Orva::Brick *b) { deliver(r, b); },
                     Qt::DirectConnection);
    QObject::connect(&thread, &Orva::CubeDataThread::ReadWriteReady, &thread,
                     [](void *r, int, Orva::Brick *b) { deliver(r, b); },
                     Qt::DirectConnection);
  }

  void ask(Orva::CubeDataThread &thread, const char *slot, int id, int line, Mailbox *box) {
    QMetaObject::invokeMethod(&thread, slot, Qt::QueuedConnection, Q_ARG(int, id),
                              Q_ARG(int, 1), Q_ARG(int, line), Q_ARG(int, side),
                              Q_ARG(int, line), Q_ARG(int, 1), Q_ARG(void *, box));
  }

  void giveBack(Orva::CubeDataThread &thread, int id, const Orva::Brick *brick) {
    QMetaObject::invokeMethod(&thread, "DoneWithData", Qt::QueuedConnection,
                              Q_ARG(int, id), Q_ARG(const Orva::Brick *, brick));
  }

  void BM_Serve(benchmark::State &state) {
    const int requesters = (int) state.range(0);
    Orva::CubeDataThread thread;
    connectMailboxes(thread);
    int id = thread.AddCube(cubePath());
    Orva::Cube *cube = thread.GetCube(id);
    double plainSeconds = 0.0, servedSeconds = 0.0;

    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      Orva::Brick brick(*cube, side, 1, 1);
      double sum = 0.0;
      for (int line = 1; line <= side; line++) {
        brick.SetBasePosition(1, line, 1);
        cube->read(brick);
        sum += brick[0];
      }
      benchmark::DoNotOptimize(sum);
      double plain = seconds(start);

      start = std::chrono::steady_clock::now();
      std::vector<std::thread> workers;
      std::vector<Mailbox> boxes(requesters);
      for (int r = 0; r < requesters; r++) {
        workers.emplace_back([&, r] {
          double total = 0.0;
          for (int line = 1 + r; line <= side; line += requesters) {
            ask(thread, "ReadCube", id, line, &boxes[r]);
            const Orva::Brick *served = boxes[r].take();
            total += (*served)[0];
            giveBack(thread, id, served);
          }
          benchmark::DoNotOptimize(total);
        });
      }
      for (std::thread &w : workers) w.join();
      double served = seconds(start);

      state.SetIterationTime(served);
      plainSeconds += plain;
      servedSeconds += served;
    }
    double bricks = (double) side * state.iterations();
    state.counters["ratio"] = (bricks / servedSeconds) / (bricks / plainSeconds);
    state.counters["plain_bricks_per_s"] = bricks / plainSeconds;
    state.counters["bricks_per_s"] = bricks / servedSeconds;
  }

  double processCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
  }

  void BM_WaitBehindWrite(benchmark::State &state) {
    Orva::CubeDataThread thread;
    connectMailboxes(thread);
    int id = thread.AddCube(cubePath());
    Mailbox writer, reader;
    double cpu = 0.0, wall = 0.0;

    for (auto _ : state) {
      ask(thread, "ReadWriteCube", id, 1, &writer);
      const Orva::Brick *held = writer.take();

      // The read waits inside the data thread while the brick is held.
      ask(thread, "ReadCube", id, 2, &reader);
      auto start = std::chrono::steady_clock::now();
      double cpuStart = processCpuSeconds();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      double waitedCpu = processCpuSeconds() - cpuStart;
      double waitedWall = seconds(start);

      giveBack(thread, id, held);
      giveBack(thread, id, reader.take());

      state.SetIterationTime(waitedWall);
      cpu += waitedCpu;
      wall += waitedWall;
    }
    state.counters["cpu_per_wall"] = cpu / wall;
  }
}

int main(int argc, char **argv) {
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv);

  if (!OrvaBench::makeDefaultDir(argv[0], "cubedatathread-bench")) return 1;

  QCoreApplication app(argc, argv);
  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    Orva::Preference::Preferences().FindGroup("CubeCustomization")
        .AddKeyword(Orva::PvlKeyword("Format", "Attached"), Orva::PvlContainer::Replace);
    makeCube();

    benchmark::RegisterBenchmark("Serve", BM_Serve)->Arg(1)->Arg(4)
        ->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WaitBehindWrite", BM_WaitBehindWrite)
        ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    run();
  });
}
