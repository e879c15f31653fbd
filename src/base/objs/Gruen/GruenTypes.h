#ifndef GruenTypes_h
#define GruenTypes_h

#include <cmath>

#include <tnt/tnt_array1d.h>
#include <tnt/tnt_array2d.h>

#include "SpecialPixel.h"

namespace Orva {

  //! A two-dimensional double array; assignment shares storage, copy() is deep.
  typedef TNT::Array2D<double> GMatrix;
  //! A one-dimensional double array; assignment shares storage, copy() is deep.
  typedef TNT::Array1D<double> GVector;

  /**
   * A point as (y, x): the line and sample of an image point, or the
   * latitude and longitude of a ground point in degrees. Null when unset.
   */
  struct Coordinate {
    Coordinate() : y(Null), x(Null) { }
    Coordinate(double const &yValue, double const &xValue) : y(yValue), x(xValue) { }

    //! True when neither value is special.
    bool isValid() const { return !(IsSpecial(y) || IsSpecial(x)); }
    double getLine() const { return y; }
    double getSample() const { return x; }
    double getLatitude() const { return y; }
    double getLongitude() const { return x; }

    double y;  //!< line or latitude
    double x;  //!< sample or longitude
  };

  //! A pair of coordinates: in a match, left is the pattern image and right the search image.
  struct PointPair {
    PointPair() : left(), right() { }
    PointPair(Coordinate const &l, Coordinate const &r = Coordinate()) : left(l), right(r) { }

    Coordinate left;
    Coordinate right;
  };

  //! Linear radiometry: pattern value = shift + (1 + gain) x search value.
  struct Radiometric {
    Radiometric() : shift(0.0), gain(0.0) { }
    Radiometric(double const &s, double const &g) : shift(s), gain(g) { }

    double shift;
    double gain;
  };

  /**
   * An affine transform of pattern-chip offsets (x = sample, y = line, 1) to
   * search-chip offsets, with a linear radiometric correction. Copies are
   * deep, so a copied seed never aliases the matrix it came from.
   */
  struct AffineRadio {
    AffineRadio();
    explicit AffineRadio(GMatrix const &matrix);
    explicit AffineRadio(GVector const &alpha);
    AffineRadio(AffineRadio const &other);
    AffineRadio &operator=(AffineRadio const &other);

    //! Adds the translation (sample, line) after the transform: affine = T x affine.
    void Translate(double const &sample, double const &line);

    GMatrix affine;     //!< 3 x 3, row 2 is (0, 0, 1)
    Radiometric radio;
  };

  //! The outcome of the error analysis of a fit.
  struct FitAnalysis {
    FitAnalysis() : points(0), variance(0.0), status(-1) {
      eigen[0] = eigen[1] = 999.0;
      kmat[0] = kmat[1] = 999.0;
    }

    //! The eigenvalue magnitude sqrt(eigen[0]^2 + eigen[1]^2).
    double getEigen() const { return std::sqrt(eigen[0] * eigen[0] + eigen[1] * eigen[1]); }

    long long points;   //!< pixels used
    double variance;    //!< residual variance
    double eigen[2];    //!< eigenvalues of the translation covariance, descending
    double kmat[2];     //!< variances of the sample and line translation
    int status;         //!< 0 on success, else an error code
  };

  //! A match: the points, the fitted affine and radiometry, the analysis and the status.
  struct MatchPoint {
    MatchPoint() : point(), affine(), analysis(), iterations(0), status(-1) { }
    explicit MatchPoint(AffineRadio const &a)
        : point(), affine(a), analysis(), iterations(0), status(-1) { }

    //! The eigenvalue magnitude of the analysis.
    double getEigen() const { return analysis.getEigen(); }
    //! Whether the match succeeded.
    bool isValid() const { return status == 0; }

    PointPair point;
    AffineRadio affine;
    FitAnalysis analysis;
    int iterations;
    int status;
  };

  //! Tolerances on the affine translation, scale and shear.
  struct AffineLimits {
    AffineLimits() : transTol(0.0), scaleTol(0.0), shearTol(0.0) { }
    AffineLimits(double const &trans, double const &scale, double const &shear)
        : transTol(trans), scaleTol(scale), shearTol(shear) { }

    double transTol;
    double scaleTol;
    double shearTol;
  };
}

#endif
