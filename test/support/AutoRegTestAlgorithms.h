#ifndef AutoRegTestAlgorithms_h
#define AutoRegTestAlgorithms_h

// Registration algorithms for the registration tests, the test plug-in and
// the benchmark: a sum of squared differences, and an adaptive stand-in
// that returns a position it is told (or fails when told to).

#include <string>

#include "AutoReg.h"
#include "Chip.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

namespace OrvaTest {

  //! Sum of squared differences over the pixel pairs that are both valid; 0 is perfect.
  class SsdAutoReg : public Orva::AutoReg {
    public:
      explicit SsdAutoReg(Orva::Pvl &pvl) : Orva::AutoReg(pvl) {}

      Orva::iString AlgorithmName() const override { return "TestSsd"; }
      double IdealFit() const override { return 0.0; }

      double MatchAlgorithm(Orva::Chip &pattern, Orva::Chip &subsearch) override {
        double sum = 0.0;
        int count = 0;
        for (int line = 1; line <= pattern.Lines(); line++) {
          for (int samp = 1; samp <= pattern.Samples(); samp++) {
            double p = pattern.GetValue(samp, line);
            double s = subsearch.GetValue(samp, line);
            if (Orva::IsSpecial(p) || Orva::IsSpecial(s)) continue;
            sum += (p - s) * (p - s);
            count++;
          }
        }
        return count == 0 ? Orva::Null : sum;
      }
  };

  /**
   * An adaptive stand-in: Algorithm keywords AdaptiveSample and AdaptiveLine
   * give the position it reports, AdaptiveFit its fit, and AdaptiveFails =
   * True makes it fail. It remembers the arguments of its last call and adds
   * a group of its own to the statistics report.
   */
  class AdaptiveStandIn : public SsdAutoReg {
    public:
      explicit AdaptiveStandIn(Orva::Pvl &pvl) : SsdAutoReg(pvl) {
        Orva::PvlGroup &algo = pvl.FindGroup("Algorithm", Orva::Pvl::Traverse);
        auto number = [&algo](char const *name, double fallback) {
          if (!algo.HasKeyword(name)) return fallback;
          return Orva::iString(std::string(algo.FindKeyword(name)[0])).ToDouble();
        };
        sample = number("AdaptiveSample", 1.0);
        line = number("AdaptiveLine", 1.0);
        fit = number("AdaptiveFit", 0.25);
        fails = algo.HasKeyword("AdaptiveFails") &&
                std::string(algo.FindKeyword("AdaptiveFails")[0]) == "True";
      }

      Orva::iString AlgorithmName() const override { return "TestAdaptive"; }
      bool IsAdaptive() override { return true; }

      RegistrationOutcome AdaptiveRegistration(Orva::Chip &, Orva::Chip &, Orva::Chip &,
                                               int startSamp, int startLine, int endSamp,
                                               int endLine, int bestSamp,
                                               int bestLine) override {
        calls++;
        lastArgs[0] = startSamp;
        lastArgs[1] = startLine;
        lastArgs[2] = endSamp;
        lastArgs[3] = endLine;
        lastArgs[4] = bestSamp;
        lastArgs[5] = bestLine;
        if (fails) return AdaptiveAlgorithmFailed;
        SetChipSample(sample);
        SetChipLine(line);
        SetBestFit(fit);
        return SuccessSubPixel;
      }

      Orva::Pvl AlgorithmStatistics(Orva::Pvl &pvl) override {
        Orva::Pvl stats(pvl);
        Orva::PvlGroup own("TestAdaptiveStatistics");
        own.AddKeyword(Orva::PvlKeyword("Calls", Orva::iString(calls)));
        stats.AddGroup(own);
        return stats;
      }

      double sample, line, fit;
      bool fails;
      int calls = 0;
      int lastArgs[6] = {0, 0, 0, 0, 0, 0};
  };
}

#endif
