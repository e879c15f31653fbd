// A framing camera plug-in of the example's own: a square detector looking
// along its boresight at the detector centre, focal length and pixel pitch
// from the instrument values the cube carries, exposed at the Instrument
// group's StartTime for ExposureDuration seconds.
#include "CameraDetectorMap.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"
#include "CameraGroundMap.h"
#include "CameraSkyMap.h"
#include "FramingCamera.h"
#include "iTime.h"
#include "Pvl.h"
#include "PvlGroup.h"

namespace {
  class ExampleNadirCamera : public Orva::FramingCamera {
    public:
      explicit ExampleNadirCamera(Orva::Pvl &label) : Orva::FramingCamera(label) {
        SetFocalLength();
        SetPixelPitch();
        Orva::PvlGroup &inst = label.FindGroup("Instrument", Orva::Pvl::Traverse);
        double start = Orva::iTime(std::string(inst["StartTime"][0])).Et();
        double exposure = inst["ExposureDuration"][0].ToDouble();

        new Orva::CameraDetectorMap(this);
        Orva::CameraFocalPlaneMap *focal = new Orva::CameraFocalPlaneMap(this, NaifIkCode());
        focal->SetDetectorOrigin(Samples() / 2.0 + 0.5, Lines() / 2.0 + 0.5);
        new Orva::CameraDistortionMap(this);
        new Orva::CameraGroundMap(this);
        new Orva::CameraSkyMap(this);

        std::pair<Orva::iTime, Orva::iTime> shutter = ShutterOpenCloseTimes(start, exposure);
        SetTime(Orva::iTime((shutter.first.Et() + shutter.second.Et()) / 2.0));
        LoadCache();
      }

      std::pair<Orva::iTime, Orva::iTime> ShutterOpenCloseTimes(double time,
                                                                double exposure) override {
        return FramingCamera::ShutterOpenCloseTimes(time, exposure);
      }
      int CkFrameId() const override { return NaifIkCode(); }
      int CkReferenceId() const override { return 1; }
      int SpkReferenceId() const override { return 1; }
  };
}

extern "C" Orva::Camera *ExampleNadirCameraPlugin(Orva::Pvl &label) {
  return new ExampleNadirCamera(label);
}
