#ifndef RadarSkyMap_h
#define RadarSkyMap_h

#include "CameraSkyMap.h"

namespace Orva {

  //! The sky map of a radar camera, which sees no sky: every mapping is refused.
  class RadarSkyMap : public CameraSkyMap {
    public:
      RadarSkyMap(Camera *parent);

      virtual bool SetFocalPlane(const double ux, const double uy, const double uz);
      virtual bool SetSky(const double ra, const double dec);
  };
}

#endif
