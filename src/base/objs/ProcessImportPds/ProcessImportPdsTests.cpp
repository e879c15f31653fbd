/*
 * Checks the PDS import by writing small labels, or taking them from the fixture directory,
 * passing them to SetPdsFile and comparing either the settings that result or the pixels of a cube
 * made from them. Most labels come from text builders that start from a valid default and change
 * one thing, so a failure points at the changed keyword. The tests that go as far as pixels follow
 * the order SetPdsFile, SetOutputCube, StartProcess, EndProcess, and read the cube back from disk.
 * The projection tests call TranslatePdsProjection after SetOutputCube, because the Mapping group
 * goes into the output cube as well as into the caller's label. Tables of cases run in one loop
 * under SCOPED_TRACE, which puts the case's name into a failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Cube.h"
#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "OriginalLabel.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "ProcessImportPds.h"
#include "ProcessTestCubes.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

using namespace Orva;
using OrvaTest::cubeValues;
using OrvaTest::TempDir;
using OrvaTest::errorsOf;
using OrvaTest::expectError;
using OrvaTest::writeFile;

namespace {

  //! A PDS import that shows the settings it made.
  class TestPds : public ProcessImportPds {
    public:
      // The settings are members inherited by the import class, so a subclass can return them
      // without changing the class under test. They hold what SetPdsFile made of the label and can
      // be read before any pixel is.
      PixelType pixelType() const { return p_pixelType; }
      ByteOrder byteOrder() const { return p_byteOrder; }
      Interleave organization() const { return p_organization; }
      int samples() const { return p_samples; }
      int lines() const { return p_lines; }
      int bands() const { return p_bands; }
      int fileHeaderBytes() const { return p_fileHeaderBytes; }
      int prefixBytes() const { return p_dataPrefixBytes; }
      int suffixBytes() const { return p_dataSuffixBytes; }
      int trailerBytes() const { return p_dataTrailerBytes; }
      int pixelSuffixBytes() const { return p_pixelSuffixBytes; }
      int lineTrailerBytes() const { return p_lineTrailerBytes; }
      const std::string &inputFile() const { return p_inputFile; }
      EncodingType encoding() const { return p_encodingType; }
      const std::string &jp2File() const { return p_jp2File; }
      std::vector<double> base() const { return p_base; }
      std::vector<double> multiplier() const { return p_multiplier; }
      // Gives the lower bounds in the fixed order Null, Lrs, Lis, Hrs, His. The expected lists in
      // SpecialPixelValues are written in the same order, so the two must be changed together.
      std::vector<double> specials() const {
        return {p_nullMin, p_lrsMin, p_lisMin, p_hrsMin, p_hisMin};
      }
  };

  std::string fixture(const std::string &name) {
    return OrvaTest::sourceDir() + "/test/fixtures/pds/" + name;
  }

  // Taken from the preferences in force, because the error for a table that cannot be opened
  // contains this expanded directory and the expected text has to match it on any machine.
  std::string translations() {
    return (std::string) Preference::Preferences().FindGroup("DataDirectory")["Base"][0] +
           "/translations";
  }

  // The fixture stores doubles as the hexadecimal digits of their 64 bits. Copying the bits keeps
  // each value exact, including special pixels, which a decimal form could round. The memcpy
  // reinterprets the bits without an aliasing cast.
  double fromBits(const std::string &hex) {
    uint64_t b = std::stoull(hex, nullptr, 16);
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
  }

  //! A product of the generator and what the import must make of it.
  struct ProductCase {
    // The names of the label and data files are relative to the fixture directory, and peer
    // appears only in the trace. The zero defaults matter: a layout or planes line left out of the
    // case file means no header, prefix, suffix or trailer bytes are expected.
    std::string label, data, type, org, order, peer;
    int ns = 0, nl = 0, nb = 0, header = 0, prefix = 0, suffix = 0, trailer = 0;
    int pixelSuffix = 0, lineTrailer = 0;
    std::vector<double> values;
  };

  // Reads one keyword per line and gathers the fields in c until "end" closes the case. Keywords
  // may come in any order, unknown ones are ignored, and a case without its "end" is dropped. A
  // file that cannot be opened gives an empty list, which the calling test refuses.
  std::vector<ProductCase> productCases() {
    std::ifstream in(fixture("pds_cases.txt"));
    std::vector<ProductCase> cases;
    ProductCase c;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream ss(line);
      std::string key;
      ss >> key;
      if (key == "case") ss >> c.label;
      else if (key == "data") ss >> c.data;
      else if (key == "type") ss >> c.type;
      else if (key == "org") ss >> c.org;
      else if (key == "order") ss >> c.order;
      else if (key == "peer") ss >> c.peer;
      else if (key == "dims") ss >> c.ns >> c.nl >> c.nb;
      else if (key == "layout") ss >> c.header >> c.prefix >> c.suffix >> c.trailer;
      else if (key == "planes") ss >> c.pixelSuffix >> c.lineTrailer;
      else if (key == "values") {
        // Values are appended, so a long list may be spread over several "values" lines.
        std::string w;
        while (ss >> w) c.values.push_back(fromBits(w));
      }
      else if (key == "end") {
        cases.push_back(c);
        // Without this reset the next case would inherit the values of this one, since they are
        // appended, and any field it leaves out.
        c = ProductCase();
      }
    }
    return cases;
  }

  // Whatever is not one of the three names becomes JP2, so a misspelt organization in a case shows
  // up as a mismatch and not as an error here.
  ProcessImport::Interleave interleave(const std::string &org) {
    if (org == "BSQ") return ProcessImport::BSQ;
    if (org == "BIL") return ProcessImport::BIL;
    if (org == "BIP") return ProcessImport::BIP;
    return ProcessImport::JP2;
  }

  //! A small PDS image label with the given pointer and keywords.
  std::string imageLabel(const std::string &pointer, const std::string &root = "",
                         const std::string &image = "") {
    // The root text goes before the IMAGE object and the image text inside it, which lets a test
    // choose the level at which a keyword stands. The default image is 3 samples by 2 lines of 8
    // bits, so its pixels take 6 bytes, and with records of 512 bytes the pointer "3" means an
    // offset of (3 - 1) * 512 = 1024.
    return "PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = 512\r\n"
           "^IMAGE = " + pointer + "\r\n" + root +
           "OBJECT = IMAGE\r\n  LINES = 2\r\n  LINE_SAMPLES = 3\r\n"
           "  SAMPLE_TYPE = MSB_UNSIGNED_INTEGER\r\n  SAMPLE_BITS = 8\r\n" + image +
           "END_OBJECT = IMAGE\r\nEND\r\n";
  }

  //! A small PDS qube label with the given axes, items and suffix counts.
  std::string qubeLabel(const std::string &axes, const std::string &items,
                        const std::string &suffix, const std::string &extra = "") {
    // The entries of items and suffix follow the order of the names in axes, not a fixed sample,
    // line, band order. Core items have 2 bytes and suffix items 4, and ^QUBE = 2 puts the core at
    // (2 - 1) * 512 = 512 bytes.
    return "PDS_VERSION_ID = PDS3\r\nRECORD_BYTES = 512\r\n^QUBE = 2\r\n"
           "OBJECT = QUBE\r\n  AXES = 3\r\n  AXIS_NAME = " + axes + "\r\n"
           "  CORE_ITEMS = " + items + "\r\n  CORE_ITEM_BYTES = 2\r\n"
           "  CORE_ITEM_TYPE = MSB_INTEGER\r\n  SUFFIX_BYTES = 4\r\n"
           "  SUFFIX_ITEMS = " + suffix + "\r\n" + extra + "END_OBJECT = QUBE\r\nEND\r\n";
  }

  class ProcessImportPdsTest : public OrvaTest::CubeFixture {
    protected:
      // Writes the text into the test's temporary directory and returns the full path. Loops pass
      // the same name again and again, and each call replaces the text of the one before.
      std::string label(const std::string &name, const std::string &text) {
        std::string path = dir.file(name);
        writeFile(path, text);
        return path;
      }
  };
}


TEST_F(ProcessImportPdsTest, ProductsImportAsTheGeneratorAndGdalRead) {
  std::vector<ProductCase> cases = productCases();
  // Without this check a missing or empty case file would let the loop run zero times and the test
  // pass.
  ASSERT_FALSE(cases.empty());
  for (const ProductCase &c : cases) {
    SCOPED_TRACE(c.label + " (" + c.peer + ")");
    std::string out = dir.file(c.label + ".cub");
    Pvl lab;
    {
      // The inner block ends the import object's life before the cube is opened again, so what
      // follows looks at the finished file.
      TestPds p;
      // The empty data file name leaves it to the label's own pointer to say where the pixels are.
      // The inputFile check below then shows that the pointer led to the file named in the case.
      p.SetPdsFile(fixture(c.label), "", lab);
      EXPECT_EQ(PixelTypeName(p.pixelType()), c.type);
      EXPECT_EQ(ByteOrderName(p.byteOrder()), c.order);
      EXPECT_EQ(p.organization(), interleave(c.org));
      EXPECT_EQ(p.samples(), c.ns);
      EXPECT_EQ(p.lines(), c.nl);
      EXPECT_EQ(p.bands(), c.nb);
      EXPECT_EQ(p.fileHeaderBytes(), c.header);
      EXPECT_EQ(p.prefixBytes(), c.prefix);
      EXPECT_EQ(p.suffixBytes(), c.suffix);
      EXPECT_EQ(p.trailerBytes(), c.trailer);
      EXPECT_EQ(p.pixelSuffixBytes(), c.pixelSuffix);
      EXPECT_EQ(p.lineTrailerBytes(), c.lineTrailer);
      EXPECT_EQ(p.inputFile(), (std::string) Filename(fixture(c.data)).Expanded());
      p.SetOutputCube(out, DidoDidributeOutput("+Real"));
      // An assertion and not an expectation, as comparing pixels after a failed import would only
      // bury the first error.
      ASSERT_EQ(errorsOf([&] { p.StartProcess(); }), "");
      p.EndProcess();
    }
    std::vector<double> got = cubeValues(out);
    ASSERT_EQ(got.size(), c.values.size());
    for (size_t i = 0; i < got.size(); i++) {
      // The output cube holds 32-bit reals, so an ordinary value must first be rounded to float:
      // 0.1 comes back as the double nearest to the float 0.1. Special pixels are compared with
      // their double constants as they stand, since narrowing would change which value is meant.
      double want = IsSpecial(c.values[i]) ? c.values[i] : (double) (float) c.values[i];
      ASSERT_EQ(got[i], want) << "value " << i;
    }

    // The whole input label travels with the cube.
    Cube cube;
    cube.open(out);
    OriginalLabel original;
    cube.read(original);
    Pvl stored = original.ReturnLabels();
    // Both labels are written out as text and compared, which covers groups, order, values and
    // units at once.
    std::ostringstream a, b;
    a << stored;
    b << lab;
    EXPECT_EQ(a.str(), b.str());
  }
}


// Each case writes a data file record by record and expects the cube to hold exactly the pixel
// words, so a prefix or suffix counted once too often, or once too few, shifts a later word and
// fails.
TEST_F(ProcessImportPdsTest, InterleavedImagesWithLinePrefixesAndSuffixes) {
  // An image line record has one prefix and one suffix: one record per band
  // of a line when interleaved by line, one per line of all bands when
  // interleaved by pixel. The data file is laid out here from distinct
  // MSB_INTEGER words; prefix and suffix bytes are words a misplaced read
  // would take for pixels.
  struct Case {
    std::string storage;
    // Prefix and suffix are byte counts, and odd ones are included on purpose: a pixel has 2
    // bytes, so an odd gap that is misplaced also breaks the alignment of the words.
    int ns, nl, nb, prefix, suffix;
  } cases[] = {
    {"SAMPLE_INTERLEAVED", 2, 2, 2, 0, 1}, {"SAMPLE_INTERLEAVED", 5, 4, 3, 0, 4},
    {"SAMPLE_INTERLEAVED", 3, 2, 3, 2, 0}, {"SAMPLE_INTERLEAVED", 4, 3, 2, 3, 5},
    {"LINE_INTERLEAVED", 2, 2, 2, 0, 1}, {"LINE_INTERLEAVED", 5, 4, 3, 1, 4},
  };
  auto value = [](int s, int l, int b) { return 1000 * b + 100 * l + s; };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.storage + " " + iString(c.ns) + "x" + iString(c.nl) + "x" + iString(c.nb) +
                 " prefix " + iString(c.prefix) + " suffix " + iString(c.suffix));
    const bool bip = (c.storage == "SAMPLE_INTERLEAVED");
    std::string data;
    int filler = 0;
    // The high bit is set in each filler byte, so a big-endian word that starts with one is
    // negative, while the pixels are all positive. The counter runs on through the whole file,
    // which makes neighbouring filler bytes differ.
    auto junk = [&](int n) {
      for (int i = 0; i < n; i++) data += (char) (0x80 | (filler++ & 0x7f));
    };
    // High byte first, as MSB_INTEGER requires: 1102 is written as 04 4E.
    auto word = [&](int v) { data += (char) (v >> 8); data += (char) (v & 0xff); };
    for (int l = 1; l <= c.nl; l++) {
      // By pixel there is one record per line holding all bands; by line there is one per band of
      // the line. For 5x4x3 by line with prefix 1 and suffix 4 that is 12 records of 1 + 10 + 4 =
      // 15 bytes, 180 in all. For 2x2x2 by pixel with suffix 1 it is 2 records of 8 + 1 bytes.
      for (int r = 1; r <= (bip ? 1 : c.nb); r++) {
        junk(c.prefix);
        for (int s = 1; s <= c.ns; s++) {
          if (bip) for (int b = 1; b <= c.nb; b++) word(value(s, l, b));
          else word(value(s, l, r));
        }
        junk(c.suffix);
      }
    }
    writeFile(dir.file("D.IMG"), data);
    // The pointer is a file name without an offset, so the label needs no RECORD_BYTES and the
    // data start at byte 0 of D.IMG.
    std::string text = "PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = UNDEFINED\r\n"
                       "^IMAGE = \"D.IMG\"\r\nOBJECT = IMAGE\r\n"
                       "  LINES = " + iString(c.nl) + "\r\n  LINE_SAMPLES = " + iString(c.ns) +
                       "\r\n  BANDS = " + iString(c.nb) + "\r\n  BAND_STORAGE_TYPE = " +
                       c.storage + "\r\n  SAMPLE_TYPE = MSB_INTEGER\r\n  SAMPLE_BITS = 16\r\n"
                       "  LINE_PREFIX_BYTES = " + iString(c.prefix) + "\r\n"
                       "  LINE_SUFFIX_BYTES = " + iString(c.suffix) + "\r\n"
                       "END_OBJECT = IMAGE\r\nEND\r\n";
    std::string out = dir.file("records.cub");
    {
      TestPds p;
      Pvl lab;
      p.SetPdsFile(label("d.lbl", text), "", lab);
      EXPECT_EQ(p.prefixBytes(), c.prefix);
      EXPECT_EQ(p.suffixBytes(), c.suffix);
      p.SetOutputCube(out, DidoDidributeOutput("+Real"));
      ASSERT_EQ(errorsOf([&] { p.StartProcess(); }), "");
      p.EndProcess();
    }
    std::vector<double> got = cubeValues(out);
    ASSERT_EQ(got.size(), (size_t) c.ns * c.nl * c.nb);
    size_t i = 0;
    for (int b = 1; b <= c.nb; b++)
      for (int l = 1; l <= c.nl; l++)
        for (int s = 1; s <= c.ns; s++, i++)
          ASSERT_EQ(got[i], value(s, l, b)) << "sample " << s << " line " << l << " band " << b;
  }
}


// A pointer counts from 1, in records unless its unit is <BYTES> or <B>. With 512-byte records,
// "3" gives (3 - 1) * 512 = 1024 and "1025 <BYTES>" gives 1025 - 1 = 1024. The unit must be in
// upper case: "3 <bytes>" is still taken as records and gives 1024, not 2.
TEST_F(ProcessImportPdsTest, DataPointerForms) {
  struct PointerCase {
    std::string name, pointer;
    std::vector<std::string> files;  // data files to create beside the label
    int header;
    std::string input;               // "" for the label file itself
  };
  const std::vector<PointerCase> cases = {
    {"records", "3", {}, 1024, ""},
    {"bytes", "1025 <BYTES>", {}, 1024, ""},
    {"short unit", "1025 <B>", {}, 1024, ""},
    {"lower-case unit counts records", "3 <bytes>", {}, 1024, ""},
    {"name", "\"IMG00001.IMG\"", {"IMG00001.IMG"}, 0, "IMG00001.IMG"},
    {"name in lower case only", "\"IMG00001.IMG\"", {"img00001.img"}, 0, "img00001.img"},
    {"name and byte offset", "(\"Q.QUB\", 5 <BYTES>)", {"Q.QUB"}, 4, "Q.QUB"},
    {"name and record offset", "(\"Q.QUB\", 5)", {"Q.QUB"}, 4 * 512, "Q.QUB"},
  };
  for (const PointerCase &c : cases) {
    SCOPED_TRACE(c.name);
    // A directory of its own for each case. In a shared one the upper-case IMG00001.IMG of an
    // earlier case would still be there, and the case with just the lower-case file would no
    // longer reach the second name.
    TempDir here;
    for (const std::string &f : c.files) writeFile(here.file(f), std::string(6, 'x'));
    std::string path = here.file("p.lbl");
    writeFile(path, imageLabel(c.pointer));
    TestPds p;
    Pvl lab;
    // The settings are all that is looked at and no pixels are read, so an offset of 2048 into a
    // data file of 6 bytes does no harm here.
    p.SetPdsFile(path, "", lab);
    EXPECT_EQ(p.fileHeaderBytes(), c.header);
    // An empty expected name stands for the label file itself, which is where the pixels are when
    // the pointer is a bare offset.
    std::string want = c.input.empty() ? path : here.file(c.input);
    EXPECT_EQ(p.inputFile(), (std::string) Filename(want).Expanded());
  }

  // An absolute name is kept as written.
  TempDir other;
  writeFile(other.file("ABS.IMG"), "xxxxxx");
  TestPds p;
  Pvl lab;
  // The label and the data lie in two different directories, so this passes only if the label's
  // directory is not put in front of an absolute name.
  p.SetPdsFile(label("abs.lbl", imageLabel("\"" + other.file("ABS.IMG") + "\"")), "", lab);
  EXPECT_EQ(p.inputFile(), other.file("ABS.IMG"));
}


TEST_F(ProcessImportPdsTest, ACallersDataFileTakesOnlyTheOffset) {
  writeFile(dir.file("given.raw"), "xxxxxx");
  struct { std::string pointer; int header; } cases[] = {
    {"(\"ELSEWHERE.IMG\", 3)", 1024}, {"\"ELSEWHERE.IMG\"", 0}, {"9 <BYTES>", 8}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.pointer);
    TestPds p;
    Pvl lab;
    p.SetPdsFile(label("given.lbl", imageLabel(c.pointer)), dir.file("given.raw"), lab);
    EXPECT_EQ(p.inputFile(), dir.file("given.raw"));
    EXPECT_EQ(p.fileHeaderBytes(), c.header);
  }
}


// A detached output writes its label beside the cube file, so the output "p" would write p.lbl,
// the very label being imported. SetOutputCube must refuse this even when the pixels come from
// another file.
TEST_F(ProcessImportPdsTest, TheOutputCannotBeTheDetachedLabelItImports) {
  writeFile(dir.file("IMG.IMG"), "abcdef");
  std::string const text = imageLabel("\"IMG.IMG\"");
  std::string lbl = label("p.lbl", text);
  // A link is a second name for the same file, so comparing path strings would miss it. The case
  // below depends on the link, hence the assertion.
  ASSERT_EQ(::symlink(lbl.c_str(), dir.file("link.lbl").c_str()), 0);
  // A detached output's label over the product's label: by its name, another spelling
  // or a link, the pixels found through the label's pointer or given by the caller.
  struct Case { std::string out, named, data; };
  // The second field is the output label as the message names it. The spelling "/./p" is reported
  // under the plain path, while the link is reported under its own name and not under the file it
  // points to.
  std::vector<Case> const cases = {
    {dir.file("p"), lbl, ""}, {dir.path() + "/./p", lbl, ""},
    {dir.file("link"), dir.file("link.lbl"), ""}, {dir.file("p"), lbl, dir.file("IMG.IMG")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.out + " " + c.data);
    ProcessImportPds p;
    Pvl lab;
    p.SetPdsFile(lbl, c.data, lab);
    expectError([&] { p.SetOutputCube(c.out, DidoDidributeOutput("+Real+detached")); },
                iException::UserError,
                "The output [" + c.named + "] names the same file [" + lbl + "] as the input [" +
                lbl + "]; choose another output file, as writing it would destroy the input "
                "the run reads");
    // The refusal has to come before anything is created or emptied: no p.cub may appear, and the
    // product label must still hold its bytes.
    EXPECT_FALSE(Filename(dir.file("p.cub")).Exists());
    EXPECT_EQ(OrvaTest::readFile(lbl), text);
  }

  // Beside the label, the import goes on as before.
  ProcessImportPds p;
  Pvl lab;
  p.SetPdsFile(lbl, "", lab);
  // Without "+detached" the label goes into p.cub itself, so nothing is written to p.lbl and the
  // same base name is allowed.
  p.SetOutputCube(dir.file("p.cub"), DidoDidributeOutput("+Real"));
  p.StartProcess();
  p.EndProcess();
  // The data file holds the text "abcdef", whose character codes 97 to 102 are the six unsigned
  // bytes of the 3 by 2 image.
  EXPECT_EQ(cubeValues(dir.file("p.cub")), (std::vector<double>{97, 98, 99, 100, 101, 102}));
}


// In the expected messages '@' stands for the label's path and '#' for the temporary directory,
// since both are known only when the test runs. The offsets follow from counting from 1: -5 bytes
// gives -6, record 0 gives (0 - 1) * 512 = -512, and record 8000000 gives 7999999 * 512 =
// 4095999488, which is more than a signed 32-bit count can hold.
TEST_F(ProcessImportPdsTest, BadPointersEndInTheirErrors) {
  struct { std::string name, pointer; iException::errType type; std::string message; } cases[] = {
    {"none", "()", iException::ParseError,
     "Data file pointer ^IMAGE or ^QUBE has no value, musthave either file name or offset "
     "or both, in [@]"},
    {"three values", "(\"A.IMG\", 1, 2)", iException::ParseError,
     "Improperly formatted data file pointer keyword ^IMAGE or ^QUBE, in [@], must contain "
     "filename  or offset or both"},
    {"missing file", "\"IMG00001.IMG\"", iException::IoError,
     "Unable to find input file [#/IMG00001.IMG] or [#/img00001.img]"},
    {"offset before the file", "-5 <BYTES>", iException::IoError,
     "The data file pointer gives a file header of [-6] bytes, which cannot be imported, "
     "in [@]"},
    {"record 0", "0", iException::IoError,
     "The data file pointer gives a file header of [-512] bytes, which cannot be imported, "
     "in [@]"},
    {"beyond the byte counts", "8000000", iException::IoError,
     "The data file pointer gives a file header of [4095999488] bytes, which cannot be "
     "imported, in [@]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = label("bad.lbl", imageLabel(c.pointer));
    std::string message = c.message;
    // The loops go on until no mark is left, so neither path may contain the mark it replaces, or
    // the search would find it again without end.
    size_t at;
    while ((at = message.find('@')) != std::string::npos) message.replace(at, 1, path);
    while ((at = message.find('#')) != std::string::npos) message.replace(at, 1, dir.path());
    TestPds p;
    Pvl lab;
    expectError([&] { p.SetPdsFile(path, "", lab); }, c.type, message);
  }
}


// Error entries are kept in one list for the whole process. Working out that a pointer is a file
// name and not a number must leave the entries a caller already has as they were.
TEST_F(ProcessImportPdsTest, AFileNamePointerKeepsTheCallersErrors) {
  writeFile(dir.file("IMG.IMG"), "xxxxxx");
  iException::Message(iException::UserError, "earlier entry", "test", 1);
  TestPds p;
  Pvl lab;
  p.SetPdsFile(label("keep.lbl", imageLabel("\"IMG.IMG\"")), "", lab);
  EXPECT_EQ(iException::Count(), 1);
  // The text is fetched before Clear, which empties the list so that the entry does not carry over
  // into the next test.
  std::string errors = iException::Errors();
  iException::Clear();
  EXPECT_NE(errors.find("earlier entry"), std::string::npos) << errors;
}


// A row with an empty pixel name expects an error. In the other rows the error type is not used.
// The two failures differ: a 32-bit integer is a known type that the import refuses with a
// ProgrammerError, while 64-bit reals and 12-bit integers are not valid combinations and give an
// IoError. Eight bits give UnsignedByte even for the signed label type.
TEST_F(ProcessImportPdsTest, PixelTypeAndBitsTable) {
  struct { std::string type; int bits; std::string pixel; iException::errType err;
           std::string message; } cases[] = {
    {"MSB_INTEGER", 8, "UnsignedByte", iException::UserError, ""},
    {"MSB_UNSIGNED_INTEGER", 8, "UnsignedByte", iException::UserError, ""},
    {"MSB_INTEGER", 16, "SignedWord", iException::UserError, ""},
    {"MSB_UNSIGNED_INTEGER", 16, "UnsignedWord", iException::UserError, ""},
    {"IEEE_REAL", 32, "Real", iException::UserError, ""},
    {"MSB_INTEGER", 32, "", iException::ProgrammerError, "Unsupported pixel type [SignedInteger]"},
    {"MSB_UNSIGNED_INTEGER", 32, "", iException::ProgrammerError,
     "Unsupported pixel type [UnsignedInteger]"},
    {"IEEE_REAL", 64, "", iException::IoError,
     "Invalid PixelType and BitsPerPixel combination [Real, 64]"},
    {"MSB_INTEGER", 12, "", iException::IoError,
     "Invalid PixelType and BitsPerPixel combination [Integer, 12]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type + " " + iString(c.bits));
    std::string text = imageLabel("3");
    // The lengths 20 and 15 are those of the default texts in imageLabel, "MSB_UNSIGNED_INTEGER"
    // and "SAMPLE_BITS = 8". If the builder changes, these have to follow, or part of the old text
    // stays behind.
    text.replace(text.find("MSB_UNSIGNED_INTEGER"), 20, c.type);
    text.replace(text.find("SAMPLE_BITS = 8"), 15, "SAMPLE_BITS = " + iString(c.bits));
    std::string path = label("type.lbl", text);
    TestPds p;
    Pvl lab;
    if (c.pixel.empty()) {
      expectError([&] { p.SetPdsFile(path, "", lab); }, c.err, c.message);
    }
    else {
      p.SetPdsFile(path, "", lab);
      EXPECT_EQ(PixelTypeName(p.pixelType()), c.pixel);
    }
  }
}


// Each row lists the expected bounds in the order Null, Lrs, Lis, Hrs, His. A keyword that is
// missing leaves the library's own constant in place. For an image, CORE_NULL is the second choice
// after MISSING_CONSTANT, so a label with 3 for the latter and 7 for the former gives 3.
TEST_F(ProcessImportPdsTest, SpecialPixelValues) {
  float hexNull;
  uint32_t bitsNull = 0xFF7FFFFB;
  // The label writes this value as 16#FF7FFFFB#, which the import must take as the bits of a
  // 32-bit real and not as an integer. The same bits are copied into a float here to get the
  // number to expect.
  std::memcpy(&hexNull, &bitsNull, 4);
  struct { std::string name, text; bool qube; std::vector<double> want; } cases[] = {
    {"none", "", false, {Null, Lrs, Lis, Hrs, His}},
    {"all five", "  MISSING_CONSTANT = 0\r\n  LOW_REPR_SATURATION = 1\r\n"
                 "  LOW_INSTR_SATURATION = 2\r\n  HIGH_REPR_SATURATION = 254\r\n"
                 "  HIGH_INSTR_SATURATION = 253\r\n", false, {0, 1, 2, 254, 253}},
    {"second names", "  CORE_NULL = 7\r\n  CORE_HIGH_INSTR_SATURATION = 9\r\n", false,
     {7, Lrs, Lis, Hrs, 9}},
    {"first name wins", "  MISSING_CONSTANT = 3\r\n  CORE_NULL = 7\r\n", false,
     {3, Lrs, Lis, Hrs, His}},
    {"NULL keeps the library's", "  MISSING_CONSTANT = NULL\r\n", false,
     {Null, Lrs, Lis, Hrs, His}},
    {"hexadecimal", "  MISSING_CONSTANT = 16#FF7FFFFB#\r\n", false,
     {(double) hexNull, Lrs, Lis, Hrs, His}},
    {"qube core names", "  CORE_NULL = -32768\r\n  CORE_LOW_REPR_SATURATION = -32767\r\n", true,
     {-32768, -32767, Lis, Hrs, His}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.qube ? qubeLabel("(SAMPLE, LINE, BAND)", "(3, 2, 1)", "(0, 0, 0)", c.text)
                              : imageLabel("3", "", c.text);
    TestPds p;
    Pvl lab;
    p.SetPdsFile(label("sp.lbl", text), "", lab);
    std::vector<double> got = p.specials();
    for (int i = 0; i < 5; i++) EXPECT_EQ(got[i], c.want[i]) << i;
  }

  // A qube has no second names: a CoreNull2-only label keeps the library's Null.
  TestPds p;
  Pvl lab;
  std::string text = qubeLabel("(SAMPLE, LINE, BAND)", "(3, 2, 1)", "(0, 0, 0)",
                               "  MISSING_CONSTANT = 5\r\n");
  p.SetPdsFile(label("sp.lbl", text), "", lab);
  EXPECT_EQ(p.specials()[0], Null);
}


// SUFFIX_BYTES is 4, so one sample suffix adds 4 bytes after each line, and two add 8. A line
// suffix adds whole extra lines after each band, each made of the core samples and the sample
// suffix at 4 bytes per item: (100 + 1) * 4 = 404 for one and 808 for two. Dimensions are found by
// axis name, so (BAND, SAMPLE, LINE) with (2, 100, 3) is 100 samples, 3 lines and 2 bands.
TEST_F(ProcessImportPdsTest, QubeAxisOrdersAndSuffixPlanes) {
  struct { std::string axes, items, suffix; std::string org; int ns, nl, nb, suf, trailer; }
  cases[] = {
    {"(SAMPLE, LINE, BAND)", "(100, 3, 2)", "(1, 1, 0)", "BSQ", 100, 3, 2, 4, 404},
    {"(SAMPLE, LINE, BAND)", "(100, 3, 2)", "(0, 0, 0)", "BSQ", 100, 3, 2, 0, 0},
    {"(BAND, SAMPLE, LINE)", "(2, 100, 3)", "(0, 0, 0)", "BIP", 100, 3, 2, 0, 0},
    {"(SAMPLE, BAND, LINE)", "(100, 2, 3)", "(2, 0, 0)", "BIL", 100, 3, 2, 8, 0},
    {"(SAMPLE, LINE, BAND)", "(100, 3, 2)", "(2, 0, 0)", "BSQ", 100, 3, 2, 8, 0},
    {"(SAMPLE, LINE, BAND)", "(100, 3, 2)", "(1, 2, 0)", "BSQ", 100, 3, 2, 4, 808},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.axes);
    TestPds p;
    Pvl lab;
    p.SetPdsFile(label("q.lbl", qubeLabel(c.axes, c.items, c.suffix)), "", lab);
    EXPECT_EQ(p.organization(), interleave(c.org));
    EXPECT_EQ(p.samples(), c.ns);
    EXPECT_EQ(p.lines(), c.nl);
    EXPECT_EQ(p.bands(), c.nb);
    EXPECT_EQ(p.prefixBytes(), 0);
    EXPECT_EQ(p.suffixBytes(), c.suf);
    EXPECT_EQ(p.trailerBytes(), c.trailer);
    EXPECT_EQ(p.fileHeaderBytes(), 512);
  }

  // The first row has three known names in an order that is not supported, the second a name that
  // is not known at all, and they fail with different error types. The third asks for 2000000000
  // suffix lines of 404 bytes, 808000000000 in all, which must be reported with its full value and
  // not as a wrapped 32-bit number.
  struct { std::string axes, suffix; iException::errType type; std::string message; } bad[] = {
    {"(LINE, SAMPLE, BAND)", "(0, 0, 0)", iException::ProgrammerError,
     "Unsupported axis order [AXIS_NAME = (LINE, SAMPLE, BAND)]"},
    {"(SAMPLE, LINE, TIME)", "(0, 0, 0)", iException::UserError, "Unknown file axis name [TIME]"},
    {"(SAMPLE, LINE, BAND)", "(1, 2000000000, 0)", iException::IoError,
     "Suffix planes of [808000000000] bytes are too large to import, in [@]"},
  };
  for (const auto &c : bad) {
    SCOPED_TRACE(c.axes + c.suffix);
    std::string path = label("q.lbl", qubeLabel(c.axes, "(100, 3, 2)", c.suffix));
    std::string message = c.message;
    if (message.find('@') != std::string::npos) message.replace(message.find('@'), 1, path);
    TestPds p;
    Pvl lab;
    expectError([&] { p.SetPdsFile(path, "", lab); }, c.type, message);
  }
}


// Lists in BAND_BIN give one base and one multiplier per band. CORE_BASE and CORE_MULTIPLIER give
// a single value, which stays a list of one even though the qube has two bands.
TEST_F(ProcessImportPdsTest, QubeBandBasesAndMultipliers) {
  std::string bandBin = "  GROUP = BAND_BIN\r\n    BAND_BIN_BASE = (1.5, 2.5)\r\n"
                        "    BAND_BIN_MULTIPLIER = (0.5, 4.0)\r\n  END_GROUP = BAND_BIN\r\n";
  TestPds p;
  Pvl lab;
  p.SetPdsFile(label("bb.lbl", qubeLabel("(SAMPLE, LINE, BAND)", "(3, 2, 2)", "(0, 0, 0)",
                                          bandBin)), "", lab);
  EXPECT_EQ(p.base(), (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(p.multiplier(), (std::vector<double>{0.5, 4.0}));

  TestPds q;
  q.SetPdsFile(label("core.lbl", qubeLabel("(SAMPLE, LINE, BAND)", "(3, 2, 2)", "(0, 0, 0)",
      "  CORE_BASE = 7.0\r\n  CORE_MULTIPLIER = 3.0\r\n")), "", lab);
  EXPECT_EQ(q.base(), (std::vector<double>{7.0}));
  EXPECT_EQ(q.multiplier(), (std::vector<double>{3.0}));
}


TEST_F(ProcessImportPdsTest, JpegTwoThousandProducts) {
  // The JPEG 2000 file is named in upper case and exists in lower case.
  TestPds p;
  Pvl lab;
  p.SetPdsFile(fixture("jp2.lbl"), "", lab);
  EXPECT_EQ(p.encoding(), ProcessImportPds::Jp2Encoding);
  EXPECT_EQ(p.organization(), ProcessImport::JP2);
  std::string jp2 = Filename(fixture("a.jp2")).Expanded();
  // Both names must be the lower-case file that was found, not the upper-case one in the label,
  // since the pixels are read through this name.
  EXPECT_EQ(p.jp2File(), jp2);
  EXPECT_EQ(p.inputFile(), jp2);
  EXPECT_EQ(PixelTypeName(p.pixelType()), "UnsignedWord");

  // Its pixels come from the JPEG 2000 file (written by opj_compress from numpy values).
  std::string out = dir.file("jp2.cub");
  {
    // A new object makes the pixel import, so p above is left with just the settings of the JPEG
    // 2000 label for the reuse check further down.
    TestPds imp;
    Pvl implab;
    imp.SetPdsFile(fixture("jp2.lbl"), "", implab);
    imp.SetOutputCube(out, DidoDidributeOutput("+Real"));
    ASSERT_EQ(errorsOf([&] { imp.StartProcess(); }), "");
    imp.EndProcess();
  }
  EXPECT_EQ(cubeValues(out), (std::vector<double>{0, 1, 1000, 65535, 40000, 7, 12345, 300}));

  // The same object then reads a plain product as a plain product.
  p.SetPdsFile(label("plain.lbl", imageLabel("3")), "", lab);
  // A second SetPdsFile has to reset what the first one set. If the encoding or the JPEG 2000 name
  // stayed behind, the plain product would be read through the wrong path.
  EXPECT_EQ(p.encoding(), ProcessImportPds::NoEncoding);
  EXPECT_EQ(p.jp2File(), "");
  EXPECT_EQ(p.organization(), ProcessImport::BSQ);

  std::string jp2Label = OrvaTest::readFile(fixture("jp2.lbl"));
  std::string other = jp2Label;
  other.replace(other.find("\"JP2\""), 5, "\"ZIP\"");
  std::string path = label("zip.lbl", other);
  expectError([&] { p.SetPdsFile(path, "", lab); }, iException::IoError,
              "Unsupported encoding type in [" + path + "]");

  // This is the label that worked above, now copied into a directory without its JPEG 2000 file.
  // The error must list both names that were tried, as written and in lower case.
  path = label("jp2.lbl", jp2Label);
  expectError([&] { p.SetPdsFile(path, "", lab); }, iException::IoError,
              "Unable to find input file [" + dir.file("A.JP2") + "] or [" + dir.file("a.jp2") +
              "]");
}


TEST_F(ProcessImportPdsTest, LabelKindsAndSources) {
  TestPds p;
  Pvl lab;
  // The label has an IMAGE object but no data pointer, which is enough to leave its type unknown.
  std::string path = label("none.lbl", "PDS_VERSION_ID = PDS3\r\nOBJECT = IMAGE\r\n"
                                       "END_OBJECT = IMAGE\r\nEND\r\n");
  expectError([&] { p.SetPdsFile(path, "", lab); }, iException::IoError,
              "Unknown label type in [" + path + "]");

  p.SetPdsFile(fixture("att_pc_real_32.img"), "", lab);
  EXPECT_FALSE(p.IsOrva2());
  p.SetPdsFile(fixture("orva2.lbl"), "", lab);
  EXPECT_TRUE(p.IsOrva2());
  std::string text = imageLabel("3");
  // Cuts off the PDS_VERSION_ID line. The kind of source is then not recognised, yet the import
  // still succeeds on the ^IMAGE pointer, so an unknown source is not an error in itself.
  text.erase(0, text.find("RECORD_TYPE"));
  p.SetPdsFile(label("nosource.lbl", text), "", lab);
  EXPECT_FALSE(p.IsOrva2());

  // The spectral qube table serves ^SPECTRAL_QUBE.
  std::string sq = qubeLabel("(SAMPLE, LINE, BAND)", "(3, 2, 1)", "(0, 0, 0)");
  // The change takes two passes because "SPECTRAL_QUBE" contains "QUBE" itself: a direct
  // replacement would find its own result again and never end. The first pass writes a form
  // without that word, the second turns its 13 characters into the final name.
  size_t at;
  while ((at = sq.find("QUBE")) != std::string::npos) sq.replace(at, 4, "SPECTRAL_QUB_");
  while ((at = sq.find("SPECTRAL_QUB_")) != std::string::npos) sq.replace(at, 13, "SPECTRAL_QUBE");
  p.SetPdsFile(label("sq.lbl", sq), "", lab);
  EXPECT_EQ(p.samples(), 3);
  EXPECT_EQ(p.lines(), 2);
}


// The translations work from the label that SetPdsFile read and put their groups into a label
// passed by the caller. An empty one is used here, so whatever is found in it came from the
// translation.
TEST_F(ProcessImportPdsTest, LabelTranslations) {
  TestPds p;
  Pvl lab;
  p.SetPdsFile(fixture("att_ieee_real_32.img"), "", lab);
  Pvl out;
  p.TranslatePdsLabels(out);
  PvlGroup &archive = out.FindGroup("Archive");
  EXPECT_EQ((std::string) archive["DataSetId"][0], "ORVA-TEST-PDS-1.0");
  EXPECT_EQ((std::string) archive["ProductId"][0], "GEN-IEEE_REAL-32");

  TestPds o;
  o.SetPdsFile(fixture("orva2.lbl"), "", lab);
  Pvl old;
  o.TranslateOrva2Labels(old);
  PvlGroup &inst = old.FindGroup("Instrument");
  EXPECT_EQ(inst["StartTime"].Size(), 1);
  EXPECT_EQ((std::string) inst["StartTime"][0], "2001-02-03T04:05:06.789");
  EXPECT_EQ((std::string) inst["SpacecraftName"][0], "TEST PROBE");
  EXPECT_EQ((std::string) old.FindGroup("BandBin")["Center"][0], "0.75");
}


TEST_F(ProcessImportPdsTest, OriginalLabelInEveryOutputCubeUnlessOmitted) {
  for (bool omit : {false, true}) {
    SCOPED_TRACE(omit ? "omitted" : "kept");
    std::string a = dir.file("a.cub"), b = dir.file("b.cub");
    {
      TestPds p;
      Pvl lab;
      p.SetPdsFile(fixture("att_msb_integer_16.img"), "", lab);
      // The choice has to be made before EndProcess, which is where the label is stored.
      if (omit) p.OmitOriginalLabel();
      p.SetOutputCube(a, DidoDidributeOutput("+Real"));
      // The qualified name reaches the base class's function that takes the size from the caller.
      // This gives the import a second output cube and shows that the label goes into both, not
      // just the first.
      p.Process::SetOutputCube(b, DidoDidributeOutput("+Real"), 5, 4, 2);
      p.StartProcess();
      p.EndProcess();
    }
    for (const std::string &path : {a, b}) {
      Cube cube;
      cube.open(path);
      // Each blob appears as an object in the root of the cube's label, so counting the objects by
      // name also catches a label that was stored twice.
      int blobs = 0;
      PvlObject &root = *cube.getLabel();
      for (int i = 0; i < root.Objects(); i++) {
        if (root.Object(i).IsNamed("OriginalLabel")) blobs++;
      }
      EXPECT_EQ(blobs, omit ? 0 : 1) << path;
    }
  }
}


namespace {

  //! Keywords of a projection object; an empty value leaves the keyword out.
  typedef std::vector<std::pair<std::string, std::string>> Keys;

  // The numbers are chosen to be easy to follow: 0.1 km per pixel is 100 meters, and offsets of 10
  // and 5 give a corner at -(10 - 0.5) * 100 = -950 and (5 - 0.5) * 100 = 450. The radii of 2.0
  // and 1.5 km differ, so that the latitude type is taken from the label.
  Keys defaultProjection() {
    return {{"MAP_PROJECTION_TYPE", "EQUIRECTANGULAR"}, {"A_AXIS_RADIUS", "2.0 <KM>"},
            {"C_AXIS_RADIUS", "1.5 <KM>"}, {"COORDINATE_SYSTEM_NAME", "PLANETOGRAPHIC"},
            {"POSITIVE_LONGITUDE_DIRECTION", "WEST"}, {"MAP_SCALE", "0.1 <KM/PIXEL>"},
            {"MAP_RESOLUTION", "59.0 <PIX/DEG>"}, {"SAMPLE_PROJECTION_OFFSET", "10.0"},
            {"LINE_PROJECTION_OFFSET", "5.0"}, {"CENTER_LATITUDE", "0.0"},
            {"CENTER_LONGITUDE", "180.0 <DEG>"}};
  }

  // Works on its own copy, so the defaults stay untouched. A known keyword gets its new value in
  // place, and a new one goes to the end. Giving a keyword an empty value removes it from the
  // label, because objectText skips such entries.
  Keys with(Keys keys, const Keys &changes) {
    for (const auto &c : changes) {
      bool found = false;
      for (auto &k : keys) {
        if (k.first == c.first) { k.second = c.second; found = true; }
      }
      if (!found) keys.push_back(c);
    }
    return keys;
  }

  std::string objectText(const std::string &name, const Keys &keys, const std::string &indent) {
    std::string text = indent + "OBJECT = " + name + "\r\n";
    for (const auto &k : keys) {
      if (!k.second.empty()) text += indent + "  " + k.first + " = " + k.second + "\r\n";
    }
    return text + indent + "END_OBJECT = " + name + "\r\n";
  }

  // The projection object goes to the root of an image label, in front of the IMAGE object. The
  // target name stands in the separate root text, which a test can empty to leave the target out.
  std::string projectionLabel(const Keys &keys, const std::string &object = "IMAGE_MAP_PROJECTION",
                              const std::string &root = "TARGET_NAME = MARS\r\n") {
    return imageLabel("3", root + objectText(object, keys, ""));
  }

  class PdsProjectionTest : public ProcessImportPdsTest {
    protected:
      //! The Mapping group made from a label, also checked in the output cube.
      PvlGroup mapping(const std::string &text) {
        TestPds p;
        Pvl lab;
        p.SetPdsFile(label("map.lbl", text), "", lab);
        // The output cube must exist before the translation, as the group is written to it too and
        // the call fails without one.
        Cube *cube = p.SetOutputCube(dir.file("map.cub"), DidoDidributeOutput("+Real"));
        Pvl out;
        p.TranslatePdsProjection(out);
        // A copy, since the label that owns the group is gone when this function returns.
        PvlGroup group = out.FindGroup("Mapping");
        std::ostringstream a, b;
        a << group;
        b << cube->getGroup("Mapping");
        EXPECT_EQ(a.str(), b.str());
        return group;
      }

      // Turns an absent keyword into text that can stand in a table, so one comparison covers both
      // a wrong value and a keyword that should not be there.
      std::string value(const PvlGroup &g, const std::string &key) {
        return g.HasKeyword(key) ? (std::string) g.FindKeyword(key)[0] : "(none)";
      }
  };
}


TEST_F(PdsProjectionTest, GdalReadsTheSameCornerAndResolution) {
  std::ifstream in(fixture("proj_cases.txt"));
  std::string line, name, peer;
  double x = 0, y = 0, res = 0;
  int count = 0;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string key;
    ss >> key;
    // The corner and resolution are not reset between cases, so each case in the file has to give
    // its own before its "end".
    if (key == "proj") ss >> name;
    else if (key == "peer") ss >> peer;
    else if (key == "corner") ss >> x >> y;
    else if (key == "resolution") ss >> res;
    else if (key == "end") {
      SCOPED_TRACE(name + " (" + peer + ")");
      count++;
      TestPds p;
      Pvl lab;
      p.SetPdsFile(fixture(name), "", lab);
      p.SetOutputCube(dir.file("g.cub"), DidoDidributeOutput("+Real"));
      Pvl out;
      p.TranslatePdsProjection(out);
      PvlGroup &m = out.FindGroup("Mapping");
      EXPECT_NEAR(iString::ToDouble(m["UpperLeftCornerX"][0]), x, 1e-9);
      EXPECT_NEAR(iString::ToDouble(m["UpperLeftCornerY"][0]), y, 1e-9);
      EXPECT_NEAR(iString::ToDouble(m["PixelResolution"][0]), res, 1e-9);
      EXPECT_EQ(m["UpperLeftCornerX"].Unit(), "meters");
      EXPECT_EQ(m["PixelResolution"].Unit(), "meters/pixel");
      EXPECT_EQ((std::string) m["TargetName"][0], "MARS");
      EXPECT_EQ(m["EquatorialRadius"].Unit(), "meters");
      EXPECT_DOUBLE_EQ(iString::ToDouble(m["EquatorialRadius"][0]), 3396190.0);
      // Closes the import before the cube is opened again below. The Mapping group is already in
      // the cube although StartProcess has not run, as the translation puts it there.
      p.EndProcess();

      // The cube's projection comes back through the projection plug-ins.
      Cube cube;
      cube.open(dir.file("g.cub"));
      Projection *proj = ProjectionFactory::CreateFromCube(cube);
      EXPECT_EQ(proj->ProjectionName(), (std::string) m["ProjectionName"][0]);
      // The factory hands over the object, so the test has to delete it.
      delete proj;
    }
  }
  // Guards against a file that is missing or cut short, with which the loop would compare too
  // little or nothing and still pass.
  EXPECT_EQ(count, 3);
}


TEST_F(PdsProjectionTest, MappingKeywordsRadiiAndCorner) {
  PvlGroup m = mapping(projectionLabel(defaultProjection()));
  std::vector<std::string> names;
  for (int i = 0; i < m.Keywords(); i++) names.push_back(m[i].Name());
  // The order is part of the check. Keywords that the label does not supply, such as the latitude
  // limits or a rotation, must be absent and not written with an empty value.
  EXPECT_EQ(names, (std::vector<std::string>{"ProjectionName", "TargetName", "EquatorialRadius",
      "PolarRadius", "LongitudeDirection", "LongitudeDomain", "LatitudeType", "PixelResolution",
      "Scale", "UpperLeftCornerX", "UpperLeftCornerY", "CenterLongitude", "CenterLatitude"}));
  EXPECT_EQ(value(m, "ProjectionName"), "Equirectangular");
  EXPECT_EQ(value(m, "EquatorialRadius"), "2000.0");
  EXPECT_EQ(value(m, "PolarRadius"), "1500.0");
  EXPECT_EQ(m["PolarRadius"].Unit(), "meters");
  EXPECT_EQ(value(m, "LatitudeType"), "Planetographic");
  EXPECT_EQ(value(m, "LongitudeDirection"), "PositiveWest");
  EXPECT_EQ(value(m, "UpperLeftCornerX"), "-950.0");
  EXPECT_EQ(value(m, "UpperLeftCornerY"), "450.0");
  EXPECT_EQ(m["Scale"].Unit(), "pixels/degree");

  // Equal radii are planetocentric whatever the label says.
  m = mapping(projectionLabel(with(defaultProjection(), {{"C_AXIS_RADIUS", "2.0"}})));
  // The new radius has no unit and is read in kilometers, so both radii are 2000 meters. On a
  // sphere the two latitude types are the same, and the label's PLANETOGRAPHIC is overruled.
  EXPECT_EQ(value(m, "LatitudeType"), "Planetocentric");

  // An offset definition matching a root keyword changes the corrections; the
  // same keyword inside an object does not count.
  m = mapping(projectionLabel(defaultProjection(), "IMAGE_MAP_PROJECTION",
                              "TARGET_NAME = MARS\r\nPROJECTION_OFFSET_ORIGIN = \"PIXEL CORNER\"\r\n"));
  // With this origin the half-pixel correction drops out: -10 * 100 = -1000 and 5 * 100 = 500, in
  // place of -950 and 450.
  EXPECT_EQ(value(m, "UpperLeftCornerX"), "-1000.0");
  EXPECT_EQ(value(m, "UpperLeftCornerY"), "500.0");
  m = mapping(projectionLabel(with(defaultProjection(),
                                   {{"PROJECTION_OFFSET_ORIGIN", "\"PIXEL CORNER\""}})));
  EXPECT_EQ(value(m, "UpperLeftCornerX"), "-950.0");
}


// A scale in kilometers, or without a unit, is multiplied by 1000, while one in meters is taken as
// it is. Both 0.1 km and 100 m must therefore end at 100, in whichever case the unit is written.
TEST_F(PdsProjectionTest, ResolutionUnits) {
  struct { std::string scale; double meters; } cases[] = {
    {"0.1 <KM/PIXEL>", 100}, {"0.1 <km/pixel>", 100}, {"0.1", 100}, {"100 <m/pix>", 100},
    {"100 <METERS/PIXEL>", 100}, {"100 <M/PIXEL>", 100}, {"100 <meters/pix>", 100},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.scale);
    PvlGroup m = mapping(projectionLabel(with(defaultProjection(), {{"MAP_SCALE", c.scale}})));
    EXPECT_DOUBLE_EQ(iString::ToDouble(m["PixelResolution"][0]), c.meters);
  }
}


// The easternmost longitude is the minimum when longitudes grow to the west, and the two change
// places for EAST. A range from 350 to 10 crosses zero and becomes -10 to 10 in the 180 domain,
// while 0 to 0 is the full circle from 0 to 360. MINIMUM_LONGITUDE and MAXIMUM_LONGITUDE do not
// change places, so 30 and 10 stay out of order and end as -180 to 180. A limit that is not a
// number is treated as missing.
TEST_F(PdsProjectionTest, LongitudeRules) {
  struct { std::string name; Keys keys; std::string domain, min, max; } cases[] = {
    {"positive west", {{"EASTERNMOST_LONGITUDE", "10"}, {"WESTERNMOST_LONGITUDE", "30"}},
     "360", "10.0", "30.0"},
    {"positive east swaps", {{"POSITIVE_LONGITUDE_DIRECTION", "EAST"},
      {"EASTERNMOST_LONGITUDE", "30"}, {"WESTERNMOST_LONGITUDE", "10"}}, "360", "10.0", "30.0"},
    {"second entries do not swap", {{"POSITIVE_LONGITUDE_DIRECTION", "EAST"},
      {"MINIMUM_LONGITUDE", "30"}, {"MAXIMUM_LONGITUDE", "10"}}, "180", "-180", "180"},
    {"case counts", {{"POSITIVE_LONGITUDE_DIRECTION", "positiveeast"},
      {"EASTERNMOST_LONGITUDE", "30"}, {"WESTERNMOST_LONGITUDE", "10"}}, "180", "-180", "180"},
    {"across zero", {{"EASTERNMOST_LONGITUDE", "350"}, {"WESTERNMOST_LONGITUDE", "10"}},
     "180", "-10.0", "10.0"},
    {"negative", {{"EASTERNMOST_LONGITUDE", "-30"}, {"WESTERNMOST_LONGITUDE", "30"}},
     "180", "-30.0", "30.0"},
    {"none", {}, "180", "(none)", "(none)"},
    {"only a minimum", {{"EASTERNMOST_LONGITUDE", "10"}}, "180", "10.0", "(none)"},
    {"full circle", {{"EASTERNMOST_LONGITUDE", "0"}, {"WESTERNMOST_LONGITUDE", "0"}},
     "360", "0", "360"},
    {"not a number", {{"EASTERNMOST_LONGITUDE", "abc"}, {"WESTERNMOST_LONGITUDE", "30"}},
     "180", "(none)", "30.0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PvlGroup m = mapping(projectionLabel(with(defaultProjection(), c.keys)));
    EXPECT_EQ(value(m, "LongitudeDomain"), c.domain);
    EXPECT_EQ(value(m, "MinimumLongitude"), c.min);
    EXPECT_EQ(value(m, "MaximumLongitude"), c.max);
  }
}


// Limits and a rotation that cannot be converted are left out of the group without an error. The
// center longitude is fitted to the domain: the limits 10 and 30 give the 360 domain, where -90
// becomes -90 + 360 = 270.
TEST_F(PdsProjectionTest, LatitudesRotationAndCenterLongitude) {
  iException::Message(iException::UserError, "earlier entry", "test", 1);
  PvlGroup m = mapping(projectionLabel(with(defaultProjection(),
      {{"MINIMUM_LATITUDE", "abc"}, {"MAXIMUM_LATITUDE", "12.5"},
       {"MAP_PROJECTION_ROTATION", "xyz"}, {"CENTER_LONGITUDE", "-90 <DEG>"},
       {"EASTERNMOST_LONGITUDE", "10"}, {"WESTERNMOST_LONGITUDE", "30"}})));
  // The discarded conversions leave the caller's entry alone.
  EXPECT_EQ(iException::Count(), 1);
  iException::Clear();
  EXPECT_EQ(value(m, "MinimumLatitude"), "(none)");
  EXPECT_EQ(value(m, "MaximumLatitude"), "12.5");
  EXPECT_EQ(value(m, "Rotation"), "(none)");
  EXPECT_EQ(value(m, "CenterLongitude"), "270.0");
  EXPECT_EQ(m["CenterLongitude"].Unit(), "");

  m = mapping(projectionLabel(with(defaultProjection(),
      {{"MAP_PROJECTION_ROTATION", "15.0"}, {"CENTER_LONGITUDE", "-90 <DEG>"},
       {"EASTERNMOST_LONGITUDE", "-30"}})));
  // The single limit of -30 gives the 180 domain, so a center of -90 already fits and is kept. The
  // <DEG> of the label is not carried over in either case.
  EXPECT_EQ(value(m, "Rotation"), "15.0");
  EXPECT_EQ(value(m, "CenterLongitude"), "-90.0");
  EXPECT_EQ(m["CenterLongitude"].Unit(), "");

  m = mapping(projectionLabel(with(defaultProjection(), {{"MAP_PROJECTION_ROTATION", "0.0"}})));
  // A rotation of 0 is the same as none, so the keyword is not written.
  EXPECT_EQ(value(m, "Rotation"), "(none)");
}


TEST_F(PdsProjectionTest, LabelKindsChooseTheTable) {
  // The catalog form of an image label.
  PvlGroup m = mapping(projectionLabel(defaultProjection(), "IMAGE_MAP_PROJECTION_CATALOG"));
  EXPECT_EQ(value(m, "EquatorialRadius"), "2000.0");

  // A qube's projection lies inside the qube; a root image projection is tried first.
  std::string qubeProj = objectText("IMAGE_MAP_PROJECTION",
      with(defaultProjection(), {{"A_AXIS_RADIUS", "3.0"}, {"TARGET_NAME", "VENUS"}}), "  ");
  // The target name stands inside the projection object here, because a qube label built this way
  // has no root text for it. The radius of 3.0 km and the name VENUS tell this projection apart
  // from the one added below.
  std::string qube = qubeLabel("(SAMPLE, LINE, BAND)", "(3, 2, 1)", "(0, 0, 0)", qubeProj);
  m = mapping(qube);
  EXPECT_EQ(value(m, "EquatorialRadius"), "3000.0");
  EXPECT_EQ(value(m, "TargetName"), "VENUS");
  std::string both = qube;
  // The search for the closing END starts at the end of the qube, so the second projection lands
  // in the root, behind the qube. Its radius of 2000 meters and the name MOON show that the root
  // object is used even though it comes later in the text.
  both.insert(both.find("END\r\n", both.find("END_OBJECT = QUBE")),
              objectText("IMAGE_MAP_PROJECTION",
                         with(defaultProjection(), {{"TARGET_NAME", "MOON"}}), ""));
  m = mapping(both);
  EXPECT_EQ(value(m, "EquatorialRadius"), "2000.0");
  EXPECT_EQ(value(m, "TargetName"), "MOON");
}


// A product without a projection, or with a projection object that lacks its type, is not an
// error. The group "Other" is put in first to show that the caller's label keeps what it had and
// gains nothing.
TEST_F(PdsProjectionTest, LabelsWithoutAProjectionChangeNothing) {
  for (const std::string &text : {imageLabel("3"),
       projectionLabel(with(defaultProjection(), {{"MAP_PROJECTION_TYPE", ""}}))}) {
    TestPds p;
    Pvl lab;
    p.SetPdsFile(label("none.lbl", text), "", lab);
    Cube *cube = p.SetOutputCube(dir.file("none.cub"), DidoDidributeOutput("+Real"));
    Pvl out;
    out.AddGroup(PvlGroup("Other"));
    p.TranslatePdsProjection(out);
    EXPECT_EQ(out.Groups(), 1);
    EXPECT_FALSE(cube->hasGroup("Mapping"));
  }
}


// The projection name becomes part of a table's file name, so an unknown one fails when
// "pdsImport" plus the name plus ".trn" is opened. Names containing slashes, backslashes or parent
// directories must end in the same error, with the name shown as the label has it.
TEST_F(PdsProjectionTest, ErrorsLeaveTheLabelAlone) {
  std::string tables = translations();
  struct { std::string name; std::string text; iException::errType type; std::string message; }
  cases[] = {
    {"no target", projectionLabel(defaultProjection(), "IMAGE_MAP_PROJECTION", ""),
     iException::ProjectionError, "No target name in labels"},
    {"no equatorial radius", projectionLabel(with(defaultProjection(), {{"A_AXIS_RADIUS", ""}})),
     iException::UserError, "No equatorial radius name in labels"},
    {"no polar radius", projectionLabel(with(defaultProjection(), {{"C_AXIS_RADIUS", ""}})),
     iException::UserError, "No polar radius in labels"},
    {"no table", projectionLabel(with(defaultProjection(), {{"MAP_PROJECTION_TYPE", "MERCATOR"}})),
     iException::IoError, "Unable to open [" + tables + "/pdsImportMERCATOR.trn]"},
    {"parent directory", projectionLabel(with(defaultProjection(),
        {{"MAP_PROJECTION_TYPE", "\"../../etc/x\""}})),
     iException::IoError, "Unable to open [" + tables + "/pdsImport../../etc/x.trn]"},
    {"slash", projectionLabel(with(defaultProjection(), {{"MAP_PROJECTION_TYPE", "\"a/b\""}})),
     iException::IoError, "Unable to open [" + tables + "/pdsImporta/b.trn]"},
    {"backslash", projectionLabel(with(defaultProjection(), {{"MAP_PROJECTION_TYPE", "\"a\\b\""}})),
     iException::IoError, "Unable to open [" + tables + "/pdsImporta\\b.trn]"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TestPds p;
    Pvl lab;
    // Reading these labels succeeds, because the projection is not looked at until
    // TranslatePdsProjection is called. The error is therefore expected there.
    p.SetPdsFile(label("bad.lbl", c.text), "", lab);
    Cube *cube = p.SetOutputCube(dir.file("bad.cub"), DidoDidributeOutput("+Real"));
    Pvl out;
    expectError([&] { p.TranslatePdsProjection(out); }, c.type, c.message);
    // The group must be complete before it is added anywhere, so a failure leaves neither the
    // caller's label nor the cube with part of a mapping.
    EXPECT_EQ(out.Groups(), 0);
    EXPECT_FALSE(cube->hasGroup("Mapping"));
  }

  // Without an output cube nothing is changed either.
  TestPds p;
  Pvl lab;
  p.SetPdsFile(label("nocube.lbl", projectionLabel(defaultProjection())), "", lab);
  Pvl out;
  expectError([&] { p.TranslatePdsProjection(out); }, iException::ProgrammerError,
              "TranslatePdsProjection needs the output cube; call SetOutputCube first");
  EXPECT_EQ(out.Groups(), 0);
}


TEST_F(ProcessImportPdsTest, ScalingThatIsNotANumberOrOverflowsNamesTheLabelKeywords) {
  // Eight-bit pixels 1, 2, 3, 4, 5 and 254 in a file of their own.
  writeFile(dir.file("px.img"), std::string("\x01\x02\x03\x04\x05\xfe", 6));
  // The base and multiplier are used just in the rows whose message is empty. A keyword missing
  // from the label means base 0.0 or multiplier 1.0, and the message then names no keyword beside
  // that number. With 1.0E307 the pixel value 1 still fits, but 254 * 1.0e307 is beyond the
  // largest double, about 1.8e308, and gives inf. With 1.0E300 the same pixel gives 2.54e302,
  // which fits.
  struct {
    std::string what, image, message;   // message empty: the import goes through
    double base, mult;
  } cases[] = {
    {"overflowing factor", "  SCALING_FACTOR = 1.0E307\r\n",
     "The base [0.0] and multiplier [1.0e+307] (label keyword [SCALING_FACTOR]) give the "
     "UnsignedByte pixels the output range [1.0e+307, inf], which is beyond the numbers a cube "
     "can scale", 0, 0},
    {"factor not a number", "  SCALING_FACTOR = 16#7FC00000#\r\n",
     "The base [0.0] and multiplier [nan] (label keyword [SCALING_FACTOR]) are not both finite "
     "numbers", 0, 0},
    {"infinite offset", "  OFFSET = 16#7F800000#\r\n  SCALING_FACTOR = 2.0\r\n",
     "The base [inf] (label keyword [OFFSET]) and multiplier [2.0] (label keyword "
     "[SCALING_FACTOR]) are not both finite numbers", 0, 0},
    {"offset not a number", "  OFFSET = 16#7FC00000#\r\n",
     "The base [nan] (label keyword [OFFSET]) and multiplier [1.0] are not both finite numbers",
     0, 0},
    {"offset and factor", "  OFFSET = 1.0\r\n  SCALING_FACTOR = 2.0\r\n", "", 1, 2},
    {"a large factor that fits", "  SCALING_FACTOR = 1.0E300\r\n", "", 0, 1.0e300},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = dir.file(c.what + ".cub");
    // The output is named through the program parameter TO, so an application that defines it has
    // to be running while the cube is created.
    OrvaTest::RunningApplication app(dir.path(), "importparams", OrvaTest::importXml,
                                     {"TO=" + out});
    ProcessImportPds p;
    Pvl lab;
    p.SetPdsFile(label("scaled.lbl", imageLabel("\"px.img\"", "", c.image)), "", lab);
    OrvaTest::expectScaledImport(p, out, c.message, {1, 2, 3, 4, 5, 254}, c.base, c.mult);
  }

  // A qube's values per band name their band and keywords.
  OrvaTest::RunningApplication app(dir.path(), "importparams", OrvaTest::importXml,
                                   {"TO=" + dir.file("qube.cub")});
  ProcessImportPds q;
  Pvl lab;
  // Band 1 has usable values and band 2 does not, so the message must name band 2 and its own base
  // of 2.5, not the first pair in the list.
  q.SetPdsFile(label("bands.lbl", qubeLabel("(SAMPLE, LINE, BAND)", "(3, 2, 2)", "(0, 0, 0)",
      "  GROUP = BAND_BIN\r\n    BAND_BIN_BASE = (1.5, 2.5)\r\n"
      "    BAND_BIN_MULTIPLIER = (1.0, 16#7FC00000#)\r\n  END_GROUP = BAND_BIN\r\n")), "", lab);
  // The numbers are checked when the output cube is set, before any pixel is read, so StartProcess
  // is not needed to see the error.
  expectError([&] { q.SetOutputCube("TO"); }, iException::UserError,
              "The base [2.5] (label keyword [BAND_BIN_BASE]) and multiplier [nan] (label "
              "keyword [BAND_BIN_MULTIPLIER]) of band [2] are not both finite numbers");

  // A multiplier the program sets itself is no longer the label's.
  ProcessImportPds r;
  r.SetPdsFile(label("scaled.lbl", imageLabel("\"px.img\"", "", "  OFFSET = 3.0\r\n")), "", lab);
  // Has to follow SetPdsFile, which sets the scaling from the label. The message then names OFFSET
  // for the base, which still comes from the label, but no keyword for the multiplier. The lower
  // end, 3.0 + 1 * 1.0e307, is shown as 1.0e+307 because the 3 is lost at that size.
  r.SetMultiplier(1.0e307);
  expectError([&] { r.SetOutputCube("TO"); }, iException::UserError,
              "The base [3.0] (label keyword [OFFSET]) and multiplier [1.0e+307] give the "
              "UnsignedByte pixels the output range [1.0e+307, inf], which is beyond the numbers "
              "a cube can scale");
}
