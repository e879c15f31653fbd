#ifndef PlotWindow_h
#define PlotWindow_h

#include <QList>
#include <QPair>
#include <QPointer>

#include "MainWindow.h"
#include "PlotCurve.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QMimeData;
class QMouseEvent;
class QPainter;
class QPrinter;
class QToolBar;
class QwtPlot;
class QwtPlotGrid;
class QwtPlotSpectrogram;
class QwtPlotZoomer;

namespace Orva {
  class CubePlotCurve;
  class MdiCubeViewport;
  class TableMainWindow;

  /**
   * The window in which the plot tools show their curves: a main window
   * around one Qwt plot, made for one pair of axis units and taking only
   * curves of exactly those units, each under a title unique in the plot.
   * Curves come in from the tools, by drag and drop and by paste; the
   * option bits choose the menu and tool-bar actions the window offers.
   */
  class PlotWindow : public MainWindow {
      Q_OBJECT

    public:
      //! The bits choosing the actions of a window.
      enum MenuOptionsFlag {
        ShowHideMarkersOption = 0x0001,
        ShowHideCurvesOption = 0x0002,
        ShowTableOption = 0x0004,
        SaveOption = 0x0008,
        PrintOption = 0x0010,
        TrackMouseOption = 0x0020,
        BackgroundSwitchOption = 0x0040,
        ShowHideGridOption = 0x0080,
        RenameLabelsOption = 0x0100,
        SetDisplayRangeOption = 0x0200,
        ResetScaleOption = 0x0400,
        ClearPlotOption = 0x0800,
        ReservedOption = 0x1000,
        BestFitLineOption = 0x2000,
        AllMenuOptions = 0x3FFF
      };
      Q_DECLARE_FLAGS(MenuOptions, MenuOptionsFlag)

      PlotWindow(QString title, PlotCurve::Units xAxisUnits, PlotCurve::Units yAxisUnits,
                 QWidget *parent, MenuOptions options = AllMenuOptions);
      virtual ~PlotWindow();

      virtual void add(CubePlotCurve *curve);
      bool canAdd(CubePlotCurve *curve) const;
      QList<CubePlotCurve *> plotCurves();
      QList<CubePlotCurve const *> plotCurves() const;
      QList<QwtPlotSpectrogram *> plotSpectrograms();
      QList<QwtPlotSpectrogram const *> plotSpectrograms() const;
      virtual void clearPlotCurves();
      QPair<double, double> findDataRange(int axis) const;
      void replot();
      virtual void paint(MdiCubeViewport *vp, QPainter *painter);
      virtual void update(MdiCubeViewport *activeViewport);

      bool userCanAddCurve(QMimeData const *data);
      bool eventFilter(QObject *object, QEvent *event) override;

      void setMenus(QList<QMenu *> menus, QList<QAction *> actions);
      static QString defaultWindowTitle();
      void showWindow();

      void setUserCanAddCurves(bool);
      bool userCanAddCurves() const;
      void disableAxisAutoScale();
      PlotCurve::Units xAxisUnits() const;
      PlotCurve::Units yAxisUnits() const;
      QwtPlot *plot();
      QwtPlotZoomer *zoomer();
      void setPlotTitle(QString title);
      QString plotTitle() const;
      void setAxisLabel(int axis, QString label);
      void setPlotBackground(QColor color);
      QColor plotBackgroundColor() const;

      //! The table window, null until the table was first shown.
      TableMainWindow *tableWindow() const { return m_tableWindow; }

      //! The process's printer, shared by every plot window; null before the first print.
      static QPrinter *sharedPrinter();

    signals:
      void closed();
      void plotChanged();

    public slots:
      void clearPlot();
      void createBestFitLine();
      void printPlot();
      void changePlotLabels();
      void savePlot();
      void setDefaultRange();
      void setLabels();
      void setUserValues();
      void showHideAllMarkers();
      void showHideAllCurves();
      void resetScale();
      void showHideGrid();
      void showHelp();
      void showTable();
      void switchBackground();
      void trackerEnabled();
      void fillTable();

    protected slots:
      void writeSettings();
      void readSettings() override;

    protected:
      // The window's own writeSettings() stands beside MainWindow's const one.
      using MainWindow::writeSettings;
      using MainWindow::mousePressEvent;
      void mousePressEvent(QObject *object, QMouseEvent *event);
      void dragEnterEvent(QDragEnterEvent *event) override;
      void dropEvent(QDropEvent *event) override;
      void setupDefaultMenu(MenuOptions options);
      void updateVisibility(PlotCurve *curve);

    private slots:
      void autoScaleCheckboxToggled();
      void onClipboardChanged();
      void pasteCurve();

    private:
      void createWidgets(MenuOptions options);
      void clearTable();
      void addTableColumn(QString const &heading);
      QString stateFileName() const;

      QWidget *m_parent;
      PlotCurve::Units m_xAxisUnits;
      PlotCurve::Units m_yAxisUnits;
      QwtPlot *m_plot;
      QwtPlotGrid *m_grid;
      QwtPlotZoomer *m_zoomer;
      bool m_allowUserToAddCurves;
      bool m_autoscaleAxes;
      QToolBar *m_toolBar;
      QAction *m_pasteAct;
      QPointer<QAction> m_showHideAllCurves;
      QPointer<QAction> m_showHideAllMarkers;
      QPointer<QAction> m_showHideGrid;
      TableMainWindow *m_tableWindow;

      QCheckBox *m_autoScaleCheckBox;
      QCheckBox *m_xLogCheckBox;
      QCheckBox *m_yLogCheckBox;
      QLineEdit *m_xMinEdit;
      QLineEdit *m_xMaxEdit;
      QLineEdit *m_yMinEdit;
      QLineEdit *m_yMaxEdit;

      QLineEdit *m_plotTitleText;
      QLineEdit *m_xAxisText;
      QLineEdit *m_yAxisText;
  };
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Orva::PlotWindow::MenuOptions)

#endif
