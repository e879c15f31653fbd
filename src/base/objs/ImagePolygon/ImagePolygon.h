#ifndef ImagePolygon_h
#define ImagePolygon_h

#include <fstream>
#include <iosfwd>
#include <string>
#include <vector>

#include <geos/geom/Coordinate.h>

#include "Blob.h"

namespace geos {
  namespace geom {
    class CoordinateArraySequence;
    class MultiPolygon;
  }
}

namespace Orva {
  class Brick;
  class Cube;
  class Pvl;
  class UniversalGroundMap;

  /**
   * The footprint of a cube: the outline, in universal latitude and
   * longitude, of the part of the image that sees the target. Create() walks
   * the edge of the valid image area clockwise, refines the edge points to
   * sub-pixel accuracy, converts them to ground coordinates, takes the ring
   * around a visible pole and splits it at the 0/360 meridian. The footprint
   * is stored in a cube as the blob "Footprint" of type "Polygon" holding its
   * WKT text.
   */
  class ImagePolygon : public Blob {
    public:
      ImagePolygon();
      ~ImagePolygon() override;

      ImagePolygon(ImagePolygon const &) = delete;
      ImagePolygon &operator=(ImagePolygon const &) = delete;

      void Create(Cube &cube, int sampleIncrement = 1, int lineIncrement = 1,
                  int startSample = 1, int startLine = 1, int numSamples = 0,
                  int numLines = 0, int band = 1, bool increasePrecision = false);

      //! The footprint (owned); null before Create() or a read.
      geos::geom::MultiPolygon *Polygons() { return p_polygons; }

      void SetEmissionLimit(double limit) { p_emissionLimit = limit; }
      void SetIncidenceLimit(double limit) { p_incidenceLimit = limit; }
      void SetEllipsoidLimb(bool ellipsoid) { p_ellipsoidLimb = ellipsoid; }
      void SetSubpixelAccuracy(int divisions) { p_subpixelAccuracy = divisions; }

      double validSampleDim();
      double validLineDim();

      //! (x2 - x1)^2 + (y2 - y1)^2.
      static double DistanceSquared(geos::geom::Coordinate const *p1,
                                    geos::geom::Coordinate const *p2);

    public:
      void ReadData(std::istream &stream) override;
      void WriteInit() override;
      void WriteData(std::fstream &stream) override;

    private:
      using Coordinate = geos::geom::Coordinate;

      void initCube(Cube &cube, int startSample, int startLine, int numSamples,
                    int numLines, int band);
      bool SetImage(double sample, double line);
      bool InsideImage(double sample, double line) const;
      bool IsLimb();

      Coordinate FindFirstPoint();
      Coordinate FindNextPoint(Coordinate *current, Coordinate last, int turns);
      Coordinate FindBestPoint(Coordinate *current, Coordinate found, Coordinate last);
      Coordinate FixCornerSkip(Coordinate *current, Coordinate found);
      void MoveBackInsideImage(double &sample, double &line, double sampleStep,
                               double lineStep) const;
      void WalkPoly();
      void FindSubpixel(std::vector<Coordinate> &points);
      void calcImageBorderCoordinates();

      void FixPolePoly(std::vector<Coordinate> *crossings);
      void Fix360Poly();

      bool poleInImage(double latitude);
      bool cameraAnglesExceedLimits();

      Cube *p_cube;
      bool p_pixelTest;
      Brick *p_pixelBuffer;
      geos::geom::CoordinateArraySequence *p_lonLatPoints;
      geos::geom::MultiPolygon *p_polygons;
      std::string p_polygonText;
      UniversalGroundMap *p_groundMap;
      Coordinate *p_leftBorder;
      Coordinate *p_rightBorder;
      Coordinate *p_topBorder;
      Coordinate *p_bottomBorder;
      int p_startSample;
      int p_startLine;
      int p_endSample;
      int p_endLine;
      int p_sampleIncrement;
      int p_lineIncrement;
      double p_emissionLimit;
      double p_incidenceLimit;
      bool p_ellipsoidLimb;
      int p_subpixelAccuracy;

      friend class ImagePolygonTester;
  };
}

#endif
