#ifndef ControlNetGraphicsItem_h
#define ControlNetGraphicsItem_h

#include <QGraphicsObject>
#include <QMap>
#include <QPair>
#include <QPointF>
#include <QString>

namespace Orva {

  class ControlNet;
  class ControlPoint;
  class MosaicSceneWidget;
  class SerialNumberList;
  class UniversalGroundMap;

  /**
   * The invisible parent of one ControlPointGraphicsItem per point of a
   * control network over the mosaic scene. Points are placed at their
   * adjusted, a-priori or reference measure's ground positions through the
   * scene projection; the ground positions found are cached, so rebuilding
   * after a projection or cube change only projects them again.
   */
  class ControlNetGraphicsItem : public QGraphicsObject {
      Q_OBJECT

    public:
      ControlNetGraphicsItem(ControlNet *network, MosaicSceneWidget *scene);
      virtual ~ControlNetGraphicsItem();

      QRectF boundingRect() const override;
      void paint(QPainter *painter, QStyleOptionGraphicsItem const *option,
                 QWidget *widget = nullptr) override;

      void setArrowsVisible(bool visible);
      QString snToFilename(QString serialNumber);
      QPair<QPointF, QPointF> pointToScene(ControlPoint *point);

      //! The serial numbers of the scene's cubes, null before the first rebuild.
      SerialNumberList *serialNumbers() const { return m_serialNumbers; }
      //! How many cubes have a ground map made for reference measures.
      int groundMapCount() const { return m_cubeToGroundMap->size(); }

    private slots:
      void buildChildren();

    private:
      ControlNetGraphicsItem(ControlNetGraphicsItem const &) = delete;
      ControlNetGraphicsItem &operator=(ControlNetGraphicsItem const &) = delete;

      bool place(double lat, double lon, QPointF &scenePoint) const;

      ControlNet *m_controlNet;
      MosaicSceneWidget *m_mosaicScene;
      QMap<ControlPoint *, QPair<QPointF, QPointF>> *m_pointToScene;
      QMap<QString, UniversalGroundMap *> *m_cubeToGroundMap;
      SerialNumberList *m_serialNumbers;
      //! The last setArrowsVisible state, given to the point items of every rebuild.
      bool m_arrowsVisible = false;
  };
}

#endif
