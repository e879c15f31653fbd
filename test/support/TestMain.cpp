// The main routine of every unit-test program: a private home directory, the test
// installation tree, a fixed user and locale, and an empty error list for every test.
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

int main(int argc, char **argv) {
  std::string home = makeHome();
  setenv("HOME", home.c_str(), 1);
  setenv("ZEZUZODU", ORVA_TEST_TREE, 1);
  setenv("USER", "orvatest", 1);
  setenv("LC_ALL", "C", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ClearErrors);
  int status = RUN_ALL_TESTS();

  if (home != "/tmp") QDir(QString::fromStdString(home)).removeRecursively();
  return status;
}
