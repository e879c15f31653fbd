#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "iException.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {
  class NaifStatusTest : public ::testing::Test {
    protected:
      void SetUp() override { reset_c(); }
      void TearDown() override { reset_c(); }
  };

  void signal(char const *shortMessage, char const *longMessage) {
    setmsg_c(longMessage);
    sigerr_c(shortMessage);
  }
}

TEST_F(NaifStatusTest, NoPendingErrorLeavesTheErrorListAlone) {
  iException::Message(iException::UserError, "an earlier error", "here", 1);
  std::string before = iException::Errors();
  NaifStatus::CheckErrors();
  NaifStatus::CheckErrors(false);
  EXPECT_EQ(iException::Errors(), before);
  iException::Clear();
}

TEST_F(NaifStatusTest, UnknownMessagesGiveTheFixedText) {
  signal("SPICE(ORVANOTKNOWN)", "Something unexpected happened to 'file.bsp'.");
  OrvaTest::expectError([] { NaifStatus::CheckErrors(); }, iException::SpiceError,
      "An unknown NAIF error has been encountered. The short explanation provided by NAIF is "
      "[SPICE(ORVANOTKNOWN)]. The Naif error is [Something unexpected happened to 'file.bsp'.]");
  EXPECT_FALSE(failed_c());
  EXPECT_NO_THROW(NaifStatus::CheckErrors());
}

TEST_F(NaifStatusTest, KnownMessagesAreExplainedAndTheReportHoldsOneEntry) {
  furnsh_c("/no/such/kernel.tls");
  try {
    NaifStatus::CheckErrors();
    FAIL() << "no error";
  }
  catch (iException &e) {
    EXPECT_EQ(e.Type(), iException::SpiceError);
    std::string errors = iException::Errors();
    EXPECT_EQ(errors.rfind("**SPICE ERROR** A kernel file does not exist or cannot be opened. "
                           "The short explanation provided by NAIF is [SPICE(NOSUCHFILE)]. "
                           "The Naif error is [The kernel '/no/such/kernel.tls' does not exist, is "
                           "not a regular file or cannot be opened.]", 0), 0u) << errors;
    EXPECT_EQ(iException::PvlErrors().Groups(), 1);
  }
  iException::Clear();
  EXPECT_FALSE(failed_c());
}

TEST_F(NaifStatusTest, TheLayersMessagesHaveExplanations) {
  struct Case { char const *shortMessage; char const *explanation; };
  Case const cases[] = {
    {"SPICE(NOSUCHFILE)", "A kernel file does not exist or cannot be opened."},
    {"SPICE(BADVARASSIGN)", "A text kernel holds an assignment that is not of the form NAME = "
                            "value or NAME += value."},
    {"SPICE(KERNELVARNOTFOUND)", "A required kernel variable was not found; a kernel may not be "
                                 "loaded."},
    {"SPICE(UNPARSEDTIME)", "A time text could not be read."},
    {"SPICE(NOLEAPSECONDS)", "No leap-second kernel is loaded, so UTC times cannot be converted."},
    {"SPICE(NOTAROTATION)", "A matrix that should be a rotation is not one."},
  };
  for (Case const &c : cases) {
    signal(c.shortMessage, "details");
    OrvaTest::expectError([] { NaifStatus::CheckErrors(); }, iException::SpiceError,
        std::string(c.explanation) + " The short explanation provided by NAIF is [" +
        c.shortMessage + "]. The Naif error is [details]");
  }
}

TEST_F(NaifStatusTest, WithoutResetTheErrorStaysPending) {
  signal("SPICE(ORVATEST)", "kept");
  EXPECT_THROW(NaifStatus::CheckErrors(false), iException);
  iException::Clear();
  EXPECT_TRUE(failed_c());
  EXPECT_THROW(NaifStatus::CheckErrors(), iException);
  iException::Clear();
  EXPECT_FALSE(failed_c());
}

TEST_F(NaifStatusTest, UnreadableTableRaisesItsErrorAndKeepsTheToolkitError) {
  OrvaTest::TempDir empty;
  PvlKeyword &base = Preference::Preferences().FindGroup("DataDirectory").FindKeyword("Base");
  std::string saved = base[0];
  base.SetValue(empty.path());
  signal("SPICE(NOSUCHFILE)", "gone");
  try {
    NaifStatus::CheckErrors();
    ADD_FAILURE() << "no error";
  }
  catch (iException &e) {
    EXPECT_NE(e.Type(), iException::SpiceError);
    EXPECT_NE(iException::Errors().find("NaifErrors.trn"), std::string::npos)
        << iException::Errors();
  }
  iException::Clear();
  base.SetValue(saved);
  EXPECT_TRUE(failed_c());
  EXPECT_THROW(NaifStatus::CheckErrors(), iException);
  iException::Clear();
}

namespace {
  //! Sets other modes, runs the first check and exits with 0 when RETURN and NONE are set.
  void firstCheck() {
    char report[32] = "REPORT";
    erract_c("SET", 32, report);
    char all[32] = "ALL";
    errprt_c("SET", 32, all);
    NaifStatus::CheckErrors();
    char action[32];
    char print[32];
    erract_c("GET", 32, action);
    errprt_c("GET", 32, print);
    bool set = std::string(action) == "RETURN" && std::string(print) == "NONE";
    std::exit(set ? 0 : 1);
  }
}

TEST(NaifStatusFirstUse, FirstCheckSetsReturnModeEvenWithoutAnError) {
  // In a freshly started process, so that this check is the process's first.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(firstCheck(), ::testing::ExitedWithCode(0), "");
}

namespace {
  /**
   * In a fresh process: the first checks, made on several threads at once,
   * raise nothing and leave RETURN and NONE set; exits with 0 when they did.
   */
  void firstChecksOnSeveralThreads() {
    char report[32] = "REPORT";
    erract_c("SET", 32, report);
    std::atomic<int> raised(0);
    OrvaTest::runTogether(8, [&raised](int) {
      for (int pass = 0; pass < 20; pass++) {
        try {
          NaifStatus::CheckErrors();
        }
        catch (iException &) {
          iException::Clear();
          raised++;
        }
      }
    });
    char action[32];
    char print[32];
    erract_c("GET", 32, action);
    errprt_c("GET", 32, print);
    bool set = std::string(action) == "RETURN" && std::string(print) == "NONE";
    std::exit(set && raised == 0 ? 0 : 1);
  }
}

TEST(NaifStatusFirstUse, FirstChecksOnSeveralThreadsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(firstChecksOnSeveralThreads(), ::testing::ExitedWithCode(0), "");
}
