#ifndef MosaicTrackTool_h
#define MosaicTrackTool_h

#include "MosaicTool.h"

class QLabel;
class QStatusBar;

namespace Orva {

  /**
   * Shows in the status bar the latitude, longitude and projection x and y
   * of the point under the mouse. It has no action and works whether or not
   * another tool is active.
   */
  class MosaicTrackTool : public MosaicTool {
      Q_OBJECT

    public:
      MosaicTrackTool(MosaicSceneWidget *scene, QStatusBar *status);
      virtual ~MosaicTrackTool();

      QAction *getPrimaryAction() override;

      //! The labels, null once destroyed.
      QLabel *latitudeLabel() const { return m_latLabel; }
      QLabel *longitudeLabel() const { return m_lonLabel; }
      QLabel *xLabel() const { return m_xLabel; }
      QLabel *yLabel() const { return m_yLabel; }

    public slots:
      void mouseMove(QPointF) override;
      void mouseLeave() override;

    private slots:
      void labelDestroyed(QObject *);

    private:
      void updateLabels(QPointF point);
      void clearLabels();

      QStatusBar *m_statusBar;
      QLabel *m_latLabel;
      QLabel *m_lonLabel;
      QLabel *m_xLabel;
      QLabel *m_yLabel;
  };
}

#endif
