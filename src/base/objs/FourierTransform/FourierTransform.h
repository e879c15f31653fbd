#ifndef FourierTransform_h
#define FourierTransform_h

#include <complex>
#include <vector>

namespace Orva {
  /**
   * The discrete Fourier transform of a list of complex numbers and its
   * inverse, by an iterative radix-2 decimation-in-time fast Fourier
   * transform. Lists whose length is not a power of two are padded with
   * zeros to the next power of two.
   */
  class FourierTransform {
    public:
      FourierTransform();
      ~FourierTransform();

      std::vector<std::complex<double> > Transform(std::vector<std::complex<double> > input);
      std::vector<std::complex<double> > Inverse(std::vector<std::complex<double> > input);

      bool IsPowerOfTwo(int n);
      int lg(int n);
      int NextPowerOfTwo(int n);
      int BitReverse(int n, int i);
  };
}

#endif
