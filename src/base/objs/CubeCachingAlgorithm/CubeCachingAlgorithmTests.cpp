/*
 * Checks that a CacheResult keeps two things apart: whether the algorithm understood its input,
 * and which chunks it names for freeing. A default result means not understood, while one built
 * from a list, even an empty one, means understood. The tests carry this pair through copying,
 * assignment and the end of the source object, then call a small policy through its base class to
 * see both outcomes arrive. Chunks are compared by pointer and stay local to the test.
 */
#include <memory>

#include <gtest/gtest.h>

#include "Buffer.h"
#include "CubeCachingAlgorithm.h"
#include "RawCubeChunk.h"

using namespace Orva;

namespace {
  //! A policy that names a fixed answer, to show the base is usable polymorphically.
  class FixedPolicy : public CubeCachingAlgorithm {
    public:
      explicit FixedPolicy(bool understand) : m_understand(understand) {}
      // Ignores the second list and the buffer: the answer is either the whole allocated list or
      // the default, not understood result.
      CacheResult recommendChunksToFree(QList<RawCubeChunk *> allocated,
                                        QList<RawCubeChunk *>, Buffer const &) override {
        if (!m_understand) return CacheResult();
        return CacheResult(allocated);
      }
    private:
      bool m_understand;
  };
}

TEST(CubeCachingAlgorithm, DefaultResultDidNotUnderstand) {
  CubeCachingAlgorithm::CacheResult result;
  EXPECT_FALSE(result.algorithmUnderstoodData());
  EXPECT_TRUE(result.getChunksToFree().isEmpty());
}

TEST(CubeCachingAlgorithm, ResultOfAnEmptyListIsUnderstood) {
  // Braces are needed here: with parentheses the line would declare a function called result
  // instead of building an object.
  CubeCachingAlgorithm::CacheResult result{QList<RawCubeChunk *>()};
  EXPECT_TRUE(result.algorithmUnderstoodData());
  EXPECT_TRUE(result.getChunksToFree().isEmpty());
}

TEST(CubeCachingAlgorithm, ResultsCopyTheListOrItsAbsence) {
  RawCubeChunk a(1, 1, 1, 1, 1, 1, 1), b(2, 1, 1, 2, 1, 1, 1);
  CubeCachingAlgorithm::CacheResult named(QList<RawCubeChunk *>() << &a << &b);
  CubeCachingAlgorithm::CacheResult none;

  CubeCachingAlgorithm::CacheResult copy(named);
  EXPECT_TRUE(copy.algorithmUnderstoodData());
  EXPECT_EQ(QList<RawCubeChunk *>() << &a << &b, copy.getChunksToFree());

  // Assigning an absent answer over two named chunks must replace both the flag and the list.
  copy = none;
  EXPECT_FALSE(copy.algorithmUnderstoodData());
  EXPECT_TRUE(copy.getChunksToFree().isEmpty());

  CubeCachingAlgorithm::CacheResult other(none);
  other = named;
  EXPECT_TRUE(other.algorithmUnderstoodData());
  EXPECT_EQ(2, other.getChunksToFree().size());
  CubeCachingAlgorithm::CacheResult const &self = other;
  // Self-assignment goes through a reference and must not lose the two chunks.
  other = self;
  EXPECT_EQ(2, other.getChunksToFree().size());

  // Changing the copy handed out does not change the result.
  QList<RawCubeChunk *> list = named.getChunksToFree();
  list.clear();
  EXPECT_EQ(2, named.getChunksToFree().size());
}

TEST(CubeCachingAlgorithm, UnderstoodEmptyResultsStayUnderstoodAndEmpty) {
  // Results naming no chunk, copied, assigned over others and out-living
  // one another, keep their meaning; a list handed out and filled changes
  // no result.
  RawCubeChunk a(1, 1, 1, 1, 1, 1, 1);
  CubeCachingAlgorithm::CacheResult named(QList<RawCubeChunk *>() << &a);
  CubeCachingAlgorithm::CacheResult none;
  // Held on the heap so that it can be destroyed before its copies are examined.
  auto empty = std::make_unique<CubeCachingAlgorithm::CacheResult>(QList<RawCubeChunk *>());

  QList<RawCubeChunk *> handedOut = empty->getChunksToFree();
  handedOut << &a;

  CubeCachingAlgorithm::CacheResult copy(*empty);
  // Three targets with different pasts: one named a chunk, one was not understood, one was
  // understood but empty.
  CubeCachingAlgorithm::CacheResult overNamed(named), overNone(none), emptied(*empty);
  overNamed = *empty;
  overNone = *empty;
  emptied = named;
  // From here on, the copies must hold their answer without the object they came from.
  empty.reset();

  for (const CubeCachingAlgorithm::CacheResult *result : {&copy, &overNamed, &overNone}) {
    EXPECT_TRUE(result->algorithmUnderstoodData());
    EXPECT_TRUE(result->getChunksToFree().isEmpty());
  }
  EXPECT_EQ(QList<RawCubeChunk *>() << &a, emptied.getChunksToFree());
  // A fresh empty result must not pick up the chunk added to handedOut above.
  CubeCachingAlgorithm::CacheResult later{QList<RawCubeChunk *>()};
  EXPECT_TRUE(later.algorithmUnderstoodData());
  EXPECT_TRUE(later.getChunksToFree().isEmpty());
  overNone = none;
  EXPECT_FALSE(overNone.algorithmUnderstoodData());
}

TEST(CubeCachingAlgorithm, PoliciesAreCalledThroughTheBase) {
  RawCubeChunk a(1, 1, 1, 1, 1, 1, 1);
  Buffer buffer(1, 1, 1, Orva::Real);
  std::unique_ptr<CubeCachingAlgorithm> understanding(new FixedPolicy(true));
  std::unique_ptr<CubeCachingAlgorithm> puzzled(new FixedPolicy(false));

  QList<RawCubeChunk *> allocated;
  allocated << &a;
  EXPECT_TRUE(understanding->recommendChunksToFree(allocated, allocated, buffer)
              .algorithmUnderstoodData());
  EXPECT_FALSE(puzzled->recommendChunksToFree(allocated, allocated, buffer)
               .algorithmUnderstoodData());
}
