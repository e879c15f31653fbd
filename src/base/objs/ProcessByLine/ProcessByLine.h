#ifndef ProcessByLine_h
#define ProcessByLine_h

#include <string>
#include <vector>

#include "ProcessByWalk.h"

namespace Orva {

  /**
   * Feeds a program function one image line at a time, in place over one
   * cube, from one input to one output, or over lists of cubes.
   *
   * Every further input must have the first input's lines and samples and
   * its band count or one band. Wrapping is on: in the list mode each cube
   * walks its own lines band after band, and an input with fewer lines x
   * bands than the run starts again at its first line, so a one-band input
   * is offered with every band of the others.
   */
  class ProcessByLine : public ProcessByWalk<ProcessByLine> {
    public:
      ProcessByLine();

      void VerifyCubeInPlace();
      void VerifyCubeIO();
      void VerifyCubeIOList();

    private:
      friend class ProcessByWalk<ProcessByLine>;

      //! Every input added by name meets these besides the caller's requirements.
      static constexpr int InputRequirements = RequireSameSpatialSize | RequireBandsMatchOrOne;
  };
}

#endif
