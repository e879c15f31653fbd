#ifndef Camera_h
#define Camera_h

#include <utility>

#include "Sensor.h"

namespace Orva {
  class AlphaCube;
  class CameraDetectorMap;
  class CameraDistortionMap;
  class CameraFocalPlaneMap;
  class CameraGroundMap;
  class CameraSkyMap;
  class Projection;
  class Pvl;

  /**
   * The camera model of one cube: maps a pixel (sample, line, band) to a
   * point on the target or a direction on the sky, and back.
   *
   * Between the pixel and the look direction lie the sub-area conversion of
   * the cube's AlphaCube group and four maps that a concrete camera creates
   * (each registers itself here, and the camera owns it): the detector map
   * (parent image to detector), the focal-plane map (detector to distorted
   * focal plane, mm), the distortion map (distorted to undistorted) and the
   * ground map (undistorted focal plane to the target, through Sensor), with
   * the sky map beside it for directions on the sky. A map-projected cube
   * maps its pixels through its projection instead, unless told to ignore it.
   *
   * Concrete models are plug-ins made by CameraFactory, derived through one
   * of the camera families; their owners delete them through this base.
   * Setters report failure by returning false (and leave the intersection
   * flag false); only label, kernel-value and toolkit errors raise.
   */
  class Camera : public Sensor {
    public:
      Camera(Pvl &lab);
      virtual ~Camera();

      virtual double Resolution();
      virtual bool IsBandIndependent() { return true; }
      virtual void SetBand(const int band) { p_childBand = band; }
      //! 0 framing, 1 push frame, 2 line scan, 3 radar.
      virtual int GetCameraType() const = 0;
      //! The frame code of the instrument pointing (for mission models).
      virtual int CkFrameId() const = 0;
      //! The frame the instrument pointing is given against (for mission models).
      virtual int CkReferenceId() const = 0;
      virtual int SpkTargetId() const { return NaifSpkCode(); }
      virtual int SpkCenterId() const { return NaifBodyCode(); }
      //! The frame the instrument position is given in (for mission models).
      virtual int SpkReferenceId() const = 0;

      bool SetImage(const double sample, const double line);
      bool SetUniversalGround(const double latitude, const double longitude);
      bool SetUniversalGround(const double latitude, const double longitude,
                              const double radius);
      bool SetGround(Latitude latitude, Longitude longitude);
      bool SetGround(const SurfacePoint &surfacePt);
      bool SetRightAscensionDeclination(const double ra, const double dec);
      bool InCube();

      double DetectorResolution();
      double SampleResolution();
      double LineResolution();
      double PixelResolution();

      //! Current sample of this cube.
      double Sample() const { return p_childSample; }
      //! Current line of this cube.
      double Line() const { return p_childLine; }
      //! Current band.
      int Band() const { return p_childBand; }
      int Samples() const { return p_samples; }
      int Lines() const { return p_lines; }
      int Bands() const { return p_bands; }
      //! Focal length (mm).
      double FocalLength() const { return p_focalLength; }
      //! Pixel pitch (mm).
      double PixelPitch() const { return p_pixelPitch; }
      bool HasProjection() const { return p_projection != 0; }
      void IgnoreProjection(bool ignore) { p_ignoreProjection = ignore; }
      int ReferenceBand() const { return p_referenceBand; }
      bool HasReferenceBand() const { return p_referenceBand != 0; }

      //! Sets the focal length (mm); radar models set a slant range here.
      void SetFocalLength(double v) { p_focalLength = v; }
      void SetFocalLength();
      void SetPixelPitch();

      int CacheSize(double startTime, double endTime);
      std::pair<double, double> StartEndEphemerisTimes();
      void LoadCache();

      void SetGeometricTilingHint(int startSize = 128, int endSize = 8);
      void GetGeometricTilingHint(int &startSize, int &endSize);

      CameraDistortionMap *DistortionMap() { return p_distortionMap; }
      CameraFocalPlaneMap *FocalPlaneMap() { return p_focalPlaneMap; }
      CameraDetectorMap *DetectorMap() { return p_detectorMap; }
      CameraGroundMap *GroundMap() { return p_groundMap; }
      CameraSkyMap *SkyMap() { return p_skyMap; }

      void SetDistortionMap(CameraDistortionMap *map);
      void SetFocalPlaneMap(CameraFocalPlaneMap *map);
      void SetDetectorMap(CameraDetectorMap *map);
      void SetGroundMap(CameraGroundMap *map);
      void SetSkyMap(CameraSkyMap *map);

    protected:
      double p_focalLength;             //!< focal length (mm)
      double p_pixelPitch;              //!< pixel pitch (mm)
      double p_minlat, p_maxlat;        //!< ground range latitudes (degrees)
      double p_minlon, p_maxlon;        //!< ground range longitudes, 0 to 360
      double p_minres, p_maxres;        //!< finest and coarsest resolution (m)
      double p_minlon180, p_maxlon180;  //!< ground range longitudes, -180 to 180
      bool p_groundRangeComputed;       //!< the ground walk has run
      bool p_pointComputed;             //!< an image position has been set
      int p_samples;                    //!< samples of this cube
      int p_lines;                      //!< lines of this cube
      int p_bands;                      //!< bands of this cube
      int p_referenceBand;              //!< the band standing for the cube; 0 none
      Projection *p_projection;         //!< owned projection of a map-projected cube
      bool p_ignoreProjection;          //!< use the detector chain even when projected
      double p_mindec, p_maxdec;        //!< sky range declinations (degrees)
      double p_minra, p_maxra;          //!< sky range right ascensions (degrees)
      double p_minra180, p_maxra180;    //!< sky range right ascensions, -180 to 180
      bool p_raDecRangeComputed;        //!< the sky range has been computed
      AlphaCube *p_alphaCube;           //!< owned sub-area mapping
      double p_childSample;             //!< current sample of this cube
      double p_childLine;               //!< current line of this cube
      int p_childBand;                  //!< current band
      CameraDistortionMap *p_distortionMap;  //!< owned stage 3
      CameraFocalPlaneMap *p_focalPlaneMap;  //!< owned stage 2
      CameraDetectorMap *p_detectorMap;      //!< owned stage 1
      CameraGroundMap *p_groundMap;          //!< owned stage 4
      CameraSkyMap *p_skyMap;                //!< owned stage 4'
      int p_geometricTilingStartSize;   //!< tiling hint, largest tile
      int p_geometricTilingEndSize;     //!< tiling hint, smallest tile

    private:
      // The ground maps read the SPICE state and the sub-area directly.
      friend class CameraGroundMap;
      friend class LineScanCameraGroundMap;

      Camera(Camera const&) = delete;
      Camera &operator=(Camera const&) = delete;

      bool RawFocalPlanetoImage();
      bool failed();
  };
}

#endif
