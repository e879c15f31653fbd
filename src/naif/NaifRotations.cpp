// Rotation matrices, Euler angles and quaternions of the NAIF toolkit layer.
#include "NaifToolkit.h"
#include "NaifLayer.h"

#include <algorithm>
#include <cmath>

namespace {
  //! Below this size sin or cos of the middle Euler angle counts as zero.
  const double EulerDegenerate = 1.0e-14;

  /**
   * True when the columns of m have unit length and its determinant is 1,
   * each within 0.1: rotations that gathered rounding pass, other matrices
   * do not.
   */
  bool isRotation(double const m[3][3]) {
    const double Tolerance = 0.1;
    for (int j = 0; j < 3; j++) {
      double column[3] = {m[0][j], m[1][j], m[2][j]};
      if (!(std::fabs(vnorm_c(column) - 1.0) <= Tolerance)) return false;
    }
    return std::fabs(det_c(m) - 1.0) <= Tolerance;
  }

  bool validAxis(SpiceInt axis) {
    return axis >= 1 && axis <= 3;
  }

  //! Moves -pi to pi, so that an angle lies in (-pi, pi].
  double halfOpen(double angle) {
    return (angle == -M_PI) ? M_PI : angle;
  }

  /**
   * The first angle t1 about z of m = [t3]axis3 [t2]axis2 [t1]z, taken from
   * [t2]axis2^T [t3]axis3^T m so that the three angles reproduce m as
   * closely as rounding allows, whatever t3 and t2 hold.
   */
  double firstAngle(double const m[3][3], double t3, SpiceInt axis3, double t2,
                    SpiceInt axis2) {
    double a[3][3], b[3][3], n[3][3];
    rotate_c(t3, axis3, a);
    rotate_c(t2, axis2, b);
    mtxm_c(a, m, n);
    mtxm_c(b, n, n);
    return std::atan2(n[0][1], n[0][0]);
  }

  /**
   * Euler angles of m = [t3]x [t2]y [t1]z (middle angle in [-pi/2, pi/2]).
   */
  void anglesXYZ(double const m[3][3], double *t3, double *t2, double *t1) {
    double cosb = std::hypot(m[0][0], m[0][1]);
    *t2 = std::atan2(-m[0][2], cosb);
    if (cosb < EulerDegenerate) {
      // m = [t3]x [t2]y: the first and last axes line up.
      *t1 = 0.0;
      *t3 = std::atan2(-m[2][1], m[1][1]);
      return;
    }
    *t3 = std::atan2(m[1][2], m[2][2]);
    *t1 = firstAngle(m, *t3, 1, *t2, 2);
  }

  /**
   * Euler angles of m = [t3]z [t2]x [t1]z (middle angle in [0, pi]).
   */
  void anglesZXZ(double const m[3][3], double *t3, double *t2, double *t1) {
    double sinb = std::hypot(m[2][0], m[2][1]);
    *t2 = std::atan2(sinb, m[2][2]);
    if (sinb < EulerDegenerate) {
      // m = [t3]z [t2]x with t2 = 0 or pi.
      *t1 = 0.0;
      *t3 = std::atan2(-m[1][0], m[0][0]);
      return;
    }
    *t3 = std::atan2(m[0][2], m[1][2]);
    *t1 = firstAngle(m, *t3, 3, *t2, 1);
  }
}

extern "C" {

void rotate_c(SpiceDouble angle, SpiceInt iaxis, SpiceDouble mout[3][3]) {
  int i = ((iaxis - 1) % 3 + 3) % 3;
  int j = (i + 1) % 3;
  int k = (i + 2) % 3;
  double c = std::cos(angle);
  double s = std::sin(angle);
  ident_c(mout);
  mout[j][j] = c;
  mout[k][k] = c;
  mout[j][k] = s;
  mout[k][j] = -s;
}

void eul2m_c(SpiceDouble angle3, SpiceDouble angle2, SpiceDouble angle1,
             SpiceInt axis3, SpiceInt axis2, SpiceInt axis1, SpiceDouble r[3][3]) {
  if (!validAxis(axis3) || !validAxis(axis2) || !validAxis(axis1)) {
    return;
  }
  double m3[3][3], m2[3][3], m1[3][3], t[3][3];
  rotate_c(angle3, axis3, m3);
  rotate_c(angle2, axis2, m2);
  rotate_c(angle1, axis1, m1);
  mxm_c(m2, m1, t);
  mxm_c(m3, t, r);
}

void m2eul_c(ConstSpiceDouble r[3][3], SpiceInt axis3, SpiceInt axis2, SpiceInt axis1,
             SpiceDouble *angle3, SpiceDouble *angle2, SpiceDouble *angle1) {
  if (!validAxis(axis3) || !validAxis(axis2) || !validAxis(axis1) ||
      axis2 == axis3 || axis2 == axis1) {
    NaifLayer::signalError("SPICE(BADAXISNUMBERS)", "m2eul_c: the axes " +
        std::to_string(axis3) + ", " + std::to_string(axis2) + ", " + std::to_string(axis1) +
        " are not numbers 1 to 3 with the middle axis differing from its neighbours.");
    return;
  }

  // Express r in a right-handed basis in which the axes become those of one
  // of two standard sequences, x-y-z or z-x-z; a proper rotation of the basis
  // leaves every angle unchanged, except for a sign on the last axis of the
  // x-y-z sequence when it has to point the other way.
  int a = axis3 - 1;
  int b = axis2 - 1;
  int sign = ((b - a + 3) % 3 == 1) ? 1 : -1;
  int index[3];
  int flip[3];
  if (axis3 == axis1) {
    int c = 3 - a - b;
    index[0] = b;  flip[0] = 1;
    index[1] = c;  flip[1] = sign;
    index[2] = a;  flip[2] = 1;
  }
  else {
    index[0] = a;          flip[0] = 1;
    index[1] = b;          flip[1] = 1;
    index[2] = axis1 - 1;  flip[2] = sign;
  }

  double m[3][3];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      m[i][j] = flip[i] * flip[j] * r[index[i]][index[j]];
    }
  }

  double t3, t2, t1;
  if (axis3 == axis1) {
    anglesZXZ(m, &t3, &t2, &t1);
  }
  else {
    anglesXYZ(m, &t3, &t2, &t1);
    t1 *= sign;
  }
  *angle3 = halfOpen(t3);
  *angle2 = t2;
  *angle1 = halfOpen(t1);
}

void m2q_c(ConstSpiceDouble r[3][3], SpiceDouble q[4]) {
  if (!isRotation(r)) {
    NaifLayer::signalError("SPICE(NOTAROTATION)", "m2q_c: the matrix is not a rotation: its "
        "columns are not unit vectors or its determinant is not 1, within 0.1.");
    return;
  }
  // Four times the squares of the components; the largest is computed
  // directly and the others from sums and differences of off-diagonal
  // entries divided by it, which keeps the division well away from zero.
  double c[4];
  c[0] = 1.0 + r[0][0] + r[1][1] + r[2][2];
  c[1] = 1.0 + r[0][0] - r[1][1] - r[2][2];
  c[2] = 1.0 - r[0][0] + r[1][1] - r[2][2];
  c[3] = 1.0 - r[0][0] - r[1][1] + r[2][2];
  int big = static_cast<int>(std::max_element(c, c + 4) - c);

  double t[4];
  double f = 0.5 * std::sqrt(std::max(c[big], 0.0));
  double d = 4.0 * f;
  switch (big) {
    case 0:
      t[0] = f;
      t[1] = (r[2][1] - r[1][2]) / d;
      t[2] = (r[0][2] - r[2][0]) / d;
      t[3] = (r[1][0] - r[0][1]) / d;
      break;
    case 1:
      t[0] = (r[2][1] - r[1][2]) / d;
      t[1] = f;
      t[2] = (r[1][0] + r[0][1]) / d;
      t[3] = (r[0][2] + r[2][0]) / d;
      break;
    case 2:
      t[0] = (r[0][2] - r[2][0]) / d;
      t[1] = (r[1][0] + r[0][1]) / d;
      t[2] = f;
      t[3] = (r[2][1] + r[1][2]) / d;
      break;
    default:
      t[0] = (r[1][0] - r[0][1]) / d;
      t[1] = (r[0][2] + r[2][0]) / d;
      t[2] = (r[2][1] + r[1][2]) / d;
      t[3] = f;
      break;
  }

  double s = (t[0] < 0.0) ? -1.0 : 1.0;
  for (int i = 0; i < 4; i++) {
    q[i] = s * t[i];
  }
}

void q2m_c(ConstSpiceDouble q[4], SpiceDouble r[3][3]) {
  double l2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
  if (l2 == 0.0) {
    ident_c(r);
    return;
  }
  double k = 2.0 / l2;
  double q01 = q[0] * q[1], q02 = q[0] * q[2], q03 = q[0] * q[3];
  double q11 = q[1] * q[1], q12 = q[1] * q[2], q13 = q[1] * q[3];
  double q22 = q[2] * q[2], q23 = q[2] * q[3], q33 = q[3] * q[3];

  r[0][0] = 1.0 - k * (q22 + q33);
  r[0][1] = k * (q12 - q03);
  r[0][2] = k * (q13 + q02);
  r[1][0] = k * (q12 + q03);
  r[1][1] = 1.0 - k * (q11 + q33);
  r[1][2] = k * (q23 - q01);
  r[2][0] = k * (q13 - q02);
  r[2][1] = k * (q23 + q01);
  r[2][2] = 1.0 - k * (q11 + q22);
}

void qxq_c(ConstSpiceDouble q1[4], ConstSpiceDouble q2[4], SpiceDouble qout[4]) {
  double t[4];
  t[0] = q1[0] * q2[0] - q1[1] * q2[1] - q1[2] * q2[2] - q1[3] * q2[3];
  t[1] = q1[0] * q2[1] + q1[1] * q2[0] + q1[2] * q2[3] - q1[3] * q2[2];
  t[2] = q1[0] * q2[2] + q1[2] * q2[0] + q1[3] * q2[1] - q1[1] * q2[3];
  t[3] = q1[0] * q2[3] + q1[3] * q2[0] + q1[1] * q2[2] - q1[2] * q2[1];
  for (int i = 0; i < 4; i++) {
    qout[i] = t[i];
  }
}

}
