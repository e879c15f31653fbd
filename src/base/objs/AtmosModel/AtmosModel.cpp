#include "AtmosModel.h"

#include <cmath>

#include "iException.h"
#include "iString.h"
#include "ModelPlugin.h"
#include "NumericalAtmosApprox.h"
#include "PhotoModel.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  namespace {
    double const degToRad = 0.017453292519943295;

    //! The user error of a rejected parameter: the text, the value and "]".
    iException &rejected(std::string const &text, std::string const &value) {
      return iException::Message(iException::UserError, text + value + "]", "AtmosModel",
                                 __LINE__);
    }

    iException &rejected(std::string const &text, double value) {
      return rejected(text, iString(value));
    }

    //! A yes/no flag of the description: yes only for the exact text "YES".
    bool descriptionFlag(PvlGroup &algorithm, std::string const &keyword) {
      return algorithm.HasKeyword(keyword) &&
             std::string(algorithm.FindKeyword(keyword)[0]) == "YES";
    }

    //! The first value of a keyword as a number.
    double number(PvlGroup &algorithm, std::string const &keyword) {
      return algorithm.FindKeyword(keyword)[0].ToDouble();
    }

    //! A yes/no flag given to a setter, in any case; anything else is rejected.
    bool setterFlag(std::string const &text, std::string const &message) {
      std::string value = iString::UpCase(text);
      if (value == "YES") return true;
      if (value == "NO") return false;
      throw rejected(message, value);
    }
  }

  /**
   * Reads the common parameters from the group "Algorithm" of the object
   * "AtmosphericModel"; each number goes through its setter. The tables stay
   * empty (zeros) until a derived model generates them.
   */
  AtmosModel::AtmosModel(Pvl &pvl, PhotoModel &pmodel)
    : p_atmosIncTable(91, 0.0), p_atmosAhTable(91, 0.0), p_atmosHahgtTable(91, 0.0),
      p_atmosHahgt0Table(91, 0.0), p_atmosPM(&pmodel) {
    PvlGroup &algorithm = ModelPlugin::AlgorithmGroup(pvl, "AtmosphericModel");

    p_atmosNulneg = descriptionFlag(algorithm, "Nulneg");

    if (algorithm.HasKeyword("Tau")) SetAtmosTau(number(algorithm, "Tau"));
    p_atmosTausave = p_atmosTau;

    if (algorithm.HasKeyword("Tauref")) SetAtmosTauref(number(algorithm, "Tauref"));

    if (algorithm.HasKeyword("Wha")) SetAtmosWha(number(algorithm, "Wha"));
    p_atmosWhasave = p_atmosWha;

    if (algorithm.HasKeyword("Hga")) SetAtmosHga(number(algorithm, "Hga"));
    p_atmosHgasave = p_atmosHga;

    if (algorithm.HasKeyword("Bha")) SetAtmosBha(number(algorithm, "Bha"));
    p_atmosBhasave = p_atmosBha;

    if (algorithm.HasKeyword("Inc")) SetAtmosInc(number(algorithm, "Inc"));
    if (algorithm.HasKeyword("Phi")) SetAtmosPhi(number(algorithm, "Phi"));
    if (algorithm.HasKeyword("Hnorm")) SetAtmosHnorm(number(algorithm, "Hnorm"));

    p_atmosAddOffset = descriptionFlag(algorithm, "Iord");
    p_atmosEstTau = descriptionFlag(algorithm, "EstTau");
  }

  //! Frees the tables and interpolators; the photometric model is not the model's own.
  AtmosModel::~AtmosModel() {
  }

  /**
   * On, Tau is saved and replaced by Tauref; off, the saved Tau comes back.
   */
  void AtmosModel::SetStandardConditions(bool standard) {
    p_standardConditions = standard;
    if (standard) {
      p_atmosTausave = p_atmosTau;
      p_atmosTau = p_atmosTauref;
    }
    else {
      p_atmosTau = p_atmosTausave;
    }
  }

  // The checks reject out-of-range numbers; a value that is not a number passes.

  void AtmosModel::SetAtmosTau(double tau) {
    if (tau < 0.0) throw rejected("Invalid value of Atmospheric tau [", tau);
    p_atmosTau = tau;
  }

  void AtmosModel::SetAtmosTauref(double tauref) {
    if (tauref < 0.0) throw rejected("Invalid value of Atmospheric tauref [", tauref);
    p_atmosTauref = tauref;
  }

  void AtmosModel::SetAtmosWha(double wha) {
    if (wha <= 0.0 || wha > 1.0) throw rejected("Invalid value of Atmospheric wha [", wha);
    p_atmosWha = wha;
  }

  void AtmosModel::SetAtmosHga(double hga) {
    if (hga <= -1.0 || hga >= 1.0) {
      throw rejected("Invalid value of Hapke atmospheric hga [", hga);
    }
    p_atmosHga = hga;
  }

  void AtmosModel::SetAtmosBha(double bha) {
    if (bha < -1.0 || bha > 1.0) {
      throw rejected("Invalid value of Anisotropic atmospheric bha [", bha);
    }
    p_atmosBha = bha;
  }

  void AtmosModel::SetAtmosHnorm(double hnorm) {
    if (hnorm < 0.0) throw rejected("Invalid value of Atmospheric hnorm [", hnorm);
    p_atmosHnorm = hnorm;
  }

  void AtmosModel::SetAtmosInc(double inc) {
    if (inc < 0.0 || inc > 90.0) throw rejected("Invalid value of atmospheric inc [", inc);
    SetIncidence(inc);
  }

  void AtmosModel::SetAtmosPhi(double phi) {
    if (phi < 0.0 || phi > 360.0) throw rejected("Invalid value of atmospheric phi [", phi);
    p_atmosPhi = phi;
    p_atmosCosphi = std::cos(phi * degToRad);
  }

  void AtmosModel::SetAtmosNulneg(std::string nulneg) {
    p_atmosNulneg = setterFlag(nulneg, "Invalid value of Atmospheric nulneg [");
  }

  void AtmosModel::SetAtmosIord(std::string offset) {
    p_atmosAddOffset = setterFlag(offset, "Invalid value of Atmospheric additive offset[");
  }

  void AtmosModel::SetAtmosEstTau(std::string esttau) {
    p_atmosEstTau = setterFlag(esttau, "Invalid value of Atmospheric optical depth estimation[");
  }

  void AtmosModel::SetAtmosAtmSwitch(int atmswitch) {
    if (atmswitch < 0 || atmswitch > 3) {
      throw rejected("Invalid value of atmospheric atmswitch [", iString(atmswitch));
    }
    p_atmosAtmSwitch = atmswitch;
  }

  //! Inc with its cosine and sine, unchecked.
  void AtmosModel::SetIncidence(double inc) {
    p_atmosInc = inc;
    p_atmosCosinc = std::cos(inc * degToRad);
    p_atmosSininc = std::sin(inc * degToRad);
  }

  /**
   * Whether Tau or Wha differs from the values a derived model last recorded
   * (a value that is not a number always differs).
   */
  bool AtmosModel::TauOrWhaChanged() const {
    return !(p_atmosTau == p_atmosTauold) || p_atmosWha != p_atmosWhaold;
  }

  //! Runs the atmospheric function and hands out its five results.
  void AtmosModel::CalcAtmEffect(double pha, double inc, double ema, double *result1,
                                 double *result2, double *result3, double *result4,
                                 double *result5) {
    AtmosphericFunction(pha, inc, ema);
    *result1 = p_atmResult1;
    *result2 = p_atmResult2;
    *result3 = p_atmResult3;
    *result4 = p_atmResult4;
    *result5 = p_atmResult5;
  }

  /**
   * Gives the incidence grid and the three tables the incidence point count
   * as their length, which a derived model may have changed.
   */
  void AtmosModel::SizeTables() {
    size_t count = (p_atmosNinc > 0) ? (size_t) p_atmosNinc : 0;
    p_atmosIncTable.resize(count, 0.0);
    p_atmosAhTable.resize(count, 0.0);
    p_atmosHahgtTable.resize(count, 0.0);
    p_atmosHahgt0Table.resize(count, 0.0);
  }

  //! A natural cubic spline through the incidence grid and a table.
  void AtmosModel::SetupSpline(NumericalApproximation &spline, std::vector<double> const &values) {
    spline.Reset();
    spline.SetInterpType(NumericalApproximation::CubicClamped);
    spline.AddData(p_atmosIncTable, values);
    spline.SetCubicClampedEndptDeriv(1.0e30, 1.0e30);
  }

  /**
   * The Ah table: for incidence 0 to 90 degrees the hemispheric albedo of the
   * photometric model, in closed form for the models that have one and by
   * integration otherwise, and its weighted integral over incidence; then the
   * Ah interpolator.
   */
  void AtmosModel::GenerateAhTable() {
    SizeTables();
    p_atmosAb = 0.0;
    for (int i = 0; i < p_atmosNinc; i++) {
      SetIncidence((double) i);
      p_atmosIncTable[i] = (double) i;
      double mu0 = p_atmosCosinc;
      std::string name = iString::UpCase(p_atmosPM->AlgorithmName());

      double ah;
      if (p_atmosInc == 90.0) {
        ah = 0.0;
      }
      else if (name == "LAMBERT") {
        ah = 1.0;
      }
      else if (name == "LOMMELSEELIGER") {
        ah = 2.0 * std::log((1.0 + mu0) / mu0);
      }
      else if (name == "MINNAERT") {
        double k = p_atmosPM->PhotoK();
        ah = std::pow(mu0, k) / k;
      }
      else if (name == "LUNARLAMBERT") {
        double l = p_atmosPM->PhotoL();
        ah = 2.0 * l * std::log((1.0 + mu0) / mu0) + 1.0 - l;
      }
      else {
        p_atmosAtmSwitch = 0;
        NumericalAtmosApprox qromb;
        ah = qromb.RombergsMethod(this, NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0) /
             (90.0 * mu0);
      }
      p_atmosAhTable[i] = ah;

      double w = (i == 0 || i == p_atmosNinc - 1) ? 0.5 : 1.0;
      p_atmosAb += w * mu0 * ah * p_atmosSininc;
    }
    p_atmosAb *= 0.03490658503988659;

    SetupSpline(p_atmosAhSpline, p_atmosAhTable);
  }

  /**
   * The Hahg tables A and B and the Hahg integral over incidence 0 to 90
   * degrees, by integration under switches 1, 2 and 3; then their
   * interpolators.
   */
  void AtmosModel::GenerateHahgTables() {
    SizeTables();
    p_atmosHahgsb = 0.0;
    for (int i = 0; i < p_atmosNinc; i++) {
      SetIncidence((double) i);
      p_atmosIncTable[i] = (double) i;
      NumericalAtmosApprox qromb;

      p_atmosAtmSwitch = 1;
      double r1 = qromb.RombergsMethod(this, NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0);
      p_atmosHahgtTable[i] = r1 * p_atmosWha / 360.0;

      p_atmosAtmSwitch = 2;
      double r2 = qromb.RombergsMethod(this, NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0);
      double w = (i == 0 || i == p_atmosNinc - 1) ? 0.5 : 1.0;
      p_atmosHahgsb += w * p_atmosSininc * (r2 * p_atmosWha / 360.0);

      if (p_atmosInc == 0.0) {
        p_atmosHahgt0Table[i] = 0.0;
      }
      else {
        p_atmosAtmSwitch = 3;
        double r3 = qromb.RombergsMethod(this, NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0);
        p_atmosHahgt0Table[i] = r3 * p_atmosWha * p_atmosCosinc / (360.0 * p_atmosSininc);
      }
    }
    p_atmosHahgsb *= 0.03490658503988659;

    SetupSpline(p_atmosHahgtSpline, p_atmosHahgtTable);
    SetupSpline(p_atmosHahgt0Spline, p_atmosHahgt0Table);
  }

  /**
   * The Hahg integral alone, on a 5-degree incidence grid; the tables and
   * interpolators are left alone.
   */
  void AtmosModel::GenerateHahgTablesShadow() {
    p_atmosHahgsb = 0.0;
    for (int i = 0; i <= 18; i++) {
      SetIncidence(5.0 * i);
      p_atmosAtmSwitch = 2;
      double r = 0.0;
      if (p_atmosInc < 90.0) {
        NumericalAtmosApprox qromb;
        r = qromb.RombergsMethod(this, NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0);
      }
      double w = (i == 0 || i == 18) ? 0.5 : 1.0;
      p_atmosHahgsb += w * r * p_atmosSininc * p_atmosWha / 360.0;
    }
    p_atmosHahgsb *= 0.17453292519943295;
  }

  namespace {
    iException &mathError(std::string const &text) {
      return iException::Message(iException::MathError, text, "AtmosModel", __LINE__);
    }
  }

  /**
   * The exponential integral of order n, by continued fraction for x > 1 and
   * by series otherwise, to a relative accuracy of 1e-7.
   */
  double AtmosModel::En(unsigned int n, double x) {
    if (x < 0.0 || (x == 0.0 && n <= 1)) {
      throw iException::Message(iException::ProgrammerError,
          "AtmosModel::En() - Invalid arguments. Definition requires (x > 0.0 and n >=0 ) or "
          "(x >= 0.0 and n > 1). Entered x = " + iString(x) + " and n = " +
          iString((long long) n), "AtmosModel", __LINE__);
    }
    int const maxIterations = 100;
    double const eps = 1.0e-7;
    double const eulerConstant = 0.5772156649;

    if (n == 0) return std::exp(-x) / x;
    if (x == 0.0) return 1.0 / (n - 1.0);

    double nm1 = n - 1.0;
    if (x > 1.0) {
      // Continued fraction, modified Lentz.
      double b = x + n;
      double c = 1.0 / 1.0e-30;
      double d = 1.0 / b;
      double h = d;
      for (int k = 1; k <= maxIterations; k++) {
        double a = -k * (nm1 + k);
        b += 2.0;
        d = 1.0 / (a * d + b);
        c = b + a / c;
        double delta = c * d;
        h *= delta;
        if (std::fabs(delta - 1.0) < eps) return h * std::exp(-x);
      }
      throw mathError("AtmosModel::En() - Continued fraction failed to converge in " +
                      iString((double) maxIterations) +
                      " iterations. Unable to calculate exponential integral.");
    }

    double sum = (n > 1) ? 1.0 / nm1 : -std::log(x) - eulerConstant;
    double fact = 1.0;
    for (int k = 1; k <= maxIterations; k++) {
      fact *= -x / k;
      double term;
      if (k != (int) nm1) {
        term = -fact / (k - nm1);
      }
      else {
        double psi = -eulerConstant;
        for (unsigned int m = 1; m <= n - 1; m++) psi += 1.0 / m;
        term = fact * (psi - std::log(x));
      }
      sum += term;
      if (std::fabs(term) < std::fabs(sum) * eps) return sum;
    }
    throw mathError("AtmosModel::En() - Series representation failed to converge in " +
                    iString((double) maxIterations) +
                    " iterations. Unable to calculate exponential integral.");
  }

  /**
   * The exponential integral Ei, by power series up to -ln(6e-8) and by the
   * asymptotic series above, to a relative accuracy of about 6e-8.
   */
  double AtmosModel::Ei(double x) {
    if (x <= 0.0) {
      throw iException::Message(iException::ProgrammerError,
          "AtmosModel::Ei() - Invalid argument. Definition requires x > 0.0. Entered x = " +
          iString(x), "AtmosModel", __LINE__);
    }
    double const eps = 6.0e-8;
    double const eulerConstant = 0.57721566;
    int const maxIterations = 100;

    if (x < 1.0e-30) return std::log(x) + eulerConstant;

    if (x <= -std::log(eps)) {
      double sum = 0.0;
      double fact = 1.0;
      for (int k = 1; k <= maxIterations; k++) {
        fact *= x / k;
        double term = fact / k;
        sum += term;
        if (term < eps * sum) return sum + std::log(x) + eulerConstant;
      }
      throw mathError("AtmosModel::Ei() - Power series failed to converge in 100 iterations. "
                      "Unable to calculate exponential integral.");
    }

    double sum = 0.0;
    double term = 1.0;
    for (int k = 1; k <= maxIterations; k++) {
      double prev = term;
      term *= k / x;
      if (term < eps) break;
      if (term < prev) {
        sum += term;
      }
      else {
        sum -= prev;
        break;
      }
    }
    return std::exp(x) * (1.0 + sum) / x;
  }

  /**
   * G11Prime(tau) = 2 (E2(tau) Q + E1(tau) - tau (S + pi^2/12 + Q^2 / 2)) with
   * Q = ln(tau) + Euler's constant and S the series of (-tau)^k / (k! k^2).
   * A tau that is not a finite number, or a series that has not converged
   * within 100 terms, is a math error; tau <= 0 fails in En(1, tau).
   */
  double AtmosModel::G11Prime(double tau) {
    int const maxIterations = 100;
    // E1 first: for tau <= 0 its error is the one reported, also where the
    // series of a large negative tau would not converge.
    double e1 = std::isfinite(tau) ? En(1, tau) : 0.0;
    double sum = 0.0;
    if (tau != 0.0) {
      bool converged = false;
      if (std::isfinite(tau)) {
        double fact = 1.0;  // (-tau)^k / k!
        for (int k = 1; k <= maxIterations; k++) {
          fact *= -tau / k;
          double term = fact / ((double) k * k);
          if (!std::isfinite(term)) break;
          if (k >= 2 && std::fabs(term) <= 1.0e-6 * std::fabs(sum)) {
            converged = true;
            break;
          }
          sum += term;
          if (!std::isfinite(sum)) break;
        }
      }
      if (!converged) {
        throw mathError("AtmosModel::G11Prime() - Series representation failed to converge in " +
                        iString(maxIterations) + " iterations. Unable to calculate G11Prime.");
      }
    }
    double q = std::log(std::max(tau, 1.0e-30)) + 0.5772156;
    double e2 = En(2, tau);
    return 2.0 * (e2 * q + e1 - tau * (sum + 0.8224670334241132 + q * q / 2.0));
  }
}
