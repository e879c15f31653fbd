#include "SpatialPlotTool.h"

#include <cmath>
#include <memory>

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>

#include "Cube.h"
#include "CubePlotCurve.h"
#include "Interpolator.h"
#include "MdiCubeViewport.h"
#include "PlotWindow.h"
#include "Portal.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "ToolPad.h"

namespace Orva {

  namespace {
    //! Halves upward.
    int rounded(double value) {
      return (int) std::floor(value + 0.5);
    }

    //! The band a profile reads: the gray band of a gray display, else the red band.
    int profileBand(MdiCubeViewport *viewport) {
      return viewport->isColor() ? viewport->redBand() : viewport->grayBand();
    }

    /**
     * Samples one band of a viewport's cube at fractional cube positions
     * through a portal of the interpolator's window, placed by the
     * interpolator's hot spot: nearest neighbour reads the pixel that holds
     * the position, bilinear the 2 x 2 pixels whose first is the pixel
     * centre at or before the position, cubic convolution the 4 x 4 pixels
     * around those, so that the pixels on both sides of the position are
     * weighed by its fraction.
     */
    class Sampler {
      public:
        Sampler(MdiCubeViewport *viewport, Interpolator::interpType type)
          : m_cube(viewport->cube()), m_band(profileBand(viewport)), m_interpolator(type),
            m_portal(m_interpolator.Samples(), m_interpolator.Lines(),
                     viewport->cube()->getPixelType(), m_interpolator.HotSample(),
                     m_interpolator.HotLine()) {
        }

        //! The value at (s, l), or false when it is a special pixel.
        bool sample(double s, double l, double &value) {
          m_portal.SetPosition(s, l, m_band);
          m_cube->read(m_portal);
          value = m_interpolator.Interpolate(s, l, m_portal.DoubleBuffer());
          return !IsSpecial(value);
        }

      private:
        Cube *m_cube;
        int m_band;
        Interpolator m_interpolator;
        Portal m_portal;
    };
  }


  SpatialPlotTool::SpatialPlotTool(QWidget *parent) : AbstractPlotTool(parent) {
    m_toolPadAction = new QAction(this);
    m_toolPadAction->setText("Spatial Plot Tool");
    m_toolPadAction->setIcon(QPixmap(iconDirectory() + "/spatial_plot.png"));
    m_spatialCurves = new CurveMap;
    connect(this, SIGNAL(viewportChanged()), this, SLOT(viewportSelected()));
  }


  //! Frees the curve map; the curves stay in their windows.
  SpatialPlotTool::~SpatialPlotTool() {
    delete m_spatialCurves;
    m_spatialCurves = nullptr;
  }


  QAction *SpatialPlotTool::toolPadAction(ToolPad *) {
    return m_toolPadAction;
  }


  QComboBox *SpatialPlotTool::interpolationCombo() const {
    return m_interpolationCombo;
  }


  CubePlotCurve *SpatialPlotTool::curveOf(MdiCubeViewport *viewport) const {
    return m_spatialCurves->value(viewport);
  }


  QWidget *SpatialPlotTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *widget = new QWidget(parent);

    m_rubberBandCombo = new RubberBandComboBox(
        RubberBandComboBox::Line | RubberBandComboBox::RotatedRectangle, RubberBandComboBox::Line,
        true);

    m_interpolationCombo = new QComboBox;
    m_interpolationCombo->addItem("Nearest Neighbor", (int) Interpolator::NearestNeighborType);
    m_interpolationCombo->addItem("BiLinear", (int) Interpolator::BiLinearType);
    m_interpolationCombo->addItem("Cubic Convolution", (int) Interpolator::CubicConvolutionType);
    m_interpolationCombo->setCurrentIndex(m_interpolationCombo->findText("BiLinear"));
    connect(m_interpolationCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(refreshPlot()));

    QHBoxLayout *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rubberBandCombo);
    layout->addWidget(new QLabel("Interpolation:"));
    layout->addWidget(m_interpolationCombo);
    layout->addWidget(AbstractPlotTool::createToolBarWidget(parent));
    layout->addStretch(1);
    return widget;
  }


  //! A new "Spatial Plot" window of pixel values against position number.
  PlotWindow *SpatialPlotTool::createWindow() {
    QWidget *parentWidget = qobject_cast<QWidget *>(parent());
    return new PlotWindow("Spatial " + PlotWindow::defaultWindowTitle(), PlotCurve::PixelNumber,
                          PlotCurve::PixelValue, parentWidget, PlotWindow::AllMenuOptions);
  }


  //! Forgets the curves; they stay in their windows.
  void SpatialPlotTool::detachCurves() {
    if (m_spatialCurves) m_spatialCurves->clear();
  }


  void SpatialPlotTool::updateTool() {
    AbstractPlotTool::updateTool();
  }


  void SpatialPlotTool::viewportSelected() {
  }


  //! 0 for a special pixel value, else the value.
  double SpatialPlotTool::testSpecial(double value) {
    return IsSpecial(value) ? 0.0 : value;
  }


  /**
   * Appends the profile of the current figure on the viewport: position
   * numbers (1-based, with gaps where a sample is special) and values. A
   * line samples n = round(length) points from its start, never its end; a
   * rotated rectangle gives one point per row parallel to its initial side,
   * the mean of that row's samples.
   */
  void SpatialPlotTool::getSpatialStatistics(QVector<double> &positions, QVector<double> &values,
                                             MdiCubeViewport *viewport) {
    QList<QPoint> vertices = RubberBandTool::getVertices();
    if (!viewport || vertices.isEmpty()) return;

    Interpolator::interpType type = Interpolator::BiLinearType;
    if (m_interpolationCombo && m_interpolationCombo->currentIndex() != -1) {
      type = (Interpolator::interpType) m_interpolationCombo->itemData(
          m_interpolationCombo->currentIndex()).toInt();
    }
    Sampler sampler(viewport, type);

    RubberBandTool::RubberBandMode mode = RubberBandTool::getMode();
    if (mode == RubberBandTool::LineMode && vertices.size() >= 2) {
      double s0, l0, s1, l1;
      viewport->viewportToCube(vertices[0].x(), vertices[0].y(), s0, l0);
      viewport->viewportToCube(vertices[1].x(), vertices[1].y(), s1, l1);
      double length = std::sqrt((s0 - s1) * (s0 - s1) + (l0 - l1) * (l0 - l1));
      int n = rounded(length);
      for (int i = 0; i < n; i++) {
        double f = (double) i / n;
        double value;
        if (sampler.sample(s0 + (s1 - s0) * f, l0 + (l1 - l0) * f, value)) {
          positions << i + 1;
          values << value;
        }
      }
    }
    else if (mode == RubberBandTool::RotatedRectangleMode && vertices.size() >= 4) {
      double s0, l0, s1, l1, s3, l3;
      viewport->viewportToCube(vertices[0].x(), vertices[0].y(), s0, l0);
      viewport->viewportToCube(vertices[1].x(), vertices[1].y(), s1, l1);
      viewport->viewportToCube(vertices[3].x(), vertices[3].y(), s3, l3);
      int nw = rounded(std::sqrt((s1 - s0) * (s1 - s0) + (l1 - l0) * (l1 - l0)));
      int np = rounded(std::sqrt((s3 - s0) * (s3 - s0) + (l3 - l0) * (l3 - l0)));
      if (nw < 1) return;
      double ds = (s1 - s0) / nw, dl = (l1 - l0) / nw;
      for (int j = 0; j < np; j++) {
        double f = (double) j / np;
        double s = s0 + (s3 - s0) * f;
        double l = l0 + (l3 - l0) * f;
        Statistics row;
        for (int k = 0; k < nw; k++) {
          double value;
          if (sampler.sample(s, l, value)) row.AddData(value);
          s += ds;
          l += dl;
        }
        if (!IsSpecial(row.Average())) {
          positions << j + 1;
          values << row.Average();
        }
      }
    }
  }


  /**
   * Plots the profile of the current figure for every viewport to plot into
   * the selected window; a viewport without points keeps its curve.
   */
  void SpatialPlotTool::refreshPlot() {
    if (!cubeViewport() || !RubberBandTool::isValid()) return;
    PlotWindow *target = selectedWindow(true);

    for (MdiCubeViewport *viewport : viewportsToPlot()) {
      QVector<double> positions, values;
      getSpatialStatistics(positions, values, viewport);
      if (positions.isEmpty()) continue;
      QList<QPoint> vertices = RubberBandTool::getVertices();
      validatePlotCurves();
      CubePlotCurve *curve = m_spatialCurves->value(viewport);
      if (!curve) continue;
      curve->setData(positions.data(), values.data(), positions.size());
      curve->setSource(viewport, vertices, profileBand(viewport));
    }

    target->replot();
    updateTool();
  }


  //! Makes sure every viewport to plot has a current curve in the selected window.
  void SpatialPlotTool::validatePlotCurves() {
    PlotWindow *window = selectedWindow(true);
    if (!window) return;
    for (MdiCubeViewport *viewport : viewportsToPlot()) {
      if (m_spatialCurves->value(viewport)) continue;
      QPen pen(Qt::white);
      pen.setWidth(2);
      CubePlotCurve *curve = createCurve("DN Values", pen, PlotCurve::PixelNumber,
                                         PlotCurve::PixelValue);
      (*m_spatialCurves)[viewport] = curve;
      // A later viewport at the same address must not inherit this curve.
      connect(viewport, SIGNAL(destroyed(QObject *)), this, SLOT(forgetViewport(QObject *)),
              Qt::UniqueConnection);
      window->add(curve);
    }
  }


  void SpatialPlotTool::forgetViewport(QObject *viewport) {
    if (m_spatialCurves) forgetViewportIn(*m_spatialCurves, viewport);
  }


  void SpatialPlotTool::rubberBandComplete() {
    if (completedFigureIsValid()) refreshPlot();
  }
}
