#include "UniversalGroundMap.h"

#include "Angle.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "Cube.h"
#include "iException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "SurfacePoint.h"

namespace Orva {

  UniversalGroundMap::UniversalGroundMap(Cube &cube, CameraPriority priority)
      : p_camera(nullptr), p_projection(nullptr) {
    // A cube that is not open has no label to build from.
    if (!cube.getLabel()) {
      throw iException::Message(iException::ProgrammerError, "No cube opened",
                                "UniversalGroundMap", __LINE__);
    }
    Init(*cube.getLabel(), priority);
  }

  UniversalGroundMap::UniversalGroundMap(Pvl &label, CameraPriority priority)
      : p_camera(nullptr), p_projection(nullptr) {
    Init(label, priority);
  }

  /**
   * Builds the preferred source; when it fails, the entries it left are
   * removed (earlier entries of the caller stay) and the other is tried.
   * When both fail, the camera error names the label's file above the
   * second attempt's errors.
   */
  void UniversalGroundMap::Init(Pvl &label, CameraPriority priority) {
    p_camera = nullptr;
    p_projection = nullptr;
    bool cameraFirst = priority == PreferCamera;

    int before = iException::Count();
    try {
      if (cameraFirst) p_camera = CameraFactory::Create(label);
      else p_projection = ProjectionFactory::CreateFromCube(label);
    }
    catch (iException &) {
      iException::ClearNewerThan(before);
      p_camera = nullptr;
      p_projection = nullptr;
      try {
        if (cameraFirst) p_projection = ProjectionFactory::CreateFromCube(label);
        else p_camera = CameraFactory::Create(label);
      }
      catch (iException &e) {
        p_projection = nullptr;
        p_camera = nullptr;
        throw e.Message(iException::CameraError,
                        "Could not create camera or projection for [" + label.FileName() + "]",
                        "UniversalGroundMap.cpp", __LINE__);
      }
    }
  }

  UniversalGroundMap::~UniversalGroundMap() {
    delete p_camera;
    delete p_projection;
  }

  //! The camera's band; nothing for a projection.
  void UniversalGroundMap::SetBand(int band) {
    if (p_camera) p_camera->SetBand(band);
  }

  bool UniversalGroundMap::SetImage(double sample, double line) {
    if (p_camera) return p_camera->SetImage(sample, line);
    return p_projection->SetWorld(sample, line);
  }

  double UniversalGroundMap::Sample() const {
    if (p_camera) return p_camera->Sample();
    return p_projection->WorldX();
  }

  double UniversalGroundMap::Line() const {
    if (p_camera) return p_camera->Line();
    return p_projection->WorldY();
  }

  double UniversalGroundMap::UniversalLatitude() const {
    if (p_camera) return p_camera->UniversalLatitude();
    return p_projection->UniversalLatitude();
  }

  double UniversalGroundMap::UniversalLongitude() const {
    if (p_camera) return p_camera->UniversalLongitude();
    return p_projection->UniversalLongitude();
  }

  //! A ground point; on the camera side it must also fall on the image.
  bool UniversalGroundMap::SetUniversalGround(double lat, double lon) {
    if (p_camera) {
      if (!p_camera->SetUniversalGround(lat, lon)) return false;
      return p_camera->InCube();
    }
    return p_projection->SetUniversalGround(lat, lon);
  }

  //! A surface point; a projection uses its latitude and longitude only.
  bool UniversalGroundMap::SetGround(SurfacePoint const &point) {
    if (p_camera) {
      if (!p_camera->SetGround(point)) return false;
      return p_camera->InCube();
    }
    return p_projection->SetUniversalGround(point.GetLatitude().GetAngle(Angle::Degrees),
                                            point.GetLongitude().GetAngle(Angle::Degrees));
  }

  bool UniversalGroundMap::SetGround(Latitude lat, Longitude lon) {
    if (p_camera) {
      if (!p_camera->SetGround(lat, lon)) return false;
      return p_camera->InCube();
    }
    return p_projection->SetUniversalGround(lat.GetAngle(Angle::Degrees),
                                            lon.GetAngle(Angle::Degrees));
  }

  //! Meters per pixel.
  double UniversalGroundMap::Resolution() const {
    if (p_camera) return p_camera->PixelResolution();
    return p_projection->Resolution();
  }
}
