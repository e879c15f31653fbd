#ifndef SpatialPlotTool_h
#define SpatialPlotTool_h

#include <QMap>
#include <QPointer>
#include <QVector>

#include "AbstractPlotTool.h"

class QAction;
class QComboBox;
class QStackedWidget;

namespace Orva {
  class CubePlotCurve;
  class MdiCubeViewport;
  class RubberBandComboBox;
  class ToolPad;

  /**
   * The plot tool of profiles: pixel values along a line, or along a rotated
   * rectangle with each point the mean across its width, sampled with
   * nearest neighbour, bilinear or cubic convolution interpolation, one
   * curve "DN Values" per viewport plotted (the active one and, when
   * linked, every linked one).
   */
  class SpatialPlotTool : public AbstractPlotTool {
      Q_OBJECT

    public:
      SpatialPlotTool(QWidget *parent);
      virtual ~SpatialPlotTool();

      void getSpatialStatistics(QVector<double> &positions, QVector<double> &values,
                                MdiCubeViewport *viewport);
      static double testSpecial(double value);

      //! The interpolation chooser, null before the tool bar exists.
      QComboBox *interpolationCombo() const;
      //! The tool's current curve for the viewport, or null.
      CubePlotCurve *curveOf(MdiCubeViewport *viewport) const;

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
      void viewportSelected();

    private slots:
      void forgetViewport(QObject *viewport);

    private:
      void validatePlotCurves();

      QPointer<QAction> m_toolPadAction;
      QPointer<QComboBox> m_interpolationCombo;
      CurveMap *m_spatialCurves;
  };
}

#endif
