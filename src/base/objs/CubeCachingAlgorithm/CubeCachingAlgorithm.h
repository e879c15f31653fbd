#ifndef CubeCachingAlgorithm_h
#define CubeCachingAlgorithm_h

#include <QList>

namespace Orva {
  class Buffer;
  class RawCubeChunk;

  /**
   * A chunk-caching policy. After each buffer read or write the cube's I/O
   * handler may ask its policies which cached chunks to free; the first
   * policy that understood the access decides.
   *
   * A policy handed to a cube belongs to that cube's I/O handler from then on
   * and must not be shared between cubes.
   */
  class CubeCachingAlgorithm {
    public:
      /**
       * A policy's answer: either nothing (the policy did not understand the
       * access), or a list of chunks to free, which may be empty.
       */
      class CacheResult {
        public:
          CacheResult();
          CacheResult(QList<RawCubeChunk *> chunksToFree);
          CacheResult(CacheResult const &other);
          virtual ~CacheResult();

          bool algorithmUnderstoodData() const;
          QList<RawCubeChunk *> getChunksToFree() const;

          CacheResult &operator=(CacheResult const &other);

        private:
          QList<RawCubeChunk *> *m_chunksToFree; //!< owned; none when not understood
      };

      CubeCachingAlgorithm();
      virtual ~CubeCachingAlgorithm();

      /**
       * Which cached chunks to free after an access.
       *
       * @param allocated every cached chunk, in ascending chunk-index order
       * @param justUsed the chunks the read or write just used
       * @param justRequested the buffer just read or written
       */
      virtual CacheResult recommendChunksToFree(
          QList<RawCubeChunk *> allocated, QList<RawCubeChunk *> justUsed,
          Buffer const &justRequested) = 0;
  };
}

#endif
