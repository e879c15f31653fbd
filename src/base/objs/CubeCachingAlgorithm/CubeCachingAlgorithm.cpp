#include "CubeCachingAlgorithm.h"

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
    m_chunksToFree(new QList<RawCubeChunk *>(chunksToFree)) {
  }


  CubeCachingAlgorithm::CacheResult::CacheResult(CacheResult const &other) :
    m_chunksToFree(nullptr) {
    if (other.m_chunksToFree) {
      m_chunksToFree = new QList<RawCubeChunk *>(*other.m_chunksToFree);
    }
  }


  //! Frees the list, never the chunks.
  CubeCachingAlgorithm::CacheResult::~CacheResult() {
    delete m_chunksToFree;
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
      QList<RawCubeChunk *> *copy = nullptr;
      if (other.m_chunksToFree) copy = new QList<RawCubeChunk *>(*other.m_chunksToFree);
      delete m_chunksToFree;
      m_chunksToFree = copy;
    }
    return *this;
  }
}
