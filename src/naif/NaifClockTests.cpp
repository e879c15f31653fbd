// Tests of spacecraft clocks in the NAIF toolkit layer (scs2e_c, sct2e_c,
// sce2c_c). The expected values of the hand-written clock kernels of the test
// tree come from a small Python model of type 1 clocks
// (test/naifkernels/sclk_expected.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NaifToolkit.h"
#include "OrvaTestSupport.h"

namespace {
  std::string kernel(std::string const &name) {
    return OrvaTest::testTree() + "/data/kernels/" + name;
  }

  std::string shortMessage() {
    // Room for a short message of 25 characters and its NUL.
    char buffer[26];
    getmsg_c("SHORT", 26, buffer);
    return buffer;
  }

  std::string longMessage() {
    char buffer[1841];
    getmsg_c("LONG", 1841, buffer);
    return buffer;
  }

  // One line of the model's table. For sct2e, from is ticks and to is seconds; for sce2c it is the
  // other way round; for scs2e the input is text and to holds the time.
  struct Expected {
    std::string routine, kernel;
    int sc;
    double from, to;
    std::string text;
  };

  // A table that cannot be opened gives an empty list, which the size check in the test turns into
  // a failure.
  std::vector<Expected> expected() {
    std::ifstream in(ORVA_BINARY_DIR "/naifkernels/sclk_expected.txt");
    std::vector<Expected> out;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      Expected e;
      s >> e.routine >> e.kernel >> e.sc >> e.from;
      if (e.routine == "scs2e") {
        // Takes the rest of the line whole, since a clock text may itself contain blanks; the next
        // line drops the blank that separates it from the number.
        std::getline(s, e.text);
        e.text = e.text.substr(1);
        // An scs2e line has a single number, already read into from, and it is the expected time.
        e.to = e.from;
      }
      else {
        s >> e.to;
      }
      out.push_back(e);
    }
    return out;
  }

  class NaifClock : public ::testing::Test {
    protected:
      void SetUp() override {
        // Clears any error left pending first, because the clock routines return at once while one
        // stands.
        reset_c();
        kclear_c();
        furnsh_c(kernel("lsk/naif0001.tls").c_str());
        furnsh_c(kernel("sclk/orvatest_one.tsc").c_str());
        furnsh_c(kernel("sclk/orvatest_two.tsc").c_str());
        ASSERT_FALSE(failed_c()) << longMessage();
      }
      void TearDown() override {
        reset_c();
        kclear_c();
      }
  };
}

TEST_F(NaifClock, ConversionsAgreeWithTheClockModel) {
  std::vector<Expected> cases = expected();
  ASSERT_GT(cases.size(), 40u);
  for (Expected const &e : cases) {
    SCOPED_TRACE(e.routine + " " + e.kernel + " " + e.text + " " + std::to_string(e.from));
    double value = -1.0;
    if (e.routine == "scs2e") {
      scs2e_c(e.sc, e.text.c_str(), &value);
      ASSERT_FALSE(failed_c()) << longMessage();
      EXPECT_NEAR(value, e.to, 1e-6);
      continue;
    }
    if (e.routine == "sct2e") {
      sct2e_c(e.sc, e.from, &value);
      ASSERT_FALSE(failed_c()) << longMessage();
      EXPECT_NEAR(value, e.to, 1e-6);
      // And back to ticks.
      double ticks = -1.0;
      // Starts from the computed time, not the table's, so this checks that the two routines
      // invert each other.
      sce2c_c(e.sc, value, &ticks);
      ASSERT_FALSE(failed_c()) << longMessage();
      EXPECT_NEAR(ticks, e.from, 1e-4);
    }
    else {
      sce2c_c(e.sc, e.from, &value);
      ASSERT_FALSE(failed_c()) << longMessage();
      EXPECT_NEAR(value, e.to, 1e-4);
    }
  }
}

TEST_F(NaifClock, BadTextsAndTimesLeaveErrorsPending) {
  struct Case {
    int sc;
    char const *text;
    char const *message;
  };
  // Some cases differ in a subtle way. "2000001:0" passes the field checks, as the first field has
  // no upper limit, and fails in the partition search. "10000:0:0" fails because the second field
  // of clock 998 does not start at 0; "10000:1:0" is accepted elsewhere in these tests. Clock 5
  // has no kernel at all.
  std::vector<Case> cases = {
    {-999, "3/100:0", "SPICE(BADPARTNUMBER)"},
    {-999, "0/100:0", "SPICE(BADPARTNUMBER)"},
    {-999, "/100:0", "SPICE(INVALIDSCLKSTRING)"},
    {-999, "abc", "SPICE(INVALIDSCLKSTRING)"},
    {-999, "", "SPICE(INVALIDSCLKSTRING)"},
    {-999, "100:256", "SPICE(INVALIDSCLKSTRING)"},
    {-999, "100:", "SPICE(INVALIDSCLKSTRING)"},
    {-999, "1:2:3", "SPICE(INVALIDSCLKSTRING)"},
    {-999, "2000001:0", "SPICE(INVALIDSCLKTIME)"},
    {-998, "10000:0:0", "SPICE(INVALIDSCLKSTRING)"},
    {-998, "1/5000:1:0", "SPICE(INVALIDSCLKTIME)"},
    {-998, "2/300000:1:0", "SPICE(INVALIDSCLKTIME)"},
    {-5, "1:0", "SPICE(KERNELVARNOTFOUND)"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.text);
    // 42 marks the output as untouched: a failing conversion must not write it.
    double et = 42.0;
    scs2e_c(c.sc, c.text, &et);
    EXPECT_TRUE(failed_c());
    EXPECT_EQ(shortMessage(), c.message) << longMessage();
    EXPECT_EQ(et, 42.0);
    // Without this the next conversion would return at once and the old message would be compared
    // again.
    reset_c();
  }

  double et = 42.0, ticks = 42.0;
  sct2e_c(-999, -1.0, &et);
  EXPECT_EQ(shortMessage(), "SPICE(INVALIDSCLKTIME)");
  reset_c();
  sct2e_c(-998, 6.0e8 + 1.0, &et);
  EXPECT_EQ(shortMessage(), "SPICE(INVALIDSCLKTIME)");
  reset_c();
  // Lies before the clock's start, so extrapolating back from the first triplet gives negative
  // ticks.
  sce2c_c(-999, -2.0e6, &ticks);
  EXPECT_EQ(shortMessage(), "SPICE(VALUEOUTOFRANGE)");
  reset_c();
  EXPECT_EQ(et, 42.0);
  EXPECT_EQ(ticks, 42.0);
}

TEST_F(NaifClock, TerrestrialTimeClocksNeedTheLeapSecondKernel) {
  unload_c(kernel("lsk/naif0001.tls").c_str());
  double et = 42.0;
  // The text itself is valid, so the error comes from the last step, the change from TDT to TDB.
  scs2e_c(-998, "10000:1:0", &et);
  EXPECT_EQ(shortMessage(), "SPICE(NOLEAPSECONDS)");
  EXPECT_EQ(et, 42.0);
  reset_c();
  // The TDB clock converts without it.
  scs2e_c(-999, "500000", &et);
  EXPECT_FALSE(failed_c()) << longMessage();
  EXPECT_EQ(et, -500000.0);
}

TEST_F(NaifClock, AnUnsupportedClockTypeIsNamedAsTheKernelGaveIt) {
  OrvaTest::TempDir dir;
  // A number too large for an int, a fraction and a negative number: each must appear in the
  // message unchanged in value.
  for (std::string type : {"4.0E+12", "2.5", "-3"}) {
    SCOPED_TRACE(type);
    std::string path = dir.file("type.tsc");
    OrvaTest::writeFile(path, "KPL/SCLK\n\\begindata\nSCLK_DATA_TYPE_999 = ( " + type + " )\n");
    furnsh_c(path.c_str());
    ASSERT_FALSE(failed_c()) << longMessage();
    double et = 42.0;
    scs2e_c(-999, "1:0", &et);
    EXPECT_EQ(shortMessage(), "SPICE(NOTSUPPORTED)");
    // The message writes up to 14 significant digits without an exponent, so 4.0E+12 appears in
    // full.
    std::string shown = type == "4.0E+12" ? "4000000000000" : type;
    // The semicolon is part of the search so that a number with further digits does not match.
    EXPECT_NE(longMessage().find("is of type " + shown + ";"), std::string::npos) << longMessage();
    reset_c();
    unload_c(path.c_str());
  }
}

TEST_F(NaifClock, InvalidClockKernelsAreReported) {
  OrvaTest::TempDir dir;
  struct Case {
    char const *assignment;
    char const *message;
  };
  // Each kernel is loaded over the valid clock and replaces one variable. In order: too few
  // moduli, a modulus of 0, unequal partition lists, four coefficients, an encoded clock that
  // repeats 0, a zero rate, an unknown time system and an unsupported type.
  std::vector<Case> cases = {
    {"SCLK01_MODULI_999 = ( 256 )", "SPICE(INVALIDSCLKKERNEL)"},
    {"SCLK01_MODULI_999 = ( 4294967296 0 )", "SPICE(INVALIDSCLKKERNEL)"},
    {"SCLK_PARTITION_END_999 = ( 1 2 )", "SPICE(INVALIDSCLKKERNEL)"},
    {"SCLK01_COEFFICIENTS_999 = ( 0 0 1 5 )", "SPICE(INVALIDSCLKKERNEL)"},
    {"SCLK01_COEFFICIENTS_999 = ( 0 0 1 0 5 1 )", "SPICE(INVALIDSCLKKERNEL)"},
    {"SCLK01_COEFFICIENTS_999 = ( 0 0 0 )", "SPICE(INVALIDSCLKKERNEL)"},
    {"SCLK01_TIME_SYSTEM_999 = ( 3 )", "SPICE(INVALIDSCLKKERNEL)"},
    {"SCLK_DATA_TYPE_999 = ( 2 )", "SPICE(NOTSUPPORTED)"},
  };
  int i = 0;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.assignment);
    std::string path = dir.file("bad" + std::to_string(i++) + ".tsc");
    OrvaTest::writeFile(path, std::string("KPL/SCLK\n\\begindata\n") + c.assignment + "\n");
    furnsh_c(path.c_str());
    ASSERT_FALSE(failed_c()) << longMessage();
    double et = 42.0;
    scs2e_c(-999, "1:0", &et);
    EXPECT_EQ(shortMessage(), c.message) << longMessage();
    EXPECT_EQ(et, 42.0);
    reset_c();
    // Unloaded so that the next case is not judged by this one's assignment.
    unload_c(path.c_str());
  }
}
