#include "LineScanCameraGroundMap.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "AlphaCube.h"
#include "Camera.h"
#include "CameraDetectorMap.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"
#include "Distance.h"
#include "iTime.h"
#include "LineScanLineOffset.h"
#include "Latitude.h"
#include "Longitude.h"
#include "RegulaFalsi.h"
#include "SurfacePoint.h"

namespace Orva {

  LineScanCameraGroundMap::LineScanCameraGroundMap(Camera *cam) : CameraGroundMap(cam) {
  }

  LineScanCameraGroundMap::~LineScanCameraGroundMap() {
  }

  /**
   * One trial time: moves the camera there and onto the point, and gives the
   * point's undistorted focal-plane position and its line offset. False when
   * the point is not seen (with backCheck, also from behind) or a map fails.
   */
  bool LineScanCameraGroundMap::probe(double et, const SurfacePoint &point, bool backCheck,
                                      double &offset, double &ux, double &uy) {
    p_camera->SetTime(iTime(et));
    if (!p_camera->Sensor::SetGround(point, backCheck)) return false;
    double lookC[3];
    p_camera->LookDirection(lookC);
    return lineScanLineOffset(*p_camera, lookC, ux, uy, offset);
  }

  /**
   * A window end: the line offset, the spacecraft's distance to the point,
   * and whether the ray towards the point first meets the body far from it
   * (the point is hidden from there). False when the point cannot be set or
   * the focal-plane map fails.
   */
  bool LineScanCameraGroundMap::probeEnd(double et, const SurfacePoint &point, double lat,
                                         double lon, double &distance, bool &hidden,
                                         double &offset) {
    p_camera->SetTime(iTime(et));
    if (!p_camera->Sensor::SetGround(point, false)) return false;
    double lookC[3];
    p_camera->LookDirection(lookC);
    CameraDistortionMap *distortion = p_camera->DistortionMap();
    double ux, uy;
    lineScanFocalPlane(*distortion, lookC, ux, uy);

    double spacecraft[3], ground[3];
    p_camera->InstrumentPosition(spacecraft);
    p_camera->Coordinate(ground);
    double d[3] = {spacecraft[0] - ground[0], spacecraft[1] - ground[1],
                   spacecraft[2] - ground[2]};
    distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);

    p_camera->SetLookDirection(lookC);
    hidden = std::fabs(p_camera->UniversalLatitude() - lat) > 45.0 ||
             std::fabs(p_camera->UniversalLongitude() - lon) > 180.0;

    CameraFocalPlaneMap *focal = p_camera->FocalPlaneMap();
    double dx = ux, dy = uy;
    if (distortion->SetUndistortedFocalPlane(ux, uy)) {
      dx = distortion->FocalPlaneX();
      dy = distortion->FocalPlaneY();
    }
    if (!focal->SetFocalPlane(dx, dy)) return false;
    offset = focal->DetectorLineOffset() - focal->DetectorLine();
    return true;
  }

  /**
   * Searches for the time at which the sensor line sees the point, in
   * windows of lines about approxLine (negative: the whole cache at once),
   * and stores the focal-plane position seen then.
   */
  LineScanCameraGroundMap::FocalPlaneSearchResult
  LineScanCameraGroundMap::FindFocalPlane(const int &approxLine,
                                          const SurfacePoint &surfacePoint) {
    double cacheStart = p_camera->CacheStartTime().Et();
    double cacheEnd = p_camera->CacheEndTime().Et();

    double approxTime = 0.0, lineRate = 0.0;
    if (approxLine >= 0) {
      p_camera->DetectorMap()->SetParent(p_camera->p_alphaCube->AlphaSamples() / 2, approxLine);
      approxTime = p_camera->Time().Et();
      lineRate = p_camera->DetectorMap()->LineRate();
    }

    double lat = surfacePoint.GetLatitude().GetAngle(Angle::Degrees);
    double lon = surfacePoint.GetLongitude().GetAngle(Angle::Degrees);

    // Counted in 64 bits: 30 doublings of 100 do not fit 32.
    uint64_t halfWindow = 100;
    bool hitStart = false, hitEnd = false;
    double start = cacheStart, end = cacheEnd, startOffset = 0.0, endOffset = 0.0;
    for (int attempt = 0; ; attempt++) {
      start = cacheStart;
      end = cacheEnd;
      if (approxTime != 0.0) {
        double d = halfWindow * lineRate;
        start = approxTime - d;
        end = approxTime + d;
      }
      if (start <= cacheStart) {
        start = cacheStart;
        hitStart = true;
      }
      if (end >= cacheEnd) {
        end = cacheEnd;
        hitEnd = true;
      }

      double startDistance, endDistance;
      bool startHidden, endHidden;
      if (!probeEnd(start, surfacePoint, lat, lon, startDistance, startHidden, startOffset) ||
          !probeEnd(end, surfacePoint, lat, lon, endDistance, endHidden, endOffset)) {
        return NotFound;
      }

      if (startHidden != endHidden) {
        double ux, uy;
        if (endDistance > startDistance) {
          end = start + (end - start) * 0.5;
          if (!probe(end, surfacePoint, false, endOffset, ux, uy)) return NotFound;
        }
        else {
          start = end + (end - start) * (-0.5);
          if (!probe(start, surfacePoint, false, startOffset, ux, uy)) return NotFound;
        }
      }

      startOffset = lineScanEndOffset(startOffset);
      endOffset = lineScanEndOffset(endOffset);
      bool bracketed = !((startOffset < 0.0 && endOffset < 0.0) ||
                         (startOffset > 0.0 && endOffset > 0.0));
      if (bracketed) break;
      if (hitStart || hitEnd) return OutsideCache;
      halfWindow *= 2;
      if (attempt == 29) return NotFound;
    }

    RegulaFalsi bracket(start, startOffset, end, endOffset);
    double tolerance = p_camera->DetectorMap()->LineRate() / 10.0;

    bool confirmed = false;
    for (int j = 0; j < 30; j++) {
      double t = bracket.next();
      double offset, ux, uy;
      if (!probe(t, surfacePoint, confirmed, offset, ux, uy)) return NotFound;
      double step = bracket.update(t, offset);
      if (std::fabs(step) < tolerance || offset == 0.0) {
        if (confirmed) {
          p_focalPlaneX = ux;
          p_focalPlaneY = uy;
          return Found;
        }
        confirmed = true;
      }
    }
    return NotFound;
  }

  //! Kilometres from the spacecraft at a line's time to the point; DBL_MAX when not seen.
  double LineScanCameraGroundMap::FindSpacecraftDistance(int line,
                                                         const SurfacePoint &surfacePoint) {
    p_camera->DetectorMap()->SetParent(p_camera->p_alphaCube->AlphaSamples() / 2, line);
    if (!p_camera->Sensor::SetGround(surfacePoint, false)) return DBL_MAX;
    return p_camera->SlantDistance();
  }

  /**
   * Searches the whole cache; when the cache ends do not bracket the point,
   * searches once more about the line estimated from the spacecraft's
   * distances at the first and last lines.
   */
  bool LineScanCameraGroundMap::SetGround(const SurfacePoint &surfacePoint) {
    FocalPlaneSearchResult result = FindFocalPlane(-1, surfacePoint);
    if (result == Found) return true;
    if (result == NotFound) return false;

    int lines = p_camera->Lines();
    double d1 = FindSpacecraftDistance(1, surfacePoint);
    double d2 = FindSpacecraftDistance(lines, surfacePoint);
    double ratio = d1 / d2;
    double p;
    if (ratio < 1.0) {
      double q = -1.0 / ratio;
      p = -(1.0 + q) / q;
    }
    else {
      p = (ratio - 1.0) / ratio;
    }
    int h = std::abs(1 - lines) / 2;
    int estimate = (int)(h + p * h) + 1;
    return FindFocalPlane(estimate, surfacePoint) == Found;
  }

  //! A latitude and longitude on the shape model; false when not seen.
  bool LineScanCameraGroundMap::SetGround(const Latitude &lat, const Longitude &lon) {
    Distance radius(p_camera->LocalRadius(lat, lon));
    if (!radius.Valid()) return false;
    return SetGround(SurfacePoint(lat, lon, radius));
  }
}
