// Tests of the state-transformation, axis-angle, two-vector, ellipsoid and
// general-dimension routines of the NAIF toolkit layer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "NaifToolkit.h"

namespace {
  // The buffer takes 25 characters and the terminator; the longest message compared here,
  // SPICE(DEPENDENTVECTORS), has 23.
  std::string shortMessage() {
    char buffer[26];
    getmsg_c("SHORT", 26, buffer);
    return buffer;
  }

  void rotation(double a, double b, double c, double m[3][3]) {
    eul2m_c(a, b, c, 3, 1, 2, m);
  }

  // The error state outlives a single call, and routines such as twovec_c return at once while it
  // is set, so it is cleared on both sides of a test.
  class NaifMatrices : public ::testing::Test {
    protected:
      void SetUp() override { reset_c(); }
      void TearDown() override { reset_c(); }
  };
}

TEST_F(NaifMatrices, StateTransformationsRoundTrip) {
  double r[3][3], av[3] = {0.01, -0.2, 0.03}, x[6][6], back[3][3], avBack[3];
  rotation(0.4, -1.1, 2.5, r);
  rav2xf_c(r, av, x);
  xf2rav_c(x, back, avBack);
  for (int i = 0; i < 3; i++) {
    // The rotation blocks are plain copies and must match exactly, while av passes through R^T R
    // and comes back only to rounding.
    EXPECT_NEAR(avBack[i], av[i], 1e-15);
    for (int j = 0; j < 3; j++) {
      EXPECT_EQ(back[i][j], r[i][j]);
      EXPECT_EQ(x[i][j + 3], 0.0);
      EXPECT_EQ(x[i + 3][j + 3], r[i][j]);
    }
  }
  // The rate block is the derivative of the rotation turning at av: a
  // vector fixed in frame 1 moves in frame 2 as -av x v seen from frame 1.
  double v[3] = {1.0, 2.0, -0.5}, cross[3], expected[3], rate[3];
  vcrss_c(av, v, cross);
  mxv_c(r, cross, expected);
  for (int i = 0; i < 3; i++) {
    rate[i] = 0.0;
    for (int j = 0; j < 3; j++) rate[i] += x[i + 3][j] * v[j];
    EXPECT_NEAR(rate[i], -expected[i], 1e-15);
  }
  // invstm_ inverts in column-major order.
  double c[36], inv[36];
  // x is stored by rows, so it is copied with element (i, j) at i + 6 * j, the layout invstm_
  // reads.
  for (int i = 0; i < 6; i++) {
    for (int j = 0; j < 6; j++) c[i + 6 * j] = x[i][j];
  }
  invstm_(c, inv);
  for (int i = 0; i < 6; i++) {
    for (int j = 0; j < 6; j++) {
      double s = 0.0;
      for (int k = 0; k < 6; k++) s += inv[i + 6 * k] * c[k + 6 * j];
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-15) << i << j;
    }
  }
}

TEST_F(NaifMatrices, DrotatIsTheDerivativeOfRotate) {
  for (SpiceInt axis : {1, 2, 3}) {
    double angle = 0.7, d[9], a[3][3], b[3][3];
    drotat_(&angle, &axis, d);
    // The central difference with step 1e-6 has a truncation error near 2e-13 and rounding near
    // 1e-10, both within the 1e-9 tolerance.
    rotate_c(angle - 1e-6, axis, a);
    rotate_c(angle + 1e-6, axis, b);
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) EXPECT_NEAR(d[i + 3 * j], (b[i][j] - a[i][j]) / 2e-6, 1e-9);
    }
  }
}

TEST_F(NaifMatrices, AxisAngleRoundTripAndConvention) {
  double axis[3] = {1.0, -2.0, 0.5}, m[3][3], back[3], angle;
  // The axis is deliberately not of unit length, as raxisa_c returns a unit axis. The angle 2.2
  // lies below pi; a larger one would come back as 2 pi minus it, about the opposite axis.
  axisar_c(axis, 2.2, m);
  raxisa_c(m, back, &angle);
  double unit[3];
  vhat_c(axis, unit);
  EXPECT_NEAR(angle, 2.2, 1e-14);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(back[i], unit[i], 1e-14);
  // axisar_c turns vectors: x about z by 90 degrees becomes y.
  double z[3] = {0, 0, 1}, x[3] = {1, 0, 0}, v[3];
  axisar_c(z, M_PI / 2, m);
  mxv_c(m, x, v);
  EXPECT_NEAR(v[1], 1.0, 1e-15);
  double id[3][3];
  ident_c(id);
  // The identity has no axis of its own, so this pins the convention of angle 0 about z.
  raxisa_c(id, back, &angle);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(back[2], 1.0);
}

TEST_F(NaifMatrices, TwovecBuildsARotationOrFailsCleanly) {
  double a[3] = {0.3, -1.0, 2.0}, p[3] = {1.0, 1.0, 0.0};
  // The six pairs of different axes cover both the cyclic and the reversed branch of twovec_c.
  for (int ia = 1; ia <= 3; ia++) {
    for (int ip = 1; ip <= 3; ip++) {
      if (ia == ip) continue;
      SCOPED_TRACE(std::to_string(ia) + std::to_string(ip));
      double m[3][3];
      twovec_c(a, ia, p, ip, m);
      ASSERT_FALSE(failed_c());
      double ua[3];
      vhat_c(a, ua);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(m[ia - 1][k], ua[k], 1e-15);
      double inFrame[3];
      mxv_c(m, p, inFrame);
      // 6 - ia - ip is the remaining axis, counted from 1: axes 1 and 3 leave 2, row index 1. The
      // plane vector has no component there.
      EXPECT_NEAR(inFrame[6 - ia - ip - 1], 0.0, 1e-14);
      // The plane vector must lie on the positive side of its axis; a flipped sign would still
      // pass the orthogonality check.
      EXPECT_GT(inFrame[ip - 1], 0.0);
      double t[3][3];
      mxmt_c(m, m, t);
      for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) EXPECT_NEAR(t[i][j], i == j, 1e-15);
      }
      // A determinant of +1 rules out a left-handed frame, which the product with the transpose
      // cannot detect.
      EXPECT_NEAR(det_c(m), 1.0, 1e-15);
    }
  }
  struct Case {
    double plane[3];
    int ia, ip;
    char const *message;
  };
  // The first plane vector is twice a, hence parallel to it; the indices 0 and 4 lie just outside
  // the valid range 1 to 3.
  for (Case const &c : std::vector<Case>{{{0.6, -2.0, 4.0}, 1, 2, "SPICE(DEPENDENTVECTORS)"},
                                         {{0.0, 0.0, 0.0}, 1, 2, "SPICE(DEPENDENTVECTORS)"},
                                         {{1.0, 0.0, 0.0}, 0, 2, "SPICE(BADINDEX)"},
                                         {{1.0, 0.0, 0.0}, 1, 4, "SPICE(BADINDEX)"},
                                         {{1.0, 0.0, 0.0}, 2, 2, "SPICE(UNDEFINEDFRAME)"}}) {
    SCOPED_TRACE(c.message);
    // The fill value 5 shows whether a failing call wrote to the matrix.
    double m[3][3] = {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}};
    twovec_c(a, c.ia, c.plane, c.ip, m);
    EXPECT_EQ(shortMessage(), c.message);
    for (int i = 0; i < 9; i++) EXPECT_EQ(m[i / 3][i % 3], 5.0);
    // Without this reset the next twovec_c would return at once and the old message would be
    // compared again.
    reset_c();
  }
}

TEST_F(NaifMatrices, SurfptFindsTheNearIntersection) {
  struct Case {
    double position[3], direction[3];
    bool found;
    double point[3];
  };
  // The semi-axes are 3, 2 and 1. The cases include a direction that is not a unit vector, a ray
  // pointing away, a miss at y = 5 and a start at the centre. In the last, y = 1 leaves x^2 / 9 =
  // 1 - 1/4, so x = 3 sqrt(0.75).
  for (Case const &c : std::vector<Case>{
         {{10, 0, 0}, {-1, 0, 0}, true, {3, 0, 0}},
         {{0, 0, 10}, {0, 0, -2}, true, {0, 0, 1}},
         {{10, 0, 0}, {1, 0, 0}, false, {0, 0, 0}},
         {{10, 5, 0}, {-1, 0, 0}, false, {0, 0, 0}},
         {{0, 0, 0}, {0, 1, 0}, true, {0, 2, 0}},
         {{10, 1, 0}, {-1, 0, 0}, true, {3 * std::sqrt(0.75), 1, 0}}}) {
    double point[3] = {9, 9, 9};
    // Starting from the opposite of the expected answer makes the test fail if surfpt_c leaves the
    // flag unset.
    SpiceBoolean found = !c.found;
    surfpt_c(c.position, c.direction, 3, 2, 1, point, &found);
    ASSERT_FALSE(failed_c());
    EXPECT_EQ(bool(found), c.found);
    if (c.found) {
      for (int i = 0; i < 3; i++) EXPECT_NEAR(point[i], c.point[i], 1e-14);
    }
  }
  double p[3] = {5, 0, 0}, zero[3] = {0, 0, 0}, point[3];
  SpiceBoolean found;
  surfpt_c(p, zero, 1, 1, 1, point, &found);
  EXPECT_EQ(shortMessage(), "SPICE(ZEROVECTOR)");
  reset_c();
  double u[3] = {-1, 0, 0};
  surfpt_c(p, u, 1, 0, 1, point, &found);
  EXPECT_EQ(shortMessage(), "SPICE(BADAXISLENGTH)");
}

TEST_F(NaifMatrices, SmallRoutines) {
  double values[5] = {3.0, -1.0, 3.0, 7.0, 0.5};
  SpiceInt order[5];
  // The order vector holds zero-based indices, smallest value first; the two equal values 3.0 at 0
  // and 2 keep their input order.
  orderd_c(values, 5, order);
  std::vector<int> expected = {1, 4, 0, 2, 3};
  for (int i = 0; i < 5; i++) EXPECT_EQ(order[i], expected[i]);
  reordd_c(order, 5, values);
  for (int i = 1; i < 5; i++) EXPECT_LE(values[i - 1], values[i]);

  EXPECT_EQ(brcktd_c(5.0, 1.0, 2.0), 2.0);
  // The bounds may come in either order: -5 against 2 and 1 is raised to 1, the smaller.
  EXPECT_EQ(brcktd_c(-5.0, 2.0, 1.0), 1.0);
  EXPECT_EQ(brcktd_c(1.5, 2.0, 1.0), 1.5);
  EXPECT_EQ(dpmax_c(), DBL_MAX);
  EXPECT_EQ(twopi_c(), 2 * M_PI);

  double a[3] = {1, 2, 3}, b[3] = {0, 0, 5}, p[3], zero[3] = {0, 0, 0};
  // Removing the part of (1, 2, 3) along z leaves (1, 2, 0); with a zero vector in the next call
  // there is nothing to remove.
  vperp_c(a, b, p);
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(p[2], 0.0);
  vperp_c(a, zero, p);
  EXPECT_EQ(p[2], 3.0);

  // The square of 3e200 overflows a double, so the norm has to be scaled; the 3-4-5 triangle then
  // gives 3/5 = 0.6.
  double g[4] = {3e200, 4e200, 0, 0}, h[4];
  vhatg_c(g, 4, h);
  EXPECT_NEAR(h[0], 0.6, 1e-15);
  EXPECT_DOUBLE_EQ(vdistg_c(a, b, 3), std::sqrt(1 + 4 + 4));

  double m[2][3] = {{1, 2, 3}, {4, 5, 6}}, v[3] = {1, 0, -1}, out[2];
  mxvg_c(m, v, 2, 3, out);
  EXPECT_EQ(out[0], -2.0);
  EXPECT_EQ(out[1], -2.0);

  double r[3][3];
  rotation(0.3, 0.2, 0.1, r);
  EXPECT_NEAR(det_c(r), 1.0, 1e-15);
  double rm[3][3], expectedRm[3][3], rz[3][3];
  // rotmat_c must apply the new rotation on the left, after r; the reversed product would differ.
  rotmat_c(r, 0.5, 3, rm);
  rotate_c(0.5, 3, rz);
  mxm_c(rz, r, expectedRm);
  for (int i = 0; i < 9; i++) EXPECT_EQ(rm[i / 3][i % 3], expectedRm[i / 3][i % 3]);

  double rect[3], range, ra, dec;
  // The right ascension 5.0 exceeds pi, so it returns unchanged only if recrad_c reports angles
  // from 0 to 2 pi rather than about -1.28.
  radrec_c(2.0, 5.0, -0.3, rect);
  recrad_c(rect, &range, &ra, &dec);
  EXPECT_NEAR(range, 2.0, 1e-15);
  EXPECT_NEAR(ra, 5.0, 1e-14);
  EXPECT_NEAR(dec, -0.3, 1e-15);

  double x[6][6], t[6][6];
  // Distinct entries expose a wrong index: x[4][1] is 25, while x[1][4] is 10.
  for (int i = 0; i < 36; i++) x[i / 6][i % 6] = i;
  xpose6_c(x, t);
  EXPECT_EQ(t[1][4], x[4][1]);
  SpiceInt n = 3;
  double from[3] = {1, 2, 3}, to[3];
  moved_(from, &n, to);
  EXPECT_EQ(to[2], 3.0);
}
