/*
 * Checks a block of cube pixels held in memory: how its extent follows from bounds or an area, how
 * its bytes are replaced or edited by element, and when the dirty flag changes. New chunks are
 * expected to be zero filled and clean. The setters must raise the flag, while a write through the
 * byte array reference must leave it alone. Each test builds its own chunks, so no state passes
 * between them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <QByteArray>

#include "Area3D.h"
#include "Displacement.h"
#include "Distance.h"
#include "RawCubeChunk.h"

#include "../CubeIoHandler/CubeIoTestSupport.inc"

using namespace Orva;
using CubeIoTest::expectError;

namespace {
  Displacement px(double pixels) {
    return Displacement(pixels, 1.0);
  }

  bool allZero(QByteArray const &bytes) {
    for (char c : bytes) {
      if (c != 0) return false;
    }
    return true;
  }
}

TEST(RawCubeChunk, FromBoundsCountsInclusively) {
  // The bounds are start sample, line and band, then end sample, line and band, both ends
  // included: 120 - 81 + 1 = 40 samples, 40 - 21 + 1 = 20 lines and 2 - 2 + 1 = 1 band.
  RawCubeChunk chunk(81, 21, 2, 120, 40, 2, 40 * 20 * 4);
  EXPECT_EQ(81, chunk.getStartSample());
  EXPECT_EQ(21, chunk.getStartLine());
  EXPECT_EQ(2, chunk.getStartBand());
  EXPECT_EQ(40, chunk.getSampleCount());
  EXPECT_EQ(20, chunk.getLineCount());
  EXPECT_EQ(1, chunk.getBandCount());
  EXPECT_EQ(3200, chunk.getByteCount());
  EXPECT_TRUE(allZero(chunk.getRawData()));
  EXPECT_FALSE(chunk.isDirty());
}

TEST(RawCubeChunk, FromAreaOfPixelCorners) {
  struct Case {
    double x0, y0, z0, x1, y1, z1;
    int startSample, startLine, startBand, samples, lines, bands;
  };
  std::vector<Case> cases = {
    {1, 1, 1, 128, 128, 1, 1, 1, 1, 128, 128, 1},
    {129, 1, 2, 256, 128, 2, 129, 1, 2, 128, 128, 1},
    // corners that are not whole pixels are rounded
    {4.6, 2.2, 1.0, 9.4, 2.2, 3.0, 5, 2, 1, 6, 1, 3},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.x0);
    Area3D area(px(c.x0), px(c.y0), px(c.z0), px(c.x1), px(c.y1), px(c.z1));
    // The byte count is taken as given, not derived from the extent: the third case spans only 6 *
    // 1 * 3 = 18 pixels and still gets 65536 bytes.
    RawCubeChunk chunk(area, 65536);
    EXPECT_EQ(c.startSample, chunk.getStartSample());
    EXPECT_EQ(c.startLine, chunk.getStartLine());
    EXPECT_EQ(c.startBand, chunk.getStartBand());
    EXPECT_EQ(c.samples, chunk.getSampleCount());
    EXPECT_EQ(c.lines, chunk.getLineCount());
    EXPECT_EQ(c.bands, chunk.getBandCount());
    EXPECT_EQ(65536, chunk.getByteCount());
    EXPECT_TRUE(allZero(chunk.getRawData()));
    EXPECT_FALSE(chunk.isDirty());
  }
}

TEST(RawCubeChunk, SetRawDataTakesAnOwnCopyAndMarksDirty) {
  RawCubeChunk chunk(1, 1, 1, 4, 1, 1, 4);
  QByteArray same(4, '\0');
  chunk.setRawData(same);
  EXPECT_TRUE(chunk.isDirty());  // even though the bytes did not change

  QByteArray data("wxyz", 4);
  chunk.setRawData(data);
  data[0] = 'A';
  EXPECT_EQ(QByteArray("wxyz", 4), chunk.getRawData());
}

TEST(RawCubeChunk, SetRawDataOfAnotherSizeIsRefused) {
  RawCubeChunk chunk(1, 1, 1, 4, 1, 1, 4);
  for (int size : {3, 5, 0}) {
    expectError([&] { chunk.setRawData(QByteArray(size, 'x')); },
                iException::ProgrammerError,
                "Cannot set raw data on a RawCubeChunk with a differently sized data array");
  }
  EXPECT_FALSE(chunk.isDirty());
  EXPECT_TRUE(allZero(chunk.getRawData()));

  chunk.setDirty(true);
  // A refused call must keep a raised flag as well as a lowered one.
  expectError([&] { chunk.setRawData(QByteArray(3, 'x')); }, iException::ProgrammerError,
              "Cannot set raw data on a RawCubeChunk with a differently sized data array");
  EXPECT_TRUE(chunk.isDirty());
}

TEST(RawCubeChunk, ElementAccessCountsInElements) {
  RawCubeChunk chunk(1, 1, 1, 8, 1, 1, 16);

  // The index counts shorts, so element 3 occupies bytes 6 and 7. The checks below expect the low
  // byte first, as on a little-endian host.
  chunk.setData((short) 0x1234, 3);
  EXPECT_TRUE(chunk.isDirty());
  QByteArray const &bytes = chunk.getRawData();
  for (int i = 0; i < 16; i++) {
    if (i == 6) EXPECT_EQ(0x34, (unsigned char) bytes[i]);
    else if (i == 7) EXPECT_EQ(0x12, (unsigned char) bytes[i]);
    else EXPECT_EQ(0, bytes[i]) << i;
  }
  EXPECT_EQ(0x1234, chunk.getShort(3));

  chunk.setDirty(false);
  chunk.setData((unsigned char) 200, 15);
  EXPECT_TRUE(chunk.isDirty());
  EXPECT_EQ(200, chunk.getChar(15));

  chunk.setDirty(false);
  float value = -2.5f;
  // Float 1 covers bytes 4 to 7 and so overwrites the short stored above at bytes 6 and 7.
  chunk.setData(value, 1);
  EXPECT_TRUE(chunk.isDirty());
  EXPECT_EQ(-2.5f, chunk.getFloat(1));
  float stored;
  std::memcpy(&stored, chunk.getRawData().constData() + 4, 4);
  EXPECT_EQ(-2.5f, stored);
}

TEST(RawCubeChunk, WritingThroughTheByteArrayLeavesTheFlag) {
  RawCubeChunk chunk(1, 1, 1, 2, 1, 1, 2);
  // This write bypasses setData(), so code that edits the bytes this way has to call
  // setDirty(true) itself.
  chunk.getRawData()[1] = 'q';
  EXPECT_FALSE(chunk.isDirty());
  EXPECT_EQ('q', (char) chunk.getChar(1));

  chunk.setDirty(true);
  EXPECT_TRUE(chunk.isDirty());
  chunk.setDirty(false);
  EXPECT_FALSE(chunk.isDirty());
}

TEST(RawCubeChunk, SharedCopiesOfTheBytesAreNotChangedBySetData) {
  RawCubeChunk chunk(1, 1, 1, 2, 1, 1, 2);
  QByteArray outside("ab", 2);
  chunk.setRawData(outside);
  QByteArray snapshot = chunk.getRawData();  // shares the chunk's bytes

  // QByteArray shares its bytes between copies until one is written, so the chunk must detach
  // first; otherwise both outside arrays would read "zb".
  chunk.setData((unsigned char) 'z', 0);
  EXPECT_EQ(QByteArray("ab", 2), snapshot);
  EXPECT_EQ(QByteArray("ab", 2), outside);
  EXPECT_EQ('z', (char) chunk.getChar(0));
}
