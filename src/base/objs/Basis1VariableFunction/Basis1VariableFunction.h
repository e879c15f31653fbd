#ifndef Basis1VariableFunction_h
#define Basis1VariableFunction_h

#include <string>

#include "BasisFunction.h"

namespace Orva {
  /**
   * The base of basis functions of one variable that also give their
   * derivatives with respect to the variable and to each coefficient.
   */
  class Basis1VariableFunction : public BasisFunction {
    public:
      Basis1VariableFunction(const std::string &name, int coefficientCount);
      virtual ~Basis1VariableFunction();

      //! The derivative with respect to the variable at value.
      virtual double DerivativeVar(const double value) = 0;
      //! The derivative with respect to coefficient coefIndex at value.
      virtual double DerivativeCoef(const double value, const int coefIndex) = 0;
  };
}

#endif
