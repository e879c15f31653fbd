#include "MosaicTrackTool.h"

#include <QLabel>
#include <QStatusBar>

#include "MosaicSceneWidget.h"
#include "Projection.h"

namespace Orva {

  /**
   * Creates the latitude, longitude, X and Y labels as permanent widgets of
   * the status bar, all hidden until the mouse moves over a projected scene.
   */
  MosaicTrackTool::MosaicTrackTool(MosaicSceneWidget *scene, QStatusBar *status)
      : MosaicTool(scene), m_statusBar(status) {
    QSize minimum = QLabel().sizeHint();

    m_latLabel = new QLabel(scene);
    m_latLabel->setToolTip("Latitude");
    m_lonLabel = new QLabel(scene);
    m_lonLabel->setToolTip("Longitude");
    m_xLabel = new QLabel("X", scene);
    m_xLabel->setToolTip("Projected X coordinate in meters");
    m_yLabel = new QLabel("Y", scene);
    m_yLabel->setToolTip("Projected Y coordinate in meters");

    for (QLabel *label : {m_latLabel, m_lonLabel, m_xLabel, m_yLabel}) {
      label->setMinimumSize(minimum);
      m_statusBar->addPermanentWidget(label, 0);
      connect(label, SIGNAL(destroyed(QObject *)), this, SLOT(labelDestroyed(QObject *)));
    }

    clearLabels();
  }

  MosaicTrackTool::~MosaicTrackTool() {
    for (QLabel *label : {m_latLabel, m_lonLabel, m_xLabel, m_yLabel}) {
      if (label) label->deleteLater();
    }
  }

  //! None: the tool never joins a tool pad.
  QAction *MosaicTrackTool::getPrimaryAction() {
    return nullptr;
  }

  void MosaicTrackTool::mouseMove(QPointF point) {
    updateLabels(point);
  }

  void MosaicTrackTool::mouseLeave() {
    clearLabels();
  }

  void MosaicTrackTool::labelDestroyed(QObject *object) {
    if (object == m_latLabel) m_latLabel = nullptr;
    if (object == m_lonLabel) m_lonLabel = nullptr;
    if (object == m_xLabel) m_xLabel = nullptr;
    if (object == m_yLabel) m_yLabel = nullptr;
  }

  void MosaicTrackTool::clearLabels() {
    for (QLabel *label : {m_latLabel, m_lonLabel, m_xLabel, m_yLabel}) {
      if (label) label->setVisible(false);
    }
  }

  /**
   * Shows the ground position of the scene point through the scene's
   * projection, in the projection's own conventions, and the projection
   * coordinates (x, -scene y).
   */
  void MosaicTrackTool::updateLabels(QPointF point) {
    Projection *projection = getWidget() ? getWidget()->getProjection() : nullptr;
    if (!projection) {
      clearLabels();
      return;
    }

    projection->SetCoordinate(point.x(), -point.y());

    auto show = [](QLabel *label, QString const &prefix, double value) {
      if (!label) return;
      label->setVisible(true);
      label->setText(prefix + QString::number(value, 'g', 6));
    };
    show(m_lonLabel, "LON ", projection->Longitude());
    show(m_latLabel, "LAT ", projection->Latitude());
    show(m_xLabel, "X ", point.x());
    show(m_yLabel, "Y ", -point.y());
  }
}
