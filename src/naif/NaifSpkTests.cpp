// Tests of SPK states in the NAIF toolkit layer (spkez_c, spkezp_c). The
// expected states come from jplephem evaluating the test SPK files, summed
// along the segment chains and corrected in Python
// (test/naifkernels/spk_expected.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NaifLayer.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"

namespace {
  // Takes a bare file name and gives its path in the test data tree. unload_c must get the very
  // path that furnsh_c got, so both build it here.
  std::string spk(std::string const &name) {
    return OrvaTest::testTree() + "/data/kernels/spk/" + name;
  }

  // getmsg_c gets the buffer's full size, terminator included, so 25 characters of short message
  // fit. Longer text would be cut and fail the comparisons with the expected codes.
  std::string shortMessage() {
    char buffer[26];
    getmsg_c("SHORT", 26, buffer);
    return buffer;
  }

  std::string longMessage() {
    char buffer[1841];
    getmsg_c("LONG", 1841, buffer);
    return buffer;
  }

  // One "state" line of the expected file. The file names in it are joined by '+', in the order in
  // which they are to be loaded; lt is the one-way light time in seconds.
  struct StateCase {
    std::string files;
    int target, observer;
    std::string correction;
    double et;
    double state[6];
    double lt;
  };

  // A missing file gives an empty list rather than an error here, so a caller has to check the
  // number of cases before it trusts its loop.
  std::vector<StateCase> stateCases() {
    std::ifstream in(ORVA_BINARY_DIR "/naifkernels/spk_expected.txt");
    std::vector<StateCase> cases;
    std::string line;
    while (std::getline(in, line)) {
      // The file also holds "matrix" lines, which OutputInB1950IsPrecessedAsErfaDoes reads for
      // itself.
      if (line.compare(0, 6, "state ") != 0) continue;
      std::istringstream s(line.substr(6));
      StateCase c;
      s >> c.files >> c.target >> c.observer >> c.correction >> c.et;
      for (double &x : c.state) s >> x;
      s >> c.lt;
      cases.push_back(c);
    }
    return cases;
  }

  // Replaces whatever is loaded by the named files. The order matters, because a later file takes
  // priority over an earlier one: "a.bsp+b.bsp" loads a, then b. An empty string loads nothing and
  // just clears the kernels.
  void load(std::string const &files) {
    kclear_c();
    std::istringstream names(files);
    std::string name;
    while (std::getline(names, name, '+')) furnsh_c(spk(name).c_str());
  }

  //! spkez_c of the case in J2000, expected to agree with jplephem's state and light time.
  void expectState(StateCase const &c, double state[6], double &lt) {
    // The assertion after this call returns from this helper and not from the test that called it.
    // Callers therefore ask HasFatalFailure before they use the state.
    spkez_c(c.target, c.et, "J2000", c.correction.c_str(), c.observer, state, &lt);
    ASSERT_FALSE(failed_c()) << longMessage();
    for (int i = 0; i < 3; i++) {
      EXPECT_NEAR(state[i], c.state[i], 1e-6) << i;
      EXPECT_NEAR(state[i + 3], c.state[i + 3], 1e-9) << i;
    }
    // The tolerance is relative for light times above one second and stays at 1e-12 s below that,
    // so a light time near zero is not held to an impossible bound.
    EXPECT_NEAR(lt, c.lt, 1e-12 * std::max(1.0, c.lt));
  }

  // Arc seconds to degrees to radians: 84381.448 / 3600 is about 23.4393 degrees, the angle
  // between the J2000 equator and the ecliptic of ECLIPJ2000.
  const double Obliquity = 84381.448 / 3600.0 * M_PI / 180.0;

  // The toolkit's kernels, pending error and frame transformer are global to the process, so each
  // test starts from a cleared state and leaves one behind.
  class NaifSpk : public ::testing::Test {
    protected:
      void SetUp() override {
        // The error goes first, since toolkit routines return at once while one is pending and the
        // clearing of the kernels could then be skipped.
        reset_c();
        kclear_c();
      }
      void TearDown() override {
        // Back to the kernel frames the layer starts with, for the tests after this one.
        NaifLayer::setFrameTransformer(NaifLayer::newKernelFrames());
        reset_c();
        kclear_c();
      }
  };
}

TEST_F(NaifSpk, StatesAgreeWithJplephem) {
  std::vector<StateCase> cases = stateCases();
  // Without this bound a missing or cut expected file would give a loop over few or no cases, and
  // the test would pass without testing anything.
  ASSERT_GT(cases.size(), 100u);
  std::string loaded;
  for (StateCase const &c : cases) {
    SCOPED_TRACE(c.files + " " + std::to_string(c.target) + " " + std::to_string(c.observer) +
                 " " + c.correction + " " + std::to_string(c.et));
    // Files are loaded again just when the set changes, so successive cases of one set run against
    // whatever the layer has kept from the calls before.
    if (c.files != loaded) {
      load(c.files);
      loaded = c.files;
    }
    // No light time is negative, so an lt that spkez_c leaves unwritten fails the comparison in
    // expectState.
    double state[6], lt = -1.0;
    expectState(c, state, lt);
    if (HasFatalFailure()) return;

    double position[3], plt = -1.0;
    spkezp_c(c.target, c.et, "J2000", c.correction.c_str(), c.observer, position, &plt);
    ASSERT_FALSE(failed_c()) << longMessage();
    // Exact equality is meant here: the position routine has to give the same bits as the position
    // part of the state, not just a value within the tolerance.
    for (int i = 0; i < 3; i++) EXPECT_EQ(position[i], state[i]);
    EXPECT_EQ(plt, lt);
  }
}

TEST_F(NaifSpk, StatesInShuffledOrderAgreeWithJplephem) {
  // The layer keeps segment answers and records between calls: epochs visited
  // in a seeded random order, twice, give the same states as in file order.
  std::vector<StateCase> cases = stateCases();
  std::map<std::string, std::vector<StateCase>> byFiles;
  // Grouping by file set lets the shuffle mix epochs and bodies within a set without a reload
  // between them, which would drop what the layer keeps.
  for (StateCase const &c : cases) byFiles[c.files].push_back(c);
  // The fixed seed makes a failing order repeatable with the same standard library.
  std::mt19937 random(20261228);
  for (auto &group : byFiles) {
    load(group.first);
    std::vector<StateCase> order = group.second;
    // Each case is entered twice before the shuffle, so its second visit comes after an arbitrary
    // number of other queries and can meet answers kept from the first.
    order.insert(order.end(), group.second.begin(), group.second.end());
    std::shuffle(order.begin(), order.end(), random);
    for (StateCase const &c : order) {
      SCOPED_TRACE(c.files + " " + std::to_string(c.target) + " " + std::to_string(c.observer) +
                   " " + c.correction + " " + std::to_string(c.et));
      double state[6], lt = -1.0;
      expectState(c, state, lt);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(NaifSpk, LaterSegmentsAndLaterFilesTakePriority) {
  // At 7 h the late segment of the main file and at 19 h the override file
  // give the spacecraft; unloading the override brings the main file back.
  load("orvatest_main.bsp+orvatest_override.bsp");
  // The three distances are far enough apart to tell the sources from each other: about 4100 km
  // for the override, 3800 km for the main file at 19 h and 3900 km for its late segment.
  double withOverride[6], lt;
  spkez_c(-999, 19 * 3600.0, "J2000", "NONE", 499, withOverride, &lt);
  unload_c(spk("orvatest_override.bsp").c_str());
  double without[6];
  spkez_c(-999, 19 * 3600.0, "J2000", "NONE", 499, without, &lt);
  ASSERT_FALSE(failed_c()) << longMessage();
  EXPECT_NEAR(std::sqrt(withOverride[0] * withOverride[0] + withOverride[1] * withOverride[1] +
                        withOverride[2] * withOverride[2]), 4100.0, 20.0);
  // The main file's distances are measured from a point 12 km along z from body 499. Measured from
  // the body itself they could be off by up to 12 km, which the 1 km tolerance would not allow.
  EXPECT_NEAR(std::sqrt(without[0] * without[0] + without[1] * without[1] +
                        (without[2] - 12.0) * (without[2] - 12.0)), 3800.0, 1.0);
  double late[6];
  spkez_c(-999, 7 * 3600.0, "J2000", "NONE", 499, late, &lt);
  EXPECT_NEAR(std::sqrt(late[0] * late[0] + late[1] * late[1] +
                        (late[2] - 12.0) * (late[2] - 12.0)), 3900.0, 1.0);
}

TEST_F(NaifSpk, OutputInTheEclipticFrameIsTheRotatedJ2000State) {
  load("orvatest_main.bsp");
  double j2000[6], eclip[6], lt;
  spkez_c(499, 30000.0, "J2000", "LT+S", -999, j2000, &lt);
  // The leading blank and the lower case are deliberate: the layer has to find the frame whatever
  // the case of the name and the blanks before it.
  spkez_c(499, 30000.0, " eclipj2000", "LT+S", -999, eclip, &lt);
  ASSERT_FALSE(failed_c()) << longMessage();
  double c = std::cos(Obliquity), s = std::sin(Obliquity);
  // k is 0 for the position and 3 for the velocity; both turn by the same matrix, since the
  // ecliptic frame is fixed relative to J2000. The turn is about x, so x is unchanged and a vector
  // along J2000 z, (0, 0, 1), becomes (0, s, c), about (0, 0.398, 0.917).
  for (int k = 0; k < 6; k += 3) {
    EXPECT_NEAR(eclip[k], j2000[k], 1e-9 * std::fabs(j2000[k]) + 1e-9);
    EXPECT_NEAR(eclip[k + 1], c * j2000[k + 1] + s * j2000[k + 2], 1e-6);
    EXPECT_NEAR(eclip[k + 2], -s * j2000[k + 1] + c * j2000[k + 2], 1e-6);
  }
}

TEST_F(NaifSpk, OutputInB1950IsPrecessedAsErfaDoes) {
  std::ifstream in(ORVA_BINARY_DIR "/naifkernels/spk_expected.txt");
  std::string line;
  double m[9] = {0};
  bool found = false;
  while (std::getline(in, line)) {
    if (line.compare(0, 13, "matrix B1950 ") != 0) continue;
    std::istringstream s(line.substr(13));
    for (double &x : m) s >> x;
    found = true;
  }
  // If the line were missing, m would still be all zeros and the comparisons below would fail
  // without telling why.
  ASSERT_TRUE(found);
  load("orvatest_main.bsp");
  double j2000[6], b1950[6], lt;
  spkez_c(499, 30000.0, "J2000", "NONE", 10, j2000, &lt);
  spkez_c(499, 30000.0, "b1950", "NONE", 10, b1950, &lt);
  ASSERT_FALSE(failed_c()) << longMessage();
  for (int k = 0; k < 6; k += 3) {
    for (int i = 0; i < 3; i++) {
      double want = 0.0;
      // The nine numbers are stored by rows, so m[3 * i + j] is row i, column j. For i = 1 the sum
      // takes m[3], m[4] and m[5].
      for (int j = 0; j < 3; j++) want += m[3 * i + j] * j2000[k + j];
      EXPECT_NEAR(b1950[k + i], want, k == 0 ? 1e-6 : 1e-12) << k + i;
    }
  }
}

TEST_F(NaifSpk, FailuresLeaveTheErrorPendingAndTheOutputUntouched) {
  struct Case {
    char const *files;
    int target, observer;
    double et;
    char const *frame, *correction, *message;
  };
  // The epoch 86401 lies one second past the data; 86400 itself is still answered in
  // RepeatedQueriesGiveTheStatesOfFreshlyLoadedFiles. The corrections "CN+S" and "XLT" must be
  // refused with an error and not be replaced silently by another correction.
  std::vector<Case> cases = {
    {"", -999, 499, 100.0, "J2000", "NONE", "SPICE(SPKINSUFFDATA)"},
    {"orvatest_main.bsp", -999, 499, 86401.0, "J2000", "NONE", "SPICE(SPKINSUFFDATA)"},
    {"orvatest_main.bsp", -999, 399, 100.0, "J2000", "NONE", "SPICE(SPKINSUFFDATA)"},
    {"orvatest_main.bsp", -999, 499, 100.0, "J2000", "CN+S", "SPICE(INVALIDOPTION)"},
    {"orvatest_main.bsp", -999, 499, 100.0, "J2000", "XLT", "SPICE(INVALIDOPTION)"},
    {"orvatest_main.bsp", -999, 499, 100.0, "ORVA_NO_SUCH_FRAME", "NONE", "SPICE(UNKNOWNFRAME)"},
    // A known body-fixed frame whose pole the pool lacks.
    {"orvatest_main.bsp", -999, 499, 100.0, "IAU_MARS", "NONE", "SPICE(KERNELVARNOTFOUND)"},
    // The light-time corrected state needs the target at et - lt, before the data.
    {"orvatest_main.bsp", 10, -999, 10.0, "J2000", "LT", "SPICE(SPKINSUFFDATA)"},
    {"orvatest_forged_directory.bsp", 10, 0, 100.0, "J2000", "NONE", "SPICE(BADSPKSEGMENT)"},
    {"orvatest_oddframe.bsp+orvatest_main.bsp", -998, 499, 100.0, "J2000", "NONE",
     "SPICE(UNKNOWNFRAME)"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(std::string(c.files) + " " + c.correction + " " + c.frame);
    load(c.files);
    // Loading has to succeed for each row, the forged directory and the odd frame included. Their
    // errors belong to the query, when the segment is used.
    ASSERT_FALSE(failed_c()) << longMessage();
    // The outputs start with values that no query here would give, so a partial write before the
    // error shows up in the checks below.
    double state[6] = {1, 2, 3, 4, 5, 6}, lt = 9.0;
    spkez_c(c.target, c.et, c.frame, c.correction, c.observer, state, &lt);
    EXPECT_TRUE(failed_c());
    EXPECT_EQ(shortMessage(), c.message) << longMessage();
    EXPECT_EQ(state[0], 1.0);
    EXPECT_EQ(state[5], 6.0);
    EXPECT_EQ(lt, 9.0);
    // Without this reset spkezp_c would return at once on the error of spkez_c, and the message
    // check would pass on the old message.
    reset_c();
    double position[3] = {1, 2, 3};
    spkezp_c(c.target, c.et, c.frame, c.correction, c.observer, position, &lt);
    EXPECT_EQ(shortMessage(), c.message);
    EXPECT_EQ(position[0], 1.0);
    reset_c();
  }

  // A pending error makes the routines return at once.
  load("orvatest_main.bsp");
  sigerr_c("SPICE(EARLIER)");
  double state[6] = {1, 2, 3, 4, 5, 6}, lt = 9.0;
  // This query would succeed on the loaded file, so the untouched state and the unchanged message
  // can come just from the error signalled before it.
  spkez_c(-999, 100.0, "J2000", "NONE", 499, state, &lt);
  EXPECT_EQ(state[0], 1.0);
  EXPECT_EQ(shortMessage(), "SPICE(EARLIER)");
}

namespace {
  //! Frame 1400001: a fixed quarter turn about z from J2000, with or without its state.
  struct QuarterTurn : NaifLayer::FrameTransformer {
    // Chooses what toJ2000 reports: true for a full state transformation, false for a rotation
    // that serves positions alone.
    bool withState;
    explicit QuarterTurn(bool state) : withState(state) {}
    bool frameCode(std::string const &name, int &code) override {
      if (name != "QUARTER") return false;
      code = 1400001;
      return true;
    }
    // With withState false the method returns false but still fills the rotation and sets
    // rotationOnly. That tells a frame known for positions from an unknown one, for which it
    // returns false before touching the outputs.
    bool toJ2000(int frame, double, double xform[6][6], bool &rotationOnly) override {
      if (frame != 1400001) return false;
      for (int i = 0; i < 6; i++) {
        for (int j = 0; j < 6; j++) xform[i][j] = 0.0;
      }
      // Frame x is J2000 y, frame y is J2000 -x.
      for (int k = 0; k < 6; k += 3) {
        // The position and velocity blocks hold the same rotation. The block that would feed
        // position into velocity stays zero, because the frame does not turn with time.
        xform[k + 0][k + 1] = -1.0;
        xform[k + 1][k + 0] = 1.0;
        xform[k + 2][k + 2] = 1.0;
      }
      rotationOnly = !withState;
      return withState;
    }
  };
}

TEST_F(NaifSpk, AFrameWithoutStateTransformationGivesPositionsOnly) {
  load("orvatest_oddframe.bsp+orvatest_main.bsp");
  // The segment's frame is unknown to the layer's own kernel frames, as the last row of the
  // failure test shows, so the transformer has to be in place before the first query.
  NaifLayer::setFrameTransformer(new QuarterTurn(true));
  double full[6], lt;
  spkez_c(-998, 5000.0, "J2000", "NONE", 499, full, &lt);
  ASSERT_FALSE(failed_c()) << longMessage();
  double inFrame[6];
  spkez_c(-998, 5000.0, "QUARTER", "NONE", 499, inFrame, &lt);
  ASSERT_FALSE(failed_c()) << longMessage();
  EXPECT_NEAR(std::sqrt(full[0] * full[0] + full[1] * full[1] + full[2] * full[2]), 5000.0, 20.0);
  // The state in the segment's own frame, turned into J2000 and back.
  EXPECT_NEAR(full[0], -inFrame[1], 1e-9);
  EXPECT_NEAR(full[1], inFrame[0], 1e-9);
  EXPECT_NEAR(full[5], inFrame[5], 1e-12);

  // From here on the same files and epoch are used with a transformer that gives no state, so the
  // different outcome is due to the transformer alone.
  NaifLayer::setFrameTransformer(new QuarterTurn(false));
  double state[6] = {0, 0, 0, 0, 0, 0};
  spkez_c(-998, 5000.0, "J2000", "NONE", 499, state, &lt);
  EXPECT_TRUE(failed_c());
  EXPECT_EQ(shortMessage(), "SPICE(NOFRAMECONNECT)");
  EXPECT_EQ(state[0], 0.0);
  // The failed state query leaves its error pending, and spkezp_c would return at once without
  // writing the position.
  reset_c();
  double position[3];
  spkezp_c(-998, 5000.0, "J2000", "NONE", 499, position, &lt);
  ASSERT_FALSE(failed_c()) << longMessage();
  for (int i = 0; i < 3; i++) EXPECT_NEAR(position[i], full[i], 1e-9);
}

namespace {
  struct Query {
    int target, observer;
    double et;
    char const *correction;
  };

  //! The state of a query on freshly loaded files, before any other query.
  std::vector<double> freshState(std::string const &files, Query const &q) {
    load(files);
    // Six state components followed by the light time, so that one vector comparison covers both
    // outputs.
    std::vector<double> s(7);
    spkez_c(q.target, q.et, "J2000", q.correction, q.observer, s.data(), &s[6]);
    return s;
  }

  // Asks the same as freshState but loads nothing, so the answer may rest on what the layer has
  // kept from earlier queries.
  std::vector<double> state(Query const &q) {
    std::vector<double> s(7);
    spkez_c(q.target, q.et, "J2000", q.correction, q.observer, s.data(), &s[6]);
    return s;
  }
}

TEST_F(NaifSpk, RepeatedQueriesGiveTheStatesOfFreshlyLoadedFiles) {
  // Epochs alternating between segments and records, on both sides of the
  // late segment's bounds, and bodies whose chains share segments: every
  // state equals the one the files give to their first query.
  const double h = 3600.0;
  // std::nextafter gives the neighbouring double: the last epoch before the late segment starts at
  // 6 h, and the first one after it ends at 12 h. A kept segment used one step too far would give
  // a state from the wrong segment there.
  std::vector<Query> queries = {
    {-999, 499, 5 * h, "NONE"}, {-999, 499, 7 * h, "NONE"}, {-999, 499, 5 * h + 100, "NONE"},
    {-999, 499, 6 * h, "NONE"}, {-999, 499, std::nextafter(6 * h, 0.0), "NONE"},
    {-999, 499, 12 * h, "NONE"}, {-999, 499, std::nextafter(12 * h, 1e9), "NONE"},
    {-999, 499, 7 * h + 1300, "NONE"}, {-999, 499, 19 * h, "NONE"}, {-999, 499, 7 * h, "NONE"},
    {499, 0, 7 * h, "NONE"}, {-999, 0, 7 * h, "NONE"}, {10, 499, 7 * h, "NONE"},
    {-999, 10, 7 * h, "NONE"}, {499, 0, 19 * h, "NONE"}, {-999, 10, 19 * h, "LT+S"},
    {499, -999, 5 * h, "LT+S"}, {499, -999, 5 * h + 0.5, "LT+S"}, {-999, 10, 5 * h + 0.25, "LT"},
    {499, 0, 5 * h + 0.5, "NONE"}, {-999, 499, 86400.0, "NONE"}, {-999, 499, 0.0, "NONE"},
  };
  for (std::string files : {"orvatest_main.bsp", "orvatest_main.bsp+orvatest_override.bsp"}) {
    std::vector<std::vector<double>> fresh;
    for (Query const &q : queries) fresh.push_back(freshState(files, q));
    // A failed query would leave zeros in the vectors, and two failures would then compare equal.
    // This check and the one after the passes rule that out.
    ASSERT_FALSE(failed_c()) << longMessage();
    load(files);
    // Twice through, forwards and backwards.
    for (int pass = 0; pass < 4; pass++) {
      for (size_t k = 0; k < queries.size(); k++) {
        // Odd passes run backwards: with 22 queries, k = 0 is query 21. Each query thus also comes
        // after the neighbour that follows it in the list.
        size_t i = pass % 2 ? queries.size() - 1 - k : k;
        SCOPED_TRACE(files + " query " + std::to_string(i));
        EXPECT_EQ(state(queries[i]), fresh[i]);
      }
    }
    ASSERT_FALSE(failed_c()) << longMessage();
  }
}

TEST_F(NaifSpk, LoadingAndUnloadingFilesChangesTheStatesAtOnce) {
  const double h = 3600.0;
  // The override file covers this epoch but does not change the one at 5 h, so the pair shows that
  // a load changes just the states it should.
  Query overridden{-999, 499, 19 * h, "NONE"};
  Query plain{-999, 499, 5 * h, "NONE"};
  std::vector<double> mainOnly = freshState("orvatest_main.bsp", overridden);
  std::vector<double> withOverride = freshState("orvatest_main.bsp+orvatest_override.bsp",
                                                overridden);
  std::vector<double> early = freshState("orvatest_main.bsp", plain);
  // If both sets gave the same state, the comparisons after each load and unload would prove
  // nothing.
  ASSERT_NE(mainOnly, withOverride);

  load("orvatest_main.bsp");
  EXPECT_EQ(state(overridden), mainOnly);
  // The file is added without clearing first, so an answer kept from the query just before has to
  // give way to the new file.
  furnsh_c(spk("orvatest_override.bsp").c_str());
  EXPECT_EQ(state(overridden), withOverride);
  EXPECT_EQ(state(plain), early);
  unload_c(spk("orvatest_override.bsp").c_str());
  EXPECT_EQ(state(overridden), mainOnly);
  ASSERT_FALSE(failed_c()) << longMessage();

  // Without the files nothing is left to give the state.
  kclear_c();
  double s[6] = {1, 2, 3, 4, 5, 6}, lt = 9.0;
  spkez_c(-999, 19 * h, "J2000", "NONE", 499, s, &lt);
  EXPECT_EQ(shortMessage(), "SPICE(SPKINSUFFDATA)");
  EXPECT_EQ(s[0], 1.0);
  reset_c();
  // The big-endian copy, loaded in its place, gives the same states.
  load("orvatest_main_big.bsp");
  // The comparison is exact: the byte order of the file may not change a single bit of the state.
  EXPECT_EQ(state(overridden), mainOnly);
  unload_c(spk("orvatest_main_big.bsp").c_str());
  spkez_c(-999, 19 * h, "J2000", "NONE", 499, s, &lt);
  EXPECT_EQ(shortMessage(), "SPICE(SPKINSUFFDATA)");
  reset_c();
}
