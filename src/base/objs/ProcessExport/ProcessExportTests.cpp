/*
 * Checks the export loop from its settings down to the bytes it writes. Small cubes with known
 * values go through a ProcessExport, and the results are compared as hex text, as values read back
 * through ProcessImport, or against a numpy calculation of the same stretch. Function walks are
 * recorded in globals by plain callbacks, so those lists are cleared before a walk whose calls are
 * counted. Input ranges are set after the input cubes, because the range lists are sized by the
 * inputs. Other cases cover refused settings, failing streams, ranges taken from program
 * parameters, and world files.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Application.h"
#include "Buffer.h"
#include "ChildWrites.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "Histogram.h"
#include "iException.h"
#include "iString.h"
#include "OrvaTestSupport.h"
#include "DidoDidributeOutput.h"
#include "ProcessExport.h"
#include "ProcessImport.h"
#include "ProcessTestCubes.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "UserInterface.h"

using namespace Orva;
using OrvaTest::expectError;

namespace {
  //! Opens the settings the tests compare.
  class Export : public ProcessExport {
    public:
      // These return references to the protected lists, so each call shows the state after the
      // latest SetInputRange without a copy.
      const std::vector<double> &mins() const { return p_inputMinimum; }
      const std::vector<double> &mids() const { return p_inputMiddle; }
      const std::vector<double> &maxs() const { return p_inputMaximum; }
  };

  // Two upper-case digits per byte, separated by blanks: the bytes 1 and 128 give "01 80". The
  // loop variable is unsigned on purpose; a negative char would be widened to an int such as
  // FFFFFF80, and the four-character buffer would cut that to its first three digits.
  std::string hex(const std::string &bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
      std::snprintf(b, sizeof b, "%02X", c);
      if (!out.empty()) out += " ";
      out += b;
    }
    return out;
  }

  //! The kind of a pixel value: a special pixel's name, else "valid".
  std::string kindOf(double v) {
    // The five checks exclude one another, so "valid" means that none of the special pixels
    // matched. It says nothing about the value lying inside a range.
    if (IsNullPixel(v)) return "Null";
    if (IsLrsPixel(v)) return "Lrs";
    if (IsLisPixel(v)) return "Lis";
    if (IsHisPixel(v)) return "His";
    if (IsHrsPixel(v)) return "Hrs";
    return "valid";
  }

  class ProcessExportTest : public OrvaTest::CubeFixture {
    protected:
      //! A one-band, one-line Real cube holding the values.
      std::string lineCube(const std::string &name, const std::vector<double> &values) {
        // Samples count from 1 and the vector from 0, hence s - 1. With one line and one band, the
        // values are written in the order of the vector whatever the storage order is.
        return OrvaTest::writeCube(dir.file(name), (int) values.size(), 1, 1,
                                   [&](int s, int, int) { return values[s - 1]; });
      }

      //! The raw bytes a configured export of the cube writes.
      std::string exported(Export &p) {
        // Every call reuses the same file name, and trunc drops the bytes of the call before, so a
        // loop over cases sees only its own output.
        std::string out = dir.file("out.raw");
        {
          // The stream lives in its own block so that it is flushed and closed before the file is
          // read back. Binary mode keeps a byte with the value 10 from being changed on platforms
          // that translate line ends.
          std::ofstream os(out.c_str(), std::ios::binary | std::ios::trunc);
          p.StartProcess(os);
        }
        p.EndProcess();
        return OrvaTest::readFile(out);
      }
  };
}


TEST_F(ProcessExportTest, OutputTypesInstallTheirRangesAndSpecialOutputs) {
  // Special pixels are written as the type's own codes, outside the range
  // that valid values are stretched onto.
  struct Case {
    PixelType type;
    // The middle is half the sum of the ends: (1 + 254) / 2 = 127.5 for bytes, (3 + 65522) / 2 =
    // 32762.5 for unsigned words and (-32752 + 32767) / 2 = 7.5 for signed words.
    double min, mid, max;
    double null, lis, lrs, his, hrs;
  } cases[] = {
    {UnsignedByte, 1.0, 127.5, 254.0, 0, 0, 0, 255, 255},
    {UnsignedWord, 3.0, 32762.5, 65522.0, 0, 2, 1, 65534, 65535},
    {SignedWord, -32752.0, 7.5, 32767.0, -32768, -32766, -32767, -32765, -32764},
    // Real: the magnitude of the lowest valid 32-bit value, below the special patterns.
    {Real, -3.4028224522648084e38, 0.0, 3.4028224522648084e38, NULL4, LOW_INSTR_SAT4,
     LOW_REPR_SAT4, HIGH_INSTR_SAT4, HIGH_REPR_SAT4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    ProcessExport p;
    p.SetOutputType(c.type);
    EXPECT_EQ(c.min, p.OutputMinimum());
    EXPECT_EQ(c.mid, p.OutputMiddle());
    EXPECT_EQ(c.max, p.OutputMaximum());
    EXPECT_EQ(c.null, p.OutputNull());
    EXPECT_EQ(c.lis, p.OutputLis());
    EXPECT_EQ(c.lrs, p.OutputLrs());
    EXPECT_EQ(c.his, p.OutputHis());
    EXPECT_EQ(c.hrs, p.OutputHrs());
  }

  // A fresh object, so these are the values of the constructor: band sequential, Real and least
  // significant byte first.
  ProcessExport p;
  EXPECT_EQ(ProcessExport::BSQ, p.GetStorageOrder());
  EXPECT_EQ(Real, p.OutputType());
  EXPECT_EQ(Lsb, p.OutputEndian());
  p.SetOutputType(UnsignedByte);
  // Set after the type, this range replaces the 1 to 254 that came with UnsignedByte, and the
  // middle follows it: (10 + 20) / 2 = 15.
  p.SetOutputRange(10, 20);
  EXPECT_EQ(15.0, p.OutputMiddle());
  // Special outputs are kept exactly as given, even a fraction or a number no byte can hold. Those
  // not set, here Lrs and His, still come from the output type.
  p.SetOutputNull(0.5);
  p.SetOutputHrs(300);
  EXPECT_EQ(0.5, p.OutputNull());
  EXPECT_EQ(0.0, p.OutputLrs());
  EXPECT_EQ(300.0, p.OutputHrs());
  EXPECT_EQ(255.0, p.OutputHis());
}


TEST_F(ProcessExportTest, RejectedSettings) {
  ProcessExport p;
  expectError([&] { p.SetOutputType(SignedByte); }, iException::ProgrammerError,
              "Unsupported bit type [ProcessExport::SetOutputType]");
  // The refused type is stored all the same, while the range stays that of Real. After this error,
  // OutputType and the range do not belong together.
  EXPECT_EQ(SignedByte, p.OutputType());
  EXPECT_EQ(3.4028224522648084e38, p.OutputMaximum());

  p.SetStorageOrder(ProcessExport::JP2);
  expectError([&] { p.SetOutputType(Real); }, iException::ProgrammerError,
              "Unsupported bit type for JP2 formatted files [ProcessExport::SetOutputType]");
  // The enumeration has int as its fixed underlying type, so a number without an enumerator can be
  // stored. The setter takes it, and the next SetOutputType refuses it.
  p.SetStorageOrder((ProcessExport::StorageOrder) 7);
  expectError([&] { p.SetOutputType(UnsignedByte); }, iException::ProgrammerError,
              "Format of the output file must be set prior to calling this method "
              "[ProcessExport::SetOutputType]");

  expectError([&] { p.SetOutputRange(5, 5); }, iException::ProgrammerError,
              "minimum must be less than the maximum [ProcessExport::SetOutputRange]");
  // The two-value form derives the middle first: (5 + 5) / 2 = 5. The minimum is then not below
  // the middle, which is why the message speaks of the middle and not of the maximum.
  expectError([&] { p.SetInputRange(5, 5); }, iException::ProgrammerError,
              "minimum must be less than the middle [ProcessExport::SetInputRange]");
  // Here 1 is below 9, so the first comparison passes and the second one, 9 against 5, reports the
  // error.
  expectError([&] { p.SetInputRange(1.0, 9.0, 5.0); }, iException::ProgrammerError,
              "middle must be less than the maximum [ProcessExport::SetInputRange]");
  // The int as third argument picks the overload with an index, where a double would pick the one
  // with a middle. Without input cubes even index 0 is out of bounds.
  expectError([&] { p.SetInputRange(0, 10, 0); }, iException::ProgrammerError,
              "index out of bounds");
  // A bare nullptr would fit both function overloads, so the cast picks the one for a single
  // buffer. The missing input is reported before the function could be called.
  expectError([&] { p.StartProcess((void (*)(Buffer &)) nullptr); },
              iException::ProgrammerError, "You have not specified any input cubes");
}


TEST_F(ProcessExportTest, InputRangeListsGrowAndShrinkByIndex) {
  Export p;
  p.SetInputRange(0, 10);  // no inputs yet: nothing to fill
  EXPECT_TRUE(p.mins().empty());

  input(p, "a.cub", 2, 2, 1);
  input(p, "b.cub", 2, 2, 1);
  // The arguments are minimum, middle, maximum and index. Setting index 1 on empty lists makes
  // them two long and gives entry 0 the same values.
  p.SetInputRange(0, 1, 2, 1);
  EXPECT_EQ(std::vector<double>({0, 0}), p.mins());
  EXPECT_EQ(std::vector<double>({1, 1}), p.mids());
  EXPECT_EQ(std::vector<double>({2, 2}), p.maxs());
  // The lists are cut to index + 1 entries, so setting index 0 drops the range of the second
  // input. Ranges for several inputs therefore have to be set in ascending index order.
  p.SetInputRange(3, 4, 5, 0);
  EXPECT_EQ(std::vector<double>({3}), p.mins());
  EXPECT_EQ(std::vector<double>({4}), p.mids());
  EXPECT_EQ(std::vector<double>({5}), p.maxs());

  // The second input now has no range: refused before anything is read.
  std::string errors = OrvaTest::errorsOf([&] { p.InitProcess(); });
  // The message counts inputs from 1, so the missing entry at index 1 is reported as number 2,
  // together with the file name.
  EXPECT_NE(std::string::npos, errors.find("**PROGRAMMER ERROR** No input range was set for "
                                           "input cube number [2]")) << errors;
  EXPECT_NE(std::string::npos, errors.find("b.cub")) << errors;

  // The form without an index gives every input the same range again, with the middle (-1 + 7) / 2
  // = 3.
  p.SetInputRange(-1, 7);
  EXPECT_EQ(std::vector<double>({-1, -1}), p.mins());
  EXPECT_EQ(std::vector<double>({3, 3}), p.mids());
  p.EndProcess();
}


TEST_F(ProcessExportTest, WritersStretchRoundAndOrderBytes) {
  const double nul = Null, his = His, hrs = Hrs, lis = Lis, lrs = Lrs;
  // For the stretched bytes, 0 to 100 maps onto 1 to 254: 0 gives 01, 50 gives 127.5 and rounds to
  // 128 or 80, and 100 gives FE. The value -5 lies below the range and takes the Lrs output 00,
  // 120 lies above it and takes the Hrs output FF, and Null gives 00.
  struct Case {
    const char *what;
    PixelType type;
    ByteOrder order;
    bool range;           // SetInputRange(0, 100)
    bool explicitOutputs; // SetOutputNull(0), SetOutputHrs(255)
    std::vector<double> values;
    // The expected file content in file order. Signed words round halves away from zero: 2.5
    // becomes 3, or 03 00 with the low byte first, and -2.5 becomes -3, or FD FF. Values beyond
    // the type are held at its ends, so 40000 becomes 32767, or FF 7F.
    std::string bytes;
  } cases[] = {
    {"real as it is", Real, Lsb, false, false, {1.5, -2.0}, "00 00 C0 3F 00 00 00 C0"},
    {"real specials take the 32-bit special patterns", Real, Lsb, false, false,
     {nul, lis, lrs, his, hrs}, "FB FF 7F FF FD FF 7F FF FC FF 7F FF FE FF 7F FF FF FF 7F FF"},
    {"real most significant byte first", Real, Msb, false, false, {1.5}, "3F C0 00 00"},
    {"real rounds to single precision", Real, Lsb, false, false, {0.1}, "CD CC CC 3D"},
    {"bytes stretched", UnsignedByte, Lsb, true, false, {0, 50, 100, -5, 120, nul},
     "01 80 FE 00 FF 00"},
    {"bytes with explicit outputs", UnsignedByte, Lsb, true, true, {0, 120, nul, his},
     "01 FF 00 FF"},
    {"bytes unstretched clamp", UnsignedByte, Lsb, false, false, {-3, 0.49, 0.5, 254.5, 300},
     "00 00 01 FF FF"},
    {"signed words halves away from zero", SignedWord, Lsb, false, false,
     {2.5, -2.5, 40000, -40000, 2.49, -2.49}, "03 00 FD FF FF 7F 00 80 02 00 FE FF"},
    {"signed words specials", SignedWord, Msb, false, false, {nul, lrs, lis, his, hrs},
     "80 00 80 01 80 02 80 03 80 04"},
    {"unsigned words specials", UnsignedWord, Lsb, false, false, {nul, lrs, lis, his, hrs},
     "00 00 01 00 02 00 FE FF FF FF"},
    {"unsigned words msb", UnsignedWord, Msb, false, false, {258, -1, 70000}, "01 02 00 00 FF FF"},
    {"unsigned words lsb", UnsignedWord, Lsb, false, false, {258, 1.5}, "02 01 02 00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new object per case, since a range or an explicit special output would otherwise carry
    // over into the next one.
    Export p;
    p.SetOutputType(c.type);
    p.SetOutputEndian(c.order);
    p.SetInputCube(lineCube("line.cub", c.values), DidoDidributeInput());
    // This has to follow SetInputCube; with no input there would be no entry to fill and the
    // values would pass through unstretched.
    if (c.range) p.SetInputRange(0, 100);
    if (c.explicitOutputs) {
      p.SetOutputNull(0);
      p.SetOutputHrs(255);
    }
    EXPECT_EQ(c.bytes, hex(exported(p)));
  }
}


TEST_F(ProcessExportTest, StretchesAndWritersAgreeWithNumpy) {
  // Random values around the range, plus its ends and halves, through every
  // output type; numpy computes the stretch and the conversion independently.
  std::vector<double> values;
  // A fixed seed gives the same values in every run. Unsigned arithmetic wraps around by
  // definition, so the generator does not depend on the platform.
  unsigned seed = 12345;
  for (int i = 0; i < 400; i++) {
    seed = seed * 1103515245u + 12345u;
    // The remainder runs from 0 to 199999, which gives values from -50 to 149.999, so both sides
    // of the range 0 to 100 are reached. The shift drops the low bits, which repeat quickly in a
    // generator of this kind.
    values.push_back(((seed >> 8) % 200000) / 1000.0 - 50.0);
  }
  // The exact ends must stay valid, while 0.0001 beyond them must take the saturation outputs. The
  // middle 50 lands on 127.5 for bytes, where the rounding of halves shows.
  for (double v : {0.0, 100.0, 25.0, 50.0, 75.0, -0.0001, 100.0001}) values.push_back(v);
  std::string cube = lineCube("rand.cub", values);
  {
    std::ostringstream vals;
    // Seventeen significant digits bring a double back unchanged from text, so numpy starts from
    // the same numbers as the cube.
    vals.precision(17);
    for (double v : values) vals << v << "\n";
    OrvaTest::writeFile(dir.file("values.txt"), vals.str());
  }

  struct Case {
    const char *name;
    PixelType type;
    ByteOrder order;
    bool piecewise;
  } cases[] = {
    {"u8", UnsignedByte, Lsb, false}, {"u8p", UnsignedByte, Lsb, true},
    {"u16", UnsignedWord, Msb, false}, {"s16", SignedWord, Lsb, true},
    {"s16m", SignedWord, Msb, false}, {"f32", Real, Msb, false},
  };
  for (const Case &c : cases) {
    Export p;
    p.SetOutputType(c.type);
    p.SetOutputEndian(c.order);
    p.SetInputCube(cube, DidoDidributeInput());
    // The decimal points matter: with an int as third argument the call would pick the overload
    // that takes an index. Real gets no range at all, so its values are only rounded to single
    // precision.
    if (c.piecewise) p.SetInputRange(0.0, 30.0, 100.0);
    else if (c.type != Real) p.SetInputRange(0, 100);
    std::string bytes = exported(p);
    // The script finds each file by the name of its case, and its dtype has to match the type and
    // byte order of that case.
    OrvaTest::writeFile(dir.file(std::string(c.name) + ".raw"), bytes);
  }

  std::string script =
    "import numpy as np\n"
    "d = '" + dir.path() + "'\n"
    "v = np.loadtxt(d + '/values.txt')\n"
    "def stretch(v, omin, omax, mid, below, above):\n"
    "    # SetInputRange(0, 100) has the middle 50: two pieces meeting there;\n"
    "    # values outside the range take the low and high saturation codes.\n"
    "    return np.interp(v, [0, mid, 100], [omin, (omin + omax) * 0.5, omax], below, above)\n"
    "def half_up(x, lo, hi):\n"
    "    return np.where(x <= lo, lo, np.where(x >= hi, hi, np.floor(x + 0.5)))\n"
    "def away(x):\n"
    "    r = np.where(x >= 0, np.trunc(x + 0.5), np.trunc(x - 0.5))\n"
    "    return np.clip(r, -32768, 32767)\n"
    "bad = []\n"
    "def check(name, dtype, expect):\n"
    "    got = np.fromfile(d + '/' + name + '.raw', dtype=dtype)\n"
    "    if got.shape != expect.shape or not np.array_equal(got.astype(np.float64), expect):\n"
    "        i = np.nonzero(got.astype(np.float64) != expect)[0][:3]\n"
    "        bad.append(name + str([(v[k], got[k], expect[k]) for k in i]))\n"
    "check('u8', np.uint8, half_up(stretch(v, 1, 254, 50, 0, 255), 0, 255))\n"
    "check('u8p', np.uint8, half_up(stretch(v, 1, 254, 30, 0, 255), 0, 255))\n"
    "check('u16', '>u2', half_up(stretch(v, 3, 65522, 50, 1, 65535), 0, 65535))\n"
    "check('s16', '<i2', away(stretch(v, -32752, 32767, 30, -32767, -32764)))\n"
    "check('s16m', '>i2', away(stretch(v, -32752, 32767, 50, -32767, -32764)))\n"
    "check('f32', '>f4', v.astype(np.float32).astype(np.float64))\n"
    "print('bad:' + ','.join(bad))\n";
  // Matching arrays leave the list empty and only "bad:" is printed. Otherwise the text names the
  // output and shows up to three triples of input, written and expected value.
  EXPECT_EQ("bad:\n", OrvaTest::python(script));
}


TEST_F(ProcessExportTest, StretchedValuesImportBackValidAndInOrder) {
  // 0 to 10 in steps of 0.25 through SetInputRange(0, 10), with a value
  // below and one above the range and the five special pixels, exported as
  // every output type and imported back with that type's special values
  // (the codes a product's label gives): every value of the range is valid
  // and above the one before, and the others come back as their kinds (8-bit
  // pixels have one low and one high code, which import as Null and Hrs).
  std::vector<double> values;
  // Multiples of 0.25 are exact in binary, so these 41 values rise strictly before the stretch.
  for (int i = 0; i <= 40; i++) values.push_back(i * 0.25);
  // Also the index of the first value after the ramp, which the last loop uses as its offset.
  const size_t valid = values.size();
  for (double v : {-1.0, 11.0, Null, Lrs, Lis, His, Hrs}) values.push_back(v);
  // One entry for each appended value, in the same order: -1 lies below the range and becomes Lrs,
  // 11 lies above it and becomes Hrs, and the five special pixels keep their kinds.
  const std::vector<double> kinds = {Lrs, Hrs, Null, Lrs, Lis, His, Hrs};
  const std::vector<double> byteKinds = {Null, Hrs, Null, Null, Null, Hrs, Hrs};
  std::string cube = lineCube("range.cub", values);

  struct Case {
    PixelType type;
    ByteOrder order;
    bool piecewise;  // SetInputRange(0.0, 2.0, 10.0)
  } cases[] = {
    {UnsignedByte, Lsb, false}, {UnsignedWord, Msb, false}, {SignedWord, Lsb, false},
    {Real, Lsb, false}, {Real, Msb, true}, {SignedWord, Msb, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(PixelTypeName(c.type) + (c.piecewise ? " piecewise" : ""));
    Export p;
    p.SetOutputType(c.type);
    p.SetOutputEndian(c.order);
    p.SetInputCube(cube, DidoDidributeInput());
    if (c.piecewise) p.SetInputRange(0.0, 2.0, 10.0);
    else p.SetInputRange(0, 10);
    // These are read after SetOutputType, because the type supplies them. The import needs the
    // same numbers to recognise the codes in the file.
    const double null = p.OutputNull(), lrs = p.OutputLrs(), lis = p.OutputLis(),
                 hrs = p.OutputHrs(), his = p.OutputHis();
    OrvaTest::writeFile(dir.file("range.raw"), exported(p));

    std::string back = dir.file("back.cub");
    {
      ProcessImport q;
      q.SetInputFile(dir.file("range.raw"));
      q.SetPixelType(c.type);
      q.SetDimensions((int) values.size(), 1, 1);
      q.SetByteOrder(c.order);
      // Mind the order: Lrs comes before Lis and Hrs before His, unlike the order in which
      // ProcessExport lists them.
      q.SetSpecialValues(null, lrs, lis, hrs, his);
      q.SetOutputCube(back, DidoDidributeOutput("+Real"));
      std::ostringstream quiet;
      // What the import prints to std::cout goes into a string for the time of the run.
      std::streambuf *old = std::cout.rdbuf(quiet.rdbuf());
      std::string errors = OrvaTest::errorsOf([&] { q.StartProcess(); });
      // The old buffer has to be back before the ASSERT, which leaves the test on failure.
      // Otherwise std::cout would go on pointing at the buffer of a destroyed string stream.
      std::cout.rdbuf(old);
      ASSERT_EQ(errors, "");
      q.EndProcess();
    }
    std::vector<double> got = OrvaTest::cubeValues(back);
    ASSERT_EQ(got.size(), values.size());
    for (size_t i = 0; i < valid; i++) {
      EXPECT_EQ("valid", kindOf(got[i])) << "value " << values[i];
      if (i > 0) {
        // Strictly greater, so no two neighbours may share a code. For bytes a step of 0.25 in 10
        // spans 0.25 / 10 * 253, about 6.3 codes, so rounding cannot join them.
        EXPECT_GT(got[i], got[i - 1]) << "value " << values[i];
      }
    }
    const std::vector<double> &want = (c.type == UnsignedByte) ? byteKinds : kinds;
    for (size_t k = 0; k < want.size(); k++) {
      EXPECT_EQ(kindOf(want[k]), kindOf(got[valid + k])) << "value " << values[valid + k];
    }
  }
}


TEST_F(ProcessExportTest, RawStreamWalksTheStorageOrders) {
  std::string cube = makeCube("c.cub", 2, 2, 2);
  struct Case {
    ProcessExport::StorageOrder order;
    std::vector<double> expect;
  } cases[] = {
    // (sample, line, band) of each value written, in file order
    {ProcessExport::BSQ, {111, 211, 121, 221, 112, 212, 122, 222}},
    {ProcessExport::BIL, {111, 211, 112, 212, 121, 221, 122, 222}},
    {ProcessExport::BIP, {111, 112, 211, 212, 121, 122, 221, 222}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.order);
    Export p;
    p.SetStorageOrder(c.order);
    p.SetInputCube(cube, DidoDidributeInput());
    std::string bytes = exported(p);
    ASSERT_EQ(c.expect.size() * 4, bytes.size());
    for (size_t i = 0; i < c.expect.size(); i++) {
      float f;
      // The copy avoids reading a float through a char pointer. The bytes are taken in the order
      // of the machine, which agrees with the default Lsb output on a little-endian one.
      std::memcpy(&f, bytes.data() + 4 * i, 4);
      const int slb = (int) c.expect[i];
      EXPECT_EQ((float) OrvaTest::where(slb / 100, slb / 10 % 10, slb % 10), f) << i;
    }
  }

  Export p;
  p.SetInputCube(cube, DidoDidributeInput());
  for (int order : {(int) ProcessExport::JP2, 9}) {
    p.SetStorageOrder((ProcessExport::StorageOrder) order);
    std::ofstream os(dir.file("jp2.raw").c_str(), std::ios::binary);
    expectError([&] { p.StartProcess(os); }, iException::ProgrammerError,
                "Output stream cannot be generated for requested storage order type.");
    os.close();
    // Opening the stream created the file, and it is still empty, so the order was refused before
    // the first byte was written.
    EXPECT_EQ("", OrvaTest::readFile(dir.file("jp2.raw")));
  }
  p.SetStorageOrder((ProcessExport::StorageOrder) 9);
  // An input is attached this time, so the check of the storage order is reached. It too comes
  // before the function is used, which is why a null pointer will do.
  expectError([&] { p.StartProcess((void (*)(Buffer &)) nullptr); },
              iException::ProgrammerError, "Invalid storage order.");
  p.EndProcess();
}


TEST_F(ProcessExportTest, FailedStreamWritesAreIoErrors) {
  std::string cube = makeCube("c.cub", 64, 64, 1);
  {
    ProcessExport p;
    p.SetInputCube(cube, DidoDidributeInput());
    // Never opened, so the stream cannot accept a single byte.
    std::ofstream closed;
    expectError([&] { p.StartProcess(closed); }, iException::IoError,
                "Unable to write the exported pixels to the output stream");
    p.EndProcess();
  }
  {
    ProcessExport p;
    p.SetInputCube(cube, DidoDidributeInput());
    // On Linux this device opens normally and reports a full disk for every write. A buffered
    // stream notices that only when it passes its bytes on, unlike the unopened stream above.
    std::ofstream full("/dev/full", std::ios::binary);
    // Without this check, a system lacking the device would merely repeat the case of the unopened
    // stream.
    ASSERT_TRUE(full.is_open());
    expectError([&] { p.StartProcess(full); }, iException::IoError,
                "Unable to write the exported pixels to the output stream");
    p.EndProcess();
  }
}


namespace {
  // One entry per call, holding one record per input. It is a global because StartProcess takes a
  // plain function pointer, which cannot carry any state of the test.
  std::vector<std::vector<OrvaTest::Seen>> g_calls;
  void record(std::vector<Buffer *> &buffers) {
    std::vector<OrvaTest::Seen> call;
    for (Buffer *b : buffers) call.push_back(OrvaTest::seen(*b));
    g_calls.push_back(call);
  }
  std::vector<OrvaTest::Seen> g_single;
  void recordOne(Buffer &b) {
    g_single.push_back(OrvaTest::seen(b));
  }
}

TEST_F(ProcessExportTest, FunctionWalksOverAllInputs) {
  using OrvaTest::Seen;
  Export p;
  input(p, "a.cub", 2, 3, 1);
  input(p, "b.cub", 2, 3, 1);
  p.SetInputRange(0, 2, 3000, 0);
  p.SetInputRange(0, 2, 3000, 1);

  g_calls.clear();
  p.StartProcessBSQ(record);
  // Three lines of one band make three calls, and each call gets the buffers of both inputs
  // together.
  ASSERT_EQ(3u, g_calls.size());
  for (int j = 0; j < 3; j++) {
    ASSERT_EQ(2u, g_calls[j].size());
    for (int k = 0; k < 2; k++) {
      EXPECT_EQ(1, g_calls[j][k].s);
      EXPECT_EQ(j + 1, g_calls[j][k].l);
      // (1 + 1000 l + 1000000) lies above the input range 0..3000: the high
      // representation saturation code of Real.
      EXPECT_EQ((double) HIGH_REPR_SAT4, g_calls[j][k].first);
    }
  }

  p.SetStorageOrder(ProcessExport::BIP);
  g_calls.clear();
  p.StartProcess(record);
  ASSERT_EQ(6u, g_calls.size());  // one per pixel position
  EXPECT_EQ((Seen{1, 1, 1, 2, 3, 1, g_calls[5][0].first}), g_calls[5][0]);

  p.SetStorageOrder(ProcessExport::JP2);
  g_single.clear();
  p.StartProcess(recordOne);
  // One call per line of the single band. A function for one buffer is not called again for the
  // second input.
  EXPECT_EQ(3u, g_single.size());
  p.EndProcess();

  // Dimension checks come before any call.
  struct Case {
    int ns, nl, nb;
    // Each walk lets the second input be longer in one direction: in lines for the
    // pixel-interleaved walk, in bands for the other two. So 2x4x1 passes BIP, 2x3x2 passes BSQ
    // and BIL, while 2x2x1 has too few lines for all three.
    bool bsqFails, bipFails;
  } cases[] = {
    {2, 4, 1, true, false},
    {3, 3, 1, true, true},
    {2, 3, 2, false, true},
    {2, 2, 1, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.ns << "x" << c.nl << "x" << c.nb);
    Export q;
    input(q, "a.cub", 2, 3, 1);
    input(q, "b.cub", c.ns, c.nl, c.nb);
    g_calls.clear();
    std::string bsq = OrvaTest::errorsOf([&] { q.StartProcessBSQ(record); });
    std::string bil = OrvaTest::errorsOf([&] { q.StartProcessBIL(record); });
    std::string bip = OrvaTest::errorsOf([&] { q.StartProcessBIP(record); });
    const std::string dims = "All input cubes must have the same dimensions";
    EXPECT_EQ(c.bsqFails, bsq.find(dims) != std::string::npos) << bsq;
    EXPECT_EQ(c.bsqFails, bil.find(dims) != std::string::npos) << bil;
    EXPECT_EQ(c.bipFails, bip.find(dims) != std::string::npos) << bip;
    EXPECT_EQ("", c.bipFails ? "" : bip);
    // The first cube sets the count: BSQ and BIL make three calls each, and BIP makes six, one per
    // pixel. A refused walk adds none, so 2x3x2 leaves 6 + 0 calls.
    EXPECT_EQ((c.bsqFails ? 0u : 6u) + (c.bipFails ? 0u : 6u), g_calls.size());
    q.EndProcess();
  }
}


TEST_F(ProcessExportTest, FailedEndianKeepsThePreviousSwapper) {
  Export p;
  p.SetOutputType(UnsignedWord);
  p.SetOutputEndian(Msb);
  expectError([&] { p.SetOutputEndian(NoByteOrder); }, iException::ProgrammerError,
              "Invalid parameter-InputEndian must be LSB or MSB");
  // The getter reports the refused order, but values are still written by the swapper set before
  // it: 258 is 0102 in hex and comes out as 01 02, where Lsb would give 02 01.
  EXPECT_EQ(NoByteOrder, p.OutputEndian());
  p.SetInputCube(lineCube("w.cub", {258}), DidoDidributeInput());
  EXPECT_EQ("01 02", hex(exported(p)));
}


namespace {
  // MINIMUM and MAXIMUM have only an internal default, so a case may leave them out and have them
  // filled from the histogram. The percents fall back to 0.5 and 99.5.
  const char *stretchXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<application name=\"exportparams\">\n"
    "  <brief>Exports</brief>\n"
    "  <description>Exports cubes.</description>\n"
    "  <category><item>Test</item></category>\n"
    "  <history><change name=\"Test Author\" date=\"2026-01-01\">First.</change></history>\n"
    "  <groups>\n"
    "    <group name=\"Stretch\">\n"
    "      <parameter name=\"STRETCH\"><type>string</type><brief>b</brief>\n"
    "        <default><item>LINEAR</item></default></parameter>\n"
    "      <parameter name=\"MINIMUM\"><type>double</type><brief>b</brief>\n"
    "        <internalDefault>computed</internalDefault></parameter>\n"
    "      <parameter name=\"MAXIMUM\"><type>double</type><brief>b</brief>\n"
    "        <internalDefault>computed</internalDefault></parameter>\n"
    "      <parameter name=\"MINPERCENT\"><type>double</type><brief>b</brief>\n"
    "        <default><item>0.5</item></default></parameter>\n"
    "      <parameter name=\"MAXPERCENT\"><type>double</type><brief>b</brief>\n"
    "        <default><item>99.5</item></default></parameter>\n"
    "    </group>\n"
    "  </groups>\n"
    "</application>\n";
}

TEST_F(ProcessExportTest, InputRangesFromTheProgramParameters) {
  std::string ramp = OrvaTest::writeCube(dir.file("ramp.cub"), 10, 10, 2,
      [](int s, int l, int b) { return s + 10.0 * (l - 1) + 100.0 * (b - 1); });
  std::string flat = OrvaTest::writeCube(dir.file("flat.cub"), 3, 3, 1,
      [](int, int, int) { return 7.0; });

  auto percents = [&](const std::string &cube, double lo, double hi, double &min,
                      double &med, double &max) {
    Cube c;
    c.open(cube);
    // Band 0 takes in all bands, so both halves of the ramp count. The caller owns the histogram,
    // hence the unique_ptr.
    std::unique_ptr<Histogram> h(c.getHistogram(0, "x"));
    min = h->Percent(lo);
    max = h->Percent(hi);
    med = h->Median();
  };

  struct Case {
    std::vector<std::string> args;
    std::string cube;
  } cases[] = {
    {{"STRETCH=MANUAL", "MINIMUM=3", "MAXIMUM=9"}, ramp},
    {{"STRETCH=NONE"}, ramp},
    {{"STRETCH=LINEAR", "MINPERCENT=2", "MAXPERCENT=97"}, ramp},
    {{"STRETCH=PIECEWISE", "MINPERCENT=2", "MAXPERCENT=97"}, ramp},
    {{"STRETCH=PIECEWISE"}, flat},
    {{"STRETCH=LINEAR"}, flat},
  };
  std::ostringstream ramps;  // min, max, middle (-1 for none) of the ramp's histogram cases
  ramps.precision(17);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.cube);
    // The application object must outlive the reads through the user interface, and each case
    // needs its own set of arguments.
    OrvaTest::RunningApplication app(dir.path(), "exportparams", stretchXml, c.args);
    UserInterface &ui = Application::GetUserInterface();
    Export p;
    p.SetInputCube(c.cube, DidoDidributeInput());
    p.SetInputRange();
    const std::string kind = ui.GetString("STRETCH");
    if (kind == "NONE") {
      // Empty lists mean that there are no stretch pairs, so the values would be exported as they
      // are.
      EXPECT_TRUE(p.mins().empty());
      p.EndProcess();
      continue;
    }
    ASSERT_EQ(1u, p.mins().size());
    if (kind == "MANUAL") {
      EXPECT_EQ(3.0, p.mins()[0]);
      EXPECT_EQ(9.0, p.maxs()[0]);
      // A Null middle marks a stretch with two pairs instead of three.
      EXPECT_TRUE(IsNullPixel(p.mids()[0]));
    }
    else {
      double min, med, max;
      percents(c.cube, ui.GetDouble("MINPERCENT"), ui.GetDouble("MAXPERCENT"), min, med, max);
      // The parameters hold the values as text.
      EXPECT_NEAR(min, ui.GetDouble("MINIMUM"), 1e-12 * std::fabs(min));
      EXPECT_NEAR(max, ui.GetDouble("MAXIMUM"), 1e-12 * std::fabs(max));
      EXPECT_EQ(min, p.mins()[0]);
      if (c.cube == flat) {
        EXPECT_EQ(7.0, min);
        // All pixels are 7, so the low and high points coincide. The range is widened by one to 7
        // to 8, which puts the piecewise middle at 7.5.
        EXPECT_EQ(8.0, p.maxs()[0]);
        if (kind == "PIECEWISE") EXPECT_EQ(7.5, p.mids()[0]);
        else EXPECT_TRUE(IsNullPixel(p.mids()[0]));
      }
      else {
        EXPECT_EQ(max, p.maxs()[0]);
        if (kind == "PIECEWISE") EXPECT_EQ(med, p.mids()[0]);
        else EXPECT_TRUE(IsNullPixel(p.mids()[0]));
        // Two rows result, one for LINEAR and one for PIECEWISE. The script checks that count too,
        // so a skipped case cannot go unnoticed.
        ramps << p.mins()[0] << " " << p.maxs()[0] << " "
              << (kind == "PIECEWISE" ? p.mids()[0] : -1.0) << "\n";
      }
    }
    p.EndProcess();
  }

  // numpy: the 2 and 97 percent points and the median of the ramp's 200
  // values, within the histogram's bin width.
  OrvaTest::writeFile(dir.file("ramps.txt"), ramps.str());
  EXPECT_EQ("ok\n", OrvaTest::python(
      "import numpy as np\n"
      "v = np.array([s + 10.0 * (l - 1) + 100.0 * (b - 1) for b in (1, 2) for l in range(1, 11)"
      " for s in range(1, 11)])\n"
      "lo, hi, med = [np.percentile(v, q, method='inverted_cdf') for q in (2, 97, 50)]\n"
      "ok = True\n"
      "rows = np.loadtxt('" + dir.file("ramps.txt") + "', ndmin=2)\n"
      "ok = len(rows) == 2\n"
      "for mn, mx, md in rows:\n"
      "    ok = ok and abs(mn - lo) < 0.01 and abs(mx - hi) < 0.01\n"
      "    ok = ok and (md == -1 or abs(md - med) < 0.01)\n"
      "print('ok' if ok else 'bad %r %r' % (rows.tolist(), (lo, hi, med)))\n"));

  // MANUAL with the minimum above the maximum fails when the stretch is built.
  OrvaTest::RunningApplication app(dir.path(), "exportparams", stretchXml,
                                   {"STRETCH=MANUAL", "MINIMUM=9", "MAXIMUM=3"});
  // SetInputRange accepts the reversed values from the parameters; the error appears only in
  // InitProcess, where the pairs are added to the stretch.
  Export p;
  p.SetInputCube(ramp, DidoDidributeInput());
  p.SetInputRange();
  std::string errors = OrvaTest::errorsOf([&] { p.InitProcess(); });
  EXPECT_NE(std::string::npos, errors.find("Input pairs must be in ascending order")) << errors;
  p.EndProcess();
}


TEST_F(ProcessExportTest, WorldFileOfAMapProjectedCube) {
  std::string cube = makeCube("map.cub", 4, 3, 1);
  {
    // The mapping group is added through a separate handle, which is closed so that the file is
    // complete before the export opens it.
    Cube c;
    c.open(cube, "rw");
    PvlGroup mapping("Mapping");
    for (auto kv : std::vector<std::pair<std::string, std::string>>{
           {"ProjectionName", "Equirectangular"}, {"EquatorialRadius", "3396190.0"},
           {"PolarRadius", "3396190.0"}, {"LatitudeType", "Planetocentric"},
           {"LongitudeDirection", "PositiveEast"}, {"LongitudeDomain", "360"},
           {"CenterLongitude", "0"}, {"CenterLatitude", "0"}, {"PixelResolution", "100"},
           {"UpperLeftCornerX", "-5050"}, {"UpperLeftCornerY", "3050"}}) {
      mapping.AddKeyword(PvlKeyword(kv.first, kv.second));
    }
    c.putGroup(mapping);
    c.close();
  }
  ProcessExport p;
  p.SetInputCube(cube, DidoDidributeInput());
  // The six lines are the pixel width, two rotation terms, the negative pixel height, and the
  // centre of the first pixel. The corner lies half a pixel outside that centre: -5050 + 50 =
  // -5000 and 3050 - 50 = 3000.
  p.CreateWorldFile(dir.file("map.wld"));
  EXPECT_EQ("100.000000000000000\n0.000000000000000\n0.000000000000000\n"
            "-100.000000000000000\n-5000.000000000000000\n3000.000000000000000\n",
            OrvaTest::readFile(dir.file("map.wld")));

  // A write killed midway leaves the old world file or the new one whole.
  std::string const fresh = OrvaTest::readFile(dir.file("map.wld"));
  // The old content is put back before each attempt, so every check starts from the same file.
  OrvaTest::everyKilledWrite([&] { OrvaTest::writeFile(dir.file("map.wld"), "old world\n"); },
                             [&] { p.CreateWorldFile(dir.file("map.wld")); }, [&](int n) {
    std::string now = OrvaTest::readFile(dir.file("map.wld"));
    // For n equal to 0 the new file must be in place. For any other n either content is accepted,
    // but never a mixture or a part of one.
    if (n == 0) EXPECT_EQ(fresh, now);
    else EXPECT_TRUE(now == "old world\n" || now == fresh) << now;
  });
  p.EndProcess();

  // No projection: no file, no error, and the caller's earlier entries stay.
  ProcessExport q;
  q.SetInputCube(makeCube("plain.cub", 2, 2, 1), DidoDidributeInput());
  // This entry stands for an error the caller has already noted. The count must still be 1
  // afterwards: the failed projection adds nothing and removes nothing.
  iException::Message(iException::UserError, "earlier", "test", 1);
  q.CreateWorldFile(dir.file("plain.wld"));
  EXPECT_EQ(1, iException::Count());
  // The error list is shared by the whole program, so the entry is removed before it can show up
  // in a later test.
  iException::Clear();
  // Opening for reading never creates a file, so a failed open shows that none was written.
  std::ifstream none(dir.file("plain.wld").c_str());
  EXPECT_FALSE(none.good());
  q.EndProcess();
}
