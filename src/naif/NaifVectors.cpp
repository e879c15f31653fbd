// Three-vector and 3x3 matrix routines of the NAIF toolkit layer.
#include "NaifToolkit.h"
#include "NaifVectorMath.h"

#include <algorithm>
#include <cmath>

namespace {
  // The routines here that use copy3 or copy33 finish the result in a local array and copy it out
  // last. That order is what lets vout or mout be one of the inputs, so keep it when changing
  // them.
  void copy3(SpiceDouble const in[3], SpiceDouble out[3]) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
  }

  void copy33(SpiceDouble const in[3][3], SpiceDouble out[3][3]) {
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        out[i][j] = in[i][j];
      }
    }
  }
}

extern "C" {

void vadd_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]) {
  SpiceDouble t[3] = {v1[0] + v2[0], v1[1] + v2[1], v1[2] + v2[2]};
  copy3(t, vout);
}

void vsub_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]) {
  SpiceDouble t[3] = {v1[0] - v2[0], v1[1] - v2[1], v1[2] - v2[2]};
  copy3(t, vout);
}

void vscl_c(SpiceDouble s, ConstSpiceDouble v1[3], SpiceDouble vout[3]) {
  SpiceDouble t[3] = {s * v1[0], s * v1[1], s * v1[2]};
  copy3(t, vout);
}

void vequ_c(ConstSpiceDouble vin[3], SpiceDouble vout[3]) {
  SpiceDouble t[3] = {vin[0], vin[1], vin[2]};
  copy3(t, vout);
}

void vminus_c(ConstSpiceDouble v1[3], SpiceDouble vout[3]) {
  SpiceDouble t[3] = {-v1[0], -v1[1], -v1[2]};
  copy3(t, vout);
}

SpiceDouble vdot_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3]) {
  return NaifVectorMath::vdot(v1, v2);
}

// Without the temporary, a vout that is also v1 would lose its x before the y and z components had
// read it.
void vcrss_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]) {
  SpiceDouble t[3] = {v1[1] * v2[2] - v1[2] * v2[1],
                      v1[2] * v2[0] - v1[0] * v2[2],
                      v1[0] * v2[1] - v1[1] * v2[0]};
  copy3(t, vout);
}

SpiceDouble vnorm_c(ConstSpiceDouble v1[3]) {
  return NaifVectorMath::vnorm(v1);
}

void unorm_c(ConstSpiceDouble v1[3], SpiceDouble vout[3], SpiceDouble *vmag) {
  *vmag = NaifVectorMath::unorm(v1, vout);
}

// The length is dropped, so a caller can recognise a zero input only by the zero vector it gets
// back.
void vhat_c(ConstSpiceDouble v1[3], SpiceDouble vout[3]) {
  NaifVectorMath::unorm(v1, vout);
}

void ucrss_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]) {
  // Unit inputs first, so that the cross product neither overflows nor underflows.
  SpiceDouble u1[3], u2[3], c[3];
  vhat_c(v1, u1);
  vhat_c(v2, u2);
  vcrss_c(u1, u2, c);
  // The cross product of unit vectors is as long as the sine of their angle, 0.5 at 30 degrees, so
  // it must be normalised again. Parallel or zero inputs give zeros.
  vhat_c(c, vout);
}

SpiceDouble vsep_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3]) {
  SpiceDouble u1[3], u2[3], m1, m2;
  unorm_c(v1, u1, &m1);
  unorm_c(v2, u2, &m2);
  // A zero vector has no direction, so the angle is defined as 0 before the unit vectors are used.
  if (m1 == 0.0 || m2 == 0.0) {
    return 0.0;
  }
  // The chord between the unit vectors gives the angle accurately everywhere;
  // acos of the dot product loses precision near 0 and pi.
  SpiceDouble d[3];
  if (vdot_c(u1, u2) > 0.0) {
    vsub_c(u1, u2, d);
    // A chord between unit vectors is 2 sin(angle / 2) long: at 60 degrees it is 1, and 2
    // asin(0.5) gives pi/3 back. The min keeps the argument inside the domain of asin.
    return 2.0 * std::asin(std::min(1.0, 0.5 * vnorm_c(d)));
  }
  if (vdot_c(u1, u2) < 0.0) {
    // For obtuse angles the sum is the short vector and measures what is missing from pi: at 120
    // degrees its length is 1, giving pi - pi/3.
    vadd_c(u1, u2, d);
    return M_PI - 2.0 * std::asin(std::min(1.0, 0.5 * vnorm_c(d)));
  }
  return M_PI / 2.0;
}

void mxm_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]) {
  SpiceDouble t[3][3];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      t[i][j] = m1[i][0] * m2[0][j] + m1[i][1] * m2[1][j] + m1[i][2] * m2[2][j];
    }
  }
  copy33(t, mout);
}

void mxmt_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]) {
  SpiceDouble t[3][3];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      // Element (i, j) pairs row i of m1 with row j of m2, which transposes m2 without forming the
      // transpose.
      t[i][j] = m1[i][0] * m2[j][0] + m1[i][1] * m2[j][1] + m1[i][2] * m2[j][2];
    }
  }
  copy33(t, mout);
}

void mtxm_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]) {
  SpiceDouble t[3][3];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      // Here column i of m1 meets column j of m2, so m1 is the transposed factor.
      t[i][j] = m1[0][i] * m2[0][j] + m1[1][i] * m2[1][j] + m1[2][i] * m2[2][j];
    }
  }
  copy33(t, mout);
}

void mxv_c(ConstSpiceDouble m[3][3], ConstSpiceDouble vin[3], SpiceDouble vout[3]) {
  // vout may be vin, because mxv completes the product in its own temporary first.
  NaifVectorMath::mxv(m, vin, vout);
}

void mtxv_c(ConstSpiceDouble m[3][3], ConstSpiceDouble vin[3], SpiceDouble vout[3]) {
  NaifVectorMath::mtxv(m, vin, vout);
}

void xpose_c(ConstSpiceDouble m1[3][3], SpiceDouble mout[3][3]) {
  SpiceDouble t[3][3];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      // The temporary keeps both elements of a mirrored pair readable when mout is m1.
      t[i][j] = m1[j][i];
    }
  }
  copy33(t, mout);
}

void ident_c(SpiceDouble matrix[3][3]) {
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      matrix[i][j] = (i == j) ? 1.0 : 0.0;
    }
  }
}

}
