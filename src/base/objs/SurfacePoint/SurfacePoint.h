#ifndef SurfacePoint_h
#define SurfacePoint_h

#include <optional>

#include <boost/numeric/ublas/symmetric.hpp>

#include "Angle.h"
#include "Displacement.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"

namespace Orva {

  /**
   * A point on or near a target body, in body-fixed rectangular coordinates
   * (X, Y, Z in meters, the body centre at the origin).
   *
   * Besides the coordinates a point may hold the target's three radii and a
   * 3x3 variance-covariance matrix, kept in two forms: rectangular (X, Y, Z,
   * square meters) and spherical (planetocentric latitude and positive-east
   * longitude in radians, local radius in meters). Setting either form
   * derives the other at the point's current position; moving the point
   * later leaves both as they were. A rectangular matrix set on the polar
   * axis, where latitude and longitude have no derivative, gives a
   * spherical matrix whose entries for them are Null: their sigmas read as
   * invalid there.
   *
   * The point is valid when its coordinates are set and it is not the body
   * centre.
   */
  class SurfacePoint {
    public:
      //! A 3x3 symmetric matrix of doubles, upper triangle stored.
      typedef boost::numeric::ublas::symmetric_matrix<double, boost::numeric::ublas::upper>
          CovarianceMatrix;

      SurfacePoint();
      SurfacePoint(SurfacePoint const &other) = default;
      SurfacePoint(Latitude const &lat, Longitude const &lon, Distance const &radius);
      SurfacePoint(Latitude const &lat, Longitude const &lon, Distance const &radius,
                   Angle const &latSigma, Angle const &lonSigma,
                   Distance const &radiusSigma);
      SurfacePoint(Latitude const &lat, Longitude const &lon, Distance const &radius,
                   CovarianceMatrix const &covar);
      SurfacePoint(Displacement const &x, Displacement const &y, Displacement const &z);
      SurfacePoint(Displacement const &x, Displacement const &y, Displacement const &z,
                   Distance const &xSigma, Distance const &ySigma, Distance const &zSigma);
      SurfacePoint(Displacement const &x, Displacement const &y, Displacement const &z,
                   CovarianceMatrix const &covar);
      ~SurfacePoint();

      // Setting the point
      void SetRadii(Distance const &majorRadius, Distance const &minorRadius,
                    Distance const &polarRadius);
      void SetRectangular(Displacement const &x, Displacement const &y, Displacement const &z,
                          Distance const &xSigma = Distance(),
                          Distance const &ySigma = Distance(),
                          Distance const &zSigma = Distance());
      void SetRectangular(Displacement x, Displacement y, Displacement z,
                          CovarianceMatrix const &covar);
      void SetSphericalCoordinates(Latitude const &lat, Longitude const &lon,
                                   Distance const &radius);
      void SetSpherical(Latitude const &lat, Longitude const &lon, Distance const &radius,
                        Angle const &latSigma = Angle(), Angle const &lonSigma = Angle(),
                        Distance const &radiusSigma = Distance());
      void SetSpherical(Latitude const &lat, Longitude const &lon, Distance const &radius,
                        CovarianceMatrix const &covar);
      void ResetLocalRadius(Distance const &radius);
      /**
       * Sets X, Y and Z from three kilometer values. There is no validity
       * test: a special pixel value makes that coordinate invalid.
       */
      void FromNaifArray(double const naifValues[3]) {
        if (p_x && p_y && p_z) {
          p_x->SetKilometers(naifValues[0]);
          p_y->SetKilometers(naifValues[1]);
          p_z->SetKilometers(naifValues[2]);
        }
        else {
          p_x = Displacement(naifValues[0], Displacement::Kilometers);
          p_y = Displacement(naifValues[1], Displacement::Kilometers);
          p_z = Displacement(naifValues[2], Displacement::Kilometers);
        }
      }

      // Setting the covariance
      void SetRectangularMatrix(CovarianceMatrix const &covar);
      void SetSphericalMatrix(CovarianceMatrix const &covar);
      void SetRectangularSigmas(Distance const &xSigma, Distance const &ySigma,
                                Distance const &zSigma);
      void SetSphericalSigmas(Angle const &latSigma, Angle const &lonSigma,
                              Distance const &radiusSigma);
      void SetSphericalSigmasDistance(Distance const &latSigma, Distance const &lonSigma,
                                      Distance const &radiusSigma);

      // Reading the point; the coordinate accessors are defined here, as
      // sensors read them at every camera pixel.
      //! True when X, Y and Z are set and valid and the point is not the body centre.
      bool Valid() const {
        if (!p_x || !p_y || !p_z || !p_x->Valid() || !p_y->Valid() || !p_z->Valid()) {
          return false;
        }
        return p_x->GetLength() != 0.0 || p_y->GetLength() != 0.0 || p_z->GetLength() != 0.0;
      }
      Displacement GetX() const { return p_x ? *p_x : Displacement(); }
      Displacement GetY() const { return p_y ? *p_y : Displacement(); }
      Displacement GetZ() const { return p_z ? *p_z : Displacement(); }
      Latitude GetLatitude() const;
      Longitude GetLongitude() const;
      Distance GetLocalRadius() const;
      //! Writes X, Y and Z in kilometers; the point must be valid.
      void ToNaifArray(double naifOutput[3]) const {
        if (!Valid()) invalidNaifArray();
        naifOutput[0] = p_x->GetKilometers();
        naifOutput[1] = p_y->GetKilometers();
        naifOutput[2] = p_z->GetKilometers();
      }
      Distance GetDistanceToPoint(SurfacePoint const &other) const;
      Distance GetDistanceToPoint(SurfacePoint const &other,
                                  Distance const &sphereRadius) const;

      // Reading the covariance
      CovarianceMatrix GetRectangularMatrix() const;
      CovarianceMatrix GetSphericalMatrix() const;
      Distance GetXSigma() const;
      Distance GetYSigma() const;
      Distance GetZSigma() const;
      Angle GetLatSigma() const;
      Angle GetLonSigma() const;
      Distance GetLocalRadiusSigma() const;
      Distance GetLatSigmaDistance() const;
      Distance GetLonSigmaDistance() const;
      double GetLatWeight() const;
      double GetLonWeight() const;
      double GetLocalRadiusWeight() const;

      bool operator==(SurfacePoint const &other) const;
      SurfacePoint &operator=(SurfacePoint const &other) = default;

    private:
      [[noreturn]] static void invalidNaifArray();
      void SetRectangularPoint(Displacement const &x, Displacement const &y,
                               Displacement const &z);
      void SetSphericalPoint(Latitude const &lat, Longitude const &lon,
                             Distance const &radius);
      bool hasAnyRadius() const;
      bool hasSphericalVariance(int i) const;

      std::optional<Distance> p_majorAxis;  //!< First equatorial radius.
      std::optional<Distance> p_minorAxis;  //!< Second equatorial radius.
      std::optional<Distance> p_polarAxis;  //!< Polar radius.
      std::optional<Displacement> p_x;
      std::optional<Displacement> p_y;
      std::optional<Displacement> p_z;
      std::optional<CovarianceMatrix> p_rectCovar;   //!< X, Y, Z in square meters.
      std::optional<CovarianceMatrix> p_sphereCovar; //!< Latitude, longitude, radius.
  };
}

#endif
