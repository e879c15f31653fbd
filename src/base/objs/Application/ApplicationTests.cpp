#include <functional>

#include <gtest/gtest.h>

#include "Application.h"

using namespace Orva;

namespace {
  std::string captured(std::function<void()> const &f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
  }
}

TEST(Application, NameIsUnknownWithoutApplicationObject) {
  EXPECT_EQ(nullptr, iApp);
  EXPECT_EQ("Unknown", Application::Name());
}

TEST(Application, ConstructionSetsGlobalPointerAndName) {
  char arg0[] = "./someprogram";
  char *argv[] = {arg0, nullptr};
  int argc = 1;
  {
    Application app(argc, argv);
    EXPECT_EQ(&app, iApp);
    EXPECT_EQ("./someprogram", Application::Name());
  }
  EXPECT_EQ(nullptr, iApp);
}

TEST(Application, TerminalProgressLines) {
  char arg0[] = "prog";
  char *argv[] = {arg0, nullptr};
  int argc = 1;
  Application app(argc, argv);

  EXPECT_EQ("40% Processed\r", captured([&] { app.UpdateProgress(40, true); }));
  EXPECT_EQ("99% Processed\r", captured([&] { app.UpdateProgress(99, true); }));
  EXPECT_EQ("100% Processed\n", captured([&] { app.UpdateProgress(100, true); }));
  EXPECT_EQ("", captured([&] { app.UpdateProgress(50, false); }));
  EXPECT_EQ("prog: Working\n", captured([&] { app.UpdateProgress(std::string("Working"), true); }));
  EXPECT_EQ("", captured([&] { app.UpdateProgress(std::string("Working"), false); }));
}
