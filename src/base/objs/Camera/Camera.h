#ifndef Camera_h
#define Camera_h

namespace Orva {

  /**
   * The abstract camera model of a cube. Concrete models live in plug-in
   * libraries and are made by CameraFactory; their owners delete them through
   * this base.
   */
  class Camera {
    public:
      virtual ~Camera();

    protected:
      Camera();
      Camera(Camera const&) = delete;
      Camera &operator=(Camera const&) = delete;
  };
}

#endif
