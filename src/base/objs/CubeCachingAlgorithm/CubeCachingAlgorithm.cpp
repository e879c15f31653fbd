#include "CubeCachingAlgorithm.h"

namespace {
  using Orva::RawCubeChunk;

  /**
   * The one list that every understood result naming no chunk points to,
   * never changed nor freed: most consultations free nothing, and so make
   * and free no list.
   */
  QList<RawCubeChunk *> *emptyList() {
    static QList<RawCubeChunk *> *const empty = new QList<RawCubeChunk *>;
    return empty;
  }

  //! An owned copy of a result's list, or the shared empty one, or none.
  QList<RawCubeChunk *> *copyOf(const QList<RawCubeChunk *> *list) {
    if (!list) return nullptr;
    if (list->isEmpty()) return emptyList();
    return new QList<RawCubeChunk *>(*list);
  }

  void release(QList<RawCubeChunk *> *list) {
    if (list != emptyList()) delete list;
  }
}

namespace Orva {

  CubeCachingAlgorithm::CubeCachingAlgorithm() {
  }


  CubeCachingAlgorithm::~CubeCachingAlgorithm() {
  }


  //! A result whose policy did not understand the access.
  CubeCachingAlgorithm::CacheResult::CacheResult() : m_chunksToFree(nullptr) {
  }


  //! A result whose policy understood the access, naming the chunks to free.
  CubeCachingAlgorithm::CacheResult::CacheResult(QList<RawCubeChunk *> chunksToFree) :
    m_chunksToFree(copyOf(&chunksToFree)) {
  }


  CubeCachingAlgorithm::CacheResult::CacheResult(CacheResult const &other) :
    m_chunksToFree(copyOf(other.m_chunksToFree)) {
  }


  //! Frees the list, never the chunks.
  CubeCachingAlgorithm::CacheResult::~CacheResult() {
    release(m_chunksToFree);
    m_chunksToFree = nullptr;
  }


  //! True when the policy understood the access.
  bool CubeCachingAlgorithm::CacheResult::algorithmUnderstoodData() const {
    return m_chunksToFree != nullptr;
  }


  //! The chunks to free; empty when the policy did not understand the access.
  QList<RawCubeChunk *> CubeCachingAlgorithm::CacheResult::getChunksToFree() const {
    if (m_chunksToFree) return *m_chunksToFree;
    return QList<RawCubeChunk *>();
  }


  CubeCachingAlgorithm::CacheResult &CubeCachingAlgorithm::CacheResult::operator=(
      CacheResult const &other) {
    if (this != &other) {
      QList<RawCubeChunk *> *copy = copyOf(other.m_chunksToFree);
      release(m_chunksToFree);
      m_chunksToFree = copy;
    }
    return *this;
  }
}
