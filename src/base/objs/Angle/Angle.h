#ifndef Angle_h
#define Angle_h

#include "SpecialPixel.h"

namespace Orva {

  /**
   * An angle kept in radians, read and set in degrees or radians.
   *
   * The special pixel value Null stands for an invalid (unset) angle.
   * Arithmetic with an invalid operand gives an invalid angle; ordering
   * comparisons with an invalid operand are programming errors. Arithmetic
   * and comparisons read their operands through the virtual GetAngle, so they
   * work on latitudes and longitudes too, and always give plain angles.
   */
  class Angle {
    public:
      //! The unit of a value handed in or asked for.
      enum Units : int {
        Degrees = 0,
        Radians = 1
      };

      Angle();
      Angle(double angle, Units unit);
      Angle(Angle const &fromAngle);
      virtual ~Angle();

      //! True unless the angle is unset.
      bool Valid() const { return p_radians != Null; }

      //! The angle in the unit; Null for an invalid angle, whatever the unit.
      virtual double GetAngle(Units const &unit) const {
        if (p_radians == Null) return Null;
        if (unit == Degrees) return p_radians * RadiansToDegrees;
        if (unit != Radians) throwUnitError(unit, __LINE__);
        return p_radians;
      }
      virtual void SetAngle(double const &angle, Units const &unit);

      double UnitWrapValue(Units const &unit) const;

      Angle operator+(Angle const &angle2) const;
      Angle operator-(Angle const &angle2) const;
      Angle operator*(double value) const;
      Angle operator/(double value) const;
      double operator/(Angle value) const;

      bool operator<(Angle const &angle2) const;
      bool operator>(Angle const &angle2) const;
      bool operator<=(Angle const &angle2) const;
      bool operator>=(Angle const &angle2) const;

      Angle &operator=(Angle const &angle2) = default;

    private:
      //! The factors between the units: pi / 180 and 180 / pi.
      static constexpr double DegreesToRadians = 0.017453292519943295;
      static constexpr double RadiansToDegrees = 57.29577951308232;

      [[noreturn]] static void throwUnitError(int unit, int line);

      double p_radians; //!< The angle in radians; Null when invalid.
  };

  Angle operator*(double mult, Angle angle);
}

#endif
