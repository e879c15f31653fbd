#include "ChipViewport.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include "Chip.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "CubeViewport.h"
#include "Histogram.h"
#include "iException.h"
#include "SerialNumber.h"
#include "SpecialPixel.h"
#include "Statistics.h"

namespace Orva {

  ChipViewport::ChipViewport(int width, int height, QWidget *parent)
      : QWidget(parent), m_chip(nullptr), m_chipCube(nullptr), m_width(width),
        m_height(height), m_geomIsOn(false), m_matchChip(nullptr), m_matchChipCube(nullptr),
        m_zoomFactor(1.0), m_rotation(0), m_image(nullptr), m_showPoints(true),
        m_showCross(true), m_circle(false), m_circleSize(20), m_tempView(nullptr),
        m_controlNet(nullptr), m_stretchLocked(false), m_savedStretch(nullptr) {
    m_stretch.SetNull(0.0);
    m_stretch.SetLis(0.0);
    m_stretch.SetLrs(0.0);
    m_stretch.SetHis(255.0);
    m_stretch.SetHrs(255.0);
    setFixedSize(m_width, m_height);
    setBackgroundRole(QPalette::Dark);
    m_savedStretch = new Stretch;
  }

  ChipViewport::~ChipViewport() {
    delete m_savedStretch;
    delete m_image;
  }

  /**
   * Shows a chip the caller has loaded from the cube: zoom and rotation
   * start over, the image is remade and stretched; the geom mode, the match
   * chip and the stretch lock stay as they are.
   */
  void ChipViewport::setChip(Chip *chip, Cube *chipCube) {
    if (!chip || !chipCube) {
      throw iException::Message(iException::ProgrammerError, "Can not view NULL chip pointer",
                                __FILE__, __LINE__);
    }
    m_zoomFactor = 1.0;
    m_rotation = 0;
    m_chip = chip;
    m_chipCube = chipCube;
    delete m_image;
    m_image = new QImage(chip->Samples(), chip->Lines(), QImage::Format_RGB32);
    autoStretch();
    emit tackPointChanged(m_zoomFactor);
  }

  //! The cube sample under the chip's tack pixel.
  double ChipViewport::tackSample() {
    if (!m_chip) return Null;
    m_chip->SetChipPosition(m_chip->TackSample(), m_chip->TackLine());
    return m_chip->CubeSample();
  }

  //! The cube line under the chip's tack pixel.
  double ChipViewport::tackLine() {
    if (!m_chip) return Null;
    m_chip->SetChipPosition(m_chip->TackSample(), m_chip->TackLine());
    return m_chip->CubeLine();
  }

  /**
   * The widget pixel that shows a cube position (chip sample and line less
   * one, truncated); returns whether the position lies inside the chip.
   */
  bool ChipViewport::cubeToViewport(double sample, double line, int &x, int &y) {
    if (!m_chip) return false;
    m_chip->SetCubePosition(sample, line);
    x = (int) (m_chip->ChipSample() - 1.0);
    y = (int) (m_chip->ChipLine() - 1.0);
    return m_chip->IsInsideChip(sample, line);
  }

  //! The next paint shows the other viewport's image instead of this one's.
  void ChipViewport::loadView(ChipViewport &newView) {
    m_tempView = &newView;
    update();
  }

  /**
   * Fills the stretch with a linear mapping of the chip's 0.5 to 99.5
   * percent points onto 0 to 255, or with the saved stretch while the lock
   * is set and force is false. Its special-pixel outputs stay as they are.
   */
  void ChipViewport::computeStretch(Stretch &stretch, bool force) {
    if (m_stretchLocked && !force) {
      stretch = *m_savedStretch;
      return;
    }
    if (!m_chip) return;

    Statistics stats;
    for (int line = 1; line <= m_chip->Lines(); line++) {
      for (int samp = 1; samp <= m_chip->Samples(); samp++) {
        double value = m_chip->GetValue(samp, line);
        stats.AddData(&value, 1);
      }
    }

    double low = Null;
    double high = Null;
    double minimum = stats.BestMinimum(99.5);
    double maximum = stats.BestMaximum(99.5);
    // A chip without valid pixels has no range to bin over.
    if (!IsSpecial(minimum) && !IsSpecial(maximum) && minimum <= maximum) {
      Histogram hist(minimum, maximum, 1024);
      for (int line = 1; line <= m_chip->Lines(); line++) {
        for (int samp = 1; samp <= m_chip->Samples(); samp++) {
          double value = m_chip->GetValue(samp, line);
          hist.AddData(&value, 1);
        }
      }
      low = hist.Percent(0.5);
      high = hist.Percent(99.5);
    }

    stretch.ClearPairs();
    if (low != high) {
      stretch.AddPair(low, 0.0);
      stretch.AddPair(high, 255.0);
    }
    else {
      stretch.AddPair(-DBL_MAX, 0.0);
      stretch.AddPair(DBL_MAX, 255.0);
    }
    *m_savedStretch = stretch;
  }

  //! Rebuilds the image from the chip through the display stretch and repaints.
  void ChipViewport::paintImage() {
    if (!m_chip || !m_image) return;
    for (int y = 1; y <= m_chip->Lines() && y <= m_image->height(); y++) {
      for (int x = 1; x <= m_chip->Samples() && x <= m_image->width(); x++) {
        double value = m_stretch.Map(m_chip->GetValue(x, y));
        // Outputs beyond an int (a pushed stretch with unusual outputs) are held at its ends.
        int level;
        if (!(value > INT_MIN)) level = INT_MIN;
        else if (!(value < INT_MAX)) level = INT_MAX;
        else level = (int) value;
        int g = level & 0xFF;
        m_image->setPixel(x - 1, y - 1, qRgb(g, g, g));
      }
    }
    repaint();
  }

  void ChipViewport::autoStretch() {
    computeStretch(m_stretch);
    paintImage();
    update();
  }

  /**
   * Adopts a stretch the viewer's stretch tool applied to a viewport of the
   * same cube file, whatever the lock says; a null stretch asks for a fresh
   * one from the chip.
   */
  void ChipViewport::stretchFromCubeViewport(Stretch *newStretch, CubeViewport *cubeViewport) {
    if (!cubeViewport || !m_chipCube || !cubeViewport->cube()) return;
    if (m_chipCube->getFilename() != cubeViewport->cube()->getFilename()) return;

    if (newStretch) {
      *m_savedStretch = *newStretch;
      m_stretch = *newStretch;
    }
    else {
      computeStretch(m_stretch, true);
    }
    paintImage();
    update();
  }

  void ChipViewport::changeStretchLock(int newStatus) {
    m_stretchLocked = newStatus != 0;
  }

  void ChipViewport::setPoints(bool checked) {
    if (checked == m_showPoints) return;
    m_showPoints = checked;
    repaint();
  }

  void ChipViewport::setCross(bool checked) {
    if (checked == m_showCross) return;
    m_showCross = checked;
    repaint();
  }

  void ChipViewport::setCircle(bool checked) {
    if (checked == m_circle) return;
    m_circle = checked;
    repaint();
  }

  void ChipViewport::setCircleSize(int size) {
    m_circleSize = size;
    repaint();
  }

  //! Shows the error list under a first line in a box over the parent and clears the list.
  void ChipViewport::showError(QString const &firstLine) {
    QString text = firstLine + "\n" + QString::fromStdString(iException::Errors());
    iException::Clear();
    QMessageBox::information(parentWidget(), "Error", text, QMessageBox::Ok);
  }

  /**
   * Loads the chip in the current mode; a failure is shown under the first
   * line and leaves image and stretches as they were. Returns the success.
   */
  bool ChipViewport::loadChip(char const *failureText) {
    try {
      if (m_geomIsOn) {
        if (!m_matchChip || !m_matchChipCube) {
          throw iException::Message(iException::UserError, "Invalid match chip", __FILE__,
                                    __LINE__);
        }
        m_chip->Load(*m_chipCube, *m_matchChip, *m_matchChipCube, 1.0, 1);
      }
      else {
        m_chip->Load(*m_chipCube, (double) m_rotation, m_zoomFactor, 1);
      }
    }
    catch (iException &) {
      showError(failureText);
      return false;
    }
    return true;
  }

  void ChipViewport::rotateChip(int rotation) {
    m_rotation = -rotation;
    if (!m_chip) return;
    try {
      m_chip->Load(*m_chipCube, (double) m_rotation, m_zoomFactor, 1);
    }
    catch (iException &) {
      showError("Cannot load rotated chip.");
      return;
    }
    autoStretch();
  }

  void ChipViewport::geomChip(Chip *matchChip, Cube *matchChipCube) {
    m_geomIsOn = true;
    m_matchChip = matchChip;
    m_matchChipCube = matchChipCube;
    if (!m_chip) return;
    if (loadChip("Cannot geom chip.")) autoStretch();
  }

  void ChipViewport::nogeomChip() {
    m_geomIsOn = false;
    if (!m_chip) return;
    if (loadChip("Cannot load no geom chip.")) autoStretch();
  }

  /**
   * Reloads the chip in the current mode, around a new tack point when both
   * coordinates are non-zero, and tells the owner by tackPointChanged.
   */
  void ChipViewport::reloadChip(double tackSample, double tackLine) {
    if (!m_chip) {
      throw iException::Message(iException::ProgrammerError, "Can not view NULL chip pointer",
                                __FILE__, __LINE__);
    }
    if (tackSample != 0.0 && tackLine != 0.0) m_chip->TackCube(tackSample, tackLine);
    if (m_geomIsOn && (!m_matchChip || !m_matchChipCube)) {
      throw iException::Message(iException::UserError, "Invalid match chip", __FILE__,
                                __LINE__);
    }
    if (!loadChip("Cannot reload chip.")) return;
    autoStretch();
    emit tackPointChanged(m_zoomFactor);
  }

  //! Puts the chip's current position on a chip pixel and reloads around its cube position.
  void ChipViewport::moveTackTo(double chipSample, double chipLine, bool byUser) {
    m_chip->SetChipPosition(chipSample, chipLine);
    reloadChip(m_chip->CubeSample(), m_chip->CubeLine());
    if (byUser) emit userMovedTackPoint();
  }

  void ChipViewport::panUp() {
    if (m_chip) moveTackTo(m_chip->TackSample(), m_chip->TackLine() - 1, false);
  }

  void ChipViewport::panDown() {
    if (m_chip) moveTackTo(m_chip->TackSample(), m_chip->TackLine() + 1, false);
  }

  void ChipViewport::panLeft() {
    if (m_chip) moveTackTo(m_chip->TackSample() - 1, m_chip->TackLine(), false);
  }

  void ChipViewport::panRight() {
    if (m_chip) moveTackTo(m_chip->TackSample() + 1, m_chip->TackLine(), false);
  }

  // The zoom factor stays a positive finite scale: a step that would reach
  // 0 or infinity is not taken.
  void ChipViewport::zoomIn() {
    double zoom = m_zoomFactor * 0.5;
    if (std::isnormal(zoom)) m_zoomFactor = zoom;
    reloadChip(0.0, 0.0);
  }

  void ChipViewport::zoomOut() {
    double zoom = m_zoomFactor * 2.0;
    if (std::isfinite(zoom)) m_zoomFactor = zoom;
    reloadChip(0.0, 0.0);
  }

  void ChipViewport::zoom1() {
    m_zoomFactor = 1.0;
    reloadChip(0.0, 0.0);
  }

  void ChipViewport::refreshView(double tackSample, double tackLine) {
    reloadChip(tackSample, tackLine);
  }

  /**
   * A left press puts the tack point on the chip pixel drawn under the
   * pointer (widget pixel (x, y) shows chip pixel (x + 1, y + 1)).
   */
  void ChipViewport::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_chip) return;
    moveTackTo(event->pos().x() + 1, event->pos().y() + 1, true);
    setFocus(Qt::OtherFocusReason);
  }

  void ChipViewport::keyPressEvent(QKeyEvent *event) {
    int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up &&
        key != Qt::Key_Down) {
      QWidget::keyPressEvent(event);
      return;
    }
    if (!m_chip) return;
    int samp = m_chip->TackSample();
    int line = m_chip->TackLine();
    if (key == Qt::Key_Left) samp--;
    else if (key == Qt::Key_Right) samp++;
    else if (key == Qt::Key_Up) line--;
    else line++;
    moveTackTo(samp, line, true);
  }

  void ChipViewport::enterEvent(QEvent *) {
    setFocus(Qt::OtherFocusReason);
  }

  void ChipViewport::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    ChipViewport *shown = m_tempView ? m_tempView : this;
    if (shown->m_image) painter.drawImage(0, 0, *shown->m_image);

    int centerX = (m_width - 1) / 2;
    int centerY = (m_height - 1) / 2;
    if (m_showCross) {
      painter.setPen(Qt::red);
      painter.drawLine(0, centerY, m_width - 1, centerY);
      painter.drawLine(centerX, 0, centerX, m_height - 1);
    }
    if (m_circle) {
      painter.setPen(Qt::red);
      painter.drawEllipse(centerX - m_circleSize / 2, centerY - m_circleSize / 2,
                          m_circleSize, m_circleSize);
    }

    if (m_chip && m_chipCube && m_controlNet && m_showPoints &&
        m_controlNet->GetNumPoints() > 0) {
      QString serial = QString::fromStdString(SerialNumber::Compose(*m_chipCube, false));
      if (serial != "Unknown" && m_controlNet->GetCubeSerials().contains(serial)) {
        QList<ControlMeasure *> measures = m_controlNet->GetMeasuresInCube(serial);
        for (ControlMeasure *measure : measures) {
          int x = 0;
          int y = 0;
          cubeToViewport(measure->GetSample(), measure->GetLine(), x, y);
          ControlPoint *point = measure->Parent();
          if ((point && point->IsIgnored()) || measure->IsIgnored()) {
            painter.setPen(QColor(255, 255, 0));
          }
          else if (point && point->GetType() == ControlPoint::Fixed) {
            painter.setPen(Qt::magenta);
          }
          else {
            painter.setPen(Qt::green);
          }
          if (x == centerX && y == centerY) continue;
          painter.drawLine(x - 5, y, x + 5, y);
          painter.drawLine(x, y - 5, x, y + 5);
        }
      }
    }

    m_tempView = nullptr;
  }
}
