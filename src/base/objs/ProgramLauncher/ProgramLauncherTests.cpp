#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "ProgramLauncher.h"

using namespace Orva;

TEST(ProgramLauncher, SystemCommandThatSucceeds) {
  OrvaTest::TempDir dir;
  std::string file = dir.file("made by the shell");
  EXPECT_EQ("", OrvaTest::errorsOf([&] {
    ProgramLauncher::RunSystemCommand("echo one > '" + file + "' && echo two >> '" + file + "'");
  }));
  EXPECT_EQ("one\ntwo\n", OrvaTest::readFile(file));
}

TEST(ProgramLauncher, FailingCommandReportsTheRawStatus) {
  struct Case { char const *command; char const *status; };
  Case const cases[] = {{"exit 1", "256"}, {"exit 3", "768"}, {"false", "256"}};
  for (Case const &c : cases) {
    OrvaTest::expectError([&] { ProgramLauncher::RunSystemCommand(c.command); },
        iException::ProgrammerError,
        std::string("Executing command [") + c.command + "] failed with return status [" +
        c.status + "]");
  }
}
