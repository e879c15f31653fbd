#include "BasisFunction.h"

#include "iException.h"
#include "Message.h"

namespace Orva {
  /**
   * A basis of the given name, number of variables and number of
   * coefficients, with no coefficients and no terms yet.
   */
  BasisFunction::BasisFunction(const std::string &name, int variableCount,
                               int coefficientCount) :
    p_name(name), p_variableCount(variableCount),
    p_coefficientCount(coefficientCount) {
  }

  BasisFunction::~BasisFunction() {
  }

  /**
   * Computes the terms for one set of variables. The base form takes the
   * variables themselves as the terms.
   */
  void BasisFunction::Expand(const std::vector<double> &vars) {
    p_termValues = vars;
  }

  /**
   * The function's value at vars: the sum of coefficient i times term i, or 0
   * when no coefficients are set.
   */
  double BasisFunction::Evaluate(const std::vector<double> &vars) {
    if ((int) vars.size() != p_variableCount) {
      std::string msg = "[vars] does not match the number of variables "
                        "in the basis equation";
      throw iException::Message(iException::ProgrammerError, msg, "BasisFunction", __LINE__);
    }

    Expand(vars);

    if ((int) p_termValues.size() != p_coefficientCount) {
      std::string msg = "Expansion of [terms] does not match number of "
                        "coefficients in the basis equation";
      throw iException::Message(iException::ProgrammerError, msg, "BasisFunction", __LINE__);
    }

    double result = 0.0;
    if (p_coefficients.empty()) return result;
    for (int i = 0; i < p_coefficientCount; i++) {
      result += p_coefficients[i] * p_termValues[i];
    }
    return result;
  }

  /**
   * Replaces the coefficients; the list must hold exactly one value per
   * coefficient, otherwise the old coefficients stay.
   */
  void BasisFunction::SetCoefficients(const std::vector<double> &coefs) {
    if ((int) coefs.size() != p_coefficientCount) {
      std::string msg = "[coefs] does not match number of coefficients "
                        "in the basis equation";
      throw iException::Message(iException::ProgrammerError, msg, "BasisFunction", __LINE__);
    }
    p_coefficients = coefs;
  }

  //! Coefficient i (0-based); i must name a coefficient that has been set.
  double BasisFunction::Coefficient(int i) const {
    if (i < 0 || i >= (int) p_coefficients.size()) {
      throw iException::Message(iException::ProgrammerError,
                                Message::ArraySubscriptNotInRange(i),
                                "BasisFunction", __LINE__);
    }
    return p_coefficients[i];
  }

  //! Term i (0-based) of the most recent expansion.
  double BasisFunction::Term(int i) const {
    if (i < 0 || i >= (int) p_termValues.size()) {
      throw iException::Message(iException::ProgrammerError,
                                Message::ArraySubscriptNotInRange(i),
                                "BasisFunction", __LINE__);
    }
    return p_termValues[i];
  }
}
