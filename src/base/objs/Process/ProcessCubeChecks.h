#ifndef ProcessCubeChecks_h
#define ProcessCubeChecks_h

#include <cstddef>
#include <vector>

namespace Orva {
  class Cube;

  /**
   * The tests of the cubes a processing loop is set up over, shared by the
   * processes that walk cubes. Each failure is a programmer error that
   * names the process (`className`).
   */
  namespace ProcessCubeChecks {
    //! The dimensions of a size test.
    enum Dimension { Lines = 1, Samples = 2, Bands = 4 };

    Cube *onlyCube(std::vector<Cube *> const &inputs, std::vector<Cube *> const &outputs,
                   char const *className);
    void requireOneInputAndOutput(std::size_t inputs, std::size_t outputs,
                                  char const *className);
    void requireSomeCube(std::size_t inputs, std::size_t outputs, char const *className);
    void requireSameSize(Cube const &in, Cube const &out, int dimensions, char const *className);
    void requireOutputsLike(std::vector<Cube *> const &outputs, Cube const *first,
                            int dimensions, char const *className);
  }
}

#endif
