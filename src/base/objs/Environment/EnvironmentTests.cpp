/*
 * Checks the environment lookups and the version text of Environment. The plain tests set and
 * unset process variables directly, so they depend on one another's clean-up. The fixture points
 * ZEZUZODU at a temporary tree for the version tests and sets the old value again afterwards,
 * which the last test needs because it reads the tree the run was started with.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Environment.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {

  //! Points ZEZUZODU at a temporary installation tree for one test.
  class EnvironmentVersion : public ::testing::Test {
    protected:
      void SetUp() override {
        char const *old = std::getenv("ZEZUZODU");
        // Copied into a string at once, because the setenv below may invalidate the pointer from
        // getenv.
        m_oldTree = old ? old : "";
        setenv("ZEZUZODU", m_dir.path().c_str(), 1);
      }
      void TearDown() override { setenv("ZEZUZODU", m_oldTree.c_str(), 1); }

      std::string versionOf(std::string const &text) {
        OrvaTest::writeFile(m_dir.file("version"), text);
        return Environment::orvaVersion();
      }

      OrvaTest::TempDir m_dir;
      std::string m_oldTree;
  };
}

TEST(Environment, EnvironmentValues) {
  setenv("ORVATEST_SET", "value", 1);
  // A variable that is set but empty is still set, so its empty value wins over the default.
  setenv("ORVATEST_EMPTY", "", 1);
  unsetenv("ORVATEST_UNSET");
  EXPECT_EQ("value", Environment::getEnvironmentValue("ORVATEST_SET", "default"));
  EXPECT_EQ("", Environment::getEnvironmentValue("ORVATEST_EMPTY", "default"));
  EXPECT_EQ("default", Environment::getEnvironmentValue("ORVATEST_UNSET", "default"));
}

TEST(Environment, HostAndUser) {
  // Relies on the run being started with USER set to orvatest; the last line of this test restores
  // it.
  EXPECT_EQ("orvatest", Environment::userName());

  setenv("HOST", "", 1);
  EXPECT_EQ("", Environment::hostName());
  setenv("HOST", "somehost", 1);
  EXPECT_EQ("somehost", Environment::hostName());
  unsetenv("HOST");
  EXPECT_EQ("Unknown", Environment::hostName());

  unsetenv("USER");
  EXPECT_EQ("Unknown", Environment::userName());
  setenv("USER", "orvatest", 1);
}

TEST_F(EnvironmentVersion, VersionText) {
  struct Case {
    std::string file;
    std::string version;
  };
  std::vector<Case> cases = {
    {"3.4.1 # version\n2011-03-29 # date\nx\nstable # stage\n", "3.4.1 stable | 2011-03-29"},
    // Comment lines do not count; empty lines do; the last line needs no line end.
    {"# header\n3.4.1\n  # indented comment\n2011\n\nbeta", "3.4.1 beta | 2011"},
    // Only two lines: the missing ones give empty words.
    {"a b\nc d\n", "a  | c"},
    // A line beginning with a blank gives an empty word; "#" ends a word.
    {" 1.0\n2.0#x\n3\n4 5\n", " 4 | 2.0"},
    {"", "  | "},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(c.version, versionOf(c.file)) << c.file;
  }
}

TEST_F(EnvironmentVersion, MissingVersionFile) {
  // The message holds the full path, so the variable was expanded before the file was opened.
  EXPECT_EQ("**I/O ERROR** TextFile:Open:-> Unable to open: [input]:[" + m_dir.file("version") + "]",
            OrvaTest::errorsOf([] { Environment::orvaVersion(); }));
}

TEST(EnvironmentInstallation, TheTestTreeHasAVersion) {
  EXPECT_EQ("0.1.0 alpha | 2026-12-21", Environment::orvaVersion());
}
