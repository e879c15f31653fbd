// More vector, matrix and rotation routines of the NAIF toolkit layer:
// general-dimension vectors, 6x6 state transformations, axis-angle forms,
// sorting by order vectors, the ray-ellipsoid intersection and the frame
// built from two vectors.
#include "NaifToolkit.h"
#include "NaifLayer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <vector>

namespace {
  //! The skew matrix [v]x with [v]x w = v x w.
  void skew(double const v[3], double m[3][3]) {
    m[0][0] = 0.0;   m[0][1] = -v[2]; m[0][2] = v[1];
    m[1][0] = v[2];  m[1][1] = 0.0;   m[1][2] = -v[0];
    m[2][0] = -v[1]; m[2][1] = v[0];  m[2][2] = 0.0;
  }
}

extern "C" {

SpiceDouble det_c(ConstSpiceDouble m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

SpiceDouble dpmax_c(void) {
  return DBL_MAX;
}

SpiceDouble twopi_c(void) {
  return 2.0 * M_PI;
}

SpiceDouble brcktd_c(SpiceDouble number, SpiceDouble end1, SpiceDouble end2) {
  double low = std::min(end1, end2), high = std::max(end1, end2);
  return std::max(low, std::min(high, number));
}

void vperp_c(ConstSpiceDouble a[3], ConstSpiceDouble b[3], SpiceDouble p[3]) {
  double bb = vdot_c(b, b);
  if (bb == 0.0) {
    vequ_c(a, p);
    return;
  }
  // Scale b to unit length first, so that tiny or huge vectors neither
  // underflow nor overflow.
  double u[3];
  vhat_c(b, u);
  double along = vdot_c(a, u);
  for (int i = 0; i < 3; i++) p[i] = a[i] - along * u[i];
}

void vhatg_c(ConstSpiceDouble *v1, SpiceInt ndim, SpiceDouble *vout) {
  double scale = 0.0;
  for (int i = 0; i < ndim; i++) scale = std::max(scale, std::fabs(v1[i]));
  if (scale == 0.0) {
    for (int i = 0; i < ndim; i++) vout[i] = 0.0;
    return;
  }
  double sum = 0.0;
  for (int i = 0; i < ndim; i++) sum += (v1[i] / scale) * (v1[i] / scale);
  double norm = scale * std::sqrt(sum);
  for (int i = 0; i < ndim; i++) vout[i] = v1[i] / norm;
}

SpiceDouble vdistg_c(ConstSpiceDouble *v1, ConstSpiceDouble *v2, SpiceInt ndim) {
  double sum = 0.0;
  for (int i = 0; i < ndim; i++) sum += (v1[i] - v2[i]) * (v1[i] - v2[i]);
  return std::sqrt(sum);
}

void mxvg_c(const void *m1, const void *v2, SpiceInt nr1, SpiceInt nc1r2, void *vout) {
  double const *m = static_cast<double const *>(m1);
  double const *v = static_cast<double const *>(v2);
  std::vector<double> out(nr1 > 0 ? nr1 : 0, 0.0);
  for (int i = 0; i < nr1; i++) {
    for (int j = 0; j < nc1r2; j++) out[i] += m[i * nc1r2 + j] * v[j];
  }
  std::copy(out.begin(), out.end(), static_cast<double *>(vout));
}

void xpose6_c(ConstSpiceDouble m1[6][6], SpiceDouble mout[6][6]) {
  double t[6][6];
  for (int i = 0; i < 6; i++) {
    for (int j = 0; j < 6; j++) t[i][j] = m1[j][i];
  }
  std::copy(&t[0][0], &t[0][0] + 36, &mout[0][0]);
}

void orderd_c(ConstSpiceDouble *array, SpiceInt ndim, SpiceInt *iorder) {
  if (ndim <= 0) return;
  std::vector<int> order(ndim);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [array](int a, int b) { return array[a] < array[b]; });
  std::copy(order.begin(), order.end(), iorder);
}

void reordd_c(ConstSpiceInt *iorder, SpiceInt ndim, SpiceDouble *array) {
  if (ndim <= 0) return;
  std::vector<double> sorted(ndim);
  for (int i = 0; i < ndim; i++) {
    int from = iorder[i];
    sorted[i] = (from >= 0 && from < ndim) ? array[from] : array[i];
  }
  std::copy(sorted.begin(), sorted.end(), array);
}

void rotmat_c(ConstSpiceDouble m1[3][3], SpiceDouble angle, SpiceInt iaxis,
              SpiceDouble mout[3][3]) {
  double r[3][3];
  rotate_c(angle, iaxis, r);
  mxm_c(r, m1, mout);
}

void axisar_c(ConstSpiceDouble axis[3], SpiceDouble angle, SpiceDouble r[3][3]) {
  double u[3];
  vhat_c(axis, u);
  double s = std::sin(angle / 2.0);
  double q[4] = {std::cos(angle / 2.0), s * u[0], s * u[1], s * u[2]};
  q2m_c(q, r);
}

void raxisa_c(ConstSpiceDouble matrix[3][3], SpiceDouble axis[3], SpiceDouble *angle) {
  double q[4];
  m2q_c(matrix, q);
  double v[3] = {q[1], q[2], q[3]};
  double length = vnorm_c(v);
  if (length == 0.0) {
    axis[0] = 0.0;
    axis[1] = 0.0;
    axis[2] = 1.0;
    *angle = 0.0;
    return;
  }
  for (int i = 0; i < 3; i++) axis[i] = v[i] / length;
  *angle = 2.0 * std::atan2(length, q[0]);
}

void radrec_c(SpiceDouble range, SpiceDouble ra, SpiceDouble dec, SpiceDouble rectan[3]) {
  latrec_c(range, ra, dec, rectan);
}

void recrad_c(ConstSpiceDouble rectan[3], SpiceDouble *range, SpiceDouble *ra,
              SpiceDouble *dec) {
  double lon;
  reclat_c(rectan, range, &lon, dec);
  if (lon < 0.0) lon += 2.0 * M_PI;
  *ra = lon;
}

void surfpt_c(ConstSpiceDouble positn[3], ConstSpiceDouble u[3], SpiceDouble a,
              SpiceDouble b, SpiceDouble c, SpiceDouble point[3], SpiceBoolean *found) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  if (u[0] == 0.0 && u[1] == 0.0 && u[2] == 0.0) {
    NaifLayer::signalError("SPICE(ZEROVECTOR)", "surfpt_c: the ray's direction is the zero vector.");
    return;
  }
  if (!(a > 0.0 && b > 0.0 && c > 0.0)) {
    NaifLayer::signalError("SPICE(BADAXISLENGTH)", "surfpt_c: the ellipsoid's semi-axes are not all positive.");
    return;
  }
  // Scale the ellipsoid to the unit sphere and solve |p + t d|^2 = 1 with
  // the unit direction d, in the form that keeps the roots accurate.
  double radii[3] = {a, b, c};
  double p[3], d[3];
  for (int i = 0; i < 3; i++) {
    p[i] = positn[i] / radii[i];
    d[i] = u[i] / radii[i];
  }
  double dn[3];
  vhat_c(d, dn);
  double half = vdot_c(p, dn);
  double pp = vdot_c(p, p);
  double disc = half * half - (pp - 1.0);
  *found = SPICEFALSE;
  if (disc < 0.0) return;
  double root = std::sqrt(disc);
  double t;
  if (pp > 1.0) {
    // Outside: the surface lies ahead only when the ray points towards it.
    if (half >= 0.0) return;
    // The nearer root, written without cancellation.
    t = (pp - 1.0) / (-half + root);
  } else {
    t = -half + root;
  }
  for (int i = 0; i < 3; i++) point[i] = (p[i] + t * dn[i]) * radii[i];
  *found = SPICETRUE;
}

void twovec_c(ConstSpiceDouble axdef[3], SpiceInt indexa, ConstSpiceDouble plndef[3],
              SpiceInt indexp, SpiceDouble mout[3][3]) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  if (indexa < 1 || indexa > 3 || indexp < 1 || indexp > 3) {
    NaifLayer::signalError("SPICE(BADINDEX)", "twovec_c: the axis indices " +
                           std::to_string(indexa) + " and " + std::to_string(indexp) +
                           " are not both 1, 2 or 3.");
    return;
  }
  if (indexa == indexp) {
    NaifLayer::signalError("SPICE(UNDEFINEDFRAME)", "twovec_c: both vectors are given for axis " +
                           std::to_string(indexa) + ".");
    return;
  }
  double ea[3], normal[3];
  vhat_c(axdef, ea);
  ucrss_c(ea, plndef, normal);
  if (vnorm_c(normal) == 0.0) {
    NaifLayer::signalError("SPICE(DEPENDENTVECTORS)",
                           "twovec_c: the two defining vectors are parallel or zero.");
    return;
  }
  int a = indexa - 1, p = indexp - 1, k = 3 - a - p;
  bool cyclic = (a + 1) % 3 == p;
  double ek[3], ep[3];
  if (cyclic) {
    vequ_c(normal, ek);
    vcrss_c(ek, ea, ep);
  } else {
    vminus_c(normal, ek);
    vcrss_c(ea, ek, ep);
  }
  vhat_c(ep, ep);
  for (int i = 0; i < 3; i++) {
    mout[a][i] = ea[i];
    mout[p][i] = ep[i];
    mout[k][i] = ek[i];
  }
}

void rav2xf_c(ConstSpiceDouble rot[3][3], ConstSpiceDouble av[3], SpiceDouble xform[6][6]) {
  double w[3][3], d[3][3], r[3][3];
  std::copy(&rot[0][0], &rot[0][0] + 9, &r[0][0]);
  skew(av, w);
  mxm_c(r, w, d);
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      xform[i][j] = r[i][j];
      xform[i + 3][j + 3] = r[i][j];
      xform[i][j + 3] = 0.0;
      xform[i + 3][j] = -d[i][j];
    }
  }
}

void xf2rav_c(ConstSpiceDouble xform[6][6], SpiceDouble rot[3][3], SpiceDouble av[3]) {
  double r[3][3], d[3][3], w[3][3];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      r[i][j] = xform[i][j];
      d[i][j] = xform[i + 3][j];
    }
  }
  // [av]x = -R^T dR.
  mtxm_c(r, d, w);
  double v[3] = {-(w[2][1] - w[1][2]) / 2.0, -(w[0][2] - w[2][0]) / 2.0,
                 -(w[1][0] - w[0][1]) / 2.0};
  std::copy(&r[0][0], &r[0][0] + 9, &rot[0][0]);
  vequ_c(v, av);
}

void drotat_(SpiceDouble *angle, SpiceInt *iaxis, SpiceDouble *dmout) {
  // d/da of rotate_c(a) is rotate_c(a + pi/2) with the axis row and column zero.
  double m[3][3];
  rotate_c(*angle + M_PI / 2.0, *iaxis, m);
  int axis = ((*iaxis % 3) + 2) % 3;
  for (int i = 0; i < 3; i++) {
    m[axis][i] = 0.0;
    m[i][axis] = 0.0;
  }
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) dmout[i + 3 * j] = m[i][j];
  }
}

void invstm_(SpiceDouble *mat, SpiceDouble *invmat) {
  double out[36];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      double r = mat[j + 6 * i];        // R(j, i)
      double d = mat[(j + 3) + 6 * i];  // D(j, i)
      out[i + 6 * j] = r;
      out[(i + 3) + 6 * (j + 3)] = r;
      out[(i + 3) + 6 * j] = d;
      out[i + 6 * (j + 3)] = 0.0;
    }
  }
  std::copy(out, out + 36, invmat);
}

void moved_(SpiceDouble *arrfrm, SpiceInt *ndim, SpiceDouble *arrto) {
  if (*ndim > 0) std::copy(arrfrm, arrfrm + *ndim, arrto);
}

}
