#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Buffer.h"
#include "FilterCachingAlgorithm.h"
#include "RawCubeChunk.h"

#include "../CubeIoHandler/CubeIoTestSupport.inc"

using namespace Orva;

namespace {
  struct Chunks {
    std::vector<std::unique_ptr<RawCubeChunk>> owned;
    explicit Chunks(int count) {
      for (int i = 0; i < count; i++) {
        owned.emplace_back(new RawCubeChunk(1, i + 1, 1, 1, i + 1, 1, 4));
      }
    }
    QList<RawCubeChunk *> pick(std::vector<int> const &indexes) const {
      QList<RawCubeChunk *> result;
      for (int i : indexes) result.append(owned[i].get());
      return result;
    }
  };
}

TEST(FilterCachingAlgorithm, KeepsTheChunksOfTheLastAccesses) {
  Chunks c(8);
  Buffer buffer(1, 1, 1, Orva::Real);
  FilterCachingAlgorithm policy(3);

  struct Step {
    std::vector<int> allocated;
    std::vector<int> justUsed;
    std::vector<int> freed;
  };
  std::vector<Step> steps = {
    {{0, 1}, {0, 1}, {}},              // R1 in slot 0
    {{0, 1, 2}, {2}, {}},              // R2 in slot 1
    {{0, 1, 2, 3}, {3}, {}},           // R3 in slot 2
    {{0, 1, 2, 3, 4}, {4}, {0, 1}},    // R4 replaces R1
    // Slot 1 holds R2, whose first chunk is 2: a repeat changes nothing and
    // frees nothing, though chunk 5 is in no slot; the position advances.
    {{2, 3, 4, 5}, {2, 5}, {}},
    // Slot 2 (R3) is replaced: chunks 3 and 5 are in no slot now.
    {{2, 3, 4, 5, 6}, {6}, {3, 5}},
  };

  for (size_t i = 0; i < steps.size(); i++) {
    SCOPED_TRACE(i);
    CubeCachingAlgorithm::CacheResult result =
        policy.recommendChunksToFree(c.pick(steps[i].allocated), c.pick(steps[i].justUsed),
                                     buffer);
    EXPECT_TRUE(result.algorithmUnderstoodData());
    EXPECT_EQ(c.pick(steps[i].freed), result.getChunksToFree());
  }
}

TEST(FilterCachingAlgorithm, OneSlotKeepsOnlyTheLatestAccess) {
  Chunks c(3);
  Buffer buffer(1, 1, 1, Orva::Real);
  FilterCachingAlgorithm policy(1);

  EXPECT_TRUE(policy.recommendChunksToFree(c.pick({0}), c.pick({0}), buffer)
              .getChunksToFree().isEmpty());
  EXPECT_EQ(c.pick({0}),
            policy.recommendChunksToFree(c.pick({0, 1}), c.pick({1}), buffer)
            .getChunksToFree());
  // An empty access clears the slot: everything cached goes.
  EXPECT_EQ(c.pick({1, 2}),
            policy.recommendChunksToFree(c.pick({1, 2}), c.pick({}), buffer)
            .getChunksToFree());
}

TEST(FilterCachingAlgorithm, NeedsAtLeastOneSlot) {
  for (int n : {0, -2}) {
    CubeIoTest::expectError([&] { FilterCachingAlgorithm policy(n); },
                            iException::ProgrammerError,
                            "At least one filter IO must be used");
  }
}
