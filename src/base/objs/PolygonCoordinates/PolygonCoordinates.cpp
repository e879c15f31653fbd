#include "PolygonCoordinates.h"

#include <cmath>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateFilter.h>
#include <geos/geom/Geometry.h>

namespace Orva {
  namespace PolygonCoordinates {

    namespace {
      //! Notes whether a vertex with an x or y that is not finite was seen.
      class FiniteFilter : public geos::geom::CoordinateFilter {
        public:
          void filter_ro(const geos::geom::Coordinate *c) override {
            if (!std::isfinite(c->x) || !std::isfinite(c->y)) m_allFinite = false;
          }
          bool allFinite() const { return m_allFinite; }

        private:
          bool m_allFinite = true;
      };
    }

    bool allFinite(const geos::geom::Geometry &geometry) {
      FiniteFilter filter;
      geometry.apply_ro(&filter);
      return filter.allFinite();
    }
  }
}
