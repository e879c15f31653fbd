#ifndef CameraSkyMap_h
#define CameraSkyMap_h

namespace Orva {
  class Camera;

  /**
   * Converts between an undistorted focal-plane position (mm) and a direction
   * on the sky (right ascension and declination, degrees, J2000). Whether a
   * look direction met the target is the sensor's business; a direction
   * behind the camera has no focal-plane position.
   *
   * The map registers with its camera, which owns it.
   */
  class CameraSkyMap {
    public:
      CameraSkyMap(Camera *parent);
      virtual ~CameraSkyMap();

      CameraSkyMap(CameraSkyMap const&) = delete;
      CameraSkyMap &operator=(CameraSkyMap const&) = delete;

      virtual bool SetFocalPlane(const double ux, const double uy, const double uz);
      virtual bool SetSky(const double ra, const double dec);

      //! Undistorted focal-plane x (mm) of the last direction set.
      double FocalPlaneX() const { return p_focalPlaneX; }
      //! Undistorted focal-plane y (mm) of the last direction set.
      double FocalPlaneY() const { return p_focalPlaneY; }

    protected:
      double zDirection() const;
      bool inFront(const double lookC[3]) const;

      Camera *p_camera;         //!< the camera that owns this map
      double p_focalPlaneX;     //!< undistorted x (mm)
      double p_focalPlaneY;     //!< undistorted y (mm)
  };
}

#endif
