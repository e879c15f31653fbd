/*
 * Looks up routines in real shared libraries through tables written to a temporary directory, then
 * calls them. GetPlugin tries "./" first, so the tests set the working directory before a lookup,
 * and a fixture test can place a library variant there beforehand. The number returned by the test
 * routine tells which copy was loaded: 1 for the installed one, 2 for the local one.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "Plugin.h"

using namespace Orva;

namespace {

  // GetPlugin returns a bare address, so this type must match the routine in the library; nothing
  // checks the cast.
  typedef int (*TestRoutine)();

  // Alpha_Model is complete; the other groups make a lookup fail at different steps, by lacking a
  // keyword or naming a library that is in neither place.
  std::string const table =
      "Group = Alpha_Model\n"
      "  Library = libtestplugin.so\n"
      "  Routine = TestPluginRoutine\n"
      "End_Group\n"
      "Group = NoLibrary\n"
      "  Routine = TestPluginRoutine\n"
      "End_Group\n"
      "Group = NoRoutine\n"
      "  Library = libtestplugin.so\n"
      "End_Group\n"
      "Group = Missing\n"
      "  Library = libnosuchplugin.so\n"
      "  Routine = TestPluginRoutine\n"
      "End_Group\n"
      "End\n";

  //! A working directory holding the table and, optionally, a variant of the plug-in library.
  class PluginTest : public ::testing::Test {
    protected:
      void SetUp() override {
        OrvaTest::writeFile(dir.file("Test.plugin"), table);
        plugin.Read(dir.file("Test.plugin"));
      }

      void placeLocal(std::string const &variant) {
        OrvaTest::copyFile(OrvaTest::pluginDir() + "/" + variant + "/libtestplugin.so",
                           dir.file("libtestplugin.so"));
      }

      std::string errorOf(std::string const &name) {
        OrvaTest::WorkingDirectory cwd(dir.path());
        return OrvaTest::errorsOf([&] { plugin.GetPlugin(name); });
      }

      int call(std::string const &name) {
        // Lives until the function returns, so it covers both the lookup and the call of the
        // routine.
        OrvaTest::WorkingDirectory cwd(dir.path());
        return ((TestRoutine) plugin.GetPlugin(name))();
      }

      OrvaTest::TempDir dir;
      Plugin plugin;
  };
}

TEST_F(PluginTest, InstalledLibraryWhenNoneIsLocal) {
  EXPECT_EQ(1, call("Alpha_Model"));
}

TEST_F(PluginTest, LocalLibraryWins) {
  placeLocal("local");
  EXPECT_EQ(2, call("Alpha_Model"));
}

TEST_F(PluginTest, NameMatchingIgnoresCaseAndUnderscores) {
  EXPECT_EQ(1, call("alphamodel"));
}

// The local file loads, so the installed path is not tried; resolve then fails, and the message
// names the local file.
TEST_F(PluginTest, LocalLibraryWithoutTheRoutineIsNotPassedOver) {
  placeLocal("empty");
  // The local name "./libtestplugin.so" in its absolute form.
  EXPECT_EQ("**SYSTEM ERROR** Unable to find plugin [TestPluginRoutine] in shared library [" +
            dir.file("libtestplugin.so") + "]", errorOf("Alpha_Model"));
}

TEST_F(PluginTest, LibraryFoundNowhere) {
  // After the local load fails, GetPlugin switches to the installed path, which is why the message
  // names that one.
  std::string expected = "**SYSTEM ERROR** Unable to find plugin [TestPluginRoutine] in shared "
                         "library [" + OrvaTest::testTree() + "/lib/libnosuchplugin.so]";
  EXPECT_EQ(expected, errorOf("Missing"));
}

TEST_F(PluginTest, LookupErrorsAreThoseOfThePvlContainers) {
  // GetPlugin finds the group and both keywords before it loads anything, so these errors come
  // first.
  for (std::string name : {"NoSuchModel", "NoLibrary", "NoRoutine"}) {
    std::string errors = errorOf(name);
    EXPECT_EQ(0u, errors.find("**PVL ERROR**")) << errors;
    EXPECT_EQ(std::string::npos, errors.find("Unable to find plugin")) << errors;
  }
}

TEST(Plugin, RoutineOfTheLibraryItself) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("Self.plugin"),
                      "Group = Self\n  Library = liborva.so\n  Routine = PluginPlugin\nEnd_Group\n");
  Plugin plugin;
  plugin.Read(dir.file("Self.plugin"));
  // Makes "./liborva.so" the library's own file.
  OrvaTest::WorkingDirectory cwd(OrvaTest::libraryDir());
  typedef void *(*SelfRoutine)();
  SelfRoutine routine = (SelfRoutine) plugin.GetPlugin("Self");
  testing::internal::CaptureStdout();
  int *value = (int *) routine();
  EXPECT_EQ("Hello world\n", testing::internal::GetCapturedStdout());
  // The pointer leads to a static int inside the library, so it stays valid after the call and
  // must not be freed.
  EXPECT_EQ(5, *value);
}

TEST(Plugin, MissingTableFile) {
  Plugin plugin;
  std::string errors = OrvaTest::errorsOf([&] { plugin.Read("/nonexistent/Camera.plugin"); });
  EXPECT_EQ(0u, errors.find("**I/O ERROR** Unable to open [/nonexistent/Camera.plugin]")) << errors;
  // Nothing was read: every lookup is the group lookup error.
  EXPECT_EQ(0u, OrvaTest::errorsOf([&] { plugin.GetPlugin("Any"); }).find("**PVL ERROR**"));
}

// Threads ask one table at once, as the factories' callers do: each first
// read of a table's keywords meets them as the reader packed them.
TEST_F(PluginTest, ThreadsAskOneTableAtOnce) {
  OrvaTest::WorkingDirectory cwd(dir.path());
  for (int round = 0; round < 20; round++) {
    Plugin fresh;
    fresh.Read(dir.file("Test.plugin"));
    Plugin const &readOnly = fresh;
    std::vector<int> results(4, 0);
    OrvaTest::runTogether(4, [&](int i) {
      try {
        // Odd threads ask through the const reference and even ones through the object itself with
        // another spelling; both must reach the same group.
        void *routine = i % 2 ? readOnly.GetPlugin("Alpha_Model") : fresh.GetPlugin("ALPHAMODEL");
        // Each thread writes its own element of a vector whose size is fixed, so no lock is
        // needed.
        results[i] = ((TestRoutine) routine)();
      }
      catch (iException &) {
        iException::Clear();
        results[i] = -1;
      }
    });
    for (int i = 0; i < 4; i++) ASSERT_EQ(1, results[i]) << "round " << round << ", thread " << i;
  }
}
