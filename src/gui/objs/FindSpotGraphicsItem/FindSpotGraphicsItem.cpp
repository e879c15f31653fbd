#include "FindSpotGraphicsItem.h"

#include <limits>

#include <QBrush>
#include <QPen>
#include <QPolygonF>

#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"

namespace Orva {

  //! A spot above every other item, without pen, filled red.
  FindSpotGraphicsItem::FindSpotGraphicsItem(QPointF centre, MosaicSceneWidget *scene)
      : QGraphicsEllipseItem(nullptr), m_centre(centre), m_mosaicScene(scene) {
    setZValue(std::numeric_limits<double>::max());
    setPen(Qt::NoPen);
    setBrush(QBrush(Qt::red, Qt::SolidPattern));
    setRect(calcRect());
  }

  FindSpotGraphicsItem::~FindSpotGraphicsItem() {
  }

  /**
   * Paints once the rectangle fits the view's current scale; otherwise sets
   * the new rectangle, which schedules the next paint.
   */
  void FindSpotGraphicsItem::paint(QPainter *painter, QStyleOptionGraphicsItem const *option,
                                   QWidget *widget) {
    QRectF wanted = calcRect();
    if (wanted == rect()) QGraphicsEllipseItem::paint(painter, option, widget);
    else setRect(wanted);
  }

  /**
   * The scene rectangle covering the 8 x 8 view pixels around the centre;
   * empty for a centre at the scene origin or without a view.
   */
  QRectF FindSpotGraphicsItem::calcRect() const {
    if (m_centre.x() == 0.0 && m_centre.y() == 0.0) return QRectF();
    if (!m_mosaicScene || !m_mosaicScene->getView()) return QRectF();
    QGraphicsView *view = m_mosaicScene->getView();
    QPoint c = view->mapFromScene(m_centre);
    QRect pixels(QPoint(c.x() - 4, c.y() - 4), QPoint(c.x() + 3, c.y() + 3));
    return view->mapToScene(pixels).boundingRect();
  }
}
