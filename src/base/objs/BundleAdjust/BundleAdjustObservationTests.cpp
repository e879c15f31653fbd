// Bundle adjustment in observation mode: several cubes of one exposure share
// one set of pointing parameters, end to end, with and without held images.
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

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
#include "OrvaTestSupport.h"
#include "SerialNumberList.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  ::testing::Environment *const observationCameraData =
      ::testing::AddGlobalTestEnvironment(new ObservationCameraData);

  //! Four exposures of two cubes each: four observations of eight cubes.
  BundleBlockLayout observationLayout(bool interleave = false, double noise = 0.0) {
    BundleBlockLayout layout;
    layout.ccds = 2;
    layout.interleave = interleave;
    layout.noise = noise;
    return layout;
  }

  //! One adjustment in observation mode over its own network of the block's cubes.
  struct Adjustment : BundleRun {
    Adjustment(BundleBlock &block, std::vector<std::string> const &heldFiles = {})
        : BundleRun(block, {}, heldFiles) {
      bundle->SetObservationMode(true);
      standardSettings();
    }

    //! Shifts the pointing of every cube that is not held, per exposure.
    void perturb(BundleBlock &block, double angle) {
      for (std::size_t i = 0; i < block.files.size(); i++) {
        SpiceRotation *rotation = net.Camera((int) i)->instrumentRotation();
        rotation->SetPolynomialDegree(2);
        rotation->SetPolynomial();
        if (bundle->IsHeld((int) i)) continue;
        std::vector<double> a1, a2, a3;
        rotation->GetPolynomial(a1, a2, a3);
        int e = block.exposures[i];
        a1[0] += (e % 2 ? angle : -angle);
        a2[0] += angle * 0.7;
        a3[0] -= angle * 0.5;
        rotation->SetPolynomial(a1, a2, a3);
      }
    }
  };

  std::vector<double> pointing(ControlNet &net, int i, int angle) {
    std::vector<double> a[3];
    net.Camera(i)->instrumentRotation()->GetPolynomial(a[0], a[1], a[2]);
    return a[angle];
  }

  //! The files of the cubes of one exposure.
  std::vector<std::string> exposureFiles(BundleBlock &block, int exposure) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < block.files.size(); i++) {
      if (block.exposures[i] == exposure) files.push_back(block.files[i]);
    }
    return files;
  }

  std::string peer(std::string const &script) {
    return sourceDir() + "/test/fixtures/bundle-observation/" + script;
  }

  class BundleObservations : public ::testing::Test {
    protected:
      TempDir dir;
  };
}

TEST_F(BundleObservations, CubesOfOneExposureShareOneParameterSet) {
  for (bool interleave : {false, true}) {
    SCOPED_TRACE(interleave);
    TempDir here;
    BundleBlock block(here, observationLayout(interleave));
    ASSERT_EQ(block.files.size(), 8u);
    ASSERT_GE(block.truth.size(), 20u);
    ControlNet net;
    block.fillNetwork(net);
    SerialNumberList list(block.list), held(true);
    BundleAdjust b(net, list, held, false);
    EXPECT_EQ(b.Observations(), 8);

    b.SetObservationMode(true);
    EXPECT_EQ(b.Observations(), 4);
    struct Case {
      BundleAdjust::SpacecraftPositionSolveType position;
      BundleAdjust::CmatrixSolveType pointing;
      int partials;
    };
    for (Case const &c : {Case{BundleAdjust::PositionNone, BundleAdjust::CameraAngles, 3},
                          Case{BundleAdjust::Position, BundleAdjust::CameraAnglesVelocity, 9}}) {
      b.SetSolveSpacecraftPosition(c.position);
      b.SetSolveCmatrix(c.pointing);
      b.ComputeNumberPartials();
      ASSERT_EQ(b.NumberImagePartials(), c.partials);
      for (int i = 0; i < list.Size(); i++) {
        EXPECT_EQ(b.ImageIndex(i), c.partials * block.exposures[i]) << i;
      }
      int images = 4 * c.partials, points = net.GetNumValidPoints();
      EXPECT_EQ(b.BasisColumns(), images + 3 * points);
      for (int j = 0; j < net.GetNumPoints(); j++) EXPECT_EQ(b.PointIndex(j), images + 3 * j);
    }

    // Fixed points have no columns with "SVD"; the image columns stay per observation.
    b.SetSolutionMethod("SVD");
    b.ComputeNumberPartials();
    int free = net.GetNumValidPoints() - block.layout.fixedPoints;
    EXPECT_EQ(b.BasisColumns(), 4 * 9 + 2 * free);
    EXPECT_EQ(b.PointIndex(block.layout.fixedPoints), 4 * 9);

    b.SetObservationMode(false);
    EXPECT_EQ(b.Observations(), 8);
    for (int i = 0; i < list.Size(); i++) EXPECT_EQ(b.ImageIndex(i), 9 * i);
  }
}

TEST_F(BundleObservations, AHeldCubeHoldsItsWholeObservation) {
  BundleBlock block(dir, observationLayout(true));
  std::vector<std::string> second = exposureFiles(block, 1);
  ASSERT_EQ(second.size(), 2u);

  // One cube of the observation held, the other not.
  ControlNet net;
  block.fillNetwork(net);
  SerialNumberList list(block.list), part(makeList(dir, {second[1]}, "part.lis"));
  BundleAdjust partly(net, list, part, false);
  EXPECT_EQ(partly.NumberHeldImages(), 1);
  expectError([&] { partly.SetObservationMode(true); }, iException::UserError,
              "Cube file " + second[0] +
                  " must be held since it is on the same observation as held cube " +
                  second[1]);
  // Outside observation mode the cubes are independent.
  partly.SetObservationMode(false);
  EXPECT_EQ(partly.Observations(), 8);

  // The whole observation held: accepted, and both cubes report held.
  Adjustment whole(block, second);
  EXPECT_EQ(whole.bundle->NumberHeldImages(), 2);
  EXPECT_EQ(whole.bundle->Observations(), 4);
  for (std::size_t i = 0; i < block.files.size(); i++) {
    EXPECT_EQ(whole.bundle->IsHeld((int) i), block.exposures[i] == 1) << i;
  }
}

namespace {
  //! Decomposition method and whether the cubes of an observation are listed apart.
  class BundleObservationSolve
      : public ::testing::TestWithParam<std::tuple<BundleAdjust::DecompositionMethod, bool> > {
    protected:
      TempDir dir;
  };

  std::string methodName(BundleAdjust::DecompositionMethod m) {
    return m == BundleAdjust::CHOLMOD ? "Sparse" : "SpecialK";
  }
}

TEST_P(BundleObservationSolve, PerturbedObservationsConvergeToTheTruth) {
  BundleBlock block(dir, observationLayout(std::get<1>(GetParam())));
  Adjustment run(block);
  run.cholesky(std::get<0>(GetParam()));
  run.perturb(block, 1.0e-3);
  run.run();

  ASSERT_TRUE(run.bundle->Converged()) << run.output;
  EXPECT_LT(run.bundle->Sigma0(), 1.0e-6);
  EXPECT_LT(block.pointError(run.net), 1e-8);
  for (std::size_t i = 0; i < block.files.size(); i++) {
    SCOPED_TRACE(i);
    std::vector<double> t[3];
    block.truePointing(i, t[0], t[1], t[2]);
    for (int a = 0; a < 3; a++) {
      std::vector<double> adjusted = pointing(run.net, (int) i, a);
      EXPECT_NEAR(adjusted[0], t[a][0], 1e-9);
      EXPECT_DOUBLE_EQ(adjusted[1], t[a][1]);
    }
  }
  // The cubes of one exposure carry one polynomial.
  for (std::size_t i = 0; i < block.files.size(); i++) {
    for (std::size_t k = i + 1; k < block.files.size(); k++) {
      if (block.exposures[i] != block.exposures[k]) continue;
      for (int a = 0; a < 3; a++) {
        EXPECT_EQ(pointing(run.net, (int) i, a), pointing(run.net, (int) k, a)) << i << " " << k;
      }
    }
  }
  // One total per parameter of each observation, grown once per iteration
  // however the list orders the cubes: they undo the perturbation.
  ublas::vector<double> const &totals = run.bundle->ImageCorrections();
  ASSERT_EQ(totals.size(), 12u);
  for (int o = 0; o < 4; o++) {
    SCOPED_TRACE(o);
    EXPECT_NEAR(totals(3 * o), o % 2 ? -1.0e-3 : 1.0e-3, 1e-6);
    EXPECT_NEAR(totals(3 * o + 1), -0.7e-3, 1e-6);
    EXPECT_NEAR(totals(3 * o + 2), 0.5e-3, 1e-6);
  }
  EXPECT_EQ(run.bundle->NumberUnknownParameters(), 12 + 3 * run.net.GetNumValidPoints());
}

TEST_P(BundleObservationSolve, AHeldObservationKeepsItsPointing) {
  BundleBlock block(dir, observationLayout(std::get<1>(GetParam())));
  Adjustment run(block, exposureFiles(block, 1));
  run.cholesky(std::get<0>(GetParam()));
  run.perturb(block, 1.0e-3);
  std::vector<std::vector<double> > before;
  for (std::size_t i = 0; i < block.files.size(); i++) before.push_back(pointing(run.net, i, 0));
  run.run();

  ASSERT_TRUE(run.bundle->Converged()) << run.output;
  EXPECT_LT(block.pointError(run.net), 1e-8);
  for (std::size_t i = 0; i < block.files.size(); i++) {
    SCOPED_TRACE(i);
    std::vector<double> t[3];
    block.truePointing(i, t[0], t[1], t[2]);
    if (block.exposures[i] == 1) {
      EXPECT_EQ(pointing(run.net, i, 0), before[i]);
    }
    EXPECT_NEAR(pointing(run.net, i, 0)[0], t[0][0], 1e-9);
    EXPECT_NEAR(pointing(run.net, i, 1)[0], t[1][0], 1e-9);
  }
  ublas::vector<double> const &totals = run.bundle->ImageCorrections();
  ASSERT_EQ(totals.size(), 12u);
  for (int c = 3; c < 6; c++) EXPECT_EQ(totals(c), 0.0);
  EXPECT_NEAR(totals(0), 1.0e-3, 1e-6);
}

/**
 * One iteration of the reduced system against numpy's solve of the full
 * normal system of the same observation equations, whose image columns are
 * those of the observations.
 */
TEST_P(BundleObservationSolve, ReducedSystemGivesTheCorrectionsOfTheFullSystem) {
  BundleBlock block(dir, observationLayout(std::get<1>(GetParam()), 0.5));
  Adjustment run(block);
  run.cholesky(std::get<0>(GetParam()));
  run.bundle->SetGlobalLatitudeAprioriSigma(500.0);
  run.bundle->SetGlobalLongitudeAprioriSigma(700.0);
  run.bundle->SetGlobalCameraAnglesAprioriSigma(0.5);
  run.perturb(block, 1.0e-3);
  BundleAdjust &b = *run.bundle;
  BundleAdjustTester::prepare(b);

  int n = b.NumberImagePartials(), images = 4 * n;
  int points = run.net.GetNumValidPoints(), size = images + 3 * points;
  FullNormals full(b, run.net, block.exposures);
  ASSERT_EQ(full.images, images);
  writeFile(dir.file("full.txt"), full.text());
  std::istringstream numpy(runCommand("/usr/bin/python3 " + peer("full_normals.py") + " " +
                                      dir.file("full.txt")));
  std::vector<double> x(size);
  for (double &value : x) numpy >> value;
  ASSERT_FALSE(numpy.fail());

  std::string output;
  captureStdout(output, [&] {
    ASSERT_TRUE(b.formNormalEquations());
    ASSERT_TRUE(b.solveSystem());
    b.applyParameterCorrections();
  });
  ASSERT_EQ((int) b.ImageSolution().size(), images);
  ASSERT_NO_FATAL_FAILURE(expectFullSystemSolution(b, x, images, points));
  // Both cubes of an observation took the correction; its total grew once.
  for (int l = 0; l < images; l++) {
    EXPECT_DOUBLE_EQ(b.ImageCorrections()(l), b.ImageSolution()(l)) << l;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Methods, BundleObservationSolve,
    ::testing::Combine(::testing::Values(BundleAdjust::SPECIALK, BundleAdjust::CHOLMOD),
                       ::testing::Bool()),
    [](testing::TestParamInfo<std::tuple<BundleAdjust::DecompositionMethod, bool> > const &i) {
      return methodName(std::get<0>(i.param)) +
             (std::get<1>(i.param) ? "ListedApart" : "ListedTogether");
    });

/**
 * With noise, the adjusted points are scipy's optimum over one rotation per
 * observation (the cubes' pointing polynomials follow the analytic pointing
 * to a few millimeters on the ground, the tolerance); scipy's optimum over
 * one rotation per cube lies far from it. A held observation keeps its
 * pointing in both, and the others are solved with it at its pointing.
 */
TEST_F(BundleObservations, TheOptimumOfScipyOverSharedRotations) {
  // Every method holds a held observation: the optimum is the one with it fixed.
  struct Case {
    std::string method;
    bool interleave, holding, own;
  };
  for (Case const &c : {Case{"SPECIALK", false, false, true}, Case{"SPECIALK", true, false, false},
                        Case{"SPARSE", false, false, false}, Case{"OLDSPARSE", true, true, false},
                        Case{"SPECIALK", true, true, false}, Case{"SPARSE", false, true, false}}) {
    SCOPED_TRACE(c.method + (c.interleave ? " apart" : " together") +
                 (c.holding ? " held" : ""));
    TempDir here;
    BundleBlock block(here, observationLayout(c.interleave, 1.4));
    std::set<int> held;
    if (c.holding) held.insert(1);
    Adjustment run(block, c.holding ? exposureFiles(block, 1) : std::vector<std::string>());
    bool leastSquares = c.method == "OLDSPARSE";
    if (leastSquares) run.bundle->SetSolutionMethod(c.method);
    else run.cholesky(c.method == "SPARSE" ? BundleAdjust::CHOLMOD : BundleAdjust::SPECIALK);
    run.bundle->SetMaxIterations(20);
    run.perturb(block, 5.0e-4);
    run.run(leastSquares);
    ASSERT_TRUE(run.bundle->Converged());

    writeFile(here.file("scene.py"), pythonScene(CameraCube::defaultScene()));
    writeFile(here.file("problem.py"), sharedOptimumProblem(block, run.net, run.list, held, c.own));
    std::istringstream scipy(runCommand("/usr/bin/python3 " + peer("shared_optimum.py") + " " +
                                        here.file("scene.py") + " " + here.file("problem.py")));
    std::vector<double> shared(2 * (block.truth.size() - block.layout.fixedPoints));
    for (double &value : shared) scipy >> value;
    if (c.own) {
      double apart = 0.0;
      for (double value : shared) {
        double own;
        scipy >> own;
        apart = std::max(apart, std::fabs(own - value));
      }
      EXPECT_GT(apart, 2e-5);
    }
    ASSERT_FALSE(scipy.fail());

    for (std::size_t p = block.layout.fixedPoints, k = 0; p < block.truth.size(); p++, k += 2) {
      SurfacePoint ours = run.net.GetPoint((int) p)->GetAdjustedSurfacePoint();
      EXPECT_NEAR(ours.GetLatitude().GetAngle(Angle::Degrees), shared[k], 1e-6) << p;
      EXPECT_NEAR(ours.GetLongitude().GetAngle(Angle::Degrees), shared[k + 1], 1e-6) << p;
    }
  }
}

namespace {
  class BundleObservationLeastSquares : public ::testing::TestWithParam<const char *> {
    protected:
      TempDir dir;
  };
}

/**
 * The least-squares driver in observation mode with a held observation, the
 * cubes of each observation listed apart: every cube takes its observation's
 * coefficients, the held cubes none; the totals hold each observation once.
 */
TEST_P(BundleObservationLeastSquares, UpdateSharesCorrectionsAndKeepsHeldCubes) {
  std::string method = GetParam();
  BundleBlock block(dir, observationLayout(true));
  Adjustment run(block, exposureFiles(block, 1));
  run.bundle->SetSolutionMethod(method);
  run.bundle->SetOutputFilePrefix(dir.file("run"));
  run.perturb(block, 5.0e-4);
  std::vector<std::vector<double> > before;
  for (std::size_t i = 0; i < block.files.size(); i++) before.push_back(pointing(run.net, i, 0));
  run.run(true);
  ASSERT_TRUE(run.bundle->Converged()) << run.output;

  double tolerance = 1e-8;
  EXPECT_LT(block.pointError(run.net), 1e-6);
  for (std::size_t i = 0; i < block.files.size(); i++) {
    SCOPED_TRACE(i);
    if (block.exposures[i] == 1) {
      EXPECT_EQ(pointing(run.net, i, 0), before[i]);
      continue;
    }
    std::vector<double> t[3];
    block.truePointing(i, t[0], t[1], t[2]);
    for (int a = 0; a < 3; a++) EXPECT_NEAR(pointing(run.net, i, a)[0], t[a][0], tolerance);
    for (std::size_t k = 0; k < block.files.size(); k++) {
      if (k != i && block.exposures[k] == block.exposures[i]) {
        EXPECT_EQ(pointing(run.net, i, 1), pointing(run.net, k, 1)) << k;
      }
    }
  }

  ublas::vector<double> const &totals = run.bundle->ImageCorrections();
  ASSERT_EQ(totals.size(), 12u);
  for (int c = 3; c < 6; c++) EXPECT_NEAR(totals(c), 0.0, 1e-15) << c;
  for (int o : {0, 2, 3}) {
    SCOPED_TRACE(o);
    EXPECT_NEAR(totals(3 * o), o % 2 ? -5.0e-4 : 5.0e-4, tolerance);
    EXPECT_NEAR(totals(3 * o + 1), -0.35e-3, tolerance);
  }
  if (method == "OLDSPARSE") {
    // The held observation's three columns are weighted and counted once.
    EXPECT_EQ(run.bundle->NumberConstrainedImageParameters(), 3);
    std::vector<double> const &weights = run.bundle->ParameterWeights();
    for (int c = 0; c < 12; c++) EXPECT_EQ(weights[c], c >= 3 && c < 6 ? 1e50 : 0.0) << c;
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, BundleObservationLeastSquares,
                         ::testing::Values("OLDSPARSE", "SVD", "QRD"));

namespace {
  //! The cells of a CSV table's rows, the header rows included.
  std::vector<std::vector<std::string> > csvRows(std::string const &file) {
    std::vector<std::vector<std::string> > rows;
    std::istringstream text(readFile(file));
    std::string line;
    while (std::getline(text, line)) {
      std::vector<std::string> cells;
      std::istringstream row(line);
      std::string cell;
      while (std::getline(row, cell, ',')) cells.push_back(cell);
      rows.push_back(cells);
    }
    return rows;
  }
}

/**
 * Error propagation in observation mode: the point sigmas and the image
 * sigmas are those of numpy's inverse of the full normal system with one
 * parameter set per observation, and the reports have one entry per cube,
 * the cubes of an observation showing its one set of values.
 */
TEST_P(BundleObservationSolve, ErrorPropagationAndReportsPerCube) {
  BundleBlock block(dir, observationLayout(std::get<1>(GetParam()), 0.5));
  Adjustment run(block);
  run.cholesky(std::get<0>(GetParam()));
  BundleAdjust &b = *run.bundle;
  b.SetErrorPropagation(true);
  b.SetSolveRadii(true);
  b.SetGlobalLatitudeAprioriSigma(1000.0);
  b.SetGlobalLongitudeAprioriSigma(1000.0);
  b.SetGlobalRadiiAprioriSigma(500.0);
  b.SetOutputFilePrefix(dir.file("obs"));
  b.SetMaxIterations(20);
  run.perturb(block, 5.0e-4);
  run.run();
  ASSERT_TRUE(b.Converged()) << run.output;
  double s0 = b.Sigma0();
  ASSERT_GT(s0, 0.1);

  // The full normal matrix at the adjusted state, its inverse from numpy. The
  // reports left the positions at the middle of their tables: back to the cubes' times.
  for (int i = 0; i < run.list.Size(); i++) run.net.Camera(i)->SetTime(run.net.Camera(i)->Time());
  int n = b.NumberImagePartials(), images = 4 * n;
  int points = run.net.GetNumValidPoints(), size = images + 3 * points;
  writeFile(dir.file("full.txt"), FullNormals(b, run.net, block.exposures).text());
  std::istringstream numpy(runCommand("/usr/bin/python3 " + peer("full_normals.py") + " " +
                                      dir.file("full.txt")));
  std::vector<double> solution(size), inverse(size);
  for (double &value : solution) numpy >> value;
  for (double &value : inverse) numpy >> value;
  ASSERT_FALSE(numpy.fail());

  double R = 3396190.0;
  for (int p = 0; p < points; p++) {
    SCOPED_TRACE(p);
    SurfacePoint adjusted = run.net.GetPoint(p)->GetAdjustedSurfacePoint();
    double latitude = adjusted.GetLatitude().GetAngle(Angle::Radians);
    double lat = s0 * std::sqrt(inverse[images + 3 * p]) * R;
    double lon = s0 * std::sqrt(inverse[images + 3 * p + 1]) * R * std::cos(latitude);
    double rad = s0 * std::sqrt(inverse[images + 3 * p + 2]) * 1000.0;
    EXPECT_NEAR(adjusted.GetLatSigmaDistance().GetMeters(), lat, 1e-4 * lat);
    EXPECT_NEAR(adjusted.GetLonSigmaDistance().GetMeters(), lon, 1e-4 * lon);
    EXPECT_NEAR(adjusted.GetLocalRadiusSigma().GetMeters(), rad, 1e-4 * rad);
  }

  // The image table: two header rows, one row per cube in list order; the
  // cubes of an observation differ in their name and residuals only.
  std::vector<std::vector<std::string> > rows = csvRows(dir.file("obs_bundleout_images.csv"));
  ASSERT_EQ(rows.size(), 2 + block.files.size());
  for (std::size_t i = 0; i < block.files.size(); i++) {
    std::vector<std::string> const &row = rows[2 + i];
    EXPECT_EQ(row[0], block.files[i]);
    // Three position groups of five cells after four, then right ascension:
    // initial, correction, final, a-priori and adjusted sigma.
    ASSERT_EQ(row.size(), 4u + 6 * 5) << i;
    int set = block.exposures[i];
    double sigma = s0 * std::sqrt(inverse[n * set]) * 57.29577951308232;
    EXPECT_NEAR(std::stod(row[23]), sigma, 1e-4 * sigma) << i;
    for (std::size_t k = i + 1; k < block.files.size(); k++) {
      if (block.exposures[k] != set) continue;
      std::vector<std::string> other = rows[2 + k];
      EXPECT_NE(row[1], other[1]);
      EXPECT_EQ(std::vector<std::string>(row.begin() + 4, row.end()),
                std::vector<std::string>(other.begin() + 4, other.end()));
    }
  }

  // The text report: observation mode on, every cube in the image summary
  // and in the exterior orientation.
  std::string report = readFile(dir.file("obs_bundleout.txt"));
  EXPECT_NE(report.find("OBSERVATIONS: ON"), std::string::npos);
  for (std::size_t i = 0; i < block.files.size(); i++) {
    EXPECT_NE(report.find(block.files[i] + "   "), std::string::npos) << i;
    EXPECT_NE(report.find("Image Full File Name: " + block.files[i] + "\n"), std::string::npos);
    EXPECT_NE(report.find("Image Serial Number: " + block.serials[i] + "\n"), std::string::npos);
  }
}

/**
 * With a held observation in observation mode, both Cholesky methods reach
 * one state: the same pointing, points, sigma0, degrees of freedom and point
 * sigmas, the held cubes' polynomials untouched; the sparse least-squares
 * method reaches the same points. All hold the held parameters by weight,
 * but only the sparse least-squares method counts them as constrained in
 * its degrees of freedom.
 */
TEST_F(BundleObservations, TheMethodsAgreeWithAHeldObservation) {
  BundleBlock block(dir, observationLayout(true, 0.5));
  std::vector<std::unique_ptr<Adjustment> > runs;
  std::vector<std::vector<double> > before;
  for (std::string method : {"OLDSPARSE", "SPECIALK", "SPARSE"}) {
    runs.emplace_back(new Adjustment(block, exposureFiles(block, 1)));
    Adjustment &run = *runs.back();
    if (method == "OLDSPARSE") run.bundle->SetSolutionMethod(method);
    else run.cholesky(method == "SPARSE" ? BundleAdjust::CHOLMOD : BundleAdjust::SPECIALK);
    run.bundle->SetErrorPropagation(true);
    run.bundle->SetOutputFilePrefix(dir.file(method));
    run.bundle->SetMaxIterations(20);
    run.perturb(block, 5.0e-4);
    if (before.empty()) {
      for (std::size_t i = 0; i < block.files.size(); i++) {
        for (int a = 0; a < 3; a++) before.push_back(pointing(run.net, i, a));
      }
    }
    run.run(method == "OLDSPARSE");
    ASSERT_TRUE(run.bundle->Converged()) << method << run.output;
    for (std::size_t i = 0, k = 0; i < block.files.size(); i++) {
      for (int a = 0; a < 3; a++, k++) {
        if (run.bundle->IsHeld((int) i)) {
          EXPECT_EQ(pointing(run.net, i, a), before[k]) << method << i;
        }
      }
    }
  }

  BundleAdjust &old = *runs[0]->bundle;
  BundleAdjust &dense = *runs[1]->bundle;
  BundleAdjust &sparse = *runs[2]->bundle;
  EXPECT_EQ(dense.DegreesOfFreedom() + old.NumberImagePartials(), old.DegreesOfFreedom());
  EXPECT_EQ(sparse.DegreesOfFreedom(), dense.DegreesOfFreedom());
  EXPECT_NEAR(sparse.Sigma0(), dense.Sigma0(), 1e-8 * dense.Sigma0());
  for (std::size_t i = 0; i < block.files.size(); i++) {
    for (int a = 0; a < 3; a++) {
      double mine = pointing(runs[2]->net, i, a)[0], theirs = pointing(runs[1]->net, i, a)[0];
      EXPECT_NEAR(mine, theirs, 1e-8 * std::fabs(theirs)) << i << " " << a;
    }
  }
  for (int p = block.layout.fixedPoints; p < runs[1]->net.GetNumPoints(); p++) {
    SurfacePoint mine = runs[2]->net.GetPoint(p)->GetAdjustedSurfacePoint();
    SurfacePoint theirs = runs[1]->net.GetPoint(p)->GetAdjustedSurfacePoint();
    SurfacePoint old = runs[0]->net.GetPoint(p)->GetAdjustedSurfacePoint();
    EXPECT_NEAR(old.GetLatitude().GetAngle(Angle::Degrees),
                theirs.GetLatitude().GetAngle(Angle::Degrees), 1e-7) << p;
    EXPECT_NEAR(old.GetLongitude().GetAngle(Angle::Degrees),
                theirs.GetLongitude().GetAngle(Angle::Degrees), 1e-7) << p;
    EXPECT_NEAR(mine.GetLatitude().GetAngle(Angle::Degrees),
                theirs.GetLatitude().GetAngle(Angle::Degrees), 1e-9) << p;
    EXPECT_NEAR(mine.GetLongitude().GetAngle(Angle::Degrees),
                theirs.GetLongitude().GetAngle(Angle::Degrees), 1e-9) << p;
    double sigma = theirs.GetLatSigmaDistance().GetMeters();
    EXPECT_NEAR(mine.GetLatSigmaDistance().GetMeters(), sigma, 1e-4 * sigma) << p;
  }
}

/**
 * Solving the spacecraft position as well: the cubes of an exposure share one
 * position polynomial (fitted once, then copied with its base time and
 * scale) and one set of six parameters, and return to the truth.
 */
TEST_F(BundleObservations, PositionAndPointingPerObservation) {
  BundleBlock block(dir, observationLayout(true));
  Adjustment run(block);
  run.cholesky(BundleAdjust::CHOLMOD);
  run.bundle->SetSolveSpacecraftPosition(BundleAdjust::Position);
  run.bundle->SetGlobalSpacecraftPositionAprioriSigma(100.0);
  run.perturb(block, 1.0e-3);
  run.run();
  ASSERT_TRUE(run.bundle->Converged()) << run.output;
  EXPECT_EQ(run.bundle->NumberImagePartials(), 6);
  EXPECT_EQ(run.bundle->ImageCorrections().size(), 24u);
  // Four observations of three weighted position parameters each.
  EXPECT_EQ(run.bundle->NumberConstrainedImageParameters(), 12);
  EXPECT_LT(block.pointError(run.net), 1e-8);

  for (std::size_t i = 0; i < block.files.size(); i++) {
    SCOPED_TRACE(i);
    std::vector<double> t[3];
    block.truePointing(i, t[0], t[1], t[2]);
    // The measures were made along the cached positions, which the position
    // polynomial follows to millimeters: the pointing takes up the rest.
    for (int a = 0; a < 3; a++) EXPECT_NEAR(pointing(run.net, i, a)[0], t[a][0], 1e-7);
    SpicePosition *position = run.net.Camera(i)->instrumentPosition();
    for (std::size_t k = 0; k < block.files.size(); k++) {
      if (block.exposures[k] != block.exposures[i] || k == i) continue;
      SpicePosition *other = run.net.Camera(k)->instrumentPosition();
      std::vector<double> x[3], y[3];
      position->GetPolynomial(x[0], x[1], x[2]);
      other->GetPolynomial(y[0], y[1], y[2]);
      for (int c = 0; c < 3; c++) EXPECT_EQ(x[c], y[c]) << k;
      EXPECT_EQ(position->GetBaseTime(), other->GetBaseTime());
      EXPECT_EQ(position->GetTimeScale(), other->GetTimeScale());
    }
  }
}
