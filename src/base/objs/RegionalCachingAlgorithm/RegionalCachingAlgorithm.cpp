/*
 * Works out how many cached chunks to keep after a buffer access and offers the surplus, taken
 * from the front of the allocated list. The count starts from the longest buffer side over the
 * longest chunk side, is capped by memory, and is then raised to cover the chunks just used.
 * Nothing is deleted here; the caller receives the list.
 */
#include "RegionalCachingAlgorithm.h"

#include <algorithm>
#include <cmath>

#include <QSet>

#include "Buffer.h"
#include "RawCubeChunk.h"

namespace Orva {

  RegionalCachingAlgorithm::RegionalCachingAlgorithm() {
  }


  RegionalCachingAlgorithm::~RegionalCachingAlgorithm() {
  }


  CubeCachingAlgorithm::CacheResult RegionalCachingAlgorithm::recommendChunksToFree(
      QList<RawCubeChunk *> allocated, QList<RawCubeChunk *> justUsed,
      Buffer const &justRequested) {
    if (allocated.isEmpty() || allocated.first() == nullptr) {
      // A default result means "not understood", unlike the empty list returned when there is
      // nothing to free.
      return CacheResult();
    }

    // All chunks of one handler share one extent: the first stands for all.
    RawCubeChunk const &sample = *allocated.first();

    int largestBuffer = std::max(std::max(justRequested.SampleDimension(),
                                          justRequested.LineDimension()),
                                 justRequested.BandDimension());
    int largestChunk = std::max(std::max(sample.getSampleCount(),
                                         sample.getLineCount()),
                                sample.getBandCount());
    if (largestChunk < 1) largestChunk = 1;

    long long keep = (long long) std::ceil((double) largestBuffer / (double) largestChunk);

    const long long maxBytes = 10 * 1024 * 1024;
    long long bytes = sample.getByteCount();
    if (bytes > 0 && bytes * keep > maxBytes) {
      // Whole chunks only: 10485760 / 4194304 gives 2. A chunk above the cap gives 0, leaving just
      // the floor below.
      keep = maxBytes / bytes;
    }

    if (justUsed.size() > keep) {
      keep = justUsed.size();
    }

    long long toFree = (long long) allocated.size() - keep;

    QList<RawCubeChunk *> chunksToFree;
    if (toFree > 0) {
      QSet<RawCubeChunk *> used;
      for (RawCubeChunk *chunk : justUsed) used.insert(chunk);

      for (int i = 0; i < allocated.size() && chunksToFree.size() < toFree; i++) {
        if (!used.contains(allocated[i])) {
          chunksToFree.append(allocated[i]);
        }
      }
    }

    return CacheResult(chunksToFree);
  }
}
