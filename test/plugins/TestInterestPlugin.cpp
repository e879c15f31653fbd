// Interest operator plug-ins for the interest operator tests:
//   TestVariance: the population standard deviation of the window; larger is
//                 better (the base comparison); a padding of 2 pixels.
//   TestSum:      the sum of the window; smaller is better.
// A window holding a Null pixel has no interest.
#include <cfloat>
#include <cmath>

#include "Chip.h"
#include "InterestOperator.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

namespace {
  //! Sum and sum of squares of the window; false when a pixel is special.
  bool sums(Orva::Chip &chip, double &sum, double &squares) {
    sum = squares = 0.0;
    for (int l = 1; l <= chip.Lines(); l++) {
      for (int s = 1; s <= chip.Samples(); s++) {
        double v = chip.GetValue(s, l);
        if (Orva::IsSpecial(v)) return false;
        sum += v;
        squares += v * v;
      }
    }
    return true;
  }

  class VarianceOperator : public Orva::InterestOperator {
    public:
      explicit VarianceOperator(Orva::Pvl &definition) : Orva::InterestOperator(definition) {}

      double Interest(Orva::Chip &chip) override {
        double sum, squares;
        if (!sums(chip, sum, squares)) return Orva::Null;
        double n = static_cast<double>(chip.Samples()) * chip.Lines();
        double mean = sum / n;
        double variance = squares / n - mean * mean;
        return variance > 0 ? std::sqrt(variance) : 0.0;
      }

      int Padding() override { return 2; }
  };

  class SumOperator : public Orva::InterestOperator {
    public:
      explicit SumOperator(Orva::Pvl &definition) : Orva::InterestOperator(definition) {
        m_worstInterest = DBL_MAX;
      }

      double Interest(Orva::Chip &chip) override {
        double sum, squares;
        return sums(chip, sum, squares) ? sum : Orva::Null;
      }

      bool CompareInterests(double interest1, double interest2) override {
        return interest1 <= interest2;
      }
  };
}

extern "C" Orva::InterestOperator *TestVarianceOperatorPlugin(Orva::Pvl &definition) {
  return new VarianceOperator(definition);
}

extern "C" Orva::InterestOperator *TestSumOperatorPlugin(Orva::Pvl &definition) {
  return new SumOperator(definition);
}

//! The routine of a working directory's table: marks the definition it was given.
extern "C" Orva::InterestOperator *LocalVarianceOperatorPlugin(Orva::Pvl &definition) {
  definition.FindGroup("Operator", Orva::Pvl::Traverse)
      .AddKeyword(Orva::PvlKeyword("CreatedBy", "LocalVarianceOperatorPlugin"));
  return new VarianceOperator(definition);
}
