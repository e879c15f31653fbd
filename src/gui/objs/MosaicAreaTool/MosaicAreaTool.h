#ifndef MosaicAreaTool_h
#define MosaicAreaTool_h

#include <QPointer>
#include <QRectF>

#include "MosaicTool.h"

class QGraphicsPolygonItem;
#include <QLineEdit>

namespace Orva {

  class Distance;

  /**
   * Draws a box of a given edge length in meters on the ground, centred on
   * a latitude/longitude of the scene projection's own ground coordinates,
   * with edges along constant latitudes and longitudes warped by the
   * projection. The box follows projection changes; its fields are kept in
   * the project object "MosaicAreaTool" while it is shown.
   */
  class MosaicAreaTool : public MosaicTool {
      Q_OBJECT

    public:
      MosaicAreaTool(MosaicSceneWidget *scene);

      PvlObject toPvl() const override;
      void fromPvl(PvlObject const &obj) override;
      iString projectPvlObjectName() const override;

      QAction *getPrimaryAction() override;
      QWidget *getToolBarWidget() override;

      void addToMenu(QMenu *menu);
      QWidget *createToolBarWidget();

      QRectF calcLatLonRange(QPointF centre, Distance size);

      //! The box shown, or null.
      QGraphicsPolygonItem *box() const { return m_box; }
      //! The latitude, longitude and size fields, null until the tool-bar widget is built.
      QList<QLineEdit *> fields() const { return {m_latLineEdit, m_lonLineEdit, m_areaLineEdit}; }

    public slots:
      void userChangedBox();
      void clearBox();

    protected slots:
      void mouseButtonRelease(QPointF, Qt::MouseButton) override;

    private:
      QPointer<QLineEdit> m_latLineEdit;
      QPointer<QLineEdit> m_lonLineEdit;
      QPointer<QLineEdit> m_areaLineEdit;
      QGraphicsPolygonItem *m_box;
      QAction *m_action;
  };
}

#endif
