// The cube calculator's interpreter overhead: RunCalculations of two
// equations over 4096 lines of 4096 pixels, measured against a hand-written
// loop computing the same expressions, with the same special-pixel rules,
// over the same in-memory lines.
//
// Two Real cubes of 4096 samples and 64 lines are written once; their lines
// are read into memory and cycled through, so that neither side reads a
// disk. "f1 cubemin" comes from the statistics of the first cube, which the
// calculator gathers while preparing and the yardstick takes from it. The
// "ratio" counter is the calculator's time divided by the loop's.
//
// The program needs ZEZUZODU naming an installation tree (for example the
// build's testtree) for its preferences; progress printing is turned off.
//
// Options (besides Google Benchmark's own):
//   --dir=PATH     where the cubes go; default a new directory beside the
//                  program (in the build tree), removed afterwards
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QVector>

#include "Buffer.h"
#include "Cube.h"
#include "CubeCalculator.h"
#include "iException.h"
#include "LineManager.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "Statistics.h"

namespace {

  using namespace OrvaBench;

  const int memoryLines = 64;
  const int runLines = 4096;

  //! A Real cube of 4096 x 64 positive values with a Null in every 1000 pixels.
  void makeCube(std::string const &file, std::uint64_t seed) {
    Orva::Cube cube;
    cube.setDimensions(samples, memoryLines, 1);
    cube.setPixelType(Orva::Real);
    cube.create(file);
    Orva::LineManager line(cube);
    std::uint64_t state = seed;
    long long index = 0;
    for (line.begin(); !line.end(); line.next()) {
      for (int s = 0; s < line.size(); s++, index++) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        line[s] = (index % 1000 == 999) ? Orva::Null : 1.0 + (double) (state % 100000) * 0.01;
      }
      cube.write(line);
    }
    cube.close();
  }

  //! The cubes, their lines in memory and the statistics of the first.
  struct Data {
    std::vector<std::unique_ptr<Orva::Cube> > cubes;
    std::vector<std::unique_ptr<Orva::Buffer> > lines[2];
    double f1Minimum = 0.0;
  };

  Data &data() {
    static Data d = [] {
      Data result;
      for (int c = 0; c < 2; c++) {
        std::string file = path("f" + std::to_string(c + 1) + ".cub");
        makeCube(file, 88172645463325252ULL + 977 * c);
        result.cubes.emplace_back(new Orva::Cube);
        result.cubes.back()->open(file);
        Orva::LineManager line(*result.cubes.back());
        for (int l = 1; l <= memoryLines; l++) {
          line.SetLine(l, 1);
          result.cubes.back()->read(line);
          result.lines[c].emplace_back(new Orva::Buffer(line));
        }
      }
      std::unique_ptr<Orva::Statistics> stats(
          result.cubes[0]->getStatistics(1, "Gathering statistics"));
      result.f1Minimum = stats->Minimum();
      return result;
    }();
    return d;
  }

  //! A pixel as the calculator's stack holds it.
  inline double onStack(double v) {
    if (!(v < Orva::ValidMinimum)) return v;
    if (Orva::IsNullPixel(v)) return NAN;
    if (Orva::IsHrsPixel(v) || Orva::IsHisPixel(v)) return DBL_MAX;
    if (Orva::IsLrsPixel(v) || Orva::IsLisPixel(v)) return -DBL_MAX;
    return 0.0;
  }

  //! A result as the calculator returns it.
  inline double popped(double v) {
    if (std::isnan(v)) return Orva::Null;
    if (v > DBL_MAX) return Orva::Hrs;
    if (v < -DBL_MAX) return Orva::Lrs;
    return v;
  }

  //! "f1 2 * f2 sqrt + f1 cubemin -" written out.
  void scaledSum(const double *f1, const double *f2, double minimum, double *out) {
    for (int i = 0; i < samples; i++) {
      out[i] = popped(onStack(f1[i]) * 2.0 + std::sqrt(onStack(f2[i])) - minimum);
    }
  }

  //! "f1 f2 max f1 f2 + /" written out.
  void peakRatio(const double *f1, const double *f2, double, double *out) {
    for (int i = 0; i < samples; i++) {
      double a = onStack(f1[i]), b = onStack(f2[i]);
      out[i] = popped((b > a ? b : a) / (a + b));
    }
  }

  typedef void (*Loop)(const double *, const double *, double, double *);

  double handWritten(Loop loop) {
    Data &d = data();
    std::vector<double> out(samples);
    auto start = std::chrono::steady_clock::now();
    for (int l = 0; l < runLines; l++) {
      int m = l % memoryLines;
      loop(d.lines[0][m]->DoubleBuffer(), d.lines[1][m]->DoubleBuffer(), d.f1Minimum,
           out.data());
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
    return seconds(start);
  }

  double calculator(Orva::CubeCalculator &calc) {
    Data &d = data();
    QVector<Orva::Buffer *> in(2);
    auto start = std::chrono::steady_clock::now();
    for (int l = 0; l < runLines; l++) {
      int m = l % memoryLines;
      in[0] = d.lines[0][m].get();
      in[1] = d.lines[1][m].get();
      QVector<double> out = calc.RunCalculations(in, l + 1, 1);
      benchmark::DoNotOptimize(out.data());
    }
    return seconds(start);
  }

  void BM_Equation(benchmark::State &state, const char *postfix, Loop loop) {
    Data &d = data();
    QVector<Orva::Cube *> cubes;
    for (auto &c : d.cubes) cubes.push_back(c.get());
    Orva::CubeCalculator calc;
    calc.PrepareCalculations(postfix, cubes, cubes[0]);

    double plain = 0.0, measured = 0.0;
    for (auto _ : state) {
      plain += handWritten(loop);
      double elapsed = calculator(calc);
      measured += elapsed;
      state.SetIterationTime(elapsed);
    }
    double pixels = (double) state.iterations() * runLines * samples;
    state.counters["ratio"] = measured / plain;
    state.counters["loop_ns_per_pixel"] = plain * 1e9 / pixels;
    state.counters["calculator_ns_per_pixel"] = measured * 1e9 / pixels;
  }

}

int main(int argc, char **argv) {
  // Our own options first; the rest goes to Google Benchmark.
  std::vector<char *> rest = OrvaBench::splitArguments(argc, argv);

  if (!OrvaBench::makeDefaultDir(argv[0], "calculator-bench")) return 1;

  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    OrvaBench::quietPreferences();
    std::printf("%d lines of %d samples per run, cycling %d lines in memory\n", runLines,
                samples, memoryLines);
    benchmark::RegisterBenchmark("ScaledSumMinusCubeMinimum", BM_Equation,
                                 "f1 2 * f2 sqrt + f1 cubemin -", scaledSum)
        ->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PeakOverSum", BM_Equation, "f1 f2 max f1 f2 + /", peakRatio)
        ->UseManualTime()->Unit(benchmark::kMillisecond);
    run();
    data().cubes.clear();
  });
}
