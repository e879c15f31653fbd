#ifndef Interpolator_h
#define Interpolator_h

namespace Orva {

  /**
   * Pixel value at a fractional (sample, line) position from a small window
   * of pixels around it: nearest neighbour, bilinear or cubic convolution.
   *
   * For an interpolation at (sample, line) the caller reads a window of
   * Samples() x Lines() pixels whose first pixel lies at sample
   * floor(sample - HotSample()) and line floor(line - HotLine()), and passes
   * its values row by row (sample fastest). Special pixels in the window make
   * bilinear fall back to the nearest pixel and cubic convolution to
   * bilinear over the centre 2 x 2 pixels.
   */
  class Interpolator {
    public:
      //! The interpolation types; the value is the window size.
      enum interpType {
        None = 0,
        NearestNeighborType = 1,
        BiLinearType = 2,
        CubicConvolutionType = 4
      };

      Interpolator();
      Interpolator(interpType const &type);
      ~Interpolator();

      void Init();
      void SetType(interpType const &type);

      int Samples() const;
      int Lines() const;
      double HotSample() const;
      double HotLine() const;

      double Interpolate(double sample, double line, const double *window) const;
      double NearestNeighbor(double sample, double line, const double *window) const;
      double BiLinear(double sample, double line, const double *window) const;
      double CubicConvolution(double sample, double line, const double *window) const;

    private:
      void checkType() const;

      int p_type;
  };
}

#endif
