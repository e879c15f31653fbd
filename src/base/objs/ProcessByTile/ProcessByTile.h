#ifndef ProcessByTile_h
#define ProcessByTile_h

#include <string>
#include <vector>

#include "ProcessByWalk.h"

namespace Orva {

  /**
   * Feeds a program function tiles of a set size, one band deep, in place
   * over one input cube, from one input to one output of the same size, or
   * over lists of cubes. Partial tiles at the right and bottom edges reach
   * past the cube: their pixels outside it read as Null and are not stored.
   *
   * The tile size must be set before each run; EndProcess() forgets it.
   */
  class ProcessByTile : public ProcessByWalk<ProcessByTile> {
    public:
      ProcessByTile();
      virtual ~ProcessByTile();

      void SetTileSize(const int ns, const int nl);

      virtual void EndProcess();

    private:
      friend class ProcessByWalk<ProcessByTile>;

      //! Every input added by name meets these besides the caller's requirements.
      static constexpr int InputRequirements = RequireEachMatchOrOne;

      void VerifyCubeInPlace();
      void VerifyCubeIO();
      void VerifyCubeIOList();
      void requireTileSize() const;

      bool p_tileSizeSet;  //!< SetTileSize was called for this run.
      int p_tileSamples;   //!< Samples of a tile.
      int p_tileLines;     //!< Lines of a tile.
  };
}

#endif
