// General-dimension vectors, 6x6 transposes, determinants, axis-angle
// rotations, ordering, right ascension and declination, and ray-ellipsoid
// intersection of the NAIF toolkit layer.
#include "NaifToolkit.h"
#include "NaifLayer.h"
#include "NaifVectorMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace {
  //! A ray's vertex scaled by the ellipsoid's axes, and (|p| - 1)(|p| + 1).
  struct SurfaceVertex {
    double key[6] = {0, 0, 0, 0, 0, 0};   //!< the position and the axes
    bool known = false;
    double p[3] = {0, 0, 0};
    double cc = 0;

    void set(ConstSpiceDouble positn[3], double const radii[3]) {
      double now[6] = {positn[0], positn[1], positn[2], radii[0], radii[1], radii[2]};
      if (known && std::memcmp(now, key, sizeof now) == 0) return;
      std::memcpy(key, now, sizeof now);
      for (int i = 0; i < 3; i++) p[i] = positn[i] / radii[i];
      double pp = NaifVectorMath::vnorm(p);
      cc = (pp - 1.0) * (pp + 1.0);
      known = true;
    }
  };

  /**
   * The scaled vertex of the last call in this thread, which rays from one
   * position (all the pixels of a framing image) share. Reached at every
   * camera pixel: found at a fixed offset from the thread pointer rather than
   * through the general lookup of a shared library's thread variables.
   */
  __attribute__((tls_model("initial-exec"))) thread_local SurfaceVertex lastVertex;

  /**
   * Products and sums whose result, when both operands are NaN, is the first
   * operand's NaN (its sign kept): the compiler may otherwise swap the operands
   * of these commutative operations, which changes the sign of a NaN point.
   */
  namespace firstOperandNaN {
    inline double times(double a, double b) {
#if defined(__x86_64__) && defined(__SSE2_MATH__)
      asm("mulsd %1, %0" : "+x"(a) : "xm"(b));
      return a;
#else
      return a * b;
#endif
    }
    inline double plus(double a, double b) {
#if defined(__x86_64__) && defined(__SSE2_MATH__)
      asm("addsd %1, %0" : "+x"(a) : "xm"(b));
      return a;
#else
      return a + b;
#endif
    }
  }
}

extern "C" {

void vperp_c(ConstSpiceDouble a[3], ConstSpiceDouble b[3], SpiceDouble p[3]) {
  // Scaled copies keep the products away from overflow and underflow.
  double ma = std::max(std::fabs(a[0]), std::max(std::fabs(a[1]), std::fabs(a[2])));
  double mb = std::max(std::fabs(b[0]), std::max(std::fabs(b[1]), std::fabs(b[2])));
  if (ma == 0.0) {
    p[0] = p[1] = p[2] = 0.0;
    return;
  }
  if (mb == 0.0) {
    vequ_c(a, p);
    return;
  }
  double sa[3] = {a[0] / ma, a[1] / ma, a[2] / ma};
  double sb[3] = {b[0] / mb, b[1] / mb, b[2] / mb};
  double scale = vdot_c(sa, sb) / vdot_c(sb, sb);
  double out[3];
  for (int i = 0; i < 3; i++) out[i] = ma * (sa[i] - scale * sb[i]);
  vequ_c(out, p);
}

void vhatg_c(ConstSpiceDouble *v1, SpiceInt ndim, SpiceDouble *vout) {
  if (ndim < 1) return;
  double big = 0.0;
  for (SpiceInt i = 0; i < ndim; i++) big = std::max(big, std::fabs(v1[i]));
  if (big == 0.0) {
    std::fill(vout, vout + ndim, 0.0);
    return;
  }
  double sum = 0.0;
  for (SpiceInt i = 0; i < ndim; i++) sum += (v1[i] / big) * (v1[i] / big);
  double length = big * std::sqrt(sum);
  for (SpiceInt i = 0; i < ndim; i++) vout[i] = v1[i] / length;
}

SpiceDouble vdistg_c(ConstSpiceDouble *v1, ConstSpiceDouble *v2, SpiceInt ndim) {
  double big = 0.0;
  for (SpiceInt i = 0; i < ndim; i++) big = std::max(big, std::fabs(v1[i] - v2[i]));
  if (big == 0.0) return 0.0;
  double sum = 0.0;
  for (SpiceInt i = 0; i < ndim; i++) {
    double d = (v1[i] - v2[i]) / big;
    sum += d * d;
  }
  return big * std::sqrt(sum);
}

void mxvg_c(const void *m1, const void *v2, SpiceInt nrow1, SpiceInt nc1r2, void *vout) {
  if (nrow1 < 1 || nc1r2 < 1) return;
  double const *m = static_cast<double const *>(m1);
  double const *v = static_cast<double const *>(v2);
  std::vector<double> out(static_cast<size_t>(nrow1), 0.0);
  for (SpiceInt i = 0; i < nrow1; i++) {
    for (SpiceInt j = 0; j < nc1r2; j++) out[static_cast<size_t>(i)] += m[i * nc1r2 + j] * v[j];
  }
  std::copy(out.begin(), out.end(), static_cast<double *>(vout));
}

void xpose6_c(ConstSpiceDouble m1[6][6], SpiceDouble mout[6][6]) {
  double t[6][6];
  for (int i = 0; i < 6; i++) {
    for (int j = 0; j < 6; j++) t[j][i] = m1[i][j];
  }
  for (int i = 0; i < 6; i++) {
    for (int j = 0; j < 6; j++) mout[i][j] = t[i][j];
  }
}

SpiceDouble det_c(ConstSpiceDouble m1[3][3]) {
  return m1[0][0] * (m1[1][1] * m1[2][2] - m1[2][1] * m1[1][2]) -
         m1[0][1] * (m1[1][0] * m1[2][2] - m1[2][0] * m1[1][2]) +
         m1[0][2] * (m1[1][0] * m1[2][1] - m1[2][0] * m1[1][1]);
}

void rotmat_c(ConstSpiceDouble m1[3][3], SpiceDouble angle, SpiceInt iaxis,
              SpiceDouble mout[3][3]) {
  double r[3][3];
  rotate_c(angle, iaxis, r);
  mxm_c(r, m1, mout);
}

void axisar_c(ConstSpiceDouble axis[3], SpiceDouble angle, SpiceDouble r[3][3]) {
  // The quaternion of a turn by angle about the unit axis.
  double u[3];
  vhat_c(axis, u);
  if (u[0] == 0.0 && u[1] == 0.0 && u[2] == 0.0) {
    ident_c(r);
    return;
  }
  double s = std::sin(angle / 2.0);
  double q[4] = {std::cos(angle / 2.0), s * u[0], s * u[1], s * u[2]};
  q2m_c(q, r);
}

void raxisa_c(ConstSpiceDouble matrix[3][3], SpiceDouble axis[3], SpiceDouble *angle) {
  // Through the quaternion: its vector part gives the axis accurately near
  // 0, and its scalar part the angle accurately near pi.
  double q[4];
  m2q_c(matrix, q);
  if (failed_c()) return;
  double v[3] = {q[1], q[2], q[3]};
  double s = vnorm_c(v);
  if (s == 0.0) {
    axis[0] = 0.0;
    axis[1] = 0.0;
    axis[2] = 1.0;
    *angle = 0.0;
    return;
  }
  for (int i = 0; i < 3; i++) axis[i] = v[i] / s;
  *angle = 2.0 * std::atan2(s, q[0]);
}

SpiceDouble twopi_c(void) {
  return 2.0 * M_PI;
}

SpiceDouble dpmax_c(void) {
  return DBL_MAX;
}

SpiceDouble brcktd_c(SpiceDouble number, SpiceDouble end1, SpiceDouble end2) {
  double low = std::min(end1, end2);
  double high = std::max(end1, end2);
  return std::max(low, std::min(high, number));
}

void orderd_c(ConstSpiceDouble *array, SpiceInt ndim, SpiceInt *iorder) {
  if (ndim < 1) return;
  std::iota(iorder, iorder + ndim, 0);
  std::stable_sort(iorder, iorder + ndim,
                   [array](SpiceInt i, SpiceInt j) { return array[i] < array[j]; });
}

void reordd_c(ConstSpiceInt *iorder, SpiceInt ndim, SpiceDouble *array) {
  if (ndim < 1) return;
  std::vector<double> old(array, array + ndim);
  for (SpiceInt i = 0; i < ndim; i++) array[i] = old[static_cast<size_t>(iorder[i])];
}

void recrad_c(ConstSpiceDouble rectan[3], SpiceDouble *range, SpiceDouble *ra,
              SpiceDouble *dec) {
  double r = vnorm_c(rectan);
  double right = 0.0;
  double decl = 0.0;
  if (r > 0.0) {
    if (rectan[0] != 0.0 || rectan[1] != 0.0) {
      right = std::atan2(rectan[1], rectan[0]);
      if (right < 0.0) right += 2.0 * M_PI;
      if (right >= 2.0 * M_PI) right = 0.0;
    }
    decl = std::atan2(rectan[2], std::hypot(rectan[0], rectan[1]));
  }
  *range = r;
  *ra = right;
  *dec = decl;
}

void radrec_c(SpiceDouble range, SpiceDouble ra, SpiceDouble dec, SpiceDouble rectan[3]) {
  latrec_c(range, ra, dec, rectan);
}

void surfpt_c(ConstSpiceDouble positn[3], ConstSpiceDouble u[3], SpiceDouble a, SpiceDouble b,
              SpiceDouble c, SpiceDouble point[3], SpiceBoolean *found) {
  // Pure arithmetic on the arguments: the layer's state is only read (and an
  // error signalled) through routines that guard it themselves.
  if (found) *found = SPICEFALSE;
  if (failed_c()) return;
  if (u[0] == 0.0 && u[1] == 0.0 && u[2] == 0.0) {
    NaifLayer::signalError("SPICE(ZEROVECTOR)", "surfpt_c: the direction of the ray is the "
                           "zero vector.");
    return;
  }
  if (!(a > 0.0 && b > 0.0 && c > 0.0)) {
    NaifLayer::signalError("SPICE(BADAXISLENGTH)", "surfpt_c: the ellipsoid's axes must be "
                           "positive.");
    return;
  }
  // In coordinates where the ellipsoid is the unit sphere: |p + t d|^2 = 1.
  double radii[3] = {a, b, c};
  double d[3];
  for (int i = 0; i < 3; i++) d[i] = u[i] / radii[i];
  SurfaceVertex &vertex = lastVertex;
  vertex.set(positn, radii);
  double const *p = vertex.p;
  double length = NaifVectorMath::vnorm(d);
  for (double &x : d) x /= length;
  double half = NaifVectorMath::vdot(p, d);                  // t^2 + 2 half t + cc = 0
  double cc = vertex.cc;
  double disc = half * half - cc;
  if (disc < 0.0) return;
  double root = std::sqrt(disc);
  double t;
  if (cc > 0.0) {
    // Outside: the nearer crossing ahead, if the ray points towards the body.
    if (half >= 0.0) return;
    t = cc / (-half + root);
  }
  else if (cc == 0.0) {
    // On the surface: the vertex itself is the first crossing, whichever way the ray points.
    t = 0.0;
  }
  else {
    // Inside: the crossing ahead, where the ray leaves.
    t = (half <= 0.0) ? -half + root : -cc / (half + root);
  }
  for (int i = 0; i < 3; i++) {
    point[i] = firstOperandNaN::times(firstOperandNaN::plus(firstOperandNaN::times(t, d[i]), p[i]),
                                      radii[i]);
  }
  if (found) *found = SPICETRUE;
}

int moved_(SpiceDouble *arrfrm, SpiceInt *ndim, SpiceDouble *arrto) {
  if (*ndim > 0) std::memmove(arrto, arrfrm, static_cast<size_t>(*ndim) * sizeof(SpiceDouble));
  return 0;
}

}
