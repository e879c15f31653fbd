#ifndef Average_h
#define Average_h

#include <string>
#include <vector>

#include "Reduce.h"

namespace Orva {
  class Buffer;

  /**
   * Reduction that averages the valid input pixels falling into each output
   * pixel, weighting pixels cut by an output pixel boundary by the fraction
   * covered. An output pixel whose valid weight is not above the valid
   * fraction of its full weight gets the replacement: the nearest input pixel
   * with the mode "NEAREST", Null otherwise.
   */
  class Average : public Reduce {
    public:
      Average(Cube *inCube, const std::vector<std::string> bands,
              const double sampleScale, const double lineScale,
              const double validFraction, const std::string &replaceMode) :
        Reduce(inCube, bands, sampleScale, lineScale),
        p_validPer(validFraction), p_replaceMode(replaceMode) {
      }

      void operator()(Buffer &out);

    private:
      void accumulate(double weight, double carriedWeight);

      double p_validPer;                //!< share of the full weight that must be valid
      std::string p_replaceMode;        //!< "NEAREST", or anything else for Null
      std::vector<double> p_rightBound; //!< right boundary of each output pixel in the area
      std::vector<double> p_sum;        //!< weighted sums of the current output line
      std::vector<double> p_weight;     //!< weights of the current output line
      std::vector<double> p_carrySum;   //!< weighted sums carried into the next line
      std::vector<double> p_carryWeight; //!< weights carried into the next line
  };
}

#endif
