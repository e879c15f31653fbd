// The Cholesky driver end to end on a synthetic block of framing images.
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BundleAdjust.h"
#include "BundleAdjustFixture.h"
#include "BundleAdjustTester.h"
#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFixtures.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "iException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "OrvaTestSupport.h"
#include "PvlGroup.h"
#include "SerialNumberList.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"
#include "Table.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  //! One adjustment over its own network and cameras of the block's cubes.
  // An empty held list: the adjustment of the programs, not of the older ones.
  struct Adjustment : BundleRun {
    using BundleRun::BundleRun;

    void configure(BundleAdjust::DecompositionMethod method) {
      cholesky(method);
      standardSettings();
    }
  };

  class BundleSolve : public ::testing::TestWithParam<BundleAdjust::DecompositionMethod> {
    protected:
      TempDir dir;
  };
}

TEST_P(BundleSolve, PerturbedPointingConvergesToTheTruth) {
  BundleBlock block(dir);
  ASSERT_GE(block.truth.size(), 20u);
  Adjustment run(block);
  run.configure(GetParam());
  perturbPointing(run.net, block.layout.images, 1.0e-3);
  ASSERT_GT(block.pointError(run.net), -1.0);

  testing::internal::CaptureStdout();
  EXPECT_TRUE(run.bundle->SolveCholesky());
  std::string out = testing::internal::GetCapturedStdout();

  EXPECT_TRUE(run.bundle->Converged());
  EXPECT_FALSE(run.bundle->SolveFailed());
  EXPECT_FALSE(run.bundle->MaximumIterationsReached());
  EXPECT_LT(run.bundle->Sigma0(), 1.0e-6);
  EXPECT_NE(out.find("starting iteration 1\n"), std::string::npos);
  EXPECT_NE(out.find("Bundle has converged\n"), std::string::npos);
  EXPECT_NE(out.find("\nBundle complete\n"), std::string::npos);

  for (int i = 0; i < block.layout.images; i++) {
    std::vector<double> t1, t2, t3, a1, a2, a3;
    block.truePointing(i, t1, t2, t3);
    run.net.Camera(i)->instrumentRotation()->GetPolynomial(a1, a2, a3);
    SCOPED_TRACE(i);
    EXPECT_NEAR(a1[0], t1[0], 1e-9);
    EXPECT_NEAR(a2[0], t2[0], 1e-9);
    EXPECT_NEAR(a3[0], t3[0], 1e-7);
    // Only the constant terms were solved.
    EXPECT_DOUBLE_EQ(a1[1], t1[1]);
  }
  EXPECT_LT(block.pointError(run.net), 1e-8);
  // The adjusted pointing and position as cube tables, for the program to store.
  EXPECT_EQ(run.bundle->Cmatrix(0).Name(), "InstrumentPointing");
  EXPECT_GT(run.bundle->Cmatrix(0).RecordCount(), 0);
  EXPECT_EQ(run.bundle->SpVector(0).Name(), "InstrumentPosition");
  // The totals hold the accumulated corrections, away from the perturbation.
  EXPECT_NEAR(std::fabs(run.bundle->ImageCorrections()(0)), 1.0e-3, 1e-6);

  // One group per iteration; the last is the final one.
  QString summary = run.bundle->IterationSummaryGroup();
  int last = run.bundle->Iteration();
  EXPECT_TRUE(summary.contains("Group = Iteration1\n"));
  EXPECT_TRUE(summary.contains(QString("Group = \"Iteration%1: Final\"").arg(last)) ||
              summary.contains(QString("Group = Iteration%1: Final").arg(last)))
      << summary.toStdString();
  EXPECT_EQ(summary.count("Converged"), 1);
  EXPECT_EQ(summary.count("Group = "), last);
}

TEST_P(BundleSolve, NoiseOfTheObservationSigmaGivesSigma0NearOne) {
  BundleBlockLayout layout;
  layout.grid = 8;
  layout.noise = 1.4;
  BundleBlock block(dir, layout);
  Adjustment run(block);
  run.configure(GetParam());
  perturbPointing(run.net, layout.images, 5.0e-4);

  testing::internal::CaptureStdout();
  run.bundle->SolveCholesky();
  testing::internal::GetCapturedStdout();

  ASSERT_TRUE(run.bundle->Converged());
  int dof = run.bundle->DegreesOfFreedom();
  ASSERT_GT(dof, 100);
  EXPECT_EQ(dof, run.bundle->NumberObservations() + run.bundle->NumberConstrainedPointParameters() +
                     run.bundle->NumberConstrainedImageParameters() -
                     run.bundle->NumberUnknownParameters());
  // sigma0² · dof follows χ² with dof degrees of freedom: within five of its sigmas.
  double bound = 5.0 * std::sqrt(2.0 / dof) / 2.0;
  EXPECT_NEAR(run.bundle->Sigma0(), 1.0, bound);
}

TEST_P(BundleSolve, BlundersAreExactlyTheRejectedMeasures) {
  BundleBlockLayout layout;
  layout.grid = 6;
  layout.noise = 0.3;
  BundleBlock block(dir, layout);
  // Blunders of 20 pixels on free points seen by at least three images.
  std::vector<std::vector<double> > blunders = {{5, 1, 20.0}, {12, 2, -20.0}, {20, 0, 20.0}};
  Adjustment run(block, blunders);
  for (std::vector<double> const &b : blunders) {
    ASSERT_GE(run.net.GetPoint((int) b[0])->GetNumMeasures(), 3) << b[0];
  }
  run.configure(GetParam());
  run.bundle->SetOutlierRejection(true);
  // Five scaled deviations: noise alone passes such a limit once in some 20,000 measures.
  run.bundle->SetRejectionMultiplier(5.0);
  run.bundle->SetMaxIterations(20);
  perturbPointing(run.net, layout.images, 2.0e-4);

  testing::internal::CaptureStdout();
  run.bundle->SolveCholesky();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Rejection Limit: "), std::string::npos);

  ASSERT_TRUE(run.bundle->Converged());
  int rejected = 0;
  for (int p = 0; p < run.net.GetNumPoints(); p++) {
    ControlPoint *point = run.net.GetPoint(p);
    for (int m = 0; m < point->GetNumMeasures(); m++) {
      ControlMeasure *measure = point->GetMeasure(m);
      bool blunder = false;
      for (std::vector<double> const &b : blunders) {
        std::string serial = measure->GetCubeSerialNumber();
        if ((int) b[0] == p && block.serials[(int) b[1]] == serial) {
          blunder = true;
        }
      }
      EXPECT_EQ(measure->IsRejected(), blunder) << point->GetId() << " " << m;
      if (measure->IsRejected()) rejected++;
    }
  }
  EXPECT_EQ(rejected, 3);
  EXPECT_EQ(run.bundle->NumberRejectedObservations(), 6);
  EXPECT_EQ(run.net.GetNumberOfNetfitRejectedMeasuresInImage(block.serials[1]), 1);
  EXPECT_NEAR(run.bundle->Sigma0(), 0.3 / 1.4, 0.1);
}

TEST_P(BundleSolve, SecondSolveOnOneObjectGivesTheSameResult) {
  BundleBlock block(dir);
  Adjustment run(block);
  run.configure(GetParam());
  run.bundle->SetErrorPropagation(true);
  perturbPointing(run.net, block.layout.images, 1.0e-3);
  testing::internal::CaptureStdout();
  run.bundle->SolveCholesky();
  EXPECT_TRUE(run.bundle->IterationSummaryGroup().contains("ErrorPropationElapsedTime"));
  run.bundle->SolveCholesky();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(run.bundle->Converged());
  EXPECT_LT(block.pointError(run.net), 1e-8);
  // Already at the truth: the second run converges at once.
  EXPECT_LE(run.bundle->Iteration(), 2);
}

// A run that stops at its iteration limit with error propagation on writes
// its reports without adjusted sigmas: its points have reached scipy's
// optimum on the cameras' scene, and the points table and the statistics
// show the sigmas of the points' own normal blocks, in meters on the
// target's radii.
TEST_P(BundleSolve, TheIterationLimitWithErrorPropagationWritesTheReports) {
  BundleBlockLayout layout;
  layout.noise = 1.4;
  BundleBlock block(dir, layout);
  Adjustment run(block);
  run.configure(GetParam());
  BundleAdjust &b = *run.bundle;
  b.SetErrorPropagation(true);
  b.SetConvergenceThreshold(-1.0);
  b.SetMaxIterations(15);
  b.SetOutputFilePrefix(dir.file("limit"));
  perturbPointing(run.net, layout.images, 5.0e-4);
  std::string scene = cameraScene(block, run.net);
  bool solved = false;
  std::string errors = errorsOf([&] { captureStdout(run.output, [&] { solved = b.SolveCholesky(); }); });
  ASSERT_EQ(errors, "");
  EXPECT_TRUE(solved);
  EXPECT_TRUE(b.MaximumIterationsReached());
  EXPECT_FALSE(b.Converged());
  EXPECT_NE(run.output.find("\nBundle complete\n"), std::string::npos);

  expectFreePointsAt(block, run.net, sharedOptimum(dir, scene, block, run.net, run.list, {}),
                     1e-9);

  std::string report = readFile(dir.file("limit_bundleout.txt"));
  EXPECT_NE(report.find("ERROR PROPAGATION: ON"), std::string::npos);
  EXPECT_NE(report.find("Iterations:     15(Maximum reached)"), std::string::npos) << report;
  EXPECT_NE(report.find("IMAGE EXTERIOR ORIENTATION ***J2000***"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.file("limit_bundleout_images.csv")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("limit_residuals.csv")));

  // The sigmas of a free point's own block: sqrt of its inverse diagonal times the radius.
  std::istringstream table(readFile(dir.file("limit_bundleout_points.csv")));
  std::string line;
  int rows = 0;
  for (int header = 0; header < 3; header++) std::getline(table, line);
  while (std::getline(table, line)) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    std::string cell;
    while (std::getline(row, cell, ',')) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 17u) << line;
    ControlPoint *point = run.net.GetPoint(rows++);
    SurfacePoint s = point->GetAdjustedSurfacePoint();
    double latitudeSigma = s.GetLatSigmaDistance().GetMeters();
    EXPECT_NEAR(std::stod(cells[8]), latitudeSigma, 1e-8) << line;
    if (point->GetType() == ControlPoint::Fixed) continue;
    double expected = s.GetLatSigma().GetAngle(Angle::Radians) * 3396190.0;
    EXPECT_NEAR(latitudeSigma, expected, 1e-9 * expected);
    EXPECT_GT(latitudeSigma, 0.1);
  }
  EXPECT_EQ(rows, run.net.GetNumPoints());
  EXPECT_GT(b.LatitudeSigmas().rms, 0.1);
}

// Outliers are judged in pixels: a block whose odd exposures have a pixel
// pitch eight times as large (and the focal length with it) sees the same
// scene in pixels, and rejects the same blunders, exactly the blunders, at
// the same limit; its points then reach scipy's optimum of the measures
// without them.
TEST_P(BundleSolve, RejectionIsInPixelsWhateverThePixelPitch) {
  std::vector<std::vector<double> > blunders = {{5, 0, 10.0}, {12, 2, -10.0}, {20, 0, 10.0}};
  std::vector<double> limits;
  for (double pitch : {0.0, 0.08}) {
    SCOPED_TRACE(pitch);
    TempDir here;
    BundleBlockLayout layout;
    layout.noise = 0.3;
    layout.oddPitch = pitch;
    BundleBlock block(here, layout);
    Adjustment run(block, blunders);
    for (std::vector<double> const &b : blunders) {
      ASSERT_GE(run.net.GetPoint((int) b[0])->GetNumMeasures(), 3) << b[0];
    }
    run.configure(GetParam());
    BundleAdjust &b = *run.bundle;
    b.SetOutlierRejection(true);
    b.SetRejectionMultiplier(5.0);
    // Sigma0 settles long before the points reach the optimum: a threshold near rounding.
    b.SetConvergenceThreshold(1e-15);
    b.SetMaxIterations(40);
    perturbPointing(run.net, layout.images, 2.0e-4);
    std::string scene = cameraScene(block, run.net);
    run.run();
    ASSERT_TRUE(b.Converged()) << run.output;
    if (pitch > 0.0) {
      EXPECT_EQ(run.net.Camera(1)->PixelPitch(), pitch);
    }

    for (int p = 0; p < run.net.GetNumPoints(); p++) {
      ControlPoint *point = run.net.GetPoint(p);
      for (int m = 0; m < point->GetNumMeasures(); m++) {
        ControlMeasure *measure = point->GetMeasure(m);
        bool blunder = false;
        for (std::vector<double> const &x : blunders) {
          if ((int) x[0] == p && block.serials[(int) x[1]] == measure->GetCubeSerialNumber()) {
            blunder = true;
          }
        }
        EXPECT_EQ(measure->IsRejected(), blunder) << point->GetId() << " " << m;
      }
    }
    EXPECT_EQ(b.NumberRejectedObservations(), 6);
    limits.push_back(b.RejectionLimit());

    expectFreePointsAt(block, run.net,
                       sharedOptimum(here, scene, block, run.net, run.list, {}), 1e-9);
  }
  // A limit of pixels, the same for both blocks.
  EXPECT_GT(limits[0], 0.3);
  EXPECT_LT(limits[0], 3.0);
  EXPECT_NEAR(limits[1], limits[0], 1e-6 * limits[0]);
}

// A solve looks each network point up once for its whole run; the steps
// called after it see the network as it is then: here its first point
// replaced by a moved copy at the end, whose residuals the next residual
// pass must compute.
TEST_P(BundleSolve, StepsAfterASolveSeeTheNetworkAsItIsThen) {
  BundleBlock block(dir);
  Adjustment run(block);
  run.configure(GetParam());
  perturbPointing(run.net, block.layout.images, 1.0e-3);
  run.run();
  ASSERT_TRUE(run.bundle->Converged());

  ControlPoint *moved = new ControlPoint(*run.net.GetPoint(0));
  moved->SetId("MovedCopy");
  SurfacePoint surfacePoint = moved->GetAdjustedSurfacePoint();
  surfacePoint.SetSphericalCoordinates(
      Latitude(surfacePoint.GetLatitude().GetAngle(Angle::Degrees) + 0.01, Angle::Degrees),
      surfacePoint.GetLongitude(), surfacePoint.GetLocalRadius());
  moved->SetAdjustedSurfacePoint(surfacePoint);
  for (int j = 0; j < moved->GetNumMeasures(); j++) moved->GetMeasure(j)->SetResidual(0.0, 0.0);
  int points = run.net.GetNumPoints();
  run.net.DeletePoint(0);
  run.net.AddPoint(moved);
  ASSERT_EQ(run.net.GetNumPoints(), points);
  ASSERT_EQ(run.net.GetPoint(points - 1)->GetId(), "MovedCopy");

  run.bundle->ComputeResiduals();
  for (int j = 0; j < moved->GetNumMeasures(); j++) {
    SCOPED_TRACE(j);
    EXPECT_GT(std::fabs(moved->GetMeasure(j)->GetSampleResidual()) +
                  std::fabs(moved->GetMeasure(j)->GetLineResidual()), 1e-4);
  }
  EXPECT_GT(run.bundle->RmsResidualXY(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Methods, BundleSolve,
                         ::testing::Values(BundleAdjust::SPECIALK, BundleAdjust::CHOLMOD),
                         [](testing::TestParamInfo<BundleAdjust::DecompositionMethod> const &i) {
                           return std::string(i.param == BundleAdjust::CHOLMOD ? "Sparse"
                                                                               : "SpecialK");
                         });

TEST(BundleSolveMethods, DenseAndSparseAgreeIterationByIteration) {
  TempDir dir;
  BundleBlock block(dir);
  Adjustment dense(block), sparse(block);
  dense.configure(BundleAdjust::SPECIALK);
  sparse.configure(BundleAdjust::CHOLMOD);
  for (Adjustment *r : {&dense, &sparse}) {
    perturbPointing(r->net, block.layout.images, 1.0e-3);
    r->bundle->SetMaxIterations(1);
    r->bundle->SetConvergenceThreshold(-1.0);
  }
  testing::internal::CaptureStdout();
  dense.bundle->SolveCholesky();
  sparse.bundle->SolveCholesky();
  testing::internal::GetCapturedStdout();

  for (Adjustment *r : {&dense, &sparse}) {
    EXPECT_TRUE(r->bundle->MaximumIterationsReached());
    EXPECT_FALSE(r->bundle->Converged());
    EXPECT_EQ(r->bundle->Iteration(), 1);
    QString summary = r->bundle->IterationSummaryGroup();
    EXPECT_EQ(summary.count("Group = "), 1);
    EXPECT_TRUE(summary.contains("Group = Iteration1\n"));
  }
  ublas::vector<double> const &a = dense.bundle->ImageSolution();
  ublas::vector<double> const &b = sparse.bundle->ImageSolution();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); i++) EXPECT_NEAR(a(i), b(i), 1e-12) << i;
  // The perturbed pointing leaves residuals: a sigma0 of 0 would make the tolerance below 0.
  EXPECT_GT(dense.bundle->Sigma0(), 0.0);
  EXPECT_NEAR(dense.bundle->Sigma0(), sparse.bundle->Sigma0(), 1e-9 * dense.bundle->Sigma0());
  for (int p = 0; p < dense.net.GetNumPoints(); p++) {
    SurfacePoint x = dense.net.GetPoint(p)->GetAdjustedSurfacePoint();
    SurfacePoint y = sparse.net.GetPoint(p)->GetAdjustedSurfacePoint();
    EXPECT_NEAR(x.GetLatitude().GetAngle(Angle::Degrees),
                y.GetLatitude().GetAngle(Angle::Degrees), 1e-11);
  }
}

TEST_P(BundleSolve, ReducedSystemGivesTheCorrectionsOfTheFullSystem) {
  BundleBlockLayout layout;
  layout.noise = 0.5;
  BundleBlock block(dir, layout);
  Adjustment run(block);
  run.configure(GetParam());
  // Weak point constraints, so that every point row carries its weight too.
  run.bundle->SetGlobalLatitudeAprioriSigma(500.0);
  run.bundle->SetGlobalLongitudeAprioriSigma(700.0);
  run.bundle->SetGlobalCameraAnglesAprioriSigma(0.5);
  perturbPointing(run.net, layout.images, 1.0e-3);
  BundleAdjustTester::prepare(*run.bundle);
  BundleAdjust &b = *run.bundle;

  // The full normal system of images and points, from the same observation equations.
  int n = b.NumberImagePartials(), images = layout.images * n;
  int points = run.net.GetNumValidPoints(), size = images + 3 * points;
  writeFile(dir.file("full.txt"), fullNormalSystem(b, run.net, layout.images));
  std::istringstream numpy(runCommand("/usr/bin/python3 " + sourceDir() +
                                      "/test/fixtures/bundle-observation/full_normals.py " +
                                      dir.file("full.txt")));
  std::vector<double> x(size);
  for (double &value : x) numpy >> value;

  testing::internal::CaptureStdout();
  ASSERT_TRUE(b.formNormalEquations());
  ASSERT_TRUE(b.solveSystem());
  b.applyParameterCorrections();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(b.NumberConstrainedImageParameters(), images);
  ASSERT_NO_FATAL_FAILURE(expectFullSystemSolution(b, x, images, points));
}

TEST_P(BundleSolve, TheOptimumOfScipysLeastSquares) {
  BundleBlockLayout layout;
  layout.noise = 1.4;
  BundleBlock block(dir, layout);
  Adjustment run(block);
  run.configure(GetParam());
  perturbPointing(run.net, layout.images, 5.0e-4);
  testing::internal::CaptureStdout();
  run.bundle->SolveCholesky();
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(run.bundle->Converged());

  // The same problem for scipy, on the analytic scene: a small rotation of each
  // image's pointing and the latitude and longitude of each free point, with
  // scipy's own differences for the derivatives.
  writeFile(dir.file("optimum.py"), scipyOptimumScript(block, run.net, run.list));
  std::istringstream scipy(runCommand("/usr/bin/python3 " + dir.file("optimum.py")));

  // The cameras' pointing polynomials follow the analytic pointing to a few
  // millimeters on the ground; the optima agree to that.
  double fromTruth = 0.0;
  for (std::size_t p = layout.fixedPoints; p < block.truth.size(); p++) {
    double lat, lon;
    scipy >> lat >> lon;
    ASSERT_FALSE(scipy.fail());
    SurfacePoint ours = run.net.GetPoint((int) p)->GetAdjustedSurfacePoint();
    EXPECT_NEAR(ours.GetLatitude().GetAngle(Angle::Degrees), lat, 1e-6) << p;
    EXPECT_NEAR(ours.GetLongitude().GetAngle(Angle::Degrees), lon, 1e-6) << p;
    fromTruth = std::max(fromTruth, std::fabs(lat - block.truth[p].latitude));
  }
  // The noise moved the optimum far further from the truth than the tolerance.
  EXPECT_GT(fromTruth, 1e-4);
}

TEST_P(BundleSolve, HeldImagesKeepTheirPointing) {
  BundleBlock block(dir);
  BundleRun run(block, {}, {block.files[1]});
  ControlNet &net = run.net;
  BundleAdjust &b = *run.bundle;
  run.cholesky(GetParam());
  b.SetGlobalLatitudeAprioriSigma(-1.0);
  b.SetGlobalLongitudeAprioriSigma(-1.0);
  perturbPointing(net, block.layout.images, 1.0e-3);
  std::vector<double> h1, h2, h3;
  net.Camera(1)->instrumentRotation()->GetPolynomial(h1, h2, h3);
  run.run();
  ASSERT_TRUE(b.Converged());
  std::vector<double> a1, a2, a3;
  net.Camera(1)->instrumentRotation()->GetPolynomial(a1, a2, a3);
  EXPECT_EQ(a1, h1);
  EXPECT_EQ(a2, h2);
  EXPECT_EQ(a3, h3);
  // Its parameters keep their place; only their totals stay 0.
  EXPECT_EQ(b.ImageCorrections().size(), 12u);
  for (int c = 3; c < 6; c++) EXPECT_EQ(b.ImageCorrections()(c), 0.0);
  net.Camera(0)->instrumentRotation()->GetPolynomial(a1, a2, a3);
  EXPECT_NE(a1, h1);
}

TEST(BundleSolveMethods, DegreesOfFreedomMustBePositiveOutsideTheOlderMode) {
  TempDir dir;
  BundleBlockLayout layout;
  layout.images = 2;
  layout.grid = 0;
  BundleBlock block(dir, layout);
  ASSERT_EQ(block.truth.size(), 3u);
  for (bool older : {false, true}) {
    SCOPED_TRACE(older);
    ControlNet net;
    block.fillNetwork(net);
    SerialNumberList list(block.list), held(true);
    std::unique_ptr<BundleAdjust> b(older ? new BundleAdjust(net, list, false)
                                          : new BundleAdjust(net, list, held, false));
    // Six parameters per image against six observations of three Fixed points.
    b->SetSolveSpacecraftPosition(BundleAdjust::Position);
    b->SetMaxIterations(1);
    testing::internal::CaptureStdout();
    std::string error = errorsOf([&] { b->SolveCholesky(); });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(b->DegreesOfFreedom(), 0);
    if (older) {
      EXPECT_EQ(error, "");
      EXPECT_TRUE(b->Converged() || b->MaximumIterationsReached());
    }
    else {
      EXPECT_NE(error.find("**I/O ERROR** Degrees of Freedom 0 is invalid (&lt;= 0)!"),
                std::string::npos) << error;
    }
  }
}

TEST(BundleSolveMethods, ThePrintSwitchLogsEveryGroup) {
  TempDir dir;
  BundleBlock block(dir);
  ControlNet net;
  block.fillNetwork(net);
  SerialNumberList list(block.list), held(true);
  testing::internal::CaptureStdout();
  BundleAdjust b(net, list, held, true);
  b.SetMaxIterations(2);
  b.SetConvergenceThreshold(-1.0);
  b.SolveCholesky();
  std::string out = testing::internal::GetCapturedStdout();
  // Without a running program the log shows each group as it comes.
  EXPECT_NE(out.find("Group = Iteration1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Group = Iteration2\n"), std::string::npos);
  EXPECT_LT(out.find("Group = Iteration1\n"), out.find("starting iteration 2"));
  EXPECT_TRUE(b.MaximumIterationsReached());
}

TEST(BundleSolveMethods, CholmodNeedsTheSparseMethod) {
  TempDir dir;
  BundleBlock block(dir);
  Adjustment run(block);
  run.bundle->SetDecompositionMethod(BundleAdjust::CHOLMOD);
  expectError([&] { run.bundle->SolveCholesky(); }, iException::UserError,
              "The CHOLMOD decomposition needs the solution method [SPARSE], not [SPECIALK]");
}

// With pointing and position held there are no image parameters and only the
// points move: the dense method adjusts them, while CHOLMOD, which is never
// started on an empty system, refuses to load the matrix instead of reaching
// for a block column that does not exist.
TEST(BundleSolveMethods, WithoutImageParametersOnlyThePointsMove) {
  TempDir dir;
  BundleBlock block(dir);
  for (BundleAdjust::DecompositionMethod method :
       {BundleAdjust::SPECIALK, BundleAdjust::CHOLMOD}) {
    SCOPED_TRACE(method);
    Adjustment run(block);
    run.configure(method);
    run.bundle->SetSolveCmatrix(BundleAdjust::CameraNone);
    run.bundle->SetOutputFilePrefix(dir.file(method == BundleAdjust::CHOLMOD ? "sparse" : "dense"));
    if (method == BundleAdjust::SPECIALK) {
      run.run();
      EXPECT_TRUE(run.bundle->Converged()) << run.output;
      EXPECT_EQ(run.bundle->NumberImagePartials(), 0);
      EXPECT_LT(block.pointError(run.net), 1e-6);
    }
    else {
      expectError([&] { run.run(); }, iException::ProgrammerError,
                  "CHOLMOD: Failed to load Triplet matrix");
    }
  }
}
