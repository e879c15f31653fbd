#ifndef Longitude_h
#define Longitude_h

#include "Angle.h"

namespace Orva {
  class PvlGroup;

  /**
   * A longitude, held positive east in radians, with the longitude domain in
   * which its owner works.
   *
   * The value is stored as set, not wrapped into the domain; the domain
   * selects the positive-west conversion rule. Force360Domain and
   * Force180Domain give wrapped copies.
   */
  class Longitude : public Angle {
    public:
      //! The longitude domain (label values "360" and "180").
      enum Domain : int {
        Domain360 = 0,
        Domain180 = 1
      };

      //! The direction of a value handed in.
      enum Direction : int {
        PositiveEast = 0,
        PositiveWest = 1
      };

      Longitude();
      Longitude(double longitude, Angle::Units longitudeUnits,
                Direction lonDir = PositiveEast, Domain lonDomain = Domain360);
      Longitude(Angle longitude, Direction lonDir = PositiveEast,
                Domain lonDomain = Domain360);
      Longitude(double longitude, PvlGroup mapping, Angle::Units longitudeUnits);
      Longitude(Longitude const &longitudeToCopy);
      ~Longitude();

      double GetPositiveEast(Angle::Units units) const;
      void SetPositiveEast(double longitude, Angle::Units units);
      double GetPositiveWest(Angle::Units units) const;
      void SetPositiveWest(double longitude, Angle::Units units);

      Longitude Force180Domain() const;
      Longitude Force360Domain() const;

      bool IsInRange(Longitude min, Longitude max) const;

      Longitude &operator=(Longitude const &longitudeToCopy);

    private:
      void setDirected(double longitude, Angle::Units units, Direction lonDir);

      Domain p_currentDomain; //!< Selects the positive-west conversion rule.
  };
}

#endif
