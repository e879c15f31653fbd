/*
 * Exercises iTime's conversions, comparisons, arithmetic and texts, and its once-per-process
 * loading of the leap-second kernel. The toolkit's kernel pool and error flag, like the class's
 * own loaded flag, belong to the whole process, so the fixture puts pool and error state in order
 * before each of its tests. The two first-use tests need a process in which no iTime has been made
 * yet. They therefore run their bodies in a child process, which reports its verdict through its
 * exit code.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "iException.h"
#include "iTime.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {
  // Counts kernels of every kind in the process-wide pool, so a second load of the leap-second
  // kernel would show as 2.
  SpiceInt loadedKernels() {
    SpiceInt count = 0;
    ktotal_c("ALL", &count);
    return count;
  }

  class iTimeTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // An error left pending by an earlier test would otherwise make the failed_c() checks fail
        // here.
        reset_c();
        // Make sure the class has loaded its kernel once, and that it is loaded now.
        iTime warmUp("2000-01-01T12:00:00 TDB");
        // The class loads its kernel only once per process. After a test that empties the pool,
        // the warm-up does not bring the kernel back, so the fixture furnishes one itself.
        if (loadedKernels() == 0) {
          std::string lsk = OrvaTest::testTree() + "/data/kernels/lsk/naif0001.tls";
          furnsh_c(lsk.c_str());
        }
        ASSERT_FALSE(failed_c());
      }
      void TearDown() override { reset_c(); }
  };

  //! erfa's UTC text with the trailing zeros of the fraction (and a bare point) removed.
  std::string withoutTrailingZeros(std::string text) {
    while (text.back() == '0') text.pop_back();
    // The loop stops at the point, so "10.000" becomes "10." and then "10". The text must have a
    // fraction: a plain "10" would lose its own zero.
    if (text.back() == '.') text.pop_back();
    return text;
  }
}

TEST_F(iTimeTest, DefaultTimeIsJ2000AndTouchesNothing) {
  iTime t;
  EXPECT_EQ(t.Et(), 0.0);
  EXPECT_TRUE(t == iTime(0.0));
  EXPECT_FALSE(t != iTime(0.0));
}

TEST_F(iTimeTest, TextConstructionAndAssignment) {
  iTime noon("2000-01-01T12:00:00");
  // Noon UTC is 32 leap seconds plus 32.184 s after J2000, about 64.184, less a periodic term of
  // some 0.00007 s.
  EXPECT_NEAR(noon.Et(), 64.1839272847, 1e-9);
  iTime t;
  t = "2000-01-01T12:00:00";
  EXPECT_EQ(t, noon);
  t = std::string("2000-01-01T12:00:10");
  // The periodic term differs slightly between the two instants, hence a tolerance instead of
  // equality.
  EXPECT_NEAR(t.Et() - noon.Et(), 10.0, 1e-8);
  t = 5.0;
  EXPECT_EQ(t.Et(), 5.0);
  t.setUtc("2000-01-01T12:00:00");
  EXPECT_EQ(t, noon);
  EXPECT_FALSE(failed_c());

  // utc2et_c takes UTC only; the failure waits for the next check.
  t.setUtc("2000-01-01T12:00:00 TDB");
  EXPECT_TRUE(failed_c());
  EXPECT_THROW(NaifStatus::CheckErrors(), iException);
  iException::Clear();
  iTime bad("not a time");
  EXPECT_THROW(NaifStatus::CheckErrors(), iException);
  iException::Clear();
}

TEST_F(iTimeTest, ComparisonsAreOfTheValues) {
  iTime a(10.0), b(20.0), c(10.0);
  EXPECT_TRUE(a < b && b > a && a <= c && a >= c && a <= b && b >= a && a == c && a != b);
  EXPECT_FALSE(a > b || b < a || a >= b || b <= a || a == b || a != c);
}

TEST_F(iTimeTest, SpecialValuesOfSettingAndAdding) {
  iTime t;
  // Setting and assigning differ: setEt(Null) leaves this time at 0.0, while assigning Null stores
  // it.
  t.setEt(Null);
  EXPECT_EQ(t.Et(), 0.0);
  t.setEt(12.5);
  EXPECT_EQ(t.Et(), 12.5);
  t = Null;
  EXPECT_EQ(t.Et(), Null);

  struct Case { double start, add, result; };
  // A special addend changes nothing (100 + Null stays 100), and a special start stays as it is
  // (Null + 10 stays Null).
  Case const cases[] = {
    {100.0, 10.0, 110.0}, {100.0, Null, 100.0}, {100.0, Lrs, 100.0},
    {Null, 10.0, Null}, {His, 10.0, His}, {0.0, 10.0, 0.0}, {-5.0, -10.0, -15.0},
  };
  for (Case const &c : cases) {
    iTime v(c.start);
    v += c.add;
    EXPECT_EQ(v.Et(), c.result) << c.start << " + " << c.add;
  }
  iTime start(100.0);
  EXPECT_EQ((start + 10.0).Et(), 110.0);
  EXPECT_EQ((10.0 + start).Et(), 110.0);
  EXPECT_EQ(start.Et(), 100.0);
}

TEST_F(iTimeTest, CalendarFieldsAndTexts) {
  iTime t("2003-03-05T07:08:09.25");
  EXPECT_EQ(t.Year(), 2003);
  EXPECT_EQ(t.Month(), 3);
  EXPECT_EQ(t.Day(), 5);
  EXPECT_EQ(t.Hour(), 7);
  EXPECT_EQ(t.Minute(), 8);
  EXPECT_NEAR(t.Second(), 9.25, 1e-7);
  // 31 days of January, 28 of February and 5 of March make 64.
  EXPECT_EQ(t.DayOfYear(), 64);
  EXPECT_EQ(t.YearString(), "2003");
  EXPECT_EQ(t.MonthString(), "3");
  EXPECT_EQ(t.DayString(), "5");
  EXPECT_EQ(t.HourString(), "7");
  EXPECT_EQ(t.MinuteString(), "8");
  EXPECT_EQ(t.SecondString(), "9.25");
  EXPECT_EQ(t.DayOfYearString(), "64");
  // Fourteen significant digits are kept: nine before the point and five after it.
  EXPECT_EQ(iTime(123456789.123456789).EtString(), "123456789.12346");
  EXPECT_EQ(iTime(-0.5).EtString(), "-0.5");
  EXPECT_FALSE(failed_c());
}

TEST_F(iTimeTest, UtcText) {
  struct Case { char const *in; char const *utc; char const *seconds; };
  // Trailing zeros go only from the fraction: whole seconds of 10 stay "10", and 00 gives "0". The
  // year 0999 loses its padding, and a leap second keeps its 60.
  Case const cases[] = {
    {"2000-03-05T01:02:05.25", "2000-03-05T01:02:05.25", "5.25"},
    {"2000-03-05T01:02:05", "2000-03-05T01:02:05", "5"},
    {"2000-03-05T01:02:00", "2000-03-05T01:02:00", "0"},
    {"2000-03-05T01:02:10", "2000-03-05T01:02:10", "10"},
    {"2000-03-05T01:02:59.5", "2000-03-05T01:02:59.5", "59.5"},
    {"2000-12-25T23:02:05.1234567", "2000-12-25T23:02:05.1234567", "5.1234567"},
    {"0999-01-02T03:04:05", "999-01-02T03:04:05", "5"},
    {"1998-12-31T23:59:60.25", "1998-12-31T23:59:60.25", "60.25"},
    // A rounding carry reaches the minute in the UTC text, while the
    // field getters keep their own pictures.
    {"1999-03-21T12:34:59.99999998", "1999-03-21T12:35:00", "0"},
  };
  for (Case const &c : cases) {
    iTime t(c.in);
    EXPECT_EQ(t.UTC(), c.utc) << c.in;
    EXPECT_EQ(t.SecondString(), c.seconds) << c.in;
  }
  // The minute is not carried although UTC() shows 12:35:00, so the separate fields need not
  // recombine into the UTC text.
  EXPECT_EQ(iTime("1999-03-21T12:34:59.99999998").Minute(), 34);
  EXPECT_FALSE(failed_c());
}

TEST_F(iTimeTest, UtcMatchesErfa) {
  std::ifstream in(OrvaTest::sourceDir() + "/src/naif/NaifTimeExpected.txt");
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, et, utc;
    words >> kind >> et >> utc;
    if (kind != "fields") continue;
    EXPECT_EQ(iTime(std::stod(et)).UTC(), withoutTrailingZeros(utc)) << et;
    checked++;
  }
  // Keeps the test from passing when the file cannot be opened or holds no "fields" line.
  EXPECT_GT(checked, 0);
}

TEST_F(iTimeTest, SecondTextConstructionLoadsNoKernel) {
  // With the pool emptied, a kernel loaded by any construction or assignment below would raise the
  // count above 0.
  kclear_c();
  iTime t("2000-01-01T12:00:00 TDB");
  t = "2001-01-01T12:00:00 TDB";
  iTime u(5.0);
  u = 6.0;
  EXPECT_EQ(loadedKernels(), 0);
  EXPECT_FALSE(failed_c());
}

TEST_F(iTimeTest, CurrentTimesHaveNineteenCharacters) {
  std::regex form("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}");
  for (std::string const &now : {iTime::CurrentGMT(), iTime::CurrentLocalTime()}) {
    EXPECT_EQ(now.size(), 19u) << now;
    EXPECT_TRUE(std::regex_match(now, form)) << now;
  }
}

namespace {
  //! In a fresh process: a failed kernel search raises and is retried by the next construction.
  void failedLoadIsRetried() {
    PvlKeyword &base = Preference::Preferences().FindGroup("DataDirectory").FindKeyword("Base");
    // A copy, because SetValue below replaces the keyword's value.
    std::string saved = base[0];
    OrvaTest::TempDir empty;
    base.SetValue(empty.path());
    bool raised = false;
    try {
      iTime t("2000-01-01T12:00:00 TDB");
    }
    catch (iException &) {
      raised = true;
      iException::Clear();
    }
    base.SetValue(saved);
    // Taken between the two constructions: 0 shows that the failed search loaded nothing, so the 1
    // counted at exit comes from the retry.
    SpiceInt before = loadedKernels();
    iTime later("2000-01-01T12:00:00");
    std::exit(raised && before == 0 && loadedKernels() == 1 && !failed_c() ? 0 : 1);
  }
}

TEST(iTimeFirstUse, FailedKernelSearchIsRetried) {
  // This style runs the test program anew for the child, so no earlier test has used iTime there.
  // A plain TEST also keeps the fixture's warm-up out of it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(failedLoadIsRetried(), ::testing::ExitedWithCode(0), "");
}

namespace {
  /**
   * In a fresh process: times made on several threads at once, from numbers
   * and from texts, while the first of them loads the leap-second kernel.
   * Exits 0 when every thread got its time and one kernel was loaded.
   */
  void firstUseOnSeveralThreads() {
    // One element per thread, so the writes need no lock.
    std::vector<double> seconds(8, 0.0);
    OrvaTest::runTogether(8, [&](int i) {
      for (int pass = 0; pass < 20; pass++) {
        if (i % 2 == 0) {
          seconds[i] = iTime(100.0 * i + pass).Et();
        }
        else {
          seconds[i] = iTime("2000-01-01T12:00:00 TDB").Et() + 100.0 * i + pass;
        }
      }
    });
    bool right = true;
    // The last pass is 19, so thread 3 must end with 319. Noon TDB is J2000 itself and adds
    // exactly 0, which allows an exact comparison.
    for (int i = 0; i < 8; i++) right = right && seconds[i] == 100.0 * i + 19;
    std::exit(right && loadedKernels() == 1 && !failed_c() ? 0 : 1);
  }
}

TEST(iTimeFirstUse, ConstructedOnSeveralThreadsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(firstUseOnSeveralThreads(), ::testing::ExitedWithCode(0), "");
}
