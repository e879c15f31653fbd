/*
 * Remembers the chunk lists of recent accesses and recommends freeing each allocated chunk that
 * none of them holds. The constructor fixes the number of slots. Each recommendChunksToFree call
 * files the list just used in m_uniqueIOs, gathers the chunks of all slots, and checks the
 * allocated ones against them.
 */
#include "UniqueIOCachingAlgorithm.h"

#include <QSet>

#include "iException.h"
#include "RawCubeChunk.h"

namespace Orva {

  /**
   * A policy remembering the chunks of the last numUniqueIOs distinct
   * accesses; PROGRAMMER ERROR for fewer than one.
   */
  UniqueIOCachingAlgorithm::UniqueIOCachingAlgorithm(int numUniqueIOs) {
    if (numUniqueIOs < 1) {
      std::string message = "At least one unique IO must be used";
      throw iException::Message(iException::ProgrammerError, message,
                                "UniqueIOCachingAlgorithm", __LINE__);
    }
    // Empty lists mark free slots; the number of slots stays the same from here on.
    for (int i = 0; i < numUniqueIOs; i++) {
      m_uniqueIOs.append(QList<RawCubeChunk *>());
    }
  }


  UniqueIOCachingAlgorithm::~UniqueIOCachingAlgorithm() {
  }


  CubeCachingAlgorithm::CacheResult UniqueIOCachingAlgorithm::recommendChunksToFree(
      QList<RawCubeChunk *> allocated, QList<RawCubeChunk *> justUsed,
      Buffer const &) {
    QList<RawCubeChunk *> chunksToFree;

    // With all slots taken, filing an empty list would push out a real access.
    if (justUsed.isEmpty()) {
      return CacheResult(chunksToFree);
    }

    bool placed = false;
    for (int i = 0; i < m_uniqueIOs.size() && !placed; i++) {
      if (m_uniqueIOs[i].isEmpty()) {
        m_uniqueIOs[i] = justUsed;
        placed = true;
      }
      else if (m_uniqueIOs[i] == justUsed) {
        // Moves the repeated access to the back, farthest from the front where removeFirst drops
        // entries.
        m_uniqueIOs.append(m_uniqueIOs.takeAt(i));
        placed = true;
      }
    }

    if (!placed) {
      m_uniqueIOs.append(justUsed);
      m_uniqueIOs.removeFirst();
    }

    // Accesses may share chunks; a shared chunk is kept as long as one remembered list holds it.
    QSet<RawCubeChunk *> kept;
    for (QList<RawCubeChunk *> const &io : m_uniqueIOs) {
      for (RawCubeChunk *chunk : io) kept.insert(chunk);
    }

    for (RawCubeChunk *chunk : allocated) {
      if (!kept.contains(chunk)) chunksToFree.append(chunk);
    }

    return CacheResult(chunksToFree);
  }
}
