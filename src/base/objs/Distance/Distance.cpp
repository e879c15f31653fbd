#include "Distance.h"

#include "Displacement.h"
#include "SpecialPixel.h"
#include "iException.h"
#include "iString.h"

namespace Orva {

  // Out-of-line copies of the readers defined in the header, for code built
  // against a header that declared them only (the vtable keeps GetDistance's).
  namespace {
    [[gnu::used]] auto const keepGetMeters = &Distance::GetMeters;
    [[gnu::used]] auto const keepGetKilometers = &Distance::GetKilometers;
    [[gnu::used]] auto const keepValid = &Distance::Valid;
  }

  //! An invalid distance.
  Distance::Distance() : p_distanceInMeters(Null) {
    SetDistance(Null, Meters);
  }

  /**
   * A distance of the value in the unit. Pixels have no size of their own
   * here and are taken as meters.
   */
  Distance::Distance(double distance, Units distanceUnit) : p_distanceInMeters(Null) {
    if (distanceUnit == Pixels) {
      distanceUnit = Meters;
    }
    SetDistance(distance, distanceUnit);
  }

  //! A distance of pixels at the given number of pixels per meter.
  Distance::Distance(double distanceInPixels, double pixelsPerMeter)
      : p_distanceInMeters(Null) {
    SetDistance(distanceInPixels / pixelsPerMeter, Meters);
  }

  Distance::Distance(Distance const &distanceToCopy) : p_distanceInMeters(Null) {
    SetDistance(distanceToCopy.GetMeters(), Meters);
  }

  Distance::~Distance() {
    p_distanceInMeters = Null;
  }

  void Distance::SetMeters(double distanceInMeters) {
    SetDistance(distanceInMeters, Meters);
  }

  void Distance::SetKilometers(double distanceInKilometers) {
    SetDistance(distanceInKilometers, Kilometers);
  }

  //! The distance in pixels at the given scale; Null for an invalid distance.
  double Distance::GetPixels(double pixelsPerMeter) const {
    if (!Valid()) {
      return Null;
    }
    return GetDistance(Meters) * pixelsPerMeter;
  }

  void Distance::SetPixels(double distanceInPixels, double pixelsPerMeter) {
    SetDistance(distanceInPixels / pixelsPerMeter, Meters);
  }

  bool Distance::operator>(Distance const &otherDistance) const {
    if (!Valid() || !otherDistance.Valid()) {
      throw iException::Message(iException::ProgrammerError,
          "Distance has not been initialized, you must initialize it first before "
          "comparing with another distance using [>]", "Distance", __LINE__);
    }
    return GetMeters() > otherDistance.GetMeters();
  }

  bool Distance::operator<(Distance const &otherDistance) const {
    if (!Valid() || !otherDistance.Valid()) {
      throw iException::Message(iException::ProgrammerError,
          "Distance has not been initialized, you must initialize it first before "
          "comparing with another distance using [<]", "Distance", __LINE__);
    }
    return GetMeters() < otherDistance.GetMeters();
  }

  Distance &Distance::operator=(Distance const &distanceToCopy) {
    if (this != &distanceToCopy) {
      SetDistance(distanceToCopy.GetMeters(), Meters);
    }
    return *this;
  }

  Distance Distance::operator+(Distance const &distanceToAdd) const {
    if (!Valid() || !distanceToAdd.Valid()) {
      return Distance();
    }
    return Distance(GetMeters() + distanceToAdd.GetMeters(), Meters);
  }

  //! The signed difference of the two distances.
  Displacement Distance::operator-(Distance const &distanceToSub) const {
    if (!Valid() || !distanceToSub.Valid()) {
      return Displacement();
    }
    return Displacement(GetMeters() - distanceToSub.GetMeters(), Displacement::Meters);
  }

  //! The ratio of the two distances; Null when either is invalid.
  double Distance::operator/(Distance const &distanceToDiv) const {
    if (!Valid() || !distanceToDiv.Valid()) {
      return Null;
    }
    return GetMeters() / distanceToDiv.GetMeters();
  }

  /**
   * The distance divided by a number. A special pixel value or a zero divisor
   * gives an invalid distance: there is no length to give.
   */
  Distance Distance::operator/(double const &valueToDiv) const {
    if (!Valid() || valueToDiv < ValidMinimum || valueToDiv == 0.0) {
      return Distance();
    }
    return Distance(GetMeters() / valueToDiv, Meters);
  }

  Distance Distance::operator*(double const &valueToMult) const {
    if (!Valid() || valueToMult < ValidMinimum) {
      return Distance();
    }
    return Distance(GetMeters() * valueToMult, Meters);
  }

  Distance operator*(double mult, Distance dist) {
    return dist * mult;
  }

  void Distance::operator+=(Distance const &distanceToAdd) {
    *this = *this + distanceToAdd;
  }

  void Distance::operator-=(Distance const &distanceToSub) {
    if (!Valid() || !distanceToSub.Valid()) {
      SetDistance(Null, Meters);
    }
    else {
      SetDistance(GetMeters() - distanceToSub.GetMeters(), Meters);
    }
  }

  void Distance::operator/=(double const &valueToDiv) {
    *this = *this / valueToDiv;
  }

  void Distance::operator*=(double const &valueToMult) {
    *this = *this * valueToMult;
  }

  //! The errors of GetDistance for a valid distance: pixels, or a unit number it does not know.
  void Distance::getUnitError(Units distanceUnit) {
    if (distanceUnit == Pixels) {
      throw iException::Message(iException::ProgrammerError,
                                "Cannot GetDistance with pixels, ask for another unit",
                                "Distance", __LINE__);
    }
    iString msg = "Distance does not understand the enumerated value [" +
                  iString(static_cast<int>(distanceUnit)) + "] as a unit";
    throw iException::Message(iException::ProgrammerError, msg, "Distance", __LINE__);
  }

  /**
   * Stores a value given in the unit. Any special pixel value makes the
   * distance invalid; a negative length is rejected. Nothing is stored when
   * the value is rejected.
   */
  void Distance::SetDistance(double const &distance, Units distanceUnit) {
    if (distance < ValidMinimum) {
      p_distanceInMeters = Null;
      return;
    }

    double meters = Null;
    switch (distanceUnit) {
      case Meters:
        meters = distance;
        break;
      case Kilometers:
        meters = distance * 1000.0;
        break;
      case Pixels:
        throw iException::Message(iException::ProgrammerError,
            "Cannot SetDistance with pixels, must convert to another unit first",
            "Distance", __LINE__);
    }

    if (meters == Null) {
      iString msg = "Distance does not understand the enumerated value [" +
                    iString(static_cast<int>(distanceUnit)) + "] as a unit";
      throw iException::Message(iException::ProgrammerError, msg, "Distance", __LINE__);
    }

    if (meters < 0.0) {
      iString msg = "Negative distances are not supported, the value [" +
                    iString(meters, 14) + " meters] cannot be stored in the Distance class";
      throw iException::Message(iException::ProgrammerError, msg, "Distance", __LINE__);
    }

    p_distanceInMeters = meters;
  }
}
