/*
 * Checks the VICAR import from three sides: fixture files whose expected settings, keywords and
 * pixels stand in a text list, small files built in a temporary directory for label values and
 * errors, and direct calls that turn a label into PVL text. TestVicar opens up the settings that
 * SetVicarFile leaves in the process, so a test can compare them directly. For the pixel check
 * StartProcess hands the image lines to record, which appends them to the global g_lines; that
 * list has to be cleared before a process starts, or lines of the previous file are counted too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Buffer.h"
#include "iException.h"
#include "iString.h"
#include "OrvaTestSupport.h"
#include "ProcessImportVicar.h"
#include "Pvl.h"
#include "PvlKeyword.h"

using namespace Orva;
using OrvaTest::TempDir;
using OrvaTest::expectError;

namespace {

  //! A VICAR import that shows the settings it made.
  class TestVicar : public ProcessImportVicar {
    public:
      PixelType pixelType() const { return p_pixelType; }
      ByteOrder byteOrder() const { return p_byteOrder; }
      Interleave organization() const { return p_organization; }
      int samples() const { return p_samples; }
      int lines() const { return p_lines; }
      int bands() const { return p_bands; }
      int fileHeaderBytes() const { return p_fileHeaderBytes; }
      int dataHeaderBytes() const { return p_dataHeaderBytes; }
      int prefixBytes() const { return p_dataPrefixBytes; }
      int suffixBytes() const { return p_dataSuffixBytes; }
      const std::string &inputFile() const { return p_inputFile; }
  };

  std::string fixture(const std::string &name) {
    return OrvaTest::sourceDir() + "/test/fixtures/import/" + name;
  }

  //! A VICAR file of the generator, the settings it must give and its pixels.
  struct VicarCase {
    // The type and order texts must be spelled as PixelTypeName and ByteOrderName return them,
    // since the test compares the strings.
    std::string file, type, org, order;
    int ns = 0, nl = 0, nb = 0, header = 0, prefix = 0;
    std::vector<std::pair<std::string, std::string>> keys;  // each occurrence, in label order
    // Held band after band whatever the organisation of the file: sample s of line l in band b
    // (from 0) is at (b * nl + l) * ns + s.
    std::vector<double> values;
  };

  // Reads the list line by line: the first word picks the field, and "end" stores the case.
  // Several "values" lines for one file add up, because the numbers are appended.
  std::vector<VicarCase> vicarCases() {
    std::ifstream in(fixture("vicar_cases.txt"));
    std::vector<VicarCase> cases;
    VicarCase c;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream ss(line);
      std::string key;
      ss >> key;
      if (key == "vicar") ss >> c.file;
      else if (key == "type") ss >> c.type;
      else if (key == "org") ss >> c.org;
      else if (key == "order") ss >> c.order;
      else if (key == "dims") ss >> c.ns >> c.nl >> c.nb;
      else if (key == "header") ss >> c.header;
      else if (key == "prefix") ss >> c.prefix;
      else if (key == "key") {
        std::string name;
        ss >> name;
        // The value starts after "key ", the name and one blank, so 5 characters plus the name: in
        // "key NOTE a b" that is position 9, giving "a b" with its blanks intact. The min keeps
        // substr from throwing when the line ends right after the name; the value is then empty.
        std::string rest = line.substr(std::min(line.size(), 5 + name.size()));
        c.keys.push_back({name, rest});
      }
      else if (key == "values") {
        std::string w;
        while (ss >> w) {
          // A pixel is written as the 64 bits of a double in hexadecimal, so the expected value is
          // exact and can be compared without a tolerance.
          uint64_t bits = std::stoull(w, nullptr, 16);
          double d;
          std::memcpy(&d, &bits, 8);
          c.values.push_back(d);
        }
      }
      else if (key == "end") {
        cases.push_back(c);
        // Starts afresh, since keys and values are appended to and would otherwise carry over into
        // the next case.
        c = VicarCase();
      }
    }
    // An unreadable list would give no cases, and a test looping over them would pass without
    // checking a file.
    EXPECT_FALSE(cases.empty());
    return cases;
  }

  std::vector<std::vector<double>> g_lines;

  // Callback for StartProcess; a plain function has no object to store into, hence the global
  // list.
  void record(Buffer &buf) {
    std::vector<double> line;
    for (int i = 0; i < buf.size(); i++) line.push_back(buf[i]);
    g_lines.push_back(line);
  }

  //! The values of one keyword name in label order.
  std::vector<std::string> valuesOf(Pvl &label, const std::string &name) {
    std::vector<std::string> out;
    // Keeps repeated names, which a lookup by name could not show: LBLSIZE occurs in both the main
    // and the end-of-file label. The first value of a keyword is the one taken.
    for (int k = 0; k < label.Keywords(); k++) {
      if (PvlKeyword::StringEqual(label[k].Name(), name)) out.push_back(label[k][0]);
    }
    return out;
  }

  class ProcessImportVicarTest : public ::testing::Test {
    protected:
      TempDir dir;

      //! A file of a label text padded with zeros to its LBLSIZE, then data bytes.
      std::string vicarFile(const std::string &name, const std::string &label, int lblsize,
                            const std::string &data) {
        // At least one zero byte must follow the text. A failed EXPECT does not stop the function,
        // so the max below keeps the padding count from going negative. The lblsize given here
        // sizes the file and may differ on purpose from the LBLSIZE in the text.
        EXPECT_LT(label.size(), (size_t) lblsize) << label;
        std::string bytes = label + std::string(std::max(0, lblsize - (int) label.size()), '\0') + data;
        std::string path = dir.file(name);
        OrvaTest::writeFile(path, bytes);
        return path;
      }
  };
}


TEST_F(ProcessImportVicarTest, LabelsSettingsAndPixelsOfVicarFiles) {
  for (const VicarCase &c : vicarCases()) {
    SCOPED_TRACE(c.file);
    TestVicar p;
    Pvl label;
    // Left in the label to show that SetVicarFile drops what the caller's Pvl held before.
    label.AddKeyword(PvlKeyword("Stale", "1"), PvlContainer::Append);
    p.SetVicarFile(fixture(c.file), label);

    EXPECT_FALSE(label.HasKeyword("Stale"));
    EXPECT_EQ(PixelTypeName(p.pixelType()), c.type);
    EXPECT_EQ(ByteOrderName(p.byteOrder()), c.order);
    EXPECT_EQ(p.organization(), c.org == "BSQ" ? ProcessImport::BSQ :
                                c.org == "BIL" ? ProcessImport::BIL : ProcessImport::BIP);
    EXPECT_EQ(p.samples(), c.ns);
    EXPECT_EQ(p.lines(), c.nl);
    EXPECT_EQ(p.bands(), c.nb);
    EXPECT_EQ(p.fileHeaderBytes(), c.header);
    EXPECT_EQ(p.dataHeaderBytes(), 0);
    EXPECT_EQ(p.prefixBytes(), c.prefix);
    EXPECT_EQ(p.suffixBytes(), 0);
    EXPECT_EQ(p.inputFile(), fixture(c.file));

    // Keywords as the labels hold them, the end-of-file label's after the main label's.
    std::vector<std::string> names;
    for (const auto &k : c.keys) {
      // valuesOf returns the occurrences of a name together, so a repeated name is compared once,
      // as a whole list.
      if (std::find(names.begin(), names.end(), k.first) != names.end()) continue;
      names.push_back(k.first);
      std::vector<std::string> want;
      for (const auto &j : c.keys) {
        if (j.first == k.first) want.push_back(j.second);
      }
      std::vector<std::string> got = valuesOf(label, k.first);
      EXPECT_EQ(got, want) << k.first;
    }

    // The pixels, through the raw import.
    g_lines.clear();
    p.StartProcess(record);
    // An ASSERT, because the loop below indexes g_lines up to this count: one entry for a line of
    // a band.
    ASSERT_EQ((int) g_lines.size(), c.nl * c.nb);
    for (int k = 0; k < c.nl * c.nb; k++) {
      int l, b;
      if (c.org == "BSQ") { b = k / c.nl; l = k % c.nl; }
      else { l = k / c.nb; b = k % c.nb; }
      for (int s = 0; s < c.ns; s++) {
        double want = c.values[(b * c.nl + l) * c.ns + s];
        ASSERT_EQ(g_lines[k][s], want) << "sample " << s + 1 << " line " << l + 1
                                       << " band " << b + 1;
      }
    }
  }
}

TEST_F(ProcessImportVicarTest, AnEndOfFileLabelFollowsTheImageData) {
  // LBLSIZE 1024, 10 lines, 2 bands, records of 100 bytes and one binary header record:
  // the second label starts at 1024 + 2000 + 100 = 3124.
  std::string main = "LBLSIZE=1024  FORMAT='BYTE'  RECSIZE=100  ORG='BSQ'  NL=10  NS=100  "
                     "NB=2  NBB=0  NLB=1  INTFMT='LOW'  EOL=1";
  std::string eol = "LBLSIZE=50  TASK='LAST'";
  // One binary header record of 100 bytes and 10 * 2 records of 100 pixel bytes.
  std::string data(2100, '\x07');
  std::string path = vicarFile("eol.vic", main, 1024, data + eol + std::string(50 - eol.size(), '\0'));
  TestVicar p;
  Pvl label;
  p.SetVicarFile(path, label);
  // Both sizes remain, main label first: the second label is appended and does not replace
  // keywords of the same name.
  EXPECT_EQ(valuesOf(label, "LBLSIZE"), (std::vector<std::string>{"1024", "50"}));
  EXPECT_EQ(valuesOf(label, "TASK"), (std::vector<std::string>{"LAST"}));
  EXPECT_EQ(std::string(label[label.Keywords() - 1].Name()), "TASK");
  // The binary header record is part of the file header.
  EXPECT_EQ(p.fileHeaderBytes(), 1124);
  EXPECT_EQ(p.samples(), 100);
  EXPECT_EQ(p.lines(), 10);
  EXPECT_EQ(p.bands(), 2);
  EXPECT_EQ(p.pixelType(), UnsignedByte);
  EXPECT_EQ(p.byteOrder(), Lsb);
  EXPECT_EQ(p.organization(), ProcessImport::BSQ);
  EXPECT_EQ(p.prefixBytes(), 0);
}

TEST_F(ProcessImportVicarTest, ByteOrderPixelTypeAndOrganisationValues) {
  struct Case {
    std::string format, intfmt, org;
    PixelType type;
    ByteOrder order;
    ProcessImport::Interleave interleave;
  } cases[] = {
    {"'BYTE'", "'LOW'", "'BSQ'", UnsignedByte, Lsb, ProcessImport::BSQ},
    {"'HALF'", "'HIGH'", "'BIL'", SignedWord, Msb, ProcessImport::BIL},
    {"'REAL'", "'VAX'", "'BIP'", Real, Msb, ProcessImport::BIP},
    {"'REAL'", "'low'", "'BSQ'", Real, Msb, ProcessImport::BSQ},
  };
  // The last two cases pin down the byte order rule: 'VAX' and the lower-case 'low' both give Msb,
  // so the match with LOW is exact and case-sensitive. The four data bytes hold the single pixel
  // even for REAL.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format + c.intfmt + c.org);
    std::string label = "LBLSIZE=200  FORMAT=" + c.format + "  RECSIZE=4  ORG=" + c.org +
                        "  NL=1  NS=1  NB=1  NBB=0  NLB=0  INTFMT=" + c.intfmt;
    std::string path = vicarFile("v.vic", label, 200, "abcd");
    TestVicar p;
    Pvl pvl;
    p.SetVicarFile(path, pvl);
    EXPECT_EQ(p.pixelType(), c.type);
    EXPECT_EQ(p.byteOrder(), c.order);
    EXPECT_EQ(p.organization(), c.interleave);
  }
}

TEST_F(ProcessImportVicarTest, FilesThatAreNotVicarFiles) {
  // The label without its LBLSIZE, so that the cases about a bad length differ in nothing else.
  const std::string good = "FORMAT='BYTE'  RECSIZE=4  ORG='BSQ'  NL=2  NS=4  NB=1  NBB=0  "
                           "NLB=0  INTFMT='LOW'";
  struct Case {
    const char *what;
    std::string bytes;
    std::string cause;  // the error kept beneath
  } cases[] = {
    {"an unknown format", "LBLSIZE=200  FORMAT='WORD'  RECSIZE=4  ORG='BSQ'  NL=2  NS=4  NB=1  "
     "NBB=0  NLB=0  INTFMT='LOW'", "Unsupported pixel type [FORMAT=WORD]"},
    {"an unknown organisation", "LBLSIZE=200  FORMAT='BYTE'  RECSIZE=4  ORG='XYZ'  NL=2  NS=4  "
     "NB=1  NBB=0  NLB=0  INTFMT='LOW'", "Unsupported file organization [XYZ]"},
    {"a length that is no number", "LBLSIZE=abc  " + good, "Cannot convert (abc) to an integer"},
    {"a zero length", "LBLSIZE=0  " + good,
     "The label size [0] at byte [0] is not a positive count within the [208] bytes left in "
     "the file"},
    {"a negative length", "LBLSIZE=-5  " + good,
     "The label size [-5] at byte [0] is not a positive count within the [208] bytes left in "
     "the file"},
    {"a length beyond the file", "LBLSIZE=2000000000  " + good,
     "The label size [2000000000] at byte [0] is not a positive count within the [208] bytes "
     "left in the file"},
    {"a missing keyword", "LBLSIZE=200  FORMAT='BYTE'  RECSIZE=4  ORG='BSQ'  NL=2  NB=1  NBB=0  "
     "NLB=0  INTFMT='LOW'", "Keyword [NS] does not exist in"},
    {"zero lines", "LBLSIZE=200  FORMAT='BYTE'  RECSIZE=4  ORG='BSQ'  NL=0  NS=4  NB=1  NBB=0  "
     "NLB=0  INTFMT='LOW'", "Illegal dimension [4, 0, 1]"},
    {"a negative binary header", "LBLSIZE=200  FORMAT='BYTE'  RECSIZE=4  ORG='BSQ'  NL=2  NS=4  "
     "NB=1  NBB=0  NLB=-3  INTFMT='LOW'", "Invalid binary header [NLB=-3, RECSIZE=4]"},
    {"a binary header beyond 32 bits", "LBLSIZE=200  FORMAT='BYTE'  RECSIZE=65536  ORG='BSQ'  "
     "NL=2  NS=4  NB=1  NBB=0  NLB=65536  INTFMT='LOW'",
     "The label and binary header [LBLSIZE=200, NLB=65536, RECSIZE=65536] are too large"},
    {"an end-of-file label beyond the file", "LBLSIZE=200  FORMAT='BYTE'  RECSIZE=4  ORG='BSQ'  "
     "NL=2  NS=4  NB=1  NBB=0  NLB=0  INTFMT='LOW'  EOL=1",
     "The label offset [208] lies outside the file of [208] bytes"},
    {"an end-of-file label offset beyond 64 bits", "LBLSIZE=200  FORMAT='BYTE'  "
     "RECSIZE=2000000000  ORG='BSQ'  NL=2000000000  NS=4  NB=2000000000  NBB=0  NLB=0  "
     "INTFMT='LOW'  EOL=1", "The label offset [-1] lies outside the file of [208] bytes"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string label = c.bytes;
    // The file has 200 + 8 = 208 bytes, the number in the expected messages. With 2 lines of 4
    // bytes an end-of-file label would start at 200 + 8 = 208, just past the last byte. In the
    // case beyond 64 bits the product 2000000000 cubed does not fit, and the offset is reported as
    // -1.
    std::string path = vicarFile("bad.vic", label, 200, "12345678");
    TestVicar p;
    Pvl pvl;
    std::string errors = OrvaTest::errorsOf([&] { p.SetVicarFile(path, pvl); });
    std::string top = "**USER ERROR** Input file [" + path + "] does not appear to be a vicar file";
    // The general message must come first; the search for the cause then starts behind it, so the
    // cause has to be in the errors kept beneath.
    EXPECT_EQ(errors.rfind(top, 0), 0u) << errors;
    EXPECT_NE(errors.find(c.cause, top.size()), std::string::npos) << errors;
  }

  TestVicar p;
  Pvl pvl;
  // A file that cannot be opened has its own message, not the one about a file that is no VICAR
  // file.
  expectError([&] { p.SetVicarFile(dir.file("absent.vic"), pvl); }, iException::UserError,
              "Cannot open vicar file [" + dir.file("absent.vic") + "]");
  std::string empty = dir.file("empty.vic");
  OrvaTest::writeFile(empty, "");
  // Offset 0 is already outside an empty file, so the import fails before it looks for a label
  // size.
  std::string errors = OrvaTest::errorsOf([&] { p.SetVicarFile(empty, pvl); });
  EXPECT_NE(errors.find("The label offset [0] lies outside the file of [0] bytes"),
            std::string::npos) << errors;
}

TEST_F(ProcessImportVicarTest, TheLabelAsPvlText) {
  struct Case {
    const char *what;
    std::string label;
    long long offset;
    std::string text;
  } cases[] = {
    {"blanks become line ends", "LBLSIZE=30  A=1 B=2", 0, "LBLSIZE=30\n\nA=1\nB=2"},
    {"quoted blanks stay", "LBLSIZE=40  T='a b  c' N=3", 0, "LBLSIZE=40\n\nT='a b  c'\nN=3"},
    {"double quotes inside single quotes", "LBLSIZE=40  C='say \"x y\" ok' D=1", 0,
     "LBLSIZE=40\n\nC='say \"x y\" ok'\nD=1"},
    {"single quotes inside double quotes", "LBLSIZE=40  C=\"it's so\" D=1", 0,
     "LBLSIZE=40\n\nC=\"it's so\"\nD=1"},
    {"a label further in", "xxxxLBLSIZE=20  Q=5", 4, "LBLSIZE=20\n\nQ=5"},
    {"doubled apostrophes", "LBLSIZE=50  N='it''s a  dog''s' E='' D=1", 0,
     "LBLSIZE=50\n\nN=\"it's a  dog's\"\nE=''\nD=1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.file("label.vic");
    // Reads the label size from the case itself: 8 skips "LBLSIZE=", and the number runs to the
    // next blank. For offset 4 in "xxxxLBLSIZE=20  Q=5" that is 2 characters from position 12,
    // giving 20.
    int size = (int) iString(c.label.substr(c.offset + 8, c.label.find(' ', c.offset) - c.offset - 8))
                   .ToInteger();
    // Zeros fill the label to its size, 4 + 20 - 19 = 5 of them in that case. Neither they nor the
    // "data" behind may show up in the text.
    OrvaTest::writeFile(path, c.label + std::string(c.offset + size - c.label.size(), '\0') + "data");
    std::ifstream in(path.c_str(), std::ios::binary);
    ProcessImportVicar p;
    EXPECT_EQ(p.ExtractPvlLabel(c.offset, in), c.text);
    // ExtractPvlLabel closes the stream it is given, so a caller has to open the file again to
    // read further.
    EXPECT_FALSE(in.is_open());
  }

  // Text in quotes keeps its quotes here and loses them in the PVL label.
  std::string path = vicarFile("q.vic", "LBLSIZE=150  FORMAT='BYTE'  RECSIZE=1  ORG='BSQ'  NL=1  "
                               "NS=1  NB=1  NBB=0  NLB=0  INTFMT='LOW'  NOTE='a \"b\"'", 150, "z");
  TestVicar p;
  Pvl pvl;
  p.SetVicarFile(path, pvl);
  EXPECT_EQ(std::string(pvl["NOTE"][0]), "a \"b\"");
}
