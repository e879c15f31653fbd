#include "PhotoModel.h"

#include <algorithm>
#include <cmath>

#include "ModelPlugin.h"

namespace Orva {

  //! Reads the model name from the description; standard conditions off.
  PhotoModel::PhotoModel(Pvl &pvl) {
    p_algName = ModelPlugin::AlgorithmName(pvl, "PhotometricModel", "PhtName", "PhotoModel");
  }

  PhotoModel::~PhotoModel() {
  }

  void PhotoModel::SetStandardConditions(bool standard) {
    p_standardConditions = standard;
  }

  void PhotoModel::SetPhotoL(double) {}
  void PhotoModel::SetPhotoK(double) {}
  void PhotoModel::SetPhotoHg1(double) {}
  void PhotoModel::SetPhotoHg2(double) {}
  void PhotoModel::SetPhotoBh(double) {}
  void PhotoModel::SetPhotoCh(double) {}
  void PhotoModel::SetPhotoWh(double) {}
  void PhotoModel::SetPhotoHh(double) {}
  void PhotoModel::SetPhotoB0(double) {}
  void PhotoModel::SetPhotoTheta(double) {}
  void PhotoModel::SetOldTheta(double) {}
  void PhotoModel::SetPhoto0B0Standard(std::string const &) {}
  void PhotoModel::SetPhotoPhaseList(std::string) {}
  void PhotoModel::SetPhotoKList(std::string) {}
  void PhotoModel::SetPhotoLList(std::string) {}
  void PhotoModel::SetPhotoPhaseCurveList(std::string) {}

  //! The photometric function's value for the three angles, in degrees.
  double PhotoModel::CalcSurfAlbedo(double phase, double incidence, double emission) {
    return PhotometricFunction(phase, incidence, emission);
  }

  /**
   * The arccosine in radians, clamped: above 1 (and for a value that is not a
   * number) it is 0, below -1 it is pi.
   */
  double PhotoModel::PhtAcos(double cosang) {
    if (std::fabs(cosang) <= 1.0) return std::acos(cosang);
    if (cosang < -1.0) return std::acos(-1.0);
    return std::acos(1.0);
  }

  /**
   * The steepness of the photometric function against a tilt of the surface:
   * central differences over tilts of 0.02 degrees about two perpendicular
   * axes, per degree of tilt, never below 1e-15.
   */
  double PhotoModel::PhtTopder(double phase, double incidence, double emission) {
    double const epsRad = 0.00034906585039886593;
    double const toRad = M_PI / 180.0;
    double i = incidence * toRad;
    double e = emission * toRad;
    double p = phase * toRad;

    double cosAz = 1.0;
    if (incidence != 0.0 && emission != 0.0) {
      cosAz = (std::cos(p) - std::cos(i) * std::cos(e)) / (std::sin(e) * std::sin(i));
    }
    double az = PhtAcos(cosAz);

    auto acosd = [](double v) {
      return PhtAcos(std::max(-1.0, std::min(v, 1.0))) * 180.0 / M_PI;
    };
    double s = std::sin(epsRad);
    double k = std::cos(epsRad);

    double f1 = CalcSurfAlbedo(phase, acosd(s * std::sin(i) + k * std::cos(i)),
                               acosd(s * std::sin(e) * cosAz + k * std::cos(e)));
    double f2 = CalcSurfAlbedo(phase, acosd(-s * std::sin(i) + k * std::cos(i)),
                               acosd(-s * std::sin(e) * cosAz + k * std::cos(e)));
    double f3 = CalcSurfAlbedo(phase, acosd(k * std::cos(i)),
                               acosd(s * std::sin(az) * std::sin(e) + k * std::cos(e)));
    double f4 = CalcSurfAlbedo(phase, acosd(k * std::cos(i)),
                               acosd(-s * std::sin(az) * std::sin(e) + k * std::cos(e)));

    double dx = (f1 - f2) / 0.04;
    double dy = (f3 - f4) / 0.04;
    return std::sqrt(std::max(dx * dx + dy * dy, 1.0e-30));
  }
}
