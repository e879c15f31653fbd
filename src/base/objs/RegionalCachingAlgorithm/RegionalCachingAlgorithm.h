#ifndef RegionalCachingAlgorithm_h
#define RegionalCachingAlgorithm_h

#include "CubeCachingAlgorithm.h"

namespace Orva {

  /**
   * The default chunk-caching policy of every cube I/O handler: keep about as
   * many chunks as the last buffer spans (at most 10 MiB of them, but never
   * fewer than the access just used) and free the lowest-indexed others.
   */
  class RegionalCachingAlgorithm : public CubeCachingAlgorithm {
    public:
      RegionalCachingAlgorithm();
      virtual ~RegionalCachingAlgorithm();

      virtual CacheResult recommendChunksToFree(
          QList<RawCubeChunk *> allocated, QList<RawCubeChunk *> justUsed,
          Buffer const &justRequested);
  };
}

#endif
