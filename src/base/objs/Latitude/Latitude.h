#ifndef Latitude_h
#define Latitude_h

#include <optional>

#include "Angle.h"
#include "Distance.h"

namespace Orva {
  class PvlGroup;

  /**
   * A latitude, always held as the planetocentric latitude in radians.
   *
   * Given the target's equatorial and polar radii it also gives and takes the
   * planetographic latitude of the same point. It can be asked to reject
   * values beyond the poles, and tests whether it lies in a latitude range.
   *
   * This class adds its own SetAngle slot (the value taken by value), which
   * applies the past-pole test. Setting a latitude through an Angle
   * reference reaches Angle::SetAngle and bypasses that test.
   */
  class Latitude : public Angle {
    public:
      //! The kind of latitude a value is.
      enum CoordinateType : int {
        Planetocentric = 0,
        Planetographic = 1
      };

      /**
       * Whether values beyond the poles are rejected. The test runs for any
       * mode other than 0 and 1.
       */
      enum ErrorChecking : int {
        AcceptAnyLatitude = 0,
        RejectPastPoles = 2
      };

      Latitude();
      Latitude(double latitude, Angle::Units latitudeUnits,
               ErrorChecking errors = AcceptAnyLatitude);
      Latitude(Angle latitude, ErrorChecking errors = AcceptAnyLatitude);
      Latitude(double latitude, Distance equatorialRadius, Distance polarRadius,
               CoordinateType latType, Angle::Units latitudeUnits,
               ErrorChecking errors = AcceptAnyLatitude);
      Latitude(double latitude, PvlGroup mapping, Angle::Units latitudeUnits,
               ErrorChecking errors = AcceptAnyLatitude);
      Latitude(Angle latitude, PvlGroup mapping, ErrorChecking errors = AcceptAnyLatitude);
      Latitude(Latitude const &latitudeToCopy);
      ~Latitude();

      double GetPlanetocentric(Angle::Units units) const;
      void SetPlanetocentric(double latitude, Angle::Units units);

      double GetPlanetographic(Angle::Units units) const;
      void SetPlanetographic(double latitude, Angle::Units units);

      // A slot of its own beside Angle::SetAngle, which it hides on purpose so
      // that a value set on a latitude goes through the past-pole test (the
      // base's form brought in beside it would make every call ambiguous).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
      virtual void SetAngle(double angle, Angle::Units const &units);
#pragma GCC diagnostic pop

      bool IsInRange(Latitude min, Latitude max) const;

      Latitude &operator=(Latitude const &latitudeToCopy);

    private:
      void initFromMapping(PvlGroup &mapping, double latitude, Angle::Units latitudeUnits);

      std::optional<Distance> p_equatorialRadius; //!< Absent when not given.
      std::optional<Distance> p_polarRadius;      //!< Absent when not given.
      ErrorChecking p_errors;                     //!< The past-pole test mode.
  };
}

#endif
