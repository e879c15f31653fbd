// Loading a text kernel into the NAIF toolkit layer's pool against a plain
// line-splitting read of the same file, and the cost of one str2et_c call
// against reading the same text with sscanf.
//
// Each benchmark reports "ratio": the time of the layer divided by the time
// of the yardstick measured in the same iterations.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "NaifToolkit.h"

namespace {

  using OrvaBench::seconds;

  using OrvaBench::TempFile;
  using OrvaBench::splitLines;

  //! A text kernel of about the given size: numeric lists, strings, appends and comments.
  std::string makeKernel(size_t targetBytes) {
    std::string text = "KPL/PCK\n\nA generated kernel for timing the pool.\n\n\\begindata\n\n";
    int body = 0;
    // The size is tested only before a body is added, so the text runs past targetBytes by up to
    // one body's lines plus the closing marker. The rising number keeps the names unique, so no
    // assignment replaces an earlier body's values.
    while (text.size() < targetBytes) {
      std::string name = "BODY" + std::to_string(1000 + body);
      text += name + "_RADII = ( 3396.19 3396.19 3376.20 )\n";
      text += name + "_POLE_RA = ( 317.68143 -0.1061 0.0 )\n";
      text += name + "_PM = ( 176.630 350.89198226 0.0 )\n";
      text += name + "_NUT_PREC = ( 1.5D-3, -2.25E+2, 0.125,\n";
      text += "                      7.0D0, 11.5, -0.25D-1 )\n";
      // Appends to the list assigned just above: 6 values become 14.
      text += name + "_NUT_PREC += ( 1 2 3 4 5 6 7 8 )\n";
      text += name + "_NAME = 'GENERATED BODY NUMBER " + std::to_string(body) + "'\n";
      // True for bodies 0, 50, 100 and so on. The data marker must come back after the comment, or
      // the assignments that follow would be read as text.
      if (body % 50 == 0) text += "\n\\begintext\n\nA comment section.\n\n\\begindata\n\n";
      body++;
    }
    text += "\n\\begintext\n";
    return text;
  }

  //! A leap-second kernel with the published constants and one leap second a year.
  std::string makeLeapSeconds() {
    std::string text = "KPL/LSK\n\\begindata\nDELTET/DELTA_T_A = 32.184\nDELTET/K = 1.657D-3\n"
                       "DELTET/EB = 1.671D-2\nDELTET/M = ( 6.239996D0 1.99096871D-7 )\n"
                       "DELTET/DELTA_AT = (";
    // Runs from "10, @1972-JAN-1" to "37, @1999-JAN-1". The epochs BM_Str2et converts all fall
    // after the last entry, so they use 37.
    for (int i = 0; i < 28; i++) {
      text += " " + std::to_string(10 + i) + ", @" + std::to_string(1972 + i) + "-JAN-1\n";
    }
    text += ")\n\\begintext\n";
    return text;
  }

  void BM_FurnshTextKernel(benchmark::State &state) {
    // Static, so the kernel is generated once, before the timed loop, even if the function is
    // called again.
    static TempFile const kernel("naifpoolbench", makeKernel(10 * 1000 * 1000));
    std::string const &file = kernel.path();
    double poolTime = 0.0, splitTime = 0.0;
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      furnsh_c(file.c_str());
      SpiceInt count = 0;
      ktotal_c("TEXT", &count);
      benchmark::DoNotOptimize(count);
      auto t1 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(splitLines(file));
      auto t2 = std::chrono::steady_clock::now();
      poolTime += seconds(t0, t1);
      splitTime += seconds(t1, t2);
      // Unloading stays out of both measurements: t2 is already taken and the library's timer is
      // paused. Each pass then loads into an empty pool.
      state.PauseTiming();
      if (failed_c()) state.SkipWithError("furnsh_c failed");
      kclear_c();
      state.ResumeTiming();
    }
    state.counters["furnsh_s"] = benchmark::Counter(poolTime, benchmark::Counter::kAvgIterations);
    state.counters["split_s"] = benchmark::Counter(splitTime, benchmark::Counter::kAvgIterations);
    // Both sums cover the same iterations, so their quotient needs no averaging.
    state.counters["ratio"] = splitTime > 0 ? poolTime / splitTime : 0.0;
  }
  BENCHMARK(BM_FurnshTextKernel)->Unit(benchmark::kMillisecond)->Iterations(3);

  void BM_Str2et(benchmark::State &state) {
    static TempFile const lsk("naifpoolbench", makeLeapSeconds());
    // Drops whatever an earlier benchmark left loaded, so the conversions see only this
    // leap-second kernel.
    kclear_c();
    furnsh_c(lsk.path().c_str());
    char const *texts[] = {"2004-03-17T12:34:56.789", "1999-080T01:02:03", "2015 JUN 30 23:59:59"};
    const int calls = 10000;
    double layerTime = 0.0, scanTime = 0.0;
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < calls; i++) {
        double et = 0.0;
        // Cycles through three date forms, while the sscanf loop rereads the first alone, the one
        // its format matches.
        str2et_c(texts[i % 3], &et);
        benchmark::DoNotOptimize(et);
      }
      auto t1 = std::chrono::steady_clock::now();
      for (int i = 0; i < calls; i++) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0;
        double s = 0.0;
        benchmark::DoNotOptimize(std::sscanf(texts[0], "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s));
        benchmark::DoNotOptimize(s);
      }
      auto t2 = std::chrono::steady_clock::now();
      layerTime += seconds(t0, t1);
      scanTime += seconds(t1, t2);
    }
    // One check after the loop is enough, because the error status stays set until it is reset.
    if (failed_c()) state.SkipWithError("str2et_c failed");
    // Divided by calls here and by the iteration count in the library: 0.04 s over 2 iterations
    // gives 4000, reported as 2000 ns.
    state.counters["str2et_ns"] = benchmark::Counter(layerTime * 1e9 / calls,
                                                     benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = scanTime > 0 ? layerTime / scanTime : 0.0;
    kclear_c();
  }
  BENCHMARK(BM_Str2et)->Unit(benchmark::kMillisecond);
}
