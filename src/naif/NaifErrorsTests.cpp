// Tests of the error state of the NAIF toolkit layer.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "NaifToolkit.h"
#include "OrvaTestSupport.h"

namespace {
  // The error belongs to the thread and outlives a test, so it is cleared on both sides. reset_c
  // does not touch the action and printing settings; tests that change them put them back.
  class NaifErrors : public ::testing::Test {
    protected:
      void SetUp() override { reset_c(); }
      void TearDown() override { reset_c(); }

      // The default of 1841 fits the longest long message and its terminator. The 'x' filling
      // would show up in the result if the call wrote nothing or no terminator. length must be at
      // least 1.
      static std::string message(char const *option, int length = 1841) {
        std::string buffer(static_cast<size_t>(length), 'x');
        getmsg_c(option, length, buffer.data());
        return buffer.c_str();
      }
  };
}

TEST_F(NaifErrors, SignalledErrorIsPendingUntilReset) {
  EXPECT_FALSE(failed_c());
  EXPECT_FALSE(return_c());
  setmsg_c("Body # has # radii, the first #; the file is #.");
  // Each call fills the first '#' still left, so the order of the calls decides which number goes
  // where. The fourth '#' has no call and stays in the text. All of this must come before
  // sigerr_c, which freezes the message.
  errint_c("#", 499);
  errint_c("#", -3);
  errdp_c("#", 2.5);
  sigerr_c("SPICE(ORVATEST)");
  EXPECT_TRUE(failed_c());
  EXPECT_TRUE(return_c());
  EXPECT_EQ(message("SHORT"), "SPICE(ORVATEST)");
  // The option is accepted in lower case too.
  EXPECT_EQ(message("long"), "Body 499 has -3 radii, the first 2.5000000000000E+00; the file is #.");

  reset_c();
  EXPECT_FALSE(failed_c());
  EXPECT_EQ(message("SHORT"), "");
  EXPECT_EQ(message("LONG"), "");
}

TEST_F(NaifErrors, FirstErrorStaysWhileOneIsPending) {
  setmsg_c("first");
  sigerr_c("SPICE(FIRST)");
  // While an error is pending these three calls return without touching either message.
  setmsg_c("second");
  errint_c("#", 1);
  sigerr_c("SPICE(SECOND)");
  EXPECT_EQ(message("SHORT"), "SPICE(FIRST)");
  EXPECT_EQ(message("LONG"), "first");
}

TEST_F(NaifErrors, MessagesAreCutToTheirLimitsAndTheBuffer) {
  setmsg_c(std::string(3000, 'L').c_str());
  // This name has 32 characters and is cut to 25, which loses its closing bracket.
  sigerr_c("SPICE(AVERYLONGSHORTMESSAGENAME)");
  EXPECT_EQ(message("SHORT"), std::string("SPICE(AVERYLONGSHORTMESSAGENAME)").substr(0, 25));
  EXPECT_EQ(message("LONG").size(), 1840u);
  // The length includes the terminator: 6 leaves five characters, and 1 leaves none.
  EXPECT_EQ(message("SHORT", 6), "SPICE");
  EXPECT_EQ(message("LONG", 1), "");
}

TEST_F(NaifErrors, ActionAndPrintingAreStoredAndReported) {
  char value[32];
  erract_c("GET", 32, value);
  // The starting settings. They are shared by the process, so this relies on other tests restoring
  // them.
  EXPECT_STREQ(value, "RETURN");
  errprt_c("GET", 32, value);
  EXPECT_STREQ(value, "NONE");

  char report[32] = "report";
  erract_c("SET", 32, report);
  erract_c("get", 32, value);
  EXPECT_STREQ(value, "REPORT");
  char all[32] = "ALL";
  errprt_c("SET", 32, all);
  // A length of 3 leaves two characters and the terminator, so "ALL" comes back as "AL".
  errprt_c("GET", 3, value);
  EXPECT_STREQ(value, "AL");
  EXPECT_FALSE(failed_c());

  // Put back for the tests that follow, since reset_c in TearDown leaves the settings alone.
  char returnMode[32] = "RETURN";
  erract_c("SET", 32, returnMode);
  char none[32] = "NONE";
  errprt_c("SET", 32, none);
}

TEST_F(NaifErrors, BadSettingsSignalErrors) {
  struct Case { char const *op; char const *value; char const *shortMessage; };
  Case const cases[] = {
    {"SET", "EXPLODE", "SPICE(INVALIDACTION)"},
    {"PUT", "RETURN", "SPICE(INVALIDOPERATION)"},
  };
  for (Case const &c : cases) {
    char value[32];
    // erract_c takes a writable buffer because GET stores into it, so the constant is copied
    // first.
    std::snprintf(value, sizeof value, "%s", c.value);
    erract_c(c.op, 32, value);
    EXPECT_TRUE(failed_c()) << c.op << " " << c.value;
    EXPECT_EQ(message("SHORT"), c.shortMessage);
    reset_c();
  }
  char value[32];
  erract_c("GET", 32, value);
  // The refused calls must not have changed the stored action.
  EXPECT_STREQ(value, "RETURN");

  getmsg_c("EXPLAIN", 32, value);
  EXPECT_EQ(message("SHORT"), "SPICE(INVALIDMSGTYPE)");
}

TEST_F(NaifErrors, TracebackCallsLeaveTheStateAlone) {
  for (int i = 0; i < 150; i++) chkin_c("DEEP_ROUTINE");
  // The 150 check-ins store 100 names and only count the other 50. The first 50 check-outs lower
  // the count, the next 100 also remove names, and the last 10 find depth 0 and do nothing.
  for (int i = 0; i < 160; i++) chkout_c("DEEP_ROUTINE");
  EXPECT_FALSE(failed_c());
}

TEST_F(NaifErrors, EachThreadHasItsOwnError) {
  // This thread's error, pending while the other thread works.
  setmsg_c("mine");
  sigerr_c("SPICE(MINE)");
  std::vector<std::string> seen;
  double value = 0.0;
  // A single worker fills seen, so the list needs no lock.
  OrvaTest::runTogetherWithin(1, 60, [&](int) {
    // Nothing is pending here, and this thread's calls work.
    seen.push_back(failed_c() ? "pending" : "clear");
    seen.push_back(message("SHORT"));
    double three = 3.0;
    // The pool is shared, but the calls must work here although the starting thread has an error
    // pending.
    pdpool_c("ORVA_THREADS_VALUE", 1, &three);
    SpiceInt n = 0;
    SpiceBoolean found = SPICEFALSE;
    gdpool_c("ORVA_THREADS_VALUE", 0, 1, &n, &value, &found);
    // Its own error and reset touch only its own state.
    setmsg_c("theirs");
    sigerr_c("SPICE(THEIRS)");
    seen.push_back(message("SHORT") + " " + message("LONG"));
    reset_c();
    seen.push_back(failed_c() ? "pending" : "clear");
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"clear", "", "SPICE(THEIRS) theirs", "clear"}));
  EXPECT_EQ(value, 3.0);
  EXPECT_TRUE(failed_c());
  EXPECT_EQ(message("SHORT"), "SPICE(MINE)");
  EXPECT_EQ(message("LONG"), "mine");
  // Cleared before kclear_c, which then removes the pool variable the worker stored.
  reset_c();
  kclear_c();
  // The settings are the process's.
  char report[32] = "REPORT";
  // Unlike an error, a setting made on one thread is seen by the others.
  OrvaTest::runTogetherWithin(1, 60, [&](int) { erract_c("SET", 32, report); });
  char action[32];
  erract_c("GET", 32, action);
  EXPECT_STREQ(action, "REPORT");
  char returnMode[32] = "RETURN";
  erract_c("SET", 32, returnMode);
}
