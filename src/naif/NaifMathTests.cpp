// Tests of the general vector, matrix, axis-angle, ordering, right-ascension
// and ray-ellipsoid routines of the NAIF toolkit layer. Expected values come
// from NaifMathExpected.py (numpy and scipy), beside this file.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "NaifToolkit.h"

namespace {
  // Compares as many elements as expected holds, so actual must point to at least that many. The
  // tolerance is absolute for expected values up to 1 in size and relative above that: with tol
  // 1e-13, an expected 0.2 may be off by 1e-13 and an expected 2e200 by 2e187. A tol of 0.0 asks
  // for equal values, though -0.0 still matches 0.0.
  void expectNear(std::vector<double> const &expected, double const *actual, double tol,
                  std::string const &what) {
    for (size_t i = 0; i < expected.size(); i++) {
      EXPECT_NEAR(expected[i], actual[i], tol * std::max(1.0, std::fabs(expected[i])))
          << what << " element " << i;
    }
  }

  // Fills the matrix row by row: values[5] lands in m[1][2]. The vector must hold at least nine
  // numbers, as its size is not checked.
  void toMatrix(std::vector<double> const &values, double m[3][3]) {
    for (int i = 0; i < 9; i++) m[i / 3][i % 3] = values[i];
  }

  std::string shortMessage() {
    // 25 characters, the length to which signalError cuts a short message, plus the terminator.
    char buffer[26];
    getmsg_c("SHORT", 26, buffer);
    return buffer;
  }

  // The pending error belongs to the thread and outlives a call, and while it is pending later
  // errors are dropped and routines such as surfpt_c return at once. Clearing it before and after
  // each test keeps one test's failure from changing the results of the next.
  class NaifMath : public ::testing::Test {
    protected:
      void SetUp() override { reset_c(); }
      void TearDown() override { reset_c(); }
  };
}

TEST_F(NaifMath, VectorsOfAnyDimension) {
  struct Case { std::vector<double> a, b, p; };
  // The second case needs the scaling in vperp_c: b·b is about 1e-399, which underflows to zero.
  // Scaled by 2e200 and 3e-200, the vectors become (0.5, 1, -0.5) and (1, 0, 1/3), the factor is
  // (1/3)/(10/9) = 0.3, and the first element is 2e200 * (0.5 - 0.3) = 4e199. The last two cases
  // take the early returns: a zero b leaves a as it is, and a zero a gives zero.
  std::vector<Case> cases = {
    {{2.303886247140908, -2.5556446590782533, 4.686417624043655},
     {-4.216903556821421, 0.6339388732522258, 3.0623852441111854},
     {2.7653540584908396, -2.6250184022591045, 4.351292052147593}},
    {{1e+200, 2e+200, -1e+200}, {3e-200, 0.0, 1e-200},
     {3.999999999999999e+199, 2e+200, -1.1999999999999999e+200}},
    {{1.0, 2.0, 3.0}, {0.0, 0.0, 0.0}, {1.0, 2.0, 3.0}},
    {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
  };
  for (Case const &c : cases) {
    double p[3];
    vperp_c(c.a.data(), c.b.data(), p);
    expectNear(c.p, p, 1e-13, "vperp");
  }

  std::vector<double> v = {-2.163174389896505, -2.573854960033029, -0.24045195211532366,
                           2.3766547482271037, 0.8285136500061241};
  std::vector<double> w = {-2.5461054644971215, 1.7662322655572567, 0.9784263040710028,
                           0.8619782017148712, 1.8272518105695656};
  double hat[5];
  vhatg_c(v.data(), 5, hat);
  expectNear({-0.514214420914474, -0.6118384832831498, -0.057158526789257896, 0.5649614523828131,
              0.1969483684475478}, hat, 1e-14, "vhatg");
  EXPECT_NEAR(vdistg_c(v.data(), w.data(), 5), 4.87446207195732, 1e-13);
  double zero[5] = {0, 0, 0, 0, 0};
  // A zero vector has no direction; it comes back as zeros instead of being divided by its zero
  // length.
  vhatg_c(zero, 5, hat);
  expectNear({0, 0, 0, 0, 0}, hat, 0.0, "vhatg of zero");
  EXPECT_EQ(vdistg_c(v.data(), v.data(), 5), 0.0);
  // The differences are 2e300 and -2e300, whose squares overflow. Dividing by the largest first
  // leaves 1 and -1, so the result is 2e300 * sqrt(2). The tolerance of 1e286 is a few parts in
  // 1e15 of that.
  double huge[2] = {1e300, -1e300}, small[2] = {-1e300, 1e300};
  EXPECT_NEAR(vdistg_c(huge, small, 2), 2.0 * std::sqrt(2.0) * 1e300, 1e286);

  double m[2][4] = {{1.7078746665501536, -1.3982529159867965, -1.4323541822125385,
                     -1.4448053177851001},
                    {-1.7945930632155371, 1.3679502930460354, 0.7764578918646392,
                     -0.2897894765394491}};
  double x[4] = {-0.9560927914755184, -1.8341656705047207, 1.3518064486055188,
                 0.44579151124948835};
  // Two rows give two results, which replace x[0] and x[1]. The second row still needs the old
  // x[0] and x[1], so mxvg_c must gather its sums apart and copy them out at the end.
  mxvg_c(m, x, 2, 4, x);   // the output may be the input
  expectNear({-1.6486067265248638, 0.1271851215129805}, x, 1e-14, "mxvg");
}

TEST_F(NaifMath, MatricesAndFrameRotations) {
  double d[3][3];
  toMatrix({0.36292621865497177, -0.8893682767807412, -0.9603866714461939, -0.20858546356274354,
            1.312209716581311, 0.6842413433475607, -0.2981590238583598, -0.14173736944888393,
            -0.9495334676672438}, d);
  // The determinant is far from 1, so this is a general matrix and not a rotation; rotmat_c has to
  // multiply it without assuming otherwise.
  EXPECT_NEAR(det_c(d), -0.46355589258111474, 1e-14);

  struct Case { double angle; int axis; std::vector<double> result; };
  // The rotation multiplies from the left, so it mixes the two rows off the axis and keeps the
  // axis row: about axis 1 the first row of d returns unchanged, about axis 2 the second, about
  // axis 3 the third, up to rounding.
  std::vector<Case> cases = {
    {0.7, 1, {0.36292621865497177, -0.8893682767807412, -0.9603866714461939, -0.3516142789661578,
              0.9123236294644942, -0.08836960881895173, -0.09367015503864354,
              -0.9537554284560721, -1.1670436300342162}},
    {-2.1, 2, {-0.44059554989053995, 0.3266450851749967, -0.334798713247716, -0.2085854635627436,
               1.3122097165813111, 0.6842413433475608, -0.1627568895992399, 0.8392665857600039,
               1.308383042736092}},
    {3.0, 3, {-0.3887298155871402, 1.0656469665075927, 1.0473357424549117, 0.155281892925315,
              -1.1735701149942068, -0.5418640209628184, -0.29815902385835985,
              -0.14173736944888396, -0.949533467667244}},
  };
  for (Case const &c : cases) {
    double out[3][3];
    rotmat_c(d, c.angle, c.axis, out);
    expectNear(c.result, &out[0][0], 1e-14, "rotmat about " + std::to_string(c.axis));
  }

  double six[6][6], t[6][6];
  // Each element holds its own row-major index, 6 * row + column, so a misplaced element shows by
  // its value.
  for (int i = 0; i < 36; i++) six[i / 6][i % 6] = i;
  xpose6_c(six, t);
  // Transposes in place, which works because xpose6_c builds the result in a local array before
  // writing mout.
  xpose6_c(t, t);
  for (int i = 0; i < 36; i++) EXPECT_EQ(t[i / 6][i % 6], i);
  // Two transposes would also give back the input if the routine merely copied, so a single one is
  // checked too: t[5][0] must be six[0][5] = 5 and t[0][5] must be six[5][0] = 30.
  xpose6_c(six, t);
  EXPECT_EQ(t[1][4], six[4][1]);
  EXPECT_EQ(t[5][0], 5.0);
  EXPECT_EQ(t[0][5], 30.0);
}

TEST_F(NaifMath, AxisAndAngleMatchScipy) {
  // The fields unit and back are what raxisa_c should return, which can differ from the input. It
  // takes the angle from the length of the quaternion's vector part, which is not negative, so a
  // turn of -0.4 about +z comes back as 0.4 about -z.
  struct Case { std::vector<double> axis; double angle; std::vector<double> matrix, unit;
                double back; };
  std::vector<Case> cases = {
    {{1.0, 2.0, -2.0}, 0.9,
     {0.6636533051294795, 0.6063046134692858, 0.4381312660340255, -0.4381312660340255,
      0.7897833157059246, -0.4292823173110881, -0.6063046134692858, 0.09293562244056755,
      0.7897833157059246},
     {0.3333333333333333, 0.6666666666666666, -0.6666666666666666}, 0.9},
    {{0.0, 0.0, 5.0}, -0.4,
     {0.9210609940028851, 0.38941834230865047, 0.0, -0.38941834230865047, 0.9210609940028851,
      0.0, 0.0, 0.0, 1.0},
     {-0.0, -0.0, -1.0}, 0.39999999999999997},
    {{-1.0, 0.5, 0.25}, 1e-09,
     {1.0, -2.182178904264686e-10, 4.364357803767467e-10, 2.1821789004551621e-10, 1.0,
      8.728715609915887e-10, -4.3643578056722294e-10, -8.728715608963506e-10, 1.0},
     {-0.8728715609439696, 0.4364357804719848, 0.2182178902359924}, 1e-09},
    {{0.3, -0.4, 0.5}, 3.141592652589793,
     {-0.6399999999999999, -0.48000000070710686, 0.5999999994343143, -0.479999999292893,
      -0.3599999999999997, -0.800000000424264, 0.6000000005656853, -0.7999999995757356,
      -1.6628345359117095e-16},
     {0.42426406871192845, -0.565685424949238, 0.7071067811865474}, 3.141592652589793},
    {{0.0, 1.0, 0.0}, 3.141592653589793,
     {-1.0, 0.0, 1.2246467991473532e-16, 0.0, 1.0, 0.0, -1.2246467991473532e-16, 0.0, -1.0},
     {0.0, 1.0, 0.0}, 3.141592653589793},
  };
  for (Case const &c : cases) {
    double r[3][3];
    axisar_c(c.axis.data(), c.angle, r);
    expectNear(c.matrix, &r[0][0], 1e-15, "axisar");

    double axis[3], angle = -1.0;
    raxisa_c(r, axis, &angle);
    // Near 0 the angle keeps its accuracy (acos of the trace would lose it all).
    EXPECT_NEAR(angle, c.back, 1e-15 * std::max(1.0, c.back));
    // The cases at pi and at pi - 1e-9 go to the other branch: there a turn about an axis and one
    // about its opposite give nearly the same matrix, so rounding may pick either.
    if (c.back < M_PI - 1e-6) {
      expectNear(c.unit, axis, 1e-7, "raxisa axis");
    }
    else {
      // At a half turn the axis is known up to its sign.
      double sign = (axis[0] * c.unit[0] + axis[1] * c.unit[1] + axis[2] * c.unit[2]) < 0 ? -1 : 1;
      double signed_axis[3] = {sign * axis[0], sign * axis[1], sign * axis[2]};
      expectNear(c.unit, signed_axis, 1e-7, "raxisa axis at pi");
    }
  }

  // The identity has no axis of its own: the quaternion's vector part is zero, and raxisa_c
  // answers with +z and angle 0. The starting angle of -1 shows that the value is really written.
  double identity[3][3], axis[3], angle = -1.0;
  ident_c(identity);
  raxisa_c(identity, axis, &angle);
  expectNear({0.0, 0.0, 1.0}, axis, 0.0, "raxisa of the identity");
  EXPECT_EQ(angle, 0.0);
  double zero[3] = {0.0, 0.0, 0.0}, r[3][3];
  // A zero axis gives the identity whatever the angle, here 1.0.
  axisar_c(zero, 1.0, r);
  expectNear({1, 0, 0, 0, 1, 0, 0, 0, 1}, &r[0][0], 0.0, "axisar about zero");

  double scaled[3][3];
  toMatrix({2, 0, 0, 0, 2, 0, 0, 0, 2}, scaled);
  // raxisa_c passes on the error of m2q_c by returning before it writes the axis or angle. The
  // error stays pending until TearDown, so any further call in this test would need a reset_c
  // first.
  raxisa_c(scaled, axis, &angle);
  EXPECT_EQ(shortMessage(), "SPICE(NOTAROTATION)");
}

TEST_F(NaifMath, RightAscensionAndDeclination) {
  struct Case { std::vector<double> rect; double range, ra, dec; };
  // Right ascension lies in [0, 2 pi). For (-3, -4, 12), atan2 gives about -2.214, and adding 2 pi
  // makes 4.069. On the z axis, and for the zero vector, it is set to 0 because x and y give no
  // direction.
  std::vector<Case> cases = {
    {{1.0, 1.0, 1.0}, 1.7320508075688772, 0.7853981633974483, 0.6154797086703873},
    {{-3.0, -4.0, 12.0}, 13.0, 4.068887871591405, 1.176005207095135},
    {{0.0, -2.0, -1.0}, 2.23606797749979, 4.71238898038469, -0.46364760900080615},
    {{2.0, -1e-12, 0.0}, 2.0, 6.283185307179086, 0.0},
    {{0.0, 0.0, -7.0}, 7.0, 0.0, -M_PI / 2.0},
    {{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
  };
  for (Case const &c : cases) {
    double range, ra, dec;
    recrad_c(c.rect.data(), &range, &ra, &dec);
    // The tolerance is relative to the range, so the zero vector must give exactly 0.
    EXPECT_NEAR(range, c.range, 1e-14 * c.range);
    EXPECT_NEAR(ra, c.ra, 1e-14);
    EXPECT_NEAR(dec, c.dec, 1e-14);
    EXPECT_LT(ra, twopi_c());
    double back[3];
    radrec_c(range, ra, dec, back);
    expectNear(c.rect, back, 1e-14, "radrec");
  }
}

TEST_F(NaifMath, SurfacePointMatchesTheQuadratic) {
  struct Case { std::vector<double> vertex, dir, radii; bool found; std::vector<double> point; };
  // The ray from the centre along (1, 1, 1) shows the method: scaled by the axes 3, 2, 1 the
  // direction has length 7/6, the unit sphere is reached at t = 1, and each coordinate comes back
  // as 6/7 = 0.857. Of the two misses, the ray pointing away has a positive discriminant and is
  // rejected by the sign of half, while the one passing by has a negative discriminant.
  std::vector<Case> cases = {
    // From outside towards the body: the first crossing.
    {{5000.0, 1000.0, -200.0}, {-1.0, -0.1, 0.05}, {3396.19, 3396.19, 3376.2}, true,
     {3291.4055077599796, 829.140550775998, -114.57027538799898}},
    // From inside: where the ray leaves.
    {{10.0, 20.0, 30.0}, {0.3, -0.2, 0.9}, {3396.19, 3396.19, 3376.2}, true,
     {1047.1882627810214, -671.4588418540143, 3141.564788343064}},
    {{0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, {3.0, 2.0, 1.0}, true,
     {0.8571428571428571, 0.8571428571428572, 0.8571428571428572}},
    // Pointing away, and passing by.
    {{5000.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {3396.19, 3396.19, 3376.2}, false, {}},
    {{5000.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {3396.19, 3396.19, 3376.2}, false, {}},
    {{-4.0, 0.5, 0.2}, {2.0, 0.1, 0.0}, {3.0, 2.0, 1.0}, true,
     {-2.8171908680530047, 0.5591404565973498, 0.2}},
    // From a vertex on the surface the first crossing is the vertex, looking in, along or out.
    {{3.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}, {3.0, 2.0, 1.0}, true, {3.0, 0.0, 0.0}},
    {{3.0, 0.0, 0.0}, {-1.0, 0.5, 0.25}, {3.0, 2.0, 1.0}, true, {3.0, 0.0, 0.0}},
    {{3.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {3.0, 2.0, 1.0}, true, {3.0, 0.0, 0.0}},
    {{3.0, 0.0, 0.0}, {1.0, -0.5, 0.0}, {3.0, 2.0, 1.0}, true, {3.0, 0.0, 0.0}},
    {{0.0, 0.0, -1.0}, {0.2, 0.1, 1.0}, {3.0, 2.0, 1.0}, true, {0.0, 0.0, -1.0}},
  };
  for (Case const &c : cases) {
    double point[3] = {-1, -1, -1};
    // Starts as the opposite of the expected answer, so the check fails if surfpt_c leaves it
    // unwritten.
    SpiceBoolean found = !c.found;
    surfpt_c(c.vertex.data(), c.dir.data(), c.radii[0], c.radii[1], c.radii[2], point, &found);
    EXPECT_EQ(static_cast<bool>(found), c.found);
    if (c.found) expectNear(c.point, point, 1e-12, "surfpt");
  }
  // A ray that misses is an ordinary answer, reported through found and not as an error.
  EXPECT_FALSE(failed_c());

  double vertex[3] = {5000.0, 0.0, 0.0}, zero[3] = {0.0, 0.0, 0.0}, dir[3] = {-1.0, 0.0, 0.0};
  double point[3];
  // Starts true because surfpt_c must clear it before it rejects the arguments.
  SpiceBoolean found = SPICETRUE;
  struct Bad { double const *dir; double a; char const *shortMessage; };
  for (Bad const &b : {Bad{zero, 1.0, "SPICE(ZEROVECTOR)"}, Bad{dir, 0.0, "SPICE(BADAXISLENGTH)"},
                       Bad{dir, -2.0, "SPICE(BADAXISLENGTH)"}}) {
    surfpt_c(vertex, b.dir, b.a, 1.0, 1.0, point, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(shortMessage(), b.shortMessage);
    // Without this the next call would return at once with the first error still pending, and its
    // message would be compared with the wrong case.
    reset_c();
  }
}

TEST_F(NaifMath, SurfacePointsOfAlternatingVerticesAndAxes) {
  // Rays from the same vertex share its scaled form: every change of the
  // vertex or of an axis must be seen, in any order of calls.
  struct Case { std::vector<double> vertex, dir, radii, point; };
  // Neighbouring cases may differ in one axis alone. From the third to the fourth, a goes from 3
  // to 6, so the scaled vertex goes from 1 to 0.5 and the ray leaves at t = 1.5, x = (0.5 - 1.5) *
  // 6 = -6. With the old scaled vertex the point would be +6.
  std::vector<Case> cases = {
    {{5000.0, 1000.0, -200.0}, {-1.0, -0.1, 0.05}, {3396.19, 3396.19, 3376.2},
     {3291.4055077599796, 829.140550775998, -114.57027538799898}},
    {{10.0, 20.0, 30.0}, {0.3, -0.2, 0.9}, {3396.19, 3396.19, 3376.2},
     {1047.1882627810214, -671.4588418540143, 3141.564788343064}},
    {{3.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}, {3.0, 2.0, 1.0}, {3.0, 0.0, 0.0}},
    {{3.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}, {6.0, 2.0, 1.0}, {-6.0, 0.0, 0.0}},
    {{3.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}, {3.0, 2.0, 1.0}, {3.0, 0.0, 0.0}},
    {{3.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, {6.0, 2.0, 1.5}, {3.0, 0.0, 1.299038105676658}},
    {{10.0, 20.0, 30.0}, {0.3, -0.2, 0.9}, {3396.19, 3396.19, 3376.2},
     {1047.1882627810214, -671.4588418540143, 3141.564788343064}},
    {{5000.0, 1000.0, -200.0}, {-1.0, -0.1, 0.05}, {3396.19, 3396.19, 3376.2},
     {3291.4055077599796, 829.140550775998, -114.57027538799898}},
  };
  for (int pass = 0; pass < 2; pass++) {
    for (size_t k = 0; k < cases.size(); k++) {
      // The second pass runs backwards, so each change of vertex or axes is also met in the other
      // direction. It begins with the case that ended the first pass, which makes two equal calls
      // in a row and exercises the reuse of the stored vertex.
      Case const &c = cases[pass == 0 ? k : cases.size() - 1 - k];
      double point[3] = {-1, -1, -1};
      SpiceBoolean found = SPICEFALSE;
      surfpt_c(c.vertex.data(), c.dir.data(), c.radii[0], c.radii[1], c.radii[2], point, &found);
      EXPECT_TRUE(found);
      expectNear(c.point, point, 1e-12, "surfpt, case " + std::to_string(k));
    }
  }
  EXPECT_FALSE(failed_c());
}

TEST_F(NaifMath, SurfacePointOfGrazingRays) {
  // Rays passing a millionth inside or outside the limb: the quadratic's
  // discriminant nearly vanishes, so the point is good to about 1e-9.
  struct Case { std::vector<double> vertex, dir, radii; bool found; std::vector<double> point; };
  // For the unit sphere and a ray at height 0.999999, half is -5 and cc is 24.999998, so the
  // discriminant is 2e-6 and x is about its root, 0.001414. At height 1.000001 the discriminant is
  // about -2e-6 and the ray misses.
  std::vector<Case> cases = {
    {{5.0, 0.999999, 0.0}, {-1.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, true, {0.0014142132088874604, 0.999999, 0.0}},
    {{5.0, 1.000001, 0.0}, {-1.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, false, {}},
    {{10.0, 0.0, 0.9999999}, {-1.0, 0.0, 0.0}, {3.0, 2.0, 1.0}, true, {0.0013416407548674236, 0.0, 0.9999999}},
    {{10.0, 0.0, 1.0000001}, {-1.0, 0.0, 0.0}, {3.0, 2.0, 1.0}, false, {}},
    {{3796.19, 0.0, 0.0}, {-0.8946, 0.4469, 0.0}, {3396.19, 3396.19, 3396.19}, true, {3390.1265959838543, 202.85014001208972, 0.0}},
  };
  for (Case const &c : cases) {
    double point[3] = {-1, -1, -1};
    SpiceBoolean found = !c.found;
    surfpt_c(c.vertex.data(), c.dir.data(), c.radii[0], c.radii[1], c.radii[2], point, &found);
    EXPECT_EQ(static_cast<bool>(found), c.found) << c.vertex[1] << " " << c.vertex[2];
    if (c.found) expectNear(c.point, point, 1e-9 * c.radii[0], "surfpt");
  }
  EXPECT_FALSE(failed_c());
}

TEST_F(NaifMath, ConstantsBracketsAndOrdering) {
  EXPECT_EQ(twopi_c(), 2.0 * M_PI);
  EXPECT_EQ(dpmax_c(), DBL_MAX);
  struct Bracket { double x, e1, e2, result; };
  // The two ends may come in either order: 11 between 10 and 0 gives 10, just as between 0 and 10.
  for (Bracket const &b : {Bracket{5, 0, 10, 5}, Bracket{-1, 0, 10, 0}, Bracket{11, 0, 10, 10},
                           Bracket{11, 10, 0, 10}, Bracket{-3, 10, 0, 0}, Bracket{4, 4, 4, 4}}) {
    EXPECT_EQ(brcktd_c(b.x, b.e1, b.e2), b.result) << b.x << " " << b.e1 << " " << b.e2;
  }

  // The value -1.0 stands at indices 1 and 3; the sort is stable, so 1 must come before 3 in the
  // order. Indices count from 0.
  double values[6] = {3.5, -1.0, 7.25, -1.0, 0.0, 2.0};
  SpiceInt order[6];
  orderd_c(values, 6, order);
  EXPECT_EQ(std::vector<SpiceInt>(order, order + 6), (std::vector<SpiceInt>{1, 3, 4, 5, 0, 2}));
  // Uses the order just made: element i of the result is the old element order[i], read from a
  // copy because the array is overwritten as it goes.
  reordd_c(order, 6, values);
  EXPECT_EQ(std::vector<double>(values, values + 6),
            (std::vector<double>{-1.0, -1.0, 0.0, 2.0, 3.5, 7.25}));

  double from[4] = {1, 2, 3, 4}, to[4] = {0, 0, 0, 0};
  // The count is passed by pointer. Three of the four elements are moved, so the last one of the
  // target must stay 0.
  SpiceInt n = 3;
  moved_(from, &n, to);
  EXPECT_EQ(std::vector<double>(to, to + 4), (std::vector<double>{1, 2, 3, 0}));
}

TEST_F(NaifMath, EulerAnglesAndQuaternionsSignalBadInput) {
  double m[3][3];
  ident_c(m);
  struct Axes { int a3, a2, a1; };
  // Two triples repeat an axis in neighbouring places, and two use an axis number outside 1 to 3.
  for (Axes ax : std::vector<Axes>{{3, 3, 1}, {1, 2, 2}, {0, 1, 2}, {1, 2, 4}}) {
    // The 9.0 values are markers: a rejected call must leave all three angles as they were.
    double a3 = 9.0, a2 = 9.0, a1 = 9.0;
    m2eul_c(m, ax.a3, ax.a2, ax.a1, &a3, &a2, &a1);
    EXPECT_EQ(shortMessage(), "SPICE(BADAXISNUMBERS)") << ax.a3 << ax.a2 << ax.a1;
    EXPECT_EQ(a3, 9.0);
    EXPECT_EQ(a2, 9.0);
    EXPECT_EQ(a1, 9.0);
    reset_c();
  }

  struct Matrix { std::vector<double> values; bool rotation; };
  // No single property is enough to tell a rotation. The reflection has perpendicular unit columns
  // but determinant -1; the diagonal (2, 1, 0.5) has determinant 1 but columns of the wrong
  // length. NaN makes every ordered comparison false, so a test of the form "reject when the
  // deviation is too large" would let it pass.
  std::vector<Matrix> matrices = {
    {{1, 0, 0, 0, 1, 0, 0, 0, 1}, true},
    {{1.01, 0, 0, 0, 0.99, 0, 0, 0, 1}, true},         // rounding is forgiven
    {{1, 0, 0, 0, 1, 0, 0, 0, -1}, false},             // a reflection
    {{2, 0, 0, 0, 1, 0, 0, 0, 0.5}, false},
    {{0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
    {{NAN, 0, 0, 0, 1, 0, 0, 0, 1}, false},
  };
  for (Matrix const &c : matrices) {
    double r[3][3], q[4] = {9, 9, 9, 9};
    toMatrix(c.values, r);
    m2q_c(r, q);
    EXPECT_EQ(static_cast<bool>(failed_c()), !c.rotation) << c.values[0] << " " << c.values[8];
    if (!c.rotation) {
      EXPECT_EQ(shortMessage(), "SPICE(NOTAROTATION)");
      EXPECT_EQ(q[0], 9.0);
    }
    // Clears the error of a rejected matrix, which would otherwise make failed_c true for the next
    // one as well.
    reset_c();
  }
}
