#ifndef PolynomialUnivariate_h
#define PolynomialUnivariate_h

#include <vector>

#include "Basis1VariableFunction.h"

namespace Orva {
  /**
   * The polynomial of one variable with the terms 1, x, x^2, ..., x^degree.
   */
  class PolynomialUnivariate : public Basis1VariableFunction {
    public:
      PolynomialUnivariate(int degree);
      virtual ~PolynomialUnivariate();

      virtual void Expand(const std::vector<double> &vars);
      virtual double DerivativeVar(const double value);
      virtual double DerivativeCoef(const double value, const int coefIndex);

    private:
      int p_degree; //!< The degree given at construction
  };
}

#endif
