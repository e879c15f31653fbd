/*
 * Plays scripted access sequences through the caching policy and compares the chunks it recommends
 * freeing. Chunks owns the chunk objects and turns indexes into pointer lists, Step pairs an
 * access with the frees expected after it, and run feeds the steps to one policy, so each result
 * depends on the steps before it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Buffer.h"
#include "RawCubeChunk.h"
#include "UniqueIOCachingAlgorithm.h"

#include "../CubeIoHandler/CubeIoTestSupport.inc"

using namespace Orva;

namespace {
  struct Chunks {
    std::vector<std::unique_ptr<RawCubeChunk>> owned;
    explicit Chunks(int count) {
      for (int i = 0; i < count; i++) {
        owned.emplace_back(new RawCubeChunk(i + 1, 1, 1, i + 1, 1, 1, 4));
      }
    }
    QList<RawCubeChunk *> pick(std::vector<int> const &indexes) const {
      QList<RawCubeChunk *> result;
      for (int i : indexes) result.append(owned[i].get());
      return result;
    }
  };

  struct Step {
    std::vector<int> justUsed;
    std::vector<int> freed;
  };

  // The allocated list is the same in each step, so a chunk already recommended is recommended
  // again while no remembered access holds it. The buffer only fills an argument the policy
  // ignores.
  void run(UniqueIOCachingAlgorithm &policy, Chunks const &c,
           std::vector<int> const &allocated, std::vector<Step> const &steps) {
    Buffer buffer(1, 1, 1, Orva::Real);
    for (size_t i = 0; i < steps.size(); i++) {
      SCOPED_TRACE(i);
      CubeCachingAlgorithm::CacheResult result =
          policy.recommendChunksToFree(c.pick(allocated), c.pick(steps[i].justUsed), buffer);
      EXPECT_TRUE(result.algorithmUnderstoodData());
      // Lists compare in order, so the expected indexes must follow the order of the allocated
      // list.
      EXPECT_EQ(c.pick(steps[i].freed), result.getChunksToFree());
    }
  }
}

// R1 = {0, 1}, R2 = {1, 2}, R3 = {3}; with 2 remembered: R1, R2, R1, R3
// leaves R1 and R3, so only chunk 2 (R2's, not shared) is freed.
TEST(UniqueIOCachingAlgorithm, RepeatMovesAnAccessToTheNewestPlace) {
  Chunks c(4);
  UniqueIOCachingAlgorithm policy(2);
  // Chunk 1 is in both R1 and R2, so dropping R2 in the last step must not free it.
  run(policy, c, {0, 1, 2, 3}, {
    {{0, 1}, {2, 3}},
    {{1, 2}, {3}},
    {{0, 1}, {3}},
    {{3}, {2}},
  });
}

TEST(UniqueIOCachingAlgorithm, WithoutRepeatsTheOldestGoes) {
  Chunks c(4);
  UniqueIOCachingAlgorithm policy(2);
  // In the last step {1, 3} pushes out {2}, which frees chunk 2; if it counted as a repeat of {3,
  // 1}, only chunk 0 would be freed.
  run(policy, c, {0, 1, 2, 3}, {
    {{0}, {1, 2, 3}},
    {{1}, {2, 3}},
    {{2}, {0, 3}},
    // Same chunks in another order are another access.
    {{3, 1}, {0}},
    {{1, 3}, {0, 2}},
  });
}

TEST(UniqueIOCachingAlgorithm, EmptyAccessChangesNothing) {
  Chunks c(3);
  UniqueIOCachingAlgorithm policy(1);
  // The empty access recommends nothing, although chunks 1 and 2 are still not remembered.
  run(policy, c, {0, 1, 2}, {
    {{0}, {1, 2}},
    {{}, {}},
    {{0}, {1, 2}},  // still remembered: a repeat
    {{1}, {0, 2}},
  });
}

TEST(UniqueIOCachingAlgorithm, NeedsAtLeastOneAccess) {
  for (int n : {0, -1}) {
    CubeIoTest::expectError([&] { UniqueIOCachingAlgorithm policy(n); },
                            iException::ProgrammerError,
                            "At least one unique IO must be used");
  }
}
