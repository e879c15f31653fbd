#include "QwtAdapter.h"

#include <algorithm>

#include <qwt_plot.h>
#include <qwt_plot_item.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_engine.h>

namespace Orva {

  QRectF QwtIntervalData::boundingRect() const {
    int n = size();
    if (n == 0) return QRectF(1.0, 1.0, -2.0, -2.0);
    double minX = m_intervals[0].minValue();
    double maxX = m_intervals[0].maxValue();
    double minY = m_values[0];
    double maxY = m_values[0];
    for (int i = 1; i < n; i++) {
      minX = std::min(minX, m_intervals[i].minValue());
      maxX = std::max(maxX, m_intervals[i].maxValue());
      minY = std::min(minY, m_values[i]);
      maxY = std::max(maxY, m_values[i]);
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
  }


  QVector<QwtIntervalSample> QwtIntervalData::samples() const {
    QVector<QwtIntervalSample> result;
    for (int i = 0; i < size(); i++) result << QwtIntervalSample(m_values[i], m_intervals[i]);
    return result;
  }


  QwtSymbol *PlotSymbolStyle::makeSymbol() const {
    return new QwtSymbol(style, brush, pen, size);
  }


  void WatchedLegend::updateLegend(QVariant const &itemInfo, QList<QwtLegendData> const &data) {
    QwtLegend::updateLegend(itemInfo, data);
    QwtPlotItem *item = qvariant_cast<QwtPlotItem *>(itemInfo);
    LegendWidgetWatcher *watcher = dynamic_cast<LegendWidgetWatcher *>(item);
    if (!watcher) return;
    for (QWidget *widget : legendWidgets(itemInfo)) watcher->legendWidgetMade(widget);
  }


  QWidget *WatchedLegend::widgetOf(QwtPlotItem const *item) const {
    if (!item || !item->plot()) return nullptr;
    return legendWidget(item->plot()->itemToInfo(const_cast<QwtPlotItem *>(item)));
  }


  namespace QwtAdapter {

    QwtPlotZoomer *makeZoomer(QwtPlot *plot) {
      QwtPlotZoomer *zoomer = new QwtPlotZoomer(plot->canvas(), true);
      zoomer->setZoomBase(true);
      return zoomer;
    }


    void setAxisFromDivision(QwtPlot *plot, int axis, QwtScaleDiv const &division,
                             double margin) {
      plot->setAxisScale(axis, division.lowerBound() - margin, division.upperBound() + margin);
    }


    QwtScaleDiv divideAxis(QwtPlot *plot, int axis, double min, double max,
                           int maxMajor, int maxMinor) {
      return plot->axisScaleEngine(axis)->divideScale(min, max, maxMajor, maxMinor, 0.0);
    }
  }
}
