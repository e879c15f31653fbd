/*
 * Checks the byte reordering of EndianSwapper against byte sequences written out by hand. Each
 * test builds a swapper for "MSB" or "LSB" data, passes it a raw pointer into a buffer and
 * compares the number it returns. The expected values presume a little-endian machine, where "MSB"
 * data is reversed and "LSB" data is taken as it stands. The last tests cover the swap flag and
 * the refusal of other order names.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EndianSwapper.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  // Bytes written by hand; the expected values were checked independently
  // with Python's struct module.
  std::vector<unsigned char> bytes(std::initializer_list<int> list) {
    std::vector<unsigned char> b;
    // The list holds int so that callers can write 0xF0 without a cast; the cast keeps the low
    // eight bits, so values belong in 0 to 255.
    for (int v : list) b.push_back(static_cast<unsigned char>(v));
    return b;
  }
}

TEST(EndianSwapper, Double) {
  EndianSwapper msb("MSB");
  EndianSwapper lsb("LSB");
  std::vector<unsigned char> big = bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0});
  std::vector<unsigned char> little = bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
  EXPECT_EQ(msb.Double(big.data()), 1.0);
  EXPECT_EQ(lsb.Double(little.data()), 1.0);

  // One pattern read in both orders: as MSB it is minus pi, while reversed it starts with 0x18 and
  // is a tiny positive number.
  std::vector<unsigned char> pi = bytes({0xC0, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18});
  EXPECT_EQ(msb.Double(pi.data()), -3.141592653589793);
  EXPECT_EQ(lsb.Double(pi.data()), 3.2073756306764156e-192);
}

TEST(EndianSwapper, FourByteValues) {
  EndianSwapper msb("MSB");
  EndianSwapper lsb("LSB");
  // Reversed, these bytes are 0xDB0F4940, whose top bit is set, so both LSB results are negative.
  std::vector<unsigned char> b = bytes({0x40, 0x49, 0x0F, 0xDB});
  EXPECT_EQ(msb.Float(b.data()), 3.1415927410125732f);
  EXPECT_EQ(msb.Int(b.data()), 1078530011);
  EXPECT_EQ(lsb.Int(b.data()), -619755200);
  EXPECT_EQ(lsb.Float(b.data()), -4.03314608963584e+16f);

  // ExportFloat gives the same four result bytes as Int, in either order.
  EXPECT_EQ(msb.ExportFloat(b.data()), msb.Int(b.data()));
  EXPECT_EQ(lsb.ExportFloat(b.data()), lsb.Int(b.data()));
}

// Writers store ExportFloat's integer; its bytes are the float in the
// swapper's order, also for a float whose pattern is a signalling NaN, which
// must not change on the way.
TEST(EndianSwapper, ExportFloatKeepsEveryBitPattern) {
  EndianSwapper msb("MSB");
  // A signalling NaN, a finite negative number near the lowest float, and 1.0.
  std::uint32_t const patterns[] = {0x7F800001U, 0xFF7FFFFBU, 0x3F800000U};
  for (std::uint32_t p : patterns) {
    float f;
    std::memcpy(&f, &p, 4);
    std::int32_t stored = msb.ExportFloat(&f);
    unsigned char out[4];
    // The result is compared byte by byte, since a NaN does not equal itself. For 0x3F800000 the
    // bytes in memory must be 3F 80 00 00.
    std::memcpy(out, &stored, 4);
    EXPECT_EQ(out[0], (p >> 24) & 0xFF);
    EXPECT_EQ(out[1], (p >> 16) & 0xFF);
    EXPECT_EQ(out[2], (p >> 8) & 0xFF);
    EXPECT_EQ(out[3], p & 0xFF);
  }
}

TEST(EndianSwapper, EightByteInteger) {
  EndianSwapper msb("MSB");
  EndianSwapper lsb("LSB");
  std::vector<unsigned char> b = bytes({1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(msb.LongLongInt(b.data()), 72623859790382856LL);
  EXPECT_EQ(lsb.LongLongInt(b.data()), 578437695752307201LL);
}

TEST(EndianSwapper, TwoByteValues) {
  EndianSwapper msb("MSB");
  EndianSwapper lsb("LSB");
  std::vector<unsigned char> b1234 = bytes({0x12, 0x34});
  std::vector<unsigned char> bfffe = bytes({0xFF, 0xFE});
  EXPECT_EQ(msb.ShortInt(b1234.data()), 4660);
  EXPECT_EQ(lsb.ShortInt(b1234.data()), 13330);
  EXPECT_EQ(msb.ShortInt(bfffe.data()), -2);
  EXPECT_EQ(lsb.ShortInt(bfffe.data()), -257);

  unsigned short u;
  // The bytes that gave -2 and -257 as signed values must give 65536 more when read as unsigned.
  std::memcpy(&u, bfffe.data(), 2);
  EXPECT_EQ(msb.UnsignedShortInt(&u), 65534);
  EXPECT_EQ(lsb.UnsignedShortInt(&u), 65279);
}

// The readers take unaligned data and leave it unchanged.
TEST(EndianSwapper, UnalignedReadsLeaveTheBufferAlone) {
  EndianSwapper msb("MSB");
  // 0xAA and 0xBB are guard bytes: a read that starts at the wrong offset picks one up and misses
  // the expected value.
  std::vector<unsigned char> b = bytes({0xAA, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xBB});
  std::vector<unsigned char> before = b;
  EXPECT_EQ(msb.Double(b.data() + 1), 1.0);
  EXPECT_EQ(msb.ShortInt(b.data() + 1), 0x3FF0);
  EXPECT_EQ(msb.Int(b.data() + 1), 0x3FF00000);
  EXPECT_EQ(b, before);
}

TEST(EndianSwapper, ReportsWhetherItSwaps) {
  EXPECT_TRUE(EndianSwapper("MSB").willSwap());
  EXPECT_FALSE(EndianSwapper("LSB").willSwap());
}

TEST(EndianSwapper, RefusesOtherNames) {
  // Wrong case, a trailing blank and an empty name are all refused, so the match is exact.
  std::string const names[] = {"lsb", "Msb", "", "NoByteOrder", "LSB ", "BIG"};
  for (std::string const &name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OrvaTest::errorsOf([&] { EndianSwapper swapper(name); }),
              "**PROGRAMMER ERROR** Invalid parameter-InputEndian must be LSB or MSB");
  }
}
