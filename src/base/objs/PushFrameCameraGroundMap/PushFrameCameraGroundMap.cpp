#include "PushFrameCameraGroundMap.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"
#include "Distance.h"
#include "iException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "PushFrameCameraDetectorMap.h"
#include "SurfacePoint.h"

namespace Orva {

  namespace {
    //! A probe's distance; one that is not a number counts as the farthest.
    double probe(double distance) {
      return std::isnan(distance) ? DBL_MAX : distance;
    }
  }

  PushFrameCameraGroundMap::PushFrameCameraGroundMap(Camera *parent, bool evenFramelets)
      : CameraGroundMap(parent), p_evenFrameletParity(evenFramelets) {
  }

  PushFrameCameraGroundMap::~PushFrameCameraGroundMap() {
  }

  PushFrameCameraDetectorMap *PushFrameCameraGroundMap::detectorMap() const {
    PushFrameCameraDetectorMap *map =
      dynamic_cast<PushFrameCameraDetectorMap *>(p_camera->DetectorMap());
    if (map == 0) {
      throw iException::Message(iException::ProgrammerError,
                                "A push-frame ground map needs a push-frame detector map",
                                "PushFrameCameraGroundMap.cpp", __LINE__);
    }
    return map;
  }

  //! The slant distance (km) to the point at the framelet's time; the largest double when unseen.
  double PushFrameCameraGroundMap::FindSpacecraftDistance(int framelet,
                                                          const SurfacePoint &surfacePoint) {
    detectorMap()->SetFramelet(framelet);
    if (!p_camera->Sensor::SetGround(surfacePoint, false)) return DBL_MAX;
    return probe(p_camera->SlantDistance());
  }

  /**
   * The squared distance in lines between the point's image in the framelet
   * and the framelet's middle line; the largest double when it cannot be
   * mapped.
   */
  double PushFrameCameraGroundMap::FindDistance(int framelet, const SurfacePoint &surfacePoint) {
    PushFrameCameraDetectorMap *detector = detectorMap();
    detector->SetFramelet(framelet);
    if (!p_camera->Sensor::SetGround(surfacePoint, false)) return DBL_MAX;

    double look[3];
    p_camera->LookDirection(look);
    // The look direction crosses the focal plane at z = z direction x focal length.
    CameraDistortionMap *distortion = p_camera->DistortionMap();
    double scale = distortion->UndistortedFocalPlaneZ() / look[2];
    double ux = scale * look[0];
    double uy = scale * look[1];

    if (!distortion->SetUndistortedFocalPlane(ux, uy)) return DBL_MAX;
    CameraFocalPlaneMap *focal = p_camera->FocalPlaneMap();
    if (!focal->SetFocalPlane(distortion->FocalPlaneX(), distortion->FocalPlaneY())) {
      return DBL_MAX;
    }
    detector->SetDetector(focal->DetectorSample(), focal->DetectorLine());

    double off = detector->FrameletLine() -
                 0.5 * detector->FrameletHeight() / detector->LineScaleFactor();
    return probe(off * off);
  }

  //! The framelet search, then the ground point with the local radius in place of the point's.
  bool PushFrameCameraGroundMap::SetGround(const SurfacePoint &surfacePoint) {
    return SetGround(surfacePoint.GetLatitude(), surfacePoint.GetLongitude());
  }

  /**
   * Finds the framelet that sees the point, makes it current and computes
   * the undistorted focal-plane position; false when either search fails or
   * the point is hidden.
   */
  bool PushFrameCameraGroundMap::SetGround(const Latitude &lat, const Longitude &lon) {
    PushFrameCameraDetectorMap *detector = detectorMap();
    Distance radius(p_camera->LocalRadius(lat, lon));
    if (!radius.Valid()) return false;
    SurfacePoint point(lat, lon, radius);

    // Coarse search by slant distance, biased toward the nearer end.
    int frameletCount = detector->TotalFramelets();
    int a = 1, b = frameletCount;
    double da = FindSpacecraftDistance(a, point);
    double db = FindSpacecraftDistance(b, point);
    bool found = false;
    for (int pass = 0; pass < 30 && !found; pass++) {
      double r = da / db;
      double bias;
      if (r < 1.0) {
        bias = r - 0.5;
        if (bias > 0.0) bias = 0.0;
      }
      else {
        bias = (r - 1.0) / r - 0.5;
        if (bias < 0.0) bias = 0.0;
      }
      int half = std::abs(a - b) / 2;
      int guess = a + static_cast<int>(half + bias * half);
      double dg = FindSpacecraftDistance(guess, point);
      if (da > db) {
        a = (guess == a) ? a + 1 : guess;
        da = dg;
      }
      else {
        b = guess;
        db = dg;
      }
      found = (a == b);
    }
    if (!found) return false;

    // Keep the framelets of one parity, within the cube's framelets.
    bool aEven = (a % 2 == 0);
    int framelet = a;
    if (detector->FrameletsInTimeOrder()) {
      if (p_evenFrameletParity != aEven) framelet = a + 1;
    }
    else if (p_evenFrameletParity == aEven) {
      framelet = a + 1;
    }
    if (framelet > frameletCount) framelet -= 2;
    if (framelet < 1) return false;

    // Fine search by framelet line, two framelets at a time; a framelet
    // outside the cube counts as the farthest, so it is never the answer.
    auto distance = [&](int k) {
      return (k < 1 || k > frameletCount) ? DBL_MAX : FindDistance(k, point);
    };
    int answer = framelet;
    double d0 = distance(framelet);
    int c = framelet + 2, step = 2;
    double dc = distance(c);
    if (dc > d0) {
      c = framelet - 2;
      dc = distance(c);
      step = -2;
    }
    if (!(d0 < dc)) {
      for (int pass = 1; ; pass++) {
        int next = c + step;
        double dn = distance(next);
        if (c <= 0 || c > frameletCount) return false;
        if (dc < dn || pass == 30) {
          answer = c;
          break;
        }
        c = next;
        dc = dn;
      }
    }

    detector->SetFramelet(answer);
    return CameraGroundMap::SetGround(point);
  }
}
