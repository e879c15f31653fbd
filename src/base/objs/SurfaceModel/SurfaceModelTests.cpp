// Expected values of the noisy fit come from SurfaceModelExpected.py (numpy),
// beside this file.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "SurfaceModel.h"

using namespace Orva;

namespace {
  // Adds nine points, more than the six coefficients, with three distinct values on each axis as
  // the squared terms need. The steps -1, 0 and 1 are exact in a double, so the loops end
  // reliably.
  void addGrid(SurfaceModel &model, std::function<double(double, double)> f) {
    for (double x = -1; x <= 1; x++) {
      for (double y = -1; y <= 1; y++) model.AddTriplet(x, y, f(x, y));
    }
  }
}

TEST(SurfaceModel, FitsAQuadraticAndFindsItsMinimum) {
  SurfaceModel model;
  auto f = [](double x, double y) { return 1 + 2 * x + 3 * y + x * x + y * y; };
  addGrid(model, f);
  EXPECT_EQ(0, model.Solve());
  // The point lies well outside the grid; the fit still matches because f has exactly the model's
  // form.
  EXPECT_NEAR(f(0.25, -3.5), model.Evaluate(0.25, -3.5), 1e-12);
  EXPECT_NEAR(1.0, model.Evaluate(0, 0), 1e-13);

  double x = 99, y = 99;
  // With c1 = 2, c2 = 3, c3 = c5 = 1 and c4 = 0, the divisor is 4, so x = -4 / 4 = -1 and y = -6 /
  // 4 = -1.5.
  EXPECT_EQ(0, model.MinMax(x, y));
  EXPECT_NEAR(-1.0, x, 1e-12);
  EXPECT_NEAR(-1.5, y, 1e-12);
}

TEST(SurfaceModel, SaddlePoint) {
  SurfaceModel model;
  addGrid(model, [](double x, double y) { return x * y; });
  model.Solve();
  EXPECT_NEAR(0.5, model.Evaluate(0.5, 1.0), 1e-13);
  double x = 99, y = 99;
  // Here c4 = 1 and the squares are 0, so the divisor is -1. A negative divisor marks a saddle,
  // which still counts as a stationary point.
  EXPECT_EQ(0, model.MinMax(x, y));
  EXPECT_NEAR(0.0, x, 1e-12);
  EXPECT_NEAR(0.0, y, 1e-12);
}

TEST(SurfaceModel, NoStationaryPointLeavesTheArguments) {
  // The flat surface z = 0 solves to exactly zero coefficients:
  // 4 c3 c5 - c4^2 = 0.
  SurfaceModel model;
  addGrid(model, [](double, double) { return 0.0; });
  model.Solve();
  double x = 7, y = 8;
  EXPECT_EQ(1, model.MinMax(x, y));
  EXPECT_EQ(7.0, x);
  EXPECT_EQ(8.0, y);
}

TEST(SurfaceModel, NoisyFitMatchesNumpy) {
  std::vector<double> x = {-2.0, -1.0, 0.0, 1.0, 2.0, -1.5, 0.5, 1.5, -0.5, 0.0, 2.5, -2.5};
  std::vector<double> y = {0.0, 1.0, -1.0, 2.0, 0.5, -2.0, 1.5, -1.0, 0.0, 2.5, 1.0, 1.0};
  std::vector<double> z = {6.1, 2.9, 1.2, 5.3, 4.1, 7.9, 3.4, 2.2, 1.1, 6.6, 7.7, 8.8};

  // Both forms of adding triplets give the same fit.
  for (int form = 0; form < 2; form++) {
    // A fresh model for each form keeps the knowns of the first from adding to the second.
    SurfaceModel model;
    if (form == 0) model.AddTriplets(x, y, z);
    else model.AddTriplets(x.data(), y.data(), z.data(), (int) x.size());
    model.Solve();
    EXPECT_NEAR(0.7002739609438848, model.Evaluate(0.3, -0.7), 1e-12);
    double px = 0, py = 0;
    EXPECT_EQ(0, model.MinMax(px, py));
    EXPECT_NEAR(0.32037112162992054, px, 1e-12);
    EXPECT_NEAR(-0.19156647647785296, py, 1e-12);
  }
}

TEST(SurfaceModel, ErrorsOfTheSolverPassThrough) {
  SurfaceModel model;
  OrvaTest::expectError([&]() { model.Evaluate(0, 0); }, iException::ProgrammerError,
                        "Unable to evaluate until a solution has been computed");
  OrvaTest::expectError([&]() { model.Solve(); }, iException::MathError,
                        "No solution available because no input data was provided");
  // Five points on the parabola y = x^2, one fewer than the six unknowns.
  for (int i = 0; i < 5; i++) model.AddTriplet(i, i * i, 1.0);
  OrvaTest::expectError([&]() { model.Solve(); }, iException::MathError,
                        "No solution available ... Not enough knowns or knowns are co-linear ... "
                        "[Unknowns = 6] [Knowns = 5]");
  // Solve sets its flag after the solver returns, so the two failed attempts above leave the model
  // unsolved.
  double x = 0, y = 0;
  OrvaTest::expectError([&]() { model.MinMax(x, y); }, iException::ProgrammerError,
                        "Unable to find the stationary point until a solution has been computed");
}

TEST(SurfaceModel, ShortYOrZListsAreRefused) {
  SurfaceModel model;
  std::vector<double> three = {1, 2, 3}, two = {1, 2};
  const std::string msg =
      "Unable to add triplets: the y and z lists must be at least as long as the x list";
  OrvaTest::expectError([&]() { model.AddTriplets(three, two, three); },
                        iException::ProgrammerError, msg);
  OrvaTest::expectError([&]() { model.AddTriplets(three, three, two); },
                        iException::ProgrammerError, msg);
  // Longer y and z lists are fine; the extra values are not used.
  model.AddTriplets(two, three, three);
  // Two knowns show that the refused calls added nothing, since the lengths are checked before the
  // first triplet goes in, and that the third y and z were ignored.
  OrvaTest::expectError([&]() { model.Solve(); }, iException::MathError,
                        "No solution available ... Not enough knowns or knowns are co-linear ... "
                        "[Unknowns = 6] [Knowns = 2]");
}
