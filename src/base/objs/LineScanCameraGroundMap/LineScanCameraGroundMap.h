#ifndef LineScanCameraGroundMap_h
#define LineScanCameraGroundMap_h

#include "CameraGroundMap.h"

namespace Orva {

  /**
   * The ground map of a line-scan camera: the time at which the sensor line
   * passes over a ground point is found by a search in time, and the
   * focal-plane position seen then is kept.
   *
   * The search brackets the point in a window of lines about an approximate
   * line (or the whole cached time range), widening it up to 30 times, then
   * refines the time by regula falsi on the line offset (detector line
   * offset minus detector line), which is zero when the point lies on the
   * sensor line. A found time is confirmed by a second convergence with the
   * back-side check on.
   */
  class LineScanCameraGroundMap : public CameraGroundMap {
    public:
      //! The outcome of FindFocalPlane.
      enum FocalPlaneSearchResult {
        Found = 0,         //!< found and stored
        OutsideCache = 1,  //!< the window reached an end of the cache unbracketed
        NotFound = 2       //!< a stage failed, no bracket, or no convergence
      };

      LineScanCameraGroundMap(Camera *cam);
      virtual ~LineScanCameraGroundMap();

      virtual bool SetGround(const Latitude &lat, const Longitude &lon);
      virtual bool SetGround(const SurfacePoint &surfacePoint);

      FocalPlaneSearchResult FindFocalPlane(const int &approxLine,
                                            const SurfacePoint &surfacePoint);
      double FindSpacecraftDistance(int line, const SurfacePoint &surfacePoint);

    private:
      bool probe(double et, const SurfacePoint &point, bool backCheck, double &offset,
                 double &ux, double &uy);
      bool probeEnd(double et, const SurfacePoint &point, double lat, double lon,
                    double &distance, bool &hidden, double &offset);
  };
}

#endif
