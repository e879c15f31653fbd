// A-posteriori sigmas of the adjusted points and the statistics of a run.

#include "BundleAdjust.h"

#include <cmath>
#include <cstdio>

#include <boost/numeric/ublas/matrix_proxy.hpp>

#include "BundleAdjustCholmod.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "LeastSquares.h"
#include "SerialNumberList.h"
#include "SurfacePoint.h"

namespace Orva {
  namespace {
    //! T = Q N⁻¹ Q' for a 3 x n coupling matrix and the stored upper triangle of N⁻¹.
    ublas::matrix<double> couplingCovariance(ublas::compressed_matrix<double> const &Q,
                                             BundleAdjust::NormalMatrix const &inverse) {
      int n = (int) inverse.size1();
      ublas::matrix<double> QN(3, n, 0.0);
      for (auto row = Q.begin1(); row != Q.end1(); ++row) {
        for (auto it = row.begin(); it != row.end(); ++it) {
          int r = (int) it.index1(), k = (int) it.index2();
          double q = *it;
          for (int j = 0; j < n; j++) QN(r, j) += q * inverse(k, j);
        }
      }
      ublas::matrix<double> T(3, 3, 0.0);
      for (auto row = Q.begin1(); row != Q.end1(); ++row) {
        for (auto it = row.begin(); it != row.end(); ++it) {
          int c = (int) it.index1(), k = (int) it.index2();
          for (int r = 0; r < 3; r++) T(r, c) += QN(r, k) * *it;
        }
      }
      return T;
    }

    //! Notes a point's sigma; the first point sets both extremes, ties keep the earlier point.
    void noteSigma(double &minimum, std::string &minimumId, double &maximum,
                   std::string &maximumId, double value, std::string const &id, bool first) {
      if (first || value > maximum) {
        maximum = value;
        maximumId = id;
      }
      if (first || value < minimum) {
        minimum = value;
        minimumId = id;
      }
    }
  }

  /**
   * The driver's error-propagation step after a converged run: the point
   * sigmas and the processor seconds they took. A run that stopped short of
   * convergence keeps the sigmas of the points' own normal blocks, which the
   * statistics and reports read in meters: the points take the target's
   * radii for them.
   */
  void BundleAdjust::propagateConvergedErrors() {
    if (!p_errorPropagation) return;
    if (!p_converged) {
      for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
        ControlPoint *point = networkPoint(i);
        if (point->IsIgnored()) continue;
        SurfacePoint surfacePoint = point->GetAdjustedSurfacePoint();
        giveBodyRadii(surfacePoint);
        point->SetAdjustedSurfacePoint(surfacePoint);
      }
      return;
    }
    double start = clockSeconds();
    std::printf("\nStarting Error Propagation\n");
    std::fflush(stdout);
    errorPropagation();
    std::printf("\nError Propagation Complete\n");
    p_errorPropagationElapsedTime = clockSeconds() - start;
  }

  /**
   * Sigmas in meters need the body's radii on the point; points whose a-priori
   * position was computed from the measures carry none, so the adjusted
   * point takes the radii of the adjustment's target.
   */
  void BundleAdjust::giveBodyRadii(SurfacePoint &surfacePoint) const {
    if (p_bodyRadii[0].Valid() && p_bodyRadii[1].Valid() && p_bodyRadii[2].Valid()) {
      surfacePoint.SetRadii(p_bodyRadii[0], p_bodyRadii[1], p_bodyRadii[2]);
    }
  }

  bool BundleAdjust::errorPropagation() {
    if (p_decompositionMethod == CHOLMOD) return errorPropagation_CHOLMOD();
    return errorPropagation_SPECIALK();
  }

  /**
   * Adds a point's share of the image-parameter covariance, T = Q N⁻¹ Q',
   * to its own inverse normal block and stores the scaled sigmas in meters.
   */
  void BundleAdjust::propagatePointSigmas(ControlPoint *point, ublas::matrix<double> const &T,
                                          double s2) {
    SurfacePoint surfacePoint = point->GetAdjustedSurfacePoint();
    double a = surfacePoint.GetLatSigma().GetAngle(Angle::Radians);
    double b = surfacePoint.GetLonSigma().GetAngle(Angle::Radians);
    double c = surfacePoint.GetLocalRadiusSigma().GetMeters();
    double latitude = surfacePoint.GetLatitude().GetAngle(Angle::Radians);

    double latitudeSigma = std::sqrt((a * a + T(0, 0)) * s2) * p_radiansToMeters;
    double longitudeSigma =
        std::sqrt((b * b + T(1, 1)) * s2) * p_radiansToMeters * std::cos(latitude);
    double radiusSigma = std::sqrt((c * c + T(2, 2)) * s2) * 1000.0;

    giveBodyRadii(surfacePoint);
    surfacePoint.SetSphericalSigmasDistance(Distance(latitudeSigma, Distance::Meters),
                                            Distance(longitudeSigma, Distance::Meters),
                                            Distance(radiusSigma, Distance::Meters));
    point->SetAdjustedSurfacePoint(surfacePoint);
  }

  //! Point sigmas from the dense inverse; false, nothing changed, when it fails.
  bool BundleAdjust::errorPropagation_SPECIALK() {
    if (!CholeskyUT_NOSQR_Inverse()) return false;
    double s2 = p_sigma0 * p_sigma0;
    forEachSolvedPoint([&](int, ControlPoint &point, int slot) {
      propagatePointSigmas(&point, couplingCovariance(p_Qs_SPECIALK[slot], p_normals), s2);
    });
    return true;
  }

  /**
   * Point sigmas from the inverse by column solves of the sparse factor;
   * the sparse normal structures are freed first, as they are not needed.
   */
  bool BundleAdjust::errorPropagation_CHOLMOD() {
    CholmodState &state = *p_cholmod;
    if (state.started) {
      if (state.triplet) cholmod_free_triplet(&state.triplet, &state.common);
      if (state.normal) cholmod_free_sparse(&state.normal, &state.common);
    }
    p_sparseNormals.wipe();
    cholmod_Inverse();

    double s2 = p_sigma0 * p_sigma0;
    ublas::compressed_matrix<double> Qc(3, p_imageParameters);
    forEachSolvedPoint([&](int, ControlPoint &point, int slot) {
      Qc.clear();
      p_Qs_CHOLMOD[slot].copyToBoost(Qc);
      propagatePointSigmas(&point, couplingCovariance(Qc, p_normals), s2);
    });
    return true;
  }

  /**
   * Point sigmas of the least-squares path from the solver's inverse normal
   * matrix, already scaled by sigma0 squared; point columns follow the
   * image columns, three per non-ignored point.
   */
  void BundleAdjust::SetPostBundleSigmas() {
    LeastSquares::SparseMatrix const &V = p_leastSquares->NormalMatrix();
    int i = p_imageColumns;
    for (int p = 0; p < p_controlNet->GetNumPoints(); p++) {
      ControlPoint *point = networkPoint(p);
      if (point->IsIgnored()) continue;
      SurfacePoint surfacePoint = point->GetAdjustedSurfacePoint();
      double latitude = surfacePoint.GetLatitude().GetAngle(Angle::Radians);
      double latitudeSigma = std::sqrt(V(i, i)) * p_radiansToMeters;
      double longitudeSigma = std::sqrt(V(i + 1, i + 1)) * p_radiansToMeters * std::cos(latitude);
      giveBodyRadii(surfacePoint);
      surfacePoint.SetSphericalSigmasDistance(
          Distance(latitudeSigma, Distance::Meters), Distance(longitudeSigma, Distance::Meters),
          Distance(std::sqrt(V(i + 2, i + 2)), Distance::Kilometers));
      point->SetAdjustedSurfacePoint(surfacePoint);
      i += 3;
    }
  }

  /**
   * Per-image RMS of the absolute residuals of the used measures and, with
   * error propagation by a method that keeps an inverse, the RMS and
   * extremes of the points' adjusted sigmas.
   */
  bool BundleAdjust::ComputeBundleStatistics() {
    std::size_t images = (std::size_t) p_serialNumberList->Size();
    p_rmsImageSampleResiduals.resize(images);
    p_rmsImageLineResiduals.resize(images);
    p_rmsImageResiduals.resize(images);

    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = networkPoint(i);
      if (point->IsIgnored() || point->IsRejected()) continue;
      for (int j = 0; j < point->GetNumMeasures(); j++) {
        ControlMeasure *measure = networkMeasure(i, j);
        if (measure->IsIgnored() || measure->IsRejected()) continue;
        double s = std::fabs(measure->GetSampleResidual());
        double l = std::fabs(measure->GetLineResidual());
        int k = p_serialNumberList->SerialNumberIndex(measure->GetCubeSerialNumber());
        p_rmsImageSampleResiduals[k].AddData(&s, 1);
        p_rmsImageLineResiduals[k].AddData(&l, 1);
        p_rmsImageResiduals[k].AddData(&l, 1);
        p_rmsImageResiduals[k].AddData(&s, 1);
      }
    }

    // Methods without an inverse give their points no sigmas to summarize.
    if (!p_errorPropagation || !keepsInverse()) return true;

    Statistics latitudes, longitudes, radii;
    bool first = true;
    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = networkPoint(i);
      if (point->IsIgnored()) continue;
      SurfacePoint const &surfacePoint = point->GetAdjustedSurfacePoint();
      double a = surfacePoint.GetLatSigmaDistance().GetMeters();
      double b = surfacePoint.GetLonSigmaDistance().GetMeters();
      double c = surfacePoint.GetLocalRadiusSigma().GetMeters();
      latitudes.AddData(&a, 1);
      longitudes.AddData(&b, 1);
      radii.AddData(&c, 1);
      std::string id = point->GetId();
      noteSigma(p_minSigmaLatitude, p_minSigmaLatitudePointId, p_maxSigmaLatitude,
                p_maxSigmaLatitudePointId, a, id, first);
      noteSigma(p_minSigmaLongitude, p_minSigmaLongitudePointId, p_maxSigmaLongitude,
                p_maxSigmaLongitudePointId, b, id, first);
      noteSigma(p_minSigmaRadius, p_minSigmaRadiusPointId, p_maxSigmaRadius,
                p_maxSigmaRadiusPointId, c, id, first);
      first = false;
    }
    p_rmsSigmaLatitude = latitudes.Rms();
    p_rmsSigmaLongitude = longitudes.Rms();
    p_rmsSigmaRadius = radii.Rms();
    return true;
  }
}
