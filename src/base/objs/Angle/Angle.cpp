#include "Angle.h"

#include "SpecialPixel.h"
#include "iException.h"
#include "iString.h"

namespace Orva {

  namespace {
    const double FullTurnDegrees = 360.0;
    const double FullTurnRadians = 6.283185307179586;

    iException &unitError(int unit, int line) {
      iString msg = "Angle can not interpret the enumerated value [" +
                    iString(unit) + "] as a unit";
      return iException::Message(iException::ProgrammerError, msg, "Angle", line);
    }
  }

  // An out-of-line copy of Valid, defined in the header, for code built
  // against a header that declared it only (the vtable keeps GetAngle's).
  namespace {
    [[gnu::used]] auto const keepValid = &Angle::Valid;
  }

  //! Raises the error of a unit that is neither degrees nor radians.
  void Angle::throwUnitError(int unit, int line) {
    throw unitError(unit, line);
  }

  //! An invalid angle.
  Angle::Angle() : p_radians(Null) {
  }

  /**
   * An angle of the value in the unit. The value is not tested: a special
   * pixel value in radians is stored as it is, in degrees it is scaled.
   */
  Angle::Angle(double angle, Units unit) {
    switch (unit) {
      case Degrees:
        p_radians = angle * DegreesToRadians;
        break;
      case Radians:
        p_radians = angle;
        break;
      default:
        throw unitError(unit, __LINE__);
    }
  }

  Angle::Angle(Angle const &fromAngle) : p_radians(fromAngle.p_radians) {
  }

  Angle::~Angle() {
    p_radians = Null;
  }

  /**
   * Stores a value given in the unit. Null makes the angle invalid; the other
   * special pixel values are rejected.
   */
  void Angle::SetAngle(double const &angle, Units const &unit) {
    if (angle < ValidMinimum && angle != Null) {
      throw iException::Message(iException::ProgrammerError,
                                "Angle cannot be a non-Null special pixel",
                                "Angle", __LINE__);
    }
    if (angle == Null) {
      p_radians = Null;
      return;
    }
    switch (unit) {
      case Degrees:
        p_radians = angle * DegreesToRadians;
        return;
      case Radians:
        p_radians = angle;
        return;
    }
    throw unitError(unit, __LINE__);
  }

  //! The size of one turn in the unit.
  double Angle::UnitWrapValue(Units const &unit) const {
    switch (unit) {
      case Degrees:
        return FullTurnDegrees;
      case Radians:
        return FullTurnRadians;
    }
    throw unitError(unit, __LINE__);
  }

  Angle Angle::operator+(Angle const &angle2) const {
    if (!Valid() || !angle2.Valid()) {
      return Angle();
    }
    return Angle(GetAngle(Radians) + angle2.GetAngle(Radians), Radians);
  }

  Angle Angle::operator-(Angle const &angle2) const {
    if (!Valid() || !angle2.Valid()) {
      return Angle();
    }
    return Angle(GetAngle(Radians) - angle2.GetAngle(Radians), Radians);
  }

  Angle Angle::operator*(double value) const {
    if (!Valid()) {
      return Angle();
    }
    return Angle(GetAngle(Radians) * value, Radians);
  }

  Angle operator*(double mult, Angle angle) {
    return angle * mult;
  }

  Angle Angle::operator/(double value) const {
    if (!Valid()) {
      return Angle();
    }
    return Angle(GetAngle(Radians) / value, Radians);
  }

  //! The ratio of the two angles; Null when either is invalid.
  double Angle::operator/(Angle value) const {
    if (!Valid() || !value.Valid()) {
      return Null;
    }
    return GetAngle(Radians) / value.GetAngle(Radians);
  }

  bool Angle::operator<(Angle const &angle2) const {
    if (!Valid() || !angle2.Valid()) {
      throw iException::Message(iException::ProgrammerError,
                                "Cannot compare a invalid angles with the < operator",
                                "Angle", __LINE__);
    }
    return GetAngle(Radians) < angle2.GetAngle(Radians);
  }

  bool Angle::operator>(Angle const &angle2) const {
    if (!Valid() || !angle2.Valid()) {
      throw iException::Message(iException::ProgrammerError,
                                "Cannot compare a invalid angles with the > operator",
                                "Angle", __LINE__);
    }
    return GetAngle(Radians) > angle2.GetAngle(Radians);
  }

  bool Angle::operator<=(Angle const &angle2) const {
    return *this < angle2 || GetAngle(Radians) == angle2.GetAngle(Radians);
  }

  bool Angle::operator>=(Angle const &angle2) const {
    return *this > angle2 || GetAngle(Radians) == angle2.GetAngle(Radians);
  }
}
