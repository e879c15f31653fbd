#ifndef UniqueIOCachingAlgorithm_h
#define UniqueIOCachingAlgorithm_h

#include "CubeCachingAlgorithm.h"

namespace Orva {

  /**
   * A chunk-caching policy that keeps the chunks of the last N distinct reads
   * and writes, the least recently used going first, and frees the rest.
   * Chunks are remembered by address only and never dereferenced.
   */
  class UniqueIOCachingAlgorithm : public CubeCachingAlgorithm {
    public:
      UniqueIOCachingAlgorithm(int numUniqueIOs);
      virtual ~UniqueIOCachingAlgorithm();

      virtual CacheResult recommendChunksToFree(
          QList<RawCubeChunk *> allocated, QList<RawCubeChunk *> justUsed,
          Buffer const &justRequested);

    private:
      QList< QList<RawCubeChunk *> > m_uniqueIOs; //!< remembered accesses, oldest first
  };
}

#endif
