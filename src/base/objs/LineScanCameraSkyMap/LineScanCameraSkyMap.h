#ifndef LineScanCameraSkyMap_h
#define LineScanCameraSkyMap_h

#include "CameraSkyMap.h"

namespace Orva {

  /**
   * The sky map of a line-scan camera: finds by regula falsi over the cached
   * time range the time at which the sensor line crosses a direction on the
   * sky, and keeps the focal-plane position seen then. A direction seen only
   * behind the camera (where its opposite lies in the image) is not found.
   */
  class LineScanCameraSkyMap : public CameraSkyMap {
    public:
      LineScanCameraSkyMap(Camera *parent);
      virtual ~LineScanCameraSkyMap();

      virtual bool SetSky(const double ra, const double dec);

    private:
      bool probe(double et, double ra, double dec, double &offset, double &ux, double &uy,
                 bool &front);
  };
}

#endif
