#ifndef NaifVectorMath_h
#define NaifVectorMath_h

/**
 * The three-vector and 3x3 matrix arithmetic that every camera pixel runs
 * through, defined here once: the toolkit layer's routines of the same names
 * (vdot_c, vnorm_c, unorm_c, mxv_c, mtxv_c) are these, and the camera chain
 * inlines them instead of calling the routines. Matrices are row-major.
 */

#include <algorithm>
#include <cmath>

namespace NaifVectorMath {
  //! The dot product.
  inline double vdot(double const a[3], double const b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  }

  //! The length; scaling by the largest component keeps the squares from overflowing.
  inline double vnorm(double const v[3]) {
    double big = std::max(std::fabs(v[0]), std::max(std::fabs(v[1]), std::fabs(v[2])));
    if (big == 0.0) return 0.0;
    double x = v[0] / big, y = v[1] / big, z = v[2] / big;
    return big * std::sqrt(x * x + y * y + z * z);
  }

  //! The unit vector into out (zeros for the zero vector; out may be v); returns the length.
  inline double unorm(double const v[3], double out[3]) {
    double mag = vnorm(v);
    if (mag > 0.0) {
      double t[3] = {v[0] / mag, v[1] / mag, v[2] / mag};
      out[0] = t[0];
      out[1] = t[1];
      out[2] = t[2];
    }
    else {
      out[0] = out[1] = out[2] = 0.0;
    }
    return mag;
  }

  /**
   * m v into out, which is neither m nor v. The products go straight to out:
   * the copy out of a temporary is read back wider than it was written, which
   * the processor cannot forward from its stores.
   */
  inline void mxvTo(double const m[3][3], double const v[3], double *__restrict out) {
    for (int i = 0; i < 3; i++) out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  }

  //! The transpose of m times v into out, which is neither m nor v (see mxvTo).
  inline void mtxvTo(double const m[3][3], double const v[3], double *__restrict out) {
    for (int i = 0; i < 3; i++) out[i] = m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2];
  }

  //! m v into out (out may be v).
  inline void mxv(double const m[3][3], double const v[3], double out[3]) {
    double t[3];
    mxvTo(m, v, t);
    out[0] = t[0];
    out[1] = t[1];
    out[2] = t[2];
  }

  //! The transpose of m times v into out (out may be v).
  inline void mtxv(double const m[3][3], double const v[3], double out[3]) {
    double t[3];
    mtxvTo(m, v, t);
    out[0] = t[0];
    out[1] = t[1];
    out[2] = t[2];
  }
}

#endif
