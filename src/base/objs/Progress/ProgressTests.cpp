/*
 * Tests Progress by setting its two preferences, running checks and comparing the captured
 * standard output or the error text. The preferences have to be set before a Progress is built,
 * because its constructor reads them and later changes do not reach the object. The helper
 * captured isolates the output of one call, so a test can tell which check printed what.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application.h"
#include "OrvaTestSupport.h"
#include "iException.h"
#include "Preference.h"
#include "Progress.h"
#include "PvlContainer.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;
using OrvaTest::errorsOf;

namespace {

  // Replace puts the new value in place of an existing keyword, so repeated calls in a loop do not
  // pile up entries.
  void setUserInterface(std::string const &name, std::string const &value) {
    PvlGroup &ui = Preference::Preferences(false).FindGroup("UserInterface");
    ui.AddKeyword(PvlKeyword(name, value), PvlContainer::Replace);
  }

  // A capture has to be ended before the next one can start, so it is also closed when f throws;
  // the exception then goes on to the caller.
  std::string captured(std::function<void()> const &f) {
    testing::internal::CaptureStdout();
    try {
      f();
    }
    catch (...) {
      testing::internal::GetCapturedStdout();
      throw;
    }
    return testing::internal::GetCapturedStdout();
  }
}

// Six checks are one before the first step and one after each of the five. Each step is worth 20%,
// so each later check prints two percentages, and the seventh check throws.
TEST(Progress, FiveStepsWithIncrementTenOnTheTerminal) {
  setUserInterface("ProgressBarPercent", "10");
  setUserInterface("ProgressBar", "On");
  Progress p;
  p.SetText("Copying");
  p.SetMaximumSteps(5);
  std::string out = captured([&] { for (int i = 0; i < 6; i++) p.CheckStatus(); });
  EXPECT_EQ("Copying\n0% Processed\r10% Processed\r20% Processed\r30% Processed\r"
            "40% Processed\r50% Processed\r60% Processed\r70% Processed\r80% Processed\r"
            "90% Processed\r100% Processed\n", out);
  EXPECT_EQ("**PROGRAMMER ERROR** Step exceeds maximumSteps in [Progress::CheckStatus]",
            errorsOf([&] { p.CheckStatus(); }));
}

TEST(Progress, EachCheckReportsTheReachedPercentages) {
  setUserInterface("ProgressBarPercent", "1");
  setUserInterface("ProgressBar", "on");
  Progress p;
  p.SetMaximumSteps(200);
  // One step of 200 is half a percent, so every second check reaches a new percentage.
  std::vector<std::string> expected = {"Working\n0% Processed\r", "", "1% Processed\r", "",
                                       "2% Processed\r"};
  // Capturing each check on its own shows when a percentage appears, not just that it does.
  for (std::string const &e : expected) {
    EXPECT_EQ(e, captured([&] { p.CheckStatus(); }));
  }
}

// The first check passes because step 0 does not exceed a maximum of 0; it leaves the count at 1,
// so the second throws.
TEST(Progress, NoStepsReportsTheTextOnly) {
  setUserInterface("ProgressBar", "ON");
  Progress p;
  p.SetMaximumSteps(0);
  EXPECT_EQ("Working\n", captured([&] { p.CheckStatus(); }));
  EXPECT_EQ("**PROGRAMMER ERROR** Step exceeds maximumSteps in [Progress::CheckStatus]",
            errorsOf([&] { p.CheckStatus(); }));
}

// Only the word "on", in upper or lower case, turns printing on; other words of assent such as
// "Yes" leave it off.
TEST(Progress, ProgressBarValues) {
  struct Case { std::string value; bool prints; };
  for (Case c : std::vector<Case>{{"on", true}, {"On", true}, {"ON", true},
                                  {"Yes", false}, {"True", false}, {"Off", false}}) {
    setUserInterface("ProgressBar", c.value);
    Progress p;
    p.SetMaximumSteps(2);
    // Three checks use up two steps, so the fourth must throw whether or not anything was printed.
    std::string out = captured([&] { for (int i = 0; i < 3; i++) p.CheckStatus(); });
    EXPECT_EQ(c.prints, !out.empty()) << c.value;
    // Counting and its errors do not depend on printing.
    EXPECT_NE("", errorsOf([&] { p.CheckStatus(); })) << c.value;
  }
}

// 20 divides 100 but is still refused, as it is not among the four accepted values.
TEST(Progress, InvalidIncrementPreference) {
  for (std::string value : {"3", "0", "20"}) {
    setUserInterface("ProgressBarPercent", value);
    EXPECT_EQ("**USER ERROR** Invalid preference for [ProgressBarPercent] in group [UserInterface] "
              "must be 1, 2, 5, or 10", errorsOf([] { Progress p; })) << value;
  }
  // Text that is no number fails in the conversion, before the range test is reached.
  setUserInterface("ProgressBarPercent", "ten");
  EXPECT_NE(std::string::npos, errorsOf([] { Progress p; }).find("PARSE ERROR"));
}

TEST(Progress, StepCountErrors) {
  setUserInterface("ProgressBar", "Off");
  Progress p;
  EXPECT_EQ("**PROGRAMMER ERROR** Value for [steps] must be greater than or equal to zero in "
            "[Progress::SetMaximumSteps]", errorsOf([&] { p.SetMaximumSteps(-1); }));
  p.SetMaximumSteps(5);
  EXPECT_EQ("**PROGRAMMER ERROR** Value for [steps] must not be zero in [Progress::AddSteps]",
            errorsOf([&] { p.AddSteps(0); }));
  for (int i = 0; i < 5; i++) p.CheckStatus();  // current step is now 5
  // Taking 3 from 5 leaves a maximum of 2, below the current step 5.
  EXPECT_EQ("**PROGRAMMER ERROR** Step exceeds maximumSteps in [Progress::AddSteps]",
            errorsOf([&] { p.AddSteps(-3); }));
  // The shortened maximum stays: the next check is beyond it.
  EXPECT_NE("", errorsOf([&] { p.CheckStatus(); }));

  Progress q;
  q.SetMaximumSteps(2);
  // No check has run, so step 0 does not exceed the new maximum 0, and the second test in AddSteps
  // is the one that throws.
  EXPECT_EQ("**PROGRAMMER ERROR** Maximum steps must be greater than zero in [Progress::AddSteps]",
            errorsOf([&] { q.AddSteps(-2); }));
}

TEST(Progress, AddStepsContinuesFromTheCurrentPercent) {
  setUserInterface("ProgressBarPercent", "10");
  setUserInterface("ProgressBar", "On");
  Progress p;
  p.SetMaximumSteps(2);
  captured([&] { p.CheckStatus(); p.CheckStatus(); });  // 0..50 reported
  p.AddSteps(8);                                         // now 1 of 10 steps done
  EXPECT_EQ("", captured([&] { p.CheckStatus(); }));    // 20% < next percent 60
  // A new maximum starts over: text and 0% are due again, although 50% was already reported.
  p.SetMaximumSteps(1);
  EXPECT_EQ("Working\n0% Processed\r", captured([&] { p.CheckStatus(); }));
}

// With an Application present the text comes out behind the program name, while the percentages
// look as they do on the plain terminal.
TEST(Progress, ReportsGoThroughTheApplication) {
  setUserInterface("ProgressBarPercent", "5");
  setUserInterface("ProgressBar", "On");
  // A program of the test tree: its description is found under $ZEZUZODU/bin/xml/.
  char arg0[] = "apptest";
  char arg1[] = "MODE=ok";
  char *argv[] = {arg0, arg1, nullptr};
  int argc = 2;
  Application app(argc, argv);
  Progress p;
  p.SetText("Reading");
  p.SetMaximumSteps(1);
  EXPECT_EQ("apptest: Reading\n0% Processed\r", captured([&] { p.CheckStatus(); }));
  std::string last;
  // The single step takes the count from 0% to 100%, so one check prints everything from 5 to 100.
  for (int percent = 5; percent < 100; percent += 5) last += std::to_string(percent) + "% Processed\r";
  last += "100% Processed\n";
  EXPECT_EQ(last, captured([&] { p.CheckStatus(); }));
}
