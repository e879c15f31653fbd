/*
 * Checks the Application class at two levels. The first tests build Application objects inside the
 * test program and call their methods directly; the AppRun tests start the installed program
 * apptest as a child process and judge it by exit status, standard output, standard error and the
 * files it leaves. When a test passes its own process id as parent, the bytes the child sends over
 * the local socket are judged too. The MODE parameter picks what the child's function does, and
 * each AppRun test works in a temporary directory that also holds the child's home.
 */
#include <cstdio>
#include <ctime>
#include <functional>
#include <list>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Application.h"
#include "ChildWrites.h"
#include "Environment.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "UserInterface.h"

#include "../../../../test/programs/ProgramRun.h"

using namespace Orva;

namespace Orva {
  //! Reaches the duration formatting of the accounting group.
  class ApplicationTestAccess {
    public:
      static std::string duration(double seconds) { return Application::durationText(seconds); }
      // Writes the report for a given pass result without going through Run(), so one Application
      // object can write it many times.
      static void debugLog(Application &app, bool succeeded) { app.writeDebugLog(succeeded); }
  };
}

namespace {

  // The capture redirects the process's standard output, and gtest allows one capture at a time.
  // The function given must therefore neither capture by itself nor throw, as a throw would skip
  // the call that ends the capture.
  std::string captured(std::function<void()> const &f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
  }

  //! The PVL text of a group as the PVL writer gives it.
  std::string pvlText(PvlGroup group) {
    std::ostringstream os;
    os << group;
    return os.str();
  }

  // Parsing the output back lets a test compare keyword values and group order instead of the
  // layout of the text.
  Pvl readPvl(std::string const &text) {
    std::istringstream is(text);
    Pvl pvl;
    is >> pvl;
    return pvl;
  }

  // Overlapping matches count as well, because the search goes on one character after the last
  // match: "aa" is found twice in "aaa".
  int count(std::string const &text, std::string const &what) {
    int n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) n++;
    return n;
  }

  //! Splits parent bytes into (code, text) records.
  std::vector<std::pair<std::string, std::string> > records(std::string const &bytes) {
    // With the bytes LOG, ESC, hi, ESC, newline the first ESC is at 3 and the second at 6, so the
    // code is "LOG", the text "hi", and the next record starts at 8. This works because the sender
    // puts no raw ESC inside a text; see EscapeBytesCannotForgeRecords.
    std::vector<std::pair<std::string, std::string> > out;
    size_t pos = 0;
    while (pos < bytes.size()) {
      size_t first = bytes.find('\x1b', pos);
      size_t second = bytes.find('\x1b', first + 1);
      // An incomplete record at the end is dropped, so tests check the number of records before
      // they index them.
      if (first == std::string::npos || second == std::string::npos) break;
      out.push_back({bytes.substr(pos, first - pos), bytes.substr(first + 1, second - first - 1)});
      // Skips the closing ESC and the newline after it.
      pos = second + 2;
    }
    return out;
  }

  /**
   * A test that runs the installed program apptest with its own home
   * directory (and user preference file) and working directory.
   */
  class AppRun : public ::testing::Test {
    protected:
      // gtest builds a new fixture object for each test, so each one starts with a new directory
      // and a freshly written preference file; no history or log carries over from another test.
      void SetUp() override {
        ProgramRun::writeUserPreferences(home());
      }

      std::string home() const { return dir.file("home"); }

      // Has to be called before the run it is meant for, as the child loads its preferences while
      // it constructs its Application.
      void preferences(std::string const &groups) {
        ProgramRun::writeUserPreferences(home(), groups);
      }

      // Returns a plain value that a test may change before running it. DISPLAY is removed so that
      // an interactive start fails in the same way on every machine, and ORVA3DATA so that the
      // environment report can be checked for a variable without a value.
      ProgramRun::Command command(std::vector<std::string> const &args) const {
        ProgramRun::Command s;
        s.args = args;
        s.workdir = dir.path();
        s.env["HOME"] = home();
        s.unset = {"DISPLAY", "ORVA3DATA"};
        return s;
      }

      ProgramRun::Outcome run(std::vector<std::string> const &args) const {
        return ProgramRun::run(command(args));
      }

      //! A copy of apptest (and its description) under another name in the working directory.
      std::string copyAs(std::string const &name) const {
        // The program looks for its description under the name it was started by, so the copy
        // needs an XML file of the same name beside it; MissingDescriptionIsAnIoError shows a
        // start without one.
        std::string target = dir.file(name);
        OrvaTest::copyFile(ProgramRun::program(), target);
        ::chmod(target.c_str(), 0755);
        OrvaTest::copyFile(ProgramRun::description(), target + ".xml");
        return target;
      }

      // The id of the test process itself. Given as -PID it makes the child connect to the socket
      // that this process serves when serveParent is set.
      std::string pid() const { return std::to_string(::getpid()); }

      OrvaTest::TempDir dir;
  };
}


// ------------------------------------------------------------ in process

TEST(Application, NameIsUnknownWithoutApplicationObject) {
  // This holds only while no Application object is alive. The in-process tests keep theirs as
  // local variables, and the destructor sets iApp back to null.
  EXPECT_EQ(nullptr, iApp);
  EXPECT_EQ("Unknown", Application::Name());
  EXPECT_FALSE(Application::HasParent());
  EXPECT_THROW(Application::GetUserInterface(), iException);
  iException::Clear();
}

namespace {
  /**
   * Application objects made inside the test program. The argument words
   * stay alive for the whole program, as the Qt core application object
   * made by the first of them keeps referring to them.
   */
  struct InProcess {
    std::vector<std::string> words;
    // Points into the strings of words, so words must not be changed once this is filled.
    std::vector<char *> argv;
    // Application takes the count by reference, and Qt requires that integer to outlive its
    // application object, so it is kept with the words.
    int argc;
  };

  InProcess &arguments(std::vector<std::string> const &words) {
    // A list never moves its elements, so the returned reference and the pointers in argv stay
    // valid when later calls add entries. In a vector, growth would move the strings, and short
    // strings keep their characters inside the object that moves.
    static std::list<InProcess> kept;
    kept.emplace_back();
    InProcess &args = kept.back();
    args.words = words;
    // The pointers are taken from the stored copies, not from the parameter, which may be gone
    // once the test's statement ends.
    for (std::string &w : args.words) args.argv.push_back(&w[0]);
    // As for main(), argv ends with a null pointer that argc doesn't count: a program name and
    // "MODE=ok" give three pointers and an argc of 2.
    args.argv.push_back(nullptr);
    args.argc = static_cast<int>(args.words.size());
    return args;
  }

  //! A copy of the program description in a directory of the test program's own.
  std::string inProcessProgram() {
    // Made at the first call and shared by the later ones until the test program ends. Only the
    // description is put there: the path returned serves as the start name, and no program needs
    // to exist under it.
    static OrvaTest::TempDir dir;
    std::string program = dir.file("apptest");
    OrvaTest::copyFile(ProgramRun::description(), program + ".xml");
    // Acts on the preferences held by this process; the child programs of the AppRun tests read
    // their own files.
    Preference::Preferences().FindGroup("CubeCustomization").FindKeyword("Format")
        .SetValue("Attached");
    return program;
  }
}

TEST(Application, ConstructionSetsGlobalPointerAndName) {
  std::string program = inProcessProgram();
  InProcess &args = arguments({program, "MODE=ok"});
  {
    // The inner block ends the object's life before the last check, which is about what the
    // destructor does to iApp.
    Application app(args.argc, args.argv.data());
    EXPECT_EQ(&app, iApp);
    // Name() gives the start name with its directory, not the bare program name.
    EXPECT_EQ(program, Application::Name());
    EXPECT_EQ("ok", Application::GetUserInterface().GetAsString("MODE"));
    EXPECT_FALSE(Application::HasParent());
  }
  EXPECT_EQ(nullptr, iApp);
}

TEST(Application, TerminalProgressLines) {
  InProcess &args = arguments({inProcessProgram(), "MODE=ok"});
  Application app(args.argc, args.argv.data());

  // Below 100 the line ends with a carriage return, so the next percentage overwrites it on a
  // terminal; 100 ends with a newline and leaves the finished line standing.
  EXPECT_EQ("7% Processed\r", captured([&] { app.UpdateProgress(7, true); }));
  EXPECT_EQ("99% Processed\r", captured([&] { app.UpdateProgress(99, true); }));
  EXPECT_EQ("100% Processed\n", captured([&] { app.UpdateProgress(100, true); }));
  EXPECT_EQ("", captured([&] { app.UpdateProgress(50, false); }));
  // The program name of a progress text is the description's.
  EXPECT_EQ("apptest: Working\n", captured([&] { app.UpdateProgress(std::string("Working"), true); }));
  EXPECT_EQ("", captured([&] { app.UpdateProgress(std::string("Working"), false); }));
  // Text meant for a window is dropped on the terminal, with no fallback to standard output.
  EXPECT_EQ("", captured([&] { Application::GuiLog(std::string("for a window")); }));
}

TEST(Application, AccountingOfTheCurrentPass) {
  InProcess &args = arguments({inProcessProgram(), "MODE=ok"});
  Application app(args.argc, args.argv.data());
  PvlGroup accounting = app.Accounting();
  EXPECT_EQ("Accounting", accounting.Name());
  ASSERT_EQ(2, accounting.Keywords());
  EXPECT_EQ("ConnectTime", accounting[0].Name());
  EXPECT_EQ("CpuTime", accounting[1].Name());
  // Two digits of hours suffice here because the pass has just begun; DurationTexts covers longer
  // times.
  std::regex duration("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]");
  EXPECT_TRUE(std::regex_match(std::string(accounting[0][0]), duration)) << accounting[0][0];
  EXPECT_TRUE(std::regex_match(std::string(accounting[1][0]), duration)) << accounting[1][0];
  // These counts are not measured, so zero is the fixed answer and not a result of this pass.
  EXPECT_EQ(0, app.DirectIO());
  EXPECT_EQ(0, app.PageFaults());
  EXPECT_EQ(0, app.ProcessSwaps());
}

TEST(Application, DurationTexts) {
  struct Case { double seconds; char const *text; };
  // 3725.5 seconds are one hour, two minutes and 5.5 seconds. 59.94 rounds down to 59.9 and stays
  // below the minute, while 59.96 rounds up to 60.0 and has to carry into the minutes; 3599.97
  // carries through into the hours.
  Case const cases[] = {
    {0.0, "00:00:00.0"},
    {2.0, "00:00:02.0"},
    {59.94, "00:00:59.9"},
    {3725.5, "01:02:05.5"},
    {3600.0, "01:00:00.0"},
    {0.26, "00:00:00.3"},
    // Rounded to tenths before minutes are taken: never "60.0" seconds.
    {59.96, "00:01:00.0"},
    {3599.97, "01:00:00.0"},
    // Hours beyond 99 take more digits.
    {100.0 * 3600.0 + 61.0, "100:01:01.0"},
  };
  for (Case const &c : cases) {
    // One side is a std::string, so this compares the characters and not two pointers.
    EXPECT_EQ(c.text, ApplicationTestAccess::duration(c.seconds)) << c.seconds;
  }
}

TEST(Application, DateTimeText) {
  std::regex form("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}");
  EXPECT_TRUE(std::regex_match(Application::DateTime(), form));

  // The clock is read before and after the call, so the stored time must lie between the two. All
  // three may be equal, as they count whole seconds.
  time_t before = std::time(nullptr);
  time_t stored = 0;
  std::string text = Application::DateTime(&stored);
  time_t after = std::time(nullptr);
  EXPECT_GE(stored, before);
  EXPECT_LE(stored, after);

  char expected[64];
  // The text is expected in local time. Formatting the stored value again and comparing also shows
  // that the text and the stored time come from the same reading of the clock.
  struct tm local;
  localtime_r(&stored, &local);
  std::strftime(expected, sizeof(expected), "%Y-%m-%dT%H:%M:%S", &local);
  EXPECT_EQ(expected, text);
}

TEST(Application, ADebuggingLogKilledAtAnyWriteLeavesTheOldLogOrTheNewOneWhole) {
  OrvaTest::TempDir dir;
  std::string const file = dir.file("info.txt");
  std::string const old = "the log of an earlier run\n";
  InProcess &args = arguments({inProcessProgram(), "MODE=ok", "-INFO=" + file});
  Application app(args.argc, args.argv.data());
  // The first function puts the old log back, the second writes the new one, and the third judges
  // the file that is left. For n of 0 the new log must be there; for other values the untouched
  // old text is accepted too. A mixture or a shortened log fails either way.
  OrvaTest::everyKilledWrite([&] { OrvaTest::writeFile(file, old); },
                             [&] { ApplicationTestAccess::debugLog(app, true); }, [&](int n) {
    std::string now = OrvaTest::readFile(file);
    if (n == 0 || now != old) {
      // The executable section comes last in the report, so its heading with the library name
      // after it shows that the new log was written to its end.
      size_t executable = now.find("\n############ Executable Information #############\n");
      ASSERT_NE(std::string::npos, executable) << now;
      EXPECT_NE(std::string::npos, now.find("liborva.so", executable));
    }
  });
  // A whole run leaves nothing beside the log (the killed ones left their new files).
  for (std::string const &name : OrvaTest::entriesOf(dir.path())) ::unlink(dir.file(name).c_str());
  // The directory has been emptied, so the names found after this undisturbed write come from it
  // alone.
  OrvaTest::writeFile(file, old);
  ApplicationTestAccess::debugLog(app, true);
  EXPECT_NE(old, OrvaTest::readFile(file));
  // Comparing the whole set of names also catches a temporary file left beside the log.
  EXPECT_EQ(std::set<std::string>{"info.txt"}, OrvaTest::entriesOf(dir.path()));
}

TEST(Application, ADebuggingLogTheDiskHasNoRoomForIsAnError) {
  // /dev/full can be opened, but each write to it fails for lack of space, so this reaches the
  // write error and not the open error of InfoFileThatCannotBeOpened. With buffered output such a
  // failure may show as late as the flush or the close.
  InProcess &args = arguments({inProcessProgram(), "MODE=ok", "-INFO=/dev/full"});
  Application app(args.argc, args.argv.data());
  OrvaTest::expectError([&] { ApplicationTestAccess::debugLog(app, true); },
                        iException::SystemError,
                        "Error writing debugging log file [/dev/full]");
}

TEST(Application, IdentityQueries) {
  EXPECT_EQ(Environment::userName(), Application::UserName());
  EXPECT_EQ(Environment::hostName(), Application::HostName());
  EXPECT_EQ(Environment::orvaVersion(), Application::Version());
}


// ------------------------------------------------------------- start-up

TEST_F(AppRun, MissingOrEmptyInstallationAborts) {
  // A variable that is set but empty must count the same as one that is not set.
  for (bool empty : {false, true}) {
    ProgramRun::Command s = command({"MODE=ok"});
    if (empty) s.env["ZEZUZODU"] = "";
    else s.unset.push_back("ZEZUZODU");
    ProgramRun::Outcome out = ProgramRun::run(s);
    // An abort ends the process by a signal, so there is no exit status to compare; the signal
    // number is checked instead.
    EXPECT_FALSE(out.exited) << empty;
    EXPECT_EQ(SIGABRT, out.signal) << empty;
    EXPECT_EQ("Please set ZEZUZODU before running any Orva applications\n", out.err) << empty;
    EXPECT_EQ("", out.out);
  }
}

TEST_F(AppRun, MissingDescriptionIsAnIoError) {
  // The copy has no description beside it, so the program turns to the bin/xml directory of the
  // installation. It looks there for its own new name, noxml, and the error names that path.
  std::string program = dir.file("noxml");
  OrvaTest::copyFile(ProgramRun::program(), program);
  ::chmod(program.c_str(), 0755);
  ProgramRun::Command s = command({"MODE=ok"});
  s.path = program;
  ProgramRun::Outcome out = ProgramRun::run(s);
  EXPECT_EQ(5, out.status);
  EXPECT_EQ("**I/O ERROR** Unable to open [" + OrvaTest::testTree() + "/bin/xml/noxml.xml]\n",
            out.err);
}

TEST_F(AppRun, DescriptionBesideTheStartNameWins) {
  // Started by its bare name, the program looks in the working directory first.
  std::string xml = OrvaTest::readFile(ProgramRun::description());
  std::string changed = xml;
  // 15 is the length of "<item>ok</item>". If the description no longer holds that text, find
  // gives npos and replace throws, so the test can't go on with an unchanged copy.
  changed.replace(changed.find("<item>ok</item>"), 15, "<item>beside</item>");
  OrvaTest::writeFile(dir.file("apptest.xml"), changed);

  // -HELP=MODE prints the parameter as PVL; its Default keyword then tells which of the two
  // descriptions was read.
  ProgramRun::Command s = command({"-HELP=MODE"});
  // The installed program is still the one that runs; only the name it sees in argv[0] lacks a
  // directory.
  s.argv0 = "apptest";
  ProgramRun::Outcome out = ProgramRun::run(s);
  EXPECT_EQ(0, out.status) << out.err;
  EXPECT_EQ("beside", std::string(readPvl(out.out).FindKeyword("Default")[0]));

  // Without that file the installed description is used.
  ::unlink(dir.file("apptest.xml").c_str());
  out = ProgramRun::run(s);
  EXPECT_EQ(0, out.status) << out.err;
  EXPECT_EQ("ok", std::string(readPvl(out.out).FindKeyword("Default")[0]));
}

TEST_F(AppRun, UnitTestProgramUsesTheTestPreferences) {
  // The user's preferences would report errors as PVL; the test preferences do not.
  preferences("Group = ErrorFacility\n  Format = PVL\nEnd_Group\n");

  ProgramRun::Command other = command({"MODE=fail", "VALUE=x"});
  // Both copies are the same program, so a difference in behaviour can come only from the name it
  // was started by.
  other.path = copyAs("othertest");
  ProgramRun::Outcome out = ProgramRun::run(other);
  // A position of 0 means the output begins with this text: a PVL group here, the "**" of the
  // plain error format below.
  EXPECT_EQ(0u, out.err.find("Group = Error")) << out.err;

  ProgramRun::Command unit = command({"MODE=fail", "VALUE=x"});
  unit.path = copyAs("unitTest");
  out = ProgramRun::run(unit);
  EXPECT_EQ(0u, out.err.find("**")) << out.err;

  // Started without arguments, a unitTest program stays on the command line.
  unit.args.clear();
  // Under another name an empty argument list asks for the program window, as the first case of
  // InteractiveStartFailsWithoutDisplay shows.
  out = ProgramRun::run(unit);
  EXPECT_EQ(std::string::npos, out.err.find("program window")) << out.err;
}

TEST_F(AppRun, InteractiveStartFailsWithoutDisplay) {
  std::string const noDisplay =
      "cannot connect to X server...\n\nDo you have an X server running?\n\nIf yes then...\n\n"
      "  If you are trying to run this program remotely using ssh, then did you enable X11 "
      "forwarding?\n\nIf the possible causes cited above have been ruled out and this problem "
      "persists, then check your X settings or contact your system administrator.\n\n"
      "**USER ERROR** Unable to open the program window: cannot connect to the X display []\n";
  // Option names may be in either case and may be shortened down to "-G". Of -GUI and -NOGUI the
  // later one wins. -PID=0 counts as no parent, so it goes together with -GUI, while -PID=5 is
  // refused in StartUpErrorsBecomeTheExitStatus.
  std::vector<std::vector<std::string> > interactive = {
    {}, {"-GUI"}, {"MODE=ok", "-gui"}, {"-GU"}, {"-G"}, {"-NOGUI", "-GUI"}, {"-GUI", "-PID=0"},
  };
  for (auto const &args : interactive) {
    ProgramRun::Command s = command(args);
    // Qt takes its window system from this variable when it is set, and some choices, such as
    // offscreen, need no display.
    s.unset.push_back("QT_QPA_PLATFORM");
    ProgramRun::Outcome out = ProgramRun::run(s);
    EXPECT_TRUE(out.exited) << ::testing::PrintToString(args);
    EXPECT_EQ(1, out.status) << ::testing::PrintToString(args);
    EXPECT_EQ(noDisplay, out.err) << ::testing::PrintToString(args);
  }
  // With -NOGUI last, a run without any parameter uses the defaults of the description and
  // succeeds.
  for (auto const &args : std::vector<std::vector<std::string> >{{"-NOGUI"}, {"-GUI", "-NOGUI"}}) {
    ProgramRun::Outcome out = run(args);
    EXPECT_EQ(0, out.status) << ::testing::PrintToString(args) << out.err;
  }
}

TEST_F(AppRun, StartUpErrorsBecomeTheExitStatus) {
  struct Case { std::vector<std::string> args; int status; std::string err; };
  // User errors end with status 1 and system errors with 255. Where an error has a cause, the
  // outer message is printed first.
  std::vector<Case> const cases = {
    {{"-X"}, 1, "**USER ERROR** Invalid Reserve Parameter Option [-X]. Choices are  "
                "[-GUI,-NOGUI,-BATCHLIST,-LAST,-RESTORE,-WEBHELP,-HELP,-ERRLIST,-ONERROR,"
                "-SAVE,-INFO,-PREFERENCE,-LOG,-VERBOSE]\n"},
    {{"-GUI", "-PID=5"}, 255, "**SYSTEM ERROR** -GUI and -PID are incompatible arguments\n"},
    {{"NOSUCH=1"}, 1, "**USER ERROR** Invalid command line\n"
                      "**USER ERROR** Unknown parameter [NOSUCH].\n"},
  };
  for (Case const &c : cases) {
    ProgramRun::Outcome out = run(c.args);
    EXPECT_EQ(c.status, out.status) << c.err;
    EXPECT_EQ(c.err, out.err);
    EXPECT_EQ("", out.out);
  }
}


// ------------------------------------------------------------------ run

TEST_F(AppRun, PlainRunSavesHistoryVerifiesAndRuns) {
  // TRACE is a relative name, so the function writes it in the working directory of the child.
  ProgramRun::Outcome out = run({"MODE=ok", "VALUE=a", "TRACE=trace.txt"});
  EXPECT_EQ(0, out.status) << out.err;
  EXPECT_EQ("", out.out);
  EXPECT_EQ("ok a\n", OrvaTest::readFile(dir.file("trace.txt")));

  Pvl history(home() + "/.Orva/history/apptest.par");
  // The home directory is new, so one run leaves exactly one group of parameters.
  ASSERT_EQ(1, history.Groups());
  EXPECT_EQ("ok", std::string(history.Group(0)["MODE"][0]));
  EXPECT_EQ("a", std::string(history.Group(0)["VALUE"][0]));
}

TEST_F(AppRun, VerificationFailureNeverCallsTheFunction) {
  ProgramRun::Outcome out = run({"MODE=ok", "COUNT=200", "TRACE=trace.txt"});
  EXPECT_EQ(1, out.status);
  EXPECT_EQ(0u, out.err.find("**USER ERROR** ")) << out.err;
  EXPECT_NE(std::string::npos, out.err.find("COUNT")) << out.err;
  // The function itself writes the trace file, so its absence shows that the function was not
  // called.
  EXPECT_NE(0, ::access(dir.file("trace.txt").c_str(), F_OK));
  // The history is saved before the parameters are verified.
  Pvl history(home() + "/.Orva/history/apptest.par");
  EXPECT_EQ("200", std::string(history.Group(0)["COUNT"][0]));
}

TEST_F(AppRun, FailureTypeIsTheExitStatus) {
  struct Case { char const *mode; int status; char const *err; };
  // In the nested case the outermost error alone sets the status: it is 1 although the causes
  // below it are of other types.
  Case const cases[] = {
    {"fail", 1, "**USER ERROR** Requested failure [x]\n"},
    {"nested", 1, "**USER ERROR** Outer failure\n**PROGRAMMER ERROR** Middle cause\n"
                  "**I/O ERROR** Innermost cause\n"},
    {"system", 255, "**SYSTEM ERROR** System failure\n"},
  };
  for (Case const &c : cases) {
    ProgramRun::Outcome out = run({std::string("MODE=") + c.mode, "VALUE=x"});
    EXPECT_EQ(c.status, out.status) << c.mode;
    EXPECT_EQ(c.err, out.err) << c.mode;
  }
}

TEST_F(AppRun, PvlErrorFormatOnStandardError) {
  preferences("Group = ErrorFacility\n  Format = PVL\nEnd_Group\n");
  ProgramRun::Outcome out = run({"MODE=fail", "VALUE=x"});
  EXPECT_EQ(1, out.status);
  Pvl errors = readPvl(out.err);
  ASSERT_EQ(1, errors.Groups());
  EXPECT_EQ("Requested failure [x]", std::string(errors.Group(0)["Message"][0]));
  // The Code keyword carries the same number as the exit status.
  EXPECT_EQ("1", std::string(errors.Group(0)["Code"][0]));
}


// ------------------------------------------------------------ batch runs

namespace {
  // $1 and $2 stand for the columns of the current row: the row "b fail" runs with VALUE=b and
  // MODE=fail. Options in more are added at the end.
  std::vector<std::string> batchArgs(std::vector<std::string> more) {
    std::vector<std::string> args = {"-BATCHLIST=list.txt", "VALUE=$1", "MODE=$2",
                                     "TRACE=trace.txt", "-ERRLIST=errors.txt"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
}

TEST_F(AppRun, BatchWithContinueRunsEveryRow) {
  OrvaTest::writeFile(dir.file("list.txt"), "a ok\nb fail\nc ok\n");
  // Old content must be gone afterwards; the list holds the failures of this run only.
  OrvaTest::writeFile(dir.file("errors.txt"), "left from an earlier run\n");
  ProgramRun::Outcome out = run(batchArgs({"-ONERROR=CONTINUE"}));
  // The last row succeeds, yet the failure of an earlier row still decides the status.
  EXPECT_EQ(1, out.status);
  EXPECT_EQ("ok a\nfail b\nok c\n", OrvaTest::readFile(dir.file("trace.txt")));
  // Each column is written with a blank after it, which accounts for the blank before the newline.
  EXPECT_EQ("b fail \n", OrvaTest::readFile(dir.file("errors.txt")));
  std::string path = ProgramRun::program();
  // Before a row runs, its command line is echoed with the columns filled in and without the
  // -BATCHLIST, -ERRLIST and -ONERROR options.
  EXPECT_EQ(path + " VALUE=a MODE=ok TRACE=trace.txt \n" +
            path + " VALUE=b MODE=fail TRACE=trace.txt \n" +
            path + " VALUE=c MODE=ok TRACE=trace.txt \n", out.out);
  EXPECT_EQ("**USER ERROR** Requested failure [b]\n", out.err);
  // A batch run saves no parameter history.
  EXPECT_NE(0, ::access((home() + "/.Orva/history/apptest.par").c_str(), F_OK));
}

TEST_F(AppRun, BatchAbortListsTheLaterRowsUnrun) {
  OrvaTest::writeFile(dir.file("list.txt"), "a ok\nb fail\nc ok\nd ok\ne ok\n");
  // Without -ONERROR the batch stops at the first failed row. That row and the ones after it go to
  // the error list, which thus has the form of a batch list of the rows still to do.
  ProgramRun::Outcome out = run(batchArgs({}));
  EXPECT_EQ(1, out.status);
  EXPECT_EQ("ok a\nfail b\n", OrvaTest::readFile(dir.file("trace.txt")));
  EXPECT_EQ("b fail \nc ok \nd ok \ne ok \n", OrvaTest::readFile(dir.file("errors.txt")));
  // "MODE=" occurs once in each echoed command line, so two of them mean that only rows a and b
  // were started.
  EXPECT_EQ(2, count(out.out, "MODE="));
}

TEST_F(AppRun, BatchRowWhoseValuesFailVerification) {
  // "abc" is no valid COUNT, so row b fails before the function is called and is missing from the
  // trace. The other rows give no MODE and run with its default, ok. The value of -ONERROR is
  // accepted in lower case here.
  OrvaTest::writeFile(dir.file("list.txt"), "a 3\nb abc\nc 4\n");
  ProgramRun::Outcome out = run({"-BATCHLIST=list.txt", "VALUE=$1", "COUNT=$2",
                                 "TRACE=trace.txt", "-ERRLIST=errors.txt", "-ONERROR=continue"});
  EXPECT_EQ(1, out.status);
  EXPECT_EQ("ok a\nok c\n", OrvaTest::readFile(dir.file("trace.txt")));
  EXPECT_EQ("b abc \n", OrvaTest::readFile(dir.file("errors.txt")));
}

TEST_F(AppRun, BatchReturnsTheLastFailedRowsType) {
  struct Case { char const *list; int status; };
  // The two lists tell the last failure from the first and from the highest: failures of 255 then
  // 1 return 1, and 1 then 255 return 255.
  Case const cases[] = {
    {"a system\nb fail\nc ok\n", 1},
    {"a fail\nb system\nc ok\n", 255},
  };
  for (Case const &c : cases) {
    OrvaTest::writeFile(dir.file("list.txt"), c.list);
    ProgramRun::Outcome out = run(batchArgs({"-ONERROR=CONTINUE"}));
    EXPECT_EQ(c.status, out.status) << c.list;
  }
}

TEST_F(AppRun, BatchErrorListThatCannotBeWritten) {
  OrvaTest::writeFile(dir.file("list.txt"), "a ok\nb fail\nc ok\n");
  // The directory "none" does not exist, so the list can't be created. This ends the batch in
  // spite of CONTINUE; row c is not run.
  ProgramRun::Outcome out = run({"-BATCHLIST=list.txt", "VALUE=$1", "MODE=$2",
                                 "TRACE=trace.txt", "-ERRLIST=" + dir.file("none/errors.txt"),
                                 "-ONERROR=CONTINUE"});
  EXPECT_EQ(1, out.status);
  // The error about the list is placed before the error of the row that was to be listed.
  EXPECT_EQ("**USER ERROR** Unable to create error list [" + dir.file("none/errors.txt") +
            "] Disk may be full or directory permissions not writeable\n"
            "**USER ERROR** Requested failure [b]\n", out.err);
  // The batch ends at its first failed row.
  EXPECT_EQ("ok a\nfail b\n", OrvaTest::readFile(dir.file("trace.txt")));
}

TEST_F(AppRun, EachBatchRowHasItsOwnSessionLogAndAccounting) {
  // Append keeps the logs of both rows in one file, where the second would otherwise replace the
  // first.
  preferences("Group = SessionLog\n  FileOutput = on\n  FileName = " + dir.file("print.prt") +
              "\n  FileAccess = Append\nEnd_Group\n");
  OrvaTest::writeFile(dir.file("list.txt"), "1 sleep\n0 ok\n");
  ProgramRun::Outcome out = run({"-BATCHLIST=list.txt", "COUNT=$1", "MODE=$2"});
  EXPECT_EQ(0, out.status) << out.err;

  std::string text = OrvaTest::readFile(dir.file("print.prt"));
  // An End statement between the entries would end the PVL there, and readPvl would see only the
  // first row.
  EXPECT_EQ(std::string::npos, text.find("\nEnd\n")) << text;
  Pvl logs = readPvl(text);
  ASSERT_EQ(2, logs.Objects());
  EXPECT_EQ("sleep", std::string(logs.Object(0).FindGroup("UserParameters")["MODE"][0]));
  EXPECT_EQ("ok", std::string(logs.Object(1).FindGroup("UserParameters")["MODE"][0]));
  std::string first = logs.Object(0).FindGroup("Accounting")["ConnectTime"][0];
  // The start time counts whole seconds, so a sleep of one second may cross two of them: from
  // 10.9, read as 10, to 12.0 gives 2.
  EXPECT_TRUE(first == "00:00:01.0" || first == "00:00:02.0") << first;
  // Time counted on from the first row would show at least one second here.
  EXPECT_EQ("00:00:00.0", std::string(logs.Object(1).FindGroup("Accounting")["ConnectTime"][0]));
}


// --------------------------------------------------------- terminal routing

TEST_F(AppRun, TerminalResultsFollowEachOtherAfterAnEmptyLine) {
  ProgramRun::Outcome out = run({"MODE=log", "VALUE=v"});
  EXPECT_EQ(0, out.status) << out.err;
  PvlGroup results("Results");
  results.AddKeyword(PvlKeyword("Value", "v"));
  results.AddKeyword(PvlKeyword("Count", "5"));
  PvlGroup more("More");
  more.AddKeyword(PvlKeyword("Item", "2"));
  // pvlText ends without a newline. The first newline ends the last line of Results, the second
  // makes the empty line, which is put before a later group and not after each one.
  EXPECT_EQ(pvlText(results) + "\n\n" + pvlText(more) + "\n", out.out);
}

TEST_F(AppRun, VerboseShowsTheWholeLogOnlyAtTheEnd) {
  ProgramRun::Outcome out = run({"MODE=log", "VALUE=v", "-VERBOSE"});
  EXPECT_EQ(0, out.status) << out.err;
  // The output starts with the log object itself, so the results were not printed on their own
  // while the function ran.
  EXPECT_EQ(0u, out.out.find("Object = apptest\n")) << out.out;
  // "End_Object", "End" and their two newlines are 15 characters, so the last match must be the
  // very end of the output.
  EXPECT_EQ(out.out.size() - 15, out.out.rfind("End_Object\nEnd\n"));
  Pvl log = readPvl(out.out);
  ASSERT_EQ(1, log.Objects());
  PvlObject const &entry = log.Object(0);
  ASSERT_EQ(4, entry.Groups());
  EXPECT_EQ("UserParameters", entry.Group(0).Name());
  EXPECT_EQ("Results", entry.Group(1).Name());
  EXPECT_EQ("More", entry.Group(2).Name());
  EXPECT_EQ("Accounting", entry.Group(3).Name());
}

TEST_F(AppRun, FailedRunLogHasErrorsAndNoAccounting) {
  ProgramRun::Outcome out = run({"MODE=nested", "-VERBOSE"});
  EXPECT_EQ(1, out.status);
  EXPECT_EQ("", out.out);
  // With terminal output on, the whole log is the report on standard error.
  Pvl log = readPvl(out.err);
  ASSERT_EQ(1, log.Objects());
  PvlObject const &entry = log.Object(0);
  // The parameters and one Error group for each of the three nested errors, the outermost first.
  ASSERT_EQ(4, entry.Groups());
  EXPECT_EQ("UserParameters", entry.Group(0).Name());
  for (int g = 1; g < 4; g++) EXPECT_EQ("Error", entry.Group(g).Name());
  EXPECT_EQ("Outer failure", std::string(entry.Group(1)["Message"][0]));
  EXPECT_FALSE(entry.HasGroup("Accounting"));
}

TEST_F(AppRun, GuiLogOnTheTerminalShowsNothing) {
  ProgramRun::Outcome out = run({"MODE=guilog", "VALUE=hello"});
  EXPECT_EQ(0, out.status) << out.err;
  EXPECT_EQ("", out.out);
}

TEST_F(AppRun, TerminalProgress) {
  ProgramRun::Outcome out = run({"MODE=progress", "COUNT=2"});
  EXPECT_EQ(0, out.status) << out.err;
  std::string expected = "apptest: Counting\n";
  // 0 to 90 each end with a carriage return; 100 follows separately because it ends with a
  // newline.
  for (int p = 0; p < 100; p += 10) expected += std::to_string(p) + "% Processed\r";
  expected += "100% Processed\n";
  EXPECT_EQ(expected, out.out);

  // Switching the progress bar off silences the progress text as well as the percentages.
  preferences("Group = UserInterface\n  ProgressBar = Off\nEnd_Group\n");
  out = run({"MODE=progress", "COUNT=2"});
  EXPECT_EQ(0, out.status) << out.err;
  EXPECT_EQ("", out.out);
}


// ---------------------------------------------------------- parent records

TEST_F(AppRun, ProgressRecordsToTheParent) {
  ProgramRun::Command s = command({"MODE=progress", "COUNT=2", "-pid=" + pid()});
  s.serveParent = true;
  ProgramRun::Outcome out = ProgramRun::run(s);
  EXPECT_EQ(0, out.status) << out.err;
  EXPECT_TRUE(out.parentConnected);
  std::string expected = ProgramRun::record("PROGRESSTEXT", "Counting");
  // The percentages are those of the terminal run, but here 100 is a record like the others, and
  // the text record carries no program name.
  for (int p = 0; p <= 100; p += 10) expected += ProgramRun::record("PROGRESS", std::to_string(p));
  EXPECT_EQ(expected, out.parent);
  EXPECT_EQ("", out.out);
}

TEST_F(AppRun, ResultRecordsToTheParent) {
  ProgramRun::Command s = command({"MODE=log", "VALUE=v", "-PID=" + pid()});
  s.serveParent = true;
  ProgramRun::Outcome out = ProgramRun::run(s);
  EXPECT_EQ(0, out.status) << out.err;
  PvlGroup results("Results");
  results.AddKeyword(PvlKeyword("Value", "v"));
  results.AddKeyword(PvlKeyword("Count", "5"));
  PvlGroup more("More");
  more.AddKeyword(PvlKeyword("Item", "2"));
  // The empty line between results is sent as a newline at the start of the second record, so the
  // texts put together equal what the terminal shows.
  EXPECT_EQ(ProgramRun::record("LOG", pvlText(results) + "\n") +
            ProgramRun::record("LOG", "\n" + pvlText(more) + "\n"), out.parent);
  EXPECT_EQ("", out.out);
}

TEST_F(AppRun, ErrorRecordsToTheParentNewestFirst) {
  ProgramRun::Command s = command({"MODE=nested", "-pid=" + pid()});
  s.serveParent = true;
  ProgramRun::Outcome out = ProgramRun::run(s);
  EXPECT_EQ(1, out.status);
  // With a parent, the errors go out as records and are not repeated on standard error.
  EXPECT_EQ("", out.err);
  auto sent = records(out.parent);
  ASSERT_EQ(3u, sent.size()) << out.parent;
  char const *messages[] = {"Outer failure", "Middle cause", "Innermost cause"};
  char const *codes[] = {"1", "2", "5"};
  // Each error of the chain is a record of its own whose text is a complete PVL group, and its
  // Code is that of the error itself, not of the outermost one.
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ("ERROR", sent[i].first);
    ASSERT_EQ('\n', sent[i].second.back());
    Pvl error = readPvl(sent[i].second);
    ASSERT_EQ(1, error.Groups());
    EXPECT_EQ("Error", error.Group(0).Name());
    EXPECT_EQ(messages[i], std::string(error.Group(0)["Message"][0]));
    EXPECT_EQ(codes[i], std::string(error.Group(0)["Code"][0]));
    EXPECT_EQ(ProgramRun::program(), std::string(error.Group(0)["Program"][0]));
  }
}

TEST_F(AppRun, GuiLogAndSessionLogRecords) {
  ProgramRun::Command s = command({"MODE=guilog", "VALUE=hello world", "-pid=" + pid()});
  s.serveParent = true;
  ProgramRun::Outcome out = ProgramRun::run(s);
  EXPECT_EQ(0, out.status) << out.err;
  EXPECT_EQ(ProgramRun::record("GUILOG", "hello world"), out.parent);

  // With -VERBOSE the whole session log goes out as a single LOG record at the end of the run,
  // closed by the same End line as on the terminal.
  s.args = {"MODE=ok", "-VERBOSE", "-pid=" + pid()};
  out = ProgramRun::run(s);
  EXPECT_EQ(0, out.status) << out.err;
  auto sent = records(out.parent);
  ASSERT_EQ(1u, sent.size()) << out.parent;
  EXPECT_EQ("LOG", sent[0].first);
  EXPECT_EQ(0u, sent[0].second.find("Object = apptest\n"));
  EXPECT_EQ(sent[0].second.size() - 15, sent[0].second.rfind("End_Object\nEnd\n"));
  EXPECT_EQ("", out.out);
}

TEST_F(AppRun, EscapeBytesCannotForgeRecords) {
  // The literals are split because a hexadecimal escape takes in all hex digits that follow: the E
  // of ERROR and the f of forged would become part of the escape.
  ProgramRun::Command s = command({"MODE=guilog", "VALUE=a\x1b" "ERROR\x1b" "forged\x1b\n",
                             "-pid=" + pid()});
  s.serveParent = true;
  ProgramRun::Outcome out = ProgramRun::run(s);
  EXPECT_EQ(0, out.status) << out.err;
  // Each ESC arrives as the two characters ^ and [. Sent unchanged, the first one would end the
  // text after "a", and the parent would take what follows as further records.
  EXPECT_EQ(ProgramRun::record("GUILOG", "a^[ERROR^[forged^[\n"), out.parent);
}

TEST_F(AppRun, MissingParentFailsTheFirstRecord) {
  std::string absent = "987654";
  ::unlink(ProgramRun::parentSocketPath(987654).c_str());
  // A socket file left under this id is removed first, so there is nothing to connect to.
  ProgramRun::Outcome out = run({"MODE=log", "-pid=" + absent});
  EXPECT_EQ(255, out.status);
  EXPECT_EQ(0u, out.err.find("**SYSTEM ERROR** Unable to communicate with parent process with pid [" +
                             absent + "]")) << out.err;
  // The result is not printed on the terminal instead; a run that names a parent fails when it
  // can't reach it.
  EXPECT_EQ("", out.out);

  // A run that sends nothing does not notice.
  out = run({"MODE=ok", "-pid=" + absent});
  EXPECT_EQ(0, out.status) << out.err;
}

TEST_F(AppRun, ParentThatNeverReadsDoesNotHangTheChild) {
  ProgramRun::Command s = command({"MODE=biglog", "COUNT=50", "-pid=" + pid()});
  // The connection is served but its data is left unread, so the socket's buffers fill up and
  // further sends can't complete. The child has to give up waiting by itself.
  s.serveParent = true;
  s.readParent = false;
  // An outer limit for the test. The child's own wait must end before it, which timedOut being
  // false confirms.
  s.timeoutSeconds = 150;
  ProgramRun::Outcome out = ProgramRun::run(s);
  EXPECT_FALSE(out.timedOut);
  EXPECT_EQ(255, out.status);
  EXPECT_NE(std::string::npos, out.err.find("**SYSTEM ERROR** Unable to send data to parent [" +
                                            pid() + "]")) << out.err;
}

TEST_F(AppRun, ParentOfAnotherUserIsRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "needs to run as root to start a server as another user";

  // The server process reports over this pipe with one letter each time: R or F for whether it is
  // listening, then D or N for whether it received any data.
  int report[2];
  ASSERT_EQ(0, ::pipe(report));
  pid_t server = ::fork();
  if (server == 0) {
    ::close(report[0]);
    // The group is changed first, because after setuid the process no longer has the right to
    // change it. _exit leaves without running the exit handlers and buffers copied from the test
    // program.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    // The socket is named after the server's own process id, as this process plays the part of the
    // parent program.
    int fd = ProgramRun::listenAt(ProgramRun::parentSocketPath(::getpid()));
    char ready = fd >= 0 ? 'R' : 'F';
    if (::write(report[1], &ready, 1) != 1) ::_exit(1);
    if (fd < 0) ::_exit(1);
    // Waits here until the program connects. The reading then goes on until the other side closes,
    // so total covers all that was sent.
    int connection = ::accept(fd, nullptr, nullptr);
    char buffer[4096];
    ssize_t total = 0, n;
    while (connection >= 0 && (n = ::read(connection, buffer, sizeof(buffer))) > 0) total += n;
    char got = total > 0 ? 'D' : 'N';
    if (::write(report[1], &got, 1) != 1) ::_exit(1);
    ::_exit(0);
  }
  ::close(report[1]);
  char ready = 0;
  // The program may start only once the socket exists; without this wait the run could fail for
  // want of a server and prove nothing about its owner.
  ASSERT_EQ(1, ::read(report[0], &ready, 1));
  if (ready != 'R') {
    ::waitpid(server, nullptr, 0);
    GTEST_SKIP() << "the other user cannot make a socket in the temporary directory";
  }

  // The error is the same as for an absent parent, and the value must not reach the server either.
  ProgramRun::Outcome out = run({"MODE=guilog", "VALUE=secret", "-pid=" + std::to_string(server)});
  EXPECT_EQ(255, out.status);
  EXPECT_EQ(0u, out.err.find("**SYSTEM ERROR** Unable to communicate with parent process with pid [" +
                             std::to_string(server) + "]")) << out.err;

  char got = 0;
  ::kill(server, SIGTERM);
  // The server may have answered N, or it may have been stopped while still waiting in accept. In
  // that case no write end of the pipe is open any more, read returns 0, and there is no letter to
  // check.
  if (::read(report[0], &got, 1) == 1) {
    EXPECT_EQ('N', got);
  }
  ::waitpid(server, nullptr, 0);
  ::unlink(ProgramRun::parentSocketPath(server).c_str());
  ::close(report[0]);
}


// ------------------------------------------------------------ run record

TEST_F(AppRun, HistoryEntryOfTheSessionLog) {
  ProgramRun::Command s = command({"MODE=ok", "-VERBOSE"});
  // The host name of the entry is taken from this variable when it is set.
  s.env["HOST"] = "testhost";
  ProgramRun::Outcome out = ProgramRun::run(s);
  EXPECT_EQ(0, out.status) << out.err;

  Pvl log = readPvl(out.out);
  ASSERT_EQ(1, log.Objects());
  PvlObject const &entry = log.Object(0);
  EXPECT_EQ("apptest", entry.Name());
  struct Expected { char const *keyword; std::string value; };
  // The order counts too, as the keywords are compared by position. An empty value marks one whose
  // content changes with each run; only its name is compared in the loop, and its form is checked
  // afterwards.
  std::vector<Expected> const expected = {
    {"OrvaVersion", Environment::orvaVersion()},
    {"ProgramVersion", "2026-03-02"},
    {"ProgramPath", OrvaTest::testTree() + "/bin"},
    {"ExecutionDateTime", ""},
    {"HostName", "testhost"},
    {"UserName", "orvatest"},
    {"Description", "Exercises the application framework"},
  };
  ASSERT_EQ(static_cast<int>(expected.size()), entry.Keywords());
  for (size_t k = 0; k < expected.size(); k++) {
    EXPECT_EQ(expected[k].keyword, entry[k].Name());
    if (!expected[k].value.empty()) {
      EXPECT_EQ(expected[k].value, std::string(entry[k][0]));
    }
  }
  EXPECT_TRUE(std::regex_match(std::string(entry["ExecutionDateTime"][0]),
      std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}")));

  PvlGroup const &parameters = entry.FindGroup("UserParameters");
  // Parameters that were not given appear with their defaults, and those without any value, such
  // as VALUE and TRACE, are left out.
  std::vector<std::pair<std::string, std::string> > const values = {
    {"MODE", "ok"}, {"COUNT", "5"}, {"LIMIT", "10.0"}, {"SHAPE", "Y"}};
  ASSERT_EQ(static_cast<int>(values.size()), parameters.Keywords());
  for (size_t k = 0; k < values.size(); k++) {
    EXPECT_EQ(values[k].first, parameters[k].Name());
    EXPECT_EQ(values[k].second, std::string(parameters[k][0]));
  }
}

TEST_F(AppRun, ConnectTimeOfASleepingPass) {
  ProgramRun::Outcome out = run({"MODE=sleep", "COUNT=2", "-VERBOSE"});
  EXPECT_EQ(0, out.status) << out.err;
  Pvl log = readPvl(out.out);
  PvlGroup const &accounting = log.Object(0).FindGroup("Accounting");
  std::string connect = accounting["ConnectTime"][0];
  // Two seconds of sleep can cross three whole-second steps of the clock, hence the second choice.
  EXPECT_TRUE(connect == "00:00:02.0" || connect == "00:00:03.0") << connect;
  // Sleeping takes no processor time worth a second.
  EXPECT_TRUE(std::regex_match(std::string(accounting["CpuTime"][0]),
                               std::regex("00:00:00\\.[0-9]"))) << accounting["CpuTime"][0];
}


// --------------------------------------------------------- debugging log

namespace {
  std::string const c_preferencesHeading = "\n############### User Preferences ################\n\n";
  // The heading of the disk section depends on how the pass ended, so the tests can tell from it
  // which of the two reports was written.
  std::string const c_diskHeadingSuccess = "\n############## System Disk Space ################\n\n";
  std::string const c_diskHeadingFailure = "\n############ System Disk Space #############\n\n";
  std::string const c_executableHeading = "\n############ Executable Information #############\n\n";

  // Gives an empty string when the command can't be started; its exit status and standard error
  // are not looked at.
  std::string commandOutput(std::string const &command) {
    std::string text;
    FILE *pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while (pipe && (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) text.append(buffer, n);
    if (pipe) ::pclose(pipe);
    return text;
  }
}

TEST_F(AppRun, InfoWithoutFileWritesTheReportToStandardOutput) {
  ProgramRun::Outcome out = run({"MODE=ok", "-INFO"});
  EXPECT_EQ(0, out.status) << out.err;

  // The headings split the report into its sections, and their positions give the order:
  // preferences, disk space, executable.
  size_t preferences = out.out.find(c_preferencesHeading);
  size_t disk = out.out.find(c_diskHeadingSuccess);
  size_t executable = out.out.find(c_executableHeading);
  ASSERT_NE(std::string::npos, preferences) << out.out;
  ASSERT_NE(std::string::npos, disk);
  ASSERT_NE(std::string::npos, executable);
  EXPECT_LT(preferences, disk);
  EXPECT_LT(disk, executable);
  EXPECT_EQ(std::string::npos, out.out.find(c_diskHeadingFailure));

  // Only the part before the first heading is one PVL document, so the rest is cut off before
  // parsing.
  Pvl document = readPvl(out.out.substr(0, preferences));
  ASSERT_EQ(1, document.Objects());
  EXPECT_EQ("apptest", document.Object(0).Name());
  ASSERT_EQ(2, document.Groups());
  PvlGroup const &uname = document.Group(0);
  EXPECT_EQ("UNAME", uname.Name());
  std::string processor = commandOutput("uname -p");
  // Removes the newline that ends the command's output. For empty output find_last_not_of gives
  // npos, and adding 1 makes it 0, so the erase does nothing.
  processor.erase(processor.find_last_not_of("\n") + 1);
  EXPECT_EQ(processor, std::string(uname["Processor"][0]));
  std::string machine = commandOutput("uname -m");
  machine.erase(machine.find_last_not_of("\n") + 1);
  EXPECT_EQ(machine, std::string(uname["MachineHardware"][0]));
  EXPECT_EQ(8, uname.Keywords());

  PvlGroup const &environment = document.Group(1);
  EXPECT_EQ("EnviromentVariables", environment.Name());
  EXPECT_EQ(home(), std::string(environment["Home"][0]));
  EXPECT_EQ(OrvaTest::testTree(), std::string(environment["ZEZUZODU"][0]));
  // ORVA3DATA is not set for this run: an empty value, and no failure.
  EXPECT_TRUE(environment["ORVA3DATA"].IsNull());

  // The disk space report is that of df.
  std::string dfFirstLine = commandOutput("df");
  dfFirstLine = dfFirstLine.substr(0, dfFirstLine.find('\n') + 1);
  // Only the header line of df is compared, as the figures below it may change between the two
  // calls. It must follow the heading directly.
  EXPECT_EQ(disk + c_diskHeadingSuccess.size(), out.out.find(dfFirstLine, disk));
}

TEST_F(AppRun, InfoFileOfAProgramStartedByItsAbsolutePath) {
  ProgramRun::Outcome out = run({"MODE=ok", "-INFO=info.txt"});
  EXPECT_EQ(0, out.status) << out.err;
  EXPECT_EQ("", out.out);
  std::string report = OrvaTest::readFile(dir.file("info.txt"));
  size_t executable = report.find(c_executableHeading);
  ASSERT_NE(std::string::npos, executable) << report;
  EXPECT_NE(std::string::npos, report.find("liborva.so", executable));
  // No temporary file is left behind.
  EXPECT_EQ("", commandOutput("ls " + dir.path() + " | grep -v -e home -e info.txt"));
}

TEST_F(AppRun, InfoAfterAFailedPass) {
  ProgramRun::Outcome out = run({"MODE=fail", "VALUE=x", "-INFO=info.txt"});
  EXPECT_EQ(1, out.status);
  EXPECT_EQ("**USER ERROR** Requested failure [x]\n", out.err);
  std::string report = OrvaTest::readFile(dir.file("info.txt"));
  // A failed pass still writes the whole report, with its own heading for the disk section.
  EXPECT_NE(std::string::npos, report.find(c_diskHeadingFailure));
  EXPECT_EQ(std::string::npos, report.find(c_diskHeadingSuccess));
  Pvl document = readPvl(report.substr(0, report.find(c_preferencesHeading)));
  EXPECT_TRUE(document.Object(0).HasGroup("Error"));
}

TEST_F(AppRun, InfoOfABatchAppendsTheLaterPasses) {
  OrvaTest::writeFile(dir.file("list.txt"), "a\nb\nc\n");
  // The first pass replaces what an earlier run left, and the passes after it append; the report
  // must therefore begin with the first log object.
  OrvaTest::writeFile(dir.file("info.txt"), "older text\n");
  ProgramRun::Outcome out = run({"-BATCHLIST=list.txt", "VALUE=$1", "-INFO=info.txt"});
  EXPECT_EQ(0, out.status) << out.err;
  std::string report = OrvaTest::readFile(dir.file("info.txt"));
  EXPECT_EQ(0u, report.find("Object = apptest\n"));
  // The preferences section is written once for the whole batch, while each of the three passes
  // adds its log object.
  EXPECT_EQ(1, count(report, c_preferencesHeading));
  EXPECT_EQ(3, count(report, "Object = apptest\n"));
  size_t executable = report.find(c_executableHeading);
  size_t second = report.find("VALUE = b");
  size_t third = report.find("VALUE = c");
  // Rows b and c come after the complete report of row a, in the order of the list.
  EXPECT_LT(executable, second);
  EXPECT_LT(second, third);
}

TEST_F(AppRun, InfoFileThatCannotBeOpened) {
  std::string file = dir.file("none/info.txt");
  ProgramRun::Outcome out = run({"MODE=ok", "-INFO=" + file});
  // The function itself succeeds with MODE=ok; failing to open the log is enough to turn the run
  // into a system error.
  EXPECT_EQ(255, out.status);
  EXPECT_EQ(0u, out.err.find("**SYSTEM ERROR** Error opening debugging log file [" + file + "]"))
      << out.err;
}

TEST_F(AppRun, InfoWithATemporaryDirectoryNeedingQuotes) {
  // The blank and the apostrophe would each break a shell command in which this name stood without
  // proper quoting.
  std::string temporary = dir.file("it's a dir");
  ASSERT_EQ(0, ::mkdir(temporary.c_str(), 0755));
  preferences("Group = DataDirectory\n  Temporary = \"" + temporary + "\"\nEnd_Group\n");
  ProgramRun::Outcome out = run({"MODE=ok", "-INFO=info.txt"});
  EXPECT_EQ(0, out.status) << out.err;
  std::string report = OrvaTest::readFile(dir.file("info.txt"));
  Pvl document = readPvl(report.substr(0, report.find(c_preferencesHeading)));
  // The system groups must be complete with such a directory as well, not just the exit status
  // zero.
  EXPECT_TRUE(document.HasGroup("UNAME"));
  EXPECT_EQ(home(), std::string(document.FindGroup("EnviromentVariables")["Home"][0]));
  // Nothing may be left in the temporary directory. The double quotes keep the name in one piece
  // for the shell.
  EXPECT_EQ("", commandOutput("ls -A \"" + temporary + "\""));
}
