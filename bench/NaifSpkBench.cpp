// spkez_c per call, with the corrections "NONE" and "LT+S", measured against a
// plain Chebyshev evaluation of the same segment record (the spacecraft's type
// 3 record, read once) in the same program. The "ratio" counters are the time
// of spkez_c divided by the time of the plain evaluation.
//
// The SPK file is the test tree's orvatest_main.bsp, written in the build.
#include <chrono>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "NaifToolkit.h"

namespace {

  using OrvaBench::seconds;

  const double RecordStart = 3600.0;   //!< the record [3600, 4500) of the spacecraft
  const int Steps = 1000;

  bool loaded() {
    static bool ok = [] {
      furnsh_c(ORVA_BENCH_SPK);
      if (failed_c()) {
        std::fprintf(stderr, "cannot load %s; build the tests first\n", ORVA_BENCH_SPK);
        reset_c();
        return false;
      }
      return true;
    }();
    return ok;
  }

  double timeOf(int i) {
    return RecordStart + 0.85 * (i % Steps);
  }

  //! The record of the spacecraft segment that covers RecordStart.
  std::vector<double> const &record() {
    static std::vector<double> rec = [] {
      // The segment's addresses 1330 to 9013: records of 80 doubles, 900 s each.
      std::vector<double> r(80);
      SpiceInt handle = 0;
      char type[32], source[128];
      SpiceBoolean found;
      kinfo_c(ORVA_BENCH_SPK, 32, 128, type, source, &handle, &found);
      int first = 1330 + 4 * 80;
      dafgda_c(handle, first, first + 79, r.data());
      return r;
    }();
    return rec;
  }

  //! Position and velocity from the record's 6 x 13 coefficients.
  void plain(std::vector<double> const &rec, double et, double out[6]) {
    double x = (et - rec[0]) / rec[1];
    double t[13];
    t[0] = 1.0;
    t[1] = x;
    for (int k = 2; k < 13; k++) t[k] = 2.0 * x * t[k - 1] - t[k - 2];
    for (int j = 0; j < 6; j++) {
      double sum = 0.0;
      for (int k = 0; k < 13; k++) sum += rec[2 + 13 * j + k] * t[k];
      out[j] = sum;
    }
  }

  void compare(benchmark::State &state, char const *correction, int target, int observer) {
    if (!loaded()) {
      state.SkipWithError("no SPK file");
      return;
    }
    std::vector<double> const &rec = record();
    double plainTime = 0.0, spkTime = 0.0;
    double out[6], lt;
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < Steps; i++) {
        plain(rec, timeOf(i), out);
        benchmark::DoNotOptimize(out);
      }
      plainTime += seconds(start);
      start = std::chrono::steady_clock::now();
      for (int i = 0; i < Steps; i++) {
        spkez_c(target, timeOf(i), "J2000", correction, observer, out, &lt);
        benchmark::DoNotOptimize(out);
      }
      double elapsed = seconds(start);
      spkTime += elapsed;
      state.SetIterationTime(elapsed);
    }
    if (failed_c()) {
      state.SkipWithError("spkez_c failed");
      reset_c();
      return;
    }
    double calls = static_cast<double>(state.iterations()) * Steps;
    state.counters["ratio"] = spkTime / plainTime;
    state.counters["spkez_ns_per_call"] = spkTime * 1e9 / calls;
    state.counters["plain_ns_per_call"] = plainTime * 1e9 / calls;
  }
}

static void BM_SpkezNoneOverPlainChebyshev(benchmark::State &state) {
  compare(state, "NONE", -999, 499);
}
BENCHMARK(BM_SpkezNoneOverPlainChebyshev)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_SpkezLtsOverPlainChebyshev(benchmark::State &state) {
  compare(state, "LT+S", 499, -999);
}
BENCHMARK(BM_SpkezLtsOverPlainChebyshev)->UseManualTime()->Unit(benchmark::kMicrosecond);
