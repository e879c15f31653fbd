#ifndef Displacement_h
#define Displacement_h

namespace Orva {
  class Distance;

  /**
   * A signed length along an axis, kept in meters.
   *
   * The special pixel value Null marks an invalid (unset) displacement;
   * arithmetic with an invalid operand gives an invalid result. Body-fixed
   * coordinates of surface points and the corners of 3-D boxes are
   * displacements.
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

      double GetMeters() const;
      void SetMeters(double displacementInMeters);
      double GetKilometers() const;
      void SetKilometers(double displacementInKilometers);
      double GetPixels(double pixelsPerMeter) const;
      void SetPixels(double displacementInPixels, double pixelsPerMeter);

      bool Valid() const;
      double GetLength() const;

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
