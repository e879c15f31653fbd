#include "NormModelFactory.h"

#include "ModelPlugin.h"
#include "NormModel.h"
#include "Pvl.h"

namespace Orva {

  //! The model the description names, without an atmospheric model; the caller owns it.
  NormModel *NormModelFactory::Create(Pvl &pvl, PhotoModel &pmodel) {
    return Create(pvl, pmodel, nullptr);
  }

  //! The model the description names, referring to the atmospheric model; the caller owns it.
  NormModel *NormModelFactory::Create(Pvl &pvl, PhotoModel &pmodel, AtmosModel &amodel) {
    return Create(pvl, pmodel, &amodel);
  }

  NormModel *NormModelFactory::Create(Pvl &pvl, PhotoModel &pmodel, AtmosModel *amodel) {
    std::string name = ModelPlugin::AlgorithmName(pvl, "NormalizationModel", "NormName",
                                                  "NormModelFactory");
    typedef NormModel *(*NormModelRoutine)(Pvl &, PhotoModel &, AtmosModel *);
    NormModelRoutine routine = (NormModelRoutine) ModelPlugin::Routine("NormModel.plugin", name);
    return routine(pvl, pmodel, amodel);
  }
}
