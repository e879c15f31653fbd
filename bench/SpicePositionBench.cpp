// SpicePosition::SetEphemerisTime over new times for the memory cache and the
// Hermite cache, each measured against a plain evaluation of the same arrays
// in the same program: a binary search with linear interpolation, and the
// direct cubic Hermite formula. The "ratio" counters are the time of
// SetEphemerisTime divided by the time of the plain evaluation.
//
// The caches are loaded from tables of an analytic orbit; no kernel is read.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpicePosition.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

namespace {

  using OrvaBench::seconds;

  // 2001 points leave 2000 intervals, so the tables are spaced 7060 / 2000 = 3.53 s apart.
  const int Points = 2001;
  const double Start = 0.0, End = 7060.0;
  const int Steps = 1000;

  //! Times, positions and velocities of the orbit, evenly spaced over [Start, End].
  struct Arrays {
    // Parallel arrays: t[i], p[k][i] and v[k][i] describe the same instant. The times must ascend,
    // because the plain evaluations search them by bisection.
    std::vector<double> t;
    std::vector<double> p[3], v[3];
  };

  Arrays orbit(int n) {
    Arrays a;
    // One full turn over the span in x and y, while z climbs linearly. The velocities below are
    // the exact derivatives of the positions, which the Hermite formula needs as its end slopes.
    double w = 2.0 * M_PI / 7060.0, r = 3800.0;
    for (int i = 0; i < n; i++) {
      // Needs n of at least 2, since the spacing divides by n - 1.
      double t = Start + i * (End - Start) / (n - 1);
      a.t.push_back(t);
      double x[3] = {r * std::cos(w * t), r * std::sin(w * t), 12.0 + 0.3 * t};
      double vx[3] = {-r * w * std::sin(w * t), r * w * std::cos(w * t), 0.3};
      for (int k = 0; k < 3; k++) {
        a.p[k].push_back(x[k]);
        a.v[k].push_back(vx[k]);
      }
    }
    return a;
  }

  Orva::Table table(Arrays const &a, char const *cacheType) {
    Orva::TableRecord record;
    for (char const *name : {"J2000X", "J2000Y", "J2000Z", "J2000XV", "J2000YV", "J2000ZV", "ET"}) {
      Orva::TableField field(name, Orva::TableField::Double, 1);
      record += field;
    }
    Orva::Table t("InstrumentPosition", record);
    // The record is refilled for each point; its indices follow the field order above: 0 to 2
    // position, 3 to 5 velocity, 6 time.
    for (std::size_t i = 0; i < a.t.size(); i++) {
      for (int k = 0; k < 3; k++) {
        record[k] = a.p[k][i];
        record[k + 3] = a.v[k][i];
      }
      record[6] = a.t[i];
      t += record;
    }
    t.Label().AddKeyword(Orva::PvlKeyword("CacheType", cacheType));
    return t;
  }

  //! New times that never repeat from one pass to the next.
  double timeOf(int pass, int i) {
    // A step of 7.013 s is nearly two table intervals, so successive calls land in different
    // intervals. The largest i, 999, gives 7005.987 s, still inside the span; fmod wraps only once
    // the pass offset has grown by about 54 s.
    return Start + std::fmod(i * 7.013 + pass * 0.000137, End - Start);
  }

  void plainLinear(Arrays const &a, double et, double out[6]) {
    auto above = std::upper_bound(a.t.begin(), a.t.end(), et);
    // The interval starts at the last time not above et. For et = 7.013 the first later time is
    // t[2] = 7.06, so i = 1 and f = 3.483 / 3.53 = 0.987. At or past the last time the final
    // interval is used, which keeps i + 1 in range.
    int i = (above == a.t.end()) ? (int) a.t.size() - 2 : (int) (above - a.t.begin()) - 1;
    i = std::max(i, 0);
    double f = (et - a.t[i]) / (a.t[i + 1] - a.t[i]);
    for (int k = 0; k < 3; k++) {
      out[k] = a.p[k][i] + (a.p[k][i + 1] - a.p[k][i]) * f;
      out[k + 3] = a.v[k][i] + (a.v[k][i + 1] - a.v[k][i]) * f;
    }
  }

  void plainHermite(Arrays const &a, double base, double et, double out[6]) {
    // Base cancels out in u, as x0 is shifted by it too.
    double s = et - base;
    auto above = std::upper_bound(a.t.begin(), a.t.end(), et);
    int i = (above == a.t.end()) ? (int) a.t.size() - 2 : (int) (above - a.t.begin()) - 1;
    i = std::max(i, 0);
    double x0 = a.t[i] - base, h = a.t[i + 1] - a.t[i];
    double u = (s - x0) / h, u2 = u * u, u3 = u2 * u;
    for (int k = 0; k < 3; k++) {
      double y0 = a.p[k][i], y1 = a.p[k][i + 1], m0 = a.v[k][i], m1 = a.v[k][i + 1];
      // At u = 0 the weights leave only y0, at u = 1 only y1. The slopes are per second, so h
      // scales them to the unit interval.
      out[k] = (2 * u3 - 3 * u2 + 1) * y0 + h * (u3 - 2 * u2 + u) * m0 +
               (-2 * u3 + 3 * u2) * y1 + h * (u3 - u2) * m1;
      // The derivative by u, divided by h to get back to units per second; at u = 0 it is exactly
      // m0.
      out[k + 3] = ((6 * u2 - 6 * u) * y0 + h * (3 * u2 - 4 * u + 1) * m0 +
                    (6 * u - 6 * u2) * y1 + h * (3 * u2 - 2 * u) * m1) / h;
    }
  }

  void compare(benchmark::State &state, bool hermite) {
    Arrays a = orbit(Points);
    Orva::Table t = table(a, hermite ? "HermiteSpline" : "Linear");
    Orva::SpicePosition position(-999, 499);
    position.LoadCache(t);
    double base = (a.t.front() + a.t.back()) * 0.5;
    double out[6];
    double plainTime = 0.0, objectTime = 0.0;
    int pass = 0;
    for (auto _ : state) {
      // Advanced once per iteration, so both loops evaluate the same times.
      pass++;
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < Steps; i++) {
        if (hermite) {
          plainHermite(a, base, timeOf(pass, i), out);
        }
        else {
          plainLinear(a, timeOf(pass, i), out);
        }
        benchmark::DoNotOptimize(out);
      }
      plainTime += seconds(start);
      start = std::chrono::steady_clock::now();
      for (int i = 0; i < Steps; i++) {
        benchmark::DoNotOptimize(position.SetEphemerisTime(timeOf(pass, i)).data());
        benchmark::DoNotOptimize(position.Velocity().data());
      }
      double elapsed = seconds(start);
      objectTime += elapsed;
      // Only the SetEphemerisTime loop, with its velocity reads, counts as the reported time.
      state.SetIterationTime(elapsed);
    }
    double calls = static_cast<double>(state.iterations()) * Steps;
    state.counters["ratio"] = objectTime / plainTime;
    state.counters["object_ns_per_call"] = objectTime * 1e9 / calls;
    state.counters["plain_ns_per_call"] = plainTime * 1e9 / calls;
  }
}

static void BM_MemcacheOverPlainLinear(benchmark::State &state) {
  compare(state, false);
}
// An iteration makes 1000 calls, so the reported microseconds equal nanoseconds per call.
BENCHMARK(BM_MemcacheOverPlainLinear)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_HermiteCacheOverPlainHermite(benchmark::State &state) {
  compare(state, true);
}
BENCHMARK(BM_HermiteCacheOverPlainHermite)->UseManualTime()->Unit(benchmark::kMicrosecond);
