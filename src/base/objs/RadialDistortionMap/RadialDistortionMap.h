#ifndef RadialDistortionMap_h
#define RadialDistortionMap_h

#include "CameraDistortionMap.h"

namespace Orva {

  /**
   * A distortion map of one radial coefficient: undistorted = distorted
   * times (1 + k1 r²), r the distorted radius in millimetres. The reverse is
   * a fixed-point iteration.
   */
  class RadialDistortionMap : public CameraDistortionMap {
    public:
      RadialDistortionMap(Camera *parent, double k1, double zDirection = 1.0);
      virtual ~RadialDistortionMap();

      virtual bool SetFocalPlane(const double dx, const double dy);
      virtual bool SetUndistortedFocalPlane(const double ux, const double uy);

    private:
      double p_k1;  //!< radial coefficient, 1 / mm²
  };
}

#endif
