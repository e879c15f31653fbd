#ifndef HistogramWidget_h
#define HistogramWidget_h

#include <QColor>
#include <QString>

#include <qwt_plot.h>

class QwtPlotCurve;
class QwtPlotZoomer;

namespace Orva {
  class Histogram;
  class HistogramItem;
  class Stretch;

  /**
   * A square plot of a band's histogram in percent of its fullest bin, with
   * a stretch drawn over it as a dashed curve against a 0 to 255 right axis.
   * Its frequency axis starts at 0, and it asks for a size at which its axis
   * titles show whole (squeezed below it, a title wraps at its blanks).
   */
  class HistogramWidget : public QwtPlot {
      Q_OBJECT

    public:
      HistogramWidget(QString title, QColor histColor, QColor curveColor);

      void setHistogram(Histogram const &histogram);
      void setStretch(Stretch stretch);
      void clearStretch();

      virtual int heightForWidth(int width) const override;
      QSize sizeHint() const override;

    private:
      HistogramItem *p_histItem;
      QwtPlotCurve *p_stretchCurve;
      QwtPlotZoomer *p_zoomer;
  };
}

#endif
