#include "Longitude.h"

#include <cmath>

#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "iException.h"
#include "iString.h"

namespace Orva {

  namespace {
    /**
     * The positive-west value of a positive-east one, or the other way
     * round, in the 360 domain with wrap size W: 2b + W - value, where b is
     * the value's whole turns (rounded toward zero, one less when negative).
     */
    double flip360(double value, double wrap) {
      double quotient = std::trunc(value / wrap);
      if (quotient < 0.0) {
        quotient -= 1.0;
      }
      double base = quotient * wrap;
      return base + (wrap / 2.0 - (value - base - wrap / 2.0));
    }
  }

  //! An invalid longitude in the 360 domain.
  Longitude::Longitude() : Angle(), p_currentDomain(Domain360) {
  }

  //! A longitude of the value in the unit, taken in the given direction.
  Longitude::Longitude(double longitude, Angle::Units longitudeUnits, Direction lonDir,
                       Domain lonDomain)
      : Angle(longitude, longitudeUnits), p_currentDomain(lonDomain) {
    setDirected(longitude, longitudeUnits, lonDir);
  }

  //! A longitude of the angle, taken in the given direction.
  Longitude::Longitude(Angle longitude, Direction lonDir, Domain lonDomain)
      : Angle(longitude), p_currentDomain(lonDomain) {
    setDirected(longitude.GetAngle(Radians), Radians, lonDir);
  }

  /**
   * A longitude of the value in the unit, with domain and direction from a
   * Mapping group (LongitudeDomain, LongitudeDirection).
   */
  Longitude::Longitude(double longitude, PvlGroup mapping, Angle::Units longitudeUnits)
      : Angle(longitude, longitudeUnits), p_currentDomain(Domain360) {
    iString domain = mapping["LongitudeDomain"][0];
    if (domain == "360") {
      p_currentDomain = Domain360;
    }
    else if (domain == "180") {
      p_currentDomain = Domain180;
    }
    else {
      iString msg = "Longitude domain [" + domain + "] not recognized";
      throw iException::Message(iException::ProgrammerError, msg, "Longitude", __LINE__);
    }

    iString direction = mapping["LongitudeDirection"][0];
    if (direction == "PositiveEast") {
      SetPositiveEast(longitude, longitudeUnits);
    }
    else if (direction == "PositiveWest") {
      SetPositiveWest(longitude, longitudeUnits);
    }
    else {
      iString msg = "Longitude direction [" + direction + "] not recognized";
      throw iException::Message(iException::ProgrammerError, msg, "Longitude", __LINE__);
    }
  }

  Longitude::Longitude(Longitude const &longitudeToCopy)
      : Angle(longitudeToCopy), p_currentDomain(longitudeToCopy.p_currentDomain) {
  }

  Longitude::~Longitude() {
  }

  void Longitude::setDirected(double longitude, Angle::Units units, Direction lonDir) {
    if (lonDir == PositiveEast) {
      SetPositiveEast(longitude, units);
    }
    else if (lonDir == PositiveWest) {
      SetPositiveWest(longitude, units);
    }
    else {
      iString msg = "Longitude direction [" + iString(static_cast<int>(lonDir)) +
                    "] not valid";
      throw iException::Message(iException::ProgrammerError, msg, "Longitude", __LINE__);
    }
  }

  //! The positive-east longitude in the unit; Null when invalid.
  double Longitude::GetPositiveEast(Angle::Units units) const {
    return GetAngle(units);
  }

  void Longitude::SetPositiveEast(double longitude, Angle::Units units) {
    SetAngle(longitude, units);
  }

  /**
   * The positive-west longitude in the unit; Null when invalid. In the 180
   * domain it is the negated value, in the 360 domain one turn minus the
   * value's position within its turn.
   */
  double Longitude::GetPositiveWest(Angle::Units units) const {
    if (!Valid()) {
      return Null;
    }
    double east = GetAngle(units);
    if (p_currentDomain == Domain180) {
      return -east;
    }
    return flip360(east, UnitWrapValue(units));
  }

  //! Stores a positive-west value given in the unit, converted to positive east.
  void Longitude::SetPositiveWest(double longitude, Angle::Units units) {
    if (longitude < ValidMinimum) {
      SetAngle(longitude, units);
      return;
    }
    double east;
    if (p_currentDomain == Domain180) {
      east = -longitude;
    }
    else {
      east = flip360(longitude, UnitWrapValue(units));
    }
    SetAngle(east, units);
  }

  //! A copy wrapped into [0, 360) degrees, in the 360 domain.
  Longitude Longitude::Force360Domain() const {
    if (!Valid()) {
      return Longitude();
    }
    double degrees = GetAngle(Degrees);
    return Longitude(degrees - 360.0 * std::floor(degrees / 360.0), Degrees,
                     PositiveEast, Domain360);
  }

  //! A copy wrapped into (-180, 180] degrees; it keeps the 360 domain.
  Longitude Longitude::Force180Domain() const {
    if (!Valid()) {
      return Longitude();
    }
    Longitude result = Force360Domain();
    if (result > Angle(180.0, Degrees)) {
      result.SetAngle((result - Angle(360.0, Degrees)).GetAngle(Radians), Radians);
    }
    return result;
  }

  /**
   * True when this longitude lies in the range from the minimum eastward to
   * the maximum, both inclusive. A minimum greater than the maximum names the
   * range that crosses 0/360; bounds that wrap to the same longitude without
   * being equal name the whole turn.
   */
  bool Longitude::IsInRange(Longitude min, Longitude max) const {
    Longitude lower = min.Force360Domain();
    Longitude upper = max.Force360Domain();
    if (lower.GetAngle(Radians) == upper.GetAngle(Radians) &&
        min.GetAngle(Radians) != max.GetAngle(Radians)) {
      return true;
    }

    Angle zero(0.0, Degrees);
    Angle turn(360.0, Degrees);

    Longitude span(upper - lower, PositiveEast, Domain360);
    if (span < zero) {
      span.SetAngle((span + turn).GetAngle(Radians), Radians);
    }
    span.SetAngle((span + Angle(2.220446049250313e-16, Degrees)).GetAngle(Radians), Radians);

    Longitude offset(Force360Domain() - lower, PositiveEast, Domain360);
    if (offset < zero) {
      offset.SetAngle((offset + turn).GetAngle(Radians), Radians);
    }

    return offset <= span;
  }

  Longitude &Longitude::operator=(Longitude const &longitudeToCopy) {
    if (this == &longitudeToCopy) {
      return *this;
    }
    p_currentDomain = longitudeToCopy.p_currentDomain;
    SetPositiveEast(longitudeToCopy.GetAngle(Radians), Radians);
    return *this;
  }
}
