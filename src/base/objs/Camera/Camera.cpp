#include "Camera.h"

#include <cfloat>
#include <climits>

#include "AlphaCube.h"
#include "CameraDetectorMap.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"
#include "CameraGroundMap.h"
#include "CameraSkyMap.h"
#include "iException.h"
#include "iString.h"
#include "iTime.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SurfacePoint.h"

namespace Orva {

  /**
   * Reads the cube dimensions, the sub-area, the reference band and, for a
   * map-projected cube, creates its projection. The concrete camera then sets
   * the focal length and pixel pitch, creates the maps and loads the cache.
   */
  Camera::Camera(Pvl &lab)
      : Sensor(lab), p_focalLength(0.0), p_pixelPitch(1.0),
        p_minlat(0.0), p_maxlat(0.0), p_minlon(0.0), p_maxlon(0.0),
        p_minres(0.0), p_maxres(0.0), p_minlon180(0.0), p_maxlon180(0.0),
        p_groundRangeComputed(false), p_pointComputed(false),
        p_samples(0), p_lines(0), p_bands(0), p_referenceBand(0),
        p_projection(0), p_ignoreProjection(false),
        p_mindec(0.0), p_maxdec(0.0), p_minra(0.0), p_maxra(0.0),
        p_minra180(0.0), p_maxra180(0.0), p_raDecRangeComputed(false),
        p_alphaCube(0), p_childSample(0.0), p_childLine(0.0), p_childBand(1),
        p_distortionMap(0), p_focalPlaneMap(0), p_detectorMap(0),
        p_groundMap(0), p_skyMap(0),
        p_geometricTilingStartSize(128), p_geometricTilingEndSize(8) {
    try {
      PvlObject &cube = lab.FindObject("OrvaCube");
      PvlGroup &dims = cube.FindObject("Core").FindGroup("Dimensions");
      p_lines = dims["Lines"][0].ToInteger();
      p_samples = dims["Samples"][0].ToInteger();
      p_bands = dims["Bands"][0].ToInteger();

      SetGeometricTilingHint(128, 8);

      p_alphaCube = new AlphaCube(lab);
      if (cube.HasGroup("Mapping")) p_projection = ProjectionFactory::CreateFromCube(lab);

      PvlGroup &inst = cube.FindGroup("Instrument");
      if (inst.HasKeyword("ReferenceBand")) {
        p_referenceBand = inst["ReferenceBand"][0].ToInteger();
      }
    }
    catch (...) {
      delete p_projection;
      delete p_alphaCube;
      throw;
    }
  }

  //! Deletes the projection, the sub-area and the maps.
  Camera::~Camera() {
    delete p_projection;
    delete p_alphaCube;
    delete p_distortionMap;
    delete p_focalPlaneMap;
    delete p_detectorMap;
    delete p_groundMap;
    delete p_skyMap;
  }

  //! The intersection flag cleared, and false.
  bool Camera::failed() {
    p_onSurface = false;
    return false;
  }

  /**
   * Moves the camera to a pixel of this cube; true when the look direction
   * meets the target. For a sky target the look direction is set (right
   * ascension and declination can be read) but the result is false.
   */
  bool Camera::SetImage(const double sample, const double line) {
    p_childSample = sample;
    p_childLine = line;
    p_pointComputed = true;

    if (p_projection == 0 || p_ignoreProjection) {
      double parentSample = p_alphaCube->AlphaSample(sample);
      double parentLine = p_alphaCube->AlphaLine(line);
      if (!p_detectorMap->SetParent(parentSample, parentLine)) return failed();
      if (!p_focalPlaneMap->SetDetector(p_detectorMap->DetectorSample(),
                                        p_detectorMap->DetectorLine())) {
        return failed();
      }
      if (!p_distortionMap->SetFocalPlane(p_focalPlaneMap->FocalPlaneX(),
                                          p_focalPlaneMap->FocalPlaneY())) {
        return failed();
      }
      p_onSurface = p_groundMap->SetFocalPlane(p_distortionMap->UndistortedFocalPlaneX(),
                                               p_distortionMap->UndistortedFocalPlaneY(),
                                               p_distortionMap->ZDirection() * p_focalLength);
      return p_onSurface;
    }

    if (!p_projection->SetWorld(sample, line)) return failed();

    if (p_projection->IsSky()) {
      // The projection's own longitude is the right ascension.
      double ra = p_projection->Longitude();
      double dec = p_projection->UniversalLatitude();
      if (!SetRightAscensionDeclination(ra, dec)) return failed();
      p_childSample = sample;
      p_childLine = line;
      return p_onSurface;
    }

    double lat = p_projection->UniversalLatitude();
    double lon = p_projection->UniversalLongitude();
    Distance radius(LocalRadius(lat, lon));
    if (!radius.Valid()) return failed();
    if (!SetGround(SurfacePoint(Latitude(lat, Angle::Degrees), Longitude(lon, Angle::Degrees),
                                radius))) {
      return failed();
    }
    p_childSample = sample;
    p_childLine = line;
    p_onSurface = true;
    return true;
  }

  //! A planetocentric latitude and positive-east longitude (degrees) on the shape model.
  bool Camera::SetUniversalGround(const double latitude, const double longitude) {
    if (!p_groundMap->SetGround(Latitude(latitude, Angle::Degrees),
                                Longitude(longitude, Angle::Degrees))) {
      return failed();
    }
    return RawFocalPlanetoImage();
  }

  //! A planetocentric latitude and positive-east longitude (degrees) at a radius (m).
  bool Camera::SetUniversalGround(const double latitude, const double longitude,
                                  const double radius) {
    SurfacePoint point(Latitude(latitude, Angle::Degrees), Longitude(longitude, Angle::Degrees),
                       Distance(radius, Distance::Meters));
    if (!p_groundMap->SetGround(point)) return failed();
    return RawFocalPlanetoImage();
  }

  //! A latitude and longitude on the shape model.
  bool Camera::SetGround(Latitude latitude, Longitude longitude) {
    Distance radius(LocalRadius(latitude, longitude));
    if (!radius.Valid()) return failed();
    return SetGround(SurfacePoint(latitude, longitude, radius));
  }

  //! A point on or above the target.
  bool Camera::SetGround(const SurfacePoint &surfacePt) {
    if (!surfacePt.Valid()) return failed();
    if (!p_groundMap->SetGround(surfacePt)) return failed();
    return RawFocalPlanetoImage();
  }

  /**
   * The second half of the ground setters: from the undistorted focal-plane
   * position the ground map holds back to a pixel of this cube.
   */
  bool Camera::RawFocalPlanetoImage() {
    if (!p_distortionMap->SetUndistortedFocalPlane(p_groundMap->FocalPlaneX(),
                                                   p_groundMap->FocalPlaneY()) ||
        !p_focalPlaneMap->SetFocalPlane(p_distortionMap->FocalPlaneX(),
                                        p_distortionMap->FocalPlaneY()) ||
        !p_detectorMap->SetDetector(p_focalPlaneMap->DetectorSample(),
                                    p_focalPlaneMap->DetectorLine())) {
      return failed();
    }
    p_pointComputed = true;

    if (p_projection == 0 || p_ignoreProjection) {
      p_childSample = p_alphaCube->BetaSample(p_detectorMap->ParentSample());
      p_childLine = p_alphaCube->BetaLine(p_detectorMap->ParentLine());
    }
    else {
      bool projected = p_projection->IsSky()
          ? p_projection->SetGround(Declination(), RightAscension())
          : p_projection->SetUniversalGround(UniversalLatitude(), UniversalLongitude());
      if (!projected) return failed();
      p_childSample = p_projection->WorldX();
      p_childLine = p_projection->WorldY();
    }
    p_onSurface = true;
    return true;
  }

  /**
   * A direction on the sky (degrees, J2000) to a pixel of this cube. The
   * intersection flag is left as the sky map's look direction set it.
   */
  bool Camera::SetRightAscensionDeclination(const double ra, const double dec) {
    if (!p_skyMap->SetSky(ra, dec)) return false;
    if (!p_distortionMap->SetUndistortedFocalPlane(p_skyMap->FocalPlaneX(),
                                                   p_skyMap->FocalPlaneY())) {
      return false;
    }
    if (!p_focalPlaneMap->SetFocalPlane(p_distortionMap->FocalPlaneX(),
                                        p_distortionMap->FocalPlaneY())) {
      return false;
    }
    if (!p_detectorMap->SetDetector(p_focalPlaneMap->DetectorSample(),
                                    p_focalPlaneMap->DetectorLine())) {
      return false;
    }
    p_pointComputed = true;

    if (p_projection == 0 || p_ignoreProjection) {
      p_childSample = p_alphaCube->BetaSample(p_detectorMap->ParentSample());
      p_childLine = p_alphaCube->BetaLine(p_detectorMap->ParentLine());
      return true;
    }
    if (p_projection->IsSky()) {
      if (!p_projection->SetGround(dec, ra)) return false;
    }
    else {
      if (!p_onSurface) return false;
      if (!p_projection->SetUniversalGround(UniversalLatitude(), UniversalLongitude())) {
        return false;
      }
    }
    p_childSample = p_projection->WorldX();
    p_childLine = p_projection->WorldY();
    return true;
  }

  //! The current position lies within this cube's pixels (edges included).
  bool Camera::InCube() {
    return p_childSample >= 0.5 && p_childSample <= p_samples + 0.5 &&
           p_childLine >= 0.5 && p_childLine <= p_lines + 0.5;
  }

  /**
   * Metres per detector pixel at the current surface point; -1 without an
   * intersection.
   */
  double Camera::DetectorResolution() {
    if (!p_onSurface) return -1.0;
    double spacecraft[3], point[3];
    InstrumentPosition(spacecraft);
    Coordinate(point);
    double d[3] = {spacecraft[0] - point[0], spacecraft[1] - point[1], spacecraft[2] - point[2]};
    double dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * 1000.0;
    return dist / (p_focalLength / p_pixelPitch);
  }

  //! Metres per image pixel along the line; -1 without an intersection.
  double Camera::SampleResolution() {
    return DetectorResolution() * p_detectorMap->SampleScaleFactor();
  }

  //! Metres per image pixel across lines; -1 without an intersection.
  double Camera::LineResolution() {
    return DetectorResolution() * p_detectorMap->LineScaleFactor();
  }

  //! The mean of the sample and line resolutions; -1 without an intersection.
  double Camera::PixelResolution() {
    double lineRes = LineResolution();
    double sampRes = SampleResolution();
    if (lineRes < 0.0 || sampRes < 0.0) return -1.0;
    return (lineRes + sampRes) / 2.0;
  }

  //! The pixel resolution at the current point (metres).
  double Camera::Resolution() {
    return PixelResolution();
  }

  //! The focal length (mm) from INS<code>_FOCAL_LENGTH.
  void Camera::SetFocalLength() {
    p_focalLength = GetDouble("INS" + iString(NaifIkCode()) + "_FOCAL_LENGTH", 0);
  }

  //! The pixel pitch (mm) from INS<code>_PIXEL_PITCH.
  void Camera::SetPixelPitch() {
    p_pixelPitch = GetDouble("INS" + iString(NaifIkCode()) + "_PIXEL_PITCH", 0);
  }

  //! Cache points for a time range: 1 for a single time, else one per line and one more.
  int Camera::CacheSize(double startTime, double endTime) {
    if (startTime == endTime) return 1;
    return p_alphaCube->BetaLines() + 1;
  }

  /**
   * The earliest and latest ephemeris times of the image: the outer corners
   * of the first and last pixels of every band, whether or not they see the
   * target.
   */
  std::pair<double, double> Camera::StartEndEphemerisTimes() {
    double start = -DBL_MAX, end = -DBL_MAX;
    for (int band = 1; band <= p_bands; band++) {
      SetBand(band);
      SetImage(0.5, 0.5);
      double t1 = Time().Et();
      SetImage(p_alphaCube->BetaSamples() + 0.5, p_alphaCube->BetaLines() + 0.5);
      double t2 = Time().Et();
      double low = std::min(t1, t2), high = std::max(t1, t2);
      if (start == -DBL_MAX || low < start) start = low;
      if (end == -DBL_MAX || high > end) end = high;
    }
    if (start == -DBL_MAX || end == -DBL_MAX) {
      throw iException::Message(iException::ProgrammerError,
                                "Unable to find time range for the spice kernels",
                                "Camera", __LINE__);
    }
    return std::make_pair(start, end);
  }

  /**
   * Builds the ephemeris caches over the image's time range, sized on the
   * detector chain even for a projected cube, with a Hermite tolerance of a
   * hundredth of a pixel at the image centre.
   */
  void Camera::LoadCache() {
    bool ignoreProjection = p_ignoreProjection;
    p_ignoreProjection = true;
    std::pair<double, double> times;
    double tol;
    int size;
    try {
      times = StartEndEphemerisTimes();
      size = CacheSize(times.first, times.second);
      SetImage(p_alphaCube->BetaSamples() / 2, p_alphaCube->BetaLines() / 2);
      tol = PixelResolution() / 100.0;
      if (tol < 0.0) {
        double altitude = p_isSky ? 1.0 : SpacecraftAltitude() * 1000.0;
        tol = altitude * p_pixelPitch / p_focalLength / 100.0;
      }
    }
    catch (...) {
      p_ignoreProjection = ignoreProjection;
      throw;
    }
    p_ignoreProjection = ignoreProjection;

    CreateCache(iTime(times.first), iTime(times.second), size, tol);
    SetTime(iTime(times.first));
    SetBand(1);
  }

  /**
   * The tile sizes a geometric resampler should start and end with: powers
   * of two, the end below the start, or the pair 2, 2.
   */
  void Camera::SetGeometricTilingHint(int startSize, int endSize) {
    if (startSize == 2 && endSize == 2) {
      p_geometricTilingStartSize = 2;
      p_geometricTilingEndSize = 2;
      return;
    }
    auto error = [](std::string const &text) {
      return iException::Message(iException::ProgrammerError,
                                 "Camera::SetGeometricTilingHint " + text, "Camera", __LINE__);
    };
    if (startSize < endSize) throw error("End size must be smaller than the start size");
    if (startSize <= 3) throw error("Start size must be at least 4");

    bool endSizeFound = false;
    long long powerOf2 = 2;
    while (powerOf2 != startSize) {
      if (powerOf2 == endSize) endSizeFound = true;
      powerOf2 *= 2;
      if (powerOf2 > INT_MAX) throw error("Start size must be a power of 2");
    }
    if (!endSizeFound) {
      throw error("End size must be a power of 2 less than the start size, but greater than 2");
    }
    p_geometricTilingStartSize = startSize;
    p_geometricTilingEndSize = endSize;
  }

  //! The stored tiling hint.
  void Camera::GetGeometricTilingHint(int &startSize, int &endSize) {
    startSize = p_geometricTilingStartSize;
    endSize = p_geometricTilingEndSize;
  }

  void Camera::SetDistortionMap(CameraDistortionMap *map) {
    if (map != p_distortionMap) delete p_distortionMap;
    p_distortionMap = map;
  }

  void Camera::SetFocalPlaneMap(CameraFocalPlaneMap *map) {
    if (map != p_focalPlaneMap) delete p_focalPlaneMap;
    p_focalPlaneMap = map;
  }

  void Camera::SetDetectorMap(CameraDetectorMap *map) {
    if (map != p_detectorMap) delete p_detectorMap;
    p_detectorMap = map;
  }

  void Camera::SetGroundMap(CameraGroundMap *map) {
    if (map != p_groundMap) delete p_groundMap;
    p_groundMap = map;
  }

  void Camera::SetSkyMap(CameraSkyMap *map) {
    if (map != p_skyMap) delete p_skyMap;
    p_skyMap = map;
  }
}
