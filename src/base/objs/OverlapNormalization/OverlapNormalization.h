#ifndef OverlapNormalization_h
#define OverlapNormalization_h

#include <vector>

#include "Statistics.h"

namespace Orva {
  class BasisFunction;
  class LeastSquares;

  /**
   * One gain and one offset per image of one band, solved from the paired
   * statistics of their overlap areas by weighted least squares (QR), with
   * held images pinned at gain 1 and offset 0. Evaluate applies an image's
   * correction, pivoting on the image's own average.
   */
  class OverlapNormalization {
    public:
      enum SolutionType {
        GainsOnly = 0,
        OffsetsOnly = 1,
        GainsAndOffsets = 2
      };

      enum AddOverlapResult {
        Added = 0,
        NoValidPixels = 1,
        ZeroAverage = 2
      };

      explicit OverlapNormalization(std::vector<Statistics *> statsList);
      virtual ~OverlapNormalization();

      OverlapNormalization(OverlapNormalization const &) = delete;
      OverlapNormalization &operator=(OverlapNormalization const &) = delete;

      AddOverlapResult AddOverlap(Statistics const &area1, unsigned int index1,
                                  Statistics const &area2, unsigned int index2,
                                  double weight = 1.0);
      void AddHeldImage(int index);
      void Solve(SolutionType type = GainsAndOffsets);

      double Average(unsigned int index) const;
      double Gain(unsigned int index) const;
      double Offset(unsigned int index) const;
      double Evaluate(double dn, unsigned int index) const;

    private:
      struct Overlap {
        Statistics firstArea;
        Statistics secondArea;
        unsigned int firstIndex;
        unsigned int secondIndex;
      };

      void checkIndex(unsigned int index) const;
      void addHoldRows(LeastSquares &solver) const;

      std::vector<Statistics *> p_imageStatistics;
      std::vector<int> p_heldImages;
      std::vector<Overlap> p_overlaps;
      std::vector<double> p_averageDifferences;
      std::vector<double> p_weights;
      bool p_solved;
      std::vector<double> p_gains;
      std::vector<double> p_offsets;
      BasisFunction *p_gainFunction;
      BasisFunction *p_offsetFunction;
      LeastSquares *p_gainSolver;
      LeastSquares *p_offsetSolver;
  };
}

#endif
