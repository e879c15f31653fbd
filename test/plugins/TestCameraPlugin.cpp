// A camera plug-in for the camera factory and cube tests: a camera that knows
// which label it was made from.
#include "Camera.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace {
  class TestCamera : public Orva::Camera {
    public:
      explicit TestCamera(Orva::Pvl &label) {
        made = label.FindGroup("Instrument", Orva::Pvl::Traverse).FindKeyword("InstrumentId")[0];
      }
      std::string made;
  };
}

extern "C" Orva::Camera *TestCameraPlugin(Orva::Pvl &label) {
  return new TestCamera(label);
}
