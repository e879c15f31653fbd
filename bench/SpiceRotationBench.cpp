// SpiceRotation::SetEphemerisTime over new times for the memory cache,
// measured against a plain quaternion slerp between the same records in the
// same program (the "ratio" counter is the time of SetEphemerisTime divided by
// the time of the plain slerp), and ck3sdn on 1e3, 1e4 and 1e5 records of a
// slowly turning rotation (the "growth" counter is T(10n) / T(n)).
//
// The cache is loaded from a table of an analytic rotation; no kernel is read.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "NaifToolkit.h"
#include "SpiceRotation.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

namespace {

  using OrvaBench::seconds;

  const int Points = 2001;
  const double Start = 0.0, End = 2000.0;
  const int Steps = 1000;

  //! The quaternion at t of a rotation turning slowly about a moving axis.
  void quaternionAt(double t, double q[4]) {
    double m[3][3];
    eul2m_c(1e-3 * t + 1e-9 * t * t, 0.7 + 2e-5 * t, -0.4 + 1e-5 * t, 3, 1, 3, m);
    m2q_c(m, q);
  }

  struct Records {
    std::vector<double> t, q;
  };

  Records records(int n, double end) {
    Records r;
    for (int i = 0; i < n; i++) {
      double t = Start + i * (end - Start) / (n - 1), q[4];
      quaternionAt(t, q);
      r.t.push_back(t);
      r.q.insert(r.q.end(), q, q + 4);
    }
    return r;
  }

  Orva::Table table(Records const &r) {
    Orva::TableRecord record;
    for (char const *name : {"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "ET"}) {
      Orva::TableField field(name, Orva::TableField::Double, 1);
      record += field;
    }
    Orva::Table t("InstrumentPointing", record);
    for (std::size_t i = 0; i < r.t.size(); i++) {
      for (int k = 0; k < 4; k++) record[k] = r.q[4 * i + k];
      record[4] = r.t[i];
      t += record;
    }
    return t;
  }

  double timeOf(int pass, int i) {
    return Start + std::fmod(i * 1.913 + pass * 0.000137, End - Start);
  }

  //! Slerp between the neighbouring quaternions, then the matrix.
  void plainSlerp(Records const &r, double et, double m[3][3]) {
    auto above = std::upper_bound(r.t.begin(), r.t.end(), et);
    int i = (above == r.t.end()) ? (int) r.t.size() - 2 : (int) (above - r.t.begin()) - 1;
    i = std::max(i, 0);
    double f = (et - r.t[i]) / (r.t[i + 1] - r.t[i]);
    double const *a = &r.q[4 * i], *b = &r.q[4 * i + 4];
    double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    double sign = dot < 0 ? -1.0 : 1.0;
    double theta = std::acos(std::min(1.0, std::fabs(dot)));
    double wa = 1.0 - f, wb = f;
    if (theta > 1e-12) {
      wa = std::sin((1.0 - f) * theta) / std::sin(theta);
      wb = std::sin(f * theta) / std::sin(theta);
    }
    double q[4];
    for (int k = 0; k < 4; k++) q[k] = wa * a[k] + sign * wb * b[k];
    q2m_c(q, m);
  }

}

static void BM_MemcacheOverPlainSlerp(benchmark::State &state) {
  Records r = records(Points, End);
  Orva::Table t = table(r);
  Orva::SpiceRotation rotation(-77001);
  rotation.LoadCache(t);
  double m[3][3];
  double plainTime = 0.0, objectTime = 0.0;
  int pass = 0;
  for (auto _ : state) {
    pass++;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Steps; i++) {
      plainSlerp(r, timeOf(pass, i), m);
      benchmark::DoNotOptimize(m);
    }
    plainTime += seconds(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < Steps; i++) {
      rotation.SetEphemerisTime(timeOf(pass, i));
      benchmark::DoNotOptimize(rotation.EphemerisTime());
    }
    double elapsed = seconds(start);
    objectTime += elapsed;
    state.SetIterationTime(elapsed);
  }
  double calls = static_cast<double>(state.iterations()) * Steps;
  state.counters["ratio"] = objectTime / plainTime;
  state.counters["object_ns_per_call"] = objectTime * 1e9 / calls;
  state.counters["plain_ns_per_call"] = plainTime * 1e9 / calls;
}
BENCHMARK(BM_MemcacheOverPlainSlerp)->UseManualTime()->Unit(benchmark::kMicrosecond);

//! Records one second apart, so that ten times the records turn ten times as far.
static void BM_Ck3sdn(benchmark::State &state) {
  static std::map<int, double> perRun;
  int n = (int) state.range(0);
  Records r = records(n, n - 1.0);
  double total = 0.0;
  for (auto _ : state) {
    std::vector<double> t = r.t, q = r.q, work(n);
    std::vector<int> order(n);
    int kept = n;
    double first = t[0];
    auto start = std::chrono::steady_clock::now();
    Orva::ck3sdn(1.7453e-08, false, &kept, t.data(), q.data(), nullptr, 1, &first, work.data(),
                 order.data());
    double elapsed = seconds(start);
    total += elapsed;
    state.SetIterationTime(elapsed);
    benchmark::DoNotOptimize(kept);
    state.counters["kept"] = kept;
  }
  perRun[n] = total / state.iterations();
  if (perRun.count(n / 10)) state.counters["growth"] = perRun[n] / perRun[n / 10];
}
BENCHMARK(BM_Ck3sdn)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()
  ->Unit(benchmark::kMillisecond);
