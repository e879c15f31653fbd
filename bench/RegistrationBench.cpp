// Area registration of a 15 x 15 pattern in 31 x 31 and 61 x 61 search chips
// with the test sum-of-squared-differences algorithm.
//   BM_RegisterOverPlainSsd: "ratio" is the time of AutoReg::Register divided by
//     that of a plain C++ sum of squared differences over the same candidates.
//   BM_ReductionSpeedup: "speedup_2" and "speedup_4" are the times of Register
//     with reduction factor 1 divided by those with factors 2 and 4.
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "../test/support/AutoRegTestAlgorithms.h"

#include "AutoReg.h"
#include "Chip.h"
#include "Pvl.h"
#include "SpecialPixel.h"

namespace {

  using OrvaBench::seconds;

  // Odd, so the chip has a middle pixel: number 8, with 7 on either side.
  const int patternSize = 15;

  //! A ramp and two Gaussian blobs, the first at (cs, cl).
  double texture(double s, double l, double cs, double cl) {
    // The second blob sits 4 samples right of and 3 lines above the first and is narrower across
    // than down, so the pattern is not symmetric. Only the blobs follow (cs, cl); the ramp stays
    // fixed to the chip's own coordinates.
    double a = (s - cs) / 2.5, b = (l - cl) / 2.5;
    double c = (s - cs - 4.0) / 1.5, d = (l - cl + 3.0) / 3.0;
    return 100.0 + 0.2 * s - 0.1 * l + 60.0 * std::exp(-0.5 * (a * a + b * b)) +
           25.0 * std::exp(-0.5 * (c * c + d * d));
  }

  // Only the search chip's size differs between problems; the definition is built as text and read
  // like any label.
  Orva::Pvl definition(int searchSize) {
    std::ostringstream text;
    text << "Object = AutoRegistration\n"
         << "  Group = Algorithm\n    Name = TestSsd\n    Tolerance = 1.0e+30\n  End_Group\n"
         << "  Group = PatternChip\n    Samples = " << patternSize << "\n    Lines = "
         << patternSize << "\n  End_Group\n"
         << "  Group = SearchChip\n    Samples = " << searchSize << "\n    Lines = "
         << searchSize << "\n  End_Group\n"
         << "End_Object\nEnd\n";
    Orva::Pvl pvl;
    std::istringstream in(text.str());
    in >> pvl;
    return pvl;
  }

  //! A registration whose search chip holds the pattern's blob moved by a fraction of a pixel.
  struct Problem {
    // pvl must be ready before reg is built from it, which the order of the member declarations
    // decides, not this list.
    explicit Problem(int searchSize) : pvl(definition(searchSize)), reg(pvl) {
      // Chip coordinates start at 1, so the middles are 8 for the pattern and 16 or 31 for search
      // chips of 31 or 61.
      double pc = (patternSize - 1) / 2 + 1;
      double sc = (searchSize - 1) / 2 + 1;
      Orva::Chip &pattern = *reg.PatternChip();
      Orva::Chip &search = *reg.SearchChip();
      for (int l = 1; l <= patternSize; l++) {
        for (int s = 1; s <= patternSize; s++) pattern.SetValue(s, l, texture(s, l, pc, pc));
      }
      for (int l = 1; l <= searchSize; l++) {
        for (int s = 1; s <= searchSize; s++) {
          // In a 31 x 31 chip the blob lands at (19.3, 13.4), between pixels, so the match calls
          // for a sub-pixel answer.
          search.SetValue(s, l, texture(s, l, sc + 3.3, sc - 2.6));
        }
      }
      pattern.TackCube(100, 100);
      search.TackCube(100, 100);
      // Read back from the chips, so the yardstick works on the values they return. Stored line by
      // line: pixel (s, l) is at (l - 1) * size + s - 1.
      for (int l = 1; l <= patternSize; l++) {
        for (int s = 1; s <= patternSize; s++) plainPattern.push_back(pattern.GetValue(s, l));
      }
      for (int l = 1; l <= searchSize; l++) {
        for (int s = 1; s <= searchSize; s++) plainSearch.push_back(search.GetValue(s, l));
      }
      // The parameter hides the member of the same name; plainSsd() reads the member.
      this->searchSize = searchSize;
    }

    //! The yardstick: the best sum of squared differences over every candidate.
    double plainSsd() const {
      int half = (patternSize - 1) / 2;
      double best = 0.0;
      bool first = true;
      // Counted from 0 and kept half a pattern from the edges, so no window leaves the chip: 7 to
      // 23 for size 31, which is 17 x 17 = 289 candidates, and 47 x 47 = 2209 for size 61.
      for (int line = half; line < searchSize - half; line++) {
        for (int samp = half; samp < searchSize - half; samp++) {
          double sum = 0.0;
          for (int i = 0; i < patternSize; i++) {
            double const *srow = &plainSearch[(line - half + i) * searchSize + samp - half];
            double const *prow = &plainPattern[i * patternSize];
            for (int j = 0; j < patternSize; j++) {
              // A pair with a special pixel on either side is left out of the sum.
              if (Orva::IsSpecial(prow[j]) || Orva::IsSpecial(srow[j])) continue;
              double d = prow[j] - srow[j];
              sum += d * d;
            }
          }
          // best starts at 0, which no later sum could be expected to beat, so the first candidate
          // is taken whatever its value.
          if (first || sum <= best) best = sum;
          first = false;
        }
      }
      return best;
    }

    // Keep this above reg, which is constructed from it.
    Orva::Pvl pvl;
    OrvaTest::SsdAutoReg reg;
    std::vector<double> plainPattern, plainSearch;
    int searchSize;
  };
}

static void BM_RegisterOverPlainSsd(benchmark::State &state) {
  // Built once before the loop, so filling the chips is not timed.
  Problem problem((int) state.range(0));
  double plainTime = 0.0, registerTime = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(problem.plainSsd());
    plainTime += seconds(start);

    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(problem.reg.Register());
    double elapsed = seconds(start);
    registerTime += elapsed;
    // Only Register's time is handed over as the iteration's time; the plain sum shows up in the
    // counters alone.
    state.SetIterationTime(elapsed);
  }
  // Tests the outcome of the last Register call, outside the timed part.
  if (problem.reg.Success() != Orva::AutoReg::SuccessSubPixel) {
    state.SkipWithError("the registration did not succeed");
  }
  // Both totals cover the same iterations, so their quotient needs no averaging; the two below are
  // milliseconds per iteration.
  state.counters["ratio"] = registerTime / plainTime;
  state.counters["plain_ms"] = plainTime * 1e3 / (double) state.iterations();
  state.counters["register_ms"] = registerTime * 1e3 / (double) state.iterations();
}
BENCHMARK(BM_RegisterOverPlainSsd)->Arg(31)->Arg(61)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

static void BM_ReductionSpeedup(benchmark::State &state) {
  Problem problem((int) state.range(0));
  double times[3] = {0.0, 0.0, 0.0};
  // Factor 1 must stay first, since times[0] is the base of both speedups. Running all three in
  // every iteration spreads slow spells of the machine over them.
  int const factors[3] = {1, 2, 4};
  for (auto _ : state) {
    double total = 0.0;
    for (int i = 0; i < 3; i++) {
      problem.reg.SetReductionFactor(factors[i]);
      auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(problem.reg.Register());
      double elapsed = seconds(start);
      times[i] += elapsed;
      total += elapsed;
      if (problem.reg.Success() != Orva::AutoReg::SuccessSubPixel) {
        state.SkipWithError("a reduced registration did not succeed");
      }
    }
    state.SetIterationTime(total);
  }
  // Above 1 means the reduced search is faster: 8 ms against 2 ms gives 4.
  state.counters["speedup_2"] = times[0] / times[1];
  state.counters["speedup_4"] = times[0] / times[2];
  state.counters["factor1_ms"] = times[0] * 1e3 / (double) state.iterations();
}
// The manual time here is the sum of the three registrations.
BENCHMARK(BM_ReductionSpeedup)->Arg(31)->Arg(61)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
