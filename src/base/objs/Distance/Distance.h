#ifndef Distance_h
#define Distance_h

#include "SpecialPixel.h"

namespace Orva {
  class Displacement;

  /**
   * A length that is never negative, kept in meters.
   *
   * The special pixel value Null marks an invalid (unset) distance: the
   * default distance, a distance built from any special pixel value, and the
   * result of arithmetic on an invalid operand. Every accessor and operator
   * goes through the two virtual operations GetDistance and SetDistance.
   * The readers are defined here: target radii and local radii are read at
   * every camera pixel.
   */
  class Distance {
    public:
      //! The unit of a value handed in or asked for.
      enum Units : int {
        Meters = 0,
        Kilometers = 1,
        Pixels = 2
      };

      Distance();
      Distance(double distance, Units distanceUnit);
      Distance(double distanceInPixels, double pixelsPerMeter);
      Distance(Distance const &distanceToCopy);
      virtual ~Distance();


      double GetMeters() const { return GetDistance(Meters); }
      void SetMeters(double distanceInMeters);
      double GetKilometers() const { return GetDistance(Kilometers); }
      void SetKilometers(double distanceInKilometers);
      double GetPixels(double pixelsPerMeter) const;
      void SetPixels(double distanceInPixels, double pixelsPerMeter);

      bool Valid() const { return GetDistance(Meters) != Null; }

      bool operator>(Distance const &otherDistance) const;
      bool operator<(Distance const &otherDistance) const;

      Distance &operator=(Distance const &distanceToCopy);
      Distance operator+(Distance const &distanceToAdd) const;
      Displacement operator-(Distance const &distanceToSub) const;
      double operator/(Distance const &distanceToDiv) const;
      Distance operator/(double const &valueToDiv) const;
      Distance operator*(double const &valueToMult) const;

      void operator+=(Distance const &distanceToAdd);
      void operator-=(Distance const &distanceToSub);
      void operator/=(double const &valueToDiv);
      void operator*=(double const &valueToMult);

      //! The distance in the unit; Null for an invalid distance, whatever the unit.
      virtual double GetDistance(Units distanceUnit) const {
        if (p_distanceInMeters == Null) return Null;
        if (distanceUnit == Meters) return p_distanceInMeters;
        if (distanceUnit == Kilometers) return p_distanceInMeters / 1000.0;
        getUnitError(distanceUnit);
      }
      virtual void SetDistance(double const &distance, Units distanceUnit);

    private:
      [[noreturn]] static void getUnitError(Units distanceUnit);

      double p_distanceInMeters; //!< The length in meters; Null when invalid.
  };

  Distance operator*(double mult, Distance dist);
}

#endif
