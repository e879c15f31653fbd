#include "ScatterPlotTool.h"

#include <vector>

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>

#include "iException.h"
#include "MdiCubeViewport.h"
#include "ScatterPlotConfigDialog.h"
#include "ScatterPlotWindow.h"
#include "ToolPad.h"

namespace Orva {

  ScatterPlotTool::ScatterPlotTool(QWidget *parent)
    : Tool(parent), m_plotWindows(new QList< QPointer<ScatterPlotWindow> >) {
  }


  //! Only the list goes: the windows stay open with their parent widget.
  ScatterPlotTool::~ScatterPlotTool() {
  }


  QAction *ScatterPlotTool::toolPadAction(ToolPad *pad) {
    m_action = new QAction(pad);
    m_action->setIcon(QPixmap(iconDirectory() + "/scatterplot.png"));
    m_action->setToolTip("Scatter Plot");
    connect(m_action, SIGNAL(triggered()), this, SLOT(showNewScatterPlotConfig()));
    m_action->setWhatsThis("<b>Function:</b>  Compare two bands of same image or of a different "
                           "image.       <p><b>Shortcut:</b>nonexsistant right now</p> ");
    return m_action;
  }


  QWidget *ScatterPlotTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *widget = new QWidget(parent);
    QPushButton *newPlotButton = new QPushButton("New Scatter Plot");
    connect(newPlotButton, SIGNAL(clicked()), this, SLOT(showNewScatterPlotConfig()));

    QHBoxLayout *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(newPlotButton);
    layout->addStretch(1);
    widget->setLayout(layout);
    return widget;
  }


  QAction *ScatterPlotTool::toolAction() {
    return m_action;
  }


  void ScatterPlotTool::setActionChecked(bool checked) {
    if (m_action) m_action->setChecked(checked);
  }


  QList<ScatterPlotWindow *> ScatterPlotTool::windows() const {
    QList<ScatterPlotWindow *> open;
    for (QPointer<ScatterPlotWindow> const &window : *m_plotWindows) {
      if (window) open << window;
    }
    return open;
  }


  //! Drops the entries of destroyed windows; a copy of what is left, to walk.
  QList< QPointer<ScatterPlotWindow> > ScatterPlotTool::liveWindows() {
    m_plotWindows->removeAll(QPointer<ScatterPlotWindow>());
    return *m_plotWindows;
  }


  //! Opens the configuration dialog, or brings the open one forward.
  void ScatterPlotTool::showNewScatterPlotConfig() {
    if (m_configDialog) {
      m_configDialog->activateWindow();
      return;
    }

    m_configDialog = new ScatterPlotConfigDialog(cubeViewport(), workspace(), this, nullptr);
    connect(m_configDialog, SIGNAL(accepted()), this, SLOT(onScatterPlotConfigAccepted()));
    connect(m_configDialog, SIGNAL(rejected()), this, SLOT(onScatterPlotConfigRejected()));
    m_configDialog->show();
  }


  /**
   * Opens a scatter plot window of the dialog's choices and deletes the
   * dialog. A window that cannot be built still deletes the dialog, and its
   * error passes on to the application, which shows it.
   */
  void ScatterPlotTool::onScatterPlotConfigAccepted() {
    if (!m_configDialog) return;

    try {
      QWidget *parentWidget = qobject_cast<QWidget *>(parent());
      ScatterPlotWindow *window = new ScatterPlotWindow("Scatter Plot",
          m_configDialog->xAxisCube(), m_configDialog->xAxisCubeBand(),
          m_configDialog->xAxisBinCount(), m_configDialog->yAxisCube(),
          m_configDialog->yAxisCubeBand(), m_configDialog->yAxisBinCount(),
          m_configDialog->sampleRange(), m_configDialog->lineRange(), parentWidget);

      connect(window, SIGNAL(closed()), window, SLOT(deleteLater()));
      connect(window, SIGNAL(plotChanged()), this, SLOT(repaintViewports()));
      if (MdiCubeViewport *xViewport = m_configDialog->xAxisCubeViewport()) {
        connect(xViewport, SIGNAL(destroyed(QObject *)), window, SLOT(forgetCubes()));
      }
      if (MdiCubeViewport *yViewport = m_configDialog->yAxisCubeViewport()) {
        connect(yViewport, SIGNAL(destroyed(QObject *)), window, SLOT(forgetCubes()));
      }

      dropConfigDialog();

      m_plotWindows->append(window);
      window->show();
    }
    catch (iException &) {
      dropConfigDialog();
      throw;
    }
  }


  void ScatterPlotTool::onScatterPlotConfigRejected() {
    dropConfigDialog();
  }


  /**
   * Forgets the dialog and deletes it from the event loop: it is still
   * emitting its finished() signal when its accepted() or rejected()
   * reaches the tool.
   */
  void ScatterPlotTool::dropConfigDialog() {
    if (m_configDialog) m_configDialog->deleteLater();
    m_configDialog = nullptr;
  }


  //! Alarms onto every window's plot from the current viewport.
  void ScatterPlotTool::mouseMove(QPoint p, Qt::MouseButton) {
    for (QPointer<ScatterPlotWindow> const &window : liveWindows()) {
      if (window) window->setMousePosition(cubeViewport(), p);
    }
  }


  //! The mouse left the viewport: every window clears its alarmed bins.
  void ScatterPlotTool::mouseLeave() {
    for (QPointer<ScatterPlotWindow> const &window : liveWindows()) {
      if (window) window->setMousePosition(nullptr, QPoint(0, 0));
    }
  }


  void ScatterPlotTool::paintViewport(MdiCubeViewport *vp, QPainter *painter) {
    for (QPointer<ScatterPlotWindow> const &window : liveWindows()) {
      if (window) window->paint(vp, painter);
    }
  }


  //! Repaints every viewport at once, so that the windows' alarm points show.
  void ScatterPlotTool::repaintViewports() {
    std::vector<MdiCubeViewport *> *viewports = cubeViewportList();
    if (!viewports) return;
    for (MdiCubeViewport *vp : *viewports) {
      if (vp) vp->viewport()->repaint();
    }
  }
}
