/*
 * Shows a small box of cube pixels as a grid of numbers, gray levels or deviation colours, and
 * reports the cell under the mouse. setPixelData stores the values, rebuilds the statistics and
 * the stretch, and redraws an off-screen pixmap, which paintEvent merely copies to the widget.
 * Changes of grid or cell size go through updateSize, which also redraws. A new sample or line
 * count discards the data, and mouse moves report "n/a" until setPixelData is called again.
 */
#include "VisualDisplay.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "Histogram.h"
#include "SpecialPixel.h"

namespace Orva {

  namespace {
    const int hintSize = 460;

    QString dnText(double v) {
      // Special pixels lie below ValidMinimum, so only those go on to the comparisons by name.
      if (v >= ValidMinimum) return QString::number(v);
      if (v == Null) return "Null";
      if (v == Lrs) return "Lrs";
      if (v == Hrs) return "Hrs";
      if (v == His) return "His";
      if (v == Lis) return "Lis";
      return "Invalid";
    }
  }

  VisualDisplay::VisualDisplay(QWidget *parent)
    : QWidget(parent), m_boxSamps(3), m_boxLines(3), m_boxWidth(20), m_boxHeight(20),
      m_oldWidth(20), m_oldHeight(20), m_ulSamp(-1), m_ulLine(-1), m_set(false),
      m_showText(true), m_showPixels(false), m_showDeviation(false),
      m_pixelData(3, QVector<double>(3, 0.0)) {
    // Special pixels get fixed grays, the low ones and Null black and the high ones white,
    // independent of the pairs set later.
    m_stretch.SetNull(0.0);
    m_stretch.SetLis(0.0);
    m_stretch.SetLrs(0.0);
    m_stretch.SetHis(255.0);
    m_stretch.SetHrs(255.0);
    m_stretch.SetMinimum(0.0);
    m_stretch.SetMaximum(255.0);
    paintPixmap();
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    setBackgroundRole(QPalette::Dark);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  }

  VisualDisplay::~VisualDisplay() {
  }

  QSize VisualDisplay::sizeHint() const {
    return QSize(hintSize, hintSize);
  }

  void VisualDisplay::setSamples(int samples) {
    m_boxSamps = samples;
    // The grid is rebuilt with zeros so that its shape agrees with the new count.
    m_pixelData = QVector<QVector<double> >(m_boxLines, QVector<double>(m_boxSamps, 0.0));
    m_stats.Reset();
    m_set = false;
    updateSize();
  }

  void VisualDisplay::setLines(int lines) {
    m_boxLines = lines;
    m_pixelData = QVector<QVector<double> >(m_boxLines, QVector<double>(m_boxSamps, 0.0));
    m_stats.Reset();
    m_set = false;
    updateSize();
  }

  void VisualDisplay::setBoxSize(int size) {
    // The remembered size is set too, so a later return from text cells keeps the chosen size; 3
    // gives cells of 6 by 6.
    m_boxWidth = m_boxHeight = m_oldWidth = m_oldHeight = 2 * size;
    updateSize();
  }

  void VisualDisplay::showText(bool on) {
    m_showText = on;
    if (on) {
      // Numbers need wide cells; the size used so far is kept for showPixels and showDeviation to
      // restore. Text takes precedence when painting, and deviation over gray levels, so a mode
      // shows only while those before it are off.
      m_oldWidth = m_boxWidth;
      m_oldHeight = m_boxHeight;
      m_boxWidth = 100;
      m_boxHeight = 20;
      updateSize();
    }
  }

  void VisualDisplay::showPixels(bool on) {
    m_showPixels = on;
    if (on) {
      if (m_boxWidth != m_oldWidth || m_boxHeight != m_oldHeight) {
        m_boxWidth = m_oldWidth;
        m_boxHeight = m_oldHeight;
      }
      updateSize();
    }
  }

  void VisualDisplay::showDeviation(bool on) {
    m_showDeviation = on;
    if (on) {
      if (m_boxWidth != m_oldWidth || m_boxHeight != m_oldHeight) {
        m_boxWidth = m_oldWidth;
        m_boxHeight = m_oldHeight;
      }
      updateSize();
    }
  }

  // samp and line are the cube position of the upper left cell. The data must have m_boxLines rows
  // of m_boxSamps values, since mouseMoveEvent indexes it by those counts.
  void VisualDisplay::setPixelData(QVector<QVector<double> > data, int samp, int line) {
    m_pixelData = data;
    m_ulSamp = samp;
    m_ulLine = line;
    m_stats.Reset();
    // Cells at sample or line 0 hold 0.0 and take part; those further out do not.
    for (int i = 0; i < m_pixelData.size(); i++) {
      for (int j = 0; j < m_pixelData[i].size(); j++) {
        if (samp + j >= 0 && line + i >= 0) m_stats.AddData(&m_pixelData[i][j], 1);
      }
    }

    double lo = m_stats.BestMinimum(99.5);
    double hi = m_stats.BestMaximum(99.5);
    m_stretch.ClearPairs();
    bool finite = lo != Null && hi != Null && std::fabs(lo) < DBL_MAX && std::fabs(hi) < DBL_MAX;
    bool paired = false;
    if (finite) {
      Histogram hist(lo, hi, 1024);
      for (const QVector<double> &row : m_pixelData) {
        hist.AddData(row.data(), (unsigned int) row.size());
      }
      // The outer half percent at each end is cut off so that outliers do not flatten the
      // contrast. With p1 = 100 and p2 = 300, a value of 200 maps to 127.5 and is drawn as gray
      // 127.
      double p1 = hist.Percent(0.5);
      double p2 = hist.Percent(99.5);
      if (p1 != p2 && p1 < p2) {
        m_stretch.AddPair(p1, 0.0);
        m_stretch.AddPair(p2, 255.0);
        paired = true;
      }
    }
    // Cells that are all alike, or have no usable bounds, get pairs over the whole double range,
    // so the stretch is not left without pairs.
    if (!paired) {
      m_stretch.AddPair(-DBL_MAX, 0.0);
      m_stretch.AddPair(DBL_MAX, 255.0);
    }
    m_set = true;
    paintPixmap();
  }

  QColor VisualDisplay::cellColor(double v) const {
    if (m_showDeviation) {
      if (v < ValidMinimum || m_stats.TotalPixels() == 0 || m_stats.StandardDeviation() == 0.0) {
        return Qt::black;
      }
      double mean = m_stats.Average();
      // The distance from the mean is taken as a share of the distance to the extreme on the same
      // side. With mean 50 and maximum 90, a value of 70 gives 20 / 40 = 0.5 and the colour
      // (127,128,0); the mean is green, the extremes red.
      double num, den;
      if (mean > v) {
        num = mean - v;
        den = mean - m_stats.Minimum();
      }
      else {
        num = v - mean;
        den = m_stats.Maximum() - mean;
      }
      // 0 / 0 (a single value) counts as 0; cells outside the statistics are clamped.
      double r = den == 0.0 ? 0.0 : num / den;
      r = std::min(1.0, std::max(0.0, r));
      int f = (int) (r * 255);
      return QColor(f, 255 - f, 0);
    }
    if (m_showPixels) {
      int g = (int) m_stretch.Map(v);
      g = std::min(255, std::max(0, g));
      return QColor(g, g, g);
    }
    // An invalid colour tells paintPixmap to leave the cell white.
    return QColor();
  }

  void VisualDisplay::paintPixmap() {
    m_pixmap = QPixmap(m_boxWidth * m_boxSamps, m_boxHeight * m_boxLines);
    m_pixmap.fill(Qt::white);
    QPainter p(&m_pixmap);
    QRect rect(0, 0, m_boxWidth, m_boxHeight);
    for (int i = 0; i < m_pixelData.size(); i++) {
      for (int j = 0; j < m_pixelData[i].size(); j++) {
        double v = m_pixelData[i][j];
        p.save();
        p.translate(j * m_boxWidth, i * m_boxHeight);
        if (m_showText) {
          p.drawRect(rect);
          p.drawText(rect, Qt::AlignCenter, QString("%1").arg(v));
        }
        else {
          QColor color = cellColor(v);
          if (color.isValid()) p.fillRect(rect, color);
        }
        p.restore();
      }
    }
    p.setPen(QPen(Qt::red, 1, Qt::SolidLine));
    // An odd count steps back half a cell from the middle: 3 cells of 20 give 30 - 10 = 20, the
    // second cell. An even count does not: 4 cells give 40, the third.
    QRect center(m_pixmap.width() / 2 - (m_boxSamps % 2) * (m_boxWidth / 2),
                 m_pixmap.height() / 2 - (m_boxLines % 2) * (m_boxHeight / 2),
                 m_boxWidth, m_boxHeight);
    p.drawRect(center);
    p.end();
    update();
  }

  // Places the cell of index m_boxSamps / 2, m_boxLines / 2 in the widget's middle. Painting and
  // mouse handling share this point, so the reported cell is the drawn one.
  QPoint VisualDisplay::origin() const {
    return QPoint(width() / 2 - m_boxWidth / 2 - m_boxWidth * (m_boxSamps / 2),
                  height() / 2 - m_boxHeight / 2 - m_boxHeight * (m_boxLines / 2));
  }

  void VisualDisplay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawPixmap(origin(), m_pixmap);
  }

  void VisualDisplay::updateSize() {
    // Grows past 460 only for cells that do not fit: with 20-pixel cells 23 fit, so 30 samples
    // give 20 * 7 + 460 = 600.
    int w = m_boxSamps > hintSize / m_boxWidth ?
            m_boxWidth * (m_boxSamps - hintSize / m_boxWidth) + hintSize : hintSize;
    int h = m_boxLines > hintSize / m_boxHeight ?
            m_boxHeight * (m_boxLines - hintSize / m_boxHeight) + hintSize : hintSize;
    resize(w, h);
    paintPixmap();
    update();
  }

  void VisualDisplay::reportNothing() {
    emit setSample("Sample: n/a");
    emit setLine("Line: n/a");
    emit setDn("DN: n/a");
  }

  void VisualDisplay::mouseMoveEvent(QMouseEvent *event) {
    if (!m_set) {
      reportNothing();
      return;
    }
    QPoint o = origin();
    // Columns and rows count from 1: with 20-pixel cells, offsets 1 to 20 give 1 and 21 gives 2.
    int c = (int) std::ceil((event->x() - o.x()) / (double) m_boxWidth);
    int r = (int) std::ceil((event->y() - o.y()) / (double) m_boxHeight);
    // Must come before the lookup below, which would otherwise index outside the grid.
    if (c < 1 || c > m_boxSamps || r < 1 || r > m_boxLines) {
      reportNothing();
      return;
    }
    emit setSample(QString("Sample: %1").arg(m_ulSamp + c - 1));
    emit setLine(QString("Line: %1").arg(m_ulLine + r - 1));
    emit setDn(QString("DN: %1").arg(dnText(m_pixelData[r - 1][c - 1])));
  }

  void VisualDisplay::leaveEvent(QEvent *) {
    reportNothing();
  }
}
