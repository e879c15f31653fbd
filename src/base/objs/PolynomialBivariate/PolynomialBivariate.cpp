#include "PolynomialBivariate.h"

#include <string>

#include "iException.h"

namespace Orva {
  //! A polynomial of the given total degree: (degree+1)(degree+2)/2 coefficients.
  PolynomialBivariate::PolynomialBivariate(int degree) :
    BasisFunction("PolynomialBivariate", 2, ((degree + 1) * (degree + 2)) / 2),
    p_degree(degree) {
  }

  PolynomialBivariate::~PolynomialBivariate() {
  }

  /**
   * The monomials of x = vars[0] and y = vars[1], degree by degree. Each
   * degree's group comes from the previous one: its elements times x, and
   * the last element times y once more.
   */
  void PolynomialBivariate::Expand(const std::vector<double> &vars) {
    if ((int) vars.size() < p_variableCount) {
      std::string msg = "[vars] does not match the number of variables "
                        "in the basis equation";
      throw iException::Message(iException::ProgrammerError, msg,
                                "PolynomialBivariate", __LINE__);
    }

    double x = vars[0];
    double y = vars[1];

    p_termValues.clear();
    if (p_degree < 0) return;

    std::vector<double> group(1, 1.0);
    p_termValues.push_back(1.0);
    for (int k = 1; k <= p_degree; k++) {
      std::vector<double> next(k + 1);
      for (int j = 0; j < k; j++) {
        next[j] = group[j] * x;
      }
      next[k] = group[k - 1] * y;
      p_termValues.insert(p_termValues.end(), next.begin(), next.end());
      group.swap(next);
    }
  }
}
