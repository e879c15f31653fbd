#ifndef MosaicFindTool_h
#define MosaicFindTool_h

#include <QPointer>

#include "MosaicTool.h"

#include <QLineEdit>

namespace Orva {

  class FindSpotGraphicsItem;

  /**
   * Finds a ground point of the mosaic scene: a typed latitude and longitude
   * (in the projection's own units) is centred and marked with a red spot, or
   * a left click marks the clicked point and fills the fields. The fields and
   * whether a spot is shown are kept in the project object "MosaicFindTool".
   */
  class MosaicFindTool : public MosaicTool {
      Q_OBJECT

    public:
      MosaicFindTool(MosaicSceneWidget *scene);
      virtual ~MosaicFindTool();

      PvlObject toPvl() const override;
      void fromPvl(PvlObject const &obj) override;
      iString projectPvlObjectName() const override;

      QAction *getPrimaryAction() override;
      QWidget *getToolBarWidget() override;

      //! The latitude field, null until the tool-bar widget is built.
      QLineEdit *latitudeField() const { return m_latLineEdit; }
      //! The longitude field, null until the tool-bar widget is built.
      QLineEdit *longitudeField() const { return m_lonLineEdit; }
      //! The spot shown, or null.
      FindSpotGraphicsItem *findSpot() const { return m_findSpot; }

    public slots:
      void getUserGroundPoint();
      void clearPoint();

    protected slots:
      void updateTool() override;
      void mouseButtonRelease(QPointF, Qt::MouseButton) override;

    private:
      void placeSpot(QPointF point);

      QPointer<QLineEdit> m_latLineEdit;
      QPointer<QLineEdit> m_lonLineEdit;
      FindSpotGraphicsItem *m_findSpot;
  };
}

#endif
