/*
 * Checks the Buffer class on its own, without a cube: construction, the mapping between index and
 * position, checked access, filling and copying. Small blocks are given known values, raw bytes
 * and base positions, and the results are compared with numbers that follow from the samples,
 * lines, bands order. The values array and the raw array are checked separately, because filling
 * touches only the first while copying carries both. Refused calls go through expectError() with
 * the error type and the exact message, so rewording a message in Buffer breaks these tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Buffer.h"
#include "SpecialPixel.h"

#include "../CubeIoHandler/CubeIoTestSupport.inc"

using namespace Orva;
using CubeIoTest::expectError;

TEST(Buffer, DefaultBufferIsEmpty) {
  Buffer b;
  EXPECT_EQ(0, b.SampleDimension());
  EXPECT_EQ(0, b.LineDimension());
  EXPECT_EQ(0, b.BandDimension());
  EXPECT_EQ(0, b.size());
  // With no samples or lines the position methods return the base position; without that guard
  // they would take a remainder by zero.
  EXPECT_EQ(0, b.Sample());
  EXPECT_EQ(0, b.Line());
  EXPECT_EQ(0, b.Band());
  EXPECT_EQ(nullptr, b.DoubleBuffer());
  EXPECT_EQ(nullptr, b.RawBuffer());
  EXPECT_EQ(Orva::None, b.PixelType());

  // The copy constructor allocates only when the source holds arrays, so a copy of an empty buffer
  // has null pointers too.
  Buffer copy(b);
  EXPECT_EQ(0, copy.size());
  EXPECT_EQ(nullptr, copy.DoubleBuffer());
}

TEST(Buffer, ConstructionStoresShapeAndType) {
  Buffer b(4, 3, 2, Orva::SignedWord);
  EXPECT_EQ(4, b.SampleDimension());
  EXPECT_EQ(3, b.LineDimension());
  EXPECT_EQ(2, b.BandDimension());
  EXPECT_EQ(24, b.size());
  EXPECT_EQ(Orva::SignedWord, b.PixelType());
  EXPECT_EQ(0, b.Sample());
  EXPECT_EQ(0, b.Line());
  EXPECT_EQ(0, b.Band());
  EXPECT_NE(nullptr, b.DoubleBuffer());
  EXPECT_NE(nullptr, b.RawBuffer());
}

TEST(Buffer, BadDimensionsAreCheckedSamplesFirst) {
  struct Case { int s, l, b; std::string message; };
  // Rows with several bad dimensions pin the order of the checks: {-3, 0, 0} must name the samples
  // and {1, -1, 0} the lines.
  std::vector<Case> cases = {
    {0, 1, 1, "Invalid value for sample dimensions (nsamps)"},
    {-3, 0, 0, "Invalid value for sample dimensions (nsamps)"},
    {1, 0, 1, "Invalid value for line dimensions (nlines)"},
    {1, -1, 0, "Invalid value for line dimensions (nlines)"},
    {1, 1, 0, "Invalid value for band dimensions (nbands)"},
    {2, 2, -5, "Invalid value for band dimensions (nbands)"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.message);
    expectError([&] { Buffer b(c.s, c.l, c.b, Orva::Real); }, iException::ProgrammerError,
                c.message);
  }
}

TEST(Buffer, PixelCountBeyondThirtyTwoBitsIsAnAllocationFailure) {
  // 100000 x 100000 is 10^10, above INT_MAX. The constructor multiplies in long long, so the
  // excess is seen before the count is narrowed to int, and no allocation is tried.
  expectError([] { Buffer b(100000, 100000, 1, Orva::Real); }, iException::SystemError,
              "Unable to allocate dynamic memory");
}

// Pixels run samples fastest, then lines, then bands, from the base position.
TEST(Buffer, PositionsOfEveryIndex) {
  Buffer b(3, 2, 2, Orva::Real);
  b.SetBasePosition(10, 20, 1);

  int index = 0;
  for (int band = 1; band <= 2; band++) {
    for (int line = 20; line <= 21; line++) {
      for (int sample = 10; sample <= 12; sample++) {
        SCOPED_TRACE(index);
        EXPECT_EQ(sample, b.Sample(index));
        EXPECT_EQ(line, b.Line(index));
        EXPECT_EQ(band, b.Band(index));
        int s, l, bb;
        b.Position(index, s, l, bb);
        EXPECT_EQ(sample, s);
        EXPECT_EQ(line, l);
        EXPECT_EQ(band, bb);
        EXPECT_EQ(index, b.Index(sample, line, band));
        index++;
      }
    }
  }

  EXPECT_EQ(11, b.Sample(7));
  EXPECT_EQ(20, b.Line(7));
  EXPECT_EQ(2, b.Band(7));
  EXPECT_EQ(7, b.Index(11, 20, 2));
}

TEST(Buffer, BasePositionMayLieOutsideAnyCube) {
  Buffer b(5, 1, 1, Orva::Real);
  b.SetBasePosition(-2, 0, -1);
  EXPECT_EQ(-2, b.Sample());
  EXPECT_EQ(2, b.Sample(4));
  EXPECT_EQ(0, b.Line(4));
  EXPECT_EQ(-1, b.Band(4));
  // Sample 0 is two past the base of -2, hence index 2. Only the distance from the base counts, so
  // negative coordinates need no special handling.
  EXPECT_EQ(2, b.Index(0, 0, -1));
}

TEST(Buffer, IndexOutsideTheBlockNamesTheCoordinate) {
  Buffer b(3, 2, 2, Orva::Real);
  b.SetBasePosition(10, 20, 1);

  struct Case { int s, l, band; int named; };
  std::vector<Case> cases = {
    {13, 20, 1, 13}, {9, 20, 1, 9}, {10, 22, 1, 22}, {10, 19, 1, 19},
    {10, 20, 3, 3}, {10, 20, 0, 0},
    {13, 22, 3, 13},  // the sample is checked first
    {10, 22, 3, 22},  // then the line
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.named);
    expectError([&] { b.Index(c.s, c.l, c.band); }, iException::ProgrammerError,
                "Array subscript [" + std::to_string(c.named) + "] is out of array bounds");
  }
}

TEST(Buffer, AtChecksTheIndex) {
  Buffer b(3, 2, 1, Orva::Real);
  for (int i = 0; i < b.size(); i++) b[i] = i * 1.5;

  EXPECT_EQ(7.5, b.at(b.size() - 1));
  EXPECT_EQ(0.0, b.at(0));
  // 6 equals size() and is the first index past the end; the last valid one, 5, holds 5 * 1.5 =
  // 7.5.
  for (int bad : {-1, 6, 1000}) {
    expectError([&] { b.at(bad); }, iException::ProgrammerError,
                "Array subscript [" + std::to_string(bad) + "] is out of array bounds");
  }
}

TEST(Buffer, FillSetsEveryValueAndNoRawByte) {
  Buffer b(4, 2, 1, Orva::SignedWord);
  unsigned char *raw = (unsigned char *) b.RawBuffer();
  // Eight pixels of two bytes make 16 raw bytes. They get distinct nonzero values so that a fill
  // reaching the raw array would show.
  for (int i = 0; i < 16; i++) raw[i] = (unsigned char) (i + 1);

  // Null is a double, so this picks the fill operator, not the deep-copy assignment, and the shape
  // stays 4 x 2 x 1.
  Buffer &result = (b = Null);
  EXPECT_EQ(&b, &result);
  for (int i = 0; i < b.size(); i++) EXPECT_TRUE(IsNullPixel(b[i]));
  for (int i = 0; i < 16; i++) EXPECT_EQ(i + 1, raw[i]);

  b = 2.25;
  for (int i = 0; i < b.size(); i++) EXPECT_EQ(2.25, b[i]);
}

TEST(Buffer, CopyComparesPixelCountsOnly) {
  Buffer from(2, 3, 1, Orva::SignedWord);
  from.SetBasePosition(5, 6, 7);
  for (int i = 0; i < 6; i++) from[i] = 10.0 + i;
  // Six pixels of two bytes take 12 bytes; the literal's terminating zero is left out.
  std::memcpy(from.RawBuffer(), "abcdefghijkl", 12);

  Buffer to(3, 2, 1, Orva::SignedWord);
  to.SetBasePosition(1, 2, 3);
  // 2 x 3 x 1 and 3 x 2 x 1 both hold six pixels, which is enough for Copy(). Values keep their
  // index, so a pixel can land at another sample and line, and the target keeps its own shape and
  // base.
  to.Copy(from);

  for (int i = 0; i < 6; i++) EXPECT_EQ(10.0 + i, to[i]);
  EXPECT_EQ(0, std::memcmp(to.RawBuffer(), "abcdefghijkl", 12));
  EXPECT_EQ(1, to.Sample());
  EXPECT_EQ(2, to.Line());
  EXPECT_EQ(3, to.Band());
  EXPECT_EQ(3, to.SampleDimension());
}

TEST(Buffer, CopyFailuresLeaveTheTargetAlone) {
  Buffer real6(6, 1, 1, Orva::Real);
  Buffer word6(3, 2, 1, Orva::SignedWord);
  Buffer word8(8, 1, 1, Orva::SignedWord);
  real6 = 1.0;
  word6 = 2.0;
  word8 = 3.0;

  expectError([&] { real6.Copy(word6); }, iException::ProgrammerError,
              "Input and output buffers are not the same pixel type");
  // Both count and type differ here; the size message is expected because the count is compared
  // first. Both checks come before the first memcpy, so the targets keep their values.
  expectError([&] { real6.Copy(word8); }, iException::ProgrammerError,
              "Input and output buffers are not the same size");
  expectError([&] { word8.Copy(word6); }, iException::ProgrammerError,
              "Input and output buffers are not the same size");

  for (int i = 0; i < 6; i++) EXPECT_EQ(1.0, real6[i]);
  for (int i = 0; i < 8; i++) EXPECT_EQ(3.0, word8[i]);
}

TEST(Buffer, TypeNoneHasNoRawBytes) {
  // A raw array of zero bytes still gets a non-null pointer from new, so Allocate() does not take
  // it for a failure. Copy() then moves the values and skips the raw bytes.
  Buffer a(2, 2, 1, Orva::None);
  Buffer b(4, 1, 1, Orva::None);
  for (int i = 0; i < 4; i++) a[i] = i;
  b.Copy(a);
  for (int i = 0; i < 4; i++) EXPECT_EQ(i, b[i]);
}

TEST(Buffer, CopiesAreDeep) {
  Buffer a(2, 2, 2, Orva::Real);
  a.SetBasePosition(3, 4, 5);
  for (int i = 0; i < a.size(); i++) a[i] = i;
  // Eight Real pixels of four bytes fill 32 raw bytes. They are set first because a new buffer's
  // contents are undefined and could not be compared.
  std::memset(a.RawBuffer(), 7, 32);

  Buffer copy(a);
  EXPECT_EQ(3, copy.Sample());
  EXPECT_EQ(4, copy.Line());
  EXPECT_EQ(5, copy.Band());
  EXPECT_EQ(Orva::Real, copy.PixelType());
  EXPECT_NE(a.DoubleBuffer(), copy.DoubleBuffer());
  EXPECT_NE(a.RawBuffer(), copy.RawBuffer());
  EXPECT_EQ(0, std::memcmp(a.RawBuffer(), copy.RawBuffer(), 32));
  copy[0] = 99.0;
  EXPECT_EQ(0.0, a[0]);

  // The target starts with another shape and type to show that assignment replaces both, unlike
  // Copy(), which would refuse this pair. The new state is built in a temporary and swapped in,
  // and the old arrays are freed with that temporary.
  Buffer assigned(1, 1, 1, Orva::SignedWord);
  assigned = a;
  EXPECT_EQ(8, assigned.size());
  EXPECT_EQ(2, assigned.LineDimension());
  EXPECT_EQ(Orva::Real, assigned.PixelType());
  EXPECT_EQ(5, assigned.Band());
  for (int i = 0; i < 8; i++) EXPECT_EQ(i, assigned[i]);
  assigned[1] = -1.0;
  EXPECT_EQ(1.0, a[1]);
}
