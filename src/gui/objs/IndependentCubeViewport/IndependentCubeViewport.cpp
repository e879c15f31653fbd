/*
 * Turns mouse actions on the viewport into zooming, panning and stretching, and reports the cube
 * position and DN under the cursor. eventFilter feeds the mouse handlers: the press chooses the
 * action and sets flags, the move scrolls or updates the rectangle, and the release zooms or
 * stretches from the rectangle's two corners. The synchronize signal hands out this viewport, and
 * handleSynchronization takes over another's centre and scale. Stretches are also recomputed on
 * showing and when a brick holding a whole displayed band changes.
 */
#include "IndependentCubeViewport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include "Brick.h"
#include "Histogram.h"
#include "Projection.h"
#include "Statistics.h"
#include "StretchTool.h"
#include "ViewportBuffer.h"

namespace Orva {

  IndependentCubeViewport::IndependentCubeViewport(Cube *cube, CubeDataThread *cubeData,
                                                   QWidget *parent)
    : CubeViewport(cube, cubeData, parent), p_banding(false), p_panning(false),
      p_stretchPending(false), p_zoomPending(false), p_leftButton(false),
      p_bandingStart(new QPoint(0, 0)), p_bandingEnd(new QPoint(0, 0)),
      p_panPoint(new QPoint(0, 0)) {
    // Without tracking, Qt sends moves only while a button is down, and track could not report the
    // DN under a hovering cursor.
    viewport()->setMouseTracking(true);
  }

  IndependentCubeViewport::~IndependentCubeViewport() {
    delete p_bandingStart;
    delete p_bandingEnd;
    delete p_panPoint;
  }

  bool IndependentCubeViewport::eventFilter(QObject *watched, QEvent *event) {
    if (watched != viewport()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        QMouseEvent *m = static_cast<QMouseEvent *>(event);
        // Button and modifier flags occupy different bits, so their sum packs both into one value
        // that handleMousePress takes apart with masks.
        handleMousePress(m->pos(),
                         (Qt::MouseButton) ((int) m->button() + (int) m->modifiers()));
        return true;
      }
      case QEvent::MouseButtonRelease:
        handleMouseRelease(static_cast<QMouseEvent *>(event)->pos());
        emit synchronize(this);
        return true;
      case QEvent::MouseMove:
        if (p_panning) emit synchronize(this);
        handleMouseMove(static_cast<QMouseEvent *>(event)->pos());
        return true;
      case QEvent::Enter:
        emit mouseEnter();
        return true;
      case QEvent::Leave:
        emit mouseLeave();
        return true;
      default:
        return false;
    }
  }

  // Control with Shift pans, Control alone starts a stretch rectangle, and anything else a zoom
  // rectangle. The button is kept in p_leftButton because the release handler gets only a
  // position. Both corners start at the press, so a click without a move leaves a one-pixel
  // rectangle.
  void IndependentCubeViewport::handleMousePress(QPoint p, Qt::MouseButton b) {
    p_leftButton = ((int) b & Qt::LeftButton) == Qt::LeftButton;
    *p_bandingStart = p;
    *p_bandingEnd = p;
    if (((int) b & Qt::ControlModifier) == Qt::ControlModifier) {
      if (((int) b & Qt::ShiftModifier) == Qt::ShiftModifier) {
        p_panning = true;
        *p_panPoint = p;
      }
      else {
        p_stretchPending = true;
        p_banding = true;
      }
    }
    else {
      p_zoomPending = true;
      p_banding = true;
    }
  }

  void IndependentCubeViewport::handleMouseMove(QPoint p) {
    if (p_panning) {
      // Previous minus present position: a drag from x 100 to 110 scrolls by -10. The pan point
      // then moves along, so the next move adds only its own distance.
      scrollBy(p_panPoint->x() - p.x(), p_panPoint->y() - p.y());
      *p_panPoint = p;
      return;
    }
    if (p_banding) {
      *p_bandingEnd = p;
      viewport()->repaint();
    }
    track(p);
  }

  void IndependentCubeViewport::handleMouseRelease(QPoint p) {
    // Cleared before the action below, so that later repaints no longer draw the rectangle; the
    // corners stay for zoom and stretch to read.
    p_banding = false;
    *p_bandingEnd = p;
    if (p_zoomPending) {
      p_zoomPending = false;
      zoom();
    }
    else if (p_panning) {
      p_panning = false;
    }
    else if (p_stretchPending) {
      p_stretchPending = false;
      if (p_leftButton) stretch();
      else stretchKnownGlobal();
    }
  }

  //! The rectangle between the drag's corners, edges included.
  QRect IndependentCubeViewport::bandingRect() {
    QPoint topLeft(std::min(p_bandingStart->x(), p_bandingEnd->x()),
                   std::min(p_bandingStart->y(), p_bandingEnd->y()));
    QPoint bottomRight(std::max(p_bandingStart->x(), p_bandingEnd->x()),
                       std::max(p_bandingStart->y(), p_bandingEnd->y()));
    return QRect(topLeft, bottomRight);
  }

  void IndependentCubeViewport::zoom() {
    QRect r = bandingRect();
    if (r.left() == r.right()) {
      if (r.top() == r.bottom()) {
        // A click without a drag doubles the scale with the left button and halves it with
        // another.
        setScale(p_leftButton ? scale() * 2.0 : scale() * 0.5, r.left(), r.top());
      }
      else {
        viewport()->repaint();
      }
      return;
    }
    int w = r.right() + 1 - r.left();
    int h = r.bottom() + 1 - r.top();
    if (w > 4 && h > 4) {
      // The smaller ratio keeps the whole rectangle in view: 100 by 100 pixels in a 400 by 300
      // viewport give min(4, 3) = 3, so scale 1 becomes 3 with the left button and 1/3 with
      // another.
      double f = std::min((double) viewport()->width() / w, (double) viewport()->height() / h);
      double newScale = p_leftButton ? scale() * f : scale() / f;
      setScale(newScale, r.left() + w / 2, r.top() + h / 2);
    }
    else {
      viewport()->repaint();
    }
  }

  void IndependentCubeViewport::paintEvent(QPaintEvent *event) {
    CubeViewport::paintEvent(event);
    QPainter painter(viewport());
    painter.drawPixmap(0, 0, pixmap());
    // Drawn over the pixmap, not into it, so a repaint after p_banding is cleared removes it.
    if (p_banding) {
      painter.setPen(QPen(QColor(255, 0, 0, 255), 0, Qt::SolidLine));
      painter.drawRect(bandingRect());
    }
    painter.end();
  }

  //! Stretches the displayed band or bands from the pixels inside the rectangle.
  void IndependentCubeViewport::stretch() {
    QRect rect = bandingRect();
    if (!isColor()) {
      Stretch s = grayStretch();
      s.CopyPairs(StretchTool::stretchBuffer(grayBuffer(), rect));
      stretchGray(s);
      return;
    }
    Stretch red = redStretch();
    red.CopyPairs(StretchTool::stretchBuffer(redBuffer(), rect));
    stretchRed(red);
    Stretch green = greenStretch();
    green.CopyPairs(StretchTool::stretchBuffer(greenBuffer(), rect));
    stretchGreen(green);
    Stretch blue = blueStretch();
    blue.CopyPairs(StretchTool::stretchBuffer(blueBuffer(), rect));
    stretchBlue(blue);
  }

  /**
   * The global stretch of the gray band; in colour, of the band whose buffer
   * asks for it, or of all three when no colour buffer asks.
   */
  void IndependentCubeViewport::restretch(ViewportBuffer *buffer) {
    if (!isColor()) {
      Stretch s = grayStretch();
      s.CopyPairs(StretchTool::stretchBand(this, StretchTool::Gray));
      stretchGray(s);
      return;
    }
    // The leading null test matters: a null buffer would otherwise equal a colour buffer that is
    // itself null.
    bool any = buffer && (buffer == redBuffer() || buffer == greenBuffer() ||
                          buffer == blueBuffer());
    if (!any || buffer == redBuffer()) {
      Stretch s = redStretch();
      s.CopyPairs(StretchTool::stretchBand(this, StretchTool::Red));
      stretchRed(s);
    }
    if (!any || buffer == greenBuffer()) {
      Stretch s = greenStretch();
      s.CopyPairs(StretchTool::stretchBand(this, StretchTool::Green));
      stretchGreen(s);
    }
    if (!any || buffer == blueBuffer()) {
      Stretch s = blueStretch();
      s.CopyPairs(StretchTool::stretchBand(this, StretchTool::Blue));
      stretchBlue(s);
    }
  }

  void IndependentCubeViewport::showEvent(QShowEvent *event) {
    setVisible(true);
    CubeViewport::showEvent(event);
    // Stretches that changed while the viewport was hidden were not applied to the display (see
    // cubeDataChanged), so it catches up here.
    restretch(grayBuffer());
  }

  void IndependentCubeViewport::track(QPoint const &p) {
    ViewportBuffer *gray = grayBuffer();
    if (!gray) {
      emit cantTrack("n/a", this);
      return;
    }
    if (gray->working()) {
      emit cantTrack("busy", this);
      return;
    }
    double sample, line;
    viewportToCube(p.x(), p.y(), sample, line);
    double dn;
    // Whole numbers are pixel centres, so a 100-sample cube takes samples 0.5 to 100.5.
    // trackBuffer is tested last and fills dn only when it returns true.
    if (sample >= 0.5 && sample <= cubeSamples() + 0.5 && line >= 0.5 &&
        line <= cubeLines() + 0.5 && trackBuffer(gray, p, dn)) {
      // Camera models do not intersect image positions with the target yet,
      // so a camera gives no ground position and the projection is tried.
      if (projection() && projection()->SetWorld(sample, line)) {
        emit trackingChanged(sample, line, projection()->Latitude(), projection()->Longitude(),
                             dn, this);
      }
      else {
        emit trackingChanged(sample, line, dn, this);
      }
      return;
    }
    emit cantTrack("n/a", this);
  }

  //! The DN at a viewport pixel strictly inside the buffer's area.
  bool IndependentCubeViewport::trackBuffer(ViewportBuffer *buffer, QPoint const &p,
                                            double &dn) {
    QRect r = buffer->bufferXYRect();
    if (!r.contains(p, true)) return false;
    dn = buffer->getLine(p.y() - r.top())[p.x() - r.left()];
    return true;
  }

  void IndependentCubeViewport::handleSynchronization(IndependentCubeViewport *other) {
    if (!isVisible()) return;
    double s0, l0;
    other->viewportToCube(0, 0, s0, l0);
    // Dividing by the scale turns pixels into samples: a width of 400 at scale 2 puts the centre
    // 100 samples right of s0. Matching centres, not corners, suits viewports of different sizes.
    double sample = s0 + (other->viewport()->width() * 0.5) / other->scale();
    double line = l0 + (other->viewport()->height() * 0.5) / other->scale();
    if (scale() == other->scale()) center(sample, line);
    else setScale(other->scale(), sample, line);
  }

  void IndependentCubeViewport::resetKnownGlobal() {
    forgetKnownStretches();
    // A hidden viewport needs no stretch action, since showEvent restretches it.
    if (!isVisible()) return;
    for (ViewportBuffer *b : {grayBuffer(), redBuffer(), greenBuffer(), blueBuffer()}) {
      if (b) b->addStretchAction();
    }
  }

  namespace {
    //! The 0.5 and 99.5 percent pairs of all the brick's values, or the no-data pairs.
    Stretch brickPairs(const Brick *brick) {
      Stretch s;
      Statistics stats;
      stats.AddData(brick->DoubleBuffer(), brick->size());
      // Needs at least two valid values that differ, or the histogram would have no range to
      // divide into bins.
      if (stats.ValidPixels() > 1 &&
          std::fabs(stats.Minimum() - stats.Maximum()) > DBL_EPSILON) {
        Histogram hist(stats.BestMinimum(99.5), stats.BestMaximum(99.5), 65536);
        hist.AddData(brick->DoubleBuffer(), brick->size());
        double p1 = hist.Percent(0.5);
        double p2 = hist.Percent(99.5);
        // The percentiles can coincide even when the extremes differ, as when nearly all values
        // are equal; two pairs at one input would define no slope.
        if (std::fabs(p1 - p2) > DBL_EPSILON) {
          s.AddPair(p1, 0.0);
          s.AddPair(p2, 255.0);
        }
      }
      if (s.Pairs() == 0) {
        s.AddPair(-DBL_MAX, 0.0);
        s.AddPair(DBL_MAX, 255.0);
      }
      return s;
    }
  }

  /**
   * A changed brick that covers a whole displayed band gives that band a new
   * global stretch from the brick's values; every brick then refreshes the
   * buffers as in the base viewport.
   */
  void IndependentCubeViewport::cubeDataChanged(int cubeId, const Brick *brick) {
    bool wholeBand = brick->SampleDimension() == cubeSamples() &&
                     brick->LineDimension() == cubeLines() && brick->Sample(0) == 1 &&
                     brick->Line(0) == 1 && brick->BandDimension() == 1 &&
                     cube() && cubeId == this->cubeId();
    if (wholeBand) {
      int band = brick->Band(0);
      if (!isColor() && band == grayBand()) {
        Stretch s = grayStretch();
        s.CopyPairs(brickPairs(brick));
        // Stored even while hidden; only the display update depends on visibility.
        setKnownStretch(band, s);
        if (isVisible()) stretchGray(s);
      }
      else if (isColor() && (band == redBand() || band == greenBand() || band == blueBand())) {
        Stretch pairs = brickPairs(brick);
        // Separate tests, not an else chain, because one band may be shown in several colours; the
        // pairs are worked out once for all of them.
        if (band == redBand()) {
          Stretch s = redStretch();
          s.CopyPairs(pairs);
          setKnownStretch(band, s);
          if (isVisible()) stretchRed(s);
        }
        if (band == greenBand()) {
          Stretch s = greenStretch();
          s.CopyPairs(pairs);
          setKnownStretch(band, s);
          if (isVisible()) stretchGreen(s);
        }
        if (band == blueBand()) {
          Stretch s = blueStretch();
          s.CopyPairs(pairs);
          setKnownStretch(band, s);
          if (isVisible()) stretchBlue(s);
        }
      }
    }
    CubeViewport::cubeDataChanged(cubeId, brick);
  }
}
