#ifndef AbstractPlotTool_h
#define AbstractPlotTool_h

#include <QList>
#include <QMap>
#include <QPen>
#include <QPointer>

#include "PlotCurve.h"
#include "Tool.h"

class QComboBox;
class QObject;
class QPainter;
class QStackedWidget;

namespace Orva {
  class CubePlotCurve;
  class MdiCubeViewport;
  class PlotWindow;
  class RubberBandComboBox;

  /**
   * The common base of the viewer's plot tools. It owns the tool's plot
   * windows, listed in its "Plot Into:" chooser in the order they were made
   * and followed by the entry "New Window...": it creates, names uniquely,
   * lists, shows and deletes them, hands out the window new curves go into,
   * tells which viewports a plot covers, and lets every window outline its
   * curves' sources on the viewports. A subclass supplies its kind of window
   * (createWindow()) and forgets its curves when the target window changes
   * (detachCurves()).
   */
  class AbstractPlotTool : public Tool {
      Q_OBJECT

    public:
      AbstractPlotTool(QWidget *parent);
      virtual ~AbstractPlotTool();

      void paintViewport(MdiCubeViewport *viewport, QPainter *painter) override;

      static CubePlotCurve *createCurve(QString name, QPen pen, PlotCurve::Units xUnits,
                                        PlotCurve::Units yUnits);

      PlotWindow *selectedWindow(bool createIfNeeded = true);
      PlotWindow *addWindow();
      QList<PlotWindow *> plotWindows();
      QList<MdiCubeViewport *> viewportsToPlot();

      QComboBox *windowChooser() const;

    public slots:
      void removeWindow(QObject *window);
      void repaintViewports(CubePlotCurve *curve);
      void showPlotWindow();
      void updateTool() override;

    protected slots:
      void repaintViewports();

    protected:
      //! The curve a tool last drew per viewport; the curves belong to their windows.
      typedef QMap<MdiCubeViewport *, QPointer<CubePlotCurve> > CurveMap;

      QWidget *createToolBarWidget(QStackedWidget *parent) override;
      void enableRubberBandTool() override;
      virtual PlotWindow *createWindow() = 0;
      virtual void detachCurves() = 0;

      static void forgetViewportIn(CurveMap &curves, QObject *viewport);
      bool completedFigureIsValid();

      //! The shape chooser a subclass puts on its tool bar, if any.
      QPointer<RubberBandComboBox> m_rubberBandCombo;

    private slots:
      void selectedWindowChanged();

    private:
      QPointer<QComboBox> m_selectWindowCombo;
  };
}

#endif
