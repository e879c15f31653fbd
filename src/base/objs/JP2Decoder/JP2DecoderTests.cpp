/*
 * Checks the line-by-line JP2 decoder from opening through sample delivery to failure, using
 * stored fixtures, a fixture with altered size fields and small files encoded on the spot. The
 * encoding helpers build an image, hand it to a shared encoder that also frees it, and leave a
 * file in a temporary directory. A decoding helper then gathers delivered lines into one array, so
 * a fixture can be compared with its expected values in one step. Because a decoder only moves
 * forward, the tests open a new one for each file or repeated run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <openjpeg.h>

#include "iException.h"
#include "JP2Decoder.h"
#include "Jp2Fixtures.h"
#include "OrvaTestSupport.h"

using namespace Orva;
using OrvaTest::expectError;
using OrvaTest::jp2Fixture;
using OrvaTest::jp2Values;
using OrvaTest::TempDir;

namespace {

  //! Every line of every band of an open decoder, band after band.
  std::vector<int32_t> decodeAll(JP2Decoder &d) {
    unsigned int ns = d.SampleCount(), nl = d.LineCount(), nb = d.BandCount();
    // Samples are stored band after band, while the decoder delivers one line of all bands per
    // call, so the index below puts the band outermost: with 33 samples, 21 lines and 3 bands,
    // band 1 starts at 1 * 21 * 33 = 693.
    std::vector<int32_t> out((size_t) ns * nl * nb);
    std::vector<std::vector<unsigned char>> bytes(nb, std::vector<unsigned char>(ns));
    std::vector<std::vector<short>> words(nb, std::vector<short>(ns));
    // These point into the buffers above, which must not be resized while lines are being read.
    std::vector<unsigned char *> bp;
    std::vector<short *> wp;
    for (unsigned int b = 0; b < nb; b++) {
      bp.push_back(bytes[b].data());
      wp.push_back(words[b].data());
    }
    for (unsigned int l = 0; l < nl; l++) {
      // One byte per sample means at most 8 bits, the only depth the 8-bit Read accepts; deeper
      // files must take the 16-bit overload.
      if (d.PixelBytes() == 1) d.Read(bp.data());
      else d.Read(wp.data());
      for (unsigned int b = 0; b < nb; b++) {
        for (unsigned int s = 0; s < ns; s++) {
          // The 16-bit Read keeps the bit pattern in a short, so an unsigned 65535 arrives as -1
          // and the cast through uint16_t restores it. Signed samples keep their sign.
          int32_t v = (d.PixelBytes() == 1) ? bytes[b][s]
                      : d.IsSignedData() ? words[b][s] : (uint16_t) words[b][s];
          out[((size_t) b * nl + l) * ns + s] = v;
        }
      }
    }
    return out;
  }

  //! Marks "keep the encoder's default colour transform" for encode().
  constexpr int keepColourTransform = -1;

  //! Encodes an image into a JP2 file at one resolution level and frees the image.
  void encode(opj_image_t *image, const std::string &path, int colourTransform) {
    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    // A single resolution needs no halving of the image, which suits inputs only one line high.
    // The decoder then reports 1 as its highest level, still enough for full resolution.
    p.numresolution = 1;
    // The colour transform combines the first three components sample by sample, so components
    // that differ in size are written with 0, which turns it off.
    if (colourTransform != keepColourTransform) p.tcp_mct = (char) colourTransform;
    opj_codec_t *codec = opj_create_compress(OPJ_CODEC_JP2);
    opj_stream_t *stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    bool ok = opj_setup_encoder(codec, &p, image) && opj_start_compress(codec, image, stream) &&
              opj_encode(codec, stream) && opj_end_compress(codec, stream);
    // Everything is released before the assertion, because a failing ASSERT_TRUE returns at once.
    // Destroying the stream also closes the file, so the caller can open it for reading.
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    // A fatal assertion leaves only this helper, which must therefore return void; the calling
    // test carries on.
    ASSERT_TRUE(ok);
  }

  /**
   * Writes a JP2 file of zero samples whose components have the given
   * subsampling and precision, through the codec's own encoder.
   */
  void writeComponents(const std::string &path, unsigned int width, unsigned int height,
                       const std::vector<std::pair<unsigned int, unsigned int>> &dxAndPrec) {
    std::vector<opj_image_cmptparm_t> parms(dxAndPrec.size());
    for (size_t i = 0; i < parms.size(); i++) {
      // Zeroed fields leave the component offsets at 0 and the samples unsigned.
      std::memset(&parms[i], 0, sizeof(parms[i]));
      parms[i].dx = parms[i].dy = dxAndPrec[i].first;
      // Component sizes round up, as the decoder's own ceilDiv does: a width of 9 with subsampling
      // 2 gives (9 + 2 - 1) / 2 = 5 samples.
      parms[i].w = (width + dxAndPrec[i].first - 1) / dxAndPrec[i].first;
      parms[i].h = (height + dxAndPrec[i].first - 1) / dxAndPrec[i].first;
      parms[i].prec = dxAndPrec[i].second;
    }
    opj_image_t *image = opj_image_create((OPJ_UINT32) parms.size(), parms.data(),
                                          OPJ_CLRSPC_SRGB);
    ASSERT_NE(image, nullptr);
    // The extent on the full grid is separate from the component sizes and has to be set here as
    // well.
    image->x1 = width;
    image->y1 = height;
    encode(image, path, 0);
  }

  //! Writes a one-band JP2 file of one line holding the given samples.
  void writeLine(const std::string &path, unsigned int prec, bool isSigned,
                 const std::vector<int32_t> &samples) {
    opj_image_cmptparm_t parm;
    std::memset(&parm, 0, sizeof(parm));
    parm.dx = parm.dy = 1;
    parm.w = (OPJ_UINT32) samples.size();
    parm.h = 1;
    parm.prec = prec;
    parm.sgnd = isSigned ? 1 : 0;
    opj_image_t *image = opj_image_create(1, &parm, OPJ_CLRSPC_GRAY);
    ASSERT_NE(image, nullptr);
    image->x1 = parm.w;
    image->y1 = 1;
    std::copy(samples.begin(), samples.end(), image->comps[0].data);
    encode(image, path, keepColourTransform);
  }
}


TEST(JP2Decoder, DecodesEveryFixtureToTheNumpySamples) {
  struct Case {
    std::string name;
    unsigned int ns, nl, nb, bits, bytes;
    bool isSigned;
    int highest;
  };
  // 8-, 12- and 16-bit, signed, three bands from the other codec, a single
  // tile read in several strips, and a tiled file with edge tiles.
  std::vector<Case> cases = {
    {"u8", 37, 23, 1, 8, 1, false, 2},
    {"u12", 29, 17, 1, 12, 2, false, 2},
    {"s16", 31, 19, 1, 16, 2, true, 2},
    {"rgb", 33, 21, 3, 8, 1, false, 3},
    {"strips", 45, 300, 1, 8, 1, false, 3},
    {"tiled", 150, 70, 2, 16, 2, false, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    JP2Decoder d(jp2Fixture(c.name + ".jp2"));
    d.OpenFile();
    d.OpenFile();  // an open decoder stays as it is
    EXPECT_EQ(d.SampleCount(), c.ns);
    EXPECT_EQ(d.LineCount(), c.nl);
    EXPECT_EQ(d.BandCount(), c.nb);
    EXPECT_EQ(d.PixelBits(), c.bits);
    EXPECT_EQ(d.PixelBytes(), c.bytes);
    EXPECT_EQ(d.IsSignedData(), c.isSigned);
    EXPECT_EQ(d.HighestResolutionLevel(), c.highest);
    // This reads exactly LineCount() lines and uses the decoder up, so the header checks come
    // first and a second pass would need a new decoder.
    EXPECT_EQ(decodeAll(d), jp2Values(c.name));
  }
}


TEST(JP2Decoder, FilesItCannotDecodeAreUserErrors) {
  TempDir dir;
  std::string sizes = dir.file("sizes.jp2"), precisions = dir.file("precisions.jp2");
  // The third component is subsampled by 2, so it is 5 x 3 against 9 x 6 for the first. In the
  // next file the sizes agree and only the precision differs, 8 against 10.
  writeComponents(sizes, 9, 6, {{1, 8}, {1, 8}, {2, 8}});
  writeComponents(precisions, 9, 6, {{1, 8}, {1, 10}});

  // A code stream that claims an image and a tile of 4294967295 x 4294967295.
  std::string huge = dir.file("huge.jp2");
  std::string bytes = OrvaTest::readFile(jp2Fixture("u8.jp2"));
  size_t siz = bytes.find("\xff\x51");
  ASSERT_NE(siz, std::string::npos);
  size_t ihdr = bytes.find("ihdr");
  ASSERT_NE(ihdr, std::string::npos);
  // The offsets reach height and width in the ihdr box, then image width, image height, tile width
  // and tile height in the SIZ segment. Each replacement keeps its four bytes, so box and segment
  // lengths still hold. The size exceeds INT_MAX, so opening fails before a strip is allocated.
  for (size_t at : {ihdr + 4, ihdr + 8, siz + 6, siz + 10, siz + 22, siz + 26}) {
    bytes.replace(at, 4, "\xff\xff\xff\xff");
  }
  OrvaTest::writeFile(huge, bytes);
  struct Case {
    std::string file, message;
  };
  std::string plain = jp2Fixture("plain.jp2"), u20 = jp2Fixture("u20.jp2");
  std::vector<Case> cases = {
    {plain, "Unable to open the decoder because the source file does not have valid JP2 "
            "format content [" + plain + "]"},
    {jp2Fixture("u8.values"), "Unable to open the decoder because the source file does not "
                              "have valid JP2 format content [" + jp2Fixture("u8.values") + "]"},
    {u20, "The source file has unsupported pixel type [" + u20 + "]"},
    {sizes, "The source file does not have bands with matching characteristics"},
    {precisions, "The source file does not have bands with matching characteristics"},
    {dir.file("none.jp2"), "Cannot open the file [" + dir.file("none.jp2") + "]"},
    {huge, "The image of [" + huge + "] has an unusable size [4294967295 x 4294967295]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    JP2Decoder d(c.file);
    expectError([&] { d.OpenFile(); }, iException::UserError, c.message);
  }
}


TEST(JP2Decoder, AFailedOpenIsTriedAgainAndReadsOutsideTheFileAreRefused) {
  TempDir dir;
  std::string path = dir.file("later.jp2");
  OrvaTest::copyFile(jp2Fixture("plain.jp2"), path);
  JP2Decoder d(path);
  unsigned char line[37];
  unsigned char *lines[] = {line};
  // No codec exists yet, so the bit-depth check is skipped and startLine raises the error.
  expectError([&] { d.Read(lines); }, iException::ProgrammerError,
              "Read of [" + path + "] before the decoder was opened");
  expectError([&] { d.OpenFile(); }, iException::UserError,
              "Unable to open the decoder because the source file does not have valid JP2 "
              "format content [" + path + "]");
  expectError([&] { d.Read(lines); }, iException::ProgrammerError,
              "Read of [" + path + "] before the decoder was opened");

  // The file becomes valid: the same decoder opens it now.
  OrvaTest::copyFile(jp2Fixture("u8.jp2"), path);
  d.OpenFile();
  ASSERT_EQ(d.LineCount(), 23u);
  std::vector<int32_t> want = jp2Values("u8");
  for (int l = 0; l < 23; l++) d.Read(lines);
  // Each read overwrites the same buffer, so after 23 reads it holds the last line. Index 22 * 37
  // + 36 = 850 is the final sample of the 37 x 23 image.
  EXPECT_EQ(line[36], want[22 * 37 + 36]);
  expectError([&] { d.Read(lines); }, iException::ProgrammerError,
              "Read of [" + path + "] past its last line [23]");

  // Samples deeper than 8 bits need the 16-bit read.
  std::string u12 = jp2Fixture("u12.jp2");
  JP2Decoder deep(u12);
  deep.OpenFile();
  // The depth check runs before startLine, so nothing is decoded or written to the buffer.
  expectError([&] { deep.Read(lines); }, iException::ProgrammerError,
              "An 8-bit read of the [12]-bit file [" + u12 + "]");
}


TEST(JP2Decoder, ADamagedCodeStreamGivesTheCodecsTextEachTime) {
  std::string path = jp2Fixture("truncated.jp2");
  std::vector<std::string> messages;
  for (int run = 0; run < 2; run++) {
    JP2Decoder d(path);
    // Opening reads only the header and must succeed; the damage shows up once a strip is decoded.
    d.OpenFile();
    ASSERT_EQ(d.LineCount(), 300u);
    std::vector<unsigned char> line(d.SampleCount());
    unsigned char *lines[] = {line.data()};
    std::string errors = OrvaTest::errorsOf([&] {
      // The first failing read throws and ends this loop.
      for (int l = 0; l < 300; l++) d.Read(lines);
    });
    ASSERT_NE(errors, "");
    EXPECT_NE(errors.find("USER ERROR"), std::string::npos) << errors;
    messages.push_back(errors);
    // The decoder is closed after the failure.
    expectError([&] { d.Read(lines); }, iException::ProgrammerError,
                "Read of [" + path + "] before the decoder was opened");
  }
  // The codec's own text, delivered again in full and not appended to the first.
  EXPECT_EQ(messages[0], messages[1]);
  // The decoder's own "Cannot decode" text is a fallback used only when the codec reported
  // nothing, so its absence shows that the codec's message came through.
  EXPECT_EQ(messages[0].find("Cannot decode"), std::string::npos) << messages[0];
}


TEST(JP2Decoder, EightBitReadsAreUnsignedAtTheFilesPrecision) {
  struct Case {
    std::string name;
    unsigned int prec;
    bool isSigned;
    std::vector<int32_t> samples;
    std::vector<int> expected;
  };
  // Signed samples of P bits come shifted by 2^(P-1), unsigned ones as they are.
  std::vector<Case> cases = {
    {"signed 8-bit", 8, true, {-128, -1, 0, 127}, {0, 127, 128, 255}},
    {"signed 4-bit", 4, true, {-8, -1, 0, 7}, {0, 7, 8, 15}},
    {"unsigned 4-bit", 4, false, {0, 9, 15}, {0, 9, 15}},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Every case overwrites the same file; the decoder of the previous case has already been
    // destroyed at the end of its iteration.
    std::string path = dir.file("line.jp2");
    writeLine(path, c.prec, c.isSigned, c.samples);
    JP2Decoder d(path);
    d.OpenFile();
    ASSERT_EQ(d.PixelBits(), c.prec);
    ASSERT_EQ(d.IsSignedData(), c.isSigned);
    std::vector<unsigned char> line(d.SampleCount());
    unsigned char *lines[] = {line.data()};
    d.Read(lines);
    EXPECT_EQ(std::vector<int>(line.begin(), line.end()), c.expected);
  }
}
