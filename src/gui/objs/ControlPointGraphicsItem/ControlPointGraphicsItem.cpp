#include "ControlPointGraphicsItem.h"

#include <cmath>
#include <limits>

#include <QFileInfo>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPen>

#include "ControlPoint.h"
#include "Filename.h"
#include "iString.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "SerialNumberList.h"

namespace Orva {

  namespace {
    bool isNone(QPointF p) {
      return p.x() == 0.0 && p.y() == 0.0;
    }

    bool differs(QPointF a, QPointF b) {
      return std::fabs(a.x() - b.x()) > 1e-12 || std::fabs(a.y() - b.y()) > 1e-12;
    }
  }

  /**
   * A child of parent drawn at center, above everything; its pen colour
   * tells ignored (red), edit-locked (magenta), fixed (green), constrained
   * (dark green) and free (blue) points apart, in that priority.
   */
  ControlPointGraphicsItem::ControlPointGraphicsItem(QPointF center, QPointF apriori,
                                                     ControlPoint *point,
                                                     SerialNumberList *serials,
                                                     MosaicSceneWidget *scene,
                                                     QGraphicsItem *parent)
      : QGraphicsRectItem(parent), m_centerPoint(center), m_origPoint(apriori),
        m_mosaicScene(scene), m_controlPoint(point), m_showArrow(false) {
    setZValue(std::numeric_limits<double>::max());

    QColor colour = Qt::blue;
    if (point->IsIgnored()) colour = Qt::red;
    else if (point->IsEditLocked()) colour = Qt::magenta;
    else if (point->GetType() == ControlPoint::Fixed) colour = Qt::green;
    else if (point->GetType() == ControlPoint::Constrained) colour = Qt::darkGreen;
    // Cosmetic: one pixel wide at every zoom.
    setPen(QPen(colour, 0));
    setBrush(Qt::NoBrush);

    setToolTip(makeToolTip(serials));
    setRect(calcRect());
  }

  ControlPointGraphicsItem::~ControlPointGraphicsItem() {
  }

  //! Sets whether the arrow shows and refits the rectangle.
  void ControlPointGraphicsItem::setArrowVisible(bool visible) {
    m_showArrow = visible;
    setRect(calcRect());
  }

  bool ControlPointGraphicsItem::hasArrow() const {
    return !isNone(m_origPoint) && differs(m_origPoint, m_centerPoint);
  }

  /**
   * Draws the crosshair once the rectangle fits the view's current scale
   * (otherwise refits it, which schedules the next paint), then the arrow.
   */
  void ControlPointGraphicsItem::paint(QPainter *painter, QStyleOptionGraphicsItem const *,
                                       QWidget *) {
    QRectF full = calcRect();
    QRectF cross = calcCrosshairRect();
    if (cross.width() == 0 && cross.height() == 0) return;
    if (rect() != full) {
      setRect(full);
      return;
    }

    painter->setPen(pen());
    painter->setBrush(brush());
    QPointF middle = cross.center();
    painter->drawLine(QPointF(cross.left(), middle.y()), QPointF(cross.right(), middle.y()));
    painter->drawLine(QPointF(middle.x(), cross.top()), QPointF(middle.x(), cross.bottom()));

    if (hasArrow() && m_showArrow) {
      painter->setPen(QPen(Qt::black, 0));
      painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
      painter->drawLine(m_origPoint, m_centerPoint);
      painter->drawPolygon(calcArrowHead(), Qt::OddEvenFill);
    }
  }

  //! The scene rectangle of the 12 x 12 view pixels around the center; empty for no position.
  QRectF ControlPointGraphicsItem::calcCrosshairRect() const {
    if (isNone(m_centerPoint) || !m_mosaicScene || !m_mosaicScene->getView()) return QRectF();
    QGraphicsView *view = m_mosaicScene->getView();
    QPoint c = view->mapFromScene(m_centerPoint);
    QRect pixels(QPoint(c.x() - 6, c.y() - 6), QPoint(c.x() + 5, c.y() + 5));
    return view->mapToScene(pixels).boundingRect();
  }

  //! The crosshair grown to reach the a-priori point, united with the arrow head.
  QRectF ControlPointGraphicsItem::calcRect() const {
    QRectF r = calcCrosshairRect();
    if (!isNone(m_origPoint) && r.width() > 0 && r.height() > 0) {
      if (m_origPoint.x() < r.left()) r.setLeft(m_origPoint.x());
      else if (m_origPoint.x() > r.right()) r.setWidth(m_origPoint.x() - r.left());
      if (m_origPoint.y() < r.top()) r.setTop(m_origPoint.y());
      else if (m_origPoint.y() > r.bottom()) r.setHeight(m_origPoint.y() - r.top());
    }
    QPolygonF head = calcArrowHead();
    if (head.size() > 2) r = r.united(head.boundingRect());
    return r;
  }

  /**
   * The triangle of the arrow's head, its tip at the crosshair's middle and
   * its base four fifths of the crosshair wide; empty without arrow.
   */
  QPolygonF ControlPointGraphicsItem::calcArrowHead() const {
    if (!m_showArrow || !hasArrow()) return QPolygonF();
    QRectF cross = calcCrosshairRect();
    double head = cross.width() * 4.0 / 5.0;
    double dx = m_centerPoint.x() - m_origPoint.x();
    double dy = m_centerPoint.y() - m_origPoint.y();
    double length = std::sqrt(dx * dx + dy * dy);
    double back = head / (std::tan(float(0.5235988)) * length);
    QPointF base(m_centerPoint.x() - back * dx, m_centerPoint.y() - back * dy);
    double d = head / (2 * length);
    QPointF side(-dy * d, dx * d);
    QPolygonF polygon;
    polygon << base + side << cross.center() << base - side;
    return polygon;
  }

  /**
   * The point's id, type, measure count and flags, then one line per
   * measure: the cube's file name and serial number where the list knows it.
   */
  QString ControlPointGraphicsItem::makeToolTip(SerialNumberList *serials) {
    ControlPoint *p = m_controlPoint;
    QString tip = "Point ID: " + iString(p->GetId()).ToQt();
    tip += "\nPoint Type: " + iString(p->GetPointTypeString()).ToQt();
    tip += "\nNumber of Measures: " + QString::number(p->GetNumMeasures());
    tip += "\nIgnored: " + QString(p->IsIgnored() ? "Yes" : "No");
    tip += "\nEdit Locked: " + QString(p->IsEditLocked() ? "Yes" : "No");
    tip += "\n";

    QStringList lines;
    for (QString const &sn : p->getCubeSerialNumbers()) {
      if (serials && serials->HasSerialNumber(sn)) {
        QString name = QFileInfo(Filename::ToQt(serials->Filename(sn.toStdString())))
                           .fileName();
        lines << name + " (" + sn + ")";
      }
      else {
        lines << sn;
      }
    }
    return tip + lines.join("\n");
  }

  //! A menu titled by the point id whose "Show Point Info" shows the tool tip.
  void ControlPointGraphicsItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event) {
    QMenu menu;
    QAction *title = menu.addAction(iString(m_controlPoint->GetId()).ToQt());
    title->setEnabled(false);
    menu.addSeparator();
    QAction *info = menu.addAction("Show Point Info");
    if (menu.exec(event->screenPos()) == info) {
      QMessageBox::information(m_mosaicScene, "Control Point Information", toolTip(),
                               QMessageBox::Ok);
    }
  }
}
