// Registration algorithm plug-ins for the registration factory tests; the
// "Local" routines stand for a table in the working directory.
#include "AutoRegTestAlgorithms.h"

extern "C" Orva::AutoReg *TestSsdPlugin(Orva::Pvl &pvl) {
  return new OrvaTest::SsdAutoReg(pvl);
}

extern "C" Orva::AutoReg *TestAdaptivePlugin(Orva::Pvl &pvl) {
  return new OrvaTest::AdaptiveStandIn(pvl);
}

extern "C" Orva::AutoReg *LocalTestSsdPlugin(Orva::Pvl &pvl) {
  Orva::AutoReg *reg = new OrvaTest::SsdAutoReg(pvl);
  reg->SetTolerance(-1.0);
  return reg;
}
