#ifndef Angle_h
#define Angle_h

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

      bool Valid() const;

      virtual double GetAngle(Units const &unit) const;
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
      double p_radians; //!< The angle in radians; Null when invalid.
  };

  Angle operator*(double mult, Angle angle);
}

#endif
