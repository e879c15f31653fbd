#ifndef QHistogram_h
#define QHistogram_h

#include <QPointer>

#include <qwt_plot.h>

class QPrinter;
class QwtPlotCurve;
class QwtPlotZoomer;

namespace Orva {
  class Histogram;

  /**
   * A stand-alone plot of one histogram: the bin counts against pixel value
   * on the left axis and the cumulative percentage on the right axis, with
   * rubber-band zooming, a position tracker, a black or white background,
   * printing, saving as an image and a short help dialog. Programs place it
   * in their windows, call Load and connect their actions to its slots.
   */
  class QHistogram : public QwtPlot {
      Q_OBJECT

    public:
      QHistogram(QWidget *parent = nullptr);
      ~QHistogram();

      void Load(Histogram &hist);

      //! The zoomer on the canvas.
      QwtPlotZoomer *zoomer() const { return m_zoomer; }
      //! The newest histogram curve, null before the first Load.
      QwtPlotCurve *histogramCurve() const { return m_histCurve; }
      //! The newest cumulative curve, null before the first Load.
      QwtPlotCurve *cdfCurve() const { return m_cdfCurve; }

      static QPrinter *sharedPrinter();

    public slots:
      void trackerEnabled();
      void cdfCurveVisible();
      void printPlot();
      void savePlot();
      void switchBackground();
      void showHelp();

    private:
      QwtPlotZoomer *m_zoomer;
      QwtPlotCurve *m_histCurve;
      QwtPlotCurve *m_cdfCurve;
  };
}

#endif
