// A polygon seeder plug-in for the seeder factory tests: a grid seeder that
// reads one keyword of its own ("Spacing") and says which routine made it.
#include <memory>
#include <vector>

#include <geos/geom/Envelope.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>

#include "iString.h"
#include "PolygonSeeder.h"
#include "PolygonTools.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace {
  // Lays a square grid over the bounding box of the polygons and keeps the cell centres that lie
  // inside them. The cell side is Spacing, in the units of the polygon's coordinates.
  class GridSeeder : public Orva::PolygonSeeder {
    public:
      GridSeeder(Orva::Pvl &pvl, std::string const &source)
          : Orva::PolygonSeeder(pvl), m_spacing(1.0), m_source(source) {
        // The base constructor cannot reach this class's override, so Parse is called here, after
        // m_spacing has its default of 1.0.
        Parse(pvl);
      }

      void Parse(Orva::Pvl &pvl) override {
        Orva::PolygonSeeder::Parse(pvl);
        Orva::PvlGroup &algo = pvl.FindGroup("PolygonSeederAlgorithm", Orva::Pvl::Traverse);
        if (algo.HasKeyword("Spacing")) {
          m_spacing = Orva::iString(std::string(algo.FindKeyword("Spacing")[0])).ToDouble();
        }
        // Spacing is also taken out of invalidInput, as this class has now read it; the check
        // skips a group that does not hold it.
        Orva::PvlGroup &left = invalidInput->FindGroup("PolygonSeederAlgorithm",
                                                      Orva::Pvl::Traverse);
        if (left.HasKeyword("Spacing")) left.DeleteKeyword("Spacing");
      }

      std::vector<geos::geom::Point *> Seed(const geos::geom::MultiPolygon *multiPoly,
                                            Orva::Projection *) override {
        std::vector<geos::geom::Point *> points;
        const geos::geom::Envelope *env = multiPoly->getEnvelopeInternal();
        // Starting half a step in puts points at cell centres: an extent of 0 to 3 with spacing 1
        // gives 0.5, 1.5 and 2.5. An extent of half a spacing or less gives none.
        for (double y = env->getMinY() + m_spacing / 2; y < env->getMaxY(); y += m_spacing) {
          for (double x = env->getMinX() + m_spacing / 2; x < env->getMaxX(); x += m_spacing) {
            geos::geom::Coordinate c(x, y);
            std::unique_ptr<geos::geom::Point> p(Orva::globalFactory.createPoint(c));
            // A point on the boundary is not contained and is dropped. Kept points are released to
            // the caller, who must delete them; the others are freed here.
            if (multiPoly->contains(p.get())) points.push_back(p.release());
          }
        }
        return points;
      }

      // Reports the spacing in use, even when it is the default.
      Orva::PvlGroup PluginParameters(std::string grpName) override {
        Orva::PvlGroup group = Orva::PolygonSeeder::PluginParameters(grpName);
        group.AddKeyword(Orva::PvlKeyword("Spacing", Orva::iString(m_spacing)));
        group.AddKeyword(Orva::PvlKeyword("Source", m_source));
        return group;
      }

    private:
      double m_spacing;
      std::string m_source;
  };
}

extern "C" Orva::PolygonSeeder *GridSeederPlugin(Orva::Pvl &pvl) {
  return new GridSeeder(pvl, "installed");
}

extern "C" Orva::PolygonSeeder *LocalGridSeederPlugin(Orva::Pvl &pvl) {
  return new GridSeeder(pvl, "local");
}
