#include "PolynomialUnivariate.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "iException.h"
#include "iString.h"

namespace Orva {
  //! A polynomial of the given degree, with degree + 1 coefficients.
  PolynomialUnivariate::PolynomialUnivariate(int degree) :
    Basis1VariableFunction("PolynomialUnivariate", degree + 1), p_degree(degree) {
  }

  PolynomialUnivariate::~PolynomialUnivariate() {
  }

  /**
   * The terms 1, x, ..., x^degree of x = vars[0], each the previous one
   * times x.
   */
  void PolynomialUnivariate::Expand(const std::vector<double> &vars) {
    if ((int) vars.size() < p_variableCount) {
      std::string msg = "[vars] does not match the number of variables "
                        "in the basis equation";
      throw iException::Message(iException::ProgrammerError, msg,
                                "PolynomialUnivariate", __LINE__);
    }

    double x = vars[0];
    p_termValues.clear();
    p_termValues.push_back(1.0);
    for (int k = 1; k <= p_degree; k++) {
      p_termValues.push_back(p_termValues.back() * x);
    }
  }

  /**
   * The derivative of the polynomial with respect to its variable at value:
   * the sum of i * coefficient i * value^(i-1). Coefficients not yet set count
   * as 0.
   */
  double PolynomialUnivariate::DerivativeVar(const double value) {
    double derivative = 0.0;
    int count = std::min(p_coefficientCount, (int) p_coefficients.size());
    for (int i = 1; i < count; i++) {
      derivative += std::pow(value, i - 1) * ((double) i * p_coefficients[i]);
    }
    return derivative;
  }

  /**
   * The derivative with respect to coefficient coefIndex at value, which is
   * that coefficient's term value^coefIndex.
   */
  double PolynomialUnivariate::DerivativeCoef(const double value, const int coefIndex) {
    if (coefIndex == 0) return 1.0;
    if (coefIndex > 0 && coefIndex <= p_degree) {
      return std::pow(value, coefIndex);
    }
    std::string msg = "Coeff index, " + iString(coefIndex) +
                      " exceeds degree of polynomial";
    throw iException::Message(iException::ProgrammerError, msg,
                              "PolynomialUnivariate", __LINE__);
  }
}
