// Coordinate conversions of the NAIF toolkit layer.
#include "NaifToolkit.h"

#include <algorithm>
#include <cmath>

extern "C" {

void latrec_c(SpiceDouble radius, SpiceDouble longitude, SpiceDouble latitude,
              SpiceDouble rectan[3]) {
  rectan[0] = radius * std::cos(longitude) * std::cos(latitude);
  rectan[1] = radius * std::sin(longitude) * std::cos(latitude);
  rectan[2] = radius * std::sin(latitude);
}

void reclat_c(ConstSpiceDouble rectan[3], SpiceDouble *radius, SpiceDouble *longitude,
              SpiceDouble *latitude) {
  SpiceDouble x = rectan[0], y = rectan[1], z = rectan[2];
  SpiceDouble big = std::max(std::fabs(x), std::max(std::fabs(y), std::fabs(z)));
  if (big == 0.0) {
    *radius = 0.0;
    *longitude = 0.0;
    *latitude = 0.0;
    return;
  }

  // Work on the components scaled by the largest one, so that the squares
  // neither overflow nor underflow.
  x /= big;
  y /= big;
  z /= big;
  *radius = big * std::sqrt(x * x + y * y + z * z);
  *latitude = std::atan2(z, std::sqrt(x * x + y * y));
  *longitude = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
}

}
