#include "ScatterPlotWindow.h"

#include <algorithm>
#include <limits>

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSettings>

#include <qwt_color_map.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_widget.h>

#include "Cube.h"
#include "Filename.h"
#include "MdiCubeViewport.h"
#include "Portal.h"
#include "ScatterPlotAlarmConfigDialog.h"
#include "ScatterPlotData.h"
#include "SpecialPixel.h"
#include "ViewportBuffer.h"

namespace Orva {

  namespace {
    //! The installed picture "$base/icons/" + file; a missing file gives an empty icon.
    QIcon installedIcon(QString const &file) {
      std::string name = "$base/icons/" + Filename::ToStd(file);
      return QIcon(QPixmap(Filename::ToQt(Filename(name).Expanded())));
    }

    //! The colour map of counts: dark cyan at none through cyan, green and yellow to red.
    QwtLinearColorMap *colorMap() {
      QwtLinearColorMap *map = new QwtLinearColorMap(Qt::darkCyan, Qt::red);
      map->addColorStop(std::numeric_limits<double>::epsilon(), Qt::cyan);
      map->addColorStop(0.3, Qt::green);
      map->addColorStop(0.5, Qt::yellow);
      return map;
    }

    //! The gray map of counts: black at none, dark gray at the first count, up to white.
    QwtLinearColorMap *grayMap() {
      QwtLinearColorMap *map = new QwtLinearColorMap(Qt::black, Qt::white);
      map->addColorStop(std::numeric_limits<double>::epsilon(), Qt::darkGray);
      return map;
    }

    //! The axis title "<base name> Band <band> <units title>".
    QString axisTitle(Cube *cube, int band, QString const &unitsTitle) {
      QString base = QFileInfo(Filename::ToQt(cube->getFilename())).baseName();
      return base + " Band " + QString::number(band) + " " + unitsTitle;
    }

    bool within(double value, double min, double max) {
      return value >= min && value <= max;
    }
  }


  /**
   * Counts the bins of the region and builds the window. Errors of the
   * counting (a band outside the cube, a band with fewer than two distinct
   * valid values) pass on to the caller and no window results.
   */
  ScatterPlotWindow::ScatterPlotWindow(QString, Cube *xAxisCube, int xAxisBand,
                                       int xAxisBinCount, Cube *yAxisCube, int yAxisBand,
                                       int yAxisBinCount, QwtDoubleRange sampleRange,
                                       QwtDoubleRange lineRange, QWidget *parent)
    : PlotWindow("Scatter Plot", PlotCurve::PixelValue, PlotCurve::PixelValue, parent,
                 MenuOptions(0x37B8)),
      m_spectrogram(nullptr), m_xAxisCube(xAxisCube), m_yAxisCube(yAxisCube),
      m_xAxisCubeDnMin(Null), m_xAxisCubeDnMax(Null), m_yAxisCubeDnMin(Null),
      m_yAxisCubeDnMax(Null), m_xAxisCubeBand(xAxisBand), m_yAxisCubeBand(yAxisBand),
      m_sampleRange(sampleRange), m_lineRange(lineRange),
      m_alarmPlot(true), m_alarmViewport(true), m_alarmPlotSamples(25), m_alarmPlotLines(25),
      m_alarmViewportUnits(ScreenUnits), m_alarmViewportScreenWidth(5),
      m_alarmViewportScreenHeight(5), m_alarmViewportXDnBoxSize(1.0),
      m_alarmViewportYDnBoxSize(1.0), m_canvasMove(false) {
    ScatterPlotData data(xAxisCube, xAxisBand, xAxisBinCount, yAxisCube, yAxisBand,
                         yAxisBinCount, sampleRange, lineRange);

    m_spectrogram = new QwtPlotSpectrogram;
    m_spectrogram->setData(data.copy());
    m_spectrogram->setTitle("Scatter Plot Counts");
    m_spectrogram->attach(plot());

    disableAxisAutoScale();
    zoomer()->zoom(0);
    plot()->setAxisScale(QwtPlot::xBottom, data.xCubeMin(), data.xCubeMax());
    plot()->setAxisScale(QwtPlot::yLeft, data.yCubeMin(), data.yCubeMax());
    zoomer()->setZoomBase(true);
    replot();

    QwtDoubleInterval range = data.range();
    QwtScaleWidget *rightAxis = plot()->axisWidget(QwtPlot::yRight);
    rightAxis->setTitle("Counts");
    rightAxis->setColorBarEnabled(true);
    rightAxis->setColorMap(range, new QwtLinearColorMap);
    plot()->setAxisScale(QwtPlot::yRight, range.minValue(), range.maxValue());
    plot()->enableAxis(QwtPlot::yRight);

    plot()->setAxisTitle(QwtPlot::xBottom,
        axisTitle(xAxisCube, xAxisBand, plot()->axisTitle(QwtPlot::xBottom).text()));
    plot()->setAxisTitle(QwtPlot::yLeft,
        axisTitle(yAxisCube, yAxisBand, plot()->axisTitle(QwtPlot::yLeft).text()));

    QList<double> contourLevels;
    if (range.maxValue() > range.minValue()) {
      // Six levels a sixth of the range apart, from the minimum up. Each is
      // computed from its index: adding the step up would reach just below
      // the maximum for some counts and give a seventh level there.
      double step = (range.maxValue() - range.minValue()) / 6.0;
      for (int i = 0; i < 6; i++) contourLevels << range.minValue() + i * step;
    }
    m_spectrogram->setContourLevels(contourLevels);

    m_colorize = new QAction(this);
    m_colorize->setText("Colorize");
    m_colorize->setIcon(installedIcon("rgb.png"));
    connect(m_colorize, SIGNAL(triggered()), this, SLOT(colorPlot()));

    m_contour = new QAction(this);
    m_contour->setText("Hide Contour Lines");
    m_contour->setIcon(installedIcon("scatterplotcontour.png"));
    connect(m_contour, SIGNAL(triggered()), this, SLOT(showHideContour()));

    QAction *configureAlarmingAct = new QAction(this);
    configureAlarmingAct->setText("Change Alarming");
    configureAlarmingAct->setIcon(installedIcon("scatterplotalarming.png"));
    connect(configureAlarmingAct, SIGNAL(triggered()), this, SLOT(configureAlarming()));

    for (QAction *menuAction : menuBar()->actions()) {
      QMenu *menu = menuAction->menu();
      if (!menu || menuAction->text() != "&Options") continue;
      menu->addAction(m_colorize);
      menu->addAction(m_contour);
      menu->addAction(configureAlarmingAct);
    }

    colorPlot();
    showHideContour();

    plot()->canvas()->installEventFilter(this);
    plot()->canvas()->setMouseTracking(true);
    replot();

    readAlarmSettings();
  }


  //! Writes the alarm settings, which the next window starts with.
  ScatterPlotWindow::~ScatterPlotWindow() {
    writeAlarmSettings();
  }


  QString ScatterPlotWindow::settingsFile() const {
    return MainWindow::settingsFileName("pixscope", windowTitle());
  }


  void ScatterPlotWindow::readAlarmSettings() {
    QSettings settings(settingsFile(), QSettings::NativeFormat);
    m_alarmPlot = settings.value("alarmOntoPlot", true).toBool();
    m_alarmViewport = settings.value("alarmOntoViewport", true).toBool();
    m_alarmPlotSamples = settings.value("alarmPlotSamples", 25).toInt();
    m_alarmPlotLines = settings.value("alarmPlotLines", 25).toInt();
    m_alarmViewportUnits =
        (AlarmRangeUnits) settings.value("alarmViewportUnits", (int) ScreenUnits).toInt();
    m_alarmViewportScreenWidth = settings.value("alarmViewportScreenWidth", 5).toInt();
    m_alarmViewportScreenHeight = settings.value("alarmViewportScreenHeight", 5).toInt();
    m_alarmViewportXDnBoxSize = settings.value("alarmViewportXDnBoxSize", 1.0).toDouble();
    m_alarmViewportYDnBoxSize = settings.value("alarmViewportYDnBoxSize", 1.0).toDouble();
  }


  void ScatterPlotWindow::writeAlarmSettings() const {
    QSettings settings(settingsFile(), QSettings::NativeFormat);
    settings.setValue("alarmOntoPlot", m_alarmPlot);
    settings.setValue("alarmOntoViewport", m_alarmViewport);
    settings.setValue("alarmPlotSamples", m_alarmPlotSamples);
    settings.setValue("alarmPlotLines", m_alarmPlotLines);
    settings.setValue("alarmViewportUnits", (int) m_alarmViewportUnits);
    settings.setValue("alarmViewportScreenWidth", m_alarmViewportScreenWidth);
    settings.setValue("alarmViewportScreenHeight", m_alarmViewportScreenHeight);
    settings.setValue("alarmViewportXDnBoxSize", m_alarmViewportXDnBoxSize);
    settings.setValue("alarmViewportYDnBoxSize", m_alarmViewportYDnBoxSize);
    settings.sync();
  }


  bool ScatterPlotWindow::alarmingPlot() const {
    return m_alarmPlot;
  }


  void ScatterPlotWindow::setAlarmingPlot(bool alarming) {
    m_alarmPlot = alarming;
  }


  bool ScatterPlotWindow::alarmingViewport() const {
    return m_alarmViewport;
  }


  void ScatterPlotWindow::setAlarmingViewport(bool alarming) {
    m_alarmViewport = alarming;
  }


  QPair<int, int> ScatterPlotWindow::alarmPlotBoxSize() const {
    return qMakePair(m_alarmPlotSamples, m_alarmPlotLines);
  }


  void ScatterPlotWindow::setAlarmPlotBoxSize(int samples, int lines) {
    m_alarmPlotSamples = samples;
    m_alarmPlotLines = lines;
  }


  ScatterPlotWindow::AlarmRangeUnits ScatterPlotWindow::alarmViewportUnits() const {
    return m_alarmViewportUnits;
  }


  void ScatterPlotWindow::setAlarmViewportUnits(AlarmRangeUnits units) {
    m_alarmViewportUnits = units;
  }


  QPair<int, int> ScatterPlotWindow::alarmViewportScreenBoxSize() const {
    return qMakePair(m_alarmViewportScreenWidth, m_alarmViewportScreenHeight);
  }


  void ScatterPlotWindow::setAlarmViewportScreenBoxSize(int width, int height) {
    m_alarmViewportScreenWidth = width;
    m_alarmViewportScreenHeight = height;
  }


  QPair<double, double> ScatterPlotWindow::alarmViewportDnBoxSize() const {
    return qMakePair(m_alarmViewportXDnBoxSize, m_alarmViewportYDnBoxSize);
  }


  void ScatterPlotWindow::setAlarmViewportDnBoxSize(double xDnBoxSize, double yDnBoxSize) {
    m_alarmViewportXDnBoxSize = xDnBoxSize;
    m_alarmViewportYDnBoxSize = yDnBoxSize;
  }


  ScatterPlotData const *ScatterPlotWindow::scatterData() const {
    return dynamic_cast<ScatterPlotData const *>(m_spectrogram->data());
  }


  QRectF ScatterPlotWindow::plotAlarmBox() const {
    return QRectF(QPointF(m_xAxisCubeDnMin, m_yAxisCubeDnMin),
                  QPointF(m_xAxisCubeDnMax, m_yAxisCubeDnMax));
  }


  //! Whether a cube position lies in the binned region widened by half a pixel.
  bool ScatterPlotWindow::inRanges(double sample, double line) const {
    return within(sample, m_sampleRange.minValue() - 0.5, m_sampleRange.maxValue() + 0.5) &&
           within(line, m_lineRange.minValue() - 0.5, m_lineRange.maxValue() + 0.5);
  }


  /**
   * Alarms onto the plot: the bins of the pixels in the cube box that starts
   * at the pixel under the mouse show the top colour. A null viewport (the
   * mouse left the viewport) only clears the alarms.
   */
  void ScatterPlotWindow::setMousePosition(MdiCubeViewport *vp, QPoint mouseLoc) {
    ScatterPlotData const *data = scatterData();
    if (!data) return;

    data->clearAlarms();

    if (m_alarmPlot && (isXCube(vp) || isYCube(vp))) {
      Portal xPortal(m_alarmPlotSamples, m_alarmPlotLines, m_xAxisCube->getPixelType());
      Portal yPortal(m_alarmPlotSamples, m_alarmPlotLines, m_yAxisCube->getPixelType());

      double sample, line;
      vp->viewportToCube(mouseLoc.x(), mouseLoc.y(), sample, line);

      if (inRanges(sample, line)) {
        xPortal.SetPosition(sample, line, m_xAxisCubeBand);
        m_xAxisCube->read(xPortal);
        yPortal.SetPosition(sample, line, m_yAxisCubeBand);
        m_yAxisCube->read(yPortal);

        for (int i = 0; i < xPortal.size(); i++) {
          if (xPortal[i] >= ValidMinimum && yPortal[i] >= ValidMinimum) {
            data->alarm(xPortal[i], yPortal[i]);
          }
        }
      }
    }

    plot()->replot();
  }


  /**
   * Alarms onto a viewport: red points on the buffered pixels whose own DN
   * and the other band's DN at the same cube position fall in the box on the
   * plot.
   */
  void ScatterPlotWindow::paint(MdiCubeViewport *vp, QPainter *painter) {
    PlotWindow::paint(vp, painter);

    if (!m_alarmViewport || m_xAxisCubeDnMin < ValidMinimum || m_xAxisCubeDnMax < ValidMinimum ||
        m_yAxisCubeDnMin < ValidMinimum || m_yAxisCubeDnMax < ValidMinimum) {
      return;
    }

    painter->setPen(QPen(Qt::red));

    bool isX = isXCube(vp);
    bool isY = isYCube(vp);
    if (!isX && !isY) return;

    ViewportBuffer *buffer = vp->grayBuffer();
    if (!buffer || buffer->working()) return;

    QRect rect = buffer->bufferXYRect();
    int lines = rect.bottom() - rect.top() + 1;
    Portal portal(1, 1, isX ? m_yAxisCube->getPixelType() : m_xAxisCube->getPixelType());

    for (int i = 0; i < lines; i++) {
      std::vector<double> const &values = buffer->getLine(i);
      for (int j = 0; j < (int) values.size(); j++) {
        int x = rect.left() + j;
        int y = rect.top() + i;
        double sample, line;
        vp->viewportToCube(x, y, sample, line);
        if (!inRanges(sample, line)) continue;

        double dn = values[j];
        if (isX && within(dn, m_xAxisCubeDnMin, m_xAxisCubeDnMax)) {
          portal.SetPosition(sample, line, m_yAxisCubeBand);
          m_yAxisCube->read(portal);
          if (within(portal[0], m_yAxisCubeDnMin, m_yAxisCubeDnMax)) painter->drawPoint(x, y);
        }
        else if (isY && within(dn, m_yAxisCubeDnMin, m_yAxisCubeDnMax)) {
          portal.SetPosition(sample, line, m_xAxisCubeBand);
          m_xAxisCube->read(portal);
          if (within(portal[0], m_xAxisCubeDnMin, m_xAxisCubeDnMax)) painter->drawPoint(x, y);
        }
      }
    }
  }


  bool ScatterPlotWindow::isXCube(MdiCubeViewport *vp) const {
    return vp && m_xAxisCube && vp->cube() == m_xAxisCube && !vp->isColor() &&
           vp->grayBand() == m_xAxisCubeBand;
  }


  bool ScatterPlotWindow::isYCube(MdiCubeViewport *vp) const {
    return vp && m_yAxisCube && vp->cube() == m_yAxisCube && !vp->isColor() &&
           vp->grayBand() == m_yAxisCubeBand;
  }


  //! The source cubes are gone: the plot stays, alarming stops both ways.
  void ScatterPlotWindow::forgetCubes() {
    m_xAxisCube = nullptr;
    m_yAxisCube = nullptr;
  }


  //! Switches between the colour and the gray map of the counts.
  void ScatterPlotWindow::colorPlot() {
    QwtDoubleInterval range = m_spectrogram->data()->interval(Qt::ZAxis);
    QwtScaleWidget *rightAxis = plot()->axisWidget(QwtPlot::yRight);

    if (m_colorize->text() == "Colorize") {
      m_colorize->setIcon(installedIcon("gray.png"));
      m_colorize->setText("Gray");
      m_spectrogram->setColorMap(colorMap());
      rightAxis->setColorMap(range, colorMap());
      plot()->setCanvasBackground(QBrush(Qt::darkCyan));
    }
    else {
      m_colorize->setIcon(installedIcon("rgb.png"));
      m_colorize->setText("Colorize");
      m_spectrogram->setColorMap(grayMap());
      rightAxis->setColorMap(range, grayMap());
      plot()->setCanvasBackground(QBrush(Qt::black));
    }

    updateContourPen();
    replot();
  }


  //! Red contours over the colour map, white over the gray one.
  void ScatterPlotWindow::updateContourPen() {
    if (m_colorize->text() == "Gray") m_spectrogram->setDefaultContourPen(QPen(Qt::red));
    else m_spectrogram->setDefaultContourPen(QPen(Qt::white));
  }


  void ScatterPlotWindow::showHideContour() {
    if (m_contour->text() == "Show Contour Lines") {
      m_contour->setText("Hide Contour Lines");
      m_spectrogram->setDisplayMode(QwtPlotSpectrogram::ContourMode, true);
      updateContourPen();
    }
    else {
      m_contour->setText("Show Contour Lines");
      m_spectrogram->setDisplayMode(QwtPlotSpectrogram::ContourMode, false);
    }
    replot();
  }


  //! Opens one more alarm dialog for this window; it deletes itself when finished.
  void ScatterPlotWindow::configureAlarming() {
    ScatterPlotAlarmConfigDialog *dialog = new ScatterPlotAlarmConfigDialog(this, nullptr);
    connect(dialog, SIGNAL(finished(int)), dialog, SLOT(deleteLater()));
    dialog->show();
  }


  bool ScatterPlotWindow::eventFilter(QObject *o, QEvent *e) {
    if (o == plot()->canvas()) {
      if (e->type() == QEvent::MouseMove) {
        QMouseEvent *move = static_cast<QMouseEvent *>(e);
        if (move->buttons() == Qt::NoButton) {
          m_canvasMove = true;
          mouseMoveEvent(move);
          m_canvasMove = false;
        }
      }
      else if (e->type() == QEvent::Leave) {
        mouseLeaveEvent(nullptr);
      }
      return false;
    }
    return PlotWindow::eventFilter(o, e);
  }


  /**
   * Sets the box on the plot around the mouse, in screen pixels or in DNs,
   * from a move over the canvas (position in canvas pixels). Moves that
   * reach the window itself (a drag over the canvas passes its moves up to
   * the window, in window coordinates) leave the box alone.
   */
  void ScatterPlotWindow::mouseMoveEvent(QMouseEvent *e) {
    if (!m_canvasMove) {
      PlotWindow::mouseMoveEvent(e);
      return;
    }

    if (!m_alarmViewport) {
      m_xAxisCubeDnMin = Null;
      m_xAxisCubeDnMax = Null;
      m_yAxisCubeDnMin = Null;
      m_yAxisCubeDnMax = Null;
    }
    else if (m_alarmViewportUnits == ScreenUnits) {
      int halfWidth = m_alarmViewportScreenWidth / 2;
      int halfHeight = m_alarmViewportScreenHeight / 2;
      int x = e->pos().x();
      int y = e->pos().y();
      m_xAxisCubeDnMin = plot()->invTransform(QwtPlot::xBottom, x - halfWidth);
      m_xAxisCubeDnMax = plot()->invTransform(QwtPlot::xBottom, x + halfWidth);
      m_yAxisCubeDnMin = plot()->invTransform(QwtPlot::yLeft, y + halfHeight);
      m_yAxisCubeDnMax = plot()->invTransform(QwtPlot::yLeft, y - halfHeight);
      if (m_xAxisCubeDnMin > m_xAxisCubeDnMax) std::swap(m_xAxisCubeDnMin, m_xAxisCubeDnMax);
      if (m_yAxisCubeDnMin > m_yAxisCubeDnMax) std::swap(m_yAxisCubeDnMin, m_yAxisCubeDnMax);
    }
    else {
      double x = plot()->invTransform(QwtPlot::xBottom, e->pos().x());
      double y = plot()->invTransform(QwtPlot::yLeft, e->pos().y());
      m_xAxisCubeDnMin = x - 0.5 * m_alarmViewportXDnBoxSize;
      m_xAxisCubeDnMax = x + 0.5 * m_alarmViewportXDnBoxSize;
      m_yAxisCubeDnMin = y - 0.5 * m_alarmViewportYDnBoxSize;
      m_yAxisCubeDnMax = y + 0.5 * m_alarmViewportYDnBoxSize;
    }

    emit plotChanged();
  }


  //! The mouse left the canvas: no box, and the viewports lose their red points.
  void ScatterPlotWindow::mouseLeaveEvent(QMouseEvent *) {
    m_xAxisCubeDnMin = Null;
    m_xAxisCubeDnMax = Null;
    m_yAxisCubeDnMin = Null;
    m_yAxisCubeDnMax = Null;
    emit plotChanged();
  }
}
