// Writing and reading a binary control network file against plain protobuf
// serialisation of the same messages.
//
// The network: 100,000 points of 5 measures, each measure with two log
// entries. BM_BinaryNetwork reports write_ratio (ControlNetVersioner::Write
// over SerializeToArray of the same messages into one buffer plus one write())
// and read_ratio (ControlNetVersioner::Read over one read() of the file plus
// ParseFromArray of the same slices; both sides free what they read inside
// the timing). BM_PvlNetwork reports the times of the
// PVL form of the same network.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "ControlNetFileV0002.h"
#include "NetworkBenchSupport.h"
#include "ControlNetVersioner.h"
#include "Filename.h"

namespace {
  using namespace NetworkBench;

  void BM_BinaryNetwork(benchmark::State &state) {
    ControlNetFileV0002 &net = network();
    TempName const file(".net");
    TempName const raw(".raw");
    double writeTime = 0, rawWriteTime = 0, readTime = 0, rawReadTime = 0;
    size_t points = 0;
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      Orva::ControlNetVersioner::Write(Orva::Filename(file.path()), net);
      auto t1 = std::chrono::steady_clock::now();
      serializeAndWrite(net, raw.path());
      auto t2 = std::chrono::steady_clock::now();
      // Both sides free what they read inside the timing: the yardstick's
      // messages go when readAndParse returns, the read file object here.
      std::unique_ptr<ControlNetFileV0002> back(
          Orva::ControlNetVersioner::Read(Orva::Filename(file.path())));
      benchmark::DoNotOptimize(back->GetPointEntries().size());
      back.reset();
      auto t3 = std::chrono::steady_clock::now();
      points = readAndParse(file.path());
      auto t4 = std::chrono::steady_clock::now();
      writeTime += seconds(t0, t1);
      rawWriteTime += seconds(t1, t2);
      readTime += seconds(t2, t3);
      rawReadTime += seconds(t3, t4);
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["write_s"] = benchmark::Counter(writeTime, benchmark::Counter::kAvgIterations);
    state.counters["read_s"] = benchmark::Counter(readTime, benchmark::Counter::kAvgIterations);
    state.counters["write_ratio"] = rawWriteTime > 0 ? writeTime / rawWriteTime : 0.0;
    state.counters["read_ratio"] = rawReadTime > 0 ? readTime / rawReadTime : 0.0;
  }
  BENCHMARK(BM_BinaryNetwork)->Unit(benchmark::kMillisecond)->Iterations(3);

  void BM_PvlNetwork(benchmark::State &state) {
    ControlNetFileV0002 &net = network();
    TempName const file(".pvl");
    double writeTime = 0, readTime = 0;
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      Orva::ControlNetVersioner::Write(Orva::Filename(file.path()), net, true);
      auto t1 = std::chrono::steady_clock::now();
      std::unique_ptr<ControlNetFileV0002> back(
          Orva::ControlNetVersioner::Read(Orva::Filename(file.path())));
      auto t2 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(back->GetPointEntries().size());
      writeTime += seconds(t0, t1);
      readTime += seconds(t1, t2);
    }
    state.counters["pvl_write_s"] =
        benchmark::Counter(writeTime, benchmark::Counter::kAvgIterations);
    state.counters["pvl_read_s"] = benchmark::Counter(readTime, benchmark::Counter::kAvgIterations);
  }
  BENCHMARK(BM_PvlNetwork)->Unit(benchmark::kMillisecond)->Iterations(1);
}
