#ifndef FindSpotGraphicsItem_h
#define FindSpotGraphicsItem_h

#include <QGraphicsEllipseItem>
#include <QPointF>

namespace Orva {

  class MosaicSceneWidget;

  /**
   * A red spot of 8 x 8 view pixels marking a found point of the mosaic
   * scene. Its rectangle is recomputed from the view's scale when painted,
   * so it keeps its size on screen at every zoom.
   */
  class FindSpotGraphicsItem : public QGraphicsEllipseItem {
    public:
      FindSpotGraphicsItem(QPointF centre, MosaicSceneWidget *scene);
      virtual ~FindSpotGraphicsItem();

      void paint(QPainter *painter, QStyleOptionGraphicsItem const *option,
                 QWidget *widget = nullptr) override;

      QRectF calcRect() const;
      //! The marked point in scene coordinates.
      QPointF centre() const { return m_centre; }

    private:
      QPointF m_centre;
      MosaicSceneWidget *m_mosaicScene;
  };
}

#endif
