#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFile>

#include "BoxcarCachingAlgorithm.h"
#include "Buffer.h"
#include "CubeBsqHandler.h"
#include "CubeCachingAlgorithm.h"
#include "CubeIoHandler.h"
#include "CubeTileHandler.h"
#include "FilterCachingAlgorithm.h"
#include "RawCubeChunk.h"
#include "SpecialPixel.h"

#include "CubeIoTestSupport.inc"

using namespace Orva;
using namespace CubeIoTest;
using OrvaTest::TempDir;

namespace {

  /**
   * A layout of chosen chunk sizes that stores chunk n at data start + n x
   * bytes per chunk, counts its reads and writes and can be made to fail.
   */
  class TestLayout : public CubeIoHandler {
    public:
      TestLayout(QFile *file, QList<int> const *virtualBands, Pvl const &label,
                 bool alreadyOnDisk, int samples, int lines, int bands) :
        CubeIoHandler(file, virtualBands, label, alreadyOnDisk) {
        setChunkSizes(samples, lines, bands);
      }

      ~TestLayout() {
        flushOnDestruction();
      }

      using CubeIoHandler::findIntersection;
      using CubeIoHandler::getChunk;
      using CubeIoHandler::getChunkCount;
      using CubeIoHandler::getChunkPlacement;
      using CubeIoHandler::setChunkSizes;
      using CubeIoHandler::writeIntoDouble;
      using CubeIoHandler::writeIntoRaw;
      using CubeIoHandler::writeNullDataToDisk;

      int reads = 0;
      int writes = 0;
      bool failWrites = false;
      QList<int> writtenChunks;

    protected:
      void readRaw(RawCubeChunk &chunk) override {
        reads++;
        long long position = getDataStartByte() + (long long) getChunkIndex(chunk) *
                             getBytesPerChunk();
        QFile *file = getDataFile();
        QByteArray bytes(chunk.getByteCount(), Qt::Uninitialized);
        if (!file->seek(position) ||
            file->read(bytes.data(), bytes.size()) != bytes.size()) {
          throw iException::Message(iException::IoError, "test layout cannot read",
                                    "TestLayout", __LINE__);
        }
        chunk.setRawData(bytes);
      }

      void writeRaw(RawCubeChunk const &chunk) override {
        if (failWrites) {
          throw iException::Message(iException::IoError, "test layout cannot write",
                                    "TestLayout", __LINE__);
        }
        writes++;
        writtenChunks.append(getChunkIndex(chunk));
        long long position = getDataStartByte() + (long long) getChunkIndex(chunk) *
                             getBytesPerChunk();
        QFile *file = getDataFile();
        if (!file->seek(position) ||
            file->write(chunk.getRawData().constData(), chunk.getByteCount()) !=
            chunk.getByteCount()) {
          throw iException::Message(iException::IoError, "test layout cannot write",
                                    "TestLayout", __LINE__);
        }
      }
  };

  /**
   * A layout like TestLayout whose chunks go through the handler's own
   * whole-chunk reads and writes of the file, as the real layouts' do.
   */
  class FileLayout : public CubeIoHandler {
    public:
      FileLayout(QFile *file, Pvl const &label, bool alreadyOnDisk, int samples, int lines,
                 int bands) :
        CubeIoHandler(file, nullptr, label, alreadyOnDisk) {
        setChunkSizes(samples, lines, bands);
      }

      ~FileLayout() {
        flushOnDestruction();
      }

      using CubeIoHandler::getChunk;

      int reads = 0;
      int writes = 0;

    protected:
      long long position(RawCubeChunk const &chunk) {
        return getDataStartByte() + (long long) getChunkIndex(chunk) * getBytesPerChunk();
      }

      void readRaw(RawCubeChunk &chunk) override {
        reads++;
        readChunkBytes(chunk, position(chunk), "FileLayout");
      }

      void writeRaw(RawCubeChunk const &chunk) override {
        writes++;
        writeChunkBytes(chunk, position(chunk), "FileLayout");
      }
  };

  //! A policy that records what it is asked and answers as told.
  class SpyPolicy : public CubeCachingAlgorithm {
    public:
      SpyPolicy(bool understand, std::vector<std::string> *calls, std::string name) :
        m_understand(understand), m_calls(calls), m_name(name) {}

      CacheResult recommendChunksToFree(QList<RawCubeChunk *> allocated,
                                        QList<RawCubeChunk *> justUsed,
                                        Buffer const &justRequested) override {
        m_calls->push_back(m_name);
        lastAllocated = allocated;
        lastJustUsed = justUsed;
        lastBufferSamples = justRequested.SampleDimension();
        if (!m_understand) return CacheResult();
        return CacheResult(toFree);
      }

      QList<RawCubeChunk *> toFree;
      QList<RawCubeChunk *> lastAllocated;
      QList<RawCubeChunk *> lastJustUsed;
      int lastBufferSamples = 0;

    private:
      bool m_understand;
      std::vector<std::string> *m_calls;
      std::string m_name;
  };

  //! Value written at cube pixel (s, l, b) in the pattern tests.
  double pattern(int s, int l, int b) {
    return s + 1000.0 * l + 1000000.0 * b;
  }

  //! Reads one pixel.
  double pixel(CubeIoHandler &handler, int s, int l, int b,
               Orva::PixelType type = Orva::Real) {
    Buffer one(1, 1, 1, type);
    one.SetBasePosition(s, l, b);
    handler.read(one);
    return one[0];
  }

  //! Writes one pixel.
  void putPixel(CubeIoHandler &handler, int s, int l, int b, double value) {
    Buffer one(1, 1, 1, Orva::Real);
    one.SetBasePosition(s, l, b);
    one[0] = value;
    handler.write(one);
  }

  struct NewCube {
    TempDir dir;
    std::unique_ptr<QFile> file;
    Pvl label;
    std::unique_ptr<TestLayout> handler;

    NewCube(std::string const &type, std::string const &order, int s, int l, int b,
            int cs, int cl, int cb, long long startByte = 1, double base = 0.0,
            double multiplier = 1.0, QList<int> const *virtualBands = nullptr) {
      file = openFile(dir.file("new.cub"));
      label = makeLabel(type, order, s, l, b, startByte, base, multiplier);
      handler.reset(new TestLayout(file.get(), virtualBands, label, false, cs, cl, cb));
    }

    std::string bytes() {
      file->flush();
      return fileBytes(dir.file("new.cub"));
    }
  };

  std::string realBytes(float value) {
    std::string bytes(4, '\0');
    std::memcpy(&bytes[0], &value, 4);
    return bytes;
  }

  std::string realBits(std::uint32_t bits) {
    std::string bytes(4, '\0');
    std::memcpy(&bytes[0], &bits, 4);
    return bytes;
  }

  //! Pixel values written into a new cube, by {sample, line, band}.
  typedef std::map<std::vector<int>, double> WrittenPixels;

  //! Checks that every pixel of a cube reads as written there or else as Null.
  void expectReadsWrittenOrNull(CubeIoHandler &h, WrittenPixels const &written, int samples,
                                int lines, int bands, Orva::PixelType type = Orva::Real) {
    Buffer all(samples, lines, bands, type);
    all.SetBasePosition(1, 1, 1);
    h.read(all);
    for (int i = 0; i < all.size(); i++) {
      auto at = written.find({all.Sample(i), all.Line(i), all.Band(i)});
      if (at == written.end()) ASSERT_TRUE(IsNullPixel(all[i])) << i;
      else ASSERT_EQ(at->second, all[i]) << i;
    }
  }

  /**
   * Checks the closed data area of a cube of samples x lines x bands in
   * chunks of cs x cl x cb of Real or UnsignedByte pixels: every stored
   * pixel, padding included, holds what was written there or else Null.
   */
  void expectWrittenOrNull(std::string const &bytes, WrittenPixels const &written,
                           int samples, int lines, int bands, int cs, int cl, int cb,
                           Orva::PixelType type = Orva::Real) {
    size_t pixelBytes = type == Orva::Real ? 4 : 1;
    int nS = (samples + cs - 1) / cs, nL = (lines + cl - 1) / cl, nB = (bands + cb - 1) / cb;
    ASSERT_EQ((size_t) nS * nL * nB * cs * cl * cb * pixelBytes, bytes.size());
    size_t p = 0;
    for (int n = 0; n < nS * nL * nB; n++) {
      int s0 = n % nS * cs + 1, l0 = n / nS % nL * cl + 1, b0 = n / nS / nL * cb + 1;
      for (int b = b0; b < b0 + cb; b++) {
        for (int l = l0; l < l0 + cl; l++) {
          for (int s = s0; s < s0 + cs; s++, p += pixelBytes) {
            auto at = written.find({s, l, b});
            std::string expected;
            if (type == Orva::Real) {
              expected = at == written.end() ? realBits(INULL4) : realBytes((float) at->second);
            }
            else {
              // Stored bytes run to 255: through unsigned char, not a double cast to char.
              unsigned char stored = at == written.end() ? NULL1 : (unsigned char) at->second;
              expected = std::string(1, (char) stored);
            }
            ASSERT_EQ(expected, bytes.substr(p, pixelBytes)) << s << ", " << l << ", " << b;
          }
        }
      }
    }
  }
}


// --------------------------------------------------------------------------
// Construction from the label

TEST(CubeIoHandler, NullDataFileIsRefused) {
  Pvl label = makeLabel("Real", "Lsb", 4, 4, 1);
  expectError([&] { TestLayout handler(nullptr, nullptr, label, true, 4, 4, 1); },
              iException::ProgrammerError,
              "Cannot create a CubeIoHandler with a NULL data file");
}

TEST(CubeIoHandler, ReadsTheLabel) {
  TempDir dir;
  std::unique_ptr<QFile> file = openFile(dir.file("a.cub"));
  Pvl label = makeLabel("real", "lsb", 7, 5, 3, 1025);
  TestLayout handler(file.get(), nullptr, label, false, 7, 5, 1);
  EXPECT_EQ(7, handler.getSampleCount());
  EXPECT_EQ(5, handler.getLineCount());
  EXPECT_EQ(3, handler.getBandCount());
  EXPECT_EQ(1024, handler.getDataStartByte());
  EXPECT_EQ(Orva::Real, handler.getPixelType());
  EXPECT_EQ(file.get(), handler.getDataFile());

  struct Case { std::string text; Orva::PixelType type; };
  std::vector<Case> cases = {
    {"8-bit", Orva::UnsignedByte}, {"8BIT", Orva::UnsignedByte},
    {"UnsignedByte", Orva::UnsignedByte}, {"signedword", Orva::SignedWord},
    {"SignedByte", Orva::SignedByte}, {"UnsignedWord", Orva::UnsignedWord},
    {"UnsignedInteger", Orva::UnsignedInteger}, {"SignedInteger", Orva::SignedInteger},
    {"DOUBLE", Orva::Double}, {"Float", Orva::None},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<QFile> f = openFile(dir.file(c.text + ".cub"));
    Pvl l = makeLabel(c.text, "Msb", 2, 2, 1);
    TestLayout h(f.get(), nullptr, l, false, 2, 2, 1);
    EXPECT_EQ(c.type, h.getPixelType());
  }
}

TEST(CubeIoHandler, ByteOrderMustBeLsbOrMsb) {
  TempDir dir;
  std::unique_ptr<QFile> file = openFile(dir.file("a.cub"));
  for (std::string order : {"None", "", "Big"}) {
    SCOPED_TRACE(order);
    Pvl label = makeLabel("Real", order, 4, 4, 1);
    expectError([&] { TestLayout handler(file.get(), nullptr, label, false, 4, 4, 1); },
                iException::ProgrammerError,
                "Invalid parameter-InputEndian must be LSB or MSB");
  }
}

TEST(CubeIoHandler, LabelWithoutItsKeywordsFails) {
  TempDir dir;
  std::unique_ptr<QFile> file = openFile(dir.file("a.cub"));

  Pvl noPixels = makeLabel("Real", "Lsb", 4, 4, 1);
  core(noPixels).DeleteGroup("Pixels");
  EXPECT_THROW(TestLayout(file.get(), nullptr, noPixels, false, 4, 4, 1), iException);
  iException::Clear();

  Pvl noStart = makeLabel("Real", "Lsb", 4, 4, 1);
  core(noStart).DeleteKeyword("StartByte");
  expectError([&] { TestLayout handler(file.get(), nullptr, noStart, false, 4, 4, 1); },
              iException::PvlError, "Keyword [StartByte] does not exist in [Object = Core]");

  Pvl badSamples = makeLabel("Real", "Lsb", 4, 4, 1);
  core(badSamples).FindGroup("Dimensions").FindKeyword("Samples") = "four";
  expectError([&] { TestLayout handler(file.get(), nullptr, badSamples, false, 4, 4, 1); },
              iException::ParseError, "Cannot convert (four) to an integer");
}


// --------------------------------------------------------------------------
// Chunk sizes and geometry

TEST(CubeIoHandler, ChunkGeometry) {
  NewCube cube("Real", "Lsb", 100, 50, 3, 40, 20, 1);
  TestLayout &h = *cube.handler;
  EXPECT_EQ(3, h.getChunkCountInSampleDimension());
  EXPECT_EQ(3, h.getChunkCountInLineDimension());
  EXPECT_EQ(3, h.getChunkCountInBandDimension());
  EXPECT_EQ(27, h.getChunkCount());
  EXPECT_EQ(40 * 20 * 4, h.getBytesPerChunk());
  EXPECT_EQ(27LL * 3200, h.getDataSize());

  int s0, l0, b0, s1, l1, b1;
  h.getChunkPlacement(13, s0, l0, b0, s1, l1, b1);
  EXPECT_EQ(41, s0); EXPECT_EQ(80, s1);
  EXPECT_EQ(21, l0); EXPECT_EQ(40, l1);
  EXPECT_EQ(2, b0); EXPECT_EQ(2, b1);

  h.getChunkPlacement(26, s0, l0, b0, s1, l1, b1);
  EXPECT_EQ(81, s0); EXPECT_EQ(120, s1);
  EXPECT_EQ(41, l0); EXPECT_EQ(60, l1);
  EXPECT_EQ(3, b0); EXPECT_EQ(3, b1);

  // Pixel (85, 45, 3) lies in chunk 26.
  RawCubeChunk holder(81, 41, 3, 120, 60, 3, 3200);
  EXPECT_EQ(26, h.getChunkIndex(holder));
  RawCubeChunk first(1, 1, 1, 40, 20, 1, 3200);
  EXPECT_EQ(0, h.getChunkIndex(first));
}

TEST(CubeIoHandler, ChunkSizesAreSetOnceAndPositive) {
  TempDir dir;
  std::unique_ptr<QFile> file = openFile(dir.file("a.cub"));
  Pvl label = makeLabel("Real", "Lsb", 10, 10, 2);

  struct Case { int s, l, b; std::string message; };
  std::vector<Case> cases = {
    {0, 5, 1, "Negative and zero chunk sizes are not supported, samples per chunk cannot be [0]"},
    {-4, 0, 0, "Negative and zero chunk sizes are not supported, samples per chunk cannot be [-4]"},
    {5, 0, 1, "Negative and zero chunk sizes are not supported, lines per chunk cannot be [0]"},
    {5, 5, -1, "Negative and zero chunk sizes are not supported, bands per chunk cannot be [-1]"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.message);
    expectError([&] { TestLayout h(file.get(), nullptr, label, false, c.s, c.l, c.b); },
                iException::ProgrammerError, c.message);
  }

  TestLayout handler(file.get(), nullptr, label, false, 5, 5, 1);
  expectError([&] { handler.setChunkSizes(5, 5, 1); }, iException::ProgrammerError,
              "You cannot change the chunk sizes once set");
  EXPECT_EQ(5, handler.getSampleCountInChunk());
  EXPECT_EQ(5, handler.getLineCountInChunk());
  EXPECT_EQ(1, handler.getBandCountInChunk());
}

TEST(CubeIoHandler, NewFileGetsItsFullSize) {
  NewCube cube("SignedWord", "Lsb", 10, 7, 2, 4, 3, 1, 129);
  // 3 x 3 x 2 chunks of 4 x 3 x 2 bytes after 128 bytes.
  EXPECT_EQ(128 + 18 * 24, cube.file->size());
}

TEST(CubeIoHandler, ExistingFileMustHoldTheDataArea) {
  TempDir dir;
  Pvl label = makeLabel("Real", "Lsb", 10, 10, 1, 101);
  // 10 x 10 chunks of 4 x 4: 3 x 3 chunks of 64 bytes after 100 bytes.
  long long needed = 100 + 9 * 64;

  putBytes(dir.file("exact.cub"), std::string((size_t) needed, '\0'));
  std::unique_ptr<QFile> exact = openFile(dir.file("exact.cub"));
  EXPECT_NO_THROW(TestLayout(exact.get(), nullptr, label, true, 4, 4, 1));

  putBytes(dir.file("short.cub"), std::string((size_t) needed - 1, '\0'));
  std::unique_ptr<QFile> shorter = openFile(dir.file("short.cub"));
  expectError([&] { TestLayout h(shorter.get(), nullptr, label, true, 4, 4, 1); },
              iException::ProgrammerError,
              "File size [675 bytes] not big enough to hold data [676 bytes] where the "
              "offset to the cube data is [100 bytes]");
}

TEST(CubeIoHandler, FailedResizeIsAnError) {
  TempDir dir;
  putBytes(dir.file("ro.cub"), "");
  std::unique_ptr<QFile> file = openFile(dir.file("ro.cub"), QIODevice::ReadOnly);
  Pvl label = makeLabel("Real", "Lsb", 10, 10, 1);
  expectError([&] { TestLayout h(file.get(), nullptr, label, false, 4, 4, 1); },
              iException::IoError,
              "Unable to resize the file [" + dir.file("ro.cub") +
              "] to [576 bytes] to hold the cube data");
}


// --------------------------------------------------------------------------
// Reading and writing

TEST(CubeIoHandler, NewCubeReadsNullUntilWritten) {
  NewCube cube("Real", "Lsb", 9, 7, 2, 4, 3, 1);
  TestLayout &h = *cube.handler;

  Buffer all(9, 7, 2, Orva::Real);
  all.SetBasePosition(1, 1, 1);
  h.read(all);
  for (int i = 0; i < all.size(); i++) ASSERT_TRUE(IsNullPixel(all[i])) << i;
  EXPECT_EQ(0, h.reads);  // never-written chunks are not read from the file

  putPixel(h, 5, 4, 2, 42.0);
  EXPECT_EQ(42.0, pixel(h, 5, 4, 2));
  EXPECT_TRUE(IsNullPixel(pixel(h, 4, 4, 2)));
}

TEST(CubeIoHandler, ClosingANewCubeFillsEveryChunk) {
  NewCube cube("Real", "Msb", 9, 7, 2, 4, 3, 1);
  putPixel(*cube.handler, 5, 4, 2, 1.5f);
  cube.handler.reset();

  std::string bytes = cube.bytes();
  // 3 x 3 x 2 chunks of 4 x 3 pixels of 4 bytes.
  ASSERT_EQ((size_t) 18 * 48, bytes.size());

  // Pixel (5, 4, 2) lies in chunk 1 + 1 * 3 + 1 * 9 = 13, pixel (0, 0) of it.
  size_t written = (13 * 12 + 0) * 4;
  std::string nullMsb("\xff\x7f\xff\xfb", 4);
  std::string oneHalfMsb("\x3f\xc0\x00\x00", 4);
  for (size_t p = 0; p < bytes.size(); p += 4) {
    std::string expected = (p == written) ? oneHalfMsb : nullMsb;
    ASSERT_EQ(expected, bytes.substr(p, 4)) << "byte " << p;
  }
}

TEST(CubeIoHandler, PatternRoundTripThroughManyBufferShapes) {
  NewCube cube("Real", "Lsb", 100, 50, 3, 40, 20, 1);
  TestLayout &h = *cube.handler;

  // Write whole lines, band by band.
  for (int b = 1; b <= 3; b++) {
    for (int l = 1; l <= 50; l++) {
      Buffer line(100, 1, 1, Orva::Real);
      line.SetBasePosition(1, l, b);
      for (int s = 1; s <= 100; s++) line[s - 1] = pattern(s, l, b);
      h.write(line);
    }
  }

  struct Shape { int s0, l0, b0, ns, nl, nb; };
  std::vector<Shape> shapes = {
    {1, 1, 1, 100, 50, 3}, {37, 18, 2, 9, 7, 2}, {95, 1, 1, 10, 1, 1},
    {-3, -2, 0, 8, 6, 2}, {80, 40, 3, 3, 3, 1}, {1, 20, 1, 100, 2, 1},
  };
  for (Shape const &shape : shapes) {
    SCOPED_TRACE(shape.s0 * 1000 + shape.l0);
    Buffer b(shape.ns, shape.nl, shape.nb, Orva::Real);
    b.SetBasePosition(shape.s0, shape.l0, shape.b0);
    h.read(b);
    for (int i = 0; i < b.size(); i++) {
      int s = b.Sample(i), l = b.Line(i), band = b.Band(i);
      bool inCube = s >= 1 && s <= 100 && l >= 1 && l <= 50 && band >= 1 && band <= 3;
      bool inPadding = !inCube && s > 100 && s <= 120 && l >= 1 && l <= 50 &&
                       band >= 1 && band <= 3;
      if (inCube) ASSERT_EQ(pattern(s, l, band), b[i]) << s << "," << l << "," << band;
      else if (inPadding) ASSERT_TRUE(IsNullPixel(b[i]));  // padding of a new cube
      else ASSERT_TRUE(IsNullPixel(b[i])) << s << "," << l << "," << band;
    }
  }

  // After closing, a handler of the existing file reads the same.
  cube.handler.reset();
  TestLayout reopened(cube.file.get(), nullptr, cube.label, true, 40, 20, 1);
  EXPECT_EQ(pattern(85, 45, 3), pixel(reopened, 85, 45, 3));
  EXPECT_EQ(pattern(1, 1, 1), pixel(reopened, 1, 1, 1));
  EXPECT_EQ(pattern(100, 50, 3), pixel(reopened, 100, 50, 3));
}

TEST(CubeIoHandler, PaddingIsReadLikeAnyPixel) {
  NewCube cube("Real", "Lsb", 100, 1, 1, 40, 1, 1);
  TestLayout &h = *cube.handler;

  // A write reaching into the padding of the last chunk stores it there.
  Buffer wide(30, 1, 1, Orva::Real);
  wide.SetBasePosition(91, 1, 1);
  for (int i = 0; i < 30; i++) wide[i] = 500.0 + i;
  h.write(wide);

  Buffer read(10, 1, 1, Orva::Real);
  read.SetBasePosition(95, 1, 1);
  h.read(read);
  for (int i = 0; i < 10; i++) EXPECT_EQ(504.0 + i, read[i]);  // samples 95 .. 104

  // A buffer that starts in the cube reads the padding up to the chunk's
  // end; nothing lies beyond it.
  Buffer across(24, 1, 1, Orva::Real);
  across.SetBasePosition(99, 1, 1);
  h.read(across);
  for (int i = 0; i < 22; i++) EXPECT_EQ(508.0 + i, across[i]);
  EXPECT_TRUE(IsNullPixel(across[22]));
  EXPECT_TRUE(IsNullPixel(across[23]));

  // A buffer wholly past the cube's edge touches no chunk, padding or not.
  Buffer past(10, 1, 1, Orva::Real);
  past.SetBasePosition(101, 1, 1);
  h.read(past);
  for (int i = 0; i < 10; i++) EXPECT_TRUE(IsNullPixel(past[i]));
}

TEST(CubeIoHandler, BufferOutsideTheCubeTouchesNothing) {
  NewCube cube("Real", "Lsb", 10, 10, 2, 5, 5, 1);
  TestLayout &h = *cube.handler;
  h.clearCache();  // every chunk on disk
  std::string before = cube.bytes();
  int writesBefore = h.writes;

  struct Place { int s, l, b, ns, nl, nb; };
  std::vector<Place> places = {
    {1, 0, 1, 10, 1, 1}, {1, 11, 1, 10, 1, 1}, {-9, 1, 1, 10, 1, 1},
    {11, 1, 1, 5, 5, 1}, {1, 1, 3, 10, 10, 1}, {1, 1, 0, 10, 10, 1},
  };
  for (Place const &p : places) {
    SCOPED_TRACE(p.s * 100 + p.l * 10 + p.b);
    Buffer b(p.ns, p.nl, p.nb, Orva::Real);
    b.SetBasePosition(p.s, p.l, p.b);
    b = 7.0;
    h.write(b);
    b = 3.0;
    h.read(b);
    for (int i = 0; i < b.size(); i++) EXPECT_TRUE(IsNullPixel(b[i]));
  }
  h.clearCache();
  EXPECT_EQ(writesBefore, h.writes);
  EXPECT_EQ(before, cube.bytes());
}

TEST(CubeIoHandler, ReadsSetEveryPixelOfTheBuffer) {
  NewCube cube("Real", "Lsb", 4, 3, 2, 2, 2, 1);
  for (int b = 1; b <= 2; b++) {
    for (int l = 1; l <= 3; l++) {
      for (int s = 1; s <= 4; s++) putPixel(*cube.handler, s, l, b, pattern(s, l, b));
    }
  }
  // A buffer reused after holding other values: pixels inside the cube come
  // from the file, those outside it (samples, lines or bands) are Null.
  struct Case {
    int sample, line, band, ns, nl, nb;
  } cases[] = {
    {1, 1, 1, 4, 3, 2},    // the whole cube
    {0, 1, 1, 6, 1, 1},    // a line padded on both sides
    {3, 2, 2, 3, 3, 2},    // a corner beyond the last sample, line and band
    {-2, -2, 0, 2, 2, 1},  // wholly outside
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(testing::Message() << c.sample << "," << c.line << "," << c.band);
    Buffer b(c.ns, c.nl, c.nb, Orva::Real);
    b.SetBasePosition(c.sample, c.line, c.band);
    b = 9.0;
    cube.handler->read(b);
    for (int i = 0; i < b.size(); i++) {
      int s, l, band;
      b.Position(i, s, l, band);
      bool inside = s >= 1 && s <= 4 && l >= 1 && l <= 3 && band >= 1 && band <= 2;
      if (inside) EXPECT_EQ(pattern(s, l, band), b[i]) << s << " " << l << " " << band;
      else EXPECT_TRUE(IsNullPixel(b[i])) << s << " " << l << " " << band;
    }
  }
}

TEST(CubeIoHandler, VirtualBandsSelectFileBands) {
  NewCube cube("Real", "Lsb", 4, 3, 3, 2, 2, 1);
  for (int b = 1; b <= 3; b++) {
    for (int l = 1; l <= 3; l++) {
      for (int s = 1; s <= 4; s++) putPixel(*cube.handler, s, l, b, pattern(s, l, b));
    }
  }
  cube.handler.reset();

  QList<int> bands;
  bands << 3 << 1;
  TestLayout h(cube.file.get(), &bands, cube.label, true, 2, 2, 1);

  Buffer b(4, 3, 3, Orva::Real);
  b.SetBasePosition(1, 1, 1);
  h.read(b);
  for (int l = 1; l <= 3; l++) {
    for (int s = 1; s <= 4; s++) {
      EXPECT_EQ(pattern(s, l, 3), b[b.Index(s, l, 1)]);
      EXPECT_EQ(pattern(s, l, 1), b[b.Index(s, l, 2)]);
      EXPECT_TRUE(IsNullPixel(b[b.Index(s, l, 3)]));  // maps to no file band
    }
  }

  // Writing buffer band 1 reaches file band 3 only.
  putPixel(h, 2, 2, 1, -5.0);
  h.setVirtualBands(nullptr);
  EXPECT_EQ(-5.0, pixel(h, 2, 2, 3));
  EXPECT_EQ(pattern(2, 2, 1), pixel(h, 2, 2, 1));
  EXPECT_EQ(pattern(2, 2, 2), pixel(h, 2, 2, 2));

  // A repeated band fills every buffer band that names it, read together or one at a time.
  QList<int> twice;
  twice << 2 << 1 << 2;
  h.setVirtualBands(&twice);
  Buffer all(1, 1, 3, Orva::Real);
  all.SetBasePosition(3, 1, 1);
  h.read(all);
  EXPECT_EQ(pattern(3, 1, 2), all[0]);
  EXPECT_EQ(pattern(3, 1, 1), all[1]);
  EXPECT_EQ(pattern(3, 1, 2), all[2]);
  Buffer third(1, 1, 1, Orva::Real);
  third.SetBasePosition(3, 1, 3);
  h.read(third);
  EXPECT_EQ(pattern(3, 1, 2), third[0]);

  // A band number outside the file reads as Null and is never written.
  QList<int> outside;
  outside << 7 << 0 << 1;
  h.setVirtualBands(&outside);
  Buffer three(1, 1, 3, Orva::Real);
  three.SetBasePosition(1, 1, 1);
  three = 9.0;
  h.write(three);
  h.read(three);
  EXPECT_TRUE(IsNullPixel(three[0]));
  EXPECT_TRUE(IsNullPixel(three[1]));
  EXPECT_EQ(9.0, three[2]);

  QList<int> empty;
  h.setVirtualBands(&empty);  // the same as none
  EXPECT_EQ(pattern(4, 3, 2), pixel(h, 4, 3, 2));
}

TEST(CubeIoHandler, WholeLinesAcrossChunkRowsAndBands) {
  // Lines written one after another reuse the chunks of the previous line;
  // crossing a chunk row or band must not.
  NewCube cube("Real", "Lsb", 12, 45, 2, 5, 20, 1);
  TestLayout &h = *cube.handler;
  std::vector<std::pair<int, int>> order;
  for (int l = 1; l <= 45; l++) order.push_back({l, 1});
  for (int l = 1; l <= 45; l++) order.push_back({l, 2});
  // and back and forth between bands on the same line
  for (int l = 1; l <= 3; l++) { order.push_back({l, 1}); order.push_back({l, 2}); }

  for (auto const &lb : order) {
    Buffer line(12, 1, 1, Orva::Real);
    line.SetBasePosition(1, lb.first, lb.second);
    for (int s = 1; s <= 12; s++) line[s - 1] = pattern(s, lb.first, lb.second);
    h.write(line);
  }

  Buffer all(12, 45, 2, Orva::Real);
  all.SetBasePosition(1, 1, 1);
  h.read(all);
  for (int i = 0; i < all.size(); i++) {
    ASSERT_EQ(pattern(all.Sample(i), all.Line(i), all.Band(i)), all[i]) << i;
  }
}

TEST(CubeIoHandler, NewChunksHoldNullWhereWritesLeftThem) {
  // Whole rows of a new chunk, part of a row, reads in between, chunks
  // freed half written and read back: every stored pixel of the closed file,
  // padding included, holds what was written there or else Null.
  struct Case {
    int cs, cl, cb;  // chunk extent over a cube of 10 x 7 x 2
    bool freeEarly;  // a policy that keeps only the last access's chunks
  };
  const Case cases[] = {{5, 3, 1, false}, {5, 3, 1, true}, {4, 3, 1, false},
                        {10, 2, 1, true}, {5, 3, 2, false}, {5, 3, 2, true},
                        {10, 7, 2, false}};
  for (Case const &c : cases) {
    SCOPED_TRACE(testing::Message() << c.cs << " x " << c.cl << " x " << c.cb
                                    << (c.freeEarly ? ", freed early" : ""));
    NewCube cube("Real", "Lsb", 10, 7, 2, c.cs, c.cl, c.cb);
    TestLayout &h = *cube.handler;
    if (c.freeEarly) h.addCachingAlgorithm(new FilterCachingAlgorithm(1));

    WrittenPixels written;
    auto writeBlock = [&](int s, int l, int b, int ns, int nl) {
      Buffer block(ns, nl, 1, Orva::Real);
      block.SetBasePosition(s, l, b);
      for (int i = 0; i < block.size(); i++) {
        block[i] = pattern(block.Sample(i), block.Line(i), b);
        written[{block.Sample(i), block.Line(i), b}] = (float) block[i];
      }
      h.write(block);
    };

    writeBlock(1, 1, 1, 10, 1);
    writeBlock(1, 2, 1, 10, 1);
    writeBlock(1, 5, 2, 10, 1);
    writeBlock(3, 3, 1, 1, 1);
    EXPECT_TRUE(IsNullPixel(pixel(h, 7, 6, 2)));
    EXPECT_EQ(pattern(7, 5, 2), pixel(h, 7, 5, 2));
    EXPECT_TRUE(IsNullPixel(pixel(h, 2, 3, 1)));
    writeBlock(1, 7, 1, 10, 1);
    writeBlock(1, 3, 2, 10, 2);
    writeBlock(6, 6, 1, 5, 1);

    expectReadsWrittenOrNull(h, written, 10, 7, 2);

    writeBlock(2, 4, 2, 3, 1);
    cube.handler.reset();
    expectWrittenOrNull(cube.bytes(), written, 10, 7, 2, c.cs, c.cl, c.cb);
  }
}


TEST(CubeIoHandler, PartsOfRowsWrittenLeaveNullOnlyWhereNothingWasWritten) {
  // Writes of parts of rows of new chunks: side by side, leaving gaps later
  // filled or not, overlapping, growing a row's written samples to the left
  // and the right, over padding and both bands, after a read, freed half
  // written and taken back. After every write each pixel of the cube reads
  // as written or Null, and the closed file holds the same, padding included.
  struct Case {
    int cs, cl, cb;  // chunk extent over a cube of 10 x 7 x 2
    bool freeEarly;  // a policy that keeps only the last access's chunks
    Orva::PixelType type;
  };
  const Case cases[] = {{5, 3, 1, false, Orva::Real},         {5, 3, 1, true, Orva::Real},
                        {4, 3, 2, false, Orva::Real},         {4, 3, 2, true, Orva::Real},
                        {10, 7, 2, false, Orva::Real},        {3, 2, 1, true, Orva::Real},
                        {4, 3, 2, false, Orva::UnsignedByte}, {6, 4, 1, true, Orva::UnsignedByte}};
  // Blocks written in turn: sample, line, band, samples, lines, bands.
  const int blocks[][6] = {{1, 1, 1, 2, 2, 1},  {4, 1, 1, 2, 2, 1},  {3, 1, 1, 1, 1, 1},
                           {8, 3, 1, 3, 1, 1},  {6, 3, 1, 2, 1, 1},  {1, 3, 1, 1, 1, 1},
                           {2, 4, 1, 4, 2, 1},  {3, 4, 1, 5, 1, 1},  {5, 5, 1, 2, 1, 1},
                           {1, 5, 1, 10, 1, 1}, {2, 2, 1, 3, 3, 2},  {9, 6, 2, 5, 5, 1},
                           {7, 1, 2, 1, 7, 1},  {1, 7, 1, 3, 1, 2},  {6, 2, 2, 3, 1, 1},
                           {4, 2, 2, 1, 1, 1},  {1, 1, 2, 10, 1, 1}, {2, 6, 1, 2, 2, 1}};
  // Reads of the whole cube after every other write, or none before the
  // last write (a read gives every chunk it touches its Null codes).
  for (Case const &c : cases) for (bool readBetween : {true, false}) {
    SCOPED_TRACE(testing::Message() << c.cs << " x " << c.cl << " x " << c.cb
                                    << (c.freeEarly ? ", freed early" : "")
                                    << (c.type == Orva::Real ? ", Real" : ", UnsignedByte")
                                    << (readBetween ? ", reads between" : ""));
    NewCube cube(c.type == Orva::Real ? "Real" : "UnsignedByte", "Lsb", 10, 7, 2, c.cs, c.cl,
                 c.cb);
    TestLayout &h = *cube.handler;
    if (c.freeEarly) h.addCachingAlgorithm(new FilterCachingAlgorithm(1));
    // Values that both pixel types store as they are.
    auto value = [](int s, int l, int b) { return (double) ((s * 7 + l * 13 + b * 29) % 200 + 1); };

    WrittenPixels written;
    auto expectEveryPixel = [&]() { expectReadsWrittenOrNull(h, written, 10, 7, 2, c.type); };

    if (readBetween) {
      EXPECT_TRUE(IsNullPixel(pixel(h, 9, 7, 2, c.type)));
    }
    int step = 0;
    for (auto const &k : blocks) {
      SCOPED_TRACE(testing::Message() << "block " << step++);
      Buffer block(k[3], k[4], k[5], c.type);
      block.SetBasePosition(k[0], k[1], k[2]);
      for (int i = 0; i < block.size(); i++) {
        block[i] = value(block.Sample(i), block.Line(i), block.Band(i));
        written[{block.Sample(i), block.Line(i), block.Band(i)}] = block[i];
      }
      h.write(block);
      if (readBetween && step % 2 == 0) expectEveryPixel();
    }
    expectEveryPixel();
    cube.handler.reset();
    expectWrittenOrNull(cube.bytes(), written, 10, 7, 2, c.cs, c.cl, c.cb, c.type);
  }
}

TEST(CubeIoHandler, RawArrayHoldsStoredValuesOfTheSameType) {
  TempDir dir;
  // Two SignedWord pixels stored most significant byte first: 258 and Null.
  putBytes(dir.file("w.cub"), std::string("\x01\x02\x80\x00", 4));
  std::unique_ptr<QFile> file = openFile(dir.file("w.cub"));
  Pvl label = makeLabel("SignedWord", "Msb", 2, 1, 1);
  TestLayout h(file.get(), nullptr, label, true, 2, 1, 1);

  Buffer same(2, 1, 1, Orva::SignedWord);
  same.SetBasePosition(1, 1, 1);
  h.read(same);
  EXPECT_EQ(258.0, same[0]);
  EXPECT_TRUE(IsNullPixel(same[1]));
  short raw[2];
  std::memcpy(raw, same.RawBuffer(), 4);
  EXPECT_EQ(258, raw[0]);  // in the machine's byte order
  EXPECT_EQ(-32768, raw[1]);

  // A buffer of another pixel type gets the values; its raw array (of
  // another size) is left alone.
  Buffer bytes(2, 1, 1, Orva::UnsignedByte);
  bytes.SetBasePosition(1, 1, 1);
  std::memset(bytes.RawBuffer(), 0x5a, 2);
  h.read(bytes);
  EXPECT_EQ(258.0, bytes[0]);
  EXPECT_EQ(0x5a, ((unsigned char *) bytes.RawBuffer())[0]);
  EXPECT_EQ(0x5a, ((unsigned char *) bytes.RawBuffer())[1]);
}


// --------------------------------------------------------------------------
// Conversion between stored codes and doubles

namespace {
  struct WriteCase {
    double value;
    std::string stored;   //!< the bytes expected in the file
    double readBack;      //!< the value read back
  };

  void checkWrites(std::string const &type, std::string const &order, double base,
                   double multiplier, int pixelBytes, std::vector<WriteCase> const &cases) {
    int n = (int) cases.size();
    NewCube cube(type, order, n, 1, 1, n, 1, 1, 1, base, multiplier);
    Buffer line(n, 1, 1, Orva::Real);
    line.SetBasePosition(1, 1, 1);
    for (int i = 0; i < n; i++) line[i] = cases[i].value;
    cube.handler->write(line);
    cube.handler->clearCache();

    std::string bytes = cube.bytes();
    ASSERT_EQ((size_t) n * pixelBytes, bytes.size());
    Buffer back(n, 1, 1, Orva::Real);
    back.SetBasePosition(1, 1, 1);
    cube.handler->read(back);
    for (int i = 0; i < n; i++) {
      SCOPED_TRACE(type + " " + describe(cases[i].value));
      std::string got = bytes.substr((size_t) i * pixelBytes, pixelBytes);
      EXPECT_EQ(QByteArray(cases[i].stored.data(), pixelBytes).toHex().toStdString(),
                QByteArray(got.data(), pixelBytes).toHex().toStdString());
      EXPECT_TRUE(sameBits(cases[i].readBack, back[i]))
          << describe(cases[i].readBack) << " != " << describe(back[i]);
    }
  }

  std::string le16(int v) {
    std::string s(2, '\0');
    s[0] = (char) (v & 0xff);
    s[1] = (char) ((v >> 8) & 0xff);
    return s;
  }

  std::string le32(long long v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++) s[i] = (char) ((v >> (8 * i)) & 0xff);
    return s;
  }
}

TEST(CubeIoHandler, RealConversion) {
  double inf = std::numeric_limits<double>::infinity();
  double nan = std::numeric_limits<double>::quiet_NaN();
  std::string null4 = realBits(0xff7ffffb), lrs4 = realBits(0xff7ffffc),
              lis4 = realBits(0xff7ffffd), his4 = realBits(0xff7ffffe),
              hrs4 = realBits(0xff7fffff);
  // Base 10, multiplier 2: stored = (value - 10) / 2, read = 10 + 2 x stored.
  checkWrites("Real", "Lsb", 10.0, 2.0, 4, {
    {13.0, realBytes(1.5f), 13.0},
    {10.0, realBytes(0.0f), 10.0},
    {-0.5, realBytes(-5.25f), -0.5},
    {10.2, realBytes((float) 0.1), 10.0 + 2.0 * (double) (float) 0.1},
    {1e39, hrs4, Hrs},
    {-1e39, lrs4, Lrs},
    {Null, null4, Null}, {Lrs, lrs4, Lrs}, {Lis, lis4, Lis}, {His, his4, His},
    {Hrs, hrs4, Hrs},
    {-inf, lrs4, Lrs}, {nan, lrs4, Lrs},
    {inf, hrs4, Hrs},
  });
  // Base 0, multiplier 1: values pass apart from rounding to float.
  checkWrites("Real", "Msb", 0.0, 1.0, 4, {
    {1.0 / 3.0, std::string("\x3e\xaa\xaa\xab", 4), (double) (float) (1.0 / 3.0)},
    {-3.4028224522648084e+38, std::string("\xff\x7f\xff\xfa", 4), -3.4028224522648084e+38},
    {-3.40282245e+38, std::string("\xff\x7f\xff\xfa", 4), -3.4028224522648084e+38},
    {-3.402823e+38, std::string("\xff\x7f\xff\xfc", 4), Lrs},  // below the valid range
    {3.4028234663852886e+38, std::string("\x7f\x7f\xff\xff", 4), 3.4028234663852886e+38},
    {3.4028235e+38, std::string("\xff\x7f\xff\xff", 4), Hrs},  // above the largest float
  });
  // Machine order with valid values only, and the same with one special among them.
  for (bool withSpecial : {false, true}) {
    std::vector<WriteCase> cases = {
      {1.0 / 3.0, std::string("\xab\xaa\xaa\x3e", 4), (double) (float) (1.0 / 3.0)},
      {-3.4028224522648084e+38, std::string("\xfa\xff\x7f\xff", 4), -3.4028224522648084e+38},
      {3.4028234663852886e+38, std::string("\xff\xff\x7f\x7f", 4), 3.4028234663852886e+38},
      {-2.5, realBytes(-2.5f), -2.5},
    };
    if (withSpecial) cases.insert(cases.begin() + 2, {3.4028235e+38, hrs4, Hrs});
    checkWrites("Real", "Lsb", 0.0, 1.0, 4, cases);
  }
}

// Values at the edges of the float range, -0 and the special pixels: the
// machine-order conversions (Lsb here) give the same bytes as the swapped
// ones (Msb), which take every value through the full rule one at a time.
TEST(CubeIoHandler, RealEdgesAgreeInBothByteOrders) {
  double inf = std::numeric_limits<double>::infinity();
  double nan = std::numeric_limits<double>::quiet_NaN();
  const double validMin4 = -3.4028224522648084e+38, floatMax = 3.4028234663852886e+38;
  // Half a float step (2^104) at the range's ends is about 1e31: these round
  // to the end values as floats, but lie outside the range as doubles.
  const double justBelow = validMin4 - 5e30, justAbove = floatMax + 5e30;
  std::string lrs4 = realBits(0xff7ffffc), hrs4 = realBits(0xff7fffff);
  struct Scaling {
    double base;
    double multiplier;
    std::vector<WriteCase> cases;
  };
  std::vector<Scaling> scalings = {
    {0.0, 1.0, {
      {justBelow, lrs4, Lrs}, {justAbove, hrs4, Hrs},
      {validMin4, realBits(0xff7ffffa), validMin4}, {floatMax, realBits(0x7f7fffff), floatMax},
      {-0.0, realBits(0x80000000), 0.0}, {1e-50, realBits(0), 0.0}, {1.5, realBytes(1.5f), 1.5},
      {Null, realBits(0xff7ffffb), Null}, {Lis, realBits(0xff7ffffd), Lis},
      {His, realBits(0xff7ffffe), His}, {-inf, lrs4, Lrs}, {inf, hrs4, Hrs}, {nan, lrs4, Lrs},
    }},
    {10.0, 2.0, {
      {2.0 * justBelow + 10.0, lrs4, Lrs}, {2.0 * justAbove + 10.0, hrs4, Hrs},
      {13.0, realBytes(1.5f), 13.0}, {Lrs, lrs4, Lrs}, {nan, lrs4, Lrs},
    }},
  };
  for (Scaling const &scaling : scalings) {
    SCOPED_TRACE("base " + describe(scaling.base) + ", multiplier " +
                 describe(scaling.multiplier));
    checkWrites("Real", "Lsb", scaling.base, scaling.multiplier, 4, scaling.cases);
    std::vector<WriteCase> swapped = scaling.cases;
    for (WriteCase &c : swapped) std::reverse(c.stored.begin(), c.stored.end());
    checkWrites("Real", "Msb", scaling.base, scaling.multiplier, 4, swapped);
  }
}

// The machine-order Real conversions work on many values at once: an edge
// value at any place of a long run of ordinary values (every lane of a
// vector and the remainder after the last full vector) is written and read
// back exactly as the swapped conversions, which take every value through
// the full rule one at a time, write and read it.
TEST(CubeIoHandler, RealEdgesAgreeAtEveryPlaceOfALongRun) {
  double inf = std::numeric_limits<double>::infinity();
  double nan = std::numeric_limits<double>::quiet_NaN();
  const double validMin4 = -3.4028224522648084e+38, floatMax = 3.4028234663852886e+38;
  const double edges[] = {validMin4 - 5e30, floatMax + 5e30, validMin4, floatMax, -0.0,
                          1e-50, Null, Lrs, Lis, His, Hrs, -inf, inf, nan,
                          2.0 * (validMin4 - 5e30) + 10.0, 2.0 * floatMax + 10.0};
  // Line l of the cube holds the edge value at sample l (counted from 0).
  const int n = 37, lines = n;
  struct Scaling {
    double base;
    double multiplier;
  };
  for (Scaling scaling : {Scaling{0.0, 1.0}, Scaling{10.0, 2.0}, Scaling{-0.0, 1.0}}) {
    for (double edge : edges) {
      SCOPED_TRACE("base " + describe(scaling.base) + ", edge " + describe(edge));
      NewCube native("Real", "Lsb", n, lines, 1, n, 1, 1, 1, scaling.base,
                     scaling.multiplier);
      NewCube swapped("Real", "Msb", n, lines, 1, n, 1, 1, 1, scaling.base,
                      scaling.multiplier);
      Buffer line(n, 1, 1, Orva::Real);
      for (int place = 0; place < lines; place++) {
        line.SetBasePosition(1, place + 1, 1);
        for (int i = 0; i < n; i++) line[i] = (i == place) ? edge : 0.375 * (i - 11);
        native.handler->write(line);
        swapped.handler->write(line);
      }
      native.handler->clearCache();
      swapped.handler->clearCache();
      std::string nativeBytes = native.bytes(), swappedBytes = swapped.bytes();
      ASSERT_EQ((size_t) n * lines * 4, nativeBytes.size());
      ASSERT_EQ(nativeBytes.size(), swappedBytes.size());
      for (size_t i = 0; i < swappedBytes.size(); i += 4) {
        std::reverse(&swappedBytes[i], &swappedBytes[i + 4]);
      }
      EXPECT_EQ(QByteArray::fromStdString(swappedBytes).toHex().toStdString(),
                QByteArray::fromStdString(nativeBytes).toHex().toStdString());

      Buffer fromNative(n, 1, 1, Orva::Real), fromSwapped(n, 1, 1, Orva::Real);
      for (int place = 0; place < lines; place++) {
        fromNative.SetBasePosition(1, place + 1, 1);
        fromSwapped.SetBasePosition(1, place + 1, 1);
        native.handler->read(fromNative);
        swapped.handler->read(fromSwapped);
        for (int i = 0; i < n; i++) {
          EXPECT_TRUE(sameBits(fromSwapped[i], fromNative[i]))
              << "line " << place << ", sample " << i << ": " << describe(fromSwapped[i])
              << " != " << describe(fromNative[i]);
        }
      }
    }
  }
}

TEST(CubeIoHandler, StoredRealOddities) {
  TempDir dir;
  std::string stored = realBits(0xff800000)      // negative infinity
                       + realBits(0x7fc00000)    // a NaN
                       + realBits(0xfff00001)    // another NaN
                       + realBits(0xff7ffffa)    // the smallest valid Real
                       + realBits(0xff7fffff);   // Hrs
  putBytes(dir.file("r.cub"), stored);
  std::unique_ptr<QFile> file = openFile(dir.file("r.cub"));
  Pvl label = makeLabel("Real", "Lsb", 5, 1, 1);
  TestLayout h(file.get(), nullptr, label, true, 5, 1, 1);
  Buffer b(5, 1, 1, Orva::Real);
  b.SetBasePosition(1, 1, 1);
  h.read(b);
  EXPECT_TRUE(IsLrsPixel(b[0]));
  EXPECT_TRUE(IsLrsPixel(b[1]));
  EXPECT_TRUE(IsLrsPixel(b[2]));
  EXPECT_EQ(-3.4028224522648084e+38, b[3]);
  EXPECT_TRUE(IsHrsPixel(b[4]));
}

TEST(CubeIoHandler, SignedWordConversion) {
  checkWrites("SignedWord", "Lsb", 0.0, 1.0, 2, {
    {32767.4, le16(32767), 32767.0},
    {32767.5, le16(-32764), Hrs},
    {2.5, le16(3), 3.0},
    {-2.5, le16(-3), -3.0},
    {2.4999, le16(2), 2.0},
    {-32752.4, le16(-32752), -32752.0},
    {-32752.5, le16(-32767), Lrs},
    {-40000.0, le16(-32767), Lrs},
    {Null, le16(-32768), Null}, {Lrs, le16(-32767), Lrs}, {Lis, le16(-32766), Lis},
    {His, le16(-32765), His}, {Hrs, le16(-32764), Hrs},
    {-std::numeric_limits<double>::infinity(), le16(-32767), Lrs},
    {std::numeric_limits<double>::quiet_NaN(), le16(-32767), Lrs},
  });
  // Base 100, multiplier 0.5: stored = (value - 100) / 0.5.
  checkWrites("SignedWord", "Msb", 100.0, 0.5, 2, {
    {229.0, std::string("\x01\x02", 2), 229.0},   // 258
    {99.75, std::string("\xff\xff", 2), 99.5},    // -0.5 rounds to -1
    {16483.5, std::string("\x7f\xff", 2), 16483.5},
  });
}

TEST(CubeIoHandler, SignedWordMsbBytes) {
  TempDir dir;
  // 0x0102 = 258, 0x8008 = -32760, 0x8010 = -32752, 0x800f = -32753
  putBytes(dir.file("w.cub"), std::string("\x01\x02\x80\x08\x80\x10\x80\x0f", 8));
  std::unique_ptr<QFile> file = openFile(dir.file("w.cub"));
  Pvl label = makeLabel("SignedWord", "MSB", 4, 1, 1);
  TestLayout h(file.get(), nullptr, label, true, 4, 1, 1);
  EXPECT_EQ(258.0, pixel(h, 1, 1, 1));
  EXPECT_TRUE(IsLrsPixel(pixel(h, 2, 1, 1)));
  EXPECT_EQ(-32752.0, pixel(h, 3, 1, 1));
  EXPECT_TRUE(IsLrsPixel(pixel(h, 4, 1, 1)));
}

TEST(CubeIoHandler, UnsignedByteConversion) {
  auto b1 = [](int v) { return std::string(1, (char) v); };
  checkWrites("UnsignedByte", "Lsb", 0.0, 1.0, 1, {
    {0.4, b1(0), Null}, {0.5, b1(1), 1.0}, {1.49, b1(1), 1.0}, {254.4, b1(254), 254.0},
    {254.5, b1(255), Hrs}, {300.0, b1(255), Hrs}, {-7.0, b1(0), Null},
    {Null, b1(0), Null}, {Lis, b1(0), Null}, {Lrs, b1(0), Null},
    {His, b1(255), Hrs}, {Hrs, b1(255), Hrs},
  });
  // Base -1, multiplier 1 (a range of 0 to 253): stored 1 is 0.
  checkWrites("UnsignedByte", "Msb", -1.0, 1.0, 1, {
    {0.0, b1(1), 0.0}, {253.0, b1(254), 253.0}, {-0.6, b1(0), Null},
  });
}

TEST(CubeIoHandler, OtherIntegerTypesConvertLikeSignedWord) {
  auto b1 = [](int v) { return std::string(1, (char) v); };
  // SignedByte: Null (and low saturations) -128, high saturations 127,
  // valid -127 .. 126.
  checkWrites("SignedByte", "Lsb", 0.0, 1.0, 1, {
    {-127.0, b1(-127), -127.0}, {126.4, b1(126), 126.0}, {126.5, b1(127), Hrs},
    {-127.5, b1(-128), Null}, {-2.5, b1(-3), -3.0}, {Null, b1(-128), Null},
    {Lrs, b1(-128), Null}, {His, b1(127), Hrs},
  });
  // UnsignedWord: codes 0 .. 4 are Null, Lrs, Lis, His, Hrs; valid 16 .. 65535.
  checkWrites("UnsignedWord", "Lsb", 0.0, 1.0, 2, {
    {16.0, le16(16), 16.0}, {15.5, le16(16), 16.0}, {15.4, le16(1), Lrs},
    {65535.4, le16(65535), 65535.0}, {65535.5, le16(4), Hrs},
    {Null, le16(0), Null}, {Lrs, le16(1), Lrs}, {Lis, le16(2), Lis},
    {His, le16(3), His}, {Hrs, le16(4), Hrs},
  });
  // SignedInteger: the sixteen lowest codes are reserved.
  checkWrites("SignedInteger", "Lsb", 0.5, 2.0, 4, {
    {0.5, le32(0), 0.5}, {-4294967263.5, le32(-2147483632LL), -4294967263.5},
    {-4294967265.5, le32(-2147483647LL), Lrs}, {4294967294.5, le32(2147483647LL),
                                                4294967294.5},
    {4294967296.5, le32(-2147483644LL), Hrs},
    {Null, le32(-2147483648LL), Null}, {Lis, le32(-2147483646LL), Lis},
    {His, le32(-2147483645LL), His},
  });
  // UnsignedInteger: codes 0 .. 4 are Null, Lrs, Lis, His, Hrs; valid from 16.
  checkWrites("UnsignedInteger", "Lsb", 0.0, 1.0, 4, {
    {16.0, le32(16), 16.0}, {4294967295.0, le32(4294967295LL), 4294967295.0},
    {4294967296.0, le32(4), Hrs}, {3.0, le32(1), Lrs}, {Null, le32(0), Null},
    {Lis, le32(2), Lis},
  });
}

TEST(CubeIoHandler, DoubleIsStoredWithItsSpecialValues) {
  auto d = [](double v) { std::string s(8, '\0'); std::memcpy(&s[0], &v, 8); return s; };
  double inf = std::numeric_limits<double>::infinity();
  checkWrites("Double", "Lsb", 0.0, 1.0, 8, {
    {0.1, d(0.1), 0.1}, {-1e300, d(-1e300), -1e300}, {ValidMinimum, d(ValidMinimum),
                                                       ValidMinimum},
    {Null, d(Null), Null}, {Lrs, d(Lrs), Lrs}, {Lis, d(Lis), Lis}, {His, d(His), His},
    {Hrs, d(Hrs), Hrs}, {-inf, d(Lrs), Lrs}, {inf, d(Hrs), Hrs},
  });
  // Base 1, multiplier 4.
  checkWrites("Double", "Lsb", 1.0, 4.0, 8, {
    {9.0, d(2.0), 9.0}, {Null, d(Null), Null},
  });
}

TEST(CubeIoHandler, IntersectionUsesTheChunkExtent) {
  NewCube cube("Real", "Lsb", 100, 1, 1, 40, 1, 1);
  RawCubeChunk chunk(81, 1, 1, 120, 1, 1, 160);
  Buffer buffer(10, 1, 1, Orva::Real);
  buffer.SetBasePosition(95, 1, 1);
  int s0, l0, b0, s1, l1, b1;
  cube.handler->findIntersection(chunk, buffer, s0, l0, b0, s1, l1, b1);
  EXPECT_EQ(95, s0);
  EXPECT_EQ(104, s1);
  EXPECT_EQ(1, l0);
  EXPECT_EQ(1, l1);
  EXPECT_EQ(1, b0);
  EXPECT_EQ(1, b1);
}

TEST(CubeIoHandler, WritingWithoutSharedPixelsStillMarksDirty) {
  NewCube cube("Real", "Lsb", 100, 1, 1, 40, 1, 1);
  RawCubeChunk chunk(1, 1, 1, 40, 1, 1, 160);
  Buffer far(5, 1, 1, Orva::Real);
  far.SetBasePosition(60, 1, 1);
  far = 1.0;
  cube.handler->writeIntoRaw(far, chunk);
  EXPECT_TRUE(chunk.isDirty());
  for (char c : chunk.getRawData()) EXPECT_EQ(0, c);
}


// --------------------------------------------------------------------------
// The cache and its policies

TEST(CubeIoHandler, DefaultPolicyWaitsForOneMebibyte) {
  // 256 x 256 Real chunks of 262144 bytes: four fill 1 MiB exactly.
  NewCube cube("Real", "Lsb", 256 * 5, 256, 1, 256, 256, 1);
  TestLayout &h = *cube.handler;
  h.clearCache();
  ASSERT_EQ(5, h.writes);

  for (int c = 0; c < 4; c++) pixel(h, c * 256 + 1, 1, 1);
  EXPECT_EQ(4, h.reads);
  for (int c = 0; c < 4; c++) EXPECT_NE(nullptr, h.getChunk(c));

  // A fifth chunk: the regional policy keeps one chunk for a one-pixel buffer.
  pixel(h, 4 * 256 + 1, 1, 1);
  EXPECT_EQ(5, h.reads);
  for (int c = 0; c < 4; c++) EXPECT_EQ(nullptr, h.getChunk(c));
  EXPECT_NE(nullptr, h.getChunk(4));
  EXPECT_EQ(5, h.writes);  // clean chunks are not written back
}

TEST(CubeIoHandler, NewestPolicyIsAskedFirstAndDecides) {
  NewCube cube("Real", "Lsb", 20, 4, 1, 5, 2, 1);
  TestLayout &h = *cube.handler;
  std::vector<std::string> calls;
  SpyPolicy *older = new SpyPolicy(true, &calls, "older");
  SpyPolicy *puzzled = new SpyPolicy(false, &calls, "puzzled");
  h.addCachingAlgorithm(older);
  h.addCachingAlgorithm(puzzled);

  Buffer block(12, 3, 1, Orva::Real);
  block.SetBasePosition(4, 2, 1);
  block = 1.0;
  h.write(block);

  // Two policies besides none: consulted after every access, newest first;
  // the first that understood decides, so the regional one is not asked.
  EXPECT_EQ((std::vector<std::string>{"puzzled", "older"}), calls);
  // justUsed: rows of chunks, left to right: lines 1-2 then 3-4, samples 1-5 .. 11-15.
  ASSERT_EQ(6, older->lastJustUsed.size());
  int expectedIndexes[6] = {0, 1, 2, 4, 5, 6};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(expectedIndexes[i], h.getChunkIndex(*older->lastJustUsed[i]));
  }
  // allocated: every cached chunk in ascending index order.
  ASSERT_EQ(6, older->lastAllocated.size());
  for (int i = 1; i < 6; i++) {
    EXPECT_LT(h.getChunkIndex(*older->lastAllocated[i - 1]),
              h.getChunkIndex(*older->lastAllocated[i]));
  }
  EXPECT_EQ(12, older->lastBufferSamples);

  // The chunks the deciding policy names are freed (dirty ones written).
  older->toFree << h.getChunk(0) << h.getChunk(6) << h.getChunk(6);
  calls.clear();
  pixel(h, 7, 1, 1);
  EXPECT_EQ(nullptr, h.getChunk(0));
  EXPECT_EQ(nullptr, h.getChunk(6));
  EXPECT_NE(nullptr, h.getChunk(1));
  EXPECT_EQ(2, h.writes);
  older->toFree.clear();

  // Freed chunks come back from the file with their pixels.
  EXPECT_EQ(1.0, pixel(h, 4, 2, 1));
  EXPECT_EQ(1.0, pixel(h, 15, 4, 1));
}

TEST(CubeIoHandler, ChunkWhoseWriteFailsIsNotLost) {
  NewCube cube("Real", "Lsb", 10, 4, 1, 5, 2, 1);
  TestLayout &h = *cube.handler;
  std::vector<std::string> calls;
  SpyPolicy *policy = new SpyPolicy(true, &calls, "policy");
  h.addCachingAlgorithm(policy);

  putPixel(h, 1, 1, 1, 11.0);
  RawCubeChunk *chunk = h.getChunk(0);
  ASSERT_NE(nullptr, chunk);

  // The policy frees the dirty chunk while the file refuses writes.
  h.failWrites = true;
  policy->toFree << chunk;
  expectError([&] { pixel(h, 6, 1, 1); }, iException::IoError, "test layout cannot write");
  policy->toFree.clear();
  EXPECT_EQ(chunk, h.getChunk(0));
  EXPECT_TRUE(chunk->isDirty());
  EXPECT_EQ(11.0, pixel(h, 1, 1, 1));

  // Clearing the cache fails too, and keeps what it could not write.
  expectError([&] { h.clearCache(); }, iException::IoError, "test layout cannot write");
  EXPECT_EQ(11.0, pixel(h, 1, 1, 1));

  // Once the file takes writes again, everything arrives.
  h.failWrites = false;
  h.clearCache();
  cube.handler.reset();
  TestLayout reopened(cube.file.get(), nullptr, cube.label, true, 5, 2, 1);
  EXPECT_EQ(11.0, pixel(reopened, 1, 1, 1));
  EXPECT_TRUE(IsNullPixel(pixel(reopened, 2, 1, 1)));
  EXPECT_TRUE(IsNullPixel(pixel(reopened, 10, 4, 1)));
}

TEST(CubeIoHandler, DestructorDoesNotThrow) {
  NewCube cube("Real", "Lsb", 10, 4, 1, 5, 2, 1);
  putPixel(*cube.handler, 1, 1, 1, 11.0);
  cube.handler->failWrites = true;
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(cube.handler.reset());
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, report.find("test layout cannot write")) << report;
  EXPECT_EQ("", iException::Errors());
}

TEST(CubeIoHandler, WriteNullDataNeedsANewFile) {
  TempDir dir;
  putBytes(dir.file("a.cub"), std::string(64, '\0'));
  std::unique_ptr<QFile> file = openFile(dir.file("a.cub"));
  Pvl label = makeLabel("Real", "Lsb", 4, 4, 1);
  TestLayout h(file.get(), nullptr, label, true, 4, 4, 1);
  expectError([&] { h.writeNullDataToDisk(); }, iException::ProgrammerError,
              "Cannot call CubeIoHandler::writeNullDataToDisk unless data is not already "
              "on disk (Cube::Create was called)");
}

TEST(CubeIoHandler, ClearCacheWritesOnlyDirtyChunksLater) {
  NewCube cube("Real", "Lsb", 10, 4, 1, 5, 2, 1);
  TestLayout &h = *cube.handler;
  h.clearCache();
  EXPECT_EQ(4, h.writes);  // every chunk of the new file, as Null
  pixel(h, 1, 1, 1);
  h.clearCache();
  EXPECT_EQ(4, h.writes);
  putPixel(h, 10, 4, 1, 2.0);
  h.clearCache();
  EXPECT_EQ(5, h.writes);
  EXPECT_EQ(3, h.writtenChunks.last());
}

TEST(CubeIoHandler, LineReuseForgetsFreedChunks) {
  // A policy that frees everything but the last access: the chunks a whole
  // line write remembered are freed in between and must be looked up anew.
  NewCube cube("Real", "Lsb", 10, 40, 2, 5, 20, 1);
  TestLayout &h = *cube.handler;
  h.addCachingAlgorithm(new FilterCachingAlgorithm(1));

  Buffer line(10, 1, 1, Orva::Real);
  for (int l = 1; l <= 40; l++) {
    for (int b = 1; b <= 2; b++) {
      line.SetBasePosition(1, l, b);
      for (int s = 1; s <= 10; s++) line[s - 1] = pattern(s, l, b);
      h.write(line);
      // A read of another band in between frees the line's chunks.
      pixel(h, 1, 1, 3 - b);
    }
  }

  Buffer all(10, 40, 2, Orva::Real);
  all.SetBasePosition(1, 1, 1);
  h.read(all);
  for (int i = 0; i < all.size(); i++) {
    ASSERT_EQ(pattern(all.Sample(i), all.Line(i), all.Band(i)), all[i]) << i;
  }
}

TEST(CubeIoHandler, FreedChunksComeBackWithTheirBytes) {
  // Chunks of 5 x 2 over 20 x 4 samples: eight chunks, freed as a policy says.
  TempDir dir;
  // Unbuffered, as cubes open their files.
  std::unique_ptr<QFile> file =
      openFile(dir.file("c.cub"), QIODevice::ReadWrite | QIODevice::Unbuffered);
  Pvl label = makeLabel("Real", "Lsb", 20, 4, 1);
  std::vector<std::string> calls;
  auto freeChunk = [](FileLayout &h, SpyPolicy *policy, int index) {
    policy->toFree << h.getChunk(index);
    pixel(h, 16, 3, 1);  // an access of chunk 7 lets the policy free the chunk
    policy->toFree.clear();
  };
  {
    FileLayout h(file.get(), label, false, 5, 2, 1);
    SpyPolicy *policy = new SpyPolicy(true, &calls, "policy");
    h.addCachingAlgorithm(policy);

    // A new chunk written and freed comes back with what was written, read
    // from the file: only the file knows what other handles did meanwhile.
    putPixel(h, 1, 1, 1, 11.0);
    freeChunk(h, policy, 0);
    ASSERT_EQ(nullptr, h.getChunk(0));
    EXPECT_EQ(1, h.writes);
    int reads = h.reads;
    EXPECT_EQ(11.0, pixel(h, 1, 1, 1));
    EXPECT_TRUE(IsNullPixel(pixel(h, 2, 1, 1)));
    EXPECT_EQ(reads + 1, h.reads);

    // Written again and freed again, with other chunks freed in between.
    putPixel(h, 2, 2, 1, 12.0);
    putPixel(h, 6, 1, 1, 13.0);
    freeChunk(h, policy, 0);
    freeChunk(h, policy, 1);
    EXPECT_EQ(13.0, pixel(h, 6, 1, 1));
    EXPECT_EQ(12.0, pixel(h, 2, 2, 1));
    EXPECT_EQ(11.0, pixel(h, 1, 1, 1));
    putPixel(h, 3, 1, 1, 14.0);
  }

  FileLayout h(file.get(), label, true, 5, 2, 1);
  SpyPolicy *policy = new SpyPolicy(true, &calls, "policy");
  h.addCachingAlgorithm(policy);
  EXPECT_EQ(11.0, pixel(h, 1, 1, 1));
  EXPECT_EQ(12.0, pixel(h, 2, 2, 1));
  EXPECT_EQ(14.0, pixel(h, 3, 1, 1));
  EXPECT_EQ(13.0, pixel(h, 6, 1, 1));
  EXPECT_TRUE(IsNullPixel(pixel(h, 4, 1, 1)));
  EXPECT_EQ(2, h.reads);

  // A chunk read from the file and freed clean is read again for a write,
  // which reaches the file with the rest of the chunk as it is there.
  freeChunk(h, policy, 0);
  int reads = h.reads;
  putPixel(h, 5, 2, 1, 15.0);
  EXPECT_EQ(reads + 1, h.reads);
  freeChunk(h, policy, 0);

  // Clearing the cache reads the file anew: a change made to the file
  // meanwhile shows.
  h.clearCache();
  {
    std::unique_ptr<QFile> other =
        openFile(dir.file("c.cub"), QIODevice::ReadWrite | QIODevice::Unbuffered);
    float value = 42.0f;
    ASSERT_TRUE(other->seek(0));
    ASSERT_EQ(4, other->write((const char *) &value, 4));
  }
  EXPECT_EQ(42.0, pixel(h, 1, 1, 1));
  EXPECT_EQ(15.0, pixel(h, 5, 2, 1));
  EXPECT_EQ(12.0, pixel(h, 2, 2, 1));
}

namespace {
  /**
   * A FileLayout that tells the handler where each chunk's run of bytes
   * lies, as the real layouts do, so that the finished rows of new chunks
   * go to the file in pieces.
   */
  class RunLayout : public FileLayout {
    public:
      using FileLayout::FileLayout;

    protected:
      long long chunkStartByte(RawCubeChunk const &chunk) const override {
        return getDataStartByte() + (long long) getChunkIndex(chunk) * getBytesPerChunk();
      }
  };

  //! What a written line holds: the pattern, or (in a second pass) its negative.
  void writeLine(CubeIoHandler &h, int samples, int line, int band, double sign = 1.0) {
    Buffer buffer(samples, 1, 1, Orva::Real);
    buffer.SetBasePosition(1, line, band);
    for (int s = 1; s <= samples; s++) buffer[s - 1] = sign * pattern(s, line, band);
    h.write(buffer);
  }
}

TEST(CubeIoHandler, RowsWrittenInPiecesGiveTheSameFile) {
  // Chunks of 256 x 512 Reals (1 KiB rows, so a piece is 64 rows) over
  // 600 x 700 x 2 pixels: the third chunk of a row is padded, and so is the
  // second row of chunks. Every walk must leave the same bytes as the same
  // writes through a layout that writes each chunk whole.
  const int ns = 600, nl = 700, nb = 2;
  struct Walk {
    const char *name;
    std::function<void(CubeIoHandler &)> run;
  };
  auto inOrder = [&](CubeIoHandler &h, int lastLine) {
    for (int b = 1; b <= nb; b++) {
      for (int l = 1; l <= lastLine; l++) writeLine(h, ns, l, b);
    }
  };
  const std::vector<Walk> walks = {
    {"lines in order", [&](CubeIoHandler &h) { inOrder(h, nl); }},
    {"lines backwards", [&](CubeIoHandler &h) {
       for (int b = nb; b >= 1; b--) {
         for (int l = nl; l >= 1; l--) writeLine(h, ns, l, b);
       }
     }},
    {"lines written again after their pieces", [&](CubeIoHandler &h) {
       // Each within the row of chunks being written, which is not visited again.
       for (int l = 1; l <= nl; l++) {
         writeLine(h, ns, l, 1);
         if (l % 100 == 0 && (l - 91) / 512 == (l - 1) / 512) {
           writeLine(h, ns, l - 90, 1, -1.0);
         }
         // Once every row of the first chunks is written, before they are left.
         if (l == 512) writeLine(h, ns, 20, 1, -1.0);
       }
     }},
    {"lines written again in a row of chunks left before", [&](CubeIoHandler &h) {
       for (int l = 1; l <= nl; l++) writeLine(h, ns, l, 1);
       writeLine(h, ns, 3, 1, -1.0);
       writeLine(h, ns, 600, 1, -1.0);
     }},
    {"stopped part-way", [&](CubeIoHandler &h) { inOrder(h, 300); }},
    {"a pixel changed in a row already in the file", [&](CubeIoHandler &h) {
       for (int l = 1; l <= 200; l++) writeLine(h, ns, l, 1);
       putPixel(h, 5, 10, 1, -7.0);
       for (int l = 201; l <= nl; l++) writeLine(h, ns, l, 1);
     }},
    {"stopped after a pixel changed in a row already in the file", [&](CubeIoHandler &h) {
       for (int l = 1; l <= 200; l++) writeLine(h, ns, l, 1);
       putPixel(h, 5, 10, 1, -7.0);
     }},
    {"the last line first, then the rest", [&](CubeIoHandler &h) {
       writeLine(h, ns, 512, 2);
       inOrder(h, nl);
     }},
    {"chunks freed between lines", [&](CubeIoHandler &h) {
       h.addCachingAlgorithm(new FilterCachingAlgorithm(1));
       for (int l = 1; l <= nl; l++) {
         writeLine(h, ns, l, 1);
         if (l % 70 == 0) pixel(h, 1, 1, 2);  // frees the line's chunks
       }
     }},
  };

  for (Walk const &walk : walks) {
    SCOPED_TRACE(walk.name);
    TempDir dir;
    Pvl label = makeLabel("Real", "Lsb", ns, nl, nb);
    std::string expected, pieces;
    {
      std::unique_ptr<QFile> file =
          openFile(dir.file("whole.cub"), QIODevice::ReadWrite | QIODevice::Unbuffered);
      TestLayout h(file.get(), nullptr, label, false, 256, 512, 1);
      walk.run(h);
    }
    int writes = 0;
    {
      std::unique_ptr<QFile> file =
          openFile(dir.file("pieces.cub"), QIODevice::ReadWrite | QIODevice::Unbuffered);
      RunLayout h(file.get(), label, false, 256, 512, 1);
      walk.run(h);
      h.clearCache();
      writes = h.writes;
      // Read back through the same handler, its freed chunks from the file.
      Buffer all(ns, nl, nb, Orva::Real);
      all.SetBasePosition(1, 1, 1);
      h.read(all);
    }
    expected = fileBytes(dir.file("whole.cub"));
    pieces = fileBytes(dir.file("pieces.cub"));
    ASSERT_EQ(expected.size(), pieces.size());
    EXPECT_EQ(-1, firstDifference(expected, pieces));
    // In order, only the four padded chunks of the third column are
    // written whole by the layout; the others went in pieces.
    if (std::string(walk.name) == "lines in order") {
      EXPECT_EQ(4, writes);
    }
  }
}

TEST(CubeIoHandler, NewChunksInTheMemoryOfFreedOnesLeaveEveryChunkRight) {
  // Chunks of 512 x 512 Reals (1 MiB) over 4096 x 1536 pixels: a row of
  // eight chunks, three rows. A walk by lines frees a row of chunks after
  // making the next, and new chunks take the memory of freed ones. Every
  // chunk must still read back as written.
  const int ns = 4096, nl = 1536;
  TempDir dir;
  std::unique_ptr<QFile> file =
      openFile(dir.file("c.cub"), QIODevice::ReadWrite | QIODevice::Unbuffered);
  Pvl label = makeLabel("Real", "Lsb", ns, nl, 1);
  {
    FileLayout h(file.get(), label, false, 512, 512, 1);
    for (int l = 1; l <= nl; l++) writeLine(h, ns, l, 1);
  }
  FileLayout h(file.get(), label, true, 512, 512, 1);
  Buffer line(ns, 1, 1, Orva::Real);
  auto check = [&](int l) {
    line.SetBasePosition(1, l, 1);
    h.read(line);
    for (int s = 1; s <= ns; s++) {
      if (line[s - 1] != pattern(s, l, 1)) {
        ADD_FAILURE() << "sample " << s << " line " << l << ": " << line[s - 1];
        return false;
      }
    }
    return true;
  };
  // Forward twice, then backwards, a row of chunks at a time.
  for (int pass = 0; pass < 2; pass++) {
    for (int l = 1; l <= nl; l++) ASSERT_TRUE(check(l));
  }
  for (int l = nl; l >= 1; l -= 7) ASSERT_TRUE(check(l));
  // Every chunk was read from the file at least once per forward pass.
  EXPECT_GE(h.reads, 2 * 24);
}

namespace {
  //! Counts the pixels of a buffer read at (s, l, b) that differ from pattern (sign times it).
  int patternMismatches(CubeIoHandler &h, Buffer &buffer, int s, int l, int b, int ns,
                        int nl, int nb, double sign = 1.0) {
    buffer.SetBasePosition(s, l, b);
    h.read(buffer);
    int mismatches = 0;
    for (int i = 0; i < buffer.size(); i++) {
      int ps = buffer.Sample(i), pl = buffer.Line(i), pb = buffer.Band(i);
      if (ps < 1 || pl < 1 || pb < 1 || ps > ns || pl > nl || pb > nb) continue;
      if (buffer[i] != sign * pattern(ps, pl, pb) && mismatches++ < 3) {
        ADD_FAILURE() << "pixel (" << ps << ", " << pl << ", " << pb << "): " << buffer[i];
      }
    }
    return mismatches;
  }

  //! A cube of the pattern, written whole, in a file of its own.
  struct PatternFile {
    TempDir dir;
    Pvl label;
    std::unique_ptr<QFile> file;

    PatternFile(int ns, int nl, int nb, int cs, int cl, int cb) :
      label(makeLabel("Real", "Lsb", ns, nl, nb)) {
      file = openFile(dir.file("c.cub"), QIODevice::ReadWrite | QIODevice::Unbuffered);
      FileLayout h(file.get(), label, false, cs, cl, cb);
      for (int b = 1; b <= nb; b++) {
        for (int l = 1; l <= nl; l++) writeLine(h, ns, l, b);
      }
    }

    std::string bytes() { return fileBytes(dir.file("c.cub")); }
  };
}

TEST(CubeIoHandler, ChunksReadRowByRowReadAsTheFile) {
  // Chunks of 256 x 512 x 2 Reals (1 KiB rows, pieces of 64 rows; a band's
  // rows after the other's) over 600 x 700 x 3 pixels: the third chunk of
  // a row and the second row of chunks are padded, and so is the second
  // chunk of bands. Reads that need a chunk's rows only as far as they go
  // get them from the file as they come; every walk must read the pattern.
  const int ns = 600, nl = 700, nb = 3;
  PatternFile cube(ns, nl, nb, 256, 512, 2);
  struct Walk {
    const char *name;
    std::function<int(CubeIoHandler &)> run;  // the count of wrong pixels
  };
  const std::vector<Walk> walks = {
    {"lines in order, band after band", [&](CubeIoHandler &h) {
       Buffer line(ns, 1, 1, Orva::Real);
       int wrong = 0;
       for (int b = 1; b <= nb; b++) {
         for (int l = 1; l <= nl; l++) wrong += patternMismatches(h, line, 1, l, b, ns, nl, nb);
       }
       return wrong;
     }},
    {"lines backwards", [&](CubeIoHandler &h) {
       Buffer line(ns, 1, 1, Orva::Real);
       int wrong = 0;
       for (int b = nb; b >= 1; b--) {
         for (int l = nl; l >= 1; l--) wrong += patternMismatches(h, line, 1, l, b, ns, nl, nb);
       }
       return wrong;
     }},
    {"the second band's line first, then the first's", [&](CubeIoHandler &h) {
       Buffer line(ns, 1, 1, Orva::Real);
       int wrong = 0;
       for (int l = 1; l <= nl; l++) {
         wrong += patternMismatches(h, line, 1, l, 2, ns, nl, nb);
         wrong += patternMismatches(h, line, 1, l, 1, ns, nl, nb);
       }
       return wrong;
     }},
    {"lines of all bands at once, with rows read before read again", [&](CubeIoHandler &h) {
       Buffer lines(ns, 1, nb, Orva::Real);
       int wrong = 0;
       for (int l = 1; l <= nl; l++) {
         wrong += patternMismatches(h, lines, 1, l, 1, ns, nl, nb);
         if (l % 50 == 0) wrong += patternMismatches(h, lines, 1, l - 45, 1, ns, nl, nb);
       }
       return wrong;
     }},
    {"bricks across chunk edges, row of bricks after row", [&](CubeIoHandler &h) {
       Buffer brick(200, 150, 1, Orva::Real);
       int wrong = 0;
       for (int b = 1; b <= nb; b++) {
         for (int l = -20; l <= nl; l += 150) {
           for (int s = 1; s <= ns; s += 200) {
             wrong += patternMismatches(h, brick, s, l, b, ns, nl, nb);
           }
         }
       }
       return wrong;
     }},
    {"chunks freed part-way and read again", [&](CubeIoHandler &h) {
       h.addCachingAlgorithm(new FilterCachingAlgorithm(1));
       Buffer line(ns, 1, 1, Orva::Real);
       int wrong = 0;
       for (int l = 1; l <= nl; l += 3) {
         wrong += patternMismatches(h, line, 1, l, 1, ns, nl, nb);
         // A read of the third band frees the chunks of the first two.
         if (l % 30 == 1) wrong += patternMismatches(h, line, 1, l, 3, ns, nl, nb);
       }
       return wrong;
     }},
  };
  for (Walk const &walk : walks) {
    SCOPED_TRACE(walk.name);
    FileLayout h(cube.file.get(), cube.label, true, 256, 512, 2);
    EXPECT_EQ(0, walk.run(h));
  }
}

TEST(CubeIoHandler, ChunksReadInPartGiveEveryByteToOtherAccesses) {
  // Chunks of 256 x 512 Reals over 600 x 700 pixels, read by their first
  // lines only; then touched otherwise.
  const int ns = 600, nl = 700;
  PatternFile cube(ns, nl, 1, 256, 512, 1);
  const std::string original = cube.bytes();
  const long long chunkBytes = 256LL * 512 * 4;
  Buffer line(ns, 1, 1, Orva::Real);
  {
    // A chunk looked at whole holds the file's bytes.
    FileLayout h(cube.file.get(), cube.label, true, 256, 512, 1);
    EXPECT_EQ(0, patternMismatches(h, line, 1, 3, 1, ns, nl, 1));
    RawCubeChunk *chunk = h.getChunk(1);
    ASSERT_NE(nullptr, chunk);
    ASSERT_EQ(chunkBytes, chunk->getByteCount());
    EXPECT_EQ(original.substr((size_t) chunkBytes, (size_t) chunkBytes),
              std::string(chunk->getRawData().constData(), (size_t) chunkBytes));
  }
  {
    // Writes into chunks read in part leave the other rows as they were.
    FileLayout h(cube.file.get(), cube.label, true, 256, 512, 1);
    for (int l = 1; l <= 10; l++) EXPECT_EQ(0, patternMismatches(h, line, 1, l, 1, ns, nl, 1));
    writeLine(h, ns, 5, 1, -1.0);
    putPixel(h, 300, 400, 1, -1.0);
    Buffer brick(20, 20, 1, Orva::Real);
    brick.SetBasePosition(250, 480, 1);
    for (int i = 0; i < brick.size(); i++) brick[i] = pattern(brick.Sample(i), brick.Line(i), 1);
    EXPECT_EQ(0, patternMismatches(h, line, 1, 200, 1, ns, nl, 1));
    h.write(brick);
  }
  FileLayout h(cube.file.get(), cube.label, true, 256, 512, 1);
  EXPECT_EQ(0, patternMismatches(h, line, 1, 5, 1, ns, nl, 1, -1.0));
  EXPECT_EQ(-1.0, pixel(h, 300, 400, 1));
  putPixel(h, 300, 400, 1, pattern(300, 400, 1));
  writeLine(h, ns, 5, 1);
  h.clearCache();
  EXPECT_EQ(-1, firstDifference(original, cube.bytes()));
}

TEST(CubeIoHandler, ChunkReadInPartFailsAsAWholeRead) {
  // The file loses its second row of chunks after the first lines of a
  // chunk of it were read: the next rows cannot be read, and the error
  // names the whole chunk, as a read of it at once would.
  const int ns = 256, nl = 1024;
  PatternFile cube(ns, nl, 1, 256, 512, 1);
  FileLayout h(cube.file.get(), cube.label, true, 256, 512, 1);
  Buffer line(ns, 1, 1, Orva::Real);
  EXPECT_EQ(0, patternMismatches(h, line, 1, 513, 1, ns, nl, 1));
  ASSERT_TRUE(cube.file->resize(256LL * 512 * 4 + 4096));
  expectError([&] { patternMismatches(h, line, 1, 1000, 1, ns, nl, 1); }, iException::IoError,
              "Reading from the file [" + cube.dir.file("c.cub") +
              "] failed with reading [524288] bytes at position [524288]");
  // The rows read before still read.
  EXPECT_EQ(0, patternMismatches(h, line, 1, 514, 1, ns, nl, 1));
}

TEST(CubeIoHandler, BufferedAndUnbufferedFilesReadWhatWasWritten) {
  // Chunks of 5 x 2 Reals over 20 x 4 pixels. An unbuffered file is read
  // and written at positions past the QFile; a buffered one through it, so
  // that its buffer, filled ahead by a read, never holds old bytes.
  PatternFile cube(20, 4, 1, 5, 2, 1);
  for (bool unbuffered : {false, true}) {
    SCOPED_TRACE(unbuffered ? "unbuffered" : "buffered");
    QIODevice::OpenMode mode = QIODevice::ReadWrite;
    if (unbuffered) mode |= QIODevice::Unbuffered;
    std::unique_ptr<QFile> file = openFile(cube.dir.file("c.cub"), mode);
    FileLayout h(file.get(), cube.label, true, 5, 2, 1);
    double value = (unbuffered ? 1.0 : -1.0) * pattern(16, 1, 1);
    // The last chunk changed, then the second read: a buffer holds the
    // rest of the file from there, the last chunk's old bytes among them.
    putPixel(h, 16, 1, 1, value);
    EXPECT_EQ(pattern(6, 1, 1), pixel(h, 6, 1, 1));
    h.clearCache();
    EXPECT_EQ(value, pixel(h, 16, 1, 1));
    EXPECT_EQ(pattern(17, 2, 1), pixel(h, 17, 2, 1));
    // Another reader of the same QFile sees what the handler wrote.
    char first[4];
    ASSERT_TRUE(file->seek(0));
    ASSERT_EQ(4, file->read(first, 4));
    putPixel(h, 11, 1, 1, value);
    h.clearCache();
    float stored = 0.0f;
    ASSERT_TRUE(file->seek(80));
    ASSERT_EQ(4, file->read((char *) &stored, 4));
    EXPECT_EQ(value, stored);
  }
}

TEST(CubeIoHandler, WholeLinesReadAndWrittenInPlaceReuseTheRightChunks) {
  // Chunks of 5 x 20 x 1 over 12 x 45 x 2 pixels of a cube on disk, walked
  // in place: each whole line read, checked, written back negated and read
  // again. Lines read or written one after another take the chunks of the
  // previous line; crossing a chunk row or band, or a chunk freed in
  // between, must not. Through virtual bands too (buffer band 1 is file
  // band 2 and the other way round).
  const int ns = 12, nl = 45, nb = 2;
  std::vector<std::pair<int, int>> order;
  for (int l = 1; l <= nl; l++) order.push_back({l, 1});
  for (int l = nl; l >= 1; l--) order.push_back({l, 2});
  const QList<int> swapped = {2, 1};
  for (bool freeing : {false, true}) {
    for (bool virtualBands : {false, true}) {
      SCOPED_TRACE(std::string(freeing ? "freeing" : "keeping") +
                   (virtualBands ? ", virtual bands" : ""));
      PatternFile cube(ns, nl, nb, 5, 20, 1);
      TestLayout h(cube.file.get(), virtualBands ? &swapped : nullptr, cube.label, true, 5,
                   20, 1);
      if (freeing) h.addCachingAlgorithm(new FilterCachingAlgorithm(1));
      Buffer line(ns, 1, 1, Orva::Real);
      int wrong = 0;
      auto walk = [&](int l, int b) {
        int fileBand = virtualBands ? 3 - b : b;
        line.SetBasePosition(1, l, b);
        h.read(line);
        for (int s = 1; s <= ns; s++) wrong += line[s - 1] != pattern(s, l, fileBand);
        for (int s = 1; s <= ns; s++) line[s - 1] = -line[s - 1];
        h.write(line);
        if (freeing) pixel(h, 1, 1, 3 - b);  // frees the line's chunks
        h.read(line);
        for (int s = 1; s <= ns; s++) wrong += line[s - 1] != -pattern(s, l, fileBand);
      };
      for (auto const &lb : order) walk(lb.first, lb.second);
      // Back and forth between the bands of one line, and between rows of chunks.
      for (int l : {20, 21, 20, 41}) {
        for (int b = 1; b <= nb; b++) {
          line.SetBasePosition(1, l, b);
          h.read(line);
          for (int s = 1; s <= ns; s++) {
            wrong += line[s - 1] != -pattern(s, l, virtualBands ? 3 - b : b);
          }
        }
      }
      EXPECT_EQ(0, wrong);
      h.clearCache();
      TestLayout check(cube.file.get(), nullptr, cube.label, true, 5, 20, 1);
      Buffer all(ns, nl, nb, Orva::Real);
      all.SetBasePosition(1, 1, 1);
      check.read(all);
      for (int i = 0; i < all.size(); i++) {
        ASSERT_EQ(-pattern(all.Sample(i), all.Line(i), all.Band(i)), all[i]) << i;
      }
    }
  }
}

TEST(CubeIoHandler, ChunksWithoutBytesAreReadWhole) {
  // A cube whose pixel type stores no bytes has chunks of no bytes: reads
  // by lines and bricks give Null and leave nothing to read later.
  TempDir dir;
  putBytes(dir.file("none.cub"), std::string(64, '\0'));
  std::unique_ptr<QFile> file =
      openFile(dir.file("none.cub"), QIODevice::ReadWrite | QIODevice::Unbuffered);
  Pvl label = makeLabel("None", "Lsb", 8, 6, 2);
  FileLayout h(file.get(), label, true, 4, 3, 1);
  Buffer line(8, 1, 1, Orva::Real);
  for (int b = 1; b <= 2; b++) {
    for (int l = 1; l <= 6; l++) {
      line.SetBasePosition(1, l, b);
      h.read(line);
      for (int s = 0; s < 8; s++) EXPECT_TRUE(IsNullPixel(line[s]));
    }
  }
  Buffer brick(3, 4, 2, Orva::Real);
  brick.SetBasePosition(2, 2, 1);
  h.read(brick);
  for (int i = 0; i < brick.size(); i++) EXPECT_TRUE(IsNullPixel(brick[i]));
  EXPECT_NE(nullptr, h.getChunk(0));
}

TEST(CubeIoHandler, WritesThroughVirtualBandsReachTheirFileBands) {
  // Each buffer band written reaches the file band its list entry names,
  // also past the file's band count and when the band occurs earlier in
  // the list, outside the buffer; a buffer band that maps to no file band
  // writes nothing. Within one buffer, the first band naming a file band
  // is the one written. Chunks one band deep, and chunks of every band.
  struct Case {
    const char *name;
    std::vector<int> list;
    int firstBand, bandCount;    // of the buffer written
    std::vector<int> written;    // buffer band written into each file band; 0 none
  } cases[] = {
    {"the last of a list longer than the file", {3, 1, 2, 3}, 4, 1, {0, 0, 4}},
    {"a list longer than the file, whole", {3, 1, 2, 3}, 1, 4, {2, 3, 1}},
    {"bands past the first", {3, 1, 2, 3}, 2, 3, {2, 3, 4}},
    {"a repeated band after its first place", {2, 1, 2}, 3, 1, {0, 3, 0}},
    {"reversed", {3, 2, 1}, 1, 3, {3, 2, 1}},
    {"a repeated band within the buffer", {2, 2}, 1, 2, {0, 1, 0}},
    {"bands of the buffer outside the list", {3, 1}, 0, 4, {2, 0, 1}},
  };
  for (int chunkBands : {1, 3})
  for (Case const &c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", chunks of " << chunkBands << " bands");
    QList<int> bands;
    for (int b : c.list) bands << b;
    NewCube cube("Real", "Lsb", 4, 3, 3, 2, 2, chunkBands, 1, 0.0, 1.0, &bands);
    Buffer line(4, 1, c.bandCount, Orva::Real);
    line.SetBasePosition(1, 2, c.firstBand);
    for (int i = 0; i < line.size(); i++) line[i] = pattern(line.Sample(i), 2, line.Band(i));
    cube.handler->write(line);

    cube.handler->setVirtualBands(nullptr);
    for (int f = 1; f <= 3; f++) {
      for (int s = 1; s <= 4; s++) {
        double value = pixel(*cube.handler, s, 2, f);
        int from = c.written[(size_t) f - 1];
        if (from == 0) EXPECT_TRUE(IsNullPixel(value)) << "file band " << f;
        else EXPECT_EQ(pattern(s, 2, from), value) << "file band " << f;
      }
    }
  }
}

namespace {
  //! A policy that frees every cached chunk after each access.
  class FreeEverything : public CubeCachingAlgorithm {
    public:
      CacheResult recommendChunksToFree(QList<RawCubeChunk *> allocated,
                                        QList<RawCubeChunk *>, Buffer const &) override {
        return CacheResult(allocated);
      }
  };

  /**
   * A Real cube as it should read: every pixel's value, band, line, sample
   * order, Null until written.
   */
  struct CubeModel {
    int ns, nl, nb;
    std::vector<double> values;

    CubeModel(int s, int l, int b) : ns(s), nl(l), nb(b), values((size_t) s * l * b, Null) {}

    bool inside(int s, int l, int b) const {
      return s >= 1 && s <= ns && l >= 1 && l <= nl && b >= 1 && b <= nb;
    }

    double &at(int s, int l, int b) {
      return values[((size_t) (b - 1) * nl + (l - 1)) * ns + (s - 1)];
    }
  };

  //! Seeded random integers, each from a range.
  struct Dice {
    std::mt19937 rng;

    explicit Dice(unsigned seed) : rng(seed) {}

    int operator()(int from, int to) {
      return std::uniform_int_distribution<int>(from, to)(rng);
    }
  };

  //! A value that a Real pixel stores exactly: a special pixel or a float.
  double storableValue(Dice &pick) {
    static const double specials[] = {Null, Lrs, Lis, His, Hrs};
    int which = pick(0, 14);
    if (which < 5) return specials[which];
    return pick(-1000000, 1000000) / 4.0;
  }

  //! A buffer of a random shape (lines, spectra, tiles, boxes over the edges) and place.
  std::unique_ptr<Buffer> randomBuffer(Dice &pick, int ns, int nl, int nb) {
    int s = 0, l = 0, b = 0, cs = 1, cl = 1, cb = 1;
    switch (pick(0, 4)) {
      case 0: cs = ns; s = 1; b = pick(1, nb); break;                         // a line
      case 1: cb = nb; s = pick(1, ns); l = pick(1, nl); b = 1; break;         // a spectrum
      case 2: cs = pick(1, 200); cl = pick(1, 200); b = pick(1, nb); break;    // a tile
      case 3: cs = pick(1, 9); cl = pick(1, 9); cb = pick(1, nb + 1); b = pick(0, nb); break;
      default: cs = pick(1, 3); cl = pick(1, nl + 2); b = pick(1, nb); break;  // a column
    }
    if (s == 0) s = pick(2 - cs, ns);
    if (l == 0) l = pick(2 - cl, nl);
    std::unique_ptr<Buffer> buffer(new Buffer(cs, cl, cb, Orva::Real));
    buffer->SetBasePosition(s, l, b);
    return buffer;
  }

  /**
   * Reads a buffer and counts the pixels that differ from the model, buffer
   * bands mapped through bands (empty: none). Pixels outside the cube are
   * Null, except in a tiled cube, whose padding holds what was written there.
   */
  int readMismatches(CubeIoHandler &h, Buffer &buffer, CubeModel &model,
                     std::vector<int> const &bands, bool tiled) {
    buffer = 9.0;
    h.read(buffer);
    int mismatches = 0;
    for (int i = 0; i < buffer.size(); i++) {
      int s = buffer.Sample(i), l = buffer.Line(i), b = buffer.Band(i);
      int f = b;
      if (!bands.empty()) f = b >= 1 && b <= (int) bands.size() ? bands[(size_t) b - 1] : 0;
      bool inPlane = s >= 1 && s <= model.ns && l >= 1 && l <= model.nl;
      if (tiled && !inPlane && f >= 1 && f <= model.nb) continue;
      double expected = inPlane && model.inside(s, l, f) ? model.at(s, l, f) : Null;
      if (!sameBits(expected, buffer[i]) && mismatches++ < 3) {
        ADD_FAILURE() << "pixel (" << s << ", " << l << ", " << b << "): "
                      << describe(buffer[i]) << " instead of " << describe(expected);
      }
    }
    return mismatches;
  }

  //! Fills a buffer with storable values and puts those inside the cube into the model.
  void fillAndRecord(Dice &pick, Buffer &buffer, CubeModel &model) {
    for (int i = 0; i < buffer.size(); i++) {
      buffer[i] = storableValue(pick);
      int s = buffer.Sample(i), l = buffer.Line(i), b = buffer.Band(i);
      if (model.inside(s, l, b)) model.at(s, l, b) = buffer[i];
    }
  }

  //! Virtual bands of a random count up to maxCount, each of the file's bands.
  std::vector<int> randomBands(Dice &pick, int fileBands, int maxCount, QList<int> &list) {
    std::vector<int> bands;
    for (int i = pick(1, maxCount); i > 0; i--) {
      bands.push_back(pick(1, fileBands));
      list << bands.back();
    }
    return bands;
  }

  //! A cube file of a layout and its label; handlers open the file anew.
  struct LayoutFile {
    TempDir dir;
    Pvl label;
    bool tiled;

    LayoutFile(bool tiledLayout, std::string const &order, int ns, int nl, int nb) :
      label(makeLabel("Real", order, ns, nl, nb, 101)), tiled(tiledLayout) {
      putBytes(path(), std::string(100, 'L'));
    }

    std::string path() { return dir.file("c.cub"); }

    //! A handler of the layout over a file handle of its own, unbuffered as cubes open theirs.
    std::unique_ptr<CubeIoHandler> open(std::unique_ptr<QFile> &file, bool onDisk,
                                        QList<int> const *bands = nullptr) {
      file = openFile(path(), QIODevice::ReadWrite | QIODevice::Unbuffered);
      std::unique_ptr<CubeIoHandler> h;
      if (tiled) h.reset(new CubeTileHandler(file.get(), bands, label, onDisk));
      else h.reset(new CubeBsqHandler(file.get(), bands, label, onDisk));
      if (!onDisk) h->updateLabels(label);
      return h;
    }
  };
}

TEST(CubeIoHandler, RandomAccessesOfOneHandleAgreeWithAModel) {
  // Seeded random reads and writes of a new cube of either layout through
  // one handler, its cache pruned by the default policy or an added one
  // and cleared now and then; then read again through a handler of the
  // existing file, with and without virtual bands.
  for (unsigned seed = 1; seed <= 12; seed++) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Dice pick(seed);
    int ns = pick(100, 700), nl = pick(100, 700), nb = pick(1, 3);
    LayoutFile cube(seed % 2 == 0, seed % 3 == 0 ? "Msb" : "Lsb", ns, nl, nb);
    CubeModel model(ns, nl, nb);
    int mismatches = 0;
    {
      std::unique_ptr<QFile> file;
      std::unique_ptr<CubeIoHandler> h = cube.open(file, false);
      int policy = pick(0, 2);
      if (policy == 1) h->addCachingAlgorithm(new BoxcarCachingAlgorithm);
      if (policy == 2) h->addCachingAlgorithm(new FilterCachingAlgorithm(pick(1, 3)));
      for (int op = 0; op < 150 && mismatches == 0; op++) {
        std::unique_ptr<Buffer> buffer = randomBuffer(pick, ns, nl, nb);
        int what = pick(0, 99);
        if (what < 50) {
          mismatches += readMismatches(*h, *buffer, model, {}, cube.tiled);
        }
        else if (what < 97) {
          fillAndRecord(pick, *buffer, model);
          h->write(*buffer);
        }
        else {
          h->clearCache();
        }
      }
    }
    ASSERT_EQ(0, mismatches);

    std::unique_ptr<QFile> file;
    std::unique_ptr<CubeIoHandler> h = cube.open(file, true);
    Buffer all(ns, nl, nb, Orva::Real);
    all.SetBasePosition(1, 1, 1);
    ASSERT_EQ(0, readMismatches(*h, all, model, {}, cube.tiled));

    QList<int> list;
    std::vector<int> bands = randomBands(pick, nb, nb + 3, list);
    h.reset();
    h = cube.open(file, true, &list);
    for (int op = 0; op < 40 && mismatches == 0; op++) {
      std::unique_ptr<Buffer> buffer = randomBuffer(pick, ns, nl, (int) bands.size());
      mismatches += readMismatches(*h, *buffer, model, bands, cube.tiled);
    }
    EXPECT_EQ(0, mismatches);
  }
}

TEST(CubeIoHandler, RandomAccessesOfTwoHandlesAndWritesBehindThemAgreeWithAModel) {
  // Seeded random reads and writes of one cube file through two handlers
  // of either layout, a third that reads through virtual bands, and pixels
  // written straight into the file behind them. Each handler frees its
  // chunks after every access: each access then finds the file as it is,
  // whatever the others did, and must agree with the model.
  for (unsigned seed = 1; seed <= 12; seed++) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Dice pick(seed);
    int ns = pick(100, 600), nl = pick(100, 600), nb = pick(1, 3);
    bool msb = seed % 3 == 0;
    LayoutFile cube(seed % 2 == 0, msb ? "Msb" : "Lsb", ns, nl, nb);
    CubeModel model(ns, nl, nb);
    std::unique_ptr<QFile> newFile;
    cube.open(newFile, false);  // gives every chunk Null's code

    std::unique_ptr<QFile> fileA, fileB, fileV;
    std::unique_ptr<CubeIoHandler> a = cube.open(fileA, true), b = cube.open(fileB, true);
    QList<int> list;
    std::vector<int> bands = randomBands(pick, nb, nb + 2, list);
    std::unique_ptr<CubeIoHandler> v = cube.open(fileV, true, &list);
    for (CubeIoHandler *h : {a.get(), b.get(), v.get()}) {
      h->addCachingAlgorithm(new FreeEverything);
    }

    // Where a pixel is stored: chunks numbered samples fastest, then lines, then bands.
    const int cs = a->getSampleCountInChunk(), cl = a->getLineCountInChunk();
    const int nS = a->getChunkCountInSampleDimension(), nL = a->getChunkCountInLineDimension();
    auto position = [&](int s, int l, int band) {
      long long chunk = (s - 1) / cs + (long long) ((l - 1) / cl) * nS +
                        (long long) (band - 1) * nS * nL;
      return 100 + chunk * a->getBytesPerChunk() +
             4LL * (((l - 1) % cl) * (long long) cs + (s - 1) % cs);
    };

    int mismatches = 0;
    for (int op = 0; op < 200 && mismatches == 0; op++) {
      int what = pick(0, 99);
      CubeIoHandler &h = pick(0, 1) ? *a : *b;
      if (what < 30) {
        std::unique_ptr<Buffer> buffer = randomBuffer(pick, ns, nl, nb);
        mismatches += readMismatches(h, *buffer, model, {}, cube.tiled);
      }
      else if (what < 45) {
        std::unique_ptr<Buffer> buffer = randomBuffer(pick, ns, nl, (int) bands.size());
        mismatches += readMismatches(*v, *buffer, model, bands, cube.tiled);
      }
      else if (what < 85) {
        std::unique_ptr<Buffer> buffer = randomBuffer(pick, ns, nl, nb);
        fillAndRecord(pick, *buffer, model);
        h.write(*buffer);
      }
      else {
        int s = pick(1, ns), l = pick(1, nl), band = pick(1, nb);
        float value = (float) pick(-500, 500);
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        if (msb) bits = __builtin_bswap32(bits);
        std::unique_ptr<QFile> behind =
            openFile(cube.path(), QIODevice::ReadWrite | QIODevice::Unbuffered);
        ASSERT_TRUE(behind->seek(position(s, l, band)));
        ASSERT_EQ(4, behind->write((const char *) &bits, 4));
        model.at(s, l, band) = value;
      }
    }
    EXPECT_EQ(0, mismatches);
  }
}
