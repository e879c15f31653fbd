#ifndef MosaicGridTool_h
#define MosaicGridTool_h

#include <QPointer>

#include "MosaicTool.h"

#include <QLineEdit>

namespace Orva {

  class GridGraphicsItem;

  /**
   * Lays a latitude/longitude grid over the mosaic scene from the base
   * values, increments and density of its tool bar. A shown grid is redrawn
   * on every projection change; its settings are kept in the project object
   * "MosaicGridTool".
   */
  class MosaicGridTool : public MosaicTool {
      Q_OBJECT

    public:
      MosaicGridTool(MosaicSceneWidget *scene);

      PvlObject toPvl() const override;
      void fromPvl(PvlObject const &obj) override;
      iString projectPvlObjectName() const override;

      QAction *getPrimaryAction() override;
      QWidget *getToolBarWidget() override;

      void addToMenu(QMenu *menu);
      QWidget *createToolBarWidget();

      //! The grid shown, or null.
      GridGraphicsItem *grid() const { return m_gridItem; }
      //! The fields in tool-bar order, null until the tool-bar widget is built.
      QList<QLineEdit *> fields() const;

      //! The largest density drawn.
      static constexpr int MaximumDensity = 1000000;

    public slots:
      void getUserGrid();
      void clearGrid();

    private:
      QPointer<QLineEdit> m_baseLatLineEdit;
      QPointer<QLineEdit> m_baseLonLineEdit;
      QPointer<QLineEdit> m_latIncLineEdit;
      QPointer<QLineEdit> m_lonIncLineEdit;
      QPointer<QLineEdit> m_densityLineEdit;
      GridGraphicsItem *m_gridItem;
      QAction *m_action;
  };
}

#endif
