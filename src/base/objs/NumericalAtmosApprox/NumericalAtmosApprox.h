#ifndef NumericalAtmosApprox_h
#define NumericalAtmosApprox_h

#include "NumericalApproximation.h"

namespace Orva {
  class AtmosModel;

  /**
   * The double integrals behind the atmospheric tables: an outer integral
   * over the azimuth Phi from 0 to 180 degrees whose integrand is an inner
   * integral over mu, the cosine of emission, from 1e-6 to 1. Both are
   * Romberg integrations (extended-trapezoid estimates extrapolated to zero
   * step through the last five). The integrands read and write the working
   * members of the atmospheric model (Inc, Phi, the switch); the switch
   * selects what the inner integrand computes.
   *
   * Every level that catches an error adds its own entry of the same type, so
   * a failure deep inside reaches the caller as a chain.
   */
  class NumericalAtmosApprox : public NumericalApproximation {
    public:
      //! The integrand: 0 the outer one (over Phi), 1 the inner one (over mu).
      enum IntegFunc {
        OuterIntegrand = 0,
        InnerIntegrand = 1
      };

      NumericalAtmosApprox(InterpType const &itype = CubicNatural)
        : NumericalApproximation(itype) {}
      virtual ~NumericalAtmosApprox() {}

      using NumericalApproximation::RombergsMethod;
      using NumericalApproximation::RefineExtendedTrap;

      double RombergsMethod(AtmosModel *am, IntegFunc sub, double a, double b);
      double RefineExtendedTrap(AtmosModel *am, IntegFunc sub, double a, double b, double s,
                                unsigned int n);

      static double OutrFunc2Bint(AtmosModel *am, double phi);
      static double InrFunc2Bint(AtmosModel *am, double mu);
  };
}

#endif
