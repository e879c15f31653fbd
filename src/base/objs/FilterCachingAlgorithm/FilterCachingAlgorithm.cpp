/*
 * Treats the remembered accesses as a ring of slots: a call compares the chunks just used with the
 * current slot, replaces its contents unless they repeat, recommends freeing allocated chunks
 * found in no slot, then moves to the next slot.
 */
#include "FilterCachingAlgorithm.h"

#include <QSet>

#include "iException.h"
#include "RawCubeChunk.h"

namespace Orva {

  /**
   * A policy remembering the chunks of the last numParallelIOs accesses;
   * PROGRAMMER ERROR for fewer than one.
   */
  FilterCachingAlgorithm::FilterCachingAlgorithm(int numParallelIOs) : m_currentIo(0) {
    if (numParallelIOs < 1) {
      std::string message = "At least one filter IO must be used";
      throw iException::Message(iException::ProgrammerError, message,
                                "FilterCachingAlgorithm", __LINE__);
    }
    m_chunksToKeep.resize(numParallelIOs);
  }


  FilterCachingAlgorithm::~FilterCachingAlgorithm() {
  }


  CubeCachingAlgorithm::CacheResult FilterCachingAlgorithm::recommendChunksToFree(
      QList<RawCubeChunk *> allocated, QList<RawCubeChunk *> justUsed,
      Buffer const &) {
    QList<RawCubeChunk *> chunksToFree;

    QList<RawCubeChunk *> &current = m_chunksToKeep[m_currentIo];
    // Only first chunks are compared, so {2, 5} repeats a slot holding {2}; an empty list never
    // counts as a repeat.
    bool repeat = !justUsed.isEmpty() && !current.isEmpty() &&
                  current.first() == justUsed.first();

    if (!repeat) {
      // Stored before the kept set is built, otherwise chunks just used could be recommended for
      // freeing.
      current = justUsed;

      QSet<RawCubeChunk *> kept;
      for (QList<RawCubeChunk *> const &slot : m_chunksToKeep) {
        for (RawCubeChunk *chunk : slot) kept.insert(chunk);
      }

      for (RawCubeChunk *chunk : allocated) {
        if (!kept.contains(chunk)) chunksToFree.append(chunk);
      }
    }

    // Advances on repeats too; three slots go 0, 1, 2, 0.
    m_currentIo = (m_currentIo + 1) % m_chunksToKeep.size();

    return CacheResult(chunksToFree);
  }
}
