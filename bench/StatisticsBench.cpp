// Statistics accumulation over 100 million doubles, measured against a plain
// summation loop over the same array. The "ratio" counter is the time of
// Statistics::AddData divided by the time of the plain loop.
#include <chrono>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "SpecialPixel.h"
#include "Statistics.h"

namespace {

  using OrvaBench::seconds;

  const std::size_t valueCount = 100000000;

  //! The shared input: pseudo-random valid pixel values with one Null in a thousand.
  std::vector<double> const &values() {
    static std::vector<double> data = [] {
      std::vector<double> v(valueCount);
      std::uint64_t state = 88172645463325252ULL;
      for (std::size_t i = 0; i < v.size(); i++) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        v[i] = (i % 1000 == 999) ? Orva::Null : (double) (state % 4096) * 0.25;
      }
      return v;
    }();
    return data;
  }

  double plainSum(std::vector<double> const &v) {
    double sum = 0.0;
    for (std::size_t i = 0; i < v.size(); i++) sum += v[i];
    return sum;
  }

  double statisticsSum(std::vector<double> const &v) {
    Orva::Statistics stats;
    stats.AddData(v.data(), (unsigned int) v.size());
    return stats.Sum();
  }

}

static void BM_PlainSum(benchmark::State &state) {
  std::vector<double> const &v = values();
  for (auto _ : state) {
    benchmark::DoNotOptimize(plainSum(v));
  }
  state.SetItemsProcessed(state.iterations() * (int64_t) v.size());
}
BENCHMARK(BM_PlainSum)->Unit(benchmark::kMillisecond);

static void BM_StatisticsAddData(benchmark::State &state) {
  std::vector<double> const &v = values();
  for (auto _ : state) {
    benchmark::DoNotOptimize(statisticsSum(v));
  }
  state.SetItemsProcessed(state.iterations() * (int64_t) v.size());
}
BENCHMARK(BM_StatisticsAddData)->Unit(benchmark::kMillisecond);

// Both loops in every iteration, so that the ratio compares runs made under
// the same conditions; the reported time is that of the statistics.
static void BM_StatisticsOverPlainSum(benchmark::State &state) {
  std::vector<double> const &v = values();
  double plainTime = 0.0;
  double statisticsTime = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(plainSum(v));
    plainTime += seconds(start);

    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(statisticsSum(v));
    double elapsed = seconds(start);
    statisticsTime += elapsed;
    state.SetIterationTime(elapsed);
  }
  state.counters["ratio"] = statisticsTime / plainTime;
  state.counters["plain_ns_per_value"] =
      plainTime * 1e9 / ((double) state.iterations() * (double) v.size());
  state.counters["statistics_ns_per_value"] =
      statisticsTime * 1e9 / ((double) state.iterations() * (double) v.size());
}
BENCHMARK(BM_StatisticsOverPlainSum)->UseManualTime()->Unit(benchmark::kMillisecond);
