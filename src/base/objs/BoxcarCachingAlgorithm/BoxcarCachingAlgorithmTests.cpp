#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BoxcarCachingAlgorithm.h"
#include "Buffer.h"
#include "RawCubeChunk.h"

using namespace Orva;

namespace {
  //! Chunks of 20 lines: index = (band - 1) * rows + row.
  struct Rows {
    std::vector<std::unique_ptr<RawCubeChunk>> owned;
    int rows;
    Rows(int rowCount, int bands) : rows(rowCount) {
      for (int b = 1; b <= bands; b++) {
        for (int r = 0; r < rowCount; r++) {
          owned.emplace_back(new RawCubeChunk(1, r * 20 + 1, b, 10, r * 20 + 20, b, 40));
        }
      }
    }
    RawCubeChunk *at(int band, int row) const { return owned[(band - 1) * rows + row].get(); }
  };
}

TEST(BoxcarCachingAlgorithm, FreesChunksAboveTheLinesInUse) {
  Rows c(3, 1);
  Buffer window(10, 3, 1, Orva::Real);
  BoxcarCachingAlgorithm policy;

  QList<RawCubeChunk *> all;
  all << c.at(1, 0) << c.at(1, 1) << c.at(1, 2);
  QList<RawCubeChunk *> used;
  used << c.at(1, 2) << c.at(1, 1);  // first lines 41 and 21

  CubeCachingAlgorithm::CacheResult result = policy.recommendChunksToFree(all, used, window);
  EXPECT_TRUE(result.algorithmUnderstoodData());
  EXPECT_EQ(QList<RawCubeChunk *>() << c.at(1, 0), result.getChunksToFree());

  // The same chunks again free nothing.
  result = policy.recommendChunksToFree(all, used, window);
  EXPECT_TRUE(result.algorithmUnderstoodData());
  EXPECT_TRUE(result.getChunksToFree().isEmpty());
}

TEST(BoxcarCachingAlgorithm, AnAccessOfNoChunkChangesNothing) {
  Rows c(3, 1);
  Buffer window(10, 3, 1, Orva::Real);
  BoxcarCachingAlgorithm policy;
  QList<RawCubeChunk *> all;
  all << c.at(1, 0) << c.at(1, 1) << c.at(1, 2);

  CubeCachingAlgorithm::CacheResult result =
      policy.recommendChunksToFree(all, QList<RawCubeChunk *>(), window);
  EXPECT_TRUE(result.algorithmUnderstoodData());
  EXPECT_TRUE(result.getChunksToFree().isEmpty());

  // The lowest line in use is still 1: reaching line 21 frees the first row.
  EXPECT_EQ(QList<RawCubeChunk *>() << c.at(1, 0),
            policy.recommendChunksToFree(all, QList<RawCubeChunk *>() << c.at(1, 1), window)
            .getChunksToFree());
}

// A walk over band 1 then band 2: the second pass frees nothing until its
// chunks pass the line the first pass reached.
TEST(BoxcarCachingAlgorithm, SecondBandWaitsForTheLineReached) {
  Rows c(5, 2);
  Buffer window(10, 3, 1, Orva::Real);
  BoxcarCachingAlgorithm policy;

  QList<RawCubeChunk *> cached;
  auto access = [&](RawCubeChunk *chunk) {
    if (!cached.contains(chunk)) cached.append(chunk);
    CubeCachingAlgorithm::CacheResult result =
        policy.recommendChunksToFree(cached, QList<RawCubeChunk *>() << chunk, window);
    EXPECT_TRUE(result.algorithmUnderstoodData());
    for (RawCubeChunk *freed : result.getChunksToFree()) cached.removeAll(freed);
    return result.getChunksToFree();
  };

  EXPECT_TRUE(access(c.at(1, 0)).isEmpty());
  EXPECT_EQ(QList<RawCubeChunk *>() << c.at(1, 0), access(c.at(1, 1)));
  EXPECT_EQ(QList<RawCubeChunk *>() << c.at(1, 1), access(c.at(1, 2)));
  EXPECT_EQ(QList<RawCubeChunk *>() << c.at(1, 2), access(c.at(1, 3)));  // line 61 reached

  EXPECT_TRUE(access(c.at(2, 0)).isEmpty());
  EXPECT_TRUE(access(c.at(2, 1)).isEmpty());
  EXPECT_TRUE(access(c.at(2, 2)).isEmpty());
  EXPECT_TRUE(access(c.at(2, 3)).isEmpty());  // line 61 again: not past it
  // Passing line 61 frees every cached chunk that ends above line 81, in both bands.
  EXPECT_EQ(QList<RawCubeChunk *>() << c.at(1, 3) << c.at(2, 0) << c.at(2, 1) << c.at(2, 2)
                                    << c.at(2, 3),
            access(c.at(2, 4)));
}
