// Tests of SpiceRotation and its down-sampling functions. Independent values:
// the scipy rotations of the generated CK and frame kernels
// (test/naifkernels/frames_expected.py), scipy Rotation/Slerp run by
// SpiceRotationPeer.py beside this file, and the struct reader of tables of
// SpicePositionPeer.py.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpiceRotation.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "iException.h"

using namespace Orva;
using Vec = std::vector<double>;

namespace {
  const iException::errType Programmer = iException::ProgrammerError;
  const iException::errType Io = iException::IoError;
  const iException::errType User = iException::UserError;

  // The name keeps its subdirectory, such as "fk/orvatest.tf".
  std::string kernel(std::string const &name) {
    return OrvaTest::testTree() + "/data/kernels/" + name;
  }

  std::string shortMessage() {
    // Room for 25 characters and the terminating null, so longer short messages come back cut and
    // must be compared by their first 25 characters.
    char buffer[26];
    getmsg_c("SHORT", 26, buffer);
    return buffer;
  }

  std::string text(double v) {
    std::ostringstream s;
    // Seventeen significant digits let a double survive the trip through text unchanged, so the
    // peer scripts work on the same values as the C++ side.
    s.precision(17);
    s << v;
    return s.str();
  }

  std::string texts(Vec const &v) {
    std::string out;
    // The space goes before each number, so the result can follow a keyword or another list
    // directly, as in "m" + texts(a) + texts(b).
    for (double x : v) out += " " + text(x);
    return out;
  }

  Vec numbers(std::string const &line) {
    std::istringstream s(line);
    Vec v;
    std::string word;
    while (s >> word) {
      // Words that std::stod cannot read are skipped, which lets a leading tag stay in the line:
      // "record 1 2" gives {1, 2}.
      try {
        v.push_back(std::stod(word));
      }
      catch (...) {
      }
    }
    return v;
  }

  //! Runs a peer script on an input text and returns its output lines.
  std::vector<std::string> peer(std::string const &script, std::string const &mode,
                                std::string const &input) {
    // The directory object lives until the function returns, so the output has been read into
    // lines before its destructor runs.
    OrvaTest::TempDir dir;
    std::string in = dir.file("in.txt"), out = dir.file("out.txt");
    OrvaTest::writeFile(in, input);
    std::string command = "/usr/bin/python3 " ORVA_SOURCE_DIR "/src/base/objs/" + script + " " +
                          mode + " " + in + " " + out;
    // A failing script is recorded but does not stop the function. If no output file can be
    // opened, the result is an empty list, so a caller that indexes the lines should assert their
    // number first.
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    std::vector<std::string> lines;
    std::ifstream f(out);
    std::string line;
    while (std::getline(f, line)) lines.push_back(line);
    return lines;
  }

  std::vector<std::string> rotationPeer(std::string const &mode, std::string const &input) {
    return peer("SpiceRotation/SpiceRotationPeer.py", mode, input);
  }

  void expectNear(Vec const &expected, Vec const &actual, double tolerance) {
    // ASSERT_EQ leaves this helper, not the calling test; it is here so that vectors of different
    // sizes are never indexed together. A tolerance of 0.0 asks for equal values.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); i++) {
      EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
    }
  }

  //! The matrix of a frame rotation product [a3]k3 [a2]k2 [a1]k1.
  Vec euler(double a1, double a2, double a3, int k1 = 3, int k2 = 1, int k3 = 3) {
    double m[3][3];
    // eul2m_c takes the leftmost factor first, so the angles and axes are handed over in reverse:
    // a1 about k1 is the rotation applied first. The defaults give the 3-1-3 sequence.
    eul2m_c(a3, a2, a1, k3, k2, k1, m);
    return Vec(&m[0][0], &m[0][0] + 9);
  }

  Vec quaternionOf(Vec const &m) {
    // q and -q stand for the same rotation, so tests that compare quaternions from different
    // sources have to align the signs first.
    Vec q(4);
    m2q_c(reinterpret_cast<double const (*)[3]>(m.data()), q.data());
    return q;
  }

  Vec product(Vec const &a, Vec const &b) {
    // The elements start at zero because the loops add to them; both operands are row-major, with
    // element (i, k) at 3 * i + k.
    Vec out(9, 0.0);
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        for (int k = 0; k < 3; k++) out[3 * i + j] += a[3 * i + k] * b[3 * k + j];
      }
    }
    return out;
  }

  Vec rotateBy(Vec const &m, Vec const &v) {
    // Computed without the class under test, so it can serve as the expected value for
    // ReferenceVector.
    Vec out(3, 0.0);
    for (int i = 0; i < 3; i++) {
      for (int k = 0; k < 3; k++) out[i] += m[3 * i + k] * v[k];
    }
    return out;
  }

  // One pointing record for a test table: a time, the row-major matrix and optional rates.
  struct Point {
    double t;
    Vec m;   // 9 values
    Vec av;  // empty or 3 values
  };

  //! A quaternion cache table of the points.
  Table quaternionTable(std::vector<Point> const &points, std::string const &name = "Pointing") {
    // The first point decides for the whole table, so all points must agree on having rates. The
    // slot of ET depends on it: index 4 without rates, 7 with them.
    bool rates = !points.empty() && !points[0].av.empty();
    std::vector<std::string> names = {"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3"};
    if (rates) names.insert(names.end(), {"AV1", "AV2", "AV3"});
    names.push_back("ET");
    TableRecord record;
    // The order of the names fixes the order of the fields, and the loop below fills the record by
    // position in that same order.
    for (std::string const &n : names) {
      TableField field(n, TableField::Double, 1);
      record += field;
    }
    Table table(name, record);
    for (Point const &p : points) {
      Vec q = quaternionOf(p.m);
      // The running index passes the four quaternion values and, if present, the three rates, and
      // so ends on the ET field.
      int f = 0;
      for (double v : q) record[f++] = v;
      for (double v : p.av) record[f++] = v;
      record[f] = p.t;
      table += record;
    }
    return table;
  }

  //! A memory-cache rotation of the J2000 frame read from a table of the points.
  std::unique_ptr<SpiceRotation> cached(std::vector<Point> const &points) {
    // Code 1 is J2000. The table carries no ConstantRotation keyword, and the tests compare
    // Matrix() directly with the matrices of the points.
    std::unique_ptr<SpiceRotation> r(new SpiceRotation(1));
    Table table = quaternionTable(points);
    r->LoadCache(table);
    return r;
  }

  //! A two-point quaternion table that also replaces the constant rotation.
  Table tableWithConstantRotation() {
    Table table = quaternionTable({{0.0, euler(0.2, 0.4, 0.6), {}},
                                   {10.0, euler(0.3, 0.5, 0.7), {}}});
    PvlKeyword constant("ConstantRotation");
    // The nine matrix elements become the values of one keyword, row by row.
    for (double x : euler(1.0, 0.5, -0.2)) constant.AddValue(iString(x, 17), "");
    table.Label().AddKeyword(constant);
    // The first code comes with the constructor and the second is appended through the label,
    // giving (-999001, -999000). The tests that use this table load no kernels, so the codes are
    // just carried along.
    table.Label().AddKeyword(PvlKeyword("ConstantFrames", "-999001"));
    table.Label()["ConstantFrames"].AddValue("-999000");
    return table;
  }

  struct Expected {
    std::string from, to;
    double et;
    Vec m;
  };

  Vec expectedRotation(std::string const &from, std::string const &to, double et) {
    // The generated file holds one rotation per line: the word "rotation", the two frame names,
    // the time and nine row-major elements.
    std::ifstream in(ORVA_BINARY_DIR "/naifkernels/frames_expected.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string word, f, t;
      double time;
      s >> word >> f >> t >> time;
      // The time is compared exactly, so et must be a value for which the generator wrote a line.
      if (word != "rotation" || f != from || t != to || time != et) continue;
      Vec m(9);
      for (double &v : m) s >> v;
      return m;
    }
    // A missing line fails the test, yet nine zeros are returned so that the callers' comparisons
    // still have a matrix of the right size.
    ADD_FAILURE() << "no expected rotation " << from << " " << to << " " << et;
    return Vec(9, 0.0);
  }

  //! Starts and ends every test with an empty kernel pool and no pending error.
  class SpiceRotationTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // The error is reset first because SPICE routines return without doing their work while
        // one is pending, and kclear_c would then leave the kernels loaded.
        reset_c();
        kclear_c();
      }
      void TearDown() override {
        reset_c();
        kclear_c();
      }
      void load(std::vector<std::string> const &names) {
        // Failures are looked at once, after the whole list. The assertion ends load() but not the
        // test that called it.
        for (std::string const &name : names) furnsh_c(kernel(name).c_str());
        ASSERT_FALSE(failed_c()) << shortMessage();
      }
      void loadPointing() {
        // SPICE searches the CK loaded last first, so where the two CK files overlap
        // orvatest_ck_b.bc takes precedence.
        load({"sclk/orvatest_ck.tsc", "fk/orvatest.tf", "pck/orvatest_frames.tpc",
              "ck/orvatest_ck_a.bc", "ck/orvatest_ck_b.bc"});
      }
  };
}

// ---------------------------------------------------------------------------
// Frame chains, the NAIF read and the nadir construction

TEST_F(SpiceRotationTest, FrameChainsOfTheGeneratedKernels) {
  loadPointing();
  // The junction frame ends the constant chain and also begins the time-based one: for -77011 two
  // fixed-offset steps lead to -77000, so -77000 is in both. -77000 is itself driven by a CK,
  // which leaves it alone in its constant chain. For J2000 the trace appends the code to the chain
  // that already holds it, hence {1, 1}.
  struct Case {
    int frame;
    double et;
    std::vector<int> constant, time;
    char const *name;
  } cases[] = {
    {1, 10.0, {1, 1}, {1}, "J2000"},
    {-77011, 123.4, {-77011, -77010, -77000}, {-77000, 1}, "ORVA_INSTRUMENT"},
    {-77001, 612.5, {-77001, -77000}, {-77000, 1}, "ORVA_CAMERA"},
    {-77000, 2390.0, {-77000}, {-77000, 1}, "ORVA_SC"},
    {2000099, 6.1e8, {2000099}, {2000099, 1}, "ORVA_TRIAX_FIXED"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    SpiceRotation r(c.frame);
    r.SetEphemerisTime(c.et);
    EXPECT_EQ(c.constant, r.ConstantFrameChain());
    EXPECT_EQ(c.time, r.TimeFrameChain());
    // J2000 against itself is the identity and needs no line in the expected file.
    Vec expected = (c.frame == 1) ? euler(0, 0, 0) : expectedRotation("J2000", c.name, c.et);
    expectNear(expected, r.Matrix(), 1e-12);
    // With no fixed offset before the junction the constant rotation is the identity, quaternion
    // (1, 0, 0, 0).
    if (c.frame == 1 || c.constant.size() == 1) {
      expectNear({1, 0, 0, 0}, r.ConstantRotation(), 1e-15);
    }
    // The whole rotation is the constant one after the time-based one.
    Vec full = r.Matrix();
    Vec v = {0.3, -1.2, 2.5};
    expectNear(rotateBy(full, v), r.ReferenceVector(v), 1e-12);
    // The way back multiplies by the transpose, so the round trip also shows that the matrix is
    // orthonormal.
    expectNear(v, r.J2000Vector(r.ReferenceVector(v)), 1e-12);
  }
}

TEST_F(SpiceRotationTest, FrameTraceAndReadErrors) {
  loadPointing();
  // The message has no space after "frame" because the code joins "The frame" and the number
  // directly.
  OrvaTest::expectError([] { SpiceRotation r(-12345); r.SetEphemerisTime(0.0); }, Programmer,
                        "The frame-12345 is not supported by Naif");
  // On a new object the failure comes from tracing the chain, so the message names -77000, the CK
  // frame at which the trace stopped, and it is a programmer error.
  OrvaTest::expectError([] { SpiceRotation r(-77001); r.SetEphemerisTime(4000.0); }, Programmer,
                        "The ck rotation from frame -77000 can not be found due to no pointing "
                        "available at requested time or a problem with the frame");
  SpiceRotation r(-77001);
  r.SetEphemerisTime(100.0);
  // Here the chain was traced at 100.0, so the same bad time fails in the pointing read instead:
  // an I/O error that names the object's own frame.
  OrvaTest::expectError([&] { r.SetEphemerisTime(4000.0); }, Io,
                        "No pointing available at requested time [4000.0] for frame code [-77001]");
  // The failure must not leave a SPICE error pending, or later toolkit calls would do nothing.
  EXPECT_FALSE(failed_c());
  // Before the chain is traced there is no constant rotation to use.
  SpiceRotation fresh(-77001);
  for (auto f : std::vector<std::function<void()> >{
         [&] { fresh.Matrix(); }, [&] { fresh.ConstantRotation(); },
         [&] { fresh.TimeBasedRotation(); }, [&] { fresh.ReferenceVector({1, 0, 0}); },
         [&] { fresh.J2000Vector({1, 0, 0}); }, [&] { fresh.StateTJ(); }}) {
    // Just a part of the message is looked for, since all six calls have to end in the same check
    // whatever else they report.
    EXPECT_NE(OrvaTest::errorsOf(f).find("no constant rotation"), std::string::npos);
  }

  // The kernels defining the traced chain are gone: the message names the object's own
  // frame, not the junction frame (-77000) whose read failed.
  SpiceRotation traced(-77001);
  // The trace has to happen while the kernels are loaded, and the second call needs another time,
  // because setting the same time again recomputes nothing.
  traced.SetEphemerisTime(100.0);
  kclear_c();
  OrvaTest::expectError([&] { traced.SetEphemerisTime(200.0); }, Io,
                        "-77001 is an unrecognized reference frame code.  Has the mission frames "
                        "kernel been loaded?");
  EXPECT_FALSE(failed_c());
}

TEST_F(SpiceRotationTest, RatesComeFromTheStateTransformationOnly) {
  loadPointing();
  // At 2390.0 the loaded CK files have pointing but no rates. The matrix must still be right, and
  // the flag must say that there is no angular velocity.
  SpiceRotation without(-77000);
  without.SetEphemerisTime(2390.0);
  EXPECT_FALSE(without.HasAngularVelocity());
  expectNear(expectedRotation("J2000", "ORVA_SC", 2390.0), without.Matrix(), 1e-12);

  SpiceRotation with(-77000);
  // 123.4 lies in a stretch with rates, so this object starts with an angular velocity.
  with.SetEphemerisTime(123.4);
  ASSERT_TRUE(with.HasAngularVelocity());
  // The generator turns the spacecraft at 0.01 rad/s about (1, 2, 2) / 3.
  Vec av = with.AngularVelocity();
  EXPECT_NEAR(0.01, std::sqrt(av[0] * av[0] + av[1] * av[1] + av[2] * av[2]), 1e-10);
  // The product of 0.01 (1, 2, 2) / 3 with (1, 2, 2) is 0.03, so the quotient is 1 when the axis
  // is right. The absolute value leaves the sense of the turn open.
  EXPECT_NEAR(1.0, std::fabs(av[0] + 2 * av[1] + 2 * av[2]) / 0.03, 1e-8);
  // A later time without rates keeps the angular velocity and its flag.
  with.SetEphemerisTime(2390.0);
  EXPECT_TRUE(with.HasAngularVelocity());
  expectNear(av, with.AngularVelocity(), 0.0);

  // Same time: nothing recomputed, even with a new bias.
  Vec m = with.Matrix();
  with.SetTimeBias(100.0);
  with.SetEphemerisTime(2390.0);
  expectNear(m, with.Matrix(), 0.0);
  // The bias is added to the time asked for: 2290 + 100 reads the pointing of 2390.
  with.SetEphemerisTime(2290.0);
  expectNear(expectedRotation("J2000", "ORVA_SC", 2390.0), with.Matrix(), 1e-12);
}

TEST_F(SpiceRotationTest, StatesRoundTrip) {
  loadPointing();
  SpiceRotation r(-77011);
  r.SetEphemerisTime(123.4);
  Vec state = {1.0, -2.0, 0.5, 0.01, 0.02, -0.03};
  Vec reference = r.ReferenceVector(state);
  ASSERT_EQ(6u, reference.size());
  // The upper right block of the state matrix is zero, so the first three values are the rotated
  // position alone, with no share of the velocity.
  expectNear(rotateBy(r.Matrix(), {1.0, -2.0, 0.5}), Vec(reference.begin(), reference.begin() + 3),
             1e-12);
  expectNear(state, r.J2000Vector(reference), 1e-12);
  // Four values are neither a vector nor a state. The two directions answer differently: three
  // zeros one way, an empty vector the other.
  EXPECT_EQ(Vec(3, 0.0), r.ReferenceVector({1, 2, 3, 4}));
  EXPECT_TRUE(r.J2000Vector({1, 2, 3, 4}).empty());
}

TEST_F(SpiceRotationTest, NadirVelocityAxisFromTransx) {
  load({"spk/orvatest_main.bsp"});
  // In these cases the velocity axis is 1 when the third TRANSX value alone is set and 2 as soon
  // as the second one is set.
  struct Case {
    char const *transx;
    int velocityAxis;
  } cases[] = {{"0.0 0.0 0.01", 1}, {"0.0 0.01 0.0", 2}, {"0.0 0.01 0.01", 2}};
  double et = 3600.0, state[6], lt;
  // The state of -999 as seen from 499 is the independent reference for both the nadir direction
  // and the velocity.
  spkez_c(-999, et, "J2000", "LT+S", 499, state, &lt);
  ASSERT_FALSE(failed_c()) << shortMessage();
  for (Case const &c : cases) {
    SCOPED_TRACE(c.transx);
    OrvaTest::TempDir dir;
    std::string fk = dir.file("nadir.tf");
    // The frame is fixed to J2000 with zero angles, so the constant rotation is the identity and
    // Matrix() is the nadir rotation alone. Only TRANSX changes from case to case.
    OrvaTest::writeFile(fk, std::string("KPL/FK\n\\begindata\n"
      "FRAME_ORVA_NADIR = -999001\nFRAME_-999001_NAME = 'ORVA_NADIR'\n"
      "FRAME_-999001_CLASS = 4\nFRAME_-999001_CLASS_ID = -999001\nFRAME_-999001_CENTER = -999\n"
      "TKFRAME_-999001_RELATIVE = 'J2000'\nTKFRAME_-999001_SPEC = 'ANGLES'\n"
      "TKFRAME_-999001_UNITS = 'RADIANS'\nTKFRAME_-999001_AXES = ( 1 2 3 )\n"
      "TKFRAME_-999001_ANGLES = ( 0.0 0.0 0.0 )\nINS-999001_TRANSX = ( ") + c.transx +
      " )\n\\begintext\n");
    furnsh_c(fk.c_str());
    // The second argument, a target body, makes this a nadir rotation rather than one read from a
    // CK.
    SpiceRotation r(-999001, 499);
    EXPECT_EQ(SpiceRotation::Nadir, r.GetSource());
    r.SetEphemerisTime(et);
    // The single step of the trace has a fixed offset, so the junction is J2000 itself: the
    // constant chain is {-999001, 1}, and the time-based chain becomes the junction followed by 1.
    EXPECT_EQ((std::vector<int>{-999001, 1}), r.ConstantFrameChain());
    EXPECT_EQ((std::vector<int>{1, 1}), r.TimeFrameChain());
    Vec m = r.Matrix();
    double n = std::sqrt(state[0] * state[0] + state[1] * state[1] + state[2] * state[2]);
    // The third row is the frame's z axis in J2000. It has to be the reversed unit position, which
    // points from the spacecraft to the centre of the body.
    for (int k = 0; k < 3; k++) EXPECT_NEAR(-state[k] / n, m[6 + k], 1e-12);
    // Velocity axis 1 gives row 0 and other 1; axis 2 gives row 1 and other 0.
    int row = c.velocityAxis - 1, other = 1 - row;
    double along = 0, across = 0;
    for (int k = 0; k < 3; k++) {
      along += m[3 * row + k] * state[3 + k];
      across += m[3 * other + k] * state[3 + k];
    }
    // The velocity has a positive part along its axis and none along the other, so it lies in the
    // plane of that axis and z.
    EXPECT_GT(along, 0.0);
    EXPECT_NEAR(0.0, across, 1e-12);

    // A reduction asked for without a CK: the evenly spaced times, never reduced.
    SpiceRotation cache(-999001, 499);
    cache.SetCacheReduction(SpiceRotation::Reduce);
    // Ten times from 3600 to 3690 are 10 s apart, and the first is et, which allows the comparison
    // with the uncached matrix below.
    cache.LoadCache(3600.0, 3690.0, 10);
    EXPECT_EQ(10u, cache.CacheTimes().size());
    EXPECT_EQ(SpiceRotation::NoReduction, cache.GetCacheReduction());
    cache.SetEphemerisTime(et);
    expectNear(m, cache.Matrix(), 1e-15);
    // The next case defines the same frame and keywords again, so this kernel leaves the pool
    // first.
    unload_c(fk.c_str());
  }
  for (char const *ik : {"", "ik/orvatest_two.ti"}) {
    if (*ik) load({ik});
    // The constructor alone has to fail, before a time is set: the keyword is looked up under the
    // object's own frame code, and the loaded instrument kernel does not supply it.
    OrvaTest::expectError([] { SpiceRotation r(-77001, 499); }, Io,
                          "Cannot find [INS-77001_TRANSX] in text kernels");
  }
}

TEST_F(SpiceRotationTest, NadirOfAnInstrumentFixedToASpacecraftFrameWithoutPointing) {
  load({"spk/orvatest_main.bsp"});
  OrvaTest::TempDir dir;
  std::string fk = dir.file("nadir.tf");
  // The spacecraft frame is oriented by a CK that is not loaded; the
  // instrument is turned from it by 0.5 rad about z, and a second frame
  // fixed to J2000 gives the nadir rotation alone.
  OrvaTest::writeFile(fk, "KPL/FK\n\\begindata\n"
    "FRAME_ORVA_NADIR_SC = -999000\nFRAME_-999000_NAME = 'ORVA_NADIR_SC'\n"
    "FRAME_-999000_CLASS = 3\nFRAME_-999000_CLASS_ID = -999000\nFRAME_-999000_CENTER = -999\n"
    "FRAME_ORVA_NADIR_CAM = -999001\nFRAME_-999001_NAME = 'ORVA_NADIR_CAM'\n"
    "FRAME_-999001_CLASS = 4\nFRAME_-999001_CLASS_ID = -999001\nFRAME_-999001_CENTER = -999\n"
    "TKFRAME_-999001_RELATIVE = 'ORVA_NADIR_SC'\nTKFRAME_-999001_SPEC = 'ANGLES'\n"
    "TKFRAME_-999001_UNITS = 'RADIANS'\nTKFRAME_-999001_AXES = ( 1 2 3 )\n"
    "TKFRAME_-999001_ANGLES = ( 0.0 0.0 0.5 )\nINS-999001_TRANSX = ( 0.0 0.0 0.01 )\n"
    "FRAME_ORVA_NADIR_PLAIN = -999002\nFRAME_-999002_NAME = 'ORVA_NADIR_PLAIN'\n"
    "FRAME_-999002_CLASS = 4\nFRAME_-999002_CLASS_ID = -999002\nFRAME_-999002_CENTER = -999\n"
    "TKFRAME_-999002_RELATIVE = 'J2000'\nTKFRAME_-999002_SPEC = 'ANGLES'\n"
    "TKFRAME_-999002_UNITS = 'RADIANS'\nTKFRAME_-999002_AXES = ( 1 2 3 )\n"
    "TKFRAME_-999002_ANGLES = ( 0.0 0.0 0.0 )\nINS-999002_TRANSX = ( 0.0 0.0 0.01 )\n"
    "\\begintext\n");
  furnsh_c(fk.c_str());
  double et = 3600.0;
  // This frame is fixed to J2000 with zero angles, so its matrix serves as the nadir rotation
  // without a constant part.
  SpiceRotation plain(-999002, 499);
  plain.SetEphemerisTime(et);
  SpiceRotation r(-999001, 499);
  r.SetEphemerisTime(et);
  // The trace steps from -999001 to -999000 and finds no pointing there. For a nadir rotation that
  // ends the chain instead of throwing, and -999000 becomes the junction.
  EXPECT_EQ((std::vector<int>{-999001, -999000}), r.ConstantFrameChain());
  EXPECT_EQ((std::vector<int>{-999000, 1}), r.TimeFrameChain());
  // The nadir part depends on the geometry and not on the instrument's offset, so both objects
  // must agree on it.
  expectNear(plain.TimeBasedRotation(), r.TimeBasedRotation(), 1e-15);
  // The constant rotation turns spacecraft vectors into the instrument frame.
  double turn[3][3], expected[3][3];
  // The angles of a TK frame describe the rotation from the frame to its relative frame. The
  // constant rotation goes the other way, hence -0.5.
  rotate_c(-0.5, 3, turn);
  Vec m = plain.Matrix();
  mxm_c(turn, reinterpret_cast<double (*)[3]>(m.data()), expected);
  expectNear(Vec(&expected[0][0], &expected[0][0] + 9), r.Matrix(), 1e-14);
  // The missing CK must not leave a SPICE error behind either.
  EXPECT_FALSE(failed_c());
  unload_c(fk.c_str());
}

// ---------------------------------------------------------------------------
// Memory cache

TEST_F(SpiceRotationTest, MemoryCacheInterpolatesAboutTheCommonAxis) {
  Vec c1 = euler(0.3, 1.0, -0.7), c2 = euler(0.9, 1.3, -0.2), c3 = euler(1.2, 1.1, 0.4);
  std::unique_ptr<SpiceRotation> r = cached({{10.0, c1, {}}, {20.0, c2, {}}, {40.0, c3, {}}});
  EXPECT_EQ(SpiceRotation::Memcache, r->GetSource());
  std::string input;
  // frac is the position of t between the times of a and b: 37 between 20 and 40 gives 0.85. Times
  // outside the records use the nearest interval and extrapolate, so 5 gives -0.5 and 50 gives
  // 1.5.
  struct Query {
    double t;
    Vec const *a, *b;
    double frac;
  } queries[] = {{10.0, &c1, &c2, 0.0}, {15.0, &c1, &c2, 0.5}, {20.0, &c2, &c3, 0.0},
                 {37.0, &c2, &c3, 0.85}, {40.0, &c2, &c3, 1.0}, {5.0, &c1, &c2, -0.5},
                 {50.0, &c2, &c3, 1.5}};
  for (Query const &q : queries) input += "m" + texts(*q.a) + texts(*q.b) + " " + text(q.frac) + "\n";
  std::vector<std::string> expected = rotationPeer("slerp", input);
  // The loop below indexes queries by the number of returned lines, so the count has to match
  // first.
  ASSERT_EQ(7u, expected.size());
  for (std::size_t i = 0; i < expected.size(); i++) {
    SCOPED_TRACE(queries[i].t);
    r->SetEphemerisTime(queries[i].t);
    expectNear(numbers(expected[i]), r->Matrix(), 1e-12);
  }

  // One matrix answers every time; equal neighbouring times give the first of them.
  std::unique_ptr<SpiceRotation> one = cached({{10.0, c2, {}}});
  for (double t : {-100.0, 10.0, 1e6}) {
    one->SetEphemerisTime(t);
    expectNear(c2, one->Matrix(), 1e-15);
  }
  // Equal times leave an interval of zero length, over which no fraction can be formed. The first
  // matrix must come back at that time and also beyond it.
  std::unique_ptr<SpiceRotation> equal = cached({{10.0, c1, {}}, {10.0, c2, {}}});
  equal->SetEphemerisTime(10.0);
  expectNear(c1, equal->Matrix(), 1e-15);
  equal->SetEphemerisTime(12.0);
  expectNear(c1, equal->Matrix(), 1e-15);
}

TEST_F(SpiceRotationTest, AngularVelocitiesInterpolateLinearly) {
  Vec c1 = euler(0.3, 1.0, -0.7), c2 = euler(0.4, 1.0, -0.7);
  std::unique_ptr<SpiceRotation> r = cached({{0.0, c1, {1, 2, 3}}, {10.0, c2, {3, 2, 1}}});
  ASSERT_TRUE(r->HasAngularVelocity());
  r->SetEphemerisTime(2.5);
  // 2.5 is a quarter of the interval: 1 + 0.25 * 2 = 1.5, 2 stays, and 3 - 0.25 * 2 = 2.5.
  expectNear({1.5, 2.0, 2.5}, r->AngularVelocity(), 1e-14);
}

TEST_F(SpiceRotationTest, LoadCacheChecksItsArguments) {
  SpiceRotation one(1);
  // With a single time the cache holds one record, and the source changes to the memory cache.
  one.LoadCache(100.0);
  EXPECT_EQ(Vec{100.0}, one.CacheTimes());
  EXPECT_EQ(SpiceRotation::Memcache, one.GetSource());
  EXPECT_TRUE(one.IsCached());
  expectNear(euler(0, 0, 0), one.Matrix(), 0.0);

  struct Case {
    double start, end;
    int size;
    char const *message;
  } cases[] = {
    {0, 10, 0, "Argument cacheSize must not be less or equal to zero"},
    {10, 0, 3, "Argument startTime must be less than or equal to endTime"},
    {0, 10, 1, "Cache size must be more than 1 if startTime endTime differ"},
    {0, 10, 3, "A SpiceRotation cache has already been created"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.message);
    // Only the last case, {0, 10, 3}, has valid arguments. It is run on the object that already
    // has a cache, the others on a new one.
    bool second = c.size == 3 && c.start == 0;
    SpiceRotation fresh(1);
    SpiceRotation &target = second ? one : fresh;
    OrvaTest::expectError([&] { target.LoadCache(c.start, c.end, c.size); }, Programmer, c.message);
    // A refused call changes nothing: the new object still has no times and the other keeps its
    // single one.
    EXPECT_EQ(second ? 1u : 0u, target.CacheTimes().size());
  }
}

TEST_F(SpiceRotationTest, CkRecordTimesBecomeTheCacheTimes) {
  load({"sclk/orvatest_ck.tsc", "fk/orvatest.tf", "ck/orvatest_ck_a.bc"});
  SpiceRotation r(-77001);
  r.SetCacheReduction(SpiceRotation::Reduce);
  r.LoadCache(123.4, 187.5, 50);
  EXPECT_EQ(SpiceRotation::Reduced, r.GetCacheReduction());
  // Eight times replace the 50 asked for. They are the 10 s records around the window, including
  // 120 before its start and 190 after its end, so that all of 123.4 to 187.5 can be interpolated.
  expectNear({120, 130, 140, 150, 160, 170, 180, 190}, r.CacheTimes(), 1e-6);
  r.SetEphemerisTime(123.4);
  expectNear(expectedRotation("J2000", "ORVA_CAMERA", 123.4), r.Matrix(), 1e-12);

  // A window the kernel covers only in part gives the evenly spaced times.
  SpiceRotation partial(-77000);
  partial.SetFullCacheParameters(950.0, 1000.5, 4);
  partial.SetCacheReduction(SpiceRotation::Reduce);
  partial.LoadTimeCache();
  // Four times over 50.5 s are 16.8333 s apart. The state stays at Reduce because no reduction was
  // made.
  expectNear({950.0, 966.83333333333333, 983.66666666666667, 1000.5}, partial.CacheTimes(), 1e-9);
  EXPECT_EQ(SpiceRotation::Reduce, partial.GetCacheReduction());
}

TEST_F(SpiceRotationTest, TimeCacheErrors) {
  SpiceRotation r(-77000);
  r.SetFullCacheParameters(0.0, 10.0, 20);
  r.SetCacheReduction(SpiceRotation::Reduce);
  // With no CK loaded there are no records to reduce, which is reported as a user error.
  OrvaTest::expectError([&] { r.LoadTimeCache(); }, User,
                        "No camera kernels loaded...Unable to determine time cache to downsize");
  load({"sclk/orvatest_ck.tsc", "ck/orvatest_ck_badcount.bc"});
  std::string errors = OrvaTest::errorsOf([&] { r.LoadTimeCache(); });
  // The message has to name both the file and the kind of mismatch, and the failed read must leave
  // the cache times empty.
  EXPECT_NE(errors.find("orvatest_ck_badcount.bc"), std::string::npos) << errors;
  EXPECT_NE(errors.find("does not fit the segment"), std::string::npos) << errors;
  EXPECT_TRUE(r.CacheTimes().empty());

  // A CK segment of another type than 3 or 5, written by the test kernels' DAF writer.
  kclear_c();
  OrvaTest::TempDir dir;
  std::string ck = dir.file("type2.bc");
  // The third integer of the segment descriptor is the CK data type, here 2. The segment covers
  // the ticks from 0 to 1e6 for -77000.
  OrvaTest::python("import sys\nsys.path.insert(0, '" ORVA_SOURCE_DIR "/test/naifkernels')\n"
                   "from daf_writer import Segment, write_daf\n"
                   "write_daf('" + ck + "', 'DAF/CK', 2, 6, [Segment([0.0, 1.0e6], "
                   "[-77000, 1, 2, 0], 'TYPE 2', [0.0] * 10)], 'Type 2.')\n");
  load({"sclk/orvatest_ck.tsc"});
  // This kernel lies in the temporary directory, so it is loaded by its own path and not through
  // load().
  furnsh_c(ck.c_str());
  ASSERT_FALSE(failed_c()) << shortMessage();
  OrvaTest::expectError([&] { r.LoadTimeCache(); }, Programmer,
                        "Time fetching method only works on type 3 and 5 ck");

  struct Case {
    double start, end;
    int size;
    // Three times split 0 to 10 into 0, 5, 10. A cache of one gives its start time, with no step
    // to divide by.
    Vec times;
  } cases[] = {{0, 10, 3, {0, 5, 10}}, {7, 7, 1, {7}}};
  for (Case const &c : cases) {
    SpiceRotation s(1);
    s.SetFullCacheParameters(c.start, c.end, c.size);
    EXPECT_EQ(c.times, s.GetFullCacheTime());
  }
  SpiceRotation empty(1);
  OrvaTest::expectError([&] { empty.GetFullCacheTime(); }, User,
                        "Time cache not available -- rerun kernattach");
}

TEST_F(SpiceRotationTest, ConstantRateCacheReducesToItsEnds) {
  loadPointing();
  SpiceRotation r(-77000);
  r.SetCacheReduction(SpiceRotation::Reduce);
  r.LoadCache(0.0, 300.0, 100);
  EXPECT_EQ(SpiceRotation::Reduced, r.GetCacheReduction());
  // The turn is at a constant rate over the window, so interpolating between the ends reproduces
  // all that lies between and just the two ends stay.
  expectNear({0.0, 300.0}, r.CacheTimes(), 1e-6);
  for (double t : {0.0, 123.4}) {
    r.SetEphemerisTime(t);
    // At 0.01 rad/s the window spans 3 rad. That is still below pi, so the interpolation between
    // the two ends takes the right way round.
    expectNear(expectedRotation("J2000", "ORVA_SC", t), r.Matrix(), 1e-9);
  }
}

// ---------------------------------------------------------------------------
// Down-sampling functions

TEST_F(SpiceRotationTest, QminiFollowsSlerpAndIgnoresSigns) {
  Vec a = quaternionOf(euler(0.3, 1.0, -0.7)), b = quaternionOf(euler(0.9, 1.3, -0.2));
  std::string input;
  // Here the lines start with "q" and carry quaternions, where the memory cache test sends
  // matrices after an "m".
  for (double f : {0.0, 0.25, 0.5, 1.0}) input += "q" + texts(a) + texts(b) + " " + text(f) + "\n";
  std::vector<std::string> expected = rotationPeer("slerp", input);
  int i = 0;
  for (double f : {0.0, 0.25, 0.5, 1.0}) {
    SCOPED_TRACE(f);
    Vec q(4);
    qmini(a.data(), b.data(), f, q.data());
    Vec e = numbers(expected[i++]);
    // The scipy quaternion may be the negative of the same rotation. A negative dot product shows
    // that, and the expected values are flipped before they are compared.
    double sign = (e[0] * q[0] + e[1] * q[1] + e[2] * q[2] + e[3] * q[3]) < 0 ? -1.0 : 1.0;
    for (double &v : e) v *= sign;
    expectNear(e, q, 1e-12);
  }
}

TEST_F(SpiceRotationTest, Ck3sdnErrors) {
  // Each case passes the checks that ck3sdn makes before the one it aims at, so the expected name
  // also fixes the order of the checks.
  struct Case {
    int nrec, nints;
    double tolerance, firstStart;
    char const *name;
  } cases[] = {
    {0, 1, 0.0, 0.0, "SPICE(INVALIDNUMBEROFRECORDS)"},
    {3, 0, 0.0, 0.0, "SPICE(INVALIDNUMBEROFINTERVALS)"},
    {1, 2, 0.0, 0.0, "SPICE(BUFFERSIZESMISMATCH)"},
    {3, 1, 0.0, 5.0, "SPICE(FIRSTRECORDMISMATCH)"},
    {3, 1, -1.0, 0.0, "SPICE(BADDOWNSAMPLINGTOL)"},
    {3, 2, 0.0, 0.0, "SPICE(INTERVALSTARTNOTFOUND)"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    // The error of the case before would make ck3sdn return at its first statement.
    reset_c();
    double times[3] = {0.0, 1.0, 2.0}, quats[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // The second start, 1.5, falls between the records at 1.0 and 2.0. It matters in the last
    // case, where two intervals are asked for and no record matches it.
    double avs[9] = {0}, starts[2] = {c.firstStart, 1.5}, work[3];
    int order[3], n = c.nrec;
    ck3sdn(c.tolerance, false, &n, times, quats, avs, c.nints, starts, work, order);
    EXPECT_TRUE(failed_c());
    // The layer keeps 25 characters of a short message.
    EXPECT_EQ(std::string(c.name).substr(0, 25), shortMessage());
    // A refused call leaves the number of records and the times as they were.
    EXPECT_EQ(c.nrec, n);
    EXPECT_EQ(1.0, times[1]);
  }
  reset_c();
  // A pending error: nothing happens.
  sigerr_c("SPICE(EARLIER)");
  double times[3] = {0.0, 1.0, 2.0}, quats[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, starts = 0;
  double work[3];
  int order[3], n = 3;
  // avvs may be null because the rates flag is false.
  ck3sdn(0.1, false, &n, times, quats, nullptr, 1, &starts, work, order);
  EXPECT_EQ(3, n);
  EXPECT_EQ("SPICE(EARLIER)", shortMessage());
  reset_c();
}

TEST_F(SpiceRotationTest, Ck3sdnKeepsWhatInterpolationCannotReplace) {
  // Constant rate about one axis, signs flipped on every other record: the ends alone.
  std::vector<double> times, quats, avs;
  // The 99 steps of 0.03 rad add up to 2.97 rad, just below pi, so the two ends alone still define
  // the turn in the right sense.
  for (int i = 0; i < 100; i++) {
    times.push_back(i * 10.0);
    double a[3] = {1.0, 2.0, 2.0}, m[3][3];
    axisar_c(a, 0.03 * i, m);
    double q[4];
    m2q_c(m, q);
    for (int k = 0; k < 4; k++) quats.push_back((i % 2 ? -1 : 1) * q[k]);
    // Record i gets the rates i, i + 1, i + 2, which are no real rates but show which record moved
    // where.
    for (int k = 0; k < 3; k++) avs.push_back(i + k);
  }
  {
    // ck3sdn works in place, so it gets copies and the originals remain for the comparisons and
    // the second run.
    std::vector<double> t = times, q = quats, av = avs, work(100);
    std::vector<int> order(100);
    int n = 100;
    double start = 0.0;
    ck3sdn(1.7453e-08, true, &n, t.data(), q.data(), av.data(), 1, &start, work.data(),
           order.data());
    ASSERT_FALSE(failed_c()) << shortMessage();
    ASSERT_EQ(2, n);
    EXPECT_EQ(0.0, t[0]);
    EXPECT_EQ(990.0, t[1]);
    // The second kept record has to be number 99 with its own rates, 99, 100, 101, so times,
    // quaternions and rates were moved together.
    expectNear({99, 100, 101}, Vec(av.begin() + 3, av.begin() + 6), 0.0);
    expectNear(Vec(quats.end() - 4, quats.end()), Vec(q.begin() + 4, q.begin() + 8), 0.0);
    // Two intervals: each keeps its own ends; a two-record interval is kept whole.
    t = times;
    q = quats;
    n = 100;
    // The starts split the records into 0 to 490, 500 to 970 and 980 to 990. The first two shrink
    // to their ends, and the last has nothing between its two records.
    double starts[3] = {0.0, 500.0, 980.0};
    ck3sdn(1.7453e-08, false, &n, t.data(), q.data(), nullptr, 3, starts, work.data(),
           order.data());
    ASSERT_FALSE(failed_c()) << shortMessage();
    EXPECT_EQ((Vec{0.0, 490.0, 500.0, 970.0, 980.0, 990.0}), Vec(t.begin(), t.begin() + n));
  }

  // A slowly and unevenly turning rotation: every dropped record lies within the
  // tolerance of the Slerp between its kept neighbours.
  std::vector<double> t, q;
  std::string input;
  for (int i = 0; i < 400; i++) {
    double s = i * 0.5;
    double m[3][3];
    // The square term changes the rate of the first angle slowly, so no single interpolation over
    // the whole span stays within the tolerance.
    eul2m_c(1e-4 * s + 1e-9 * s * s, 0.7 + 2e-5 * s, -0.4 + 1e-5 * s, 3, 1, 3, m);
    double qq[4];
    m2q_c(m, qq);
    t.push_back(s * 1000.0);
    q.insert(q.end(), qq, qq + 4);
    input += "record " + text(s * 1000.0) + texts(Vec(qq, qq + 4)) + "\n";
  }
  std::vector<double> work(400);
  std::vector<int> order(400);
  int n = 400;
  double start = 0.0;
  ck3sdn(1.7453e-08, false, &n, t.data(), q.data(), nullptr, 1, &start, work.data(), order.data());
  ASSERT_FALSE(failed_c());
  // Both bounds matter: some records must go, and more than the two ends must stay.
  EXPECT_LT(n, 400);
  EXPECT_GT(n, 2);
  // The peer gets all the original records first and then the kept times, and answers with one
  // line holding the largest error.
  for (int i = 0; i < n; i++) input += "kept " + text(t[i]) + "\n";
  std::vector<std::string> worst = rotationPeer("reduced", input);
  ASSERT_EQ(1u, worst.size());
  // The factor 1.001 leaves room for rounding between the two computations of the angle.
  EXPECT_LE(numbers(worst[0])[0], 1.7453e-08 * 1.001);
}

// ---------------------------------------------------------------------------
// Polynomials and partials

TEST_F(SpiceRotationTest, FitsFollowTheCacheSize) {
  Vec c1 = euler(0.3, 1.0, -0.7), c2 = euler(0.5, 1.1, -0.6);
  std::unique_ptr<SpiceRotation> one = cached({{10.0, c1, {}}});
  // The degree asked for is 3, but one record can fix no more than a constant, so the fit lowers
  // it to 0.
  one->SetPolynomialDegree(3);
  one->SetPolynomial();
  EXPECT_EQ(0, one->GetPolynomialDegree());
  EXPECT_EQ(SpiceRotation::PolyFunction, one->GetSource());
  one->SetEphemerisTime(55.0);
  expectNear(c1, one->Matrix(), 1e-12);

  std::unique_ptr<SpiceRotation> two = cached({{10.0, c1, {}}, {20.0, c2, {}}});
  two->SetPolynomial();
  EXPECT_EQ(1, two->GetPolynomialDegree());
  // The base time is the middle of the two cache times, (10 + 20) / 2 = 15, and the scale is half
  // their span, 5, so the scaled time runs from -1 to 1.
  EXPECT_EQ(15.0, two->GetBaseTime());
  EXPECT_EQ(5.0, two->GetTimeScale());
  for (auto const &p : {std::make_pair(10.0, c1), std::make_pair(20.0, c2)}) {
    two->SetEphemerisTime(p.first);
    expectNear(p.second, two->Matrix(), 1e-12);
  }
  // Angles against scipy's ZXZ Euler angles of the transposed matrix.
  std::vector<std::string> expected = rotationPeer("euler313", "m" + texts(c1) + "\n");
  two->SetEphemerisTime(10.0);
  expectNear(numbers(expected[0]), two->Angles(3, 1, 3), 1e-12);

  // The angles at the middle of the full cache range.
  std::unique_ptr<SpiceRotation> centre = cached({{10.0, c1, {}}, {20.0, c2, {}}});
  centre->SetFullCacheParameters(10.0, 20.0, 2);
  centre->SetEphemerisTime(15.0);
  std::vector<std::string> middle = rotationPeer("euler313", "m" + texts(centre->Matrix()) + "\n");
  // The time is moved away from the middle first, so that GetCenterAngles has to set it itself. It
  // leaves the object at 15.
  centre->SetEphemerisTime(10.0);
  expectNear(numbers(middle[0]), centre->GetCenterAngles(), 1e-12);
  EXPECT_EQ(15.0, centre->EphemerisTime());

  // Without cache times there is nothing to take the base time from.
  SpiceRotation empty(1);
  OrvaTest::expectError([&] { empty.SetPolynomial(); }, Programmer,
                        "The SpiceRotation has no cache times to compute the polynomials' base "
                        "time from");
  // The refused fit must not change the source.
  EXPECT_EQ(SpiceRotation::Spice, empty.GetSource());
}

TEST_F(SpiceRotationTest, FitUnwrapsTheFirstAngleThroughPi) {
  std::vector<Point> points;
  for (int i = 0; i <= 10; i++) {
    // The step is about 0.0283 rad. Point 5 is exactly pi and point 10 is 2 pi - 3, the same angle
    // as -3, so the angle taken from the matrix jumps by 2 pi on the way.
    double a1 = 3.0 + i * (2 * M_PI - 6.0) / 10.0;  // 3.0 to -3.0 through pi
    points.push_back({i * 1.0, euler(a1, 0.8, 0.2), {}});
  }
  std::unique_ptr<SpiceRotation> r = cached(points);
  r->SetPolynomialDegree(1);
  r->SetPolynomial();
  Vec c1, c2, c3;
  r->GetPolynomial(c1, c2, c3);
  // Base time and scale are both 5. The unwrapped line runs from 3 to 2 pi - 3, which gives pi at
  // the middle and a slope of (2 pi - 6) / 2 = pi - 3 per scaled unit.
  EXPECT_NEAR(M_PI, c1[0], 1e-9);
  EXPECT_NEAR(M_PI - 3.0, c1[1], 1e-9);
  for (int i = 0; i <= 10; i++) {
    r->SetEphemerisTime(i * 1.0);
    expectNear(points[i].m, r->Matrix(), 1e-9);
    double a1 = r->Angles(3, 1, 3)[0];
    // The polynomial itself goes beyond pi for the later points, but the angles handed out are
    // wrapped back.
    EXPECT_LE(std::fabs(a1), M_PI);
  }
}

TEST_F(SpiceRotationTest, DegreeChangesKeepTheRotation) {
  SpiceRotation r(1);
  // No kernels are read here, so the constant rotation has to be set up by hand before the matrix
  // can be asked for.
  r.InitConstantRotation(0.0);
  r.SetOverrideBaseTime(100.0, 10.0);
  r.SetPolynomial({0.1, 0.2, 0.03}, {0.9, -0.1, 0.02}, {-0.4, 0.3, -0.01});
  r.SetEphemerisTime(110.0);
  // 110 is a scaled time of 1, so each angle is the sum of its coefficients: 0.1 + 0.2 + 0.03 =
  // 0.33, and likewise 0.82 and -0.11.
  expectNear(euler(0.33, 0.82, -0.11), r.Matrix(), 1e-14);
  r.SetPolynomialDegree(3);
  Vec c1, c2, c3;
  r.GetPolynomial(c1, c2, c3);
  // A higher degree appends zeros, which leaves the rotation as it was.
  EXPECT_EQ((Vec{0.1, 0.2, 0.03, 0.0}), c1);
  // Going to another time and back forces a new evaluation, as the same time would be ignored.
  r.SetEphemerisTime(123.0);
  r.SetEphemerisTime(110.0);
  expectNear(euler(0.33, 0.82, -0.11), r.Matrix(), 1e-14);
  r.SetPolynomialDegree(1);
  r.GetPolynomial(c1, c2, c3);
  EXPECT_EQ((Vec{-0.4, 0.3}), c3);
  // Lowering the degree drops the square terms, and the matrix follows without a new
  // SetEphemerisTime: 0.1 + 0.2 = 0.3, 0.9 - 0.1 = 0.8, -0.4 + 0.3 = -0.1.
  expectNear(euler(0.3, 0.8, -0.1), r.Matrix(), 1e-14);

  EXPECT_EQ(1.0, r.DPolynomial(0));
  r.SetPolynomialDegree(2);
  r.SetEphemerisTime(125.0);
  // 125 is a scaled time of 2.5, and its square is 6.25.
  EXPECT_DOUBLE_EQ(6.25, r.DPolynomial(2));
  OrvaTest::expectError([&] { r.DPolynomial(3); }, Programmer,
                        "Coeff index, 3 exceeds degree of polynomial");
  // The degree is 2 here, so lists of one coefficient per angle do not fit and are refused.
  EXPECT_FALSE(OrvaTest::errorsOf([&] { r.SetPolynomial({1}, {2}, {3}); }).empty());

  // A full cache of one or two points fixes the degree.
  for (int size : {1, 2}) {
    SpiceRotation fixed(1);
    fixed.SetFullCacheParameters(5.0, 6.0, size);
    fixed.SetPolynomialDegree(3);
    EXPECT_EQ(size - 1, fixed.GetPolynomialDegree());
  }
  SpiceRotation fixed(1);
  OrvaTest::expectError([&] { fixed.SetAxes(0, 1, 3); }, Programmer,
                        "A rotation axis is outside the valid range of 1 to 3");
}

TEST_F(SpiceRotationTest, DerivativesMatchCentralDifferences) {
  Vec coefficients[3] = {{0.1, 0.2, 0.03}, {0.9, -0.1, 0.02}, {-0.4, 0.3, -0.01}};
  // Builds a polynomial rotation with the given coefficients, so that the same setup serves the
  // object under test and its shifted neighbours.
  auto make = [&](Vec const c[3]) {
    std::unique_ptr<SpiceRotation> r(new SpiceRotation(1));
    r->InitConstantRotation(0.0);
    r->SetAxes(1, 2, 3);
    r->SetOverrideBaseTime(100.0, 10.0);
    r->SetPolynomial(c[0], c[1], c[2]);
    return r;
  };
  std::unique_ptr<SpiceRotation> r = make(coefficients);
  double t = 117.0, h = 1e-5;
  r->SetEphemerisTime(t + h);
  Vec plus = r->Matrix();
  r->SetEphemerisTime(t - h);
  Vec minus = r->Matrix();
  // The object goes back to t after the two side values, because DCJdt and ComputeAv work at the
  // current time.
  r->SetEphemerisTime(t);
  Vec d;
  r->DCJdt(d);
  for (int k = 0; k < 9; k++) EXPECT_NEAR((plus[k] - minus[k]) / (2 * h), d[k], 1e-8);
  r->ComputeAv();
  Vec av = r->AngularVelocity();
  // The angular velocity carries the rotation: dC/dt = -C [av]x.
  Vec c = r->Matrix();
  // The row-major matrix of the cross product with av, so that [av]x v equals av x v.
  Vec skew = {0, -av[2], av[1], av[2], 0, -av[0], -av[1], av[0], 0};
  Vec fromAv = product(c, skew);
  for (int k = 0; k < 9; k++) EXPECT_NEAR(-fromAv[k], d[k], 1e-12);

  Vec look = {0.2, -0.5, 0.84};
  for (int angle = 0; angle < 3; angle++) {
    for (int index = 0; index < 3; index++) {
      SCOPED_TRACE(angle * 10 + index);
      Vec up[3] = {coefficients[0], coefficients[1], coefficients[2]};
      Vec down[3] = {coefficients[0], coefficients[1], coefficients[2]};
      // In this loop h is a step in one coefficient and no longer a step in time; the difference
      // is still divided by 2 h.
      up[angle][index] += h;
      down[angle][index] -= h;
      std::unique_ptr<SpiceRotation> a = make(up), b = make(down);
      a->SetEphemerisTime(t);
      b->SetEphemerisTime(t);
      Vec va = a->ReferenceVector(look), vb = b->ReferenceVector(look);
      Vec partial = r->ToReferencePartial(look, (SpiceRotation::PartialType) angle, index);
      for (int k = 0; k < 3; k++) EXPECT_NEAR((va[k] - vb[k]) / (2 * h), partial[k], 1e-8);
    }
  }
  OrvaTest::expectError([&] { r->ToReferencePartial(look, (SpiceRotation::PartialType) 3, 0); },
                        Programmer, "The partial derivative variable 3 is not one of the three "
                        "angles");
  std::unique_ptr<SpiceRotation> memory = cached({{0.0, euler(0, 0, 0), {}}});
  OrvaTest::expectError([&] { memory->ComputeAv(); }, Programmer,
                        "The SpiceRotation pointing angles must be fit to polynomials in order to "
                        "compute angular velocity");
}

TEST_F(SpiceRotationTest, ExtrapolateTurnsAboutTheAngularVelocity) {
  Vec c1 = euler(0.3, 1.0, -0.7);
  std::unique_ptr<SpiceRotation> without = cached({{0.0, c1, {}}});
  without->SetEphemerisTime(0.0);
  // Without rates there is nothing to turn about, so the matrix comes back as it is.
  expectNear(c1, without->Extrapolate(50.0), 1e-15);
  // A frame whose axes turn about J2000 z at 0.02 rad/s: C(t) = C(0) Rz(0.02 t)^T,
  // Rz turning vectors about z.
  std::unique_ptr<SpiceRotation> with = cached({{0.0, c1, {0.0, 0.0, 0.02}}});
  with->SetEphemerisTime(0.0);
  // 0.02 rad/s over 50 s is 1 rad.
  double c = std::cos(1.0), s = std::sin(1.0);
  expectNear(product(c1, {c, s, 0, -s, c, 0, 0, 0, 1}), with->Extrapolate(50.0), 1e-15);
  // Extrapolate returns a new matrix and must leave the rotation of the object alone.
  expectNear(c1, with->Matrix(), 1e-15);

  // The pointing kernels turn at constant rates: 0.01 and 0.02 rad/s from 0 to
  // 1000 s, -0.004 rad/s from 2000 to 3000 s (with its rates in a file of its
  // own). Extrapolating from one time meets the kernels' own attitude (scipy)
  // at the other, ahead and back.
  loadPointing();
  load({"ck/orvatest_ck_turnback.bc"});
  struct Case { double from, to; } const cases[] = {
    {0.0, 10.0}, {10.0, 123.4}, {123.4, 0.0}, {500.0, 612.5}, {612.5, 500.0},
    {2000.0, 2390.0}, {2987.25, 2600.0}, {2390.0, 2987.25}};
  for (Case const &k : cases) {
    SCOPED_TRACE(testing::Message() << k.from << " to " << k.to);
    SpiceRotation ck(-77000);
    ck.SetEphemerisTime(k.from);
    // Without rates Extrapolate would return the matrix unchanged, so the comparison would say
    // nothing about the turn.
    ASSERT_TRUE(ck.HasAngularVelocity());
    expectNear(expectedRotation("J2000", "ORVA_SC", k.to), ck.Extrapolate(k.to), 1e-12);
  }
}

TEST_F(SpiceRotationTest, CachesWithoutRatesTakeTheRateOfTheirRecords) {
  // Records of the first file's turn of -0.004 rad/s about (0, 0.6, 0.8), which
  // the file stores without rates: the angular velocity is that turn.
  std::vector<Point> points;
  for (double t : {2000.0, 2390.0, 2600.0, 2987.25}) {
    points.push_back({t, expectedRotation("J2000", "ORVA_SC", t), {}});
  }
  std::unique_ptr<SpiceRotation> r = cached(points);
  ASSERT_FALSE(r->HasAngularVelocity());
  Vec fixed = {1.0, -2.0, 0.5};
  double const h = 1e-3;
  // These are record times, times between records and one time past the last record, where the
  // rate still has to be found.
  for (double t : {2000.0, 2100.0, 2390.0, 2700.0, 2987.25, 3050.0}) {
    SCOPED_TRACE(t);
    r->SetEphemerisTime(t);
    // -0.004 times (0, 0.6, 0.8) is (0, -0.0024, -0.0032). The rates are there although
    // HasAngularVelocity stays false, as the table had none.
    expectNear({0.0, -0.0024, -0.0032}, r->AngularVelocity(), 1e-12);
    // States in the frame carry its motion: the velocity of a fixed J2000
    // point seen from the frame is the rate of change of its coordinates.
    Vec state = r->ReferenceVector({fixed[0], fixed[1], fixed[2], 0.0, 0.0, 0.0});
    r->SetEphemerisTime(t + h);
    Vec ahead = rotateBy(r->Matrix(), fixed);
    r->SetEphemerisTime(t - h);
    Vec behind = rotateBy(r->Matrix(), fixed);
    // The central difference of the rotated coordinates is compared with the velocity part of the
    // state.
    for (int i = 0; i < 3; i++) EXPECT_NEAR((ahead[i] - behind[i]) / (2 * h), state[3 + i], 1e-10) << i;
  }
  // One record has no interval to turn over: no rate.
  std::unique_ptr<SpiceRotation> one = cached({points[0]});
  one->SetEphemerisTime(2100.0);
  expectNear({0.0, 0.0, 0.0}, one->AngularVelocity(), 0.0);
}

// ---------------------------------------------------------------------------
// Tables

namespace {
  // A table file as plain text and numbers, read without the Table class, so that writing is
  // checked on its own.
  struct Written {
    std::map<std::string, std::string> keywords;
    std::vector<std::string> fields;
    std::vector<Vec> records;
  };

  //! The table written to a file and read back by the struct reader.
  Written readBack(Table &table) {
    OrvaTest::TempDir dir;
    std::string file = dir.file("table.bin");
    table.Write(file);
    Written w;
    // The bytes of the table file are passed on as the input text of the peer, which answers with
    // keyword, field and record lines.
    for (std::string const &line :
         peer("SpicePosition/SpicePositionPeer.py", "table", OrvaTest::readFile(file))) {
      std::istringstream s(line);
      std::string kind, name;
      s >> kind;
      if (kind == "keyword") {
        s >> name;
        std::string rest;
        std::getline(s, rest);
        // The rest of the line still begins with the separating space. A keyword without a value
        // gives an empty string.
        std::size_t first = rest.find_first_not_of(' ');
        w.keywords[name] = (first == std::string::npos) ? "" : rest.substr(first);
      }
      else if (kind == "field") {
        s >> name;
        w.fields.push_back(name);
      }
      else if (kind == "record") {
        w.records.push_back(numbers(line));
      }
    }
    return w;
  }
}

TEST_F(SpiceRotationTest, QuaternionTablesRoundTrip) {
  loadPointing();
  struct Case {
    int frame;
    double start, end;
    int size;
    std::vector<std::string> fields;
  } cases[] = {
    {-77011, 100.0, 120.0, 3, {"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "AV1", "AV2", "AV3", "ET"}},
    {-77011, 2100.0, 2140.0, 3, {"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "ET"}},
    {2000099, 0.0, 3600.0, 3, {"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "AV1", "AV2", "AV3", "ET"}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.frame * 10000.0 + c.start);
    SpiceRotation r(c.frame);
    r.LoadCache(c.start, c.end, c.size);
    Table table = r.Cache("InstrumentPointing");
    Written w = readBack(table);
    EXPECT_EQ(c.fields, w.fields);
    ASSERT_EQ(3u, w.records.size());
    for (int i = 0; i < 3; i++) {
      r.SetEphemerisTime(r.CacheTimes()[i]);
      // The table stores the time-based rotation, not the whole one; the constant part goes into
      // the label.
      Vec q = r.TimeBasedRotation();
      EXPECT_EQ(r.CacheTimes()[i], w.records[i].back());
      double sign = q[0] * w.records[i][0] < 0 ? -1 : 1;
      for (int k = 0; k < 4; k++) EXPECT_NEAR(q[k], sign * w.records[i][k], 1e-15);
    }
    // A constant chain of one frame holds no offset, so neither the chain nor its rotation is
    // written.
    if (c.frame == 2000099) {
      EXPECT_EQ("(2000099, 1)", w.keywords["TimeDependentFrames"]);
      EXPECT_EQ(0u, w.keywords.count("ConstantFrames"));
      EXPECT_EQ(0u, w.keywords.count("ConstantRotation"));
      EXPECT_EQ(0u, w.keywords.count("CkTableStartTime"));
    }
    else {
      EXPECT_EQ("(-77000, 1)", w.keywords["TimeDependentFrames"]);
      EXPECT_EQ("(-77011, -77010, -77000)", w.keywords["ConstantFrames"]);
      EXPECT_EQ(1u, w.keywords.count("ConstantRotation"));
      EXPECT_EQ(c.start, std::stod(w.keywords["CkTableStartTime"]));
    }
    EXPECT_EQ("3", w.keywords["CkTableOriginalSize"]);

    // Read back into a new object, without kernels.
    SpiceRotation back(c.frame);
    back.LoadCache(table);
    EXPECT_EQ(r.ConstantFrameChain(), back.ConstantFrameChain());
    EXPECT_EQ(r.TimeFrameChain(), back.TimeFrameChain());
    EXPECT_EQ(r.CacheTimes(), back.CacheTimes());
    // Eight fields mean that rates were written, and the object read back has to know that.
    EXPECT_EQ(c.fields.size() == 8, back.HasAngularVelocity());
    for (double t : r.CacheTimes()) {
      r.SetEphemerisTime(t);
      back.SetEphemerisTime(t);
      expectNear(r.Matrix(), back.Matrix(), 1e-14);
    }
    Table again = back.Cache("InstrumentPointing");
    // Writing the table again from the object read back must give the same end time in the label.
    EXPECT_EQ(std::string(table.Label()["CkTableEndTime"][0]),
              std::string(again.Label()["CkTableEndTime"][0]));
  }
}

TEST_F(SpiceRotationTest, J2000TableAndFunctionTables) {
  SpiceRotation r(1);
  r.LoadCache(0.0, 20.0, 3);
  Table table = r.Cache("BodyRotation");
  Written w = readBack(table);
  // The time-based chain of J2000 is the single code 1 and is left out. After reading, the chain
  // is {1, 1}, as the last check on this table shows.
  EXPECT_EQ(0u, w.keywords.count("TimeDependentFrames"));
  EXPECT_EQ("(1, 1)", w.keywords["ConstantFrames"]);
  EXPECT_EQ(0u, w.keywords.count("CkTableStartTime"));
  SpiceRotation back(1);
  back.LoadCache(table);
  EXPECT_EQ((std::vector<int>{1, 1}), back.TimeFrameChain());

  // Function form: degree 2 writes three coefficient records and one of base, scale, degree.
  SpiceRotation poly(1);
  poly.InitConstantRotation(0.0);
  poly.SetFullCacheParameters(90.0, 110.0, 5);
  poly.SetOverrideBaseTime(100.0, 10.0);
  poly.SetPolynomial({0.1, 0.2, 0.03}, {0.9, -0.1, 0.02}, {-0.4, 0.3, -0.01});
  Table function = poly.Cache("InstrumentPointing");
  Written f = readBack(function);
  EXPECT_EQ((std::vector<std::string>{"J2000Ang1", "J2000Ang2", "J2000Ang3"}), f.fields);
  ASSERT_EQ(4u, f.records.size());
  // A record holds one power for all three angles, so record 1 has the linear coefficients of the
  // three.
  EXPECT_EQ((Vec{0.2, -0.1, 0.3}), f.records[1]);
  EXPECT_EQ((Vec{100.0, 10.0, 2.0}), f.records[3]);
  SpiceRotation functionBack(1);
  functionBack.LoadCache(function);
  EXPECT_EQ(SpiceRotation::PolyFunction, functionBack.GetSource());
  EXPECT_TRUE(functionBack.HasAngularVelocity());
  EXPECT_EQ(100.0, functionBack.GetBaseTime());
  EXPECT_EQ(10.0, functionBack.GetTimeScale());
  Vec c1, c2, c3;
  functionBack.GetPolynomial(c1, c2, c3);
  EXPECT_EQ((Vec{-0.4, 0.3, -0.01}), c3);
  functionBack.SetEphemerisTime(110.0);
  expectNear(euler(0.33, 0.82, -0.11), functionBack.Matrix(), 1e-14);

  // The line cache regenerates the evenly spaced points from the polynomials.
  Table line = functionBack.LineCache("InstrumentPointing");
  // LineCache changes the object it is called on: the polynomials give way to a memory cache of
  // five points 5 s apart, with rates, hence eight fields.
  EXPECT_EQ(SpiceRotation::Memcache, functionBack.GetSource());
  EXPECT_EQ(5, line.RecordCount());
  EXPECT_EQ(8, line.FieldCount());
  EXPECT_EQ((Vec{90.0, 95.0, 100.0, 105.0, 110.0}), functionBack.CacheTimes());

  // A one-point polynomial of degree 0 is written as a one-record memory cache.
  SpiceRotation point(1);
  point.InitConstantRotation(0.0);
  point.SetFullCacheParameters(7.0, 7.0, 1);
  // The full cache of one point turns the requested degree 2 into 0, which is why one coefficient
  // per angle is accepted below.
  point.SetPolynomialDegree(2);
  point.SetOverrideBaseTime(7.0, 1.0);
  point.SetPolynomial({0.1}, {0.2}, {0.3});
  Table single = point.Cache("InstrumentPointing");
  EXPECT_EQ(SpiceRotation::Memcache, point.GetSource());
  Written p = readBack(single);
  ASSERT_EQ(1u, p.records.size());
  EXPECT_EQ(5u, p.fields.size());
  Vec q = quaternionOf(euler(0.1, 0.2, 0.3));
  for (int k = 0; k < 4; k++) EXPECT_NEAR(q[k], p.records[0][k], 1e-15);
  EXPECT_EQ(7.0, p.records[0][4]);
}

TEST_F(SpiceRotationTest, TableErrors) {
  SpiceRotation reading(1);
  OrvaTest::expectError([&] { reading.Cache("InstrumentPointing"); }, Programmer,
                        "To create table source of data must be either Memcache or Function");
  OrvaTest::expectError([&] { reading.ReloadCache(); }, Programmer,
                        "The SpiceRotation has not yet been fit to a function");
  OrvaTest::expectError([&] { reading.LineCache("X"); }, Programmer,
                        "Only cached rotations can be  returned as a line cache of quaternions "
                        "and time");

  TableRecord record;
  for (char const *name : {"A", "B", "C", "D"}) {
    TableField field(name, TableField::Double, 1);
    record += field;
  }
  Table four("InstrumentPointing", record);
  // The empty table is refused before its four fields are counted. Once a record is added, the
  // same table fails on the number of fields.
  OrvaTest::expectError([&] { reading.LoadCache(four); }, Io,
                        "The SpiceRotation table [InstrumentPointing] holds no records");
  four += record;
  OrvaTest::expectError([&] { reading.LoadCache(four); }, Programmer,
                        "Expecting either three, five, or eight fields in the SpiceRotation table");

  // Without angular velocities: the 5-field form.
  Vec c = euler(0.1, 0.2, 0.3);
  std::unique_ptr<SpiceRotation> partial = cached({{0.0, c, {}}, {1.0, c, {}}});
  Table plain = partial->Cache("X");
  EXPECT_EQ(5, plain.FieldCount());

  // Regenerating needs a full cache size above zero.
  SpiceRotation poly(1);
  // No full cache parameters are set on this object, so there is no range to spread new points
  // over.
  poly.SetOverrideBaseTime(0.0, 1.0);
  poly.SetPolynomial({0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3});
  poly.SetEphemerisTime(5.0);
  for (auto regenerate : std::vector<std::function<void()> >{
         [&] { poly.ReloadCache(); }, [&] { poly.LineCache("X"); }}) {
    OrvaTest::expectError(regenerate, Programmer,
                          "The SpiceRotation cache cannot be regenerated without a full cache "
                          "size above zero");
    // Refused before anything changes, the current time included.
    EXPECT_EQ(5.0, poly.EphemerisTime());
  }
  // After the two refusals the polynomials are still the source.
  EXPECT_EQ(SpiceRotation::PolyFunction, poly.GetSource());
}

TEST_F(SpiceRotationTest, RotatedVectorsFollowEveryChangeOfTheRotation) {
  // Vectors are turned by the product of the constant and the time-based
  // rotation, which is kept between vectors: each must see the rotation of
  // the moment, in both the vector and the array forms.
  SpiceRotation r(1);
  r.InitConstantRotation(0.0);
  r.SetOverrideBaseTime(100.0, 10.0);
  r.SetPolynomial({0.1, 0.2, 0.03}, {0.9, -0.1, 0.02}, {-0.4, 0.3, -0.01});
  Vec v = {0.3, -0.5, 0.8};
  auto check = [&](std::string const &when) {
    SCOPED_TRACE(when);
    Vec m = r.Matrix();
    // The transpose gives the expected values for the way back to J2000.
    Vec mt(9);
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) mt[3 * i + j] = m[3 * j + i];
    }
    expectNear(rotateBy(m, v), r.ReferenceVector(v), 1e-15);
    expectNear(rotateBy(mt, v), r.J2000Vector(v), 1e-15);
    Vec out(3);
    r.ReferenceVector(v.data(), out.data());
    expectNear(rotateBy(m, v), out, 1e-15);
    r.J2000Vector(v.data(), out.data());
    expectNear(rotateBy(mt, v), out, 1e-15);
  };
  // The list goes away from 110 and back and then repeats it, so the kept product is tested when
  // it must be renewed and when it may be reused.
  for (double t : {110.0, 90.0, 110.0, 110.0}) {
    r.SetEphemerisTime(t);
    check("time " + std::to_string(t));
  }
  // No time is set after this change or the next one, so the kept product has to be dropped by the
  // change itself.
  r.SetPolynomialDegree(1);
  check("degree");
  r.SetPolynomial({0.5, 0.1}, {0.2, 0.0}, {0.1, 0.3});
  check("polynomial");

  // A table replaces both rotations.
  Table table = tableWithConstantRotation();
  r.LoadCache(table);
  check("table, at the time before");
  r.SetEphemerisTime(5.0);
  check("table");
  r.SetEphemerisTime(8.0);
  check("table, later");
}

TEST_F(SpiceRotationTest, PointingPartialsFollowEveryChangeOfTheRotation) {
  // The angle factors and the partial matrices are kept between calls: after
  // each change the partials of the object in use must equal those of a new
  // object brought to the same state (one for each angle and coefficient, so
  // that it has nothing kept), for every angle and coefficient.
  Vec first[3] = {{0.1, 0.2, 0.03}, {0.9, -0.1, 0.02}, {-0.4, 0.3, -0.01}};
  Vec second[3] = {{0.5, 0.1, 0.0}, {0.2, 0.0, 0.04}, {0.1, 0.3, 0.02}};
  Table table = tableWithConstantRotation();

  // Each step changes the rotation in use; a new object replays the steps so far.
  std::vector<std::pair<std::string, std::function<void(SpiceRotation &)>>> steps = {
    {"polynomial at 110", [&](SpiceRotation &r) {
       r.InitConstantRotation(0.0);
       r.SetOverrideBaseTime(100.0, 10.0);
       r.SetPolynomial(first[0], first[1], first[2]);
       r.SetEphemerisTime(110.0);
     }},
    {"time 90", [](SpiceRotation &r) { r.SetEphemerisTime(90.0); }},
    {"axes", [](SpiceRotation &r) { r.SetAxes(1, 2, 3); }},
    {"polynomial", [&](SpiceRotation &r) { r.SetPolynomial(second[0], second[1], second[2]); }},
    {"constant rotation of a table", [&](SpiceRotation &r) { r.LoadCache(table); }},
    {"table time", [](SpiceRotation &r) { r.SetEphemerisTime(5.0); }},
  };
  Vec look = {0.2, -0.5, 0.84};
  SpiceRotation inUse(1);
  // The object in use goes through the steps once, while each new object repeats steps 0 to s
  // before its single partial is taken.
  for (std::size_t s = 0; s < steps.size(); s++) {
    SCOPED_TRACE(steps[s].first);
    steps[s].second(inUse);
    for (int angle = 0; angle < 3; angle++) {
      for (int index = 0; index < 3; index++) {
        SCOPED_TRACE(angle * 10 + index);
        SpiceRotation fresh(1);
        for (std::size_t k = 0; k <= s; k++) steps[k].second(fresh);
        Vec expected = fresh.ToReferencePartial(look, (SpiceRotation::PartialType) angle, index);
        // The values are compared exactly: both objects went through the same steps, so a kept
        // factor may not differ in the last digit.
        EXPECT_EQ(expected,
                  inUse.ToReferencePartial(look, (SpiceRotation::PartialType) angle, index));
        Vec out(3);
        // The array form has to agree with the vector form on the same object.
        inUse.ToReferencePartial(look.data(), (SpiceRotation::PartialType) angle, index,
                                 out.data());
        EXPECT_EQ(expected, out);
      }
    }
  }
}
