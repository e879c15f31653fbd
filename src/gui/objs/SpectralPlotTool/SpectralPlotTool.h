#ifndef SpectralPlotTool_h
#define SpectralPlotTool_h

#include <vector>

#include <QMap>
#include <QPointer>
#include <QVector>

#include "AbstractPlotTool.h"
#include "Statistics.h"

class QAction;
class QComboBox;
class QMenu;
class QStackedWidget;

namespace Orva {
  class CubePlotCurve;
  class MdiCubeViewport;
  class RubberBandComboBox;
  class ToolPad;

  /**
   * The plot tool of per-band spectra: for a rectangle or polygon drawn on
   * the active viewport it plots, per band, the average, minimum, maximum
   * and average plus and minus one standard deviation of the region's
   * pixels against band number or wavelength, each kind as one curve per
   * viewport plotted (the active one and, when linked, every linked one).
   * The tool-bar actions choose which kinds the next figure draws.
   */
  class SpectralPlotTool : public AbstractPlotTool {
      Q_OBJECT

    public:
      SpectralPlotTool(QWidget *parent);
      virtual ~SpectralPlotTool();

      using AbstractPlotTool::addTo;
      void addTo(QMenu *menu) override;
      QComboBox *spectralDisplayCombo() const;

      void getSpectralStatistics(QVector<double> &labels, std::vector<Statistics> &data,
                                 MdiCubeViewport *viewport);
      static double testSpecial(double value);

      //! The curve of one kind ("Average", "Minimum", "Maximum", "+ Sigma", "- Sigma") for a viewport.
      CubePlotCurve *curveOf(QString const &kind, MdiCubeViewport *viewport) const;
      //! The checkable action of one kind, null before the tool bar exists.
      QAction *kindAction(QString const &kind) const;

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
      void selectCurvesToPlot();
      void forgetViewport(QObject *viewport);

    private:
      //! One kind of curve: its action, its curves and how it looks.
      struct Kind {
        QString text;
        bool startsOn;
        Qt::GlobalColor color;
        QPointer<QAction> action;
        CurveMap *curves;
      };

      void validatePlotCurves();
      PlotCurve::Units chosenUnits() const;
      void remember(CurveMap &map, MdiCubeViewport *viewport, CubePlotCurve *curve);

      QPointer<QComboBox> m_displayCombo;
      QPointer<QAction> m_toolPadAction;
      QPointer<QAction> m_averageAction;
      QPointer<QAction> m_minimumAction;
      QPointer<QAction> m_maximumAction;
      QPointer<QAction> m_plusSigmaAction;
      QPointer<QAction> m_minusSigmaAction;

      CurveMap *m_maximumCurves;
      CurveMap *m_minimumCurves;
      CurveMap *m_averageCurves;
      CurveMap *m_plusSigmaCurves;
      CurveMap *m_minusSigmaCurves;

      std::vector<Kind> kinds() const;
  };
}

#endif
