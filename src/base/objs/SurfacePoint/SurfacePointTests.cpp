// Expected values of the conversions come from SurfacePointExpected.py beside this file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Angle.h"
#include "Displacement.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"
#include "iException.h"

using namespace Orva;
using Matrix = SurfacePoint::CovarianceMatrix;

namespace {
  Displacement m(double meters) {
    return Displacement(meters, Displacement::Meters);
  }

  Distance len(double meters) {
    return Distance(meters, Distance::Meters);
  }

  Latitude latDeg(double degrees) {
    return Latitude(degrees, Angle::Degrees);
  }

  Longitude lonDeg(double degrees) {
    return Longitude(degrees, Angle::Degrees, Longitude::PositiveEast, Longitude::Domain360);
  }

  Angle rad(double radians) {
    return Angle(radians, Angle::Radians);
  }

  // Only the upper triangle (j >= i) is copied, so the values below the diagonal in rowMajor are
  // ignored. The list must hold nine values because operator[] does not check its index. Entry (1,
  // 2), for example, comes from index 5.
  Matrix matrix(std::vector<double> const &rowMajor) {
    Matrix result(3);
    for (int i = 0; i < 3; i++) {
      for (int j = i; j < 3; j++) {
        result(i, j) = rowMajor[3 * i + j];
      }
    }
    return result;
  }

  // Compares all nine entries, the lower triangle included, so the matrix type has to answer for
  // (2, 0) as well as (0, 2). A relTol of 0.0 demands exact equality.
  void expectMatrix(std::vector<double> const &expected, Matrix const &actual, double relTol) {
    double scale = 0.0;
    for (double v : expected) {
      scale = std::max(scale, std::fabs(v));
    }
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        double e = expected[3 * i + j];
        // The tolerance is relative to the entry, with a floor taken from the largest expected
        // value, so that an expected zero does not demand an exact zero. With a largest entry of
        // 1.6e5 and relTol 1e-12, a zero may be off by 1.6e-13.
        EXPECT_NEAR(e, actual(i, j), relTol * std::max(std::fabs(e), 1e-6 * scale))
            << "entry (" << i << ", " << j << ")";
      }
    }
  }

  const std::string NoPointForMatrix =
      "A point must be set before a variance/covariance matrix can be set.";
}

TEST(SurfacePoint, SphericalToRectangular) {
  struct Case { double lat, lon, radius, x, y, z; };
  // The first x is not 0 because pi/2 has no exact double, so its cosine comes out near 6e-17 and
  // is multiplied by the radius of 1e6 m.
  std::vector<Case> cases = {
    {0.0, 90.0, 1000000.0, 6.123233995736767e-11, 1000000.0, 0.0},
    {32.0, 120.0, 3396190.0, -1440066.2318427453, 2494267.8798158984, 1799706.5059961681},
    {-45.5, 359.0, 2439700.0, 1709747.8895607549, -29843.76042316604, -1740117.1208014567},
    {89.0, -30.0, 1737400.0, 26259.458566371242, -15160.905472068258, 1737135.3855647144},
  };
  for (Case const &c : cases) {
    SurfacePoint p(latDeg(c.lat), lonDeg(c.lon), len(c.radius));
    // The rounding error of a coordinate grows with the radius, so the tolerance does too: about
    // 3.4e-6 m for a radius of 3396190 m.
    double tol = 1e-12 * c.radius;
    EXPECT_NEAR(c.x, p.GetX().GetMeters(), tol);
    EXPECT_NEAR(c.y, p.GetY().GetMeters(), tol);
    EXPECT_NEAR(c.z, p.GetZ().GetMeters(), tol);
    EXPECT_NEAR(c.radius, p.GetLocalRadius().GetMeters(), tol);
    EXPECT_NEAR(c.lat, p.GetLatitude().GetAngle(Angle::Degrees), 1e-10);
    EXPECT_TRUE(p.Valid());
  }

  // The radius is given in kilometres here, to show that the unit is converted: 1000 km must read
  // back as 1000000 m.
  SurfacePoint p(latDeg(0.0), lonDeg(90.0), Distance(1000.0, Distance::Kilometers));
  EXPECT_DOUBLE_EQ(M_PI / 2.0, p.GetLongitude().GetAngle(Angle::Radians));
  EXPECT_DOUBLE_EQ(1000000.0, p.GetLocalRadius().GetMeters());
}

TEST(SurfacePoint, RectangularToSpherical) {
  struct Case { double x, y, z, lat, lon, radius; };
  // The first row lies in the third quadrant, where y / x alone would give pi/4. The signs of both
  // coordinates have to be used to reach 5 pi/4 = 3.92699.
  std::vector<Case> cases = {
    {-1.0, -1.0, 0.0, 0.0, 3.9269908169872414, 1.4142135623730951},
    {1200.0, -3400.0, 560.0, 0.15408492521552036, 5.051681594838734, 3648.7806182339873},
    {-3500000.0, 100000.0, -2000000.0, -0.5189703800013996, 3.113028995751033,
     4032369.0307311905},
  };
  for (Case const &c : cases) {
    SurfacePoint p(m(c.x), m(c.y), m(c.z));
    EXPECT_NEAR(c.lat, p.GetLatitude().GetAngle(Angle::Radians), 1e-14);
    EXPECT_NEAR(c.lon, p.GetLongitude().GetAngle(Angle::Radians), 1e-14);
    EXPECT_NEAR(c.radius, p.GetLocalRadius().GetMeters(), 1e-12 * c.radius);
  }

  // On the Z axis: latitude pi/2, longitude 0.
  SurfacePoint pole(m(0), m(0), m(5));
  EXPECT_DOUBLE_EQ(M_PI / 2.0, pole.GetLatitude().GetAngle(Angle::Radians));
  EXPECT_EQ(0.0, pole.GetLongitude().GetAngle(Angle::Radians));

  // Just below the X axis the longitude is close to, but below, a full turn.
  SurfacePoint below(m(1000), m(-1e-6), m(0));
  double lon = below.GetLongitude().GetAngle(Angle::Radians);
  // The point is 1e-6 / 1000 = 1e-9 radians below the axis, so the longitude should be 2 pi -
  // 1e-9. A negative result fails the lower bound, and one rounded up to a full turn fails the
  // upper.
  EXPECT_GT(lon, 6.28);
  EXPECT_LT(lon, 6.283185307179586);
}

// Three valid zero displacements are accepted without an error, but they give no direction. The
// coordinates stay readable while the latitude, longitude and radius are invalid.
TEST(SurfacePoint, TheBodyCentreIsNotValid) {
  SurfacePoint centre(m(0), m(0), m(0));
  EXPECT_FALSE(centre.Valid());
  EXPECT_EQ(0.0, centre.GetX().GetMeters());
  EXPECT_FALSE(centre.GetLatitude().Valid());
  EXPECT_FALSE(centre.GetLongitude().Valid());
  EXPECT_FALSE(centre.GetLocalRadius().Valid());
  double out[3];
  OrvaTest::expectError([&] { centre.ToNaifArray(out); }, iException::ProgrammerError,
                        "Cannot convert an invalid surface point to a naif array");
  OrvaTest::expectError([&] { centre.ResetLocalRadius(len(10)); }, iException::ProgrammerError,
                        "In order to reset the local radius, a Surface Point must already be set.");

  // An unset point differs from the centre: here even x is invalid, whereas the centre holds a
  // real 0.
  SurfacePoint unset;
  EXPECT_FALSE(unset.Valid());
  EXPECT_FALSE(unset.GetX().Valid());
}

TEST(SurfacePoint, InvalidCoordinatesAreRejected) {
  std::string rectMsg = "x, y, and z must be set to valid displacements.  One or more "
                        "coordinates have been set to an invalid displacement.";
  std::string sphMsg = "Latitude, longitude, or radius is an invalid value.";

  SurfacePoint p(m(1), m(2), m(3));
  // The bad value sits between two good ones. A setter that stored x before testing y would leave
  // 4 behind, which the two checks after this call would catch.
  OrvaTest::expectError([&] { p.SetRectangular(m(4), Displacement(), m(6)); },
                        iException::UserError, rectMsg);
  EXPECT_EQ(1.0, p.GetX().GetMeters());
  EXPECT_EQ(3.0, p.GetZ().GetMeters());

  OrvaTest::expectError([&] { p.SetSphericalCoordinates(Latitude(), lonDeg(1), len(5)); },
                        iException::UserError, sphMsg);
  OrvaTest::expectError([&] { p.SetSpherical(latDeg(1), Longitude(), len(5)); },
                        iException::UserError, sphMsg);
  OrvaTest::expectError([&] { SurfacePoint(latDeg(1), lonDeg(1), Distance()); },
                        iException::UserError, sphMsg);
  // A special pixel value makes a displacement invalid just as the default constructor does, so
  // both must end in the same error.
  OrvaTest::expectError([] { SurfacePoint(m(1), m(1), Displacement(Lrs, Displacement::Meters)); },
                        iException::UserError, rectMsg);
  // The failed spherical setters must not have moved the point either, so y is still the value
  // from the constructor.
  EXPECT_EQ(2.0, p.GetY().GetMeters());

  // Bad radii count as a programmer error, while bad coordinates above are user errors. Callers
  // that sort errors by type depend on this difference.
  OrvaTest::expectError(
      [&] { p.SetRadii(len(1), Distance(), len(1)); }, iException::ProgrammerError,
      "Radii must be set to valid distances.  One or more radii have been set to an "
      "invalid distance.");
}

TEST(SurfacePoint, NaifArrays) {
  SurfacePoint p;
  double in[3] = {1.5, -2.0, 0.25};
  // Naif arrays are in kilometres and the point is read in metres, so 1.5 becomes 1500.
  p.FromNaifArray(in);
  EXPECT_EQ(1500.0, p.GetX().GetMeters());
  EXPECT_EQ(-2000.0, p.GetY().GetMeters());
  EXPECT_EQ(250.0, p.GetZ().GetMeters());

  double again[3] = {-3.0, 4.0, 5.0};
  // The second call replaces a point that is already set. Writing it out again must return the
  // same kilometres exactly, hence the comparisons without a tolerance.
  p.FromNaifArray(again);
  double out[3];
  p.ToNaifArray(out);
  EXPECT_EQ(-3.0, out[0]);
  EXPECT_EQ(4.0, out[1]);
  EXPECT_EQ(5.0, out[2]);

  // No validity test on the way in: a special value makes the point invalid.
  double special[3] = {1.0, Null, 1.0};
  p.FromNaifArray(special);
  // One special value among the three coordinates is enough to make the whole point invalid, and
  // the error is delayed until the point is converted back.
  EXPECT_FALSE(p.Valid());
  OrvaTest::expectError([&] { p.ToNaifArray(out); }, iException::ProgrammerError,
                        "Cannot convert an invalid surface point to a naif array");
}

TEST(SurfacePoint, ResetLocalRadius) {
  SurfacePoint p(latDeg(32.0), lonDeg(120.0), len(3396190.0), rad(1e-5), rad(2e-5), len(30));
  // This is a copy taken before the reset, so it can serve as the reference for the comparison
  // below.
  Matrix before = p.GetRectangularMatrix();
  // The new radius moves the point along its own direction: latitude and longitude must stay the
  // same while the radius becomes 3390000 m.
  p.ResetLocalRadius(len(3390000.0));
  EXPECT_NEAR(3390000.0, p.GetLocalRadius().GetMeters(), 1e-8);
  EXPECT_NEAR(32.0, p.GetLatitude().GetAngle(Angle::Degrees), 1e-11);
  EXPECT_NEAR(120.0, p.GetLongitude().GetAngle(Angle::Degrees), 1e-11);
  // The covariance is not re-derived.
  Matrix after = p.GetRectangularMatrix();
  // The matrix is symmetric, so the upper triangle covers every distinct entry. Equality is exact
  // because the stored values must not have been recomputed.
  for (int i = 0; i < 3; i++) {
    for (int j = i; j < 3; j++) {
      EXPECT_EQ(before(i, j), after(i, j));
    }
  }

  OrvaTest::expectError([&] { p.ResetLocalRadius(Distance()); }, iException::ProgrammerError,
                        "Radius value must be a valid Distance.");
  OrvaTest::expectError([] { SurfacePoint().ResetLocalRadius(len(1)); },
                        iException::ProgrammerError,
                        "In order to reset the local radius, a Surface Point must already be set.");
}

TEST(SurfacePoint, GreatCircleDistances) {
  struct Case { double lat1, lon1, lat2, lon2, radius, distance; };
  // The last row puts the points about 2.1e-6 radians apart. There the cosine differs from 1 by
  // only 2.3e-12, so an arc cosine of it would keep about five digits, far short of the 1e-9 asked
  // for.
  std::vector<Case> cases = {
    {0.0, 0.0, 0.0, 90.0, 1000.0, 1570.7963267948965},
    {10.0, 20.0, -35.0, 170.0, 3396190.0, 8473991.58067285},
    {45.0, 10.0, 45.0001, 10.0001, 1737400.0, 3.7138357114181573},
  };
  for (Case const &c : cases) {
    SurfacePoint a(latDeg(c.lat1), lonDeg(c.lon1), len(c.radius));
    SurfacePoint b(latDeg(c.lat2), lonDeg(c.lon2), len(c.radius));
    EXPECT_NEAR(c.distance, a.GetDistanceToPoint(b, len(c.radius)).GetMeters(),
                1e-9 * c.distance);
    // The points are swapped and the radius is left out, so this also checks that the distance is
    // symmetric and that equal local radii give the same result as the explicit radius.
    EXPECT_NEAR(c.distance, b.GetDistanceToPoint(a).GetMeters(), 1e-9 * c.distance);
  }

  // Points of different local radii use their mean on the one-argument form.
  SurfacePoint low(latDeg(0), lonDeg(0), len(900));
  SurfacePoint high(latDeg(0), lonDeg(90), len(1100));
  // The mean radius is (900 + 1100) / 2 = 1000, and a quarter circle gives 1000 pi/2 = 1570.8 m.
  // Using the radius of just one point would give 1413.7 or 1727.9.
  EXPECT_NEAR(1570.7963267948965, low.GetDistanceToPoint(high).GetMeters(), 1e-9);

  // Antipodal points: half the circumference.
  SurfacePoint east(latDeg(30), lonDeg(45), len(1000));
  SurfacePoint west(latDeg(-30), lonDeg(225), len(1000));
  // At exactly half a turn, rounding can push the argument of an inverse sine or cosine past 1.
  // The resulting NaN would fail this check, since it is near no number.
  EXPECT_NEAR(1000.0 * M_PI, east.GetDistanceToPoint(west).GetMeters(), 1e-6);

  // An unset point or an invalid radius gives an invalid distance and no error, so callers have to
  // test the result.
  EXPECT_FALSE(low.GetDistanceToPoint(SurfacePoint()).Valid());
  EXPECT_FALSE(low.GetDistanceToPoint(high, Distance()).Valid());

  // A point that carries radii is refused by the one-argument form, whichever side of the call it
  // is on.
  SurfacePoint withRadii = high;
  withRadii.SetRadii(len(1100), len(1100), len(1000));
  std::string ellipsoid = "SurfacePoint::GetDistanceToPoint not yet implemented for ellipsoids";
  OrvaTest::expectError([&] { low.GetDistanceToPoint(withRadii); }, iException::ProgrammerError,
                        ellipsoid);
  // The other point is unset, yet the error is the one about ellipsoids: the test for radii comes
  // before the test for validity.
  OrvaTest::expectError([&] { withRadii.GetDistanceToPoint(SurfacePoint()); },
                        iException::ProgrammerError, ellipsoid);
  // With an explicit radius the point's own radii are no obstacle, and the distance is measured on
  // a sphere of 1100 m.
  EXPECT_NEAR(1100.0 * M_PI / 2.0, withRadii.GetDistanceToPoint(low, len(1100)).GetMeters(),
              1e-9);
}

TEST(SurfacePoint, EqualityComparesSignedValues) {
  SurfacePoint a(m(1), m(2), m(3));
  EXPECT_TRUE(a == SurfacePoint(m(1), m(2), m(3)));
  // All three signs are reversed, so the squares and absolute values match those of a. Only a
  // comparison of the signed values tells the two points apart.
  EXPECT_FALSE(a == SurfacePoint(m(-1), m(-2), m(-3)));
  EXPECT_FALSE(a == SurfacePoint(m(1), m(-2), m(3)));
  EXPECT_FALSE(a == SurfacePoint());
  EXPECT_FALSE(SurfacePoint() == a);
  // Two unset points are equal, while an unset and a set one differ in both orders.
  EXPECT_TRUE(SurfacePoint() == SurfacePoint());

  SurfacePoint withRadii = a;
  withRadii.SetRadii(len(10), len(10), len(9));
  // Radii on one side only make the points unequal. Both orders are tested, because a check that
  // looks only at its own side's radii would miss one of them.
  EXPECT_FALSE(withRadii == a);
  EXPECT_FALSE(a == withRadii);
  SurfacePoint otherRadii = a;
  otherRadii.SetRadii(len(10), len(10), len(8));
  EXPECT_FALSE(withRadii == otherRadii);
  SurfacePoint sameRadii = a;
  sameRadii.SetRadii(len(10), len(10), len(9));
  EXPECT_TRUE(withRadii == sameRadii);

  SurfacePoint withCovariance = a;
  withCovariance.SetRectangularSigmas(len(1), len(2), len(3));
  // The same rule holds for the covariance: present on one side only, it makes the points unequal
  // in either order.
  EXPECT_FALSE(withCovariance == a);
  EXPECT_FALSE(a == withCovariance);
  SurfacePoint sameCovariance = a;
  sameCovariance.SetRectangularSigmas(len(1), len(2), len(3));
  EXPECT_TRUE(withCovariance == sameCovariance);
  // Only the z sigma changes, from 3 to 4, so equality has to look at the matrix values and not
  // merely at whether a matrix exists.
  sameCovariance.SetRectangularSigmas(len(1), len(2), len(4));
  EXPECT_FALSE(withCovariance == sameCovariance);
}

TEST(SurfacePoint, CopiesAreDeep) {
  SurfacePoint a(latDeg(10), lonDeg(20), len(1000), rad(0.01), rad(0.02), len(3));
  a.SetRadii(len(1000), len(1000), len(990));
  SurfacePoint copy(a);
  EXPECT_TRUE(copy == a);

  SurfacePoint assigned(m(5), m(5), m(5));
  assigned = a;
  EXPECT_TRUE(assigned == a);
  // Both the position and the covariance of the assigned point are overwritten. If it shared
  // storage with a, the two checks that follow would no longer find latitude 10 and sigma 0.01.
  assigned.SetRectangular(m(7), m(8), m(9));
  assigned.SetRectangularSigmas(len(4), len(4), len(4));
  EXPECT_NEAR(10.0, a.GetLatitude().GetAngle(Angle::Degrees), 1e-12);
  EXPECT_NEAR(0.01, a.GetLatSigma().GetAngle(Angle::Radians), 1e-15);

  // Assigning a bare point over a full one drops radii and covariance.
  SurfacePoint bare(m(1), m(2), m(3));
  assigned = bare;
  EXPECT_TRUE(assigned == bare);
  EXPECT_FALSE(assigned.GetXSigma().Valid());

  // Assigns the point to itself through a reference. An operator that released its own data before
  // copying would lose the radii and the covariance, which the comparison with the earlier copy
  // would show.
  SurfacePoint &self = a;
  a = self;
  EXPECT_TRUE(a == copy);
}

TEST(SurfacePoint, SphericalSigmasAtTheEquator) {
  double r = 2000000.0;
  // On a radius of 2000000 m the latitude sigma of 1e-4 radians is 200 m and the longitude sigma
  // of 2e-4 is 400 m, since cos(0) = 1. The radius sigma is already in metres.
  SurfacePoint p(latDeg(0), lonDeg(0), len(r), rad(1e-4), rad(2e-4), len(50));
  // At latitude 0, longitude 0: X is along the radius, Y along longitude, Z along latitude.
  expectMatrix({50.0 * 50.0, 0, 0, 0, r * r * 4e-8, 0, 0, 0, r * r * 1e-8},
               p.GetRectangularMatrix(), 1e-12);
  EXPECT_NEAR(50.0, p.GetXSigma().GetMeters(), 1e-9);
  EXPECT_NEAR(400.0, p.GetYSigma().GetMeters(), 1e-9);
  EXPECT_NEAR(200.0, p.GetZSigma().GetMeters(), 1e-9);

  // Converting that rectangular matrix back gives the spherical diagonal again.
  SurfacePoint q(p.GetX(), p.GetY(), p.GetZ(), p.GetRectangularMatrix());
  // Spherical matrices are ordered latitude, longitude, radius, and they mix units: square radians
  // for the angles and square metres for the radius, so 2500 is 50 squared.
  expectMatrix({1e-8, 0, 0, 0, 4e-8, 0, 0, 0, 2500.0}, q.GetSphericalMatrix(), 1e-10);
  EXPECT_NEAR(1e-4, q.GetLatSigma().GetAngle(Angle::Radians), 1e-16);
  EXPECT_NEAR(2e-4, q.GetLonSigma().GetAngle(Angle::Radians), 1e-16);
  EXPECT_NEAR(50.0, q.GetLocalRadiusSigma().GetMeters(), 1e-9);
}

TEST(SurfacePoint, CovariancePropagationMatchesNumericJacobians) {
  // The off-diagonal terms are not zero, so the conversion has to carry correlations through and
  // cannot work on the three sigmas alone.
  std::vector<double> spherical = {1e-10, 2e-11, 3e-7, 2e-11, 4e-10, -1e-7, 3e-7, -1e-7, 25.0};
  SurfacePoint p(latDeg(32.0), lonDeg(120.0), len(3396190.0), matrix(spherical));
  expectMatrix({2483.7979364197763, 1341.08118306857, 109.78461329212362, 1341.08118306857,
                1175.2255153900217, -521.6538010021947, 109.78461329212368, -521.6538010021945,
                837.4524042193432},
               p.GetRectangularMatrix(), 1e-7);
  // The matrix that was set must come back exactly, so it is kept as given and not derived again
  // from the rectangular one.
  expectMatrix(spherical, p.GetSphericalMatrix(), 0.0);

  std::vector<double> rect = {100.0, 20.0, -5.0, 20.0, 400.0, 30.0, -5.0, 30.0, 900.0};
  // Now the rectangular matrix is the input and the spherical one is derived. The negative y puts
  // the point in the fourth quadrant, which brings mixed signs into the derivatives.
  SurfacePoint q(m(1.5e6), m(-2.5e6), m(1.2e6), matrix(rect));
  expectMatrix({8.384548027355339e-11, 6.991678032695042e-12, 6.027946775025663e-05,
                6.991678032695044e-12, 2.3183391027643365e-11, -4.350973445897988e-05,
                6.0279467750256635e-05, -4.350973445897988e-05, 369.5171024892463},
               q.GetSphericalMatrix(), 1e-7);
  expectMatrix(rect, q.GetRectangularMatrix(), 0.0);
}

TEST(SurfacePoint, SigmaDistances) {
  SurfacePoint p(latDeg(60), lonDeg(10), Distance(1000, Distance::Kilometers));
  p.SetRadii(Distance(1000, Distance::Kilometers), Distance(1000, Distance::Kilometers),
             Distance(950, Distance::Kilometers));
  p.SetSphericalSigmasDistance(len(100), len(100), len(5));
  // 100 m on the equatorial radius of 1000000 m is 1e-4 radians.
  EXPECT_NEAR(0.0001, p.GetLatSigma().GetAngle(Angle::Radians), 1e-16);
  // The longitude distance is multiplied by cos(latitude), as stored networks expect.
  EXPECT_NEAR(0.00005, p.GetLonSigma().GetAngle(Angle::Radians), 1e-16);
  EXPECT_NEAR(5.0, p.GetLocalRadiusSigma().GetMeters(), 1e-12);
  EXPECT_NEAR(100.0, p.GetLatSigmaDistance().GetMeters(), 1e-9);
  // The getter undoes the cosine factor of the setter: 0.00005 * 1000000 / cos(60) = 100 m. The
  // two must change together or the round trip breaks.
  EXPECT_NEAR(100.0, p.GetLonSigmaDistance().GetMeters(), 1e-9);

  // An invalid distance removes the covariance.
  p.SetSphericalSigmasDistance(Distance(), len(100), len(5));
  EXPECT_FALSE(p.GetLatSigma().Valid());
  EXPECT_FALSE(p.GetXSigma().Valid());
  EXPECT_FALSE(p.GetLatSigmaDistance().Valid());
  EXPECT_FALSE(p.GetLonSigmaDistance().Valid());

  // Without radii, metres cannot be turned into angles, so the setter fails instead of falling
  // back on the local radius of 1000 m.
  SurfacePoint noRadii(latDeg(60), lonDeg(10), len(1000));
  OrvaTest::expectError(
      [&] { noRadii.SetSphericalSigmasDistance(len(1), len(1), len(1)); },
      iException::ProgrammerError,
      "In order to use sigmas in meter units, the equitorial radius must be set with a "
      "call to SetRadii or an appropriate constructor");
  // Angular sigmas need no radii. They are set first so that the getters have a covariance to
  // convert and can fail only for want of the equatorial radius.
  noRadii.SetSphericalSigmas(rad(0.1), rad(0.1), len(1));
  std::string getMsg = "In order to calculate sigmas in meter units, the equitorial radius "
                       "must be set with a call to SetRadii.";
  OrvaTest::expectError(
      [&] { noRadii.GetLatSigmaDistance(); }, iException::ProgrammerError, getMsg);
  OrvaTest::expectError(
      [&] { noRadii.GetLonSigmaDistance(); }, iException::ProgrammerError, getMsg);

  SurfacePoint centre(m(0), m(0), m(0));
  // The radii are set so that the error below can come only from the point itself being invalid.
  centre.SetRadii(len(1), len(1), len(1));
  OrvaTest::expectError([&] { centre.SetSphericalSigmasDistance(len(1), len(1), len(1)); },
                        iException::ProgrammerError,
                        "Cannot set spherical sigmas on an invalid surface point");
  // Without a matrix the sigma distances are simply invalid.
  EXPECT_FALSE(centre.GetLatSigmaDistance().Valid());
}

TEST(SurfacePoint, Weights) {
  SurfacePoint p(latDeg(20), lonDeg(30), len(5000), rad(0.001), rad(0.004), len(10));
  // A weight is 1 / sigma², with angles in radians: 1 / 0.001² = 1000000.
  EXPECT_NEAR(1000000.0, p.GetLatWeight(), 1e-6);
  EXPECT_NEAR(62500.0, p.GetLonWeight(), 1e-7);
  // The radius sigma is taken in kilometres: 10 m is 0.01 km, and 1 / 0.01² = 10000. In metres the
  // result would be 0.01.
  EXPECT_NEAR(10000.0, p.GetLocalRadiusWeight(), 1e-8);

  SurfacePoint none(latDeg(20), lonDeg(30), len(5000));
  OrvaTest::expectError([&] { none.GetLatWeight(); }, iException::ProgrammerError,
                        "SurfacePoint::GetLatWeight(): Sigma <= 0.0");
  OrvaTest::expectError([&] { none.GetLonWeight(); }, iException::ProgrammerError,
                        "SurfacePoint::GetLonWeight(): Sigma <= 0.0");
  OrvaTest::expectError([&] { none.GetLocalRadiusWeight(); }, iException::ProgrammerError,
                        "SurfacePoint::GetRadWeight(): Sigma <= 0.0");
  EXPECT_FALSE(none.GetLatSigma().Valid());
  EXPECT_FALSE(none.GetLocalRadiusSigma().Valid());
  // Without a covariance the matrix getter returns zeros and the sigma getters return invalid
  // values, while the weights above raise an error.
  expectMatrix({0, 0, 0, 0, 0, 0, 0, 0, 0}, none.GetSphericalMatrix(), 0.0);

  // A sigma of exactly zero is a valid angle but would make the weight infinite, so it is refused
  // like a missing one.
  SurfacePoint zero(latDeg(20), lonDeg(30), len(5000), rad(0.0), rad(0.1), len(1));
  OrvaTest::expectError([&] { zero.GetLatWeight(); }, iException::ProgrammerError,
                        "SurfacePoint::GetLatWeight(): Sigma <= 0.0");
}

TEST(SurfacePoint, SettersKeepOrDropTheCovariance) {
  SurfacePoint p(latDeg(20), lonDeg(30), len(5000), rad(0.001), rad(0.002), len(10));

  // Without valid sigmas the setters move the point and keep the old matrices.
  p.SetSpherical(latDeg(25), lonDeg(35), len(5100), Angle(), rad(0.5), len(1));
  // One invalid sigma makes the setter ignore the other two as well: the offered 0.5 and 1 are
  // dropped and the covariance stays the one from the constructor.
  EXPECT_NEAR(0.001, p.GetLatSigma().GetAngle(Angle::Radians), 1e-16);
  EXPECT_NEAR(25.0, p.GetLatitude().GetAngle(Angle::Degrees), 1e-11);
  p.SetRectangular(m(100), m(200), m(300), len(1), Distance(), len(1));
  EXPECT_NEAR(0.001, p.GetLatSigma().GetAngle(Angle::Radians), 1e-16);
  p.SetSphericalCoordinates(latDeg(1), lonDeg(2), len(3000));
  EXPECT_NEAR(0.002, p.GetLonSigma().GetAngle(Angle::Radians), 1e-16);

  // SetSphericalSigmas with an invalid sigma removes both matrices.
  p.SetSphericalSigmas(rad(0.1), Angle(), len(1));
  EXPECT_FALSE(p.GetLatSigma().Valid());
  // The z sigma is read from the rectangular matrix, so this shows that the derived matrix went
  // away together with the spherical one.
  EXPECT_FALSE(p.GetZSigma().Valid());

  // Unlike its spherical counterpart, this setter raises an error on an invalid sigma.
  OrvaTest::expectError(
      [&] { p.SetRectangularSigmas(len(1), Distance(), len(1)); }, iException::UserError,
      "x sigma, y sigma , and z sigma must be set to valid distances.  One or more "
      "sigmas have been set to an invalid distance.");

  // With three valid sigmas the covariance is built anew after the earlier removal, and the
  // spherical matrix is derived along with it.
  p.SetRectangular(m(100), m(200), m(300), len(3), len(4), len(12));
  EXPECT_NEAR(4.0, p.GetYSigma().GetMeters(), 1e-12);
  EXPECT_TRUE(p.GetLatSigma().Valid());
}

TEST(SurfacePoint, MatrixNeedsAValidPoint) {
  Matrix covar = matrix({1, 0, 0, 0, 1, 0, 0, 0, 1});
  SurfacePoint unset;
  OrvaTest::expectError([&] { unset.SetRectangularMatrix(covar); }, iException::ProgrammerError,
                        NoPointForMatrix);
  OrvaTest::expectError([&] { unset.SetSphericalMatrix(covar); }, iException::ProgrammerError,
                        NoPointForMatrix);
  // Setting sigmas on an unset point ends in the same message as setting a matrix.
  OrvaTest::expectError([&] { unset.SetRectangularSigmas(len(1), len(1), len(1)); },
                        iException::ProgrammerError, NoPointForMatrix);
  OrvaTest::expectError([&] { unset.SetSphericalSigmas(rad(1), rad(1), len(1)); },
                        iException::ProgrammerError, NoPointForMatrix);

  // A setter with a matrix keeps the new point when the matrix step fails.
  SurfacePoint centre(m(1), m(1), m(1));
  // Three zeros are valid displacements, so the point moves to the centre first. The centre is not
  // a valid point, so the matrix step then fails.
  OrvaTest::expectError([&] { centre.SetRectangular(m(0), m(0), m(0), covar); },
                        iException::ProgrammerError, NoPointForMatrix);
  EXPECT_EQ(0.0, centre.GetX().GetMeters());
  EXPECT_FALSE(centre.GetXSigma().Valid());
}

TEST(SurfacePoint, MatricesThatCannotBeConverted) {
  SurfacePoint p(m(1), m(2), m(3));
  // The point is valid, so only the size of the matrix can cause the error. The refused matrix
  // must leave no covariance behind.
  OrvaTest::expectError([&] { p.SetSphericalMatrix(Matrix(2)); }, iException::ProgrammerError,
                        "A variance/covariance matrix must be 3x3, not [2x2]");
  EXPECT_FALSE(p.GetLatSigma().Valid());
}

// On the polar axis latitude and longitude have no derivative, and so near it
// that x² + y² underflows, or the longitude's derivative overflows, none that
// a double holds. A rectangular matrix set there is kept as given; the
// spherical entries that need those derivatives are Null and their sigmas
// invalid, while the radius variance is derived as anywhere else.
TEST(SurfacePoint, RectangularMatrixOnThePolarAxis) {
  // A covariance with correlations, so that the radius variance is not
  // merely a diagonal entry away from the poles.
  std::vector<double> const values = {4, 1, 2, 1, 9, 3, 2, 3, 16};
  struct Case {
    char const *name;
    double x, z;
    bool latitude, longitude;  // which sigmas are defined
    double latSigma;           // radians, when defined
  };
  // In the third row x² is 1e-400, which becomes 0. In the last it is 1e-320, still above 0: the
  // latitude sigma is 2 / 1000 = 2e-3, but the longitude variance is about 9 / x² = 9e320, beyond
  // the largest double.
  Case const cases[] = {
    {"north pole", 0.0, 1000.0, false, false, 0.0},
    {"south pole", 0.0, -1000.0, false, false, 0.0},
    {"x² underflows", 1e-200, 1000.0, false, false, 0.0},
    {"the longitude variance overflows", 1e-160, 1000.0, true, false, 2e-3},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    SurfacePoint pole(m(c.x), m(0), m(c.z));
    // The sigma distances below need the equatorial radius; without it they would raise an error
    // instead of returning an invalid distance.
    pole.SetRadii(len(1000), len(1000), len(900));
    EXPECT_NO_THROW(pole.SetRectangularMatrix(matrix(values)));
    // No message may be left pending either, as one would be if an error had been raised and
    // caught inside without being cleared.
    EXPECT_EQ(iException::Errors(), "");
    expectMatrix(values, pole.GetRectangularMatrix(), 0.0);
    EXPECT_EQ(pole.GetXSigma().GetMeters(), 2.0);
    EXPECT_EQ(pole.GetZSigma().GetMeters(), 4.0);

    EXPECT_EQ(pole.GetLatSigma().Valid(), c.latitude);
    EXPECT_EQ(pole.GetLatSigmaDistance().Valid(), c.latitude);
    // x² is subnormal there, so the latitude sigma holds a few digits only.
    if (c.latitude) {
      // A value of 1e-320 is only about 2000 steps of the smallest double, good for three digits
      // or so. The tolerance of 1e-6 on 2e-3 allows for that.
      EXPECT_NEAR(pole.GetLatSigma().GetAngle(Angle::Radians), c.latSigma, 1e-6);
    }
    EXPECT_EQ(pole.GetLonSigma().Valid(), c.longitude);
    EXPECT_FALSE(pole.GetLonSigmaDistance().Valid());
    // The radius runs along z here, so its variance is the z variance of 16 and its sigma is 4 m,
    // or 0.004 km in the weight that follows.
    EXPECT_NEAR(pole.GetLocalRadiusSigma().GetMeters(), 4.0, 1e-12);
    EXPECT_NEAR(pole.GetLocalRadiusWeight(), 1.0 / (0.004 * 0.004), 1e-3);
    if (!c.latitude) {
      OrvaTest::expectError([&] { pole.GetLatWeight(); }, iException::ProgrammerError,
                            "SurfacePoint::GetLatWeight(): Sigma <= 0.0");
    }
    OrvaTest::expectError([&] { pole.GetLonWeight(); }, iException::ProgrammerError,
                          "SurfacePoint::GetLonWeight(): Sigma <= 0.0");

    Matrix const spherical = pole.GetSphericalMatrix();
    for (int i = 0; i < 3; i++) {
      // Undefined entries must be stored as Null and not as NaN. NaN is unequal even to itself, so
      // it would make the copy below differ from its source.
      for (int j = i; j < 3; j++) EXPECT_FALSE(std::isnan(spherical(i, j))) << i << j;
    }
    EXPECT_EQ(spherical(1, 1), Null);
    SurfacePoint copy(pole);
    EXPECT_TRUE(copy == pole);
  }

  // The spherical form set at the pole still gives the rectangular one.
  SurfacePoint pole(m(0), m(0), m(1000));
  // This direction needs no division by x² + y². At the pole a change in latitude moves the point
  // along x, so 0.1 radians on 1000 m gives an x sigma of 100 m.
  pole.SetSphericalSigmas(rad(0.1), rad(0.1), len(1));
  EXPECT_NEAR(0.1, pole.GetLatSigma().GetAngle(Angle::Radians), 1e-15);
  EXPECT_NEAR(100.0, pole.GetXSigma().GetMeters(), 1e-9);
}
