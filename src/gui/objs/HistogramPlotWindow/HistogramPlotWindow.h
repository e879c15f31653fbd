#ifndef HistogramPlotWindow_h
#define HistogramPlotWindow_h

#include "PlotWindow.h"

class QDockWidget;

namespace Orva {
  class HistogramItem;

  /**
   * The histogram tool's plot window: cumulative percentage curves over
   * pixel values on a white canvas, frequency bars on a right axis titled
   * "Frequency", and a "Histogram Info" dock on the left for the statistics
   * of the measured region, which the tool fills.
   */
  class HistogramPlotWindow : public PlotWindow {
      Q_OBJECT

    public:
      HistogramPlotWindow(QString title, QWidget *parent);
      ~HistogramPlotWindow();

      void add(HistogramItem *item);
      using PlotWindow::add;

      //! The statistics dock; the histogram tool sets its widget.
      QDockWidget *m_dock;
  };
}

#endif
