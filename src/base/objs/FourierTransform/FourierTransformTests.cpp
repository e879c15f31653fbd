// Expected transforms come from FourierTransformExpected.py (numpy), beside
// this file.
#include <complex>
#include <vector>

#include <gtest/gtest.h>

#include "FourierTransform.h"

using namespace Orva;

namespace {
  typedef std::complex<double> C;
  typedef std::vector<C> List;

  // A tolerance of 0.0 demands equal values. The size assertion leaves only this helper, before a
  // shorter actual list could be read past its end; the calling test then carries on.
  void expectNear(List const &expected, List const &actual, double tolerance) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); i++) {
      EXPECT_NEAR(expected[i].real(), actual[i].real(), tolerance) << "real [" << i << "]";
      EXPECT_NEAR(expected[i].imag(), actual[i].imag(), tolerance) << "imag [" << i << "]";
    }
  }

  const List eight = {{1.0, 0.5}, {-2.0, 0.0}, {0.25, -1.0}, {3.0, 2.0},
                      {-0.0, -0.5}, {1.5, 0.0}, {2.0, -2.0}, {-1.0, 1.0}};
  // Five values are padded with zeros to eight, so both directions return eight values for this
  // list.
  const List five = {{2.0, 0.0}, {-1.0, 1.0}, {0.5, 0.0}, {0.0, 3.0}, {-2.5, 0.0}};
}

TEST(FourierTransform, SmallLists) {
  FourierTransform fft;
  EXPECT_TRUE(fft.Transform(List()).empty());
  // A single value is its own transform, exactly.
  expectNear({{2.5, -1}}, fft.Transform({{2.5, -1}}), 0.0);
  expectNear({1, 1, 1, 1}, fft.Transform({1, 0, 0, 0}), 1e-15);
  expectNear({4, 0, 0, 0}, fft.Transform({1, 1, 1, 1}), 1e-15);
  // An impulse at index 1 gives exp(-2*pi*i*k/4), that is 1, -i, -1, i, which fixes the negative
  // sign of the forward exponent.
  expectNear({{1, 0}, {0, -1}, {-1, 0}, {0, 1}}, fft.Transform({0, 1, 0, 0}), 1e-15);
}

TEST(FourierTransform, MatchesNumpy) {
  FourierTransform fft;
  List input = eight;
  // Element 0 is the plain sum of the input, 4.75 + 0i here, as the forward transform is not
  // scaled.
  expectNear({{4.75, 0.0}, {-2.5961940777125587, 1.6893398282201786}, {-4.25, 5.5},
              {6.0104076400856545, -0.3964466094067265}, {1.75, -6.0},
              {6.596194077712559, 3.8106601717798214}, {1.75, 0.5},
              {-6.0104076400856545, -1.1035533905932735}},
             fft.Transform(input), 1e-14);
  expectNear(eight, input, 0.0);  // the caller's list is not changed

  expectNear({{-1.0, 4.0}, {6.621320343559643, -1.2071067811865477}, {-3.0, 1.0},
              {8.035533905932738, 2.621320343559643}, {1.0, -4.0},
              {2.378679656440357, 0.20710678118654768}, {1.0, -1.0},
              {0.9644660940672622, -1.6213203435596428}},
             fft.Transform(five), 1e-14);
}

TEST(FourierTransform, InverseUndoesTheTransform) {
  FourierTransform fft;
  expectNear(eight, fft.Inverse(fft.Transform(eight)), 1e-15);
  List longer;
  // The length must be a power of two: a padded result would be longer than the input and fail the
  // size check in expectNear.
  for (int i = 0; i < 64; i++) longer.push_back(C(i % 7 - 3.0, (i * i) % 5 * 0.5));
  expectNear(longer, fft.Inverse(fft.Transform(longer)), 1e-13);
  expectNear(longer, fft.Transform(fft.Inverse(longer)), 1e-13);
}

TEST(FourierTransform, InverseOfAnUnpaddedListIsThePaddedInverse) {
  // All eight values scaled by 1/8, as numpy's ifft of the zero-padded list.
  FourierTransform fft;
  expectNear({{-0.125, 0.5}, {0.12055826175840778, -0.20266504294495535}, {0.125, -0.125},
              {0.29733495705504465, 0.02588834764831846}, {0.125, -0.5},
              {1.0044417382415922, 0.32766504294495535}, {-0.375, 0.125},
              {0.8276650429449554, -0.15088834764831846}},
             fft.Inverse(five), 1e-15);
}

TEST(FourierTransform, PowersOfTwoAndBitReversal) {
  FourierTransform fft;
  // A true result does not prove n positive, since 0 and -5 pass as well.
  for (int n : {0, 1, 2, 64, -5, 1 << 30}) EXPECT_TRUE(fft.IsPowerOfTwo(n)) << n;
  for (int n : {3, 6, 12, 1000}) EXPECT_FALSE(fft.IsPowerOfTwo(n)) << n;

  EXPECT_EQ(8, fft.NextPowerOfTwo(5));
  EXPECT_EQ(8, fft.NextPowerOfTwo(8));
  EXPECT_EQ(1024, fft.NextPowerOfTwo(513));
  EXPECT_EQ(0, fft.NextPowerOfTwo(0));

  // The logarithm is rounded down, so 9 gives 3, and 0 gives 0.
  EXPECT_EQ(0, fft.lg(1));
  EXPECT_EQ(0, fft.lg(0));
  EXPECT_EQ(3, fft.lg(9));
  EXPECT_EQ(10, fft.lg(1024));

  // The first argument sets the width: 8 means three bits, so 1 = 001 becomes 100 = 4 and 3 = 011
  // becomes 110 = 6.
  EXPECT_EQ(4, fft.BitReverse(8, 1));
  EXPECT_EQ(6, fft.BitReverse(8, 3));
  EXPECT_EQ(0, fft.BitReverse(8, 0));
  EXPECT_EQ(7, fft.BitReverse(8, 7));
  EXPECT_EQ(0b0110000000, fft.BitReverse(1024, 0b0000000110));
}
