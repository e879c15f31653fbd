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

void twovec_c(ConstSpiceDouble axdef[3], SpiceInt indexa, ConstSpiceDouble plndef[3],
              SpiceInt indexp, SpiceDouble mout[3][3]) {
  NaifLayer::Lock lock;
  if (failed_c()) return;
  // The index checks run before mout is written, so an error return leaves the caller's matrix as
  // it was.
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
  // Parallel vectors have a zero cross product, so the norm test below catches them together with
  // a zero axdef or plndef.
  ucrss_c(ea, plndef, normal);
  if (vnorm_c(normal) == 0.0) {
    NaifLayer::signalError("SPICE(DEPENDENTVECTORS)",
                           "twovec_c: the two defining vectors are parallel or zero.");
    return;
  }
  // The three zero-based axis numbers add up to 3, which yields the remaining one: indexa 3 and
  // indexp 1 give a = 2, p = 0, k = 1.
  int a = indexa - 1, p = indexp - 1, k = 3 - a - p;
  // In cyclic order (1 to 2, 2 to 3, 3 to 1) the normal points along +k; otherwise it points along
  // -k and is negated, which keeps the frame right-handed.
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
      // The rate block is dR = -R [av]x; xf2rav_c relies on this sign to recover av.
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
  // w[2][1] is -av[0] and w[1][2] is +av[0], so minus half their difference is av[0]. Using both
  // entries averages their rounding errors.
  double v[3] = {-(w[2][1] - w[1][2]) / 2.0, -(w[0][2] - w[2][0]) / 2.0,
                 -(w[1][0] - w[0][1]) / 2.0};
  std::copy(&r[0][0], &r[0][0] + 9, &rot[0][0]);
  vequ_c(v, av);
}

void drotat_(SpiceDouble *angle, SpiceInt *iaxis, SpiceDouble *dmout) {
  // d/da of rotate_c(a) is rotate_c(a + pi/2) with the axis row and column zero.
  double m[3][3];
  rotate_c(*angle + M_PI / 2.0, *iaxis, m);
  // Maps axes 1, 2, 3 to 0, 1, 2 and wraps other integers into that range: 4 gives 0, -1 gives 1.
  int axis = ((*iaxis % 3) + 2) % 3;
  for (int i = 0; i < 3; i++) {
    m[axis][i] = 0.0;
    m[i][axis] = 0.0;
  }
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) dmout[i + 3 * j] = m[i][j];
  }
}

// Inverts [R 0; D R] by transposing its blocks in place. This holds only for a state
// transformation, where R is a rotation and R^T D is antisymmetric.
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
  // Building the result in out lets mat and invmat be the same array.
  std::copy(out, out + 36, invmat);
}

}
