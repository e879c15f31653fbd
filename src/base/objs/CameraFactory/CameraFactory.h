#ifndef CameraFactory_h
#define CameraFactory_h

#include "Plugin.h"

namespace Orva {

  class Camera;
  class Pvl;

  /**
   * Makes the camera model of a cube label through the camera plug-in table
   * "Camera.plugin" (working directory first, then $ZEZUZODU/lib/), keyed by the
   * label's spacecraft and instrument and checked against its camera version.
   */
  class CameraFactory {
    public:
      static Camera *Create(Pvl &label);
      static int CameraVersion(Pvl &label);

    private:
      CameraFactory() = delete;
      //! The table, loaded on its first successful use; read-only from then on.
      static Plugin const &initPlugin();

      static Plugin m_cameraPlugin;
  };
}

#endif
