#include "NumericalAtmosApprox.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "AtmosModel.h"
#include "iException.h"
#include "iString.h"
#include "PhotoModel.h"

namespace Orva {

  namespace {
    double const degToRad = 0.017453292519943295;
    double const radToDeg = 57.29577951308232;

    //! Wraps a caught error in a new entry of the same type.
    iException &caught(iException &e, std::string const &where, int line) {
      return iException::Message(e.Type(), "NumericalAtmosApprox::" + where +
                                 " - Caught the following error: ", "NumericalAtmosApprox",
                                 line);
    }

    //! The exponential of t, 0 below -69 and 1e30 above 69.
    double boundedExp(double t) {
      if (t < -69.0) return 0.0;
      if (t > 69.0) return 1.0e30;
      return std::exp(t);
    }
  }

  /**
   * The integral of the chosen integrand from a to b: up to 20 extended
   * trapezoid refinements, each from the fifth on extrapolated to zero step by
   * Neville's polynomial through the last five; done when the extrapolation's
   * error estimate is within 1e-4 relative or 1e-6 absolute.
   */
  double NumericalAtmosApprox::RombergsMethod(AtmosModel *am, IntegFunc sub, double a, double b) {
    int const maxLevels = 20;
    int const points = 5;
    std::vector<double> h(maxLevels + 1, 0.0);
    std::vector<double> s(maxLevels + 1, 0.0);
    h[0] = 1.0;
    try {
      NumericalApproximation interp(NumericalApproximation::PolynomialNeville);
      for (int j = 1; j <= maxLevels; j++) {
        s[j - 1] = RefineExtendedTrap(am, sub, a, b, s[j - 1], j);
        if (j >= points) {
          interp.AddData(points, &h[j - points], &s[j - points]);
          double ss = interp.Evaluate(0.0, NumericalApproximation::Extrapolate);
          double dss = interp.PolynomialNevilleErrorEstimate()[0];
          interp.Reset();
          if (std::fabs(dss) <= 1.0e-4 * std::fabs(ss) || std::fabs(dss) <= 1.0e-6) return ss;
        }
        s[j] = s[j - 1];
        h[j] = 0.25 * h[j - 1];
      }
    }
    catch (iException &e) {
      throw caught(e, "RombergsMethod()", __LINE__);
    }
    throw iException::Message(iException::ProgrammerError,
        "NumericalAtmosApprox::RombergsMethod() - Failed to converge in 20 iterations.",
        "NumericalAtmosApprox", __LINE__);
  }

  /**
   * The n-th extended trapezoid estimate of the integral from a to b, from
   * the previous estimate s: the first is the plain trapezoid, each later one
   * adds the 2^(n-2) midpoints of the previous spacing. The stage n must be
   * from 1 to 32, as for the plain extended trapezoid rule: the number of
   * new points must fit its count.
   */
  double NumericalAtmosApprox::RefineExtendedTrap(AtmosModel *am, IntegFunc sub, double a,
                                                  double b, double s, unsigned int n) {
    if (n < 1 || n > 32) {
      throw iException::Message(iException::ProgrammerError,
          "NumericalAtmosApprox::RefineExtendedTrap() - Invalid argument. The stage n = " +
          iString((long long) n) + " must be from 1 to 32", "NumericalAtmosApprox", __LINE__);
    }
    double (*f)(AtmosModel *, double) = (sub == InnerIntegrand) ? &InrFunc2Bint : &OutrFunc2Bint;
    try {
      if (n == 1) return 0.5 * (b - a) * (f(am, a) + f(am, b));
      long long m = 1LL << (n - 2);
      double delta = (b - a) / m;
      double x = a + 0.5 * delta;
      double sum = 0.0;
      for (long long k = 0; k < m; k++, x += delta) sum += f(am, x);
      return 0.5 * (s + (b - a) * sum / m);
    }
    catch (iException &e) {
      throw caught(e, "RefineExtendedTrap()", __LINE__);
    }
  }

  //! The outer integrand: the inner integral over mu at azimuth phi (degrees).
  double NumericalAtmosApprox::OutrFunc2Bint(AtmosModel *am, double phi) {
    try {
      am->p_atmosPhi = phi;
      am->p_atmosCosphi = std::cos(phi * degToRad);
      NumericalAtmosApprox qromb;
      return qromb.RombergsMethod(am, InnerIntegrand, 1.0e-6, 1.0);
    }
    catch (iException &e) {
      throw caught(e, "OutrFunc2Bint()", __LINE__);
    }
  }

  /**
   * The inner integrand at mu, the cosine of emission, for the model's
   * incidence and azimuth: under switch 0 the photometric function times mu,
   * under switches 1 to 3 the Henyey-Greenstein terms of the Hahg tables.
   */
  double NumericalAtmosApprox::InrFunc2Bint(AtmosModel *am, double mu) {
    double ema = std::acos(mu) * radToDeg;
    double sine = std::sin(ema * degToRad);
    double mu0 = am->p_atmosCosinc;
    int atmSwitch = am->p_atmosAtmSwitch;

    double alpha = sine * am->p_atmosSininc * am->p_atmosCosphi;
    if (atmSwitch == 0 || atmSwitch == 2) {
      alpha += mu0 * mu;
    }
    else {
      alpha -= mu0 * mu;
    }

    if (atmSwitch == 0) {
      // Rounding can take alpha just beyond 1; the clamped arccosine keeps the phase defined.
      double phase = PhotoModel::PhtAcos(alpha) * radToDeg;
      return am->p_atmosPM->CalcSurfAlbedo(phase, am->p_atmosInc, ema) * mu;
    }

    double hga = am->p_atmosHga;
    double tau = am->p_atmosTau;
    double p = (1.0 - hga * hga) / std::pow(1.0 + 2.0 * hga * alpha + hga * hga, 1.5);
    double emu0 = boundedExp(-tau / std::max(mu0, 1.0e-30));
    double emu = boundedExp(-tau / std::max(mu, 1.0e-30));
    double xx = (mu0 != mu) ? (emu0 - emu) / (mu0 - mu) : emu0 * tau / (mu0 * mu0);

    if (atmSwitch == 1) return xx * mu * (p - 1.0);
    if (atmSwitch == 2) return mu * mu0 * (p - 1.0) * (1.0 - emu0 * emu) / (mu + mu0);
    if (atmSwitch == 3) return xx * (-sine * am->p_atmosCosphi) * (p - 1.0);

    throw iException::Message(iException::ProgrammerError,
        "NumericalAtmosApprox::InrFunc2Bint() - Invalid value of atmospheric switch used as "
        "argument to this function", "NumericalAtmosApprox", __LINE__);
  }
}
