#ifndef ProcessByTile_h
#define ProcessByTile_h

#include <string>
#include <type_traits>
#include <vector>

#include "ProcessByBrick.h"

namespace Orva {

  /**
   * Feeds a program function tiles of a set size, one band deep, in place
   * over one input cube, from one input to one output of the same size, or
   * over lists of cubes. Partial tiles at the right and bottom edges reach
   * past the cube: their pixels outside it read as Null and are not stored.
   *
   * The tile size must be set before each run; EndProcess() forgets it.
   */
  class ProcessByTile : public ProcessByBrick {
    public:
      ProcessByTile();
      virtual ~ProcessByTile();

      void SetTileSize(const int ns, const int nl);

      void StartProcess(void funct(Buffer &inout));
      void StartProcess(void funct(Buffer &in, Buffer &out));
      void StartProcess(void funct(std::vector<Buffer *> &in, std::vector<Buffer *> &out));

      //! The in-place loop with a function object taking one Buffer.
      template <typename Functor,
                typename std::enable_if<
                  std::is_invocable<Functor &, Buffer &>::value, int>::type = 0>
      void StartProcess(Functor &&funct) {
        verifyInPlace();
        runInPlace([&funct](Buffer &b) { funct(b); });
      }

      //! The one-to-one loop with a function object taking an input and an output Buffer.
      template <typename Functor,
                typename std::enable_if<
                  std::is_invocable<Functor &, Buffer &, Buffer &>::value, int>::type = 0>
      void StartProcess(Functor &&funct) {
        verifyIO();
        runIO([&funct](Buffer &in, Buffer &out) { funct(in, out); });
      }

      virtual void EndProcess();

    private:
      void verifyInPlace();
      void verifyIO();
      void verifyIOList();
      void requireTileSize() const;

      bool p_tileSizeSet;  //!< SetTileSize was called for this run.
      int p_tileSamples;   //!< Samples of a tile.
      int p_tileLines;     //!< Lines of a tile.
  };
}

#endif
