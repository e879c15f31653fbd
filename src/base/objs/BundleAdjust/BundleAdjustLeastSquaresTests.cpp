// The least-squares driver of a bundle adjustment on a synthetic block.
#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "BasisFunction.h"
#include "BundleAdjust.h"
#include "BundleAdjustFixture.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "iException.h"
#include "iString.h"
#include "OrvaTestSupport.h"
#include "SerialNumberList.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  struct Adjustment : BundleRun {
    Adjustment(BundleBlock &block, std::string const &method, std::string const &prefix)
        : BundleRun(block) {
      bundle->SetSolutionMethod(method);
      standardSettings();
      bundle->SetOutputFilePrefix(prefix);
      bundle->SetConvergenceThreshold(1e-10);
    }

    //! Solve with standard output captured; an error passes through.
    double solve() {
      double r = 0.0;
      captureStdout(output, [&] { r = bundle->Solve(); });
      return r;
    }
  };

  class BundleLeastSquares : public ::testing::TestWithParam<const char *> {
    protected:
      TempDir dir;
  };
}

TEST_P(BundleLeastSquares, PerturbedPointingReturnsToTheTruth) {
  BundleBlock block(dir);
  Adjustment run(block, GetParam(), dir.file("run"));
  perturbPointing(run.net, block.layout.images, 5.0e-4);
  ASSERT_GT(block.pointError(run.net), -1.0);

  double maximum = run.solve();
  EXPECT_TRUE(run.bundle->Converged());
  EXPECT_GE(maximum, 0.0);
  double tolerance = 1e-8;
  EXPECT_LT(block.pointError(run.net), 1e-6) << run.output;
  for (int i = 0; i < block.layout.images; i++) {
    std::vector<double> t1, t2, t3, a1, a2, a3;
    block.truePointing(i, t1, t2, t3);
    run.net.Camera(i)->instrumentRotation()->GetPolynomial(a1, a2, a3);
    EXPECT_NEAR(a1[0], t1[0], tolerance) << i;
    EXPECT_NEAR(a2[0], t2[0], tolerance) << i;
  }
  // The totals of the corrections undo the perturbation.
  EXPECT_NEAR(std::fabs(run.bundle->ImageCorrections()(0)), 5.0e-4, tolerance);

  // One group per iteration from iteration 0, recorded at the top of each.
  QString summary = run.bundle->IterationSummaryGroup();
  EXPECT_TRUE(summary.contains("Group = Iteration0\n"));
  EXPECT_EQ(summary.count("Group = "), run.bundle->Iteration() + 1);
  EXPECT_TRUE(summary.contains("SigmaXY      = 0.0 <mm>") || summary.contains("SigmaXY = 0"))
      << summary.toStdString();
  EXPECT_FALSE(readFile(dir.file("run_bundleout.txt")).empty());
  // Both solutions give sigma0 and the degrees of freedom: the driver iterates
  // until two solves agree, well past the first linear step.
  EXPECT_GT(run.bundle->Iteration(), 2);
  EXPECT_GT(run.bundle->Sigma0(), 0.0);
  EXPECT_GT(run.bundle->DegreesOfFreedom(), 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, BundleLeastSquares, ::testing::Values("SVD", "QRD"));

TEST(BundleLeastSquaresErrors, TheLimitWithoutConvergenceIsAUserError) {
  TempDir dir;
  BundleBlock block(dir);
  Adjustment run(block, "SVD", dir.file("limit"));
  perturbPointing(run.net, block.layout.images, 5.0e-4);
  run.bundle->SetMaxIterations(1);
  expectError([&] { run.solve(); }, iException::UserError,
              "Did not converge to Sigma0 criteria [" + iString(1e-10, 14) +
                  "] in less than [1] iterations");
  EXPECT_FALSE(run.bundle->Converged());
  // Two solves: iterations 0 and 1.
  EXPECT_EQ(run.bundle->Iteration(), 1);
  std::size_t first = run.output.find("SigmaHat: ");
  ASSERT_NE(first, std::string::npos);
  std::size_t second = run.output.find("SigmaHat: ", first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(run.output.find("SigmaHat: ", second + 1), std::string::npos);
  // No reports on failure.
  EXPECT_NE(access(dir.file("limit_bundleout.txt").c_str(), F_OK), 0);
}

TEST(BundleLeastSquaresErrors, AnEmptyColumnNamesAnImageOrAPoint) {
  TempDir dir;
  BundleBlock block(dir);
  {
    Adjustment run(block, "OLDSPARSE", dir.file("image"));
    // Every measure of the last image ignored: its columns have no entries.
    for (int i = 0; i < run.net.GetNumPoints(); i++) {
      ControlPoint *point = run.net.GetPoint(i);
      for (int m = 0; m < point->GetNumMeasures(); m++) {
        ControlMeasure *measure = point->GetMeasure(m);
        if (measure->GetCubeSerialNumber() == block.serials.back()) measure->SetIgnored(true);
      }
    }
    std::string errors = errorsOf([&] { run.solve(); });
    EXPECT_NE(errors.find("Unable to solve in BundleAdjust, Iteration 0 of 10, Sigma0 = " +
                          iString(1e-10, 14)),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("indicates an image with no points.  Running the program, tieaudit, "
                          "before netfit should catch these problems."),
              std::string::npos)
        << errors;
  }
  {
    Adjustment run(block, "OLDSPARSE", dir.file("point"));
    // A Fixed point keeps its a-priori position without measures, but has columns here.
    ControlPoint *point = run.net.GetPoint(0);
    ASSERT_EQ(point->GetType(), ControlPoint::Fixed);
    for (int m = 0; m < point->GetNumMeasures(); m++) point->GetMeasure(m)->SetIgnored(true);
    std::string errors = errorsOf([&] { run.solve(); });
    EXPECT_NE(errors.find("indicates a point with no measures.  Running the program, tieaudit, "
                          "before netfit should catch these problems."),
              std::string::npos)
        << errors;
  }
}

// A measure ignored before the images are set up gets no camera: the point's
// derivatives come from a measure that has one, and a point left without any adds
// no rows (an empty point column for the sparse method).
TEST(BundleLeastSquaresErrors, MeasuresIgnoredBeforeTheSetUpHaveNoCamera) {
  TempDir dir;
  BundleBlock block(dir);
  struct Case {
    const char *method;
    int point;          //!< network index of the point whose measures are ignored
    bool all;           //!< all its measures, or only the first
  };
  // A Free point losing its first measure; a Fixed point losing all of them.
  for (Case c : {Case{"SVD", block.layout.fixedPoints, false}, Case{"OLDSPARSE", 0, true}}) {
    SCOPED_TRACE(c.method);
    ControlNet net;
    block.fillNetwork(net);
    ControlPoint *point = net.GetPoint(c.point);
    ASSERT_GE(point->GetNumMeasures(), 3);
    for (int m = 0; m < (c.all ? point->GetNumMeasures() : 1); m++) {
      point->GetMeasure(m)->SetIgnored(true);
    }
    SerialNumberList list(block.list), held(true);
    std::string output;
    std::unique_ptr<BundleAdjust> bundle;
    captureStdout(output, [&] { bundle.reset(new BundleAdjust(net, list, held, false)); });
    ASSERT_EQ(point->GetMeasure(0)->Camera(), nullptr);
    bundle->SetSolutionMethod(c.method);
    bundle->SetGlobalLatitudeAprioriSigma(-1.0);
    bundle->SetGlobalLongitudeAprioriSigma(-1.0);
    bundle->SetMaxIterations(10);
    bundle->SetOutputFilePrefix(dir.file(c.method));
    perturbPointing(net, block.layout.images, 5.0e-4);

    if (!c.all) {
      captureStdout(output, [&] { bundle->Solve(); });
      EXPECT_TRUE(bundle->Converged());
      EXPECT_LT(block.pointError(net), 1e-6) << output;
    }
    else {
      std::string errors = errorsOf([&] { captureStdout(output, [&] { bundle->Solve(); }); });
      EXPECT_NE(errors.find("indicates a point with no measures.  Running the program, "
                            "tieaudit, before netfit should catch these problems."),
                std::string::npos)
          << errors;
    }
  }
}

TEST(BundleLeastSquaresUpdate, PoleAndLongitudeWrapAround) {
  TempDir dir;
  BundleBlock block(dir);
  Adjustment run(block, "SVD", dir.file("update"));
  run.solve();
  ASSERT_TRUE(run.bundle->Converged());
  BundleAdjust &b = *run.bundle;

  struct Case {
    double latitude, longitude, dLatitude, dLongitude, latitudeAfter, longitudeAfter;
  };
  std::vector<Case> cases = {{89.5, 10.0, 1.0, 0.0, 89.5, 190.0},
                             {-89.5, 10.0, -1.0, 0.0, -89.5, 190.0},
                             {10.0, 359.0, 0.0, 2.0, 10.0, 1.0},
                             {10.0, 1.0, 0.0, -2.0, 10.0, 359.0}};
  // A free point (the first points are Fixed and have no columns with SVD).
  int j = block.layout.fixedPoints;
  ControlPoint *point = run.net.GetPoint(j);
  for (Case const &c : cases) {
    SurfacePoint start = point->GetAdjustedSurfacePoint();
    start.SetSphericalCoordinates(Latitude(c.latitude, Angle::Degrees),
                                  Longitude(c.longitude, Angle::Degrees),
                                  Distance(3396.19, Distance::Kilometers));
    point->SetAdjustedSurfacePoint(start);
    int columns = b.BasisColumns();
    BasisFunction basis("Bundle", columns, columns);
    std::vector<double> coefficients(columns, 0.0);
    int column = b.PointIndex(j);
    coefficients[column] = c.dLatitude / 57.29577951308232;
    coefficients[column + 1] = c.dLongitude / 57.29577951308232;
    basis.SetCoefficients(coefficients);
    b.Update(basis);
    SurfacePoint after = point->GetAdjustedSurfacePoint();
    EXPECT_NEAR(after.GetLatitude().GetAngle(Angle::Degrees), c.latitudeAfter, 1e-9);
    EXPECT_NEAR(after.GetLongitude().GetAngle(Angle::Degrees), c.longitudeAfter, 1e-9);
    // The radius is not solved with SVD.
    EXPECT_NEAR(after.GetLocalRadius().GetKilometers(), 3396.19, 1e-9);
  }
  // A Fixed point keeps its place.
  SurfacePoint fixedBefore = run.net.GetPoint(0)->GetAdjustedSurfacePoint();
  int columns = b.BasisColumns();
  BasisFunction basis("Bundle", columns, columns);
  basis.SetCoefficients(std::vector<double>(columns, 1e-4));
  b.Update(basis);
  EXPECT_TRUE(run.net.GetPoint(0)->GetAdjustedSurfacePoint() == fixedBefore);
}

// The sparse least-squares method and the dense Cholesky method reach the same optimum.
TEST(BundleLeastSquaresAgreement, OldSparseMatchesSpecialK) {
  TempDir dir;
  BundleBlockLayout layout;
  layout.noise = 0.5;
  BundleBlock block(dir, layout);
  Adjustment sparse(block, "OLDSPARSE", dir.file("old"));
  Adjustment dense(block, "SPECIALK", dir.file("dense"));
  perturbPointing(sparse.net, layout.images, 5.0e-4);
  perturbPointing(dense.net, layout.images, 5.0e-4);
  sparse.bundle->SetErrorPropagation(true);
  sparse.solve();
  testing::internal::CaptureStdout();
  dense.bundle->SolveCholesky();
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(sparse.bundle->Converged());
  ASSERT_TRUE(dense.bundle->Converged());

  EXPECT_NEAR(sparse.bundle->Sigma0(), dense.bundle->Sigma0(), 1e-8 * dense.bundle->Sigma0());
  for (int i = 0; i < layout.images; i++) {
    std::vector<double> s1, s2, s3, d1, d2, d3;
    sparse.net.Camera(i)->instrumentRotation()->GetPolynomial(s1, s2, s3);
    dense.net.Camera(i)->instrumentRotation()->GetPolynomial(d1, d2, d3);
    EXPECT_NEAR(s1[0], d1[0], 1e-8 * std::fabs(d1[0])) << i;
    EXPECT_NEAR(s3[0], d3[0], 1e-8 * std::fabs(d3[0])) << i;
  }
  // Point sigmas of the sparse path are set after its own inverse.
  SurfacePoint p = sparse.net.GetPoint(block.layout.fixedPoints)->GetAdjustedSurfacePoint();
  EXPECT_GT(p.GetLatSigmaDistance().GetMeters(), 0.0);
}
