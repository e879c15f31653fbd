// Adaptive least-squares registration of a 15 x 15 pattern in a 30 x 30 search
// chip whose texture is moved by 0.3 and 1.7 pixels.
//   BM_GruenStep/<shift x 10>: "ratio" is the time of Gruen's Register per
//     least-squares step divided by that of a plain 8 x 8 normal-equation
//     solve plus one bilinear resample of the same chip; "steps" is the number
//     of steps to convergence.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "AutoReg.h"
#include "Chip.h"
#include "Gruen.h"
#include "Pvl.h"

namespace {

  using OrvaBench::seconds;

  // Both chips take their size from these constants, in the registration definition and in the
  // arrays that load() copies into them, so the two stay in step.
  const int patternSize = 15;
  const int searchSize = 30;

  //! A smooth texture of three Gaussian blobs on a ramp, centred on (cs, cl).
  double texture(double s, double l, double cs, double cl) {
    // The second and third blobs sit at fixed offsets from the first, (+4, -3) and (-3, +4), so
    // moving (cs, cl) moves all three together. The ramp follows s and l alone, so a texture with
    // another centre also differs by a constant brightness.
    double a = (s - cs) / 2.5, b = (l - cl) / 2.5;
    double c = (s - cs - 4.0) / 1.5, d = (l - cl + 3.0) / 3.0;
    double e = (s - cs + 3.0) / 2.0, f = (l - cl - 4.0) / 1.8;
    return 100.0 + 0.2 * s - 0.1 * l + 60.0 * std::exp(-0.5 * (a * a + b * b)) +
           25.0 * std::exp(-0.5 * (c * c + d * d)) - 30.0 * std::exp(-0.5 * (e * e + f * f));
  }

  Orva::Pvl definition() {
    std::ostringstream text;
    text << "Object = AutoRegistration\n"
         << "  Group = Algorithm\n    Name = Gruen\n    Tolerance = 1.0e+30\n"
         << "    AffineTranslationTolerance = 0.01\n    AffineScaleTolerance = 0.01\n"
         << "  End_Group\n"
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

  // Holds one registration and the pixels of both chips, computed once, so load() only has to copy
  // them.
  struct Problem {
    explicit Problem(double shift) : pvl(definition()), reg(pvl), shift(shift) {
      int pc = (patternSize - 1) / 2 + 1;
      // The centres are 1-based: 8 for the 15-pixel pattern and 15 for the 30-pixel search chip.
      int sc = (searchSize - 1) / 2 + 1;
      for (int l = 1; l <= patternSize; l++) {
        for (int s = 1; s <= patternSize; s++) pattern.push_back(texture(s, l, pc, pc));
      }
      for (int l = 1; l <= searchSize; l++) {
        for (int s = 1; s <= searchSize; s++) {
          search.push_back(texture(s, l, sc + shift, sc - shift / 2.0));
        }
      }
    }

    // Refills both chips from the row-major arrays and tacks them to the same cube position; the
    // benchmark calls it before it starts the clock.
    void load() {
      Orva::Chip &p = *reg.PatternChip();
      Orva::Chip &s = *reg.SearchChip();
      for (int l = 1; l <= patternSize; l++) {
        for (int i = 1; i <= patternSize; i++) p.SetValue(i, l, pattern[(l - 1) * patternSize + i - 1]);
      }
      for (int l = 1; l <= searchSize; l++) {
        for (int i = 1; i <= searchSize; i++) s.SetValue(i, l, search[(l - 1) * searchSize + i - 1]);
      }
      p.TackCube(100, 100);
      s.TackCube(100, 100);
    }

    //! The yardstick: one bilinear resample of the pattern-sized chip and one 8 x 8 solve.
    double plainStep() {
      int half = (patternSize - 1) / 2;
      int sc = (searchSize - 1) / 2;
      double fx = 0.3, fy = 0.6;
      double resampled[patternSize * patternSize];
      for (int l = 0; l < patternSize; l++) {
        for (int s = 0; s < patternSize; s++) {
          // With half = 7 and sc = 14, x and y run from 7 to 21, so the neighbours at +1 reach 22
          // at most and stay inside the 30 x 30 array without a bounds check.
          int x = sc - half + s, y = sc - half + l;
          double const *r0 = &search[y * searchSize + x];
          double const *r1 = r0 + searchSize;
          resampled[l * patternSize + s] = (1 - fy) * ((1 - fx) * r0[0] + fx * r0[1]) +
                                           fy * ((1 - fx) * r1[0] + fx * r1[1]);
        }
      }
      double n[8][8], rhs[8];
      for (int i = 0; i < 8; i++) {
        rhs[i] = resampled[i];
        // The entry depends on i + j, which makes the matrix symmetric, as the Cholesky factor
        // needs; i + j ends at 14, the last value of the first resampled row.
        for (int j = 0; j < 8; j++) n[i][j] = (i == j ? 20.0 : 0.0) + resampled[i + j];
      }
      // Cholesky factor and two triangular solves
      for (int i = 0; i < 8; i++) {
        // Only the lower triangle is overwritten with the factor, so the back substitution reads
        // its transpose as n[k][i].
        for (int j = 0; j <= i; j++) {
          double sum = n[i][j];
          for (int k = 0; k < j; k++) sum -= n[i][k] * n[j][k];
          n[i][j] = (i == j) ? std::sqrt(sum) : sum / n[j][j];
        }
      }
      double y[8], x[8];
      for (int i = 0; i < 8; i++) {
        double sum = rhs[i];
        for (int k = 0; k < i; k++) sum -= n[i][k] * y[k];
        y[i] = sum / n[i][i];
      }
      for (int i = 7; i >= 0; i--) {
        double sum = y[i];
        for (int k = i + 1; k < 8; k++) sum -= n[k][i] * x[k];
        x[i] = sum / n[i][i];
      }
      // x[0] is solved last and depends on the other seven unknowns, so returning it hands the
      // outcome of the whole solve to the caller.
      return x[0];
    }

    // Must stay declared before reg: members are initialised in declaration order, and reg is
    // constructed from pvl.
    Orva::Pvl pvl;
    Orva::Gruen reg;
    double shift;
    std::vector<double> pattern, search;
  };

  void BM_GruenStep(benchmark::State &state) {
    // The benchmark argument is ten times the shift, so 3 gives 0.3 and 17 gives 1.7.
    Problem problem(state.range(0) / 10.0);
    double plainTime = 0.0, registerTime = 0.0;
    long long steps = 0;
    for (auto _ : state) {
      problem.load();
      auto start = std::chrono::steady_clock::now();
      Orva::AutoReg::RegistrationOutcome outcome = problem.reg.Register();
      double elapsed = seconds(start);
      registerTime += elapsed;
      // Only the time of Register() is reported; loading the chips and the yardstick stay out of
      // it.
      state.SetIterationTime(elapsed);
      if (outcome != Orva::AutoReg::SuccessSubPixel) {
        // The return also leaves before the counters are set, so a failed registration reports no
        // ratio.
        state.SkipWithError("the registration did not succeed");
        return;
      }
      int n = problem.reg.getLastMatch().iterations;
      steps += n;
      start = std::chrono::steady_clock::now();
      // The yardstick runs as often as Register() iterated, so the quotient of the two total times
      // is already a ratio per step: 60 us against 30 us for 6 steps each gives 2.
      for (int i = 0; i < n; i++) benchmark::DoNotOptimize(problem.plainStep());
      plainTime += seconds(start);
    }
    state.counters["ratio"] = registerTime / plainTime;
    // The average number of steps per registration, whereas step_us below divides by the steps of
    // all iterations together.
    state.counters["steps"] = (double) steps / (double) state.iterations();
    state.counters["step_us"] = registerTime * 1e6 / (double) steps;
  }
}

int main(int argc, char **argv) {
  // The arguments are passed on whole, since this benchmark writes no cube and takes no options of
  // its own.
  std::vector<char *> rest(argv, argv + argc);
  return OrvaBench::runSession(rest, [&](std::function<void()> const &run) {
    benchmark::RegisterBenchmark("BM_GruenStep", BM_GruenStep)->Arg(3)->Arg(17)
        ->UseManualTime()->Unit(benchmark::kMicrosecond);
    run();
  });
}
