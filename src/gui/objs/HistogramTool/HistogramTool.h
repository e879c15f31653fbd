#ifndef HistogramTool_h
#define HistogramTool_h

#include <QList>
#include <QPoint>
#include <QPointer>

#include "AbstractPlotTool.h"

class QAction;
class QStackedWidget;

namespace Orva {
  class CubePlotCurve;
  class Histogram;
  class HistogramItem;
  class HistogramPlotWindow;
  class MdiCubeViewport;
  class RubberBandComboBox;
  class ToolPad;

  /**
   * The plot tool that measures the pixel values of a rectangle, a line or
   * any other rubber-band figure of the current gray viewport: it bins the
   * region's pixels of the gray band in a histogram and shows, in the
   * selected histogram window, the occupied bins as dark cyan bars on the
   * right "Frequency" axis, the cumulative percentage as a red curve and the
   * statistics of the region in the window's "Histogram Info" dock.
   */
  class HistogramTool : public AbstractPlotTool {
      Q_OBJECT

    public:
      HistogramTool(QWidget *parent);
      virtual ~HistogramTool();

      static QList<QPoint> regionPixels(MdiCubeViewport *viewport);
      static QString statisticsText(Histogram const &histogram);

    public slots:
      void refreshPlot();
      void updateTool() override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;
      PlotWindow *createWindow() override;
      void detachCurves() override;

    protected slots:
      void rubberBandComplete() override;

    private:
      void validatePlotCurves();

      QPointer<HistogramItem> m_frequencyItem;
      QPointer<CubePlotCurve> m_percentageCurve;
  };
}

#endif
