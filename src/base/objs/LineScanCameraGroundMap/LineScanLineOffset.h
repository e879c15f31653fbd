#ifndef LineScanLineOffset_h
#define LineScanLineOffset_h

namespace Orva {
  class Camera;
  class CameraDistortionMap;

  /**
   * The undistorted focal-plane position of a look direction (camera
   * coordinates): its crossing of the focal plane at z = z direction x focal
   * length.
   */
  void lineScanFocalPlane(CameraDistortionMap &distortion, const double lookC[3], double &ux,
                          double &uy);

  /**
   * Where a look direction of a line-scan camera (camera coordinates) falls
   * at the camera's current time: its undistorted focal-plane position and
   * how far its image lies from the sensor line (detector line offset minus
   * detector line). False when the distortion or focal-plane map fails.
   * Shared by the ground and sky maps' searches for the crossing time.
   */
  bool lineScanLineOffset(Camera &camera, const double lookC[3], double &ux, double &uy,
                          double &offset);

  /**
   * The line offset at an end of a searched window: 0 within a millionth of a
   * line of the sensor line. A target on the outer edge of the first or last
   * line sits at a cache end, where rounding alone decides the sign of its
   * offset.
   */
  double lineScanEndOffset(double offset);
}

#endif
