#ifndef PFPixelMapper_h
#define PFPixelMapper_h

#include "WorldMapper.h"

namespace Orva {

  /**
   * The world mapper of map-projected cubes: world x and y are the cube's
   * sample and line (pixel centres at whole numbers), from the pixel
   * resolution and the projection coordinates of the outer upper-left corner
   * of pixel (1, 1). Projection y grows upward and lines grow downward.
   */
  class PFPixelMapper : public WorldMapper {
    public:
      PFPixelMapper(double pixelResolution, double upperLeftX, double upperLeftY);

      double ProjectionX(double sample) const override;
      double ProjectionY(double line) const override;
      double WorldX(double projectionX) const override;
      double WorldY(double projectionY) const override;
      double Resolution() const override;

    private:
      double p_pixelResolution;  //!< Meters per pixel.
      double p_upperLeftX;       //!< Projection x of the upper-left corner, meters.
      double p_upperLeftY;       //!< Projection y of the upper-left corner, meters.
  };
}

#endif
