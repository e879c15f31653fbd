// Body-fixed frames of the NAIF toolkit layer from text PCK constants: the
// pole's right ascension and declination and the prime meridian as
// polynomials in time, with the nutation and precession terms of the body's
// system, and their rates (tipbod_c and the class 2 frames).
//
// With T Julian centuries and d days past J2000 (TDB), and the angles
// theta_j = A_j + B_j T of BODY<bary>_NUT_PREC_ANGLES (degrees, pairs):
//   ra  = RA0 + RA1 T + RA2 T^2 + sum a_j sin theta_j
//   dec = DEC0 + DEC1 T + DEC2 T^2 + sum b_j cos theta_j
//   w   = W0 + W1 d + W2 d^2 + sum c_j sin theta_j
// and the rotation from J2000 is [w]3 [pi/2 - dec]1 [pi/2 + ra]3.
#include "NaifToolkit.h"
#include "NaifLayer.h"
#include "NaifFrames.h"

#include <algorithm>
#include <cmath>

namespace {
  const double Day = 86400.0;
  const double Century = 36525.0 * Day;
  const double Rad = M_PI / 180.0;

  //! An angle model: polynomial coefficients and nutation-term amplitudes.
  struct Model {
    std::vector<double> poly, terms;
  };

  bool readModel(int body, std::string const &item, Model &m) {
    std::string name = "BODY" + std::to_string(body) + "_" + item;
    if (!NaifLayer::poolNumbers(name, m.poly)) {
      NaifLayer::signalError("SPICE(KERNELVARNOTFOUND)", "The body " + std::to_string(body) +
                             " has no numeric " + name + " in the kernel pool.");
      return false;
    }
    if (m.poly.empty() || m.poly.size() > 3) {
      NaifLayer::signalError("SPICE(BADVALUECOUNT)", name + " holds " +
                             std::to_string(m.poly.size()) + " values; 1 to 3 are expected.");
      return false;
    }
    std::string nut = "BODY" + std::to_string(body) + "_NUT_PREC_" + item.substr(item.rfind('_') + 1);
    std::vector<std::string> text;
    if (NaifLayer::poolStrings(nut, text)) {
      NaifLayer::signalError("SPICE(TYPEMISMATCH)", nut + " holds text, not numbers.");
      return false;
    }
    NaifLayer::poolNumbers(nut, m.terms);
    return true;
  }

  //! The pole model of the body from the pool; false with an error pending.
  bool readPole(int body, NaifFrames::PoleModel &m) {
    Model ra, dec, pm;
    if (!readModel(body, "POLE_RA", ra) || !readModel(body, "POLE_DEC", dec) ||
        !readModel(body, "PM", pm)) {
      return false;
    }
    // Nutation and precession angles of the body's system (a planet and its
    // satellites share the barycentre's angles).
    std::vector<double> phase;
    size_t terms = std::max(ra.terms.size(), std::max(dec.terms.size(), pm.terms.size()));
    if (terms > 0) {
      int bary = (body > 100 && body < 1000) ? body / 100 : body;
      std::string name = "BODY" + std::to_string(bary) + "_NUT_PREC_ANGLES";
      if (!NaifLayer::poolNumbers(name, phase)) {
        NaifLayer::signalError("SPICE(KERNELVARNOTFOUND)", "The body " + std::to_string(body) +
                               " has nutation and precession terms, but the pool has no numeric " +
                               name + ".");
        return false;
      }
      if (phase.size() % 2 != 0 || terms > phase.size() / 2) {
        NaifLayer::signalError("SPICE(BADVALUECOUNT)", name + " holds " +
                               std::to_string(phase.size()) + " values, which are not one angle "
                               "and rate pair for each of the " + std::to_string(terms) +
                               " terms of the body " + std::to_string(body) + ".");
        return false;
      }
    }
    Model *models[3] = {&ra, &dec, &pm};
    for (int k = 0; k < 3; k++) {
      m.poly[k] = models[k]->poly;
      m.terms[k] = models[k]->terms;
    }
    m.phase = phase;
    return true;
  }
}

namespace NaifFrames {
  bool bodyRotation(int body, double et, bool wantRate, double r[3][3], double d[3][3]) {
    std::map<int, PoleModel> &cached = caches().poles;
    auto it = cached.find(body);
    if (it == cached.end()) {
      PoleModel model;
      if (!readPole(body, model)) return false;
      it = cached.emplace(body, model).first;
    }
    PoleModel const &m = it->second;
    std::vector<double> const &phase = m.phase;
    double T = et / Century, days = et / Day;
    double a[3], da[3];  // ra, dec, w and their rates, radians and radians per second
    for (int k = 0; k < 3; k++) {
      double v = 0.0, dv = 0.0, unit = k == 2 ? Day : Century, t = k == 2 ? days : T;
      double p = 1.0;
      for (size_t c = 0; c < m.poly[k].size(); c++) {
        v += m.poly[k][c] * p;
        p *= t;
      }
      if (m.poly[k].size() > 1) dv += m.poly[k][1] / unit;
      if (m.poly[k].size() > 2) dv += 2.0 * m.poly[k][2] * t / unit;
      for (size_t j = 0; j < m.terms[k].size(); j++) {
        double theta = (phase[2 * j] + phase[2 * j + 1] * T) * Rad;
        double dtheta = phase[2 * j + 1] * Rad / Century;
        double amp = m.terms[k][j];
        if (k == 1) {
          v += amp * std::cos(theta);
          dv -= amp * std::sin(theta) * dtheta;
        } else {
          v += amp * std::sin(theta);
          dv += amp * std::cos(theta) * dtheta;
        }
      }
      a[k] = v * Rad;
      da[k] = dv * Rad;
    }
    double w[3][3], x[3][3], z[3][3];
    rotate_c(a[2], 3, w);
    rotate_c(M_PI / 2.0 - a[1], 1, x);
    rotate_c(M_PI / 2.0 + a[0], 3, z);
    double xz[3][3];
    mxm_c(x, z, xz);
    mxm_c(w, xz, r);
    if (!wantRate) return true;
    // d = w' xz dw + w x' z (-ddec) + w x z' dra, with the derivatives of drotat_.
    double dw[9], dx[9], dz[9];
    SpiceInt three = 3, one = 1;
    double aw = a[2], ax = M_PI / 2.0 - a[1], az = M_PI / 2.0 + a[0];
    drotat_(&aw, &three, dw);
    drotat_(&ax, &one, dx);
    drotat_(&az, &three, dz);
    double mw[3][3], mx[3][3], mz[3][3];
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        mw[i][j] = dw[i + 3 * j];
        mx[i][j] = dx[i + 3 * j];
        mz[i][j] = dz[i + 3 * j];
      }
    }
    double t1[3][3], t2[3][3], t3[3][3], tmp[3][3];
    mxm_c(mw, xz, t1);
    mxm_c(mx, z, tmp);
    mxm_c(w, tmp, t2);
    mxm_c(x, mz, tmp);
    mxm_c(w, tmp, t3);
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        d[i][j] = t1[i][j] * da[2] - t2[i][j] * da[1] + t3[i][j] * da[0];
      }
    }
    return true;
  }
}

extern "C" {

void tipbod_c(ConstSpiceChar *ref, SpiceInt body, SpiceDouble et, SpiceDouble tipm[3][3]) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  int refCode = NaifFrames::code(NaifLayer::text(ref));
  if (refCode == 0) {
    NaifLayer::signalError("SPICE(UNKNOWNFRAME)", "tipbod_c: the frame '" +
                           NaifLayer::text(ref) + "' is not known.");
    return;
  }
  double r[3][3], d[3][3];
  if (!NaifFrames::bodyRotation(body, et, false, r, d)) return;
  NaifFrames::State x;
  bool rate = true;
  if (!NaifFrames::between("tipbod_c", refCode, 1, et, false, x, rate)) return;
  double toJ2000[3][3];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) toJ2000[i][j] = x[i][j];
  }
  mxm_c(r, toJ2000, tipm);
}

}
