/*
 * Draws histogram bars and a stretch curve as two plot items over one bottom axis of input DN,
 * each item against its own vertical axis. The constructor builds the axes, both items and the
 * zoomer; the setters afterwards only swap the items' data. setHistogram also refits the bottom
 * axis and the zoomer's base, while setStretch and clearStretch set no scale.
 */
#include "HistogramWidget.h"

#include <QFont>
#include <QPen>
#include <QVector>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include "Histogram.h"
#include "HistogramItem.h"
#include "QwtAdapter.h"
#include "Stretch.h"

namespace Orva {

  HistogramWidget::HistogramWidget(QString title, QColor histColor, QColor curveColor)
      : QwtPlot(QwtText(title)) {
    setCanvasBackground(Qt::white);

    enableAxis(QwtPlot::yRight);
    setAxisScale(QwtPlot::xBottom, 0, 255);
    setAxisLabelRotation(QwtPlot::xBottom, 45);
    setAxisScale(QwtPlot::yRight, 0, 255);
    // The bars rise from 0 (their baseline); the axis follows them from there.
    QwtAdapter::scaleFromZero(this, QwtPlot::yLeft);

    // Each axis title in its axis's own font made bold.
    auto title_ = [this](int axis, QString const &text) {
      QFont font;
      font.setWeight(75);
      QwtText t(text);
      t.setFont(font);
      t.setRenderFlags(Qt::AlignCenter | Qt::TextWordWrap);
      setAxisTitle(axis, t);
    };
    title_(QwtPlot::yLeft, "Frequency");
    title_(QwtPlot::xBottom, "Input (Cube DN)");
    title_(QwtPlot::yRight, "Output");
    // Runs after the three titles are set, as their fonts so far name only a weight.
    QwtAdapter::completeTitleFonts(this);

    p_histItem = new HistogramItem(QString(""));
    p_histItem->setColor(histColor);

    p_stretchCurve = new QwtPlotCurve();
    // A curve belongs to the left axis by default, where its 0 to 255 outputs would be read as
    // percentages.
    p_stretchCurve->setYAxis(QwtPlot::yRight);
    p_stretchCurve->setPen(QPen(QBrush(curveColor), 2, Qt::DashLine, Qt::SquareCap,
                                Qt::BevelJoin));
    PlotSymbolStyle symbol;
    symbol.style = QwtSymbol::Ellipse;
    symbol.size = QSize(5, 5);
    symbol.brush = QBrush(curveColor);
    symbol.pen = QPen(curveColor);
    p_stretchCurve->setSymbol(symbol.makeSymbol());

    // The plot owns its attached items and deletes them with itself, so the class needs no
    // destructor.
    p_histItem->attach(this);
    p_stretchCurve->attach(this);

    p_zoomer = QwtAdapter::makeZoomer(this);
  }


  void HistogramWidget::setHistogram(Histogram const &histogram) {
    QVector<QwtDoubleInterval> intervals;
    QVector<double> values;
    double binSize = histogram.BinSize();
    double maxCount = (double) histogram.MaxBinCount();
    for (int i = 0; i < histogram.Bins(); i++) {
      // Empty bins get no bar, so a histogram without counts never reaches the division by
      // maxCount. A bin of 50 beside a fullest bin of 200 gets 50 / 200 * 100 = 25.
      if (histogram.BinCount(i) > 0) {
        double middle = histogram.BinMiddle(i);
        intervals << QwtDoubleInterval(middle, middle + binSize);
        values << (double) histogram.BinCount(i) / maxCount * 100.0;
      }
    }
    p_histItem->setData(QwtIntervalData(intervals, values));

    QwtScaleDiv division = QwtAdapter::divideAxis(this, QwtPlot::xBottom, histogram.Minimum(),
                                                  histogram.Maximum(), 5, 20);
    QwtAdapter::setAxisFromDivision(this, QwtPlot::xBottom, division, binSize);

    // Comes after the new scale is set, because the zoomer takes the axes' current range as the
    // one zooming out returns to; true makes it replot first, so no separate replot is needed.
    p_zoomer->setZoomBase(true);
    // The bottom axis's labels changed: so may the size the titles need.
    updateGeometry();
  }


  void HistogramWidget::setStretch(Stretch stretch) {
    QVector<double> x, y;
    for (int i = 0; i < stretch.Pairs(); i++) {
      x << stretch.Input(i);
      y << stretch.Output(i);
    }
    p_stretchCurve->setSamples(x, y);
    replot();
  }


  void HistogramWidget::clearStretch() {
    p_stretchCurve->setSamples(QVector<double>(), QVector<double>());
    replot();
  }


  int HistogramWidget::heightForWidth(int width) const {
    return width;
  }


  //! The plot's own size hint, enlarged where an axis title would not fit on one line.
  QSize HistogramWidget::sizeHint() const {
    return QwtAdapter::wholeTitlesSize(this, QwtPlot::sizeHint());
  }
}
