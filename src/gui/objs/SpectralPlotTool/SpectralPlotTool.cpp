#include "SpectralPlotTool.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

#include "Brick.h"
#include "Cube.h"
#include "CubePlotCurve.h"
#include "FigureGeometry.h"
#include "MdiCubeViewport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"
#include "SpecialPixel.h"
#include "SpectralPlotWindow.h"
#include "ToolPad.h"

namespace Orva {

  namespace {
    //! The "Center" keyword of the cube's BandBin group, or null when there is none.
    PvlKeyword const *bandCenters(Cube *cube) {
      PvlObject &cubeObject = cube->getLabel()->FindObject("OrvaCube");
      if (!cubeObject.HasGroup("BandBin")) return nullptr;
      PvlGroup &bandBin = cubeObject.FindGroup("BandBin");
      if (!bandBin.HasKeyword("Center")) return nullptr;
      return &bandBin.FindKeyword("Center");
    }
  }


  SpectralPlotTool::SpectralPlotTool(QWidget *parent) : AbstractPlotTool(parent) {
    m_maximumCurves = new CurveMap;
    m_minimumCurves = new CurveMap;
    m_averageCurves = new CurveMap;
    m_plusSigmaCurves = new CurveMap;
    m_minusSigmaCurves = new CurveMap;

    m_toolPadAction = new QAction(this);
    m_toolPadAction->setText("Spectral Plot Tool");
    m_toolPadAction->setIcon(QPixmap(iconDirectory() + "/spectral_plot.png"));

    connect(this, SIGNAL(viewportChanged()), this, SLOT(viewportSelected()));

    m_displayCombo = new QComboBox;
  }


  //! Frees the curve maps; the curves stay in their windows.
  SpectralPlotTool::~SpectralPlotTool() {
    delete m_maximumCurves;
    delete m_minimumCurves;
    delete m_averageCurves;
    delete m_plusSigmaCurves;
    delete m_minusSigmaCurves;
    m_maximumCurves = m_minimumCurves = m_averageCurves = nullptr;
    m_plusSigmaCurves = m_minusSigmaCurves = nullptr;
    if (m_displayCombo && !m_displayCombo->parent()) delete m_displayCombo;
  }


  //! The kinds in their order: Average, Minimum, Maximum, + Sigma, - Sigma.
  std::vector<SpectralPlotTool::Kind> SpectralPlotTool::kinds() const {
    return {
      {"Average", true, Qt::white, m_averageAction, m_averageCurves},
      {"Minimum", false, Qt::cyan, m_minimumAction, m_minimumCurves},
      {"Maximum", false, Qt::cyan, m_maximumAction, m_maximumCurves},
      {"+ Sigma", false, Qt::red, m_plusSigmaAction, m_plusSigmaCurves},
      {"- Sigma", false, Qt::red, m_minusSigmaAction, m_minusSigmaCurves},
    };
  }


  CubePlotCurve *SpectralPlotTool::curveOf(QString const &kind, MdiCubeViewport *viewport) const {
    for (Kind const &k : kinds()) {
      if (k.text == kind) return k.curves->value(viewport);
    }
    return nullptr;
  }


  QAction *SpectralPlotTool::kindAction(QString const &kind) const {
    for (Kind const &k : kinds()) {
      if (k.text == kind) return k.action;
    }
    return nullptr;
  }


  QAction *SpectralPlotTool::toolPadAction(ToolPad *) {
    return m_toolPadAction;
  }


  void SpectralPlotTool::addTo(QMenu *menu) {
    menu->addAction(m_toolPadAction);
  }


  QComboBox *SpectralPlotTool::spectralDisplayCombo() const {
    return m_displayCombo;
  }


  QWidget *SpectralPlotTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *widget = new QWidget(parent);
    widget->setContextMenuPolicy(Qt::ActionsContextMenu);

    QPointer<QAction> *actions[5] = {&m_averageAction, &m_minimumAction, &m_maximumAction,
                                     &m_plusSigmaAction, &m_minusSigmaAction};
    std::vector<Kind> all = kinds();
    for (size_t i = 0; i < all.size(); i++) {
      QAction *action = new QAction(all[i].text, this);
      action->setCheckable(true);
      action->setChecked(all[i].startsOn);
      *actions[i] = action;
      widget->addAction(action);
    }

    m_rubberBandCombo = new RubberBandComboBox(
        RubberBandComboBox::Rectangle | RubberBandComboBox::Polygon, RubberBandComboBox::Rectangle,
        false);

    QWidget *plotInto = AbstractPlotTool::createToolBarWidget(parent);

    QPushButton *select = new QPushButton("Select Curves to Plot");
    connect(select, SIGNAL(clicked()), this, SLOT(selectCurvesToPlot()));

    QHBoxLayout *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rubberBandCombo);
    layout->addWidget(m_displayCombo);
    layout->addWidget(select);
    layout->addWidget(plotInto);
    layout->addStretch(1);
    m_displayCombo->setVisible(m_displayCombo->count() > 1);
    return widget;
  }


  //! A new "Spectral Plot" window of the chosen x units.
  PlotWindow *SpectralPlotTool::createWindow() {
    QWidget *parentWidget = qobject_cast<QWidget *>(parent());
    SpectralPlotWindow *window = new SpectralPlotWindow(chosenUnits(), parentWidget);
    window->setWindowTitle("Spectral " + PlotWindow::defaultWindowTitle());
    return window;
  }


  //! Forgets every curve; they stay in their windows.
  void SpectralPlotTool::detachCurves() {
    for (Kind const &k : kinds()) {
      if (k.curves) k.curves->clear();
    }
  }


  //! The units of the x-unit choice's current item, band numbers when it has none.
  PlotCurve::Units SpectralPlotTool::chosenUnits() const {
    if (!m_displayCombo || m_displayCombo->currentIndex() == -1) return PlotCurve::Band;
    return (PlotCurve::Units) m_displayCombo->itemData(m_displayCombo->currentIndex()).toInt();
  }


  /**
   * Tells the windows of the current viewport, then offers "Wavelength"
   * beside "Band Number" only when every viewport to plot has one "Center"
   * value per band, keeping the choice when it is still offered.
   */
  void SpectralPlotTool::updateTool() {
    AbstractPlotTool::updateTool();
    if (!m_displayCombo) return;

    PlotCurve::Units remembered = chosenUnits();
    m_displayCombo->clear();
    m_displayCombo->addItem("Band Number", (int) PlotCurve::Band);

    bool offered = true;
    for (MdiCubeViewport *viewport : viewportsToPlot()) {
      PvlKeyword const *centers = bandCenters(viewport->cube());
      if (!centers || centers->Size() != viewport->cube()->getBandCount()) offered = false;
    }
    if (offered) m_displayCombo->addItem("Wavelength", (int) PlotCurve::Wavelength);

    int index = m_displayCombo->findData((int) remembered);
    m_displayCombo->setCurrentIndex(index == -1 ? 0 : index);
    if (m_displayCombo->parentWidget()) m_displayCombo->setVisible(m_displayCombo->count() > 1);
  }


  void SpectralPlotTool::rubberBandComplete() {
    if (completedFigureIsValid()) refreshPlot();
  }


  void SpectralPlotTool::viewportSelected() {
  }


  /**
   * Plots the spectra of the current figure, one set of curves per viewport
   * to plot, into the selected window, or into a new window when the
   * selected one has other x units. Bands without valid pixels are left out.
   */
  void SpectralPlotTool::refreshPlot() {
    if (!cubeViewport() || !RubberBandTool::isValid()) return;

    PlotWindow *target = selectedWindow(true);
    if (target->xAxisUnits() != chosenUnits()) target = addWindow();

    for (MdiCubeViewport *viewport : viewportsToPlot()) {
      QVector<double> labels;
      std::vector<Statistics> data;
      getSpectralStatistics(labels, data, viewport);

      QVector<double> average, minimum, maximum, sigmaLabels, plusSigma, minusSigma;
      int i = 0;
      while (i < labels.size()) {
        Statistics const &s = data[i];
        if (!IsSpecial(s.Average()) && !IsSpecial(s.Minimum()) && !IsSpecial(s.Maximum())) {
          average << s.Average();
          minimum << s.Minimum();
          maximum << s.Maximum();
          if (!IsSpecial(s.StandardDeviation())) {
            sigmaLabels << labels[i];
            plusSigma << s.Average() + s.StandardDeviation();
            minusSigma << s.Average() - s.StandardDeviation();
          }
          i++;
        }
        else {
          labels.remove(i);
          data.erase(data.begin() + i);
        }
      }
      if (labels.isEmpty()) continue;

      QList<QPoint> vertices = RubberBandTool::getVertices();
      validatePlotCurves();
      QVector<double> *values[5] = {&average, &minimum, &maximum, &plusSigma, &minusSigma};
      std::vector<Kind> all = kinds();
      for (size_t k = 0; k < all.size(); k++) {
        if (!all[k].action || !all[k].action->isChecked()) continue;
        CubePlotCurve *curve = all[k].curves->value(viewport);
        if (!curve) continue;
        QVector<double> const &xs = k < 3 ? labels : sigmaLabels;
        curve->setData(xs.data(), values[k]->data(), xs.size());
        curve->setSource(viewport, vertices, -1);
      }
    }

    target->replot();
    updateTool();
  }


  /**
   * Makes sure every viewport to plot has, for every chosen kind, a curve of
   * the chosen x units; new ones go into the selected window.
   */
  void SpectralPlotTool::validatePlotCurves() {
    PlotWindow *window = selectedWindow(true);
    PlotCurve::Units units = chosenUnits();
    for (MdiCubeViewport *viewport : viewportsToPlot()) {
      for (Kind const &k : kinds()) {
        if (!k.action || !k.action->isChecked()) continue;
        CubePlotCurve *existing = k.curves->value(viewport);
        if (existing && existing->xUnits() == units) continue;
        QPen pen(k.color);
        pen.setWidth(2);
        pen.setStyle(Qt::NoPen);
        CubePlotCurve *curve = createCurve(k.text, pen, units, PlotCurve::PixelValue);
        remember(*k.curves, viewport, curve);
        window->add(curve);
      }
    }
  }


  /**
   * Stores the viewport's curve and makes sure the viewport's entries go
   * when it is destroyed, so that a later viewport at the same address
   * starts without curves.
   */
  void SpectralPlotTool::remember(CurveMap &map, MdiCubeViewport *viewport, CubePlotCurve *curve) {
    map[viewport] = curve;
    connect(viewport, SIGNAL(destroyed(QObject *)), this, SLOT(forgetViewport(QObject *)),
            Qt::UniqueConnection);
  }


  void SpectralPlotTool::forgetViewport(QObject *viewport) {
    for (Kind const &k : kinds()) {
      if (k.curves) forgetViewportIn(*k.curves, viewport);
    }
  }


  /**
   * The x value and the statistics of the figure's pixels for every band of
   * the viewport's cube: a rectangle's rows rounded to whole pixels, or the
   * pixels strictly inside a polygon of the corners cut to whole pixels.
   * With wavelength units a band without a "Center" value gets statistics
   * but no x value.
   */
  void SpectralPlotTool::getSpectralStatistics(QVector<double> &labels, std::vector<Statistics> &data,
                                               MdiCubeViewport *viewport) {
    QList<QPoint> vertices = RubberBandTool::getVertices();
    if (vertices.isEmpty() || !viewport) return;
    Cube *cube = viewport->cube();
    RubberBandTool::RubberBandMode mode = RubberBandTool::getMode();

    // A rectangle's pixels run from one rounded corner to the other; other
    // figures are read one pixel at a time.
    QRect rectangle;
    if (mode == RubberBandTool::RectangleMode && vertices.size() > 2) {
      rectangle = RubberBandTool::cubePixels(viewport, vertices[0], vertices[2]);
    }
    Brick buffer(std::max(1, rectangle.width()), 1, 1, cube->getPixelType());

    QList<QPoint> region;
    if (mode == RubberBandTool::PolygonMode) {
      QList<QPointF> ring;
      int minSample = 0, maxSample = 0, minLine = 0, maxLine = 0;
      for (int i = 0; i < vertices.size(); i++) {
        double s, l;
        viewport->viewportToCube(vertices[i].x(), vertices[i].y(), s, l);
        int sample = (int) s, line = (int) l;
        ring << QPointF(sample, line);
        if (i == 0 || sample < minSample) minSample = sample;
        if (i == 0 || sample > maxSample) maxSample = sample;
        if (i == 0 || line < minLine) minLine = line;
        if (i == 0 || line > maxLine) maxLine = line;
      }
      FigureGeometry polygon = FigureGeometry::polygon(ring);
      for (int line = minLine; line <= maxLine; line++) {
        for (int sample = minSample; sample <= maxSample; sample++) {
          if (polygon.contains(sample, line)) region << QPoint(sample, line);
        }
      }
    }

    PvlKeyword const *centers = bandCenters(cube);
    PlotCurve::Units units = chosenUnits();
    for (int band = 1; band <= cube->getBandCount(); band++) {
      Statistics stats;
      if (mode == RubberBandTool::RectangleMode) {
        for (int line = rectangle.top(); line <= rectangle.bottom(); line++) {
          buffer.SetBasePosition(rectangle.left(), line, band);
          cube->read(buffer);
          stats.AddData(buffer.DoubleBuffer(), buffer.size());
        }
      }
      else if (mode == RubberBandTool::PolygonMode) {
        for (QPoint const &p : region) {
          buffer.SetBasePosition(p.x(), p.y(), band);
          cube->read(buffer);
          stats.AddData(buffer.DoubleBuffer(), 1);
        }
      }

      if (units == PlotCurve::Band) {
        labels << band;
      }
      else if (units == PlotCurve::Wavelength && centers && centers->Size() > band - 1) {
        labels << (*centers)[band - 1].ToDouble();
      }
      data.push_back(stats);
    }
  }


  //! 0 for a special pixel value, else the value.
  double SpectralPlotTool::testSpecial(double value) {
    return IsSpecial(value) ? 0.0 : value;
  }


  //! The modal dialog of check boxes, one per curve kind, that toggle the kinds' actions.
  void SpectralPlotTool::selectCurvesToPlot() {
    QDialog dialog;
    dialog.setWindowTitle("Select Curves to Plot");
    QGridLayout *layout = new QGridLayout(&dialog);
    layout->addWidget(new QLabel("Select which curves to plot when new data is selected"), 0, 0,
                      1, 2, Qt::AlignHCenter);
    int row = 2;
    for (Kind const &k : kinds()) {
      if (!k.action) continue;
      layout->addWidget(new QLabel(k.text), row, 0);
      QCheckBox *box = new QCheckBox;
      box->setChecked(k.action->isChecked());
      QPointer<QAction> action = k.action;
      connect(box, &QCheckBox::stateChanged, action, [action] {
        if (action) action->toggle();
      });
      layout->addWidget(box, row, 1, Qt::AlignRight);
      row++;
    }
    QPushButton *ok = new QPushButton("Ok");
    connect(ok, SIGNAL(clicked()), &dialog, SLOT(accept()));
    layout->addWidget(ok, row + 1, 0, 1, 2);
    dialog.exec();
  }
}
