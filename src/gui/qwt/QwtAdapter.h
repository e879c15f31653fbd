#ifndef QwtAdapter_h
#define QwtAdapter_h
// The library's small layer over Qwt 6.1: interval data for histogram bars,
// symbols made from a copyable description, zoomers on a plot's canvas,
// axis scales taken from a scale division or reaching to 0, plot sizes that
// show the axis titles whole, and axis title fonts measured as they are painted.

#include <QBrush>
#include <QPen>
#include <QRectF>
#include <QSize>
#include <QVector>

#include <qwt_interval.h>
#include <qwt_legend.h>
#include <qwt_samples.h>
#include <qwt_series_data.h>
#include <qwt_scale_div.h>
#include <qwt_symbol.h>

class QwtPlot;
class QwtPlotItem;
class QwtPlotZoomer;

namespace Orva {
  //! An interval of a histogram bar (minimum, maximum and border flags).
  typedef QwtInterval QwtDoubleInterval;

  /**
   * Intervals with one value each: the data of a row of histogram bars.
   */
  class QwtIntervalData {
    public:
      QwtIntervalData() {}
      QwtIntervalData(QVector<QwtDoubleInterval> const &intervals, QVector<double> const &values)
        : m_intervals(intervals), m_values(values) {}

      //! The number of bars: the smaller of the interval and value counts.
      int size() const { return qMin(m_intervals.size(), m_values.size()); }
      QwtDoubleInterval const &interval(int i) const { return m_intervals[i]; }
      double value(int i) const { return m_values[i]; }
      QVector<QwtDoubleInterval> const &intervals() const { return m_intervals; }
      QVector<double> const &values() const { return m_values; }

      /**
       * The rectangle from the least interval minimum to the greatest
       * maximum and from the least to the greatest value; without bars an
       * invalid rectangle (width and height -2).
       */
      QRectF boundingRect() const;

      //! The bars as Qwt interval samples.
      QVector<QwtIntervalSample> samples() const;

    private:
      QVector<QwtDoubleInterval> m_intervals;
      QVector<double> m_values;
  };

  /**
   * What a plot symbol looks like. Qwt symbols cannot be copied, so a curve
   * is given a fresh symbol made from this value each time.
   */
  struct PlotSymbolStyle {
    QwtSymbol::Style style = QwtSymbol::NoSymbol;
    QBrush brush;
    QPen pen;
    QSize size;

    //! A new symbol of this look; the caller (usually a curve) owns it.
    QwtSymbol *makeSymbol() const;
  };

  //! A series of points given to a curve; its points are copied.
  typedef QwtSeriesData<QPointF> QwtData;

  /**
   * A closed range of doubles, as the scatter plot takes its sample and
   * line ranges. A range is valid when its minimum is not above its maximum.
   */
  class QwtDoubleRange {
    public:
      QwtDoubleRange() : m_min(0.0), m_max(-1.0) {}
      QwtDoubleRange(double minimum, double maximum) : m_min(minimum), m_max(maximum) {}

      void setRange(double minimum, double maximum) {
        m_min = minimum;
        m_max = maximum;
      }
      double minValue() const { return m_min; }
      double maxValue() const { return m_max; }
      bool isValid() const { return m_min <= m_max; }

    private:
      double m_min;
      double m_max;
  };

  /**
   * A plot item that wants to know the widgets a legend makes for it, for
   * example to watch their mouse events.
   */
  class LegendWidgetWatcher {
    public:
      virtual ~LegendWidgetWatcher() {}
      //! Called for every widget the legend has made or refreshed for the item.
      virtual void legendWidgetMade(QWidget *widget) = 0;
  };

  /**
   * A legend that hands each widget it makes, or refreshes, for an item
   * that is a LegendWidgetWatcher to that item; after a detach and attach
   * the new widget is handed over again.
   */
  class WatchedLegend : public QwtLegend {
      Q_OBJECT
    public:
      explicit WatchedLegend(QWidget *parent = nullptr) : QwtLegend(parent) {}
      void updateLegend(QVariant const &itemInfo, QList<QwtLegendData> const &data) override;

      //! The widget that stands for the item, or null.
      QWidget *widgetOf(QwtPlotItem const *item) const;
  };

  namespace QwtAdapter {
    //! A zoomer on the plot's canvas that replots on zoom, its base the current scales.
    QwtPlotZoomer *makeZoomer(QwtPlot *plot);

    //! Sets the axis from the division's lower bound - margin to its upper bound + margin.
    void setAxisFromDivision(QwtPlot *plot, int axis, QwtScaleDiv const &division,
                             double margin);

    //! Divides min..max with the axis's own scale engine (step chosen by the engine).
    QwtScaleDiv divideAxis(QwtPlot *plot, int axis, double min, double max,
                           int maxMajor, int maxMinor);

    //! Lets the automatic scale of the axis always reach to 0 (counts start there).
    void scaleFromZero(QwtPlot *plot, int axis);

    //! The size, at least the given one, at which every axis title of the plot shows on one line.
    QSize wholeTitlesSize(QwtPlot const *plot, QSize size);

    /**
     * Completes the font of every axis title that has a font of its own from its axis
     * widget's font, as the axis's painter would, with every property set. The layout
     * measures a title in its own font alone, while the painter takes each property
     * the font leaves open from the axis widget: completed, a title is measured in the
     * font it is painted in, whatever the application's or the window's font. Called
     * after a title is given a font; a new text keeps the font. From the first call on,
     * a change of the plot's or an axis widget's font (the application's included)
     * completes the titles again from the fonts they were given.
     */
    void completeTitleFonts(QwtPlot *plot);
  }
}

#endif
