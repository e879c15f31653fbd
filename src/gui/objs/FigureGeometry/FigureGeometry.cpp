#include "FigureGeometry.h"

#include <string>
#include <utility>
#include <vector>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/CoordinateSequenceFactory.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Point.h>
#include <geos/geom/Polygon.h>
#include <geos/geom/prep/PreparedGeometry.h>
#include <geos/geom/prep/PreparedGeometryFactory.h>
#include <geos/util/GEOSException.h>

#include "iException.h"
#include "PolygonTools.h"

namespace Orva {

  namespace {
    [[noreturn]] void fail(std::string const &what, geos::util::GEOSException const &e) {
      throw iException::Message(iException::ProgrammerError,
                                what + " [" + std::string(e.what()) + "]", "FigureGeometry",
                                __LINE__);
    }

    [[noreturn]] void noGeometry(std::string const &what) {
      throw iException::Message(iException::ProgrammerError,
                                "Cannot compute the " + what + " of an empty figure",
                                "FigureGeometry", __LINE__);
    }
  }


  //! A figure without geometry.
  FigureGeometry::FigureGeometry() {
  }


  //! Takes over a geometry made elsewhere (for example RubberBandTool::geometry()); null is allowed.
  FigureGeometry::FigureGeometry(geos::geom::Geometry *owned) : m_geometry(owned) {
  }


  FigureGeometry::FigureGeometry(std::unique_ptr<geos::geom::Geometry> geometry)
    : m_geometry(std::move(geometry)) {
  }


  FigureGeometry::FigureGeometry(FigureGeometry &&other) noexcept
    : m_geometry(std::move(other.m_geometry)), m_prepared(std::move(other.m_prepared)) {
  }


  FigureGeometry &FigureGeometry::operator=(FigureGeometry &&other) noexcept {
    // The prepared form refers to the geometry: drop it first.
    m_prepared.reset();
    m_geometry = std::move(other.m_geometry);
    m_prepared = std::move(other.m_prepared);
    return *this;
  }


  FigureGeometry::~FigureGeometry() {
    m_prepared.reset();
  }


  /**
   * A polygon of the corners in order, closed by repeating the first. Fewer
   * than three corners, or corners GEOS cannot make a ring of, raise a
   * PROGRAMMER ERROR.
   */
  FigureGeometry FigureGeometry::polygon(QList<QPointF> const &corners) {
    if (corners.size() < 3) {
      throw iException::Message(iException::ProgrammerError,
                                "A polygon needs at least three corners, not [" +
                                std::to_string(corners.size()) + "]",
                                "FigureGeometry", __LINE__);
    }
    try {
      std::vector<geos::geom::Coordinate> coords;
      for (QPointF const &p : corners) coords.emplace_back(p.x(), p.y());
      coords.emplace_back(corners.first().x(), corners.first().y());
      std::unique_ptr<geos::geom::LinearRing> ring = globalFactory.createLinearRing(
          globalFactory.getCoordinateSequenceFactory()->create(std::move(coords)));
      return FigureGeometry(globalFactory.createPolygon(std::move(ring)));
    }
    catch (geos::util::GEOSException const &e) {
      fail("Unable to make a polygon of the corners", e);
    }
  }


  //! Hands the geometry to the caller, leaving this figure empty.
  std::unique_ptr<geos::geom::Geometry> FigureGeometry::release() {
    m_prepared.reset();
    return std::move(m_geometry);
  }


  /**
   * Whether the point lies strictly inside the figure (GEOS "within": in its
   * interior, not on its boundary). Nothing is inside an empty figure.
   */
  bool FigureGeometry::contains(double x, double y) const {
    if (!m_geometry) return false;
    try {
      if (!m_prepared) {
        m_prepared = geos::geom::prep::PreparedGeometryFactory::prepare(m_geometry.get());
      }
      std::unique_ptr<geos::geom::Point> point(
          globalFactory.createPoint(geos::geom::Coordinate(x, y)));
      return m_prepared->contains(point.get());
    }
    catch (geos::util::GEOSException const &e) {
      fail("Unable to test a point against the figure", e);
    }
  }


  //! The figure's area (0 for lines and empty figures).
  double FigureGeometry::area() const {
    if (!m_geometry) return 0.0;
    return m_geometry->getArea();
  }


  //! The figure's centroid; a PROGRAMMER ERROR for an empty figure.
  QPointF FigureGeometry::centroid() const {
    if (!m_geometry || m_geometry->isEmpty()) noGeometry("centroid");
    try {
      geos::geom::Coordinate c;
      if (!m_geometry->getCentroid(c)) noGeometry("centroid");
      return QPointF(c.x, c.y);
    }
    catch (geos::util::GEOSException const &e) {
      fail("Unable to compute the centroid of the figure", e);
    }
  }


  //! The figure's bounding box; a PROGRAMMER ERROR for an empty figure.
  QRectF FigureGeometry::envelope() const {
    if (!m_geometry || m_geometry->isEmpty()) noGeometry("envelope");
    geos::geom::Envelope const *e = m_geometry->getEnvelopeInternal();
    return QRectF(QPointF(e->getMinX(), e->getMinY()), QPointF(e->getMaxX(), e->getMaxY()));
  }
}
