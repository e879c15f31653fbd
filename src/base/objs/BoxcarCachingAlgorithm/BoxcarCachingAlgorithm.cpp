/*
 * Picks the cached chunks that a window moving down a cube has left behind, keeping in m_minLine
 * the furthest top line reached over all calls.
 */
#include "BoxcarCachingAlgorithm.h"

#include "RawCubeChunk.h"

namespace Orva {

  BoxcarCachingAlgorithm::BoxcarCachingAlgorithm() : m_minLine(1) {
  }


  BoxcarCachingAlgorithm::~BoxcarCachingAlgorithm() {
  }


  CubeCachingAlgorithm::CacheResult BoxcarCachingAlgorithm::recommendChunksToFree(
      QList<RawCubeChunk *> allocated, QList<RawCubeChunk *> justUsed,
      Buffer const &) {
    QList<RawCubeChunk *> chunksToFree;

    if (justUsed.isEmpty()) {
      return CacheResult(chunksToFree);
    }

    int minLine = justUsed.first()->getStartLine();
    for (RawCubeChunk *chunk : justUsed) {
      if (chunk->getStartLine() < minLine) minLine = chunk->getStartLine();
    }

    if (m_minLine < minLine) {
      m_minLine = minLine;

      for (RawCubeChunk *chunk : allocated) {
        int lastLine = chunk->getStartLine() + chunk->getLineCount() - 1;
        if (lastLine < minLine) chunksToFree.append(chunk);
      }
    }

    return CacheResult(chunksToFree);
  }
}
