#ifndef FigureGeometry_h
#define FigureGeometry_h

#include <memory>

#include <QList>
#include <QPointF>
#include <QRectF>

namespace geos {
  namespace geom {
    class Geometry;
  }
  namespace geom {
    namespace prep {
      class PreparedGeometry;
    }
  }
}

namespace Orva {

  /**
   * One GEOS geometry of a figure drawn on a viewport (or of a region in cube
   * coordinates), owned through a std::unique_ptr, with the few questions the
   * viewer tools ask of it: is a point strictly inside, what is its area, its
   * centroid and its bounding box. A figure may be empty (no geometry), as
   * the rubber band gives for figures it cannot turn into a geometry; the
   * questions then have answers that say so (nothing inside, area 0) or raise
   * a PROGRAMMER ERROR where no answer exists (centroid, envelope).
   *
   * GEOS failures become PROGRAMMER ERRORs with the GEOS text in brackets.
   */
  class FigureGeometry {
    public:
      FigureGeometry();
      explicit FigureGeometry(geos::geom::Geometry *owned);
      explicit FigureGeometry(std::unique_ptr<geos::geom::Geometry> geometry);
      FigureGeometry(FigureGeometry &&other) noexcept;
      FigureGeometry &operator=(FigureGeometry &&other) noexcept;
      ~FigureGeometry();

      FigureGeometry(FigureGeometry const &) = delete;
      FigureGeometry &operator=(FigureGeometry const &) = delete;

      static FigureGeometry polygon(QList<QPointF> const &corners);

      //! Whether there is no geometry.
      bool isNull() const { return !m_geometry; }
      //! The geometry, still owned by this object; null when there is none.
      geos::geom::Geometry const *geometry() const { return m_geometry.get(); }
      std::unique_ptr<geos::geom::Geometry> release();

      bool contains(double x, double y) const;
      double area() const;
      QPointF centroid() const;
      QRectF envelope() const;

    private:
      std::unique_ptr<geos::geom::Geometry> m_geometry;
      //! The inside test's prepared form, made on the first test.
      mutable std::unique_ptr<geos::geom::prep::PreparedGeometry> m_prepared;
  };
}

#endif
