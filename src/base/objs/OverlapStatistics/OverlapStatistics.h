#ifndef OverlapStatistics_h
#define OverlapStatistics_h

#include <ostream>
#include <string>
#include <vector>

#include "Filename.h"
#include "MultivariateStatistics.h"
#include "PvlObject.h"

namespace Orva {
  class Cube;

  /**
   * The paired statistics of two map-projected cubes where they cover the
   * same ground: the shared rectangle of the two projections, read band by
   * band at a sampling percent, the first cube's pixels as X and the second's
   * as Y. Everything is measured by the constructor; the report is the PVL
   * object "OverlapStatistics".
   */
  class OverlapStatistics {
    public:
      OverlapStatistics(Cube &x, Cube &y, std::string progressMsg, double sampPercent);
      OverlapStatistics(OverlapStatistics const &other) = default;
      OverlapStatistics &operator=(OverlapStatistics const &other) = default;

      bool HasOverlap() const;
      MultivariateStatistics GetBandStatistics(int band) const;
      void SetMinValidCount(int count) { p_minValidCount = count; }
      PvlObject toPvl() const;

    private:
      int p_bandCount;
      double p_samplingPercent;
      Filename p_firstFile;
      Filename p_secondFile;
      int p_width;
      int p_height;
      int p_firstStartSample;
      int p_firstEndSample;
      int p_secondStartSample;
      int p_secondEndSample;
      int p_firstStartLine;
      int p_firstEndLine;
      int p_secondStartLine;
      int p_secondEndLine;
      int p_minValidCount;
      std::vector<MultivariateStatistics> p_bandStatistics;
  };

  std::ostream &operator<<(std::ostream &os, OverlapStatistics &stats);
}

#endif
