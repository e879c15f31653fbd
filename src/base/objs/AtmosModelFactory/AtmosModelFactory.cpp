#include "AtmosModelFactory.h"

#include "AtmosModel.h"
#include "ModelPlugin.h"
#include "Pvl.h"

namespace Orva {

  //! The model the description names, referring to the photometric model; the caller owns it.
  AtmosModel *AtmosModelFactory::Create(Pvl &pvl, PhotoModel &pmodel) {
    std::string name = ModelPlugin::AlgorithmName(pvl, "AtmosphericModel", "AtmName",
                                                  "AtmosModelFactory");
    typedef AtmosModel *(*AtmosModelRoutine)(Pvl &, PhotoModel &);
    AtmosModelRoutine routine = (AtmosModelRoutine) ModelPlugin::Routine("AtmosModel.plugin",
                                                                         name);
    return routine(pvl, pmodel);
  }
}
