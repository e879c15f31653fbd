/*
 * Checks the slope and intercept of lines built in one call or point by point, and the IoError
 * message for each misuse: too few points, a third point, or equal x values.
 */
#include <string>

#include <gtest/gtest.h>

#include "iException.h"
#include "LineEquation.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  const std::string undefined = "Line equation undefined:  2 points are required";
}

TEST(LineEquation, ThroughTwoPoints) {
  LineEquation line(0, 1, 2, 5);
  EXPECT_DOUBLE_EQ(2.0, line.Slope());
  EXPECT_DOUBLE_EQ(1.0, line.Intercept());

  // Slope (4 - -2) / (-1 - 3) = -1.5, intercept 4 - (-1.5 * -1) = 2.5.
  LineEquation falling(-1, 4, 3, -2);
  EXPECT_DOUBLE_EQ(-1.5, falling.Slope());
  EXPECT_DOUBLE_EQ(2.5, falling.Intercept());
}

TEST(LineEquation, PointByPoint) {
  LineEquation line;
  OrvaTest::expectError([&]() { line.Slope(); }, iException::IoError, undefined);
  line.AddPoint(4, 3);
  OrvaTest::expectError([&]() { line.Slope(); }, iException::IoError, undefined);
  OrvaTest::expectError([&]() { line.Intercept(); }, iException::IoError, undefined);
  line.AddPoint(2, 2);
  EXPECT_DOUBLE_EQ(0.5, line.Slope());
  EXPECT_DOUBLE_EQ(1.0, line.Intercept());
  OrvaTest::expectError([&]() { line.AddPoint(1, 1); }, iException::IoError,
                        "Line equation is already defined with 2 points");
  // AddPoint throws before it stores anything, so the first two points still define the line.
  EXPECT_DOUBLE_EQ(0.5, line.Slope());
}

TEST(LineEquation, VerticalLine) {
  // The constructor calls Slope() before Intercept(), so the slope message is the one thrown.
  OrvaTest::expectError([]() { LineEquation line(1, 1, 1, 5); }, iException::IoError,
                        "Points have identical independent variables -- no slope");
  LineEquation line;
  line.AddPoint(1, 1);
  line.AddPoint(1, 5);
  OrvaTest::expectError([&]() { line.Slope(); }, iException::IoError,
                        "Points have identical independent variables -- no slope");
  // Intercept() compares the x values itself before calling Slope(), hence its own message.
  OrvaTest::expectError([&]() { line.Intercept(); }, iException::IoError,
                        "Points have identical independent variables -- no intercept");
}
