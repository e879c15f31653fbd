/*
 * Exports small cubes made in a temporary directory and checks the PDS labels and products that
 * come out: the label text, the sizes and pointers in it, the file bytes and the errors. The usual
 * path sets the output type and input cube, calls StandardPdsLabel, optionally edits the returned
 * label, then writes it with OutputLabel or OutputDetatchedLabel, sends the pixels with
 * StartProcess and ends with EndProcess. The order matters, because the label is built from the
 * settings made before it and the pixels follow an attached label in the same stream. The later
 * tests read the products back, through GDAL in a Python script and through ProcessImportPds, and
 * compare values, special pixels and map corners.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ChildWrites.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "iException.h"
#include "iString.h"
#include "OrvaTestSupport.h"
#include "DidoDidributeOutput.h"
#include "ProcessExportPds.h"
#include "ProcessImportPds.h"
#include "ProcessTestCubes.h"
#include "Pvl.h"
#include "PvlFormatPds.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"

using namespace Orva;
using OrvaTest::expectError;

namespace {
  using Keywords = std::vector<std::pair<std::string, std::string>>;

  //! The Mapping group of an equirectangular cube whose upper-left corner is (-950, 450).
  PvlGroup mappingGroup() {
    // The numbers are chosen so that the converted label values come out round: radii of 2000 and
    // 1500 meters become 2.0 and 1.5 km, and a corner half a pixel off a multiple of 100 gives
    // whole projection offsets. MapProjectionObject compares the resulting text literally, so a
    // change here must be carried over there and to the geotransform in
    // GdalReadsEveryExportedProduct.
    PvlGroup mapping("Mapping");
    for (auto const &kv : Keywords{
           {"ProjectionName", "Equirectangular"}, {"TargetName", "Mars"},
           {"LatitudeType", "Planetocentric"}, {"LongitudeDirection", "PositiveEast"},
           {"LongitudeDomain", "360"}, {"CenterLongitude", "180"}, {"CenterLatitude", "0"},
           {"MinimumLatitude", "-10"}, {"MaximumLatitude", "10"},
           {"MinimumLongitude", "10"}, {"MaximumLongitude", "30"},
           {"UpperLeftCornerX", "-950"}, {"UpperLeftCornerY", "450"}}) {
      mapping.AddKeyword(PvlKeyword(kv.first, kv.second));
    }
    // These carry units because the export converts by unit; a radius without one is copied as it
    // stands, as MapProjectionUnitsAndDirections shows. "meters" and "Meters" differ in case on
    // purpose: both must be recognized and turned into KM.
    mapping.AddKeyword(PvlKeyword("EquatorialRadius", "2000", "meters"));
    mapping.AddKeyword(PvlKeyword("PolarRadius", "1500", "Meters"));
    mapping.AddKeyword(PvlKeyword("PixelResolution", "100", "meters/pixel"));
    mapping.AddKeyword(PvlKeyword("Scale", "10", "pixels/degree"));
    return mapping;
  }

  //! The label text as OutputLabel writes it, CR-LF turned into LF.
  std::string text(Pvl &label) {
    // The stream operator uses the formatter and terminator set on the label, so the result
    // depends on both. Turning CR-LF into LF keeps the expected strings readable; byte counts must
    // therefore be taken from the file or LabelSize, not from this text.
    std::ostringstream os;
    os << label;
    std::string s = os.str();
    return std::regex_replace(s, std::regex("\r\n"), "\n");
  }

  //! Opens the label member.
  class Pds : public ProcessExportPds {
    public:
      // StandardPdsLabel hands out the label only when it returns. A test that makes it throw
      // needs this way to the protected member to look at what was added before the error.
      Pvl *label() { return m_label; }
  };

  // The base fixture supplies the temporary directory "dir" and makeCube; the helpers here build
  // inputs and cut labels into comparable pieces.
  class ProcessExportPdsTest : public OrvaTest::CubeFixture {
    protected:
      //! Adds short comment keywords until the label measures exactly size bytes.
      void padTo(ProcessExportPds &p, Pvl &label, int size) {
        // The label passed in must be the one p owns, since LabelSize measures that one and the
        // loop below would otherwise not end. It must also start out shorter than size, because
        // lines are only added and not removed. The counter runs through NOTE0 to NOTE9 and starts
        // over, which keeps the keyword names equally long.
        int k = 0;
        while (p.LabelSize() < size - 80) {
          label.AddKeyword(PvlKeyword("NOTE" + iString(k++ % 10), std::string(40, 'x')));
        }
        // The plain name NOTE differs from NOTE0 to NOTE9, so FindKeyword finds this one keyword,
        // whose value is then stretched to fill the remaining gap of at most 80 bytes.
        label.AddKeyword(PvlKeyword("NOTE", "x"));
        // The value grows by the bytes still missing: with one x and a label of 2560 bytes against
        // a target of 2600, the new length is 1 + 2600 - 2560 = 41. The label is measured again
        // after each change, because added characters need not lengthen it by the same count.
        // After five tries the method returns without an error, so a caller has to check the size
        // itself.
        for (int i = 0; i < 5 && p.LabelSize() != size; i++) {
          std::string value = label.FindKeyword("NOTE")[0];
          label.FindKeyword("NOTE").SetValue(std::string(value.size() + size - p.LabelSize(), 'x'));
        }
      }

      //! A Real cube whose pixels tell their position, with extra label groups.
      std::string cube(const std::string &name, int ns, int nl, int nb,
                       std::vector<PvlGroup> groups = {}) {
        // Extra groups are put in by reopening the finished cube for reading and writing. The cube
        // is closed again before its path is returned, so that an exporter opens a complete file.
        std::string path = makeCube(name, ns, nl, nb);
        if (!groups.empty()) {
          Cube c;
          c.open(path, "rw");
          for (PvlGroup const &g : groups) c.putGroup(g);
          c.close();
        }
        return path;
      }

      //! The object of a label, as text.
      std::string object(Pvl &label, const std::string &name) {
        // Copies one object into an empty label so that it can be compared without the root
        // keywords. The source's formatter is taken over, as it decides how values and units are
        // written. The terminator is not, which is why the expected object texts end in "End"
        // while whole PDS labels end in "END".
        Pvl only;
        only.SetFormat(label.GetFormat());
        only.AddObject(label.FindObject(name));
        return text(only);
      }
  };
}


// Calls the root builders directly on a label of its own, with no input cube, so the question
// marks stay: they are the places OutputLabel fills in later. For a detached label the pointer is
// a file name instead, made by dropping the directory and replacing ".lbl" with ".img", also in
// the middle: "dir/a.lbl.txt" gives "a.img.txt". A name without ".lbl" gets ".img" appended, so
// "x.label" gives "x.label.img".
TEST_F(ProcessExportPdsTest, RootKeywordsOfEachRecordFormat) {
  struct Case {
    ProcessExportPds::PdsRecordFormat format;
    std::string detached;
    std::string expect;
  } cases[] = {
    {ProcessExportPds::Stream, "",
     "PDS_VERSION_ID = PDS3\nRECORD_TYPE    = UNDEFINED\nLABEL_RECORDS  = ??????? <BYTES>\n"
     "^IMAGE         = ??????? <BYTES>\nEND"},
    {ProcessExportPds::Stream, "/data/out.lbl",
     "PDS_VERSION_ID = PDS3\nRECORD_TYPE    = UNDEFINED\nLABEL_RECORDS  = ??????? <BYTES>\n"
     "^IMAGE         = \"out.img\"\nEND"},
    {ProcessExportPds::Fixed, "",
     "PDS_VERSION_ID = PDS3\nRECORD_TYPE    = FIXED_LENGTH\nRECORD_BYTES   = ???????\n"
     "FILE_RECORDS   = ???????\nLABEL_RECORDS  = ????\n^IMAGE         = ???\nEND"},
    {ProcessExportPds::Fixed, "x.label",
     "PDS_VERSION_ID = PDS3\nRECORD_TYPE    = FIXED_LENGTH\nRECORD_BYTES   = ???????\n"
     "FILE_RECORDS   = ???????\nLABEL_RECORDS  = ????\n^IMAGE         = \"x.label.img\"\nEND"},
    {ProcessExportPds::Fixed, "dir/a.lbl.txt",
     "PDS_VERSION_ID = PDS3\nRECORD_TYPE    = FIXED_LENGTH\nRECORD_BYTES   = ???????\n"
     "FILE_RECORDS   = ???????\nLABEL_RECORDS  = ????\n^IMAGE         = \"a.img.txt\"\nEND"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.detached);
    ProcessExportPds p;
    if (!c.detached.empty()) p.SetDetachedLabel(c.detached);
    // The formatter is declared before the label that is given its address, so it is destroyed
    // after it.
    PvlFormatPds format("$base/translations/pdsExportRootGen.typ");
    Pvl label;
    label.SetFormat(&format);
    label.SetTerminator("END");
    if (c.format == ProcessExportPds::Stream) p.StreamImageRoot(label);
    else p.FixedImageRoot(label);
    EXPECT_EQ(c.expect, text(label));
  }
}


// The tail of a case takes one of three forms, told apart in the loop: the complete object, the
// lines that follow the common head, or just the sample type. No input range is set, so OFFSET and
// SCALING_FACTOR stay 0.0 and 1.0 throughout. Bytes are declared MSB_UNSIGNED_INTEGER even for
// Lsb, since one byte has no order.
TEST_F(ProcessExportPdsTest, ImageObjectPerOutputTypeAndByteOrder) {
  std::string in = cube("in.cub", 3, 2, 1);
  struct Case {
    PixelType type;
    ByteOrder order;
    std::string tail;  // the keywords after the translated ones
  } cases[] = {
    // One low and one high code: each declared once.
    {UnsignedByte, Lsb,
     "OBJECT = IMAGE\n  LINES                     = 2\n  LINE_SAMPLES              = 3\n"
     "  BANDS                     = 1\n  BAND_STORAGE_TYPE         = BAND_SEQUENTIAL\n"
     "  OFFSET                    = 0.0\n  SCALING_FACTOR            = 1.0\n"
     "  SAMPLE_BITS               = 8\n  SAMPLE_BIT_MASK           = 2#11111111#\n"
     "  SAMPLE_TYPE               = MSB_UNSIGNED_INTEGER\n  CORE_NULL                 = 0\n"
     "  CORE_HIGH_REPR_SATURATION = 255\n"},
    {UnsignedWord, Msb,
     "  SAMPLE_BITS                = 16\n  SAMPLE_BIT_MASK            = 2#1111111111111111#\n"
     "  SAMPLE_TYPE                = MSB_UNSIGNED_INTEGER\n  CORE_NULL                  = 0\n"
     "  CORE_LOW_REPR_SATURATION   = 1\n  CORE_LOW_INSTR_SATURATION  = 2\n"
     "  CORE_HIGH_REPR_SATURATION  = 65535\n  CORE_HIGH_INSTR_SATURATION = 65534\n"},
    {UnsignedWord, Lsb, "LSB_UNSIGNED_INTEGER"},
    {SignedWord, Msb, "MSB_INTEGER"},
    {SignedWord, Lsb,
     "  SAMPLE_BITS                = 16\n  SAMPLE_BIT_MASK            = 2#1111111111111111#\n"
     "  SAMPLE_TYPE                = LSB_INTEGER\n  CORE_NULL                  = -32768\n"
     "  CORE_LOW_REPR_SATURATION   = -32767\n  CORE_LOW_INSTR_SATURATION  = -32766\n"
     "  CORE_HIGH_REPR_SATURATION  = -32764\n  CORE_HIGH_INSTR_SATURATION = -32765\n"},
    {Real, Msb,
     "  SAMPLE_BITS                = 32\n"
     "  SAMPLE_BIT_MASK            = 2#11111111111111111111111111111111#\n"
     "  SAMPLE_TYPE                = IEEE_REAL\n  CORE_NULL                  = 16#FF7FFFFB#\n"
     "  CORE_LOW_REPR_SATURATION   = 16#FF7FFFFC#\n"
     "  CORE_LOW_INSTR_SATURATION  = 16#FF7FFFFD#\n"
     "  CORE_HIGH_REPR_SATURATION  = 16#FF7FFFFF#\n"
     "  CORE_HIGH_INSTR_SATURATION = 16#FF7FFFFE#\n"},
    {Real, Lsb, "PC_REAL"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.order);
    // A new exporter for each case keeps the label and settings of one case out of the next. Type
    // and byte order are set before the label is built, because the sample keywords are derived
    // from them.
    ProcessExportPds p;
    p.SetOutputType(c.type);
    p.SetOutputEndian(c.order);
    p.SetInputCube(in, DidoDidributeInput());
    Pvl &label = p.StandardPdsLabel(ProcessExportPds::Image);
    std::string image = object(label, "IMAGE");
    std::string head =
        "OBJECT = IMAGE\n  LINES                      = 2\n  LINE_SAMPLES               = 3\n"
        "  BANDS                      = 1\n  BAND_STORAGE_TYPE          = BAND_SEQUENTIAL\n"
        "  OFFSET                     = 0.0\n  SCALING_FACTOR             = 1.0\n";
    // The byte case spells out the whole object because its equal signs stand one column further
    // left. They line up after the longest keyword, which is CORE_HIGH_REPR_SATURATION with 25
    // letters there, against CORE_HIGH_INSTR_SATURATION with 26 in the other types. The shared
    // head has the wider column and would not match.
    if (c.tail.find("OBJECT = IMAGE") == 0) {
      EXPECT_EQ(c.tail + "END_OBJECT = IMAGE\nEnd", image);
    }
    else if (c.tail.find('\n') != std::string::npos) {
      EXPECT_EQ(head + c.tail + "END_OBJECT = IMAGE\nEnd", image);
    }
    else {
      EXPECT_NE(std::string::npos, image.find("SAMPLE_TYPE                = " + c.tail + "\n"))
          << image;
    }
    p.EndProcess();
  }
}


// The stored codes of an unsigned byte run from 1 to 254, which is 253 steps. For 10..263 the
// factor is 253 / 253 = 1.0 and the offset 10 - 1 x 1.0 = 9.0. With two inputs the range is the
// lowest minimum to the highest maximum, -50..100, so the factor is 150 / 253. The Real case
// expects -8388613, the signed reading of the bits that the label text shows as 16#FF7FFFFB#.
TEST_F(ProcessExportPdsTest, ScalingAndSpecialValuesFollowTheExportSettings) {
  std::string a = cube("a.cub", 2, 2, 1);
  std::string b = cube("b.cub", 2, 2, 1);
  struct Case {
    const char *what;
    PixelType type;
    std::vector<std::vector<double>> ranges;  // per input: min, max
    double nullOut;                           // Null output, or Null for none
    std::string offset, factor, coreNull;
  } cases[] = {
    {"bytes from 10..263", UnsignedByte, {{10, 263}}, Null, "9.0", "1.0", "0"},
    {"two inputs take the widest range", UnsignedByte, {{0, 100}, {-50, 60}}, Null,
     iString(-50 - 1 * (150.0 / 253)), iString(150.0 / 253), "0"},
    {"real ignores ranges and outputs", Real, {{0, 100}}, 5.0, "0.0", "1.0", "-8388613"},
    {"explicit null truncated", UnsignedByte, {}, 0.7, "0.0", "1.0", "0"},
    {"negative null truncated toward zero", SignedWord, {}, -1.5, "0.0", "1.0", "-1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ProcessExportPds p;
    p.SetOutputType(c.type);
    p.SetInputCube(a, DidoDidributeInput());
    // The second cube is added only when the case has a second range. The index given to
    // SetInputRange counts the input cubes from 0 in the order they were added, so both inputs
    // must be in place before the ranges are set.
    if (c.ranges.size() > 1) p.SetInputCube(b, DidoDidributeInput());
    for (size_t i = 0; i < c.ranges.size(); i++) {
      p.SetInputRange(c.ranges[i][0], c.ranges[i][1], (int) i);
    }
    // Null in the table stands for "leave the setting alone", so a case without an explicit output
    // value also covers the default of the type.
    if (!IsNullPixel(c.nullOut)) p.SetOutputNull(c.nullOut);
    PvlObject &image = p.StandardPdsLabel(ProcessExportPds::Image).FindObject("IMAGE");
    EXPECT_EQ(c.offset, (std::string) image["OFFSET"][0]);
    EXPECT_EQ(c.factor, (std::string) image["SCALING_FACTOR"][0]);
    EXPECT_EQ(c.coreNull, (std::string) image["CORE_NULL"][0]);
    p.EndProcess();
  }
}


// The first exporter touches no switch, which shows that the band keywords are written by default
// when the BandBin group has them. The second turns off every optional keyword of the IMAGE
// object.
TEST_F(ProcessExportPdsTest, KeywordSwitches) {
  PvlGroup bandBin("BandBin");
  bandBin.AddKeyword(PvlKeyword("Name", "Red"));
  bandBin.AddKeyword(PvlKeyword("Center", "0.65"));
  bandBin.AddKeyword(PvlKeyword("Width", "0.1"));
  std::string in = cube("bb.cub", 2, 2, 1, {bandBin});

  ProcessExportPds on;
  on.SetOutputType(UnsignedByte);
  on.SetInputCube(in, DidoDidributeInput());
  std::string all = object(on.StandardPdsLabel(ProcessExportPds::Image), "IMAGE");
  EXPECT_NE(std::string::npos, all.find("  BAND_NAME                 = \"Red\"\n"
                                        "  CENTER_FILTER_WAVELENGTH  = 0.65\n"
                                        "  BANDWIDTH                 = 0.1\n")) << all;
  on.EndProcess();

  ProcessExportPds off;
  off.SetOutputType(UnsignedByte);
  off.SetInputCube(in, DidoDidributeInput());
  off.IncludeBands(false);
  off.IncludeBandName(false);
  off.IncludeCenterFilterWavelength(false);
  off.IncludeBandwidth(false);
  off.IncludeBandStorageType(false);
  off.IncludeOffset(false);
  off.IncludeScalingFactor(false);
  off.IncludeSampleBits(false);
  off.IncludeSampleBitMask(false);
  off.IncludeSampleType(false);
  off.IncludeCoreNull(false);
  off.IncludeCoreLrs(false);
  off.IncludeCoreLis(false);
  off.IncludeCoreHrs(false);
  off.IncludeCoreHis(false);
  Pvl &label = off.StandardPdsLabel(ProcessExportPds::Image);
  // LINES and LINE_SAMPLES have no switch and remain. The equal signs move left to fit
  // LINE_SAMPLES, now the longest keyword.
  EXPECT_EQ("OBJECT = IMAGE\n  LINES        = 2\n  LINE_SAMPLES = 2\nEND_OBJECT = IMAGE\nEnd",
            object(label, "IMAGE"));

  off.EndProcess();
}


// Shows how far the IMAGE object gets before an unsupported sample type stops it. The label call
// has to meet an exporter without a valid byte order, so the setter is called with NoByteOrder
// although it throws; a 16-bit type is used because its sample type depends on that order.
TEST_F(ProcessExportPdsTest, UnsupportedSampleTypeAfterThePartialAppends) {
  Pds p;
  p.SetOutputType(UnsignedWord);
  expectError([&] { p.SetOutputEndian(NoByteOrder); }, iException::ProgrammerError,
              "Invalid parameter-InputEndian must be LSB or MSB");
  p.SetInputCube(cube("c.cub", 2, 2, 1), DidoDidributeInput());
  expectError([&] { p.StandardPdsLabel(ProcessExportPds::Image); }, iException::UserError,
              "Unsupported PDS pixel type or sample size");
  // The label is filled in step by step and is not rolled back on an error. The storage type and
  // scaling keywords are added before the sample type is looked up, and SAMPLE_BITS comes after
  // it. Moving the check earlier or later in the export code changes what a caller finds in the
  // label.
  PvlObject &image = p.label()->FindObject("IMAGE");
  EXPECT_TRUE(image.HasKeyword("BAND_STORAGE_TYPE"));
  EXPECT_TRUE(image.HasKeyword("OFFSET"));
  EXPECT_TRUE(image.HasKeyword("SCALING_FACTOR"));
  EXPECT_FALSE(image.HasKeyword("SAMPLE_BITS"));
  p.EndProcess();
}


// Walks one exporter through its wrong uses in the order in which a program could commit them: no
// label, no input, no formatter, an unsupported product type, an invalid record format and a label
// file that can't be created. The order counts, as the first group of checks needs an exporter on
// which StandardPdsLabel has not been called.
TEST_F(ProcessExportPdsTest, OperationsNeedALabelAndAnInput) {
  ProcessExportPds p;
  const std::string noLabel = "The PDS label has not been created; call StandardPdsLabel first";
  expectError([&] { p.LabelSize(); }, iException::ProgrammerError, noLabel);
  // This stream is not opened. The missing label must be reported before anything is done with the
  // stream.
  std::ofstream os;
  expectError([&] { p.OutputLabel(os); }, iException::ProgrammerError, noLabel);
  expectError([&] { p.OutputDetatchedLabel(); }, iException::ProgrammerError, noLabel);
  expectError([&] { p.CreateQubeLabel(); }, iException::ProgrammerError, noLabel);
  expectError([&] { p.LineBytes(); }, iException::ProgrammerError,
              "You have not specified any input cubes");
  expectError([&] { p.StandardPdsLabel(ProcessExportPds::Image); },
              iException::ProgrammerError, "You have not specified any input cubes");

  Pvl bare;
  p.SetInputCube(cube("c.cub", 2, 2, 1), DidoDidributeInput());
  expectError([&] { p.StandardImageImage(bare); }, iException::ProgrammerError,
              "The PDS label has no keyword formatter");

  // The product type is recorded and an empty label is made before the type is refused. LabelSize
  // therefore works afterwards and gives 3 + 2 = 5 bytes, where it threw a few lines earlier.
  expectError([&] { p.StandardPdsLabel(ProcessExportPds::Qube); }, iException::UserError,
              "Unsupported PDS output type");
  EXPECT_EQ(5, p.LabelSize());  // "END" and the line end
  EXPECT_EQ(ProcessExportPds::Qube, p.FileType());

  // The cast makes a record format outside the enumeration, which has only 0 and 1, to reach the
  // error for an unknown value.
  p.SetRecordFormat((ProcessExportPds::PdsRecordFormat) 5);
  expectError([&] { p.StandardPdsLabel(ProcessExportPds::Image); },
              iException::ProgrammerError, "Invalid PDS export type");

  // The same exporter is used again after the failures: with a valid format the next
  // StandardPdsLabel builds a full label.
  p.SetRecordFormat(ProcessExportPds::Stream);
  p.StandardPdsLabel(ProcessExportPds::Image);
  // The file name is set after the label was built. That suffices here, because the name is opened
  // only when the label is written, and the missing directory makes that fail.
  p.SetDetachedLabel(dir.file("missing/dir/x.lbl"));
  expectError([&] { p.OutputDetatchedLabel(); }, iException::IoError,
              "Unable to create the detached label file [" + dir.file("missing/dir/x.lbl") + "]");

  // A size keyword the program removed is the keyword error, and nothing is written.
  ProcessExportPds q;
  // The size keywords have to be filled in before the first byte goes to the stream. Without
  // "^IMAGE" the filling fails, and an export that wrote as it went would leave half a label in
  // the file.
  q.SetInputCube(cube("d.cub", 2, 2, 1), DidoDidributeInput());
  q.StandardPdsLabel(ProcessExportPds::Image).DeleteKeyword("^IMAGE");
  {
    // The inner block closes the file before it is read back, so bytes still held in the stream's
    // buffer would show up in the check as well. Finding the text at position 0 means the PVL
    // error is the first one reported.
    std::ofstream out(dir.file("d.img").c_str(), std::ios::binary);
    std::string errors = OrvaTest::errorsOf([&] { q.OutputLabel(out); });
    EXPECT_EQ(0u, errors.find("**PVL ERROR**")) << errors;
  }
  EXPECT_EQ("", OrvaTest::readFile(dir.file("d.img")));
  q.EndProcess();
  p.EndProcess();
}


// Checks that the numbers in the label lead to the first pixel byte. Positions count from 1: a
// stream label of 900 bytes has "^IMAGE" = 901, and a fixed label of 6 records has 7. The narrow
// cases matter because with one-byte records the record numbers grow with the label itself, and a
// label of 1200 bytes already needs four digits where the placeholder has three.
TEST_F(ProcessExportPdsTest, AttachedLabelsPointAtTheFirstPixelByte) {
  PvlGroup bandBin("BandBin");
  bandBin.AddKeyword(PvlKeyword("Name", "Red"));
  struct Case {
    const char *what;
    ProcessExportPds::PdsRecordFormat format;
    PixelType type;
    int ns;
    int extra;  // bytes of comment keywords the program adds
  } cases[] = {
    {"stream", ProcessExportPds::Stream, UnsignedByte, 5, 0},
    {"stream of reals", ProcessExportPds::Stream, Real, 3, 0},
    {"fixed", ProcessExportPds::Fixed, SignedWord, 100, 0},
    {"narrow fixed with a long label", ProcessExportPds::Fixed, UnsignedByte, 1, 1200},
    {"two-sample fixed with a long label", ProcessExportPds::Fixed, UnsignedByte, 2, 3000},
    // Seven-digit record numbers in the three-character "^IMAGE" placeholder
    // make the label longer than measured; the sizes are derived again.
    {"narrow fixed with a label of a million bytes", ProcessExportPds::Fixed, UnsignedByte, 1,
     1000000},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string in = cube("in.cub", c.ns, 3, 1, {bandBin});
    ProcessExportPds p;
    p.SetOutputType(c.type);
    p.SetRecordFormat(c.format);
    p.SetInputCube(in, DidoDidributeInput());
    Pvl &label = p.StandardPdsLabel(ProcessExportPds::Image);
    // Keywords may be added up to the call of OutputLabel, which measures the label as it is then.
    // Sizes worked out at the time of StandardPdsLabel would be too small here.
    if (c.extra > 0) label.AddKeyword(PvlKeyword("NOTE", std::string(c.extra, 'x')));
    std::string file = dir.file("out.img");
    {
      std::ofstream os(file.c_str(), std::ios::binary | std::ios::trunc);
      // Label and pixels go to the same open stream, the label first, and StartProcess continues
      // where the label's padding ended. The block closes the file before it is read.
      p.OutputLabel(os);
      p.StartProcess(os);
    }
    std::string bytes = OrvaTest::readFile(file);
    const long long pixelBytes = (long long) c.ns * 3 * SizeOf(c.type);
    long long start;
    // For stream products the label size is a byte count and gives the start of the pixels
    // directly. For fixed products the start is record length times label records: 100 samples of
    // two bytes make records of 200 bytes. FILE_RECORDS adds the 3 image lines of the single band
    // to the label records.
    if (c.format == ProcessExportPds::Stream) {
      const int size = iString::ToInteger(label["LABEL_RECORDS"][0]);
      EXPECT_EQ("BYTES", label["LABEL_RECORDS"].Unit());
      EXPECT_EQ(size + 1, iString::ToInteger(label["^IMAGE"][0]));
      start = size;
    }
    else {
      const int r = iString::ToInteger(label["RECORD_BYTES"][0]);
      const int n = iString::ToInteger(label["LABEL_RECORDS"][0]);
      EXPECT_EQ(c.ns * SizeOf(c.type), r);
      EXPECT_EQ(n + 1, iString::ToInteger(label["^IMAGE"][0]));
      EXPECT_EQ(3 + n, iString::ToInteger(label["FILE_RECORDS"][0]));
      start = (long long) r * n;
    }
    // An assertion rather than an expectation, since the code after it cuts the label part out of
    // the bytes and relies on their number.
    ASSERT_EQ(start + pixelBytes, (long long) bytes.size());
    // The label text, then zeros up to the first pixel.
    std::string written = bytes.substr(0, start);
    // The mark is 7 bytes long: two line ends of two bytes each and END. Whatever lies between it
    // and the first pixel must be zero. Such a gap arises in stream labels too, because the seven
    // question marks give way to a shorter number once the size has been measured.
    size_t end = written.find("\r\nEND\r\n");
    ASSERT_NE(std::string::npos, end);
    EXPECT_EQ(std::string(start - end - 7, '\0'), written.substr(end + 7));
    p.EndProcess();
  }
}


// Follows one fixed label through its numbers: 2600 bytes in records of 512 need 6 records, as 5
// hold only 2560. The file then has 512 + 6 = 518 records, the pixels start at record 7, and the
// padded label takes 6 x 512 = 3072 bytes.
TEST_F(ProcessExportPdsTest, DocumentedLabelSizes) {
  // A fixed label of 512 x 512 bytes: 6 records of label, the pixels at record 7.
  ProcessExportPds p;
  p.SetOutputType(UnsignedByte);
  p.SetRecordFormat(ProcessExportPds::Fixed);
  p.SetInputCube(cube("big.cub", 512, 512, 1), DidoDidributeInput());
  Pvl &label = p.StandardPdsLabel(ProcessExportPds::Image);
  padTo(p, label, 2600);
  // padTo does not report a miss, so the size is asserted before the figures that depend on it.
  ASSERT_EQ(2600, p.LabelSize());
  std::string file = dir.file("big.img");
  {
    std::ofstream os(file.c_str(), std::ios::binary | std::ios::trunc);
    p.OutputLabel(os);
  }
  EXPECT_EQ("512", (std::string) label["RECORD_BYTES"][0]);
  EXPECT_EQ("6", (std::string) label["LABEL_RECORDS"][0]);
  EXPECT_EQ("518", (std::string) label["FILE_RECORDS"][0]);
  EXPECT_EQ("7", (std::string) label["^IMAGE"][0]);
  EXPECT_EQ(3072u, OrvaTest::readFile(file).size());
  p.EndProcess();

  // A detached stream label still counts and pads its own bytes.
  ProcessExportPds d;
  d.SetInputCube(cube("s.cub", 2, 2, 1), DidoDidributeInput());
  // The name is set before the label is built, because the "^IMAGE" pointer is formed from it:
  // "s.lbl" gives "s.img".
  d.SetDetachedLabel(dir.file("s.lbl"));
  Pvl &dl = d.StandardPdsLabel(ProcessExportPds::Image);
  // Measured while the placeholders are still in the label. This is the size the label must
  // declare and the length the file must have, even though the filled-in number is shorter than
  // its placeholder; padding makes up the difference.
  const int dsize = d.LabelSize();
  d.OutputDetatchedLabel();
  EXPECT_EQ(iString(dsize), (std::string) dl["LABEL_RECORDS"][0]);
  EXPECT_EQ("s.img", (std::string) dl["^IMAGE"][0]);
  EXPECT_EQ((size_t) dsize, OrvaTest::readFile(dir.file("s.lbl")).size());

  // Written again, killed at any write: the old label or the new one, whole.
  std::vector<std::string> seen;
  // The first function puts the old label back as the starting state, the second is the write
  // under test, and the third collects what the file holds afterwards. The contents are judged
  // only below, when the complete new label is known.
  OrvaTest::everyKilledWrite([&] { OrvaTest::writeFile(dir.file("s.lbl"), "old label"); },
                             [&] { d.OutputDetatchedLabel(); },
                             [&](int) { seen.push_back(OrvaTest::readFile(dir.file("s.lbl"))); });
  // The text to compare with comes from another write, not from the first one. After the first
  // write the label holds numbers in place of the longer placeholders, so a repeated write can
  // measure a different size.
  d.OutputDetatchedLabel();
  std::string const fresh = OrvaTest::readFile(dir.file("s.lbl"));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(fresh, seen.back());
  for (std::string const &now : seen) EXPECT_TRUE(now == "old label" || now == fresh) << now;

  // A label that fails partway leaves the old file, and nothing beside it.
  OrvaTest::writeFile(dir.file("s.lbl"), "old label");
  // The list of directory entries is taken before the failing write, so that a temporary file left
  // behind would show as a difference. Removing LABEL_RECORDS makes the filling of the sizes fail.
  const std::set<std::string> before = OrvaTest::entriesOf(dir.path());
  dl.DeleteKeyword("LABEL_RECORDS");
  std::string errors = OrvaTest::errorsOf([&] { d.OutputDetatchedLabel(); });
  EXPECT_EQ(0u, errors.find("**PVL ERROR**")) << errors;
  EXPECT_EQ("old label", OrvaTest::readFile(dir.file("s.lbl")));
  EXPECT_EQ(before, OrvaTest::entriesOf(dir.path()));
  d.EndProcess();

  // A label the disk has no room for is an error.
  ProcessExportPds full;
  full.SetInputCube(cube("f.cub", 2, 2, 1), DidoDidributeInput());
  // On Linux "/dev/full" can be opened, but a write to it fails for lack of space. That reaches
  // the write error rather than the one for a file that can't be created.
  full.SetDetachedLabel("/dev/full");
  full.StandardPdsLabel(ProcessExportPds::Image);
  expectError([&] { full.OutputDetatchedLabel(); }, iException::IoError,
              "Unable to write the PDS label");
  full.EndProcess();
}


// The cube of 100 samples, 50 lines and 3 bands makes the sizes easy to follow. With two-byte
// samples a record is 100 x 2 = 200 bytes, there are 50 x 3 = 150 records, and the uncompressed
// size is 200 x 150 = 30000 bytes. With bytes it is 100 x 150 = 15000.
TEST_F(ProcessExportPdsTest, JpegTwoThousandFileObjects) {
  std::string in = cube("img.cub", 100, 50, 3);
  struct Case {
    PixelType type;
    std::string bytes, recordBytes;
  } cases[] = {
    {SignedWord, "30000", "200"},
    {UnsignedByte, "15000", "100"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    ProcessExportPds p;
    p.SetOutputType(c.type);
    p.SetInputCube(in, DidoDidributeInput());
    p.SetDetachedLabel(dir.file("prod.lbl"));
    Pvl &label = p.StandardPdsLabel(ProcessExportPds::JP2Image);
    // Building a JP2 label also switches the exporter's storage order, so the label call affects
    // how pixels are exported later and has to come before StartProcess.
    EXPECT_EQ(ProcessExport::JP2, p.GetStorageOrder());
    EXPECT_EQ("OBJECT = COMPRESSED_FILE\n"
              "  FILE_NAME                  = \"prod.jp2\"\n"
              "  RECORD_TYPE                = UNDEFINED\n"
              "  ENCODING_TYPE              = JP2\n"
              "  ENCODING_TYPE_VERSION_NAME = \"ISO/IEC15444-1:2004\"\n"
              "  INTERCHANGE_FORMAT         = BINARY\n"
              "  UNCOMPRESSED_FILE_NAME     = \"img.cub\"\n"
              "  REQUIRED_STORAGE_BYTES     = " + c.bytes + "\n"
              "END_OBJECT = COMPRESSED_FILE\nEnd", object(label, "COMPRESSED_FILE"));
    std::string unc = object(label, "UNCOMPRESSED_FILE");
    EXPECT_EQ(0u, unc.find("OBJECT = UNCOMPRESSED_FILE\n"
                           "  FILE_NAME    = \"img.cub\"\n"
                           "  RECORD_TYPE  = FIXED_LENGTH\n"
                           "  RECORD_BYTES = " + c.recordBytes + "\n"
                           "  FILE_RECORDS = 150\n"
                           "  ^IMAGE       = \"img.cub\"\n\n"
                           "  OBJECT = IMAGE\n    LINES ")) << unc;
    // A regular expression is used because the column of the equal sign depends on the longest
    // keyword, which differs between the two sample types.
    EXPECT_TRUE(std::regex_search(unc, std::regex("\n    BANDS +  = 3\n"))) << unc;
    // The records of one line of one band hold exactly the storage bytes.
    PvlObject &records = label.FindObject("UNCOMPRESSED_FILE");
    EXPECT_EQ(iString::ToInteger(label.FindObject("COMPRESSED_FILE")["REQUIRED_STORAGE_BYTES"][0]),
              iString::ToInteger(records["RECORD_BYTES"][0]) *
              iString::ToInteger(records["FILE_RECORDS"][0]));

    // Written unchanged, without padding.
    std::string before = text(label);
    // A JP2 label has no size placeholders, as the image data is in a file of its own. Writing it
    // must leave the label in memory as it was and produce exactly the measured number of bytes.
    p.OutputDetatchedLabel();
    EXPECT_EQ(before, text(label));
    EXPECT_EQ((size_t) p.LabelSize(), OrvaTest::readFile(dir.file("prod.lbl")).size());
    p.EndProcess();
  }

  // No label file is set here, and the JP2 form is refused for an attached label. The direct call
  // to FixedJP2ImageRoot below shows that PDS_VERSION_ID is already in the label when the error is
  // thrown.
  ProcessExportPds attached;
  attached.SetOutputType(UnsignedByte);
  attached.SetInputCube(in, DidoDidributeInput());
  expectError([&] { attached.StandardPdsLabel(ProcessExportPds::JP2Image); },
              iException::ProgrammerError, "Labels must be detached for JP2 files");
  PvlFormatPds rootFormat("$base/translations/pdsExportRootGen.typ");
  Pvl own;
  own.SetFormat(&rootFormat);
  own.SetTerminator("END");
  expectError([&] { attached.FixedJP2ImageRoot(own); }, iException::ProgrammerError,
              "Labels must be detached for JP2 files");
  EXPECT_EQ("PDS_VERSION_ID = PDS3\nEND", text(own));
  attached.EndProcess();

  // No output type is set, and the default is Real, which JPEG 2000 can't hold. The detached name
  // is given so that this check is reached instead of the one for attached labels. The version
  // keyword is added before the error, the file objects are not.
  ProcessExportPds real;
  real.SetInputCube(in, DidoDidributeInput());
  real.SetDetachedLabel("r.lbl");
  PvlFormatPds format("$base/translations/pdsExportRootGen.typ");
  Pvl label;
  label.SetFormat(&format);
  expectError([&] { real.StreamJP2ImageRoot(label); }, iException::ProgrammerError,
              "JPEG2000 does not support floating point data");
  EXPECT_TRUE(label.HasKeyword("PDS_VERSION_ID"));
  EXPECT_EQ(0, label.Objects());
  real.EndProcess();
}


TEST_F(ProcessExportPdsTest, MapProjectionObject) {
  std::string in = cube("map.cub", 4, 3, 1, {mappingGroup()});
  ProcessExportPds p;
  p.SetOutputType(UnsignedByte);
  p.SetInputCube(in, DidoDidributeInput());
  Pvl &label = p.StandardPdsLabel(ProcessExportPds::Image);
  EXPECT_EQ("Mars", (std::string) label["TARGET_NAME"][0]);
  EXPECT_EQ("OBJECT = IMAGE_MAP_PROJECTION\n"
            "  A_AXIS_RADIUS                = 2.0 <KM>\n"
            "  B_AXIS_RADIUS                = 2.0 <KM>\n"
            "  C_AXIS_RADIUS                = 1.5 <KM>\n"
            "  COORDINATE_SYSTEM_NAME       = PLANETOCENTRIC\n"
            "  POSITIVE_LONGITUDE_DIRECTION = EAST\n"
            "  MAP_SCALE                    = 100.0 <METERS/PIXEL>\n"
            "  MAP_RESOLUTION               = 10 <PIX/DEG>\n"
            "  MAXIMUM_LATITUDE             = 10 <DEG>\n"
            "  MINIMUM_LATITUDE             = -10 <DEG>\n"
            "  MAP_PROJECTION_TYPE          = \"EQUIRECTANGULAR\"\n"
            "  CENTER_LATITUDE              = 0 <DEG>\n"
            "  CENTER_LONGITUDE             = 180 <DEG>\n"
            "  EASTERNMOST_LONGITUDE        = 30.0 <DEG>\n"
            "  WESTERNMOST_LONGITUDE        = 10.0 <DEG>\n"
            "  LINE_PROJECTION_OFFSET       = 5.0 <PIXEL>\n"
            "  SAMPLE_PROJECTION_OFFSET     = 10.0 <PIXEL>\n"
            "END_OBJECT = IMAGE_MAP_PROJECTION\nEnd",
            object(label, "IMAGE_MAP_PROJECTION"));
  p.EndProcess();
}


// Each case replaces a few keywords of the common mapping group and checks just the label keywords
// they affect. A value already in the wanted unit is copied unchanged, so "2" km stays "2" and
// does not become "2.0". With longitudes positive to the west the ends swap: the easternmost
// longitude is the minimum, 10, and the westernmost the maximum, 30.
TEST_F(ProcessExportPdsTest, MapProjectionUnitsAndDirections) {
  struct Case {
    const char *what;
    Keywords changes;  // name, value (unit after a '|')
    ProcessExportPds::PdsResolutionUnit unit;
    Keywords expect;   // keyword, "value <unit>"
  } cases[] = {
    {"kilometers", {}, ProcessExportPds::Kilometers, {{"MAP_SCALE", "0.1|KM/PIXEL"}}},
    {"radius already in km", {{"EquatorialRadius", "2|KM"}}, ProcessExportPds::Meters,
     {{"A_AXIS_RADIUS", "2|KM"}}},
    {"radius without unit", {{"EquatorialRadius", "2000|"}}, ProcessExportPds::Meters,
     {{"A_AXIS_RADIUS", "2000|"}}},
    {"scale in km stays", {{"PixelResolution", "0.1|KM/PIXEL"}}, ProcessExportPds::Kilometers,
     {{"MAP_SCALE", "0.1|KM/PIXEL"}}},
    {"positive west", {{"LongitudeDirection", "PositiveWest|"}}, ProcessExportPds::Meters,
     {{"EASTERNMOST_LONGITUDE", "10.0|DEG"}, {"WESTERNMOST_LONGITUDE", "30.0|DEG"}}},
    {"sinusoidal", {{"ProjectionName", "Sinusoidal|"}}, ProcessExportPds::Meters,
     {{"MAP_PROJECTION_TYPE", "SINUSOIDAL|"}, {"CENTER_LONGITUDE", "180|DEG"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PvlGroup mapping = mappingGroup();
    for (auto const &kv : c.changes) {
      // The text before the bar is the value and the text after it the unit; a bar at the end
      // means no unit. Replace is needed because the group already holds a keyword of that name,
      // and a second one beside it would leave the old value to be found.
      size_t bar = kv.second.find('|');
      mapping.AddKeyword(PvlKeyword(kv.first, kv.second.substr(0, bar),
                                    kv.second.substr(bar + 1)), PvlContainer::Replace);
    }
    std::string in = cube("m.cub", 2, 2, 1, {mapping});
    ProcessExportPds p;
    p.SetInputCube(in, DidoDidributeInput());
    p.SetResolutionUnit(c.unit);
    // The reference points into the label that p owns, so it may be used only while p exists and
    // until a new label is built.
    PvlObject &obj = p.StandardPdsLabel(ProcessExportPds::Image).FindObject("IMAGE_MAP_PROJECTION");
    for (auto const &kv : c.expect) {
      size_t bar = kv.second.find('|');
      EXPECT_EQ(kv.second.substr(0, bar), (std::string) obj[kv.first.c_str()][0]) << kv.first;
      EXPECT_EQ(kv.second.substr(bar + 1), obj[kv.first.c_str()].Unit()) << kv.first;
    }
    p.EndProcess();
  }

  // A cube without a Mapping group adds nothing; the qube forms need a QUBE object.
  ProcessExportPds plain;
  // Without a Mapping group CreateQubeLabel returns before it looks for the QUBE object. This
  // label has neither, and the call must leave its text unchanged without an error.
  plain.SetInputCube(cube("plain.cub", 2, 2, 1), DidoDidributeInput());
  Pvl &label = plain.StandardPdsLabel(ProcessExportPds::Image);
  EXPECT_FALSE(label.HasObject("IMAGE_MAP_PROJECTION"));
  std::string before = text(label);
  plain.CreateQubeLabel();
  EXPECT_EQ(before, text(label));
  plain.EndProcess();

  ProcessExportPds qube;
  qube.SetInputCube(cube("q.cub", 2, 2, 1, {mappingGroup()}), DidoDidributeInput());
  Pvl &ql = qube.StandardPdsLabel(ProcessExportPds::Image);
  // StandardPdsLabel has already put a projection object at the root. It is removed so that the
  // checks at the end tell where the qube call itself places one: inside QUBE and not beside it.
  ql.DeleteObject("IMAGE_MAP_PROJECTION");
  std::string errors = OrvaTest::errorsOf([&] { qube.CreateSpectralQubeLabel(); });
  EXPECT_EQ(0u, errors.find("**PVL ERROR** Unable to find object [QUBE]")) << errors;
  ql.AddObject(PvlObject("QUBE"));
  qube.CreateQubeLabel();
  EXPECT_TRUE(ql.FindObject("QUBE").HasObject("IMAGE_MAP_PROJECTION"));
  EXPECT_FALSE(ql.HasObject("IMAGE_MAP_PROJECTION"));
  qube.EndProcess();
}


// Reads the products with a PDS reader independent of this library. The cases mix stream and fixed
// records, attached and detached labels, sample types, byte orders and band counts; the narrow
// ones have records of one or two bytes, where the label spans many records.
TEST_F(ProcessExportPdsTest, GdalReadsEveryExportedProduct) {
  struct Case {
    const char *name;
    ProcessExportPds::PdsRecordFormat format;
    bool detached;
    PixelType type;
    ByteOrder order;
    int ns, nb;
    bool mapped;
  } cases[] = {
    {"s8", ProcessExportPds::Stream, false, UnsignedByte, Lsb, 5, 1, false},
    {"s8d3", ProcessExportPds::Stream, true, UnsignedByte, Lsb, 4, 3, false},
    {"f16l", ProcessExportPds::Fixed, false, SignedWord, Lsb, 6, 3, false},
    {"f16m1", ProcessExportPds::Fixed, false, UnsignedWord, Msb, 1, 1, false},
    {"f8n2", ProcessExportPds::Fixed, false, UnsignedByte, Lsb, 2, 1, false},
    {"f8n1", ProcessExportPds::Fixed, false, UnsignedByte, Lsb, 1, 3, false},
    {"f16d", ProcessExportPds::Fixed, true, SignedWord, Msb, 3, 1, false},
    {"s32l", ProcessExportPds::Stream, false, Real, Lsb, 3, 3, false},
    {"s32m", ProcessExportPds::Stream, true, Real, Msb, 2, 1, false},
    {"f32m", ProcessExportPds::Fixed, false, Real, Msb, 7, 1, false},
    {"map", ProcessExportPds::Stream, false, UnsignedByte, Lsb, 4, 1, true},
    {"mapf", ProcessExportPds::Fixed, true, SignedWord, Lsb, 4, 1, true},
  };
  const int nl = 3;
  std::ostringstream manifest;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PvlGroup> groups;
    if (c.mapped) groups.push_back(mappingGroup());
    std::string in = cube(std::string(c.name) + ".cub", c.ns, nl, c.nb, groups);
    std::string base = dir.file(c.name);

    // One function sets up both the plain export and the PDS export, so their pixels can be
    // compared byte for byte. The input range is left out for Real, whose offset and factor stay
    // 0.0 and 1.0; for the integer types it gives scaling values that are clearly different from
    // those defaults.
    auto configure = [&](ProcessExport &p) {
      p.SetOutputType(c.type);
      p.SetOutputEndian(c.order);
      p.SetInputCube(in, DidoDidributeInput());
      if (c.type != Real) p.SetInputRange(0.0, 4.0e6);
    };

    // The raw pixels alone, for comparison.
    {
      ProcessExport raw;
      configure(raw);
      std::ofstream os((base + ".raw").c_str(), std::ios::binary | std::ios::trunc);
      raw.StartProcess(os);
      raw.EndProcess();
    }

    ProcessExportPds p;
    configure(p);
    p.SetRecordFormat(c.format);
    std::string label = base + (c.detached ? ".lbl" : ".img");
    if (c.detached) p.SetDetachedLabel(label);
    Pvl &lab = p.StandardPdsLabel(ProcessExportPds::Image);
    {
      // The image file is opened in both cases. With a detached label nothing is written ahead of
      // the pixels and the label goes to its own file; otherwise the label goes into this stream
      // first.
      std::ofstream os((base + ".img").c_str(), std::ios::binary | std::ios::trunc);
      if (c.detached) p.OutputDetatchedLabel();
      else p.OutputLabel(os);
      p.StartProcess(os);
    }
    PvlObject &image = lab.FindObject("IMAGE");
    // Builds the numpy type name: kind and byte size, with ">" in front for the most significant
    // byte first and "<" for the least.
    std::string dtype = c.type == UnsignedByte ? "u1" : c.type == Real ? "f4" :
                        c.type == SignedWord ? "i2" : "u2";
    dtype = (c.order == Msb ? ">" : "<") + dtype;
    // One line per product with eleven fields, in the order in which the script unpacks them; a
    // field added or moved here must be changed there too. The last one is empty for products
    // without a projection, and otherwise lists the corner and pixel size in GDAL's geotransform
    // order, with a negative height because lines run downward.
    manifest << c.name << "|" << label << "|" << base << ".raw|" << dtype << "|" << c.ns << "|"
             << nl << "|" << c.nb << "|" << (std::string) image["OFFSET"][0] << "|"
             << (std::string) image["SCALING_FACTOR"][0] << "|" << (c.detached ? 0 : 1) << "|"
             << (c.mapped ? "-950,100,0,450,0,-100" : "") << "\n";
    p.EndProcess();
  }
  OrvaTest::writeFile(dir.file("manifest.txt"), manifest.str());

  // Pixels are compared as bytes after a change to the native order, so special pixel patterns
  // must agree bit for bit. For attached labels the script also finds the start from the text:
  // with a BYTES unit it is the number less one, otherwise that many records of RECORD_BYTES. GDAL
  // may return nothing for a default offset or scale, hence the fallbacks to 0.0 and 1.0. Failures
  // are gathered by product name and printed on one line, so one run reports them together.
  std::string script =
    "import re\n"
    "import os\n"
    "# The library's projection offsets refer to the corner of the first pixel.\n"
    "os.environ['PDS_SampleProjOffset_Shift'] = '-0.5'\n"
    "os.environ['PDS_LineProjOffset_Shift'] = '-0.5'\n"
    "import numpy as np\n"
    "from osgeo import gdal\n"
    "gdal.UseExceptions()\n"
    "bad = []\n"
    "for line in open('" + dir.file("manifest.txt") + "'):\n"
    "    name, label, raw, dt, ns, nl, nb, off, scale, attached, gt = line.rstrip('\\n').split('|')\n"
    "    ns, nl, nb = int(ns), int(nl), int(nb)\n"
    "    try:\n"
    "        ds = gdal.OpenEx(label, allowed_drivers=['PDS'])\n"
    "    except Exception as e:\n"
    "        bad.append(name + ':open ' + str(e)); continue\n"
    "    exp = np.fromfile(raw, dtype=dt)\n"
    "    got = ds.ReadAsArray()\n"
    "    native = exp.dtype.newbyteorder('=')\n"
    "    if got.shape != ((nb, nl, ns) if nb > 1 else (nl, ns)):\n"
    "        bad.append(name + ':shape ' + str(got.shape))\n"
    "    elif got.astype(native).tobytes() != exp.astype(native).tobytes():\n"
    "        bad.append(name + ':pixels')\n"
    "    if attached == '1':\n"
    "        text = open(label, 'rb').read()\n"
    "        m = re.search(rb'\\^IMAGE\\s*=\\s*(\\d+)(\\s*<BYTES>)?', text)\n"
    "        if m.group(2):\n"
    "            start = int(m.group(1)) - 1\n"
    "        else:\n"
    "            start = (int(m.group(1)) - 1) * int(re.search(rb'RECORD_BYTES\\s*=\\s*(\\d+)', text).group(1))\n"
    "        if text[start:] != open(raw, 'rb').read():\n"
    "            bad.append(name + ':start')\n"
    "    b = ds.GetRasterBand(1)\n"
    "    if abs((b.GetOffset() or 0.0) - float(off)) > 1e-9 * max(1.0, abs(float(off))):\n"
    "        bad.append(name + ':offset %r' % b.GetOffset())\n"
    "    if abs((b.GetScale() or 1.0) - float(scale)) > 1e-12 * max(1.0, abs(float(scale))):\n"
    "        bad.append(name + ':scale %r' % b.GetScale())\n"
    "    if gt:\n"
    "        want = [float(x) for x in gt.split(',')]\n"
    "        have = ds.GetGeoTransform()\n"
    "        if any(abs(a - w) > 1e-6 for a, w in zip(have, want)):\n"
    "            bad.append(name + ':geotransform ' + str(have))\n"
    "print('bad:' + ','.join(bad))\n";
  EXPECT_EQ("bad:\n", OrvaTest::python(script));
}


TEST_F(ProcessExportPdsTest, EveryPixelTypeExportsAndImportsBackToItsValues) {
  // Every value the stretch can write and every special pixel, through an
  // attached product of each pixel type and byte order. GDAL reads the
  // product, and the label's special codes are parsed from its text; the
  // PDS import reads it back as well. Valid values come back exactly; each
  // special pixel comes back as itself, except where the 8-bit type has one
  // low and one high code for its five special pixels.
  struct Case {
    const char *name;
    PixelType type;
    ByteOrder order;
    double outMin, outMax;  // the output range; 0, 0 for Real (no stretch)
  } cases[] = {
    {"u8", UnsignedByte, Lsb, 1, 254},
    {"u16l", UnsignedWord, Lsb, 3, 65522},
    {"u16m", UnsignedWord, Msb, 3, 65522},
    {"s16l", SignedWord, Lsb, -32752, 32767},
    {"s16m", SignedWord, Msb, -32752, 32767},
    {"f32l", Real, Lsb, 0, 0},
    {"f32m", Real, Msb, 0, 0},
  };
  const int ns = 256;
  std::ostringstream manifest;
  std::map<std::string, std::vector<double>> expected;
  std::vector<std::string> products;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Inputs: a band of input values in = 10 + 0.5 x (code - outMin) for every
    // code of the output range, then the five special pixels and one value
    // below and one above the input range.
    std::vector<double> in, want;
    const bool bytes = (c.type == UnsignedByte);
    // Real values pass without scaling, so the list goes for the edges of the 4-byte format: both
    // zeros, numbers below the normal range, and the smallest and largest valid values. They are
    // floats to begin with, so storing them in four bytes loses nothing and they can be expected
    // back exactly.
    if (c.type == Real) {
      for (float v : {0.0f, -0.0f, 1.5f, -2.25e-41f, 3.0e-39f, 1.0e30f, -7.5e37f, VALID_MIN4,
                      VALID_MAX4, 0.1f}) {
        in.push_back(v);
      }
      for (int k = 0; k < 500; k++) in.push_back((float) (k * 37.25 - 9000.0));
    }
    else {
      // The step of 0.5 is exact in binary, so each code maps back to its input without rounding.
      // For bytes the inputs run from 10.0 at code 1 to 136.5 at code 254, which gives a factor of
      // 0.5 and an offset of 9.5: code 1 returns 0.5 + 9.5 = 10.0.
      for (double code = c.outMin; code <= c.outMax; code++) {
        in.push_back(10.0 + 0.5 * (code - c.outMin));
      }
    }
    want = in;
    const double inMin = 10.0, inMax = 10.0 + 0.5 * (c.outMax - c.outMin);
    const double specials[] = {Null, Lrs, Lis, His, Hrs};
    // The entries stand in the same order as the inputs above. In bytes the low special pixels
    // share code 0 and come back as Null, the high ones share 255 and come back as Hrs.
    const double backs[] = {Null, bytes ? Null : Lrs, bytes ? Null : Lis, bytes ? Hrs : His, Hrs};
    for (int k = 0; k < 5; k++) {
      in.push_back(specials[k]);
      want.push_back(backs[k]);
    }
    // These two lie one step outside the input range, so they must become the low and high
    // saturation values rather than wrap round or be cut to the nearest valid code. Real has no
    // range and no such case.
    if (c.type != Real) {
      in.push_back(inMin - 0.5);
      want.push_back(bytes ? Null : Lrs);
      in.push_back(inMax + 0.5);
      want.push_back(Hrs);
    }
    // Rounds up to whole lines: 254 codes, 5 special pixels and 2 outliers make 261 values for
    // bytes, which need 2 lines of 256. The rest is filled from the first seven values. Both lists
    // have the same length at this point, so the two indexes agree and each filler keeps its
    // expected value.
    const int nl = ((int) in.size() + ns - 1) / ns;
    while ((int) in.size() < ns * nl) {
      in.push_back(in[in.size() % 7]);
      want.push_back(want[want.size() % 7]);
    }
    std::string cubeFile = OrvaTest::writeCube(dir.file(std::string(c.name) + ".cub"), ns, nl, 1,
        [&](int s, int l, int) { return in[(size_t) (l - 1) * ns + s - 1]; });

    std::string product = dir.file(std::string(c.name) + ".img");
    {
      ProcessExportPds p;
      p.SetOutputType(c.type);
      p.SetOutputEndian(c.order);
      p.SetInputCube(cubeFile, DidoDidributeInput());
      // The range has to be set before the label is built, as OFFSET and SCALING_FACTOR are
      // derived from it and the readers need them to restore the values.
      if (c.type != Real) p.SetInputRange(inMin, inMax);
      p.StandardPdsLabel(ProcessExportPds::Image);
      std::ofstream os(product.c_str(), std::ios::binary | std::ios::trunc);
      p.OutputLabel(os);
      p.StartProcess(os);
      p.EndProcess();
    }
    manifest << c.name << "|" << product << "|" << dir.file(std::string(c.name) + ".gdal")
             << "\n";
    expected[c.name] = want;
    products.push_back(c.name);

    // The library's own import of the product.
    std::string back = dir.file(std::string(c.name) + ".back.cub");
    {
      ProcessImportPds imp;
      Pvl lab;
      imp.SetPdsFile(product, "", lab);
      // The import writes a Real cube, so the scaled values and the 8-byte special pixels can be
      // compared with the inputs without another change of range.
      imp.SetOutputCube(back, DidoDidributeOutput("+Real"));
      imp.StartProcess();
      imp.EndProcess();
    }
    std::vector<double> got = OrvaTest::cubeValues(back);
    ASSERT_EQ(got.size(), want.size());
    int wrong = 0;
    for (size_t i = 0; i < want.size() && wrong < 5; i++) {
      // Special pixels differ from each other in the last bits only and are compared byte by byte,
      // so one kind can't pass for another. Valid values use plain equality, under which -0.0 and
      // 0.0 count as the same. The loop stops after five mismatches to keep the output of a broken
      // export short.
      bool same = IsSpecial(want[i]) ? (std::memcmp(&got[i], &want[i], 8) == 0)
                                     : got[i] == want[i];
      if (!same) {
        wrong++;
        ADD_FAILURE() << "import: pixel " << i << " got " << got[i] << " want " << want[i];
      }
    }
  }
  OrvaTest::writeFile(dir.file("roundtrip.txt"), manifest.str());

  // The script takes the special codes from the label text, not from a table of its own, so a
  // wrong or repeated declaration shows up. The label is cut at END first, to keep the search out
  // of the pixel bytes. Real pixels are matched by their bits: a negative code gets 2 to the 32nd
  // added, so -8388613 would become 0xFF7FFFFB. Values are scaled first and the special ones put
  // in afterwards, since scaling would alter their bits.
  std::string script =
    "import re\n"
    "import numpy as np\n"
    "from osgeo import gdal\n"
    "gdal.UseExceptions()\n"
    "# The library's 8-byte special pixels, by the keyword that declares each code.\n"
    "SPECIAL = {b'CORE_NULL': 0xFFEFFFFFFFFFFFFB, b'CORE_LOW_REPR_SATURATION': 0xFFEFFFFFFFFFFFFC,\n"
    "           b'CORE_LOW_INSTR_SATURATION': 0xFFEFFFFFFFFFFFFD,\n"
    "           b'CORE_HIGH_INSTR_SATURATION': 0xFFEFFFFFFFFFFFFE,\n"
    "           b'CORE_HIGH_REPR_SATURATION': 0xFFEFFFFFFFFFFFFF}\n"
    "bad = []\n"
    "for line in open('" + dir.file("roundtrip.txt") + "'):\n"
    "    name, product, out = line.rstrip('\\n').split('|')\n"
    "    text = open(product, 'rb').read()\n"
    "    label = text[:text.index(b'\\r\\nEND\\r\\n')]\n"
    "    real = re.search(rb'SAMPLE_TYPE\\s*=\\s*\\w*REAL', label) is not None\n"
    "    codes = {}\n"
    "    for key, value in re.findall(rb'(CORE_\\w+)\\s*=\\s*(\\S+)', label):\n"
    "        code = int(value[3:-1], 16) if value.startswith(b'16#') else int(value)\n"
    "        if real and code < 0:\n"
    "            code += 1 << 32\n"
    "        if code in codes:\n"
    "            bad.append(name + ':code %d twice' % code)\n"
    "        codes[code] = key\n"
    "    ds = gdal.OpenEx(product, allowed_drivers=['PDS'])\n"
    "    raw = ds.ReadAsArray().ravel()\n"
    "    band = ds.GetRasterBand(1)\n"
    "    scale, offset = band.GetScale() or 1.0, band.GetOffset() or 0.0\n"
    "    keys = raw.view(np.uint32).astype(np.int64) if real else raw.astype(np.int64)\n"
    "    values = (raw.astype(np.float64) * scale + offset).view(np.uint64)\n"
    "    for code, key in codes.items():\n"
    "        values[keys == code] = SPECIAL[key]\n"
    "    values.astype('<u8').tofile(out)\n"
    "print('bad:' + ','.join(bad))\n";
  EXPECT_EQ("bad:\n", OrvaTest::python(script));
  for (const std::string &name : products) {
    SCOPED_TRACE(name + " through GDAL");
    std::string bytes = OrvaTest::readFile(dir.file(name + ".gdal"));
    const std::vector<double> &want = expected[name];
    // Eight bytes per value are copied out below, so the length is asserted before the loop reads.
    ASSERT_EQ(bytes.size(), want.size() * 8);
    int wrong = 0;
    for (size_t i = 0; i < want.size() && wrong < 5; i++) {
      double got;
      std::memcpy(&got, bytes.data() + i * 8, 8);
      // Valid values are compared after narrowing to float. The inputs of the integer types are
      // steps of 0.5 up to about 32770, which a float holds exactly, so neighboring codes still
      // differ.
      bool same = IsSpecial(want[i]) ? (std::memcmp(&got, &want[i], 8) == 0)
                                     : (float) got == (float) want[i];
      if (!same) {
        wrong++;
        ADD_FAILURE() << "pixel " << i << " got " << got << " want " << want[i];
      }
    }
  }
}


// The corner follows from the label by the reverse of the export: (10.0 - 0.5) x 100 = 950 to the
// left and (5.0 - 0.5) x 100 = 450 up. A half-pixel disagreement between the two classes would
// shift it by 50 meters.
TEST_F(ProcessExportPdsTest, MapProjectedExportImportsBackToItsCorner) {
  // An exported map-projected product read back by the PDS import gives the
  // cube's own corner and resolution.
  std::string in = cube("map.cub", 4, 3, 1, {mappingGroup()});
  std::string product = dir.file("map.img");
  {
    ProcessExportPds p;
    p.SetOutputType(UnsignedByte);
    p.SetInputCube(in, DidoDidributeInput());
    p.SetInputRange(0.0, 100.0);
    p.StandardPdsLabel(ProcessExportPds::Image);
    std::ofstream os(product.c_str(), std::ios::binary | std::ios::trunc);
    p.OutputLabel(os);
    p.StartProcess(os);
    p.EndProcess();
  }

  ProcessImportPds importer;
  Pvl productLabel;
  importer.SetPdsFile(product, "", productLabel);
  importer.SetOutputCube(dir.file("back.cub"), DidoDidributeOutput("+Real"));
  Pvl out;
  // Only the label is translated here; the pixels are not imported, so StartProcess is not called.
  importer.TranslatePdsProjection(out);
  PvlGroup &mapping = out.FindGroup("Mapping");
  EXPECT_NEAR(-950.0, iString::ToDouble(mapping["UpperLeftCornerX"][0]), 1e-9);
  EXPECT_NEAR(450.0, iString::ToDouble(mapping["UpperLeftCornerY"][0]), 1e-9);
  EXPECT_NEAR(100.0, iString::ToDouble(mapping["PixelResolution"][0]), 1e-9);
  // The label holds the radii as 2.0 and 1.5 km, and the import has to turn them back into meters.
  EXPECT_NEAR(2000.0, iString::ToDouble(mapping["EquatorialRadius"][0]), 1e-9);
  EXPECT_NEAR(1500.0, iString::ToDouble(mapping["PolarRadius"][0]), 1e-9);
  EXPECT_EQ("Equirectangular", (std::string) mapping["ProjectionName"][0]);
  importer.EndProcess();
}
