#ifndef Parabola_h
#define Parabola_h

#include <string>
#include <vector>

#include "BasisFunction.h"

namespace Orva {
  //! The parabola of one variable with the terms 1, x, x^2.
  class Parabola : public BasisFunction {
    public:
      Parabola(const std::string &name = "Parabola");
      virtual ~Parabola();

      virtual void Expand(const std::vector<double> &vars);
  };
}

#endif
