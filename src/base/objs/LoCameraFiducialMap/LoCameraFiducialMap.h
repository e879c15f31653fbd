#ifndef LoCameraFiducialMap_h
#define LoCameraFiducialMap_h

#include <vector>

namespace Orva {
  class PvlGroup;

  /**
   * The affine map between image (sample, line) and focal-plane (x, y)
   * coordinates of a Lunar Orbiter image, fitted through the fiducial marks of
   * its instrument group and written into the NAIF kernel pool as
   * "INS<code>_TRANSX", "_TRANSY", "_ITRANSS" and "_ITRANSL". For an even
   * code the focal-plane x axis is flipped. The pool keywords outlive the
   * object.
   */
  class LoCameraFiducialMap {
    public:
      LoCameraFiducialMap(PvlGroup &inst, int naifIkCode);

    private:
      void ReadFiducials(PvlGroup &inst);
      void CreateTrans(int xdir);

      //! The fiducials in label order.
      std::vector<double> p_fidSamples;
      std::vector<double> p_fidLines;
      std::vector<double> p_fidXCoords;
      std::vector<double> p_fidYCoords;
      int p_naifIkCode;
  };
}

#endif
