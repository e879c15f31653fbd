/*
 * Builds a map grid as line segments that are children of one graphics item, all within the
 * constructor. The mapping's ground range, the base point and the increments give the first and
 * last line in each direction. Nested walks then feed the points of each line to a shared tracer,
 * which projects them and adds the segments. The bounding rectangle is taken from those children
 * afterwards, and the item itself paints nothing.
 */
#include "GridGraphicsItem.h"

#include <cmath>
#include <functional>
#include <limits>

#include <QGraphicsLineItem>
#include <QPen>

#include "Angle.h"
#include "iString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MosaicSceneWidget.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  namespace {
    /**
     * One grid line: successive ground points (radians) joined by segments
     * where they map, drawn one pixel wide at every zoom (a cosmetic pen).
     */
    class LineTracer {
      public:
        LineTracer(Projection *projection, QGraphicsItem *parent)
            : m_projection(projection), m_parent(parent), m_hasPrevious(false) {}

        void restart() { m_hasPrevious = false; }

        void point(double latRadians, double lonRadians) {
          if (!m_projection->SetUniversalGround(latRadians * 180.0 / M_PI,
                                                lonRadians * 180.0 / M_PI)) {
            // A point that does not map breaks the line, so no segment is drawn across the gap.
            m_hasPrevious = false;
            return;
          }
          // Scene y grows downwards while projection y grows upwards, hence the sign change.
          QPointF p(m_projection->XCoordinate(), -m_projection->YCoordinate());
          // Neighbours that project onto the same spot, as at a pole, add no zero-length segment.
          if (m_hasPrevious && (p.x() != m_previous.x() || p.y() != m_previous.y())) {
            // The parent item owns the segment and deletes it with itself.
            QGraphicsLineItem *segment = new QGraphicsLineItem(QLineF(m_previous, p), m_parent);
            segment->setPen(QPen(Qt::black, 0));
          }
          m_previous = p;
          m_hasPrevious = true;
        }

      private:
        Projection *m_projection;
        QGraphicsItem *m_parent;
        bool m_hasPrevious;
        QPointF m_previous;
    };

    /**
     * Walks from start in steps while the value is not end + step, clamping
     * the last value onto end.
     */
    void walk(double start, double end, double step, std::function<void(double)> const &at) {
      double value = start;
      while (true) {
        // The exact comparison ends the loop despite rounding, because a value clamped to end
        // becomes exactly end + step next. From 0 to 10 in steps of 4, the visits are 0, 4, 8 and
        // 10.
        if (value == end + step) break;
        if (value > end) value = end;
        at(value);
        value = value + step;
      }
    }
  }

  /**
   * Traces the grid of the base's lattice over the projection's ground
   * range, about density segments in all; without projection the grid is
   * empty. The caller adds the item to a scene.
   */
  GridGraphicsItem::GridGraphicsItem(Latitude baseLat, Longitude baseLon, Angle latInc,
                                     Angle lonInc, MosaicSceneWidget *scene, int density)
      : QGraphicsItem(nullptr) {
    setZValue(std::numeric_limits<double>::max());

    Projection *projection = scene ? scene->getProjection() : nullptr;
    if (projection) {
      PvlGroup mapping = projection->Mapping();
      auto value = [&mapping](char const *key) {
        return iString(mapping[key][0]).ToDouble();
      };
      Latitude minLat(value("MinimumLatitude"), mapping, Angle::Degrees);
      Latitude maxLat(value("MaximumLatitude"), mapping, Angle::Degrees);
      Longitude minLon(value("MinimumLongitude"), mapping, Angle::Degrees);
      Longitude maxLon(value("MaximumLongitude"), mapping, Angle::Degrees);

      double latIncR = latInc.GetAngle(Angle::Radians);
      double lonIncR = lonInc.GetAngle(Angle::Radians);
      double baseLatR = baseLat.GetAngle(Angle::Radians);
      double baseLonR = baseLon.GetAngle(Angle::Radians);

      // Moves from the base by whole increments to the first line inside the range: base 0,
      // minimum -35 and increment 10 degrees give floor(3.5) = 3, so -30.
      double startLat = Latitude(
          Angle(baseLatR - std::floor((baseLatR - minLat.GetAngle(Angle::Radians)) / latIncR) *
                latIncR, Angle::Radians),
          mapping).GetAngle(Angle::Radians);
      double startLon = Longitude(
          Angle(baseLonR - std::floor((baseLonR - minLon.GetAngle(Angle::Radians)) / lonIncR) *
                lonIncR, Angle::Radians),
          Longitude::PositiveEast, Longitude::Domain360).GetAngle(Angle::Radians);

      // The cast drops the partial increment: from -30 to a maximum of 35 there are 6 whole steps
      // of 10, so the last line is at 30.
      double endLat = Latitude(
          Angle(int((maxLat.GetAngle(Angle::Radians) - startLat) / latIncR) * latIncR + startLat,
                Angle::Radians),
          mapping).GetAngle(Angle::Radians);
      double endLon = Longitude(
          Angle(int((maxLon.GetAngle(Angle::Radians) - startLon) / lonIncR) * lonIncR + startLon,
                Angle::Radians),
          Longitude::PositiveEast, Longitude::Domain360).GetAngle(Angle::Radians);

      int numLatLines = int(std::ceil((endLat - startLat) / latIncR + 1));
      int numLonLines = int(std::ceil((endLon - startLon) / lonIncR + 1));
      // Shares density among the lines: 1000 over 20 lines gives 51 steps each. Adding 1 keeps the
      // divisor below from being zero when density is small.
      int steps = density / (numLatLines + numLonLines) + 1;

      double tiny = 1e-10 * M_PI / 180.0;
      double lonStep = (endLon - startLon) / steps;
      double latStep = (endLat - startLat) / steps;
      // When start and end coincide, a zero step would meet walk's end test before the first
      // visit.
      if (lonStep <= 0) lonStep = tiny;
      if (latStep <= 0) latStep = tiny;

      LineTracer tracer(projection, this);
      walk(startLat, endLat, latIncR, [&](double lat) {
        // Without this, a segment would join the end of one line to the start of the next.
        tracer.restart();
        walk(startLon, endLon, lonStep, [&](double lon) { tracer.point(lat, lon); });
      });
      walk(startLon, endLon, lonIncR, [&](double lon) {
        tracer.restart();
        walk(startLat, endLat, latStep, [&](double lat) { tracer.point(lat, lon); });
      });
    }

    // Must follow the tracing, since the rectangle comes from the segments.
    setRect(calcRect());
  }

  GridGraphicsItem::~GridGraphicsItem() {
  }

  QRectF GridGraphicsItem::boundingRect() const {
    return m_rect;
  }

  //! The segments draw the grid.
  void GridGraphicsItem::paint(QPainter *, QStyleOptionGraphicsItem const *, QWidget *) {
  }

  void GridGraphicsItem::setRect(QRectF rect) {
    if (rect == m_rect) return;
    // Qt's scene must be told before the bounding rectangle changes, or its index goes stale.
    prepareGeometryChange();
    m_rect = rect;
  }

  //! The union of the segments' bounding rectangles.
  QRectF GridGraphicsItem::calcRect() const {
    QRectF united;
    // The segments are never moved, so their own coordinates are also this item's.
    for (QGraphicsItem *child : childItems()) united = united.united(child->boundingRect());
    return united;
  }
}
