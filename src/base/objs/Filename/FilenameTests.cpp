/*
 * Checks name expansion, path queries, version sequences, temporary names and the replacement of
 * whole files against real folders, real environment variables and the live preferences. The tests
 * on FilenameTest change process-wide state through setData() and setEnv(), and TearDown() puts it
 * back, so they must not bypass these two. The later suites set no keyword or variable and use
 * plain TEST. Many tests walk a table of Case rows, with the row named in the failure message.
 * Expected failures are compared as report text, so a change in the wording of an error shows up
 * here.
 */
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "ChildWrites.h"
#include "Filename.h"
#include "iException.h"
#include "ChildWrites.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {

  //! The outcome of an operation expected to fail: the newest type and the report.
  std::string cwd() {
    // A failing getcwd(), also for a path that does not fit the buffer with its terminator, gives
    // an empty string.
    char buffer[4096];
    return ::getcwd(buffer, sizeof(buffer)) ? buffer : "";
  }

  /**
   * Sets DataDirectory keywords and environment variables for one test, and
   * puts everything back afterwards.
   */
  class FilenameTest : public ::testing::Test {
    protected:
      // GoogleTest calls this also after an ASSERT has ended the test body early, so the next test
      // starts from the old environment in that case too.
      void TearDown() override {
        for (auto const &v : m_env) {
          // The flag tells a variable that was unset from one that was set to "": the first has to
          // be removed again, since an empty variable is still present in the environment.
          if (v.second.first) setenv(v.first.c_str(), v.second.second.c_str(), 1);
          else unsetenv(v.first.c_str());
        }
        // Keywords added by setData() are not recorded one by one as variables are; the
        // preferences are shut down as a whole instead.
        Preference::Shutdown();
      }

      // The group is bound by reference, so the keyword lands in the preferences that Filename
      // reads and not in a local copy.
      void setData(std::string const &name, std::string const &value) {
        PvlGroup &dd = Preference::Preferences(false).FindGroup("DataDirectory");
        dd.AddKeyword(PvlKeyword(name, value, ""), PvlContainer::Replace);
      }

      // A null value removes the variable, while "" leaves it defined but empty. The tests need
      // both, because expansion is checked for either state.
      void setEnv(std::string const &name, char const *value) {
        // Only the first change of a name records its old value. A test that sets ORVATEST_AREA
        // three times would otherwise save its own folder as the value to restore.
        if (m_env.find(name) == m_env.end()) {
          char const *old = std::getenv(name.c_str());
          // The old value is copied into a string before setenv() runs, as the storage getenv()
          // points to may change with the next change of the environment.
          m_env[name] = {old != nullptr, old ? old : ""};
        }
        if (value) setenv(name.c_str(), value, 1);
        else unsetenv(name.c_str());
      }

      // Maps a variable name to whether it was set before the test and, if so, its value then.
      std::map<std::string, std::pair<bool, std::string>> m_env;
  };

  void touch(std::string const &path) {
    OrvaTest::writeFile(path, "");
  }
}

// Covers the order of lookup (preference first, then environment), expansion of values that hold
// variables themselves, and what stays as written when nothing defines a variable.
TEST_F(FilenameTest, ExpandsPreferenceAndEnvironmentVariables) {
  setEnv("ORVATEST_DATA", "/data/root");
  setEnv("ORVATEST_EMPTY", "");
  setEnv("ORVATEST_lower", "/lower");
  setEnv("ORVATEST_BOTH", "/from/env");
  setData("Mission", "$ORVATEST_DATA/mission");
  // The empty keyword stands in front of an environment variable of the same name, which must
  // still be found: "$ORVATEST_BOTH/x" becomes "/from/env/x".
  setData("ORVATEST_BOTH", "");
  setData("Chain", "$Mission/chain");
  // HOME is normally set, so it is removed here to make "$HOME" an undefined variable like the
  // others in the table.
  setEnv("HOME", nullptr);

  // A name that does not begin with "/" once expanded gets the working directory in front. That
  // includes a name whose leading variable is undefined and so stays as text.
  std::string here = cwd();
  struct Case {
    std::string written;
    std::string expanded;
  };
  // "$Chain/x.cub" goes through three values: "$Mission/chain", then
  // "$ORVATEST_DATA/mission/chain", then "/data/root/mission/chain". Keyword names match in any
  // case, as the three spellings of Mission show. In the last row "/data/root" + "/" + "/lower"
  // would give a double slash, which the expanded name must not keep.
  std::vector<Case> cases = {
    {"$Mission/dems/x.cub", "/data/root/mission/dems/x.cub"},
    {"$MISSION/x.cub", "/data/root/mission/x.cub"},
    {"$mission/x.cub", "/data/root/mission/x.cub"},
    {"$Chain/x.cub", "/data/root/mission/chain/x.cub"},
    {"$ORVATEST_DATA", "/data/root"},
    // The environment lookup is case-sensitive.
    {"$orvatest_LOWER/x", here + "/$orvatest_LOWER/x"},
    {"$ORVATEST_lower/x", "/lower/x"},
    // An empty keyword value gives way to the environment; an empty
    // environment value counts as undefined.
    {"$ORVATEST_BOTH/x", "/from/env/x"},
    {"$ORVATEST_EMPTY/x", here + "/$ORVATEST_EMPTY/x"},
    {"$HOME/x.cub", here + "/$HOME/x.cub"},
    // No delimiters other than "/": the name runs to the next "/".
    {"${ORVATEST_DATA}/a", here + "/${ORVATEST_DATA}/a"},
    {"/p/$ORVATEST_DATA.cub", "/p/$ORVATEST_DATA.cub"},
    // Attribute text after a "+" is no part of the name.
    {"/d/a.cub+8bit", "/d/a.cub"},
    {"$ORVATEST_DATA/a.cub+1:3", "/data/root/a.cub"},
    // Several variables, and a "$" with no name.
    {"$ORVATEST_DATA/$ORVATEST_lower/$/b", "/data/root/lower/$/b"},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(c.expanded, Filename(c.written).Expanded()) << c.written;
  }
}

TEST_F(FilenameTest, ExpandKeepsRelativeText) {
  setEnv("ORVATEST_DATA", "/data/root");
  Filename f;
  // Expand() replaces variables and drops the attributes like the constructor, but puts no working
  // directory in front, so relative text stays relative.
  EXPECT_EQ("/data/root/x/y", f.Expand("$ORVATEST_DATA/x/y+attr"));
  EXPECT_EQ("rel/$ORVATEST_NOPE/z", f.Expand("rel/$ORVATEST_NOPE/z"));
}

TEST_F(FilenameTest, SelfReferenceIsAnErrorNotAnEndlessExpansion) {
  // Keyword names ignore case, so LOOP inside the value of Loop is the same variable and closes a
  // cycle of length one.
  setData("Loop", "$LOOP/a");
  setData("First", "/top/$Second");
  setData("Second", "$First/b");
  setEnv("ORVATEST_SELF", "$ORVATEST_SELF/z");
  setEnv("ORVATEST_PING", "$ORVATEST_PONG");
  setEnv("ORVATEST_PONG", "x/$ORVATEST_PING");

  struct Case {
    std::string written;
    std::string variable;
  };
  // The variable reported is the one met for the second time, spelled as in the value that leads
  // back to it. "$First" gives "/top/$Second", that gives "$First/b", and First is named; for Loop
  // it is the "LOOP" of its value.
  std::vector<Case> cases = {
    {"$Loop/x.cub", "LOOP"},
    {"$First/x.cub", "First"},
    {"$ORVATEST_SELF", "ORVATEST_SELF"},
    {"/a/$ORVATEST_PING/q", "ORVATEST_PING"},
  };
  for (Case const &c : cases) {
    // Expansion takes place in the constructor, so building the name is enough to get the error.
    // The report quotes the whole written name, not just the variable.
    EXPECT_EQ("**USER ERROR** Unable to expand [" + c.written + "]: the variable [" +
              c.variable + "] refers back to itself",
              OrvaTest::errorsOf([&] { Filename name(c.written); })) << c.written;
  }
}

// Guards the cycle check against being too strict: a variable is an error only inside its own
// expansion, not when it appears again beside it. Two uses of Twice with two of Leaf each give
// four times "/leaf".
TEST_F(FilenameTest, RepeatedVariablesAreNoCycle) {
  setData("Leaf", "/leaf");
  setData("Twice", "$Leaf/$Leaf");
  EXPECT_EQ("/leaf/leaf/leaf/leaf/x", Filename("$Twice/$Twice/x").Expanded());
}

TEST_F(FilenameTest, PathQueries) {
  struct Case {
    std::string written, path, name, extension, basename, originalPath;
  };
  // The columns differ where the written and the expanded name do: "/d//e/./f.cub" has the path
  // "/d/e" but the original path "/d//e/.". The extension is the text after the last ".", so
  // "a.b." has an empty one, while its base name is cut back to "a". A name like ".hidden" is all
  // extension and has an empty base name.
  std::vector<Case> cases = {
    {"/a/b/c.tar.gz", "/a/b", "c.tar.gz", "gz", "c.tar", "/a/b"},
    {"/x/a", "/x", "a", "", "a", "/x"},
    {"/x/a.b.", "/x", "a.b.", "", "a", "/x"},
    {"/a.cub", "/", "a.cub", "cub", "a", "/"},
    {"/d/a.cub+8bit", "/d", "a.cub", "cub", "a", "/d"},
    {"/d//e/./f.cub", "/d/e", "f.cub", "cub", "f", "/d//e/."},
    {"/d/.hidden", "/d", ".hidden", "hidden", "", "/d"},
  };
  for (Case const &c : cases) {
    Filename f(c.written);
    EXPECT_EQ(c.path, f.Path()) << c.written;
    EXPECT_EQ(c.name, f.Name()) << c.written;
    EXPECT_EQ(c.extension, f.Extension()) << c.written;
    EXPECT_EQ(c.basename, f.Basename()) << c.written;
    EXPECT_EQ(c.originalPath, f.OriginalPath()) << c.written;
  }
}

TEST_F(FilenameTest, RelativeNamesAreTakenAgainstTheWorkingDirectory) {
  std::string here = cwd();
  Filename f("sub/a.cub");
  EXPECT_EQ(here + "/sub/a.cub", f.Expanded());
  EXPECT_EQ(here + "/sub", f.Path());
  EXPECT_EQ("sub", f.OriginalPath());

  Filename plain("a.cub");
  EXPECT_EQ(here, plain.Path());
  // A written name without a directory part reports "." and not an empty string, while Path()
  // gives the full working directory.
  EXPECT_EQ(".", plain.OriginalPath());
}

TEST_F(FilenameTest, OriginalPathKeepsVariables) {
  setEnv("ORVATEST_DATA", "/data/root");
  Filename f("$ORVATEST_DATA/dems/a.cub");
  EXPECT_EQ("$ORVATEST_DATA/dems", f.OriginalPath());
  EXPECT_EQ("/data/root/dems", f.Path());
}

// The empty name is an exception to the rule for relative names: it stays empty and does not turn
// into the working directory.
TEST_F(FilenameTest, EmptyName) {
  Filename f;
  EXPECT_EQ("", f.Expanded());
  EXPECT_EQ("", f.Path());
  EXPECT_EQ("", f.Name());
  EXPECT_EQ("", f.Extension());
  EXPECT_EQ("", f.Basename());
  EXPECT_FALSE(f.Exists());
}

TEST_F(FilenameTest, AssignmentReplacesBothNames) {
  Filename f("/one/a.cub");
  // The text literal takes the char const * overload and the iString below the other;
  // OriginalPath() shows that the written name is replaced along with the expanded one.
  f = "two/b.lbl";
  EXPECT_EQ("b.lbl", f.Name());
  EXPECT_EQ("two", f.OriginalPath());
  f = iString("/three/c.txt");
  EXPECT_EQ("/three/c.txt", f.Expanded());
  EXPECT_EQ("/three", f.OriginalPath());
}

TEST_F(FilenameTest, AddAndRemoveExtension) {
  struct Case {
    std::string written, extension, result;
  };
  // An extension already present is not added twice, but the comparison minds case, so "a.CUB"
  // with "cub" becomes "a.CUB.cub". An empty extension changes nothing and leaves no trailing ".".
  std::vector<Case> cases = {
    {"/d/a.cub", "cub", "/d/a.cub"},
    {"/d/a.CUB", "cub", "/d/a.CUB.cub"},
    {"/d/a", "lis", "/d/a.lis"},
    {"/d/a.cub", "", "/d/a.cub"},
    {"/d/a.tar", "gz", "/d/a.tar.gz"},
  };
  for (Case const &c : cases) {
    Filename f(c.written);
    f.AddExtension(c.extension);
    EXPECT_EQ(c.result, f.Expanded()) << c.written << " + " << c.extension;
  }

  // One call removes one extension: "a.tar.gz" becomes "a.tar", not "a".
  Filename f("/d/e/a.tar.gz");
  f.RemoveExtension();
  EXPECT_EQ("/d/e/a.tar", f.Expanded());
  EXPECT_EQ("/d/e", f.OriginalPath());  // the written name stays

  // The directory here is "/" itself, so joining it with another "/" would give "//a".
  Filename root("/a.cub");
  root.RemoveExtension();
  EXPECT_EQ("/a", root.Expanded());
}

TEST_F(FilenameTest, Exists) {
  OrvaTest::TempDir dir;
  touch(dir.file("here.txt"));
  ::mkdir(dir.file("sub").c_str(), 0755);
  EXPECT_TRUE(Filename(dir.file("here.txt")).Exists());
  EXPECT_TRUE(Filename(dir.file("sub")).Exists());
  EXPECT_FALSE(Filename(dir.file("missing.txt")).Exists());
  EXPECT_TRUE(Filename(dir.file("here.txt") + "+attr").Exists());
}

TEST_F(FilenameTest, HighestAndNewVersion) {
  OrvaTest::TempDir dir;
  // Versions 1, 7 and 12 count, whatever their number of digits. "imgX.cub" has no number,
  // "img12.lbl" has another suffix and ".img99.cub" another beginning.
  for (char const *n : {"img1.cub", "img007.cub", "img12.cub", "imgX.cub", "img12.lbl", ".img99.cub"}) {
    touch(dir.file(n));
  }
  Filename highest(dir.file("img???.cub"));
  highest.HighestVersion();
  // The highest version keeps the digits of the file found, "img12.cub", since a padded
  // "img012.cub" would name a file that is not there. The new version is padded to the three "?"
  // and becomes "img013.cub".
  EXPECT_EQ(dir.file("img12.cub"), highest.Expanded());
  EXPECT_EQ(dir.path(), highest.OriginalPath());

  Filename next(dir.file("img???.cub"));
  next.NewVersion();
  EXPECT_EQ(dir.file("img013.cub"), next.Expanded());
}

TEST_F(FilenameTest, VersionsInAnEmptyDirectory) {
  OrvaTest::TempDir dir;
  Filename next(dir.file("img???.cub"));
  next.NewVersion();
  // Without any version present, numbering starts at 1.
  EXPECT_EQ(dir.file("img001.cub"), next.Expanded());

  Filename highest(dir.file("img???.cub"));
  EXPECT_EQ("**PROGRAMMER ERROR** No versions available for file [" + dir.file("img???.cub") + "]",
            OrvaTest::errorsOf([&] { highest.HighestVersion(); }));
  // A failed search leaves the pattern in place, so the same object can be used again.
  EXPECT_EQ(dir.file("img???.cub"), highest.Expanded());
}

TEST_F(FilenameTest, AMissingPathOfAnUnsetVariableNamesTheVariable) {
  // The data area named through a variable that is not set: the path error comes with the
  // variable it needs; a set variable adds nothing.
  setData("Base", "$ORVATEST_AREA/base");
  setEnv("ORVATEST_AREA", nullptr);
  Filename kernel("$base/kernels/pck/pck?????.tpc");
  std::string unset = OrvaTest::errorsOf([&] { kernel.HighestVersion(); });
  // The unset variable stays as text inside the path, and the name then counts as relative, which
  // is why the working directory precedes "$ORVATEST_AREA". The written name only holds "$base",
  // so the second error must look through the value of Base to name the variable that is missing.
  std::string::size_type path = unset.find("**I/O ERROR** The path [" + cwd() +
                                           "/$ORVATEST_AREA/base/kernels/pck] does not exist");
  std::string::size_type variable = unset.find(
      "**USER ERROR** [$base/kernels/pck/pck?????.tpc] needs the variable [ORVATEST_AREA], "
      "which neither the environment nor the DataDirectory preferences set");
  ASSERT_NE(std::string::npos, path) << unset;
  ASSERT_NE(std::string::npos, variable) << unset;
  EXPECT_LT(path, variable) << "the file operation's own error comes first";

  // The new folder holds no "base/kernels/pck", so the path error stays, and only the hint about
  // the variable must go.
  OrvaTest::TempDir area;
  setEnv("ORVATEST_AREA", area.path().c_str());
  Filename set("$base/kernels/pck/pck?????.tpc");
  EXPECT_EQ("**I/O ERROR** The path [" + area.path() + "/base/kernels/pck] does not exist",
            OrvaTest::errorsOf([&] { set.HighestVersion(); }));

  // AddUnsetVariableError alone: a name without unset variables adds nothing.
  Filename("$base/x").AddUnsetVariableError();
  Filename("/a/$/b").AddUnsetVariableError();
  // A "$" with no name after it, as in "/a/$/b", is not reported as an unset variable.
  EXPECT_EQ(0, iException::Count());
  setEnv("ORVATEST_AREA", nullptr);
  Filename("$base/x").AddUnsetVariableError();
  // The call adds its error to the pending ones without throwing, so the count shows it, and it
  // has to be cleared by hand before the test ends.
  EXPECT_EQ(1, iException::Count());
  iException::Clear();
}

TEST_F(FilenameTest, VersionEdges) {
  struct Case {
    std::vector<std::string> entries;
    std::string pattern, highest, newest;
  };
  std::vector<Case> cases = {
    // Version 0 counts for the highest version.
    {{"v0.dat"}, "v?.dat", "v0.dat", "v1.dat"},
    // The same value twice: the first in case-insensitive name order stays.
    {{"img7.cub", "img007.cub"}, "img???.cub", "img007.cub", "img008.cub"},
    // A wider number is written in full.
    {{"img999.cub"}, "img???.cub", "img999.cub", "img1000.cub"},
    // An entry not longer than prefix and suffix is no version.
    {{"11", "111", "1511"}, "1??11", "1511", "10611"},
    // A directory counts like a file.
    {{"dir4"}, "dir??", "dir4", "dir05"},
    // A stray file with a digit run too long for a version does not count.
    {{"img3.cub", "img99999999999.cub"}, "img???.cub", "img3.cub", "img004.cub"},
    // The largest version value does not overflow the next number.
    {{"img2147483647.cub"}, "img???.cub", "img2147483647.cub", "img2147483648.cub"},
    // Leading zeros of any length.
    {{"n0000000000000000009"}, "n??", "n0000000000000000009", "n10"},
  };
  for (Case const &c : cases) {
    OrvaTest::TempDir dir;
    for (std::string const &e : c.entries) {
      // A match of rfind() at position 0 means the entry begins with "dir"; such entries become
      // directories.
      if (e.rfind("dir", 0) == 0) ::mkdir(dir.file(e).c_str(), 0755);
      else touch(dir.file(e));
    }
    Filename highest(dir.file(c.pattern));
    highest.HighestVersion();
    EXPECT_EQ(dir.file(c.highest), highest.Expanded()) << c.pattern;
    // HighestVersion() has replaced the "?" run in the first object, so NewVersion() needs a fresh
    // one made from the pattern.
    Filename next(dir.file(c.pattern));
    next.NewVersion();
    EXPECT_EQ(dir.file(c.newest), next.Expanded()) << c.pattern;
  }
}

// The entry fits the pattern ".img?.cub" character by character and must still be passed over,
// because its name begins with ".".
TEST_F(FilenameTest, HiddenEntriesAreNoVersions) {
  OrvaTest::TempDir dir;
  touch(dir.file(".img5.cub"));
  Filename highest(dir.file(".img?.cub"));
  // Position 0 means the report begins with this type; the rest of the message is not checked
  // here.
  EXPECT_EQ(0u,
            OrvaTest::errorsOf([&] { highest.HighestVersion(); }).find("**PROGRAMMER ERROR** "));
}

TEST_F(FilenameTest, VersionSequenceErrors) {
  OrvaTest::TempDir dir;
  struct Case {
    std::string name;
    int type;
    std::string message;
  };
  std::string missing = dir.file("nodir");
  std::vector<Case> cases = {
    {dir.file("img.cub"), iException::ProgrammerError,
     "**PROGRAMMER ERROR** Filename [" + dir.file("img.cub") + "] does not contain a version sequence"},
    {dir.file("img??a?.cub"), iException::ProgrammerError,
     "**PROGRAMMER ERROR** Only one version sequence is allowed per filename [" +
     dir.file("img??a?.cub") + "]"},
    {dir.file("a?/b?.cub"), iException::ProgrammerError,
     "**PROGRAMMER ERROR** Only one version sequence is allowed per filename [" +
     dir.file("a?/b?.cub") + "]"},
    // A sequence only in the directory part is no version sequence of the file.
    {dir.file("a??" "/b.cub"), iException::ProgrammerError,
     "**PROGRAMMER ERROR** Filename [" + dir.file("a??" "/b.cub") + "] does not contain a version sequence"},
    {missing + "/img??.cub", iException::IoError,
     "**I/O ERROR** The path [" + missing + "] does not exist"},
  };
  for (Case const &c : cases) {
    // The operations are CheckVersion(), HighestVersion() and NewVersion() in turn; the two
    // searches must refuse a malformed name with the same message as the plain check.
    for (int op = 0; op < 3; op++) {
      // CheckVersion looks at the name only; a missing directory is found by the search.
      if (op == 0 && c.type == iException::IoError) continue;
      Filename f(c.name);
      std::string errors = OrvaTest::errorsOf([&] {
        if (op == 0) f.CheckVersion();
        else if (op == 1) f.HighestVersion();
        else f.NewVersion();
      });
      EXPECT_EQ(c.message, errors) << c.name << " op " << op;
      // None of the failing operations may change the name.
      EXPECT_EQ(c.name, f.Expanded());
    }
  }
  Filename good(missing + "/img??.cub");
  EXPECT_NO_THROW(good.CheckVersion());
}

TEST_F(FilenameTest, TemporaryUsesThePreferenceDirectoryAndCreatesTheFile) {
  OrvaTest::TempDir dir;
  setData("Temporary", dir.path());

  Filename first;
  first.Temporary("abc", "txt");
  // Numbering starts at 100000 for each prefix in an empty folder, so the exact names can be
  // expected here and below.
  EXPECT_EQ(dir.file("abc100000.txt"), first.Expanded());
  EXPECT_EQ(dir.path(), first.OriginalPath());
  ASSERT_TRUE(first.Exists());
  struct stat info;
  ASSERT_EQ(0, ::stat(first.Expanded().c_str(), &info));
  EXPECT_EQ(0, info.st_size);
  // Only the owner may read or write the new file.
  EXPECT_EQ(0600u, info.st_mode & 0777u);

  // The name just handed out is taken, so the next call moves on.
  Filename second("abc", "txt");
  EXPECT_EQ(dir.file("abc100001.txt"), second.Expanded());

  // An existing file, directory or dangling link is never reused or followed.
  touch(dir.file("xyz100000.dat"));
  ::mkdir(dir.file("xyz100001.dat").c_str(), 0755);
  // A check that follows links would report this name as free, and creating the file would then
  // make "target" instead. The last expectation on "target" rules that out.
  ASSERT_EQ(0, ::symlink(dir.file("target").c_str(), dir.file("xyz100002.dat").c_str()));
  Filename third("xyz", "dat");
  EXPECT_EQ(dir.file("xyz100003.dat"), third.Expanded());
  EXPECT_FALSE(Filename(dir.file("target")).Exists());

  // An empty extension leaves the name ending in ".".
  Filename bare("e", "");
  EXPECT_EQ(dir.file("e100000."), bare.Expanded());
}

TEST_F(FilenameTest, TemporaryWithAnAbsolutePrefixIgnoresThePreference) {
  OrvaTest::TempDir dir, other;
  // The preference points to a second folder, so a file made there by mistake would show in the
  // expanded name.
  setData("Temporary", other.path());
  Filename f(dir.file("abc"), "txt");
  EXPECT_EQ(dir.file("abc100000.txt"), f.Expanded());
}

TEST_F(FilenameTest, TemporaryWithARelativeDirectoryStaysRelative) {
  OrvaTest::TempDir dir;
  ::mkdir(dir.file("rel").c_str(), 0755);
  setData("Temporary", "rel");
  std::string here = cwd();
  ASSERT_EQ(0, ::chdir(dir.path().c_str()));
  Filename f("t", "cub");
  // Both results are taken before the directory is changed back and tested only afterwards. The
  // working directory belongs to the whole process, and an ASSERT ending the test in between would
  // leave the later tests in this folder.
  std::string expanded = f.Expanded();
  std::string original = f.OriginalPath();
  ASSERT_EQ(0, ::chdir(here.c_str()));
  EXPECT_EQ("rel", original);
  EXPECT_EQ(dir.file("rel/t100000.cub"), expanded);
  EXPECT_TRUE(Filename(dir.file("rel/t100000.cub")).Exists());
}

TEST_F(FilenameTest, TemporaryErrors) {
  Filename f("/keep/this.cub");
  EXPECT_EQ("**PROGRAMMER ERROR** Unable to create a temporary file: the prefix is empty",
            OrvaTest::errorsOf([&] { f.Temporary("", "txt"); }));
  // The object keeps its old name when no temporary file could be made.
  EXPECT_EQ("/keep/this.cub", f.Expanded());

  OrvaTest::TempDir dir;
  std::string prefix = dir.file("missing/abc");
  // The error names the first number, 100000: a missing folder ends the attempt, while a name
  // already taken moves on to the next number.
  EXPECT_EQ("**I/O ERROR** Unable to create [" + prefix + "100000.txt]",
            OrvaTest::errorsOf([&] { Filename t(prefix, "txt"); }));
}

TEST_F(FilenameTest, ConcurrentTemporaryNamesAreDistinct) {
  OrvaTest::TempDir dir;
  std::string prefix = dir.file("race");
  int const threads = 8, each = 25;
  // The outer vector gets its full size before the threads start and each thread appends only to
  // its own inner one, so no lock is needed.
  std::vector<std::vector<std::string>> names(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; t++) {
    // The index is captured by value, since the loop goes on changing t while the thread runs.
    workers.emplace_back([&, t] {
      for (int i = 0; i < each; i++) names[t].push_back(Filename(prefix, "tmp").Expanded());
    });
  }
  for (std::thread &w : workers) w.join();
  std::set<std::string> all;
  for (auto const &list : names) all.insert(list.begin(), list.end());
  // The set drops duplicates, so one name handed out twice among the 8 * 25 = 200 would make it
  // smaller.
  EXPECT_EQ(static_cast<std::size_t>(threads * each), all.size());
}

TEST_F(FilenameTest, MakeDirectory) {
  OrvaTest::TempDir dir;
  Filename made(dir.file("new"));
  made.MakeDirectory();
  struct stat info;
  ASSERT_EQ(0, ::stat(dir.file("new").c_str(), &info));
  EXPECT_TRUE(S_ISDIR(info.st_mode));

  // One level only: the parent must exist.
  Filename deep(dir.file("a/b"));
  EXPECT_EQ("**PROGRAMMER ERROR** Unable to create directory [" + dir.file("a/b") + "]",
            OrvaTest::errorsOf([&] { deep.MakeDirectory(); }));
}

TEST(FilenameQt, APathCrossesIntoAndOutOfQtAsItsBytes) {
  OrvaTest::TempDir dir;
  for (std::string const &name : {std::string("plain.cub"), std::string("caf\xc3\xa9.cub"),
                                  std::string("\xe5\x9c\xb0\xe5\x9b\xb3 \xc3\xbc.lis")}) {
    SCOPED_TRACE(name);
    std::string path = dir.file(name);
    EXPECT_TRUE(Filename::QtCanName(path));
    // The file is made through Qt and looked up below with stat() on the raw bytes, so a
    // conversion that changed a byte would miss it. The folder listing then checks the way back.
    QFile file(Filename::ToQt(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct stat info;
    EXPECT_EQ(0, ::stat(path.c_str(), &info));

    QStringList entries = QDir(Filename::ToQt(dir.path())).entryList(QDir::Files);
    ASSERT_EQ(1, entries.size());
    EXPECT_EQ(name, Filename::ToStd(entries[0]));
    EXPECT_EQ(path, Filename::ToStd(QFileInfo(Filename::ToQt(path)).absoluteFilePath()));
    // Removed so that the next round again finds exactly one entry in the folder.
    ASSERT_TRUE(QFile::remove(Filename::ToQt(path)));
  }

  std::vector<std::string> names = {"a", "b\xc3\xa9"};
  QStringList list = Filename::ToQt(names);
  ASSERT_EQ(2, list.size());
  EXPECT_EQ(names[1], Filename::ToStd(list[1]));

  // A byte that is no UTF-8 (Latin-1 here) has no Qt name of its own.
  EXPECT_FALSE(Filename::QtCanName(dir.file("caf\xe9.cub")));
}


TEST(CreateFileBeside, NamesFitForEveryNameTheFolderAllows) {
  // "." + name + ".PID.N.tmp" is too long for names of 245 bytes and more: such names
  // are cut and a hash of the whole name keeps them apart.
  OrvaTest::TempDir dir;
  // The lengths lie on both sides of the limit of 245 and reach 255 bytes, the longest entry name
  // common Linux file systems allow.
  for (size_t length : {size_t(1), size_t(200), size_t(244), size_t(245), size_t(250),
                        size_t(255)}) {
    SCOPED_TRACE(length);
    std::vector<std::string> made;
    for (char last : {'1', '2'}) {
      std::string target = dir.file(std::string(length - 1, 'x') + last);
      OrvaTest::writeFile(target, "t");
      // Two copies for each of the two endings fill made with four entries: 0 and 1 belong to the
      // target ending in "1", 2 and 3 to the one ending in "2". The comparison at the end takes
      // the first of each pair.
      for (int copy = 0; copy < 2; copy++) {
        std::string name;
        int fd = CreateFileBeside(target, 0600, name);
        ASSERT_GE(fd, 0) << target.size();
        ::close(fd);
        ASSERT_EQ(name.rfind(dir.path() + "/.", 0), 0u) << name;
        std::string entry = name.substr(dir.path().size() + 1);
        EXPECT_LE(entry.size(), 255u);
        EXPECT_EQ(entry.substr(entry.size() - 4), ".tmp");
        // Without its ".PID.N.tmp".
        std::string::size_type cut = entry.size();
        // Each step moves back to the dot before, past ".tmp", ".N" and ".PID": ".x1.77.0.tmp" is
        // cut to ".x1". The process number and the counter differ anyway and would hide a clash of
        // the remaining part.
        for (int dots = 0; dots < 3; dots++) cut = entry.rfind('.', cut - 1);
        made.push_back(entry.substr(0, cut));
        ::unlink(name.c_str());
      }
      ::unlink(target.c_str());
    }
    // Names beside two targets that differ only in their last byte differ too.
    EXPECT_NE(made[0], made[2]);
  }
}

TEST(ReplaceFileWhole, AnotherUsersFileIsWrittenAsADirectWriteWould) {
  // A file the user may write but does not own: in a sticky folder the rename over it is
  // refused, and in a shared folder a new file would be the writer's and no longer the
  // owner's. It is written in place and stays its owner's; a read-only one stays refused.
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to run as another user";
  struct Case {
    const char *what;
    mode_t folder;
    gid_t group;
    mode_t file;
    bool written;
  } const cases[] = {
    {"sticky folder, writable by all", 01777, 0, 0666, true},
    {"shared folder, writable by the group", 0777, 65534, 0664, true},
    {"folder the user may add to, file read-only", 0777, 65534, 0644, false},
  };
  // In the last row the folder would allow a rename over the file, but a direct write would be
  // refused, so the replacement must be refused as well.
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    OrvaTest::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), c.folder), 0);
    const std::string name = dir.file("shared.txt");
    OrvaTest::writeFile(name, "Old text of the owner\n");
    ASSERT_EQ(::chown(name.c_str(), 0, c.group), 0);
    ASSERT_EQ(::chmod(name.c_str(), c.file), 0);
    int code = OrvaTest::asAnotherUser([&]() {
      FileReplacement result = ReplaceFileWhole(name, std::string("New\n"));
      return result == FileReplacement::Written ? 0 :
             result == FileReplacement::NotOpened ? 1 : 2;
    });
    EXPECT_EQ(code, c.written ? 0 : 1) << "0: written, 1: not opened, 2: not written";
    EXPECT_EQ(OrvaTest::readFile(name), c.written ? "New\n" : "Old text of the owner\n");
    struct stat info;
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    // Owner, group and mode are compared besides the text, because a new file renamed into place
    // would belong to the writing user.
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_gid, c.group);
    EXPECT_EQ(info.st_mode & 07777, c.file);
  }
}

TEST(ReplaceFileWhole, EveryNameOfAHardLinkedFileGetsTheNewText) {
  OrvaTest::TempDir dir;
  const std::string name = dir.file("a.txt");
  const std::string other = dir.file("b.txt");
  // The old text is the longer one, so a write in place that did not shorten the file would leave
  // its tail behind.
  OrvaTest::writeFile(name, "Old text, longer than the new\n");
  ASSERT_EQ(::link(name.c_str(), other.c_str()), 0);
  EXPECT_EQ(ReplaceFileWhole(name, std::string("New\n")), FileReplacement::Written);
  EXPECT_EQ(OrvaTest::readFile(name), "New\n");
  EXPECT_EQ(OrvaTest::readFile(other), "New\n");
  struct stat info;
  ASSERT_EQ(::stat(name.c_str(), &info), 0);
  // Renaming a new file over one name would leave the other with the old text and bring the link
  // count down to 1.
  EXPECT_EQ(info.st_nlink, 2u);
  // Hidden entries are listed too, since the files made beside a target have names beginning with
  // ".".
  EXPECT_EQ(QDir(QString::fromStdString(dir.path()))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

TEST(ReplaceFileWhole, WritesInPlaceThatFitAreNotRefused) {
  // A file of two names is written in place: the room check refuses only what cannot fit.
  struct Case {
    const char *what;
    long long oldSize;   // a sparse file of this size, when no old text
    std::string oldText;
    long long limit;     // the file-size limit, 0 for none
    bool written;
  } const cases[] = {
    {"a file that shrinks below the limit", 0, std::string(100, 'o'), 40, true},
    {"new text exactly the limit", 0, "old\n", 32, true},
    {"a sparse file far larger than the disk's free room", 1LL << 42, "", 0, true},
    {"new text over the limit", 0, "old\n", 31, false},
  };
  // With 32 bytes of new text, a limit of 32 just fits and 31 does not. The 100 old bytes in the
  // first row exceed the limit of 40, but only the new size matters.
  const std::string text(32, 'n');
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    OrvaTest::TempDir dir;
    const std::string name = dir.file("a.txt"), other = dir.file("b.txt");
    OrvaTest::writeFile(name, c.oldText);
    // Extending the file this way leaves a hole, so 2^42 bytes of length take hardly any room on
    // the disk.
    if (c.oldSize > 0) ASSERT_EQ(::truncate(name.c_str(), (off_t) c.oldSize), 0);
    ASSERT_EQ(::link(name.c_str(), other.c_str()), 0);
    FileReplacement result;
    {
      // The limit is held by an object in its own block, so it covers the replacement alone and
      // not the reading and checking after it.
      OrvaTest::FileSizeLimit limit(c.limit > 0 ? c.limit : (long long) RLIM_INFINITY);
      ASSERT_TRUE(limit.set());
      result = ReplaceFileWhole(name, text);
    }
    EXPECT_EQ(result, c.written ? FileReplacement::Written : FileReplacement::NotWritten);
    struct stat info;
    ASSERT_EQ(::stat(other.c_str(), &info), 0);
    if (c.written) {
      // The size is asserted before the text is read, so a sparse file left at its old length ends
      // the test instead of being loaded into memory.
      ASSERT_EQ(info.st_size, (off_t) text.size());
      EXPECT_EQ(OrvaTest::readFile(other), text);
    }
    else {
      EXPECT_EQ(OrvaTest::readFile(other), c.oldText);
    }
  }
}

TEST(ReplaceFileWhole, ExtendedAttributesStay) {
  OrvaTest::TempDir dir;
  const std::string name = dir.file("tagged.txt");
  OrvaTest::writeFile(name, "Old\n");
  if (::setxattr(name.c_str(), "user.orva", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system";
  }
  EXPECT_EQ(ReplaceFileWhole(name, std::string("New\n")), FileReplacement::Written);
  EXPECT_EQ(OrvaTest::readFile(name), "New\n");
  // The attribute is stored as four bytes without a terminator; the zeroed buffer supplies it for
  // the string comparison.
  char value[16] = {};
  EXPECT_EQ(::getxattr(name.c_str(), "user.orva", value, sizeof(value)), 4);
  EXPECT_STREQ(value, "kept");
}

TEST(ReplaceFileWhole, ALinkToNoFileYetMakesTheFileItNames) {
  OrvaTest::TempDir dir;
  const std::string link = dir.file("link.txt"), made = dir.file("made.txt");
  ASSERT_EQ(::symlink(made.c_str(), link.c_str()), 0);
  EXPECT_EQ(ReplaceFileWhole(link, std::string("New\n")), FileReplacement::Written);
  EXPECT_EQ(OrvaTest::readFile(made), "New\n");
  struct stat info;
  // lstat() looks at the link itself, where stat() would follow it and report the new file.
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  // A link into a folder that does not exist is no file that can be made.
  const std::string nowhere = dir.file("nowhere.txt");
  ASSERT_EQ(::symlink(dir.file("no/such.txt").c_str(), nowhere.c_str()), 0);
  EXPECT_EQ(ReplaceFileWhole(nowhere, std::string("New\n")), FileReplacement::NotOpened);
}

// A rename cannot cross file systems, so the new contents have to be prepared beside the real file
// and not beside the link.
TEST(ReplaceFileWhole, ALinkToAnotherFileSystemReplacesTheFileThere) {
  OrvaTest::TempDir dir;
  struct stat here, there;
  if (::stat("/dev/shm", &there) != 0 || ::access("/dev/shm", W_OK) != 0 ||
      ::stat(dir.path().c_str(), &here) != 0 || here.st_dev == there.st_dev) {
    GTEST_SKIP() << "no other writable file system at /dev/shm";
  }
  // The process number in the name keeps test runs at the same time from using one file in the
  // shared folder.
  const std::string real = "/dev/shm/orvatest-link-" + std::to_string(::getpid()) + ".txt";
  OrvaTest::writeFile(real, "Old\n");
  const std::string link = dir.file("link.txt");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  EXPECT_EQ(ReplaceFileWhole(link, std::string("New\n")), FileReplacement::Written);
  EXPECT_EQ(OrvaTest::readFile(real), "New\n");
  struct stat info;
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ::unlink(real.c_str());
}

TEST(Filename, NamesWithAttributesAreRefusedWhereNoneAreTaken) {
  // The "+" is refused inside the name, at its end and in a directory part. The message quotes the
  // name as written, with "$HOME" not expanded.
  for (std::string const name : {"plus+sign.pvl", "a+", "$HOME/x+y/z.pvl"}) {
    OrvaTest::expectError([&] { RefuseAttributes(name); }, iException::UserError,
                          "The file name [" + name + "] holds a \"+\", but this file takes no "
                          "attributes; no file of another name is written");
  }
  EXPECT_NO_THROW(RefuseAttributes("plain.pvl"));
  EXPECT_NO_THROW(RefuseAttributes(""));
}

namespace {
  //! The names in a folder, but "." and "..".
  std::set<std::string> entriesOf(std::string const &folder) {
    // Hidden names are included, so a temporary file left behind makes the comparison fail. A
    // folder that cannot be opened gives an empty set.
    std::set<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
      while (dirent *entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
      }
      ::closedir(dir);
    }
    return names;
  }
}

TEST(OpenToReplace, AStreamWrittenBesideTakesTheOldFilesPlaceWhole) {
  OrvaTest::TempDir dir;
  std::string const name = dir.file("report.txt");
  std::string const other = dir.file("real.txt");
  struct Case { char const *what; bool link; bool fails; } const cases[] = {
    {"a file", false, false}, {"through a link", true, false}, {"a failed write", false, true},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(name.c_str());
    OrvaTest::writeFile(c.link ? other : name, "old\n");
    ::chmod((c.link ? other : name).c_str(), 0640);
    if (c.link) ASSERT_EQ(::symlink(other.c_str(), name.c_str()), 0);
    std::ofstream out;
    // The name returned is that of the file really open, here one beside the target. It must be
    // kept and handed to FinishReplacing() together with the target.
    std::string opened = OpenToReplace(out, name);
    ASSERT_TRUE(out.is_open());
    EXPECT_NE(opened, name);
    out << "new\n";
    // Until it is in place, the old file is there as it was.
    EXPECT_EQ(OrvaTest::readFile(name), "old\n");
    // Stands in for a write that failed, such as on a full disk: FinishReplacing() has to see the
    // state of the stream, return false and leave the old file.
    if (c.fails) out.setstate(std::ios::badbit);
    EXPECT_EQ(FinishReplacing(out, opened, name), !c.fails);
    EXPECT_EQ(OrvaTest::readFile(name), c.fails ? "old\n" : "new\n");
    struct stat info;
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    // The new file must take over the mode of the old one, 0640, also when it is reached through a
    // link.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ASSERT_EQ(::lstat(name.c_str(), &info), 0);
    EXPECT_EQ(S_ISLNK(info.st_mode), c.link);
    // Nothing is left beside it.
    std::set<std::string> expected = {"report.txt"};
    if (c.link) expected.insert("real.txt");
    // Holds for the failed write as well, where the file made beside the target has to be removed.
    EXPECT_EQ(entriesOf(dir.path()), expected);
    ::unlink(other.c_str());
  }

  // In a folder the user may not add to, the file is written in place.
  OrvaTest::writeFile(name, "old\n");
  ::chmod(name.c_str(), 0666);
  int code = OrvaTest::withoutAddingTo(dir.path(), [&]() {
    std::ofstream out;
    std::string opened = OpenToReplace(out, name);
    // Getting the target's own name back is the sign of a write in place. The codes tell the
    // failures apart: 1 for the opening, 2 for the finish.
    if (opened != name || !out.is_open()) return 1;
    out << "new\n";
    return FinishReplacing(out, opened, name) ? 0 : 2;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(OrvaTest::readFile(name), "new\n");
}
