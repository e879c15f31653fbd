/*
 * Exercises how the single preference instance is created, filled from the system and user files,
 * reloaded in test mode and discarded. The fixture tests point ZEZUZODU and HOME into a temporary
 * directory, write their files and only then call Preferences(), because its first call is what
 * reads them. Shutdown() runs before and after each of them, since the instance is static and
 * would otherwise carry over. The two tests outside the fixture load from the environment the
 * process already has.
 */
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Filename.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {

  /**
   * An installation tree and a home directory of the test's own: ZEZUZODU and
   * HOME point into a temporary directory while the test runs.
   */
  class PreferenceTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // An instance left by an earlier test would be returned as it is, and the files written
        // here would never be read.
        Preference::Shutdown();
        // getenv() returns null for an unset variable, which a std::string must not be built from.
        // The values are copied because setenv() may invalidate the returned pointers.
        m_oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        m_oldTree = std::getenv("ZEZUZODU") ? std::getenv("ZEZUZODU") : "";
        ::mkdir(tree().c_str(), 0755);
        ::mkdir(home().c_str(), 0755);
        setenv("ZEZUZODU", tree().c_str(), 1);
        setenv("HOME", home().c_str(), 1);
      }

      void TearDown() override {
        // Drops the instance filled from the temporary files, so that the next first use loads
        // again under the restored environment.
        Preference::Shutdown();
        setenv("HOME", m_oldHome.c_str(), 1);
        setenv("ZEZUZODU", m_oldTree.c_str(), 1);
      }

      std::string tree() const { return m_dir.file("tree"); }
      std::string home() const { return m_dir.file("home"); }

      void writeSystem(std::string const &text) {
        OrvaTest::writeFile(tree() + "/OrvaPreferences", text);
      }

      // Makes the .Orva directory itself, because loadFiles() creates it only during a load and
      // the file is normally written earlier. The result of mkdir is ignored, so a directory that
      // already exists does no harm.
      void writeUser(std::string const &text) {
        ::mkdir((home() + "/.Orva").c_str(), 0755);
        OrvaTest::writeFile(home() + "/.Orva/OrvaPreferences", text);
      }

      void writeTestFile(std::string const &text) {
        std::string dir = tree();
        // mkdir creates one level at a time, so the path grows part by part: tree/src, then
        // tree/src/base, and so on.
        for (char const *part : {"/src", "/base", "/objs", "/Preference"}) {
          dir += part;
          ::mkdir(dir.c_str(), 0755);
        }
        OrvaTest::writeFile(dir + "/TestPreferences", text);
      }

      OrvaTest::TempDir m_dir;
      std::string m_oldHome, m_oldTree;
  };

  //! The names of a group's keywords, in order.
  std::vector<std::string> keywordNames(PvlGroup const &group) {
    std::vector<std::string> names;
    for (int i = 0; i < group.Keywords(); i++) names.push_back(group[i].Name());
    return names;
  }

  std::vector<std::string> groupNames(Pvl const &doc) {
    std::vector<std::string> names;
    for (int i = 0; i < doc.Groups(); i++) names.push_back(doc.Group(i).Name());
    return names;
  }

  // Returns the first value of a keyword. The call also loads the files when no instance exists,
  // so it can serve as the first use.
  std::string value(std::string const &group, std::string const &keyword) {
    return Preference::Preferences(false).FindGroup(group).FindKeyword(keyword)[0];
  }

  // FileName stands twice in SessionLog so that a merge can show that it removes every namesake,
  // not just the first.
  std::string const systemText =
      "Group = UserInterface\n"
      "  ProgressBar        = On\n"
      "  ProgressBarPercent = 10\n"
      "  GuiStyle           = windows\n"
      "End_Group\n"
      "Group = DataDirectory\n"
      "  Base = /base\n"
      "End_Group\n"
      "Group = SessionLog\n"
      "  FileName = print.prt\n"
      "  FileName = second.prt\n"
      "End_Group\n"
      "End\n";
}

// Needs an installation whose preference files supply both groups, as no files are written here.
TEST(PreferenceInstallation, TheTestTreeLoads) {
  Preference::Shutdown();
  Preference &prefs = Preference::Preferences(false);
  EXPECT_TRUE(prefs.HasGroup("ErrorFacility"));
  EXPECT_TRUE(prefs.HasGroup("DataDirectory"));
  // A repeated call must give the same object, not a second load.
  EXPECT_EQ(&prefs, &Preference::Preferences(false));
  Preference::Shutdown();
}

TEST_F(PreferenceTest, UserFileMergesOverTheSystemFile) {
  writeSystem(systemText);
  writeUser("Group = UserInterface\n"
            "  ProgressBar = Off\n"
            "End_Group\n"
            "Group = Extra\n"
            "  A = 1\n"
            "End_Group\n"
            "Group = Data_Directory\n"
            "  Mine = /mine\n"
            "End_Group\n"
            "Group = sessionlog\n"
            "  FileName = user.prt\n"
            "End_Group\n");

  Preference &prefs = Preference::Preferences(false);
  EXPECT_FALSE(Preference::p_unitTest);
  // Only Extra is new and gets appended; the other incoming groups merge in place, so the system
  // file's order stays.
  EXPECT_EQ((std::vector<std::string>{"UserInterface", "DataDirectory", "SessionLog", "Extra"}),
            groupNames(prefs));

  // The incoming keyword replaces its namesake and moves to the end of the group.
  PvlGroup &ui = prefs.FindGroup("UserInterface");
  EXPECT_EQ((std::vector<std::string>{"ProgressBarPercent", "GuiStyle", "ProgressBar"}),
            keywordNames(ui));
  EXPECT_EQ("Off", value("UserInterface", "ProgressBar"));
  EXPECT_EQ("10", value("UserInterface", "ProgressBarPercent"));

  // A loosely written group name merges into the existing group.
  EXPECT_EQ((std::vector<std::string>{"Base", "Mine"}), keywordNames(prefs.FindGroup("DataDirectory")));

  // Every keyword of the incoming name goes, the incoming one stays.
  PvlGroup &log = prefs.FindGroup("SessionLog");
  EXPECT_EQ(1, log.Keywords());
  EXPECT_EQ("user.prt", value("SessionLog", "FileName"));
}

TEST_F(PreferenceTest, LoadMergesAFileAndIgnoresTopLevelKeywordsAndObjects) {
  writeSystem(systemText);
  Preference &prefs = Preference::Preferences(false);

  std::string extra = m_dir.file("extra.prf");
  OrvaTest::writeFile(extra,
      "TopLevel = 5\n"
      "Object = Thing\n"
      "  Group = Inner\n"
      "    X = 1\n"
      "  End_Group\n"
      "End_Object\n"
      "Group = UserInterface\n"
      "  GuiStyle = motif\n"
      "  GuiStyle = plastique\n"
      "  ProgressBarPercent = 5\n"
      "End_Group\n"
      "End\n");
  prefs.Load(extra);

  // Load() walks only the top-level groups of the incoming file, so the loose keyword, the object
  // and the group inside it are not carried over.
  EXPECT_FALSE(prefs.HasKeyword("TopLevel"));
  EXPECT_EQ(0, prefs.Objects());
  EXPECT_FALSE(prefs.HasGroup("Inner"));
  // GuiStyle is deleted and appended for motif, then again for plastique, and ProgressBarPercent
  // follows it. ProgressBar is not in the incoming file and therefore ends up first.
  EXPECT_EQ((std::vector<std::string>{"ProgressBar", "GuiStyle", "ProgressBarPercent"}),
            keywordNames(prefs.FindGroup("UserInterface")));
  // Within one incoming group the later of two namesakes wins.
  EXPECT_EQ("plastique", value("UserInterface", "GuiStyle"));
  EXPECT_EQ("5", value("UserInterface", "ProgressBarPercent"));
}

TEST_F(PreferenceTest, LoadOfAMissingFileChangesNothing) {
  writeSystem(systemText);
  Preference &prefs = Preference::Preferences(false);
  // Load() returns before reading when the file does not exist, so nothing is thrown or recorded.
  EXPECT_NO_THROW(prefs.Load(m_dir.file("nothing.prf")));
  EXPECT_EQ(3, prefs.Groups());
  EXPECT_EQ("", iException::Errors());
}

TEST_F(PreferenceTest, NoFilesGiveEmptyPreferencesAndMakeTheUserDirectory) {
  Preference &prefs = Preference::Preferences(false);
  EXPECT_EQ(0, prefs.Groups());
  EXPECT_EQ(0, prefs.Keywords());
  struct stat info;
  // The directory is made on every load that finds it absent, even when there is no user file to
  // read.
  ASSERT_EQ(0, ::stat((home() + "/.Orva").c_str(), &info));
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(PreferenceTest, WithoutTheInstallationVariableOnlyTheUserFileIsRead) {
  writeSystem(systemText);
  writeUser("Group = Extra\n  A = 1\nEnd_Group\n");
  // The system file still exists on disk, but its name can no longer be reached through the
  // variable. TearDown() sets the variable again.
  unsetenv("ZEZUZODU");
  Preference &prefs = Preference::Preferences(false);
  EXPECT_EQ((std::vector<std::string>{"Extra"}), groupNames(prefs));
}

TEST_F(PreferenceTest, WithoutHomeOnlyTheSystemFileIsRead) {
  writeSystem(systemText);
  writeUser("Group = Extra\n  A = 1\nEnd_Group\n");
  unsetenv("HOME");
  // Remembers the working directory, which is switched to the temporary one during the load so
  // that a relative path cannot touch the real one.
  std::string here;
  {
    char buffer[4096];
    // If getcwd() fails, the path stays empty and the chdir() back fails its assertion.
    here = ::getcwd(buffer, sizeof(buffer)) ? buffer : "";
  }
  // "$HOME/.Orva" is then relative to the working directory; its creation fails quietly.
  ASSERT_EQ(0, ::chdir(m_dir.path().c_str()));
  Preference &prefs = Preference::Preferences(false);
  // Returns before the checks, so that a failing expectation cannot leave later tests in a
  // directory about to vanish.
  ASSERT_EQ(0, ::chdir(here.c_str()));
  EXPECT_EQ(3, prefs.Groups());
  EXPECT_FALSE(prefs.HasGroup("Extra"));
  EXPECT_EQ("", iException::Errors());
}

TEST_F(PreferenceTest, TheUserFileNameExpandsWithTheSystemGroupsInPlace) {
  std::string other = m_dir.file("other");
  ::mkdir(other.c_str(), 0755);
  ::mkdir((other + "/.Orva").c_str(), 0755);
  OrvaTest::writeFile(other + "/.Orva/OrvaPreferences", "Group = Redirected\n  A = 1\nEnd_Group\n");
  writeUser("Group = Ordinary\n  A = 1\nEnd_Group\n");
  // The HOME keyword in DataDirectory outranks the environment variable, but only once this file
  // is merged. The user file is therefore sought under the other directory.
  writeSystem("Group = DataDirectory\n  HOME = \"" + other + "\"\nEnd_Group\n");

  Preference &prefs = Preference::Preferences(false);
  EXPECT_TRUE(prefs.HasGroup("Redirected"));
  EXPECT_FALSE(prefs.HasGroup("Ordinary"));
  // DataDirectory from the system file and Redirected from the user file.
  EXPECT_EQ(2, prefs.Groups());
}

TEST_F(PreferenceTest, AMalformedUserFileRaisesAndKeepsTheSystemGroups) {
  writeSystem(systemText);
  // The missing comma between the two values makes the list malformed.
  writeUser("Group = Broken\n  A = (1 2)\nEnd_Group\n");
  std::string user = home() + "/.Orva/OrvaPreferences";
  // The exception leaves Preferences() after the system file has been merged. The instance is kept
  // and marked as loaded, so the next call returns it without reading the broken file again.
  std::string errors = OrvaTest::errorsOf([] { Preference::Preferences(false); });
  EXPECT_EQ(0u, errors.find("**I/O ERROR** Unable to read PVL file [" + user + "]")) << errors;
  Preference &prefs = Preference::Preferences(false);
  EXPECT_EQ((std::vector<std::string>{"UserInterface", "DataDirectory", "SessionLog"}),
            groupNames(prefs));
}

TEST_F(PreferenceTest, TestModeReadsOnlyTheTestFile) {
  writeSystem(systemText);
  writeUser("Group = Extra\n  A = 1\nEnd_Group\n");
  writeTestFile("Group = ErrorFacility\n  FileLine = Off\nEnd_Group\n");

  // With no instance yet, the flag is set before loading, and loadFiles() stops after the test
  // file.
  Preference &prefs = Preference::Preferences(true);
  EXPECT_TRUE(Preference::p_unitTest);
  EXPECT_EQ((std::vector<std::string>{"ErrorFacility"}), groupNames(prefs));
}

TEST_F(PreferenceTest, TestModeReloadEmptiesTheInstance) {
  writeSystem("Top = 1\n" + systemText);
  writeTestFile("Group = ErrorFacility\n  FileLine = Off\nEnd_Group\n");

  Preference &prefs = Preference::Preferences(false);
  EXPECT_EQ(3, prefs.Groups());
  EXPECT_FALSE(Preference::p_unitTest);
  // Gives the reload a top-level keyword to remove; Top from the system file was never merged.
  prefs.AddKeyword(PvlKeyword("Added", "x", ""));

  Preference &again = Preference::Preferences(true);
  // The reload clears and refills the same object, so references taken earlier stay valid.
  EXPECT_EQ(&prefs, &again);
  EXPECT_TRUE(Preference::p_unitTest);
  EXPECT_EQ((std::vector<std::string>{"ErrorFacility"}), groupNames(again));
  EXPECT_EQ(0, again.Keywords());
}

TEST_F(PreferenceTest, ShutdownThenPreferencesReloadsTheFiles) {
  writeSystem(systemText);
  EXPECT_EQ("On", value("UserInterface", "ProgressBar"));
  // Changes only the instance in memory; the system file still says On.
  Preference::Preferences(false).FindGroup("UserInterface").FindKeyword("ProgressBar") = "Changed";

  writeUser("Group = UserInterface\n  ProgressBar = Off\nEnd_Group\n");
  // Deletes the instance, which would leave earlier references dangling. The next value() call
  // loads anew and finds the user file's Off instead of Changed.
  Preference::Shutdown();
  EXPECT_EQ("Off", value("UserInterface", "ProgressBar"));
}

TEST_F(PreferenceTest, ExpansionDuringLoadingSeesTheGroupsLoadedSoFar) {
  // The user file's own name uses a variable that only the system file defines.
  std::string elsewhere = m_dir.file("elsewhere");
  ::mkdir(elsewhere.c_str(), 0755);
  ::mkdir((elsewhere + "/.Orva").c_str(), 0755);
  OrvaTest::writeFile(elsewhere + "/.Orva/OrvaPreferences",
                      "Group = DataDirectory\n  Late = /late\nEnd_Group\n");
  // The keyword is written Home yet answers for $HOME, which leads the load to the file under
  // elsewhere.
  writeSystem("Group = DataDirectory\n  Home = \"" + elsewhere + "\"\n  Early = /early\nEnd_Group\n");

  Preference::Preferences(false);
  EXPECT_EQ("/early/x", Filename("$Early/x").Expanded());
  EXPECT_EQ("/late/x", Filename("$Late/x").Expanded());
  // Both files contribute to DataDirectory, so their keywords share one group.
  EXPECT_EQ(1, Preference::Preferences(false).Groups());
}

TEST(PreferenceConcurrency, ConcurrentFirstUseMakesOneFullyLoadedInstance) {
  Preference::Shutdown();
  std::vector<Preference *> seen(8, nullptr);
  // Elements of vector<char> are separate objects that threads may write at the same time;
  // vector<bool> may pack neighbours into one word.
  std::vector<char> complete(8, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; i++) {
    // The index is captured by value because the loop goes on changing it; each thread then writes
    // only its own slots, without a lock.
    threads.emplace_back([&seen, &complete, i] {
      Preference &prefs = Preference::Preferences(false);
      seen[i] = &prefs;
      // Checked inside the thread, right after the call returns, because a partly loaded instance
      // could be complete by the time of the join.
      complete[i] = prefs.HasGroup("UserInterface") && prefs.HasGroup("CubeCustomization");
    });
  }
  // Joining first makes the threads' writes visible to the checks that follow.
  for (std::thread &t : threads) t.join();
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(seen[0], seen[i]);
    EXPECT_TRUE(complete[i]) << "thread " << i << " saw a partly loaded instance";
  }
}
