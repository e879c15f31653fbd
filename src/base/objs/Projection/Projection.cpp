/*
 * Holds the state of a map projection and converts between ground, projection and world
 * coordinates. The constructor fills the state from a label's Mapping group and keeps a copy of
 * that group, from which the Mapping methods later build their output. SetGround and SetCoordinate
 * here map longitude to x and latitude to y; the universal methods convert latitude type,
 * longitude direction and domain around them, and the world methods pass through the mapper if one
 * is set. The static helpers wrap longitudes, convert latitudes, format angles and look up target
 * radii, and need no projection object.
 */
#include "Projection.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "Displacement.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "WorldMapper.h"

namespace Orva {

  namespace {
    const double DegToRad = 0.017453292519943295;
    const double RadToDeg = 57.29577951308232;
    const double Pi = 3.141592653589793;
    const double HalfPi = 1.5707963267948966;

    // The caller passes its own line number, so the error points at the failed test and not at
    // this helper.
    iException &projectionError(std::string const &message, int line) {
      return iException::Message(iException::ProjectionError, message, "Projection", line);
    }

    //! The whole part and the rest of a non-negative value.
    double splitWhole(double value, double &rest) {
      double whole = std::floor(value);
      rest = value - whole;
      return whole;
    }

    /**
     * Records one corner coordinate in a Mapping group. A keyword that
     * already holds this value stays as written; one of another value is
     * replaced, so that every later look-up sees the new corner.
     */
    void setCorner(PvlGroup &mapping, const char *name, double meters) {
      if (mapping.HasKeyword(name)) {
        std::string text = mapping[name][0];
        char *end = nullptr;
        double current = std::strtod(text.c_str(), &end);
        // The whole text has to read as a number for the keyword to stay: "10.0" is kept for 10
        // meters, while text with trailing characters or no number at all is replaced.
        if (end != text.c_str() && *end == '\0' && current == meters) return;
      }
      mapping.AddKeyword(PvlKeyword(name, iString(meters), "meters"), PvlContainer::Replace);
    }

    // Runs ahead of the conversions to int in ToDMS and ToHMS, which have no defined result for
    // infinity or a value that is not a number.
    void refuseNonFinite(double angle, std::string const &form) {
      if (!std::isfinite(angle)) {
        throw iException::Message(iException::ProgrammerError,
            "Unable to write the angle [" + iString(angle) + "] in " + form +
            ": it is not a finite number", "Projection", __LINE__);
      }
    }
  }

  Projection::Projection(Pvl &label) : m_mapper(nullptr), m_latitude(0.0), m_longitude(0.0),
      m_good(false), m_latitudeType(Planetocentric), m_longitudeDirection(PositiveEast),
      m_longitudeDomain(360), m_equatorialRadius(0.0), m_polarRadius(0.0),
      m_eccentricity(0.0), m_sky(false), m_groundRangeGood(false), m_minimumLatitude(0.0),
      m_maximumLatitude(0.0), m_minimumLongitude(0.0), m_maximumLongitude(0.0),
      m_minimumX(DBL_MAX), m_maximumX(-DBL_MAX), m_minimumY(DBL_MAX), m_maximumY(-DBL_MAX),
      m_mappingGrp("Mapping"), m_rotation(0.0), m_x(0.0), m_y(0.0) {
    // An iException raised while the group is read leaves the constructor as the one error about
    // [Mapping]. Other exception types pass through unchanged.
    try {
      readMapping(label);
    }
    catch (iException &) {
      throw projectionError("Invalid label group [Mapping]", __LINE__);
    }
  }

  void Projection::readMapping(Pvl &label) {
    PvlGroup &mapGroup = label.FindGroup("Mapping", Pvl::Traverse);
    // This copy is what SetUpperLeftCorner changes and Mapping reads, so neither of them touches
    // the caller's label.
    m_mappingGrp = mapGroup;

    // The radii in the label are used only as a pair. With just one of them present, both come
    // from the kernel through TargetName, so two sources are never mixed.
    if (mapGroup.HasKeyword("EquatorialRadius") && mapGroup.HasKeyword("PolarRadius")) {
      m_equatorialRadius = mapGroup["EquatorialRadius"][0].ToDouble();
      m_polarRadius = mapGroup["PolarRadius"][0].ToDouble();
    }
    else if (!mapGroup.HasKeyword("TargetName")) {
      throw projectionError("No target radii available through keywords "
                            "[EquatorialRadius and PolarRadius] or [TargetName].", __LINE__);
    }
    else {
      PvlGroup radii = TargetRadii(mapGroup["TargetName"][0]);
      m_equatorialRadius = radii["EquatorialRadius"][0].ToDouble();
      m_polarRadius = radii["PolarRadius"][0].ToDouble();
    }

    if (m_equatorialRadius <= 0.0) {
      throw projectionError("Invalid value for keyword [EquatorialRadius] it must be "
                            "greater than zero", __LINE__);
    }
    if (m_polarRadius <= 0.0) {
      throw projectionError("Invalid value for keyword [PolarRadius] it must be "
                            "greater than zero", __LINE__);
    }

    // The words for latitude type, direction and domain are compared exactly, including upper and
    // lower case; "planetocentric" is refused.
    std::string latType = mapGroup["LatitudeType"][0];
    if (latType == "Planetographic") {
      m_latitudeType = Planetographic;
    }
    else if (latType == "Planetocentric") {
      m_latitudeType = Planetocentric;
    }
    else {
      throw projectionError("Invalid value for keyword [LatitudeType] must be "
                            "[Planetographic or Planetocentric]", __LINE__);
    }

    std::string lonDir = mapGroup["LongitudeDirection"][0];
    if (lonDir == "PositiveWest") {
      m_longitudeDirection = PositiveWest;
    }
    else if (lonDir == "PositiveEast") {
      m_longitudeDirection = PositiveEast;
    }
    else {
      throw projectionError("Invalid value for keyword [LongitudeDirection] must be "
                            "[PositiveWest or PositiveEast]", __LINE__);
    }

    std::string lonDom = mapGroup["LongitudeDomain"][0];
    if (lonDom == "360") {
      m_longitudeDomain = 360;
    }
    else if (lonDom == "180") {
      m_longitudeDomain = 180;
    }
    else {
      throw projectionError("Invalid value for keyword [LongitudeDomain] must be "
                            "[180 or 360]", __LINE__);
    }

    // The ground range is optional and counts only when all four keywords are there. If one is
    // missing, the other three are ignored without an error and XYRange returns false.
    m_groundRangeGood = false;
    if (mapGroup.HasKeyword("MinimumLatitude") && mapGroup.HasKeyword("MaximumLatitude") &&
        mapGroup.HasKeyword("MinimumLongitude") && mapGroup.HasKeyword("MaximumLongitude")) {
      m_minimumLatitude = mapGroup["MinimumLatitude"][0].ToDouble();
      m_maximumLatitude = mapGroup["MaximumLatitude"][0].ToDouble();
      m_minimumLongitude = mapGroup["MinimumLongitude"][0].ToDouble();
      m_maximumLongitude = mapGroup["MaximumLongitude"][0].ToDouble();

      if (m_minimumLatitude < -90.0 || m_minimumLatitude > 90.0) {
        throw projectionError("[MinimumLatitude] of [" + iString(m_minimumLatitude) +
                              "] is outside the range of [-90:90]", __LINE__);
      }
      if (m_maximumLatitude < -90.0 || m_maximumLatitude > 90.0) {
        throw projectionError("[MaximumLatitude] of [" + iString(m_maximumLatitude) +
                              "] is outside the range of [-90:90]", __LINE__);
      }
      // Equal limits are refused too, so an accepted range has a height and a width greater than
      // zero.
      if (m_minimumLatitude >= m_maximumLatitude) {
        throw projectionError("[MinimumLatitude,MaximumLatitude] of [" +
                              iString(m_minimumLatitude) + "," + iString(m_maximumLatitude) +
                              "] are not properly ordered", __LINE__);
      }
      if (m_minimumLongitude >= m_maximumLongitude) {
        throw projectionError("[MinimumLongitude,MaximumLongitude] of [" +
                              iString(m_minimumLongitude) + "," +
                              iString(m_maximumLongitude) + "] are not properly ordered",
                              __LINE__);
      }
      // Set after the last test, so the flag stands for limits that passed all of them.
      m_groundRangeGood = true;
    }

    m_rotation = 0.0;
    if (mapGroup.HasKeyword("Rotation")) m_rotation = mapGroup["Rotation"][0].ToDouble();

    m_good = false;
    // The limits start the wrong way round, so that the first point given to XYRangeCheck becomes
    // both minimum and maximum.
    m_minimumX = DBL_MAX;
    m_maximumX = -DBL_MAX;
    m_minimumY = DBL_MAX;
    m_maximumY = -DBL_MAX;
    // Equal radii give 0, a sphere. A polar radius half the equatorial one gives the square root
    // of 0.75, about 0.866.
    m_eccentricity = std::sqrt(1.0 - m_polarRadius * m_polarRadius /
                                     (m_equatorialRadius * m_equatorialRadius));
    m_mapper = nullptr;

    m_sky = false;
    if (mapGroup.HasKeyword("TargetName")) {
      // TargetName is compared in upper case, so "Sky" and "sky" count as well.
      m_sky = iString::UpCase(mapGroup["TargetName"][0]) == "SKY";
    }
  }

  Projection::~Projection() {
    delete m_mapper;
  }

  // ---------------------------------------------------------------------------
  // The base mapping: the identity projection

  bool Projection::SetGround(const double lat, const double lon) {
    m_latitude = lat;
    m_longitude = lon;
    // Longitude and latitude serve as x and y in degrees, and the label's rotation is applied as
    // they are stored.
    SetComputedXY(lon, lat);
    return true;
  }

  bool Projection::SetCoordinate(const double x, const double y) {
    SetXY(x, y);
    m_latitude = m_y;
    m_longitude = m_x;
    return true;
  }

  // The limits are the ground range itself, with longitude as x. Without a ground range the four
  // arguments keep the values they came with, so the caller must test the result before using
  // them.
  bool Projection::XYRange(double &minX, double &maxX, double &minY, double &maxY) {
    if (!m_groundRangeGood) return false;
    minX = m_minimumLongitude;
    maxX = m_maximumLongitude;
    minY = m_minimumLatitude;
    maxY = m_maximumLatitude;
    return true;
  }

  // Scale reads this latitude; 0 is the equator, where the local radius equals the equatorial
  // radius.
  double Projection::TrueScaleLatitude() const {
    return 0.0;
  }

  bool Projection::IsEquatorialCylindrical() {
    return false;
  }

  // Builds a new group from the stored copy in a fixed order, leaving out keywords not named here.
  // Corners set through SetUpperLeftCorner show up in it, because they were written to that copy.
  PvlGroup Projection::Mapping() {
    PvlGroup mapping("Mapping");
    if (m_mappingGrp.HasKeyword("TargetName")) {
      mapping.AddKeyword(m_mappingGrp["TargetName"]);
    }
    for (char const *name : {"ProjectionName", "EquatorialRadius", "PolarRadius",
                             "LatitudeType", "LongitudeDirection", "LongitudeDomain"}) {
      mapping.AddKeyword(m_mappingGrp[name]);
    }
    for (char const *name : {"PixelResolution", "Scale", "UpperLeftCornerX",
                             "UpperLeftCornerY"}) {
      if (m_mappingGrp.HasKeyword(name)) mapping.AddKeyword(m_mappingGrp[name]);
    }
    if (HasGroundRange()) {
      for (char const *name : {"MinimumLatitude", "MaximumLatitude", "MinimumLongitude",
                               "MaximumLongitude"}) {
        mapping.AddKeyword(m_mappingGrp[name]);
      }
    }
    if (m_mappingGrp.HasKeyword("Rotation")) mapping.AddKeyword(m_mappingGrp["Rotation"]);
    return mapping;
  }

  // Without a ground range the group comes back empty but still named Mapping; MappingLongitudes
  // does the same.
  PvlGroup Projection::MappingLatitudes() {
    PvlGroup mapping("Mapping");
    if (HasGroundRange()) {
      mapping.AddKeyword(m_mappingGrp["MinimumLatitude"]);
      mapping.AddKeyword(m_mappingGrp["MaximumLatitude"]);
    }
    return mapping;
  }

  PvlGroup Projection::MappingLongitudes() {
    PvlGroup mapping("Mapping");
    if (HasGroundRange()) {
      mapping.AddKeyword(m_mappingGrp["MinimumLongitude"]);
      mapping.AddKeyword(m_mappingGrp["MaximumLongitude"]);
    }
    return mapping;
  }

  // The values are compared exactly, with no tolerance. Rotation, longitude domain, ground range
  // and corners play no part, so projections that differ only in those are equal. Two projections
  // without a mapper agree in resolution, as both report 1.0.
  bool Projection::operator==(const Projection &proj) {
    if (EquatorialRadius() != proj.EquatorialRadius()) return false;
    if (PolarRadius() != proj.PolarRadius()) return false;
    if (IsPlanetocentric() != proj.IsPlanetocentric()) return false;
    if (IsPositiveWest() != proj.IsPositiveWest()) return false;
    if (Resolution() != proj.Resolution()) return false;
    if (ProjectionName() != proj.ProjectionName()) return false;
    return true;
  }

  bool Projection::operator!=(const Projection &proj) {
    return !(*this == proj);
  }

  // ---------------------------------------------------------------------------
  // Universal ground, rotation and world coordinates

  bool Projection::SetUniversalGround(const double lat, const double lon) {
    // Universal means planetocentric latitude and longitude positive to the east. The direction is
    // changed before the domain is applied: with PositiveWest and domain 360, longitude 30 becomes
    // -30 and then 330. UniversalLongitude turns 330 back into 30.
    double longitude = IsPositiveWest() ? -lon : lon;
    m_longitude = Has180Domain() ? To180Domain(longitude) : To360Domain(longitude);
    m_latitude = IsPlanetocentric() ? lat : ToPlanetographic(lat);
    return SetGround(m_latitude, m_longitude);
  }

  // Stores a computed point after turning the axes by the rotation, which is in degrees. With a
  // rotation of 90 the point (1, 0) is stored as (0, -1), and GetX and GetY give (1, 0) back.
  // Without rotation the values are stored exactly, with no rounding from sine and cosine.
  void Projection::SetComputedXY(double x, double y) {
    if (m_rotation == 0.0) {
      m_x = x;
      m_y = y;
      return;
    }
    double rot = m_rotation * Pi / 180.0;
    m_x = x * std::cos(rot) + y * std::sin(rot);
    m_y = y * std::cos(rot) - x * std::sin(rot);
  }

  // Takes coordinates that are already in the rotated system, so no rotation is applied. Passing
  // freshly computed values here would make GetX and GetY turn them back by an angle they never
  // had.
  void Projection::SetXY(double x, double y) {
    m_x = x;
    m_y = y;
  }

  // Undoes the rotation of SetComputedXY; GetY does the same for the other axis. The two formulas
  // need the stored m_x and m_y together, so both must belong to the same point.
  double Projection::GetX() const {
    if (m_rotation == 0.0) return m_x;
    double rot = m_rotation * Pi / 180.0;
    return m_x * std::cos(rot) - m_y * std::sin(rot);
  }

  double Projection::GetY() const {
    if (m_rotation == 0.0) return m_y;
    double rot = m_rotation * Pi / 180.0;
    return m_y * std::cos(rot) + m_x * std::sin(rot);
  }

  // Widens the x and y limits by one ground point and moves the current position to it. A point
  // that leaves m_good false does not count. The comparisons use the stored, rotated coordinates.
  void Projection::XYRangeCheck(const double latitude, const double longitude) {
    SetGround(latitude, longitude);
    if (!m_good) return;
    // These four tests are independent and not joined by else, because the first point has to set
    // the minimum and the maximum alike.
    if (m_x < m_minimumX) m_minimumX = m_x;
    if (m_x > m_maximumX) m_maximumX = m_x;
    if (m_y < m_minimumY) m_minimumY = m_y;
    if (m_y > m_maximumY) m_maximumY = m_y;
  }

  // Without a mapper, world and projection coordinates are the same numbers, a rule the other
  // world methods also follow.
  bool Projection::SetWorld(const double worldX, const double worldY) {
    double x = worldX;
    double y = worldY;
    if (m_mapper) {
      x = m_mapper->ProjectionX(worldX);
      y = m_mapper->ProjectionY(worldY);
    }
    return SetCoordinate(x, y);
  }

  // Converts the stored, rotated x of the current point, not the value GetX returns.
  double Projection::WorldX() const {
    return m_mapper ? m_mapper->WorldX(m_x) : m_x;
  }

  double Projection::WorldY() const {
    return m_mapper ? m_mapper->WorldY(m_y) : m_y;
  }

  double Projection::ToWorldX(const double projectionX) const {
    return m_mapper ? m_mapper->WorldX(projectionX) : projectionX;
  }

  double Projection::ToWorldY(const double projectionY) const {
    return m_mapper ? m_mapper->WorldY(projectionY) : projectionY;
  }

  double Projection::ToProjectionX(const double worldX) const {
    return m_mapper ? m_mapper->ProjectionX(worldX) : worldX;
  }

  double Projection::ToProjectionY(const double worldY) const {
    return m_mapper ? m_mapper->ProjectionY(worldY) : worldY;
  }

  double Projection::Resolution() const {
    return m_mapper ? m_mapper->Resolution() : 1.0;
  }

  double Projection::Scale() const {
    if (!m_mapper) return 1.0;
    double lat = TrueScaleLatitude() * Pi / 180.0;
    double a = m_equatorialRadius;
    double b = m_polarRadius;
    // At latitude 0 this reduces to a * b / b, the equatorial radius. With a radius of 1000000 and
    // a resolution of 100 the scale is then 10000.
    double localRadius = a * b / std::sqrt(std::pow(b * std::cos(lat), 2) +
                                           std::pow(a * std::sin(lat), 2));
    return localRadius / m_mapper->Resolution();
  }

  // Records both corners in meters in the stored group, from where Mapping hands them out.
  void Projection::SetUpperLeftCorner(const Displacement &x, const Displacement &y) {
    setCorner(m_mappingGrp, "UpperLeftCornerX", x.GetMeters());
    setCorner(m_mappingGrp, "UpperLeftCornerY", y.GetMeters());
  }

  // Passing the mapper already in use keeps it, and passing null returns to world coordinates
  // equal to projection coordinates. The mapper must come from new and must not be deleted by the
  // caller or given to a second projection, since the destructor deletes it as well.
  void Projection::SetWorldMapper(WorldMapper *mapper) {
    // The projection owns its mapper, so one that is replaced goes with it.
    if (mapper != m_mapper) delete m_mapper;
    m_mapper = mapper;
  }

  // ---------------------------------------------------------------------------
  // Latitudes, longitudes and radii

  double Projection::UniversalLatitude() {
    return IsPlanetocentric() ? m_latitude : ToPlanetocentric(m_latitude);
  }

  double Projection::UniversalLongitude() {
    // The result is positive east in the 0 to 360 range, whatever direction and domain the
    // projection itself uses.
    double lon = IsPositiveWest() ? -m_longitude : m_longitude;
    return To360Domain(lon);
  }

  double Projection::LocalRadius(double lat) const {
    double a = m_equatorialRadius;
    double b = m_polarRadius;
    double phi = lat * Pi / 180.0;
    // The distance from the center to the ellipse: latitude 0 gives the equatorial radius a, and
    // latitude 90 gives a * b / a, the polar radius b.
    return a * b / std::sqrt(std::pow(a * std::sin(phi), 2) + std::pow(b * std::cos(phi), 2));
  }

  double Projection::LocalRadius() const {
    return LocalRadius(m_latitude);
  }

  double Projection::ToPlanetographic(const double lat) const {
    return ToPlanetographic(lat, m_equatorialRadius, m_polarRadius);
  }

  double Projection::ToPlanetocentric(const double lat) const {
    return ToPlanetocentric(lat, m_equatorialRadius, m_polarRadius);
  }

  double Projection::ToPlanetographic(double lat, double eRadius, double pRadius) {
    // The tangent has no finite value at the poles, so 90 and -90 are returned as they are. The
    // negated comparison also sends back values beyond the poles and those that are not a number.
    if (!(std::fabs(lat) < 90.0)) return lat;
    double ratio = eRadius / pRadius;
    // The tangent grows by the squared ratio of the radii. With radii 2 and 1, latitude 45 has
    // tangent 1, which becomes 4 and gives about 75.96 degrees.
    return std::atan(std::tan(lat * DegToRad) * ratio * ratio) * RadToDeg;
  }

  // The inverse of ToPlanetographic, with the ratio turned over: for radii 2 and 1, 75.96 degrees
  // goes back to 45. The poles and values outside them are again returned unchanged.
  double Projection::ToPlanetocentric(double lat, double eRadius, double pRadius) {
    if (!(std::fabs(lat) < 90.0)) return lat;
    double ratio = pRadius / eRadius;
    return std::atan(std::tan(lat * DegToRad) * ratio * ratio) * RadToDeg;
  }

  /**
   * Wraps into [0, 360] by whole turns at once, with the results a loop of
   * single turns would give: values below 0 end at or above 0 (-360 gives 0),
   * values above 360 end at or below 360 (720 gives 360).
   */
  double Projection::To360Domain(const double lon) {
    if (!std::isfinite(lon)) return lon;
    if (lon < 0.0) {
      // The remainder keeps the sign of lon, so -390 leaves -30 and becomes 330. A remainder of
      // zero returns a plain 0.0 and not the negative zero fmod would give.
      double rest = std::fmod(lon, 360.0);
      return rest < 0.0 ? rest + 360.0 : 0.0;
    }
    if (lon > 360.0) {
      double rest = std::fmod(lon, 360.0);
      return rest == 0.0 ? 360.0 : rest;
    }
    return lon;
  }

  /**
   * Wraps into [-180, 180] by whole turns at once, as a loop of single turns
   * would: -540 gives -180 and 540 gives 180; both ends stay as they are.
   */
  double Projection::To180Domain(const double lon) {
    if (!std::isfinite(lon)) return lon;
    if (lon < -180.0) {
      // Shifting by 180 first makes whole turns fall on the end of the range: -190 becomes -10,
      // and adding 180 gives 170. The branch for large values mirrors this, so 190 gives -170.
      double rest = std::fmod(lon + 180.0, 360.0);
      return rest == 0.0 ? -180.0 : rest + 180.0;
    }
    if (lon > 180.0) {
      double rest = std::fmod(lon - 180.0, 360.0);
      return rest == 0.0 ? 180.0 : rest - 180.0;
    }
    return lon;
  }

  namespace {
    // Changing direction is a change of sign followed by wrapping, and the same step leads back,
    // so one helper serves both directions. Longitude 30 gives 330 in domain 360 and -30 in domain
    // 180.
    double negatedInDomain(double lon, int domain) {
      if (domain == 360) return Projection::To360Domain(-lon);
      if (domain == 180) return Projection::To180Domain(-lon);
      throw iException::Message(iException::ProgrammerError,
                                "Domain [" + iString(domain) + "] is not 180 or 360.",
                                "Projection", __LINE__);
    }
  }

  double Projection::ToPositiveWest(const double lon, const int domain) {
    return negatedInDomain(lon, domain);
  }

  double Projection::ToPositiveEast(const double lon, const int domain) {
    return negatedInDomain(lon, domain);
  }

  // This and the next two methods return the words readMapping accepts, so their results can be
  // written to a label and read again.
  std::string Projection::LatitudeTypeString() const {
    return IsPlanetocentric() ? "Planetocentric" : "Planetographic";
  }

  std::string Projection::LongitudeDirectionString() const {
    return IsPositiveWest() ? "PositiveWest" : "PositiveEast";
  }

  std::string Projection::LongitudeDomainString() const {
    return Has360Domain() ? "360" : "180";
  }

  // ---------------------------------------------------------------------------
  // Ellipsoid functions

  double Projection::e4Compute() const {
    double e = m_eccentricity;
    // Depends on the eccentricity alone; a sphere, with e at 0, gives 1.
    return std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e));
  }

  // The caller passes sine and cosine of the same latitude, so neither is computed again. On a
  // sphere the root is 1 and the result is cosphi itself.
  double Projection::mCompute(const double sinphi, const double cosphi) const {
    double es = m_eccentricity * sinphi;
    return cosphi / std::sqrt(1.0 - es * es);
  }

  double Projection::tCompute(const double phi, const double sinphi) const {
    // The latitude phi is in radians and sinphi must be its sine. Within DBL_EPSILON of either
    // pole the result is 0, with no tangent taken. At phi 0 the power is 1 and the result is the
    // tangent of 45 degrees, 1.
    if (HalfPi - std::fabs(phi) < DBL_EPSILON) return 0.0;
    double e = m_eccentricity;
    double c = e * sinphi;
    return std::tan(0.5 * (HalfPi - phi)) / std::pow((1.0 - c) / (1.0 + c), 0.5 * e);
  }

  // Finds the latitude in radians whose tCompute value is t. The unknown latitude also stands on
  // the right-hand side, so it starts from the value for a sphere and repeats the formula until
  // two results differ by at most 1.0e-10. For t of 1 the start is already 0 and the first pass
  // confirms it.
  double Projection::phi2Compute(const double t) const {
    double e = m_eccentricity;
    double phi = HalfPi - 2.0 * std::atan(t);
    for (int test = 1; test <= 44; test++) {
      double c = e * std::sin(phi);
      double next = HalfPi - 2.0 * std::atan(t * std::pow((1.0 - c) / (1.0 + c), 0.5 * e));
      bool converged = std::fabs(next - phi) <= 1.0e-10;
      phi = next;
      if (converged) return phi;
    }
    // Reached when 44 passes have not settled, which includes a t that is not a number, because
    // comparisons with it stay false.
    throw projectionError("Failed to converge in Projection::tCompute", __LINE__);
  }

  // ---------------------------------------------------------------------------
  // Text forms of angles

  double Projection::ToHours(double angle) {
    // A full turn of 360 degrees is 24 hours, so 90 degrees gives 6.
    return angle / 15.0;
  }

  std::string Projection::ToDMS(double angle) {
    refuseNonFinite(angle, "degrees, minutes and seconds");
    // The sign is taken off first, because splitWhole expects a value of zero or more; it is put
    // back in front of the finished text.
    if (angle < 0.0) return "-" + ToDMS(-angle);
    // Negative zero is no negative angle: its degrees are written "0", not "-0".
    if (angle == 0.0) angle = 0.0;

    double rest;
    // Degrees stay a double, since an angle of any finite size is accepted and might not fit an
    // int. Minutes and seconds are below 60 and do fit.
    double degrees = splitWhole(angle, rest);
    // The product is computed before splitWhole writes to rest, so the same variable can carry the
    // remaining fraction from one unit to the next.
    int minutes = static_cast<int>(splitWhole(rest * 60.0, rest));
    int seconds = static_cast<int>(splitWhole(rest * 60.0, rest));
    int thousandths = static_cast<int>(std::floor(rest * 1000.0 + 0.5));

    // Rounding can give 1000 thousandths, and the carry may run through all units, so the order
    // from small to large matters. 29.9999999 splits into 29, 59, 59 and 1000 and ends as "30 00m
    // 00.000s".
    if (thousandths >= 1000) {
      thousandths -= 1000;
      seconds++;
    }
    if (seconds >= 60) {
      seconds -= 60;
      minutes++;
    }
    if (minutes >= 60) {
      minutes -= 60;
      degrees += 1.0;
    }

    // The largest double has 309 digits before the point, which this buffer holds along with
    // minutes and seconds.
    char text[400];
    std::snprintf(text, sizeof text, "%.0f %02dm %02d.%03ds", degrees, minutes, seconds,
                  thousandths);
    return text;
  }

  std::string Projection::ToHMS(double angle) {
    refuseNonFinite(angle, "hours, minutes and seconds");
    double rest;
    // Wrapping first keeps the angle from 0 to 360, so no sign is needed and hours fit an int: -15
    // becomes 345 and gives 23 hours, 187.5 gives "12h 30m 00.000s".
    int hours = static_cast<int>(splitWhole(ToHours(To360Domain(angle)), rest));
    int minutes = static_cast<int>(splitWhole(rest * 60.0, rest));
    int seconds = static_cast<int>(splitWhole(rest * 60.0, rest));
    int thousandths = static_cast<int>(rest * 1000.0 + 0.5);

    // The same carry as in ToDMS, but hours are not wrapped again: 360 degrees, or an angle that
    // rounds up to it, is written as 24h.
    if (thousandths > 999) {
      thousandths -= 1000;
      seconds++;
    }
    if (seconds > 59) {
      seconds -= 60;
      minutes++;
    }
    if (minutes > 59) {
      minutes -= 60;
      hours++;
    }

    char text[64];
    std::snprintf(text, sizeof text, "%02dh %02dm %02d.%03ds", hours, minutes, seconds,
                  thousandths);
    return text;
  }

  // ---------------------------------------------------------------------------
  // Target radii from the planetary-constants kernel

  PvlGroup Projection::TargetRadii(std::string target) {
    NaifStatus::CheckErrors();
    SpiceInt code = 0;
    SpiceBoolean found = SPICEFALSE;
    bodn2c_c(target.c_str(), &code, &found);
    NaifStatus::CheckErrors();
    // An unknown name is reported through found and not as a toolkit error, so it needs a test of
    // its own.
    if (!found) {
      throw iException::Message(iException::IoError,
                                "Could not convert target name [" + target + "] to NAIF code",
                                "Projection", __LINE__);
    }

    Filename kernel("$Base/kernels/pck/pck?????.tpc");
    // The version has to be settled before Expanded is called, because furnsh_c needs the name of
    // one file and not a pattern.
    kernel.HighestVersion();
    std::string kernelName = kernel.Expanded();

    furnsh_c(kernelName.c_str());
    NaifStatus::CheckErrors();

    // Read at most three values, so a kernel holding more cannot overrun the
    // buffer; fewer than three leaves the radii unknown.
    SpiceDouble radii[3] = {0.0, 0.0, 0.0};
    SpiceInt count = 0;
    // The pool variable is named after the body code; Mars, code 499, has its radii under
    // BODY499_RADII.
    std::string variable = "BODY" + iString(static_cast<int>(code)) + "_RADII";
    gdpool_c(variable.c_str(), 0, 3, &count, radii, &found);
    // The values are already in the local array, so the kernel can go. Unloading before the test
    // below keeps it from staying loaded when the radii are missing.
    unload_c(kernelName.c_str());
    NaifStatus::CheckErrors();

    if (!found || count < 3) {
      throw iException::Message(iException::IoError,
                                "Could not find the radii of target [" + target +
                                "] in the planetary constants kernel [" + kernelName + "]",
                                "Projection", __LINE__);
    }

    PvlGroup mapping("Mapping");
    mapping.AddKeyword(PvlKeyword("TargetName", target));
    // The kernel lists three semi-axes in kilometers, with the polar one last; the second
    // equatorial axis is not used. A radius of 3396.19 becomes 3396190 meters.
    mapping.AddKeyword(PvlKeyword("EquatorialRadius", iString(radii[0] * 1000.0), "meters"));
    mapping.AddKeyword(PvlKeyword("PolarRadius", iString(radii[2] * 1000.0), "meters"));
    return mapping;
  }

  // Completes mapGroup in place and also returns it. If both radii are present nothing is looked
  // up, and cubeLab is not read at all.
  PvlGroup Projection::TargetRadii(Pvl &cubeLab, PvlGroup &mapGroup) {
    if (mapGroup.HasKeyword("EquatorialRadius") && mapGroup.HasKeyword("PolarRadius")) {
      return mapGroup;
    }
    // A single radius is removed before both are added from the kernel, so the pair comes from one
    // source and no keyword appears twice.
    if (mapGroup.HasKeyword("EquatorialRadius")) mapGroup.DeleteKeyword("EquatorialRadius");
    if (mapGroup.HasKeyword("PolarRadius")) mapGroup.DeleteKeyword("PolarRadius");

    PvlGroup &inst = cubeLab.FindGroup("Instrument", Pvl::Traverse);
    // The target comes from the cube's Instrument group; a TargetName in mapGroup is neither used
    // nor changed.
    PvlGroup radii = TargetRadii(inst["TargetName"][0]);
    mapGroup.AddKeyword(PvlKeyword("EquatorialRadius", radii["EquatorialRadius"][0], "meters"));
    mapGroup.AddKeyword(PvlKeyword("PolarRadius", radii["PolarRadius"][0], "meters"));
    return mapGroup;
  }
}
