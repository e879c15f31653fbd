#include "Displacement.h"

#include <cmath>

#include "Distance.h"
#include "SpecialPixel.h"
#include "iException.h"
#include "iString.h"

namespace Orva {

  // Out-of-line copies of the accessors defined in the header, for code built
  // against a header that declared them only.
  namespace {
    [[gnu::used]] auto const keepGetMeters = &Displacement::GetMeters;
    [[gnu::used]] auto const keepSetMeters = &Displacement::SetMeters;
    [[gnu::used]] auto const keepGetKilometers = &Displacement::GetKilometers;
    [[gnu::used]] auto const keepSetKilometers = &Displacement::SetKilometers;
    [[gnu::used]] auto const keepValid = &Displacement::Valid;
    [[gnu::used]] auto const keepGetLength = &Displacement::GetLength;
  }

  //! An invalid displacement.
  Displacement::Displacement() : p_displacementInMeters(Null) {
  }

  /**
   * A displacement of the value in the unit. Pixels have no size of their own
   * here and are taken as meters.
   */
  Displacement::Displacement(double displacement, Units distanceUnit)
      : p_displacementInMeters(Null) {
    if (distanceUnit == Pixels) {
      distanceUnit = Meters;
    }
    SetDisplacement(displacement, distanceUnit);
  }

  //! A displacement of pixels at the given number of pixels per meter.
  Displacement::Displacement(double displacementInPixels, double pixelsPerMeter)
      : p_displacementInMeters(Null) {
    SetDisplacement(displacementInPixels / pixelsPerMeter, Meters);
  }

  //! The displacement of a distance; an invalid distance gives an invalid displacement.
  Displacement::Displacement(Distance const &distance) : p_displacementInMeters(Null) {
    SetDisplacement(distance.GetMeters(), Meters);
  }

  /**
   * Stores a value given in the unit. Any special pixel value makes the
   * displacement invalid. Nothing is stored when the unit is rejected.
   */
  void Displacement::SetDisplacement(double const &displacement, Units distanceUnit) {
    if (displacement < ValidMinimum) {
      p_displacementInMeters = Null;
      return;
    }

    double meters = Null;
    switch (distanceUnit) {
      case Meters:
        meters = displacement;
        break;
      case Kilometers:
        meters = displacement * 1000.0;
        break;
      case Pixels:
        throw iException::Message(iException::ProgrammerError,
            "Cannot SetDisplacement with pixels, must convert to another unit first",
            "Displacement", __LINE__);
    }

    if (meters == Null) {
      iString msg = "Displacement does not understand the enumerated value [" +
                    iString(static_cast<int>(distanceUnit)) + "] as a unit";
      throw iException::Message(iException::ProgrammerError, msg, "Displacement", __LINE__);
    }

    p_displacementInMeters = meters;
  }

  //! The displacement in the unit; Null for an invalid displacement, whatever the unit.
  double Displacement::GetDisplacement(Units distanceUnit) const {
    if (p_displacementInMeters == Null) {
      return Null;
    }
    switch (distanceUnit) {
      case Meters:
        return p_displacementInMeters;
      case Kilometers:
        return p_displacementInMeters / 1000.0;
      case Pixels:
        throw iException::Message(iException::ProgrammerError,
                                  "Cannot GetDisplacement with pixels, ask for another unit",
                                  "Displacement", __LINE__);
    }
    iString msg = "Displacement does not understand the enumerated value [" +
                  iString(static_cast<int>(distanceUnit)) + "] as a unit";
    throw iException::Message(iException::ProgrammerError, msg, "Displacement", __LINE__);
  }

  //! The displacement in pixels at the given scale (no validity test).
  double Displacement::GetPixels(double pixelsPerMeter) const {
    return GetDisplacement(Meters) * pixelsPerMeter;
  }

  void Displacement::SetPixels(double displacementInPixels, double pixelsPerMeter) {
    SetDisplacement(displacementInPixels / pixelsPerMeter, Meters);
  }

  bool Displacement::operator>(Displacement const &otherDisplacement) const {
    if (!Valid() || !otherDisplacement.Valid()) {
      throw iException::Message(iException::ProgrammerError,
          "Displacement has not been initialized, you must initialize it first before "
          "comparing with another displacement using [>]", "Displacement", __LINE__);
    }
    return GetMeters() > otherDisplacement.GetMeters();
  }

  bool Displacement::operator<(Displacement const &otherDisplacement) const {
    if (!Valid() || !otherDisplacement.Valid()) {
      throw iException::Message(iException::ProgrammerError,
          "Displacement has not been initialized, you must initialize it first before "
          "comparing with another displacement using [<]", "Displacement", __LINE__);
    }
    return GetMeters() < otherDisplacement.GetMeters();
  }

  Displacement Displacement::operator+(Displacement const &displacementToAdd) const {
    if (!Valid() || !displacementToAdd.Valid()) {
      return Displacement();
    }
    return Displacement(GetMeters() + displacementToAdd.GetMeters(), Meters);
  }

  Displacement Displacement::operator-(Displacement const &displacementToSub) const {
    if (!Valid() || !displacementToSub.Valid()) {
      return Displacement();
    }
    return Displacement(GetMeters() - displacementToSub.GetMeters(), Meters);
  }

  Displacement Displacement::operator-(Distance const &distanceToSub) const {
    if (!Valid() || !distanceToSub.Valid()) {
      return Displacement();
    }
    return Displacement(GetMeters() - distanceToSub.GetMeters(), Meters);
  }

  //! The ratio of the two displacements; Null when either is invalid.
  double Displacement::operator/(Displacement const &displacementToDiv) const {
    if (!Valid() || !displacementToDiv.Valid()) {
      return Null;
    }
    return GetMeters() / displacementToDiv.GetMeters();
  }

  Displacement Displacement::operator/(double const &valueToDiv) const {
    if (!Valid() || valueToDiv < ValidMinimum) {
      return Displacement();
    }
    return Displacement(GetMeters() / valueToDiv, Meters);
  }

  Displacement Displacement::operator*(double const &valueToMult) const {
    if (!Valid() || valueToMult < ValidMinimum) {
      return Displacement();
    }
    return Displacement(GetMeters() * valueToMult, Meters);
  }

  Displacement operator*(double mult, Displacement displacement) {
    return displacement * mult;
  }

  void Displacement::operator+=(Displacement const &displacementToAdd) {
    *this = *this + displacementToAdd;
  }

  void Displacement::operator-=(Displacement const &displacementToSub) {
    *this = *this - displacementToSub;
  }

  void Displacement::operator-=(Distance const &distanceToSub) {
    *this = *this - distanceToSub;
  }

  void Displacement::operator/=(double const &valueToDiv) {
    *this = *this / valueToDiv;
  }

  void Displacement::operator*=(double const &valueToMult) {
    *this = *this * valueToMult;
  }
}
