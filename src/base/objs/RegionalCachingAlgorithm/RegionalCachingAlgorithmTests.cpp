#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Buffer.h"
#include "RawCubeChunk.h"
#include "RegionalCachingAlgorithm.h"

using namespace Orva;

namespace {
  //! Chunks of one extent, chunk i starting at sample i * samples + 1.
  struct Chunks {
    std::vector<std::unique_ptr<RawCubeChunk>> owned;
    QList<RawCubeChunk *> list;

    Chunks(int count, int samples, int lines, int bytesPerPixel) {
      for (int i = 0; i < count; i++) {
        owned.emplace_back(new RawCubeChunk(i * samples + 1, 1, 1, (i + 1) * samples, lines,
                                            1, samples * lines * bytesPerPixel));
        list.append(owned.back().get());
      }
    }

    QList<RawCubeChunk *> pick(std::vector<int> const &indexes) const {
      QList<RawCubeChunk *> result;
      for (int i : indexes) result.append(list[i]);
      return result;
    }
  };
}

TEST(RegionalCachingAlgorithm, EmptyCacheIsNotUnderstood) {
  RegionalCachingAlgorithm policy;
  Buffer line(10, 1, 1, Orva::Real);
  EXPECT_FALSE(policy.recommendChunksToFree(QList<RawCubeChunk *>(),
                                            QList<RawCubeChunk *>(), line)
               .algorithmUnderstoodData());

  QList<RawCubeChunk *> nullFirst;
  nullFirst << nullptr;
  EXPECT_FALSE(policy.recommendChunksToFree(nullFirst, QList<RawCubeChunk *>(), line)
               .algorithmUnderstoodData());
}

// A line of 1000 samples over 500 x 500 Real tiles: keep 2, free the 8
// lowest-indexed tiles that were not just used.
TEST(RegionalCachingAlgorithm, KeepsAsManyChunksAsTheBufferSpans) {
  Chunks tiles(10, 500, 500, 4);
  ASSERT_EQ(1000000, tiles.list[0]->getByteCount());
  Buffer line(1000, 1, 1, Orva::Real);

  RegionalCachingAlgorithm policy;
  CubeCachingAlgorithm::CacheResult result =
      policy.recommendChunksToFree(tiles.list, tiles.pick({4, 5}), line);
  EXPECT_TRUE(result.algorithmUnderstoodData());
  EXPECT_EQ(tiles.pick({0, 1, 2, 3, 6, 7, 8, 9}), result.getChunksToFree());
}

TEST(RegionalCachingAlgorithm, TenMebibyteCapAndJustUsedFloor) {
  // 2048 x 2048 tiles of one byte: 4 MiB each; a 6000-sample line spans 3.
  Chunks tiles(5, 2048, 2048, 1);
  ASSERT_EQ(4194304, tiles.list[0]->getByteCount());
  Buffer line(6000, 1, 1, Orva::UnsignedByte);
  RegionalCachingAlgorithm policy;

  // keep = 3, capped to 2 by 10 MiB, raised back to 3 by the 3 tiles just used.
  CubeCachingAlgorithm::CacheResult threeUsed =
      policy.recommendChunksToFree(tiles.list, tiles.pick({2, 3, 4}), line);
  EXPECT_EQ(tiles.pick({0, 1}), threeUsed.getChunksToFree());

  // With one tile just used the cap holds: keep 2, free 3.
  CubeCachingAlgorithm::CacheResult oneUsed =
      policy.recommendChunksToFree(tiles.list, tiles.pick({1}), line);
  EXPECT_EQ(tiles.pick({0, 2, 3}), oneUsed.getChunksToFree());
}

TEST(RegionalCachingAlgorithm, NothingToFreeWhenKeepCoversTheCache) {
  Chunks tiles(3, 4, 4, 4);
  RegionalCachingAlgorithm policy;

  Buffer wide(12, 1, 1, Orva::Real);  // spans 3 chunks
  CubeCachingAlgorithm::CacheResult result =
      policy.recommendChunksToFree(tiles.list, tiles.pick({0}), wide);
  EXPECT_TRUE(result.algorithmUnderstoodData());
  EXPECT_TRUE(result.getChunksToFree().isEmpty());

  // The largest buffer dimension counts, here the bands: ceil(9 / 4) = 3.
  Buffer spectrum(1, 1, 9, Orva::Real);
  EXPECT_TRUE(policy.recommendChunksToFree(tiles.list, tiles.pick({1}), spectrum)
              .getChunksToFree().isEmpty());

  // A buffer of one pixel keeps one chunk: the one just used.
  Buffer pixel(1, 1, 1, Orva::Real);
  EXPECT_EQ(tiles.pick({0, 1}),
            policy.recommendChunksToFree(tiles.list, tiles.pick({2}), pixel)
            .getChunksToFree());
}

TEST(RegionalCachingAlgorithm, RoundsTheChunkCountUp) {
  Chunks tiles(6, 500, 10, 4);
  RegionalCachingAlgorithm policy;
  Buffer line(1001, 1, 1, Orva::Real);  // ceil(1001 / 500) = 3
  EXPECT_EQ(tiles.pick({0, 1, 2}),
            policy.recommendChunksToFree(tiles.list, tiles.pick({5}), line)
            .getChunksToFree());
}
