#include "Latitude.h"

#include <cmath>

#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "iException.h"
#include "iString.h"

namespace Orva {

  //! An invalid latitude without radii.
  Latitude::Latitude() : Angle(), p_errors(AcceptAnyLatitude) {
  }

  //! A planetocentric latitude of the value in the unit, without radii.
  Latitude::Latitude(double latitude, Angle::Units latitudeUnits, ErrorChecking errors)
      : Angle(), p_errors(errors) {
    SetPlanetocentric(latitude, latitudeUnits);
  }

  //! A planetocentric latitude of the angle, without radii.
  Latitude::Latitude(Angle latitude, ErrorChecking errors) : Angle(), p_errors(errors) {
    SetPlanetocentric(latitude.GetAngle(Radians), Radians);
  }

  /**
   * A latitude of the given type on a target with the given radii, so that
   * it can convert between planetocentric and planetographic values.
   */
  Latitude::Latitude(double latitude, Distance equatorialRadius, Distance polarRadius,
                     CoordinateType latType, Angle::Units latitudeUnits,
                     ErrorChecking errors)
      : Angle(latitude, latitudeUnits), p_equatorialRadius(equatorialRadius),
        p_polarRadius(polarRadius), p_errors(errors) {
    if (latType == Planetocentric) {
      SetPlanetocentric(latitude, latitudeUnits);
    }
    else if (latType == Planetographic) {
      SetPlanetographic(latitude, latitudeUnits);
    }
    else {
      iString msg = "Enumeration value [" + iString(static_cast<int>(latType)) +
                    "] is not a valid CoordinateType";
      throw iException::Message(iException::ProgrammerError, msg, "Latitude", __LINE__);
    }
  }

  /**
   * A latitude of the value in the unit, with radii and latitude type from a
   * Mapping group (EquatorialRadius, PolarRadius, LatitudeType).
   */
  Latitude::Latitude(double latitude, PvlGroup mapping, Angle::Units latitudeUnits,
                     ErrorChecking errors)
      : Angle(latitude, latitudeUnits), p_errors(errors) {
    initFromMapping(mapping, latitude, latitudeUnits);
  }

  //! A latitude of the angle, with radii and latitude type from a Mapping group.
  Latitude::Latitude(Angle latitude, PvlGroup mapping, ErrorChecking errors)
      : Angle(latitude), p_errors(errors) {
    initFromMapping(mapping, latitude.GetAngle(Radians), Radians);
  }

  Latitude::Latitude(Latitude const &latitudeToCopy)
      : Angle(latitudeToCopy), p_equatorialRadius(latitudeToCopy.p_equatorialRadius),
        p_polarRadius(latitudeToCopy.p_polarRadius), p_errors(latitudeToCopy.p_errors) {
  }

  Latitude::~Latitude() {
    p_equatorialRadius.reset();
    p_polarRadius.reset();
  }

  //! Reads the radii and the latitude type of a Mapping group and sets the value.
  void Latitude::initFromMapping(PvlGroup &mapping, double latitude,
                                 Angle::Units latitudeUnits) {
    p_equatorialRadius = Distance(iString(mapping["EquatorialRadius"][0]).ToDouble(),
                                  Distance::Meters);
    p_polarRadius = Distance(iString(mapping["PolarRadius"][0]).ToDouble(),
                             Distance::Meters);

    iString latType = mapping["LatitudeType"][0];
    if (latType == "Planetographic") {
      SetPlanetographic(latitude, latitudeUnits);
    }
    else if (latType == "Planetocentric") {
      SetPlanetocentric(latitude, latitudeUnits);
    }
    else {
      iString msg = "Latitude type [" + latType + "] is not recognized";
      throw iException::Message(iException::ProgrammerError, msg, "Latitude", __LINE__);
    }
  }

  //! The planetocentric latitude in the unit; Null when invalid.
  double Latitude::GetPlanetocentric(Angle::Units units) const {
    return GetAngle(units);
  }

  void Latitude::SetPlanetocentric(double latitude, Angle::Units units) {
    SetAngle(latitude, units);
  }

  /**
   * The planetographic latitude in the unit, from the stored planetocentric
   * one: atan(tan(lat) * (a / c)^2) with a the equatorial and c the polar
   * radius.
   */
  double Latitude::GetPlanetographic(Angle::Units units) const {
    if (!p_equatorialRadius || !p_polarRadius) {
      iString msg = "Latitude [" + iString(GetPlanetocentric(Angle::Degrees), 14) +
                    " degrees] cannot be converted to Planetographic without the planetary "
                    "radii, please use the other Latitude constructor";
      throw iException::Message(iException::ProgrammerError, msg, "Latitude", __LINE__);
    }

    if (!Valid()) {
      throw iException::Message(iException::ProgrammerError,
                                "Invalid planetographic latitudes are not currently supported",
                                "Latitude", __LINE__);
    }

    if (*this > Angle(90.0, Angle::Degrees) || *this < Angle(-90.0, Angle::Degrees)) {
      throw iException::Message(iException::ProgrammerError,
                                "Latitudes outside of the -90/90 range cannot be converted "
                                "between Planetographic and Planetocentric",
                                "Latitude", __LINE__);
    }

    double ratio = *p_equatorialRadius / *p_polarRadius;
    double ographic = std::atan(std::tan(GetAngle(Radians)) * ratio * ratio);
    return Angle(ographic, Angle::Radians).GetAngle(units);
  }

  /**
   * Stores a planetographic latitude given in the unit as the planetocentric
   * latitude atan(r * (r * tan(lat))), r being polar over equatorial radius.
   */
  void Latitude::SetPlanetographic(double latitude, Angle::Units units) {
    if (!p_equatorialRadius || !p_polarRadius) {
      iString msg = "Latitude [" + iString(latitude, 14) + "] cannot be converted to "
                    "Planetocentic without the planetary radii, please use the other "
                    "Latitude constructor";
      throw iException::Message(iException::ProgrammerError, msg, "Latitude", __LINE__);
    }

    if (latitude < ValidMinimum) {
      throw iException::Message(iException::ProgrammerError,
                                "Invalid planetographic latitudes are not currently supported",
                                "Latitude", __LINE__);
    }

    Angle graphic(latitude, units);
    if (graphic > Angle(90.0, Angle::Degrees) || graphic < Angle(-90.0, Angle::Degrees)) {
      throw iException::Message(iException::ProgrammerError,
                                "Latitudes outside of the -90/90 range cannot be converted "
                                "between Planetographic and Planetocentric",
                                "Latitude", __LINE__);
    }

    double ratio = *p_polarRadius / *p_equatorialRadius;
    double ocentric = std::atan(ratio * (ratio * std::tan(graphic.GetAngle(Radians))));
    SetAngle(ocentric, Angle::Radians);
  }

  /**
   * Stores the value through Angle::SetAngle, after rejecting values beyond
   * the poles when the mode asks for it.
   */
  void Latitude::SetAngle(double angle, Angle::Units const &units) {
    if (angle >= ValidMinimum && p_errors != 0 && p_errors != 1) {
      Angle tmpAngle(angle, units);
      if (tmpAngle > Angle(90.0, Angle::Degrees) || tmpAngle < Angle(-90.0, Angle::Degrees)) {
        iString msg = "Latitudes past 90 degrees are not valid. The latitude [" +
                      iString(tmpAngle.GetAngle(Angle::Degrees), 14) +
                      " degrees] is not allowed";
        throw iException::Message(iException::ProgrammerError, msg, "Latitude", __LINE__);
      }
    }
    Angle::SetAngle(angle, units);
  }

  /**
   * True when this latitude lies between the minimum and the maximum,
   * inclusive (widened by 2^-52 degrees on both sides).
   */
  bool Latitude::IsInRange(Latitude min, Latitude max) const {
    if (min > max) {
      iString msg = "Minimum latitude [" + iString(min.GetAngle(Angle::Degrees), 14) +
                    "] degrees is greater than maximum latitude [" +
                    iString(max.GetAngle(Angle::Degrees), 14) + "] degrees";
      throw iException::Message(iException::UserError, msg, "Latitude", __LINE__);
    }

    Angle epsilon(2.220446049250313e-16, Angle::Degrees);
    Latitude lower(min - epsilon, AcceptAnyLatitude);
    Latitude upper(max + epsilon, AcceptAnyLatitude);
    return *this >= lower && *this <= upper;
  }

  Latitude &Latitude::operator=(Latitude const &latitudeToCopy) {
    if (this == &latitudeToCopy) {
      return *this;
    }
    p_equatorialRadius = latitudeToCopy.p_equatorialRadius;
    p_polarRadius = latitudeToCopy.p_polarRadius;
    p_errors = latitudeToCopy.p_errors;
    SetPlanetocentric(latitudeToCopy.GetAngle(Radians), Radians);
    return *this;
  }
}
