#ifndef CameraFocalPlaneMap_h
#define CameraFocalPlaneMap_h

#include <string>

namespace Orva {
  class Camera;

  /**
   * Converts between detector sample/line and distorted focal-plane x/y (mm)
   * through two affine transforms from the instrument kernel:
   * x = transx[0] + transx[1] * centred sample + transx[2] * centred line
   * (y likewise), and back through itranss and itransl. Centred positions are
   * measured from the detector origin, the boresight. The two transforms are
   * taken as given; one need not invert the other.
   *
   * A map made with a camera reads the coefficients through the camera's
   * kernel values and registers with it (the camera owns it); a map made
   * without one reads them from the kernel pool.
   */
  class CameraFocalPlaneMap {
    public:
      CameraFocalPlaneMap(Camera *parent, const int naifIkCode);
      CameraFocalPlaneMap(const int naifIkCode);
      virtual ~CameraFocalPlaneMap();

      CameraFocalPlaneMap(CameraFocalPlaneMap const&) = delete;
      CameraFocalPlaneMap &operator=(CameraFocalPlaneMap const&) = delete;

      virtual bool SetDetector(const double dx, const double dy);
      virtual bool SetFocalPlane(const double dx, const double dy);

      double FocalPlaneX() const { return p_focalPlaneX; }
      double FocalPlaneY() const { return p_focalPlaneY; }
      double DetectorSample() const { return p_detectorSample; }
      double DetectorLine() const { return p_detectorLine; }
      double CenteredDetectorSample() const { return p_centeredDetectorSample; }
      double CenteredDetectorLine() const { return p_centeredDetectorLine; }
      double DetectorSampleOrigin() const { return p_detectorSampleOrigin; }
      double DetectorLineOrigin() const { return p_detectorLineOrigin; }
      double DetectorSampleOffset() const { return p_detectorSampleOffset; }
      double DetectorLineOffset() const { return p_detectorLineOffset; }

      //! The detector position of the boresight.
      void SetDetectorOrigin(const double sample, const double line) {
        p_detectorSampleOrigin = sample;
        p_detectorLineOrigin = line;
      }

      //! The detector position of a line-scan sensor line (the line is what the line-scan maps read).
      void SetDetectorOffset(const double sample, const double line) {
        p_detectorSampleOffset = sample;
        p_detectorLineOffset = line;
      }

      int FocalPlaneXDependency();
      double SignMostSigX();
      double SignMostSigY();

    protected:
      void Init(Camera *parent, const int naifIkCode);

      Camera *p_camera;                   //!< the camera the map belongs to (not owned; may be null)
      double p_detectorLineOrigin;        //!< boresight line
      double p_detectorSampleOrigin;      //!< boresight sample
      double p_focalPlaneX;               //!< last focal-plane x (mm)
      double p_focalPlaneY;               //!< last focal-plane y (mm)
      double p_detectorLine;              //!< last detector line
      double p_detectorSample;            //!< last detector sample
      double p_centeredDetectorSample;    //!< detector sample minus the origin
      double p_centeredDetectorLine;      //!< detector line minus the origin
      double p_detectorLineOffset;        //!< the detector line of a line-scan sensor
      double p_detectorSampleOffset;      //!< the matching sample, kept for camera models
      double p_transx[3];                 //!< centred detector to x
      double p_transy[3];                 //!< centred detector to y
      double p_itranss[3];                //!< focal plane to centred sample
      double p_itransl[3];                //!< focal plane to centred line

    private:
      static void readPool(std::string const &key, double values[3]);
  };
}

#endif
