/*
 * Switches a scene view between hand dragging while the tool is active and rubber-band selection
 * while it is not, changing cube selectability along with the drag mode.
 */
#include "MosaicPanTool.h"

#include <QAction>

#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"

namespace Orva {

  MosaicPanTool::MosaicPanTool(MosaicSceneWidget *scene) : MosaicTool(scene) {
  }

  //! The pad action: icon "move.png", shortcut p.
  QAction *MosaicPanTool::getPrimaryAction() {
    QAction *action = new QAction(this);
    action->setIcon(getIcon("move.png"));
    action->setToolTip("Pan (p)");
    action->setShortcut(Qt::Key_P);
    action->setWhatsThis("<b>Function:</b>  Pan around the current mosaic.<br><br>This tool "
                         "gives you a <b>click and drag</b> to pan around the mosaic scene."
                         "<p><b>Shortcut:</b>  p</p> ");
    return action;
  }

  //! Active: the view drags by hand and cubes are not selectable.
  void MosaicPanTool::updateTool() {
    if (!getWidget()) return;
    if (isActive()) {
      getWidget()->setCubesSelectable(false);
      getWidget()->getView()->setDragMode(QGraphicsView::ScrollHandDrag);
    }
    else {
      // Turning the tool off sets fixed values rather than restoring what was there before. The
      // drag mode belongs to the shared view, so the tool that updates last decides it.
      getWidget()->setCubesSelectable(true);
      getWidget()->getView()->setDragMode(QGraphicsView::RubberBandDrag);
    }
  }
}
