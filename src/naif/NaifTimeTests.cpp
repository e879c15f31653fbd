// Tests of the time conversion of the NAIF toolkit layer against the test
// tree's leap-second kernel. Expected values come from NaifKernelFixtures.py
// (erfa, astropy and a numpy transcription of the kernel's formula), written
// to NaifTimeExpected.txt beside this file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NaifToolkit.h"
#include "OrvaTestSupport.h"

namespace {
  // One line of the expected-value file. The meaning of first and second depends on kind:
  // "formula" pairs a time text with its ET seconds, while "fields" pairs ET seconds with the text
  // to be written.
  struct ExpectedLine {
    std::string kind;
    std::string first;
    std::string second;
  };

  // Returns the lines of one kind in file order. A file that cannot be opened gives an empty list
  // and no error, and a loop over that list checks nothing.
  std::vector<ExpectedLine> expected(std::string const &kind) {
    std::ifstream in(OrvaTest::sourceDir() + "/src/naif/NaifTimeExpected.txt");
    std::vector<ExpectedLine> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      ExpectedLine e;
      // Fields are split at white space, so a time text in the file must not contain a blank.
      words >> e.kind >> e.first >> e.second;
      if (e.kind == kind) lines.push_back(e);
    }
    return lines;
  }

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

  std::string lsk() {
    return OrvaTest::testTree() + "/data/kernels/lsk/naif0001.tls";
  }

  // Returns what timout_c writes when told that length characters are available, counting the
  // terminating null.
  std::string out(double et, char const *picture, int length = 64) {
    // One spare character, so that the text ends even where timout_c writes nothing.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    timout_c(et, picture, length, buffer.data());
    return buffer.data();
  }

  double et(std::string const &text) {
    // No expected value is near -1e300, so a conversion that fails and writes nothing shows up as
    // a mismatch.
    double value = -1.0e300;
    str2et_c(text.c_str(), &value);
    return value;
  }

  //! Days from 2000-01-01 of an ISO date, by the proleptic Gregorian rule.
  long days(int y, int m, int d) {
    // January and February count as months of the year before, so that the leap day falls at the
    // end of the counted year.
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // 730425 is what the rest of the sum gives for 2000-01-01: era 4, yoe 399 and doy 306 make
    // 584388 + 145635 + 99 - 3 + 306. That date therefore returns 0.
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 730425;
  }

  // Gives each test a fresh state with just the leap-second kernel loaded. Error state and loaded
  // kernels outlast a single call, so both are cleared on either side of a test.
  class NaifTime : public ::testing::Test {
    protected:
      void SetUp() override {
        reset_c();
        kclear_c();
        furnsh_c(lsk().c_str());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // kernel that did not load.
        ASSERT_FALSE(failed_c()) << longMessage();
      }
      void TearDown() override {
        reset_c();
        kclear_c();
      }
  };
}

TEST_F(NaifTime, UtcMatchesTheKernelFormulaAndAstropy) {
  std::vector<ExpectedLine> formula = expected("formula");
  // Guards against a missing or cut file, with which the loop below would pass without checking
  // anything.
  ASSERT_GT(formula.size(), 40u);
  for (ExpectedLine const &e : formula) {
    double want = std::stod(e.second);
    // 1e-9 s, or a few units of the last place of the double.
    EXPECT_NEAR(et(e.first), want, std::max(1e-9, 8e-16 * std::fabs(want))) << e.first;
    double utc = -1.0;
    utc2et_c(e.first.c_str(), &utc);
    // Compared exactly: for a text that names no time system, both entry points must give the same
    // double.
    EXPECT_EQ(utc, et(e.first));
  }
  std::vector<ExpectedLine> astropy = expected("astropy");
  ASSERT_GT(astropy.size(), 40u);
  for (ExpectedLine const &e : astropy) {
    // The tolerance is wider than for the formula because the kernel has only one sine term for
    // TDB minus TDT, while astropy uses a fuller series.
    EXPECT_NEAR(et(e.first), std::stod(e.second), 1e-4) << e.first;
  }
  EXPECT_FALSE(failed_c()) << longMessage();
}

TEST_F(NaifTime, KernelLeapSecondsAreErfasAndEndTheirDays) {
  double values[200];
  SpiceInt n = 0;
  SpiceBoolean found = SPICEFALSE;
  gdpool_c("DELTET/DELTA_AT", 0, 200, &n, values, &found);
  ASSERT_TRUE(found);
  std::vector<ExpectedLine> leaps = expected("leap");
  // The pool holds pairs: the leap-second count at even indexes and the date from which it applies
  // at odd ones.
  ASSERT_EQ(static_cast<size_t>(n), 2 * leaps.size());
  for (size_t i = 0; i < leaps.size(); i++) {
    int y = std::stoi(leaps[i].first.substr(0, 4));
    int m = std::stoi(leaps[i].first.substr(5, 2));
    EXPECT_EQ(values[2 * i], std::stod(leaps[i].second)) << leaps[i].first;
    // Kernel dates count seconds from 2000-01-01 12:00, hence the half day taken off. For
    // 1972-01-01, days gives -10227 and the value is -10227 * 86400 - 43200 = -883656000.
    EXPECT_EQ(values[2 * i + 1], days(y, m, 1) * 86400.0 - 43200.0) << leaps[i].first;
    // The first entry opens the table, so no earlier count exists from which a leap second could
    // be seen.
    if (i == 0) continue;
    // The day before a leap date ends with second 60, which is one second
    // before the next day starts.
    char before[64];
    timout_c(et(leaps[i].first + "T00:00:00") - 0.75, "YYYY-MM-DDTHR:MN:SC.##", 64, before);
    std::string text = before;
    // The first 11 characters are the date and the "T". Starting 0.75 s before midnight lands a
    // quarter of a second into second 60.
    EXPECT_EQ(text.substr(11), "23:59:60.25") << text;
    // Reading the text back checks the other direction: second 60 must be accepted on this day and
    // lie 0.75 s before midnight.
    double leap = et(text);
    EXPECT_NEAR(et(leaps[i].first + "T00:00:00") - leap, 0.75, 1e-6) << text;
  }
  EXPECT_FALSE(failed_c()) << longMessage();
}

TEST_F(NaifTime, TimoutMatchesErfaFields) {
  for (ExpectedLine const &e : expected("fields")) {
    EXPECT_EQ(out(std::stod(e.first), "YYYY-MM-DDTHR:MN:SC.#######::RND"), e.second) << e.first;
  }
  for (ExpectedLine const &e : expected("approx")) {
    std::string text = out(std::stod(e.first), "YYYY-MM-DDTHR:MN:SC.#######::RND");
    // Compared as instants, not as text, so that a difference in the last digits, or a carry it
    // causes, stays within the tolerance.
    EXPECT_NEAR(et(text), et(e.second), 2e-6) << text << " " << e.second;
  }
  EXPECT_FALSE(failed_c()) << longMessage();
}

TEST_F(NaifTime, PicturesFieldByField) {
  // Chosen so that rounding to seven decimals carries through the seconds into the minute, while
  // cutting at three decimals still gives 59.999.
  double t = et("1999-03-21T12:34:59.99999998");
  struct Case { char const *picture; char const *text; };
  Case const cases[] = {
    {"YYYY", "1999"}, {"MM", "03"}, {"DD", "21"}, {"HR", "12"}, {"MN", "34"}, {"DOY", "080"},
    {"SC.#######::RND", "00.0000000"}, {"SC.###", "59.999"}, {"SC", "59"},
    {"YYYY-MM-DDTHR:MN:SC.#######::RND", "1999-03-21T12:35:00.0000000"},
    {"HR:MN::RND", "12:35"}, {"DOY // YYYY", "080 // 1999"}, {"SC.##::TRUNC", "59.99"},
    {"no fields", "no fields"},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(out(t, c.picture), c.text) << c.picture;
  }
  EXPECT_EQ(out(et("0999-07-04T01:02:03"), "YYYY-MM-DD"), "0999-07-04");
  // Rounding 59.6 s up crosses the year's end. The day number and the year must both follow, so
  // the instant has to be rounded before any field is written.
  EXPECT_EQ(out(et("2000-12-31T23:59:59.6"), "DOY SC::RND YYYY"), "001 00 2001");
  // A length of 5 leaves room for four characters and the terminating null, so the text is cut to
  // the year.
  EXPECT_EQ(out(t, "YYYY-MM-DD", 5), "1999");
  EXPECT_FALSE(failed_c()) << longMessage();

  struct Bad { char const *picture; int length; char const *shortMessage; };
  for (Bad const &b : {Bad{"YYYY::LOCAL", 64, "SPICE(BADTIMEPICTURE)"},
                       Bad{"SC.##########", 64, "SPICE(BADTIMEPICTURE)"},
                       Bad{"YYYY", 1, "SPICE(STRINGTOOSHORT)"}}) {
    out(t, b.picture, b.length);
    EXPECT_EQ(shortMessage(), b.shortMessage) << b.picture;
    // An error stays set until it is reset, and would otherwise be read as the result of the next
    // case.
    reset_c();
  }
  out(1e300, "YYYY");
  EXPECT_EQ(shortMessage(), "SPICE(TIMEOUTOFBOUNDS)");
}

TEST_F(NaifTime, TextFormsOfOneInstant) {
  double noon = et("2000-01-01T12:00:00");
  char const *utcForms[] = {
    "2000-01-01T12:00:00.000Z", "2000 JAN 01 12:00", "January 1, 2000 12:00:00.000",
    "1 jan 2000 12:00:00", "2000-001T12:00:00", "2000-001 // 12:00:00", "2000-Jan-01 12:00 UTC",
    "UTC 2000/01/01 12:00:00", "JD 2451545.0", "2451545 JD", "JDUTC 2451545.0",
    "2000-01-01 12:00.0",
  };
  for (char const *form : utcForms) {
    // Exact equality: calendar, day-of-year and Julian-date forms must all arrive at the same
    // double.
    EXPECT_EQ(et(form), noon) << form;
  }
  struct Case { char const *text; double et; };
  // TDT differs from TDB by K sin E with M = M0 at J2000.
  double m0 = 6.239996;
  // About -7.27e-5 s, so noon TDT lies that little before ET 0.
  double tdtAtJ2000 = 1.657e-3 * std::sin(m0 + 1.671e-2 * std::sin(m0));
  Case const cases[] = {
    {"2000-01-01T12:00:00 TDB", 0.0}, {"JDTDB 2451545.0", 0.0}, {"JD 2451545.5 TDB", 43200.0},
    {"2000-01-02 TDB", 43200.0}, {"2000-01-01T12:00:00 TDT", tdtAtJ2000},
    {"JDTDT 2451545", tdtAtJ2000},
  };
  for (Case const &c : cases) {
    EXPECT_NEAR(et(c.text), c.et, 1e-11) << c.text;
  }
  // ET - UTC at J2000: 32 leap seconds, 32.184 s and K sin E (M moves little in 64 s).
  EXPECT_NEAR(noon, 64.184 + tdtAtJ2000, 1e-7);
  EXPECT_FALSE(failed_c()) << longMessage();
}

TEST_F(NaifTime, UnreadableTextsLeaveErrorsAndTheValue) {
  // Some of these fail on form, others only on the calendar. Second 60 is refused on 2000-01-01,
  // which has no leap second, and on 1999-12-31 because TDB has none.
  char const *texts[] = {
    "", "2000-13-01", "2000-02-30", "1999-366", "2000-01-01T24:00:00", "2000-01-01T12:60",
    "2000-01-01T23:59:60", "FOO 1 2000", "12:00:00", "2000-01-01T12:00:00 XYZ", "JD",
    "2000-01-01 TDB TDT", "2000-01-01 12:30.5:00", "2000-01-01T12:00:00 TDB 60",
    "2000 JAN FEB 1", "2000-01-01T12:00:00?", "31 12 2000", "1999-12-31T23:59:60 TDB",
    "10000-01-01", "JD 99999999999999999999", "2000-01-01T99999999999:00",
    "99999999999-001",
  };
  for (char const *text : texts) {
    // An arbitrary start value, which shows that a failed call leaves the caller's variable as it
    // was.
    double value = 17.0;
    str2et_c(text, &value);
    EXPECT_EQ(shortMessage(), "SPICE(UNPARSEDTIME)") << "'" << text << "'";
    EXPECT_EQ(value, 17.0) << text;
    reset_c();
  }
  double value = 17.0;
  // utc2et_c refuses a text that names another time system, with an error of its own, although
  // str2et_c reads the same text.
  utc2et_c("2000-01-01T12:00:00 TDB", &value);
  EXPECT_EQ(shortMessage(), "SPICE(INVALIDTIMESTRING)");
  EXPECT_EQ(value, 17.0);
  reset_c();

  // Without leap seconds only TDB converts.
  kclear_c();
  str2et_c("2000-01-01T12:00:00", &value);
  EXPECT_EQ(shortMessage(), "SPICE(NOLEAPSECONDS)");
  reset_c();
  str2et_c("2000-01-01T12:00:00 TDB", &value);
  EXPECT_EQ(value, 0.0);
  timout_c(0.0, "YYYY", 8, nullptr);
  EXPECT_EQ(shortMessage(), "SPICE(STRINGTOOSHORT)");
  reset_c();
  // Output is in UTC, so even ET 0 cannot be written without leap seconds.
  out(0.0, "YYYY");
  EXPECT_EQ(shortMessage(), "SPICE(NOLEAPSECONDS)");
  reset_c();

  // A kernel without the other constants.
  OrvaTest::TempDir dir;
  // The pool has been empty since kclear_c, so the constants cannot come from the kernel that
  // SetUp loaded.
  OrvaTest::writeFile(dir.file("half.tls"), "\\begindata\nDELTET/DELTA_AT = ( 10 @1972-JAN-1 )\n");
  furnsh_c(dir.file("half.tls").c_str());
  str2et_c("2000-01-01T12:00:00", &value);
  EXPECT_EQ(shortMessage(), "SPICE(MISSINGTIMEINFO)");
}
