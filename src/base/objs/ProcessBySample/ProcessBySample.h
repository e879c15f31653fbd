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

      using ProcessByWalk<ProcessBySample>::StartProcess;
  };
}

#endif
