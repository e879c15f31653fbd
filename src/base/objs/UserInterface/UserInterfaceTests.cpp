/*
 * Checks UserInterface from the outside: command lines go in, and the resulting parameter values,
 * errors, window, output and files are compared with what is expected. The first fixture builds
 * the object inside the test process, so it must undo what a command line changes there, such as
 * the shared preferences, the working directory and the history file under $HOME. The help options
 * end the process that reads them, so the second fixture starts the real program and looks at its
 * exit status and output. In the first fixture one interface lives at a time, and building the
 * next destroys the one before.
 */
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <functional>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "ChildWrites.h"
#include "Filename.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "UserInterface.h"

#include "../../../../test/programs/ProgramRun.h"

using namespace Orva;
using Strings = std::vector<std::string>;

namespace {

  /**
   * Builds user interfaces for the installed description of apptest from
   * command lines, in a working directory of the test's own. The process's
   * preferences are restored afterwards.
   */
  class UserInterfaceTest : public ::testing::Test {
    protected:
      // The Format preference is set before the snapshot is taken, so it is also part of what
      // TearDown puts back. DISPLAY is removed for the whole process. The results of mkdir are not
      // looked at, because a directory that already exists is just as good.
      void SetUp() override {
        Preference &prefs = Preference::Preferences();
        prefs.FindGroup("CubeCustomization").FindKeyword("Format").SetValue("Attached");
        m_saved = prefs;
        ::unsetenv("DISPLAY");
        ::mkdir(Filename("$HOME/.Orva").Expanded().c_str(), 0755);
        ::mkdir(Filename("$HOME/.Orva/history").Expanded().c_str(), 0755);
        // From here on relative names on a command line, such as list.txt or saved.par, resolve
        // inside the temporary directory.
        m_cwd.reset(new OrvaTest::WorkingDirectory(dir.path()));
        std::remove(historyFile().c_str());
      }

      // The interface goes first, while its working directory and preferences are still in place.
      // The history file needs its own removal because it lies under $HOME and not in the
      // temporary directory.
      void TearDown() override {
        m_ui.reset();
        m_cwd.reset();
        static_cast<Pvl &>(Preference::Preferences()) = m_saved;
        std::remove(historyFile().c_str());
      }

      //! The user interface of the command line: the program path, then args.
      UserInterface &make(Strings const &args, std::string const &program = "apptest") {
        // The old interface was handed pointers into m_words, so it is destroyed before those
        // strings are replaced. A reference returned by an earlier call is dead from here on,
        // which is why tests finish with one interface before they make the next.
        m_ui.reset();
        m_words = args;
        m_words.insert(m_words.begin(), dir.file(program));
        m_argv.clear();
        // The pointers lead straight into the strings of m_words, so that vector must not change
        // again while the interface lives. Taking the address of the first character is valid for
        // an empty word too, where it is the terminating null.
        for (std::string &w : m_words) m_argv.push_back(&w[0]);
        // This null closes the array as it does for main. It is not counted, since m_argc is taken
        // from m_words.
        m_argv.push_back(nullptr);
        m_argc = static_cast<int>(m_words.size());
        m_ui.reset(new UserInterface(ProgramRun::description(), m_argc, m_argv.data()));
        return *m_ui;
      }

      //! Expects the command line to fail with the newest entry given.
      void fails(Strings const &args, iException::errType type, std::string const &message) {
        OrvaTest::expectError([&] { make(args); }, type, message);
      }

      // The file name follows the program name that make() uses by default. A test that passes
      // another program name does not refer to this file.
      static std::string historyFile() {
        return Filename("$HOME/.Orva/history/apptest.par").Expanded();
      }

      // The change is seen by the whole process and lasts until TearDown restores the snapshot, so
      // later make() calls in the same test still run under it.
      static void setPreference(char const *group, char const *keyword, std::string const &value) {
        Preference::Preferences().FindGroup(group).FindKeyword(keyword).SetValue(value);
      }

      static Strings values(UserInterface &ui, std::string const &name) {
        Strings v;
        ui.GetAsString(name, v);
        return v;
      }

      OrvaTest::TempDir dir;

    private:
      Pvl m_saved;
      std::unique_ptr<OrvaTest::WorkingDirectory> m_cwd;
      // Owns the characters that m_argv points at. Both are declared before m_ui, and members are
      // destroyed in reverse order, so the words outlive the interface even without the reset in
      // TearDown.
      Strings m_words;
      std::vector<char *> m_argv;
      int m_argc = 0;
      std::unique_ptr<UserInterface> m_ui;
  };

  // The brackets hold the display name, which is empty because SetUp removes DISPLAY.
  std::string const c_noDisplay =
      "Unable to open the program window: cannot connect to the X display []";

  // Expected help is built as a Pvl and rendered by its own output operator, so the help tests can
  // compare the complete text, spacing and line ends included, without spelling out the layout.
  std::string pvlText(Pvl &pvl) {
    std::ostringstream os;
    os << pvl;
    return os.str();
  }

  //! A history file holding one "UserParameters" group per entry.
  void writeHistory(std::string const &file,
                    std::vector<std::vector<std::pair<std::string, std::string> > > const &entries) {
    // Groups are written in the order given, so the last entry counts as the newest one. Each
    // keyword gets a single value here; a test that needs a list has to add to it afterwards.
    Pvl history;
    for (auto const &entry : entries) {
      PvlGroup group("UserParameters");
      for (auto const &kv : entry) group.AddKeyword(PvlKeyword(kv.first, kv.second));
      history.AddGroup(group);
    }
    history.Write(file);
  }
}


// ----------------------------------------------------------- command line

TEST_F(UserInterfaceTest, ParameterItemForms) {
  // Every form must end as the plain value 7: upper or lower case, a unique prefix of the name,
  // blanks around the value, and one, two or three words. In the last form the name is given twice
  // and the later value replaces the earlier one.
  std::vector<Strings> const forms = {
    {"COUNT=7"}, {"COUNT=", "7"}, {"COUNT", "=", "7"}, {"count=7"}, {"CO=7"}, {"COUNT= 7 "},
    {"COUNT=1", "COUNT=7"},
  };
  for (Strings const &form : forms) {
    UserInterface &ui = make(form);
    EXPECT_EQ("7", ui.GetAsString("COUNT")) << ::testing::PrintToString(form);
    EXPECT_TRUE(ui.WasEntered("COUNT"));
    EXPECT_FALSE(ui.ProgramWindow());
  }

  // A name with "=" as the last word clears the parameter: no value.
  UserInterface &ui = make({"COUNT=3", "COUNT="});
  EXPECT_FALSE(ui.WasEntered("COUNT"));
  // The 5 is the parameter's default, which answers again once the entered 3 has been cleared.
  EXPECT_EQ("5", ui.GetAsString("COUNT"));

  // The value after "=" may hold further "=".
  EXPECT_EQ("a=b", make({"VALUE=a=b"}).GetAsString("VALUE"));
}

TEST_F(UserInterfaceTest, CommandLineErrors) {
  struct Case { Strings args; iException::errType type; std::string message; };
  // Reserved options are put in upper case before matching, so -p is reported as -P; it fits both
  // -PREFERENCE and -PID. In the same way -L fits -LAST and -LOG, and a lone "-" fits every
  // option. -GUIX is longer than -GUI and therefore a prefix of nothing. An empty message means
  // that just the error type is compared.
  std::vector<Case> const cases = {
    // A value word without "=" is an item of its own.
    {{"COUNT", "7"}, iException::UserError, "Invalid command line"},
    {{"NOSUCH=1"}, iException::UserError, "Invalid command line"},
    {{"=x"}, iException::UserError, "Unknown parameter [=x]"},
    // "=" alone gives an empty name, which matches every parameter.
    {{"=", "x"}, iException::UserError, "Invalid command line"},
    {{"-HELP=(a,b)"}, iException::UserError, "Invalid value for reserve parameter [-HELP]"},
    {{"-p"}, iException::UserError, "Ambiguous Reserve Parameter [-P]. Please clarify."},
    {{"-L"}, iException::UserError, "Ambiguous Reserve Parameter [-L]. Please clarify."},
    {{"-"}, iException::UserError, "Ambiguous Reserve Parameter [-]. Please clarify."},
    {{"-GUIX"}, iException::UserError, "Invalid Reserve Parameter Option [-GUIX]. Choices are  "
        "[-GUI,-NOGUI,-BATCHLIST,-LAST,-RESTORE,-WEBHELP,-HELP,-ERRLIST,-ONERROR,-SAVE,-INFO,"
        "-PREFERENCE,-LOG,-VERBOSE]"},
    {{"-PID=abc"}, iException::ParseError, ""},
  };
  for (Case const &c : cases) {
    if (c.message.empty()) {
      try {
        make(c.args);
        ADD_FAILURE() << "no error";
      }
      catch (iException &e) {
        EXPECT_EQ(c.type, e.Type());
      }
      // This branch does not go through fails(), so it empties the shared error list itself;
      // otherwise the entries would still be there for the next case.
      iException::Clear();
      continue;
    }
    fails(c.args, c.type, c.message);
  }

  // The model's own error stays below the command-line one.
  std::string errors = OrvaTest::errorsOf([&] { make({"NOSUCH=1"}); });
  EXPECT_EQ("**USER ERROR** Invalid command line\n**USER ERROR** Unknown parameter [NOSUCH].",
            errors);
}

TEST_F(UserInterfaceTest, ArrayValues) {
  struct Case { std::string word; Strings values; };
  // Quotes and backslashes are removed and the text around them is joined, so ab"c d"e becomes the
  // one value abc de. Empty places count: () gives one empty value and (a,) gives two values. A
  // leading backslash keeps a value from being read as an array: the word \(x yields (x, and \\(x
  // yields \(x, losing one backslash. A parenthesis further inside, as in x(y), has no special
  // meaning.
  std::vector<Case> const cases = {
    {"LABELS=(a, b ,c )", {"a", "b", "c"}},
    {"LABELS=(a b, c)", {"a b", "c"}},
    {"LABELS=()", {""}},
    {"LABELS=(a,)", {"a", ""}},
    {"LABELS=(ab\"c d\"e)", {"abc de"}},
    {"LABELS=('x,y', \"z\")", {"x,y", "z"}},
    {"LABELS=(a\\,b, c\\)d)", {"a,b", "c)d"}},
    {"LABELS=(\\a b, c \\d)", {"ab", "c d"}},
    {"LABELS=(\"it's\", 'say \"hi\"')", {"it's", "say \"hi\""}},
    {"LABELS=  (a)  ", {"a"}},
    {"LABELS=\\(x", {"(x"}},
    {"LABELS=\\\\(x", {"\\(x"}},
    {"LABELS=x(y)", {"x(y)"}},
  };
  for (Case const &c : cases) {
    UserInterface &ui = make({c.word});
    EXPECT_EQ(c.values, values(ui, "LABELS")) << c.word;
  }

  // These are a missing closing parenthesis, text after the closing one, a backslash with nothing
  // to escape, and two quotes left open. The message repeats the array exactly as it was typed.
  for (std::string bad : {"(a,b", "(a)b", "(a) x", "(a\\", "(\"a)", "('a)"}) {
    fails({"LABELS=" + bad}, iException::UserError, "Invalid array format [" + bad + "]");
  }
}

// An empty command line opens the window, and so does -GUI next to parameters. Of -GUI and -NOGUI
// the later one decides, which is why both orders are tried. -PID=0 means no parent, so it does
// not clash with -GUI as other ids do.
TEST_F(UserInterfaceTest, InteractiveStarts) {
  // The tests' toolkit platform is offscreen: the window opens without a display.
  std::vector<Strings> const interactive = {
    {}, {"-GUI"}, {"-gui"}, {"-GU"}, {"-G"}, {"MODE=ok", "-GUI"}, {"-NOGUI", "-GUI"},
    {"-PID=0", "-GUI"},
  };
  for (Strings const &args : interactive) {
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_TRUE(make(args).ProgramWindow());
  }
  EXPECT_FALSE(make({"-NOGUI"}).ProgramWindow());
  EXPECT_FALSE(make({"-GUI", "-NOGUI"}).ProgramWindow());
  // A program named unitTest started without arguments stays on the command line.
  EXPECT_FALSE(make({}, "unitTest").ProgramWindow());
}

TEST_F(UserInterfaceTest, InteractiveStartNeedsADisplay) {
  // The text is copied at once, since the pointer from getenv need not stay valid after the
  // variable is removed.
  std::string platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
  ::unsetenv("QT_QPA_PLATFORM");
  std::ostringstream err;
  // The buffer has to be put back before err goes out of scope, or std::cerr would be left writing
  // to a destroyed object.
  std::streambuf *previous = std::cerr.rdbuf(err.rdbuf());
  fails({"-GUI"}, iException::UserError, c_noDisplay);
  std::cerr.rdbuf(previous);
  // Tests that open the window later in this process depend on this variable, as there is no
  // display for them to use.
  if (!platform.empty()) ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  std::string text = err.str();
  EXPECT_EQ(0u, text.find("cannot connect to X server...\n\n")) << text;
  // Counting the line ends fixes the length of the whole text, of which the check above compares
  // just the beginning.
  EXPECT_EQ(10, std::count(text.begin(), text.end(), '\n')) << text;
}

TEST_F(UserInterfaceTest, ParentProcessOption) {
  UserInterface &ui = make({"MODE=ok", "-pid=42"});
  EXPECT_EQ(42, ui.ParentProcessId());
  EXPECT_EQ(42, ui.GetParentProcessId());
  // MODE=ok is there because a command line without any words would open the window.
  EXPECT_EQ(0, make({"MODE=ok"}).ParentProcessId());

  // The clash must be noticed whichever option comes second, so both orders are run.
  for (Strings const &args : std::vector<Strings>{{"-PID=5", "-GUI"}, {"-GUI", "-PID=5"}}) {
    fails(args, iException::SystemError, "-GUI and -PID are incompatible arguments");
  }
}

TEST_F(UserInterfaceTest, SessionLogAndPreferenceOptions) {
  make({"MODE=ok", "-LOG=run.prt", "-VERBOSE"});
  // These options act on the shared preferences and not on the interface, so this one reference
  // also shows what the later -LO does.
  PvlGroup &log = Preference::Preferences().FindGroup("SessionLog");
  EXPECT_EQ("On", std::string(log["FileOutput"][0]));
  EXPECT_EQ("run.prt", std::string(log["FileName"][0]));
  EXPECT_EQ("On", std::string(log["TerminalOutput"][0]));

  // Both values are set back by hand so that the next step can tell them apart: -LO without a
  // value has to switch FileOutput on again and leave FileName at print.prt.
  setPreference("SessionLog", "FileOutput", "Off");
  setPreference("SessionLog", "FileName", "print.prt");
  make({"-LO"});
  EXPECT_EQ("On", std::string(log["FileOutput"][0]));
  EXPECT_EQ("print.prt", std::string(log["FileName"][0]));

  OrvaTest::writeFile(dir.file("more.prf"),
      "Group = UserInterface\n  HistoryLength = 3\nEnd_Group\n"
      "Group = Extra\n  Word = yes\nEnd_Group\nEnd\n");
  // The named file is merged into the preferences: HistoryLength takes the new value 3, and the
  // group Extra, unknown before, is added.
  make({"-PREF=" + dir.file("more.prf")});
  EXPECT_EQ("3", std::string(Preference::Preferences().FindGroup("UserInterface")
                             ["HistoryLength"][0]));
  EXPECT_TRUE(Preference::Preferences().HasGroup("Extra"));
}

TEST_F(UserInterfaceTest, InfoOption) {
  // Each interface is checked in full before the next make(), which destroys it.
  UserInterface &plain = make({"MODE=ok"});
  EXPECT_FALSE(plain.GetInfoFlag());
  UserInterface &info = make({"-INFO"});
  EXPECT_TRUE(info.GetInfoFlag());
  EXPECT_EQ("", info.GetInfoFileName());
  UserInterface &file = make({"-I=debug.txt"});
  EXPECT_TRUE(file.GetInfoFlag());
  EXPECT_EQ("debug.txt", file.GetInfoFileName());
}

TEST_F(UserInterfaceTest, ErrorListAndOnErrorChecks) {
  OrvaTest::writeFile(dir.file("list.txt"), "a\nb\n");
  OrvaTest::writeFile(dir.file("errors.txt"), "kept\n");

  fails({"-BATCHLIST=list.txt", "-ERRLIST"}, iException::UserError,
        "-ERRLIST expects a file name");
  fails({"-ONERROR=maybe"}, iException::UserError,
        "[maybe] is an invalid value for -ONERROR, options are ABORT or CONTINUE");

  std::string const without =
      "-ERRLIST and -ONERROR=continue cannot be used without  the -BATCHLIST option";
  // The missing -BATCHLIST is found before the error list is touched, so the file written above
  // keeps its line. The same holds below when a parameter on the command line is wrong.
  fails({"-ERRLIST=errors.txt"}, iException::SystemError, without);
  // A command line that is refused leaves an existing list as it was.
  EXPECT_EQ("kept\n", OrvaTest::readFile(dir.file("errors.txt")));
  fails({"-ONERROR=continue"}, iException::SystemError, without);
  fails({"-ERRLIST=errors.txt", "NOSUCH=1"}, iException::UserError, "Invalid command line");
  EXPECT_EQ("kept\n", OrvaTest::readFile(dir.file("errors.txt")));

  // Once the command line is accepted, an error list from an earlier run is deleted at start-up.
  // SetErrorList appends, so without this the rows of two runs would mix.
  UserInterface &batch = make({"-BATCHLIST=list.txt", "-ERRLIST=errors.txt"});
  EXPECT_TRUE(batch.AbortOnError());
  EXPECT_NE(0, ::access(dir.file("errors.txt").c_str(), F_OK));
  // The value of -ONERROR is accepted in any mix of upper and lower case, as Continue and abort
  // show here.
  EXPECT_FALSE(make({"-B=list.txt", "-ONERROR=Continue"}).AbortOnError());
  EXPECT_FALSE(make({"-B=list.txt", "-ONERROR=Continue"}).GetAbortOnErrorFlag());
  EXPECT_TRUE(make({"-B=list.txt", "-ONERROR=abort"}).AbortOnError());
}

TEST_F(UserInterfaceTest, BatchListExcludesWindowAndHistoryOptions) {
  OrvaTest::writeFile(dir.file("list.txt"), "a\n");
  // With a history in place, -LAST and -RESTORE have something to apply, so the refusal can come
  // from the combination alone and not from a missing file.
  writeHistory(historyFile(), {{{"MODE", "log"}}});
  std::string const message = "-BATCHLIST cannot be used with -GUI, -SAVE, -RESTORE, or -LAST";
  std::vector<Strings> const refused = {
    {"-BATCHLIST=list.txt", "-GUI"}, {"-SAVE", "-BATCHLIST=list.txt"},
    {"-BATCHLIST=list.txt", "-RESTORE=" + historyFile()}, {"-BATCHLIST=list.txt", "-LAST"},
    {"-BATCHLIST=list.txt", "-LA"},
  };
  for (Strings const &args : refused) {
    SCOPED_TRACE(::testing::PrintToString(args));
    fails(args, iException::SystemError, message);
  }
  // An array of one value names the list.
  EXPECT_EQ(1, make({"-BATCHLIST=(list.txt)"}).BatchListRowCount());
}


// ------------------------------------------------------------ batch list

TEST_F(UserInterfaceTest, BatchListColumnSeparators) {
  struct Case { std::string line; Strings columns; };
  std::vector<Case> const cases = {
    {"a.cub b.cub", {"a.cub", "b.cub"}},
    {"a.cub,b.cub", {"a.cub", "b.cub"}},
    {"a.cub , b.cub", {"a.cub", "b.cub"}},
    {"a.cub\tb.cub", {"a.cub", "b.cub"}},
    {"  a.cub  \t  b.cub  ", {"a.cub", "b.cub"}},
    {"\"a b.cub\" 'c\td'", {"a b.cub", "c\td"}},
    // A comma inside quotes still separates.
    {"\"x,y\" z", {"x", "y", "z"}},
    // Two adjacent commas end the row there.
    {"p,,q", {"p"}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.line);
    OrvaTest::writeFile(dir.file("list.txt"), c.line + "\n");
    Strings args = {"-BATCHLIST=list.txt", "LABELS=("};
    // Builds one reference for each expected column, counting from 1. Two columns give
    // LABELS=($1,$2), so the values read back are the columns of the row in order.
    for (size_t i = 1; i <= c.columns.size(); i++) {
      args[1] += (i > 1 ? ",$" : "$") + std::to_string(i);
    }
    args[1] += ")";
    UserInterface &ui = make(args);
    ASSERT_EQ(1, ui.BatchListRowCount());
    // SetBatchList prints the command line of the row to standard output; the capture keeps it out
    // of the test's own output.
    testing::internal::CaptureStdout();
    ui.SetBatchList(0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.columns, values(ui, "LABELS"));
  }
}

TEST_F(UserInterfaceTest, BatchListFileErrors) {
  fails({"-BATCHLIST=missing.txt"}, iException::UserError,
        "The batchlist file [missing.txt] could not be opened");

  OrvaTest::writeFile(dir.file("empty.txt"), "");
  fails({"-BATCHLIST=empty.txt"}, iException::UserError,
        "The list file [empty.txt] does not contain any data");

  // The empty line in the middle is a row with no columns. The counts are then 2, 0 and 2, which
  // is refused just like the 2 and 1 of the next file. A file of blank lines alone passes below
  // because all its counts are 0.
  OrvaTest::writeFile(dir.file("gap.txt"), "a b\n\nc d\n");
  fails({"-BATCHLIST=gap.txt"}, iException::UserError,
        "The number of columns must be constant in batchlist");
  OrvaTest::writeFile(dir.file("uneven.txt"), "a b\nc\n");
  fails({"-BATCHLIST=uneven.txt"}, iException::UserError,
        "The number of columns must be constant in batchlist");

  // Only blank lines: rows without columns, and no error.
  OrvaTest::writeFile(dir.file("blank.txt"), "\n\n");
  EXPECT_EQ(2, make({"-BATCHLIST=blank.txt"}).BatchListRowCount());
  // A last line without its line end is a row; a "#" line is a row too.
  OrvaTest::writeFile(dir.file("rows.txt"), "# a\nb c");
  EXPECT_EQ(2, make({"-BATCHLIST=rows.txt"}).BatchListRowCount());
}

TEST_F(UserInterfaceTest, BatchColumnReferences) {
  OrvaTest::writeFile(dir.file("list.txt"), "first second\n");
  struct Case { std::string value; std::string expected; };
  // A reference is a dollar sign and one digit. In $12 the column is 1 and the 2 stays as text,
  // giving first2. In $$1 the first dollar sign has no digit after it and is kept, giving $first.
  std::vector<Case> const cases = {
    {"$1.cub", "first.cub"},
    {"$$1", "$first"},
    {"$a", "$a"},
    {"end$", "end$"},
    {"$12", "first2"},
    {"$2$1", "secondfirst"},
    {"plain", "plain"},
  };
  for (Case const &c : cases) {
    UserInterface &ui = make({"-BATCHLIST=list.txt", "VALUE=" + c.value});
    testing::internal::CaptureStdout();
    ui.SetBatchList(0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.expected, ui.GetAsString("VALUE")) << c.value;
  }

  // A column the row does not have is an error of that row.
  for (std::string bad : {"$3", "$0"}) {
    // The row has two columns numbered from 1, so both 3 and 0 fall outside. The message also
    // counts rows from 1, although SetBatchList takes the row index from 0.
    UserInterface &ui = make({"-BATCHLIST=list.txt", "VALUE=x" + bad});
    testing::internal::CaptureStdout();
    OrvaTest::expectError([&] { ui.SetBatchList(0); }, iException::UserError,
        "Parameter [VALUE] refers to column [" + bad + "], which batchlist row [1] does not have");
    testing::internal::GetCapturedStdout();
  }
}

TEST_F(UserInterfaceTest, BatchRowCommandLine) {
  OrvaTest::writeFile(dir.file("list.txt"), "first second\nthird fourth\n");
  UserInterface &ui = make({"-BATCHLIST=list.txt", "VALUE=$1", "LABELS=($1,$2)",
                            "-ONERROR=CONTINUE", "COUNT=$2", "SCALE="});
  std::string program = dir.file("apptest");

  testing::internal::CaptureStdout();
  EXPECT_THROW(ui.SetBatchList(0), iException);   // COUNT is no integer
  // The line is printed even though the row then fails. Reserved options are left out of it,
  // references are already replaced, and SCALE, which was given no value, appears as a bare name.
  EXPECT_EQ(program + " VALUE=first LABELS=(first,second) COUNT=second SCALE\n",
            testing::internal::GetCapturedStdout());
  iException::Clear();
  // Parameters that stand before the failing COUNT have been applied by then and keep their
  // values.
  EXPECT_EQ("first", ui.GetAsString("VALUE"));
  EXPECT_EQ((Strings{"first", "second"}), values(ui, "LABELS"));

  // The next row starts from a model without the previous row's values.
  UserInterface &second = make({"-BATCHLIST=list.txt", "LABELS=($2)", "COUNT=9"});
  testing::internal::CaptureStdout();
  second.SetBatchList(1);
  // An array that ends up with one value is printed without parentheses. An item with a value is
  // followed by a blank, also at the end of the line.
  EXPECT_EQ(program + " LABELS=fourth COUNT=9 \n", testing::internal::GetCapturedStdout());
  EXPECT_FALSE(second.WasEntered("VALUE"));
  EXPECT_EQ((Strings{"fourth"}), values(second, "LABELS"));
}

TEST_F(UserInterfaceTest, ErrorListRows) {
  OrvaTest::writeFile(dir.file("list.txt"), "a b\nc d\n");
  UserInterface &ui = make({"-BATCHLIST=list.txt", "-ERRLIST=errors.txt", "-ONERROR=CONTINUE"});
  ui.SetErrorList(1);
  ui.SetErrorList(0);
  // Rows are appended in the order of the calls, not in list order, and each column is followed by
  // a blank.
  EXPECT_EQ("c d \na b \n", OrvaTest::readFile(dir.file("errors.txt")));

  // Without -ERRLIST nothing is written.
  UserInterface &quiet = make({"-BATCHLIST=list.txt"});
  quiet.SetErrorList(0);
  EXPECT_EQ("c d \na b \n", OrvaTest::readFile(dir.file("errors.txt")));

  std::string unwritable = dir.file("none/errors.txt");
  // The directory none does not exist, yet the interface can still be built. The problem shows
  // when the first row is written.
  UserInterface &bad = make({"-BATCHLIST=list.txt", "-ERRLIST=" + unwritable});
  OrvaTest::expectError([&] { bad.SetErrorList(0); }, iException::UserError,
      "Unable to create error list [" + unwritable +
      "] Disk may be full or directory permissions not writeable");
}


// ---------------------------------------------------------- history file

TEST_F(UserInterfaceTest, SaveHistoryKeepsTheNewestEntries) {
  std::vector<std::vector<std::pair<std::string, std::string> > > entries;
  for (int i = 0; i < 10; i++) entries.push_back({{"COUNT", std::to_string(i)}});
  writeHistory(historyFile(), entries);

  // The ten entries with COUNT 0 to 9 already fill the history. Saving an eleventh drops the
  // oldest, so the first group is then COUNT 1 and the last is 42.
  make({"COUNT=42"}).SaveHistory();
  Pvl history(historyFile());
  ASSERT_EQ(10, history.Groups());
  EXPECT_EQ("1", std::string(history.Group(0)["COUNT"][0]));
  EXPECT_EQ("42", std::string(history.Group(9)["COUNT"][0]));
  // The entry is the run's parameters as the command line form gives them.
  PvlGroup const &newest = history.Group(9);
  // MODE was not on the command line, so this shows that defaults are saved along with the entered
  // values.
  EXPECT_EQ("MODE", newest[0].Name());
  EXPECT_EQ("ok", std::string(newest[0][0]));

  setPreference("UserInterface", "HistoryLength", "0");
  // With a length of 0 even the entry being saved is dropped, but the file is still written and
  // can be read as an empty Pvl.
  make({"COUNT=43"}).SaveHistory();
  EXPECT_EQ(0, Pvl(historyFile()).Groups());
}

TEST_F(UserInterfaceTest, ARunKilledWhileSavingItsHistoryKeepsTheWholeHistory) {
  // Killed at each write of the history file in turn, the file holds the
  // earlier history or the new one, never a history cut short.
  std::vector<std::vector<std::pair<std::string, std::string> > > entries;
  // The long values bring the file to more than 9000 bytes, and each entry uses its own letter, so
  // a file that was cut off or mixed matches neither the old text nor the new one.
  for (int i = 0; i < 10; i++) {
    entries.push_back({{"COUNT", std::to_string(i)}, {"MODE", std::string(900, 'a' + i)}});
  }
  writeHistory(historyFile(), entries);
  std::string const old = OrvaTest::readFile(historyFile());
  UserInterface &ui = make({"COUNT=42"});
  ui.SaveHistory();
  std::string const fresh = OrvaTest::readFile(historyFile());
  // If saving changed nothing, the comparison below would hold for any outcome, so the test stops
  // here.
  ASSERT_NE(old, fresh);
  // Every round begins with the old history put back, because the round before may have left the
  // new one. The callback with n equal to 0 accepts the new history alone, while the others also
  // accept the old one, provided it is complete.
  OrvaTest::everyKilledWrite(
      [&] { OrvaTest::writeFile(historyFile(), old); },
      [&] { ui.SaveHistory(); },
      [&](int n) {
        std::string now = OrvaTest::readFile(historyFile());
        if (n == 0) EXPECT_EQ(now, fresh);
        else EXPECT_TRUE(now == old || now == fresh) << now.size() << " bytes";
      });
}

TEST_F(UserInterfaceTest, HistoryRecordingSwitch) {
  struct Case { char const *setting; bool saved; };
  // Only the exact spelling Off stops the recording; off and OFF are treated like any other word
  // and the history is saved.
  Case const cases[] = {{"Off", false}, {"off", true}, {"OFF", true}, {"On", true}};
  for (Case const &c : cases) {
    // A file left by the case before would make the check below succeed without anything being
    // saved.
    std::remove(historyFile().c_str());
    setPreference("UserInterface", "HistoryRecording", c.setting);
    make({"COUNT=3"}).SaveHistory();
    EXPECT_EQ(c.saved, Filename(historyFile()).Exists()) << c.setting;
  }
}

TEST_F(UserInterfaceTest, SaveOptionNamesAnotherFile) {
  make({"COUNT=3", "-SAVE=mine.par"}).SaveHistory();
  EXPECT_EQ("3", std::string(Pvl(dir.file("mine.par")).Group(0)["COUNT"][0]));
  EXPECT_FALSE(Filename(historyFile()).Exists());

  // Without a value the option saves to a file in the working directory that is named after the
  // program.
  make({"COUNT=4", "-SAVE"}).SaveHistory();
  EXPECT_EQ("4", std::string(Pvl(dir.file("apptest.par")).Group(0)["COUNT"][0]));
}

TEST_F(UserInterfaceTest, HistoryFileThatCannotBeReadIsLeftAsItWas) {
  // The three texts hold an open quote, a null character followed by more bytes, and a non-ASCII
  // value in front of a readable group. The second starts from a std::string so that the null can
  // be appended as a character. Saving must neither report an error nor rewrite the file, not even
  // to keep its readable part.
  std::string const unreadable[] = {
    "Group = UserParameters\n  MODE = \"unterminated\nEnd_Group\nEnd\n",
    std::string("Group = UserParameters\n  MODE = ok\nEnd_Group\n") + '\0' + "\x01 rest\n",
    "Group = UserParameters\n  VALUE = caf\xc3\xa9\nEnd_Group\n"
    "Group = UserParameters\n  MODE = log\nEnd_Group\nEnd\n",
  };
  for (std::string const &text : unreadable) {
    OrvaTest::writeFile(historyFile(), text);
    UserInterface &ui = make({"COUNT=3"});
    EXPECT_EQ("", OrvaTest::errorsOf([&] { ui.SaveHistory(); }));
    EXPECT_EQ(text, OrvaTest::readFile(historyFile()));
  }
}

TEST_F(UserInterfaceTest, LastAppliesTheNewestEntryBeforeTheCommandLine) {
  writeHistory(historyFile(), {{{"MODE", "old"}}, {{"MODE", "log"}, {"COUNT", "7"}}});
  // Written in full, -LAST is applied ahead of the other words wherever it stands, so COUNT=9
  // replaces the 7 from the history in both orders. MODE comes from the last group, the newest.
  // The shortened -LA below is applied after COUNT=9, and the entry then names a parameter that
  // was already given, which is refused.
  for (Strings const &args : std::vector<Strings>{{"-LAST", "COUNT=9"}, {"COUNT=9", "-last"}}) {
    UserInterface &ui = make(args);
    EXPECT_EQ("log", ui.GetAsString("MODE"));
    EXPECT_EQ("9", ui.GetAsString("COUNT"));
  }

  // A shortened -LAST is carried out at its place, like -RESTORE.
  fails({"COUNT=9", "-LA"}, iException::UserError,
        "The history file [$HOME/.Orva/history/apptest.par] is corrupt, please fix or delete "
        "this file");

  std::remove(historyFile().c_str());
  fails({"-LAST"}, iException::UserError,
        "The history file [$HOME/.Orva/history/apptest.par] does not exist");
}

TEST_F(UserInterfaceTest, RestoredDefaultsStayUnentered) {
  std::string file = dir.file("saved.par");
  // MODE, COUNT, SCALE and LIMIT hold exactly their defaults, for SCALE the internal one, so they
  // are skipped when the entry is applied. VALUE differs from its default and is entered.
  writeHistory(file, {{{"MODE", "ok"}, {"VALUE", "x"}, {"COUNT", "5"}, {"SCALE", "Automatic"},
                       {"LIMIT", "10.0"}}});
  UserInterface &ui = make({"-RESTORE=" + file});
  EXPECT_FALSE(ui.WasEntered("MODE"));
  EXPECT_TRUE(ui.WasEntered("VALUE"));
  EXPECT_FALSE(ui.WasEntered("COUNT"));
  EXPECT_FALSE(ui.WasEntered("SCALE"));
  EXPECT_FALSE(ui.WasEntered("LIMIT"));
  EXPECT_EQ("x", ui.GetAsString("VALUE"));

  // A list that differs from the defaults is entered whole.
  writeHistory(file, {{{"LABELS", "a"}}});
  // writeHistory stores one value per keyword, so the second one is added by reading the file back
  // and writing it again.
  Pvl twoValues(file);
  twoValues.Group(0)["LABELS"].AddValue("b");
  twoValues.Write(file);
  EXPECT_EQ((Strings{"a", "b"}), values(make({"-RESTORE=" + file}), "LABELS"));
}

TEST_F(UserInterfaceTest, RestoreFailures) {
  fails({"-RESTORE=nofile.par"}, iException::UserError,
        "The history file [nofile.par] does not exist");

  std::string const corrupt = "The history file [saved.par] is corrupt, please fix or delete this file";
  // The same message covers an entry with an unknown parameter, a file that cannot be parsed and,
  // further down, a clash with a parameter already given.
  writeHistory(dir.file("saved.par"), {{{"NOSUCH", "1"}}});
  fails({"-RESTORE=saved.par"}, iException::UserError, corrupt);

  OrvaTest::writeFile(dir.file("saved.par"), "Group = UserParameters\n  MODE = \"open\n");
  fails({"-RESTORE=saved.par"}, iException::UserError, corrupt);

  // A parameter given before -RESTORE and named by the entry.
  writeHistory(dir.file("saved.par"), {{{"MODE", "fail"}}});
  fails({"MODE=log", "-RESTORE=saved.par"}, iException::UserError, corrupt);
  // In this order the restored value is in place first and the command line may replace it.
  EXPECT_EQ("log", make({"-RESTORE=saved.par", "MODE=log"}).GetAsString("MODE"));
}

TEST_F(UserInterfaceTest, RestoreFromARunsHistoryEntry) {
  std::string file = dir.file("entry.pvl");
  OrvaTest::writeFile(file,
      "Object = apptest\n  Group = UserParameters\n    MODE = old\n  End_Group\nEnd_Object\n"
      "Object = apptest\n  OrvaVersion = 1\n  Group = UserParameters\n    MODE = ok\n"
      "    LABELS = (a, b)\n  End_Group\nEnd_Object\n"
      "Object = otherprogram\n  Group = UserParameters\n    MODE = other\n  End_Group\nEnd_Object\n"
      "End\n");
  // The entry is taken from the last object named after the program, which is the second apptest;
  // the object of another program behind it is passed over. MODE counts as entered here although
  // ok is its default, unlike in a plain history file.
  UserInterface &ui = make({"-RESTORE=" + file});
  // Applied with the first value only, and without skipping defaults.
  EXPECT_TRUE(ui.WasEntered("MODE"));
  EXPECT_EQ("ok", ui.GetAsString("MODE"));
  EXPECT_EQ((Strings{"a"}), values(ui, "LABELS"));

  // The newest object of the program ends with another group: nothing is applied.
  OrvaTest::writeFile(file,
      "Object = apptest\n  Group = UserParameters\n    MODE = log\n  End_Group\n"
      "  Group = Accounting\n    CpuTime = 1\n  End_Group\nEnd_Object\nEnd\n");
  UserInterface &none = make({"-RESTORE=" + file});
  EXPECT_FALSE(none.WasEntered("MODE"));
}


// -------------------------------------------------------- help (processes)

namespace {
  // Runs the program as a child process with a home directory of its own, so the preferences it
  // reads are the ones written by the test and not those of the user.
  class HelpRun : public ::testing::Test {
    protected:
      void SetUp() override { ProgramRun::writeUserPreferences(dir.file("home")); }

      ProgramRun::Outcome run(Strings const &args, std::string const &program = "") {
        ProgramRun::Command s;
        // An empty name leaves the path that the command already has.
        if (!program.empty()) s.path = program;
        s.args = args;
        s.workdir = dir.path();
        s.env["HOME"] = dir.file("home");
        s.unset = {"DISPLAY"};
        return ProgramRun::run(s);
      }

      OrvaTest::TempDir dir;
  };

  PvlKeyword keyword(std::string const &name, Strings const &values) {
    PvlKeyword key(name);
    for (std::string const &v : values) key.AddValue(v);
    return key;
  }
}

TEST_F(HelpRun, ParameterSummary) {
  Pvl expected;
  // Removes the closing End line, which the program's help output does not have either.
  expected.SetTerminator("");
  expected.AddKeyword(PvlKeyword("MODE", "ok"));
  expected.AddKeyword(PvlKeyword("VALUE", ""));
  expected.AddKeyword(PvlKeyword("TRACE", ""));
  expected.AddKeyword(PvlKeyword("COUNT", "5"));
  expected.AddKeyword(PvlKeyword("SCALE", ""));
  expected.AddKeyword(PvlKeyword("LIMIT", "10.0"));
  // A parameter with a list of choices shows them all, with an asterisk on the default. SCALE
  // above stays empty because its default is an internal one, and that is shown only in the full
  // help.
  expected.AddKeyword(keyword("SHAPE", {"X", "*Y", "Z"}));
  expected.AddKeyword(PvlKeyword("ODDNUMBER", ""));
  expected.AddKeyword(PvlKeyword("LABELS", ""));

  ProgramRun::Outcome out = run({"-HELP"});
  EXPECT_EQ(0, out.status) << out.err;
  EXPECT_EQ(pvlText(expected), out.out);
  EXPECT_EQ("", out.err);
}

TEST_F(HelpRun, OneParameterInFull) {
  Pvl shape;
  shape.SetTerminator("");
  shape.AddKeyword(PvlKeyword("ParameterName", "SHAPE"));
  shape.AddKeyword(PvlKeyword("Brief", "A choice of shapes"));
  shape.AddKeyword(PvlKeyword("Type", "string"));
  shape.AddKeyword(PvlKeyword("Default", "Y"));
  PvlGroup x("X");
  x.AddKeyword(PvlKeyword("Brief", "Shape X"));
  x.AddKeyword(keyword("Exclusions", {"LIMIT", "ODDNUMBER"}));
  PvlGroup y("Y");
  y.AddKeyword(PvlKeyword("Brief", "Shape Y"));
  PvlGroup z("Z");
  z.AddKeyword(PvlKeyword("Brief", "Shape Z"));
  z.AddKeyword(keyword("Inclusions", {"VALUE", "TRACE"}));
  z.AddKeyword(keyword("Exclusions", {"SCALE"}));
  shape.AddGroup(x);
  shape.AddGroup(y);
  shape.AddGroup(z);

  Pvl scale;
  scale.SetTerminator("");
  scale.AddKeyword(PvlKeyword("ParameterName", "SCALE"));
  scale.AddKeyword(PvlKeyword("Brief", "A scale factor"));
  scale.AddKeyword(PvlKeyword("Type", "double"));
  scale.AddKeyword(PvlKeyword("InternalDefault", "Automatic"));
  // The keyword tells whether the limit itself is allowed: the exclusive minimum prints as
  // GreaterThan, the inclusive maximum as LessThanOrEqual. Where the limit is another parameter,
  // as with LIMIT and COUNT below, its name takes the place of the number.
  scale.AddKeyword(PvlKeyword("GreaterThan", "0.0"));        // inclusive="NO"
  scale.AddKeyword(PvlKeyword("LessThanOrEqual", "1000.0")); // inclusive="Yes"
  scale.AddKeyword(PvlKeyword("LessThan", "LIMIT"));
  scale.AddKeyword(PvlKeyword("NotEqual", "COUNT"));

  Pvl count;
  count.SetTerminator("");
  count.AddKeyword(PvlKeyword("ParameterName", "COUNT"));
  count.AddKeyword(PvlKeyword("Brief", "A number the action uses"));
  count.AddKeyword(PvlKeyword("Type", "integer"));
  count.AddKeyword(PvlKeyword("Default", "5"));
  count.AddKeyword(PvlKeyword("GreaterThanOrEqual", "0"));
  count.AddKeyword(PvlKeyword("LessThan", "100"));

  Pvl odd;
  odd.SetTerminator("");
  odd.AddKeyword(PvlKeyword("ParameterName", "ODDNUMBER"));
  odd.AddKeyword(PvlKeyword("Brief", "An odd number"));
  odd.AddKeyword(PvlKeyword("Type", "integer"));
  // A parameter without any default still prints the keyword, with an empty value.
  odd.AddKeyword(PvlKeyword("Default", ""));
  odd.AddKeyword(PvlKeyword("GreaterThanOrEqual", "COUNT"));
  odd.AddKeyword(PvlKeyword("Odd", "TRUE"));

  struct Case { char const *name; Pvl *expected; };
  Case cases[] = {{"SHAPE", &shape}, {"SCALE", &scale}, {"COUNT", &count}, {"ODDNUMBER", &odd}};
  for (Case const &c : cases) {
    ProgramRun::Outcome out = run({std::string("-HELP=") + c.name});
    EXPECT_EQ(0, out.status) << c.name << out.err;
    EXPECT_EQ(pvlText(*c.expected), out.out) << c.name;
  }
}

TEST_F(HelpRun, UnmatchedNamesPrintNothing) {
  // Here the name must match exactly, while on a command line count=7 and CO=7 both reach COUNT. A
  // name that matches nothing is not an error: the program ends with status 0 and prints nothing.
  for (char const *name : {"shape", "NOPE", "SHA"}) {
    ProgramRun::Outcome out = run({std::string("-HELP=") + name});
    EXPECT_EQ(0, out.status) << name;
    EXPECT_EQ("", out.out) << name;
  }
}

TEST_F(HelpRun, HelpEndsTheProcessAtItsPlace) {
  // Words are handled from left to right. The help ends the process before NOSUCH is read; in the
  // opposite order the error comes first and no help is printed.
  ProgramRun::Outcome out = run({"-HELP=MODE", "NOSUCH=1"});
  EXPECT_EQ(0, out.status) << out.err;
  EXPECT_NE(std::string::npos, out.out.find("ParameterName = MODE"));

  out = run({"NOSUCH=1", "-HELP=MODE"});
  EXPECT_EQ(1, out.status);
  EXPECT_EQ("", out.out);
}

TEST_F(HelpRun, WebHelpRunsTheBrowserOnThePage) {
  // With echo as the browser, the page address it is given appears on standard output and can be
  // compared.
  ProgramRun::writeUserPreferences(dir.file("home"),
      "Group = UserInterface\n  GuiHelpBrowser = echo\nEnd_Group\n");
  ProgramRun::Outcome out = run({"-WEBHELP"});
  EXPECT_EQ(0, out.status) << out.err;
  EXPECT_EQ(OrvaTest::testTree() + "/doc/Application/presentation/Tabbed/apptest/apptest.html\n",
            out.out);

  // The program name reaches the browser as text, whatever it holds.
  std::string odd = "web$(touch pwned);x'y";
  // The name holds characters that a shell would act on. Passed on as plain text, it must come out
  // of echo unchanged.
  std::string program = dir.file(odd);
  OrvaTest::copyFile(ProgramRun::program(), program);
  ::chmod(program.c_str(), 0755);
  OrvaTest::copyFile(ProgramRun::description(), program + ".xml");
  out = run({"-W"}, program);
  EXPECT_EQ(0, out.status) << out.err;
  EXPECT_EQ(OrvaTest::testTree() + "/doc/Application/presentation/Tabbed/" + odd + "/" + odd +
            ".html\n", out.out);
  // Had the shell carried out the command inside the name, touch would have created this file in
  // the working directory.
  EXPECT_NE(0, ::access(dir.file("pwned").c_str(), F_OK));
}

TEST_F(HelpRun, FailingBrowserIsAStartUpError) {
  ProgramRun::writeUserPreferences(dir.file("home"),
      "Group = UserInterface\n  GuiHelpBrowser = false\nEnd_Group\n");
  ProgramRun::Outcome out = run({"-WEBHELP"});
  EXPECT_EQ(2, out.status);
  // The number is the raw wait status, which holds the exit code in its second byte: false exits
  // with 1, and 1 times 256 is 256. The program itself ends with 2 here, not with the 1 it returns
  // for an unknown parameter.
  EXPECT_EQ("**PROGRAMMER ERROR** Executing command [false \"$ZEZUZODU\"/doc/Application/"
            "presentation/Tabbed/'apptest'/'apptest'.html] failed with return status [256]\n",
            out.err);
}
