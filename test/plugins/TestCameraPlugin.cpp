// Camera model plug-ins of the test tree, over the analytic SPICE cubes of the
// test fixtures.
//
// TESTCRAFT/FRAMECAM, a framing camera: focal length and pixel pitch from the
// instrument kernel values, the boresight at the detector position
// INS<code>_BORESIGHT_SAMPLE/_LINE, radial distortion INS<code>_OD_K, summing
// and first detector pixel from the Instrument group, exposed at StartTime
// (UTC) for ExposureDuration seconds and seen at the middle of the exposure.
// Both take the focal plane's z direction from the Instrument group's
// ZDirection (1 without it).
//
// TESTCRAFT/LINECAM, a line-scan camera: the first line starts at StartTime
// and each line takes LineRate seconds; the sensor lies on detector line
// SensorLine (relative to the boresight line).
#include "CameraDetectorMap.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"
#include "CameraGroundMap.h"
#include "CameraSkyMap.h"
#include "FramingCamera.h"
#include "iString.h"
#include "iTime.h"
#include "LineScanCamera.h"
#include "LineScanCameraDetectorMap.h"
#include "LineScanCameraGroundMap.h"
#include "LineScanCameraSkyMap.h"
#include "NaifStatus.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {
  double value(PvlGroup &group, std::string const &name, double fallback) {
    return group.HasKeyword(name) ? group.FindKeyword(name)[0].ToDouble() : fallback;
  }

  //! The focal-plane and distortion maps both test cameras share.
  CameraFocalPlaneMap *opticsOf(Camera *camera, PvlGroup &inst) {
    int code = camera->NaifIkCode();
    std::string prefix = "INS" + iString(code);
    CameraFocalPlaneMap *focal = new CameraFocalPlaneMap(camera, code);
    focal->SetDetectorOrigin(camera->GetDouble(prefix + "_BORESIGHT_SAMPLE"),
                             camera->GetDouble(prefix + "_BORESIGHT_LINE"));
    CameraDistortionMap *distortion =
        new CameraDistortionMap(camera, value(inst, "ZDirection", 1.0));
    distortion->SetDistortion(code);
    return focal;
  }

  class TestFrameCamera : public FramingCamera {
    public:
      explicit TestFrameCamera(Pvl &label) : FramingCamera(label) {
        NaifStatus::CheckErrors();
        SetFocalLength();
        SetPixelPitch();
        PvlGroup &inst = label.FindGroup("Instrument", Pvl::Traverse);
        double start = iTime(std::string(inst["StartTime"][0])).Et();
        double exposure = inst["ExposureDuration"][0].ToDouble();

        CameraDetectorMap *detector = new CameraDetectorMap(this);
        detector->SetSampleSumming(value(inst, "Summing", 1.0));
        detector->SetLineSumming(value(inst, "Summing", 1.0));
        detector->SetStartingSample(value(inst, "FirstSample", 1.0));
        detector->SetStartingLine(value(inst, "FirstLine", 1.0));
        opticsOf(this, inst);
        new CameraGroundMap(this);
        new CameraSkyMap(this);

        std::pair<iTime, iTime> shutter = ShutterOpenCloseTimes(start, exposure);
        SetTime(iTime((shutter.first.Et() + shutter.second.Et()) / 2.0));
        LoadCache();
        NaifStatus::CheckErrors();
      }

      std::pair<iTime, iTime> ShutterOpenCloseTimes(double time, double exposure) override {
        return FramingCamera::ShutterOpenCloseTimes(time, exposure);
      }
      int CkFrameId() const override { return NaifIkCode(); }
      int CkReferenceId() const override { return 1; }
      int SpkReferenceId() const override { return 1; }
  };

  class TestLineCamera : public LineScanCamera {
    public:
      explicit TestLineCamera(Pvl &label) : LineScanCamera(label) {
        NaifStatus::CheckErrors();
        SetFocalLength();
        SetPixelPitch();
        PvlGroup &inst = label.FindGroup("Instrument", Pvl::Traverse);
        double start = iTime(std::string(inst["StartTime"][0])).Et();
        double lineRate = inst["LineRate"][0].ToDouble();

        LineScanCameraDetectorMap *detector = new LineScanCameraDetectorMap(this, start, lineRate);
        detector->SetSampleSumming(value(inst, "Summing", 1.0));
        detector->SetStartingSample(value(inst, "FirstSample", 1.0));
        CameraFocalPlaneMap *focal = opticsOf(this, inst);
        focal->SetDetectorOffset(0.0, focal->DetectorLineOrigin() + value(inst, "SensorLine", 0.0));
        new LineScanCameraGroundMap(this);
        new LineScanCameraSkyMap(this);
        LoadCache();
        NaifStatus::CheckErrors();
      }

      int CkFrameId() const override { return NaifIkCode(); }
      int CkReferenceId() const override { return 1; }
      int SpkReferenceId() const override { return 1; }
  };
}

extern "C" Camera *TestFrameCameraPlugin(Pvl &label) {
  return new TestFrameCamera(label);
}

extern "C" Camera *TestLineCameraPlugin(Pvl &label) {
  return new TestLineCamera(label);
}

// The routine the factory's own tests name.
extern "C" Camera *TestCameraPlugin(Pvl &label) {
  return new TestFrameCamera(label);
}
