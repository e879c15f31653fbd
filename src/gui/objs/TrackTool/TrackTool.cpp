/*
 * Turns a cursor position in the current viewport into status-bar text. Mouse moves and viewport
 * updates both lead to updateLabels, which resets the labels to their n/a texts and then fills in
 * the cube position, the ground position and the pixel values in that order. A stage that cannot
 * deliver a value leaves the reset text standing, so no value from an earlier position survives.
 * Visibility is handled apart from text: it follows whether the viewport has ground data and
 * whether it shows colour.
 */
#include "TrackTool.h"

#include <QCursor>
#include <QLabel>
#include <QStatusBar>

#include "Camera.h"
#include "MdiCubeViewport.h"
#include "Projection.h"
#include "SpecialPixel.h"
#include "ViewportBuffer.h"
#include "WarningWidget.h"

namespace Orva {

  namespace {
    //! A status-bar read-out whose minimum width is that of its sizing text.
    QLabel *readOut(QStatusBar *bar, const char *sizing, bool visible, const char *tip) {
      QLabel *label = new QLabel(bar);
      label->setText(sizing);
      // The size hint is taken while the sizing text is still set. Later texts differ in length,
      // and the fixed minimum keeps short ones from shrinking the label.
      label->setMinimumSize(label->sizeHint());
      // The explicit hide has to come before the label is added, so that the status bar does not
      // show it on insertion.
      if (!visible) label->hide();
      label->setToolTip(tip);
      bar->addPermanentWidget(label, 0);
      return label;
    }
  }

  TrackTool::TrackTool(QStatusBar *bar) : Tool(bar), p_sbar(bar) {
    p_sampLabel = readOut(bar, "W 999999", true, "Sample Position");
    p_lineLabel = readOut(bar, "W 999999", true, "Line Position");
    p_latLabel = readOut(bar, "9.999999E-99", false, "Latitude Position");
    p_lonLabel = readOut(bar, "9.999999E-99", false, "Longitude Position");
    p_grayLabel = readOut(bar, "9.999999E-99", true, "Gray Pixel Value");
    p_redLabel = readOut(bar, "W 9.999999E-99", false, "Red Pixel Value");
    p_grnLabel = readOut(bar, "W 9.999999E-99", false, "Green Pixel Value");
    p_bluLabel = readOut(bar, "W 9.999999E-99", false, "Blue Pixel Value");

    p_warningWidget = new WarningWidget(bar);
    connect(bar, &QStatusBar::messageChanged, p_warningWidget, &WarningWidget::checkMessage);

    // The sizing texts are still in the labels here and must be replaced before the user sees
    // them; activation follows once all labels exist.
    clearLabels();
    activate(true);
  }

  void TrackTool::resetStatusWarning() {
    if (p_warningWidget) p_warningWidget->resetWarning();
  }

  void TrackTool::displayWarning(std::string &message, const std::string &detail) {
    p_warningWidget->viewWarningWidgetIcon(message, detail);
  }

  // Changes texts only, hidden labels included, so a label that is shown again later does not
  // bring back an old value.
  void TrackTool::clearLabels() {
    p_sampLabel->setText("S n/a");
    p_lineLabel->setText("L n/a");
    p_latLabel->setText("Lat n/a");
    p_lonLabel->setText("Lon n/a");
    p_grayLabel->setText("n/a");
    p_redLabel->setText("R n/a");
    p_grnLabel->setText("G n/a");
    p_bluLabel->setText("B n/a");
  }

  void TrackTool::mouseMove(QPoint p) {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;
    // A position outside leaves the labels as they are; clearing them is left to mouseLeave.
    if (p.x() >= 0 && p.x() < vp->width() && p.y() >= 0 && p.y() < vp->height()) {
      updateLabels(p);
    }
  }

  void TrackTool::mouseLeave() {
    clearLabels();
  }

  //! Follows scrolling, zooming and band changes without a mouse move.
  void TrackTool::locateCursor() {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;
    // The cursor position is in screen coordinates, while updateLabels expects coordinates of the
    // inner viewport widget.
    QPoint p = vp->viewport()->mapFromGlobal(QCursor::pos());
    if (p.x() >= 0 && p.x() < vp->viewport()->width() && p.y() >= 0 &&
        p.y() < vp->viewport()->height()) {
      updateLabels(p);
    }
  }

  /**
   * The ground position of a cube position: the viewport's map projection
   * first (its own latitude type, longitude direction and domain), then its
   * camera (planetocentric latitude, positive-east longitude).
   */
  TrackTool::GroundResult TrackTool::groundPosition(CubeViewport *vp, double sample,
                                                    double line, double &latitude,
                                                    double &longitude) {
    if (Projection *projection = vp->projection()) {
      // A projection that fails ends the lookup without trying the camera, and latitude and
      // longitude keep the caller's values.
      if (!projection->SetWorld(sample, line)) return GroundFailed;
      latitude = projection->Latitude();
      longitude = projection->Longitude();
      return GroundFound;
    }
    if (Camera *camera = vp->camera()) {
      if (!camera->SetImage(sample, line)) return GroundFailed;
      latitude = camera->UniversalLatitude();
      longitude = camera->UniversalLongitude();
      return GroundFound;
    }
    return NoGround;
  }

  //! The text of a pixel value: 6 significant digits, or the name of a special pixel.
  QString TrackTool::pixelText(double value) {
    // The special pixels lie below ValidMinimum, so ordinary numbers are settled by this one test.
    // NaN fails every comparison here and ends as "Invalid".
    if (value >= ValidMinimum) return QString::number(value, 'g', 6);
    if (value == Null) return "Null";
    if (value == Lrs) return "Lrs";
    if (value == Hrs) return "Hrs";
    if (value == His) return "His";
    if (value == Lis) return "Lis";
    return "Invalid";
  }

  void TrackTool::showPixel(QLabel *label, const QString &prefix, ViewportBuffer *buffer, QPoint p) {
    if (!buffer) return;
    // Checked before the buffer's data is touched. "BUSY" replaces the whole text, prefix
    // included, whereas the other early returns keep the n/a text.
    if (buffer->working()) {
      label->setText("BUSY");
      return;
    }
    QRect rect = buffer->bufferXYRect();
    if (!buffer->enabled() || !rect.contains(p)) return;
    // The buffer covers only its own rectangle of the viewport, so both indices are relative to
    // its corner: with left at 30, x = 42 reads index 12.
    const std::vector<double> &row = buffer->getLine(p.y() - rect.top());
    int index = p.x() - rect.left();
    if (index < 0 || index >= (int) row.size()) return;
    label->setText(prefix + pixelText(row[index]));
  }

  void TrackTool::updateLabels(QPoint p) {
    clearLabels();
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;

    double sample, line;
    vp->viewportToCube(p.x(), p.y(), sample, line);
    // Pixel centres are whole numbers, so the image starts at 0.5 and ends half a pixel past the
    // last centre. Outside it the labels stay cleared and their visibility is not changed.
    if (sample < 0.5 || line < 0.5 || sample > vp->cubeSamples() + 0.5 ||
        line > vp->cubeLines() + 0.5) {
      return;
    }

    // Adding 0.5 and truncating gives the pixel that holds the position: 0.5 becomes 1 and 12.4
    // becomes 12.
    p_sampLabel->setText("S " + QString::number((int) (sample + 0.5)));
    p_lineLabel->setText("L " + QString::number((int) (line + 0.5)));

    double lat = 0.0, lon = 0.0;
    GroundResult ground = groundPosition(vp, sample, line, lat, lon);
    // A failed lookup keeps both labels visible with n/a; they are hidden only when the viewport
    // has no source of ground positions.
    p_latLabel->setVisible(ground != NoGround);
    p_lonLabel->setVisible(ground != NoGround);
    if (ground == GroundFound) {
      p_latLabel->setText(QString("Lat %1").arg(lat, 0, 'g', -1));
      p_lonLabel->setText(QString("Lon %1").arg(lon, 0, 'g', -1));
    }

    if (vp->isColor()) {
      p_grayLabel->hide();
      p_redLabel->show();
      p_grnLabel->show();
      p_bluLabel->show();
      showPixel(p_redLabel, "R ", vp->redBuffer(), p);
      showPixel(p_grnLabel, "G ", vp->greenBuffer(), p);
      showPixel(p_bluLabel, "B ", vp->blueBuffer(), p);
    }
    else {
      p_grayLabel->show();
      p_redLabel->hide();
      p_grnLabel->hide();
      p_bluLabel->hide();
      showPixel(p_grayLabel, "", vp->grayBuffer(), p);
    }
  }

  void TrackTool::addConnections(MdiCubeViewport *cvp) {
    connect(cvp, &CubeViewport::viewportUpdated, this, &TrackTool::locateCursor);
  }

  // Must name the same signal and slot as addConnections; otherwise a viewport the tool has left
  // would go on triggering locateCursor.
  void TrackTool::removeConnections(MdiCubeViewport *cvp) {
    disconnect(cvp, &CubeViewport::viewportUpdated, this, &TrackTool::locateCursor);
  }
}
