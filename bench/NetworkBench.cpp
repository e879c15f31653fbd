// The in-memory control network against plain protobuf work on the same
// bytes, on the network of the file benchmark (100,000 points of 5 measures).
//
// BM_NetworkRead reports read_ratio: ControlNet(file), which reads through the
// versioner and builds the points and the image graph, over one read() of the
// file plus ParseFromArray of its messages. BM_NetworkWrite reports
// write_ratio: ControlNet::Write over SerializeToArray of the same messages
// plus one write(). BM_AddPoint/N adds points of N measures and reports
// ns_per_measure; BM_DeleteLastPoints deletes the last 1000 points of the
// 100,000 and reports ns_per_point; BM_DeletePoint/N deletes 1000 points
// spread over networks of N points (10,000 to 100,000, the measures per cube
// the same at every size) and reports ns_per_point, which does not grow with
// N. Both sides of every ratio free what they built inside the timing.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.h"
#include "ControlNetVersioner.h"
#include "ControlPoint.h"
#include "Filename.h"
#include "iString.h"
#include "NetworkBenchSupport.h"

namespace {
  using namespace NetworkBench;
  using Clock = std::chrono::steady_clock;

  //! The benchmark network written once as a binary file.
  std::string const &networkFile() {
    static TempName *file = [] {
      TempName *name = new TempName(".net");
      Orva::ControlNetVersioner::Write(Orva::Filename(name->path()), network());
      return name;
    }();
    return file->path();
  }

  void BM_NetworkRead(benchmark::State &state) {
    std::string const &file = networkFile();
    double readTime = 0, rawTime = 0;
    int points = 0;
    for (auto _ : state) {
      // Both sides free what they read inside the timing: the yardstick's
      // messages go when readAndParse returns, the network here.
      auto t0 = Clock::now();
      std::unique_ptr<Orva::ControlNet> net(new Orva::ControlNet(file));
      points = net->GetNumPoints();
      net.reset();
      auto t1 = Clock::now();
      size_t parsed = readAndParse(file, network());
      auto t2 = Clock::now();
      benchmark::DoNotOptimize(parsed);
      readTime += seconds(t0, t1);
      rawTime += seconds(t1, t2);
    }
    state.counters["points"] = points;
    state.counters["read_s"] = benchmark::Counter(readTime, benchmark::Counter::kAvgIterations);
    state.counters["read_ratio"] = rawTime > 0 ? readTime / rawTime : 0.0;
  }
  BENCHMARK(BM_NetworkRead)->Unit(benchmark::kMillisecond)->Iterations(2);

  void BM_NetworkWrite(benchmark::State &state) {
    Orva::ControlNet net(networkFile());
    TempName const file(".net");
    TempName const raw(".raw");
    double writeTime = 0, rawTime = 0;
    for (auto _ : state) {
      auto t0 = Clock::now();
      net.Write(file.path());
      auto t1 = Clock::now();
      serializeAndWrite(network(), raw.path());
      auto t2 = Clock::now();
      writeTime += seconds(t0, t1);
      rawTime += seconds(t1, t2);
    }
    state.counters["write_s"] = benchmark::Counter(writeTime, benchmark::Counter::kAvgIterations);
    state.counters["write_ratio"] = rawTime > 0 ? writeTime / rawTime : 0.0;
  }
  BENCHMARK(BM_NetworkWrite)->Unit(benchmark::kMillisecond)->Iterations(2);

  void BM_AddPoint(benchmark::State &state) {
    int const measures = static_cast<int>(state.range(0));
    int const batch = 2000;
    double addTime = 0;
    long long added = 0;
    for (auto _ : state) {
      state.PauseTiming();
      Orva::ControlNet net;
      std::vector<Orva::ControlPoint *> points;
      for (int i = 0; i < batch; i++) {
        Orva::ControlPoint *point = new Orva::ControlPoint("Point_" + std::to_string(i));
        for (int j = 0; j < measures; j++) {
          Orva::ControlMeasure *m = new Orva::ControlMeasure;
          m->SetCubeSerialNumber("Cube_" + std::to_string((i + j) % 500));
          point->Add(m);
        }
        points.push_back(point);
      }
      state.ResumeTiming();
      auto t0 = Clock::now();
      for (Orva::ControlPoint *point : points) net.AddPoint(point);
      addTime += seconds(t0, Clock::now());
      added += static_cast<long long>(batch) * measures;
    }
    state.counters["ns_per_measure"] = added > 0 ? addTime * 1e9 / added : 0.0;
  }
  BENCHMARK(BM_AddPoint)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(5);

  void BM_DeleteLastPoints(benchmark::State &state) {
    int const deleted = 1000;
    double deleteTime = 0;
    for (auto _ : state) {
      state.PauseTiming();
      std::unique_ptr<Orva::ControlNet> net(new Orva::ControlNet(networkFile()));
      state.ResumeTiming();
      auto t0 = Clock::now();
      for (int i = 0; i < deleted; i++) net->DeletePoint(net->GetNumPoints() - 1);
      deleteTime += seconds(t0, Clock::now());
      state.PauseTiming();
      net.reset();
      state.ResumeTiming();
    }
    state.counters["ns_per_point"] =
        benchmark::Counter(deleteTime * 1e9 / deleted, benchmark::Counter::kAvgIterations);
  }
  BENCHMARK(BM_DeleteLastPoints)->Unit(benchmark::kMillisecond)->Iterations(2);

  /**
   * A network of the given number of points of 5 measures, with one cube for
   * every 200 points, so that every cube holds 1000 measures whatever the
   * size.
   */
  std::unique_ptr<Orva::ControlNet> scaledNetwork(int points) {
    std::unique_ptr<Orva::ControlNet> net(new Orva::ControlNet);
    int const cubes = points / 200;
    for (int i = 0; i < points; i++) {
      Orva::ControlPoint *point = new Orva::ControlPoint("Point_" + std::to_string(i));
      for (int j = 0; j < kMeasures; j++) {
        Orva::ControlMeasure *m = new Orva::ControlMeasure;
        m->SetCubeSerialNumber("Cube_" + std::to_string((i + j) % cubes));
        point->Add(m);
      }
      net->AddPoint(point);
    }
    return net;
  }

  /**
   * Deletes 1000 points spread over a network of N points, half by index
   * and half by id, and reports ns_per_point: it stays flat as N grows.
   */
  void BM_DeletePoint(benchmark::State &state) {
    int const size = static_cast<int>(state.range(0));
    int const deleted = 1000;
    double deleteTime = 0;
    long long done = 0;
    for (auto _ : state) {
      state.PauseTiming();
      std::unique_ptr<Orva::ControlNet> net = scaledNetwork(size);
      std::vector<std::string> ids;
      for (int i = 0; i < deleted / 2; i++) {
        ids.push_back("Point_" + std::to_string(static_cast<long long>(i) * 7919 % size));
      }
      state.ResumeTiming();
      auto t0 = Clock::now();
      for (int i = 0; i < deleted / 2; i++) {
        net->DeletePoint(static_cast<int>(static_cast<long long>(i) * 104729 %
                                          net->GetNumPoints()));
      }
      for (std::string const &id : ids) {
        if (net->ContainsPoint(id)) net->DeletePoint(Orva::iString(id));
      }
      deleteTime += seconds(t0, Clock::now());
      done += size - net->GetNumPoints();
      state.PauseTiming();
      net.reset();
      state.ResumeTiming();
    }
    state.counters["points"] = size;
    state.counters["ns_per_point"] = done > 0 ? deleteTime * 1e9 / done : 0.0;
  }
  BENCHMARK(BM_DeletePoint)->Arg(10000)->Arg(30000)->Arg(100000)
      ->Unit(benchmark::kMillisecond)->Iterations(2);
}
