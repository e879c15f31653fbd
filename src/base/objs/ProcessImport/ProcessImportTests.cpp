/*
 * Runs the importer on small pixel files of known content and compares what it hands to a
 * function, stores in a cube or keeps as headers and trailers. Most layouts come from a text file
 * of cases, which is parsed into records, applied to an import and run twice: once through a
 * function that logs its calls and once into a Real cube that is read back. Other tests build
 * their bytes in place, so that positions, messages and values can be worked out by hand. The
 * logged calls sit in one global list, which has to be emptied before a run whose calls are
 * counted from zero. Expected pixels are listed band by band, then line by line, whatever the
 * order in the file.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Application.h"
#include "Buffer.h"
#include "Cube.h"
#include "DidoDidributeOutput.h"
#include "iException.h"
#include "iString.h"
#include "JP2Decoder.h"
#include "Jp2Fixtures.h"
#include "OrvaTestSupport.h"
#include "ProcessImport.h"
#include "ProcessTestCubes.h"
#include "Progress.h"
#include "SpecialPixel.h"
#include "UserInterface.h"

using namespace Orva;
using OrvaTest::cubeValues;
using OrvaTest::TempDir;
using OrvaTest::expectError;

namespace {

  //! An import that shows its settings.
  class TestImport : public ProcessImport {
    public:
      // Worth reading only after a run that keeps the trailer: the count set beforehand is a mere
      // non-zero value, and the run replaces it with the number of bytes it found after the data.
      int fileTrailerBytes() const { return p_fileTrailerBytes; }
      const std::vector<Cube *> &outputs() const { return p_outputCubes; }
  };

  std::string fixture(const std::string &name) {
    return OrvaTest::sourceDir() + "/test/fixtures/import/" + name;
  }

  // Copies the bit pattern instead of converting a number, so 0x3ff0000000000000 gives 1.0 and a
  // NaN or a special pixel arrives with exactly the bits that were written. The copy through
  // memcpy also avoids reading an integer through a double pointer, which the language does not
  // allow.
  double fromBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }

  //! Equal doubles, NaN equal to NaN (special pixels compare by value).
  bool same(double a, double b) {
    // A NaN is unequal to itself, so the plain comparison would reject a NaN that was expected.
    return (std::isnan(a) && std::isnan(b)) || a == b;
  }

  // Gives two lower-case digits per byte, high half first, so the bytes 0a 80 become "0a80". With
  // n of 0 the result is empty and the pointer is not read.
  std::string hexOf(const char *bytes, size_t n) {
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; i++) {
      // Without the unsigned type a byte such as 0x80 could be negative, and the shifted value
      // would index in front of the digit table.
      unsigned char c = (unsigned char) bytes[i];
      out += digits[c >> 4];
      out += digits[c & 15];
    }
    return out;
  }

  //! A raw file, how to import it, and what must come of it (written by the fixture generator).
  struct RawCase {
    std::string name, file, type, org, order;
    int ns = 0, nl = 0, nb = 0;
    // All counts default to 0, so a case without a sizes line describes bare pixels.
    int sizes[5] = {0, 0, 0, 0, 0};  // file header, data header, data trailer, prefix, suffix
    // Names of the kinds to keep: filehead, datahead, datatrail, prefix, suffix and trailer. They
    // decide both which Save methods are called and which results are compared.
    std::set<std::string> save;
    // One value goes to the setter for all bands, any other count to the setter that takes a list.
    std::vector<double> base, mult;
    // Kind of special pixel with its raw minimum and maximum, kept in file order because each
    // setter checks its range against those set before it.
    std::vector<std::pair<std::string, std::pair<double, double>>> ranges;
    std::vector<double> values;      // band by band, line by line, sample by sample
    // Pieces are held as hex text, two characters per byte; half the length of the trailer text is
    // therefore the trailer size to expect.
    std::string fileHeader, trailer;
    std::vector<std::string> dataHeader, dataTrailer;
    // One inner list per prefix or suffix line of the case, in the shape that DataPrefix and
    // DataSuffix return. An inner list may be empty.
    std::vector<std::vector<std::string>> prefix, suffix;
  };

  // Consumes everything left in the stream, so it has to be the last read from a line.
  std::vector<std::string> words(std::istringstream &in) {
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
  }

  //! Hex pieces of a line; "-" is an empty piece or an empty list.
  std::vector<std::string> pieces(std::istringstream &in) {
    // The "-" lets an empty list still occupy a line: "prefix -" adds an empty inner list, which
    // is what band 2 of a pixel-interleaved line must show, whereas leaving the line out would
    // shift the lists after it.
    std::vector<std::string> out;
    for (const std::string &w : words(in)) {
      if (w != "-") out.push_back(w);
    }
    return out;
  }

  // Parses one keyword per line into the current case and stores the case at "end". The keys
  // prefix and suffix add one inner list each time they occur, and values, base and mult also
  // append, so a long list may span several lines. Blank lines and unknown keywords match no
  // branch and are passed over; a last case without "end" is not returned.
  std::vector<RawCase> rawCases() {
    std::ifstream in(fixture("raw_cases.txt"));
    std::vector<RawCase> cases;
    std::string line;
    RawCase c;
    while (std::getline(in, line)) {
      std::istringstream ss(line);
      std::string key;
      ss >> key;
      if (key == "case") ss >> c.name;
      else if (key == "file") ss >> c.file;
      else if (key == "type") ss >> c.type;
      else if (key == "org") ss >> c.org;
      else if (key == "order") ss >> c.order;
      else if (key == "dims") ss >> c.ns >> c.nl >> c.nb;
      else if (key == "sizes") for (int &s : c.sizes) ss >> s;
      else if (key == "save") for (const std::string &w : words(ss)) c.save.insert(w);
      else if (key == "base") for (const std::string &w : words(ss)) c.base.push_back(std::stod(w));
      else if (key == "mult") for (const std::string &w : words(ss)) c.mult.push_back(std::stod(w));
      else if (key == "range") {
        // The limits are decimal text, unlike the pixel values. Text that is not a number makes
        // std::stod throw.
        std::string kind, lo, hi;
        ss >> kind >> lo >> hi;
        c.ranges.push_back({kind, {std::stod(lo), std::stod(hi)}});
      }
      else if (key == "values") {
        // Each value is the 64-bit pattern of a double in hex, so no decimal rounding comes
        // between the expected pixel and the computed one.
        for (const std::string &w : words(ss)) c.values.push_back(fromBits(std::stoull(w, nullptr, 16)));
      }
      else if (key == "filehead") { std::vector<std::string> p = pieces(ss); c.fileHeader = p.empty() ? "" : p[0]; }
      else if (key == "trailer") { std::vector<std::string> p = pieces(ss); c.trailer = p.empty() ? "" : p[0]; }
      else if (key == "datahead") c.dataHeader = pieces(ss);
      else if (key == "datatrail") c.dataTrailer = pieces(ss);
      else if (key == "prefix") c.prefix.push_back(pieces(ss));
      else if (key == "suffix") c.suffix.push_back(pieces(ss));
      else if (key == "end") {
        // The reset must follow the store. Without it the next case would inherit the lists and
        // kept kinds of this one, since most keys append rather than replace.
        cases.push_back(c);
        c = RawCase();
      }
    }
    // A case file that is missing or empty gives no cases, and the tests that loop over them would
    // then pass without checking anything.
    EXPECT_FALSE(cases.empty());
    return cases;
  }

  PixelType typeOf(const std::string &name) {
    return PixelTypeEnumeration(name);
  }

  // Any name other than BSQ and BIL selects BIP, an empty one included, so a case has to spell its
  // organisation exactly.
  ProcessImport::Interleave orgOf(const std::string &name) {
    if (name == "BSQ") return ProcessImport::BSQ;
    if (name == "BIL") return ProcessImport::BIL;
    return ProcessImport::BIP;
  }

  //! Describes a case's file to an import.
  void describe(ProcessImport &p, const RawCase &c) {
    // Works on an import without an output cube. A caller that wants a cube creates it afterwards,
    // because the cube takes its size from the dimensions set here.
    p.SetInputFile(fixture(c.file));
    p.SetPixelType(typeOf(c.type));
    p.SetDimensions(c.ns, c.nl, c.nb);
    p.SetByteOrder(c.order == "Msb" ? Msb : Lsb);
    p.SetOrganization(orgOf(c.org));
    p.SetFileHeaderBytes(c.sizes[0]);
    p.SetDataHeaderBytes(c.sizes[1]);
    p.SetDataTrailerBytes(c.sizes[2]);
    p.SetDataPrefixBytes(c.sizes[3]);
    p.SetDataSuffixBytes(c.sizes[4]);
    // The Save calls come after the sizes because each of them refuses a size of 0; a case that
    // keeps a piece must therefore give it a non-zero size.
    if (c.save.count("filehead")) p.SaveFileHeader();
    if (c.save.count("datahead")) p.SaveDataHeader();
    if (c.save.count("datatrail")) p.SaveDataTrailer();
    if (c.save.count("prefix")) p.SaveDataPrefix();
    if (c.save.count("suffix")) p.SaveDataSuffix();
    if (c.save.count("trailer")) {
      // Any non-zero count satisfies SaveFileTrailer. The true length is known only once the run
      // has reached the end of the data, so 1 stands in until then.
      p.SetFileTrailerBytes(1);
      p.SaveFileTrailer();
    }
    // A case without base values passes an empty list, which a run refuses, so each case that is
    // to run needs at least one base and one multiplier.
    if (c.base.size() == 1) p.SetBase(c.base[0]);
    else p.SetBase(c.base);
    if (c.mult.size() == 1) p.SetMultiplier(c.mult[0]);
    else p.SetMultiplier(c.mult);
    // Applied in the order of the case file, since a later range that overlaps an earlier one
    // raises an error. The last branch takes every remaining kind as HRS.
    for (const auto &r : c.ranges) {
      double lo = r.second.first, hi = r.second.second;
      if (r.first == "Null") p.SetNull(lo, hi);
      else if (r.first == "Lrs") p.SetLRS(lo, hi);
      else if (r.first == "Lis") p.SetLIS(lo, hi);
      else if (r.first == "His") p.SetHIS(lo, hi);
      else p.SetHRS(lo, hi);
    }
  }

  //! What the program's function was handed, call by call.
  struct Call {
    // The order of these fields matters: record fills them by position, sizes first and then the
    // 1-based start of the buffer.
    int ns, nl, nb, s, l, b;
    // A copy of the pixels, so the checks made after the run do not depend on a buffer that
    // belongs to the run.
    std::vector<double> values;
  };
  // Global because StartProcess takes a plain function pointer, which cannot carry captured state.
  // It outlives each test, so it is cleared by the test class and again before each case that
  // counts calls.
  std::vector<Call> g_calls;

  void record(Buffer &buf) {
    Call c{buf.SampleDimension(), buf.LineDimension(), buf.BandDimension(),
           buf.Sample(), buf.Line(), buf.Band(), {}};
    for (int i = 0; i < buf.size(); i++) c.values.push_back(buf[i]);
    g_calls.push_back(c);
  }

  // Logs the call before it throws, so the failing call is counted too. The list itself serves as
  // the counter: the error comes on the second call only if the list was empty when the run began.
  void failOnSecondCall(Buffer &buf) {
    record(buf);
    if (g_calls.size() == 2) {
      throw iException::Message(iException::UserError, "stop here", "test", __LINE__);
    }
  }

  //! The value a Real cube gives back for a double written into it.
  double asStoredReal(double v) {
    // The order of the tests matters. A NaN is expected back as Lrs, and a special pixel as the
    // same double, so both leave before the narrowing. An ordinary value loses the digits a float
    // cannot hold: 0.1 comes back as 0.10000000149011612.
    if (std::isnan(v)) return Lrs;
    if (IsSpecial(v)) return v;
    return (double) (float) v;
  }

  // Assumes that each piece has the same length. The pointers stay the property of the import, so
  // the text has to be made while the import is alive.
  std::vector<std::string> hexList(const std::vector<char *> &list, size_t bytes) {
    std::vector<std::string> out;
    for (char *p : list) out.push_back(hexOf(p, bytes));
    return out;
  }

  class ProcessImportTest : public OrvaTest::CubeFixture {
    protected:
      // The test framework builds a new object of this class for each test, so each test starts
      // with no logged calls.
      ProcessImportTest() {
        g_calls.clear();
      }

      //! A small file of the given bytes in the test directory.
      std::string rawFile(const std::string &name, const std::string &bytes) {
        // The string carries its own length, so the content may include zero bytes if the caller
        // gives the length of its literal.
        std::string path = dir.file(name);
        OrvaTest::writeFile(path, bytes);
        return path;
      }
  };
}


// --- Layouts, against files laid out by GDAL and by the fixture generator ---

TEST_F(ProcessImportTest, EveryLayoutThroughTheFunction) {
  for (const RawCase &c : rawCases()) {
    SCOPED_TRACE(c.name);
    // The constructor clears the list once per test, but this loop makes many runs, and the count
    // below is per case.
    g_calls.clear();
    TestImport p;
    describe(p, c);
    std::ostringstream captured;
    // Progress is printed to std::cout, so its buffer is swapped for one that can be inspected.
    // Errors are turned into text inside errorsOf, which lets the next line put the old buffer
    // back even after a failed run; an assertion that left the test earlier would leave std::cout
    // pointing at a destroyed stream.
    std::streambuf *old = std::cout.rdbuf(captured.rdbuf());
    std::string errors = OrvaTest::errorsOf([&] { p.StartProcess(record); });
    std::cout.rdbuf(old);
    ASSERT_EQ(errors, "");

    // One call per line of each band, in file order, each a one-line buffer at (1, l, b).
    ASSERT_EQ((int) g_calls.size(), c.nl * c.nb);
    for (size_t k = 0; k < g_calls.size(); k++) {
      const Call &call = g_calls[k];
      int l, b;
      if (c.org == "BSQ") { b = k / c.nl + 1; l = k % c.nl + 1; }
      else { l = k / c.nb + 1; b = k % c.nb + 1; }
      ASSERT_EQ(call.ns, c.ns);
      ASSERT_EQ(call.nl, 1);
      ASSERT_EQ(call.nb, 1);
      ASSERT_EQ(call.s, 1);
      ASSERT_EQ(call.l, l);
      ASSERT_EQ(call.b, b);
      for (int s = 0; s < c.ns; s++) {
        double want = c.values[((b - 1) * c.nl + (l - 1)) * c.ns + s];
        ASSERT_TRUE(same(call.values[s], want))
            << "sample " << s + 1 << " line " << l << " band " << b << ": "
            << call.values[s] << " != " << want;
      }
    }

    // The progress reaches 100 % exactly at the last step (one more would raise).
    std::string text = captured.str();
    EXPECT_EQ(text.find("Importing\n"), 0u) << text;
    // The distance from the first "100% Processed" to the end equals the length of that text only
    // if it is the last thing printed and is printed once.
    EXPECT_EQ(text.size() - text.find("100% Processed\n"), std::string("100% Processed\n").size())
        << text;

    // The kept pieces, in the shapes of the organisation.
    if (c.save.count("filehead")) {
      EXPECT_EQ(hexOf(p.FileHeader(), c.sizes[0]), c.fileHeader);
    }
    if (c.save.count("datahead")) {
      EXPECT_EQ(hexList(p.DataHeader(), c.sizes[1]), c.dataHeader);
    }
    if (c.save.count("datatrail")) {
      EXPECT_EQ(hexList(p.DataTrailer(), c.sizes[2]), c.dataTrailer);
    }
    if (c.save.count("prefix")) {
      std::vector<std::vector<std::string>> got;
      // The inner lists are compared together with their number and order, so a piece filed under
      // the wrong line or band fails even when its bytes are right.
      for (const std::vector<char *> &inner : p.DataPrefix()) got.push_back(hexList(inner, c.sizes[3]));
      EXPECT_EQ(got, c.prefix);
    }
    if (c.save.count("suffix")) {
      std::vector<std::vector<std::string>> got;
      for (const std::vector<char *> &inner : p.DataSuffix()) got.push_back(hexList(inner, c.sizes[4]));
      EXPECT_EQ(got, c.suffix);
    }
    if (c.save.count("trailer")) {
      EXPECT_EQ(p.fileTrailerBytes(), (int) c.trailer.size() / 2);
      // Stops the test on a null pointer, because the next line reads through it.
      ASSERT_NE(p.FileTrailer(), nullptr);
      EXPECT_EQ(hexOf(p.FileTrailer(), p.fileTrailerBytes()), c.trailer);
    }
  }
}

// Runs the same cases without a function, which sends the pixels into the cube instead. Only the
// precision differs from the other route: a Real cube holds floats, so each expected value is
// first passed through asStoredReal.
TEST_F(ProcessImportTest, EveryLayoutIntoACube) {
  for (const RawCase &c : rawCases()) {
    SCOPED_TRACE(c.name);
    std::string out = dir.file(c.name + ".cub");
    {
      // The inner scope ends the import before the cube is opened again for reading.
      TestImport p;
      describe(p, c);
      Cube *cube = p.SetOutputCube(out, DidoDidributeOutput("+Real"));
      EXPECT_EQ(cube->getSampleCount(), c.ns);
      EXPECT_EQ(cube->getLineCount(), c.nl);
      EXPECT_EQ(cube->getBandCount(), c.nb);
      std::string errors = OrvaTest::errorsOf([&] { p.StartProcess(); });
      ASSERT_EQ(errors, "");
      p.EndProcess();
    }
    std::vector<double> got = cubeValues(out);
    // Has to stop the test on a mismatch, as the loop indexes both lists with the same counter.
    ASSERT_EQ(got.size(), c.values.size());
    for (size_t i = 0; i < got.size(); i++) {
      ASSERT_TRUE(same(got[i], asStoredReal(c.values[i])))
          << "value " << i << ": " << got[i] << " != " << c.values[i];
    }
  }
}

TEST_F(ProcessImportTest, TheSameBytesInEachOrganisation) {
  // Twelve bytes 1..12 as 3 samples x 2 lines x 2 bands.
  std::string bytes;
  // Each byte equals its 1-based position in the file, so a wrong pixel tells directly which byte
  // was read in its place.
  for (int i = 1; i <= 12; i++) bytes += (char) i;
  std::string file = rawFile("twelve.raw", bytes);
  struct Case {
    ProcessImport::Interleave org;
    std::vector<std::vector<double>> lines;  // line 1 band 1, line 2 band 1, line 1 band 2, ...
  } cases[] = {
    {ProcessImport::BSQ, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}},
    {ProcessImport::BIL, {{1, 2, 3}, {7, 8, 9}, {4, 5, 6}, {10, 11, 12}}},
    {ProcessImport::BIP, {{1, 3, 5}, {7, 9, 11}, {2, 4, 6}, {8, 10, 12}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.org);
    std::string out = dir.file("twelve" + iString((int) c.org) + ".cub");
    {
      ProcessImport p;
      p.SetInputFile(file);
      p.SetPixelType(UnsignedByte);
      p.SetDimensions(3, 2, 2);
      p.SetByteOrder(Lsb);
      p.SetOrganization(c.org);
      p.SetOutputCube(out, DidoDidributeOutput("+Real"));
      p.StartProcess();
    }
    std::vector<double> want;
    for (const std::vector<double> &line : c.lines) want.insert(want.end(), line.begin(), line.end());
    EXPECT_EQ(cubeValues(out), want);
  }
}

TEST_F(ProcessImportTest, TheOutputCannotBeTheFileItImports) {
  std::string bytes;
  for (int i = 1; i <= 12; i++) bytes += (char) i;
  // Raw bytes under a cube's name, and a link to them.
  std::string file = rawFile("raw.cub", bytes);
  // The link has another name but leads to the same file, so a check that compared only the names
  // would let it through.
  ASSERT_EQ(::symlink(file.c_str(), dir.file("link.cub").c_str()), 0);
  // Three spellings of one file: the name itself, the name without its extension, which the import
  // completes with ".cub", and the link.
  for (std::string const &out : {file, dir.file("raw"), dir.file("link.cub")}) {
    SCOPED_TRACE(out);
    ProcessImport p;
    p.SetInputFile(file);
    p.SetPixelType(UnsignedByte);
    p.SetDimensions(3, 2, 2);
    // The refusal must come from SetOutputCube and not from the run, since creating the cube would
    // already overwrite the raw bytes.
    expectError([&] { p.SetOutputCube(out, DidoDidributeOutput("+Real")); },
                iException::UserError,
                "The output [" + out + (out == dir.file("raw") ? ".cub" : "") +
                "] names the same file [" + file + "] as the input [" + file + "]; choose "
                "another output file, as writing it would destroy the input the run reads");
    // The error alone is not enough: the input also has to be unchanged after it.
    EXPECT_EQ(OrvaTest::readFile(file), bytes);
  }
}

TEST_F(ProcessImportTest, InterleavedLineRecordsWithPrefixesAndSuffixes) {
  // A line record (one band of a line interleaved by line, all bands of a
  // line interleaved by pixel) is a prefix, its pixels and a suffix. The
  // file is laid out here from distinct signed words in the most
  // significant byte first order; prefix and suffix bytes are other words
  // that a misplaced read would take for pixels.
  struct Case {
    ProcessImport::Interleave org;
    int ns, nl, nb, prefix, suffix;
  } cases[] = {
    {ProcessImport::BIP, 2, 2, 2, 0, 1}, {ProcessImport::BIP, 5, 4, 3, 0, 4},
    {ProcessImport::BIP, 3, 2, 2, 1, 0}, {ProcessImport::BIP, 4, 3, 3, 3, 2},
    {ProcessImport::BIP, 1, 3, 4, 2, 5}, {ProcessImport::BIL, 2, 2, 2, 0, 1},
    {ProcessImport::BIL, 5, 4, 3, 0, 4}, {ProcessImport::BIL, 4, 3, 3, 3, 2},
  };
  auto value = [](int s, int l, int b) { return 1000 * b + 100 * l + s; };
  for (const Case &c : cases) {
    SCOPED_TRACE(iString(c.org == ProcessImport::BIP ? "BIP " : "BIL ") + iString(c.ns) +
                 "x" + iString(c.nl) + "x" + iString(c.nb) + " prefix " +
                 iString(c.prefix) + " suffix " + iString(c.suffix));
    std::string bytes;
    // Runs on across all records of a case, so neighbouring prefixes and suffixes differ and a
    // swapped pair shows up. The pattern repeats after 128 bytes.
    int filler = 0;
    std::vector<std::string> prefixes, suffixes;  // one of each per record
    auto junk = [&](int n) {
      std::string out;
      // Each filler byte has its top bit set. Read as the first byte of a signed word it gives a
      // negative number, and no pixel in this test is negative.
      for (int i = 0; i < n; i++) out += (char) (0x80 | (filler++ & 0x7f));
      return out;
    };
    // High byte first, matching the Msb order set on the import: 1101 is written as the bytes 04
    // 4d.
    auto word = [](int v) { return std::string{(char) (v >> 8), (char) (v & 0xff)}; };
    for (int l = 1; l <= c.nl; l++) {
      // A pixel-interleaved line is one record for all its bands, so it gets one prefix and one
      // suffix; a line-interleaved line has one record per band.
      int records = (c.org == ProcessImport::BIP) ? 1 : c.nb;
      for (int r = 1; r <= records; r++) {
        prefixes.push_back(junk(c.prefix));
        bytes += prefixes.back();
        if (c.org == ProcessImport::BIP) {
          // The band runs fastest within a pixel-interleaved line. In the other branch the record
          // number r is itself the band.
          for (int s = 1; s <= c.ns; s++)
            for (int b = 1; b <= c.nb; b++) bytes += word(value(s, l, b));
        }
        else {
          for (int s = 1; s <= c.ns; s++) bytes += word(value(s, l, r));
        }
        suffixes.push_back(junk(c.suffix));
        bytes += suffixes.back();
      }
    }
    // The four extra bytes become the file trailer. They come out as "tail" only if the run ended
    // exactly behind the last suffix.
    std::string file = rawFile("records.raw", bytes + "tail");
    std::string out = dir.file("records.cub");
    TestImport p;
    p.SetInputFile(file);
    p.SetPixelType(SignedWord);
    p.SetDimensions(c.ns, c.nl, c.nb);
    p.SetByteOrder(Msb);
    p.SetOrganization(c.org);
    p.SetDataPrefixBytes(c.prefix);
    p.SetDataSuffixBytes(c.suffix);
    // Guarded because SaveDataPrefix refuses a size of 0; the comparison further down has the same
    // guard, as DataPrefix raises when nothing was asked to be kept.
    if (c.prefix) p.SaveDataPrefix();
    if (c.suffix) p.SaveDataSuffix();
    p.SetFileTrailerBytes(1);
    p.SaveFileTrailer();
    p.SetOutputCube(out, DidoDidributeOutput("+Real"));
    ASSERT_EQ(OrvaTest::errorsOf([&] { p.StartProcess(); }), "");

    // Every record's prefix and suffix, in the line's (band 1's) lists.
    std::vector<std::vector<std::string>> wantPrefix, wantSuffix;
    for (size_t k = 0; k < (size_t) c.nl * c.nb; k++) {
      size_t record = (c.org == ProcessImport::BIP) ? k / c.nb : k;
      bool holds = (c.org == ProcessImport::BIL) || k % c.nb == 0;
      wantPrefix.push_back(holds ? std::vector<std::string>{hexOf(prefixes[record].data(), c.prefix)}
                                 : std::vector<std::string>{});
      wantSuffix.push_back(holds ? std::vector<std::string>{hexOf(suffixes[record].data(), c.suffix)}
                                 : std::vector<std::string>{});
    }
    if (c.prefix) {
      std::vector<std::vector<std::string>> got;
      for (const std::vector<char *> &inner : p.DataPrefix()) got.push_back(hexList(inner, c.prefix));
      EXPECT_EQ(got, wantPrefix);
    }
    if (c.suffix) {
      std::vector<std::vector<std::string>> got;
      for (const std::vector<char *> &inner : p.DataSuffix()) got.push_back(hexList(inner, c.suffix));
      EXPECT_EQ(got, wantSuffix);
    }
    // The size was set to 1 before the run, so reading all four characters also shows that the run
    // replaced it.
    EXPECT_EQ(std::string(p.FileTrailer(), p.fileTrailerBytes()), "tail");
    // The import is still in scope here, so the cube is finished explicitly before it is read
    // back.
    p.EndProcess();

    std::vector<double> got = cubeValues(out);
    ASSERT_EQ(got.size(), (size_t) c.ns * c.nl * c.nb);
    size_t i = 0;
    for (int b = 1; b <= c.nb; b++)
      for (int l = 1; l <= c.nl; l++)
        for (int s = 1; s <= c.ns; s++, i++)
          ASSERT_EQ(got[i], value(s, l, b)) << "sample " << s << " line " << l << " band " << b;
  }
}

TEST_F(ProcessImportTest, InterleavedFilesIntoCubesLargerThanTheChunkCache) {
  // 512 x 200 x 3 bytes become a 1.2 MiB Real cube, past the size at which the
  // cube starts freeing chunks while the bands are written in turn.
  const int ns = 512, nl = 200, nb = 3;
  // Stays within a byte, and 7 shares no factor with 256, so 256 samples in a row all differ.
  // Lines shift the pattern by 3 and bands by 101, which makes data written to the wrong line or
  // band visible. The first pixel is 7 + 3 + 101 = 111.
  auto value = [](int s, int l, int b) { return (s * 7 + l * 3 + b * 101) % 256; };
  struct Case {
    ProcessImport::Interleave org;
    // Tiled and band-sequential cubes group their pixels differently, so writing the bands in turn
    // touches their chunks in a different pattern.
    std::string attribute;
  } cases[] = {
    {ProcessImport::BIL, "+Real+Tile"},
    {ProcessImport::BIL, "+Real+Bsq"},
    {ProcessImport::BIP, "+Real+Tile"},
    {ProcessImport::BIP, "+Real+Bsq"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attribute + (c.org == ProcessImport::BIL ? " BIL" : " BIP"));
    std::string bytes;
    for (int l = 1; l <= nl; l++) {
      if (c.org == ProcessImport::BIL) {
        for (int b = 1; b <= nb; b++)
          for (int s = 1; s <= ns; s++) bytes += (char) value(s, l, b);
      }
      else {
        for (int s = 1; s <= ns; s++)
          for (int b = 1; b <= nb; b++) bytes += (char) value(s, l, b);
      }
    }
    std::string file = rawFile("big.raw", bytes);
    std::string out = dir.file("big.cub");
    {
      ProcessImport p;
      p.SetInputFile(file);
      p.SetPixelType(UnsignedByte);
      p.SetDimensions(ns, nl, nb);
      p.SetByteOrder(Lsb);
      p.SetOrganization(c.org);
      p.SetOutputCube(out, DidoDidributeOutput(c.attribute));
      // Swallows the progress text; as above, the old buffer is put back before an assertion can
      // leave the test.
      std::ostringstream quiet;
      std::streambuf *old = std::cout.rdbuf(quiet.rdbuf());
      std::string errors = OrvaTest::errorsOf([&] { p.StartProcess(); });
      std::cout.rdbuf(old);
      ASSERT_EQ(errors, "");
    }
    std::vector<double> got = cubeValues(out);
    // Counts the mismatches and checks the sum once, which spares 307200 separate assertions and
    // keeps a failure readable.
    size_t i = 0, wrong = 0;
    for (int b = 1; b <= nb; b++)
      for (int l = 1; l <= nl; l++)
        for (int s = 1; s <= ns; s++, i++) wrong += got[i] != value(s, l, b);
    EXPECT_EQ(wrong, 0u);
  }
}

TEST_F(ProcessImportTest, ASecondRunAppendsToTheKeptLists) {
  // 2 samples x 1 line x 2 bands of bytes, each line with a 1-byte prefix.
  std::string file = rawFile("pre.raw", std::string("\x01\x0a\x0b\x02\x0c\x0d", 6));
  TestImport p;
  p.SetInputFile(file);
  p.SetPixelType(UnsignedByte);
  // No organisation is set, so the expected result also depends on the import's default keeping
  // each band's line in one piece.
  p.SetDimensions(2, 1, 2);
  p.SetByteOrder(Msb);
  p.SetDataPrefixBytes(1);
  p.SaveDataPrefix();
  p.StartProcess(record);
  p.StartProcess(record);
  std::vector<std::vector<char *>> lists = p.DataPrefix();
  // Two runs with two lists each: entries 0 and 1 come from the first run, 2 and 3 repeat them. A
  // caller that runs an import again has to look for the new pieces at the end.
  ASSERT_EQ(lists.size(), 4u);
  EXPECT_EQ(lists[0][0][0], 1);
  EXPECT_EQ(lists[1][0][0], 2);
  EXPECT_EQ(lists[2][0][0], 1);
  EXPECT_EQ(lists[3][0][0], 2);
  EXPECT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[3].values, (std::vector<double>{12, 13}));
}


// --- Failures of a run ---

TEST_F(ProcessImportTest, ARunChecksItsSettingsBeforeOpeningTheFile) {
  std::string file = rawFile("four.raw", "abcd");
  // A complete and valid description of the four bytes. Most cases start from it and spoil one
  // setting, so the error can have only that cause.
  auto ready = [&](ProcessImport &p) {
    p.SetInputFile(file);
    p.SetPixelType(UnsignedByte);
    p.SetDimensions(2, 2, 1);
    p.SetByteOrder(Lsb);
  };
  struct Case {
    const char *what;
    std::function<void(ProcessImport &)> setup;
    // False selects the StartProcess overload without a function, which needs an output cube.
    bool withFunction;
    iException::errType type;
    std::string message;
  } cases[] = {
    {"organisation 0", [&](ProcessImport &p) { ready(p); p.SetOrganization((ProcessImport::Interleave) 0); },
     true, iException::ProgrammerError, "File [" + file + "] is not in a supported organization."},
    {"organisation 5", [&](ProcessImport &p) { ready(p); p.SetOrganization((ProcessImport::Interleave) 5); },
     true, iException::ProgrammerError, "File [" + file + "] is not in a supported organization."},
    {"JPEG 2000", [&](ProcessImport &p) { ready(p); p.SetOrganization(ProcessImport::JP2); },
     true, iException::UserError,
     "Unable to open the decoder because the source file does not have valid JP2 format "
     "content [" + file + "]"},
    {"no byte order", [&](ProcessImport &p) { ready(p); p.SetByteOrder(NoByteOrder); },
     true, iException::ProgrammerError, "Invalid parameter-InputEndian must be LSB or MSB"},
    {"no input file", [&](ProcessImport &p) { p.SetPixelType(UnsignedByte); p.SetDimensions(2, 2, 1); },
     true, iException::ProgrammerError, "The input file is not set.  Use SetInputFile() first."},
    {"no dimensions", [&](ProcessImport &p) { p.SetInputFile(file); p.SetPixelType(UnsignedByte); },
     true, iException::ProgrammerError, "The dimensions are not set.  Use SetDimensions() first."},
    {"no pixel type", [&](ProcessImport &p) { p.SetInputFile(file); p.SetDimensions(2, 2, 1); },
     true, iException::ProgrammerError, "The pixel type is not set.  Use SetPixelType() first."},
    {"no cube and no function", [&](ProcessImport &p) { ready(p); },
     false, iException::ProgrammerError,
     "There is no output cube to import into.  Use SetOutputCube() first, or give "
     "StartProcess a function."},
    {"short base list", [&](ProcessImport &p) {
       // The file has 4 bytes while 2 x 1 x 3 pixels need 6, so getting the message about the
       // lists also shows that they are checked before the data runs out.
       ready(p); p.SetDimensions(2, 1, 3); p.SetBase({1.0, 2.0}); p.SetMultiplier({1.0, 2.0, 3.0}); },
     true, iException::ProgrammerError,
     "The base and multiplier need one value, or one value for each of the [3] bands; there "
     "are [2] base and [3] multiplier values"},
    {"short multiplier list", [&](ProcessImport &p) {
       // Several bases with a single multiplier are refused, although a single base with several
       // multipliers is accepted, as the end of this test shows.
       ready(p); p.SetDimensions(2, 1, 3); p.SetBase({1.0, 2.0, 3.0}); p.SetMultiplier(2.0); },
     true, iException::ProgrammerError,
     "The base and multiplier need one value, or one value for each of the [3] bands; there "
     "are [3] base and [1] multiplier values"},
    {"empty base list", [&](ProcessImport &p) { ready(p); p.SetBase(std::vector<double>()); },
     true, iException::ProgrammerError,
     "The base and multiplier need one value, or one value for each of the [1] bands; there "
     "are [0] base and [1] multiplier values"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    ProcessImport p;
    c.setup(p);
    if (c.withFunction) expectError([&] { p.StartProcess(record); }, c.type, c.message);
    else expectError([&] { p.StartProcess(); }, c.type, c.message);
    // The function must not have been called at all: a setting that was found wrong only during
    // the loop would leave some lines behind.
    EXPECT_TRUE(g_calls.empty());
  }

  // One base value and several multipliers: the first multiplier serves every band.
  ProcessImport p;
  ready(p);
  p.SetDimensions(2, 1, 2);
  p.SetBase(1.0);
  p.SetMultiplier({2.0, 100.0});
  p.StartProcess(record);
  ASSERT_EQ(g_calls.size(), 2u);
  // Band 2 is 'c' and 'd', 99 and 100, which give 99 * 2 + 1 = 199 and 201. Had the second
  // multiplier been used, the first of them would be 9901.
  EXPECT_EQ(g_calls[1].values, (std::vector<double>{'c' * 2.0 + 1, 'd' * 2.0 + 1}));
}

TEST_F(ProcessImportTest, AnOutputCubeOfOtherDimensionsIsRefused) {
  std::string file = rawFile("four.raw", "abcd");
  ProcessImport p;
  p.SetInputFile(file);
  p.SetPixelType(UnsignedByte);
  p.SetDimensions(2, 2, 1);
  p.SetByteOrder(Lsb);
  p.SetOutputCube(dir.file("o.cub"), DidoDidributeOutput("+Real"));
  // Changes the description after the cube exists. Both shapes hold four pixels, so comparing only
  // the number of pixels would not notice it.
  p.SetDimensions(4, 1, 1);
  expectError([&] { p.StartProcess(); }, iException::ProgrammerError,
              "The output cube [2, 2, 1] does not have the dimensions of the input file [4, 1, 1]");
}

TEST_F(ProcessImportTest, AFileThatCannotBeOpened) {
  std::string file = rawFile("gone.raw", "abcd");
  ProcessImport p;
  p.SetInputFile(file);
  p.SetPixelType(UnsignedByte);
  p.SetDimensions(2, 2, 1);
  p.SetByteOrder(Lsb);
  // Removed only now because SetInputFile already refuses a file that does not exist; this way the
  // failure is left to the run.
  std::remove(file.c_str());
  expectError([&] { p.StartProcess(record); }, iException::IoError,
              "Cannot open input file [" + file + "]");
}

TEST_F(ProcessImportTest, ReadsThatDoNotFitTheFileFailBeforeAnyAllocation) {
  // 3 x 2 x 2 SignedWord with a 2-byte prefix per line: 32 bytes, of which 29 are there.
  std::string bytes(29, '\x01');
  std::string file = rawFile("short.raw", bytes);
  struct Case {
    const char *what;
    std::function<void(ProcessImport &)> setup;
    // Offset and full length of the read that fails, as text for the message. The length is what
    // was asked for, not what was left in the file.
    std::string position, count;
    size_t calls;  // lines handed on before the failure
  } cases[] = {
    {"truncated data", [](ProcessImport &p) { p.SetDataPrefixBytes(2); }, "26", "6", 3},
    {"kept prefix past the end", [](ProcessImport &p) {
       // Each record takes 2 + 6 + 6 = 14 bytes, so the third starts at 28. Its prefix is kept and
       // must therefore be read, and those 2 bytes already fail; a prefix that is merely skipped
       // would let the failure wait for the pixels.
       p.SetDataPrefixBytes(2); p.SaveDataPrefix(); p.SetDataSuffixBytes(6); }, "28", "2", 2},
    {"huge samples", [](ProcessImport &p) { p.SetDimensions(INT_MAX, 1, 1); },
     "0", "4294967294", 0},
    {"huge interleaved unit", [](ProcessImport &p) {
       // One line of all bands is 65536 * 65536 * 2 = 8589934592 bytes. In 32 bits that product
       // would wrap to 0, so the size has to be computed in a wider type.
       p.SetDimensions(65536, 1, 65536); p.SetOrganization(ProcessImport::BIP); },
     "0", "8589934592", 0},
    {"kept file header longer than the file", [](ProcessImport &p) {
       // A kept header is read as a block, so the failure is at position 0 with the header's own
       // length. When the header is only skipped, the first read of pixels fails instead.
       p.SetFileHeaderBytes(INT_MAX); p.SaveFileHeader(); }, "0", "2147483647", 0},
    {"header skip past the end", [](ProcessImport &p) { p.SetFileHeaderBytes(INT_MAX); },
     "2147483647", "6", 0},
    {"position beyond 32 bits", [](ProcessImport &p) {
       // The two skips add up to 4294967294, which a 32-bit signed position cannot hold; the
       // message must show the true sum.
       p.SetFileHeaderBytes(INT_MAX); p.SetDataHeaderBytes(INT_MAX); }, "4294967294", "6", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    ProcessImport p;
    p.SetInputFile(file);
    p.SetPixelType(SignedWord);
    p.SetDimensions(3, 2, 2);
    p.SetByteOrder(Msb);
    // Applied after the common settings so that a case can override them.
    c.setup(p);
    expectError([&] { p.StartProcess(record); }, iException::IoError,
                "Cannot read file [" + file + "]. Position [" + c.position + "]. Byte count [" +
                c.count + "]");
    EXPECT_EQ(g_calls.size(), c.calls);
  }
}

TEST_F(ProcessImportTest, LinesBeforeAFailureStayInTheCube) {
  // Five bytes for three lines of two: the third line starts at position 4 and needs 2 bytes where
  // one is left.
  std::string file = rawFile("short.raw", std::string("\x01\x02\x03\x04\x05", 5));
  std::string out = dir.file("partial.cub");
  {
    ProcessImport p;
    p.SetInputFile(file);
    p.SetPixelType(UnsignedByte);
    p.SetDimensions(2, 3, 1);
    p.SetByteOrder(Lsb);
    p.SetOutputCube(out, DidoDidributeOutput("+Real"));
    expectError([&] { p.StartProcess(); }, iException::IoError,
                "Cannot read file [" + file + "]. Position [4]. Byte count [2]");
  }
  // Only pixels of the two complete lines are checked. What the cube holds for the line that
  // failed is left open.
  std::vector<double> got = cubeValues(out);
  EXPECT_EQ(got[0], 1.0);
  EXPECT_EQ(got[3], 4.0);
}

TEST_F(ProcessImportTest, AFailingFunctionEndsTheRunAndKeepsWhatWasAppended) {
  // 1 sample x 3 lines of bytes, each line with a kept 1-byte prefix.
  std::string file = rawFile("p.raw", std::string("\x0a\x01\x0b\x02\x0c\x03", 6));
  ProcessImport p;
  p.SetInputFile(file);
  p.SetPixelType(UnsignedByte);
  p.SetDimensions(1, 3, 1);
  p.SetByteOrder(Lsb);
  // Line interleaving keeps one list per line and band, so the number of lists tells how many
  // lines were completed. A band-sequential import collects a whole band in one list and would not
  // show it.
  p.SetOrganization(ProcessImport::BIL);
  p.SetDataPrefixBytes(1);
  p.SaveDataPrefix();
  expectError([&] { p.StartProcess(failOnSecondCall); }, iException::UserError, "stop here");
  // The first line's list was appended; the second's is freed with the failed run.
  std::vector<std::vector<char *>> lists = p.DataPrefix();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0][0][0], 0x0a);
}


// --- Settings ---

TEST_F(ProcessImportTest, SettersRefuseBadValues) {
  // These errors come from the setter or getter itself, before any run. A size of 0 is accepted
  // while a negative one is not, but the matching Save method then refuses to keep nothing, which
  // is why the sizes must be set first.
  struct Case {
    std::function<void(ProcessImport &)> call;
    iException::errType type;
    std::string message;
  } cases[] = {
    {[](ProcessImport &p) { p.SetPixelType(SignedByte); }, iException::ProgrammerError,
     "Unsupported pixel type [SignedByte]"},
    {[](ProcessImport &p) { p.SetPixelType(Double); }, iException::ProgrammerError,
     "Unsupported pixel type [Double]"},
    {[](ProcessImport &p) { p.SetPixelType((PixelType) 42); }, iException::ProgrammerError,
     "Unsupported pixel type [Error]"},
    {[](ProcessImport &p) { p.SetDimensions(10, 0, 1); }, iException::ProgrammerError,
     "Illegal dimension [10, 0, 1]"},
    {[](ProcessImport &p) { p.SetDimensions(-1, 2, 3); }, iException::ProgrammerError,
     "Illegal dimension [-1, 2, 3]"},
    {[](ProcessImport &p) { p.SetFileHeaderBytes(-1); }, iException::ProgrammerError,
     "Illegal file header size [-1]"},
    {[](ProcessImport &p) { p.SetFileTrailerBytes(-2); }, iException::ProgrammerError,
     "Illegal file trailer size [-2]"},
    {[](ProcessImport &p) { p.SetDataHeaderBytes(-3); }, iException::ProgrammerError,
     "Illegal data header size [-3]"},
    {[](ProcessImport &p) { p.SetDataTrailerBytes(-4); }, iException::ProgrammerError,
     "Illegal data trailer size [-4]"},
    {[](ProcessImport &p) { p.SetDataPrefixBytes(-5); }, iException::ProgrammerError,
     "Illegal data prefix size [-5]"},
    {[](ProcessImport &p) { p.SetDataSuffixBytes(-6); }, iException::ProgrammerError,
     "Illegal data suffix size [-6]"},
    {[](ProcessImport &p) { p.SetFileHeaderBytes(0); p.SaveFileHeader(); },
     iException::ProgrammerError,
     "File header bytes equals 0.  There is nothing to save.  Use SetFileHeaderBytes() first."},
    {[](ProcessImport &p) { p.SaveFileTrailer(); }, iException::ProgrammerError,
     "File trailer bytes equals 0.  There is nothing to save.  Use SetFileTrailerBytes() first."},
    {[](ProcessImport &p) { p.SaveDataHeader(); }, iException::ProgrammerError,
     "Data header bytes equals 0.  There is nothing to save.  Use SetDataHeaderBytes() first."},
    {[](ProcessImport &p) { p.SaveDataTrailer(); }, iException::ProgrammerError,
     "Data trailer bytes equals 0.  There is nothing to save.  Use SetDataTrailerBytes() first."},
    {[](ProcessImport &p) { p.SaveDataPrefix(); }, iException::ProgrammerError,
     "Data prefix bytes equals 0.  There is nothing to save.  Use SetDataPrefixBytes() first."},
    {[](ProcessImport &p) { p.SaveDataSuffix(); }, iException::ProgrammerError,
     "Data suffix bytes equals 0.  There is nothing to save.  Use SetDataSuffixBytes() first."},
    {[](ProcessImport &p) { p.FileHeader(); }, iException::ProgrammerError,
     "File header was not saved.  Use SaveFileHeader()."},
    {[](ProcessImport &p) { p.FileTrailer(); }, iException::ProgrammerError,
     "File trailer was not saved.  Use SaveFileTrailer()"},
    {[](ProcessImport &p) { p.DataHeader(); }, iException::ProgrammerError,
     "Data header was not saved.  Use SaveDataHeader()"},
    {[](ProcessImport &p) { p.DataTrailer(); }, iException::ProgrammerError,
     "Data trailer was not saved.  Use SaveDataTrailer()"},
    {[](ProcessImport &p) { p.DataPrefix(); }, iException::ProgrammerError,
     "Data prefix was not saved.  Use SaveDataPrefix()"},
    {[](ProcessImport &p) { p.DataSuffix(); }, iException::ProgrammerError,
     "Data suffix was not saved.  Use SaveDataSuffix()"},
    {[](ProcessImport &p) { p.SetInputFile("/nonexistent/raw.dat"); }, iException::UserError,
     "File [/nonexistent/raw.dat] does not exist"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    // A new import for each case, so no setting from an earlier case can satisfy or spoil the
    // next.
    ProcessImport p;
    expectError([&] { c.call(p); }, c.type, c.message);
  }

  // Kept kinds switched on read back as null before a run.
  ProcessImport p;
  p.SetFileHeaderBytes(4);
  p.SaveFileHeader();
  // Null means that keeping was asked for but no run has read the bytes yet. Without
  // SaveFileHeader the same call raises an error instead.
  EXPECT_EQ(p.FileHeader(), nullptr);
  p.SetFileTrailerBytes(1);
  p.SaveFileTrailer();
  EXPECT_EQ(p.FileTrailer(), nullptr);
  EXPECT_EQ(p.GetProgress()->Text(), "Importing");
}

// In these cases ranges may meet at an end or be the same single value, but an end that falls
// inside another range is refused: [0,10] with [10,20] passes, [0,10] with [5,20] does not. A
// value shared by two ranges goes to the first in the test order, so 10 becomes Null. A new range
// is also checked against the old one of its own kind before it replaces it.
TEST_F(ProcessImportTest, SpecialPixelRangesAndTheirOverlapRule) {
  struct Case {
    const char *what;
    std::function<void(ProcessImport &)> calls;
    std::string error;                          // user error of the last call, if any
    // Checked after a refused call as well, because a refusal must leave the stored ranges as they
    // were: once LRS [5,20] is refused next to Null [0,10], 5 is still Null and 20 stays 20.
    std::vector<std::pair<double, double>> tests;  // raw value, TestPixel result
  } cases[] = {
    {"nothing set", [](ProcessImport &) {}, "",
     {{0.0, 0.0}, {-DBL_MAX, -DBL_MAX}, {DBL_MAX, DBL_MAX}}},
    {"identical single values", [](ProcessImport &p) { p.SetNull(0, 0); p.SetLRS(0, 0); }, "",
     {{0.0, Null}}},
    {"overlap", [](ProcessImport &p) { p.SetNull(0, 10); p.SetLRS(5, 20); },
     "The LRS range [5.0,20.0] overlaps the NULL range [0.0,10.0]", {{5.0, Null}, {20.0, 20.0}}},
    {"touching", [](ProcessImport &p) { p.SetNull(0, 10); p.SetLRS(10, 20); }, "",
     {{10.0, Null}, {15.0, Lrs}, {20.0, Lrs}, {20.5, 20.5}}},
    {"the old range of the same kind", [](ProcessImport &p) { p.SetNull(0, 0); p.SetNull(-1, 1); },
     "The Null range [-1.0,1.0] overlaps the NULL range [0.0,0.0]", {{0.0, Null}, {1.0, 1.0}}},
    {"a new range replaces the old", [](ProcessImport &p) { p.SetNull(0, 0); p.SetNull(5, 5); }, "",
     {{0.0, 0.0}, {5.0, Null}}},
    {"inside a stored range", [](ProcessImport &p) { p.SetHRS(200, 255); p.SetHIS(250, 250); },
     "The HIS range [250.0,250.0] overlaps the HRS range [200.0,255.0]", {{250.0, Hrs}}},
    {"on the end of a stored range", [](ProcessImport &p) { p.SetHRS(200, 255); p.SetHIS(255, 255); },
     "", {{255.0, Hrs}, {199.0, 199.0}}},
    {"enclosing a stored range", [](ProcessImport &p) { p.SetLIS(3, 4); p.SetHIS(1, 7); },
     "The HIS range [1.0,7.0] overlaps the LIS range [3.0,4.0]", {{3.5, Lis}}},
    {"fourteen digits", [](ProcessImport &p) { p.SetLRS(0.1234567890123456, 1); p.SetLIS(0.5, 0.5); },
     "The LIS range [0.5,0.5] overlaps the LRS range [0.12345678901235,1.0]", {}},
    {"min above max never matches", [](ProcessImport &p) { p.SetHIS(9, 1); }, "",
     {{5.0, 5.0}, {9.0, 9.0}}},
    {"the test order is Null, HRS, LRS, HIS, LIS",
     [](ProcessImport &p) { p.SetLIS(1, 1); p.SetHIS(1, 1); p.SetLRS(1, 1); p.SetHRS(1, 1); }, "",
     {{1.0, Hrs}}},
    {"the order without HRS", [](ProcessImport &p) { p.SetLIS(1, 1); p.SetHIS(1, 1); p.SetLRS(1, 1); },
     "", {{1.0, Lrs}}},
    {"special values in order, stopped by an overlap",
     [](ProcessImport &p) { p.SetHIS(2, 8); p.SetSpecialValues(0, 1, 5, 9, 10); },
     "The LIS range [5.0,5.0] overlaps the HIS range [2.0,8.0]",
     {{0.0, Null}, {1.0, Lrs}, {5.0, His}, {9.0, 9.0}}},
    {"not a number", [](ProcessImport &p) { p.SetNull(-1e300, 1e300); }, "",
     {{NAN, NAN}, {3.0, Null}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ProcessImport p;
    if (c.error.empty()) {
      EXPECT_EQ(OrvaTest::errorsOf([&] { c.calls(p); }), "");
    }
    else {
      // SetSpecialValues can fail half-way. With HIS at [2,8], the call with 0, 1, 5, 9 and 10
      // stores Null and LRS and stops at LIS 5, so 5 is still His and 9, meant for HRS, is an
      // ordinary value.
      expectError([&] { c.calls(p); }, iException::UserError, c.error);
    }
    for (const auto &t : c.tests) {
      // Compared through same because a NaN lies in no range, all comparisons with it being false,
      // and has to come back as a NaN.
      EXPECT_TRUE(same(p.TestPixel(t.first), t.second))
          << t.first << " -> " << p.TestPixel(t.first) << ", expected " << t.second;
    }
  }
}


// --- The output cube from a program parameter ---

using OrvaTest::importXml;

TEST_F(ProcessImportTest, TheOutputCubeFromAParameterCompletesRangeAndType) {
  std::string file = rawFile("any.raw", "abcd");
  struct Case {
    const char *what;
    PixelType raw;
    std::vector<double> base, mult;
    std::string attribute;     // written after the file name
    PixelType cubeType;
    // With one scaling for all bands this is the scaled span of the raw type's ordinary pixels:
    // bytes 1 to 254 with base 10 and multiplier 2 give 12 and 518, and unsigned words 3 to 65522
    // with 1 and 0.5 give 2.5 and 32762. Per-band scalings have no single span, so a Real cube
    // with its full range is expected. A range the user typed is kept.
    double min, max;           // the completed range
  } cases[] = {
    {"bytes", UnsignedByte, {10}, {2}, "", UnsignedByte, 12, 518},
    {"bytes as 16 bit", UnsignedByte, {10}, {2}, "+16bit", SignedWord, 12, 518},
    {"unsigned words become Real", UnsignedWord, {1}, {0.5}, "", Real, 2.5, 32762},
    {"unsigned words as 16 bit", UnsignedWord, {1}, {0.5}, "+16bit", SignedWord, 2.5, 32762},
    {"signed words", SignedWord, {0}, {1}, "", SignedWord, -32752, 32767},
    {"real", Real, {0}, {1}, "", Real, VALID_MIN4, 3.4028234663852886e38},
    {"per-band bases", UnsignedByte, {1, 2}, {1, 1}, "", Real, VALID_MIN4, 3.4028234663852886e38},
    {"per-band multipliers", SignedWord, {0}, {1, 2}, "", Real, VALID_MIN4, 3.4028234663852886e38},
    {"the user's range", UnsignedByte, {10}, {2}, "+0:253", UnsignedByte, 0, 253},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = dir.file(std::string(c.what) + ".cub");
    // The parameter TO is looked up in the running program, so the application has to exist before
    // the attribute is fetched and stay alive until the cube is made. Each case has its own
    // command line and hence its own application.
    OrvaTest::RunningApplication app(dir.path(), "importparams", importXml,
                                     {"TO=" + out + c.attribute});
    // Must be a reference: the checks below look at the object inside the user interface, and a
    // copy taken here would not show what SetOutputCube completes.
    DidoDidributeOutput &att = Application::GetUserInterface().GetOutputAttribute("TO");
    TestImport p;
    p.SetInputFile(file);
    p.SetPixelType(c.raw);
    p.SetDimensions(2, 1, 2);
    if (c.base.size() == 1) p.SetBase(c.base[0]); else p.SetBase(c.base);
    if (c.mult.size() == 1) p.SetMultiplier(c.mult[0]); else p.SetMultiplier(c.mult);
    Cube *cube = p.SetOutputCube("TO");
    EXPECT_EQ(cube->getPixelType(), c.cubeType);
    EXPECT_EQ(cube->getSampleCount(), 2);
    EXPECT_EQ(cube->getBandCount(), 2);
    // The user interface's attribute keeps the completed range and type.
    EXPECT_TRUE(att.RangeSet());
    EXPECT_DOUBLE_EQ(att.Minimum(), c.min);
    EXPECT_DOUBLE_EQ(att.Maximum(), c.max);
    EXPECT_EQ(att.PixelType(), c.cubeType);
    // Holds for the plain byte case alone. Mapping 12 to 518 back onto the bytes 1 to 254 gives
    // the multiplier 506 / 253 = 2 and the base 12 - 2 * 1 = 10, so the stored bytes equal the raw
    // ones.
    if (c.cubeType == UnsignedByte && c.attribute.empty()) {
      // The cube's scaling is the raw file's.
      EXPECT_DOUBLE_EQ(cube->getBase(), 10.0);
      EXPECT_DOUBLE_EQ(cube->getMultiplier(), 2.0);
    }
    p.EndProcess();
  }

  OrvaTest::RunningApplication app(dir.path(), "importparams", importXml,
                                   {"TO=" + dir.file("none.cub")});
  ProcessImport p;
  // Only the dimensions are given. The missing pixel type is what gets reported, since the output
  // range cannot be worked out without it; the missing input file is not.
  p.SetDimensions(1, 1, 1);
  expectError([&] { p.SetOutputCube("TO"); }, iException::ProgrammerError,
              "Unsupported pixel type [None]");
}

TEST_F(ProcessImportTest, ScalingThatIsNotANumberOrOverflowsTheRangeIsTheUsersError) {
  // Raw bytes 1, 2, 100 and 254 in two samples, one line and two bands.
  std::string file = rawFile("scaled.raw", std::string("\x01\x02\x64\xfe", 4));
  // Both are made at run time as ordinary doubles; the messages show them as nan and inf.
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    const char *what;
    PixelType raw;
    // The limit is the largest double, about 1.8e308. A multiplier of 1.0e307 takes byte 254 past
    // it. With 5.0e303 both ends for signed words are finite, but the distance between them, about
    // 3.3e308, is not. With 1.0e300 the top is 2.54e302, which fits.
    std::vector<double> base, mult;
    std::string message;       // empty: the import goes through
  } cases[] = {
    {"overflowing multiplier", UnsignedByte, {0}, {1.0e307},
     "The base [0.0] and multiplier [1.0e+307] give the UnsignedByte pixels the output range "
     "[1.0e+307, inf], which is beyond the numbers a cube can scale"},
    {"a span beyond the largest number", SignedWord, {0}, {5.0e303},
     "The base [0.0] and multiplier [5.0e+303] give the SignedWord pixels the output range "
     "[-1.6376e+308, 1.63835e+308], which is beyond the numbers a cube can scale"},
    {"multiplier not a number", UnsignedByte, {0}, {nan},
     "The base [0.0] and multiplier [nan] are not both finite numbers"},
    {"infinite base", UnsignedByte, {inf}, {1},
     "The base [inf] and multiplier [1.0] are not both finite numbers"},
    {"base not a number", UnsignedWord, {nan}, {1},
     "The base [nan] and multiplier [1.0] are not both finite numbers"},
    {"a real file's multiplier", Real, {0}, {-inf},
     "The base [0.0] and multiplier [-inf] are not both finite numbers"},
    {"one band's base", UnsignedByte, {1, nan}, {1, 1},
     "The base [nan] and multiplier [1.0] of band [2] are not both finite numbers"},
    {"a large multiplier that fits", UnsignedByte, {0}, {1.0e300}, ""},
    {"an ordinary scaling", UnsignedByte, {10}, {2}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = dir.file(std::string(c.what) + ".cub");
    OrvaTest::RunningApplication app(dir.path(), "importparams", importXml, {"TO=" + out});
    ProcessImport p;
    p.SetInputFile(file);
    p.SetPixelType(c.raw);
    p.SetDimensions(2, 1, 2);
    p.SetByteOrder(Lsb);
    if (c.base.size() == 1) p.SetBase(c.base[0]); else p.SetBase(c.base);
    if (c.mult.size() == 1) p.SetMultiplier(c.mult[0]); else p.SetMultiplier(c.mult);
    // Passes only the first base and multiplier, which is enough because the cases that are
    // expected to go through have a single value of each.
    OrvaTest::expectScaledImport(p, out, c.message, {1, 2, 100, 254}, c.base[0], c.mult[0]);
  }

  // A cube given by name with its own range: the run refuses such a scaling
  // before it reads anything.
  ProcessImport p;
  p.SetInputFile(file);
  p.SetPixelType(UnsignedByte);
  p.SetDimensions(2, 1, 2);
  p.SetByteOrder(Lsb);
  // The base is not set, so the message below also shows its default of 0.
  p.SetMultiplier(nan);
  // The attribute brings its own range, so creating the cube does not need the scaling and
  // succeeds; the multiplier is first looked at by the run.
  p.SetOutputCube(dir.file("given.cub"), DidoDidributeOutput("+8bit+0:255"));
  expectError([&] { p.StartProcess(); }, iException::UserError,
              "The base [0.0] and multiplier [nan] are not both finite numbers");
  p.EndProcess();
}

TEST_F(ProcessImportTest, TheOutputCubeFromAFileNameTakesTheAttributeAsGiven) {
  ProcessImport p;
  // Without SetDimensions all three sizes are still 0, and the cube itself refuses them.
  expectError([&] { p.SetOutputCube(dir.file("a.cub"), DidoDidributeOutput("+Real")); },
              iException::ProgrammerError, "Invalid cube size specifications [ns=0,nl=0,nb=0]");
  p.SetDimensions(3, 2, 1);
  p.SetPixelType(UnsignedByte);
  // An 8-bit cube needs a range. This overload does not work one out from the raw type, as the one
  // for a program parameter does, so the request falls through to copying the scaling of an input
  // cube, and an import has none.
  expectError([&] { p.SetOutputCube(dir.file("b.cub"), DidoDidributeOutput("+8bit")); },
              iException::ProgrammerError,
              "You told me to propagate base/multiplier from input to output cube but there are "
              "no input cubes loaded");
  // The same import succeeds once the attribute carries a range, so the two refusals before it did
  // no lasting harm.
  Cube *cube = p.SetOutputCube(dir.file("c.cub"), DidoDidributeOutput("+8bit+0:253"));
  EXPECT_EQ(cube->getPixelType(), UnsignedByte);
  EXPECT_EQ(cube->getLineCount(), 2);
}


// --- JPEG 2000 files ---

TEST_F(ProcessImportTest, JpegTwoThousandFilesIntoACube) {
  struct Case {
    std::string file;
    PixelType type;
    std::vector<double> base, mult;
    bool nullZero;
    // Needed because the pixel type may reinterpret the samples: for a signed file read as
    // UnsignedWord, -1 becomes 65535.
    std::function<double(int32_t)> raw;  // the raw value the import reads for a sample
  };
  auto same16 = [](int32_t v) { return (double) v; };
  std::vector<Case> cases = {
    {"u8", UnsignedByte, {10.0}, {2.0}, true, same16},
    {"rgb", UnsignedByte, {0.0}, {1.0}, false, same16},
    {"u12", UnsignedWord, {0.0}, {1.0}, false, same16},
    {"s16", SignedWord, {0.0}, {1.0}, false, same16},
    // Negative samples read as unsigned are 65536 higher.
    {"s16", UnsignedWord, {0.0}, {1.0}, false,
     [](int32_t v) { return (double) (v < 0 ? v + 65536 : v); }},
    {"tiled", UnsignedWord, {1.0, -2.0}, {3.0, 0.5}, false, same16},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file + " as " + PixelTypeName(c.type));
    std::string file = OrvaTest::jp2Fixture(c.file + ".jp2");
    std::string out = dir.file(c.file + ".cub");
    // A program learns the dimensions from a decoder of its own.
    JP2Decoder d(file);
    d.OpenFile();
    int ns = (int) d.SampleCount(), nl = (int) d.LineCount(), nb = (int) d.BandCount();
    {
      ProcessImport p;
      p.SetInputFile(file);
      p.SetOrganization(ProcessImport::JP2);
      p.SetPixelType(c.type);
      // Deliberately wrong, to show that the run goes by the size in the file.
      p.SetDimensions(10, 10, 1);  // the file's own dimensions replace these
      p.SetBase(c.base);
      p.SetMultiplier(c.mult);
      if (c.nullZero) p.SetNull(0, 0);
      // Gives the size explicitly. The import's own overloads would create the cube with the 10 x
      // 10 x 1 set above, and the run refuses a cube whose size differs from the file's.
      p.Process::SetOutputCube(out, DidoDidributeOutput("+Real"), ns, nl, nb);
      ASSERT_EQ(OrvaTest::errorsOf([&] { p.StartProcess(); }), "");
      p.EndProcess();
    }
    std::vector<int32_t> samples = OrvaTest::jp2Values(c.file);
    std::vector<double> got = cubeValues(out);
    ASSERT_EQ(got.size(), samples.size());
    for (size_t i = 0; i < got.size(); i++) {
      // The values come band by band, so dividing by the pixels in a band gives the 0-based band,
      // the index into the per-band lists. In the second band of the tiled file a raw 10 becomes
      // -2 + 0.5 * 10 = 3.
      size_t band = i / ((size_t) ns * nl);
      double base = c.base.size() > 1 ? c.base[band] : c.base[0];
      double mult = c.mult.size() > 1 ? c.mult[band] : c.mult[0];
      double raw = c.raw(samples[i]);
      // The null range is tested on the raw value, before scaling. With base 10 and multiplier 2 a
      // raw 5 gives 20, but a raw 0 gives Null and not 10.
      double want = (c.nullZero && raw == 0) ? Null : base + mult * raw;
      ASSERT_TRUE(same(got[i], asStoredReal(want))) << "value " << i << ": " << got[i];
    }
  }
}

TEST_F(ProcessImportTest, JpegTwoThousandLinesReachTheFunctionLineByLine) {
  std::string file = OrvaTest::jp2Fixture("rgb.jp2");
  ProcessImport p;
  p.SetInputFile(file);
  p.SetOrganization(ProcessImport::JP2);
  // Neither dimensions nor byte order are set: for this organisation the run has to manage without
  // them.
  p.SetPixelType(UnsignedByte);
  std::ostringstream captured;
  std::streambuf *old = std::cout.rdbuf(captured.rdbuf());
  std::string errors = OrvaTest::errorsOf([&] { p.StartProcess(record); });
  std::cout.rdbuf(old);
  ASSERT_EQ(errors, "");

  // Line 1 of bands 1, 2, 3, then line 2 of each, each a one-line buffer at (1, l, b).
  std::vector<int32_t> samples = OrvaTest::jp2Values("rgb");
  // The size of the file, written out here because no decoder is opened to ask for it.
  const int ns = 33, nl = 21, nb = 3;
  ASSERT_EQ((int) g_calls.size(), nl * nb);
  for (size_t k = 0; k < g_calls.size(); k++) {
    const Call &call = g_calls[k];
    int l = (int) k / nb + 1, b = (int) k % nb + 1;
    ASSERT_EQ(call.ns, ns);
    ASSERT_EQ(call.nl, 1);
    ASSERT_EQ(call.nb, 1);
    ASSERT_EQ(call.l, l);
    ASSERT_EQ(call.b, b);
    for (int s = 0; s < ns; s++) {
      // The calls come line by line but the reference samples are stored band by band, so the
      // index is built from band, line and sample in that order.
      ASSERT_EQ(call.values[s], samples[((size_t) (b - 1) * nl + (l - 1)) * ns + s]);
    }
  }
  std::string text = captured.str();
  EXPECT_EQ(text.size() - text.find("100% Processed\n"), std::string("100% Processed\n").size())
      << text;
}

TEST_F(ProcessImportTest, JpegTwoThousandSettingsAndFilesItRefuses) {
  std::string u8 = OrvaTest::jp2Fixture("u8.jp2"), u12 = OrvaTest::jp2Fixture("u12.jp2");
  std::string plain = OrvaTest::jp2Fixture("plain.jp2");
  struct Case {
    std::string name, file;
    PixelType type;
    // Both reach the import through the ordinary setters, which accept them; it is the run that
    // refuses a non-zero value for a JPEG 2000 file.
    int prefix, suffix;
    bool function;
    iException::errType err;
    std::string message;
  };
  std::vector<Case> cases = {
    {"real", u8, Real, 0, 0, true, iException::ProgrammerError,
     "Unsupported pixel type [Real] for the JPEG 2000 file [" + u8 + "]"},
    {"prefix", u8, UnsignedByte, 2, 0, true, iException::ProgrammerError,
     "The JPEG 2000 file [" + u8 + "] has no data prefix or suffix bytes, but [2] and [0] "
     "are set"},
    {"suffix", u8, UnsignedByte, 0, 1, true, iException::ProgrammerError,
     "The JPEG 2000 file [" + u8 + "] has no data prefix or suffix bytes, but [0] and [1] "
     "are set"},
    {"no cube", u8, UnsignedByte, 0, 0, false, iException::ProgrammerError,
     "There is no output cube to import into.  Use SetOutputCube() first, or give "
     "StartProcess a function."},
    {"deep", u12, UnsignedByte, 0, 0, true, iException::ProgrammerError,
     "An 8-bit read of the [12]-bit file [" + u12 + "]"},
    {"plain", plain, UnsignedByte, 0, 0, true, iException::UserError,
     "Unable to open the decoder because the source file does not have valid JP2 format "
     "content [" + plain + "]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    g_calls.clear();
    ProcessImport p;
    p.SetInputFile(c.file);
    p.SetOrganization(ProcessImport::JP2);
    p.SetPixelType(c.type);
    p.SetDataPrefixBytes(c.prefix);
    p.SetDataSuffixBytes(c.suffix);
    // Both branches return nothing, so the conditional serves only to choose the overload. Without
    // a function and without a cube there is nowhere to put the lines.
    expectError([&] { c.function ? p.StartProcess(record) : p.StartProcess(); }, c.err,
                c.message);
    EXPECT_TRUE(g_calls.empty());
  }

  // A cube of other dimensions is refused, naming both sizes, before anything is read.
  ProcessImport p;
  p.SetInputFile(u8);
  p.SetOrganization(ProcessImport::JP2);
  p.SetPixelType(UnsignedByte);
  // One line fewer than the 23 in the file. The cube is created from these dimensions without
  // complaint, and the difference shows only when the run opens the file.
  p.SetDimensions(37, 22, 1);
  p.SetOutputCube(dir.file("short.cub"), DidoDidributeOutput("+Real"));
  // A user error, while the same mismatch for a raw file is a programmer error: there the
  // dimensions come from the program, here from the file.
  expectError([&] { p.StartProcess(); }, iException::UserError,
              "The output cube [37, 22, 1] does not have the dimensions of the JPEG 2000 file [" +
              u8 + "] [37, 23, 1]");
}
