#ifndef MosaicSceneItem_h
#define MosaicSceneItem_h

#include <QGraphicsObject>
#include <QList>
#include <QRectF>

class QGraphicsPolygonItem;
class QMenu;

namespace geos {
  namespace geom {
    class MultiPolygon;
  }
}

namespace Orva {

  class CubeDisplayProperties;
  class MosaicSceneWidget;
  class Stretch;
  class UniversalGroundMap;

  /**
   * The graphics item of one cube in a mosaic scene: one polygon child per
   * footprint polygon, projected through the scene's projection to scene
   * point (x, -y), each with a label naming the cube. It paints the cube's
   * pixels when ShowDNs is on, follows the cube's display properties, copies
   * the scene's selection back into them, and lets mouse events through
   * wherever the footprint is not.
   */
  class MosaicSceneItem : public QGraphicsObject {
      Q_OBJECT

    public:
      MosaicSceneItem(CubeDisplayProperties *cube, MosaicSceneWidget *scene);
      virtual ~MosaicSceneItem();

      QRectF boundingRect() const override;
      void paint(QPainter *painter, QStyleOptionGraphicsItem const *option,
                 QWidget *widget = nullptr) override;
      bool contains(QPointF const &point) const override;

      //! The cube shown, null once its display properties are gone.
      CubeDisplayProperties *cubeDisplay() const { return m_cubeDisplay; }
      //! The polygon children, one per footprint polygon drawn.
      QList<QGraphicsPolygonItem *> polygonItems() const { return m_polygons; }
      //! The footprint in the -180 to 180 domain, when the scene uses that domain.
      geos::geom::MultiPolygon *footprint180() const { return m_180DegreeFootprint; }

      void reproject();
      void updateChildren();
      void updateSelection(bool save);
      bool isSelectedInScene() const;
      QColor color() const;
      //! Called by the scene widget when it is destroyed before the item.
      void forgetScene() { m_scene = nullptr; }
      void fillContextMenu(QMenu *menu);

      Stretch *getStretch();
      double getPixelValue(int sample, int line);

    signals:
      void changed(const QList<QRectF> &);

    public slots:
      void cubeDisplayChanged();

    private slots:
      void lostCubeDisplay();

    protected:
      bool sceneEvent(QEvent *event) override;
      void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

    private:
      MosaicSceneItem(MosaicSceneItem const &) = delete;
      MosaicSceneItem &operator=(MosaicSceneItem const &) = delete;

      void setupFootprint();
      void clearPolygons();
      void drawImage(QPainter *painter, QStyleOptionGraphicsItem const *option);
      void drawPolygon(QPainter *painter, QGraphicsPolygonItem *polygon, Stretch *stretch);

      CubeDisplayProperties *m_cubeDisplay;
      MosaicSceneWidget *m_scene;
      geos::geom::MultiPolygon *m_footprint;
      geos::geom::MultiPolygon *m_180DegreeFootprint;
      QList<QGraphicsPolygonItem *> m_polygons;
      UniversalGroundMap *m_groundMap;
      Stretch *m_stretch;
  };
}

#endif
