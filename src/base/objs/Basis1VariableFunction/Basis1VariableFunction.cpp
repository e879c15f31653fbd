#include "Basis1VariableFunction.h"

namespace Orva {
  //! A basis of one variable with the given name and number of coefficients.
  Basis1VariableFunction::Basis1VariableFunction(const std::string &name,
                                                 int coefficientCount) :
    BasisFunction(name, 1, coefficientCount) {
  }

  Basis1VariableFunction::~Basis1VariableFunction() {
  }
}
