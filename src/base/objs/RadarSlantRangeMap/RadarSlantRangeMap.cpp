#include "RadarSlantRangeMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Camera.h"
#include "iException.h"
#include "iString.h"
#include "iTime.h"
#include "NaifToolkit.h"
#include "PvlKeyword.h"
#include "PvlSequence.h"

namespace Orva {

  /**
   * A map for ground ranges of r metres per sample; the root search covers
   * the camera's samples and a quarter of their width beyond either side.
   * The weights and the coefficient sets are set afterwards.
   */
  RadarSlantRangeMap::RadarSlantRangeMap(Camera *parent, double groundRangeResolution)
      : CameraDistortionMap(parent, 1.0), p_camera(parent), p_current{0.0, 0.0, 0.0, 0.0},
        p_maxIterations(30), p_tolerance(0.1),
        p_minGroundRange(groundRangeResolution * (-0.25 * parent->Samples() - 1.0)),
        p_maxGroundRange(groundRangeResolution * (1.25 * parent->Samples() - 1.0)),
        p_rangeWeight(std::numeric_limits<double>::quiet_NaN()),
        p_dopplerWeight(std::numeric_limits<double>::quiet_NaN()) {
  }

  RadarSlantRangeMap::~RadarSlantRangeMap() {
  }

  //! Sets the metres of slant range per unit of x and hertz per unit of y.
  void RadarSlantRangeMap::SetWeightFactors(double range, double doppler) {
    p_rangeWeight = range;
    p_dopplerWeight = doppler;
  }

  /**
   * Appends the coefficient sets of a keyword, arrays of a UTC time and four
   * numbers, in the order given. A keyword with a shorter array appends
   * nothing. A time the toolkit cannot read leaves its error pending.
   */
  void RadarSlantRangeMap::SetCoefficients(PvlKeyword &keyword) {
    PvlSequence seq;
    seq = keyword;
    for (int i = 0; i < seq.Size(); i++) {
      if (seq[i].size() < 5) {
        throw iException::Message(iException::UserError,
                                  "The slant range coefficient set [" + iString(i + 1) +
                                  "] of keyword [" + keyword.Name() + "] has [" +
                                  iString(static_cast<int>(seq[i].size())) +
                                  "] values, not a time and four coefficients",
                                  "RadarSlantRangeMap.cpp", __LINE__);
      }
    }
    std::vector<double> times, c0, c1, c2, c3;
    for (int i = 0; i < seq.Size(); i++) {
      std::vector<iString> const &set = seq[i];
      double et = 0.0;
      utc2et_c(set[0].c_str(), &et);
      times.push_back(et);
      c0.push_back(set[1].ToDouble());
      c1.push_back(set[2].ToDouble());
      c2.push_back(set[3].ToDouble());
      c3.push_back(set[4].ToDouble());
    }
    p_times.insert(p_times.end(), times.begin(), times.end());
    p_c0.insert(p_c0.end(), c0.begin(), c0.end());
    p_c1.insert(p_c1.end(), c1.begin(), c1.end());
    p_c2.insert(p_c2.end(), c2.begin(), c2.end());
    p_c3.insert(p_c3.end(), c3.begin(), c3.end());
  }

  void RadarSlantRangeMap::checkCoefficients() const {
    if (p_times.empty()) {
      throw iException::Message(iException::ProgrammerError,
                                "The slant range map has no coefficient set",
                                "RadarSlantRangeMap.cpp", __LINE__);
    }
  }

  //! The mappings need the coefficient sets and both weights.
  void RadarSlantRangeMap::checkReady() const {
    checkCoefficients();
    if (std::isnan(p_rangeWeight) || std::isnan(p_dopplerWeight)) {
      throw iException::Message(iException::ProgrammerError,
                                "The slant range map's range and Doppler weights are not set",
                                "RadarSlantRangeMap.cpp", __LINE__);
    }
  }

  //! The coefficients of the camera's time: the nearest end set outside, else interpolated.
  void RadarSlantRangeMap::ComputeA() {
    checkCoefficients();
    double t = p_camera->Time().Et();
    std::vector<double> const *sets[4] = {&p_c0, &p_c1, &p_c2, &p_c3};
    if (t <= p_times.front()) {
      for (int k = 0; k < 4; k++) p_current[k] = sets[k]->front();
    }
    else if (t >= p_times.back()) {
      for (int k = 0; k < 4; k++) p_current[k] = sets[k]->back();
    }
    else {
      size_t i = std::lower_bound(p_times.begin(), p_times.end(), t) - p_times.begin();
      double w = (t - p_times[i - 1]) / (p_times[i] - p_times[i - 1]);
      for (int k = 0; k < 4; k++) {
        p_current[k] = (1.0 - w) * (*sets[k])[i - 1] + w * (*sets[k])[i];
      }
    }
  }

  double RadarSlantRangeMap::slantRange(double g) const {
    return p_current[0] + g * (p_current[1] + g * (p_current[2] + g * p_current[3]));
  }

  //! Ground range (m) to slant range: the focal length becomes the slant range; true.
  bool RadarSlantRangeMap::SetFocalPlane(const double dx, const double dy) {
    checkReady();
    p_focalPlaneX = dx;
    p_focalPlaneY = dy;
    ComputeA();
    double rho = slantRange(dx);
    p_camera->SetFocalLength(rho);
    p_undistortedFocalPlaneX = rho / p_rangeWeight;
    p_undistortedFocalPlaneY = 0.0;
    return true;
  }

  /**
   * Slant range (in range-weight units) to ground range by Brent's method;
   * false when the search ends do not bracket the slant range or the search
   * does not settle.
   */
  bool RadarSlantRangeMap::SetUndistortedFocalPlane(const double ux, const double uy) {
    checkReady();
    p_undistortedFocalPlaneX = ux * p_rangeWeight;
    p_undistortedFocalPlaneY = uy * p_dopplerWeight;
    ComputeA();

    double rho = p_undistortedFocalPlaneX;
    auto F = [&](double g) { return rho - slantRange(g); };

    double a = p_minGroundRange, b = p_maxGroundRange;
    double fa = F(a), fb = F(b);
    if (fa == fb || (fa < 0.0 && fb < 0.0) || (fa > 0.0 && fb > 0.0)) return false;
    double c = 0.0, fc = fb, d = 0.0, e = 0.0;

    for (int pass = 1; ; pass++) {
      if (fb * fc > 0.0) {
        c = a;
        fc = fa;
        d = e = b - a;
      }
      if (std::fabs(fc) < std::fabs(fb)) {
        a = b;
        b = c;
        c = a;
        fa = fb;
        fb = fc;
        fc = fa;
      }
      double tol1 = 6.0e-8 * std::fabs(b) + 0.5 * p_tolerance;
      double xm = 0.5 * (c - b);
      if (std::fabs(xm) <= tol1 || fb == 0.0) {
        p_focalPlaneX = b;
        p_focalPlaneY = 0.0;
        return true;
      }

      if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
        double s = fb / fa, p, q;
        if (a == c) {
          p = 2.0 * xm * s;
          q = 1.0 - s;
        }
        else {
          double qq = fa / fc, r = fb / fc;
          p = s * (2.0 * xm * qq * (qq - r) - (b - a) * (r - 1.0));
          q = (qq - 1.0) * (r - 1.0) * (s - 1.0);
        }
        if (p > 0.0) q = -q;
        p = std::fabs(p);
        if (2.0 * p < std::min(3.0 * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
          e = d;
          d = p / q;
        }
        else {
          d = e = xm;
        }
      }
      else {
        d = e = xm;
      }

      a = b;
      fa = fb;
      b += (std::fabs(d) > tol1) ? d : (xm >= 0.0 ? tol1 : -tol1);
      if (pass > p_maxIterations) return false;
      fb = F(b);
    }
  }
}
