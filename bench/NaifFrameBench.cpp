// refchg_ from J2000 to the instrument frame (through the CK frame of the
// spacecraft and two TK frames) per call, measured against the same work in
// plain C++ (one quaternion to matrix and two matrix products), and frmchg_
// against refchg_ on the same chain. The "ratio" counters are the time of the
// layer's routine divided by the time of the comparison.
//
// The kernels are the test tree's clock and frame kernels and the CK file
// written in the build.
#include <chrono>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "NaifToolkit.h"

namespace {

  using OrvaBench::seconds;

  const int Steps = 1000;

  bool loaded() {
    static bool ok = [] {
      for (char const *name : {"sclk/orvatest_ck.tsc", "fk/orvatest.tf", "ck/orvatest_ck_a.bc"}) {
        furnsh_c((std::string(ORVA_BENCH_KERNELS) + "/" + name).c_str());
      }
      if (failed_c()) {
        std::fprintf(stderr, "cannot load the kernels of %s; build the tests first\n",
                     ORVA_BENCH_KERNELS);
        reset_c();
        return false;
      }
      return true;
    }();
    return ok;
  }

  double timeOf(int i) {
    return 0.37 + 0.9 * (i % Steps);
  }

  //! Times a batch of Steps calls of f(et).
  template <typename F>
  double batch(F f) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Steps; i++) f(timeOf(i));
    return seconds(start);
  }

  void report(benchmark::State &state, double layer, double other, char const *name) {
    if (failed_c()) {
      state.SkipWithError("a frame routine failed");
      reset_c();
      return;
    }
    double calls = static_cast<double>(state.iterations()) * Steps;
    state.counters["ratio"] = layer / other;
    state.counters[std::string(name) + "_ns_per_call"] = layer * 1e9 / calls;
    state.counters["comparison_ns_per_call"] = other * 1e9 / calls;
  }
}

static void BM_RefchgOverPlainRotations(benchmark::State &state) {
  if (!loaded()) {
    state.SkipWithError("no kernels");
    return;
  }
  SpiceInt from = 1, to = -77011;
  double rot[9];
  // The plain form: the quaternion of a record and the two fixed matrices.
  double q[4] = {0.8, 0.36, -0.48, 0.0}, mount[3][3], instrument[3][3];
  eul2m_c(0.3, 0.2, 0.1, 1, 2, 1, mount);
  eul2m_c(-0.5, 0.4, 0.9, 3, 1, 3, instrument);
  double layer = 0.0, plain = 0.0;
  for (auto _ : state) {
    plain += batch([&](double et) {
      double c[3][3], a[3][3], b[3][3];
      q[3] = et * 1e-6;
      q2m_c(q, c);
      mxm_c(mount, c, a);
      mxm_c(instrument, a, b);
      benchmark::DoNotOptimize(b);
    });
    double elapsed = batch([&](double et) {
      refchg_(&from, &to, &et, rot);
      benchmark::DoNotOptimize(rot);
    });
    layer += elapsed;
    state.SetIterationTime(elapsed);
  }
  report(state, layer, plain, "refchg");
}
BENCHMARK(BM_RefchgOverPlainRotations)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_FrmchgOverRefchg(benchmark::State &state) {
  if (!loaded()) {
    state.SkipWithError("no kernels");
    return;
  }
  SpiceInt from = 1, to = -77011;
  double rot[9], xform[36];
  double layer = 0.0, rotation = 0.0;
  for (auto _ : state) {
    rotation += batch([&](double et) {
      refchg_(&from, &to, &et, rot);
      benchmark::DoNotOptimize(rot);
    });
    double elapsed = batch([&](double et) {
      frmchg_(&from, &to, &et, xform);
      benchmark::DoNotOptimize(xform);
    });
    layer += elapsed;
    state.SetIterationTime(elapsed);
  }
  report(state, layer, rotation, "frmchg");
}
BENCHMARK(BM_FrmchgOverRefchg)->UseManualTime()->Unit(benchmark::kMicrosecond);
