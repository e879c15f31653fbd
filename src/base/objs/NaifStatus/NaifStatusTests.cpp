/*
 * Checks how pending toolkit errors become iException entries: their text, their clearing, the
 * modes set by the first check, and the separation of threads. The fixture clears the toolkit's
 * error state around its tests, while the tests empty the iException list themselves. Tests of the
 * first check run in a child process, since the flag behind it is set once per process. The
 * threaded tests collect findings in Problems lists and assert on them in the test's own thread
 * after the workers are done.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "ControlNetTargetRadii.h"
#include "iException.h"
#include "iTime.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {
  class NaifStatusTest : public ::testing::Test {
    protected:
      // Cleared on both sides of a test, because a pending error outlives the call that made it
      // and would be raised by the next test's first check.
      void SetUp() override { reset_c(); }
      void TearDown() override { reset_c(); }
  };

  // The long text is stored first, since sigerr_c is the call that makes the error pending.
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
  // The short message has no entry in the table, so the text falls back to the fixed sentence,
  // with the short and long messages still quoted in brackets.
  signal("SPICE(ORVANOTKNOWN)", "Something unexpected happened to 'file.bsp'.");
  OrvaTest::expectError([] { NaifStatus::CheckErrors(); }, iException::SpiceError,
      "An unknown NAIF error has been encountered. The short explanation provided by NAIF is "
      "[SPICE(ORVANOTKNOWN)]. The Naif error is [Something unexpected happened to 'file.bsp'.]");
  // The default argument asks for a reset, so raising the error also clears it and a second check
  // finds nothing.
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
    // rfind with start 0 can match only at index 0, so this tests that the list begins with the
    // text without fixing what follows it.
    EXPECT_EQ(errors.rfind("**SPICE ERROR** A kernel file does not exist or cannot be opened. "
                           "The short explanation provided by NAIF is [SPICE(NOSUCHFILE)]. "
                           "The Naif error is [The kernel '/no/such/kernel.tls' does not exist, is "
                           "not a regular file or cannot be opened.]", 0), 0u) << errors;
    // The explanation, the short message and the long message share one entry rather than having
    // one each.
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
    // The check also resets the toolkit, so the next case starts with nothing pending.
    OrvaTest::expectError([] { NaifStatus::CheckErrors(); }, iException::SpiceError,
        std::string(c.explanation) + " The short explanation provided by NAIF is [" +
        c.shortMessage + "]. The Naif error is [details]");
  }
}

TEST_F(NaifStatusTest, WithoutResetTheErrorStaysPending) {
  signal("SPICE(ORVATEST)", "kept");
  EXPECT_THROW(NaifStatus::CheckErrors(false), iException);
  // This empties the iException list only; the toolkit's own error state is separate and must
  // still be pending below.
  iException::Clear();
  EXPECT_TRUE(failed_c());
  EXPECT_THROW(NaifStatus::CheckErrors(), iException);
  iException::Clear();
  EXPECT_FALSE(failed_c());
}

// Points the data directory at an empty one, so the explanation table cannot be read while an
// error is pending. The failure to read it is what gets raised, and the toolkit error survives for
// a later check.
TEST_F(NaifStatusTest, UnreadableTableRaisesItsErrorAndKeepsTheToolkitError) {
  OrvaTest::TempDir empty;
  // A reference into the live preferences, so the change reaches the code under test and has to be
  // undone by hand.
  PvlKeyword &base = Preference::Preferences().FindGroup("DataDirectory").FindKeyword("Base");
  std::string saved = base[0];
  base.SetValue(empty.path());
  signal("SPICE(NOSUCHFILE)", "gone");
  try {
    NaifStatus::CheckErrors();
    // Unlike FAIL, ADD_FAILURE does not return from the test, so the saved directory is put back
    // even when nothing was raised.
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
    // REPORT and ALL differ from the modes expected later, so finding RETURN and NONE afterwards
    // shows that the check set them.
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
    // The exit status carries the result to the parent test.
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

// ---------------------------------------------------------------------------
// Errors of several threads

namespace {
  //! Steps that threads take in turn; every wait has a time limit.
  class Steps {
    public:
      void reach(int step) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The step is stored under the lock before the notification, so a thread that starts
        // waiting later still sees it and returns at once.
        m_step = step;
        m_changed.notify_all();
      }

      //! False when the step was not reached within the limit.
      bool waitFor(int step) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The >= lets a waiter for step 1 go on when step 2 has already been reached, and testing
        // the condition covers early notifications and spurious wake-ups.
        return m_changed.wait_for(lock, std::chrono::seconds(30),
                                  [this, step] { return m_step >= step; });
      }

    private:
      std::mutex m_mutex;
      std::condition_variable m_changed;
      int m_step = 0;
  };

  //! What a thread found wrong, checked by the test's own thread afterwards.
  using Problems = std::vector<std::string>;

  //! Checks radii through both lookups and a time conversion, noting what is wrong.
  void radiiAndTime(Problems &problems) {
    // errorsOf turns what the body raises into text, so an unexpected error becomes a noted
    // problem instead of leaving the thread's function.
    std::string errors = OrvaTest::errorsOf([&problems] {
      PvlGroup mars = ControlNetTargetRadii::Lookup("Mars");
      if (std::string(mars["PolarRadius"][0]) != "3376200.0") {
        problems.push_back("Mars polar radius " + std::string(mars["PolarRadius"][0]));
      }
      PvlGroup jupiter = Projection::TargetRadii("Jupiter");
      if (std::string(jupiter["EquatorialRadius"][0]) != "71492000.0") {
        problems.push_back("Jupiter radius " + std::string(jupiter["EquatorialRadius"][0]));
      }
      double et = iTime("2000-01-01T12:00:00").Et();
      if (std::fabs(et - 64.1839272847) > 1e-9) problems.push_back("time " + std::to_string(et));
      // Raises an error that the lookups or the conversion left pending, which would otherwise go
      // unnoticed.
      NaifStatus::CheckErrors();
    });
    if (!errors.empty()) problems.push_back("raised: " + errors);
  }

  /**
   * Checks that the load's error is this thread's own: pending here, raised
   * by this thread's check as a SPICE ERROR naming the file and the short
   * message, and cleared by it.
   */
  void ownFailedLoad(std::string const &file, std::string const &shortMessage,
                     Problems &problems) {
    furnsh_c(file.c_str());
    if (!failed_c()) {
      problems.push_back("nothing pending after loading " + file);
      // With nothing pending the check below would raise nothing, and a second problem would only
      // repeat this one.
      return;
    }
    std::string errors = OrvaTest::errorsOf([] { NaifStatus::CheckErrors(); });
    if (errors.rfind("**SPICE ERROR**", 0) != 0 ||
        errors.find("'" + file + "'") == std::string::npos ||
        errors.find("provided by NAIF is [" + shortMessage + "]") == std::string::npos) {
      problems.push_back("loading " + file + " raised: " + errors);
    }
    if (failed_c()) problems.push_back("still pending after the check of " + file);
  }

  std::string joined(Problems const &problems) {
    std::string all;
    for (size_t i = 0; i < problems.size() && i < 5; i++) all += problems[i] + "\n";
    return all;
  }
}

// Thread 0 fails a load and waits; thread 1 then works, fails a load of its own, resets and lets
// thread 0 go on. Thread 0 must still find its own error, untouched by all that.
TEST_F(NaifStatusTest, AnErrorIsPendingAndRaisedOnlyInTheThreadWhoseCallMadeIt) {
  std::string missing = "/no/such/dir/first.tls";
  std::string other = "/no/such/dir/second.tls";
  Steps steps;
  Problems loader, worker;
  OrvaTest::runTogetherWithin(2, 120, [&](int who) {
    if (who == 0) {
      furnsh_c(missing.c_str());
      // Announced only after the failed load, so what the other thread does next happens while
      // this error is pending.
      steps.reach(1);
      // The other thread looks up, converts, checks and fails a load of its own meanwhile.
      if (!steps.waitFor(2)) {
        loader.push_back("the other thread did not go on");
        return;
      }
      if (!failed_c()) {
        loader.push_back("the error was no longer pending");
        return;
      }
      // Room for 25 characters and the terminating null, the toolkit's length limit for a short
      // message.
      char shortMsg[26];
      getmsg_c("SHORT", 26, shortMsg);
      if (std::string(shortMsg) != "SPICE(NOSUCHFILE)") loader.push_back(shortMsg);
      std::string errors = OrvaTest::errorsOf([] { NaifStatus::CheckErrors(); });
      if (errors.find("'" + missing + "'") == std::string::npos ||
          errors.find(other) != std::string::npos) {
        loader.push_back("raised: " + errors);
      }
      if (failed_c()) loader.push_back("still pending");
      return;
    }
    if (!steps.waitFor(1)) {
      worker.push_back("the load did not happen");
      return;
    }
    if (failed_c()) worker.push_back("the other thread's error is pending here");
    radiiAndTime(worker);
    ownFailedLoad(other, "SPICE(NOSUCHFILE)", worker);
    // A reset here leaves the other thread's error alone.
    reset_c();
    // Reached after the reset, so the loader's checks show that the reset did not touch its error.
    steps.reach(2);
  });
  EXPECT_TRUE(loader.empty()) << joined(loader);
  EXPECT_TRUE(worker.empty()) << joined(worker);
  EXPECT_FALSE(failed_c());
}

TEST_F(NaifStatusTest, RadiiAndTimesStayRightWhileLoadsFailOnOtherThreads) {
  OrvaTest::TempDir dir;
  // Per loading thread: a missing file, a text kernel with a broken
  // assignment and a DAF file cut short, each of its own name.
  const int loaders = 2;
  const int computers = 4;
  struct Bad {
    std::string file;
    char const *shortMessage;
  };
  std::vector<std::vector<Bad>> bad(loaders);
  for (int i = 0; i < loaders; i++) {
    std::string n = std::to_string(i);
    std::string text = dir.path() + "/broken" + n + ".tk";
    // The value list is never closed, which breaks the assignment.
    OrvaTest::writeFile(text, "\\begindata\nBODY499_RADII = ( 1 2\n");
    std::string daf = dir.path() + "/cut" + n + ".bsp";
    // Each loader gets its own copy, so an error naming the other loader's file would reveal a
    // mix-up between threads.
    OrvaTest::copyFile(OrvaTest::testTree() + "/data/kernels/spk/orvatest_truncated.bsp", daf);
    bad[static_cast<size_t>(i)] = {{dir.path() + "/missing" + n + ".tls", "SPICE(NOSUCHFILE)"},
                                   {text, "SPICE(BADVARASSIGN)"},
                                   {daf, "SPICE(FILEREADFAILED)"}};
  }
  // The leap seconds are loaded once for the process, before the threads race.
  iTime("2000-01-01T12:00:00");

  // One list per thread, so no lock is needed; the vector has its full size beforehand and does
  // not move while threads hold references into it.
  std::vector<Problems> problems(static_cast<size_t>(loaders + computers));
  OrvaTest::runTogetherWithin(loaders + computers, 120, [&](int who) {
    Problems &mine = problems[static_cast<size_t>(who)];
    for (int pass = 0; pass < 60 && mine.size() < 5; pass++) {
      if (who < loaders) {
        for (Bad const &b : bad[static_cast<size_t>(who)]) ownFailedLoad(b.file, b.shortMessage, mine);
      }
      else {
        radiiAndTime(mine);
      }
    }
  });
  for (int i = 0; i < loaders + computers; i++) {
    EXPECT_TRUE(problems[static_cast<size_t>(i)].empty())
        << "thread " << i << ":\n" << joined(problems[static_cast<size_t>(i)]);
  }
  SpiceInt count = 0;
  // The count takes in text and SPK kernels, the kinds of the broken files, so a failed load that
  // stayed registered would raise it above 1.
  ktotal_c("TEXT SPK", &count);
  EXPECT_EQ(1, count) << "only the leap seconds stay loaded";
  EXPECT_FALSE(failed_c());
}
