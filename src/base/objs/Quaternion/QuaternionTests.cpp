// Expected values come from QuaternionExpected.py (numpy and scipy), beside
// this file.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "iException.h"
#include "NaifToolkit.h"
#include "OrvaTestSupport.h"
#include "Quaternion.h"

using namespace Orva;

namespace {
  // Compares two vectors element by element within an absolute tolerance. The size check is an
  // ASSERT in a void helper, so a mismatch ends this call before it can index past the shorter
  // vector, while the calling test goes on.
  void expectNear(std::vector<double> const &expected, std::vector<double> const &actual,
                  double tolerance, std::string const &what) {
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); i++) {
      EXPECT_NEAR(expected[i], actual[i], tolerance) << what << " [" << i << "]";
    }
  }

  // Row-major, like the input of Set. The trace ties it to q1: 1 + 0.59018 + 0.66385 + 0.84344 =
  // 3.09746, and half its square root is 0.87998, the scalar part.
  const std::vector<double> m1 =
      {0.5901750563253614, -0.7446602396015751, -0.31172829587299494, 0.6065170001606857,
       0.6638514506938358, -0.4375367183766098, 0.532757478978418, 0.06915474653423795,
       0.8434376619669921};
  const std::vector<double> q1 =
      {0.8799807056103829, 0.14394959505373195, -0.23991599175621994, 0.3838655868099519};
  const std::vector<double> m2 =
      {-0.8943116927278993, 0.228450883842695, 0.3847295022761459, 0.22036322498035418,
       -0.5234549338847978, 0.8230643846430971, 0.38941834230865047, 0.8208563369208729,
       0.4177896944760956};
  // Almost a half turn: the scalar part is about 0.0024, so a conversion that divided by it would
  // magnify rounding errors. The largest component here is the last one.
  const std::vector<double> q2 =
      {0.002401450780179018, -0.22986601895495717, -0.4881257687233399, -0.8419555096750648};
  // The matrix product m1 * m2 in that order. Its first value is -0.8133, while m2 * m1 would
  // begin with about -0.1843, so swapped operands show up.
  const std::vector<double> m1m2 =
      {-0.8132889017709257, 0.2687379426618286, -0.5160824356923315, -0.5665116220685564,
       -0.5680917603949438, 0.5969391374609536, -0.13276198370578363, 0.7778506732948567,
       0.6142658917254349};
}

TEST(Quaternion, DefaultIsFourZeros) {
  Quaternion q;
  EXPECT_EQ(std::vector<double>(4, 0.0), q.GetQuaternion());
}

TEST(Quaternion, IdentityMatrix) {
  std::vector<double> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  Quaternion q(identity);
  expectNear({1, 0, 0, 0}, q.GetQuaternion(), 1e-15, "quaternion");
  expectNear(identity, q.ToMatrix(), 1e-15, "matrix");
  expectNear({1.5, -2, 3}, q.Qxv({1.5, -2, 3}), 1e-15, "Qxv");
}

TEST(Quaternion, MatricesMatchScipy) {
  Quaternion a(m1), b(m2);
  expectNear(q1, a.GetQuaternion(), 1e-14, "q1");
  // A quaternion and its negative give the same matrix, so comparing components also pins the
  // sign, here with a positive scalar part.
  expectNear(q2, b.GetQuaternion(), 1e-14, "q2");
  expectNear(m1, a.ToMatrix(), 1e-14, "m1 back");
  expectNear(m2, b.ToMatrix(), 1e-14, "m2 back");
  // The first value is row 0 of m1 times the vector: 0.59018 * 1.5 + 0.74466 * 2 - 0.31173 * 0.25
  // = 2.29665.
  expectNear({2.2966509897229437, -0.5273115807407955, 0.8716861408908991},
             a.Qxv({1.5, -2.0, 0.25}), 1e-14, "m1 v");
}

TEST(Quaternion, ProductsComposeTheMatrices) {
  Quaternion a(m1), b(m2);
  Quaternion product = a * b;
  expectNear(m1m2, product.ToMatrix(), 1e-14, "operator*");
  expectNear(q1, a.GetQuaternion(), 0.0, "operand unchanged");

  // A separate object, because operator*= overwrites its left operand and a is needed again below.
  Quaternion c(m1);
  Quaternion &same = (c *= b);
  EXPECT_EQ(&c, &same);
  // Zero tolerance holds because operator* copies its left operand and applies operator*= to the
  // copy, so both results come from the same arithmetic.
  expectNear(product.GetQuaternion(), c.GetQuaternion(), 0.0, "operator*=");

  // q times its conjugate is the identity rotation.
  Quaternion unit = a * a.Conjugate();
  // The product's scalar part is the squared length of the quaternion, so it is 1 just because q1
  // has unit length.
  expectNear({1, 0, 0, 0}, unit.GetQuaternion(), 1e-15, "q q*");
}

TEST(Quaternion, ComponentsAreStoredAsGiven) {
  // The squared length is 1 + 4 + 9 + 16 = 30, so any normalization on input would change these
  // values.
  Quaternion q({1, 2, 3, 4});
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), q.GetQuaternion());
  EXPECT_EQ((std::vector<double>{1, -2, -3, -4}), q.Conjugate().GetQuaternion());

  Quaternion copy;
  copy = q;
  // Changing q after the assignment shows that copy holds its own components.
  q.Set({5, 6, 7, 8});
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), copy.GetQuaternion());
}

TEST(Quaternion, Polish) {
  Quaternion any;
  // Negating all four components keeps the rotation, so Polish changes the sign convention and not
  // the meaning.
  Quaternion negative({-0.5, 0.5, 0.5, 0.5});
  any.Polish(negative);
  EXPECT_EQ((std::vector<double>{0.5, -0.5, -0.5, -0.5}), negative.GetQuaternion());
  Quaternion positive({0.5, 0.5, -0.5, 0.5});
  any.Polish(positive);
  // Negative vector components do not trigger the change; the scalar part alone decides.
  EXPECT_EQ((std::vector<double>{0.5, 0.5, -0.5, 0.5}), positive.GetQuaternion());
  // Only the argument counts, not the object called.
  Quaternion negativeSelf({-1, 0, 0, 0});
  Quaternion other({0.6, 0.8, 0, 0});
  negativeSelf.Polish(other);
  EXPECT_EQ((std::vector<double>{0.6, 0.8, 0, 0}), other.GetQuaternion());
  EXPECT_EQ((std::vector<double>{-1, 0, 0, 0}), negativeSelf.GetQuaternion());
}

TEST(Quaternion, ScalarProductReturnsToUnitLength) {
  struct Case {
    std::vector<double> q;
    double scalar;
    std::vector<double> expected;
  };
  // e = q0^2 (c^2 - 1) + 1; q0 -> c q0 / sqrt(e), the rest / sqrt(e); then polished.
  const double f = std::sqrt(1.75);
  // For q0 = 0.5 and scalar 2, e = 0.25 * 3 + 1 = 1.75, and the squares sum to (1 + 3 * 0.25) /
  // 1.75 = 1. With scalar 1, e is 1 and polishing alone acts. With scalar -2 the scalar part turns
  // negative first, so polishing flips every sign.
  std::vector<Case> cases = {
      {{0.5, 0.5, 0.5, 0.5}, 1.0, {0.5, 0.5, 0.5, 0.5}},
      {{-0.6, 0.8, 0, 0}, 1.0, {0.6, -0.8, 0, 0}},
      {{0.5, 0.5, 0.5, 0.5}, 2.0, {1.0 / f, 0.5 / f, 0.5 / f, 0.5 / f}},
      {{0.5, 0.5, -0.5, 0.5}, -2.0, {1.0 / f, -0.5 / f, 0.5 / f, -0.5 / f}},
  };
  for (const Case &c : cases) {
    Quaternion q(c.q);
    Quaternion scaled = q * c.scalar;
    expectNear(c.expected, scaled.GetQuaternion(), 1e-15, "scaled");
    expectNear(c.q, q.GetQuaternion(), 0.0, "unchanged");
    std::vector<double> r = scaled.GetQuaternion();
    EXPECT_NEAR(1.0, r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3], 1e-15);
  }

  // Here e = 1 * (0 - 1) + 1 = 0: nothing is left to scale to unit length.
  Quaternion one({1, 0, 0, 0});
  OrvaTest::expectError([&]() { one * 0.0; }, iException::ProgrammerError,
                        "Unable to make quaternion a unit quaternion");
  // NaN makes e NaN. The test !(e > 0.0) catches it, whereas e <= 0.0 would be false and let it
  // through.
  Quaternion nan({std::nan(""), 0, 0, 0});
  OrvaTest::expectError([&]() { nan * 1.0; }, iException::ProgrammerError,
                        "Unable to make quaternion a unit quaternion");
}

TEST(Quaternion, EulerAngles) {
  double r[3][3];
  // eul2m_c takes the angle of the leftmost rotation first, while ToAngles returns the angle of
  // the last axis first, so the expected values appear in reverse order.
  eul2m_c(0.1, 0.2, 0.3, 3, 1, 3, r);
  std::vector<double> matrix;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) matrix.push_back(r[i][j]);
  }
  Quaternion q(matrix);
  expectNear({0.3, 0.2, 0.1}, q.ToAngles(3, 1, 3), 1e-14, "3-1-3");

  // Euler angles are unique only within a range. The middle angle is taken from 0 to pi when the
  // outer axes match, as in 3-1-3, and from -pi/2 to pi/2 for three different axes; 0.2 and 0.4
  // lie inside.
  eul2m_c(-0.7, 0.4, 1.2, 1, 2, 3, r);
  // Without this the second matrix would be appended to the first, and Set would reject the 18
  // values.
  matrix.clear();
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) matrix.push_back(r[i][j]);
  }
  // This local name hides the vector q2 declared at the top.
  Quaternion q2(matrix);
  expectNear({1.2, 0.4, -0.7}, q2.ToAngles(1, 2, 3), 1e-14, "1-2-3");
}

TEST(Quaternion, WrongSizesFail) {
  Quaternion q({1, 2, 3, 4});
  OrvaTest::expectError([&]() { q.Set({1, 2, 3}); }, iException::ProgrammerError,
                        "Input vector of unexpected size for matrix or quaternion");
  // Set throws before it assigns anything, so the earlier components survive.
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), q.GetQuaternion());
  // The constructor passes its argument to Set, hence the same message.
  OrvaTest::expectError([]() { Quaternion bad(std::vector<double>(8, 0.0)); },
                        iException::ProgrammerError,
                        "Input vector of unexpected size for matrix or quaternion");
  OrvaTest::expectError([&]() { q.Qxv({1, 2}); }, iException::ProgrammerError,
                        "Unexpected vector size -- 3 expected");
}

TEST(Quaternion, MatrixThatIsNotARotationKeepsTheComponents) {
  // The toolkit refuses the matrix and leaves its error pending; the
  // quaternion keeps what it held (from components, or from a matrix).
  struct Case { std::vector<double> start; std::vector<double> matrix; };
  // The matrices fail in different ways: equal columns, columns of length 2, and unit columns with
  // determinant -1, which is a reflection.
  std::vector<Case> cases = {
      {{1, 2, 3, 4}, std::vector<double>(9, 2.0)},
      {{0.5, -0.5, 0.5, -0.5}, {2, 0, 0, 0, 2, 0, 0, 0, 2}},
      {{1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, -1}}};
  for (const Case &c : cases) {
    Quaternion q(c.start);
    q.Set(c.matrix);
    EXPECT_TRUE(failed_c());
    // A pending error makes later toolkit calls return at once in its return mode, so it is
    // cleared before the next case runs.
    reset_c();
    EXPECT_EQ(c.start, q.GetQuaternion());
  }
  Quaternion fromMatrix({1, 0, 0, 0, 1, 0, 0, 0, 1});
  // Taken before the failing call, so that the final comparison can be exact.
  std::vector<double> identity = fromMatrix.GetQuaternion();
  fromMatrix.Set(std::vector<double>(9, 0.0));
  EXPECT_TRUE(failed_c());
  reset_c();
  EXPECT_EQ(identity, fromMatrix.GetQuaternion());
}
