// Triangulation, error propagation and the statistics of a bundle adjustment.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BundleAdjust.h"
#include "BundleAdjustFixture.h"
#include "BundleAdjustTester.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "SerialNumberList.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"

using namespace Orva;
using namespace OrvaTest;

namespace {
  // A run that also holds a report prefix. Tests either call solve for a full adjustment, or leave
  // it out and drive the bundle's steps one at a time.
  struct Adjustment : BundleRun {
    explicit Adjustment(BundleBlock &block) : BundleRun(block) {}

    // Sets everything up before run. The prefix is handed over here, so a caller must fill it in
    // first; error propagation is switched on because the callers compare point sigmas.
    void solve(BundleAdjust::DecompositionMethod method) {
      cholesky(method);
      standardSettings();
      bundle->SetErrorPropagation(true);
      bundle->SetOutputFilePrefix(prefix);
      run();
    }

    std::string prefix;  //!< where the reports go
  };

  // The larger of the two absolute differences, in degrees. Longitude is neither scaled by
  // cos(latitude) nor wrapped at 360. On a radius of 3396.19 km, 2e-7 degrees of latitude is about
  // 12 mm and 1e-4 degrees about 6 m.
  double degreesApart(SurfacePoint const &p, BundleTruth const &t) {
    return std::max(std::fabs(p.GetLatitude().GetAngle(Angle::Degrees) - t.latitude),
                    std::fabs(p.GetLongitude().GetAngle(Angle::Degrees) - t.longitude));
  }

  //! The index of the first point with at least the given number of measures.
  int pointWithMeasures(ControlNet &net, int measures) {
    for (int i = 0; i < net.GetNumPoints(); i++) {
      // The count includes ignored measures, so call this before a test starts ignoring them.
      if (net.GetPoint(i)->GetNumMeasures() >= measures &&
          net.GetPoint(i)->GetType() == ControlPoint::Free) {
        return i;
      }
    }
    // Callers assert that the index is not negative before they use it.
    return -1;
  }

  // GoogleTest builds a new fixture for each test, so no two tests share a directory object.
  class BundleTriangulation : public ::testing::Test {
    protected:
      TempDir dir;
  };
}

// Measures made from the true geometry: every pair of rays meets at the truth
// (up to the fit of the pointing polynomials the measures were made with).
TEST_F(BundleTriangulation, ClosestApproachOfExactRaysIsTheTruePoint) {
  BundleBlock block(dir);
  Adjustment run(block);
  int checked = 0;
  for (int i = 0; i < run.net.GetNumPoints(); i++) {
    ControlPoint *point = run.net.GetPoint(i);
    // One ray alone has nothing to meet, so such points are passed over and not counted.
    if (point->GetNumMeasures() < 2) continue;
    ASSERT_TRUE(run.bundle->ApproximatePoint_ClosestApproach(*point, i)) << i;
    SurfacePoint estimate = point->GetAdjustedSurfacePoint();
    EXPECT_LT(degreesApart(estimate, block.truth[i]), 2e-7) << i;
    // The tolerance is in kilometers: 2e-4 km is 20 cm.
    EXPECT_NEAR(estimate.GetLocalRadius().GetKilometers(), 3396.19, 2e-4) << i;
    checked++;
  }
  // Without this the test would also pass on a net in which nearly all points were skipped.
  EXPECT_GT(checked, 10);
}

TEST_F(BundleTriangulation, TheLastUsablePairGivesTheEstimate) {
  BundleBlock block(dir);
  Adjustment run(block);
  // Three measures are the least that work here: the last pair must leave out measure 0, and a
  // pair must remain once the last measure is ignored.
  int i = pointWithMeasures(run.net, 3);
  ASSERT_GE(i, 0);
  ControlPoint *point = run.net.GetPoint(i);
  int last = point->GetNumMeasures() - 1;

  // A wrong first measure does not matter: the last pair is exact.
  ControlMeasure *first = point->GetMeasure(0);
  first->SetCoordinate(first->GetSample() + 3.0, first->GetLine() - 2.0);
  ASSERT_TRUE(run.bundle->ApproximatePoint_ClosestApproach(*point, i));
  EXPECT_LT(degreesApart(point->GetAdjustedSurfacePoint(), block.truth[i]), 2e-7);

  // A wrong last measure moves the estimate ...
  ControlMeasure *end = point->GetMeasure(last);
  // This measure belongs to the last pair, so its shifted ray no longer meets the other one at the
  // truth.
  end->SetCoordinate(end->GetSample() + 3.0, end->GetLine());
  ASSERT_TRUE(run.bundle->ApproximatePoint_ClosestApproach(*point, i));
  EXPECT_GT(degreesApart(point->GetAdjustedSurfacePoint(), block.truth[i]), 1e-4);

  // ... unless it is ignored and the pair before it is exact again.
  end->SetIgnored(true);
  // Undoes the first shift. With exactly three measures the pair now left is 0 and 1, so measure 0
  // has to be exact again.
  first->SetCoordinate(first->GetSample() - 3.0, first->GetLine() + 2.0);
  ASSERT_TRUE(run.bundle->ApproximatePoint_ClosestApproach(*point, i));
  EXPECT_LT(degreesApart(point->GetAdjustedSurfacePoint(), block.truth[i]), 2e-7);
}

TEST_F(BundleTriangulation, NoUsablePairLeavesThePointAlone) {
  BundleBlock block(dir);
  Adjustment run(block);
  int i = pointWithMeasures(run.net, 2);
  ASSERT_GE(i, 0);
  ControlPoint *point = run.net.GetPoint(i);
  // Held by value, so it keeps the old position for the comparison after the call.
  SurfacePoint before = point->GetAdjustedSurfacePoint();
  // Starting at 1 leaves measure 0 as the one usable ray, which makes no pair.
  for (int m = 1; m < point->GetNumMeasures(); m++) point->GetMeasure(m)->SetIgnored(true);
  EXPECT_FALSE(run.bundle->ApproximatePoint_ClosestApproach(*point, i));
  EXPECT_TRUE(point->GetAdjustedSurfacePoint() == before);
}

TEST_F(BundleTriangulation, TheWalkCountsEveryPointAndEstimatesOnlyWhenAsked) {
  BundleBlock block(dir);
  Adjustment run(block);
  // An index in the middle of the net, so that points follow it and show whether the walk goes on.
  run.net.GetPoint(4)->SetIgnored(true);
  std::vector<SurfacePoint> before;
  for (int i = 0; i < run.net.GetNumPoints(); i++) {
    before.push_back(run.net.GetPoint(i)->GetAdjustedSurfacePoint());
  }

  // The result counts the ignored point too, and with false no position may change.
  EXPECT_EQ(run.bundle->Triangulation(false), run.net.GetNumPoints());
  for (int i = 0; i < run.net.GetNumPoints(); i++) {
    EXPECT_TRUE(run.net.GetPoint(i)->GetAdjustedSurfacePoint() == before[i]) << i;
  }

  EXPECT_EQ(run.bundle->Triangulation(true), run.net.GetNumPoints());
  // The ignored point is passed over; the later ones are estimated.
  EXPECT_TRUE(run.net.GetPoint(4)->GetAdjustedSurfacePoint() == before[4]);
  // The last point lies behind the ignored one, so a good estimate here shows that the walk did
  // not stop at point 4.
  int last = run.net.GetNumPoints() - 1;
  EXPECT_LT(degreesApart(run.net.GetPoint(last)->GetAdjustedSurfacePoint(), block.truth[last]),
            2e-7);
}

namespace {
  // These tests get their sigmas in two ways: from a small factor put in by hand, whose result can
  // be worked out on paper, or from full runs that are compared with each other.
  class BundlePropagation : public ::testing::Test {
    protected:
      TempDir dir;
  };

  //! Gives point i a position and its own inverse-block sigmas.
  void placePoint(ControlNet &net, int i, double latitude, double a, double b, double c) {
    // Sigmas a and b are angles in radians, c is a length in meters. Longitude is the same for
    // each point because only latitude enters the expected values.
    SurfacePoint p(Latitude(latitude, Angle::Degrees), Longitude(10.0, Angle::Degrees),
                   Distance(3396.19, Distance::Kilometers), Angle(a, Angle::Radians),
                   Angle(b, Angle::Radians), Distance(c, Distance::Meters));
    Distance radius(3396.19, Distance::Kilometers);
    // The radii turn angular sigmas into lengths: 1e-6 radians on 3396190 m is about 3.4 m.
    p.SetRadii(radius, radius, radius);
    net.GetPoint(i)->SetAdjustedSurfacePoint(p);
  }
}

/**
 * With N⁻¹ diagonal and a fixed coupling Q the propagated sigmas are known
 * in closed form: latitude sqrt((a² + T00) s²) R, longitude the same with
 * b, T11 and cos(latitude), radius sqrt((c² + T22) s²) km in meters.
 */
TEST_F(BundlePropagation, DenseSigmasFollowTheCouplingOfEachSlot) {
  BundleBlock block(dir);
  Adjustment run(block);
  ControlNet &net = run.net;
  // Rows are latitude, longitude and radius; columns are the two unknowns of N. Latitude and
  // longitude each couple to one unknown, radius to both, so t22 is a sum: 2.25e-6 + 1.0e-6 =
  // 3.25e-6.
  ublas::matrix<double> Q(3, 2, 0.0);
  Q(0, 0) = 1.0e-4;
  Q(1, 1) = 2.0e-4;
  Q(2, 0) = 3.0e-3;
  Q(2, 1) = 4.0e-3;
  double R = 3396190.0, sigma0 = 1.5;
  // N = diag(4, 16), so N⁻¹ = diag(0.25, 0.0625); T = Q N⁻¹ Q'.
  double t00 = 0.25 * 1.0e-8, t11 = 0.0625 * 4.0e-8, t22 = 0.25 * 9.0e-6 + 0.0625 * 16.0e-6;
  // Points 1, 2 and 3 take slots 0, 1 and 2; the others are ignored.
  for (int i = 0; i < net.GetNumPoints(); i++) net.GetPoint(i)->SetIgnored(i < 1 || i > 3);
  // The 3 is the number of slots and matches the points that are not ignored. The rejected point
  // is among them.
  BundleAdjustTester::setDiagonalFactor(*run.bundle, {4.0, 16.0}, Q, 3, sigma0, R);
  double a = 2.0e-6, b = 3.0e-6, c = 0.004;
  placePoint(net, 1, 0.0, a, b, c);
  placePoint(net, 2, 60.0, a, b, c);
  placePoint(net, 3, 30.0, a, b, c);
  net.GetPoint(3)->SetRejected(true);
  // Taken before the propagation, to compare with afterwards.
  SurfacePoint rejected = net.GetPoint(3)->GetAdjustedSurfacePoint();

  ASSERT_TRUE(run.bundle->errorPropagation());

  // With these numbers a² is 4e-12 and T00 is 2.5e-9, so the coupling dominates: sqrt(2.504e-9) *
  // 1.5 * R is about 255 m.
  double latitudeSigma = std::sqrt((a * a + t00) * sigma0 * sigma0) * R;
  double longitudeSigma = std::sqrt((b * b + t11) * sigma0 * sigma0) * R;
  // The closed form reads the number c as kilometers, hence the factor 1000: sqrt(1.6e-5 +
  // 3.25e-6) * 1.5 is about 0.00658 km, or 6.58 m.
  double radiusSigma = std::sqrt((c * c + t22) * sigma0 * sigma0) * 1000.0;
  SurfacePoint equator = net.GetPoint(1)->GetAdjustedSurfacePoint();
  EXPECT_NEAR(equator.GetLatSigmaDistance().GetMeters(), latitudeSigma, 1e-9 * latitudeSigma);
  EXPECT_NEAR(equator.GetLonSigmaDistance().GetMeters(), longitudeSigma, 1e-9 * longitudeSigma);
  EXPECT_NEAR(equator.GetLocalRadiusSigma().GetMeters(), radiusSigma, 1e-9 * radiusSigma);
  SurfacePoint sixty = net.GetPoint(2)->GetAdjustedSurfacePoint();
  EXPECT_NEAR(sixty.GetLatSigmaDistance().GetMeters(), latitudeSigma, 1e-9 * latitudeSigma);
  // cos(60°) is 0.5, so the same angle spans half the length along the parallel; the latitude
  // sigma is unchanged.
  EXPECT_NEAR(sixty.GetLonSigmaDistance().GetMeters(), longitudeSigma / 2.0,
              1e-9 * longitudeSigma);
  // The rejected point keeps the sigmas of its own block.
  EXPECT_DOUBLE_EQ(net.GetPoint(3)->GetAdjustedSurfacePoint().GetLatSigma().GetAngle(Angle::Radians),
                   rejected.GetLatSigma().GetAngle(Angle::Radians));
  EXPECT_DOUBLE_EQ(net.GetPoint(3)->GetAdjustedSurfacePoint().GetLocalRadiusSigma().GetMeters(),
                   c);
}

TEST_F(BundlePropagation, ZeroSigma0GivesZeroSigmas) {
  BundleBlock block(dir);
  Adjustment run(block);
  // The coupling is not zero: each entry of T is 1e-6 / 2 = 5e-7. Zero sigmas can therefore come
  // only from sigma0.
  ublas::matrix<double> Q(3, 1, 1.0e-3);
  for (int i = 1; i < run.net.GetNumPoints(); i++) run.net.GetPoint(i)->SetIgnored(true);
  BundleAdjustTester::setDiagonalFactor(*run.bundle, {2.0}, Q, 1, 0.0, 3396190.0);
  placePoint(run.net, 0, 20.0, 1e-6, 1e-6, 0.01);
  ASSERT_TRUE(run.bundle->errorPropagation());
  SurfacePoint p = run.net.GetPoint(0)->GetAdjustedSurfacePoint();
  // Exact comparison is right here, since the root of a product with zero is exactly zero.
  EXPECT_EQ(p.GetLatSigmaDistance().GetMeters(), 0.0);
  EXPECT_EQ(p.GetLonSigmaDistance().GetMeters(), 0.0);
  EXPECT_EQ(p.GetLocalRadiusSigma().GetMeters(), 0.0);
}

// The dense and the sparse inverse give the same sigmas after one adjustment.
TEST_F(BundlePropagation, DenseAndSparseRunsAgree) {
  BundleBlockLayout layout;
  // Sigmas scale with sigma0. Exact measures would leave hardly any residuals, and so hardly any
  // sigmas to compare.
  layout.noise = 0.5;
  BundleBlock block(dir, layout);
  Adjustment dense(block), sparse(block);
  // Separate prefixes keep the reports of the two runs apart.
  dense.prefix = dir.file("dense");
  sparse.prefix = dir.file("sparse");
  dense.solve(BundleAdjust::SPECIALK);
  sparse.solve(BundleAdjust::CHOLMOD);
  ASSERT_TRUE(dense.bundle->Converged());
  ASSERT_TRUE(sparse.bundle->Converged());
  EXPECT_NE(dense.output.find("\nStarting Error Propagation\n"), std::string::npos);
  EXPECT_NE(dense.output.find("\nError Propagation Complete\n"), std::string::npos);

  for (int i = 0; i < dense.net.GetNumPoints(); i++) {
    SurfacePoint d = dense.net.GetPoint(i)->GetAdjustedSurfacePoint();
    SurfacePoint s = sparse.net.GetPoint(i)->GetAdjustedSurfacePoint();
    double lat = d.GetLatSigmaDistance().GetMeters();
    SCOPED_TRACE(i);
    EXPECT_GT(lat, 0.0);
    EXPECT_NEAR(s.GetLatSigmaDistance().GetMeters(), lat, 1e-6 * lat);
    // The longitude difference is measured against the latitude sigma, which was just checked to
    // be above zero.
    EXPECT_NEAR(s.GetLonSigmaDistance().GetMeters(), d.GetLonSigmaDistance().GetMeters(),
                1e-6 * lat);
    EXPECT_NEAR(s.GetLocalRadiusSigma().GetMeters(), d.GetLocalRadiusSigma().GetMeters(),
                1e-6 * d.GetLocalRadiusSigma().GetMeters());
  }
  // Fixed points are held by their weights: far smaller sigmas than free ones.
  BundleAdjust::SigmaSummary latitude = dense.bundle->LatitudeSigmas();
  EXPECT_LT(latitude.minimum, latitude.maximum);
  EXPECT_LE(latitude.minimum, latitude.rms);
  EXPECT_GE(latitude.maximum, latitude.rms);
}

namespace {
  class BundleStatistics : public ::testing::Test {
    protected:
      TempDir dir;
  };
}

TEST_F(BundleStatistics, ResidualsPerImageAndSigmaExtremes) {
  BundleBlock block(dir);
  Adjustment run(block);
  ControlNet &net = run.net;
  // The point sigmas are summarized only with this switch on; the next test shows the result
  // without it.
  BundleAdjustTester::setErrorPropagation(*run.bundle, true);
  for (int i = 0; i < net.GetNumPoints(); i++) {
    ControlPoint *point = net.GetPoint(i);
    // Clears the residuals, so that the one set below is the only nonzero value among the used
    // measures.
    for (int m = 0; m < point->GetNumMeasures(); m++) point->GetMeasure(m)->SetResidual(0.0, 0.0);
    placePoint(net, i, 0.0, 1.0e-6, 1.0e-6, 5.0);
  }
  // The first point is ignored: the extremes start at the second.
  net.GetPoint(0)->SetIgnored(true);
  // Sigmas this large would take each maximum if the ignored point were counted.
  placePoint(net, 0, 0.0, 1.0, 1.0, 1.0e6);
  ControlPoint *point = net.GetPoint(1);
  ControlMeasure *measure = point->GetMeasure(0);
  measure->SetResidual(-0.5, 2.0);
  // The per-image statistics are indexed by the position of the serial number in the list.
  int image = run.list.SerialNumberIndex(measure->GetCubeSerialNumber());
  // A rejected point gives sigmas but no residuals.
  ControlPoint *rejected = net.GetPoint(2);
  rejected->GetMeasure(0)->SetResidual(9.0, 9.0);
  rejected->SetRejected(true);
  placePoint(net, 2, 0.0, 4.0e-6, 1.0e-6, 7.0);
  // Ties with point 2 in latitude and radius, and has the smallest longitude sigma of all.
  placePoint(net, 3, 0.0, 4.0e-6, 0.5e-6, 7.0);

  ASSERT_TRUE(run.bundle->ComputeBundleStatistics());
  ASSERT_EQ((int) run.bundle->ImageResiduals().size(), run.list.Size());
  Statistics const &samples = run.bundle->ImageSampleResiduals()[image];
  Statistics const &lines = run.bundle->ImageLineResiduals()[image];
  Statistics const &both = run.bundle->ImageResiduals()[image];
  // The residual was -0.5, so the statistics take absolute values.
  EXPECT_DOUBLE_EQ(samples.Maximum(), 0.5);
  EXPECT_DOUBLE_EQ(lines.Maximum(), 2.0);
  EXPECT_DOUBLE_EQ(both.Maximum(), 2.0);
  // The combined statistics receive the sample and the line residual of each measure as two
  // values.
  EXPECT_EQ(both.ValidPixels(), 2 * samples.ValidPixels());
  // One value of 0.5 among zeros: with n measures the mean square is 0.25 / n.
  EXPECT_DOUBLE_EQ(samples.Rms(), std::sqrt(0.25 / samples.ValidPixels()));

  BundleAdjust::SigmaSummary latitude = run.bundle->LatitudeSigmas();
  BundleAdjust::SigmaSummary radius = run.bundle->RadiusSigmas();
  BundleAdjust::SigmaSummary longitude = run.bundle->LongitudeSigmas();
  EXPECT_EQ(latitude.minimumPointId, net.GetPoint(1)->GetId());
  // Of the equal largest values the earlier point keeps the place.
  EXPECT_EQ(latitude.maximumPointId, net.GetPoint(2)->GetId());
  EXPECT_NEAR(latitude.maximum, 4.0e-6 * 3396190.0, 1e-6);
  EXPECT_EQ(radius.maximumPointId, net.GetPoint(2)->GetId());
  EXPECT_DOUBLE_EQ(radius.maximum, 7.0);
  EXPECT_DOUBLE_EQ(radius.minimum, 5.0);
  EXPECT_EQ(longitude.minimumPointId, net.GetPoint(3)->GetId());
  // Points 1 and 2 share the largest longitude sigma, 1.0e-6, and the earlier one is named.
  EXPECT_EQ(longitude.maximumPointId, net.GetPoint(1)->GetId());
  EXPECT_GT(latitude.rms, latitude.minimum);

  // A second call adds to the per-image statistics.
  std::int64_t count = samples.ValidPixels();
  // The reference samples points into the bundle's own statistics, so the count had to be copied
  // before this call.
  run.bundle->ComputeBundleStatistics();
  EXPECT_EQ(run.bundle->ImageSampleResiduals()[image].ValidPixels(), 2 * count);
}

TEST_F(BundleStatistics, AnImageWithoutUsedMeasuresHasNoRms) {
  BundleBlock block(dir);
  Adjustment run(block);
  std::string serial = block.serials[0];
  for (int i = 0; i < run.net.GetNumPoints(); i++) {
    ControlPoint *point = run.net.GetPoint(i);
    for (int m = 0; m < point->GetNumMeasures(); m++) {
      ControlMeasure *measure = point->GetMeasure(m);
      measure->SetResidual(0.25, 0.25);
      // The residual stays set on the rejected measure, so only the rejection can keep it out of
      // the statistics.
      if (measure->GetCubeSerialNumber() == serial) measure->SetRejected(true);
    }
  }
  ASSERT_TRUE(run.bundle->ComputeBundleStatistics());
  int image = run.list.SerialNumberIndex(serial);
  // With no values at all the result is the special pixel Null, not zero.
  EXPECT_EQ(run.bundle->ImageResiduals()[image].Rms(), Null);
  // The modulo wraps to the first image if the serial number is last in the list. All residuals
  // there are 0.25, so the RMS is 0.25 as well.
  EXPECT_DOUBLE_EQ(run.bundle->ImageResiduals()[(image + 1) % run.list.Size()].Rms(), 0.25);
  // Without error propagation the point sigmas are not summarized.
  EXPECT_EQ(run.bundle->LatitudeSigmas().minimumPointId, "");
}
