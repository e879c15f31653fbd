#ifndef MosaicControlNetTool_h
#define MosaicControlNetTool_h

#include <QList>
#include <QString>

#include "MosaicTool.h"

class QLabel;
class QPushButton;

namespace Orva {

  class ControlNet;
  class ControlNetGraphicsItem;
  class CubeDisplayProperties;

  /**
   * Opens one control network at a time over the mosaic scene, shows and
   * hides its points and movement arrows, colours the cubes by the
   * network's islands or at random, and keeps the open network in the
   * project object "MosaicControlNetTool".
   */
  class MosaicControlNetTool : public MosaicTool {
      Q_OBJECT

    public:
      MosaicControlNetTool(MosaicSceneWidget *scene);
      virtual ~MosaicControlNetTool();

      PvlObject toPvl() const override;
      void fromPvl(PvlObject const &obj) override;
      iString projectPvlObjectName() const override;

      QAction *getPrimaryAction() override;
      QWidget *getToolBarWidget() override;

      //! The open network, or null.
      ControlNet *network() const { return m_controlNet; }
      //! The item showing the network, or null.
      ControlNetGraphicsItem *networkItem() const { return m_controlNetGraphics; }
      //! The file of the open (or last failed) network.
      QString networkFilename() const { return m_controlNetFile; }

      //! The tool bar's buttons, null once destroyed.
      QPushButton *displayButton() const { return m_displayControlNetButton; }
      QPushButton *colorIslandsButton() const { return m_displayConnectivity; }
      QPushButton *colorImagesButton() const { return m_randomizeColors; }
      QPushButton *showMovementButton() const { return m_displayArrows; }
      QPushButton *closeNetworkButton() const { return m_closeNetwork; }
      QPushButton *openNetworkButton() const { return m_loadControlNetButton; }
      QLabel *fileLabel() const { return m_controlNetFileLabel; }

    private slots:
      void updateTool() override;
      void openControlNet();
      void displayArrows();
      void displayConnectivity();
      void displayControlNet();
      void closeNetwork();
      void loadNetwork();
      void randomizeColors();
      void objectDestroyed(QObject *object);

    private:
      CubeDisplayProperties *takeDisplay(QString serialNumber,
                                         QList<CubeDisplayProperties *> &displays);

      ControlNet *m_controlNet;
      ControlNetGraphicsItem *m_controlNetGraphics;
      QString m_controlNetFile;
      QPushButton *m_loadControlNetButton;
      QPushButton *m_displayControlNetButton;
      QPushButton *m_displayConnectivity;
      QPushButton *m_randomizeColors;
      QPushButton *m_displayArrows;
      QPushButton *m_closeNetwork;
      QLabel *m_controlNetFileLabel;
  };
}

#endif
