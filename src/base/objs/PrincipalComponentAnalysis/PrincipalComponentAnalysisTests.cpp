// Expected values come from PrincipalComponentAnalysisExpected.py (numpy),
// beside this file.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tnt/tnt_array2d.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "PrincipalComponentAnalysis.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {
  // The result is 1 x n, the only shape checkRow accepts for an analysis of n bands.
  TNT::Array2D<double> row(std::vector<double> const &values) {
    TNT::Array2D<double> r(1, (int) values.size());
    for (size_t i = 0; i < values.size(); i++) r[0][i] = values[i];
    return r;
  }

  // The values are read row by row: {0, -1, 1, 0} with n = 2 puts -1 at m[0][1] and 1 at m[1][0].
  TNT::Array2D<double> square(std::vector<double> const &values, int n) {
    TNT::Array2D<double> m(n, n);
    for (int i = 0; i < n; i++) {
      for (int j = 0; j < n; j++) m[i][j] = values[i * n + j];
    }
    return m;
  }

  //! Compares the columns of the transform with the expected ones, up to sign.
  void expectColumnsNear(std::vector<double> const &expected, TNT::Array2D<double> const &t,
                         double tolerance) {
    int n = t.dim1();
    for (int j = 0; j < n; j++) {
      // An eigenvector is defined only up to its sign, so row 0 decides whether the whole column
      // is flipped. A column with just some signs wrong still fails in its other rows.
      double sign = (t[0][j] * expected[j] < 0) ? -1.0 : 1.0;
      for (int i = 0; i < n; i++) {
        EXPECT_NEAR(expected[i * n + j], sign * t[i][j], tolerance) << i << "," << j;
      }
    }
  }
}

// Band 2 is twice band 1, so every correlation is 1 and the eigenvalues are 2 and 0. The
// correlation matrix is singular, but its eigenvector matrix is not, so the inverse still exists.
TEST(PrincipalComponentAnalysis, PerfectlyCorrelatedBands) {
  PrincipalComponentAnalysis pca(2);
  // Bands follow one another: 1 to 4 belong to band 1 and 2, 4, 6, 8 to band 2.
  std::vector<double> data = {1, 2, 3, 4, 2, 4, 6, 8};
  pca.AddData(data.data(), 4);
  pca.ComputeTransform();
  TNT::Array2D<double> t = pca.TransformMatrix();
  const double h = std::sqrt(0.5);
  expectColumnsNear({h, h, h, -h}, t, 1e-12);

  // Band values (1, 1) lie along the first component.
  TNT::Array2D<double> components = pca.Transform(row({1, 1}));
  // The value is h + h = sqrt(2) in size; its sign follows the arbitrary sign of the column, hence
  // fabs.
  EXPECT_NEAR(std::sqrt(2.0), std::fabs(components[0][0]), 1e-12);
  EXPECT_NEAR(0.0, components[0][1], 1e-12);
}

TEST(PrincipalComponentAnalysis, ThreeBandsMatchNumpy) {
  std::vector<double> data = {1.0, 2.0, 4.0, 3.5, 5.0, 7.25, 6.0, 8.0,
                              2.0, 2.5, 3.0, 5.0, 4.5, 6.0, 8.5, 7.0,
                              9.0, 7.5, 8.0, 6.0, 4.0, 5.5, 2.0, 1.0};
  PrincipalComponentAnalysis pca(3);
  // Fed in two parts: the statistics add up.
  std::vector<double> first, second;
  // Each part must again hold its bands one after another, so every band is cut at its fifth
  // value. Cutting the flat array once would put values under the wrong band, as AddData finds
  // band k at k * count.
  for (int band = 0; band < 3; band++) {
    first.insert(first.end(), data.begin() + band * 8, data.begin() + band * 8 + 5);
    second.insert(second.end(), data.begin() + band * 8 + 5, data.begin() + band * 8 + 8);
  }
  pca.AddData(first.data(), 5);
  pca.AddData(second.data(), 3);
  pca.ComputeTransform();

  std::vector<double> expected = {-0.5667175236107452, -0.8233377873260184, -0.03075933018777234,
                                  -0.5832236971090089, 0.3745133213491565, 0.7208258397577896,
                                  0.5819633730424998, -0.4264442051348797, 0.6924333703280604};
  TNT::Array2D<double> t = pca.TransformMatrix();
  expectColumnsNear(expected, t, 1e-12);

  // These are the row times the expected matrix; the first is 2 * -0.5667 + 0.5832 + 0.5 * 0.5820
  // = -0.2592.
  std::vector<double> projected = {-0.2592296635912317, -2.234410998568633, -0.43612781496930403};
  TNT::Array2D<double> components = pca.Transform(row({2.0, -1.0, 0.5}));
  ASSERT_EQ(1, components.dim1());
  ASSERT_EQ(3, components.dim2());
  for (int j = 0; j < 3; j++) {
    // Flipping column j of the transform flips component j too, so the sign found from the column
    // corrects the component.
    double sign = (t[0][j] * expected[j] < 0) ? -1.0 : 1.0;
    EXPECT_NEAR(projected[j], sign * components[0][j], 1e-12) << j;
  }

  // No sign correction is needed here: the inverse comes from the same transform, so flipped
  // columns cancel out.
  TNT::Array2D<double> back = pca.Inverse(components);
  EXPECT_NEAR(2.0, back[0][0], 1e-12);
  EXPECT_NEAR(-1.0, back[0][1], 1e-12);
  EXPECT_NEAR(0.5, back[0][2], 1e-12);

  // A defined transform ends the gathering: neither a second computation nor more data is
  // accepted.
  OrvaTest::expectError([&]() { pca.ComputeTransform(); }, iException::ProgrammerError,
                        "This PCA already has a computed transform");
  OrvaTest::expectError([&]() { pca.AddData(data.data(), 8); }, iException::ProgrammerError,
                        "Cannot add data to a PCA that has a defined transform matrix");
}

TEST(PrincipalComponentAnalysis, GivenTransform) {
  PrincipalComponentAnalysis identity(square({1, 0, 0, 1}, 2));
  TNT::Array2D<double> out = identity.Transform(row({3, 4}));
  EXPECT_EQ(3.0, out[0][0]);
  EXPECT_EQ(4.0, out[0][1]);
  std::vector<double> data = {1, 2};
  OrvaTest::expectError([&]() { identity.AddData(data.data(), 1); }, iException::ProgrammerError,
                        "Cannot add data to a PCA that has a defined transform matrix");

  TNT::Array2D<double> rotation = square({0, -1, 1, 0}, 2);
  PrincipalComponentAnalysis rotated(rotation);
  // TNT arrays share their elements when copied, so passing by value alone would let this write
  // reach the analysis, and the first component below would be 3 * 5 + 4 = 19.
  rotation[0][0] = 5.0;  // the analysis keeps its own copy
  out = rotated.Transform(row({3, 4}));
  // The row times the matrix gives 3 * 0 + 4 * 1 = 4 and 3 * -1 + 4 * 0 = -3.
  EXPECT_EQ(4.0, out[0][0]);
  EXPECT_EQ(-3.0, out[0][1]);
  out = rotated.Inverse(out);
  EXPECT_NEAR(3.0, out[0][0], 1e-15);
  EXPECT_NEAR(4.0, out[0][1], 1e-15);

  OrvaTest::expectError([]() { PrincipalComponentAnalysis pca(0); }, iException::ProgrammerError,
                        "Invalid number of bands [0]");
  OrvaTest::expectError([]() { PrincipalComponentAnalysis pca(TNT::Array2D<double>(2, 3, 1.0)); },
                        iException::ProgrammerError, "Illegal transform matrix");
  // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0.
  OrvaTest::expectError([]() { PrincipalComponentAnalysis pca(square({1, 2, 2, 4}, 2)); },
                        iException::ProgrammerError,
                        "Cannot take the inverse of the transform matrix");
}

TEST(PrincipalComponentAnalysis, InputMustBeOneRowPerBand) {
  PrincipalComponentAnalysis pca(3);
  const std::string msg = "Transform input must be of dimension 1 x 3";
  // The shape is tested before the transform is looked for, so a wrong row is an error even while
  // the analysis is still gathering.
  OrvaTest::expectError([&]() { pca.Transform(TNT::Array2D<double>(2, 3, 1.0)); },
                        iException::ProgrammerError, msg);
  OrvaTest::expectError([&]() { pca.Inverse(TNT::Array2D<double>(1, 2, 1.0)); },
                        iException::ProgrammerError, msg);

  // Before a transform is defined the product is empty.
  TNT::Array2D<double> out = pca.Transform(row({1, 2, 3}));
  EXPECT_EQ(0, out.dim1());
  EXPECT_EQ(0, out.dim2());
  out = pca.Inverse(row({1, 2, 3}));
  EXPECT_EQ(0, out.dim1());
}

TEST(PrincipalComponentAnalysis, UndefinedCorrelationIsAnErrorNotAnInput) {
  struct Case {
    std::string what;
    std::vector<double> data;
    unsigned count;
    // The first undefined pair in row order, counted from 1. A constant band 2 leaves [1] and [1]
    // defined, so [1] and [2] is reported.
    std::string bands;
    // False when later data cannot mend the statistics: an infinite value stays in the sums,
    // whereas a constant or short band becomes usable once more varied values arrive.
    bool recovers;
  };
  std::vector<Case> cases = {
      {"constant band", {1, 2, 3, 5, 5, 5}, 3, "[1] and [2]", true},
      {"one value", {1, 2}, 1, "[1] and [1]", true},
      {"special pixels", {1, Null, Null, 4, 5, 6}, 3, "[1] and [1]", true},
      {"infinite value", {1, 2, 3, 4, HUGE_VAL, 6}, 3, "[1] and [2]", false},
  };
  for (const Case &c : cases) {
    PrincipalComponentAnalysis pca(2);
    pca.AddData(c.data.data(), c.count);
    OrvaTest::expectError([&]() { pca.ComputeTransform(); }, iException::ProgrammerError,
                          "Cannot compute the transform: the correlation of bands " + c.bands +
                          " is undefined");
    // Still gathering: more data can come and then the transform succeeds.
    std::vector<double> more = {7, 9, 11, 1, 0, 2};
    // This call would throw if the failed computation had marked the transform as defined.
    pca.AddData(more.data(), 3);
    if (c.recovers) {
      pca.ComputeTransform();
      // An undefined transform would give an empty matrix, with dimension 0.
      EXPECT_EQ(2, pca.TransformMatrix().dim1()) << c.what;
    }
    else {
      EXPECT_THROW(pca.ComputeTransform(), iException) << c.what;
      iException::Clear();
    }
  }
}
