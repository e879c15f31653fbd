#ifndef Displacement_h
#define Displacement_h

#include <cmath>

#include "SpecialPixel.h"

namespace Orva {
  class Distance;

  /**
   * A signed length along an axis, kept in meters.
   *
   * The special pixel value Null marks an invalid (unset) displacement;
   * arithmetic with an invalid operand gives an invalid result. Body-fixed
   * coordinates of surface points and the corners of 3-D boxes are
   * displacements.
   *
   * The meter and kilometer accessors are defined here, since surface points
   * read and write their coordinates through them at every camera pixel; they
   * give what GetDisplacement and SetDisplacement give for those units.
   */
  class Displacement {
    public:
      //! The unit of a value handed in or asked for.
      enum Units : int {
        Meters = 0,
        Kilometers = 1,
        Pixels = 2
      };

      Displacement();
      Displacement(double displacement, Units distanceUnit);
      Displacement(double displacementInPixels, double pixelsPerMeter);
      Displacement(Distance const &distance);

      void SetDisplacement(double const &displacement, Units distanceUnit);
      double GetDisplacement(Units distanceUnit) const;

      //! The meters; Null for an invalid displacement.
      double GetMeters() const { return p_displacementInMeters; }
      //! Stores the meters; a special pixel value makes the displacement invalid.
      void SetMeters(double displacementInMeters) {
        if (displacementInMeters >= ValidMinimum) p_displacementInMeters = displacementInMeters;
        else SetDisplacement(displacementInMeters, Meters);
      }
      //! The kilometers; Null for an invalid displacement.
      double GetKilometers() const {
        return p_displacementInMeters == Null ? Null : p_displacementInMeters / 1000.0;
      }
      //! Stores the kilometers; a special pixel value makes the displacement invalid.
      void SetKilometers(double displacementInKilometers) {
        if (displacementInKilometers >= ValidMinimum) {
          p_displacementInMeters = displacementInKilometers * 1000.0;
        }
        else {
          SetDisplacement(displacementInKilometers, Kilometers);
        }
      }
      double GetPixels(double pixelsPerMeter) const;
      void SetPixels(double displacementInPixels, double pixelsPerMeter);

      bool Valid() const { return p_displacementInMeters != Null; }
      /**
       * The magnitude of the stored number, with no validity test: an
       * invalid displacement has the magnitude of Null.
       */
      double GetLength() const { return std::fabs(p_displacementInMeters); }

      bool operator>(Displacement const &otherDisplacement) const;
      bool operator<(Displacement const &otherDisplacement) const;

      Displacement operator+(Displacement const &displacementToAdd) const;
      Displacement operator-(Displacement const &displacementToSub) const;
      Displacement operator-(Distance const &distanceToSub) const;
      double operator/(Displacement const &displacementToDiv) const;
      Displacement operator/(double const &valueToDiv) const;
      Displacement operator*(double const &valueToMult) const;

      void operator+=(Displacement const &displacementToAdd);
      void operator-=(Displacement const &displacementToSub);
      void operator-=(Distance const &distanceToSub);
      void operator/=(double const &valueToDiv);
      void operator*=(double const &valueToMult);

    private:
      double p_displacementInMeters; //!< The signed length in meters; Null when invalid.
  };

  Displacement operator*(double mult, Displacement displacement);
}

#endif
