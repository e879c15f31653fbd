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

      void SetInputCube(Cube *inCube);
      Cube *SetInputCube(const std::string &parameter, int requirements = 0);
      Cube *SetInputCube(const std::string &fname, const DidoDidributeInput &att,
                         int requirements = 0);

      void VerifyCubeInPlace();
      void VerifyCubeIO();
      void VerifyCubeIOList();

      void StartProcess(void funct(Buffer &inout));
      void StartProcess(void funct(Buffer &in, Buffer &out));
      void StartProcess(void funct(std::vector<Buffer *> &in, std::vector<Buffer *> &out));

      using ProcessByWalk<ProcessByLine>::StartProcess;
  };
}

#endif
