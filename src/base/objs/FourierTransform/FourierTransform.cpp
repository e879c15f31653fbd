#include "FourierTransform.h"

#include <cmath>
#include <string>

#include "iException.h"
#include "iString.h"

namespace Orva {
  FourierTransform::FourierTransform() {
  }

  FourierTransform::~FourierTransform() {
  }

  /**
   * The forward transform X[k] = sum over m of x[m] e^(-2 pi i m k / N),
   * unscaled, N being the input length rounded up to a power of two (the
   * input is padded with zeros).
   */
  std::vector<std::complex<double> > FourierTransform::Transform(
      std::vector<std::complex<double> > input) {
    int n = NextPowerOfTwo((int) input.size());
    input.resize(n, std::complex<double>(0.0, 0.0));

    // Bit-reversal permutation.
    std::vector<std::complex<double> > result(n);
    for (int i = 0; i < n; i++) result[i] = input[BitReverse(n, i)];

    // Butterflies of growing half-length, the twiddle factor advanced by
    // one complex multiplication per step.
    for (int half = 1; half < n; half *= 2) {
      double angle = -3.141592653589793 / half;
      std::complex<double> step(std::cos(angle), std::sin(angle));
      for (int block = 0; block < n; block += 2 * half) {
        std::complex<double> w(1.0, 0.0);
        for (int k = 0; k < half; k++) {
          std::complex<double> u = result[block + k];
          std::complex<double> v = w * result[block + half + k];
          result[block + k] = u + v;
          result[block + half + k] = u - v;
          w *= step;
        }
      }
    }
    return result;
  }

  /**
   * The inverse transform x[m] = (1/N) sum over k of X[k] e^(2 pi i m k / N).
   * A list whose length is not a power of two is padded with zeros to the
   * next power of two N, and all N values of the inverse are returned.
   */
  std::vector<std::complex<double> > FourierTransform::Inverse(
      std::vector<std::complex<double> > input) {
    for (size_t i = 0; i < input.size(); i++) input[i] = std::conj(input[i]);
    std::vector<std::complex<double> > result = Transform(input);
    double n = (double) result.size();
    for (size_t i = 0; i < result.size(); i++) result[i] = std::conj(result[i]) / n;
    return result;
  }

  //! True for a power of two, and for every n below 2.
  bool FourierTransform::IsPowerOfTwo(int n) {
    if (n < 2) return true;
    while (n % 2 == 0) n /= 2;
    return n == 1;
  }

  //! The number of times n can be halved while above 1: floor(log2 n), 0 for n <= 1.
  int FourierTransform::lg(int n) {
    int count = 0;
    while (n > 1) {
      n /= 2;
      count++;
    }
    return count;
  }

  //! n when it is a power of two, otherwise the next power of two above it.
  int FourierTransform::NextPowerOfTwo(int n) {
    if (IsPowerOfTwo(n)) return n;
    if (n > (1 << 30)) {
      std::string msg = "No power of two above [" + iString(n) + "] fits an integer";
      throw iException::Message(iException::ProgrammerError, msg, "FourierTransform", __LINE__);
    }
    return 1 << (lg(n) + 1);
  }

  //! i with its lg(n) low bits reversed (n a power of two, 0 <= i < n).
  int FourierTransform::BitReverse(int n, int i) {
    double sum = 0.0;
    double c = 1.0;
    while (i > 0) {
      if (i % 2 == 1) sum += c;
      i /= 2;
      c /= 2.0;
    }
    return (int) (sum * n / 2.0);
  }
}
