/*
 * Expands one variable into the three terms of a parabola, stored in the term list inherited from
 * BasisFunction.
 */
#include "Parabola.h"

#include "iException.h"
#include "iString.h"

namespace Orva {
  //! A parabola basis: one variable, three coefficients.
  Parabola::Parabola(const std::string &name) : BasisFunction(name, 1, 3) {
  }

  Parabola::~Parabola() {
  }

  //! The terms 1, x, x*x of x = vars[0].
  void Parabola::Expand(const std::vector<double> &vars) {
    // Checked before the terms are cleared, so a wrong count leaves the previous expansion intact.
    if ((int) vars.size() != p_variableCount) {
      std::string msg = "Number of variables given (" + iString((int) vars.size()) +
                        ") does not match expected (" + iString(p_variableCount) + ")!";
      throw iException::Message(iException::ProgrammerError, msg, "Parabola", __LINE__);
    }
    double x = vars[0];
    // The terms are appended, so without this a second call would leave six.
    p_termValues.clear();
    p_termValues.push_back(1.0);
    p_termValues.push_back(x);
    p_termValues.push_back(x * x);
  }
}
