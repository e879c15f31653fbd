#ifndef ControlPointGraphicsItem_h
#define ControlPointGraphicsItem_h

#include <QGraphicsRectItem>
#include <QPointF>
#include <QPolygonF>

namespace Orva {

  class ControlPoint;
  class MosaicSceneWidget;
  class SerialNumberList;

  /**
   * One control point over the mosaic scene: a 12 x 12 pixel crosshair
   * coloured by the point's state, optionally an arrow from its a-priori
   * position, a tool tip describing it and a context menu showing the same.
   * The scene position (0, 0) means no position.
   */
  class ControlPointGraphicsItem : public QGraphicsRectItem {
    public:
      ControlPointGraphicsItem(QPointF center, QPointF apriori, ControlPoint *point,
                               SerialNumberList *serials, MosaicSceneWidget *scene,
                               QGraphicsItem *parent);
      virtual ~ControlPointGraphicsItem();

      void paint(QPainter *painter, QStyleOptionGraphicsItem const *option,
                 QWidget *widget = nullptr) override;

      QRectF calcCrosshairRect() const;
      QRectF calcRect() const;
      QPolygonF calcArrowHead() const;
      QString makeToolTip(SerialNumberList *serials);

      void setArrowVisible(bool visible);
      //! Whether the movement arrow is shown.
      bool arrowVisible() const { return m_showArrow; }
      //! Where the point is drawn.
      QPointF centerPoint() const { return m_centerPoint; }
      //! Where the arrow starts; (0, 0) for none.
      QPointF aprioriPoint() const { return m_origPoint; }
      //! The point shown.
      ControlPoint *controlPoint() const { return m_controlPoint; }

    protected:
      void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

    private:
      bool hasArrow() const;

      QPointF m_centerPoint;
      QPointF m_origPoint;
      MosaicSceneWidget *m_mosaicScene;
      ControlPoint *m_controlPoint;
      bool m_showArrow;
  };
}

#endif
