#include "GroundGrid.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Angle.h"
#include "Camera.h"
#include "Distance.h"
#include "iException.h"
#include "iString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "Progress.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "UniversalGroundMap.h"

namespace Orva {

  namespace {
    iException &programmer(std::string const &text, int line) {
      return iException::Message(iException::ProgrammerError, text, "GroundGrid", line);
    }
  }

  /**
   * Allocates the cleared raster(s) of width x height bits and reads the
   * target's radii and ground limits from a Mapping group describing the
   * image: the camera's basic mapping, or the projection's own group.
   */
  GroundGrid::GroundGrid(UniversalGroundMap *gmap, bool splitLatLon, unsigned int width,
                         unsigned int height)
      : p_gridBits(0), p_latLineBits(0), p_lonLineBits(0), p_width(width), p_height(height),
        p_gridBytes(0), p_groundMap(gmap), p_minLatitude(0), p_minLongitude(0),
        p_maxLatitude(0), p_maxLongitude(0), p_mappingGroup(0), p_defaultStep(0.0),
        p_gridDrawn(false) {
    if (gmap == 0) throw programmer("GroundGrid needs a ground map", __LINE__);
    // Bit numbers are 32-bit products of the position.
    if ((unsigned long long) width * height >= (1ULL << 32)) {
      throw programmer("GroundGrid of [" + std::to_string(width) + "] by [" +
                       std::to_string(height) + "] pixels is too large", __LINE__);
    }
    p_gridBytes = (unsigned int) (std::ceil(width * height * 0.125) + 0.5);

    try {
      if (splitLatLon) {
        p_latLineBits = new unsigned char[p_gridBytes];
        p_lonLineBits = new unsigned char[p_gridBytes];
      }
      else {
        p_gridBits = new unsigned char[p_gridBytes];
      }
      clearRasters();

      if (gmap->GetCamera()) {
        Pvl map;
        gmap->GetCamera()->BasicMapping(map);
        p_mappingGroup = new PvlGroup(map.FindGroup("Mapping"));
      }
      else {
        p_mappingGroup = new PvlGroup(gmap->GetProjection()->Mapping());
      }
      PvlGroup &mapping = *p_mappingGroup;
      Distance equatorial(mapping["EquatorialRadius"][0].ToDouble(), Distance::Meters);
      Distance polar(mapping["PolarRadius"][0].ToDouble(), Distance::Meters);

      auto latitude = [&mapping](const char *name) {
        if (!mapping.HasKeyword(name)) return new Latitude();
        return new Latitude(mapping[name][0].ToDouble(), mapping, Angle::Degrees,
                            Latitude::AcceptAnyLatitude);
      };
      auto longitude = [&mapping](const char *name) {
        if (!mapping.HasKeyword(name)) return new Longitude();
        return new Longitude(mapping[name][0].ToDouble(), mapping, Angle::Degrees);
      };
      p_minLatitude = latitude("MinimumLatitude");
      p_maxLatitude = latitude("MaximumLatitude");
      p_minLongitude = longitude("MinimumLongitude");
      p_maxLongitude = longitude("MaximumLongitude");
      if (p_minLongitude->Valid() && p_maxLongitude->Valid() &&
          *p_minLongitude > *p_maxLongitude) {
        std::swap(p_minLongitude, p_maxLongitude);
      }

      double largest = std::max(equatorial.GetMeters(), polar.GetMeters());
      double resolution = gmap->GetCamera() ? gmap->GetCamera()->HighestImageResolution()
                                         : gmap->Resolution();
      p_defaultStep = resolution / largest * 10.0;
      // A step of 0 would never advance a walk.
      if (p_defaultStep <= 0.0) p_defaultStep = 10.0 / largest;
    }
    catch (...) {
      release();
      throw;
    }
  }

  //! Frees the limits, the mapping group and the rasters; the ground map stays.
  GroundGrid::~GroundGrid() {
    release();
  }

  void GroundGrid::release() {
    delete p_minLatitude;
    p_minLatitude = 0;
    delete p_minLongitude;
    p_minLongitude = 0;
    delete p_maxLatitude;
    p_maxLatitude = 0;
    delete p_maxLongitude;
    p_maxLongitude = 0;
    delete p_mappingGroup;
    p_mappingGroup = 0;
    delete[] p_gridBits;
    p_gridBits = 0;
    delete[] p_latLineBits;
    p_latLineBits = 0;
    delete[] p_lonLineBits;
    p_lonLineBits = 0;
  }

  void GroundGrid::clearRasters() {
    for (unsigned char *r : {p_gridBits, p_latLineBits, p_lonLineBits}) {
      if (r) std::memset(r, 0, p_gridBytes);
    }
  }

  //! CreateGrid with the default drawing resolution for both kinds of lines.
  void GroundGrid::CreateGrid(Latitude baseLat, Longitude baseLon, Angle latInc, Angle lonInc,
                              Progress *progress) {
    CreateGrid(baseLat, baseLon, latInc, lonInc, progress, Angle(), Angle());
  }

  /**
   * Draws the latitude lines base + k latInc and the longitude lines
   * base + k lonInc within the ground limits, each sampled every latRes of
   * longitude or lonRes of latitude (the default step when not positive).
   */
  void GroundGrid::CreateGrid(Latitude baseLat, Longitude baseLon, Angle latInc, Angle lonInc,
                              Progress *progress, Angle latRes, Angle lonRes) {
    if (!p_groundMap || (!p_gridBits && !p_latLineBits && !p_lonLineBits)) {
      throw programmer("GroundGrid::CreateGrid missing ground map or grid array", __LINE__);
    }
    // An increment that is not positive would never reach the last line.
    if (!latInc.Valid() || !lonInc.Valid() || latInc.GetAngle(Angle::Radians) <= 0.0 ||
        lonInc.GetAngle(Angle::Radians) <= 0.0) {
      throw programmer("GroundGrid::CreateGrid needs positive latitude and longitude "
                       "increments", __LINE__);
    }

    if (p_gridDrawn) clearRasters();

    std::vector<std::string> missing;
    if (!p_minLatitude || !p_minLatitude->Valid()) missing.push_back("MinimumLatitude");
    if (!p_maxLatitude || !p_maxLatitude->Valid()) missing.push_back("MaximumLatitude");
    if (!p_minLongitude || !p_minLongitude->Valid()) missing.push_back("MinimumLongitude");
    if (!p_maxLongitude || !p_maxLongitude->Valid()) missing.push_back("MaximumLongitude");
    if (!missing.empty()) {
      std::string names;
      for (std::string const &n : missing) names += (names.empty() ? "" : ",") + n;
      throw iException::Message(iException::ParseError,
                                "Could not determine values for [" + names +
                                "], please specify them explicitly", "GroundGrid", __LINE__);
    }

    p_gridDrawn = true;

    // Grid latitudes are base + k latInc in the group's latitude type; each
    // is converted to planetocentric once, as its line is walked.
    double inc = latInc.GetAngle(Angle::Degrees);
    double base = groupDegrees(baseLat);
    double startLat = base - std::floor((base - groupDegrees(*p_minLatitude)) / inc) * inc;
    double endLat = startLat + std::trunc((groupDegrees(*p_maxLatitude) - startLat) / inc) * inc;
    Angle lonOffset = lonInc * std::floor((baseLon - *p_minLongitude) / lonInc);
    Longitude startLon((baseLon - lonOffset).GetAngle(Angle::Degrees), Angle::Degrees);

    Angle defaultStep(p_defaultStep, Angle::Degrees);
    if (!latRes.Valid() || latRes.GetAngle(Angle::Radians) <= 0.0) latRes = defaultStep;
    if (!lonRes.Valid() || lonRes.GetAngle(Angle::Radians) <= 0.0) lonRes = defaultStep;

    Longitude endLon((startLon + lonInc * std::trunc((*p_maxLongitude - startLon) / lonInc))
                         .GetAngle(Angle::Degrees), Angle::Degrees);

    if (progress) {
      double steps = ((endLat - startLat) / inc + 1) + ((endLon - startLon) / lonInc + 1);
      if (!(steps > 0.0)) throw programmer("No gridlines would intersect the image", __LINE__);
      progress->SetMaximumSteps((int) (steps + 0.5));
      progress->CheckStatus();
    }

    for (int k = 0; startLat + k * inc <= endLat + inc / 2; k++) {
      walkLatitude(Latitude(startLat + k * inc, *p_mappingGroup, Angle::Degrees,
                            Latitude::AcceptAnyLatitude), latRes);
      if (progress) progress->CheckStatus();
    }
    for (Angle lon = startLon; lon <= endLon + lonInc / 2; lon = lon + lonInc) {
      walkLongitude(Longitude(lon), lonRes);
      if (progress) progress->CheckStatus();
    }
  }

  //! A latitude with the mapping group's radii at a planetocentric angle (no conversion).
  Latitude GroundGrid::latitudeAt(Angle const &planetocentric) const {
    Latitude lat(0.0, *p_mappingGroup, Angle::Degrees, Latitude::AcceptAnyLatitude);
    lat.SetPlanetocentric(planetocentric.GetAngle(Angle::Radians), Angle::Radians);
    return lat;
  }

  //! A planetocentric angle in degrees of the mapping group's latitude type.
  double GroundGrid::groupDegrees(Angle const &planetocentric) const {
    Latitude lat = latitudeAt(planetocentric);
    if (iString((*p_mappingGroup)["LatitudeType"][0]) == "Planetographic") {
      return lat.GetPlanetographic(Angle::Degrees);
    }
    return lat.GetPlanetocentric(Angle::Degrees);
  }

  //! One latitude line across the longitude limits, sampled every step.
  void GroundGrid::walkLatitude(Latitude const &lat, Angle const &step) {
    unsigned int previousX = 0, previousY = 0;
    bool previousValid = false;
    for (Angle lon = *p_minLongitude; lon <= *p_maxLongitude; lon = lon + step) {
      unsigned int x = 0, y = 0;
      bool valid = GetXY(lat, Longitude(lon), x, y);
      if (valid && previousValid && (x != previousX || y != previousY)) {
        DrawLineOnGrid(previousX, previousY, x, y, true);
      }
      previousX = x;
      previousY = y;
      previousValid = valid;
    }
  }

  //! One longitude line across the latitude limits, sampled every step.
  void GroundGrid::walkLongitude(Longitude const &lon, Angle const &step) {
    unsigned int previousX = 0, previousY = 0;
    bool previousValid = false;
    Latitude at = latitudeAt(*p_minLatitude);
    for (Angle lat = *p_minLatitude; lat <= *p_maxLatitude; lat = lat + step) {
      at.SetPlanetocentric(lat.GetAngle(Angle::Radians), Angle::Radians);
      unsigned int x = 0, y = 0;
      bool valid = GetXY(at, lon, x, y);
      if (valid && previousValid && (x != previousX || y != previousY)) {
        DrawLineOnGrid(previousX, previousY, x, y, false);
      }
      previousX = x;
      previousY = y;
      previousValid = valid;
    }
  }

  //! Replaces the limits given as valid angles, and orders each pair.
  void GroundGrid::SetGroundLimits(Latitude minLat, Longitude minLon, Latitude maxLat,
                                   Longitude maxLon) {
    if (minLat.Valid()) *p_minLatitude = minLat;
    if (maxLat.Valid()) *p_maxLatitude = maxLat;
    if (minLon.Valid()) *p_minLongitude = minLon;
    if (maxLon.Valid()) *p_maxLongitude = maxLon;
    if (p_minLatitude->Valid() && p_maxLatitude->Valid() && *p_minLatitude > *p_maxLatitude) {
      std::swap(p_minLatitude, p_maxLatitude);
    }
    if (p_minLongitude->Valid() && p_maxLongitude->Valid() &&
        *p_minLongitude > *p_maxLongitude) {
      std::swap(p_minLongitude, p_maxLongitude);
    }
  }

  /**
   * Draws the lines of the minimum and maximum latitude and longitude (one
   * line of each kind when the two limits are equal), adding to the rasters.
   */
  void GroundGrid::WalkBoundary() {
    Angle step(p_defaultStep, Angle::Degrees);
    Angle latRange = *p_maxLatitude - *p_minLatitude;
    for (Angle lat = *p_minLatitude; lat <= *p_maxLatitude; lat = lat + latRange) {
      walkLatitude(latitudeAt(lat), step);
      if (!(latRange.GetAngle(Angle::Radians) > 0.0)) break;
    }
    Angle lonRange = *p_maxLongitude - *p_minLongitude;
    for (Angle lon = *p_minLongitude; lon <= *p_maxLongitude; lon = lon + lonRange) {
      walkLongitude(Longitude(lon), step);
      if (!(lonRange.GetAngle(Angle::Radians) > 0.0)) break;
    }
  }

  /**
   * The raster pixel of a ground point: false when it does not map into the
   * image, or lies before the first pixel (x and y untouched) or past the
   * last one (x and y written).
   */
  bool GroundGrid::GetXY(Latitude lat, Longitude lon, unsigned int &x, unsigned int &y) {
    if (!p_groundMap) return false;
    if (!p_groundMap->SetGround(lat, lon)) return false;
    if (p_groundMap->Sample() < 0.5 || p_groundMap->Line() < 0.5) return false;
    x = (unsigned int) (p_groundMap->Sample() - 0.5);
    y = (unsigned int) (p_groundMap->Line() - 0.5);
    return x < p_width && y < p_height;
  }

  /**
   * Sets one pixel per column from (x1, y1) to (x2, y2); a segment within
   * one column sets only its first pixel.
   */
  void GroundGrid::DrawLineOnGrid(unsigned int x1, unsigned int y1, unsigned int x2,
                                  unsigned int y2, bool isLatLine) {
    SetGridBit(x1, y1, isLatLine);
    if (x1 == x2) return;
    double slope = double(int(y2) - int(y1)) / double(int(x2) - int(x1));
    double intercept = y1 - x1 * slope;
    long long step = x2 > x1 ? 1 : -1;
    for (long long x = (long long) x1 + step; ; x += step) {
      SetGridBit((unsigned int) x, (unsigned int) (slope * x + intercept + 0.5), isLatLine);
      if (x == (long long) x2) break;
    }
  }

  //! The raster of a kind of line; a PROGRAMMER ERROR when it does not exist.
  unsigned char *GroundGrid::raster(bool latGrid, const char *operation) {
    unsigned char *r = p_gridBits ? p_gridBits : (latGrid ? p_latLineBits : p_lonLineBits);
    if (!r) {
      throw programmer(std::string("GroundGrid::") + operation + " no grids available",
                       __LINE__);
    }
    return r;
  }

  //! Sets the bit of pixel (x, y); past the raster's end nothing happens.
  void GroundGrid::SetGridBit(unsigned int x, unsigned int y, bool latGrid) {
    unsigned int bit = x + y * p_width;
    if (bit / 8 >= p_gridBytes) return;
    raster(latGrid, "SetGridBit")[bit / 8] |= (unsigned char) (1 << (bit % 8));
  }

  //! The bit of pixel (x, y); false past the raster's end.
  bool GroundGrid::GetGridBit(unsigned int x, unsigned int y, bool latGrid) {
    unsigned int bit = x + y * p_width;
    if (bit / 8 >= p_gridBytes) return false;
    return (raster(latGrid, "GetGridBit")[bit / 8] >> (bit % 8)) & 1;
  }

  //! The combined raster's bit, or the latitude lines' when split; false outside.
  bool GroundGrid::PixelOnGrid(int x, int y) {
    return PixelOnGrid(x, y, true);
  }

  //! The bit of the chosen raster; false outside.
  bool GroundGrid::PixelOnGrid(int x, int y, bool latGrid) {
    if (x < 0 || y < 0 || x >= (long long) p_width || y >= (long long) p_height) return false;
    return GetGridBit(x, y, latGrid);
  }
}
