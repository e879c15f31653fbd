#include "RadarGroundRangeMap.h"

#include <string>

#include "iString.h"
#include "NaifToolkit.h"

namespace Orva {

  RadarGroundRangeMap::RadarGroundRangeMap(Camera *parent, const int naifIkCode)
      : CameraFocalPlaneMap(parent, naifIkCode) {
  }

  /**
   * Writes the instrument's transforms for a ground range of r metres per
   * sample: x = r (s - 1) and y = 0, back s = 1 + x / r and line 0. Only the
   * code and the resolution matter.
   */
  void RadarGroundRangeMap::setTransform(int naifIkCode, double groundRangeResolution,
                                         int samples, Radar::LookDirection ldir) {
    (void) samples;
    (void) ldir;
    std::string prefix = "INS" + iString(naifIkCode);
    double r = groundRangeResolution;
    double transx[3] = {-r, r, 0.0};
    double transy[3] = {0.0, 0.0, 0.0};
    double transs[3] = {1.0, 1.0 / r, 0.0};
    double transl[3] = {0.0, 0.0, 0.0};
    pdpool_c((prefix + "_TRANSX").c_str(), 3, transx);
    pdpool_c((prefix + "_TRANSY").c_str(), 3, transy);
    pdpool_c((prefix + "_ITRANSS").c_str(), 3, transs);
    pdpool_c((prefix + "_ITRANSL").c_str(), 3, transl);
  }
}
