#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "iException.h"
#include "LineEquation.h"

using namespace Orva;

namespace {
  //! Runs f, which must fail with an I/O error of the given newest message.
  void expectError(std::function<void()> f, std::string const &message) {
    try {
      f();
      ADD_FAILURE() << "no error raised, expected: " << message;
    }
    catch (iException &e) {
      EXPECT_EQ(iException::IoError, e.Type());
      std::string errors = iException::Errors();
      std::string newest = errors.substr(0, errors.find('\n'));
      newest = newest.substr(newest.find("** ") + 3);
      EXPECT_TRUE(newest == message || newest.rfind(message + " in ", 0) == 0)
          << "got: " << newest << "\nexpected: " << message;
      iException::Clear();
    }
  }

  const std::string undefined = "Line equation undefined:  2 points are required";
}

TEST(LineEquation, ThroughTwoPoints) {
  LineEquation line(0, 1, 2, 5);
  EXPECT_DOUBLE_EQ(2.0, line.Slope());
  EXPECT_DOUBLE_EQ(1.0, line.Intercept());

  LineEquation falling(-1, 4, 3, -2);
  EXPECT_DOUBLE_EQ(-1.5, falling.Slope());
  EXPECT_DOUBLE_EQ(2.5, falling.Intercept());
}

TEST(LineEquation, PointByPoint) {
  LineEquation line;
  expectError([&]() { line.Slope(); }, undefined);
  line.AddPoint(4, 3);
  expectError([&]() { line.Slope(); }, undefined);
  expectError([&]() { line.Intercept(); }, undefined);
  line.AddPoint(2, 2);
  EXPECT_DOUBLE_EQ(0.5, line.Slope());
  EXPECT_DOUBLE_EQ(1.0, line.Intercept());
  expectError([&]() { line.AddPoint(1, 1); }, "Line equation is already defined with 2 points");
  EXPECT_DOUBLE_EQ(0.5, line.Slope());
}

TEST(LineEquation, VerticalLine) {
  expectError([]() { LineEquation line(1, 1, 1, 5); },
              "Points have identical independent variables -- no slope");
  LineEquation line;
  line.AddPoint(1, 1);
  line.AddPoint(1, 5);
  expectError([&]() { line.Slope(); }, "Points have identical independent variables -- no slope");
  expectError([&]() { line.Intercept(); },
              "Points have identical independent variables -- no intercept");
}
