/*
 * Runs the session log inside a real program object and checks what it holds, how it prints and
 * what reaches the log file. The fixture makes a new Application for each test, and tears down the
 * log, the application and the changed preferences in that order. Because the log reads its
 * preferences when it is constructed, tests set them first and then ask for a restarted log.
 * Printed or written logs are parsed back as PVL, so most checks are on group names and order, not
 * on layout.
 */
#include <list>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "Application.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SessionLog.h"

#include "../../../../test/programs/ProgramRun.h"

using namespace Orva;

namespace {

  /**
   * A program object made in this test program for apptest's description,
   * with the session log preferences of each test. The argument words live
   * as long as the program: the Qt core application object keeps them.
   */
  class SessionLogTest : public ::testing::Test {
    protected:
      void SetUp() override {
        static OrvaTest::TempDir programDir;
        // Lists, not vectors, because adding to a std::list leaves earlier elements where they
        // are. The pointers handed to earlier application objects therefore stay valid as later
        // tests add their words.
        static std::list<std::vector<std::string> > words;
        static std::list<std::vector<char *> > pointers;
        static int argc = 2;

        Preference &prefs = Preference::Preferences();
        // Set before the copy is taken, so this value stays in force when TearDown restores the
        // preferences.
        prefs.FindGroup("CubeCustomization").FindKeyword("Format").SetValue("Attached");
        m_saved = prefs;

        std::string program = programDir.file("apptest");
        // The description goes beside the program path under the same name with ".xml" added, so
        // that it belongs to the program name passed as the first word.
        OrvaTest::copyFile(ProgramRun::description(), program + ".xml");
        words.push_back({program, "MODE=log"});
        pointers.emplace_back();
        // These point into the strings stored in words, which must not be changed from here on.
        // The null after them closes the array as for the arguments of main.
        for (std::string &w : words.back()) pointers.back().push_back(&w[0]);
        pointers.back().push_back(nullptr);
        // The variable is shared by all tests and passed by reference to Qt, which may lower it,
        // so it is set again for each application.
        argc = 2;
        m_app.reset(new Application(argc, pointers.back().data()));
      }

      void TearDown() override {
        // The log goes first, while the application still exists. Resetting the application then
        // leaves iApp null, which the last test relies on.
        SessionLog::Shutdown();
        m_app.reset();
        // Assigning through the Pvl base puts the saved content back into the one Preference
        // object, so references to that object remain good.
        static_cast<Pvl &>(Preference::Preferences()) = m_saved;
      }

      static void set(char const *keyword, std::string const &value) {
        // Takes effect on the next log that is made; a log that already exists keeps the values it
        // read.
        Preference::Preferences().FindGroup("SessionLog").FindKeyword(keyword).SetValue(value);
      }

      static std::string text(SessionLog &log) {
        std::ostringstream os;
        // Printing is not a pure read: the operator first adds the accounting group if the log has
        // not been completed yet.
        os << log;
        return os.str();
      }

      static Pvl read(std::string const &text) {
        std::istringstream is(text);
        Pvl pvl;
        is >> pvl;
        return pvl;
      }

      static std::vector<std::string> groupNames(PvlObject const &object) {
        std::vector<std::string> names;
        for (int g = 0; g < object.Groups(); g++) names.push_back(object.Group(g).Name());
        return names;
      }

      OrvaTest::TempDir dir;

    private:
      Pvl m_saved;
      std::unique_ptr<Application> m_app;
  };

  PvlGroup group(std::string const &name, std::string const &keyword, std::string const &value) {
    PvlGroup g(name);
    g.AddKeyword(PvlKeyword(keyword, value));
    return g;
  }
}

TEST_F(SessionLogTest, NewLogHoldsTheRunsHistoryEntry) {
  SessionLog &log = SessionLog::TheLog(true);
  ASSERT_EQ(1, log.Objects());
  EXPECT_EQ(0, log.Groups());
  PvlObject const &entry = log.Object(0);
  EXPECT_EQ("apptest", entry.Name());
  EXPECT_EQ(std::vector<std::string>{"UserParameters"}, groupNames(entry));
  EXPECT_EQ("log", std::string(entry.FindGroup("UserParameters")["MODE"][0]));
  EXPECT_EQ("2026-03-02", std::string(entry["ProgramVersion"][0]));
  // Without restart the call must return the very same object, hence the comparison of addresses.
  EXPECT_EQ(&log, &SessionLog::TheLog());
}

TEST_F(SessionLogTest, ResultsInOrderThenOneAccountingGroup) {
  SessionLog &log = SessionLog::TheLog(true);
  PvlGroup first = group("First", "A", "1");
  PvlGroup second = group("Second", "B", "2");
  log.AddResults(first);
  log.AddResults(second);
  // Write completes the log with the accounting, and the two prints below ask for it again. The
  // flag in the log keeps it to one group, so both texts are equal.
  log.Write();
  std::string shown = text(log);
  std::string again = text(log);
  EXPECT_EQ(shown, again);

  Pvl parsed = read(shown);
  EXPECT_EQ((std::vector<std::string>{"UserParameters", "First", "Second", "Accounting"}),
            groupNames(parsed.Object(0)));
  // The last "End" begins three characters before the end of the text, so nothing follows it, not
  // even a newline.
  EXPECT_EQ(shown.size() - 3, shown.rfind("End"));
}

TEST_F(SessionLogTest, FailedRunHasErrorsAndNoAccounting) {
  SessionLog &log = SessionLog::TheLog(true);
  Pvl errors;
  errors.AddGroup(group("Error", "Message", "first"));
  errors.AddGroup(group("Other", "Message", "ignored"));
  // Group names are matched without regard to case, so "error" is taken along and keeps its
  // spelling, while "Other" is left out.
  errors.AddGroup(group("error", "Message", "second"));
  log.AddError(errors);
  // Completing a log that holds an error marks the accounting as done without adding it, so the
  // print that follows does not add it either.
  log.Write();
  Pvl parsed = read(text(log));
  EXPECT_EQ((std::vector<std::string>{"UserParameters", "Error", "error"}),
            groupNames(parsed.Object(0)));
}

TEST_F(SessionLogTest, PreferenceWords) {
  struct Case { char const *word; bool on; };
  Case const cases[] = {{"ON", true}, {"on", true}, {"On", true}, {"Yes", false}, {"Off", false}};
  for (Case const &c : cases) {
    set("TerminalOutput", c.word);
    // A restart is needed for each word, since the preference is read in the constructor. "Yes"
    // counts as off: the upper-cased word must equal "ON".
    EXPECT_EQ(c.on, SessionLog::TheLog(true).TerminalOutput()) << c.word;
  }
}

TEST_F(SessionLogTest, AppendedLogsFollowEachOtherWithoutEnd) {
  std::string file = dir.file("print.prt");
  set("FileOutput", "on");
  set("FileName", file);
  set("FileAccess", "Append");

  PvlGroup first = group("Results", "Run", "1");
  SessionLog::TheLog(true).AddResults(first);
  // Called without restart, so it writes the log that just received the results.
  SessionLog::TheLog().Write();
  PvlGroup second = group("Results", "Run", "2");
  SessionLog::TheLog(true).AddResults(second);
  SessionLog::TheLog().Write();

  std::string written = OrvaTest::readFile(file);
  EXPECT_EQ(std::string::npos, written.find("\nEnd\n")) << written;
  // Looks at the three characters before the last one, which would be "End" if the file closed
  // with "End" and a newline.
  EXPECT_NE("End", written.substr(written.size() - 4, 3));
  Pvl logs = read(written);
  // A PVL reader stops at "End", so the second run is seen here because no such line stands
  // between the two logs.
  ASSERT_EQ(2, logs.Objects());
  EXPECT_EQ("1", std::string(logs.Object(0).FindGroup("Results")["Run"][0]));
  EXPECT_EQ("2", std::string(logs.Object(1).FindGroup("Results")["Run"][0]));
  EXPECT_TRUE(logs.Object(1).HasGroup("Accounting"));

  // Written anywhere else, the log ends with "End" as usual.
  std::string shown = text(SessionLog::TheLog());
  // Write swaps the terminator for the file alone and sets it back to "End" afterwards.
  EXPECT_EQ(shown.size() - 3, shown.rfind("End"));
}

TEST_F(SessionLogTest, OverwriteAccessInAnyCase) {
  std::string file = dir.file("print.prt");
  set("FileOutput", "ON");
  set("FileName", file);
  set("FileAccess", "overwrite");
  SessionLog::TheLog(true).Write();
  PvlGroup results = group("Results", "Run", "2");
  // A second run on the same file. Its log replaces the first, so one object remains, and it is
  // the one with the results.
  SessionLog::TheLog(true).AddResults(results);
  SessionLog::TheLog().Write();
  Pvl logs = read(OrvaTest::readFile(file));
  ASSERT_EQ(1, logs.Objects());
  EXPECT_TRUE(logs.Object(0).HasGroup("Results"));
}

TEST_F(SessionLogTest, NoFileWithoutFileOutput) {
  std::string file = dir.file("print.prt");
  set("FileOutput", "Off");
  set("FileName", file);
  // Write still adds the accounting but returns before it opens the file.
  SessionLog::TheLog(true).Write();
  EXPECT_FALSE(OrvaTest::readFile(file).size() > 0);
}

TEST_F(SessionLogTest, UnwritableLogEndsTheProcess) {
  // The directory "none" is not created, so the file cannot be opened for writing.
  std::string file = dir.file("none/print.prt");
  set("FileOutput", "On");
  set("FileName", file);
  SessionLog &log = SessionLog::TheLog(true);
  // The statement runs in a child process, so the exit does not end the test program. The expected
  // text is a regular expression, hence the escaped asterisks and brackets.
  EXPECT_EXIT(log.Write(), ::testing::ExitedWithCode(1),
              "\\*\\*WARNING\\*\\* Unable to write session log \\[" + file +
              "\\] Disk may be full or directory permissions not writeable");
}

TEST_F(SessionLogTest, RestartMakesAFreshLog) {
  PvlGroup results = group("Results", "Run", "1");
  SessionLog::TheLog(true).AddResults(results);
  SessionLog::TheLog(true);
  SessionLog &fresh = SessionLog::TheLog(true);
  EXPECT_EQ(std::vector<std::string>{"UserParameters"}, groupNames(fresh.Object(0)));
  SessionLog::Shutdown();
  // A second call finds the pointer already null and does nothing. The next TheLog call then makes
  // a new log even without restart.
  SessionLog::Shutdown();
  EXPECT_EQ(std::vector<std::string>{"UserParameters"}, groupNames(SessionLog::TheLog().Object(0)));
}

TEST_F(SessionLogTest, MissingPreferenceKeyword) {
  Preference::Preferences().FindGroup("SessionLog").DeleteKeyword("FileAccess");
  EXPECT_THROW(SessionLog::TheLog(true), iException);
  // Drops the messages of the caught error, so that they do not show up in the error text of a
  // later test.
  iException::Clear();
}

// A plain test under another suite name than the fixture's, so no application is made for it. The
// constructor reads the preferences before it looks at iApp, so the SessionLog group must be
// complete for this error to be the one reported.
TEST(SessionLog, NeedsTheProgramObject) {
  ASSERT_EQ(nullptr, iApp);
  OrvaTest::expectError([] { SessionLog::TheLog(true); }, iException::ProgrammerError,
                        "A session log needs the program's Application object");
}
