#include "LineScanCameraSkyMap.h"

#include <cmath>

#include "Camera.h"
#include "CameraDetectorMap.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"
#include "iTime.h"
#include "LineScanLineOffset.h"
#include "RegulaFalsi.h"

namespace Orva {

  LineScanCameraSkyMap::LineScanCameraSkyMap(Camera *parent) : CameraSkyMap(parent) {
  }

  LineScanCameraSkyMap::~LineScanCameraSkyMap() {
  }

  /**
   * At time et: the direction's focal-plane position and how far its image
   * falls from the sensor line (detector line offset minus detector line),
   * and whether it lies in front of the camera.
   */
  bool LineScanCameraSkyMap::probe(double et, double ra, double dec, double &offset,
                                   double &ux, double &uy, bool &front) {
    p_camera->SetTime(iTime(et));
    p_camera->Sensor::SetRightAscensionDeclination(ra, dec);
    double lookC[3];
    p_camera->LookDirection(lookC);
    front = inFront(lookC);
    return lineScanLineOffset(*p_camera, lookC, ux, uy, offset);
  }

  //! Finds the time the sensor line crosses the direction; false when it never does.
  bool LineScanCameraSkyMap::SetSky(const double ra, const double dec) {
    double cacheStart = p_camera->CacheStartTime().Et();
    double cacheEnd = p_camera->CacheEndTime().Et();
    double ux, uy, startOffset, endOffset;
    bool front;
    if (!probe(cacheStart, ra, dec, startOffset, ux, uy, front)) return false;
    if (!probe(cacheEnd, ra, dec, endOffset, ux, uy, front)) return false;
    startOffset = lineScanEndOffset(startOffset);
    endOffset = lineScanEndOffset(endOffset);
    if ((startOffset < 0.0 && endOffset < 0.0) || (startOffset > 0.0 && endOffset > 0.0)) {
      return false;
    }

    RegulaFalsi bracket(cacheStart, startOffset, cacheEnd, endOffset);
    double tolerance = p_camera->DetectorMap()->LineRate() / 10.0;

    for (int j = 0; j < 30; j++) {
      double t = bracket.next();
      double offset;
      if (!probe(t, ra, dec, offset, ux, uy, front)) return false;
      double step = bracket.update(t, offset);
      if (std::fabs(step) < tolerance || offset == 0.0) {
        // The opposite direction crosses the sensor line at the same time.
        if (!front) return false;
        p_focalPlaneX = ux;
        p_focalPlaneY = uy;
        return true;
      }
    }
    return false;
  }
}
