#ifndef ProcessByWalk_h
#define ProcessByWalk_h

#include <string>
#include <type_traits>
#include <vector>

#include "ProcessByBrick.h"

namespace Orva {
  class Buffer;

  /**
   * What the walks that fix the brick shape (lines, samples, spectra, tiles)
   * share: how they add input cubes and the forms of StartProcess. Walk is
   * the walk class deriving from this one. Its InputRequirements are the
   * requirement bits every input added by name must meet besides the
   * caller's, and its VerifyCubeInPlace(), VerifyCubeIO() and
   * VerifyCubeIOList() test the cubes and set the brick sizes before the
   * brick loop runs. A plain function picks the non-template StartProcess
   * forms; any other function object the template ones.
   *
   * The layer adds no fields and no virtual operations.
   */
  template <typename Walk>
  class ProcessByWalk : public ProcessByBrick {
    public:
      //! Adds a cube the caller has opened, as Process::SetInputCube(Cube*) does.
      void SetInputCube(Cube *inCube) { Process::SetInputCube(inCube); }

      //! Process::SetInputCube by parameter with the walk's requirements added.
      Cube *SetInputCube(const std::string &parameter, int requirements = 0) {
        return Process::SetInputCube(parameter, requirements | Walk::InputRequirements);
      }

      //! Process::SetInputCube by file name with the walk's requirements added.
      Cube *SetInputCube(const std::string &fname, const DidoDidributeInput &att,
                         int requirements = 0) {
        return Process::SetInputCube(fname, att, requirements | Walk::InputRequirements);
      }

      //! The in-place loop over one cube.
      void StartProcess(void funct(Buffer &inout)) {
        walk().VerifyCubeInPlace();
        runInPlace(funct);
      }

      //! The one-to-one loop from an input to an output.
      void StartProcess(void funct(Buffer &in, Buffer &out)) {
        walk().VerifyCubeIO();
        runIO(funct);
      }

      //! The list loop over every input and output.
      void StartProcess(void funct(std::vector<Buffer *> &in, std::vector<Buffer *> &out)) {
        walk().VerifyCubeIOList();
        runIOList(funct);
      }

      //! The in-place loop with a function object taking one Buffer.
      template <typename Functor,
                typename std::enable_if<
                  std::is_invocable<Functor &, Buffer &>::value, int>::type = 0>
      void StartProcess(Functor &&funct) {
        walk().VerifyCubeInPlace();
        runInPlace([&funct](Buffer &b) { funct(b); });
      }

      //! The one-to-one loop with a function object taking an input and an output Buffer.
      template <typename Functor,
                typename std::enable_if<
                  std::is_invocable<Functor &, Buffer &, Buffer &>::value, int>::type = 0>
      void StartProcess(Functor &&funct) {
        walk().VerifyCubeIO();
        runIO([&funct](Buffer &in, Buffer &out) { funct(in, out); });
      }

    private:
      Walk &walk() { return *static_cast<Walk *>(this); }
  };
}

#endif
