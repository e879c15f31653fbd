/*
 * Exercises ProcessMosaic by writing small cubes to a temporary directory, placing them into a
 * mosaic on disk, and reading the mosaic's bands, label and table back. A test builds its inputs
 * and mosaic first, sets the options, attaches the output, places one or more inputs, and ends the
 * process before it looks at the file. Pixel rules under the four priorities are checked in bulk
 * against numpy models fed with the same case list, while placement, tracking, BandBin and shape
 * model rules use small hand-computed cases. Refused calls are checked by error type and message,
 * and in some tests also by the pixels they must leave alone.
 */
#include "ProcessMosaic.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Cube.h"
#include "DidoDidributeInput.h"
#include "iException.h"
#include "MosaicTestSupport.h"
#include "OrvaTestSupport.h"
#include "Portal.h"
#include "Pvl.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

using namespace Orva;
using OrvaTest::expectError;
using OrvaTest::keyword;
using OrvaTest::pixelText;
using OrvaTest::readBand;

namespace {
  //! The seven kinds of pixel the rules tell apart.
  const std::vector<double> kinds = {2.0, 9.0, Null, Lrs, Lis, His, Hrs};

  // Shared setup for the tests. The helpers leave cubes closed on disk, so a test can hand their
  // paths to ProcessMosaic or edit their labels before a process opens them.
  class ProcessMosaicTest : public OrvaTest::CubeFixture {
    protected:
      // The same path that nullMosaic() writes, since both use the name "mosaic.cub". A cube
      // written under another name would not be the one the tests read back.
      std::string mosaic = dir.file("mosaic.cub");

      //! A closed cube of the type whose pixel (s, l, b) is value(s, l, b).
      std::string cube(const std::string &name, int ns, int nl, int nb,
                       std::function<double(int, int, int)> value, PixelType type = Real) {
        return OrvaTest::writeCube(dir.file(name), ns, nl, nb, value, type, 0.0, 1.0);
      }

      // Writes a mosaic with nothing placed yet. Tests that loop over cases call it again for each
      // one, because a placement changes the file and the next case must start from Null pixels.
      std::string nullMosaic(int ns, int nl, int nb, PixelType type = Real) {
        return cube("mosaic.cub", ns, nl, nb, [](int, int, int) { return Null; }, type);
      }

      //! Places the input into the open mosaic of p, replacing any earlier input.
      void place(ProcessMosaic &p, const std::string &in, int s, int l, int b,
                 int iss = 1, int isl = 1, int isb = 1, int ns = 0, int nl = 0, int nb = 0) {
        // Has to come first: SetInputCube() throws "You must specify exactly one input cube" while
        // an earlier input is still attached. The output stays attached, which is what lets
        // several inputs go into one mosaic.
        p.ClearInputCubes();
        DidoDidributeInput att;
        // The zero defaults for ns, nl and nb select the full extent of the input, and the
        // defaults of 1 for the starts select its first pixel.
        p.SetInputCube(in, att, iss, isl, isb, ns, nl, nb);
        p.StartProcess(s, l, b);
      }

      // Gives one FilterName value per band, so the number of names should equal the number of
      // bands of the cube that receives the group.
      PvlGroup filters(const std::vector<std::string> &names) {
        PvlGroup g("BandBin");
        g.AddKeyword(keyword("FilterName", names));
        return g;
      }
  };
}


// --- Pixel rules against a numpy model of the same table ---

TEST_F(ProcessMosaicTest, PixelRulesMatchAnIndependentModel) {
  // Every pair of input and mosaic kinds, one pixel each, under every priority
  // and replace option combination; the average mosaic has its count band.
  int n = (int) kinds.size();
  // Together the quotient here and the remainder in mosValue pair each kind with each other kind
  // over n * n = 49 samples. Sample 10, for example, has s - 1 = 9, so the input takes kinds[1] =
  // 9 and the mosaic kinds[2] = Null.
  auto inValue = [&](int s, int, int) { return kinds[(s - 1) / n]; };
  // Band 2 acts as the count band of the average mosaic: a valid pixel starts as if two inputs had
  // already been averaged, a special pixel with a count of 0.
  auto mosValue = [&](int s, int, int b) {
    double v = kinds[(s - 1) % n];
    return b == 1 ? v : (IsValidPixel(v) ? 2.0 : 0.0);
  };
  std::string in = cube("in.cub", n * n, 1, 1, inValue);
  OrvaTest::MosaicProgram app(dir.path(), mosaic);

  // The cases text is the single source of the option list: it is pasted into the Python script,
  // so the model prints its rows in the same order as this loop.
  std::ostringstream ours, cases;
  // Priority 2, BandCompare, is left to BandComparisonMatchesAnIndependentModel, which needs
  // BandBin groups to find the compared band.
  for (int priority : {0, 1, 3}) {
    // The three bits of opts switch the replace options: 1 for high saturation, 2 for low
    // saturation, 4 for Null. The value 5 therefore lets high saturation and Null replace, but not
    // low saturation.
    for (int opts = 0; opts < 8; opts++) {
      cube("mosaic.cub", n * n, 1, priority == 3 ? 2 : 1, mosValue);
      ProcessMosaic p;
      // These cubes carry no BandBin group, and matching one would make StartProcess() throw.
      p.SetMatchBandBin(false);
      p.SetOverlayPriority(ProcessMosaic::OverlayPriority(priority));
      p.SetHighSaturationReplaces(opts & 1);
      p.SetLowSaturationReplaces(opts & 2);
      p.SetNullReplaces(opts & 4);
      p.SetOutputCube("TO");
      place(p, in, 1, 1, 1);
      // Ends the use of the mosaic before readBand() opens the same file.
      p.EndProcess();
      cases << priority << " " << opts << "\n";
      for (int b = 1; b <= (priority == 3 ? 2 : 1); b++) {
        for (double v : readBand(mosaic, b)) ours << pixelText(v) << " ";
        ours << "\n";
      }
    }
  }

  // States the rules again with whole-array operations, so it shares no logic with the C++ side.
  // For averages, input 9 over mosaic 2 with count 2 gives (9 + 2 * 2) / 3 = 4.33333 and count 3.
  // A valid input over a special pixel starts again at count 1, and a special input that may
  // replace sets the count to 0. Each row ends in a space because the C++ loop writes one after
  // each pixel.
  std::string model = OrvaTest::python(R"(
import numpy as np
names = ['2', '9', 'Null', 'Lrs', 'Lis', 'His', 'Hrs']
kinds = np.array([2.0, 9.0, np.nan, -1, -2, -3, -4])   # specials coded below zero
special = lambda v: np.isnan(v) | (v < 0)
def text(v):
    if np.isnan(v): return 'Null'
    if v < 0: return {-1: 'Lrs', -2: 'Lis', -3: 'His', -4: 'Hrs'}[int(v)]
    return '%.6g' % v
inp = np.repeat(kinds, len(kinds))
mos = np.tile(kinds, len(kinds))
out = []
for case in """)" + cases.str() + R"(""".split('\n'):
    if not case.strip(): continue
    pri, opts = map(int, case.split())
    high, low, null = bool(opts & 1), bool(opts & 2), bool(opts & 4)
    rep = (high & ((inp == -3) | (inp == -4))) | (low & ((inp == -1) | (inp == -2))) | \
          (null & np.isnan(inp))
    m = mos.copy()
    if pri == 0:
        take = np.isnan(mos) | ~special(inp) | rep
        m[take] = inp[take]
        out.append(m)
    elif pri == 1:
        take = np.isnan(mos)
        m[take] = inp[take]
        out.append(m)
    else:
        cnt = np.where(special(mos), 0.0, 2.0)
        both = ~special(inp) & ~special(mos)
        m[both] = (inp[both] + mos[both] * cnt[both]) / (cnt[both] + 1)
        cnt[both] += 1
        first = ~special(inp) & special(mos)
        m[first] = inp[first]; cnt[first] = 1
        r = special(inp) & rep
        m[r] = inp[r]; cnt[r] = 0
        out.append(m); out.append(cnt)
for row in out:
    print(' '.join(text(v) for v in row) + ' ')
)");
  EXPECT_EQ(ours.str(), model);
}


// Checks that the mean is carried forward through the count band alone, with inputs arriving one
// at a time.
TEST_F(ProcessMosaicTest, AveragesRunningMeansAndCounts) {
  std::string a = cube("a.cub", 2, 1, 1, [](int s, int, int) { return s == 1 ? 2.0 : His; });
  std::string b = cube("b.cub", 2, 1, 1, [](int s, int, int) { return s == 1 ? 4.0 : 5.0; });
  std::string c = cube("c.cub", 2, 1, 1, [](int s, int, int) { return s == 1 ? 9.0 : His; });
  nullMosaic(2, 1, 2);
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  ProcessMosaic p;
  p.SetMatchBandBin(false);
  p.SetOverlayPriority(ProcessMosaic::AverageOverlap);
  p.SetHighSaturationReplaces(true);
  // True for the first placement and false from the second on. Leaving it set would treat the
  // later inputs as the start of a mosaic again.
  p.SetNewMosaic(true);
  p.SetOutputCube("TO");
  place(p, a, 1, 1, 1);
  p.SetNewMosaic(false);
  place(p, b, 1, 1, 1);
  place(p, c, 1, 1, 1);
  p.EndProcess();
  // Sample 1: 2, 4, 9 give their mean over three; sample 2: His over a valid 5 replaces it.
  std::vector<double> image = readBand(mosaic, 1);
  // The steps are 2 with count 1, then (4 + 2 * 1) / 2 = 3 with count 2, then (9 + 3 * 2) / 3 = 5
  // with count 3.
  EXPECT_DOUBLE_EQ(image[0], 5.0);
  EXPECT_TRUE(IsHisPixel(image[1]));
  // Sample 2 ends with count 0, not 2: the replacing His discards the average, so the next valid
  // input would begin a new one.
  EXPECT_EQ(readBand(mosaic, 2), (std::vector<double>{3, 0}));
}


// --- Placement and clipping ---

TEST_F(ProcessMosaicTest, ClipsTheInputToTheMosaic) {
  // Each pixel encodes its own position, as 10 * line + sample, so a value found in the mosaic
  // tells which input pixel landed there.
  std::string in = cube("in.cub", 10, 3, 1, [](int s, int l, int) { return s + 10.0 * l; });
  nullMosaic(12, 2, 1);
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  ProcessMosaic p;
  p.SetMatchBandBin(false);
  p.SetOutputCube("TO");
  // Starting at 0 puts the first input sample and line just outside the mosaic. Nine samples and
  // two lines remain to be written.
  place(p, in, 0, 0, 1);
  EXPECT_EQ(p.PlacedStartSample(), -1);
  EXPECT_EQ(p.PlacedStartLine(), -1);
  EXPECT_EQ(p.PlacedStartBand(), 1);
  p.EndProcess();
  std::vector<double> band = readBand(mosaic, 1);
  // Input sample 2 line 2 lands at mosaic (1, 1); samples 10 onwards of the mosaic stay Null.
  EXPECT_EQ(band[0], 22.0);
  EXPECT_EQ(band[8], 30.0);
  EXPECT_TRUE(IsNullPixel(band[9]));
  EXPECT_EQ(band[12], 32.0);
  EXPECT_TRUE(IsNullPixel(band[21]));
}

TEST_F(ProcessMosaicTest, ReportsMisuseAndInputsOutsideTheMosaic) {
  std::string in = cube("in.cub", 4, 4, 1, nullptr);
  nullMosaic(5, 5, 1);
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  struct Case { int s, l; };
  // Each start misses the mosaic by exactly one pixel. At 6 the input begins just after the last
  // of 5 samples; at -3 its 4 samples cover -3 to 0 and end just before the first.
  for (Case c : {Case{6, 1}, Case{1, 6}, Case{-3, 1}, Case{1, -3}}) {
    ProcessMosaic p;
    p.SetMatchBandBin(false);
    p.SetOutputCube("TO");
    expectError([&] { place(p, in, c.s, c.l, 1); }, iException::UserError,
                "The input cube does not overlap the mosaic");
  }
  ProcessMosaic p;
  // Nothing has been attached to this process yet, so the check on the number of cubes is the one
  // that answers.
  expectError([&] { p.StartProcess(1, 1, 1); }, iException::ProgrammerError,
              "You must specify exactly one input and one output cube");
  DidoDidributeInput att;
  // The last argument asks for 2 bands of a cube that has 1.
  expectError([&] { p.SetInputCube(in, att, 1, 1, 1, 0, 0, 2); }, iException::ProgrammerError,
              "The parameter number of input bands exceeds the actual number of bands in the "
              "input cube");
  // The refused call above has still left its cube attached, so a second SetInputCube() without
  // ClearInputCubes() meets the one-input rule. The same attached input serves the StartProcess()
  // call at the end of the test.
  expectError([&] { p.SetInputCube(in, att); }, iException::ProgrammerError,
              "You must specify exactly one input cube");
  p.SetOutputCube("TO");
  expectError([&] { p.SetOutputCube("TO"); }, iException::ProgrammerError,
              "You must specify exactly one output cube");
  // Matching BandBin needs one in the input.
  expectError([&] { p.StartProcess(1, 1, 1); }, iException::ProgrammerError,
              "Match BandBin cannot be True when the Image does not have the BandBin group");
}

// One origin value per pixel can name one input, so tracking is allowed where all image bands of a
// pixel come from the same input. A priority that decides band by band breaks this as soon as
// there are two image bands.
TEST_F(ProcessMosaicTest, TrackingNeedsAPriorityThatKeepsBandsTogether) {
  std::string in = cube("in.cub", 2, 2, 2, [](int s, int, int) { return s; });
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  struct Case { int bands; ProcessMosaic::OverlayPriority priority; bool allReplace; bool ok; };
  // The band count includes the origin band, so 3 bands mean two image bands. InputOnTop passes
  // with all replace options on, since then the input wins in both bands; MosaicOnTop is refused
  // even so, but passes with a single image band. BandCompare picks one winner for the whole
  // pixel, and an average has no single origin.
  for (Case c : {Case{3, ProcessMosaic::InputOnTop, false, false},
                 Case{3, ProcessMosaic::InputOnTop, true, true},
                 Case{3, ProcessMosaic::MosaicOnTop, true, false},
                 Case{2, ProcessMosaic::MosaicOnTop, false, true},
                 Case{3, ProcessMosaic::BandCompare, false, true},
                 Case{4, ProcessMosaic::AverageOverlap, true, false}}) {
    // The trace shows the band count and the priority as two digits: 32 is three bands under
    // BandCompare.
    SCOPED_TRACE(c.bands * 10 + c.priority);
    nullMosaic(2, 2, c.bands);
    ProcessMosaic p;
    p.SetMatchBandBin(false);
    p.SetOriginTracking(true);
    p.SetNewMosaic(true);
    p.SetOverlayPriority(c.priority);
    p.SetCompareBandNumber(1);
    p.SetHighSaturationReplaces(c.allReplace);
    p.SetLowSaturationReplaces(c.allReplace);
    p.SetNullReplaces(c.allReplace);
    p.SetOutputCube("TO");
    // EndProcess() detaches the mosaic, which is why SetOutputCube() can be called a second time
    // below without the error for more than one output.
    if (c.priority == ProcessMosaic::BandCompare) {
      // The comparison band is found by its OriginalBand.
      p.EndProcess();
      PvlGroup bb("BandBin");
      bb.AddKeyword(keyword("OriginalBand", {"1", "2"}));
      OrvaTest::addGroups(in, {bb});
      p.SetOutputCube("TO");
    }
    if (c.ok) {
      place(p, in, 1, 1, 1);
    }
    else {
      expectError([&] { place(p, in, 1, 1, 1); }, iException::ProgrammerError,
                  "Tracking cannot be True for multi-band Mosaic with ontop or beneath priority");
    }
  }
}


// --- Origin tracking and the "InputImages" table ---

namespace {
  //! The rows of the "InputImages" table of a closed cube, decoded by Python's struct.
  std::string tableRowsByStruct(const std::string &path) {
    // Takes the position and size of the table from the label but decodes the bytes outside the
    // library, so an error shared by the Table reader and writer cannot hide. It uses the first
    // "Table" object in the label and the size of its first field, and relies on both text fields
    // having that same width.
    Cube cube;
    cube.open(path);
    PvlObject &table = cube.getLabel()->FindObject("Table");
    int start = iString::ToInteger(table["StartByte"][0]);
    int bytes = iString::ToInteger(table["Bytes"][0]);
    int size = iString::ToInteger(table.FindGroup("Field")["Size"][0]);
    cube.close();
    std::ostringstream script;
    // StartByte counts from 1 while Python slices count from 0, hence the - 1. A row holds two
    // fields of L bytes: with L = 7, row 1 is bytes 14 to 27 of the data. Names are printed as hex
    // so that the padding bytes are compared too; serials have theirs stripped.
    script << "import struct\n"
           << "data = open('" << path << "', 'rb').read()[" << start - 1 << ":"
           << start - 1 + bytes << "]\n"
           << "L = " << size << "\n"
           << "for r in range(len(data) // (2 * L)):\n"
           << "    name, serial = struct.unpack('%ds%ds' % (L, L), data[r * 2 * L:(r + 1) * 2 * L])\n"
           << "    print(L, name.hex(), serial.rstrip(b'\\0').decode())\n";
    return OrvaTest::python(script.str());
  }

  // Builds the expected field content: "a.cub" with size 7 gives 612e6375620000. The size must not
  // be less than the length of the text, because the unsigned subtraction would wrap to a huge
  // count.
  std::string hexPadded(const std::string &text, size_t size) {
    std::string padded = text + std::string(size - text.size(), '\0');
    std::ostringstream hex;
    // Unsigned, so that a byte of 0x80 or more formats as two digits instead of being
    // sign-extended.
    for (unsigned char c : padded) {
      char two[3];
      snprintf(two, sizeof two, "%02x", c);
      hex << two;
    }
    return hex.str();
  }
}

// Follows the origin band and the table through repeated inputs, and then through a second process
// that adds a longer name.
TEST_F(ProcessMosaicTest, TracksOriginsInANewByteMosaic) {
  std::string a = cube("a.cub", 2, 1, 1, [](int, int, int) { return 10; }, UnsignedByte);
  std::string b = cube("b.cub", 2, 1, 1, [](int, int, int) { return 20; }, UnsignedByte);
  std::string longer = cube("a_much_longer_name.cub", 1, 1, 1,
                            [](int, int, int) { return 30; }, UnsignedByte);
  nullMosaic(3, 1, 2, UnsignedByte);
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  ProcessMosaic p;
  p.SetMatchBandBin(false);
  p.SetOriginTracking(true);
  p.SetNewMosaic(true);
  p.SetOutputCube("TO");
  // In byte mosaics 0 means that no input supplied the pixel, so table row 0 is stored as 1, row 1
  // as 2, and so on.
  EXPECT_EQ(p.GetIndexOffsetByPixelType(), 1);
  EXPECT_EQ(p.GetOriginDefaultByPixelType(), 0);
  place(p, a, 1, 1, 1);
  p.SetNewMosaic(false);
  place(p, b, 2, 1, 1);
  // The file a.cub is already in the table, so its row is reused and the origin is 1 again, not 3.
  // Its second sample falls outside the mosaic and is clipped.
  place(p, a, 3, 1, 1);
  p.EndProcess();
  EXPECT_EQ(readBand(mosaic, 1), (std::vector<double>{10, 20, 10}));
  EXPECT_EQ(readBand(mosaic, 2), (std::vector<double>{1, 2, 1}));
  // Both fields share the width of the longest text in either. That is 7 here, from the serial
  // "Unknown", not 5 from "a.cub".
  EXPECT_EQ(tableRowsByStruct(mosaic),
            "7 " + hexPadded("a.cub", 7) + " Unknown\n7 " + hexPadded("b.cub", 7) + " Unknown\n");

  // A longer name widens both fields; the earlier rows keep their texts, byte for byte.
  ProcessMosaic q;
  q.SetMatchBandBin(false);
  // Neither tracking nor the new-mosaic flag is set on q. The "InputImages" table found in the
  // label is enough to continue tracking, so the new input gets row 2 and origin 3.
  q.SetOutputCube("TO");
  place(q, longer, 3, 1, 1);
  q.EndProcess();
  EXPECT_EQ(readBand(mosaic, 2), (std::vector<double>{1, 2, 3}));
  size_t width = std::string("a_much_longer_name.cub").size();
  std::string w = std::to_string(width) + " ";
  EXPECT_EQ(tableRowsByStruct(mosaic),
            w + hexPadded("a.cub", width) + " Unknown\n" + w + hexPadded("b.cub", width) +
            " Unknown\n" + w + hexPadded("a_much_longer_name.cub", width) + " Unknown\n");
}

// Covers two tables that offer no usable rows: one inherited from another mosaic, whose rows must
// not shift the new indices, and one that has its fields but no rows.
TEST_F(ProcessMosaicTest, ATemplateTableAndAnEmptyTableStartAFreshList) {
  std::string a = cube("a.cub", 1, 1, 1, [](int, int, int) { return 10; }, UnsignedByte);
  nullMosaic(1, 1, 2, UnsignedByte);
  {
    // A table of another mosaic, as a template would hand it on.
    Cube m;
    m.open(mosaic, "rw");
    TableField name("FileName", TableField::Text, 5);
    name = std::string("x.cub");
    TableField serial("SerialNumber", TableField::Text, 5);
    serial = std::string("other");
    TableRecord row;
    row += name;
    row += serial;
    // The record passed to the constructor defines the layout; the two += calls below add the
    // actual rows.
    Table table("InputImages", row);
    table += row;
    table += row;
    m.write(table);
    m.close();
  }
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  ProcessMosaic p;
  p.SetMatchBandBin(false);
  p.SetOriginTracking(true);
  // This flag is what discards the two inherited rows. If they were kept, the input would become
  // row 2 and its origin 3 instead of 1.
  p.SetNewMosaic(true);
  p.SetOutputCube("TO");
  place(p, a, 1, 1, 1);
  p.EndProcess();
  EXPECT_EQ(readBand(mosaic, 2), (std::vector<double>{1}));
  EXPECT_EQ(tableRowsByStruct(mosaic), "7 " + hexPadded("a.cub", 7) + " Unknown\n");

  // A table without rows is rebuilt with the input as its first row.
  {
    Cube m;
    m.open(mosaic, "rw");
    Table table("InputImages");
    m.read(table);
    // Removes the rows but writes the table back, so the label still marks the mosaic as tracked
    // when q opens it.
    table.Clear();
    m.write(table);
    m.close();
  }
  ProcessMosaic q;
  q.SetMatchBandBin(false);
  q.SetOutputCube("TO");
  place(q, a, 1, 1, 1);
  q.EndProcess();
  EXPECT_EQ(readBand(mosaic, 2), (std::vector<double>{1}));
  EXPECT_EQ(tableRowsByStruct(mosaic), "7 " + hexPadded("a.cub", 7) + " Unknown\n");
}

// GetTrackStatus() searches an object level by level for a keyword "Name" and lets the first one
// found decide. A later "InputImages" does not rescue a first Name that differs, and a later
// different Name does not spoil a match.
TEST_F(ProcessMosaicTest, TheFirstNameFoundBreadthFirstDecidesWhetherAnObjectIsTheTable) {
  auto named = [](const std::string &object, const std::string &name) {
    PvlObject o(object);
    o.AddKeyword(PvlKeyword("Name", name));
    return o;
  };
  // Builds an object without a Name of its own, so the search has to go on into its groups and
  // nested objects.
  auto holding = [](const std::vector<PvlObject> &objects, const std::vector<PvlGroup> &groups) {
    PvlObject o("Notes");
    for (const PvlObject &nested : objects) o.AddObject(nested);
    for (const PvlGroup &group : groups) o.AddGroup(group);
    return o;
  };
  PvlGroup group("Field");
  group.AddKeyword(PvlKeyword("Name", "InputImages"));
  struct Case { std::string what; PvlObject extra; bool tracked; };
  // In the second case the nested object at depth one has no Name, so "Other" in B is met before
  // the deeper A1 and the answer is false. The third swaps the two values and the answer is true.
  // In the fourth, the group of the object itself is looked at before object A.
  Case cases[] = {
    {"a nested Name that differs comes first", holding({named("A", "Other"),
                                                        named("B", "InputImages")}, {}), false},
    {"a shallower Name comes before a deeper one",
     holding({holding({named("A1", "InputImages")}, {}), named("B", "Other")}, {}), false},
    {"a deeper Name that differs comes after",
     holding({holding({named("A1", "Other")}, {}), named("B", "InputImages")}, {}), true},
    {"the object's group comes before its nested objects",
     holding({named("A", "Other")}, {group}), true},
    {"a group of a nested object", holding({holding({}, {group})}, {}), true},
    {"the value compares with case", named("Notes", "inputimages"), false},
  };
  std::string in = cube("in.cub", 1, 1, 1, [](int, int, int) { return 7; }, UnsignedByte);
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    nullMosaic(1, 1, 2, UnsignedByte);
    {
      // Some other table, so that the label has an object named "Table".
      Cube m;
      m.open(mosaic, "rw");
      TableField field("Value", TableField::Text, 4);
      TableRecord row;
      row += field;
      Table other("Other", row);
      other += row;
      m.write(other);
      m.close();
    }
    ProcessMosaic p;
    p.SetMatchBandBin(false);
    Cube *m = p.SetOutputCube("TO");
    // Added to the label of the open mosaic, so GetTrackStatus() sees it without the file being
    // written and opened again.
    m->getLabel()->AddObject(c.extra);
    EXPECT_EQ(c.tracked, p.GetTrackStatus());
    if (!c.tracked) {
      // Not a tracked mosaic: the index stays at the offset and nothing is read or written.
      DidoDidributeInput att;
      p.SetInputCube(in, att);
      // SetMosaicOrigin() changes its argument in place, so the index has to start at the offset,
      // which is 1 for bytes.
      int index = p.GetIndexOffsetByPixelType();
      int objects = m->getLabel()->Objects();
      EXPECT_EQ("", OrvaTest::errorsOf([&] { p.SetMosaicOrigin(index); }));
      EXPECT_EQ(1, index);
      EXPECT_EQ(objects, m->getLabel()->Objects());
    }
  }
}

// The origin of a new input is offset + row, and it has to fit the pixel type before anything is
// written.
TEST_F(ProcessMosaicTest, RefusesTrackingValuesThePixelTypeCannotHold) {
  struct Case { PixelType type; int rows; bool fits; };
  // For unsigned bytes, 253 existing rows make the new origin 1 + 253 = 254, which is accepted,
  // while 254 rows make 255, which is refused. Signed bytes are refused at 1 + 126 = 127. Unsigned
  // words fail with an empty table, because their offset of -32752 is negative.
  for (Case c : {Case{UnsignedByte, 253, true}, Case{UnsignedByte, 254, false},
                 Case{SignedByte, 126, false}, Case{UnsignedWord, 0, false}}) {
    SCOPED_TRACE(c.rows);
    std::string in = cube("in.cub", 1, 1, 1, [](int, int, int) { return 7; }, c.type);
    nullMosaic(1, 1, 2, c.type);
    if (c.rows > 0) {
      Cube m;
      m.open(mosaic, "rw");
      TableField name("FileName", TableField::Text, 8);
      TableField serial("SerialNumber", TableField::Text, 8);
      TableRecord row;
      row += name;
      row += serial;
      Table table("InputImages", row);
      for (int r = 0; r < c.rows; r++) {
        // The names differ from in.cub, so the input needs a new row. The longest, r253.cub, just
        // fills the 8 bytes of the field.
        row["FileName"] = std::string("r") + std::to_string(r) + ".cub";
        table += row;
      }
      m.write(table);
      m.close();
    }
    OrvaTest::MosaicProgram app(dir.path(), mosaic);
    ProcessMosaic p;
    p.SetMatchBandBin(false);
    p.SetOriginTracking(true);
    // A mosaic with prepared rows must not be marked as new, since that would drop them and the
    // limit would never be reached.
    p.SetNewMosaic(c.rows == 0);
    p.SetOutputCube("TO");
    if (c.fits) {
      place(p, in, 1, 1, 1);
      p.EndProcess();
      EXPECT_EQ(readBand(mosaic, 2), (std::vector<double>{1.0 + c.rows}));
    }
    else {
      expectError([&] { place(p, in, 1, 1, 1); }, iException::ProgrammerError,
                  "The number of images in the Mosaic exceeds the pixel size");
      // The process is ended first so that the file can be read; image band 1 must still be Null,
      // which shows the refusal came before any pixel was written.
      p.EndProcess();
      EXPECT_TRUE(IsNullPixel(readBand(mosaic, 1)[0]));
    }
  }
}

// Tracking is not requested on the second process; the table left by the first one turns it on.
// Without the refusal, band 2 with its origins would be taken for the count band of the average.
TEST_F(ProcessMosaicTest, AnAverageIntoATrackedMosaicIsRefusedBeforeAnyPixelChanges) {
  std::string a = cube("a.cub", 1, 1, 1, [](int, int, int) { return 10; }, UnsignedByte);
  nullMosaic(1, 1, 2, UnsignedByte);
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  {
    // EndProcess() is not called here, so the test relies on the end of this scope to finish the
    // mosaic before the next process opens it.
    ProcessMosaic p;
    p.SetMatchBandBin(false);
    p.SetOriginTracking(true);
    p.SetNewMosaic(true);
    p.SetOutputCube("TO");
    place(p, a, 1, 1, 1);
  }
  std::string b = cube("b.cub", 1, 1, 1, [](int, int, int) { return 50; }, UnsignedByte);
  ProcessMosaic p;
  p.SetMatchBandBin(false);
  p.SetOverlayPriority(ProcessMosaic::AverageOverlap);
  p.SetOutputCube("TO");
  expectError([&] { place(p, b, 1, 1, 1); }, iException::ProgrammerError,
              "Tracking cannot be True for multi-band Mosaic with ontop or beneath priority");
  p.EndProcess();
  EXPECT_EQ(readBand(mosaic, 1), (std::vector<double>{10}));
  EXPECT_EQ(readBand(mosaic, 2), (std::vector<double>{1}));
}

// The winner is chosen in band 2 alone, yet band 1 and the origin must follow it.
TEST_F(ProcessMosaicTest, BandComparisonKeepsAllBandsOfTheWinner) {
  // Band 2 is compared (found by key, ignoring case); the greater value wins, ties keep the origin.
  std::string a = cube("a.cub", 3, 1, 2, [](int s, int, int b) { return b == 1 ? 100 + s : 5; });
  std::string b = cube("b.cub", 3, 1, 2, [](int s, int, int b) {
    return b == 1 ? 200 + s : (s == 1 ? 9 : s == 2 ? 5 : 1); });
  PvlGroup bb("BandBin");
  bb.AddKeyword(keyword("FilterName", {"RED", "IR"}));
  OrvaTest::addGroups(a, {bb});
  OrvaTest::addGroups(b, {bb});
  nullMosaic(3, 1, 3);
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  ProcessMosaic p;
  p.SetOverlayPriority(ProcessMosaic::BandCompare);
  // Stored as "IR" in both inputs, so the lookup has to ignore case to select band 2.
  p.SetCompareBandKey("FilterName", "ir");
  p.SetCompareCriterion(ProcessMosaic::KeepGreater);
  p.SetOriginTracking(true);
  p.SetNewMosaic(true);
  p.SetOutputCube("TO");
  place(p, a, 1, 1, 1);
  p.SetNewMosaic(false);
  place(p, b, 1, 1, 1);
  p.EndProcess();
  // In band 2 the second input has 9, 5 and 1 against 5 everywhere. Under KeepGreater it wins
  // sample 1, ties on sample 2 and loses sample 3, so just the first pixel changes, although its
  // band 1 is larger in all three.
  EXPECT_EQ(readBand(mosaic, 1), (std::vector<double>{201, 102, 103}));
  EXPECT_EQ(readBand(mosaic, 2), (std::vector<double>{9, 5, 5}));
  // For Real pixels the offset is -16777215: row 0 is stored as that value and row 1 as -16777214.
  EXPECT_EQ(readBand(mosaic, 3), (std::vector<double>{-16777214, -16777215, -16777215}));
  Cube m;
  m.open(mosaic);
  // The origin band gets its own entry in the BandBin group, so the keyword has as many values as
  // the mosaic has bands.
  EXPECT_EQ(m.getGroup("BandBin")["FilterName"][2], "TRACKING");
}

// GetBandIndex() needs just the attached cubes, so no input is placed in this test.
TEST_F(ProcessMosaicTest, FindsTheComparisonBand) {
  PvlGroup bb("BandBin");
  bb.AddKeyword(keyword("OriginalBand", {"3.0", "3"}));
  bb.AddKeyword(keyword("FilterName", {"BLUE", "GREEN"}));
  std::string in = cube("in.cub", 1, 1, 2, nullptr);
  OrvaTest::addGroups(in, {bb});
  nullMosaic(1, 1, 2);
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  ProcessMosaic p;
  DidoDidributeInput att;
  p.SetInputCube(in, att);
  p.SetOutputCube("TO");
  p.SetCompareBandNumber(3);
  // OriginalBand is compared as text: "3.0" in band 1 does not equal "3", so the answer is band 2.
  EXPECT_EQ(p.GetBandIndex(InputCubeFile), 2);
  // A band number of 0 hands the choice to the key name and value.
  p.SetCompareBandNumber(0);
  p.SetCompareBandKey("FilterName", "blue");
  EXPECT_EQ(p.GetBandIndex(InputCubeFile), 1);
  p.SetCompareBandKey("FilterName", "red");
  expectError([&] { p.GetBandIndex(InputCubeFile); }, iException::UserError,
              "Invalid Band / Key Name, Value ");
}


// --- BandBin and shape model ---

TEST_F(ProcessMosaicTest, BuildsAndMatchesBandBinGroups) {
  PvlGroup bb("BandBin");
  bb.AddKeyword(keyword("FilterName", {"RED", "IR"}));
  bb.AddKeyword(PvlKeyword("Center", "0.6", "micrometers"));
  bb["Center"].AddValue("0.9", "micrometers");
  std::string a = cube("a.cub", 1, 1, 2, nullptr);
  OrvaTest::addGroups(a, {bb});
  // Six bands for an average mosaic are three image bands followed by their three count bands.
  nullMosaic(1, 1, 6);
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  {
    // An average mosaic of 3 image bands; the input starts at band 2.
    ProcessMosaic p;
    p.SetOverlayPriority(ProcessMosaic::AverageOverlap);
    p.SetNewMosaic(true);
    p.SetOutputCube("TO");
    // Starting at output band 2 leaves image band 1 without a source, and the input's two bands
    // fill image bands 2 and 3.
    place(p, a, 1, 1, 2);
  }
  Cube m;
  m.open(mosaic);
  PvlGroup group = m.getGroup("BandBin");
  m.close();
  std::vector<std::string> filters, centers;
  for (int i = 0; i < group["FilterName"].Size(); i++) filters.push_back(group["FilterName"][i]);
  for (int i = 0; i < group["Center"].Size(); i++) centers.push_back(group["Center"][i]);
  // An image band without an input reads "NA" and its count band "0"; a filled band passes its
  // name on with "_Count" added. Other keywords, such as Center, have "0" for all count bands,
  // still with the unit of the keyword.
  EXPECT_EQ(filters, (std::vector<std::string>{"NA", "RED", "IR", "0", "RED_Count", "IR_Count"}));
  EXPECT_EQ(centers, (std::vector<std::string>{"NA", "0.6", "0.9", "0", "0", "0"}));
  EXPECT_EQ(group["Center"].Unit(5), "micrometers");

  // A default group of placeholders is filled from the first input; later inputs must agree.
  nullMosaic(1, 1, 2);
  PvlGroup one("BandBin");
  one.AddKeyword(keyword("FilterName", {"RED"}));
  std::string red = cube("red.cub", 1, 1, 1, nullptr);
  OrvaTest::addGroups(red, {one});
  // The red cube already has its copy of the group on disk, so changing the value here affects
  // just the blue one.
  one["FilterName"][0] = "BLUE";
  std::string blue = cube("blue.cub", 1, 1, 1, nullptr);
  OrvaTest::addGroups(blue, {one});
  {
    std::string plain = cube("plain.cub", 1, 1, 1, nullptr);
    ProcessMosaic p;
    p.SetMatchBandBin(false);
    p.SetNewMosaic(true);
    p.SetOutputCube("TO");
    // With matching off on a new mosaic, the group is created from placeholders, one for each
    // band. The next process can then fill them in.
    place(p, plain, 1, 1, 1);
  }
  ProcessMosaic p;
  p.SetOutputCube("TO");
  place(p, red, 1, 1, 2);
  expectError([&] { place(p, blue, 1, 1, 2); }, iException::UserError,
              "Pvl Group [BandBin] in Key[FilterName] In valueBLUEand Out value=RED do not match");
  // Placing the matching input again after the refusal shows that the failed call left both the
  // process and the recorded "RED" usable.
  place(p, red, 1, 1, 2);
  p.EndProcess();
  m.open(mosaic);
  EXPECT_EQ(m.getGroup("BandBin")["FilterName"][0], "NA");
  EXPECT_EQ(m.getGroup("BandBin")["FilterName"][1], "RED");
  m.close();

  PvlGroup other("BandBin");
  other.AddKeyword(keyword("Width", {"1"}));
  std::string wide = cube("wide.cub", 1, 1, 1, nullptr);
  OrvaTest::addGroups(wide, {other});
  ProcessMosaic q;
  q.SetOutputCube("TO");
  // Here the keywords themselves differ: the input has Width while the mosaic has FilterName, so
  // the values are not compared.
  expectError([&] { place(q, wide, 1, 1, 1); }, iException::UserError,
              "Pvl Group [BandBin] In Keyword[Width] and Out Keyword[FilterName] does not match");
}

TEST_F(ProcessMosaicTest, RecordsAndChecksTheShapeModel) {
  PvlGroup kernels("Kernels");
  kernels.AddKeyword(PvlKeyword("ShapeModel", "$base/dems/moon_dem.cub"));
  std::string a = cube("a.cub", 1, 1, 1, nullptr);
  OrvaTest::addGroups(a, {kernels});
  // Assigned after a.cub was written, so the two cubes name different models.
  kernels["ShapeModel"] = "/elsewhere/mars_dem.cub";
  std::string b = cube("b.cub", 1, 1, 1, nullptr);
  OrvaTest::addGroups(b, {kernels});
  std::string none = cube("none.cub", 1, 1, 1, nullptr);
  nullMosaic(1, 1, 1);
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  ProcessMosaic p;
  p.SetMatchBandBin(false);
  p.SetMatchShapeModel(true);
  p.SetNewMosaic(true);
  p.SetOutputCube("TO");
  // On a new mosaic the model of the first input is recorded; later placements are checked against
  // that record.
  place(p, a, 1, 1, 1);
  EXPECT_EQ(p.PlacedStartSample(), 1);
  p.SetNewMosaic(false);
  place(p, a, 1, 1, 1);
  // An input with no ShapeModel at all is refused just like one with a different model.
  for (const std::string &in : {b, none}) {
    expectError([&] { place(p, in, 1, 1, 1); }, iException::UserError,
                "Input and Mosaic DEM Shape Model do not match");
  }
  p.EndProcess();
  Cube m;
  m.open(mosaic);
  // Just the file name is kept. The directory part "$base/dems/" is dropped before it is recorded.
  EXPECT_EQ(std::string(m.getGroup("Mosaic")["ShapeModel"][0]), "moon_dem.cub");
}

// Pins the numbers that end up in the origin bands of files. Changing an offset would make the
// origins in existing mosaics point to the wrong table rows.
TEST_F(ProcessMosaicTest, TrackingOffsetsAndNullCodesByPixelType) {
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  struct Case { PixelType type; int offset; int nullCode; };
  for (Case c : {Case{UnsignedByte, 1, 0}, Case{SignedByte, 1, 0},
                 Case{UnsignedWord, -32752, -32768}, Case{SignedWord, -32752, -32768},
                 Case{UnsignedInteger, -16777215, -8388613},
                 Case{SignedInteger, -16777215, -8388613}, Case{Real, -16777215, -8388613}}) {
    SCOPED_TRACE(c.type);
    nullMosaic(1, 1, 1, c.type);
    ProcessMosaic p;
    p.SetOutputCube("TO");
    EXPECT_EQ(p.GetIndexOffsetByPixelType(), c.offset);
    EXPECT_EQ(p.GetOriginDefaultByPixelType(), c.nullCode);
  }
  nullMosaic(1, 1, 1, Orva::Double);
  ProcessMosaic p;
  p.SetOutputCube("TO");
  // Double pixels have no tracking code: the offset falls back to 0, while asking for the null
  // code throws.
  EXPECT_EQ(p.GetIndexOffsetByPixelType(), 0);
  expectError([&] { p.GetOriginDefaultByPixelType(); }, iException::ProgrammerError,
              "ProcessMosaic::GetOriginDefaultByPixelType - Invalid Pixel Type");
  // The same message shows that Test() reaches GetOriginDefaultByPixelType() and lets its
  // exception pass.
  expectError([&] { p.Test(); }, iException::ProgrammerError,
              "ProcessMosaic::GetOriginDefaultByPixelType - Invalid Pixel Type");
}

TEST_F(ProcessMosaicTest, BandComparisonMatchesAnIndependentModel) {
  // A tracked mosaic of the seven kinds, then an input of the seven kinds
  // compared against every one, under both criteria and every replace option.
  int n = (int) kinds.size();
  PvlGroup bb("BandBin");
  bb.AddKeyword(keyword("OriginalBand", {"1"}));
  // Sample by sample, the remainder here and the quotient in the second cube form all 49 pairs of
  // kinds, with the first cube acting as the mosaic side.
  std::string first = cube("first.cub", n * n, 1, 1, [&](int s, int, int) {
    return kinds[(s - 1) % n]; });
  std::string second = cube("second.cub", n * n, 1, 1, [&](int s, int, int) {
    return kinds[(s - 1) / n]; });
  OrvaTest::addGroups(first, {bb});
  OrvaTest::addGroups(second, {bb});
  OrvaTest::MosaicProgram app(dir.path(), mosaic);

  std::ostringstream ours, cases;
  for (int criterion : {0, 1}) {
    for (int opts = 0; opts < 8; opts++) {
      nullMosaic(n * n, 1, 2);
      ProcessMosaic p;
      p.SetMatchBandBin(false);
      p.SetOverlayPriority(ProcessMosaic::BandCompare);
      p.SetCompareBandNumber(1);
      p.SetCompareCriterion(ProcessMosaic::CompareCriterion(criterion));
      p.SetOriginTracking(true);
      p.SetNewMosaic(true);
      p.SetHighSaturationReplaces(opts & 1);
      p.SetLowSaturationReplaces(opts & 2);
      p.SetNullReplaces(opts & 4);
      p.SetOutputCube("TO");
      // The model expects this placement to copy all kinds, special pixels included, whatever the
      // replace options say, and to give all pixels the origin of row 0. The new-mosaic flag makes
      // that so; the second input below has to win its pixels.
      place(p, first, 1, 1, 1);
      p.SetNewMosaic(false);
      place(p, second, 1, 1, 1);
      p.EndProcess();
      cases << criterion << " " << opts << "\n";
      for (int b = 1; b <= 2; b++) {
        for (double v : readBand(mosaic, b)) ours << pixelText(v) << " ";
        ours << "\n";
      }
    }
  }

  // A valid input wins over a special mosaic pixel or by the criterion, and a special input wins
  // just through its replace option. Equal values fail both strict comparisons, so the mosaic
  // keeps its pixel. With mosaic 2 and input 9, criterion 0 keeps 2 and criterion 1 takes 9. The v
  // > -5 test keeps the large negative origins from being looked up as special pixel codes.
  std::string model = OrvaTest::python(R"(
import numpy as np
kinds = np.array([2.0, 9.0, np.nan, -1, -2, -3, -4])   # specials coded below zero
valid = lambda v: ~np.isnan(v) & (v >= 0)
def text(v):
    if np.isnan(v): return 'Null'
    if v < 0 and v > -5: return {-1: 'Lrs', -2: 'Lis', -3: 'His', -4: 'Hrs'}[int(v)]
    return '%.6g' % v
inp = np.repeat(kinds, len(kinds))
mos = np.tile(kinds, len(kinds))
offset = -16777215
for case in """)" + cases.str() + R"(""".split('\n'):
    if not case.strip(): continue
    criterion, opts = map(int, case.split())
    high, low, null = bool(opts & 1), bool(opts & 2), bool(opts & 4)
    wins = (high & ((inp == -3) | (inp == -4))) | (low & ((inp == -1) | (inp == -2))) | \
           (null & np.isnan(inp)) | \
           (valid(inp) & (~valid(mos) | ((criterion == 0) & (inp < mos)) |
                          ((criterion == 1) & (inp > mos))))
    image = np.where(wins, inp, mos)
    track = np.where(wins, offset + 1, offset).astype(float)
    print(' '.join(text(v) for v in image) + ' ')
    print(' '.join(text(v) for v in track) + ' ')
)");
  EXPECT_EQ(ours.str(), model);
}

// Matching stays on here. If the template's "RED" were kept, placing "GREEN" would be refused as a
// mismatch, so the old group has to go before the input's group is added.
TEST_F(ProcessMosaicTest, ANewMosaicDropsTheBandBinOfItsTemplate) {
  std::string in = cube("in.cub", 1, 1, 1, [](int, int, int) { return 4; });
  OrvaTest::addGroups(in, {filters({"GREEN"})});
  nullMosaic(1, 1, 1);
  OrvaTest::addGroups(mosaic, {filters({"RED"})});
  OrvaTest::MosaicProgram app(dir.path(), mosaic);
  ProcessMosaic p;
  p.SetNewMosaic(true);
  p.SetOutputCube("TO");
  place(p, in, 1, 1, 1);
  p.EndProcess();
  Cube m;
  m.open(mosaic);
  EXPECT_EQ(std::string(m.getGroup("BandBin")["FilterName"][0]), "GREEN");
}
