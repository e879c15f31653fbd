#ifndef ScatterPlotWindow_h
#define ScatterPlotWindow_h

#include <QAction>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QString>

#include "PlotWindow.h"
#include "QwtAdapter.h"

class QEvent;
class QMouseEvent;
class QPainter;
class QwtPlotSpectrogram;

namespace Orva {
  class Cube;
  class MdiCubeViewport;
  class ScatterPlotData;

  /**
   * The plot window of a two-band scatter plot: a spectrogram of how many
   * pixels of a cube region fall in each (x DN, y DN) bin, in colour or
   * gray, with contour lines on request and the bin counts on a colour bar.
   *
   * The window alarms in two directions. Moving over a viewport that shows
   * the x or the y band turns the bins of a cube box at the mouse to the top
   * colour; moving over the plot selects a box of x and y DNs around the
   * mouse, and every viewport showing either band draws red points on its
   * pixels whose pair of values lies in that box. The alarm settings are
   * kept in one settings file shared by every scatter plot window.
   */
  class ScatterPlotWindow : public PlotWindow {
      Q_OBJECT

    public:
      //! The units of the box around the mouse on the plot.
      enum AlarmRangeUnits {
        CubeUnits = 0,   //!< a DN range: x DN size by y DN size
        ScreenUnits = 1  //!< screen pixels: width by height
      };

      ScatterPlotWindow(QString title, Cube *xAxisCube, int xAxisBand, int xAxisBinCount,
                        Cube *yAxisCube, int yAxisBand, int yAxisBinCount,
                        QwtDoubleRange sampleRange, QwtDoubleRange lineRange,
                        QWidget *parent);
      virtual ~ScatterPlotWindow();

      bool alarmingPlot() const;
      void setAlarmingPlot(bool alarming);
      bool alarmingViewport() const;
      void setAlarmingViewport(bool alarming);
      QPair<int, int> alarmPlotBoxSize() const;
      void setAlarmPlotBoxSize(int samples, int lines);
      AlarmRangeUnits alarmViewportUnits() const;
      void setAlarmViewportUnits(AlarmRangeUnits units);
      QPair<int, int> alarmViewportScreenBoxSize() const;
      void setAlarmViewportScreenBoxSize(int width, int height);
      QPair<double, double> alarmViewportDnBoxSize() const;
      void setAlarmViewportDnBoxSize(double xDnBoxSize, double yDnBoxSize);

      void setMousePosition(MdiCubeViewport *vp, QPoint mouseLoc);
      void paint(MdiCubeViewport *vp, QPainter *painter) override;
      bool isXCube(MdiCubeViewport *vp) const;
      bool isYCube(MdiCubeViewport *vp) const;

      bool eventFilter(QObject *o, QEvent *e) override;
      void mouseLeaveEvent(QMouseEvent *e);

      //! The spectrogram of the counts.
      QwtPlotSpectrogram *spectrogram() const { return m_spectrogram; }
      //! The data the spectrogram shows (its own copy), or null.
      ScatterPlotData const *scatterData() const;

      //! The box on the plot that selects viewport pixels: x min, x max, y min, y max.
      QRectF plotAlarmBox() const;

      QAction *colorAction() const { return m_colorize; }
      QAction *contourAction() const { return m_contour; }

    public slots:
      void forgetCubes();
      void colorPlot();
      void showHideContour();
      void configureAlarming();

    protected:
      void mouseMoveEvent(QMouseEvent *e) override;

    private:
      void updateContourPen();
      bool inRanges(double sample, double line) const;
      void writeAlarmSettings() const;
      void readAlarmSettings();
      QString settingsFile() const;

      QwtPlotSpectrogram *m_spectrogram;
      QPointer<QAction> m_colorize;
      QPointer<QAction> m_contour;
      Cube *m_xAxisCube;
      Cube *m_yAxisCube;
      double m_xAxisCubeDnMin;
      double m_xAxisCubeDnMax;
      double m_yAxisCubeDnMin;
      double m_yAxisCubeDnMax;
      int m_xAxisCubeBand;
      int m_yAxisCubeBand;
      QwtDoubleRange m_sampleRange;
      QwtDoubleRange m_lineRange;
      bool m_alarmPlot;
      bool m_alarmViewport;
      int m_alarmPlotSamples;
      int m_alarmPlotLines;
      AlarmRangeUnits m_alarmViewportUnits;
      int m_alarmViewportScreenWidth;
      int m_alarmViewportScreenHeight;
      double m_alarmViewportXDnBoxSize;
      double m_alarmViewportYDnBoxSize;
      bool m_canvasMove;  //!< a move of the canvas is being handled
  };
}

#endif
