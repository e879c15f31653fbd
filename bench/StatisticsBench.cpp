// Statistics accumulation over 100 million doubles, measured against a plain
// summation loop over the same array. The "ratio" counter is the time of
// Statistics::AddData divided by the time of the plain loop.
//
// A second yardstick is numpy: the array is written to a temporary file and
// /usr/bin/python3 times numpy's mean and sample standard deviation over it
// (the median of a few runs, timed inside Python, loading excluded). The
// counter "numpy_over_statistics" is numpy's time divided by ours for the
// same answers (AddData, Average, StandardDeviation); numpy treats the
// special pixels as plain numbers, so it does less work than we do. Without
// numpy that benchmark is skipped.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include <QString>
#include <QStringList>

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

  //! The shared input as native doubles in a temporary file, removed at exit.
  class ArrayFile {
    public:
      explicit ArrayFile(std::vector<double> const &v) {
        std::string name = "/tmp/statistics-bench-XXXXXX";
        int fd = mkstemp(name.data());
        if (fd < 0) return;
        close(fd);
        std::FILE *out = std::fopen(name.c_str(), "wb");
        bool written = out && std::fwrite(v.data(), sizeof(double), v.size(), out) == v.size();
        if (out && std::fclose(out) != 0) written = false;
        if (written) m_path = name;
        else std::remove(name.c_str());
      }
      ~ArrayFile() {
        if (!m_path.empty()) std::remove(m_path.c_str());
      }
      ArrayFile(ArrayFile const &) = delete;
      ArrayFile &operator=(ArrayFile const &) = delete;
      std::string const &path() const { return m_path; }

    private:
      std::string m_path;
  };

  ArrayFile const &arrayFile() {
    static ArrayFile file(values());
    return file;
  }

  const char *numpyScript =
      "import sys, time, statistics\n"
      "try:\n"
      "    import numpy\n"
      "except ImportError:\n"
      "    sys.exit(3)\n"
      "a = numpy.fromfile(sys.argv[1], dtype=numpy.float64)\n"
      "times = []\n"
      "for _ in range(int(sys.argv[2])):\n"
      "    start = time.perf_counter()\n"
      "    a.mean()\n"
      "    a.std(ddof=1)\n"
      "    times.append(time.perf_counter() - start)\n"
      "print(repr(statistics.median(times)))\n";

  //! Median seconds of numpy's mean and standard deviation over the file; negative without numpy.
  double numpyMeanAndDeviation(std::string const &file, int runs) {
    return OrvaBench::pythonSeconds(QStringList() << "-c" << numpyScript
                                                  << QString::fromStdString(file)
                                                  << QString::number(runs));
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


// Our average and standard deviation against numpy's over the same array; the
// reported time is ours.
static void BM_StatisticsVsNumpy(benchmark::State &state) {
  std::vector<double> const &v = values();
  if (arrayFile().path().empty()) {
    state.SkipWithError("the array could not be written to /tmp");
    return;
  }
  const double numpyTime = numpyMeanAndDeviation(arrayFile().path(), 3);
  if (numpyTime < 0.0) {
    state.SkipWithError("numpy is not available to /usr/bin/python3");
    return;
  }

  double statisticsTime = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Orva::Statistics stats;
    stats.AddData(v.data(), (unsigned int) v.size());
    benchmark::DoNotOptimize(stats.Average());
    benchmark::DoNotOptimize(stats.StandardDeviation());
    double elapsed = seconds(start);
    statisticsTime += elapsed;
    state.SetIterationTime(elapsed);
  }
  const double perRun = statisticsTime / (double) state.iterations();
  state.counters["numpy_over_statistics"] = numpyTime / perRun;
  state.counters["numpy_ns_per_value"] = numpyTime * 1e9 / (double) v.size();
  state.counters["statistics_ns_per_value"] = perRun * 1e9 / (double) v.size();
}
BENCHMARK(BM_StatisticsVsNumpy)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
