#include "CameraFocalPlaneMap.h"

#include <cmath>

#include "Camera.h"
#include "iException.h"
#include "iString.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"

namespace Orva {

  //! A map whose coefficients come through the camera's kernel values.
  CameraFocalPlaneMap::CameraFocalPlaneMap(Camera *parent, const int naifIkCode) {
    Init(parent, naifIkCode);
  }

  //! A map without a camera: the coefficients come from the kernel pool.
  CameraFocalPlaneMap::CameraFocalPlaneMap(const int naifIkCode) {
    Init(0, naifIkCode);
  }

  CameraFocalPlaneMap::~CameraFocalPlaneMap() {
  }

  /**
   * Reads the four transforms, INS<code>_TRANSX, _TRANSY, _ITRANSS and
   * _ITRANSL, or IDEAL_TRANSX, ... for code 0, and registers with the camera.
   */
  void CameraFocalPlaneMap::Init(Camera *parent, const int naifIkCode) {
    p_camera = parent;
    p_detectorLineOrigin = 0.0;
    p_detectorSampleOrigin = 0.0;
    p_focalPlaneX = p_focalPlaneY = 0.0;
    p_detectorLine = p_detectorSample = 0.0;
    p_centeredDetectorSample = p_centeredDetectorLine = 0.0;
    p_detectorLineOffset = 0.0;
    p_detectorSampleOffset = 0.0;

    std::string prefix = naifIkCode != 0 ? "INS" + iString(naifIkCode) + "_" : "IDEAL_";
    std::string xkey = prefix + "TRANSX";
    std::string ykey = prefix + "TRANSY";
    std::string skey = prefix + (naifIkCode != 0 ? "ITRANSS" : "TRANSS");
    std::string lkey = prefix + (naifIkCode != 0 ? "ITRANSL" : "TRANSL");

    if (parent != 0) {
      for (int i = 0; i < 3; i++) {
        p_transx[i] = parent->GetDouble(xkey, i);
        p_transy[i] = parent->GetDouble(ykey, i);
        p_itranss[i] = parent->GetDouble(skey, i);
        p_itransl[i] = parent->GetDouble(lkey, i);
      }
      parent->SetFocalPlaneMap(this);
    }
    else {
      readPool(xkey, p_transx);
      readPool(ykey, p_transy);
      readPool(skey, p_itranss);
      readPool(lkey, p_itransl);
    }
  }

  //! The three values of a kernel-pool variable.
  void CameraFocalPlaneMap::readPool(std::string const &key, double values[3]) {
    NaifStatus::CheckErrors();
    SpiceInt n = 0;
    SpiceBoolean found = 0;
    gdpool_c(key.c_str(), 0, 3, &n, values, &found);
    NaifStatus::CheckErrors();
    if (!found || n < 3) {
      throw iException::Message(iException::IoError, "Can not find [" + key + "] in text kernels",
                                "CameraFocalPlaneMap", __LINE__);
    }
  }

  //! Detector position to distorted focal-plane x and y (mm).
  bool CameraFocalPlaneMap::SetDetector(const double dx, const double dy) {
    p_detectorSample = dx;
    p_detectorLine = dy;
    p_centeredDetectorSample = dx - p_detectorSampleOrigin;
    p_centeredDetectorLine = dy - p_detectorLineOrigin;
    p_focalPlaneX = p_transx[0] + p_transx[1] * p_centeredDetectorSample +
                    p_transx[2] * p_centeredDetectorLine;
    p_focalPlaneY = p_transy[0] + p_transy[1] * p_centeredDetectorSample +
                    p_transy[2] * p_centeredDetectorLine;
    return true;
  }

  //! Distorted focal-plane x and y (mm) to detector position.
  bool CameraFocalPlaneMap::SetFocalPlane(const double dx, const double dy) {
    p_focalPlaneX = dx;
    p_focalPlaneY = dy;
    p_centeredDetectorSample = p_itranss[0] + p_itranss[1] * dx + p_itranss[2] * dy;
    p_centeredDetectorLine = p_itransl[0] + p_itransl[1] * dx + p_itransl[2] * dy;
    p_detectorSample = p_centeredDetectorSample + p_detectorSampleOrigin;
    p_detectorLine = p_centeredDetectorLine + p_detectorLineOrigin;
    return true;
  }

  /**
   * 1 when x follows the detector sample, 2 when it follows the line: the
   * larger of the two signed coefficients decides.
   */
  int CameraFocalPlaneMap::FocalPlaneXDependency() {
    return p_transx[1] > p_transx[2] ? 1 : 2;
  }

  namespace {
    //! The sign of the coefficient of larger magnitude; the second on a tie.
    double signOfLarger(double a, double b) {
      double v = std::fabs(a) > std::fabs(b) ? a : b;
      return v < 0.0 ? -1.0 : 1.0;
    }
  }

  //! The sign of the dominant coefficient of x.
  double CameraFocalPlaneMap::SignMostSigX() {
    return signOfLarger(p_transx[1], p_transx[2]);
  }

  //! The sign of the dominant coefficient of y.
  double CameraFocalPlaneMap::SignMostSigY() {
    return signOfLarger(p_transy[1], p_transy[2]);
  }
}
