#include "Interpolator.h"

#include <cmath>

#include "iException.h"
#include "SpecialPixel.h"

namespace Orva {

  Interpolator::Interpolator() {
    Init();
  }


  Interpolator::Interpolator(interpType const &type) {
    Init();
    p_type = type;
  }


  Interpolator::~Interpolator() {
  }


  //! Clears the type.
  void Interpolator::Init() {
    p_type = None;
  }


  void Interpolator::SetType(interpType const &type) {
    p_type = type;
  }


  //! Fails unless the type is one of the three methods.
  void Interpolator::checkType() const {
    if (p_type == None) {
      throw iException::Message(iException::ProgrammerError,
          "Interpolator type not set", "Interpolator", __LINE__);
    }
    if (p_type != NearestNeighborType && p_type != BiLinearType &&
        p_type != CubicConvolutionType) {
      throw iException::Message(iException::ProgrammerError,
          "Invalid interpolator", "Interpolator", __LINE__);
    }
  }


  //! The width of the window the type needs.
  int Interpolator::Samples() const {
    checkType();
    return p_type;
  }


  //! The height of the window the type needs.
  int Interpolator::Lines() const {
    checkType();
    return p_type;
  }


  //! Where the position lies relative to the first window pixel, in samples.
  double Interpolator::HotSample() const {
    checkType();
    if (p_type == NearestNeighborType) return -0.5;
    if (p_type == BiLinearType) return 0.0;
    return 1.0;
  }


  //! Where the position lies relative to the first window pixel, in lines.
  double Interpolator::HotLine() const {
    return HotSample();
  }


  double Interpolator::Interpolate(double sample, double line,
                                   const double *window) const {
    checkType();
    if (p_type == NearestNeighborType) return NearestNeighbor(sample, line, window);
    if (p_type == BiLinearType) return BiLinear(sample, line, window);
    return CubicConvolution(sample, line, window);
  }


  //! The one pixel of the window.
  double Interpolator::NearestNeighbor(double, double, const double *window) const {
    return window[0];
  }


  /**
   * Bilinear interpolation over a 2 x 2 window. When any of the four pixels
   * is special the pixel nearest to the position is returned as it is.
   */
  double Interpolator::BiLinear(double sample, double line, const double *window) const {
    const double s = sample - std::trunc(sample);
    const double t = line - std::trunc(line);

    for (int i = 0; i < 4; i++) {
      if (window[i] < Orva::ValidMinimum) {
        return window[(int) (s + 0.5) + 2 * (int) (t + 0.5)];
      }
    }

    return (1.0 - s) * (1.0 - t) * window[0] +
           s * (1.0 - t) * window[1] +
           (1.0 - s) * t * window[2] +
           s * t * window[3];
  }


  /**
   * Keys' cubic convolution (a = -1) over a 4 x 4 window. When any of the
   * sixteen pixels is special the result is the bilinear interpolation over
   * the centre 2 x 2 pixels.
   */
  double Interpolator::CubicConvolution(double sample, double line,
                                        const double *window) const {
    for (int i = 0; i < 16; i++) {
      if (window[i] < Orva::ValidMinimum) {
        const double centre[4] = {window[5], window[6], window[9], window[10]};
        return BiLinear(sample, line, centre);
      }
    }

    const double s = sample - std::trunc(sample);
    const double t = line - std::trunc(line);

    const double ws[4] = {
      -s * (1.0 - s) * (1.0 - s),
      1.0 - 2.0 * s * s + s * s * s,
      s + s * s - s * s * s,
      -s * s * (1.0 - s)
    };
    const double wt[4] = {
      -t * (1.0 - t) * (1.0 - t),
      1.0 - 2.0 * t * t + t * t * t,
      t + t * t - t * t * t,
      -t * t * (1.0 - t)
    };

    double result = 0.0;
    for (int r = 0; r < 4; r++) {
      const double *row = window + 4 * r;
      const double rowValue = ws[0] * row[0] + ws[1] * row[1] + ws[2] * row[2] + ws[3] * row[3];
      result += wt[r] * rowValue;
    }
    return result;
  }
}
