/*
 * Runs real commands and child programs through ProgramLauncher and compares what comes back with
 * fixed expectations. The children are mostly launchchild, whose parameter text is a small script
 * of actions such as connect, send, pause and exit. Results are read from the process-wide error
 * list, from captured standard output and from files the child writes. Launcher tests have no
 * application object, so just error records have an effect there; RelayingLauncher adds one, and
 * relayed progress and results then reach standard output. The error list, the environment and the
 * server path built from this process's id outlive a single test, so tests that change them put
 * them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "ProcessTestCubes.h"
#include "ProgramLauncher.h"
#include "Pvl.h"
#include "PvlGroup.h"

#include "../../../../test/programs/ProgramRun.h"

using namespace Orva;

namespace {

  //! The description of the program a test plays while it runs children.
  char const *const hostXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<application name="launchhost">
  <brief>Runs child programs</brief>
  <description>Plays the parent of child programs.</description>
  <category><item>Test</item></category>
  <groups>
    <group name="Run">
      <parameter name="VALUE">
        <type>string</type>
        <brief>Unused</brief>
        <internalDefault>None</internalDefault>
      </parameter>
    </group>
  </groups>
</application>
)";

  //! One parent record as a launchchild "send=" text: "\e" for ESC, "\n" for the newline.
  std::string rec(std::string const &code, std::string const &text) {
    // The escapes stay as two characters each here and become single bytes in the child. The final
    // newline is the one trailing byte that the record parser skips after the second ESC; without
    // it the first letter of the next record's code would be swallowed.
    return code + "\\e" + text + "\\e\\n";
  }

  //! The PVL text of one error entry, as a child's "ERROR" record carries it.
  std::string errorGroup(int code, std::string const &message, std::string const &file,
                         int line) {
    // The tripled quotes are for the split into arguments, where three stand for one literal
    // quote: inside a quoted "send=" word the child receives Class = "USER ERROR". The file name
    // is not quoted, so it must hold no blanks. Program is the one keyword here that the relay
    // does not look up.
    return "Group = Error\\n  Program = launchchild\\n  Class = \"\"\"USER ERROR\"\"\"\\n"
           "  Code = " + std::to_string(code) + "\\n  Message = \"\"\"" + message +
           "\"\"\"\\n"
           "  File = " + file + "\\n  Line = " + std::to_string(line) + "\\nEnd_Group\\n";
  }

  //! Runs f with standard output captured and returns what it wrote.
  std::string stdoutOf(std::function<void()> const &f) {
    // The capture has to end on the throwing path too, because googletest allows one capture of
    // standard output at a time and a later test could not start its own.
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

  // Googletest builds a new fixture object for each test, so marker and output files of one test
  // are not seen by the next.
  class Launcher : public ::testing::Test {
    protected:
      OrvaTest::TempDir dir;

      //! Runs launchchild with the actions and returns the errors it left.
      std::string launch(std::string const &actions) {
        // An empty string means that the call neither threw nor left an entry from the child.
        return OrvaTest::errorsOf([&] { ProgramLauncher::RunOrvaProgram("launchchild", actions); });
      }
  };
}


TEST(ProgramLauncher, SystemCommandThatSucceeds) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("made by the shell");
  EXPECT_EQ("", OrvaTest::errorsOf([&] {
    // The redirections and the && need a shell, and the single quotes keep the blanks of the file
    // name together, so the two lines in the file show that the whole text was interpreted as one
    // command line.
    ProgramLauncher::RunSystemCommand("echo one > '" + file + "' && echo two >> '" + file + "'");
  }));
  EXPECT_EQ("one\ntwo\n", OrvaTest::readFile(file));
}

TEST(ProgramLauncher, FailingCommandReportsTheRawStatus) {
  struct Case { char const *command; char const *status; };
  // The status is not decoded: exit code 3 is reported as 3 * 256 = 768.
  Case const cases[] = {{"exit 1", "256"}, {"exit 3", "768"}, {"false", "256"}};
  for (Case const &c : cases) {
    OrvaTest::expectError([&] { ProgramLauncher::RunSystemCommand(c.command); },
        iException::ProgrammerError,
        std::string("Executing command [") + c.command + "] failed with return status [" +
        c.status + "]");
  }
}


TEST_F(Launcher, ProgramsAreLookedUpByFileNameInTheInstallationOnly) {
  std::string marker = dir.file("started");
  // A program of that name outside the installation is never run.
  OrvaTest::writeFile(dir.file("lonely"), "#!/bin/sh\ntouch '" + marker + "'\n");
  ::chmod(dir.file("lonely").c_str(), 0755);
  // Both names fail in the same way: Name() reduces the full path to "lonely", which is then
  // looked for in the installation's bin directory and not found there. The message still quotes
  // the name as the caller gave it.
  for (std::string const &name : {std::string("nosuchprogram"), dir.file("lonely")}) {
    OrvaTest::expectError([&] { ProgramLauncher::RunOrvaProgram(name, "connect"); },
        iException::SystemError,
        "Program [" + name + "] does not appear to be a valid Orva 3 program");
  }
  EXPECT_NE(0, ::access(marker.c_str(), F_OK));

  // The directory given is dropped: the installed program of that file name runs.
  EXPECT_EQ("", OrvaTest::errorsOf([&] {
    ProgramLauncher::RunOrvaProgram("/no/such/directory/launchchild", "connect");
  }));
}

TEST_F(Launcher, ChildThatEndsBeforeConnecting) {
  // The exit code makes no difference here. The loop that waits for a connection throws as soon as
  // the process is no longer running, before any exit status is examined, so even exit=0 is an
  // error.
  for (char const *actions : {"exit=0", "exit=4", "abort"}) {
    OrvaTest::expectError([&] { ProgramLauncher::RunOrvaProgram("launchchild", actions); },
        iException::ProgrammerError, "Orva child process failed to communicate with parent");
  }
}

TEST_F(Launcher, FailedChildrenGiveOneEntryAboveTheirOwn) {
  struct Case { std::string actions; std::string report; };
  Case const cases[] = {
    {"connect exit=3", "**SYSTEM ERROR** Running Orva program [launchchild] failed with "
                       "return status [3]"},
    // Crashed after connecting: the number is the signal's, as the process class reports it.
    {"connect abort", "**SYSTEM ERROR** Running Orva program [launchchild] failed with "
                      "return status [6]"},
    {"connect \"send=" + rec("ERROR", errorGroup(1, "Child went wrong", "Child.cpp", 12)) +
         "\" exit=1",
     "**SYSTEM ERROR** Running Orva program [launchchild] failed with return status [1]\n"
     "**USER ERROR** Child went wrong"},
  };
  // In the last case the child's entry joins the list while records are being read, and the status
  // error is thrown after the process has ended. The report puts the newest entry first, hence the
  // launcher's line above the child's.
  for (Case const &c : cases) {
    EXPECT_EQ(c.report, launch(c.actions)) << c.actions;
  }
}

TEST_F(Launcher, ErrorRecordsJoinTheErrorListInTheOrderReceived) {
  // Two records of one group each, then one record of two groups; the child exits 0.
  std::string actions =
      "connect \"send=" + rec("ERROR", errorGroup(5, "First", "A.cpp", 1)) +
      rec("ERROR", errorGroup(8, "Second", "B.cpp", 2)) + "\" \"send=" +
      rec("ERROR", errorGroup(1, "Third", "C.cpp", 3) + errorGroup(2, "Fourth", "D.cpp", 4)) +
      "\"";
  // Relayed errors are added to the list without being thrown, so a child that reports errors but
  // exits 0 lets the call return normally. The caller learns of them from the list alone.
  EXPECT_NO_THROW(ProgramLauncher::RunOrvaProgram("launchchild", actions));
  // The entries must be copied out before Clear() empties the list, which in turn keeps them out
  // of the next test's report.
  Pvl errors = iException::PvlErrors();
  iException::Clear();
  ASSERT_EQ(errors.Groups(), 4);
  // The error document lists the newest entry first.
  std::vector<std::vector<std::string> > expected = {
    {"Fourth", "2", "D.cpp", "4"}, {"Third", "1", "C.cpp", "3"},
    {"Second", "8", "B.cpp", "2"}, {"First", "5", "A.cpp", "1"}};
  for (int g = 0; g < 4; g++) {
    PvlGroup const &group = errors.Group(g);
    EXPECT_EQ(expected[g], (std::vector<std::string>{group["Message"][0], group["Code"][0],
                                                     group["File"][0], group["Line"][0]}));
  }
}

TEST_F(Launcher, BadRecordsLeaveBothCalls) {
  struct Case { std::string code; std::string text; iException::errType type; };
  // The relay looks up Class without using its value, so leaving it out is an error just like a
  // missing Message. In the first case the three quotes reach the child as one opening quote that
  // nothing closes.
  Case const cases[] = {
    {"ERROR", "Group = Error\\n  Message = \"\"\"unclosed\\nEnd_Group\\n", iException::PvlError},
    {"ERROR", "Group = Error\\n  Program = x\\n  Code = 1\\n  Message = M\\n  File = F\\n"
              "  Line = 3\\nEnd_Group\\n", iException::PvlError},  // no Class
    {"ERROR", "Group = Error\\n  Class = C\\n  Code = 1\\n  File = F\\n  Line = 3\\nEnd_Group\\n",
     iException::PvlError},  // no Message
  };
  for (Case const &c : cases) {
    // The child would wait on: the error ends the call and the child is killed.
    std::string actions = "connect \"send=" + rec(c.code, c.text) + "\" pause=60000";
    // The exception leaves the parser in the middle of reading and unwinds RunOrvaProgram, whose
    // QProcess destructor kills the child. The 60000 ms pause is therefore not waited out.
    try {
      ProgramLauncher::RunOrvaProgram("launchchild", actions);
      ADD_FAILURE() << "no error for " << c.text;
    }
    catch (iException &e) {
      EXPECT_EQ(c.type, e.Type()) << c.text << "\n" << iException::Errors();
    }
    iException::Clear();
  }
}

TEST_F(Launcher, ArgumentsArriveAsSingleWordsWithoutAShell) {
  std::string file = dir.file("argv.txt");
  std::string marker = dir.file("marker");
  // After hi come four quotes: three give the literal quote and the fourth closes the word. The
  // semicolon and $HOME arrive unchanged because no shell reads them.
  ProgramLauncher::RunOrvaProgram("launchchild",
      "\"argv=" + file + "\" connect \"NAME=a b  c\" \"QUOTED=say \"\"\"hi\"\"\"\" "
      "\"SHELL=x; touch " + marker + "\" DOLLAR=$HOME");
  std::string pid = std::to_string(::getpid());
  // The -pid argument comes last since it is appended after the parameter text has been split.
  EXPECT_EQ("argv=" + file + "\nconnect\nNAME=a b  c\nQUOTED=say \"hi\"\n"
            "SHELL=x; touch " + marker + "\nDOLLAR=$HOME\n-pid=" + pid + "\n",
            OrvaTest::readFile(file));
  EXPECT_NE(0, ::access(marker.c_str(), F_OK));
}

TEST_F(Launcher, ArgumentsArriveAsTheBytesGiven) {
  // A file name beyond ASCII in the parameters reaches the child as its
  // bytes: the child writes the file of that very name.
  std::string file = dir.file("\xc3\xa9t\xc3\xa9.txt");
  // The text is converted to a QString for the split and back to bytes for the child. The two
  // bytes c3 a9 must survive both conversions, in the file name as well as in the argument.
  ProgramLauncher::RunOrvaProgram("launchchild",
      "\"argv=" + file + "\" connect NAME=caf\xc3\xa9");
  std::string pid = std::to_string(::getpid());
  EXPECT_EQ("argv=" + file + "\nconnect\nNAME=caf\xc3\xa9\n-pid=" + pid + "\n",
            OrvaTest::readFile(file));
}

TEST_F(Launcher, ABlankInTheInstallationPathStartsNoOtherFile) {
  // "<dir>/my tree/bin/launchchild" must not become "<dir>/my" with arguments.
  std::string tree = dir.file("my tree");
  ::mkdir(tree.c_str(), 0755);
  ::mkdir((tree + "/bin").c_str(), 0755);
  OrvaTest::copyFile(OrvaTest::testTree() + "/bin/launchchild", tree + "/bin/launchchild");
  ::chmod((tree + "/bin/launchchild").c_str(), 0755);
  std::string marker = dir.file("wrong program ran");
  OrvaTest::writeFile(dir.file("my"), "#!/bin/sh\ntouch '" + marker + "'\n");
  ::chmod(dir.file("my").c_str(), 0755);

  std::string argvFile = dir.file("argv.txt");
  // Copied into a string because setenv may invalidate the pointer that getenv returns. The
  // variable must already be set, as a string cannot be built from a null pointer.
  std::string saved = std::getenv("ZEZUZODU");
  ::setenv("ZEZUZODU", tree.c_str(), 1);
  // Errors are collected rather than left to propagate, so that control reaches the line that
  // restores the variable for the following tests.
  std::string errors = OrvaTest::errorsOf([&] {
    ProgramLauncher::RunOrvaProgram("launchchild", "\"argv=" + argvFile + "\" connect");
  });
  ::setenv("ZEZUZODU", saved.c_str(), 1);
  EXPECT_EQ("", errors);
  EXPECT_NE(0, ::access(marker.c_str(), F_OK));
  // Position 0 means that the file begins with the first argument, which shows that the copy under
  // the path with the blank ran and got its arguments intact.
  EXPECT_EQ(0, OrvaTest::readFile(argvFile).find("argv="));
}

TEST_F(Launcher, WithoutAnApplicationOnlyErrorsAreKept) {
  // "not a number" does no harm here: without an application the relay returns before it converts
  // the text, whereas with one the same kind of record is a parse error.
  std::string actions = "connect \"send=" + rec("PROGRESS", "50") + rec("PROGRESS", "not a number") +
                        rec("PROGRESSTEXT", "Working") + rec("GUILOG", "text") +
                        rec("LOG", "Group = R\\n  A = 1\\nEnd_Group\\n") + "\"";
  std::string out = stdoutOf([&] { EXPECT_EQ("", launch(actions)); });
  EXPECT_EQ("", out);
}


namespace {
  /**
   * Tests with a running application object in this process: relayed
   * progress and results go to standard output, as for any program without
   * a parent or window.
   */
  class RelayingLauncher : public Launcher {
    protected:
      void SetUp() override {
        m_app.reset(new OrvaTest::RunningApplication(dir.path(), "launchhost", hostXml,
                                                     {"VALUE=none"}));
      }
      // Ends the application while the directory it was given still exists.
      void TearDown() override { m_app.reset(); }

      /**
       * What the relayed records of a child printed. Results after the first
       * of a process are set off by an empty line; that line is dropped here,
       * so that the text does not depend on the tests run before.
       */
      std::string relayed(std::string const &actions, std::string const &program = "launchchild") {
        std::string out = stdoutOf([&] {
          EXPECT_EQ("", OrvaTest::errorsOf([&] {
            ProgramLauncher::RunOrvaProgram(program, actions);
          }));
        });
        // A newline before "Group = " is dropped if it forms an empty line, that is, at the very
        // start or after another line end. The carriage return counts because progress lines end
        // with it: "40% Processed\r\nGroup = " loses its newline, while the newline that merely
        // ends a preceding text line stays.
        for (size_t at = out.find("\nGroup = "); at != std::string::npos;
             at = out.find("\nGroup = ", at + 1)) {
          if (at == 0 || out[at - 1] == '\n' || out[at - 1] == '\r') out.erase(at, 1);
        }
        return out;
      }

      std::unique_ptr<OrvaTest::RunningApplication> m_app;
  };
}

TEST_F(RelayingLauncher, SeveralRecordsInOneChunkRunInOrder) {
  // The record with an empty code begins with ESC, so the parser goes straight to its text; like
  // NOSUCHCODE it matches no branch and is dropped without disturbing the records after it.
  std::string out = relayed(
      "connect \"send=" + rec("PROGRESSTEXT", "Working") + rec("PROGRESS", "40") +
      rec("NOSUCHCODE", "ignored") + rec("", "no code") + rec("GUILOG", "for a window only") +
      rec("LOG", "Group = Results\\n  Value = 7\\nEnd_Group\\n") + rec("PROGRESS", "100") + "\"");
  // Progress below 100 ends in a carriage return, so the group follows it directly; 100 ends in a
  // newline.
  EXPECT_EQ("launchhost: Working\n40% Processed\rGroup = Results\n  Value = 7\nEnd_Group\n"
            "100% Processed\n", out);
}

TEST_F(RelayingLauncher, ARecordSplitBetweenReadsIsStillCarriedOut) {
  // The pauses make the pieces arrive in separate reads. The first leaves PROGRESSTE as the
  // unfinished code, the second completes it and starts the text with Half, and the third adds way
  // and closes the record, giving one caption, Halfway.
  std::string out = relayed("connect \"send=PROGRESSTE\" pause=300 \"send=XT\\eHalf\" pause=300 "
                            "\"send=way\\e\\n\" \"send=" + rec("PROGRESSTEXT", "Whole") + "\"");
  EXPECT_EQ("launchhost: Halfway\nlaunchhost: Whole\n", out);
}

TEST_F(RelayingLauncher, OnlyALogOfExactlyOneGroupIsLogged) {
  struct Case { std::string text; std::string shown; };
  // The counts are taken at the top level of the parsed text: the loose keyword, the second group
  // and the enclosing object each break the condition, and empty text has no group at all. A
  // leading newline adds nothing to the counts.
  Case const cases[] = {
    {"Group = Results\\n  A = 1\\nEnd_Group\\n", "Group = Results\n  A = 1\nEnd_Group\n"},
    {"\\nGroup = More\\n  B = 2\\nEnd_Group\\n", "Group = More\n  B = 2\nEnd_Group\n"},
    {"Group = One\\nEnd_Group\\nGroup = Two\\nEnd_Group\\n", ""},
    {"Loose = 1\\nGroup = One\\nEnd_Group\\n", ""},
    {"Object = Whole\\n  Group = One\\n  End_Group\\nEnd_Object\\n", ""},
    {"", ""},
  };
  for (Case const &c : cases) {
    std::string out = relayed("connect \"send=" + rec("LOG", c.text) + "\"");
    EXPECT_EQ(c.shown, out) << c.text;
  }
}

TEST_F(RelayingLauncher, AProgressThatIsNoNumberIsAParseError) {
  std::string actions = "connect \"send=" + rec("PROGRESS", "half") + "\" pause=60000";
  // Starts as a different type, so the test also fails if nothing is thrown.
  iException::errType type = iException::UserError;
  stdoutOf([&] {
    try {
      ProgramLauncher::RunOrvaProgram("launchchild", actions);
    }
    catch (iException &e) {
      type = e.Type();
    }
  });
  iException::Clear();
  EXPECT_EQ(iException::ParseError, type);
}

TEST_F(RelayingLauncher, ARealProgramOfTheSuite) {
  std::string out = relayed("MODE=log \"VALUE=two words\" COUNT=3", "apptest");
  // Searched for rather than compared as a whole, so other output of the program does not matter.
  // The value was one argument containing a blank, and is therefore printed in quotes.
  EXPECT_NE(std::string::npos,
            out.find("Group = Results\n  Value = \"two words\"\n  Count = 3\nEnd_Group\n"))
      << out;
  EXPECT_NE(std::string::npos, out.find("Group = More\n  Item = 2\nEnd_Group\n")) << out;

  EXPECT_EQ("**SYSTEM ERROR** Running Orva program [apptest] failed with return status [1]\n"
            "**USER ERROR** Requested failure [x y]",
            OrvaTest::errorsOf([] {
              ProgramLauncher::RunOrvaProgram("apptest", "MODE=fail \"VALUE=x y\"");
            }));
}

TEST_F(RelayingLauncher, AConnectionOfAnotherUserIsRefused) {
  if (::getuid() != 0 || ::access("/usr/sbin/runuser", X_OK) != 0) {
    GTEST_SKIP() << "needs root to act as another user";
  }
  // The other user's process writes this file itself, which is why the directory is opened to
  // everyone below.
  std::string result = dir.file("intruder.txt");
  ::chmod(dir.path().c_str(), 0777);
  // The other user connects first and sends a record; the real child follows.
  std::string out = relayed("\"intruder=" + result + "\" connect \"send=" +
                            rec("PROGRESSTEXT", "Real child") + "\"");
  // The refused connection is aborted and the loop goes on waiting, so the real child is still
  // accepted and its caption is the whole output.
  EXPECT_EQ("launchhost: Real child\n", out);
  EXPECT_EQ("closed\n", OrvaTest::readFile(result));
}


TEST_F(Launcher, TheServerIsForThisUserOnly) {
  std::string mode = dir.file("mode.txt");
  EXPECT_EQ("", launch("\"mode=" + mode + "\" connect"));
  // Owner rights alone, from the UserAccessOption that is set before the server starts to listen.
  EXPECT_EQ("700", OrvaTest::readFile(mode));
}


TEST(ProgramLauncherParent, RecordsGoOnToThisProgramsOwnParent) {
  // apptest runs launchchild and relays its records to the server of this test.
  ProgramRun::Command command;
  // The -pid argument makes this test the parent of apptest; apptest in turn hands its own id to
  // launchchild. The actions contain no blanks, so they need no quotes to stay single words.
  command.args = {"MODE=launch",
                  "VALUE=launchchild connect send=PROGRESS\\e30\\e\\n send=GUILOG\\eWindow\\e\\n "
                  "send=LOG\\eGroup=R\\nA=1\\nEnd_Group\\n\\e\\n",
                  "-pid=" + std::to_string(::getpid())};
  command.serveParent = true;
  ProgramRun::Outcome outcome = ProgramRun::run(command);
  EXPECT_EQ(0, outcome.status) << outcome.err;
  // The log comes back with blanks and indentation that launchchild did not send, because the
  // program in the middle parses the group and writes it anew instead of passing the bytes on.
  EXPECT_EQ(ProgramRun::record("PROGRESS", "30") + ProgramRun::record("GUILOG", "Window") +
            ProgramRun::record("LOG", "Group = R\n  A = 1\nEnd_Group\n"), outcome.parent);
}

TEST_F(Launcher, WhatIsLeftAtTheServersPath) {
  std::string path = ProgramRun::parentSocketPath(::getpid());
  struct Case { std::string name; std::function<void()> leave; bool runs; };
  // Closing a listening socket leaves its file behind, which is how the stale sockets are made.
  Case const cases[] = {
    // A socket of this user left by an earlier process of the same id is removed.
    {"own stale socket", [&] { ::close(ProgramRun::listenAt(path)); }, true},
    {"another user's socket", [&] {
       ::close(ProgramRun::listenAt(path));
       if (::chown(path.c_str(), 65534, 65534) != 0) ::unlink(path.c_str());
     }, false},
    {"a file", [&] { OrvaTest::writeFile(path, "not a socket"); }, false},
  };
  for (Case const &c : cases) {
    c.leave();
    // When chown fails the case removes its socket, so a missing file here means that the
    // situation could not be set up.
    bool otherUser = ::access(path.c_str(), F_OK) != 0;
    if (otherUser) continue;   // chown needs root
    std::string errors = launch("connect");
    if (c.runs) {
      EXPECT_EQ("", errors) << c.name;
    }
    else {
      EXPECT_EQ("**SYSTEM ERROR** Unable to listen for child programs on [orva_orvatest_" +
                std::to_string(::getpid()) + "]: [" + path + "] exists and is not a socket of "
                "this user", errors) << c.name;
      // What was refused must still be there: the launcher removes nothing but a socket of its own
      // user.
      EXPECT_EQ(0, ::access(path.c_str(), F_OK)) << c.name;
    }
    ::unlink(path.c_str());
  }
}
