#ifndef FilterCachingAlgorithm_h
#define FilterCachingAlgorithm_h

#include <QVector>

#include "CubeCachingAlgorithm.h"

namespace Orva {

  /**
   * A chunk-caching policy that keeps the chunks of the last N reads and
   * writes, as a filter window moving down a cube needs, and frees the rest.
   * Chunks are remembered by address only and never dereferenced.
   */
  class FilterCachingAlgorithm : public CubeCachingAlgorithm {
    public:
      FilterCachingAlgorithm(int numParallelIOs);
      virtual ~FilterCachingAlgorithm();

      virtual CacheResult recommendChunksToFree(
          QList<RawCubeChunk *> allocated, QList<RawCubeChunk *> justUsed,
          Buffer const &justRequested);

    private:
      QVector< QList<RawCubeChunk *> > m_chunksToKeep; //!< one slot per remembered access
      int m_currentIo;                                  //!< the slot of the next access
  };
}

#endif
