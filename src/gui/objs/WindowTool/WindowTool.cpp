/*
 * Builds the actions that manage the viewer's sub-windows and connects them to what they drive.
 * Commands on the sub-windows go straight to slots of the workspace's QMdiArea, while linking,
 * resizing and the cursor switch go to slots here that walk the viewport list. The constructor
 * makes the actions, and adding the tool to a workspace makes the workspace connections. The Link
 * action is tied to a viewport in both directions, and updateTool sets its check and the enabled
 * states from the current viewport and the number open. The cursor mode has no field: the text of
 * the change-cursor action holds it.
 */
#include "WindowTool.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QToolBar>

#include "MdiCubeViewport.h"
#include "Workspace.h"

namespace Orva {

  namespace {
    // These texts double as the cursor state. Each names what the next click will do, so while the
    // action reads toArrow the viewports show the crosshair. Changing one in a single place would
    // break the comparisons below.
    const char *const toArrow = "Change cursor to arrow.";
    const char *const toCrosshair = "Change cursor to crosshair.";

    // Makes a disabled action owned by parent. A shortcut of 0 and a null tip or help mean that
    // the property is not set.
    QAction *newAction(QWidget *parent, const char *text, int shortcut = 0,
                       const char *tip = nullptr, const char *help = nullptr) {
      QAction *action = new QAction(parent);
      action->setText(text);
      if (shortcut) action->setShortcut(shortcut);
      if (tip) action->setToolTip(tip);
      if (help) action->setWhatsThis(help);
      // A disabled action ignores its shortcut too, so the keys do nothing until updateTool
      // enables it.
      action->setEnabled(false);
      return action;
    }
  }


  WindowTool::WindowTool(QWidget *parent) : Tool(parent) {
    p_cascadeWindows = newAction(parent, "&Cascade");
    p_tileWindows = newAction(parent, "&Tile");
    p_resizeWindows = newAction(parent, "Resize", 0, nullptr,
                                "<b>Function: </b> Resize all linked viewports to the same"
                                "                    size as the active viewport.");
    // Enabled from the start, unlike the other actions; resizeWindows returns by itself when there
    // is no current viewport.
    p_resizeWindows->setEnabled(true);
    p_closeWindow = newAction(parent, "Close", Qt::Key_F3);
    p_closeAllWindows = newAction(parent, "Close All", Qt::CTRL + Qt::Key_F3);
    p_nextWindow = newAction(parent, "&Next", Qt::Key_F5);
    p_prevWindow = newAction(parent, "&Prev", Qt::Key_F6);

    QString help =
      "<b>Function:</b> Used to link viewports.  Some tools apply their functions to all "
      "linked viewports: zooming one linked viewport zooms the others."
      "<p><b>Shortcut:</b> Ctrl+L</p>"
      "<p><b>Link state:</b> <img src=\"";
    // The icon paths are only known at run time, so this help text is put together in pieces and
    // set after the action is made.
    help += iconDirectory() + "/linked.png\" width=22 height=22> <img src=\"" +
            iconDirectory() + "/unlinked.png\" width=22 height=22>";
    help += " These icons at the left edge of each viewport's title bar show whether the "
            "viewport is linked.</p>"
            "<p><b>Tools using Link:</b> Zoom, Pan, Blink, and Advanced Tracking </p>";
    p_linkWindow = newAction(parent, "&Link", Qt::CTRL + Qt::Key_L, "Link viewports");
    p_linkWindow->setWhatsThis(help);
    QIcon icon;
    // The On and Off pixmaps follow the action's check, which is why the action must also be
    // checkable: otherwise it would stay on the unlinked icon.
    icon.addPixmap(QPixmap(iconDirectory() + "/linked.png"), QIcon::Normal, QIcon::On);
    icon.addPixmap(QPixmap(iconDirectory() + "/unlinked.png"), QIcon::Normal, QIcon::Off);
    p_linkWindow->setIcon(icon);
    p_linkWindow->setCheckable(true);

    p_linkAllWindows = newAction(parent, "&Link All", Qt::CTRL + Qt::SHIFT + Qt::Key_L,
                                 "Link all viewports",
                                 "<b>Function: </b> Links all open viewports"
                                 "                                    together. "
                                 "<p><b>Shortcut: </b> Ctrl+Shift+L");
    p_unlinkAllWindows = newAction(parent, "&Unlink All", Qt::CTRL + Qt::SHIFT + Qt::Key_U,
                                   "Unlink all viewports",
                                   "<b>Function: </b> Unlinks all open viewports."
                                   "                                      "
                                   "<p><b>Shortcut: </b> Ctrl+Shift+U");
    p_changeCursor = newAction(parent, toArrow, 0, nullptr,
                               "<b>Function: </b> Toggles the cursor shape between"
                               "                                  and arrow and crosshair cursor "
                               "when cursor is over the                                  "
                               "viewport window.");

    // These four are handled by this class and need no workspace; the rest are connected in
    // addTo(Workspace *).
    connect(p_resizeWindows, &QAction::triggered, this, &WindowTool::resizeWindows);
    connect(p_linkAllWindows, &QAction::triggered, this, &WindowTool::linkWindows);
    connect(p_unlinkAllWindows, &QAction::triggered, this, &WindowTool::unlinkWindows);
    connect(p_changeCursor, &QAction::triggered, this, &WindowTool::changeCursor);

    activate(true);
  }


  WindowTool::~WindowTool() {}


  QString WindowTool::menuName() const {
    return "&Window";
  }


  // The order of the calls is the order in the menu: 11 actions and 3 separators, 14 entries in
  // all.
  void WindowTool::addTo(QMenu *menu) {
    menu->addAction(p_cascadeWindows);
    menu->addAction(p_tileWindows);
    menu->addAction(p_resizeWindows);
    menu->addSeparator();
    menu->addAction(p_changeCursor);
    menu->addSeparator();
    menu->addAction(p_nextWindow);
    menu->addAction(p_prevWindow);
    menu->addAction(p_closeWindow);
    menu->addAction(p_closeAllWindows);
    menu->addSeparator();
    menu->addAction(p_linkWindow);
    menu->addAction(p_linkAllWindows);
    menu->addAction(p_unlinkAllWindows);
  }


  // The same action object as in the menu, so its check and enabled state agree in both places.
  void WindowTool::addToPermanent(QToolBar *toolbar) {
    toolbar->addAction(p_linkWindow);
  }


  // Call it once for a workspace: nothing here guards against repeated connections, and a second
  // set would make one Next step two windows.
  void WindowTool::addTo(Workspace *ws) {
    Tool::addTo(ws);
    connect(p_cascadeWindows, &QAction::triggered, ws, &QMdiArea::cascadeSubWindows);
    connect(p_tileWindows, &QAction::triggered, ws, &QMdiArea::tileSubWindows);
    connect(p_prevWindow, &QAction::triggered, ws, &QMdiArea::activatePreviousSubWindow);
    connect(p_nextWindow, &QAction::triggered, ws, &QMdiArea::activateNextSubWindow);
    connect(p_closeWindow, &QAction::triggered, ws, &QMdiArea::closeActiveSubWindow);
    connect(p_closeAllWindows, &QAction::triggered, ws, &QMdiArea::closeAllSubWindows);
    // Gives a newly added viewport the current cursor mode; without it the viewport would keep its
    // own cursor until the next switch.
    connect(ws, &Workspace::cubeViewportAdded, this, &WindowTool::updateViewportCursor);
  }


  // Ties the Link action and the viewport's flag together both ways. The exchange ends by itself,
  // because setChecked emits toggled only when the check really changes.
  void WindowTool::addConnections(MdiCubeViewport *cvp) {
    connect(p_linkWindow, &QAction::toggled, cvp, &MdiCubeViewport::setLinked);
    connect(cvp, &MdiCubeViewport::linkChanging, p_linkWindow, &QAction::setChecked);
  }


  // Must undo exactly what addConnections made, or toggling Link would go on changing a viewport
  // that is no longer current.
  void WindowTool::removeConnections(MdiCubeViewport *cvp) {
    disconnect(p_linkWindow, &QAction::toggled, cvp, &MdiCubeViewport::setLinked);
    disconnect(cvp, &MdiCubeViewport::linkChanging, p_linkWindow, &QAction::setChecked);
  }


  void WindowTool::updateTool() {
    MdiCubeViewport *vp = cubeViewport();
    // These need one open viewport; the second group needs at least two, as stepping and linking
    // mean nothing for a single one.
    QAction *always[] = {p_cascadeWindows, p_tileWindows, p_resizeWindows,
                         p_closeWindow, p_closeAllWindows, p_changeCursor};
    QAction *several[] = {p_nextWindow, p_prevWindow, p_linkWindow, p_linkAllWindows,
                          p_unlinkAllWindows};
    if (!vp) {
      p_linkWindow->setChecked(false);
      for (QAction *a : always) a->setEnabled(false);
      for (QAction *a : several) a->setEnabled(false);
      return;
    }
    for (QAction *a : always) a->setEnabled(true);
    if (cubeViewportList()->size() <= 1) {
      for (QAction *a : several) a->setEnabled(false);
    }
    else {
      for (QAction *a : several) a->setEnabled(true);
      // A changed check emits toggled, which calls setLinked on the connected viewport. The
      // connections must therefore already belong to vp; then it only gets its own flag back,
      // while another viewport would have its flag overwritten.
      p_linkWindow->setChecked(vp->isLinked());
    }
  }


  // Sets the flags directly; the Link check follows through the connected viewport's linkChanging
  // signal.
  void WindowTool::linkWindows() {
    for (MdiCubeViewport *vp : *cubeViewportList()) vp->setLinked(true);
  }


  void WindowTool::unlinkWindows() {
    for (MdiCubeViewport *vp : *cubeViewportList()) vp->setLinked(false);
  }


  /**
   * Gives every linked viewport's sub-window the size of the current
   * viewport's container widget (the inside of its sub-window).
   */
  void WindowTool::resizeWindows() {
    MdiCubeViewport *current = cubeViewport();
    if (!current || !current->parentWidget()) return;
    // Read once before the loop, because the current viewport may be linked itself and its own
    // resize must not change the size given to the later ones.
    QSize size = current->parentWidget()->size();
    for (MdiCubeViewport *vp : *cubeViewportList()) {
      if (!vp->isLinked()) continue;
      // Two levels up from the viewport: its parent is the container, and the container's parent
      // is the sub-window that gets resized.
      QWidget *container = vp->parentWidget();
      if (container && container->parentWidget()) container->parentWidget()->resize(size);
    }
  }


  void WindowTool::changeCursor() {
    // The text has to change first, since updateViewportCursor reads the mode from it. From the
    // start state, one click turns toArrow into toCrosshair and the viewports then get the arrow.
    p_changeCursor->setText(p_changeCursor->text() == toArrow ? toCrosshair : toArrow);
    for (MdiCubeViewport *vp : *cubeViewportList()) updateViewportCursor(vp);
  }


  // The shape is the opposite of the one the text names, as the text offers the next change. A
  // null viewport is ignored.
  void WindowTool::updateViewportCursor(MdiCubeViewport *vp) {
    if (!vp) return;
    QWidget *display = vp->viewport();
    if (p_changeCursor->text() == toCrosshair) {
      if (display->cursor().shape() != Qt::ArrowCursor) display->setCursor(Qt::ArrowCursor);
    }
    else if (p_changeCursor->text() == toArrow) {
      if (display->cursor().shape() != Qt::CrossCursor) display->setCursor(Qt::CrossCursor);
    }
  }
}
