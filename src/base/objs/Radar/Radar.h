#ifndef Radar_h
#define Radar_h

namespace Orva {
  namespace Radar {
    //! The side of the ground track a radar looks at, facing along the velocity.
    enum LookDirection {
      Left = 0,
      Right = 1
    };
  }
}

#endif
