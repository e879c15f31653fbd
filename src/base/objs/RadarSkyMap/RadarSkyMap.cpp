/*
 * Overrides both sky mappings to return false whatever the arguments, leaving the map's stored
 * state untouched.
 */
#include "RadarSkyMap.h"

namespace Orva {

  RadarSkyMap::RadarSkyMap(Camera *parent) : CameraSkyMap(parent) {
  }

  bool RadarSkyMap::SetFocalPlane(const double, const double, const double) {
    return false;
  }

  bool RadarSkyMap::SetSky(const double, const double) {
    return false;
  }
}
