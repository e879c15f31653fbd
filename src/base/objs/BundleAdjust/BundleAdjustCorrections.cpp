// Applying the corrections of an iteration to the polynomials and the ground points.
#include "BundleAdjust.h"

#include <vector>

#include "Camera.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "Latitude.h"
#include "LeastSquares.h"
#include "Longitude.h"
#include "SerialNumberList.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"

namespace Orva {
  void BundleAdjust::applyParameterCorrections() {
    if (p_decompositionMethod == CHOLMOD) applyParameterCorrections_CHOLMOD();
    else applyParameterCorrections_SPECIALK();
  }

  /**
   * Adds this iteration's image corrections to the position and pointing
   * polynomials of every image that is not held. Images sharing a parameter
   * set (one observation) each take the correction; the totals grow once,
   * wherever the list puts the other images of the observation.
   */
  void BundleAdjust::applyImageCorrections() {
    ublas::vector<double> const &x = p_imageSolution;
    std::vector<bool> totalled(p_imageCorrections.size(), false);
    for (int i = 0; i < p_serialNumberList->Size(); i++) {
      if (p_heldImages > 0 &&
          p_heldSerialNumberList->HasSerialNumber(p_serialNumberList->SerialNumber(i))) {
        continue;
      }
      Camera *camera = p_controlNet->Camera(i);
      int first = ImageIndex(i);
      bool listed = first < (int) totalled.size();
      bool repeat = listed && totalled[first];
      if (listed) totalled[first] = true;
      int k = first;
      auto take = [&](double &coefficient) {
        coefficient += x(k);
        if (!repeat) p_imageCorrections(k) += x(k);
        k++;
      };

      if (p_spacecraftPositionSolveType != PositionNone) {
        SpicePosition *position = camera->instrumentPosition();
        std::vector<double> coefficients[3];
        position->GetPolynomial(coefficients[0], coefficients[1], coefficients[2]);
        for (std::vector<double> &axis : coefficients) {
          take(axis[0]);
          if (p_spacecraftPositionSolveType == PositionVelocity ||
              p_spacecraftPositionSolveType == PositionVelocityAcceleration) {
            take(axis[1]);
          }
          if (p_spacecraftPositionSolveType == PositionVelocityAcceleration) take(axis[2]);
        }
        position->SetPolynomial(coefficients[0], coefficients[1], coefficients[2]);
      }

      if (p_cmatrixSolveType != CameraNone) {
        SpiceRotation *rotation = camera->instrumentRotation();
        std::vector<double> coefficients[3];
        rotation->GetPolynomial(coefficients[0], coefficients[1], coefficients[2]);
        int angles = p_solveTwist ? 3 : 2;
        for (int a = 0; a < angles; a++) {
          for (int j = 0; j < p_solvedCameraCoefficients; j++) take(coefficients[a][j]);
        }
        rotation->SetPolynomial(coefficients[0], coefficients[1], coefficients[2]);
      }
    }
  }

  /**
   * Reflects a latitude (degrees) carried past a pole back onto the globe,
   * turning the longitude by 180 degrees, and brings the longitude into
   * 0 to 360.
   */
  void BundleAdjust::foldOverPole(double &latitude, double &longitude) {
    if (latitude < -90.0) {
      latitude = -180.0 - latitude;
      longitude += 180.0;
    }
    if (latitude > 90.0) {
      latitude = 180.0 - latitude;
      longitude += 180.0;
    }
    while (longitude > 360.0) longitude -= 360.0;
    while (longitude < 0.0) longitude += 360.0;
  }

  /**
   * Moves a point by its correction (latitude and longitude in radians,
   * radius in kilometers), reflecting a latitude carried past a pole, and
   * adds the correction to the point's total.
   */
  BundleAdjust::Vector3 BundleAdjust::correctPoint(ControlPoint *point,
                                                   Vector3 const &correction, int slot) {
    SurfacePoint surfacePoint = point->GetAdjustedSurfacePoint();
    double latitude = surfacePoint.GetLatitude().GetAngle(Angle::Degrees);
    double longitude = surfacePoint.GetLongitude().GetAngle(Angle::Degrees);
    double radius = surfacePoint.GetLocalRadius().GetMeters();

    latitude += correction(0) * 57.29577951308232;
    longitude += correction(1) * 57.29577951308232;
    foldOverPole(latitude, longitude);

    p_pointCorrections[slot] += correction;
    radius += correction(2) * 1000.0;

    surfacePoint.SetSphericalCoordinates(
        Latitude(latitude, Angle::Degrees),
        Longitude(longitude, Angle::Degrees, Longitude::PositiveEast, Longitude::Domain360),
        Distance(radius, Distance::Meters));
    point->SetAdjustedSurfacePoint(surfacePoint);
    return correction;
  }

  void BundleAdjust::applyParameterCorrections_SPECIALK() {
    applyImageCorrections();
    forEachSolvedPoint([this](int, ControlPoint &point, int slot) {
      // The point's correction: NIC - Q x.
      Vector3 &NIC = p_pointNICs[slot];
      ublas::compressed_matrix<double> const &Q = p_Qs_SPECIALK[slot];
      for (auto row = Q.begin1(); row != Q.end1(); ++row) {
        for (auto it = row.begin(); it != row.end(); ++it) {
          NIC(it.index1()) -= *it * p_imageSolution(it.index2());
        }
      }
      correctPoint(&point, NIC, slot);
    });
  }

  void BundleAdjust::applyParameterCorrections_CHOLMOD() {
    applyImageCorrections();
    forEachSolvedPoint([this](int, ControlPoint &point, int slot) {
      Vector3 &NIC = p_pointNICs[slot];
      product_AV(-1.0, NIC, p_Qs_CHOLMOD[slot], p_imageSolution);
      correctPoint(&point, NIC, slot);
    });
  }

  /**
   * Splits the accumulated solution of the sparse least-squares solver into
   * image totals and three totals per non-ignored point; held images, whose
   * polynomials are never corrected, keep totals of 0. Solvers that keep no
   * accumulated solution (SVD, QR) give nothing to split.
   */
  void BundleAdjust::GetSparseParameterCorrections() {
    if (!p_leastSquares) return;
    std::vector<double> const &solution = p_leastSquares->Corrections();
    int v = p_controlNet->GetNumValidPoints();
    int m = (int) solution.size() - 3 * v;
    if (solution.empty() || m < 0) return;

    Vector3 zero;
    zero.clear();
    p_pointCorrections.assign(v, zero);
    p_parameterCorrections = solution;
    p_imageCorrections.resize(m, true);
    std::vector<bool> held = heldColumns();
    for (int i = 0; i < m; i++) {
      p_imageCorrections(i) = i < (int) held.size() && held[i] ? 0.0 : solution[i];
    }

    int slot = 0;
    for (int i = 0; i < p_controlNet->GetNumPoints(); i++) {
      if (networkPoint(i)->IsIgnored()) continue;
      for (int c = 0; c < 3; c++) p_pointCorrections[slot](c) = solution[m + 3 * slot + c];
      slot++;
    }
  }
}
