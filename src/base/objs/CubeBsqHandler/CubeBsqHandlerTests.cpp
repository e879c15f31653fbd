/*
 * Exercises the band-sequential handler from two sides: the raw bytes it leaves in a file, and the
 * pixel values or errors it gives back. The tests work on files in a temporary directory or on
 * stored fixtures, with labels that set pixel type, dimensions and start byte. Where a test
 * inspects written bytes, the handler lives in an inner scope, because its destructor writes the
 * cached chunks; the file is then flushed before it is reread by path. Expected positions follow
 * from the chunk shape: whole lines, a power of two or the full line count high, one band deep.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QFile>

#include "Buffer.h"
#include "CubeBsqHandler.h"
#include "SpecialPixel.h"

#include "../CubeIoHandler/CubeIoTestSupport.inc"

using namespace Orva;
using namespace CubeIoTest;
using OrvaTest::TempDir;

namespace {
  // The one-byte types have a single entry each, since byte order means nothing for them.
  std::vector<std::string> bsqFixtures() {
    return {"bsq_real_lsb", "bsq_real_msb", "bsq_double_lsb", "bsq_double_msb",
            "bsq_uword_lsb", "bsq_uword_msb", "bsq_sint_lsb", "bsq_sint_msb",
            "bsq_ubyte", "bsq_sbyte"};
  }

  // Copies the bytes out because the offset need not be aligned for a float. The value is taken in
  // the host's byte order, so it matches "Lsb" data on a little-endian host.
  float floatAt(std::string const &bytes, size_t offset) {
    float value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
  }
}

// Below 1024 lines a chunk is the whole band, so 1023 stays 1023. From 1024 on, halving candidates
// are tried: 1536 fails at 1024 and divides by 512, 3000 = 8 x 375 falls through to 8, and the odd
// 1025 ends at 1.
TEST(CubeBsqHandler, ChunksAreWholeLinesOfAPowerOfTwoDividingTheLineCount) {
  struct Case { int lines; int linesPerChunk; };
  std::vector<Case> cases = {
    {1, 1}, {1000, 1000}, {1023, 1023}, {1024, 1024}, {1536, 512}, {2048, 1024},
    {4096, 1024}, {3000, 8}, {5000, 8}, {2050, 2}, {1025, 1}, {1027, 1}, {6144, 1024},
  };
  TempDir dir;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.lines);
    std::string path = dir.file(std::to_string(c.lines) + ".cub");
    std::unique_ptr<QFile> file = openFile(path);
    Pvl label = makeLabel("UnsignedByte", "Lsb", 3, c.lines, 2);
    CubeBsqHandler handler(file.get(), nullptr, label, false);
    EXPECT_EQ(3, handler.getSampleCountInChunk());
    EXPECT_EQ(c.linesPerChunk, handler.getLineCountInChunk());
    EXPECT_EQ(1, handler.getBandCountInChunk());
    EXPECT_EQ(3LL * c.linesPerChunk, handler.getBytesPerChunk());
    // The chunks cover the bands exactly: no padding.
    EXPECT_EQ(3LL * c.lines * 2, handler.getDataSize());
    // The handler is still alive here, so the file must have its full size from construction on,
    // before the destructor writes anything.
    EXPECT_EQ(3LL * c.lines * 2, file->size());
  }
}

// 10 x 2048 x 2 Real: chunks of 10 x 1024 lines; line 1025 of band 2 is in
// chunk 3, three chunk sizes after the start of the data area.
TEST(CubeBsqHandler, ChunkPositionInTheFile) {
  TempDir dir;
  std::unique_ptr<QFile> file = openFile(dir.file("a.cub"));
  // Start byte 513 is 1-based, so the data area begins at offset 512.
  Pvl label = makeLabel("Real", "Lsb", 10, 2048, 2, 513);
  {
    CubeBsqHandler handler(file.get(), nullptr, label, false);
    EXPECT_EQ(40960, handler.getBytesPerChunk());
    Buffer one(1, 1, 1, Orva::Real);
    one.SetBasePosition(1, 1025, 2);
    one[0] = 7.25;
    handler.write(one);
    // The last pixel of the cube, hence the last four bytes of the file.
    one.SetBasePosition(10, 2048, 2);
    one[0] = -1.0;
    handler.write(one);
  }
  file->flush();
  std::string bytes = fileBytes(dir.file("a.cub"));
  ASSERT_EQ((size_t) 512 + 2 * 2048 * 10 * 4, bytes.size());
  EXPECT_EQ(7.25f, floatAt(bytes, 512 + 3 * 40960));
  EXPECT_EQ(-1.0f, floatAt(bytes, bytes.size() - 4));
  // Everything else holds the stored code of Null.
  std::uint32_t bits;
  // This pixel lies in chunk 0, which no write touched; it must still reach the file as Null.
  std::memcpy(&bits, bytes.data() + 512, 4);
  EXPECT_EQ(0xff7ffffbU, bits);
  // The right-hand neighbour of the 7.25 pixel: writing one pixel must leave the rest of its chunk
  // Null.
  std::memcpy(&bits, bytes.data() + 512 + 3 * 40960 + 4, 4);
  EXPECT_EQ(0xff7ffffbU, bits);
  // The bytes ahead of the data area are not the handler's to fill and stay zero.
  EXPECT_EQ(std::string(512, '\0'), bytes.substr(0, 512));
}

TEST(CubeBsqHandler, ReadsTheFixturesInBothByteOrders) {
  for (std::string const &name : bsqFixtures()) {
    SCOPED_TRACE(name);
    Fixture f = loadFixture(name);
    std::unique_ptr<QFile> file = openFile(f.path, QIODevice::ReadOnly);
    CubeBsqHandler handler(file.get(), nullptr, f.label, true);
    EXPECT_EQ(f.samples, handler.getSampleCount());
    expectFixtureValues(handler, f);
  }
}

TEST(CubeBsqHandler, WritesTheFixturesInBothByteOrders) {
  for (std::string const &name : bsqFixtures()) {
    SCOPED_TRACE(name);
    Fixture f = loadFixture(name);
    // Two different write orders must leave identical bytes, so the result may not depend on how
    // the chunks were visited.
    for (int way = 0; way < 2; way++) {
      SCOPED_TRACE(way);
      TempDir dir;
      std::unique_ptr<QFile> file = openFile(dir.file("new.cub"));
      {
        CubeBsqHandler handler(file.get(), nullptr, creationLabel(f), false);
        if (way == 0) writeFixtureLines(handler, f);
        else writeFixturePixelsBackwards(handler, f);
      }
      file->flush();
      std::string bytes = fileBytes(dir.file("new.cub"));
      // The start byte is 1-based, so startByte - 1 bytes precede the data.
      ASSERT_EQ(f.startByte - 1 + (long long) f.rewritten.size(), (long long) bytes.size());
      std::string data = bytes.substr((size_t) (f.startByte - 1));
      EXPECT_EQ(-1, firstDifference(f.rewritten, data));
      EXPECT_EQ(std::string((size_t) (f.startByte - 1), '\0'),
                bytes.substr(0, (size_t) (f.startByte - 1)));
    }
  }
}

TEST(CubeBsqHandler, SamplesBeyondTheCubeReadAsNull) {
  Fixture f = loadFixture("bsq_real_lsb");  // 7 samples
  std::unique_ptr<QFile> file = openFile(f.path, QIODevice::ReadOnly);
  CubeBsqHandler handler(file.get(), nullptr, f.label, true);
  Buffer b(6, 1, 1, Orva::Real);
  // Six samples from sample 4 cover 4 to 9. Indices 0 to 3 are the real samples 4 to 7, and
  // indices 4 and 5 fall past the edge.
  b.SetBasePosition(4, 2, 3);
  handler.read(b);
  for (int i = 0; i < 4; i++) EXPECT_TRUE(sameBits(fixtureValue(f, 4 + i, 2, 3), b[i]));
  EXPECT_TRUE(IsNullPixel(b[4]));
  EXPECT_TRUE(IsNullPixel(b[5]));
}

TEST(CubeBsqHandler, VirtualBandsOfAFixture) {
  Fixture f = loadFixture("bsq_real_msb");  // 3 bands
  std::unique_ptr<QFile> file = openFile(f.path, QIODevice::ReadOnly);
  QList<int> bands;
  // Virtual band 1 is now physical band 3 and virtual band 2 is physical band 1. The buffer asks
  // for a third band, which the list does not supply, so it reads as Null.
  bands << 3 << 1;
  CubeBsqHandler handler(file.get(), &bands, f.label, true);
  Buffer all(f.samples, f.lines, 3, Orva::Real);
  all.SetBasePosition(1, 1, 1);
  handler.read(all);
  for (int l = 1; l <= f.lines; l++) {
    for (int s = 1; s <= f.samples; s++) {
      EXPECT_TRUE(sameBits(fixtureValue(f, s, l, 3), all[all.Index(s, l, 1)]));
      EXPECT_TRUE(sameBits(fixtureValue(f, s, l, 1), all[all.Index(s, l, 2)]));
      EXPECT_TRUE(IsNullPixel(all[all.Index(s, l, 3)]));
    }
  }
}

TEST(CubeBsqHandler, ReadingPastTheEndOfATruncatedFile) {
  TempDir dir;
  std::string path = dir.file("t.cub");
  std::unique_ptr<QFile> file = openFile(path);
  Pvl label = makeLabel("Real", "Lsb", 10, 2048, 2, 101);
  {
    CubeBsqHandler writer(file.get(), nullptr, label, false);
    Buffer one(1, 1, 1, Orva::Real);
    one.SetBasePosition(3, 5, 1);
    one[0] = 5.0;
    writer.write(one);
  }

  // Must be constructed before the file is cut, because construction rejects an existing file that
  // is too short for its data area.
  CubeBsqHandler handler(file.get(), nullptr, label, true);
  ASSERT_TRUE(file->resize(100 + 3 * 40960 + 100));  // inside chunk 3

  Buffer one(1, 1, 1, Orva::Real);
  one.SetBasePosition(3, 5, 1);
  handler.read(one);
  EXPECT_EQ(5.0, one[0]);
  one.SetBasePosition(1, 1, 2);  // chunk 2, wholly in the file
  handler.read(one);
  EXPECT_TRUE(IsNullPixel(one[0]));

  // The first pixel of chunk 3, at 100 + 3 x 40960 = 122980. Its own four bytes survive the cut,
  // but a chunk is read whole, so the read fails all the same.
  one.SetBasePosition(1, 1025, 2);
  expectError([&] { handler.read(one); }, iException::IoError,
              "Reading from the file [" + path + "] failed with reading [40960] bytes at "
              "position [122980]");
}

TEST(CubeBsqHandler, WritingToAFileThatRefusesIt) {
  TempDir dir;
  std::string path = dir.file("ro.cub");
  putBytes(path, std::string(4 * 6 * 2, '\0'));
  std::unique_ptr<QFile> file = openFile(path, QIODevice::ReadOnly);
  // A chunk is 4 x 3 x 1 two-byte pixels, or 24 bytes, so band 2 is the chunk at position 24.
  Pvl label = makeLabel("SignedWord", "Lsb", 4, 3, 2, 1);
  CubeBsqHandler handler(file.get(), nullptr, label, true);

  Buffer one(1, 1, 1, Orva::Real);
  one.SetBasePosition(2, 2, 2);
  one[0] = 3.0;
  // Only the cached chunk changes here, so the refusal surfaces when clearCache writes it out.
  handler.write(one);
  expectError([&] { handler.clearCache(); }, iException::IoError,
              "Writing to the file [" + path + "] failed with writing [24] bytes at "
              "position [24]");
}

TEST(CubeBsqHandler, UpdateLabelsReplacesTheFormat) {
  TempDir dir;
  std::unique_ptr<QFile> file = openFile(dir.file("a.cub"));
  Pvl label = makeLabel("Real", "Lsb", 4, 4, 1, 1, 0.0, 1.0, "Tile", 128, 128);
  CubeBsqHandler handler(file.get(), nullptr, label, false);
  handler.updateLabels(label);

  PvlObject &c = core(label);
  int formats = 0;
  // Counts the keywords because a lookup by name alone would not reveal a second Format left
  // beside the first.
  for (int i = 0; i < c.Keywords(); i++) {
    if (c[i].IsNamed("Format")) formats++;
  }
  EXPECT_EQ(1, formats);
  EXPECT_EQ("BandSequential", std::string(c.FindKeyword("Format")[0]));

  Pvl plain = makeLabel("Real", "Lsb", 4, 4, 1);
  handler.updateLabels(plain);
  EXPECT_EQ("BandSequential", std::string(core(plain).FindKeyword("Format")[0]));
}

TEST(CubeBsqHandler, ConstructionErrorsArePassedOn) {
  TempDir dir;
  std::unique_ptr<QFile> file = openFile(dir.file("a.cub"));
  expectError([&] { CubeBsqHandler h(nullptr, nullptr, makeLabel("Real", "Lsb", 4, 4, 1),
                                     false); },
              iException::ProgrammerError,
              "Cannot create a CubeIoHandler with a NULL data file");

  Pvl label = makeLabel("Real", "Lsb", 4, 4, 1);
  label.FindObject("OrvaCube").DeleteObject("Core");
  expectError([&] { CubeBsqHandler h(file.get(), nullptr, label, false); },
              iException::PvlError, "Unable to find object [Core]");

  // An existing file too short for its data area.
  putBytes(dir.file("short.cub"), std::string(60, '\0'));
  std::unique_ptr<QFile> shortFile = openFile(dir.file("short.cub"));
  // 4 x 4 Real pixels need 64 bytes, four more than the file has.
  expectError([&] { CubeBsqHandler h(shortFile.get(), nullptr,
                                     makeLabel("Real", "Lsb", 4, 4, 1), true); },
              iException::ProgrammerError,
              "File size [60 bytes] not big enough to hold data [64 bytes] where the offset "
              "to the cube data is [0 bytes]");
}

// Chunks of 1 MiB (256 x 1024 Real), so every access frees the chunks it did
// not use and later chunks, new or read, get the memory of freed ones: no
// bytes of an earlier chunk may show through.
TEST(CubeBsqHandler, FreedChunkMemoryLeavesNoTrace) {
  TempDir dir;
  std::string path = dir.file("reuse.cub");
  std::unique_ptr<QFile> file = openFile(path);
  Pvl label = makeLabel("Real", "Lsb", 256, 2048, 3);
  struct Written { int line; int band; float value; };
  // With two chunks per band these lines fall in chunks 0, 4, 3 and 1, in that order. Chunks 2 and
  // 5 are never written to and must come out entirely Null.
  std::vector<Written> written = {{1, 1, 5.0f}, {1, 3, 6.0f}, {1025, 2, 7.0f},
                                  {2048, 1, 8.0f}};
  {
    CubeBsqHandler handler(file.get(), nullptr, label, false);
    ASSERT_EQ(1048576, handler.getBytesPerChunk());
    Buffer line(256, 1, 1, Orva::Real);
    for (Written const &w : written) {
      line.SetBasePosition(1, w.line, w.band);
      for (int s = 0; s < 256; s++) line[s] = w.value;
      handler.write(line);
    }
  }
  file->flush();

  std::string bytes = fileBytes(path);
  ASSERT_EQ((size_t) 256 * 2048 * 3 * 4, bytes.size());
  // Yields null for a line that was not written, which the checks below take to mean that all its
  // pixels are Null.
  auto expected = [&](int line, int band) -> const Written * {
    for (Written const &w : written) {
      if (w.line == line && w.band == band) return &w;
    }
    return nullptr;
  };
  int wrong = 0;
  for (int band = 1; band <= 3; band++) {
    for (int l = 1; l <= 2048; l++) {
      const Written *w = expected(l, band);
      size_t start = ((size_t) (band - 1) * 2048 + (l - 1)) * 256 * 4;
      for (int s = 0; s < 256; s++) {
        std::uint32_t bits;
        std::memcpy(&bits, bytes.data() + start + (size_t) s * 4, 4);
        // Written lines are compared by value, the others by the exact bits of Null. Mismatches
        // are counted so that a failure gives one report, not one for each of 1.5 million pixels.
        if (w ? floatAt(bytes, start + (size_t) s * 4) != w->value : bits != 0xff7ffffbU) {
          wrong++;
        }
      }
    }
  }
  EXPECT_EQ(0, wrong);

  // Read back line by line through a handler of the existing file.
  CubeBsqHandler reader(file.get(), nullptr, label, true);
  Buffer line(256, 1, 1, Orva::Real);
  wrong = 0;
  for (int band = 1; band <= 3; band++) {
    for (int l = 1; l <= 2048; l++) {
      line.SetBasePosition(1, l, band);
      reader.read(line);
      const Written *w = expected(l, band);
      for (int s = 0; s < 256; s++) {
        // The written values are small whole numbers, exact in both float and double, so plain
        // comparison is enough.
        if (w ? line[s] != (double) w->value : !IsNullPixel(line[s])) wrong++;
      }
    }
  }
  EXPECT_EQ(0, wrong);
}
