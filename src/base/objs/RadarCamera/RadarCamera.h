#ifndef RadarCamera_h
#define RadarCamera_h

#include "Camera.h"

namespace Orva {
  class SpicePosition;
  class SpiceRotation;

  /**
   * The camera family of synthetic-aperture radars: samples measure range,
   * lines time along the track. Mission plug-ins derive from it and build the
   * radar pulse, ground-range, slant-range, ground and sky maps.
   */
  class RadarCamera : public Camera {
    public:
      RadarCamera(Pvl &lab);

      virtual int GetCameraType() const { return 3; }

      //! The spacecraft's position relative to the target, J2000.
      SpicePosition &SpacecraftPosition() { return *p_instrumentPosition; }
      //! The target's orientation, J2000 to body-fixed.
      SpiceRotation &TargetRotation() { return *p_bodyRotation; }
      //! The instrument's orientation, J2000 to the instrument frame.
      SpiceRotation &PointingRotation() { return *p_instrumentRotation; }
  };
}

#endif
