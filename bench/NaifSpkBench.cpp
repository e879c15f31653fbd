// spkez_c per call at seeded random epochs over the whole one-day kernel, with the
// corrections "NONE" and "LT+S", measured against a plain in-memory Chebyshev
// evaluation written as a user would: every segment of the spacecraft read into
// memory once, and per call the segment of highest priority that covers the epoch
// and the record that covers it found, then the record evaluated. The "ratio"
// counters are the time of spkez_c divided by the time of the plain evaluation.
//
// The argument is the number of epochs per iteration; the ratio stays flat as it
// grows when neither side re-reads the file.
//
// The SPK file is the test tree's orvatest_main.bsp, written in the build: the
// spacecraft -999 about 499 over et 0 to 86400 in one type 3 segment, with a
// type 2 segment loaded after it that wins from 6 h to 12 h.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "NaifToolkit.h"

namespace {

  using OrvaBench::seconds;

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

  //! One type 2 or 3 segment held in memory: its coverage, directory and records.
  struct PlainSegment {
    double begin = 0, end = 0;
    int type = 0;
    double init = 0, intlen = 0;
    long rsize = 0, count = 0;
    std::vector<double> records;
  };

  //! The spacecraft's segments in priority order (the last in the file first).
  std::vector<PlainSegment> const &segments() {
    static std::vector<PlainSegment> segs = [] {
      std::vector<PlainSegment> out;
      SpiceInt handle = 0;
      char type[32], source[128];
      SpiceBoolean found;
      kinfo_c(ORVA_BENCH_SPK, 32, 128, type, source, &handle, &found);
      dafbfs_c(handle);
      daffna_c(&found);
      while (found) {
        double sum[5], dc[2];
        SpiceInt ic[6];
        dafgs_c(sum);
        dafus_c(sum, 2, 6, dc, ic);
        if (ic[0] == -999 && ic[1] == 499) {
          PlainSegment s;
          s.begin = dc[0];
          s.end = dc[1];
          s.type = ic[3];
          double dir[4];
          dafgda_c(handle, ic[5] - 3, ic[5], dir);
          s.init = dir[0];
          s.intlen = dir[1];
          s.rsize = static_cast<long>(dir[2]);
          s.count = static_cast<long>(dir[3]);
          s.records.resize(static_cast<size_t>(s.rsize * s.count));
          dafgda_c(handle, ic[4], ic[4] + static_cast<int>(s.rsize * s.count) - 1,
                   s.records.data());
          out.insert(out.begin(), std::move(s));
        }
        daffna_c(&found);
      }
      return out;
    }();
    return segs;
  }

  //! The state from the segment and record that cover et.
  void plain(std::vector<PlainSegment> const &segs, double et, double out[6]) {
    PlainSegment const *s = &segs.back();
    for (PlainSegment const &c : segs) {
      if (c.begin <= et && et <= c.end) {
        s = &c;
        break;
      }
    }
    long r = static_cast<long>((et - s->init) / s->intlen);
    if (r < 0) r = 0;
    if (r >= s->count) r = s->count - 1;
    double const *rec = s->records.data() + r * s->rsize;
    int components = s->type == 2 ? 3 : 6;
    long n = (s->rsize - 2) / components;
    double x = (et - rec[0]) / rec[1];
    double t[32], d[32];
    t[0] = 1.0;
    t[1] = x;
    d[0] = 0.0;
    d[1] = 1.0;
    for (long k = 2; k < n; k++) {
      t[k] = 2.0 * x * t[k - 1] - t[k - 2];
      d[k] = 2.0 * t[k - 1] + 2.0 * x * d[k - 1] - d[k - 2];
    }
    for (int j = 0; j < components; j++) {
      double sum = 0.0, rate = 0.0;
      for (long k = 0; k < n; k++) {
        sum += rec[2 + n * j + k] * t[k];
        rate += rec[2 + n * j + k] * d[k];
      }
      out[j] = sum;
      if (components == 3) out[j + 3] = rate / rec[1];
    }
  }

  //! Seeded random epochs over the kernel's day.
  std::vector<double> epochs(int count) {
    std::mt19937_64 random(20261228);
    std::uniform_real_distribution<double> day(1.0, 86399.0);
    std::vector<double> out(static_cast<size_t>(count));
    for (double &e : out) e = day(random);
    return out;
  }

  void compare(benchmark::State &state, char const *correction, int target, int observer) {
    if (!loaded()) {
      state.SkipWithError("no SPK file");
      return;
    }
    std::vector<PlainSegment> const &segs = segments();
    std::vector<double> const times = epochs(static_cast<int>(state.range(0)));
    double plainTime = 0.0, spkTime = 0.0;
    double out[6], lt;
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      for (double et : times) {
        plain(segs, et, out);
        benchmark::DoNotOptimize(out);
      }
      plainTime += seconds(start);
      start = std::chrono::steady_clock::now();
      for (double et : times) {
        spkez_c(target, et, "J2000", correction, observer, out, &lt);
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
    double calls = static_cast<double>(state.iterations()) * static_cast<double>(times.size());
    state.counters["ratio"] = spkTime / plainTime;
    state.counters["spkez_ns_per_call"] = spkTime * 1e9 / calls;
    state.counters["plain_ns_per_call"] = plainTime * 1e9 / calls;
  }
}

static void BM_SpkezNoneOverPlainChebyshev(benchmark::State &state) {
  compare(state, "NONE", -999, 499);
}
BENCHMARK(BM_SpkezNoneOverPlainChebyshev)->Arg(10000)->Arg(100000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

static void BM_SpkezLtsOverPlainChebyshev(benchmark::State &state) {
  compare(state, "LT+S", 499, -999);
}
BENCHMARK(BM_SpkezLtsOverPlainChebyshev)->Arg(10000)->Arg(100000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
