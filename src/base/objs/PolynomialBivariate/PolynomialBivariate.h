#ifndef PolynomialBivariate_h
#define PolynomialBivariate_h

#include <vector>

#include "BasisFunction.h"

namespace Orva {
  /**
   * All monomials of two variables x and y up to a total degree, grouped by
   * total degree: 1; x, y; x^2, xy, y^2; ... The coefficient of
   * x^(k-j) y^j stands at index k(k+1)/2 + j.
   */
  class PolynomialBivariate : public BasisFunction {
    public:
      PolynomialBivariate(int degree);
      virtual ~PolynomialBivariate();

      virtual void Expand(const std::vector<double> &vars);

    private:
      int p_degree; //!< The total degree given at construction
  };
}

#endif
