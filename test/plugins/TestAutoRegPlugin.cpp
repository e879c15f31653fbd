// Registration algorithm plug-ins for the registration factory tests; the
// "Local" routines stand for a table in the working directory.
#include "AutoRegTestAlgorithms.h"

extern "C" Orva::AutoReg *TestSsdPlugin(Orva::Pvl &pvl) {
  return new OrvaTest::SsdAutoReg(pvl);
}

extern "C" Orva::AutoReg *TestAdaptivePlugin(Orva::Pvl &pvl) {
  return new OrvaTest::AdaptiveStandIn(pvl);
}

extern "C" Orva::AutoReg *LocalTestSsdPlugin(Orva::Pvl &pvl) {
  Orva::AutoReg *reg = new OrvaTest::SsdAutoReg(pvl);
  reg->SetTolerance(-1.0);
  return reg;
}

namespace {
  /**
   * The adaptive stand-in whose outcome the definition chooses: Algorithm
   * keyword Outcome (default 1, a sub-pixel success at AdaptiveSample,
   * AdaptiveLine) is returned as it is, also a number outside the outcomes.
   */
  class OutcomeStandIn : public OrvaTest::AdaptiveStandIn {
    public:
      explicit OutcomeStandIn(Orva::Pvl &pvl) : OrvaTest::AdaptiveStandIn(pvl) {
        Orva::PvlGroup &algo = pvl.FindGroup("Algorithm", Orva::Pvl::Traverse);
        if (algo.HasKeyword("Outcome")) {
          outcome = Orva::iString(std::string(algo.FindKeyword("Outcome")[0])).ToInteger();
        }
      }

      Orva::iString AlgorithmName() const override { return "TestOutcome"; }

      RegistrationOutcome AdaptiveRegistration(Orva::Chip &search, Orva::Chip &pattern,
                                               Orva::Chip &fit, int startSamp, int startLine,
                                               int endSamp, int endLine, int bestSamp,
                                               int bestLine) override {
        if (outcome == SuccessSubPixel) {
          return OrvaTest::AdaptiveStandIn::AdaptiveRegistration(
              search, pattern, fit, startSamp, startLine, endSamp, endLine, bestSamp, bestLine);
        }
        return static_cast<RegistrationOutcome>(outcome);
      }

      int outcome = SuccessSubPixel;
  };
}

extern "C" Orva::AutoReg *TestOutcomePlugin(Orva::Pvl &pvl) {
  return new OutcomeStandIn(pvl);
}
