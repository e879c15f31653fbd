// Tests of the reference frames of the NAIF toolkit layer: the registry,
// TK, body-fixed and CK frames, and the rotations and state transformations
// between them. Expected rotations come from scipy, skyfield and a numpy
// transcription of the pole models (test/naifkernels/frames_expected.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NaifToolkit.h"
#include "OrvaTestSupport.h"

namespace {
  // Exercises the frame routines through their C interface, with small kernels from the test tree
  // and expected values from a text file in the build directory. The fixture clears the error
  // state and the kernel pool around each test, as both are shared by the whole process. Most
  // tests start with loadAll, then compare rotations from different routines, or provoke a failure
  // and read its short message. A pending error makes later calls return early, so a test that
  // goes on after an expected failure calls reset_c first. The local refchg and frmchg turn the
  // column-major results into row-major arrays.
  std::string kernel(std::string const &name) {
    return OrvaTest::testTree() + "/data/kernels/" + name;
  }

  std::string shortMessage() {
    // Room for 25 characters and the terminating null; the longest message compared here, such as
    // SPICE(CKUNKNOWNDATATYPE), has 24.
    char buffer[26];
    getmsg_c("SHORT", 26, buffer);
    return buffer;
  }

  std::string longMessage() {
    // The toolkit's long message has at most 1840 characters, plus the null.
    char buffer[1841];
    getmsg_c("LONG", 1841, buffer);
    return buffer;
  }

  //! Loads the frame, orientation and clock kernels and the two CK files.
  void loadAll() {
    // The order of the two CK files matters: the one loaded last has priority where both cover a
    // time.
    for (char const *name : {"sclk/orvatest_ck.tsc", "fk/orvatest.tf", "pck/orvatest_frames.tpc",
                             "ck/orvatest_ck_a.bc", "ck/orvatest_ck_b.bc"}) {
      furnsh_c(kernel(name).c_str());
    }
    // A fatal assertion in a helper returns from the helper alone, so the calling test carries on
    // after a failure here.
    ASSERT_FALSE(failed_c()) << longMessage();
  }

  struct Expected {
    std::string from, to;
    double et;
    double m[3][3];
  };

  // Reads lines of the form "rotation FROM TO ET" followed by nine numbers in row order. A file
  // that cannot be opened gives an empty list, which the caller has to rule out.
  std::vector<Expected> expectedRotations() {
    std::ifstream in(ORVA_BINARY_DIR "/naifkernels/frames_expected.txt");
    std::vector<Expected> cases;
    std::string line;
    while (std::getline(in, line)) {
      // The same file holds "summary " lines for the CK test; they are passed over here.
      if (line.compare(0, 9, "rotation ") != 0) continue;
      std::istringstream s(line.substr(9));
      Expected e;
      s >> e.from >> e.to >> e.et;
      // i runs through the matrix by rows: i = 5 is element (1, 2).
      for (int i = 0; i < 9; i++) s >> e.m[i / 3][i % 3];
      cases.push_back(e);
    }
    return cases;
  }

  SpiceInt code(char const *name) {
    SpiceInt c = 0;
    namfrm_c(name, &c);
    return c;
  }

  //! Row-major rotation from refchg_ (which gives column-major).
  void refchg(SpiceInt from, SpiceInt to, double et, double m[3][3]) {
    // m is meaningful only when no error is pending afterwards, since refchg_ writes nothing on
    // failure.
    double r[9];
    refchg_(&from, &to, &et, r);
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) m[i][j] = r[i + 3 * j];
    }
  }

  //! Row-major state transformation from frmchg_.
  bool frmchg(SpiceInt from, SpiceInt to, double et, double x[6][6]) {
    double c[36];
    frmchg_(&from, &to, &et, c);
    // On failure x keeps its values, and the error stays pending for the caller to examine.
    if (failed_c()) return false;
    for (int i = 0; i < 6; i++) {
      for (int j = 0; j < 6; j++) x[i][j] = c[i + 6 * j];
    }
    return true;
  }

  void expectOrthonormal(double const m[3][3]) {
    double p[3][3];
    // The product of m with its transpose must be the identity. That alone would also admit a
    // reflection, which the determinant of +1 rules out.
    mxmt_c(m, m, p);
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) EXPECT_NEAR(p[i][j], i == j ? 1.0 : 0.0, 1e-14);
    }
    EXPECT_NEAR(det_c(m), 1.0, 1e-14);
  }

  class NaifFrames : public ::testing::Test {
    protected:
      void SetUp() override {
        // Clearing the error comes before kclear_c, as toolkit routines tend to do nothing while
        // one is pending.
        reset_c();
        kclear_c();
      }
      void TearDown() override {
        reset_c();
        kclear_c();
      }
  };
}

TEST_F(NaifFrames, RegistryKnowsBuiltInAndKernelFrames) {
  loadAll();
  struct Case {
    char const *name;
    int code, center, frameClass, classId;
  };
  // The lower-case names check that case does not matter. ORVA_ECLIPTIC is a kernel frame of the
  // inertial class whose class id, 17, differs from its code.
  for (Case const &c : std::vector<Case>{
         {"J2000", 1, 0, 1, 1}, {"eclipj2000", 17, 0, 1, 17}, {"IAU_MARS", 10014, 499, 2, 499},
         {"IAU_PHOBOS", 10021, 401, 2, 401}, {"IAU_EARTH", 10013, 399, 2, 399},
         {"ORVA_SC", -77000, -77, 3, -77000}, {"orva_camera", -77001, -77, 4, -77001},
         {"ORVA_TRIAX_FIXED", 2000099, 2000099, 2, 2000099},
         {"ORVA_ECLIPTIC", -77090, 0, 1, 17}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(code(c.name), c.code);
    SpiceInt center = 0, frameClass = 0, classId = 0;
    SpiceBoolean found = SPICEFALSE;
    frinfo_c(c.code, &center, &frameClass, &classId, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(center, c.center);
    EXPECT_EQ(frameClass, c.frameClass);
    EXPECT_EQ(classId, c.classId);
  }
  EXPECT_EQ(code("ORVA_NO_SUCH_FRAME"), 0);
  EXPECT_EQ(code(""), 0);
  // The fives show that frinfo_c leaves its outputs alone for an unknown code, and found starts
  // true so that it must be cleared.
  SpiceInt center = 5, frameClass = 5, classId = 5;
  SpiceBoolean found = SPICETRUE;
  frinfo_c(-123456, &center, &frameClass, &classId, &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(center, 5);
  EXPECT_FALSE(failed_c());
}

TEST_F(NaifFrames, BodyFramesFromObjectAssignmentsOrBuiltIn) {
  loadAll();
  struct Case {
    int body;
    bool found;
    int code;
    char const *name;
  };
  // -77 and 2000099 are not in the built-in table, so their frames must come from the pool; 499
  // and 606 show the built-in frames, and -555 has neither.
  for (Case const &c : std::vector<Case>{{-77, true, -77000, "ORVA_SC"},
                                         {2000099, true, 2000099, "ORVA_TRIAX_FIXED"},
                                         {499, true, 10014, "IAU_MARS"},
                                         {606, true, 10044, "IAU_TITAN"},
                                         {-555, false, 0, ""}}) {
    SCOPED_TRACE(c.body);
    SpiceInt frame = 0;
    SpiceChar name[32] = "";
    SpiceBoolean found = SPICEFALSE;
    cidfrm_c(c.body, 32, &frame, name, &found);
    EXPECT_EQ(bool(found), c.found);
    if (c.found) {
      EXPECT_EQ(frame, c.code);
      EXPECT_STREQ(name, c.name);
    }
  }
  // A code assignment serves as well as a name.
  double value = -77002;
  // The variable now holds a number instead of a name, which takes the other branch of cidfrm_c;
  // the name returned must then come from the definition of -77002.
  pdpool_c("OBJECT_-77_FRAME", 1, &value);
  SpiceInt frame = 0;
  SpiceChar name[32] = "";
  SpiceBoolean found = SPICEFALSE;
  cidfrm_c(-77, 32, &frame, name, &found);
  EXPECT_EQ(frame, -77002);
  EXPECT_STREQ(name, "ORVA_STAR");
  EXPECT_FALSE(failed_c()) << longMessage();
}

TEST_F(NaifFrames, RotationsAgreeWithScipySkyfieldAndNumpy) {
  loadAll();
  std::vector<Expected> cases = expectedRotations();
  // Guards against a missing or truncated file, with which the loop would pass without testing
  // anything.
  ASSERT_GT(cases.size(), 60u);
  for (Expected const &e : cases) {
    SCOPED_TRACE(e.from + " -> " + e.to + " at " + std::to_string(e.et));
    double m[3][3];
    pxform_c(e.from.c_str(), e.to.c_str(), e.et, m);
    ASSERT_FALSE(failed_c()) << longMessage();
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) EXPECT_NEAR(m[i][j], e.m[i][j], 1e-12) << i << j;
    }
    expectOrthonormal(m);
    // refchg_ gives the same rotation in column-major order.
    double r[3][3];
    // Exact equality is right here: both routines go through the same computation with the same
    // codes and differ in the storage order alone.
    refchg(code(e.from.c_str()), code(e.to.c_str()), e.et, r);
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) EXPECT_EQ(r[i][j], m[i][j]);
    }
  }
}

TEST_F(NaifFrames, TipbodMatchesTheBodyFrameFromAnyReference) {
  loadAll();
  double et = 3.3e8, fixed[3][3], tip[3][3], ecliptic[3][3], expected[3][3];
  pxform_c("J2000", "IAU_PHOBOS", et, fixed);
  // tipbod_c takes the body's code, 401, where the frame routines take the frame, 10021.
  tipbod_c("J2000", 401, et, tip);
  ASSERT_FALSE(failed_c()) << longMessage();
  for (int i = 0; i < 9; i++) EXPECT_NEAR(tip[i / 3][i % 3], fixed[i / 3][i % 3], 1e-15);
  // From another reference the body rotation has to be combined with the turn from ECLIPJ2000 to
  // J2000; leaving that out would pass the J2000 comparison above but not this one.
  tipbod_c("ECLIPJ2000", 401, et, ecliptic);
  pxform_c("ECLIPJ2000", "IAU_PHOBOS", et, expected);
  ASSERT_FALSE(failed_c()) << longMessage();
  for (int i = 0; i < 9; i++) EXPECT_NEAR(ecliptic[i / 3][i % 3], expected[i / 3][i % 3], 1e-15);
  // A body without a pole model.
  tipbod_c("J2000", 599, et, tip);
  EXPECT_EQ(shortMessage(), "SPICE(KERNELVARNOTFOUND)");
}

TEST_F(NaifFrames, TkframGivesTheRotationToTheRelativeFrame) {
  loadAll();
  for (SpiceInt id : {-77001, -77002, -77010, -77011}) {
    SCOPED_TRACE(id);
    double rot[9];
    SpiceInt relative = 0;
    SpiceBoolean found = SPICEFALSE;
    tkfram_(&id, rot, &relative, &found);
    ASSERT_TRUE(found);
    // -77011 rests on -77010, which rests on the spacecraft frame, so tkfram_ must give one link
    // and not the way to the end of the chain.
    EXPECT_EQ(relative, id == -77011 ? -77010 : -77000);
    double expected[3][3];
    // A frame and its relative frame join after one link, so refchg_ returns that very link. The
    // time has no effect on it.
    refchg(id, relative, 0.0, expected);
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) EXPECT_NEAR(rot[i + 3 * j], expected[i][j], 1e-15);
    }
  }
  // No definition: not found, no error.
  SpiceInt id = -77999, relative = 42;
  double rot[9] = {0};
  SpiceBoolean found = SPICETRUE;
  tkfram_(&id, rot, &relative, &found);
  EXPECT_FALSE(found);
  // The 42 set beforehand must survive, as must the absence of an error.
  EXPECT_EQ(relative, 42);
  EXPECT_FALSE(failed_c());
}

TEST_F(NaifFrames, MalformedFrameDefinitionsLeaveErrorsAndOutputsAlone) {
  loadAll();
  furnsh_c(kernel("fk/orvatest_bad.tf").c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  struct Case {
    char const *frame, *message;
  };
  // The cases fail at different depths: ORVA_NO_CLASS while its definition is read,
  // ORVA_CLASS_NINE when its link is formed, ORVA_LOOP_A after 100 links, and ORVA_UNDEFINED_TK
  // when neither walk can go on.
  for (Case const &c : std::vector<Case>{
         {"ORVA_TWO_ANGLES", "SPICE(INVALIDFRAMEDEF)"}, {"ORVA_BAD_SPEC", "SPICE(INVALIDFRAMEDEF)"},
         {"ORVA_BAD_RELATIVE", "SPICE(INVALIDFRAMEDEF)"},
         {"ORVA_BAD_UNITS", "SPICE(INVALIDFRAMEDEF)"},
         {"ORVA_TEXT_MATRIX", "SPICE(INVALIDFRAMEDEF)"},
         {"ORVA_NO_CLASS", "SPICE(INVALIDFRAMEDEF)"},
         {"ORVA_DYNAMIC", "SPICE(NODYNAMICFRAMES)"},
         {"ORVA_CLASS_NINE", "SPICE(UNKNOWNFRAMETYPE)"},
         {"ORVA_LOOP_A", "SPICE(FRAMELOOP)"}, {"ORVA_UNDEFINED_TK", "SPICE(NOFRAMECONNECT)"},
         {"ORVA_NO_SUCH_FRAME", "SPICE(UNKNOWNFRAME)"}}) {
    SCOPED_TRACE(c.frame);
    // Sevens cannot occur in a rotation, so finding one afterwards proves that the output was not
    // written.
    double m[3][3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    pxform_c("J2000", c.frame, 100.0, m);
    EXPECT_TRUE(failed_c());
    EXPECT_EQ(shortMessage(), c.message) << longMessage();
    EXPECT_EQ(m[1][2], 7.0);
    // Without this the next pxform_c would return at once and the old message would be compared
    // again.
    reset_c();
  }
  // tkfram_ on a definition with two angles: found false and the error pending.
  SpiceInt id = -77901, relative = 0;
  double rot[9];
  SpiceBoolean found = SPICETRUE;
  tkfram_(&id, rot, &relative, &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(shortMessage(), "SPICE(INVALIDFRAMEDEF)");
  reset_c();
  // Dynamic frames give base frame 0.
  SpiceInt frame = -77907, center = -77, base = 5;
  double et = 0.0;
  // base starts at 5, so the 0 must have been written by the routine, even though it fails.
  zzdynrot_(&frame, &center, &et, rot, &base);
  EXPECT_EQ(base, 0);
  EXPECT_EQ(shortMessage(), "SPICE(NODYNAMICFRAMES)");
}

TEST_F(NaifFrames, CkPointingGapsPriorityAndMissingData) {
  loadAll();
  struct Case {
    double et;
    bool found;
  };
  // Inside the first segment, at the second file's records, in the gap
  // between the two segments, in the gap between two intervals, after the
  // last record.
  for (Case const &c : std::vector<Case>{{0.0, true}, {600.0, true}, {1500.0, false},
                                         {2500.0, false}, {2400.0, true}, {3000.5, false}}) {
    SCOPED_TRACE(c.et);
    SpiceInt inst = -77000, ref = 0;
    double et = c.et, rot[9];
    // Starts as the opposite of the expected answer, so a found that is never written fails the
    // test.
    SpiceBoolean found = !c.found;
    ckfrot_(&inst, &et, rot, &ref, &found);
    EXPECT_FALSE(failed_c()) << longMessage();
    EXPECT_EQ(bool(found), c.found);
    if (found) {
      // The segments' reference frame is J2000, code 1.
      EXPECT_EQ(ref, 1);
    }
    // refchg_ fails where ckfrot_ finds nothing.
    double m[3][3];
    refchg(1, -77000, c.et, m);
    // Missing pointing is an ordinary answer for ckfrot_ but an error for refchg_, which has no
    // found flag to report it.
    EXPECT_EQ(bool(failed_c()), !c.found);
    if (!c.found) {
      EXPECT_EQ(shortMessage(), "SPICE(NOFRAMECONNECT)");
    }
    reset_c();
  }
  // Unloading the second file brings the first back from 500 to 700 s.
  double withSecond[3][3], without[3][3];
  refchg(1, -77000, 600.0, withSecond);
  // Both files cover 600 s. The pool change caused by unloading must not leave pointing of the
  // second file in use.
  unload_c(kernel("ck/orvatest_ck_b.bc").c_str());
  refchg(1, -77000, 600.0, without);
  ASSERT_FALSE(failed_c()) << longMessage();
  // The sum of two element differences shows that the rotations are really different; one element
  // alone might agree by chance.
  EXPECT_GT(std::fabs(withSecond[0][0] - without[0][0]) + std::fabs(withSecond[1][2] - without[1][2]),
            1e-3);
  // Within the second file its later segment, which has no angular
  // velocity, wins; the state transformation comes from the earlier one.
  furnsh_c(kernel("ck/orvatest_ck_b.bc").c_str());
  double later[3][3], x[6][6];
  refchg(1, -77000, 650.0, later);
  // frmchg_ asks for pointing with angular velocity first, so it passes over the segment that
  // refchg_ used. The two rotations therefore differ on purpose at this time.
  ASSERT_TRUE(frmchg(1, -77000, 650.0, x)) << longMessage();
  EXPECT_GT(std::fabs(later[0][0] - x[0][0]) + std::fabs(later[2][1] - x[2][1]), 1e-3);
  // The type 5 segment is not read.
  SpiceInt inst = -77000, ref = 0;
  double et = 5500.0, rot[9];
  SpiceBoolean found = SPICETRUE;
  // 5500 s lies in the type 5 segment. Unlike a gap, this must leave an error as well as found
  // false.
  ckfrot_(&inst, &et, rot, &ref, &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(shortMessage(), "SPICE(CKUNKNOWNDATATYPE)");
}

TEST_F(NaifFrames, DamagedCkCountsLeaveAPendingError) {
  // The clock kernel is needed so that the damaged segment, and not a missing clock, is what
  // fails.
  furnsh_c(kernel("sclk/orvatest_ck.tsc").c_str());
  for (char const *name : {"ck/orvatest_ck_badcount.bc", "ck/orvatest_ck_badinterval.bc"}) {
    SCOPED_TRACE(name);
    furnsh_c(kernel(name).c_str());
    ASSERT_FALSE(failed_c()) << longMessage();
    SpiceInt inst = -77000, ref = 0;
    double et = 100.0, rot[9];
    SpiceBoolean found = SPICETRUE;
    ckfrot_(&inst, &et, rot, &ref, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(shortMessage(), "SPICE(BADCKSEGMENT)") << longMessage();
    reset_c();
    // Unloading keeps the first damaged file from answering for the second.
    unload_c(kernel(name).c_str());
  }
}

TEST_F(NaifFrames, CkWithoutClockKernelLeavesTheClockError) {
  furnsh_c(kernel("ck/orvatest_ck_a.bc").c_str());
  SpiceInt inst = -77000, ref = 0;
  double et = 100.0, rot[9];
  SpiceBoolean found = SPICETRUE;
  ckfrot_(&inst, &et, rot, &ref, &found);
  EXPECT_FALSE(found);
  EXPECT_TRUE(failed_c());
  // The test leaves open which clock error is signalled; it rules out that the failure is reported
  // as an unknown frame.
  EXPECT_NE(shortMessage(), "SPICE(UNKNOWNFRAME)");
}

TEST_F(NaifFrames, FrmchgRatesMatchDifferencesOfRefchg) {
  loadAll();
  struct Case {
    int from, to;
    double et;
  };
  // The pairs cover fixed offsets above a CK frame, a body-fixed frame on either side, an inertial
  // target other than J2000, and a way that joins two different kinds of frame at J2000.
  for (Case const &c : std::vector<Case>{{1, -77011, 123.4}, {1, -77001, 612.5},
                                         {-77002, 17, 5.0}, {1, 10021, 3.0e7},
                                         {2000099, -77011, 55.0}, {1, -77050, 1.0e8},
                                         {10014, 1, -2.0e8}}) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " at " +
                 std::to_string(c.et));
    double x[6][6];
    ASSERT_TRUE(frmchg(c.from, c.to, c.et, x)) << longMessage();
    // Five-point central differences, whose truncation error stays far
    // below the tolerance at these rates.
    double r[3][3], m2[3][3], m1[3][3], p1[3][3], p2[3][3];
    // The samples lie at 0.05 and 0.1 s on either side, so c.et must be at least 0.1 s inside the
    // pointing of the CK frames.
    const double h = 0.05;
    refchg(c.from, c.to, c.et, r);
    refchg(c.from, c.to, c.et - 2 * h, m2);
    refchg(c.from, c.to, c.et - h, m1);
    refchg(c.from, c.to, c.et + h, p1);
    refchg(c.from, c.to, c.et + 2 * h, p2);
    ASSERT_FALSE(failed_c()) << longMessage();
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        // The rotation block must equal refchg_ bit for bit, which also requires that both use the
        // same CK segment at these times.
        EXPECT_EQ(x[i][j], r[i][j]);
        EXPECT_EQ(x[i + 3][j + 3], r[i][j]);
        EXPECT_EQ(x[i][j + 3], 0.0);
        // For an element that grows by 1 per second the inner pair differs by 0.1 and the outer by
        // 0.2: (0.8 - 0.2) / 0.6 gives 1, as it should.
        double difference = (8 * (p1[i][j] - m1[i][j]) - (p2[i][j] - m2[i][j])) / (12 * h);
        EXPECT_NEAR(x[i + 3][j], difference, 1e-9);
      }
    }
  }
  // The angular velocity of the spacecraft frame is the one the CK holds:
  // 0.01 rad/s about (1, 2, 2) / 3 in J2000.
  double x[6][6], rot[3][3], av[3];
  ASSERT_TRUE(frmchg(1, -77000, 321.0, x)) << longMessage();
  // xf2rav_c undoes the rav2xf_c with which the link was built. Between them the matrix is
  // inverted twice, so a wrong sign or transpose in the rate block would show up here.
  xf2rav_c(x, rot, av);
  EXPECT_NEAR(av[0], 0.01 / 3, 1e-14);
  EXPECT_NEAR(av[1], 0.02 / 3, 1e-14);
  EXPECT_NEAR(av[2], 0.02 / 3, 1e-14);
}

TEST_F(NaifFrames, FrmchgFailsWithoutAngularVelocityWhereRefchgSucceeds) {
  loadAll();
  double x[6][6];
  // At 2390 s the pointing has no angular velocity: the chain is complete, but frmchg_ refuses it
  // for want of a rate.
  EXPECT_FALSE(frmchg(1, -77011, 2390.0, x));
  EXPECT_EQ(shortMessage(), "SPICE(NOFRAMECONNECT)");
  reset_c();
  double r[3][3];
  refchg(1, -77011, 2390.0, r);
  EXPECT_FALSE(failed_c()) << longMessage();
  expectOrthonormal(r);
  // Unknown frames are reported as such by both.
  EXPECT_FALSE(frmchg(1, -424242, 0.0, x));
  EXPECT_EQ(shortMessage(), "SPICE(UNKNOWNFRAME)");
  reset_c();
  // The unknown code is once the target and once the start, since both ends are checked.
  refchg(-424242, 1, 0.0, r);
  EXPECT_EQ(shortMessage(), "SPICE(UNKNOWNFRAME)");
}

TEST_F(NaifFrames, ChainsJoinAtTheirFirstCommonFrame) {
  loadAll();
  struct Case {
    int from, to;
  };
  // Frames fixed to the spacecraft frame turn into it, and into each other,
  // without its pointing: at 1500 s no CK segment covers the time, at 2390 s
  // the segment has no angular velocity.
  std::vector<Case> const cases = {{-77000, -77001}, {-77001, -77000}, {-77000, -77011},
                                   {-77011, -77001}, {-77002, -77011}, {-77010, -77011}};
  for (double et : {1500.0, 2390.0}) {
    for (Case const &c : cases) {
      SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " at " +
                   std::to_string(et));
      double expected[3][3], r[3][3], x[6][6];
      // At et 0 the pointing exists. Fixed offsets do not change with time, so this result must
      // hold at the later times too.
      refchg(c.from, c.to, 0.0, expected);
      refchg(c.from, c.to, et, r);
      ASSERT_FALSE(failed_c()) << longMessage();
      for (int i = 0; i < 9; i++) EXPECT_NEAR(r[i / 3][i % 3], expected[i / 3][i % 3], 1e-15);
      // From -77000 at 2390 s the first walk does take the CK link without a rate, but the second
      // joins it at entry 0, before that link. Its missing rate is therefore not counted.
      ASSERT_TRUE(frmchg(c.from, c.to, et, x)) << longMessage();
      for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
          EXPECT_EQ(x[i][j], r[i][j]);
          // Exactly zero, as a way made of fixed offsets alone multiplies zero rate blocks.
          EXPECT_EQ(x[i + 3][j], 0.0);
        }
      }
    }
  }
  // A frame above the spacecraft frame still needs its pointing.
  double r[3][3];
  // The only join here is J2000 itself, so the gap at 1500 s cannot be avoided.
  refchg(-77001, 1, 1500.0, r);
  EXPECT_EQ(shortMessage(), "SPICE(NOFRAMECONNECT)");
  reset_c();
  // Without any CK or clock kernel, as for a nadir-pointed instrument.
  kclear_c();
  furnsh_c(kernel("fk/orvatest.tf").c_str());
  double m[3][3], expected[3][3];
  // No CK link can be read now, so success shows that the join is found from the definitions
  // alone. The different times below must not alter a single bit.
  refchg(-77000, -77011, 10.0, m);
  ASSERT_FALSE(failed_c()) << longMessage();
  pxform_c("ORVA_SC", "ORVA_INSTRUMENT", 20.0, expected);
  ASSERT_FALSE(failed_c()) << longMessage();
  for (int i = 0; i < 9; i++) EXPECT_EQ(m[i / 3][i % 3], expected[i / 3][i % 3]);
  expectOrthonormal(m);
}

TEST_F(NaifFrames, SpkStatesInKernelFrames) {
  loadAll();
  furnsh_c(kernel("spk/orvatest_main.bsp").c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  struct Case {
    char const *frame;
    double et;
  };
  // One body-fixed, one CK-based and one inertial frame, so that the SPK side meets three classes
  // of kernel frames.
  for (Case const &c : std::vector<Case>{{"IAU_PHOBOS", 300.0}, {"ORVA_INSTRUMENT", 620.0},
                                         {"ORVA_ECLIPTIC", 100.0}}) {
    SCOPED_TRACE(c.frame);
    double j2000[6], state[6], lt;
    spkez_c(-999, c.et, "J2000", "NONE", 499, j2000, &lt);
    spkez_c(-999, c.et, c.frame, "NONE", 499, state, &lt);
    ASSERT_FALSE(failed_c()) << longMessage();
    double x[6][6], expected[6];
    ASSERT_TRUE(frmchg(1, code(c.frame), c.et, x));
    // The J2000 state turned by frmchg_ must match what spkez_c gets through the registered
    // transformer.
    mxvg_c(x, j2000, 6, 6, expected);
    // The tolerance is 1e-5 km for the position and 1e-8 km/s for the velocity.
    for (int i = 0; i < 6; i++) EXPECT_NEAR(state[i], expected[i], 1e-8 * (i < 3 ? 1e3 : 1.0)) << i;
  }
  // Without angular velocity only the position can be turned.
  double state[6], position[3], lt;
  spkez_c(-999, 2390.0, "ORVA_SC", "NONE", 499, state, &lt);
  EXPECT_TRUE(failed_c());
  reset_c();
  // A position needs the rotation alone, so the same time and frame that failed for the state must
  // serve here.
  spkezp_c(-999, 2390.0, "ORVA_SC", "NONE", 499, position, &lt);
  EXPECT_FALSE(failed_c()) << longMessage();
}

TEST_F(NaifFrames, CkSummariesAgreeWithJplephem) {
  std::ifstream in(ORVA_BINARY_DIR "/naifkernels/frames_expected.txt");
  std::vector<std::vector<double>> expected;
  std::vector<std::string> files;
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 8, "summary ") != 0) continue;
    std::istringstream s(line.substr(8));
    std::string file;
    s >> file;
    // Two times, then the six integers of a CK segment summary.
    std::vector<double> values(8);
    for (double &v : values) s >> v;
    files.push_back(file);
    expected.push_back(values);
  }
  ASSERT_EQ(expected.size(), 5u);
  // Counts on across both files, so the text file must list the segments of the first before those
  // of the second, in file order.
  size_t k = 0;
  for (char const *name : {"orvatest_ck_a.bc", "orvatest_ck_b.bc"}) {
    furnsh_c(kernel(std::string("ck/") + name).c_str());
    SpiceChar type[8], source[8];
    SpiceInt handle = 0;
    SpiceBoolean found = SPICEFALSE;
    kinfo_c(kernel(std::string("ck/") + name).c_str(), 8, 8, type, source, &handle, &found);
    ASSERT_TRUE(found);
    EXPECT_STREQ(type, "CK");
    dafbfs_c(handle);
    daffna_c(&found);
    while (found) {
      // Must be fatal and come before the indexing: a surplus segment would read beyond the
      // expected values.
      ASSERT_LT(k, expected.size());
      EXPECT_EQ(files[k], name);
      // Two doubles and six integers packed two to a double: 2 + 3 = 5.
      double sum[5], dc[2];
      SpiceInt ic[6];
      dafgs_c(sum);
      dafus_c(sum, 2, 6, dc, ic);
      EXPECT_EQ(dc[0], expected[k][0]);
      EXPECT_EQ(dc[1], expected[k][1]);
      for (int i = 0; i < 6; i++) EXPECT_EQ(ic[i], expected[k][2 + i]) << i;
      k++;
      daffna_c(&found);
    }
  }
  // Catches the opposite case, a file with fewer segments than expected.
  EXPECT_EQ(k, expected.size());
  EXPECT_FALSE(failed_c()) << longMessage();
}

TEST_F(NaifFrames, ChangesOfThePoolReachTheFrames) {
  loadAll();
  double before[3][3], after[3][3];
  // This first call fills the caches with the old definition; without it the change below would
  // prove nothing.
  pxform_c("ORVA_SC", "ORVA_CAMERA", 0.0, before);
  double angles[3] = {0.0, 0.0, 90.0};
  // Writing to the pool has to empty the caches, or the camera would keep its former angles.
  pdpool_c("TKFRAME_-77001_ANGLES", 3, angles);
  pxform_c("ORVA_SC", "ORVA_CAMERA", 0.0, after);
  ASSERT_FALSE(failed_c()) << longMessage();
  // Now a quarter turn about the kernel's third axis (y).
  double expected[3][3];
  rotate_c(-M_PI / 2, 2, expected);
  for (int i = 0; i < 9; i++) EXPECT_NEAR(after[i / 3][i % 3], expected[i / 3][i % 3], 1e-15);
  EXPECT_GT(std::fabs(before[0][0] - after[0][0]), 1e-3);
  double pole[1] = {10.0};
  pdpool_c("BODY2000099_POLE_DEC", 1, pole);
  double body[3][3];
  pxform_c("J2000", "ORVA_TRIAX_FIXED", 0.0, body);
  // The third row of the rotation is the pole in J2000, whose z component is the sine of the
  // declination: about 0.17365 for 10 degrees.
  EXPECT_NEAR(body[2][2], std::sin(10.0 * M_PI / 180), 1e-15);
  unload_c(kernel("fk/orvatest.tf").c_str());
  // The names were resolved before, so this also checks that cached codes vanish with the kernel
  // that defined them.
  pxform_c("ORVA_SC", "ORVA_CAMERA", 0.0, after);
  EXPECT_EQ(shortMessage(), "SPICE(UNKNOWNFRAME)");
}
