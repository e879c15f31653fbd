#ifndef PlotWindowBestFitDialog_h
#define PlotWindowBestFitDialog_h

#include <QDialog>
#include <QPointer>
#include <QScopedPointer>

class QComboBox;
class QLabel;
class QPushButton;
#include <qwt_plot_spectrogram.h>

namespace Orva {
  class CubePlotCurve;
  class MultivariateStatistics;
  class PlotWindow;

  /**
   * Fits a least-squares line y = a + b x to one curve of a plot window, or
   * to the bins of one of its scatter-plot spectrograms weighted by their
   * counts; shows the equation, r and r squared, and on OK adds the line to
   * the window as a new curve.
   */
  class PlotWindowBestFitDialog : public QDialog {
      Q_OBJECT

    public:
      PlotWindowBestFitDialog(PlotWindow *plotWindow, QWidget *parent);
      virtual ~PlotWindowBestFitDialog();

      CubePlotCurve *selectedCurve() const;
      QwtPlotSpectrogram *selectedSpectrogram() const;

    public slots:
      void createBestFitLine();
      void readCurvesFromWindow();

    private slots:
      void refreshWidgetStates();

    private:
      bool fit(double &a, double &b) const;

      QPointer<QComboBox> m_curvesCombo;
      QPointer<QLabel> m_equationLabel;
      QPointer<QLabel> m_correlationLabel;
      QPointer<QLabel> m_determinationLabel;
      QPointer<QPushButton> m_okayButton;
      QPointer<PlotWindow> m_plotWindowWithCurves;
      QScopedPointer<MultivariateStatistics> m_curveMultivariateStats;
  };
}

Q_DECLARE_METATYPE(QwtPlotSpectrogram *)

#endif
