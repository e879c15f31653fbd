/*
 * Exercises the tiled cube handler through real files in temporary directories and through stored
 * fixtures. The tests check how tile extents are chosen, where a tile's bytes land in the file,
 * and what happens on short files, read-only files and bad labels. Changed pixels stay in the
 * handler's cache until it is destroyed or its cache is cleared, so tests that inspect written
 * bytes end the handler's scope first, then flush the QFile, then read the file back. The QFile is
 * declared before the handler so that it outlives that final write.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QFile>

#include "Buffer.h"
#include "CubeTileHandler.h"
#include "RawCubeChunk.h"
#include "SpecialPixel.h"

#include "../CubeIoHandler/CubeIoTestSupport.inc"

using namespace Orva;
using namespace CubeIoTest;
using OrvaTest::TempDir;

namespace {
  // The names carry meaning for the write test below, which decides by prefix whether the handler
  // or the fixture's label sets the tile extent.
  std::vector<std::string> tileFixtures() {
    return {"tile_real_lsb", "tile_real_msb", "tile_sw_lsb", "tile_sw_msb",
            "tile_swpad_lsb", "tile_swpad_msb", "tile_uint_lsb", "tile_uint_msb",
            "tile_ubyte"};
  }

  //! A sparse file of the given size, opened read-write.
  std::unique_ptr<QFile> sparseFile(std::string const &path, long long size) {
    std::unique_ptr<QFile> file = openFile(path);
    // EXPECT is used because gtest's ASSERT macros only compile in functions returning void; a
    // failed resize is recorded and the caller still gets the file.
    EXPECT_TRUE(file->resize(size));
    return file;
  }

  // Copies the four bytes instead of casting the pointer, so the offset needs no alignment. The
  // bytes are taken in the machine's own order, so comparing them with Lsb cube data presumes a
  // little-endian host. There is no bounds check: offset + 4 must not pass the end of the string.
  float floatAt(std::string const &bytes, long long offset) {
    float value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
  }

  int intKeyword(Pvl &label, std::string const &name) {
    return iString(core(label).FindKeyword(name)[0]).ToInteger();
  }
}

TEST(CubeTileHandler, FindGoodSize) {
  TempDir dir;
  std::unique_ptr<QFile> file = openFile(dir.file("a.cub"));
  // The 1 x 1 x 1 cube only provides an object to call; findGoodSize() works from its two
  // arguments alone.
  CubeTileHandler handler(file.get(), nullptr, makeLabel("Real", "Lsb", 1, 1, 1), false);

  struct Case { int maxSize, dimension, size; };
  // The rows cover each way out of the search. An axis that fits is returned as it is (128, 100
  // gives 100). For 512, 600 the search runs down from 512 and stops at 300. The primes 1009, 257
  // and 1031 find no divisor and give 128. With 100, 1000 the result 128 is larger than maxSize.
  // With 200, 645 the hit is 129, the last size tried before the fallback.
  std::vector<Case> cases = {
    {512, 512, 512}, {512, 600, 300}, {512, 1009, 128}, {100, 1000, 128},
    {128, 129, 128}, {128, 100, 100}, {512, 1000, 500}, {512, 2000, 500},
    {2048, 5000, 1250}, {2048, 7000, 1750}, {256, 300, 150}, {256, 257, 128},
    {1024, 1031, 128}, {1024, 1030, 515}, {200, 129 * 5, 129}, {2048, 1, 1},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(std::to_string(c.maxSize) + " " + std::to_string(c.dimension));
    EXPECT_EQ(c.size, handler.findGoodSize(c.maxSize, c.dimension));
  }
}

TEST(CubeTileHandler, TileExtentsOfNewCubes) {
  // The cube's size comes first, then the expected tile extent, the tile counts across and down,
  // and the bytes of one tile, padding included.
  struct Case {
    std::string type;
    int s, l, b;
    int ts, tl, nts, ntl;
    long long tileBytes;
  };
  // The search limit is 2048 divided by the pixel size: 512 for Real, 256 for Double, 1024 for
  // SignedWord, 2048 for UnsignedByte. For the Double row, 300 samples give 150 and two tiles,
  // while 257 lines give 128 and three tiles, whose last one holds a single line of the cube.
  std::vector<Case> cases = {
    {"Real", 1000, 1000, 2, 500, 500, 2, 2, 500 * 500 * 4},
    {"UnsignedByte", 5000, 7000, 1, 1250, 1750, 4, 4, 1250 * 1750},
    {"Real", 1009, 2000, 3, 128, 500, 8, 4, 128 * 500 * 4},
    {"Double", 300, 257, 1, 150, 128, 2, 3, 150 * 128 * 8},
    {"UnsignedByte", 100, 100, 1, 100, 100, 1, 1, 100 * 100},
    {"Real", 512, 512, 3, 512, 512, 1, 1, 512 * 512 * 4},
    {"Real", 600, 7, 1, 300, 7, 2, 1, 300 * 7 * 4},
    {"SignedWord", 1031, 3, 2, 128, 3, 9, 1, 128 * 3 * 2},
  };
  TempDir dir;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.type + " " + std::to_string(c.s) + "x" + std::to_string(c.l));
    long long tiles = (long long) c.nts * c.ntl * c.b;
    // The file exists at its full size (sparse), so nothing is written.
    std::unique_ptr<QFile> file = sparseFile(dir.file("t.cub"), 65536 + tiles * c.tileBytes);
    // StartByte is 1-based, so 65537 matches the 65536 bytes left before the data. The label has
    // no Format, so the extents are computed even though the cube is declared to be on disk: the
    // label decides this, not the flag.
    Pvl label = makeLabel(c.type, "Lsb", c.s, c.l, c.b, 65537);
    CubeTileHandler handler(file.get(), nullptr, label, true);
    EXPECT_EQ(c.ts, handler.getSampleCountInChunk());
    EXPECT_EQ(c.tl, handler.getLineCountInChunk());
    EXPECT_EQ(1, handler.getBandCountInChunk());
    EXPECT_EQ(c.nts, handler.getChunkCountInSampleDimension());
    EXPECT_EQ(c.ntl, handler.getChunkCountInLineDimension());
    EXPECT_EQ(c.b, handler.getChunkCountInBandDimension());
    EXPECT_EQ(c.tileBytes, handler.getBytesPerChunk());
    EXPECT_EQ(tiles * c.tileBytes, handler.getDataSize());
  }
}

TEST(CubeTileHandler, LabelTileSizesWin) {
  TempDir dir;
  std::unique_ptr<QFile> file = openFile(dir.file("a.cub"));
  Pvl label = makeLabel("Real", "Lsb", 100, 100, 1, 1, 0.0, 1.0, "Tile", 64, 32);
  CubeTileHandler handler(file.get(), nullptr, label, false);
  EXPECT_EQ(64, handler.getSampleCountInChunk());
  EXPECT_EQ(32, handler.getLineCountInChunk());
  // 100 samples need two tiles of 64 and 100 lines need four of 32. The file has room for all
  // eight whole tiles as soon as the handler is built, before any pixel is written.
  EXPECT_EQ(2 * 4 * 64 * 32 * 4, file->size());

  // Any Format value means the label names the tiles.
  Pvl bsq = makeLabel("Real", "Lsb", 100, 100, 1, 1, 0.0, 1.0, "BandSequential", 10, 20);
  std::unique_ptr<QFile> other = openFile(dir.file("b.cub"));
  CubeTileHandler fromBsq(other.get(), nullptr, bsq, false);
  EXPECT_EQ(10, fromBsq.getSampleCountInChunk());
  EXPECT_EQ(20, fromBsq.getLineCountInChunk());
}

// Tile i starts at StartByte - 1 + i x bytes per tile; inside, pixels run
// line by line, tile samples per line.
TEST(CubeTileHandler, TilePositionsInTheFile) {
  TempDir dir;
  std::string path = dir.file("t.cub");
  long long tileBytes = 500 * 500 * 4;
  std::unique_ptr<QFile> file = sparseFile(path, 65536 + 8 * tileBytes);
  Pvl label = makeLabel("Real", "Lsb", 1000, 1000, 2, 65537);
  {
    CubeTileHandler handler(file.get(), nullptr, label, true);
    struct Put { int s, l, b; float v; };
    // With 2 x 2 tiles per band, band 2 starts at tile 4. Sample 501 is in the second column, so
    // (501, 1, 2) opens tile 5. Pixel (503, 4, 2) is in the same tile, at line index 3 and sample
    // index 2.
    for (Put p : std::vector<Put>{{1, 1, 1, 1.5f}, {501, 1, 2, 2.5f}, {503, 4, 2, 3.5f},
                                  {1000, 1000, 2, 4.5f}}) {
      Buffer one(1, 1, 1, Orva::Real);
      one.SetBasePosition(p.s, p.l, p.b);
      one[0] = p.v;
      handler.write(one);
    }
  }
  file->flush();
  std::string bytes = fileBytes(path);
  EXPECT_EQ(1.5f, floatAt(bytes, 65536));                                 // tile 0
  EXPECT_EQ(2.5f, floatAt(bytes, 65536 + 5 * tileBytes));                 // tile 5
  EXPECT_EQ(3.5f, floatAt(bytes, 65536 + 5 * tileBytes + (3 * 500 + 2) * 4));
  EXPECT_EQ(4.5f, floatAt(bytes, 65536 + 8 * tileBytes - 4));             // tile 7, last pixel
  EXPECT_EQ(0.0f, floatAt(bytes, 65536 + 4));  // untouched bytes of an existing file stay
}

TEST(CubeTileHandler, ReadsTheFixturesInBothByteOrders) {
  for (std::string const &name : tileFixtures()) {
    SCOPED_TRACE(name);
    Fixture f = loadFixture(name);
    std::unique_ptr<QFile> file = openFile(f.path, QIODevice::ReadOnly);
    CubeTileHandler handler(file.get(), nullptr, f.label, true);
    EXPECT_EQ(intKeyword(f.label, "TileSamples"), handler.getSampleCountInChunk());
    EXPECT_EQ(intKeyword(f.label, "TileLines"), handler.getLineCountInChunk());
    expectFixtureValues(handler, f);
  }
}

// New cubes, tile sizes chosen by the handler (or, for labels that name
// them, taken from the label), padding filled with Null.
TEST(CubeTileHandler, WritesTheFixturesInBothByteOrders) {
  for (std::string const &name : tileFixtures()) {
    SCOPED_TRACE(name);
    Fixture f = loadFixture(name);
    // A find() result of 0 means the name starts with that text. The underscore ending "tile_sw_"
    // keeps the tile_swpad fixtures out of the match, so they and the tile_real ones have their
    // extents chosen by the handler.
    bool chosenByHandler = name.find("tile_sw_") != 0 && name.find("tile_uint") != 0 &&
                           name != "tile_ubyte";
    // Writing by lines and writing single pixels backwards must leave identical bytes, so the file
    // may not depend on the order in which tiles are touched.
    for (int way = 0; way < 2; way++) {
      SCOPED_TRACE(way);
      TempDir dir;
      std::unique_ptr<QFile> file = openFile(dir.file("new.cub"));
      Pvl label = chosenByHandler ? creationLabel(f) : f.label;
      {
        CubeTileHandler handler(file.get(), nullptr, label, false);
        // Copies the handler's extents into the label, which lets the next two checks compare them
        // with the fixture's own keywords.
        handler.updateLabels(label);
        EXPECT_EQ(intKeyword(f.label, "TileSamples"), intKeyword(label, "TileSamples"));
        EXPECT_EQ(intKeyword(f.label, "TileLines"), intKeyword(label, "TileLines"));
        if (way == 0) writeFixtureLines(handler, f);
        else writeFixturePixelsBackwards(handler, f);
      }
      file->flush();
      std::string bytes = fileBytes(dir.file("new.cub"));
      // Must hold before the data is cut out: substr() throws when the start lies beyond the end
      // of the string.
      ASSERT_EQ(f.startByte - 1 + (long long) f.rewritten.size(), (long long) bytes.size());
      std::string data = bytes.substr((size_t) (f.startByte - 1));
      long long at = firstDifference(f.rewritten, data);
      EXPECT_EQ(-1, at) << (at >= 0 ? hex(f.rewritten.substr((size_t) at, 8)) + " vs " +
                                      hex(data.substr((size_t) at, 8)) : "");
    }
  }
}

TEST(CubeTileHandler, UnwrittenTilesOfANewCubeHoldNull) {
  Fixture f = loadFixture("tile_swpad_lsb");  // 1031 x 3 x 2 SignedWord, 9 tiles per band
  TempDir dir;
  std::unique_ptr<QFile> file = openFile(dir.file("new.cub"));
  {
    CubeTileHandler handler(file.get(), nullptr, creationLabel(f), false);
    Buffer all(f.samples, f.lines, f.bands, Orva::Real);
    all.SetBasePosition(1, 1, 1);
    // Reading before anything is written must already give Null for every pixel, not whatever the
    // file holds.
    handler.read(all);
    for (int i = 0; i < all.size(); i++) ASSERT_TRUE(IsNullPixel(all[i])) << i;

    // Band 2 only.
    Buffer line(f.samples, 1, 1, Orva::Real);
    for (int l = 1; l <= f.lines; l++) {
      line.SetBasePosition(1, l, 2);
      for (int s = 1; s <= f.samples; s++) line[s - 1] = fixtureValue(f, s, l, 2);
      handler.write(line);
    }
  }
  file->flush();
  std::string data = fileBytes(dir.file("new.cub")).substr((size_t) (f.startByte - 1));
  ASSERT_EQ(f.rewritten.size(), data.size());
  // Bands vary slowest in the file, so the first half is the nine tiles of band 1 and the second
  // half those of band 2.
  size_t half = data.size() / 2;
  std::string nullCodes;
  // The length is passed explicitly because the first byte is zero and would otherwise end the
  // string. The pair is the 16-bit Null code, low byte first.
  for (size_t i = 0; i < half; i += 2) nullCodes += std::string("\x00\x80", 2);
  EXPECT_EQ(-1, firstDifference(nullCodes, data.substr(0, half)));
  EXPECT_EQ(-1, firstDifference(f.rewritten.substr(half), data.substr(half)));
}

TEST(CubeTileHandler, ReadingATruncatedTile) {
  Fixture f = loadFixture("tile_sw_msb");  // 3 x 3 x 2 tiles of 4 x 3 SignedWord
  TempDir dir;
  std::string path = dir.file("t.cub");
  OrvaTest::copyFile(f.path, path);
  std::unique_ptr<QFile> file = openFile(path);
  CubeTileHandler handler(file.get(), nullptr, f.label, true);
  // The file is shortened only after the handler is built, so it is the read that meets the
  // missing byte.
  ASSERT_TRUE(file->resize(file->size() - 1));

  Buffer one(1, 1, 1, Orva::Real);
  // Column 1, row 2 of band 2 gives 9 + 2 x 3 + 1 = 16. That tile is still complete, so the damage
  // to its neighbour must not affect it.
  one.SetBasePosition(5, 7, 2);  // tile 16, before the last
  handler.read(one);
  EXPECT_TRUE(sameBits(fixtureValue(f, 5, 7, 2), one[0]));

  one.SetBasePosition(10, 7, 2);  // tile 17, the last
  expectError([&] { handler.read(one); }, iException::IoError,
              "Reading from the file [" + path + "] failed with reading [24] bytes at "
              "position [536]");
}

namespace {
  //! The layout's own chunk read, reachable from a test.
  class OpenTileHandler : public CubeTileHandler {
    public:
      using CubeTileHandler::CubeTileHandler;
      using CubeTileHandler::readRaw;
  };
}

// A chunk whose read fails keeps the bytes it held, however many of the
// file's bytes were there to be read.
TEST(CubeTileHandler, AFailedTileReadLeavesTheChunkAsItWas) {
  Fixture f = loadFixture("tile_sw_msb");
  TempDir dir;
  std::string path = dir.file("t.cub");
  OrvaTest::copyFile(f.path, path);
  std::unique_ptr<QFile> file = openFile(path);
  OpenTileHandler handler(file.get(), nullptr, f.label, true);
  long long size = file->size();
  // The cuts leave 23, 1 and 0 bytes of the last tile, and finally a file that ends 6 bytes before
  // it. They increase, so each resize shrinks the file further and never extends it.
  for (long long cut : {1LL, 23LL, 24LL, 30LL}) {
    SCOPED_TRACE(cut);
    ASSERT_TRUE(file->resize(size - cut));
    RawCubeChunk last(9, 7, 2, 12, 9, 2, 24);  // tile 17, the file's last 24 bytes
    last.getRawData().fill('\xAB');
    // Cleared after the fill, so the later isDirty() check reflects only the failed read.
    last.setDirty(false);
    expectError([&] { handler.readRaw(last); }, iException::IoError,
                "Reading from the file [" + path + "] failed with reading [24] bytes at "
                "position [536]");
    EXPECT_EQ(QByteArray(24, '\xAB'), last.getRawData());
    EXPECT_FALSE(last.isDirty());
  }
}

TEST(CubeTileHandler, WritingToAFileThatRefusesIt) {
  Fixture f = loadFixture("tile_sw_lsb");
  std::unique_ptr<QFile> file = openFile(f.path, QIODevice::ReadOnly);
  CubeTileHandler handler(file.get(), nullptr, f.label, true);
  Buffer one(1, 1, 1, Orva::Real);
  one.SetBasePosition(5, 1, 1);  // tile 1
  one[0] = 100.0;
  // Succeeds although the file is read-only, because the change only reaches the cache. The error
  // appears when the cache is cleared, and it names all 24 bytes of the tile although one pixel
  // changed: 128 + 1 x 24 = 152.
  handler.write(one);
  expectError([&] { handler.clearCache(); }, iException::IoError,
              "Writing to the file [" + f.path + "] failed with writing [24] bytes at "
              "position [152]");
}

TEST(CubeTileHandler, UpdateLabelsWritesTheLayoutKeywords) {
  TempDir dir;
  std::unique_ptr<QFile> file = openFile(dir.file("a.cub"));
  CubeTileHandler handler(file.get(), nullptr, makeLabel("Real", "Lsb", 600, 7, 1), false);

  // This label already has a Format and a TileSamples of 9 but no TileLines, so the update has to
  // replace two keywords and add the third.
  Pvl label = makeLabel("Real", "Lsb", 600, 7, 1, 1, 0.0, 1.0, "BandSequential", 9);
  handler.updateLabels(label);
  PvlObject &c = core(label);
  int formats = 0, tileSamples = 0, tileLines = 0;
  // Counts by walking the whole object, since looking a keyword up by name would not reveal a
  // duplicate.
  for (int i = 0; i < c.Keywords(); i++) {
    if (c[i].IsNamed("Format")) formats++;
    if (c[i].IsNamed("TileSamples")) tileSamples++;
    if (c[i].IsNamed("TileLines")) tileLines++;
  }
  EXPECT_EQ(1, formats);
  EXPECT_EQ(1, tileSamples);
  EXPECT_EQ(1, tileLines);
  EXPECT_EQ("Tile", std::string(c.FindKeyword("Format")[0]));
  EXPECT_EQ(300, intKeyword(label, "TileSamples"));
  EXPECT_EQ(7, intKeyword(label, "TileLines"));
}

TEST(CubeTileHandler, BadLabels) {
  TempDir dir;
  std::unique_ptr<QFile> file = openFile(dir.file("a.cub"));

  Pvl noLines = makeLabel("Real", "Lsb", 10, 10, 1, 1, 0.0, 1.0, "Tile", 5);
  expectError([&] { CubeTileHandler h(file.get(), nullptr, noLines, false); },
              iException::PvlError, "Keyword [TileLines] does not exist in [Object = Core]");

  // With both extents absent, TileLines is the one reported, because the constructor looks it up
  // before TileSamples.
  Pvl neither = makeLabel("Real", "Lsb", 10, 10, 1, 1, 0.0, 1.0, "Tile");
  expectError([&] { CubeTileHandler h(file.get(), nullptr, neither, false); },
              iException::PvlError, "Keyword [TileLines] does not exist in [Object = Core]");

  Pvl zero = makeLabel("Real", "Lsb", 10, 10, 1, 1, 0.0, 1.0, "Tile", 5, 5);
  // The zero passes the constructor's keyword lookup and is rejected when the chunk sizes are set.
  core(zero).FindKeyword("TileSamples") = "0";
  expectError([&] { CubeTileHandler h(file.get(), nullptr, zero, false); },
              iException::ProgrammerError,
              "Negative and zero chunk sizes are not supported, samples per chunk cannot be [0]");

  // The pixel size is checked before the label's tiles are considered, and so before 2048 is
  // divided by it.
  Pvl none = makeLabel("None", "Lsb", 10, 10, 1);
  expectError([&] { CubeTileHandler h(file.get(), nullptr, none, false); },
              iException::ProgrammerError, "A tiled cube cannot hold pixels of type [None]");
}
