#include "AbstractPlotTool.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMetaType>
#include <QStackedWidget>
#include <QVariant>

#include "Cube.h"
#include "CubePlotCurve.h"
#include "MdiCubeViewport.h"
#include "PlotWindow.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"

namespace Orva {

  namespace {
    const QString NewWindowText = "New Window...";

    /**
     * The window an entry holds, or null for "New Window...". Read as the
     * stored pointer itself, not through a cast of the object, so that it
     * also serves while the window is being destroyed.
     */
    PlotWindow *windowOf(QVariant const &data) {
      if (data.userType() != qMetaTypeId<PlotWindow *>()) return nullptr;
      return *static_cast<PlotWindow *const *>(data.constData());
    }
  }


  AbstractPlotTool::AbstractPlotTool(QWidget *parent) : Tool(parent) {
    qRegisterMetaType<Orva::PlotWindow *>("Orva::PlotWindow *");

    m_selectWindowCombo = new QComboBox;
    m_selectWindowCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_selectWindowCombo->setToolTip("Select which plot window to place plot curves.");
    m_selectWindowCombo->setWhatsThis(
        "<b>Function:</b> This will allow the selection of a window to place new plot curves "
        "into.  Current curves in this window will be replaced by new plot curves.  You cannot "
        "paste plot curves into this window.");
    m_selectWindowCombo->addItem(NewWindowText, QVariant());
    m_selectWindowCombo->setCurrentIndex(-1);
    connect(m_selectWindowCombo, SIGNAL(currentIndexChanged(int)),
            this, SLOT(selectedWindowChanged()));
  }


  /**
   * Deletes the tool's windows, last first; each deletion removes its entry
   * and repaints the viewports. The chooser no longer reacts meanwhile.
   */
  AbstractPlotTool::~AbstractPlotTool() {
    if (m_selectWindowCombo) {
      disconnect(m_selectWindowCombo, SIGNAL(currentIndexChanged(int)),
                 this, SLOT(selectedWindowChanged()));
      for (int i = m_selectWindowCombo->count() - 1; i >= 0; i--) {
        PlotWindow *window = windowOf(m_selectWindowCombo->itemData(i));
        if (window) delete window;
      }
      // The chooser has a parent only once a tool bar holds it.
      if (!m_selectWindowCombo->parent()) delete m_selectWindowCombo;
    }
  }


  //! The "Plot Into:" chooser.
  QComboBox *AbstractPlotTool::windowChooser() const {
    return m_selectWindowCombo;
  }


  //! Lets every window outline its curves' sources on the viewport, in chooser order.
  void AbstractPlotTool::paintViewport(MdiCubeViewport *viewport, QPainter *painter) {
    for (PlotWindow *window : plotWindows()) window->paint(viewport, painter);
  }


  //! A new curve of the units, titled name, drawn with pen in the pen's colour; the caller owns it.
  CubePlotCurve *AbstractPlotTool::createCurve(QString name, QPen pen, PlotCurve::Units xUnits,
                                               PlotCurve::Units yUnits) {
    CubePlotCurve *curve = new CubePlotCurve(xUnits, yUnits);
    curve->setTitle(name);
    curve->setPen(pen);
    curve->setColor(pen.color());
    return curve;
  }


  /**
   * The window of the chooser's current entry. With none, or with "New
   * Window..." current, a new window when createIfNeeded is true and null
   * otherwise.
   */
  PlotWindow *AbstractPlotTool::selectedWindow(bool createIfNeeded) {
    PlotWindow *window = nullptr;
    if (m_selectWindowCombo && m_selectWindowCombo->currentIndex() != -1) {
      window = windowOf(m_selectWindowCombo->itemData(m_selectWindowCombo->currentIndex()));
    }
    if (!window && createIfNeeded) window = addWindow();
    return window;
  }


  /**
   * Creates a window of the subclass's kind, titles it uniquely among the
   * chooser's entries (base, base 2, base 3, ...), lists it just before "New
   * Window...", selects it and returns it. Closing the window deletes it.
   */
  PlotWindow *AbstractPlotTool::addWindow() {
    PlotWindow *window = createWindow();
    connect(window, SIGNAL(closed()), window, SLOT(deleteLater()));

    QString base = window->windowTitle();
    QString title = base;
    for (int n = 2; m_selectWindowCombo->findText(title, Qt::MatchExactly) != -1; n++) {
      title = base + " " + QString::number(n);
    }
    window->setWindowTitle(title);

    int position = m_selectWindowCombo->count() - 1;
    m_selectWindowCombo->setCurrentIndex(-1);
    m_selectWindowCombo->insertItem(position, title, QVariant::fromValue(window));
    m_selectWindowCombo->setCurrentIndex(position);

    connect(window, SIGNAL(destroyed(QObject *)), this, SLOT(removeWindow(QObject *)));
    connect(window, SIGNAL(plotChanged()), this, SLOT(repaintViewports()));
    return window;
  }


  //! The windows of the chooser, in chooser order.
  QList<PlotWindow *> AbstractPlotTool::plotWindows() {
    QList<PlotWindow *> windows;
    if (!m_selectWindowCombo) return windows;
    for (int i = 0; i < m_selectWindowCombo->count(); i++) {
      PlotWindow *window = windowOf(m_selectWindowCombo->itemData(i));
      if (window) windows << window;
    }
    return windows;
  }


  /**
   * The workspace's viewports, in its order, that are the current viewport
   * or, when the current viewport is linked, are linked themselves. Empty
   * without a current viewport.
   */
  QList<MdiCubeViewport *> AbstractPlotTool::viewportsToPlot() {
    QList<MdiCubeViewport *> viewports;
    MdiCubeViewport *active = cubeViewport();
    if (!active) return viewports;
    for (MdiCubeViewport *viewport : *cubeViewportList()) {
      if (viewport == active || (active->isLinked() && viewport->isLinked())) {
        viewports << viewport;
      }
    }
    return viewports;
  }


  //! Forgets a destroyed window: no entry is current if it was; its entry goes; viewports repaint.
  void AbstractPlotTool::removeWindow(QObject *window) {
    if (!m_selectWindowCombo) return;
    // The window is being destroyed: compare addresses only.
    int index = -1;
    for (int i = 0; i < m_selectWindowCombo->count(); i++) {
      QVariant data = m_selectWindowCombo->itemData(i);
      PlotWindow *held = windowOf(data);
      if (held && static_cast<QObject *>(held) == window) index = i;
    }
    if (index == -1) return;
    if (m_selectWindowCombo->currentIndex() == index) m_selectWindowCombo->setCurrentIndex(-1);
    m_selectWindowCombo->removeItem(index);
    repaintViewports();
  }


  //! Repaints at once every viewport showing the curve's source cube file.
  void AbstractPlotTool::repaintViewports(CubePlotCurve *curve) {
    if (!curve) return;
    for (MdiCubeViewport *viewport : *cubeViewportList()) {
      if (QString(viewport->cube()->getFilename().c_str()) == curve->sourceCube()) {
        viewport->repaint();
      }
    }
  }


  //! Shows the selected window, making one when none is selected.
  void AbstractPlotTool::showPlotWindow() {
    PlotWindow *window = selectedWindow(true);
    if (window) window->showWindow();
  }


  //! Tells every window of the current viewport.
  void AbstractPlotTool::updateTool() {
    for (PlotWindow *window : plotWindows()) window->update(cubeViewport());
  }


  //! Repaints at once the drawing area of every viewport.
  void AbstractPlotTool::repaintViewports() {
    for (MdiCubeViewport *viewport : *cubeViewportList()) viewport->viewport()->repaint();
  }


  //! "Plot Into:" and the chooser, then a stretch; subclasses put it into their tool bars.
  QWidget *AbstractPlotTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *widget = new QWidget(parent);
    QHBoxLayout *layout = new QHBoxLayout(widget);
    layout->addWidget(new QLabel("Plot Into:"));
    layout->addWidget(m_selectWindowCombo);
    layout->addStretch(1);
    return widget;
  }


  /**
   * A newly current entry: "New Window..." makes a window, a window is
   * shown; then, in every case, the subclass forgets its curves.
   */
  void AbstractPlotTool::selectedWindowChanged() {
    int index = m_selectWindowCombo ? m_selectWindowCombo->currentIndex() : -1;
    if (index != -1) {
      PlotWindow *window = windowOf(m_selectWindowCombo->itemData(index));
      if (!window) addWindow();
      else window->showWindow();
    }
    detachCurves();
  }


  //! Resets the figure chooser, if there is one, which enables its shape, and shows it enabled.
  void AbstractPlotTool::enableRubberBandTool() {
    if (!m_rubberBandCombo) return;
    m_rubberBandCombo->reset();
    m_rubberBandCombo->setEnabled(true);
    m_rubberBandCombo->setVisible(true);
  }


  //! Drops every curve remembered for the viewport, which is being destroyed.
  void AbstractPlotTool::forgetViewportIn(CurveMap &curves, QObject *viewport) {
    for (CurveMap::iterator it = curves.begin(); it != curves.end();) {
      if (static_cast<QObject *>(it.key()) == viewport) it = curves.erase(it);
      else ++it;
    }
  }


  /**
   * Raises the selected window (making one when there is none) for a
   * completed figure and tells whether the figure is valid; an invalid one
   * is reported to the user.
   */
  bool AbstractPlotTool::completedFigureIsValid() {
    PlotWindow *window = selectedWindow(true);
    if (window) window->raise();
    if (RubberBandTool::isValid()) return true;
    QMessageBox::information(nullptr, "Error", "The selected Area contains no valid pixels",
                             QMessageBox::Ok);
    return false;
  }
}
