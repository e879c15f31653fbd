/*
 * Turns a finished rubber-band figure on a gray viewport into a histogram in a plot window.
 * rubberBandComplete() reports the figures it cannot measure and passes the others to
 * refreshPlot(), which repeats the checks silently because it can also be called directly. There
 * regionOf() translates the figure into cube pixels, readRegion() feeds them to a Histogram, and
 * the occupied bins become bars and a cumulative curve. The tool holds both through guarded
 * pointers, so one pair is reused until it is detached or deleted, and validatePlotCurves() then
 * makes a new one.
 */
#include "HistogramTool.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QAction>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVector>

#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/Geometry.h>

#include <qwt_plot.h>

#include "Brick.h"
#include "Cube.h"
#include "CubePlotCurve.h"
#include "FigureGeometry.h"
#include "Histogram.h"
#include "HistogramItem.h"
#include "HistogramPlotWindow.h"
#include "MdiCubeViewport.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"
#include "SpecialPixel.h"
#include "ToolPad.h"

namespace Orva {

  namespace {
    /**
     * The cube pixels of the current figure on the viewport: whole rows of
     * one width for a rectangle, single pixels in reading order otherwise.
     */
    struct Region {
      // Decides which fields count: true means firstSample, width and lines, false means pixels.
      // The defaults describe a region without pixels.
      bool rows = false;
      int firstSample = 0;
      int width = 0;
      QList<int> lines;      //!< the rows of a rectangle
      QList<QPoint> pixels;  //!< (sample, line) of every other figure
    };

    // Walks from the first vertex to the second along the longer direction, one pixel per step, so
    // that the line has no gaps. Fewer than two vertices give an empty region.
    Region lineRegion(MdiCubeViewport *viewport, QList<QPoint> const &vertices) {
      Region region;
      if (vertices.size() < 2) return region;
      double s, l;
      viewport->viewportToCube(vertices[0].x(), vertices[0].y(), s, l);
      // The cast drops the fraction instead of rounding, so 11.7 becomes 11; the steps in between
      // are rounded below.
      int s1 = (int) s, l1 = (int) l;
      viewport->viewportToCube(vertices[1].x(), vertices[1].y(), s, l);
      int s2 = (int) s, l2 = (int) l;

      int ns = std::abs(s2 - s1) + 1;
      int sampleStep = s2 >= s1 ? 1 : -1;
      int nl = std::abs(l2 - l1) + 1;
      int lineStep = l2 >= l1 ? 1 : -1;

      if (ns < nl) {
        double slope = (double) (s2 - s1) / (double) (l2 - l1);
        for (int k = 0; k < nl; k++) {
          region.pixels << QPoint((int) (k * lineStep * slope + s1 + 0.5), l1 + k * lineStep);
        }
      }
      else if (ns == 1) {
        // nl is at most ns here, so both ends lie in the same pixel, and the slope of the last
        // branch would divide by zero.
        region.pixels << QPoint(s1, l1);
      }
      else {
        double slope = (double) (l2 - l1) / (double) (s2 - s1);
        for (int k = 0; k < ns; k++) {
          // k * sampleStep is the signed distance from s1, so the same slope serves lines drawn to
          // the left and to the right.
          region.pixels << QPoint(s1 + k * sampleStep, (int) (k * sampleStep * slope + l1 + 0.5));
        }
      }
      return region;
    }

    // Fewer than three vertices leave the width at 0 and the rows empty, which the readers of a
    // Region treat as no pixels.
    Region rectangleRegion(MdiCubeViewport *viewport, QList<QPoint> const &vertices) {
      Region region;
      region.rows = true;
      if (vertices.size() < 3) return region;
      // Vertices 0 and 2 are opposite corners of the rectangle.
      QRect pixels = RubberBandTool::cubePixels(viewport, vertices[0], vertices[2]);
      region.width = pixels.width();
      region.firstSample = pixels.left();
      // QRect::bottom() is the last row itself, not the one after it, hence the inclusive
      // comparison.
      for (int line = pixels.top(); line <= pixels.bottom(); line++) region.lines << line;
      return region;
    }

    // Tries each cube pixel in the figure's bounding box and keeps those whose viewport point lies
    // in the figure. Going line by line gives reading order.
    Region figureRegion(MdiCubeViewport *viewport) {
      Region region;
      FigureGeometry figure(RubberBandTool::geometry());
      if (figure.isNull()) return region;
      QRectF box = figure.envelope();
      double s1, l1, s2, l2;
      // The box is widened outwards to whole viewport points, so that rounding does not lose
      // pixels at its edge.
      viewport->viewportToCube((int) std::floor(box.left()), (int) std::floor(box.top()), s1, l1);
      viewport->viewportToCube((int) std::ceil(box.right()), (int) std::ceil(box.bottom()), s2,
                               l2);
      for (int line = (int) l1; line <= (int) l2; line++) {
        for (int sample = (int) s1; sample <= (int) s2; sample++) {
          int x, y;
          viewport->cubeToViewport(sample, line, x, y);
          // A pixel belongs to the figure by the single viewport point that cubeToViewport() gives
          // for it, not by the area it covers on the screen.
          if (figure.contains(x, y)) region.pixels << QPoint(sample, line);
        }
      }
      return region;
    }

    // The vertices matter for lines and rectangles; every other shape is taken from the rubber
    // band's geometry instead.
    Region regionOf(MdiCubeViewport *viewport, QList<QPoint> const &vertices) {
      switch (RubberBandTool::getMode()) {
        case RubberBandTool::LineMode:
          return lineRegion(viewport, vertices);
        case RubberBandTool::RectangleMode:
          return rectangleRegion(viewport, vertices);
        default:
          return figureRegion(viewport);
      }
    }

    //! Adds the region's pixels of the band to the histogram; positions off the cube read as Null.
    void readRegion(Region const &region, Cube &cube, int band, Histogram &histogram) {
      if (region.rows) {
        // A rectangle without width has nothing to read, and no Brick of zero samples is made for
        // it.
        if (region.width < 1) return;
        // One buffer of a full row serves all lines; its base position has to be moved before each
        // read.
        Brick row(region.width, 1, 1, cube.getPixelType());
        for (int line : region.lines) {
          row.SetBasePosition(region.firstSample, line, band);
          cube.read(row);
          histogram.AddData(row.DoubleBuffer(), row.size());
        }
        return;
      }
      Brick pixel(1, 1, 1, cube.getPixelType());
      for (QPoint const &p : region.pixels) {
        pixel.SetBasePosition(p.x(), p.y(), band);
        cube.read(pixel);
        histogram.AddData(pixel.DoubleBuffer(), pixel.size());
      }
    }

    // Six significant digits: 147.5 stays "147.5", and Null comes out as "-1.79769e+308".
    QString number(double value) {
      return QString::number(value, 'g', 6);
    }
  }


  HistogramTool::HistogramTool(QWidget *parent) : AbstractPlotTool(parent) {
  }


  HistogramTool::~HistogramTool() {
  }


  QAction *HistogramTool::toolPadAction(ToolPad *pad) {
    QAction *action = new QAction(pad);
    action->setIcon(QPixmap(iconDirectory() + "/histogram.png"));
    action->setToolTip("Histogram (H)");
    action->setShortcut(Qt::Key_H);
    action->setWhatsThis("<b>Function:</b>  Plot histogram in active viewport       "
                         "<p><b>Shortcut:</b> H</p> ");
    return action;
  }


  //! The shape chooser (Rectangle or Line), the window chooser, then a stretch.
  QWidget *HistogramTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *widget = new QWidget(parent);
    QHBoxLayout *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    // Made without a parent; the layout already belongs to widget and hands the combo box to it
    // when it is added.
    m_rubberBandCombo = new RubberBandComboBox(
        RubberBandComboBox::Rectangle | RubberBandComboBox::Line, RubberBandComboBox::Rectangle,
        false);
    layout->addWidget(m_rubberBandCombo);
    layout->addWidget(AbstractPlotTool::createToolBarWidget(parent));
    layout->addStretch(1);
    return widget;
  }


  void HistogramTool::updateTool() {
    AbstractPlotTool::updateTool();
  }


  //! A new "Histogram Plot" window, parented to the tool's parent widget.
  PlotWindow *HistogramTool::createWindow() {
    // parent() is a plain QObject. If it is missing or not a widget, the cast gives null and the
    // window has no parent.
    QWidget *parentWidget = qobject_cast<QWidget *>(parent());
    return new HistogramPlotWindow("Histogram " + PlotWindow::defaultWindowTitle(),
                                   parentWidget);
  }


  //! Forgets the bars and the curve; they stay in their window.
  void HistogramTool::detachCurves() {
    // With both pointers null, the next region that has valid pixels gets a new pair from
    // validatePlotCurves().
    m_frequencyItem = nullptr;
    m_percentageCurve = nullptr;
  }


  void HistogramTool::rubberBandComplete() {
    // A colour viewport has no histogram: one warning, and no window made only to stay empty.
    if (cubeViewport() && cubeViewport()->isColor()) {
      QMessageBox::warning(nullptr, "Error", "Cannot create histogram on colored viewport",
                           QMessageBox::Ok);
      return;
    }
    // Comes before the validity check, so even a refused figure brings up the window, made now if
    // there was none.
    selectedWindow(true)->raise();
    if (!RubberBandTool::isValid()) {
      QMessageBox::information(nullptr, "Error", "The selected Area contains no valid pixels",
                               QMessageBox::Ok);
      return;
    }
    refreshPlot();
  }


  /**
   * The cube pixels (sample, line) the current figure covers on the
   * viewport, in reading order; a rectangle lists its rows one after the
   * other. Pixels may lie off the cube.
   */
  QList<QPoint> HistogramTool::regionPixels(MdiCubeViewport *viewport) {
    QList<QPoint> pixels;
    if (!viewport || !RubberBandTool::isValid()) return pixels;
    Region region = regionOf(viewport, RubberBandTool::getVertices());
    if (!region.rows) return region.pixels;
    for (int line : region.lines) {
      for (int i = 0; i < region.width; i++) pixels << QPoint(region.firstSample + i, line);
    }
    return pixels;
  }


  //! The "Histogram Info" text of the histogram's statistics.
  QString HistogramTool::statisticsText(Histogram const &histogram) {
    return "  Average = " + number(histogram.Average()) + "\n" +
           "\n  Minimum = " + number(histogram.Minimum()) + "\n" +
           "\n  Maximum = " + number(histogram.Maximum()) + "\n" +
           "\n  Stand. Dev.= " + number(histogram.StandardDeviation()) + "\n" +
           "\n  Variance = " + number(histogram.Variance()) + "\n" +
           "\n  Median = " + number(histogram.Median()) + "\n" +
           "\n  Mode = " + number(histogram.Mode()) + "\n" +
           "\n  Skew = " + number(histogram.Skew());
  }


  /**
   * Measures the current figure on the current viewport and shows its
   * histogram in the selected window. A region without valid pixels leaves
   * the bars and the curve as they were; the statistics are always shown.
   */
  void HistogramTool::refreshPlot() {
    MdiCubeViewport *viewport = cubeViewport();
    // The boxes of rubberBandComplete() tell the user of these cases.
    if (!viewport || viewport->isColor() || !RubberBandTool::isValid()) return;

    HistogramPlotWindow *window = qobject_cast<HistogramPlotWindow *>(selectedWindow(true));
    if (!window) return;

    QList<QPoint> vertices;
    // These vertices are the outline handed to the curve as its source, in viewport points; the
    // pixels to measure come from regionOf(). For a circle the outline is the geometry's own
    // points, rounded to whole ones.
    if (RubberBandTool::getMode() == RubberBandTool::CircleMode) {
      FigureGeometry circle(RubberBandTool::geometry());
      if (!circle.isNull()) {
        std::unique_ptr<geos::geom::CoordinateSequence> coords =
            circle.geometry()->getCoordinates();
        for (size_t i = 0; i < coords->size(); i++) {
          vertices << QPoint((int) (coords->getAt(i).x + 0.5), (int) (coords->getAt(i).y + 0.5));
        }
      }
    }
    else {
      vertices = RubberBandTool::getVertices();
    }
    if (vertices.isEmpty()) return;

    Cube *cube = viewport->cube();
    int band = viewport->grayBand();
    // An error while the histogram is made or filled, as for an UnsignedWord cube, leaves by
    // exception before the bars and the curve are touched.
    Histogram histogram(*cube, band, nullptr, 1, 1, Null, Null, 0, false);
    readRegion(regionOf(viewport, RubberBandTool::getVertices()), *cube, band, histogram);

    QVector<QwtDoubleInterval> intervals;
    QVector<double> counts, xs, cumulative;
    double total = 0.0;
    for (int i = 0; i < histogram.Bins(); i++) {
      // Empty bins get neither a bar nor a curve point; they would not change the running total.
      if (histogram.BinCount(i) <= 0) continue;
      double x = histogram.BinMiddle(i);
      double count = (double) histogram.BinCount(i);
      // One pixel of 17 and nine of 40 give 10 and then 100. ValidPixels() cannot be 0 here, since
      // this bin holds a pixel.
      total += count / (double) histogram.ValidPixels() * 100.0;
      // The bar starts at the bin's middle and reaches one bin width to the right: middle 17 and
      // size 1 give 17 to 18.
      intervals << QwtDoubleInterval(x, x + histogram.BinSize());
      counts << count;
      xs << x;
      cumulative << total;
    }

    // Without an occupied bin validatePlotCurves() is not called either, so a new window does not
    // get an empty pair.
    if (!xs.isEmpty()) {
      validatePlotCurves();
      m_frequencyItem->setData(QwtIntervalData(intervals, counts));
      m_percentageCurve->setData(xs.data(), cumulative.data(), xs.size());
      m_percentageCurve->setSource(viewport, vertices, -1);
    }

    QLabel *label = new QLabel(statisticsText(histogram));
    QWidget *info = new QWidget;
    QVBoxLayout *layout = new QVBoxLayout(info);
    layout->addWidget(label);
    layout->addStretch(0);
    window->m_dock->setWidget(info);

    window->replot();
  }


  //! Makes sure the selected window holds the tool's frequency bars and percentage curve.
  void HistogramTool::validatePlotCurves() {
    HistogramPlotWindow *window = qobject_cast<HistogramPlotWindow *>(selectedWindow(true));
    if (!window) return;

    // Null when no bars were made yet, when detachCurves() let go of them, or when clearing the
    // plot deleted them. The curve is checked separately below.
    if (!m_frequencyItem) {
      HistogramItem *item = new HistogramItem(QString());
      item->setYAxis(QwtPlot::yRight);
      item->setColor(Qt::darkCyan);
      item->setTitle("Frequency");
      m_frequencyItem = item;
      window->add(item);
    }

    if (!m_percentageCurve) {
      QPen pen(Qt::red);
      pen.setWidth(2);
      // The units have to be those of the window, which refuses other curves with a warning.
      CubePlotCurve *curve = createCurve("Percentage", pen, PlotCurve::PixelValue,
                                         PlotCurve::Percentage);
      PlotSymbolStyle symbol = curve->markerSymbol();
      symbol.style = QwtSymbol::NoSymbol;
      curve->setMarkerSymbol(symbol);
      m_percentageCurve = curve;
      window->add(curve);
    }
  }
}
