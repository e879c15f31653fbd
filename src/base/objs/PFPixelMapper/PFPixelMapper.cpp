/*
 * Converts between cube positions (sample, line) and projection coordinates by a scale and an
 * offset; each World method inverts the matching Projection method.
 */
#include "PFPixelMapper.h"

namespace Orva {

  PFPixelMapper::PFPixelMapper(double pixelResolution, double upperLeftX, double upperLeftY)
      : p_pixelResolution(pixelResolution), p_upperLeftX(upperLeftX), p_upperLeftY(upperLeftY) {
  }

  double PFPixelMapper::ProjectionX(double sample) const {
    // Pixel centres are whole numbers, so the outer corner is at 0.5: with resolution 100 and
    // corner 1000, sample 1 gives 1050.
    return (sample - 0.5) * p_pixelResolution + p_upperLeftX;
  }

  double PFPixelMapper::ProjectionY(double line) const {
    return p_upperLeftY - (line - 0.5) * p_pixelResolution;
  }

  double PFPixelMapper::WorldX(double projectionX) const {
    return (projectionX - p_upperLeftX) / p_pixelResolution + 0.5;
  }

  double PFPixelMapper::WorldY(double projectionY) const {
    return (p_upperLeftY - projectionY) / p_pixelResolution + 0.5;
  }

  double PFPixelMapper::Resolution() const {
    return p_pixelResolution;
  }
}
