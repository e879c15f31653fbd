#ifndef GridGraphicsItem_h
#define GridGraphicsItem_h

#include <QGraphicsItem>
#include <QRectF>

namespace Orva {

  class Angle;
  class Latitude;
  class Longitude;
  class MosaicSceneWidget;

  /**
   * A latitude/longitude grid over the ground range of the mosaic scene's
   * projection, traced once at construction into straight child line
   * segments in scene coordinates. The item draws nothing itself.
   */
  class GridGraphicsItem : public QGraphicsItem {
    public:
      GridGraphicsItem(Latitude baseLat, Longitude baseLon, Angle latInc, Angle lonInc,
                       MosaicSceneWidget *scene, int density);
      virtual ~GridGraphicsItem();

      QRectF boundingRect() const override;
      void paint(QPainter *painter, QStyleOptionGraphicsItem const *option,
                 QWidget *widget = nullptr) override;

      //! The bounding rectangle.
      QRectF rect() const { return m_rect; }
      void setRect(QRectF rect);
      QRectF calcRect() const;

    private:
      QRectF m_rect;
  };
}

#endif
