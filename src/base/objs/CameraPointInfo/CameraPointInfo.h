#ifndef CameraPointInfo_h
#define CameraPointInfo_h

#include <string>

namespace Orva {
  class Camera;
  class Cube;
  class CubeManager;
  class PvlGroup;

  /**
   * The observation geometry at one position of one image, as a
   * "GroundPoint" group: the file, the image position and pixel value, sky
   * coordinates, the ground point in its latitude and longitude conventions,
   * body-fixed vectors, resolutions, distances, azimuths, illumination angles
   * and times.
   *
   * Cubes are opened through a manager of this object's own that keeps up to
   * 50 open, so asking again about a cube reuses it and its camera. Each
   * report is a new group that the caller owns.
   */
  class CameraPointInfo {
    public:
      CameraPointInfo();
      virtual ~CameraPointInfo();

      CameraPointInfo(CameraPointInfo const &) = delete;
      CameraPointInfo &operator=(CameraPointInfo const &) = delete;

      void SetCube(const std::string &cubeFileName);
      PvlGroup *SetImage(const double sample, const double line,
                         const bool allowOutside = false, const bool allowErrors = false);
      PvlGroup *SetCenter(const bool allowOutside = false, const bool allowErrors = false);
      PvlGroup *SetSample(const double sample, const bool allowOutside = false,
                          const bool allowErrors = false);
      PvlGroup *SetLine(const double line, const bool allowOutside = false,
                        const bool allowErrors = false);
      PvlGroup *SetGround(const double latitude, const double longitude,
                          const bool allowOutside = false, const bool allowErrors = false);
      PvlGroup *GetPointInfo(bool passed, bool allowOutside, bool allowErrors);
      bool CheckCube();

    private:
      void successForm(PvlGroup &group, bool errors);
      void failureForm(PvlGroup &group, bool errors, std::string const &error);

      CubeManager *m_usedCubes;  //!< owned; owns the cubes it opened
      Cube *m_currentCube;       //!< not owned
      Camera *m_camera;          //!< the current cube's camera, not owned
  };
}

#endif
