#ifndef ProcessBySample_h
#define ProcessBySample_h

#include <string>
#include <type_traits>
#include <vector>

#include "ProcessByBrick.h"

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
  class ProcessBySample : public ProcessByBrick {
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

      //! The in-place loop with a function object taking one Buffer.
      template <typename Functor,
                typename std::enable_if<
                  std::is_invocable<Functor &, Buffer &>::value, int>::type = 0>
      void StartProcess(Functor &&funct) {
        VerifyCubeInPlace();
        runInPlace([&funct](Buffer &b) { funct(b); });
      }

      //! The one-to-one loop with a function object taking an input and an output Buffer.
      template <typename Functor,
                typename std::enable_if<
                  std::is_invocable<Functor &, Buffer &, Buffer &>::value, int>::type = 0>
      void StartProcess(Functor &&funct) {
        VerifyCubeIO();
        runIO([&funct](Buffer &in, Buffer &out) { funct(in, out); });
      }
  };
}

#endif
