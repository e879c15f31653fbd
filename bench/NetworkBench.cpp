// The in-memory control network against plain protobuf work on the same
// bytes, on the network of the file benchmark (100,000 points of 5 measures).
//
// BM_NetworkRead reports read_ratio: ControlNet(file), which reads through the
// versioner and builds the points and the image graph, over one read() of the
// file plus ParseFromArray of its messages. BM_NetworkWrite reports
// write_ratio: ControlNet::Write over SerializeToArray of the same messages
// plus one write(). BM_AddPoint/N adds points of N measures and reports
// ns_per_measure; BM_DeleteLastPoints deletes the last 1000 points of the
// 100,000 and reports ns_per_point.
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
      auto t0 = Clock::now();
      std::unique_ptr<Orva::ControlNet> net(new Orva::ControlNet(file));
      auto t1 = Clock::now();
      size_t parsed = readAndParse(file, network());
      auto t2 = Clock::now();
      benchmark::DoNotOptimize(parsed);
      points = net->GetNumPoints();
      readTime += seconds(t0, t1);
      rawTime += seconds(t1, t2);
      state.PauseTiming();
      net.reset();
      state.ResumeTiming();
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
}
