// Tests of the library's NAIF toolkit layer. Expected values come from
// NaifToolkitExpected.py (numpy and scipy), beside this file.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "NaifToolkit.h"

namespace {
  // Passed through expectVector this bound is relative for expected values above 1 in size and
  // absolute below; where EXPECT_NEAR takes it directly it is plainly absolute.
  const double Tol = 1e-13;

  // The length of expected decides how many elements of actual are read, so actual must point at
  // no fewer than that.
  void expectVector(std::vector<double> const &expected, double const *actual, double tol,
                    char const *what) {
    for (size_t i = 0; i < expected.size(); i++) {
      // An expected 5944.67 checked with Tol may be off by about 6e-10, an expected 0 by 1e-13. A
      // tol of 0.0 asks for equal values, which the alias tests use.
      EXPECT_NEAR(expected[i], actual[i], tol * std::max(1.0, std::fabs(expected[i])))
          << what << " element " << i;
    }
  }

  void expectMatrix(std::vector<double> const &expected, double const m[3][3], double tol,
                    char const *what) {
    // The nine elements are read as one row-major run, so element k in a failure message is row k
    // / 3, column k % 3.
    expectVector(expected, &m[0][0], tol, what);
  }

  void toMatrix(std::vector<double> const &values, double m[3][3]) {
    for (int i = 0; i < 9; i++) {
      // Values come row by row: index 5 goes to m[1][2]. The vector must hold at least nine
      // numbers.
      m[i / 3][i % 3] = values[i];
    }
  }
}

TEST(NaifToolkit, LatrecMatchesSphericalFormula) {
  struct Case { double radius, lon, lat; std::vector<double> rect; };
  std::vector<Case> cases = {
    {1000.0, 0.3, -0.7, {730.6816499355126, 226.0263212496231, -644.217687237691}},
    {6378.14, 2.5, 1.2, {-1851.5778787248994, 1383.1699604813596, 5944.675775771005}},
    {1.0, -3.0, 0.0, {-0.9899924966004454, -0.1411200080598672, 0.0}},
  };
  for (Case const &c : cases) {
    double rect[3];
    latrec_c(c.radius, c.lon, c.lat, rect);
    expectVector(c.rect, rect, Tol, "latrec");
  }
}

TEST(NaifToolkit, ReclatGivesRadiusLongitudeLatitude) {
  struct Case { std::vector<double> rect; double radius, lon, lat; };
  // The first case can be done by hand: the radius is sqrt(9 + 16 + 144) = 13, the longitude
  // atan2(-4, 3) and the latitude atan2(12, 5). In the fourth, y is +0 with x negative, so the
  // longitude is +pi, and the tiny z leaves a latitude of -1e-300 / 2.
  std::vector<Case> cases = {
    {{3.0, -4.0, 12.0}, 13.0, -0.9272952180016121, 1.176005207095135},
    // Components whose squares would overflow or underflow.
    {{-1e+200, 2e+200, -3e+200}, 3.741657386773941e+200, 2.0344439357957027, -0.930274014115472},
    {{-2.0, 0.0, -1e-300}, 2.0, 3.141592653589793, -5e-301},
    {{1e-310, 1e-310, 0.0}, 1.4142135623731e-310, 0.7853981633974483, 0.0},
  };
  for (Case const &c : cases) {
    double r, lon, lat;
    reclat_c(c.rect.data(), &r, &lon, &lat);
    // The bound scales with the radius, since the cases run from about 1e-310 to 1e200 and no
    // absolute bound suits both. For the smallest radius it is about 1.5e-323, three steps of the
    // smallest subnormal.
    EXPECT_NEAR(c.radius, r, 1e-13 * c.radius);
    EXPECT_NEAR(c.lon, lon, Tol);
    // A relative bound is needed for the latitude of -5e-301, because an absolute 1e-13 would also
    // accept 0. The 1e-320 floor takes over when the expected latitude is 0 and the relative bound
    // vanishes.
    EXPECT_NEAR(c.lat, lat, std::max(Tol * std::fabs(c.lat), 1e-320));
  }
}

TEST(NaifToolkit, ReclatOnTheAxisAndAtTheOrigin) {
  double r, lon, lat;
  double pole[3] = {0.0, 0.0, -5.0};
  reclat_c(pole, &r, &lon, &lat);
  EXPECT_DOUBLE_EQ(5.0, r);
  // Longitude has no geometric meaning on the z axis; the test fixes it at 0.
  EXPECT_DOUBLE_EQ(0.0, lon);
  EXPECT_DOUBLE_EQ(-M_PI / 2.0, lat);

  double origin[3] = {0.0, 0.0, 0.0};
  // r and lat still hold 5 and -pi/2 from the pole, so the checks below also show that they are
  // written for a zero vector.
  reclat_c(origin, &r, &lon, &lat);
  EXPECT_EQ(0.0, r);
  EXPECT_EQ(0.0, lon);
  EXPECT_EQ(0.0, lat);
}

// Neither matrix is symmetric or a rotation, so a transpose in the wrong place, or factors in the
// wrong order, changes the result. GoogleTest builds a new fixture for each test, so changes made
// by one test don't reach the next.
class NaifMatrices : public ::testing::Test {
  protected:
    void SetUp() override {
      toMatrix({-1.0618218090111178, -1.5638009874501089, -1.7821473016631963,
                -0.9312748994733075, 0.9527763191726226, 0.07878916283249593,
                -1.6540461506308288, -1.850264363349917, 0.20701720944069635}, m1);
      toMatrix({-1.0124459264169405, 0.023319645951022316, -0.7279774625922344,
                0.03244253534355446, -1.212556640130014, 0.25558062581939023,
                0.5531783932774603, 0.39322581600785833, 0.5651442312725417}, m2);
    }
    double m1[3][3], m2[3][3];
    double v[3] = {-1.5725135748677266, 0.050559255815401105, 1.5011469524066023};
};

TEST_F(NaifMatrices, ProductsMatchNumpy) {
  double out[3][3];
  // Row 0 of m1 with column 0 of m2 gives 1.0750 - 0.0507 - 0.9858 = 0.0385, the first expected
  // element.
  mxm_c(m1, m2, out);
  expectMatrix({0.0384581153905289, 1.1706496355825757, -0.633865155593351,
                1.0173604202587119, -1.1460303204628046, 0.9659855470760286,
                1.7291224676080927, 2.2863830802665004, 0.8482111775199452}, out, Tol, "mxm");
  // Here the second factor is transposed, so rows meet rows: row 0 of m1 with row 0 of m2 gives
  // 1.0750 - 0.0365 + 1.2974 = 2.3359.
  mxmt_c(m1, m2, out);
  expectMatrix({2.335932950379148, 1.4062667569456848, -2.2094740684325815,
                0.9077271499411531, -1.16537118766761, -0.09597766614907641,
                1.4807809146011266, 2.242798477018401, -1.5255597244317127}, out, Tol, "mxmt");
  mtxm_c(m1, m2, out);
  expectMatrix({0.12984165426051486, 0.4540486071970925, -0.3998081156558344,
                0.5906481512234614, -1.9193342518451246, 0.3362568114868272,
                1.9214013433429158, -0.05569085556019582, 1.434494635864435}, out, Tol, "mtxm");

  double vout[3];
  mxv_c(m1, v, vout);
  expectVector({-1.0846003960396344, 1.6308881946799272, 2.818225289099579}, vout, Tol, "mxv");
  mtxv_c(m1, v, vout);
  expectVector({-0.8603216952756845, -0.27024876737651393, 3.117197598766016}, vout, Tol,
               "mtxv");
}

// The surface point covariance writes products over their own inputs.
TEST_F(NaifMatrices, OutputMayBeAnInput) {
  double expected[3][3];
  mxmt_c(m1, m2, expected);
  double t[3][3];
  std::copy(&m1[0][0], &m1[0][0] + 9, &t[0][0]);
  // The first input is overwritten. Writing t[0][0] early would spoil row 0, which t[0][1] and
  // t[0][2] still need.
  mxmt_c(t, m2, t);
  // Zero tolerance works because both calls do the same arithmetic on the same numbers; only the
  // place of the output differs.
  expectMatrix(std::vector<double>(&expected[0][0], &expected[0][0] + 9), t, 0.0, "mxmt alias");

  mxm_c(m1, m2, expected);
  std::copy(&m2[0][0], &m2[0][0] + 9, &t[0][0]);
  // This time the second input is the output, so it is the columns that must survive until the
  // last element is computed.
  mxm_c(m1, t, t);
  expectMatrix(std::vector<double>(&expected[0][0], &expected[0][0] + 9), t, 0.0, "mxm alias");

  double tr[3][3];
  std::copy(&m1[0][0], &m1[0][0] + 9, &tr[0][0]);
  // Transposing in place without a temporary would overwrite tr[0][1] before tr[1][0] had read it,
  // and the result would come out symmetric.
  xpose_c(tr, tr);
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      EXPECT_EQ(m1[j][i], tr[i][j]);
    }
  }

  double w[3] = {v[0], v[1], v[2]};
  double vexp[3];
  mxv_c(m1, v, vexp);
  mxv_c(m1, w, w);
  expectVector(std::vector<double>(vexp, vexp + 3), w, 0.0, "mxv alias");
}

TEST(NaifToolkit, VectorRoutines) {
  double a[3] = {0.001, 2.0, -3.0};
  double b[3] = {4.0, -5.0, 6.5};
  double out[3];

  vcrss_c(a, b, out);
  // By hand: x = 2 * 6.5 - (-3) * (-5) = -2, y = -3 * 4 - 0.001 * 6.5 = -12.0065, z = 0.001 * (-5)
  // - 2 * 4 = -8.005.
  expectVector({-2.0, -12.0065, -8.005}, out, Tol, "vcrss");
  EXPECT_NEAR(-29.496000000000002, vdot_c(a, b), Tol);
  EXPECT_NEAR(9.12414379544733, vnorm_c(b), Tol);
  ucrss_c(a, b, out);
  expectVector({-0.1372841505641303, -0.8241510768741152, -0.5494798126329316}, out, Tol,
               "ucrss");
  // The dot product is negative, so this angle comes from the branch of vsep_c that adds the unit
  // vectors.
  EXPECT_NEAR(2.6828301363057228, vsep_c(a, b), Tol);

  double x[3] = {1.0, 0.0, 0.0};
  double nearX[3] = {1.0, 1e-9, 0.0};
  // The cosine of 1e-9 rounds to 1, so acos would return 0 here. The bound of 1e-22 asks for
  // thirteen correct digits of the small angle.
  EXPECT_NEAR(1e-09, vsep_c(x, nearX), 1e-22);
  double minusX[3] = {-2.0, 0.0, 0.0};
  // The lengths differ, but both vectors are normalised first; their sum is then exactly zero and
  // nothing is subtracted from pi.
  EXPECT_DOUBLE_EQ(M_PI, vsep_c(x, minusX));

  vadd_c(a, b, out);
  expectVector({4.001, -3.0, 3.5}, out, Tol, "vadd");
  vsub_c(a, b, out);
  expectVector({-3.999, 7.0, -9.5}, out, Tol, "vsub");
  vscl_c(-2.0, b, out);
  expectVector({-8.0, 10.0, -13.0}, out, 0.0, "vscl");
  vminus_c(a, out);
  expectVector({-0.001, -2.0, 3.0}, out, 0.0, "vminus");

  double big[3] = {3e200, 0.0, -4e200};
  // The squares would be about 1e401, beyond the range of double. After division by 4e200 the
  // components are 0.75 and 1, whose length 1.25 scales back to 5e200.
  EXPECT_DOUBLE_EQ(5e200, vnorm_c(big));
  double mag;
  unorm_c(big, out, &mag);
  EXPECT_DOUBLE_EQ(5e200, mag);
  expectVector({0.6, 0.0, -0.8}, out, Tol, "unorm");

  double zero[3] = {0.0, 0.0, 0.0};
  // out and mag still hold the result for big, so a call that left them alone would fail the next
  // two checks.
  unorm_c(zero, out, &mag);
  EXPECT_EQ(0.0, mag);
  expectVector({0.0, 0.0, 0.0}, out, 0.0, "unorm of zero");
  EXPECT_EQ(0.0, vsep_c(zero, a));
  ucrss_c(a, a, out);
  // Equal unit vectors have a zero cross product, which the final normalisation passes on as zeros
  // instead of dividing by its length.
  expectVector({0.0, 0.0, 0.0}, out, 0.0, "ucrss of parallel vectors");
}

TEST(NaifToolkit, RotateIsAFrameRotation) {
  // Each row list is one flattened matrix, for axes 1, 2 and 3 in turn, with cos 0.4 = 0.921 and
  // sin 0.4 = 0.389. The sign of the sine tells the direction: about axis 1 the y unit vector
  // becomes (0, 0.921, -0.389), because the frame turns and the vector stays.
  std::vector<std::vector<double>> expected = {
    {1.0, 0.0, 0.0, 0.0, 0.9210609940028851, 0.38941834230865047, 0.0, -0.38941834230865047,
     0.9210609940028851},
    {0.9210609940028851, 0.0, -0.38941834230865047, 0.0, 1.0, 0.0, 0.38941834230865047, 0.0,
     0.9210609940028851},
    {0.9210609940028851, 0.38941834230865047, 0.0, -0.38941834230865047, 0.9210609940028851, 0.0,
     0.0, 0.0, 1.0},
  };
  double m[3][3];
  for (int axis = 1; axis <= 3; axis++) {
    rotate_c(0.4, axis, m);
    expectMatrix(expected[axis - 1], m, Tol, "rotate");
    // Axis numbers are taken modulo 3.
    rotate_c(0.4, axis + 3, m);
    expectMatrix(expected[axis - 1], m, Tol, "rotate modulo 3");
  }
}

namespace {
  // The fields follow the argument order of eul2m_c, leftmost factor first, so angle1 about axis1
  // is the rotation applied first to a vector.
  struct EulerCase {
    double angle3, angle2, angle1;
    int axis3, axis2, axis1;
    std::vector<double> matrix;
  };

  // Three sequences repeat the outer axis (3-1-3, 2-3-2, 1-3-1) and three use all axes. The middle
  // angles lie strictly between 0 and pi for the first kind and between -pi/2 and pi/2 for the
  // second. M2eulRecoversAnglesOfEverySequenceKind depends on this, since other angles could give
  // the same matrix.
  std::vector<EulerCase> eulerCases() {
    return {
      {0.3, 0.2, 0.1, 3, 1, 3, {0.921649085609072, 0.38355704238148136, 0.05871080169382653,
                                -0.38751720202221734, 0.902113004769273, 0.18979606097868743,
                                0.019833838076209875, -0.19767681165408388, 0.9800665778412416}},
      {-2.0, 1.1, 2.9, 1, 2, 3, {-0.4404228577783492, 0.10852256778513347, -0.8912073600614352,
                                 0.8864007047367162, 0.21018007762738217, -0.4124537860303868,
                                 0.1425534881670892, -0.9716209071700075, -0.18876259100130735}},
      {1.0, -0.5, -3.0, 3, 2, 1, {0.47415988177903795, -0.7964949787281501, -0.37519082527712866,
                                  -0.7384602626041288, -0.5918262405742221, 0.3231379605097867,
                                  -0.4794255386042031, 0.12384445820716833, -0.8688001514188651}},
      {0.7, 2.5, -0.2, 2, 3, 2, {-0.47254796519723025, 0.45773674372530765, -0.7531105456914737,
                                 -0.5865425462052751, -0.8011436155469336, -0.11889806036861851,
                                 -0.6577737164701778, 0.38554634055083303, 0.6470608605138091}},
      {-3.1, -1.2, 0.4, 2, 1, 3, {-0.935356245642127, -0.35338601694899757, 0.01506707546897972,
                                  -0.1411087560709912, 0.3337535935229383, -0.9320390859672264,
                                  0.3243408896490892, -0.87391467651908, -0.36204436947173935}},
      {2.2, 0.3, 1.7, 1, 3, 1, {0.9553364891256059, -0.038076151581389224, 0.29305698972369165,
                                0.17391397179172904, -0.7293189206668662, -0.6617007196406416,
                                0.2389270243417151, 0.6831135473975526, -0.690123002370697}},
    };
  }
}

TEST(NaifToolkit, Eul2mBuildsTheProductOfFrameRotations) {
  for (EulerCase const &c : eulerCases()) {
    double m[3][3];
    eul2m_c(c.angle3, c.angle2, c.angle1, c.axis3, c.axis2, c.axis1, m);
    // For the 3-1-3 case the last row is (sin 0.2 sin 0.1, -sin 0.2 cos 0.1, cos 0.2) = (0.0198,
    // -0.1977, 0.9801), which shows the order of the factors.
    expectMatrix(c.matrix, m, Tol, "eul2m");
  }
}

// Angles inside the documented ranges are the unique decomposition.
TEST(NaifToolkit, M2eulRecoversAnglesOfEverySequenceKind) {
  for (EulerCase const &c : eulerCases()) {
    double m[3][3];
    toMatrix(c.matrix, m);
    double a3, a2, a1;
    // The matrix comes from the table and not from eul2m_c, so an error shared by the two routines
    // can't cancel out.
    m2eul_c(m, c.axis3, c.axis2, c.axis1, &a3, &a2, &a1);
    // The streamed axes print as one number, such as 313, and name the failing sequence.
    EXPECT_NEAR(c.angle3, a3, 1e-12) << c.axis3 << c.axis2 << c.axis1;
    EXPECT_NEAR(c.angle2, a2, 1e-12) << c.axis3 << c.axis2 << c.axis1;
    EXPECT_NEAR(c.angle1, a1, 1e-12) << c.axis3 << c.axis2 << c.axis1;
  }
}

TEST(NaifToolkit, M2eulAtTheEndsOfTheMiddleRange) {
  struct Case { double a3, a2, a1; int x3, x2, x1; };
  // At these middle angles the outer axes line up, so only the sum or difference of the outer
  // angles is determined and many pairs give the same matrix.
  std::vector<Case> cases = {
    {0.5, 0.0, 0.2, 3, 1, 3},
    {0.5, M_PI, 0.2, 3, 1, 3},
    {0.5, M_PI / 2.0, 0.2, 1, 2, 3},
    {-0.5, -M_PI / 2.0, 0.9, 3, 2, 1},
  };
  for (Case const &c : cases) {
    double m[3][3];
    eul2m_c(c.a3, c.a2, c.a1, c.x3, c.x2, c.x1, m);
    double a3, a2, a1;
    m2eul_c(m, c.x3, c.x2, c.x1, &a3, &a2, &a1);
    // Of the many solutions the test accepts the one with angle1 exactly 0, the whole outer turn
    // being carried by angle3.
    EXPECT_EQ(0.0, a1);
    // The bound is loose because sine and cosine are flat at these ends: cos(1e-8) already rounds
    // to 1, so such an entry cannot tell the angle from 0.
    EXPECT_NEAR(c.a2, a2, 1e-7);
    double back[3][3];
    eul2m_c(a3, a2, a1, c.x3, c.x2, c.x1, back);
    // The outer angles need not match the input, as 0.5 and 0.2 may return as 0.7 and 0, so the
    // rebuilt matrix is compared instead.
    expectMatrix(std::vector<double>(&m[0][0], &m[0][0] + 9), back, 1e-12, "degenerate");
  }
  // With no middle rotation about a symmetric sequence, the two outer angles add.
  double m[3][3], a3, a2, a1;
  eul2m_c(0.5, 0.0, 0.2, 3, 1, 3, m);
  m2eul_c(m, 3, 1, 3, &a3, &a2, &a1);
  EXPECT_NEAR(0.7, a3, 1e-15);
}

TEST(NaifToolkit, M2qAndQ2mMatchScipyRotations) {
  struct Case { std::vector<double> matrix, quaternion; };
  // Quaternions are scalar first. The largest component is the scalar, x, y and z in turn, so a
  // conversion that divides by the largest one is tried on each choice.
  std::vector<Case> cases = {
    {{0.9357548032779188, -0.30293271340263705, -0.1805400766943977, 0.2831649605650737,
      0.9505806179060914, -0.12733457491763026, 0.21019170595074282, 0.06803131640494,
      0.9752903089530457},
     {0.9825509821552589, 0.049708843324859475, -0.09941768664971895, 0.14912652997457843}},
    // Close to a half turn: the scalar part is small.
    {{0.9999999999999999, 0.0, 0.0, 0.0, -0.9999995000000416, -0.0009999998333333538, 0.0,
      0.0009999998333333538, -0.9999995000000416},
     {0.0004999999791666731, 0.9999998750000025, 0.0, 0.0}},
    {{-0.980303315568765, -0.033556254465701436, 0.19462627590106832, 0.033556254465701436,
      0.9428318904281532, 0.3315750355167101, -0.19462627590106832, 0.3315750355167101,
      -0.9231352059969185},
     {0.09923881405789436, 0.0, 0.9805955348656545, 0.16906819566649217}},
    {{-0.7878964334459485, 0.2673713179904505, -0.5547357825841092, 0.3636509526375314,
      -0.5249704873509561, -0.7695219113555613, -0.4969680017958606, -0.8080337652143935,
      0.31639254015301993},
     {0.029688463062761003, -0.32429982799563273, -0.4864497419934491, 0.8107495699890819}},
  };
  for (Case const &c : cases) {
    double m[3][3];
    toMatrix(c.matrix, m);
    double q[4];
    m2q_c(m, q);
    // q and -q are the same rotation. The table holds the one with a positive scalar part, and the
    // direct comparison requires that sign from m2q_c.
    expectVector(c.quaternion, q, 1e-12, "m2q");

    double back[3][3];
    // The table's quaternion is used, not the q just computed, so each direction is checked on its
    // own.
    q2m_c(c.quaternion.data(), back);
    expectMatrix(c.matrix, back, Tol, "q2m");
  }
}

TEST(NaifToolkit, M2qOfAFrameRotation) {
  // The frame rotated by t about z turns vectors by -t: q = (cos(t/2), 0, 0, -sin(t/2)).
  double m[3][3], q[4];
  rotate_c(M_PI / 2.0, 3, m);
  m2q_c(m, q);
  expectVector({std::sqrt(0.5), 0.0, 0.0, -std::sqrt(0.5)}, q, Tol, "m2q of rotate");

  ident_c(m);
  m2q_c(m, q);
  expectVector({1.0, 0.0, 0.0, 0.0}, q, 0.0, "m2q of identity");
}

TEST(NaifToolkit, Q2mOfAQuaternionThatIsNotUnit) {
  std::vector<double> unit = {0.9825509821552589, 0.049708843324859475, -0.09941768664971895,
                              0.14912652997457843};
  double scaled[4], a[3][3], b[3][3];
  for (int i = 0; i < 4; i++) {
    // The factor changes both length and sign. Matrix elements are quadratic in the quaternion, so
    // the sign drops out and the factor 9 must be divided away.
    scaled[i] = -3.0 * unit[i];
  }
  q2m_c(unit.data(), a);
  q2m_c(scaled, b);
  expectMatrix(std::vector<double>(&a[0][0], &a[0][0] + 9), b, Tol, "scaled");

  double zero[4] = {0.0, 0.0, 0.0, 0.0};
  // A zero quaternion has no length to divide by; the expected answer is the identity, not NaN.
  q2m_c(zero, b);
  expectMatrix({1, 0, 0, 0, 1, 0, 0, 0, 1}, b, 0.0, "zero quaternion");
}

TEST(NaifToolkit, QxqComposesLikeTheMatrices) {
  double q1[4] = {0.9676756606854598, 0.1483802730840113, 0.04946009102800377,
                  -0.19784036411201508};
  double q2[4] = {0.7636920464138693, -0.551948656789559, 0.3219700497939094,
                  0.09199144279825984};
  double q[4];
  qxq_c(q1, q2, q);
  // The scalar part is the product of the scalars minus the dot product of the vector parts:
  // 0.7390 + 0.0842 = 0.8232. Swapping q1 and q2 would keep it but change the vector part, through
  // the cross product.
  expectVector({0.8231794505638595, -0.3525418697053212, 0.4448828666148302,
                0.01300220237613395}, q, Tol, "qxq");

  // The output may be an input.
  qxq_c(q1, q2, q1);
  // q was computed before q1 was overwritten, so it serves as the reference.
  expectVector(std::vector<double>(q, q + 4), q1, 0.0, "qxq alias");
}
