// The main routine of every unit-test program: a private home directory, the test
// installation tree, a fixed user and locale, and an empty error list for every test.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <QDir>

#include "iException.h"

namespace {

  class ClearErrors : public ::testing::EmptyTestEventListener {
    void OnTestStart(::testing::TestInfo const &) override { Orva::iException::Clear(); }
    void OnTestEnd(::testing::TestInfo const &) override { Orva::iException::Clear(); }
  };

  std::string makeHome() {
    std::string pattern = "/tmp/orvahome-XXXXXX";
    if (!mkdtemp(pattern.data())) return "/tmp";
    return pattern;
  }
}

/**
 * The leak checker's suppressions in a sanitizer build: the lines of
 * test/lsan.supp, whatever environment the test runs in. It is asked at
 * exit, so it reads the file with plain C calls into a static buffer.
 */
extern "C" const char *__lsan_default_suppressions() {
  static char suppressions[8192];
  if (!suppressions[0]) {
    if (FILE *in = std::fopen(ORVA_SOURCE_DIR "/test/lsan.supp", "r")) {
      size_t n = std::fread(suppressions, 1, sizeof(suppressions) - 1, in);
      suppressions[n] = '\0';
      std::fclose(in);
    }
  }
  return suppressions;
}

/**
 * ThreadSanitizer's suppressions in the tsan build: test/tsan.supp, whatever environment the
 * test runs in (the sanitizer reads its options before main).
 */
extern "C" const char *__tsan_default_options() {
  return "suppressions=" ORVA_SOURCE_DIR "/test/tsan.supp";
}

/**
 * UndefinedBehaviorSanitizer's options in a sanitizer build: a stack with every report, and
 * the first report ends the test (the sanitizer reads its options before main).
 */
extern "C" const char *__ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}

int main(int argc, char **argv) {
  std::string home = makeHome();
  setenv("HOME", home.c_str(), 1);
  setenv("ZEZUZODU", ORVA_TEST_TREE, 1);
  setenv("USER", "orvatest", 1);
  setenv("LC_ALL", "C", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Programs that the tests start get the same suppressions.
  setenv("LSAN_OPTIONS", "suppressions=" ORVA_SOURCE_DIR "/test/lsan.supp:print_suppressions=0", 0);
  setenv("TSAN_OPTIONS", __tsan_default_options(), 0);
  setenv("UBSAN_OPTIONS", __ubsan_default_options(), 0);

  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ClearErrors);
  int status = RUN_ALL_TESTS();

  if (home != "/tmp") QDir(QString::fromStdString(home)).removeRecursively();
  return status;
}
