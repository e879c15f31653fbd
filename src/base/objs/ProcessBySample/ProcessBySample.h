#ifndef ProcessBySample_h
#define ProcessBySample_h

#include <string>
#include <vector>

#include "ProcessByWalk.h"

namespace Orva {

  /**
   * Feeds a program function one sample column (all lines of one sample of
   * one band) at a time, in place over one cube, from one input to one
   * output, or over lists of cubes.
   *
   * Every further input must have the first input's lines and samples and
   * its band count or one band. Wrapping is on, as for lines: in the list
   * mode a one-band input starts again at its first column and is offered
   * with every band of the others.
   */
  class ProcessBySample : public ProcessByWalk<ProcessBySample> {
    public:
      ProcessBySample();

      void VerifyCubeInPlace();
      void VerifyCubeIO();
      void VerifyCubeIOList();

    private:
      friend class ProcessByWalk<ProcessBySample>;

      //! Every input added by name meets these besides the caller's requirements.
      static constexpr int InputRequirements = RequireSameSpatialSize | RequireBandsMatchOrOne;
  };
}

#endif
