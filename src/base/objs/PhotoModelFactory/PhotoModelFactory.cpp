/*
 * Turns a description into a photometric model by looking up its name, finding the plug-in routine
 * of that name and calling it with the same description.
 */
#include "PhotoModelFactory.h"

#include "ModelPlugin.h"
#include "PhotoModel.h"
#include "Pvl.h"

namespace Orva {

  //! The model the description names; the caller owns it.
  PhotoModel *PhotoModelFactory::Create(Pvl &pvl) {
    std::string name = ModelPlugin::AlgorithmName(pvl, "PhotometricModel", "PhtName",
                                                  "PhotoModelFactory");
    typedef PhotoModel *(*PhotoModelRoutine)(Pvl &);
    PhotoModelRoutine routine = (PhotoModelRoutine) ModelPlugin::Routine("PhotoModel.plugin", name);
    return routine(pvl);
  }
}
