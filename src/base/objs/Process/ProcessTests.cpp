/*
 * Tests Process over small cubes generated in a temporary directory, mostly by setting up a
 * process, then checking its cube lists, the labels and files it leaves, or the exact error text.
 * Pixels usually hold s + 10 l + 100 b, so a value tells which sample, line and band it came from.
 * Tests that name cubes by parameter first create a running Application, which supplies the
 * parameter values. Output files are reopened only after the process has ended or been destroyed,
 * because that is when its cubes are closed. The last group starts the program proctest as a child
 * process and judges it by its exit status, its printed text and its output cubes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Application.h"
#include "ChildWrites.h"
#include "Blob.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "History.h"
#include "iException.h"
#include "LineManager.h"
#include "OriginalLabel.h"
#include "OrvaTestSupport.h"
#include "ProcessTestCubes.h"
#include "Preference.h"
#include "Process.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

using namespace Orva;
using OrvaTest::TempDir;
using OrvaTest::expectError;

namespace {

  //! A process that shows its cube lists.
  class TestProcess : public Process {
    public:
      // Returns a reference to the protected list itself, so each call in a test sees the list as
      // it is at that moment.
      const std::vector<Cube *> &inputs() const { return p_inputCubes; }
      const std::vector<Cube *> &outputs() const { return p_outputCubes; }
  };

  //! A blob of any type holding the given bytes.
  class BytesBlob : public Blob {
    public:
      BytesBlob(const std::string &name, const std::string &type, const std::string &bytes)
          : Blob(name, type), m_bytes(bytes) {}
    protected:
      // Replaces the buffer of the base class with a fresh copy of the bytes. The old buffer is
      // deleted first, so writing the same blob twice does not leak, and p_nbytes must be set
      // along with it because it gives the length of the data.
      void WriteInit() {
        delete [] p_buffer;
        p_buffer = new char[m_bytes.size()];
        std::memcpy(p_buffer, m_bytes.data(), m_bytes.size());
        p_nbytes = (int) m_bytes.size();
      }
    private:
      std::string m_bytes;
  };

  //! The bytes of a blob read from a cube.
  std::string blobBytes(Cube &cube, const std::string &name, const std::string &type) {
    // The string is built with an explicit length, so a zero byte inside the blob does not cut it
    // short, and it is a copy that outlives the local blob.
    Blob blob(name, type);
    cube.read(blob);
    return std::string(blob.Data(), blob.Size());
  }

  //! The names of the groups of a label's OrvaCube object, in order.
  std::vector<std::string> groupNames(Cube &cube) {
    // Goes through the groups by index instead of looking names up, so both the order and
    // duplicates show in the result.
    std::vector<std::string> names;
    PvlObject &orva = cube.getLabel()->FindObject("OrvaCube");
    for (int g = 0; g < orva.Groups(); g++) names.push_back(orva.Group(g).Name());
    return names;
  }

  //! The names of the top-level objects of type type of a label, in order.
  std::vector<std::string> blobNames(Cube &cube, const std::string &type) {
    std::vector<std::string> names;
    Pvl &label = *cube.getLabel();
    // Blobs appear in the label as top-level objects named after their type, and the blob's own
    // name is the value of their Name keyword. Two blobs of one type therefore give two entries.
    for (int i = 0; i < label.Objects(); i++) {
      if (label.Object(i).IsNamed(type)) names.push_back(label.Object(i)["Name"][0]);
    }
    return names;
  }

  //! Output attributes take their label attachment from this preference.
  using OrvaTest::attachedLabelsByDefault;

  // Common ground of the tests. The test framework builds a new fixture for every test, so each
  // one starts with its own directory and no test sees the files of another.
  class ProcessTest : public ::testing::Test {
    protected:
      TempDir dir;

      // Runs before any test body, so output attributes created in a test already see the
      // attached-label preference.
      ProcessTest() {
        attachedLabelsByDefault();
      }

      //! Creates a closed Real cube whose pixel (s, l, b) is value(s, l, b).
      std::string makeCube(const std::string &name, int ns, int nl, int nb,
                           std::function<double(int, int, int)> value = nullptr,
                           PixelType type = Real, double base = 0.0, double mult = 1.0) {
        // Returns the full path, ready to be passed on as an input. A name used again, as in the
        // loops over cases, replaces the earlier file.
        return OrvaTest::writeCube(dir.file(name), ns, nl, nb, value, type, base, mult);
      }

      //! Opens a cube read-write, lets f change it, closes it.
      void editCube(const std::string &path, std::function<void(Cube &)> f) {
        // The cube is closed before returning, which puts the changed label into the file, so the
        // path can be opened by a process straight afterwards.
        Cube cube;
        cube.open(path, "rw");
        f(cube);
        cube.close();
      }
  };
}


// --- Input cubes and their requirements ---

TEST_F(ProcessTest, InputRequirementsTable) {
  // One row opens a first cube without requirements and then a second one with the given bits.
  // Sizes are in the order samples, lines, bands.
  struct Case {
    const char *label;
    int ns1, nl1, nb1;   // first input
    int ns2, nl2, nb2;   // second input
    int bits;            // requirements of the second input
    const char *error;   // "" when accepted
  };
  // Shared by two rules: the band test of RequireBandsMatchOrOne and that of RequireEachMatchOrOne
  // report the same text.
  const char *bandsSecondary = "The number of bands in the secondary input cubes must match "
                               "the primary input cube or be exactly one";
  // Some rows break several rules to pin down the order or the precedence. In "lines first" the
  // second cube is 5 x 4 x 1 against 4 x 3 x 2, so lines, samples and bands all differ, yet only
  // the lines are reported. In "replaces one band" a cube of two bands passes RequireOneBand,
  // because RequireEachMatchOrOne overrides it.
  std::vector<Case> cases = {
    {"bands match or one: one band", 4, 3, 5, 4, 3, 1, RequireBandsMatchOrOne, ""},
    {"bands match or one: same bands", 4, 3, 5, 4, 3, 5, RequireBandsMatchOrOne, ""},
    {"bands match or one: two of five", 4, 3, 5, 4, 3, 2, RequireBandsMatchOrOne,
     bandsSecondary},
    {"same size: equal", 4, 3, 2, 4, 3, 2, RequireSameSize, ""},
    {"same size: lines first", 4, 3, 2, 5, 4, 1, RequireSameSize,
     "The number of lines in the input cubes must match"},
    {"same size: samples", 4, 3, 2, 5, 3, 2, RequireSameSize,
     "The number of samples in the input cubes must match"},
    {"same size: bands", 4, 3, 2, 4, 3, 1, RequireSameSize,
     "The number of bands in the input cubes must match"},
    {"spatial: bands may differ", 4, 3, 2, 4, 3, 7, RequireSameSpatialSize, ""},
    {"spatial: samples", 4, 3, 2, 3, 3, 2, RequireSameSpatialSize,
     "The number of samples in the input cubes must match"},
    {"one band on a second input", 4, 3, 1, 4, 3, 2, RequireOneBand,
     "Input cube [second.cub] must have one band"},
    {"each match or one: one line passes the spatial bit", 4, 3, 2, 4, 1, 2,
     RequireEachMatchOrOne | RequireSameSpatialSize, ""},
    {"each match or one: all ones", 4, 3, 2, 1, 1, 1, RequireEachMatchOrOne, ""},
    {"each match or one: replaces one band", 4, 3, 2, 4, 3, 2,
     RequireEachMatchOrOne | RequireOneBand, ""},
    {"each match or one: lines", 4, 3, 2, 2, 2, 2, RequireEachMatchOrOne,
     "The number of lines in the secondary input cubes must match the primary input cube "
     "or be exactly one"},
    {"each match or one: samples", 4, 3, 2, 2, 3, 2, RequireEachMatchOrOne,
     "The number of samples in the secondary input cubes must match the primary input "
     "cube or be exactly one"},
    {"each match or one: bands", 4, 3, 2, 4, 3, 3, RequireEachMatchOrOne, bandsSecondary},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    std::string first = makeCube("first.cub", c.ns1, c.nl1, c.nb1);
    std::string second = makeCube("second.cub", c.ns2, c.nl2, c.nb2);
    // A new process for each row, because the rules compare with the first input and a reused
    // process would keep that of the row before.
    TestProcess p;
    p.SetInputCube(first, DidoDidributeInput(), 0);
    // The file name is given as written, relative to the working directory.
    OrvaTest::WorkingDirectory cwd(dir.path());
    // An empty error text marks a row that must be accepted. The new cube then has to stand second
    // in the list and be the very pointer that was returned.
    if (std::string(c.error).empty()) {
      Cube *cube = p.SetInputCube("second.cub", DidoDidributeInput(), c.bits);
      ASSERT_EQ(p.inputs().size(), 2u);
      EXPECT_EQ(p.inputs()[1], cube);
    }
    else {
      expectError([&] { p.SetInputCube("second.cub", DidoDidributeInput(), c.bits); },
                  iException::UserError, c.error);
      // A refused cube must not stay in the list, or a loop started later would walk over it.
      EXPECT_EQ(p.inputs().size(), 1u);
    }
  }
}

TEST_F(ProcessTest, FirstInputIsOnlyTestedForOneBand) {
  // Three bands, so that only the one-band rule can fail for this cube.
  std::string cube = makeCube("three.cub", 2, 2, 3);
  TestProcess p;
  // Rules that compare with the first input do not apply to the first input itself.
  p.SetInputCube(cube, DidoDidributeInput(), RequireSameSize | RequireBandsMatchOrOne |
                 RequireEachMatchOrOne | RequireSameSpatialSize);
  EXPECT_EQ(p.inputs().size(), 1u);

  // A second process is needed, since in the first one the cube would now be compared with an
  // existing first input.
  TestProcess q;
  expectError([&] { q.SetInputCube(cube, DidoDidributeInput(), RequireOneBand); },
              iException::UserError, "Input cube [" + cube + "] must have one band");
  EXPECT_TRUE(q.inputs().empty());

  // With no first input the "each match or one" bit replaces nothing.
  expectError([&] { q.SetInputCube(cube, DidoDidributeInput(),
                                   RequireEachMatchOrOne | RequireOneBand); },
              iException::UserError, "Input cube [" + cube + "] must have one band");
}

TEST_F(ProcessTest, InputAccessAndBandSelection) {
  // Every pixel of band b holds 10 b, so a single pixel shows which band of the file was read.
  std::string path = makeCube("in.cub", 3, 2, 4, [](int, int, int b) { return 10.0 * b; });
  TestProcess p;
  Cube *ro = p.SetInputCube(path, DidoDidributeInput(), 0);
  EXPECT_FALSE(ro->isReadWrite());

  // The same file may be an input several times. Nothing is refused here although the process
  // already has it open read-only.
  Cube *rw = p.SetInputCube(path, DidoDidributeInput(), OpenReadWrite);
  EXPECT_TRUE(rw->isReadWrite());

  // The band selection comes from the attribute object alone; the file name is passed without it.
  // The order written is kept, so "+4,2" makes band 4 the first band of the cube and band 2 the
  // second.
  Cube *selected = p.SetInputCube(path, DidoDidributeInput(path + "+4,2"), 0);
  EXPECT_EQ(selected->getBandCount(), 2);
  LineManager line(*selected);
  // The arguments are line and band. Band 1 of the selection is band 4 of the file and holds 40;
  // band 2 is band 2 of the file and holds 20.
  line.SetLine(1, 1);
  selected->read(line);
  EXPECT_EQ(line[0], 40.0);
  line.SetLine(1, 2);
  selected->read(line);
  EXPECT_EQ(line[0], 20.0);
  EXPECT_EQ(p.inputs().size(), 3u);
}

TEST_F(ProcessTest, InputErrorsLeaveTheListAlone) {
  TestProcess p;
  // An open failure passes on unchanged and adds nothing.
  std::string errors = OrvaTest::errorsOf([&] {
    p.SetInputCube(dir.file("missing.cub"), DidoDidributeInput(), 0);
  });
  // Only the presence of an error is tested, as its text comes from opening the cube and not from
  // the process.
  EXPECT_FALSE(errors.empty());
  EXPECT_TRUE(p.inputs().empty());

  // The cast spells out that the overload taking a cube pointer is meant, not the one taking a
  // parameter name.
  expectError([&] { p.SetInputCube(static_cast<Cube *>(nullptr)); }, iException::UserError,
              "Input cube does not exist");
  // A cube that was never opened is refused like a null pointer. It lives on the stack, so a
  // process that took it over would later delete memory that was not allocated with new.
  Cube closed;
  expectError([&] { p.SetInputCube(&closed); }, iException::UserError,
              "Input cube does not exist");
  EXPECT_TRUE(p.inputs().empty());

  // An opened cube is taken over without any test.
  Cube *cube = new Cube();
  // The cube was allocated with new because the process owns it from the next call on and deletes
  // it; the test must not delete it too.
  cube->open(makeCube("own.cub", 1, 1, 1));
  p.SetInputCube(cube);
  ASSERT_EQ(p.inputs().size(), 1u);
  EXPECT_EQ(p.inputs()[0], cube);
}


// --- Output cubes ---

TEST_F(ProcessTest, InvalidOutputSizes) {
  // The rows cover a zero and a negative size, with one bad dimension in each. The message repeats
  // all three numbers.
  struct Case { int ns, nl, nb; const char *text; };
  std::vector<Case> cases = {
    {0, 1, 1, "Invalid cube size specifications [ns=0,nl=1,nb=1]"},
    {5, -2, 1, "Invalid cube size specifications [ns=5,nl=-2,nb=1]"},
    {5, 3, 0, "Invalid cube size specifications [ns=5,nl=3,nb=0]"},
  };
  for (const Case &c : cases) {
    TestProcess p;
    expectError([&] { p.SetOutputCube(dir.file("out.cub"), DidoDidributeOutput("+Real"),
                                      c.ns, c.nl, c.nb); },
                iException::ProgrammerError, c.text);
    // The parameter form tests the size before it looks at any parameter.
    expectError([&] { p.SetOutputCube("TO", c.ns, c.nl, c.nb); },
                iException::ProgrammerError, c.text);
    // Neither form may leave an entry behind after its refusal.
    EXPECT_TRUE(p.outputs().empty());
  }
  // The size is tested before anything is created, so the name is still free on disk.
  EXPECT_FALSE(Filename(dir.file("out.cub")).Exists());
}

TEST_F(ProcessTest, OutputWithoutInput) {
  TestProcess p;
  // Default attributes ask for the pixel type of the first input, and there is none to ask.
  expectError([&] { p.SetOutputCube(dir.file("a.cub"), DidoDidributeOutput(), 2, 2, 1); },
              iException::ProgrammerError,
              "You told me to propagate PixelType from input to output cube but there are "
              "no input cubes loaded");
  // "+8bit" settles the type but gives no range, so base and multiplier would still have to come
  // from an input.
  expectError([&] { p.SetOutputCube(dir.file("b.cub"), DidoDidributeOutput("+8bit"), 2, 2,
                                    1); },
              iException::ProgrammerError,
              "You told me to propagate base/multiplier from input to output cube but there "
              "are no input cubes loaded");
  // Without explicit sizes the output takes its size from the first input, so this form cannot
  // work before an input is set.
  expectError([&] { p.SetOutputCube("TO"); }, iException::ProgrammerError,
              "No input images have been selected ... therefore the output image size can "
              "not be determined");
  EXPECT_TRUE(p.outputs().empty());

  // Real needs nothing from an input: the type is given and the scaling is fixed at base 0 and
  // multiplier 1.
  Cube *real = p.SetOutputCube(dir.file("c.cub"), DidoDidributeOutput("+Real"), 2, 3, 4);
  EXPECT_EQ(real->getPixelType(), Real);
  EXPECT_EQ(real->getBase(), 0.0);
  EXPECT_EQ(real->getMultiplier(), 1.0);
  EXPECT_EQ(real->getSampleCount(), 2);
  EXPECT_EQ(real->getLineCount(), 3);
  EXPECT_EQ(real->getBandCount(), 4);
  // Only the default label space: no input to make room for.
  EXPECT_EQ(real->getLabelSize(), 65536);

  // A range sets base and multiplier: UnsignedByte 0..253 maps DN 1..254.
  Cube *byte = p.SetOutputCube(dir.file("d.cub"), DidoDidributeOutput("+8bit+0:253"), 1, 1, 1);
  // A stored number DN stands for DN x multiplier + base. With multiplier 253 / 253 = 1 and base 0
  // - 1 = -1, DN 1 gives 0 and DN 254 gives 253, the two ends of the range.
  EXPECT_EQ(byte->getPixelType(), UnsignedByte);
  EXPECT_DOUBLE_EQ(byte->getMultiplier(), 1.0);
  EXPECT_DOUBLE_EQ(byte->getBase(), -1.0);
  // The two cubes created count; the three refused calls above added nothing.
  EXPECT_EQ(p.outputs().size(), 2u);
}

TEST_F(ProcessTest, OutputPixelTypeAndScalingFromTheInput) {
  // The two inputs differ in type, base and multiplier, so a value carried over by mistake from
  // the wrong rule shows up in the comparison.
  std::string word = makeCube("word.cub", 2, 2, 1, nullptr, SignedWord, 3.0, 0.5);
  std::string byte = makeCube("byte.cub", 2, 2, 1, nullptr, UnsignedByte, -2.0, 0.25);

  // For a row with an error text, only the input, the attribute, the error and its type matter;
  // the other expectations are not looked at.
  struct Case {
    const char *label;
    std::string input;
    const char *attribute;
    PixelType type;
    double base, mult;
    const char *error;
    iException::errType errorType;
  };
  // The last row can be checked at the ends of its range: the lowest number, -32752, times 55519 /
  // 65519 plus the base gives -10, and the highest, 32767, gives 55509. The base of -2 and
  // multiplier of 0.25 of the input play no part there. A range is demanded only when the type
  // gets narrower, as from SignedWord to 8 bits.
  std::vector<Case> cases = {
    {"propagate", word, "", SignedWord, 3.0, 0.5, "", iException::UserError},
    {"real ignores the input scaling", word, "+32bit", Real, 0.0, 1.0, "",
     iException::UserError},
    {"a wider type keeps the scaling", byte, "+16bit", SignedWord, -2.0, 0.25, "",
     iException::UserError},
    {"a narrower type needs a range", word, "+8bit", None, 0, 0,
     "You've chosen to reduce your output PixelType for [OUT] you must specify the output "
     "pixel range too", iException::UserError},
    // SignedWord: multiplier (max - min) / 65519, base min + 32752 x multiplier.
    {"a range wins over the input", byte, "+16bit+-10:55509", SignedWord,
     -10.0 + 32752.0 * (55519.0 / 65519.0), 55519.0 / 65519.0, "", iException::UserError},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    TestProcess p;
    p.SetInputCube(c.input, DidoDidributeInput(), 0);
    std::string out = dir.file("out.cub");
    if (std::string(c.error).empty()) {
      Cube *cube = p.SetOutputCube(out, DidoDidributeOutput(c.attribute), 2, 2, 1);
      EXPECT_EQ(cube->getPixelType(), c.type);
      EXPECT_DOUBLE_EQ(cube->getBase(), c.base);
      EXPECT_DOUBLE_EQ(cube->getMultiplier(), c.mult);
    }
    else {
      std::string message = c.error;
      // Puts the real path in place of the marker. The search is case-sensitive, so the word
      // "output" earlier in the message is not hit.
      message.replace(message.find("OUT"), 3, out);
      expectError([&] { p.SetOutputCube(out, DidoDidributeOutput(c.attribute), 2, 2, 1); },
                  c.errorType, message);
      EXPECT_TRUE(p.outputs().empty());
    }
  }
}

TEST_F(ProcessTest, OutputLayoutByteOrderAndAttachment) {
  TestProcess p;
  // The two outputs ask for opposite choices in layout, byte order and label attachment, so no set
  // of defaults could satisfy both.
  Cube *a = p.SetOutputCube(dir.file("a.cub"), DidoDidributeOutput("+Real+bsq+msb+detached"),
                            3, 2, 1);
  EXPECT_EQ(a->getFormat(), Cube::Bsq);
  EXPECT_EQ(a->getByteOrder(), Msb);
  EXPECT_FALSE(a->labelsAttached());
  Cube *b = p.SetOutputCube(dir.file("b.cub"), DidoDidributeOutput("+Real+tile+lsb+attached"),
                            3, 2, 1);
  EXPECT_EQ(b->getFormat(), Cube::Tile);
  EXPECT_EQ(b->getByteOrder(), Lsb);
  EXPECT_TRUE(b->labelsAttached());
  p.EndProcess();
  // A detached cube consists of two files: the label under the same base name with .lbl, and the
  // pixels in the .cub file.
  EXPECT_TRUE(Filename(dir.file("a.lbl")).Exists());
  EXPECT_TRUE(Filename(dir.file("a.cub")).Exists());
}

TEST_F(ProcessTest, OutputTakesTheFirstInputSize) {
  TestProcess p;
  p.SetInputCube(makeCube("in.cub", 7, 5, 3), DidoDidributeInput(), 0);
  p.SetInputCube(makeCube("in2.cub", 2, 2, 2), DidoDidributeInput(), 0);
  // The size is passed in by this call and equals that of the first input. The second input, of 2
  // x 2 x 2, does not change it, and neither input is tested against the output.
  Cube *out = p.SetOutputCube(dir.file("out.cub"), DidoDidributeOutput(), 7, 5, 3);
  EXPECT_EQ(out->getSampleCount(), 7);
  EXPECT_EQ(out->getLineCount(), 5);
  EXPECT_EQ(out->getBandCount(), 3);
}

TEST_F(ProcessTest, LabelSpaceGrowsWithTheInputLabel) {
  // A short input label leaves the default space.
  std::string small = makeCube("small.cub", 2, 2, 1);
  {
    // The block ends the process, and so closes its cubes, before the second part of the test
    // begins.
    TestProcess p;
    p.SetInputCube(small, DidoDidributeInput(), 0);
    Cube *out = p.SetOutputCube(dir.file("out1.cub"), DidoDidributeOutput(), 2, 2, 1);
    EXPECT_EQ(out->getLabelSize(), 65536);
  }

  // An input label longer than the default space less 6144 bytes.
  std::string big = dir.file("big.cub");
  {
    // The larger label space has to be reserved before create(), because the 2000 keywords added
    // below hold at least 80000 characters and would not fit into the default 65536 bytes.
    Cube cube;
    cube.setDimensions(2, 2, 1);
    cube.setLabelSize(200000);
    cube.create(big);
    PvlGroup notes("Notes");
    for (int i = 0; i < 2000; i++) {
      notes.AddKeyword(PvlKeyword("Note" + iString(i), std::string(40, 'x')));
    }
    cube.putGroup(notes);
    cube.close();
  }
  TestProcess p;
  Cube *in = p.SetInputCube(big, DidoDidributeInput(), 0);
  int inputText = in->getLabelSize(true);
  // Makes sure the input is big enough for the test to mean anything: at or below this limit the
  // default space would do and no growth would be visible.
  ASSERT_GT(inputText + 6144, 65536);
  Cube *out = p.SetOutputCube(dir.file("out2.cub"), DidoDidributeOutput(), 2, 2, 1);
  EXPECT_EQ(out->getLabelSize(), inputText + 6144);
  // The copied groups fit into the label space when the cube is closed.
  EXPECT_EQ(OrvaTest::errorsOf([&] { p.EndProcess(); }), "");
  // Reopening proves that the long group really reached the file and did not just exist in memory.
  Cube check;
  check.open(dir.file("out2.cub"));
  EXPECT_TRUE(check.hasGroup("Notes"));
}


// --- What a new output takes over from the first input ---

class ProcessPropagationTest : public ProcessTest {
  protected:
    std::string input;

    // Runs before each test of this fixture and gives the source cube one part for every
    // propagation switch: two groups, a NaifKeywords object, two tables, a polygon and an original
    // label. Counts and order matter, since the tests compare complete lists of names.
    void SetUp() {
      input = makeCube("source.cub", 3, 2, 1);
      editCube(input, [](Cube &cube) {
        PvlGroup instrument("Instrument");
        instrument.AddKeyword(PvlKeyword("SpacecraftName", "Probe"));
        cube.putGroup(instrument);
        PvlGroup bandBin("BandBin");
        bandBin.AddKeyword(PvlKeyword("Center", "0.5"));
        cube.putGroup(bandBin);

        // This object goes to the top level of the label, beside OrvaCube and not inside it, so it
        // has to be propagated separately from the groups.
        PvlObject naif("NaifKeywords");
        naif.AddKeyword(PvlKeyword("BODY499_RADII", "3396"));
        cube.getLabel()->AddObject(naif);

        // The record serves as the layout of both tables and, once a value is set, as the row to
        // append. First receives one row of 1.5 and Second two rows of 2.5, so the tables can be
        // told apart by row count and by value.
        TableField value("Value", TableField::Double);
        TableRecord record;
        record += value;
        Table first("First", record);
        record[0] = 1.5;
        first += record;
        cube.write(first);
        Table second("Second", record);
        record[0] = 2.5;
        second += record;
        second += record;
        cube.write(second);

        BytesBlob polygon("Footprint", "Polygon", "polygon bytes");
        cube.write(polygon);

        // The original label wraps a label of its own with a single group, which lets the test see
        // whether the contents come through unchanged.
        Pvl original;
        PvlGroup product("Product");
        product.AddKeyword(PvlKeyword("Id", "P-1"));
        original.AddGroup(product);
        OriginalLabel label(original);
        cube.write(label);
      });
    }
};

TEST_F(ProcessPropagationTest, EverythingByDefault) {
  TestProcess p;
  p.SetInputCube(input, DidoDidributeInput(), 0);
  Cube *out = p.SetOutputCube(dir.file("out.cub"), DidoDidributeOutput(), 3, 2, 1);

  // The comparison is with the whole list, so an extra group or a changed order fails as well.
  EXPECT_EQ(groupNames(*out), (std::vector<std::string>{"Instrument", "BandBin"}));
  EXPECT_TRUE(out->getLabel()->FindObject("OrvaCube").HasObject("Core"));
  ASSERT_TRUE(out->getLabel()->HasObject("NaifKeywords"));
  EXPECT_EQ(std::string(out->getLabel()->FindObject("NaifKeywords")["BODY499_RADII"][0]),
            "3396");
  EXPECT_EQ(blobNames(*out, "Table"), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(blobNames(*out, "Polygon"), (std::vector<std::string>{"Footprint"}));
  // The number is tested and not the name: exactly one original label may arrive.
  EXPECT_EQ(blobNames(*out, "OriginalLabel").size(), 1u);
  // Without a running Application no history can be written.
  EXPECT_TRUE(blobNames(*out, "History").empty());

  // The output has to be closed before it is opened again below by its file name.
  p.EndProcess();

  // The blobs arrive in the file with their contents.
  Cube check;
  check.open(dir.file("out.cub"));
  Table second("Second");
  check.read(second);
  // The count must be right before the next line may access the second record, which has index 1.
  ASSERT_EQ(second.RecordCount(), 2);
  EXPECT_EQ((double) second[1][0], 2.5);
  Table first("First");
  check.read(first);
  ASSERT_EQ(first.RecordCount(), 1);
  EXPECT_EQ((double) first[0][0], 1.5);
  EXPECT_EQ(blobBytes(check, "Footprint", "Polygon"), "polygon bytes");
  OriginalLabel original;
  check.read(original);
  Pvl copied = original.ReturnLabels();
  ASSERT_TRUE(copied.HasGroup("Product"));
  EXPECT_EQ(std::string(copied.FindGroup("Product")["Id"][0]), "P-1");
  // Nothing may be added around the copied label: one group and no objects, just as it was
  // written.
  EXPECT_EQ(copied.Groups(), 1);
  EXPECT_EQ(copied.Objects(), 0);
}

TEST_F(ProcessPropagationTest, AnOutputKilledBeforeItIsClosedDoesNotOpen) {
  // A run killed at any write before its output is closed leaves no file that opens as a
  // cube (the error names it); once closed, the output opens with its pixels, groups and
  // tables. An older cube of that name is replaced in place.
  for (std::string const attribute : {"+attached", "+detached"}) {
    // Both forms are run because they place the label differently: in the cube file or in a .lbl
    // file of its own.
    SCOPED_TRACE(attribute);
    // substr(1) drops the plus sign, which gives outattached.cub and outdetached.cub.
    const std::string out = dir.file("out" + attribute.substr(1) + ".cub");
    // The older cube holds 7 everywhere and has no Instrument group, so neither its pixels nor its
    // label can be mistaken for those of the new output.
    OrvaTest::writeCube(out, 3, 2, 1, [](int, int, int) { return 7.0; });
    const std::string old = OrvaTest::readFile(out);
    // The three functions restore the starting state, do the run that gets killed, and judge what
    // is left. The last one receives n; with n of 0 the output has to be complete.
    OrvaTest::everyKilledWrite(
        [&] {
          // Puts the older cube back byte for byte. The label file that a detached run leaves is
          // then removed; its name is the output's without the last four characters, ".cub", plus
          // ".lbl".
          OrvaTest::writeFile(out, old);
          ::unlink((out.substr(0, out.size() - 4) + ".lbl").c_str());
        },
        [&] {
          // The complete run: set the input, create the output with everything propagated, write
          // all pixels and close. A kill can hit any of these stages.
          Process p;
          p.SetInputCube(input, DidoDidributeInput(), 0);
          Cube *cube = p.SetOutputCube(out, DidoDidributeOutput(attribute), 3, 2, 1);
          LineManager line(*cube);
          for (line.begin(); !line.end(); line.next()) {
            for (int i = 0; i < line.size(); i++) line[i] = 100.0 + line.Sample(i) + 10 * line.Line();
            cube->write(line);
          }
          p.EndProcess();
        },
        [&](int n) {
          Cube check;
          try {
            check.open(out);
          }
          catch (iException &) {
            // The text is fetched before Clear() empties it, and clearing keeps this expected
            // error out of the text read for the next kill.
            std::string errors = iException::Errors();
            iException::Clear();
            // Failing to open is the right result for a killed run, but not for n of 0. In either
            // case the error must name the output file.
            EXPECT_NE(n, 0) << errors;
            EXPECT_NE(errors.find(out), std::string::npos) << errors;
            return;
          }
          // A cube that opens without the Instrument group can only be right if it is the older
          // one. The group comes from the input, so its absence means the new label is not in the
          // file.
          if (n != 0 && !check.hasGroup("Instrument")) {
            // Killed before the run touched it: the older cube, whole.
            check.close();
            EXPECT_TRUE(OrvaTest::readFile(out) == old) << "a cube the run left, not the older one";
            return;
          }
          // Past this point the cube is the new one, and it has to be whole even when the run was
          // killed: group, table rows and every pixel are compared.
          EXPECT_TRUE(check.hasGroup("Instrument"));
          Table second("Second");
          check.read(second);
          EXPECT_EQ(second.RecordCount(), 2);
          check.close();
          for (int l = 1; l <= 2; l++) {
            for (int s = 1; s <= 3; s++) {
              EXPECT_EQ(OrvaTest::readPixel(out, s, l, 1), 100.0 + s + 10 * l);
            }
          }
        });
  }
}

TEST_F(ProcessPropagationTest, SwitchesTurnEachPartOff) {
  // The flags say what must still be in the output after the one switch is turned off.
  struct Case {
    const char *label;
    std::function<void(Process &)> off;
    bool groups, naif, tables, polygons, original;
  };
  // PropagateLabels(false) stops both the groups and the NaifKeywords object, but not the blobs,
  // which have switches of their own. Every other row removes exactly one part.
  std::vector<Case> cases = {
    {"labels", [](Process &p) { p.PropagateLabels(false); }, false, false, true, true, true},
    {"tables", [](Process &p) { p.PropagateTables(false); }, true, true, false, true, true},
    {"polygons", [](Process &p) { p.PropagatePolygons(false); }, true, true, true, false,
     true},
    {"original label", [](Process &p) { p.PropagateOriginalLabel(false); }, true, true, true,
     true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    TestProcess p;
    p.SetInputCube(input, DidoDidributeInput(), 0);
    // The switch has to be set before the output is created, since the parts are already in its
    // label when SetOutputCube returns.
    c.off(p);
    Cube *out = p.SetOutputCube(dir.file("out.cub"), DidoDidributeOutput(), 3, 2, 1);
    EXPECT_EQ(!groupNames(*out).empty(), c.groups);
    EXPECT_EQ(out->getLabel()->HasObject("NaifKeywords"), c.naif);
    EXPECT_EQ(blobNames(*out, "Table").size(), c.tables ? 2u : 0u);
    EXPECT_EQ(blobNames(*out, "Polygon").size(), c.polygons ? 1u : 0u);
    EXPECT_EQ(blobNames(*out, "OriginalLabel").size(), c.original ? 1u : 0u);
  }
}

TEST_F(ProcessPropagationTest, OnlyTheFirstInputPropagates) {
  TestProcess p;
  // The plain cube comes first and the full one second, so anything found in the output would have
  // come from the wrong input.
  p.SetInputCube(makeCube("plain.cub", 3, 2, 1), DidoDidributeInput(), 0);
  p.SetInputCube(input, DidoDidributeInput(), 0);
  Cube *out = p.SetOutputCube(dir.file("out.cub"), DidoDidributeOutput(), 3, 2, 1);
  EXPECT_TRUE(groupNames(*out).empty());
  EXPECT_TRUE(blobNames(*out, "Table").empty());
}

TEST_F(ProcessPropagationTest, PropagateLabelsFromAFile) {
  TestProcess p;
  // There is no input, so both outputs start without groups and whatever they get later comes from
  // the named file.
  Cube *a = p.SetOutputCube(dir.file("a.cub"), DidoDidributeOutput("+Real"), 1, 1, 1);
  Cube *b = p.SetOutputCube(dir.file("b.cub"), DidoDidributeOutput("+Real"), 1, 1, 1);
  PvlGroup own("Instrument");
  own.AddKeyword(PvlKeyword("Own", "yes"));
  // Gives the first output a group whose name also occurs in the file, to show what happens to
  // duplicates: both stay.
  a->putGroup(own);

  // A literal file name is a file, not a switch.
  p.PropagateLabels(input.c_str());
  // Appended after the existing groups, nothing replaced.
  EXPECT_EQ(groupNames(*a), (std::vector<std::string>{"Instrument", "Instrument", "BandBin"}));
  // A single call serves every output of the process, not only the latest.
  EXPECT_EQ(groupNames(*b), (std::vector<std::string>{"Instrument", "BandBin"}));
  EXPECT_TRUE(a->getLabel()->HasObject("NaifKeywords"));
  EXPECT_TRUE(b->getLabel()->HasObject("NaifKeywords"));

  // A file without an OrvaCube object.
  std::string plain = dir.file("plain.pvl");
  // A valid label that lacks the object the groups are taken from, so the failure is about the
  // content and not about reading the file.
  OrvaTest::writeFile(plain, "Group = Something\n  A = 1\nEnd_Group\nEnd\n");
  iException::errType type = iException::UserError;
  // errorsOf() hands back only the text, so the inner handler notes the error type and throws on.
  // The type starts as UserError, which means the test below fails if no exception passes through
  // here.
  std::string errors = OrvaTest::errorsOf([&] {
    try {
      p.PropagateLabels(std::string(plain));
    }
    catch (iException &e) {
      type = e.Type();
      throw;
    }
  });
  EXPECT_NE(errors.find("OrvaCube"), std::string::npos) << errors;
  EXPECT_EQ(type, iException::PvlError);
}


// --- Statistics ---

TEST_F(ProcessTest, CalculateStatistics) {
  // Band b of the first cube holds s + 10 l + 100 b; the second cube is constant 7
  // with one Null pixel.
  TestProcess p;
  // The two cubes differ in size and band count, so results mixed up between cubes or bands would
  // show in the sizes and averages.
  p.SetInputCube(makeCube("a.cub", 3, 2, 2, [](int s, int l, int b) {
                   return s + 10.0 * l + 100.0 * b; }), DidoDidributeInput(), 0);
  p.SetInputCube(makeCube("b.cub", 2, 2, 1, [](int s, int l, int) {
                   return (s == 2 && l == 2) ? Null : 7.0; }), DidoDidributeInput(), 0);
  p.CalculateStatistics();

  // These sizes must hold before the elements below are accessed.
  ASSERT_EQ(p.BandStatistics().size(), 2u);
  ASSERT_EQ(p.CubeStatistics().size(), 2u);
  ASSERT_EQ(p.BandStatistics()[0].size(), 2u);
  ASSERT_EQ(p.BandStatistics()[1].size(), 1u);

  // Band 1: values 111..113, 121..123: mean 117, min 111, max 123.
  Statistics *band1 = p.BandStatistics()[0][0];
  EXPECT_EQ(band1->ValidPixels(), 6);
  EXPECT_DOUBLE_EQ(band1->Average(), 117.0);
  EXPECT_EQ(band1->Minimum(), 111.0);
  EXPECT_EQ(band1->Maximum(), 123.0);
  Statistics *band2 = p.BandStatistics()[0][1];
  // Band 2 holds the values of band 1 plus 100, and so does its mean. Over the whole cube the mean
  // is (117 + 217) / 2 = 167, taken from 6 + 6 = 12 pixels.
  EXPECT_DOUBLE_EQ(band2->Average(), 217.0);
  Statistics *whole = p.CubeStatistics()[0];
  EXPECT_EQ(whole->ValidPixels(), 12);
  EXPECT_DOUBLE_EQ(whole->Average(), 167.0);
  EXPECT_EQ(whole->Minimum(), 111.0);
  EXPECT_EQ(whole->Maximum(), 223.0);

  Statistics *second = p.CubeStatistics()[1];
  // The Null pixel is counted on its own and left out of the average, which stays exactly 7.
  EXPECT_EQ(second->ValidPixels(), 3);
  EXPECT_EQ(second->NullPixels(), 1);
  EXPECT_DOUBLE_EQ(second->Average(), 7.0);

  // A second call appends a further set.
  p.CalculateStatistics();
  // The earlier results keep their places, so index 2 is the first cube again, from the second
  // call.
  EXPECT_EQ(p.BandStatistics().size(), 4u);
  EXPECT_EQ(p.CubeStatistics().size(), 4u);
  EXPECT_DOUBLE_EQ(p.CubeStatistics()[2]->Average(), 167.0);

  // The statistics outlive the cubes.
  p.EndProcess();
  // EndProcess() has deleted the cubes by now, but the statistics are separate objects of the
  // process and can still be read.
  EXPECT_DOUBLE_EQ(p.BandStatistics()[0][1]->Average(), 217.0);
}

TEST_F(ProcessTest, CalculateStatisticsReportsProgressPerCube) {
  TestProcess p;
  p.SetInputCube(makeCube("a.cub", 2, 3, 2), DidoDidributeInput(), 0);
  p.SetInputCube(makeCube("b.cub", 2, 1, 1), DidoDidributeInput(), 0);
  // Progress is printed to standard output, so its buffer is swapped for the duration of the call.
  // errorsOf() catches a failure inside, which guarantees that the old buffer is put back;
  // otherwise std::cout would be left pointing at a destroyed stream.
  std::ostringstream captured;
  std::streambuf *old = std::cout.rdbuf(captured.rdbuf());
  std::string errors = OrvaTest::errorsOf([&] { p.CalculateStatistics(); });
  std::cout.rdbuf(old);
  EXPECT_EQ(errors, "");
  std::string text = captured.str();
  size_t one = text.find("Calculating statistics for cube 1 of 2\n");
  size_t two = text.find("Calculating statistics for cube 2 of 2\n");
  // Both titles must be found, because their positions are used below to cut the text into one
  // part per cube.
  ASSERT_NE(one, std::string::npos) << text;
  ASSERT_NE(two, std::string::npos) << text;
  EXPECT_LT(one, two);
  // Each cube's own progress reaches 100 percent exactly once.
  EXPECT_EQ(text.substr(one, two - one).find("100% Processed\n") != std::string::npos, true);
  // From the second title to the end, only the second cube can have printed this.
  EXPECT_NE(text.substr(two).find("100% Processed\n"), std::string::npos);
}


// --- Mission data ---

TEST_F(ProcessTest, MissionData) {
  // The versions 1 and 3 leave a gap, so the highest version is found by its number and not by
  // counting files.
  std::string area = dir.file("mission");
  Filename(area).MakeDirectory();
  OrvaTest::writeFile(area + "/kernel_0001.db", "");
  OrvaTest::writeFile(area + "/kernel_0003.db", "");
  // The preferences are shared by the whole test program, hence Replace: running the test again in
  // the same program does not pile up keywords.
  PvlGroup &dataDir = Preference::Preferences().FindGroup("DataDirectory");
  dataDir.AddKeyword(PvlKeyword("Testmission", area), PvlContainer::Replace);
  dataDir.AddKeyword(PvlKeyword("Absent", dir.file("nothing")), PvlContainer::Replace);

  TestProcess p;
  // With the flag set, the question marks are filled in with the highest version present. Without
  // it the name is joined to the directory as it stands, even with its question marks, and whether
  // the file exists is not tested: other.txt was never created.
  EXPECT_EQ(p.MissionData("Testmission", "kernel_????.db", true), area + "/kernel_0003.db");
  EXPECT_EQ(p.MissionData("Testmission", "kernel_????.db"), area + "/kernel_????.db");
  EXPECT_EQ(p.MissionData("Testmission", "other.txt", false), area + "/other.txt");
  // The directory for this keyword was never made, and it is the directory that is tested, not the
  // file.
  expectError([&] { p.MissionData("Absent", "x"); }, iException::IoError,
              "Data directory for mission [Absent] is not installed at your site");
}


// --- The end of a run ---

TEST_F(ProcessTest, EndProcessClosesEveryCubeAndKeepsItsFiles) {
  std::string path = makeCube("in.cub", 2, 2, 1);
  TestProcess p;
  // Read-write access is needed here, since the test changes the label of the input and expects to
  // find the change on disk.
  Cube *in = p.SetInputCube(path, DidoDidributeInput(), OpenReadWrite);
  PvlGroup added("Added");
  added.AddKeyword(PvlKeyword("Value", "1"));
  in->putGroup(added);
  p.SetOutputCube(dir.file("out.cub"), DidoDidributeOutput(), 2, 2, 1);

  p.EndProcess();
  EXPECT_TRUE(p.inputs().empty());
  EXPECT_TRUE(p.outputs().empty());
  EXPECT_TRUE(Filename(dir.file("out.cub")).Exists());
  // The read-write input's label was written as it was closed.
  Cube check;
  check.open(path);
  EXPECT_TRUE(check.hasGroup("Added"));
  // Closed again before the same file becomes an input of the process once more.
  check.close();

  // The process can be set up again; a second end is harmless.
  p.SetInputCube(path, DidoDidributeInput(), 0);
  EXPECT_EQ(p.inputs().size(), 1u);
  // Closes only the inputs; the EndProcess() further down then finds both lists empty and must
  // cope with that.
  p.ClearInputCubes();
  EXPECT_TRUE(p.inputs().empty());
  p.EndProcess();
}

TEST_F(ProcessTest, ClearOutputCubesKeepsTheInputs) {
  TestProcess p;
  p.SetInputCube(makeCube("in.cub", 2, 2, 1), DidoDidributeInput(), 0);
  p.SetOutputCube(dir.file("out.cub"), DidoDidributeOutput(), 2, 2, 1);
  // The counterpart of clearing the inputs: the outputs are closed and removed while the input
  // stays ready for further outputs.
  p.ClearOutputCubes();
  EXPECT_TRUE(p.outputs().empty());
  EXPECT_EQ(p.inputs().size(), 1u);
}

TEST_F(ProcessTest, ALabelThatCannotBeWrittenIsReportedAndNoCubeIsLost) {
  TestProcess p;
  // The cube whose label will fail is created before the good one, so a close that stopped at the
  // first error could leave the good one unfinished.
  Cube *bad = p.SetOutputCube(dir.file("bad.cub"), DidoDidributeOutput("+Real"), 1, 1, 1);
  p.SetOutputCube(dir.file("good.cub"), DidoDidributeOutput("+Real"), 1, 1, 1);
  PvlGroup huge("Huge");
  // 3000 values of 30 characters are at least 90000 bytes, more than the 65536 of label space an
  // output without an input gets. The failure shows only when the label is written on closing.
  for (int i = 0; i < 3000; i++) {
    huge.AddKeyword(PvlKeyword("Key" + iString(i), std::string(30, 'y')));
  }
  bad->putGroup(huge);

  // The error has to come out of EndProcess() even though the remaining cubes are still dealt
  // with.
  std::string errors = OrvaTest::errorsOf([&] { p.EndProcess(); });
  EXPECT_FALSE(errors.empty());
  // Every cube is gone, and the other cube was still closed properly.
  EXPECT_TRUE(p.outputs().empty());
  Cube check;
  EXPECT_EQ(OrvaTest::errorsOf([&] { check.open(dir.file("good.cub")); }), "");
}

TEST_F(ProcessTest, ProgressStartsWithWorking) {
  TestProcess p;
  // The pointer is used on the next line, so a null must end the test here.
  ASSERT_NE(p.GetProgress(), nullptr);
  EXPECT_EQ(p.GetProgress()->Text(), "Working");
}


// --- Cubes named by program parameters, and the history entry ---

namespace {
  // Declares just the two cube parameters. The pixelType of TO is what the output gets when its
  // name carries no type, which lets an output be created without an input.
  const char *paramsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<application name=\"procparams\">\n"
    "  <brief>Opens cubes by parameter</brief>\n"
    "  <description>Opens an input and creates an output cube.</description>\n"
    "  <category><item>Test</item></category>\n"
    "  <history><change name=\"Test Author\" date=\"2026-01-01\">First.</change></history>\n"
    "  <groups>\n"
    "    <group name=\"Files\">\n"
    "      <parameter name=\"FROM\">\n"
    "        <type>cube</type><fileMode>input</fileMode><brief>The input</brief>\n"
    "      </parameter>\n"
    "      <parameter name=\"TO\">\n"
    "        <type>cube</type><fileMode>output</fileMode><pixelType>real</pixelType>\n"
    "        <brief>The output</brief>\n"
    "      </parameter>\n"
    "    </group>\n"
    "  </groups>\n"
    "</application>\n";

  //! A running Application of the program "procparams" with the given arguments.
  class RunningApplication : public OrvaTest::RunningApplication {
    public:
      // Hands the program name and the XML above to the shared base class, so a test only states
      // its directory and arguments.
      RunningApplication(const std::string &dir, const std::vector<std::string> &args)
          : OrvaTest::RunningApplication(dir, "procparams", paramsXml, args) {}
  };

  //! The entries of the History blob of that name in a closed cube.
  Pvl historyOf(const std::string &path, const std::string &name) {
    // Opens the cube by its path, so the process that wrote it must have closed it first.
    Cube cube;
    cube.open(path);
    History history(name);
    cube.read(history);
    return history.ReturnHist();
  }
}

TEST_F(ProcessTest, CubesByParameter) {
  std::string in = makeCube("in.cub", 4, 3, 3, [](int s, int l, int b) {
    return s + 10.0 * l + 100.0 * b; });
  std::string out = dir.file("out.cub");
  // Attributes follow the file names just as on a command line: bands 3 and 1 of the input, and
  // the band-sequential layout for the output.
  RunningApplication app(dir.path(), {"FROM=" + in + "+3,1", "TO=" + out + "+bsq"});

  TestProcess p;
  Cube *input = p.SetInputCube("FROM", 0);
  EXPECT_EQ(input->getBandCount(), 2);
  Cube *output = p.SetOutputCube("TO");
  // The size comes from the opened input and not from its file: 4 samples and 3 lines, but 2
  // bands, as only two of the three were selected.
  EXPECT_EQ(output->getSampleCount(), 4);
  EXPECT_EQ(output->getLineCount(), 3);
  EXPECT_EQ(output->getBandCount(), 2);
  // The XML's pixel type, and the layout written after the name.
  EXPECT_EQ(output->getPixelType(), Real);
  EXPECT_EQ(output->getFormat(), Cube::Bsq);
  p.EndProcess();
  EXPECT_TRUE(Filename(out).Exists());

  // The size form tests the sizes first, then reads the parameter.
  TestProcess q;
  // Works without any input, because the size is given here and the pixel type comes from the XML.
  Cube *sized = q.SetOutputCube("TO", 2, 5, 1);
  EXPECT_EQ(sized->getLineCount(), 5);
  // Requirements apply to inputs by parameter too.
  q.SetInputCube(makeCube("first.cub", 2, 2, 1), DidoDidributeInput(), 0);
  // The first input has 2 lines and the cube named by FROM has 3. The samples and bands differ
  // too, but the lines are compared first.
  expectError([&] { q.SetInputCube("FROM", RequireSameSize); }, iException::UserError,
              "The number of lines in the input cubes must match");
}

namespace {
  //! The refusal of an output that is the same file as an input.
  std::string sameFileMessage(const std::string &output, const std::string &file,
                              const std::string &input) {
    // Takes three names because they can all differ: how the output was named, the file that both
    // share, and how the input was named. For cubes set by parameter the names are those of the
    // parameters.
    return "The output [" + output + "] names the same file [" + file + "] as the input [" +
           input + "]; choose another output file, as writing it would destroy the input the "
           "run reads";
  }
}

TEST_F(ProcessTest, AnOutputThatIsAnInputsFileIsRefusedBeforeAnythingIsWritten) {
  std::string in = makeCube("in.cub", 4, 3, 2, [](int s, int l, int b) {
    return s + 10.0 * l + 100.0 * b; });
  // Two kinds of second name for one file. A hard link is an equal directory entry that points to
  // no other path, so comparing path names alone could not detect it.
  ASSERT_EQ(::symlink(in.c_str(), dir.file("link.cub").c_str()), 0);
  ASSERT_EQ(::link(in.c_str(), dir.file("hard.cub").c_str()), 0);
  // A detached cube: its label in det.lbl, its pixels in det.cub.
  {
    // The block closes the cube, so both of its files are complete before their bytes are recorded
    // below.
    Cube detached;
    detached.setDimensions(2, 2, 1);
    detached.setLabelsAttached(false);
    detached.create(dir.file("det.cub"));
  }
  // The contents are kept to prove that a refusal comes before the first write: creating the
  // output would already have changed the file.
  std::string const before = OrvaTest::readFile(in);
  std::string const detachedBefore = OrvaTest::readFile(dir.file("det.cub"));

  struct Case { std::string from, to, file; };
  // Each row gives the input, the output and the file named in the error. That file is the input's
  // own name even when the output reached it through a link. The rows with det show that both
  // files of a detached cube are protected, its label as well as its pixels.
  std::vector<Case> const cases = {
    {in, in, in},                                            // typed twice
    {in, dir.path() + "/./in.cub", in},                      // another spelling
    {in, dir.file("in"), in},                                // ".cub" added by the output
    {in + "+2", in + "+8bit+0:255+bsq", in},                 // attributes of one file
    {in, dir.file("link.cub"), in},                          // a symbolic link
    {in, dir.file("hard.cub"), in},                          // a hard link
    {dir.file("det.lbl"), dir.file("det.cub"), dir.file("det.cub")},  // a detached data file
    {dir.file("det.lbl"), dir.file("det.lbl") + "+detached", dir.file("det.lbl")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    // The parameter values belong to the running program, so every row needs an Application of its
    // own, created before the process reads FROM.
    RunningApplication app(dir.path(), {"FROM=" + c.from, "TO=" + c.to});
    TestProcess p;
    p.SetInputCube("FROM");
    expectError([&] { p.SetOutputCube("TO"); }, iException::UserError,
                sameFileMessage("TO", c.file, "FROM"));
    EXPECT_TRUE(p.outputs().empty());
    // The inputs are closed before the bytes are compared, so that anything written on closing
    // would be noticed too.
    p.EndProcess();
    EXPECT_EQ(OrvaTest::readFile(in), before);
    EXPECT_EQ(OrvaTest::readFile(dir.file("det.cub")), detachedBefore);
    // An output called det.lbl could also have ended up under this name with .cub added; no such
    // file may appear.
    EXPECT_FALSE(Filename(dir.file("det.lbl.cub")).Exists());
  }

  // By file name, the cubes are named by their files; an input added after an output
  // (a mosaic opened first) is refused as well.
  TestProcess q;
  q.SetInputCube(in, DidoDidributeInput(), 0);
  expectError([&] { q.SetOutputCube(dir.file("link.cub"), DidoDidributeOutput(), 4, 3, 2); },
              iException::UserError, sameFileMessage(dir.file("link.cub"), in, in));
  q.EndProcess();
  TestProcess r;
  std::string out = dir.file("out.cub");
  // Reverses the order: the output exists first and is then asked for as an input. All three names
  // in the message are the same path here.
  r.SetOutputCube(out, DidoDidributeOutput("+Real"), 4, 3, 2);
  expectError([&] { r.SetInputCube(out, DidoDidributeInput(), 0); }, iException::UserError,
              sameFileMessage(out, out, out));
  EXPECT_TRUE(r.inputs().empty());
  r.EndProcess();
  EXPECT_EQ(OrvaTest::readFile(in), before);

  // Another file of the same directory is an output like any other.
  RunningApplication app(dir.path(), {"FROM=" + in, "TO=" + dir.file("other.cub")});
  // The counter-check that the test is for the same file and not for the same directory.
  TestProcess fine;
  fine.SetInputCube("FROM");
  fine.SetOutputCube("TO");
  fine.EndProcess();
  EXPECT_TRUE(Filename(dir.file("other.cub")).Exists());
}

TEST_F(ProcessTest, TwoOutputsOfOneFileAreRefusedAndTheFirstIsKept) {
  std::string out = dir.file("out.cub");
  // The link is made while out.cub does not exist yet, so at first it points to nothing. It only
  // becomes a second name of the output once the first cube has been created.
  ASSERT_EQ(::symlink(out.c_str(), dir.file("link.cub").c_str()), 0);
  // The second output as given, and as the error names it: the file it would be made as.
  struct Case { std::string second, named; bool hardLink; };
  // The error names the second output by the file it would be made as: "out" turns into out.cub,
  // while both links keep their own names.
  std::vector<Case> const cases = {
    {out, out, false},                          // typed twice
    {dir.path() + "/./out.cub", out, false},    // another spelling
    {dir.file("out"), out, false},              // ".cub" added by the output
    {dir.file("link.cub"), dir.file("link.cub"), false},  // a symbolic link made before the run
    {dir.file("hard.cub"), dir.file("hard.cub"), true},   // a hard link to the first output
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.second);
    ::unlink(dir.file("hard.cub").c_str());
    TestProcess p;
    Cube *first = p.SetOutputCube(out, DidoDidributeOutput("+Real"), 3, 2, 1);
    // Has to wait until the first output exists, since a hard link can only be made to an existing
    // file.
    if (c.hardLink) ASSERT_EQ(::link(out.c_str(), dir.file("hard.cub").c_str()), 0);
    LineManager line(*first);
    line.SetLine(2, 1);
    for (int i = 0; i < line.size(); i++) line[i] = 42.0;
    first->write(line);
    expectError([&] { p.SetOutputCube(c.second, DidoDidributeOutput("+Real"), 3, 2, 1); },
                iException::UserError,
                "The output [" + c.named + "] names the same file [" + out +
                "] as the output [" + out + "]; choose another output file, as the two "
                "outputs would write over each other");
    EXPECT_EQ(p.outputs().size(), 1u);
    p.EndProcess();
    // Reads sample 2 of that line after closing: the first output is still usable and complete.
    EXPECT_EQ(OrvaTest::readPixel(out, 2, 2, 1), 42.0);
  }

  // Two outputs of two files are made as before.
  TestProcess q;
  q.SetOutputCube(out, DidoDidributeOutput("+Real"), 3, 2, 1);
  q.SetOutputCube(dir.file("second.cub"), DidoDidributeOutput("+Real"), 3, 2, 1);
  q.EndProcess();
  EXPECT_TRUE(Filename(dir.file("second.cub")).Exists());
}

TEST_F(ProcessTest, ANewHistoryWhenTheInputHasNone) {
  std::string in = makeCube("in.cub", 2, 2, 1);
  std::string out = dir.file("out.cub");
  RunningApplication app(dir.path(), {"FROM=" + in, "TO=" + out});
  {
    // The process is not ended explicitly. Its destructor closes the output at the end of this
    // block, and only then can the history be read back from the file.
    TestProcess p;
    p.SetInputCube("FROM", 0);
    Cube *cube = p.SetOutputCube("TO");
    // The input has no History blob to extend, so one is created under the name OrvaCube.
    EXPECT_EQ(blobNames(*cube, "History"), (std::vector<std::string>{"OrvaCube"}));
  }
  Pvl history = historyOf(out, "OrvaCube");
  ASSERT_EQ(history.Objects(), 1);
  PvlObject &entry = history.Object(0);
  EXPECT_EQ(entry.Name(), "procparams");
  ASSERT_TRUE(entry.HasGroup("UserParameters"));
  // The entry records the parameters as the user gave them, here the full path of the input.
  EXPECT_EQ(std::string(entry.FindGroup("UserParameters")["FROM"][0]), in);
  EXPECT_EQ(std::string(entry["UserName"][0]), "orvatest");
}

TEST_F(ProcessTest, TheInputsHistoryGetsOneMoreEntry) {
  std::string in = makeCube("in.cub", 2, 2, 1);
  // Two runs: the second output's history holds the first run's entry and its own.
  std::string mid = dir.file("mid.cub");
  std::string out = dir.file("out.cub");
  {
    // The block ends the first run completely, process and Application, before the second run
    // starts with other arguments.
    RunningApplication app(dir.path(), {"FROM=" + in, "TO=" + mid});
    TestProcess p;
    p.SetInputCube("FROM", 0);
    p.SetOutputCube("TO");
  }
  {
    // A second History blob under another name gets the entry too.
    editCube(mid, [](Cube &cube) {
      // Gives the intermediate cube a second history with one entry already in it, so appending
      // can be told from replacing.
      History other("Extra");
      PvlObject entry("older");
      other.AddEntry(entry);
      cube.write(other);
    });
    RunningApplication app(dir.path(), {"FROM=" + mid, "TO=" + out});
    TestProcess p;
    p.SetInputCube("FROM", 0);
    Cube *cube = p.SetOutputCube("TO");
    EXPECT_EQ(blobNames(*cube, "History"), (std::vector<std::string>{"OrvaCube", "Extra"}));
  }
  Pvl history = historyOf(out, "OrvaCube");
  // The first run's entry comes before the new one. The value of TO tells them apart: the
  // intermediate file in entry 0 and the final output in entry 1.
  ASSERT_EQ(history.Objects(), 2);
  EXPECT_EQ(std::string(history.Object(0).FindGroup("UserParameters")["TO"][0]), mid);
  EXPECT_EQ(std::string(history.Object(1).FindGroup("UserParameters")["TO"][0]), out);
  Pvl extra = historyOf(out, "Extra");
  // The second blob is treated alike: its old entry stays first and this run's is added after it.
  ASSERT_EQ(extra.Objects(), 2);
  EXPECT_EQ(extra.Object(0).Name(), "older");
  EXPECT_EQ(extra.Object(1).Name(), "procparams");
}

TEST_F(ProcessTest, NoHistoryWithTheSwitchOff) {
  std::string in = makeCube("in.cub", 2, 2, 1);
  std::string out = dir.file("out.cub");
  RunningApplication app(dir.path(), {"FROM=" + in, "TO=" + out});
  TestProcess p;
  // Set before the output is created, because the history entry is written as part of creating it.
  p.PropagateHistory(false);
  p.SetInputCube("FROM", 0);
  Cube *cube = p.SetOutputCube("TO");
  EXPECT_TRUE(blobNames(*cube, "History").empty());
  // Nor when a derived process asks for it directly.
  p.WriteHistory(*cube);
  // WriteHistory() obeys the switch itself, so a derived process that calls it needs no test of
  // its own.
  EXPECT_TRUE(blobNames(*cube, "History").empty());

  // Switched on again, a direct call writes it.
  p.PropagateHistory(true);
  // The output already exists, and the switch is read at the time of this call, not when the cube
  // was created.
  p.WriteHistory(*cube);
  EXPECT_EQ(blobNames(*cube, "History"), (std::vector<std::string>{"OrvaCube"}));
}


// --- End to end: a program of the suite run as a process on generated cubes ---

namespace {
  // The exit status, or -1 when the program did not start or did not exit normally, with what it
  // printed on standard output and standard error.
  struct ProgramResult {
    int status;
    std::string out;
    std::string err;
  };

  /**
   * Runs the installed test program "proctest" with the arguments, its home
   * directory holding a user preference file with attached labels.
   */
  ProgramResult runProctest(const TempDir &dir, const std::vector<std::string> &args) {
    // The directory may be left from an earlier call in the same test, so each level is made only
    // when absent.
    std::string home = dir.file("home");
    if (!Filename(home).Exists()) Filename(home).MakeDirectory();
    if (!Filename(home + "/.Orva").Exists()) Filename(home + "/.Orva").MakeDirectory();
    // The program runs in its own process, where the preferences set by the fixture do not exist.
    // It gets attached labels through this file in its home directory.
    OrvaTest::writeFile(home + "/.Orva/OrvaPreferences",
                        "Group = CubeCustomization\n  Format = Attached\nEnd_Group\nEnd\n");

    std::string program = OrvaTest::testTree() + "/bin/proctest";
    // By convention the first argument is the program itself; the real arguments follow.
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // The pointers lead into the strings of words, which therefore must not change or go away
    // until the program has been started. The list ends with a null pointer, as posix_spawn
    // requires.
    for (std::string &w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    std::vector<std::string> env;
    // Copies the environment without its HOME, so the one added afterwards is the only one.
    // Comparing five characters includes the equals sign, which keeps variables whose names merely
    // begin with HOME.
    for (char **e = environ; *e; e++) {
      if (std::strncmp(*e, "HOME=", 5) != 0) env.push_back(*e);
    }
    env.push_back("HOME=" + home);
    std::vector<char *> envp;
    // Pointers are taken only after the last push_back, since growing the vector could move the
    // strings.
    for (std::string &w : env) envp.push_back(&w[0]);
    envp.push_back(nullptr);

    std::string outFile = dir.file("stdout.txt");
    std::string errFile = dir.file("stderr.txt");
    // Output goes to files and not through pipes, so the program cannot block on a full pipe while
    // the test waits for it. Standard input is empty, so it cannot wait for input either.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // Returns an error number and starts nothing when it fails; in that case there is no child to
    // wait for.
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                              envp.data());
    posix_spawn_file_actions_destroy(&actions);

    ProgramResult result{-1, "", ""};
    if (spawned != 0) return result;
    int status = 0;
    // The two files are complete only once the program has ended, so they are read after this
    // wait.
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and keeps the -1.
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.out = OrvaTest::readFile(outFile);
    result.err = OrvaTest::readFile(errFile);
    return result;
  }

  class ProcessPrograms : public ProcessTest {
    protected:
      //! Band b of a cube of that name holds s + 10 l + 100 b.
      std::string cube(const std::string &name, int ns, int nl, int nb) {
        return makeCube(name, ns, nl, nb, [](int s, int l, int b) {
          return s + 10.0 * l + 100.0 * b; });
      }

      // The same formula as in cube(). It is static so that the lambdas in the case tables can
      // call it without capturing the test object.
      static double value(int s, int l, int b) {
        return s + 10.0 * l + 100.0 * b;
      }

      double pixel(const std::string &path, int s, int l, int b) {
        return OrvaTest::readPixel(path, s, l, b);
      }

      ProgramResult run(const std::vector<std::string> &args) {
        ProgramResult r = runProctest(dir, args);
        return r;
      }
  };
}

TEST_F(ProcessPrograms, LineCopyWithLabelsAndHistory) {
  std::string in = cube("in.cub", 4, 3, 2);
  editCube(in, [](Cube &c) {
    PvlGroup instrument("Instrument");
    instrument.AddKeyword(PvlKeyword("SpacecraftName", "Probe"));
    c.putGroup(instrument);
  });
  std::string out = dir.file("out.cub");
  // No MODE is given, so this is the program's default path, which multiplies each pixel by
  // FACTOR.
  ProgramResult r = run({"FROM=" + in, "TO=" + out, "FACTOR=2"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (int b = 1; b <= 2; b++) {
    for (int l = 1; l <= 3; l++) {
      for (int s = 1; s <= 4; s++) EXPECT_EQ(pixel(out, s, l, b), 2.0 * value(s, l, b));
    }
  }
  Cube check;
  check.open(out);
  EXPECT_TRUE(check.hasGroup("Instrument"));
  check.close();
  Pvl history = historyOf(out, "OrvaCube");
  ASSERT_EQ(history.Objects(), 1);
  EXPECT_EQ(history.Object(0).Name(), "proctest");
  PvlGroup &params = history.Object(0).FindGroup("UserParameters");
  EXPECT_EQ(std::string(params["FROM"][0]), in);
  // The history holds the value as text, as typed on the command line.
  EXPECT_EQ(std::string(params["FACTOR"][0]), "2");
}

TEST_F(ProcessPrograms, NamesBeyondAsciiAreReadAndWrittenAsGiven) {
  // UTF-8 names on the command line: the input is read and the output
  // written under the very bytes given, and the history records them.
  std::string in = cube("entr\xc3\xa9" "e.cub", 4, 3, 2);
  // The literal on the line above is split before its last e because a hexadecimal escape takes in
  // every hexadecimal digit that follows, and e is one. Here each escape is followed by a
  // backslash, a space or a dot, which ends it.
  std::string out = dir.file("\xe5\x87\xba\xe5\x8a\x9b \xc3\xbc.cub");
  ProgramResult r = run({"FROM=" + in, "TO=" + out, "FACTOR=3"});
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat info;
  // Asks the system directly for the exact bytes of the name, so a conversion made alike when
  // writing and reading would not go unnoticed.
  ASSERT_EQ(::stat(out.c_str(), &info), 0) << "no file of the name given";
  for (int b = 1; b <= 2; b++) {
    for (int l = 1; l <= 3; l++) {
      for (int s = 1; s <= 4; s++) EXPECT_EQ(pixel(out, s, l, b), 3.0 * value(s, l, b));
    }
  }
  Pvl history = historyOf(out, "OrvaCube");
  ASSERT_EQ(history.Objects(), 1);
  PvlGroup &params = history.Object(0).FindGroup("UserParameters");
  EXPECT_EQ(std::string(params["FROM"][0]), in);
  EXPECT_EQ(std::string(params["TO"][0]), out);
}

TEST_F(ProcessPrograms, CubeAttributesOnTheCommandLine) {
  std::string in = cube("in.cub", 3, 2, 3);
  std::string out = dir.file("out.cub");
  // One band is chosen on the input, while type, range and layout are chosen on the output.
  ProgramResult r = run({"FROM=" + in + "+2", "TO=" + out + "+8bit+0:253+bsq"});
  ASSERT_EQ(r.status, 0) << r.err;
  Cube check;
  check.open(out);
  EXPECT_EQ(check.getBandCount(), 1);
  EXPECT_EQ(check.getPixelType(), UnsignedByte);
  EXPECT_EQ(check.getFormat(), Cube::Bsq);
  check.close();
  // 0..253 in steps of 1: every whole value is kept.
  EXPECT_EQ(pixel(out, 3, 2, 1), value(3, 2, 2));
  // Band 1 of the output is band 2 of the input, so the expected values are 223 for the pixel
  // above and 211 here. Both lie within 0 to 253.
  EXPECT_EQ(pixel(out, 1, 1, 1), value(1, 1, 2));
}

TEST_F(ProcessPrograms, EveryProcessRefusesAnOutputThatIsItsInput) {
  std::string in = cube("same.cub", 4, 3, 2);
  std::string other = cube("other.cub", 4, 3, 2);
  std::string const before = OrvaTest::readFile(in);
  // Besides the mode and the output name, a row states which input parameter the error must name
  // and the additional arguments.
  struct Case { std::string mode, to, input; std::vector<std::string> extra; };
  // The rows vary the spelling of the output as well as the mode. In the list row the output is
  // the second input, which shows that the comparison does not stop at the first one.
  std::vector<Case> const cases = {
    {"line", in, "FROM", {}},
    {"sample", dir.path() + "/./same.cub", "FROM", {}},
    {"spectra", dir.file("same"), "FROM", {}},
    {"tile", in + "+8bit+0:255", "FROM", {"TILE=2"}},
    {"boxcar", in, "FROM", {}},
    {"quickfilter", in + "+bsq", "FROM", {}},
    {"list", in, "FROM2", {"FROM=" + other, "FROM2=" + in}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode + " " + c.to);
    std::vector<std::string> args{"MODE=" + c.mode, "TO=" + c.to};
    // FROM is added unless the row brings its own as its first extra argument. The test is for the
    // prefix "FROM=", so TILE=2 does not count and the tile row gets the usual input.
    if (c.extra.empty() || c.extra[0].rfind("FROM=", 0) != 0) args.push_back("FROM=" + in);
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ProgramResult r = run(args);
    EXPECT_EQ(r.status, 1) << r.err;
    // Checks the printed form of the error, including the class of error in front of the message.
    EXPECT_NE(r.err.find("**USER ERROR** " + sameFileMessage("TO", in, c.input)),
              std::string::npos) << r.err;
    EXPECT_EQ(OrvaTest::readFile(in), before);
  }
}

TEST_F(ProcessPrograms, InPlaceChangesTheInput) {
  std::string in = cube("in.cub", 3, 2, 1);
  ProgramResult r = run({"FROM=" + in, "MODE=inplace", "FACTOR=5"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Without TO the result goes into the input file itself. This mode adds FACTOR: pixel 122
  // becomes 127.
  EXPECT_EQ(pixel(in, 2, 2, 1), value(2, 2, 1) + 5.0);
}

TEST_F(ProcessPrograms, ListOfTwoInputs) {
  std::string a = cube("a.cub", 3, 2, 3);
  std::string b = cube("b.cub", 3, 2, 1);
  std::string out = dir.file("out.cub");
  ProgramResult r = run({"FROM=" + a, "FROM2=" + b, "TO=" + out, "MODE=list"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The single band of the second cube goes with each band of the first: 323 + 123 = 446 in band
  // 3, and 211 + 111 = 322 in band 2 below.
  EXPECT_EQ(pixel(out, 3, 2, 3), value(3, 2, 3) + value(3, 2, 1));
  EXPECT_EQ(pixel(out, 1, 1, 2), value(1, 1, 2) + value(1, 1, 1));

  // Two bands are neither the three of the first input nor one, so the pair is refused with exit
  // status 1.
  std::string c = cube("c.cub", 3, 2, 2);
  r = run({"FROM=" + a, "FROM2=" + c, "TO=" + dir.file("bad.cub"), "MODE=list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("The number of bands in the secondary input cubes must match the "
                       "primary input cube or be exactly one"), std::string::npos) << r.err;
}

TEST_F(ProcessPrograms, SampleSpectraAndTile) {
  // 5 samples and 3 lines are no multiples of the tile size 2, so the tile mode also has to deal
  // with incomplete tiles at the right and bottom edges.
  std::string in = cube("in.cub", 5, 3, 4);
  struct Case {
    const char *mode;
    std::vector<std::string> extra;
    std::function<double(int, int, int)> expected;
  };
  // The spectra mode reverses the bands: with four of them, band 1 of the output holds band 4 of
  // the input, hence 5 - b. The other two modes multiply by FACTOR.
  std::vector<Case> cases = {
    {"sample", {"FACTOR=3"}, [](int s, int l, int b) { return 3.0 * value(s, l, b); }},
    {"spectra", {}, [](int s, int l, int b) { return value(s, l, 5 - b); }},
    {"tile", {"TILE=2", "FACTOR=-1"}, [](int s, int l, int b) { return -value(s, l, b); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    std::string out = dir.file(std::string(c.mode) + ".cub");
    std::vector<std::string> args{"FROM=" + in, "TO=" + out, std::string("MODE=") + c.mode};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ProgramResult r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (int b = 1; b <= 4; b++) {
      for (int l = 1; l <= 3; l++) {
        for (int s = 1; s <= 5; s++) EXPECT_EQ(pixel(out, s, l, b), c.expected(s, l, b));
      }
    }
  }
}

TEST_F(ProcessPrograms, TileWithoutATileSizeFails) {
  std::string in = cube("in.cub", 4, 4, 1);
  ProgramResult r = run({"FROM=" + in, "TO=" + dir.file("out.cub"), "MODE=tile"});
  // This exit status differs from the 1 that the user errors in the other tests give.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Use the SetTileSize method to set the tile size"), std::string::npos)
      << r.err;
}

TEST_F(ProcessPrograms, BoxcarMean) {
  const int ns = 4, nl = 3;
  std::string in = cube("in.cub", ns, nl, 2);
  std::string out = dir.file("out.cub");
  ProgramResult r = run({"FROM=" + in, "TO=" + out, "MODE=boxcar", "SAMPLES=3",
                         "LINES=1"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (int b = 1; b <= 2; b++) {
    for (int l = 1; l <= nl; l++) {
      for (int s = 1; s <= ns; s++) {
        // Works out the expected mean independently. The window is cut off at the edges and the
        // divisor shrinks with it: at sample 1 only samples 1 and 2 are averaged, which gives 1.5
        // + 10 l + 100 b. Inside the cube the mean equals the pixel itself.
        double total = 0.0;
        int count = 0;
        for (int w = s - 1; w <= s + 1; w++) {
          if (w >= 1 && w <= ns) {
            total += value(w, l, b);
            count++;
          }
        }
        // Compared as floats because the output stores 32-bit values, while the expected mean is a
        // double.
        EXPECT_FLOAT_EQ(pixel(out, s, l, b), total / count) << s << "," << l << "," << b;
      }
    }
  }
}

TEST_F(ProcessPrograms, QuickFilterAverage) {
  const int ns = 4, nl = 5;
  std::string in = cube("in.cub", ns, nl, 1);
  std::string out = dir.file("out.cub");
  ProgramResult r = run({"FROM=" + in, "TO=" + out, "MODE=quickfilter", "SAMPLES=3",
                         "LINES=3"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A 3 x 3 window with both edges mirrored (index 0 is mirrored to 2, ns + 1 to ns - 1).
  auto mirror = [](int k, int n) { return k < 1 ? 2 - k : (k > n ? 2 * n - k : k); };
  for (int l = 1; l <= nl; l++) {
    for (int s = 1; s <= ns; s++) {
      double total = 0.0;
      for (int wl = l - 1; wl <= l + 1; wl++) {
        for (int ws = s - 1; ws <= s + 1; ws++) total += value(mirror(ws, ns), mirror(wl, nl), 1);
      }
      EXPECT_FLOAT_EQ(pixel(out, s, l, 1), total / 9.0) << s << "," << l;
    }
  }

  // A window of 11 lines cannot be served by a cube of 5 lines, and the program refuses it as a
  // user error.
  r = run({"FROM=" + in, "TO=" + dir.file("big.cub"), "MODE=quickfilter", "SAMPLES=3",
           "LINES=11"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Boxcar height is too big for cube size"), std::string::npos) << r.err;
}

TEST_F(ProcessPrograms, StatisticsInTheLog) {
  std::string in = cube("in.cub", 3, 2, 2);
  ProgramResult r = run({"FROM=" + in, "MODE=stats"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Values s + 10 l + 100 b: the mean of s is 2, of l 1.5, of b 1.5.
  EXPECT_NE(r.out.find("Average     = 167.0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Minimum     = 111.0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Maximum     = 223.0"), std::string::npos) << r.out;
  // All 3 x 2 x 2 pixels are counted, so these are the figures for the whole cube; a single band
  // would have 6.
  EXPECT_NE(r.out.find("ValidPixels = 12"), std::string::npos) << r.out;
}
