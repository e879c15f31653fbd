#ifndef ProcessByWalk_h
#define ProcessByWalk_h

#include <type_traits>

#include "ProcessByBrick.h"

namespace Orva {
  class Buffer;

  /**
   * The function-object forms of StartProcess shared by the walks that fix
   * the brick shape (lines, samples, spectra, tiles). Walk is the walk class
   * deriving from this one; its VerifyCubeInPlace() and VerifyCubeIO() test
   * the cubes and set the brick sizes before the brick loop runs. A walk
   * brings these forms next to its own plain-function overloads with
   * `using ProcessByWalk<Walk>::StartProcess;`, so a plain function still
   * picks the non-template overload.
   *
   * The layer adds no fields and no virtual operations.
   */
  template <typename Walk>
  class ProcessByWalk : public ProcessByBrick {
    public:
      //! The in-place loop with a function object taking one Buffer.
      template <typename Functor,
                typename std::enable_if<
                  std::is_invocable<Functor &, Buffer &>::value, int>::type = 0>
      void StartProcess(Functor &&funct) {
        static_cast<Walk *>(this)->VerifyCubeInPlace();
        runInPlace([&funct](Buffer &b) { funct(b); });
      }

      //! The one-to-one loop with a function object taking an input and an output Buffer.
      template <typename Functor,
                typename std::enable_if<
                  std::is_invocable<Functor &, Buffer &, Buffer &>::value, int>::type = 0>
      void StartProcess(Functor &&funct) {
        static_cast<Walk *>(this)->VerifyCubeIO();
        runIO([&funct](Buffer &in, Buffer &out) { funct(in, out); });
      }
  };
}

#endif
