/*
 * Joins a tool to a viewer window and routes signals to it while it is switched on. Joining stores
 * the workspace and subscribes to its viewport signals, then fills the tool bars, the pad and the
 * menu. From then on setCubeViewport keeps the current viewport, and activate connects or
 * disconnects that viewport and the shared rubber band to the virtual hooks. Both depend on
 * m_active and m_cubeViewport, so connections are removed while the old values still stand and
 * added once the new viewport is stored. Subclasses take part by overriding the hooks, whose
 * defaults do little or nothing.
 */
#include "Tool.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>

#include "Filename.h"
#include "MdiCubeViewport.h"
#include "RubberBandTool.h"
#include "ToolPad.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

namespace Orva {

  // One stack serves the tools of all windows; the guarded pointer turns null when the owning tool
  // bar deletes it, which lets addToActive build a new one.
  QPointer<QStackedWidget> Tool::p_activeToolBarStack;

  Tool::Tool(QWidget *parent)
    : QObject(parent), m_active(false), m_activating(false), m_toolPadAction(nullptr) {
    m_iconDir = Filename::ToQt(Filename("$base/icons").Expanded());
  }

  Tool::~Tool() {}

  MdiCubeViewport *Tool::cubeViewport() const {
    return m_cubeViewport;
  }

  Workspace *Tool::workspace() const {
    return m_workspace;
  }

  QStackedWidget *Tool::activeToolBarStack() {
    return p_activeToolBarStack;
  }

  void Tool::addTo(ViewportMainWindow *window) {
    // The workspace comes first so that workspace() and cubeViewportList() already answer when the
    // overridable steps below run.
    addTo(window->workspace());
    addToPermanent(window->permanentToolBar());
    addToActive(window->activeToolBar());
    addTo(window->toolPad());
    if (!menuName().isEmpty()) {
      addTo(window->getMenu(menuName()));
    }
  }

  void Tool::addTo(Workspace *ws) {
    m_workspace = ws;
    // Slots run in the order they were connected, so for an added viewport setCubeViewport runs
    // before registerTool. registerTool connects m_cubeViewport, not its argument, and in the
    // reverse order would connect the previous viewport, or none for the first.
    connect(ws, &Workspace::cubeViewportAdded, this, &Tool::setCubeViewport);
    connect(ws, &Workspace::cubeViewportActivated, this, &Tool::setCubeViewport);
    connect(ws, &Workspace::cubeViewportAdded, this, &Tool::registerTool);
  }

  void Tool::addTo(ToolPad *pad) {
    m_toolPadAction = toolPadAction(pad);
    // A tool that returns no action stays off the pad, and then only direct calls to activate
    // switch it.
    if (!m_toolPadAction) return;
    m_toolPadAction->setCheckable(true);
    pad->actionGroup()->addAction(m_toolPadAction);
    pad->addAction(m_toolPadAction);
    connect(m_toolPadAction, &QAction::toggled, this, &Tool::activate);
  }

  void Tool::addToActive(QToolBar *bar) {
    if (!p_activeToolBarStack) {
      p_activeToolBarStack = new QStackedWidget(bar);
      bar->addWidget(p_activeToolBarStack);
    }
    m_toolBarWidget = createToolBarWidget(p_activeToolBarStack);
    if (m_toolBarWidget) p_activeToolBarStack->addWidget(m_toolBarWidget);
    // The new widget starts disabled; enableToolBar turns it on when the tool is active and has a
    // viewport.
    disableToolBar();
  }

  std::vector<MdiCubeViewport *> *Tool::cubeViewportList() const {
    if (m_workspace) return m_workspace->cubeViewportList();
    // Not yet added to a workspace: there are no viewports to list.
    static std::vector<MdiCubeViewport *> none;
    // The caller gets a pointer it can write through, so entries left by an earlier caller are
    // dropped here. The list is shared and must not be deleted.
    none.clear();
    return &none;
  }

  /**
   * Makes the tool the active one (on) or not. Checking or unchecking the
   * pad action calls this again through the action's toggled signal; that
   * nested call is ignored, so the connection steps run once.
   */
  void Tool::activate(bool on) {
    if (m_activating) return;
    m_activating = true;
    // Switching on a tool that is already active only clears the warning; its connections are not
    // added a second time.
    if (m_active) {
      emit clearWarningSignal();
      if (!on) {
        removeViewportConnections();
        disableToolBar();
        if (m_toolPadAction) m_toolPadAction->setChecked(false);
        m_active = false;
      }
    }
    else if (on) {
      // Checking the action makes the exclusive pad group uncheck the previous tool's action,
      // whose toggled signal deactivates that tool. This happens inside the call, so the old tool
      // has let go before this one connects.
      if (m_toolPadAction) m_toolPadAction->setChecked(true);
      addViewportConnections();
      enableToolBar();
      m_active = true;
    }
    m_activating = false;
  }

  void Tool::setCubeViewport(MdiCubeViewport *vp) {
    // A viewport that is both added and activated can arrive twice; the repeat only refreshes the
    // tool and emits no viewportChanged.
    if (vp == m_cubeViewport) {
      updateTool();
      return;
    }
    // This must precede the assignment, because removeViewportConnections works on m_cubeViewport
    // and would otherwise miss the old viewport.
    if (m_active) removeViewportConnections();
    m_cubeViewport = vp;
    if (m_active) {
      addViewportConnections();
      // enableToolBar calls updateTool itself, so either branch refreshes the tool once.
      enableToolBar();
    }
    else {
      updateTool();
    }
    emit viewportChanged();
  }

  void Tool::registerTool(MdiCubeViewport *viewport) {
    viewport->registerTool(this);
    if (m_cubeViewport) {
      connect(m_cubeViewport.data(), &MdiCubeViewport::requestRestretch,
              this, &Tool::stretchRequested);
    }
  }

  void Tool::addViewportConnections() {
    MdiCubeViewport *vp = m_cubeViewport;
    if (!vp) return;
    RubberBandTool *band = RubberBandTool::getInstance();
    connect(vp, &CubeViewport::scaleChanged, this, &Tool::scaleChanged);
    connect(band, &RubberBandTool::measureChange, this, &Tool::updateMeasure);
    connect(band, &RubberBandTool::bandingComplete, this, &Tool::rubberBandComplete);
    connect(vp, &CubeViewport::mouseEnter, this, &Tool::mouseEnter);
    connect(vp, &CubeViewport::screenPixelsChanged, this, &Tool::screenPixelsChanged);
    // The direct connection runs the hook inside the viewport's emit, before the emitting code
    // goes on.
    connect(vp, qOverload<QPoint>(&CubeViewport::mouseMove),
            this, qOverload<QPoint>(&Tool::mouseMove), Qt::DirectConnection);
    connect(vp, qOverload<QPoint, Qt::MouseButton>(&CubeViewport::mouseMove),
            this, qOverload<QPoint, Qt::MouseButton>(&Tool::mouseMove), Qt::DirectConnection);
    connect(vp, &CubeViewport::mouseLeave, this, &Tool::mouseLeave);
    connect(vp, &CubeViewport::mouseDoubleClick, this, &Tool::mouseDoubleClick);
    connect(vp, &CubeViewport::mouseButtonPress, this, &Tool::mouseButtonPress);
    connect(vp, &CubeViewport::mouseButtonRelease, this, &Tool::mouseButtonRelease);
    addConnections(vp);
    // The default hook switches the rubber band off, so a tool without a pad action skips it and
    // leaves the band as the pad's active tool set it.
    if (m_toolPadAction) enableRubberBandTool();
  }

  // Mirrors addViewportConnections pair by pair: a signal connected there needs its disconnect
  // here, or repeated activation would call the hook several times per signal.
  void Tool::removeViewportConnections() {
    MdiCubeViewport *vp = m_cubeViewport;
    if (!vp) return;
    RubberBandTool *band = RubberBandTool::getInstance();
    disconnect(vp, &CubeViewport::scaleChanged, this, &Tool::scaleChanged);
    disconnect(band, &RubberBandTool::measureChange, this, &Tool::updateMeasure);
    disconnect(band, &RubberBandTool::bandingComplete, this, &Tool::rubberBandComplete);
    disconnect(vp, &CubeViewport::mouseEnter, this, &Tool::mouseEnter);
    disconnect(vp, &CubeViewport::screenPixelsChanged, this, &Tool::screenPixelsChanged);
    disconnect(vp, qOverload<QPoint>(&CubeViewport::mouseMove),
               this, qOverload<QPoint>(&Tool::mouseMove));
    disconnect(vp, qOverload<QPoint, Qt::MouseButton>(&CubeViewport::mouseMove),
               this, qOverload<QPoint, Qt::MouseButton>(&Tool::mouseMove));
    disconnect(vp, &CubeViewport::mouseLeave, this, &Tool::mouseLeave);
    disconnect(vp, &CubeViewport::mouseDoubleClick, this, &Tool::mouseDoubleClick);
    disconnect(vp, &CubeViewport::mouseButtonPress, this, &Tool::mouseButtonPress);
    disconnect(vp, &CubeViewport::mouseButtonRelease, this, &Tool::mouseButtonRelease);
    removeConnections(vp);
  }

  void Tool::enableToolBar() {
    updateTool();
    if (!m_toolBarWidget) return;
    // An active tool without a viewport still shows its widget, but greyed out.
    m_toolBarWidget->setEnabled(m_cubeViewport != nullptr);
    if (p_activeToolBarStack) p_activeToolBarStack->setCurrentWidget(m_toolBarWidget);
  }

  void Tool::disableToolBar() {
    if (m_toolBarWidget) m_toolBarWidget->setEnabled(false);
  }

  // ------------------------------------------------------------- defaults

  void Tool::addTo(QMenu *) {}
  void Tool::addToPermanent(QToolBar *) {}
  void Tool::paintViewport(MdiCubeViewport *, QPainter *) {}
  void Tool::updateTool() {}
  void Tool::rubberBandComplete() {}
  void Tool::screenPixelsChanged() {}
  void Tool::mouseEnter() {}
  void Tool::mouseMove(QPoint) {}
  void Tool::mouseMove(QPoint, Qt::MouseButton) {}
  void Tool::mouseLeave() {}
  // An override of this or the two button hooks replaces the emit as well, so it has to clear
  // warnings itself if it wants that.
  void Tool::mouseDoubleClick(QPoint) { emit clearWarningSignal(); }
  void Tool::mouseButtonPress(QPoint, Qt::MouseButton) { emit clearWarningSignal(); }
  void Tool::mouseButtonRelease(QPoint, Qt::MouseButton) { emit clearWarningSignal(); }
  void Tool::updateMeasure() {}
  void Tool::scaleChanged() {}
  void Tool::stretchRequested(MdiCubeViewport *, int) {}
  QAction *Tool::toolPadAction(ToolPad *) { return nullptr; }
  QString Tool::menuName() const { return QString(); }
  QWidget *Tool::createToolBarWidget(QStackedWidget *) { return nullptr; }
  void Tool::addConnections(MdiCubeViewport *) {}
  void Tool::removeConnections(MdiCubeViewport *) {}
  // Runs on activation and on each viewport change while active; tools that draw with the band
  // override it.
  void Tool::enableRubberBandTool() { RubberBandTool::disable(); }
}
