#ifndef HistogramItem_h
#define HistogramItem_h

#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>

#include <qwt_plot_item.h>
#include <qwt_text.h>

#include "QwtAdapter.h"

class QPainter;
class QRect;
class QwtScaleMap;

namespace Orva {
  class CubeViewport;

  /**
   * A plot item that draws a histogram as a row of bevelled bars, one per
   * interval of its interval data, each as long as the interval's value
   * measured from a baseline. It can also keep the viewport and the cube
   * positions of the region the histogram was taken from.
   */
  class HistogramItem : public QObject, public QwtPlotItem {
      Q_OBJECT

    public:
      //! How the bars lie: no flag set means vertical bars.
      enum HistogramAttribute {
        VerticalBars = 0,
        HorizontalBars = 1
      };

      explicit HistogramItem(QString const &title);
      explicit HistogramItem(QwtText const &title);
      virtual ~HistogramItem();

      void setData(QwtIntervalData const &data);
      QwtIntervalData const &data() const;

      void setColor(QColor const &color);
      QColor color() const;

      void setBaseline(double reference);
      double baseline() const;

      void setHistogramAttribute(HistogramAttribute attribute, bool on = true);
      bool testHistogramAttribute(HistogramAttribute attribute) const;

      virtual QRectF boundingRect() const override;
      virtual int rtti() const override;
      virtual void draw(QPainter *painter, QwtScaleMap const &xMap, QwtScaleMap const &yMap,
                        QRectF const &canvasRect) const override;

      void setViewPort(CubeViewport *viewport);
      CubeViewport *getViewPort() const;
      void setVertices(QList<QPoint> const &points);
      QList<QPointF> getVertices() const;

    protected:
      virtual void drawBar(QPainter *painter, Qt::Orientation orientation,
                           QRect const &rect) const;

    private:
      void init();

      struct PrivateData;
      PrivateData *d_data;
      QList<QPointF> p_vertices;
      CubeViewport *p_viewport;
  };
}

#endif
