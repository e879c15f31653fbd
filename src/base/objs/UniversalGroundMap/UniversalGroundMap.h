#ifndef UniversalGroundMap_h
#define UniversalGroundMap_h

namespace Orva {
  class Camera;
  class Cube;
  class Latitude;
  class Longitude;
  class Projection;
  class Pvl;
  class SurfacePoint;

  /**
   * Image coordinates to planetocentric, positive-east ground coordinates and
   * back, through the cube's camera model or, without one, its map projection.
   * The map builds and owns one of the two, in the order the caller prefers.
   * Camera-side ground setters also require the position to lie on the image.
   */
  class UniversalGroundMap {
    public:
      //! Which source is tried first; any value but PreferCamera prefers the projection
      //! (the fixed underlying type makes every int a valid value).
      enum CameraPriority : int {
        PreferCamera = 0,
        PreferProjection = 1
      };

      UniversalGroundMap(Cube &cube, CameraPriority priority = PreferCamera);
      UniversalGroundMap(Pvl &label, CameraPriority priority = PreferCamera);
      ~UniversalGroundMap();

      UniversalGroundMap(UniversalGroundMap const &) = delete;
      UniversalGroundMap &operator=(UniversalGroundMap const &) = delete;

      void SetBand(int band);
      bool SetImage(double sample, double line);
      double Sample() const;
      double Line() const;
      double UniversalLatitude() const;
      double UniversalLongitude() const;
      bool SetUniversalGround(double lat, double lon);
      bool SetGround(SurfacePoint const &point);
      bool SetGround(Latitude lat, Longitude lon);
      double Resolution() const;

      //! The camera in use, or null.
      Camera *GetCamera() { return p_camera; }
      //! The projection in use, or null.
      Projection *GetProjection() { return p_projection; }

    private:
      void Init(Pvl &label, CameraPriority priority);

      Camera *p_camera;          //!< owned; the cube's camera, or null
      Projection *p_projection;  //!< owned; the cube's projection, or null
  };
}

#endif
