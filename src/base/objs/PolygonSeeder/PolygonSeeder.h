#ifndef PolygonSeeder_h
#define PolygonSeeder_h

#include <string>
#include <vector>

#include "Pvl.h"
#include "PvlGroup.h"

namespace geos {
  namespace geom {
    class Envelope;
    class MultiPolygon;
    class Point;
  }
}

namespace Orva {
  class Projection;

  /**
   * The base of the point-seeding models. It reads the keywords every seeder
   * shares from the group "PolygonSeederAlgorithm" (Name, MinimumThickness,
   * MinimumArea), offers the standard area and thickness tests, reports its
   * parameters and keeps the keywords of the definition nobody has read.
   */
  class PolygonSeeder {
    public:
      explicit PolygonSeeder(Pvl &pvl);
      PolygonSeeder(PolygonSeeder const &other);
      virtual ~PolygonSeeder();

      /**
       * Seeds points in a polygon given in longitude/latitude, returning new
       * points the caller owns; the projection (when not null) is the one the
       * seeder may work in.
       */
      virtual std::vector<geos::geom::Point *> Seed(const geos::geom::MultiPolygon *multiPoly,
                                                    Projection *proj) = 0;

      virtual PvlGroup PluginParameters(std::string grpName);
      virtual void Parse(Pvl &pvl);

      std::string StandardTests(const geos::geom::MultiPolygon *multiPoly,
                                const geos::geom::Envelope *polyBoundBox);
      Pvl InvalidInput();
      double MinimumThickness();
      double MinimumArea();

      PolygonSeeder &operator=(PolygonSeeder const &other);

    protected:
      //! The definition less the keywords that a Parse has read.
      Pvl *invalidInput;

    private:
      void parseShared(Pvl &pvl);

      std::string p_algorithmName;
      double p_minimumThickness;
      double p_minimumArea;
  };
}

#endif
