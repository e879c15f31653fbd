// A bundle adjustment's point sigmas, least-squares solutions and closest
// approach points against numpy and scipy.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BasisFunction.h"
#include "BundleAdjust.h"
#include "BundleAdjustFixture.h"
#include "BundleAdjustTester.h"
#include "Camera.h"
#include "CameraDistortionMap.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFixtures.h"
#include "ControlPoint.h"
#include "iException.h"
#include "LeastSquares.h"
#include "OrvaTestSupport.h"
#include "SerialNumberList.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  std::vector<double> numbersOf(std::string const &text) {
    std::istringstream in(text);
    std::vector<double> values;
    double v;
    while (in >> v) values.push_back(v);
    return values;
  }

  struct Adjustment : BundleRun {
    Adjustment(BundleBlock &block, std::string const &method) : BundleRun(block) {
      bundle->SetSolutionMethod(method);
      if (method == "SPARSE") bundle->SetDecompositionMethod(BundleAdjust::CHOLMOD);
      standardSettings();
      bundle->SetStandardOutput(false);
      bundle->SetCSVOutput(false);
      bundle->SetResidualOutput(false);
    }
  };

  class BundleSolvePeer : public ::testing::TestWithParam<const char *> {
    protected:
      TempDir dir;
  };
}

// The point sigmas of error propagation are the 3 x 3 diagonal blocks of
// sigma0² times the inverse of the full normal matrix, and the image sigmas
// its image diagonal.
TEST_P(BundleSolvePeer, PointSigmasAreBlocksOfTheFullInverse) {
  BundleBlockLayout layout;
  layout.noise = 0.5;
  BundleBlock block(dir, layout);
  Adjustment run(block, GetParam());
  BundleAdjust &b = *run.bundle;
  b.SetSolveRadii(true);
  b.SetGlobalRadiiAprioriSigma(50.0);
  b.SetGlobalCameraAnglesAprioriSigma(0.5);
  perturbPointing(run.net, layout.images, 5.0e-4);
  BundleAdjustTester::prepare(b);
  writeFile(dir.file("full.txt"), fullNormalSystem(b, run.net, layout.images));

  const double sigma0 = 1.7;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(b.formNormalEquations());
  ASSERT_TRUE(b.solveSystem());
  BundleAdjustTester::setSigma0(b, sigma0);
  ASSERT_TRUE(b.errorPropagation());
  testing::internal::GetCapturedStdout();

  writeFile(dir.file("inverse.py"),
            "import sys\nimport numpy as np\n"
            "m = np.loadtxt(sys.argv[1], skiprows=1)\n"
            "Q = " + std::to_string(sigma0) + " ** 2 * np.linalg.inv(m[:, :-1])\n"
            "print(' '.join(repr(v) for v in np.diag(Q)))\n");
  std::vector<double> q = numbersOf(
      runCommand("/usr/bin/python3 " + dir.file("inverse.py") + " " + dir.file("full.txt")));
  int n = b.NumberImagePartials(), images = layout.images * n;
  ASSERT_EQ((int) q.size(), images + 3 * run.net.GetNumPoints());

  for (int l = 0; l < images; l++) {
    double ours = std::sqrt(BundleAdjustTester::inverseDiagonal(b, l)) * sigma0;
    EXPECT_NEAR(ours, std::sqrt(q[l]), 1e-7 * std::sqrt(q[l])) << l;
  }
  const double R = 3396190.0;
  double largest = 0.0;
  for (int p = 0; p < run.net.GetNumPoints(); p++) {
    SurfacePoint s = run.net.GetPoint(p)->GetAdjustedSurfacePoint();
    double latitude = s.GetLatitude().GetAngle(Angle::Radians);
    double expected[3] = {std::sqrt(q[images + 3 * p]) * R,
                          std::sqrt(q[images + 3 * p + 1]) * R * std::cos(latitude),
                          std::sqrt(q[images + 3 * p + 2]) * 1000.0};
    double ours[3] = {s.GetLatSigmaDistance().GetMeters(), s.GetLonSigmaDistance().GetMeters(),
                      s.GetLocalRadiusSigma().GetMeters()};
    for (int c = 0; c < 3; c++) {
      EXPECT_NEAR(ours[c], expected[c], 1e-7 * expected[c] + 1e-9) << p << " " << c;
      largest = std::max(largest, expected[c]);
    }
  }
  // Free points are metres uncertain, not the near zeros of the Fixed ones.
  EXPECT_GT(largest, 1.0);
}

// The same sigmas from the reference model alone: numpy differentiates the
// analytic scene's projection (small pointing rotations, latitudes and
// longitudes of the free points, radii and Fixed points held) at the
// adjustment's state and inverts the normal matrix it forms.
TEST_P(BundleSolvePeer, PointSigmasFromTheAnalyticScene) {
  BundleBlock block(dir);
  Adjustment run(block, GetParam());
  BundleAdjust &b = *run.bundle;
  BundleAdjustTester::prepare(b);
  const double sigma0 = 1.7;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(b.formNormalEquations());
  ASSERT_TRUE(b.solveSystem());
  BundleAdjustTester::setSigma0(b, sigma0);
  ASSERT_TRUE(b.errorPropagation());
  testing::internal::GetCapturedStdout();

  std::ostringstream py;
  py.precision(17);
  py << analyticNetworkScript(block, run.net, run.list) << "state = [";
  for (int p = 0; p < run.net.GetNumPoints(); p++) {
    SurfacePoint s = run.net.GetPoint(p)->GetAdjustedSurfacePoint();
    py << "(" << s.GetLatitude().GetAngle(Angle::Radians) << ", "
       << s.GetLongitude().GetAngle(Angle::Radians) << "), ";
  }
  py << "]\n"
     << "q = q0.copy()\n"
     << "q[k::2] = [state[p][0] for p in free]\n"
     << "q[k + 1::2] = [state[p][1] for p in free]\n"
     << "h = 1e-7\n"
     << "J = np.empty((len(residuals(q)), len(q)))\n"
     << "for c in range(len(q)):\n"
     << "    e = np.zeros(len(q)); e[c] = h\n"
     << "    J[:, c] = (residuals(q + e) - residuals(q - e)) / (2 * h)\n"
     << "C = " << sigma0 << " ** 2 * np.linalg.inv(J.T @ J)\n"
     << "print(' '.join(repr(v) for v in np.sqrt(np.diag(C))[k:] * R * 1000))\n";
  writeFile(dir.file("model.py"), py.str());
  std::vector<double> sigmas = numbersOf(runCommand("/usr/bin/python3 " + dir.file("model.py")));

  std::size_t k = 0;
  for (int p = 0; p < run.net.GetNumPoints(); p++) {
    if (run.net.GetPoint(p)->GetType() == ControlPoint::Fixed) continue;
    ASSERT_LT(k + 1, sigmas.size());
    SurfacePoint s = run.net.GetPoint(p)->GetAdjustedSurfacePoint();
    double latitude = s.GetLatitude().GetAngle(Angle::Radians);
    EXPECT_NEAR(s.GetLatSigmaDistance().GetMeters(), sigmas[k], 1e-5 * sigmas[k]) << p;
    EXPECT_NEAR(s.GetLonSigmaDistance().GetMeters(), sigmas[k + 1] * std::cos(latitude),
                1e-5 * sigmas[k + 1]) << p;
    EXPECT_GT(sigmas[k], 0.1);
    k += 2;
  }
  EXPECT_EQ(k, sigmas.size());
}

INSTANTIATE_TEST_SUITE_P(Decompositions, BundleSolvePeer, ::testing::Values("SPECIALK", "SPARSE"));

// One least-squares step of "SVD" and "QRD" is numpy's lstsq of the same
// observation equations.
TEST(BundleLeastSquaresPeer, OneStepIsNumpysLstsq) {
  TempDir dir;
  BundleBlockLayout layout;
  layout.images = 3;
  layout.grid = 3;
  layout.noise = 0.5;
  BundleBlock block(dir, layout);
  for (std::string method : {"SVD", "QRD"}) {
    SCOPED_TRACE(method);
    Adjustment run(block, method);
    BundleAdjust &b = *run.bundle;
    perturbPointing(run.net, layout.images, 5.0e-4);
    // No iteration after the first solve: the totals hold that solve alone.
    b.SetMaxIterations(0);
    testing::internal::CaptureStdout();
    std::string errors = errorsOf([&] { b.Solve(); });
    testing::internal::GetCapturedStdout();
    ASSERT_NE(errors.find("Did not converge to Sigma0 criteria"), std::string::npos) << errors;

    LeastSquares &solver = BundleAdjustTester::leastSquares(b);
    std::ostringstream text;
    text.precision(17);
    for (int row = 0; row < solver.Rows(); row++) {
      for (double v : solver.GetInput(row)) text << v << " ";
      text << solver.GetExpected(row) << "\n";
    }
    writeFile(dir.file(method + ".txt"), text.str());
    writeFile(dir.file("lstsq.py"),
              "import sys\nimport numpy as np\n"
              "m = np.loadtxt(sys.argv[1])\n"
              "x = np.linalg.lstsq(m[:, :-1], m[:, -1], rcond=None)[0]\n"
              "print(' '.join(repr(v) for v in x))\n");
    std::vector<double> x = numbersOf(runCommand("/usr/bin/python3 " + dir.file("lstsq.py") +
                                                 " " + dir.file(method + ".txt")));
    ASSERT_EQ((int) x.size(), b.BasisColumns());

    int imageColumns = (int) b.ImageCorrections().size();
    double largest = 0.0;
    for (int k = 0; k < imageColumns; k++) {
      EXPECT_NEAR(b.ImageCorrections()(k), x[k], 1e-9 * std::fabs(x[k]) + 1e-13) << k;
      largest = std::max(largest, std::fabs(x[k]));
    }
    EXPECT_GT(largest, 1e-4);
    // Fixed points have no columns on this path; the free ones follow in order.
    int slot = 0;
    for (int p = 0; p < run.net.GetNumPoints(); p++, slot++) {
      if (run.net.GetPoint(p)->GetType() == ControlPoint::Fixed) continue;
      int c = b.PointIndex(p);
      for (int k = 0; k < b.NumberPointPartials(); k++) {
        EXPECT_NEAR(b.PointCorrections()[slot](k), x[c + k], 1e-9 * std::fabs(x[c + k]) + 1e-14)
            << p << " " << k;
      }
    }
  }
}

// "SVD", "OLDSPARSE" and "QRD" reach the optimum that scipy's least_squares
// finds on the analytic scene with its own differences, each iterating until
// its sigma0 settles.
TEST(BundleLeastSquaresPeer, TheOptimumOfScipysLeastSquares) {
  TempDir dir;
  BundleBlockLayout layout;
  layout.images = 3;
  layout.grid = 3;
  layout.noise = 1.4;
  BundleBlock block(dir, layout);
  std::vector<double> optimum;
  for (std::string method : {"SVD", "OLDSPARSE", "QRD"}) {
    SCOPED_TRACE(method);
    Adjustment run(block, method);
    BundleAdjust &b = *run.bundle;
    b.SetConvergenceThreshold(1e-10);
    perturbPointing(run.net, layout.images, 2.0e-4);
    run.run(true);
    ASSERT_TRUE(b.Converged());
    EXPECT_GT(b.Iteration(), 2);
    if (optimum.empty()) {
      writeFile(dir.file("optimum.py"), scipyOptimumScript(block, run.net, run.list));
      optimum = numbersOf(runCommand("/usr/bin/python3 " + dir.file("optimum.py")));
    }
    std::size_t k = 0;
    double fromTruth = 0.0;
    for (int p = 0; p < run.net.GetNumPoints(); p++) {
      if (run.net.GetPoint(p)->GetType() == ControlPoint::Fixed) continue;
      ASSERT_LT(k + 1, optimum.size());
      SurfacePoint ours = run.net.GetPoint(p)->GetAdjustedSurfacePoint();
      EXPECT_NEAR(ours.GetLatitude().GetAngle(Angle::Degrees), optimum[k], 1e-6) << p;
      EXPECT_NEAR(ours.GetLongitude().GetAngle(Angle::Degrees), optimum[k + 1], 1e-6) << p;
      fromTruth = std::max(fromTruth, std::fabs(optimum[k] - block.truth[p].latitude));
      k += 2;
    }
    EXPECT_EQ(k, optimum.size());
    // The noise moved the optimum far further from the truth than the tolerance.
    EXPECT_GT(fromTruth, 1e-5);
  }
}

namespace {
  //! The run of a solution method: the Cholesky methods with their decomposition.
  void useMethod(BundleRun &run, std::string const &method) {
    if (method == "SPECIALK") run.cholesky(BundleAdjust::SPECIALK);
    else if (method == "SPARSE") run.cholesky(BundleAdjust::CHOLMOD);
    else run.bundle->SetSolutionMethod(method);
    run.standardSettings();
    // With noise the iterations close in on the optimum by a factor per
    // iteration while sigma0 settles to its digits long before: a threshold
    // near rounding lets them reach it.
    run.bundle->SetConvergenceThreshold(1e-15);
    run.bundle->SetMaxIterations(30);
    run.bundle->SetStandardOutput(false);
    run.bundle->SetCSVOutput(false);
    run.bundle->SetResidualOutput(false);
  }

  bool leastSquaresMethod(std::string const &method) {
    return method == "OLDSPARSE" || method == "SVD" || method == "QRD";
  }

  //! The position and pointing polynomials of a network's image i.
  std::vector<std::vector<double> > polynomials(ControlNet &net, int i) {
    std::vector<std::vector<double> > p(6);
    net.Camera(i)->instrumentPosition()->GetPolynomial(p[0], p[1], p[2]);
    net.Camera(i)->instrumentRotation()->GetPolynomial(p[3], p[4], p[5]);
    return p;
  }

  //! Measures that are neither ignored nor rejected.
  int usedMeasures(ControlNet &net) {
    int used = 0;
    for (int p = 0; p < net.GetNumPoints(); p++) {
      ControlPoint *point = net.GetPoint(p);
      for (int m = 0; m < point->GetNumMeasures(); m++) {
        if (!point->GetMeasure(m)->IsIgnored() && !point->GetMeasure(m)->IsRejected()) used++;
      }
    }
    return used;
  }
}

// A held image stays held in every solution method: its position and
// pointing polynomials and its correction totals come out as they went in,
// and the free points reach the optimum that scipy finds on the cameras' own
// scene with the held image's pointing fixed. Its parameters keep their
// place among the unknowns; only the sparse least-squares method counts them
// as constrained, by their weights.
TEST(BundleHeldImages, TheOthersReachTheOptimumWithTheHeldOnesFixed) {
  TempDir dir;
  BundleBlockLayout layout;
  layout.noise = 1.4;
  BundleBlock block(dir, layout);
  std::vector<double> optimum;
  for (std::string method : {"SPECIALK", "SPARSE", "OLDSPARSE", "SVD", "QRD"}) {
    SCOPED_TRACE(method);
    BundleRun run(block, {}, {block.files[1]});
    BundleAdjust &b = *run.bundle;
    useMethod(run, method);
    // The held image off the truth as well: the others must follow it.
    perturbPointing(run.net, layout.images, 5.0e-4);
    std::string scene = cameraScene(block, run.net);
    std::vector<std::vector<double> > before = polynomials(run.net, 1);
    run.run(leastSquaresMethod(method));
    ASSERT_TRUE(b.Converged()) << run.output;

    EXPECT_EQ(polynomials(run.net, 1), before);
    int n = b.NumberImagePartials();
    ASSERT_EQ(n, 3);
    for (int k = 0; k < n; k++) {
      EXPECT_EQ(b.ImageCorrections()(b.ImageIndex(1) + k), 0.0) << k;
      EXPECT_NE(b.ImageCorrections()(b.ImageIndex(0) + k), 0.0) << k;
    }
    if (optimum.empty()) optimum = sharedOptimum(dir, scene, block, run.net, run.list, {1});
    expectFreePointsAt(block, run.net, optimum, 1e-9);

    int free = (int) block.truth.size() - layout.fixedPoints;
    int expected = 2 * usedMeasures(run.net) - 2 * free - layout.images * n;
    if (method == "OLDSPARSE") expected += n;
    EXPECT_EQ(b.DegreesOfFreedom(), expected);
    EXPECT_EQ(b.NumberObservations(), 2 * usedMeasures(run.net));
  }
}

// With a held image the first linear step of "QRD" is numpy's least squares
// of the observation rows of the same start with the held image's columns
// left out.
TEST(BundleHeldImages, OneStepOfQrdLeavesTheHeldColumnsOut) {
  TempDir dir;
  BundleBlockLayout layout;
  layout.noise = 1.4;
  BundleBlock block(dir, layout);

  // The rows: one solve of the same network without a held list.
  BundleRun rows(block);
  useMethod(rows, "QRD");
  rows.bundle->SetMaxIterations(0);
  perturbPointing(rows.net, layout.images, 5.0e-4);
  std::string errors = errorsOf([&] { rows.run(true); });
  ASSERT_NE(errors.find("Did not converge to Sigma0 criteria"), std::string::npos) << errors;
  LeastSquares &solver = BundleAdjustTester::leastSquares(*rows.bundle);
  std::ostringstream text;
  text.precision(17);
  for (int row = 0; row < solver.Rows(); row++) {
    for (double v : solver.GetInput(row)) text << v << " ";
    text << solver.GetExpected(row) << "\n";
  }
  writeFile(dir.file("rows.txt"), text.str());
  BundleAdjust &full = *rows.bundle;
  int n = full.NumberImagePartials(), held = full.ImageIndex(1);
  writeFile(dir.file("held.py"),
            "import sys\nimport numpy as np\n"
            "m = np.loadtxt(sys.argv[1])\n"
            "A, b = m[:, :-1], m[:, -1]\n"
            "keep = [c for c in range(A.shape[1]) if not " + std::to_string(held) +
                " <= c < " + std::to_string(held + n) + "]\n"
            "x = np.zeros(A.shape[1])\n"
            "x[keep] = np.linalg.lstsq(A[:, keep], b, rcond=None)[0]\n"
            "print(' '.join(repr(v) for v in x))\n");
  std::vector<double> x = numbersOf(runCommand("/usr/bin/python3 " + dir.file("held.py") + " " +
                                               dir.file("rows.txt")));
  ASSERT_EQ((int) x.size(), full.BasisColumns());

  // The held run stops after its first solve too: its totals hold that solve alone.
  BundleRun run(block, {}, {block.files[1]});
  BundleAdjust &b = *run.bundle;
  useMethod(run, "QRD");
  b.SetMaxIterations(0);
  perturbPointing(run.net, layout.images, 5.0e-4);
  std::vector<std::vector<double> > before = polynomials(run.net, 1);
  errors = errorsOf([&] { run.run(true); });
  ASSERT_NE(errors.find("Did not converge to Sigma0 criteria"), std::string::npos) << errors;
  EXPECT_EQ(polynomials(run.net, 1), before);

  for (int k = 0; k < layout.images * n; k++) {
    EXPECT_NEAR(b.ImageCorrections()(k), x[k], 1e-9 * std::fabs(x[k]) + 1e-13) << k;
  }
  int slot = 0;
  for (int p = 0; p < run.net.GetNumPoints(); p++, slot++) {
    if (run.net.GetPoint(p)->GetType() == ControlPoint::Fixed) continue;
    int c = b.PointIndex(p);
    for (int k = 0; k < b.NumberPointPartials(); k++) {
      // 1e-9 degree.
      EXPECT_NEAR(b.PointCorrections()[slot](k), x[c + k], 1.7e-11) << p << " " << k;
    }
  }
}

namespace {
  //! The number behind the last occurrence of a label in a text; NaN without one.
  double lastNumberAfter(std::string const &text, std::string const &label) {
    std::string::size_type at = text.rfind(label);
    if (at == std::string::npos) return std::nan("");
    return std::strtod(text.c_str() + at + label.size(), nullptr);
  }
}

// "OLDSPARSE" counts the observations of its solves as "SVD" does: both
// reach scipy's optimum on the cameras' scene, and their reports and console
// show the same measures, observations, degrees of freedom, sigma0 and
// residual RMS.
TEST(BundleLeastSquaresPeer, OldSparseCountsItsObservationsAsSvdDoes) {
  TempDir dir;
  BundleBlockLayout layout;
  layout.noise = 1.4;
  BundleBlock block(dir, layout);
  std::vector<double> optimum;
  std::vector<std::string> reports, consoles;
  for (std::string method : {"SVD", "OLDSPARSE"}) {
    SCOPED_TRACE(method);
    BundleRun run(block);
    useMethod(run, method);
    run.bundle->SetStandardOutput(true);
    run.bundle->SetOutputFilePrefix(dir.file(method));
    perturbPointing(run.net, layout.images, 5.0e-4);
    std::string scene = cameraScene(block, run.net);
    run.run(true);
    ASSERT_TRUE(run.bundle->Converged()) << run.output;
    EXPECT_EQ(run.bundle->NumberObservations(), 2 * usedMeasures(run.net));
    if (optimum.empty()) optimum = sharedOptimum(dir, scene, block, run.net, run.list, {});
    expectFreePointsAt(block, run.net, optimum, 1e-9);
    reports.push_back(readFile(dir.file(method + "_bundleout.txt")));
    consoles.push_back(run.output);
  }

  int measures = (int) lastNumberAfter(reports[0], "Total Measures:");
  EXPECT_GT(measures, 100);
  for (std::string label : {"Total Measures:", "Total Observations:", "Good Observations:",
                            "Degrees of Freedom:"}) {
    EXPECT_EQ(lastNumberAfter(reports[1], label), lastNumberAfter(reports[0], label)) << label;
  }
  EXPECT_EQ(lastNumberAfter(reports[0], "Good Observations:"), 2 * measures);
  double sigma0 = lastNumberAfter(reports[0], "Sigma0:");
  EXPECT_GT(sigma0, 0.5);
  EXPECT_NEAR(lastNumberAfter(reports[1], "Sigma0:"), sigma0, 1e-8 * sigma0);
  for (std::string label : {"rms x:", "rms y:", "rms xy:"}) {
    double svd = lastNumberAfter(consoles[0], label);
    ASSERT_TRUE(std::isfinite(svd)) << label;
    EXPECT_GT(svd, 0.0) << label;
    EXPECT_NEAR(lastNumberAfter(consoles[1], label), svd, 1e-6 * svd) << label;
  }
}

// The closest-approach point of the last two usable rays is the midpoint
// that numpy finds from the two-ray normal equations on the analytic scene.
TEST(BundleTriangulationPeer, ClosestApproachIsTheTwoRayMidpoint) {
  TempDir dir;
  BundleBlockLayout layout;
  layout.noise = 1.0;
  BundleBlock block(dir, layout);
  Adjustment run(block, "SPECIALK");
  BundleAdjust &b = *run.bundle;
  // A point whose last measure is ignored: the pair before it decides.
  ControlPoint *shifted = run.net.GetPoint(8);
  ASSERT_GE(shifted->GetNumMeasures(), 3);
  shifted->GetMeasure(shifted->GetNumMeasures() - 1)->SetIgnored(true);

  // Each point's last two usable measures: image index and undistorted focal plane.
  std::ostringstream py;
  py.precision(17);
  py << pythonScene(CameraCube::defaultScene()) << "f = " << run.net.Camera(0)->FocalLength()
     << "\nzdir = " << run.net.Camera(0)->DistortionMap()->ZDirection() << "\nets = [";
  for (int i = 0; i < layout.images; i++) py << layout.firstTime + i * layout.spacing << ", ";
  py << "]\npairs = [";
  for (int p = 0; p < run.net.GetNumPoints(); p++) {
    ControlPoint *point = run.net.GetPoint(p);
    std::vector<int> usable;
    for (int m = 0; m < point->GetNumMeasures(); m++) {
      if (!point->GetMeasure(m)->IsIgnored()) usable.push_back(m);
    }
    ASSERT_GE(usable.size(), 2u);
    py << "[";
    for (int m : {usable[usable.size() - 2], usable.back()}) {
      ControlMeasure *measure = point->GetMeasure(m);
      Camera *camera = measure->Camera();
      ASSERT_TRUE(camera->SetImage(measure->GetSample(), measure->GetLine()));
      py << "(" << run.list.SerialNumberIndex(measure->GetCubeSerialNumber()) << ", "
         << camera->DistortionMap()->UndistortedFocalPlaneX() << ", "
         << camera->DistortionMap()->UndistortedFocalPlaneY() << "), ";
    }
    py << "], ";
  }
  py << "]\n"
     << "for pair in pairs:\n"
     << "    origin, direction = [], []\n"
     << "    for i, x, y in pair:\n"
     << "        u = np.array([x, y, zdir * f]); u /= np.linalg.norm(u)\n"
     << "        # Body-fixed rays, each by the body's rotation at its own exposure.\n"
     << "        origin.append(body(ets[i]) @ spacecraft(ets[i])[0])\n"
     << "        direction.append(body(ets[i]) @ (pointing(ets[i]).T @ u))\n"
     << "    d1, d2 = direction\n"
     << "    # Normal equations of min |p1 + t1 d1 - p2 - t2 d2|^2.\n"
     << "    M = np.array([[d1 @ d1, -d1 @ d2], [d1 @ d2, -d2 @ d2]])\n"
     << "    rhs = np.array([(origin[1] - origin[0]) @ d1, (origin[1] - origin[0]) @ d2])\n"
     << "    t = np.linalg.solve(M, rhs)\n"
     << "    mid = (origin[0] + t[0] * d1 + origin[1] + t[1] * d2) / 2\n"
     << "    g = mid\n"
     << "    print(repr(np.degrees(np.arcsin(g[2] / np.linalg.norm(g)))),\n"
     << "          repr(np.degrees(np.arctan2(g[1], g[0])) % 360), repr(np.linalg.norm(g)))\n";
  writeFile(dir.file("rays.py"), py.str());
  std::vector<double> numpy = numbersOf(runCommand("/usr/bin/python3 " + dir.file("rays.py")));
  ASSERT_EQ((int) numpy.size(), 3 * run.net.GetNumPoints());

  double offSphere = 0.0;
  for (int p = 0; p < run.net.GetNumPoints(); p++) {
    ASSERT_TRUE(b.ApproximatePoint_ClosestApproach(*run.net.GetPoint(p), p)) << p;
    SurfacePoint s = run.net.GetPoint(p)->GetAdjustedSurfacePoint();
    EXPECT_NEAR(s.GetLatitude().GetAngle(Angle::Degrees), numpy[3 * p], 1e-6) << p;
    EXPECT_NEAR(s.GetLongitude().GetAngle(Angle::Degrees), numpy[3 * p + 1], 1e-6) << p;
    EXPECT_NEAR(s.GetLocalRadius().GetKilometers(), numpy[3 * p + 2], 1e-4) << p;
    offSphere = std::max(offSphere, std::fabs(numpy[3 * p + 2] - 3396.19));
  }
  // With a pixel of noise the rays miss each other: the midpoints leave the sphere.
  EXPECT_GT(offSphere, 1e-3);
}

// Update of the least-squares path: a held image keeps its polynomials and
// shows no correction in the totals the reports print; the other images take
// their own columns, position coefficients 0 and 1 with PositionVelocity.
TEST(BundleLeastSquaresUpdate, HeldImagesAndPositionColumns) {
  TempDir dir;
  BundleBlockLayout layout;
  layout.images = 3;
  BundleBlock block(dir, layout);
  for (std::string method : {"SVD", "QRD"}) {
    SCOPED_TRACE(method);
    BundleRun run(block, {}, {block.files[1]});
    ControlNet &net = run.net;
    BundleAdjust &b = *run.bundle;
    b.SetSolutionMethod(method);
    b.SetGlobalLatitudeAprioriSigma(-1.0);
    b.SetGlobalLongitudeAprioriSigma(-1.0);
    b.SetStandardOutput(false);
    b.SetCSVOutput(false);
    b.SetResidualOutput(false);
    b.SetConvergenceThreshold(1e-10);
    perturbPointing(net, layout.images, 3.0e-4);
    std::vector<double> h1, h2, h3;
    net.Camera(1)->instrumentRotation()->GetPolynomial(h1, h2, h3);
    run.run(true);
    ASSERT_TRUE(b.Converged());

    std::vector<double> a1, a2, a3;
    net.Camera(1)->instrumentRotation()->GetPolynomial(a1, a2, a3);
    EXPECT_EQ(a1, h1);
    EXPECT_EQ(a3, h3);
    int n = b.NumberImagePartials();
    for (int k = 0; k < n; k++) {
      EXPECT_EQ(b.ImageCorrections()(b.ImageIndex(1) + k), 0.0) << k;
      EXPECT_NE(b.ImageCorrections()(b.ImageIndex(0) + k), 0.0) << k;
    }
  }

  // The columns of a PositionVelocity solve, one coefficient per column.
  BundleRun run(block, {}, {block.files[1]});
  ControlNet &net = run.net;
  BundleAdjust &b = *run.bundle;
  b.SetSolutionMethod("SVD");
  b.SetSolveSpacecraftPosition(BundleAdjust::PositionVelocity);
  BundleAdjustTester::prepare(b);
  int columns = b.BasisColumns();
  BasisFunction basis("Bundle", columns, columns);
  std::vector<double> coefficients(columns);
  for (int k = 0; k < columns; k++) coefficients[k] = 1.0e-6 * (k + 1);
  basis.SetCoefficients(coefficients);
  typedef std::vector<std::vector<double> > Polynomials;
  std::vector<Polynomials> position(layout.images, Polynomials(3)), angles = position;
  for (int i = 0; i < layout.images; i++) {
    net.Camera(i)->instrumentPosition()->GetPolynomial(position[i][0], position[i][1],
                                                       position[i][2]);
    net.Camera(i)->instrumentRotation()->GetPolynomial(angles[i][0], angles[i][1], angles[i][2]);
  }
  b.Update(basis);
  for (int i = 0; i < layout.images; i++) {
    std::vector<double> p[3], a[3];
    net.Camera(i)->instrumentPosition()->GetPolynomial(p[0], p[1], p[2]);
    net.Camera(i)->instrumentRotation()->GetPolynomial(a[0], a[1], a[2]);
    int c = b.ImageIndex(i);
    bool isHeld = i == 1;
    for (int axis = 0; axis < 3; axis++) {
      ASSERT_GE(p[axis].size(), 3u);
      for (int k = 0; k < 2; k++) {
        double expected = position[i][axis][k] + (isHeld ? 0.0 : coefficients[c + 2 * axis + k]);
        EXPECT_DOUBLE_EQ(p[axis][k], expected) << i << " " << axis << " " << k;
      }
      EXPECT_EQ(p[axis][2], position[i][axis][2]) << i << " " << axis;
      double expected = angles[i][axis][0] + (isHeld ? 0.0 : coefficients[c + 6 + axis]);
      EXPECT_DOUBLE_EQ(a[axis][0], expected) << i << " " << axis;
    }
  }
}
