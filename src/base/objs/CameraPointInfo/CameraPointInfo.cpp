#include "CameraPointInfo.h"

#include <memory>

#include <QString>

#include "Buffer.h"
#include "Camera.h"
#include "Cube.h"
#include "CubeManager.h"
#include "Distance.h"
#include "iException.h"
#include "iString.h"
#include "iTime.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

namespace Orva {

  namespace {
    //! The report's keywords in order; Error follows only when errors are allowed.
    const char *const Keywords[] = {
      "Filename", "Sample", "Line", "PixelValue", "RightAscension", "Declination",
      "PlanetocentricLatitude", "PlanetographicLatitude", "PositiveEast360Longitude",
      "PositiveEast180Longitude", "PositiveWest360Longitude", "PositiveWest180Longitude",
      "BodyFixedCoordinate", "LocalRadius", "SampleResolution", "LineResolution",
      "SpacecraftPosition", "SpacecraftAzimuth", "SlantDistance", "TargetCenterDistance",
      "SubSpacecraftLatitude", "SubSpacecraftLongitude", "SpacecraftAltitude",
      "OffNadirAngle", "SubSpacecraftGroundAzimuth", "SunPosition", "SubSolarAzimuth",
      "SolarDistance", "SubSolarLatitude", "SubSolarLongitude", "SubSolarGroundAzimuth",
      "Phase", "Incidence", "Emission", "NorthAzimuth", "EphemerisTime", "UTC",
      "LocalSolarTime", "SolarLongitude"
    };

    bool isVector(std::string const &name) {
      return name == "BodyFixedCoordinate" || name == "SpacecraftPosition" ||
             name == "SunPosition";
    }

    void setVector(PvlKeyword &keyword, double const v[3]) {
      keyword.SetValue(iString(v[0]), "km");
      keyword.AddValue(iString(v[1]), "km");
      keyword.AddValue(iString(v[2]), "km");
    }

    void addComments(PvlGroup &group) {
      group["SpacecraftPosition"].AddComment("Spacecraft Information");
      group["SunPosition"].AddComment("Sun Information");
      group["Phase"].AddComment("Illumination and Other");
      group["EphemerisTime"].AddComment("Time");
    }

    //! A pixel value as text: 6 significant digits, or the special pixel's name.
    std::string pixelText(double value) {
      if (value >= ValidMinimum) return QString::number(value, 'g', 6).toStdString();
      if (value == Null) return "Null";
      if (value == Lrs) return "Lrs";
      if (value == Hrs) return "Hrs";
      if (value == His) return "His";
      if (value == Lis) return "Lis";
      return "Invalid";
    }
  }

  //! A report maker with its own cube manager, keeping up to 50 cubes open.
  CameraPointInfo::CameraPointInfo()
      : m_usedCubes(new CubeManager()), m_currentCube(0), m_camera(0) {
    m_usedCubes->SetOpenCubeLimit(50);
  }

  //! Closes every cube this object opened, with its camera.
  CameraPointInfo::~CameraPointInfo() {
    delete m_usedCubes;
  }

  /**
   * Makes a cube current (reusing it when already open) with its camera.
   * When the cube cannot be opened or has no camera the error passes on and
   * the object holds no cube, so no later report uses an earlier cube's camera.
   */
  void CameraPointInfo::SetCube(const std::string &cubeFileName) {
    m_currentCube = 0;
    m_camera = 0;
    Cube *cube = m_usedCubes->OpenCube(cubeFileName);
    Camera *camera = cube->getCamera();
    m_currentCube = cube;
    m_camera = camera;
  }

  //! The report at an image position.
  PvlGroup *CameraPointInfo::SetImage(const double sample, const double line,
                                      const bool allowOutside, const bool allowErrors) {
    CheckCube();
    bool passed = m_camera->SetImage(sample, line);
    return GetPointInfo(passed, allowOutside, allowErrors);
  }

  //! The report at the image centre (each count times 0.5).
  PvlGroup *CameraPointInfo::SetCenter(const bool allowOutside, const bool allowErrors) {
    CheckCube();
    return SetImage(m_currentCube->getSampleCount() * 0.5, m_currentCube->getLineCount() * 0.5,
                    allowOutside, allowErrors);
  }

  //! The report at a sample of the middle line.
  PvlGroup *CameraPointInfo::SetSample(const double sample, const bool allowOutside,
                                       const bool allowErrors) {
    CheckCube();
    return SetImage(sample, m_currentCube->getLineCount() * 0.5, allowOutside, allowErrors);
  }

  //! The report at a line of the middle sample.
  PvlGroup *CameraPointInfo::SetLine(const double line, const bool allowOutside,
                                     const bool allowErrors) {
    CheckCube();
    return SetImage(m_currentCube->getSampleCount() * 0.5, line, allowOutside, allowErrors);
  }

  //! The report at a planetocentric latitude and positive-east longitude (degrees).
  PvlGroup *CameraPointInfo::SetGround(const double latitude, const double longitude,
                                       const bool allowOutside, const bool allowErrors) {
    CheckCube();
    bool passed = m_camera->SetUniversalGround(latitude, longitude);
    return GetPointInfo(passed, allowOutside, allowErrors);
  }

  //! True when a cube is set; a PROGRAMMER ERROR otherwise.
  bool CameraPointInfo::CheckCube() {
    if (m_currentCube == 0) {
      throw iException::Message(iException::ProgrammerError,
                                "Please set a cube before setting parameters",
                                "CameraPointInfo", __LINE__);
    }
    return true;
  }

  /**
   * The report of the camera's current state; passed is the result of the
   * camera operation just made. A position without a surface intersection,
   * or outside the cube when that is not allowed, raises a CAMERA ERROR, or
   * with allowErrors gives the failure form with the error in Error.
   */
  PvlGroup *CameraPointInfo::GetPointInfo(bool passed, bool allowOutside, bool allowErrors) {
    std::unique_ptr<PvlGroup> group(new PvlGroup("GroundPoint"));
    for (const char *name : Keywords) group->AddKeyword(PvlKeyword(name));
    if (allowErrors) group->AddKeyword(PvlKeyword("Error"));

    std::string error;
    bool ok = passed;
    if (!m_camera->HasIntersection()) {
      error = "Requested position does not project in camera model; no surface intersection";
      ok = false;
      if (!allowErrors) {
        throw iException::Message(iException::CameraError, error, "CameraPointInfo", __LINE__);
      }
    }
    if (!m_camera->InCube() && !allowOutside) {
      error = "Requested position does not project in camera model; not inside cube";
      if (!allowErrors) {
        throw iException::Message(iException::CameraError, error, "CameraPointInfo", __LINE__);
      }
      ok = false;
    }

    if (ok) {
      successForm(*group, allowErrors);
    }
    else {
      failureForm(*group, allowErrors, error);
    }
    return group.release();
  }

  //! Every value from the camera, its sensor and SPICE state.
  void CameraPointInfo::successForm(PvlGroup &group, bool errors) {
    Camera &cam = *m_camera;

    Buffer pixel(1, 1, 1, m_currentCube->getPixelType());
    pixel.SetBasePosition(int(cam.Sample() + 0.5), int(cam.Line() + 0.5), 1);
    m_currentCube->read(pixel);

    double lat = cam.UniversalLatitude();
    double lon = cam.UniversalLongitude();
    Distance radii[3];
    cam.Radii(radii);
    double west360 = Projection::ToPositiveWest(lon, 360);

    group["Filename"].SetValue(m_currentCube->getFilename());
    group["Sample"].SetValue(iString(cam.Sample()));
    group["Line"].SetValue(iString(cam.Line()));
    group["PixelValue"].SetValue(pixelText(pixel[0]));
    group["RightAscension"].SetValue(iString(cam.RightAscension()));
    group["Declination"].SetValue(iString(cam.Declination()));
    group["PlanetocentricLatitude"].SetValue(iString(lat));
    group["PlanetographicLatitude"].SetValue(iString(
        Projection::ToPlanetographic(lat, radii[0].GetKilometers(), radii[2].GetKilometers())));
    group["PositiveEast360Longitude"].SetValue(iString(lon));
    group["PositiveEast180Longitude"].SetValue(iString(Projection::To180Domain(lon)));
    group["PositiveWest360Longitude"].SetValue(iString(west360));
    group["PositiveWest180Longitude"].SetValue(iString(Projection::To180Domain(west360)));

    double point[3];
    cam.Coordinate(point);
    setVector(group["BodyFixedCoordinate"], point);
    group["LocalRadius"].SetValue(iString(cam.LocalRadius().GetMeters()), "meters");
    group["SampleResolution"].SetValue(iString(cam.SampleResolution()), "meters/pixel");
    group["LineResolution"].SetValue(iString(cam.LineResolution()), "meters/pixel");

    double spacecraft[3];
    cam.InstrumentPosition(spacecraft);
    setVector(group["SpacecraftPosition"], spacecraft);
    group["SpacecraftAzimuth"].SetValue(iString(cam.SpacecraftAzimuth()));
    group["SlantDistance"].SetValue(iString(cam.SlantDistance()), "km");
    group["TargetCenterDistance"].SetValue(iString(cam.TargetCenterDistance()), "km");
    double ssplat, ssplon;
    cam.SubSpacecraftPoint(ssplat, ssplon);
    group["SubSpacecraftLatitude"].SetValue(iString(ssplat));
    group["SubSpacecraftLongitude"].SetValue(iString(ssplon));
    group["SpacecraftAltitude"].SetValue(iString(cam.SpacecraftAltitude()), "km");
    group["OffNadirAngle"].SetValue(iString(cam.OffNadirAngle()));
    group["SubSpacecraftGroundAzimuth"].SetValue(
        iString(Camera::GroundAzimuth(lat, lon, ssplat, ssplon)));

    double sun[3];
    cam.SunPosition(sun);
    setVector(group["SunPosition"], sun);
    group["SubSolarAzimuth"].SetValue(iString(cam.SunAzimuth()));
    group["SolarDistance"].SetValue(iString(cam.SolarDistance()), "AU");
    double sslat, sslon;
    cam.SubSolarPoint(sslat, sslon);
    group["SubSolarLatitude"].SetValue(iString(sslat));
    group["SubSolarLongitude"].SetValue(iString(sslon));
    group["SubSolarGroundAzimuth"].SetValue(iString(Camera::GroundAzimuth(lat, lon, sslat, sslon)));

    group["Phase"].SetValue(iString(cam.PhaseAngle()));
    group["Incidence"].SetValue(iString(cam.IncidenceAngle()));
    group["Emission"].SetValue(iString(cam.EmissionAngle()));
    group["NorthAzimuth"].SetValue(iString(cam.NorthAzimuth()));

    group["EphemerisTime"].SetValue(iString(cam.Time().Et()), "seconds");
    group["UTC"].SetValue(cam.Time().UTC());
    group["LocalSolarTime"].SetValue(iString(cam.LocalSolarTime()), "hour");
    group["SolarLongitude"].SetValue(iString(cam.SolarLongitude().GetAngle(Angle::Degrees)));

    addComments(group);
    if (errors) group["Error"].SetValue("N/A");
  }

  /**
   * Every value "N/A" but the file, the image position and the time, which
   * tell what the request concerned.
   */
  void CameraPointInfo::failureForm(PvlGroup &group, bool errors, std::string const &error) {
    for (int i = 0; i < group.Keywords(); i++) {
      PvlKeyword &keyword = group[i];
      if (keyword.IsNamed("Error")) continue;
      keyword.SetValue("N/A");
      if (isVector(keyword.Name())) {
        keyword.AddValue("N/A");
        keyword.AddValue("N/A");
      }
    }
    if (errors) group["Error"].SetValue(error);

    Camera &cam = *m_camera;
    group["Filename"].SetValue(m_currentCube->getFilename());
    group["Sample"].SetValue(iString(cam.Sample()));
    group["Line"].SetValue(iString(cam.Line()));
    group["EphemerisTime"].SetValue(iString(cam.Time().Et()), "seconds");
    group["UTC"].SetValue(cam.Time().UTC());
    addComments(group);
  }
}
