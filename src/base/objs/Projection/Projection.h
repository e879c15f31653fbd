#ifndef Projection_h
#define Projection_h

#include <string>

#include "PvlGroup.h"

namespace Orva {
  class Displacement;
  class Pvl;
  class WorldMapper;

  /**
   * The abstract base of every map projection.
   *
   * The constructor validates the label's Mapping group (target radii,
   * latitude type, longitude direction and domain, optional ground range and
   * rotation) and keeps a copy of it. Concrete projections, which live in
   * plug-in libraries made by ProjectionFactory, implement the forward
   * mapping (SetGround: latitude and longitude in the projection's own
   * conventions to projection x and y) and the inverse (SetCoordinate). The
   * base holds the current point, turns universal ground coordinates into the
   * projection's conventions, rotates the projection plane, maps projection
   * coordinates to world coordinates through an owned WorldMapper and grows
   * the x/y extent of a ground range.
   *
   * Angles are in degrees and lengths in meters unless stated otherwise.
   */
  class Projection {
    public:
      enum LatitudeType {
        Planetographic = 0,
        Planetocentric = 1
      };

      enum LongitudeDirection {
        PositiveEast = 0,
        PositiveWest = 1
      };

      explicit Projection(Pvl &label);
      virtual ~Projection();

      // The mapping itself; the base forms are the identity projection
      // (x = longitude, y = latitude).
      virtual bool SetGround(const double lat, const double lon);
      virtual bool SetCoordinate(const double x, const double y);
      virtual bool XYRange(double &minX, double &maxX, double &minY, double &maxY);
      virtual double TrueScaleLatitude() const;
      virtual PvlGroup Mapping();
      virtual PvlGroup MappingLatitudes();
      virtual PvlGroup MappingLongitudes();
      virtual bool operator==(const Projection &proj);
      virtual bool IsEquatorialCylindrical();
      //! The name of the concrete projection.
      virtual std::string ProjectionName() const = 0;
      //! The concrete projection's version text.
      virtual std::string Version() const = 0;

      bool operator!=(const Projection &proj);

      // Universal ground and world coordinates
      bool SetUniversalGround(const double lat, const double lon);
      bool SetWorld(const double worldX, const double worldY);
      double WorldX() const;
      double WorldY() const;
      double ToWorldX(const double projectionX) const;
      double ToWorldY(const double projectionY) const;
      double ToProjectionX(const double worldX) const;
      double ToProjectionY(const double worldY) const;
      double Resolution() const;
      double Scale() const;
      void SetUpperLeftCorner(const Displacement &x, const Displacement &y);
      //! Installs the world mapper; the projection owns it from then on.
      void SetWorldMapper(WorldMapper *mapper);

      // The current point
      bool IsGood() const { return m_good; }
      double Latitude() const { return m_latitude; }
      double Longitude() const { return m_longitude; }
      double XCoordinate() const { return m_x; }
      double YCoordinate() const { return m_y; }
      double UniversalLatitude();
      double UniversalLongitude();
      double LocalRadius(double lat) const;
      double LocalRadius() const;

      // The Mapping group's values
      bool IsSky() const { return m_sky; }
      double EquatorialRadius() const { return m_equatorialRadius; }
      double PolarRadius() const { return m_polarRadius; }
      double Eccentricity() const { return m_eccentricity; }
      bool IsPlanetocentric() const { return m_latitudeType == Planetocentric; }
      bool IsPlanetographic() const { return m_latitudeType == Planetographic; }
      bool IsPositiveEast() const { return m_longitudeDirection == PositiveEast; }
      bool IsPositiveWest() const { return m_longitudeDirection == PositiveWest; }
      bool Has180Domain() const { return m_longitudeDomain == 180; }
      bool Has360Domain() const { return m_longitudeDomain == 360; }
      bool HasGroundRange() const { return m_groundRangeGood; }
      double MinimumLatitude() const { return m_minimumLatitude; }
      double MaximumLatitude() const { return m_maximumLatitude; }
      double MinimumLongitude() const { return m_minimumLongitude; }
      double MaximumLongitude() const { return m_maximumLongitude; }
      double Rotation() const { return m_rotation; }
      std::string LatitudeTypeString() const;
      std::string LongitudeDirectionString() const;
      std::string LongitudeDomainString() const;

      // Conversions
      double ToPlanetographic(const double lat) const;
      double ToPlanetocentric(const double lat) const;
      static double ToPlanetographic(double lat, double eRadius, double pRadius);
      static double ToPlanetocentric(double lat, double eRadius, double pRadius);
      static double To360Domain(const double lon);
      static double To180Domain(const double lon);
      static double ToPositiveWest(const double lon, const int domain);
      static double ToPositiveEast(const double lon, const int domain);
      static double ToHours(double angle);
      static std::string ToDMS(double angle);
      static std::string ToHMS(double angle);
      static PvlGroup TargetRadii(std::string target);
      static PvlGroup TargetRadii(Pvl &cubeLab, PvlGroup &mapGroup);

      // Ellipsoid functions of the ellipsoidal projection formulas (radians)
      double e4Compute() const;
      double mCompute(const double sinphi, const double cosphi) const;
      double tCompute(const double phi, const double sinphi) const;
      double phi2Compute(const double t) const;

    protected:
      void SetComputedXY(double x, double y);
      void SetXY(double x, double y);
      double GetX() const;
      double GetY() const;
      void XYRangeCheck(const double latitude, const double longitude);

      WorldMapper *m_mapper;
      double m_latitude;
      double m_longitude;
      bool m_good;
      LatitudeType m_latitudeType;
      LongitudeDirection m_longitudeDirection;
      int m_longitudeDomain;
      double m_equatorialRadius;
      double m_polarRadius;
      double m_eccentricity;
      bool m_sky;
      bool m_groundRangeGood;
      double m_minimumLatitude;
      double m_maximumLatitude;
      double m_minimumLongitude;
      double m_maximumLongitude;
      double m_minimumX;
      double m_maximumX;
      double m_minimumY;
      double m_maximumY;
      PvlGroup m_mappingGrp;

    private:
      Projection(Projection const &) = delete;
      Projection &operator=(Projection const &) = delete;

      void readMapping(Pvl &label);

      double m_rotation;
      double m_x;
      double m_y;
  };
}

#endif
