/*
 * Encodes small images line by line, then checks the resulting JP2 files by decoding them again
 * and by reading what command line tools and the raw bytes say of their headers. Most tests go
 * through encode, which opens an encoder and feeds it one line of every band per Write, and
 * decode, which returns the samples in the same band after band order so that two vectors can be
 * compared directly. The later tests turn to calls made in the wrong order and to what remains on
 * disk when an export stops early. The tools opj_dump and grk_decompress must be on the path,
 * along with a Python that has numpy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ChildWrites.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "JP2Decoder.h"
#include "JP2Encoder.h"
#include "OrvaTestSupport.h"

using namespace Orva;
using OrvaTest::expectError;
using OrvaTest::TempDir;

namespace {

  //! An encoder whose strip tiles start at a small size, so small images take that path.
  class SmallTileEncoder : public JP2Encoder {
    public:
      SmallTileEncoder(const std::string &name, unsigned int ns, unsigned int nl,
                       unsigned int nb, PixelType type, uint64_t tileBytes)
          : JP2Encoder(name, ns, nl, nb, type) {
        // OpenFile is what reads these two limits, so setting them after the base constructor and
        // before OpenFile is early enough. A tileBytes of 0 keeps the defaults of 256 MiB and 1024
        // lines, which the images here never exceed, so they become a single tile.
        if (tileBytes > 0) {
          p_singleTileBytes = tileBytes;
          p_tileLineStep = 16;
        }
      }
  };

  // Sample s of line l in band b, all counted from 0, sits at values[(b * nl + l) * ns + s].
  // encode, decode and rawBytes all rely on this order.
  struct Image {
    unsigned int ns, nl, nb;
    PixelType type;
    std::vector<int32_t> values;  // band after band, line by line
  };

  //! Samples over the whole range of the type, seeded by the image's size.
  Image randomImage(unsigned int ns, unsigned int nl, unsigned int nb, PixelType type) {
    Image im{ns, nl, nb, type, {}};
    // A fixed seed makes a failing case repeat with the same samples on the next run.
    std::mt19937 gen(ns * 7919 + nl * 31 + nb);
    int lo = (type == SignedWord) ? -32768 : 0;
    int hi = (type == UnsignedByte) ? 255 : (type == SignedWord) ? 32767 : 65535;
    std::uniform_int_distribution<int> pick(lo, hi);
    im.values.resize((size_t) ns * nl * nb);
    for (int32_t &v : im.values) v = pick(gen);
    return im;
  }

  //! Writes im line by line through an encoder (small tiles when tileBytes is above 0).
  void encode(const std::string &path, const Image &im, uint64_t tileBytes = 0) {
    SmallTileEncoder e(path, im.ns, im.nl, im.nb, im.type, tileBytes);
    e.OpenFile();
    // Buffers of both widths are filled for each line, but only the one that fits the pixel type
    // is handed over; an encoder refuses the other width.
    std::vector<std::vector<unsigned char>> bytes(im.nb, std::vector<unsigned char>(im.ns));
    std::vector<std::vector<short>> words(im.nb, std::vector<short>(im.ns));
    std::vector<unsigned char *> bp;
    std::vector<short *> wp;
    for (unsigned int b = 0; b < im.nb; b++) {
      bp.push_back(bytes[b].data());
      wp.push_back(words[b].data());
    }
    for (unsigned int l = 0; l < im.nl; l++) {
      for (unsigned int b = 0; b < im.nb; b++) {
        for (unsigned int s = 0; s < im.ns; s++) {
          int32_t v = im.values[((size_t) b * im.nl + l) * im.ns + s];
          bytes[b][s] = (unsigned char) v;
          // Values above 32767 wrap to negative shorts with the same 16 bits, so 65535 becomes -1.
          // The encoder copies the bytes as they are and knows from its pixel type that they are
          // unsigned.
          words[b][s] = (short) v;
        }
      }
      // No closing call follows the loop: the Write of line nl - 1 encodes the last tile and puts
      // the finished file under its name.
      if (im.type == UnsignedByte) e.Write(bp.data());
      else e.Write(wp.data());
    }
  }

  // Takes the sizes from the decoder rather than from the caller, so a file with wrong dimensions
  // yields a vector of another length or order and fails the comparison. All pixel types are read
  // through the 16-bit Read.
  std::vector<int32_t> decode(const std::string &path) {
    JP2Decoder d(path);
    d.OpenFile();
    unsigned int ns = d.SampleCount(), nl = d.LineCount(), nb = d.BandCount();
    std::vector<int32_t> out((size_t) ns * nl * nb);
    std::vector<std::vector<short>> words(nb, std::vector<short>(ns));
    std::vector<short *> wp;
    for (unsigned int b = 0; b < nb; b++) wp.push_back(words[b].data());
    for (unsigned int l = 0; l < nl; l++) {
      d.Read(wp.data());
      for (unsigned int b = 0; b < nb; b++) {
        for (unsigned int s = 0; s < ns; s++) {
          // Undoes the wrap made in encode: for unsigned data a short of -1 is read as 65535,
          // while signed data keeps its sign.
          out[((size_t) b * nl + l) * ns + s] =
              d.IsSignedData() ? words[b][s] : (uint16_t) words[b][s];
        }
      }
    }
    return out;
  }

  //! The samples as planar little-endian raw bytes of the type's width.
  std::string rawBytes(const Image &im) {
    std::string out;
    for (int32_t v : im.values) {
      // The low byte goes first: 0x1234 gives 34 12, and -2 as a signed word gives fe ff.
      out += (char) (v & 0xff);
      if (im.type != UnsignedByte) out += (char) ((v >> 8) & 0xff);
    }
    return out;
  }

  // Standard error is merged into the returned text, so a failing tool's complaint shows in the
  // test output. A nonzero exit status fails the test but does not stop it.
  std::string run(const std::string &command) {
    std::string out;
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    EXPECT_EQ(rc, 0) << command << "\n" << out;
    return out;
  }

  //! The text after key in text, to the end of its line.
  std::string valueOf(const std::string &text, const std::string &key) {
    // The first match counts, and a missing key gives an empty string, which then fails the
    // caller's comparison. The value runs to the end of the line, so it includes whatever else is
    // printed there.
    size_t at = text.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    return text.substr(at, text.find('\n', at) - at);
  }
}


// The case with 0 samples and type Real breaks both rules and must report the dimensions, which
// pins the order of the checks. No x.jp2 is left behind, because the constructor throws before
// anything is written.
TEST(JP2Encoder, SizesAreCheckedBeforeThePixelType) {
  struct Case {
    unsigned int ns, nl, nb;
    PixelType type;
    std::string message;
  };
  std::string dims = "Invalid sample/line/band dimensions specified for output file";
  std::string type = "Invalid pixel type specified for output file";
  std::vector<Case> cases = {
    {0, 10, 1, UnsignedByte, dims}, {10, 0, 1, UnsignedWord, dims},
    {10, 10, 0, SignedWord, dims}, {0, 10, 1, Real, dims},
    {10, 10, 1, Real, type}, {10, 10, 1, None, type}, {10, 10, 1, SignedInteger, type},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(PixelTypeName(c.type));
    expectError([&] { JP2Encoder e("x.jp2", c.ns, c.nl, c.nb, c.type); },
                iException::ProgrammerError, c.message);
  }
}


TEST(JP2Encoder, RoundTripsAreLosslessThroughOurDecoderAndAnotherCodec) {
  struct Case {
    unsigned int ns, nl, nb;
    PixelType type;
    uint64_t tileBytes;  // 0: one tile of the whole image
    unsigned int tileLines, tiles;
  };
  // The byte limit counts the lines of one band only. For 70 x 100 words a line takes 140 bytes,
  // and the height falls 100, 84, 68, 52, 36, 20 until 2800 bytes fit in 4200, giving 5 tiles. For
  // 33 x 50 bytes it falls 50, 34, 18, giving tiles of 18, 18 and 14 lines. For 40 x 45 words, 29
  // lines match the limit exactly, which still counts as fitting.
  std::vector<Case> cases = {
    {37, 23, 1, UnsignedByte, 0, 23, 1},
    {65, 40, 2, UnsignedWord, 0, 40, 1},
    {33, 70, 3, SignedWord, 0, 70, 1},
    {1, 1, 1, UnsignedByte, 0, 1, 1},
    {131, 67, 3, UnsignedByte, 0, 67, 1},
    // Strip tiles: 100 lines shrink by 16 until 140-byte lines fit 4200 bytes.
    {70, 100, 1, UnsignedWord, 4200, 20, 5},
    {33, 50, 3, UnsignedByte, 660, 18, 3},
    {40, 45, 2, SignedWord, 80 * 29, 29, 2},
  };
  TempDir dir;
  for (const Case &c : cases) {
    std::string name = iString((int) c.ns) + "x" + iString((int) c.nl) + "x" +
                       iString((int) c.nb) + PixelTypeName(c.type);
    SCOPED_TRACE(name);
    Image im = randomImage(c.ns, c.nl, c.nb, c.type);
    std::string path = dir.file(name + ".jp2");
    encode(path, im, c.tileBytes);
    EXPECT_EQ(decode(path), im.values);

    std::string dump = run("opj_dump -i '" + path + "'");
    // The tile height and the count of tile rows prove that the strip path was really taken; the
    // decoded samples alone would be equal with a single tile too.
    EXPECT_EQ(valueOf(dump, "tdy="), iString((int) c.tileLines));
    EXPECT_EQ(valueOf(dump, "th="), iString((int) c.tiles));

    // The other codec decodes the same samples (compared by numpy).
    std::string in = dir.file(name + ".in.rawl"), back = dir.file(name + ".rawl");
    OrvaTest::writeFile(in, rawBytes(im));
    run("grk_decompress -i '" + path + "' -o '" + back + "'");
    std::string dtype = (c.type == UnsignedByte) ? "u1" : (c.type == SignedWord) ? "<i2" : "<u2";
    // The shapes are compared first, so an output of the wrong length prints False instead of
    // reaching the element comparison. Printing the size as well rules out two empty files passing
    // as equal.
    std::string said = OrvaTest::python(
        "import numpy as np\n"
        "a = np.fromfile('" + in + "', dtype='" + dtype + "')\n"
        "b = np.fromfile('" + back + "', dtype='" + dtype + "')\n"
        "print(a.shape == b.shape and bool((a == b).all()), a.size)\n");
    EXPECT_EQ(said, "True " + iString((int) im.values.size()) + "\n");
  }
}


TEST(JP2Encoder, CodingParametersFollowTheImage) {
  struct Case {
    unsigned int ns, nl, nb;
    PixelType type;
    int levels, colour;
    std::string sgnd, prec;
  };
  // Levels: one more for each halving of the smaller side while it is above 64.
  std::vector<Case> cases = {
    {64, 1000, 1, UnsignedByte, 1, 17, "0", "8"},
    {65, 1000, 2, UnsignedWord, 2, 17, "0", "16"},
    {1000, 259, 3, SignedWord, 3, 16, "1", "16"},
    {1000, 260, 4, UnsignedByte, 4, 16, "0", "8"},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(iString((int) c.ns) + "x" + iString((int) c.nl));
    // A constant image is enough, since only the headers are examined here. The sides sit at the
    // edges of the level rule: 64 is not halved, 65 is halved once, 259 goes to 129 and 64 for 3
    // levels, and 260 goes to 130, 65 and 32 for 4.
    Image im{c.ns, c.nl, c.nb, c.type,
             std::vector<int32_t>((size_t) c.ns * c.nl * c.nb, 9)};
    std::string path = dir.file("p.jp2");
    encode(path, im);
    std::string dump = run("opj_dump -i '" + path + "'");
    EXPECT_EQ(valueOf(dump, "numresolutions="), iString(c.levels));
    EXPECT_EQ(valueOf(dump, "prg="), "0x3");  // PCRL
    EXPECT_EQ(valueOf(dump, "numlayers="), "1");
    EXPECT_EQ(valueOf(dump, "qmfbid="), "1");  // reversible 5/3
    EXPECT_EQ(valueOf(dump, "cblkw="), "2^6");
    EXPECT_EQ(valueOf(dump, "cblkh="), "2^6");
    EXPECT_EQ(valueOf(dump, "sgnd="), c.sgnd);
    EXPECT_EQ(valueOf(dump, "prec="), c.prec);
    std::string precincts;
    // Precinct sizes are printed as powers of two, 2^8 being 256, with one pair per resolution
    // level and a space after each, the last included.
    for (int i = 0; i < c.levels; i++) precincts += "(8,8) ";
    EXPECT_EQ(valueOf(dump, "preccintsize (w,h)="), precincts);
    // The dump prints tw and th on one line, so the value of tw carries th with it.
    EXPECT_EQ(valueOf(dump, "tw="), "1, th=1");
    EXPECT_NE(dump.find("type=0xff55"), std::string::npos) << "no TLM marker";

    // The first tile-part header carries a PLT marker right after its SOT segment.
    std::string bytes = OrvaTest::readFile(path);
    size_t end = (size_t) std::stoul(valueOf(dump, "Main header end position="));
    ASSERT_EQ(bytes.substr(end, 2), std::string("\xff\x90"));
    // The SOT segment takes 12 bytes, its 2-byte marker and 10 bytes of length and fields, so the
    // next marker starts at end + 12.
    EXPECT_EQ(bytes.substr(end + 12, 2), std::string("\xff\x58"));

    // The colour box: enumerated greyscale (17) below three bands, else sRGB (16).
    size_t colr = bytes.find("colr");
    ASSERT_NE(colr, std::string::npos);
    // After the four letters of the box type come one byte each for method, precedence and
    // approximation, then a 4-byte big-endian colour space number. Offset 4 is thus the method, 1
    // meaning enumerated, and offset 10 the lowest byte of the number.
    EXPECT_EQ((int) (unsigned char) bytes[colr + 4], 1);
    EXPECT_EQ((int) (unsigned char) bytes[colr + 10], c.colour);
  }
}


TEST(JP2Encoder, WritesOutOfTurnAreProgrammerErrorsAndIncompleteFilesAreRemoved) {
  TempDir dir;
  std::string path = dir.file("w.jp2");
  unsigned char bytes[4] = {1, 2, 3, 4};
  short words[4] = {1, 2, 3, 4};
  unsigned char *bp[] = {bytes};
  short *wp[] = {words};
  {
    JP2Encoder e(path, 4, 2, 1, UnsignedByte);
    expectError([&] { e.Write(bp); }, iException::ProgrammerError,
                "Write to [" + path + "] before the encoder was opened");
    e.OpenFile();
    // The width is checked before anything is stored or counted, so this refused call uses up no
    // line and the two writes below are still the first and the last.
    expectError([&] { e.Write(wp); }, iException::ProgrammerError,
                "A 16-bit write to the [8]-bit encoder of [" + path + "]");
    e.Write(bp);
    e.Write(bp);
    // The last line completed the file.
    EXPECT_EQ(decode(path), (std::vector<int32_t>{1, 2, 3, 4, 1, 2, 3, 4}));
    // Completion released the codec, just as if the file had never been opened; the complete flag
    // is what selects this message over the earlier one.
    expectError([&] { e.Write(bp); }, iException::ProgrammerError,
                "Write past the last line [2] of [" + path + "]");
  }
  EXPECT_TRUE(Filename(path).Exists());

  std::string early = dir.file("early.jp2");
  testing::internal::CaptureStderr();
  {
    // The inner block makes the destructor run while standard error is still captured, as its
    // message is checked below.
    JP2Encoder e(early, 4, 3, 1, SignedWord);
    e.OpenFile();
    expectError([&] { e.Write(bp); }, iException::ProgrammerError,
                "A 8-bit write to the [16]-bit encoder of [" + early + "]");
    e.Write(wp);
    // Written beside its name, which it takes once complete.
    EXPECT_FALSE(Filename(early).Exists());
    // The two entries are the finished w.jp2 and the file in progress under its temporary name.
    EXPECT_EQ(2u, OrvaTest::entriesOf(dir.path()).size());
  }
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(Filename(early).Exists());
  EXPECT_EQ(std::set<std::string>{"w.jp2"}, OrvaTest::entriesOf(dir.path()));
  EXPECT_EQ(said, "JP2Encoder: [" + early + "] received 1 of 3 lines and was removed as "
                  "incomplete\n");

  // A file that cannot be created is a user error; the encoder stays closed.
  std::string nowhere = dir.file("no/such/dir.jp2");
  JP2Encoder e(nowhere, 4, 2, 1, UnsignedByte);
  expectError([&] { e.OpenFile(); }, iException::UserError,
              "Cannot create the file [" + nowhere + "]");
  // The failed OpenFile released the codec, so the encoder reports itself as not opened rather
  // than half open.
  expectError([&] { e.Write(bp); }, iException::ProgrammerError,
              "Write to [" + nowhere + "] before the encoder was opened");
}

TEST(JP2Encoder, AnExportKilledAtAnyWriteLeavesTheOldFileOrTheNewOneWhole) {
  TempDir dir;
  std::string path = dir.file("out.jp2");
  Image im = randomImage(64, 64, 2, UnsignedByte);
  // With 64-byte lines and a limit of 1024 bytes the image is cut into 4 tiles of 16 lines, so the
  // samples reach the codec in several steps instead of all at the end.
  OrvaTest::everyKilledWrite([&] { OrvaTest::writeFile(path, "the old file"); },
                             [&] { encode(path, im, 64 * 16); }, [&](int n) {
    // The untouched old file is accepted except when n is 0; in every other case the file must
    // decode to the complete new image.
    if (n != 0 && OrvaTest::readFile(path) == "the old file") return;
    std::vector<int32_t> values;
    std::string errors = OrvaTest::errorsOf([&] { values = decode(path); });
    EXPECT_EQ("", errors);
    EXPECT_EQ(values, im.values);
  });

  // An encoder given up before its last line leaves the old file as it was.
  OrvaTest::writeFile(path, "the old file");
  testing::internal::CaptureStderr();
  {
    // One line of two is written, so the destructor removes the file in progress; capturing
    // standard error keeps its message out of the test output.
    JP2Encoder e(path, 4, 2, 1, UnsignedByte);
    e.OpenFile();
    unsigned char bytes[4] = {1, 2, 3, 4};
    unsigned char *bp[] = {bytes};
    e.Write(bp);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ("the old file", OrvaTest::readFile(path));
}
