#ifndef BoxcarCachingAlgorithm_h
#define BoxcarCachingAlgorithm_h

#include "CubeCachingAlgorithm.h"

namespace Orva {

  /**
   * A chunk-caching policy for a window that moves down a cube line by line
   * (a boxcar filter): chunks whose lines lie wholly above the lines now in
   * use are freed. Its answer is always understood.
   */
  class BoxcarCachingAlgorithm : public CubeCachingAlgorithm {
    public:
      BoxcarCachingAlgorithm();
      virtual ~BoxcarCachingAlgorithm();

      virtual CacheResult recommendChunksToFree(
          QList<RawCubeChunk *> allocated, QList<RawCubeChunk *> justUsed,
          Buffer const &justRequested);

    private:
      int m_minLine; //!< the lowest line in use; only rises
  };
}

#endif
