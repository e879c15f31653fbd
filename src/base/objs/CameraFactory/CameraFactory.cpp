/*
 * Builds the camera model that fits a cube label by turning the label's spacecraft and instrument
 * into a key, finding the plug-in group of that key and calling the routine it names. Creation and
 * the version query share one process-wide table. Creation first makes sure the label carries a
 * camera version, compares it with the table's and only then resolves the routine. Failures inside
 * either are caught and thrown again under a broader message.
 */
#include "CameraFactory.h"

#include "Camera.h"
#include "iException.h"
#include "iString.h"
#include "ModelPlugin.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  Plugin CameraFactory::m_cameraPlugin;

  namespace {
    //! The upper-cased spacecraft and instrument of a label and the table key they form.
    struct CameraKey {
      iString spacecraft;
      iString instrument;
      iString key;
    };

    // Spaces are removed from the key only, so messages keep them: "Test Craft" and "Wide Cam"
    // give TEST CRAFT, WIDE CAM and the key TESTCRAFT/WIDECAM.
    CameraKey cameraKey(Pvl &label) {
      PvlGroup &inst = label.FindGroup("Instrument", Pvl::Traverse);
      CameraKey k;
      k.spacecraft = iString::UpCase(inst.FindKeyword("SpacecraftName")[0]);
      k.instrument = iString::UpCase(inst.FindKeyword("InstrumentId")[0]);
      k.key = iString::Remove(k.spacecraft + "/" + k.instrument, " ");
      return k;
    }

    std::string unsupported(CameraKey const &k) {
      return "Unsupported camera model, unable to find plugin for SpacecraftName [" +
             k.spacecraft + "] with InstrumentId [" + k.instrument + "]";
    }
  }

  Plugin const &CameraFactory::initPlugin() {
    static ModelPlugin::RunTable table(m_cameraPlugin, "Camera.plugin");
    return table.Table();
  }

  int CameraFactory::CameraVersion(Pvl &label) {
    Plugin const &cameras = initPlugin();
    try {
      CameraKey k = cameraKey(label);
      PvlGroup const *group = nullptr;
      try {
        group = &cameras.FindGroup(k.key);
      }
      catch (iException &) {
        throw iException::Message(iException::CameraError, unsupported(k), "CameraFactory",
                                  __LINE__);
      }
      if (group->HasKeyword("Version")) {
        return iString(group->FindKeyword("Version")[0]).ToInteger();
      }
      // Thrown inside the outer try, so the caller gets it under the "Unable to locate" message.
      throw iException::Message(iException::CameraError, "Camera model identified by [" +
                                k.key + "] does not have a version number", "CameraFactory",
                                __LINE__);
    }
    catch (iException &) {
      throw iException::Message(iException::CameraError,
          "Unable to locate latest camera model version number from group [Instrument]",
          "CameraFactory", __LINE__);
    }
  }

  Camera *CameraFactory::Create(Pvl &label) {
    Plugin const &cameras = initPlugin();
    try {
      CameraKey k = cameraKey(label);

      PvlGroup &kernels = label.FindGroup("Kernels", Pvl::Traverse);
      // The default goes into the caller's label and stays there even when a later step fails.
      // Such a label passes only against a table version of 1.
      if (!kernels.HasKeyword("CameraVersion")) {
        kernels.AddKeyword(PvlKeyword("CameraVersion", "1"));
      }
      int labelVersion = iString(kernels.FindKeyword("CameraVersion")[0]).ToInteger();

      // The version check comes before any library is loaded.
      if (labelVersion != CameraVersion(label)) {
        throw iException::Message(iException::SystemError,
            "The camera model used to create a camera for this cube is out of date, please "
            "re-run kernattach on the file or process with an old Orva version that has the "
            "correct camera model.", "CameraFactory", __LINE__);
      }

      void *routine = nullptr;
      try {
        // CameraVersion has already found this group, so a failure here concerns its library or
        // routine.
        routine = cameras.GetPlugin(k.key);
      }
      catch (iException &) {
        throw iException::Message(iException::SystemError, unsupported(k), "CameraFactory",
                                  __LINE__);
      }
      // The cast is unchecked: a plug-in routine must have exactly this signature.
      typedef Camera *(*CameraRoutine)(Pvl &);
      return ((CameraRoutine) routine)(label);
    }
    catch (iException &) {
      throw iException::Message(iException::CameraError,
          "Unable to initialize camera model from group [Instrument]", "CameraFactory",
          __LINE__);
    }
  }
}
