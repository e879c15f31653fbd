/*
 * Supplies the select tool's pad action and turns rubber-band dragging in the view on and off with
 * the active state. The base class asks for the action when the tool joins a pad, and calls
 * updateTool() on each change of state.
 */
#include "MosaicSelectTool.h"

#include <QAction>

#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"

namespace Orva {

  MosaicSelectTool::MosaicSelectTool(MosaicSceneWidget *scene) : MosaicTool(scene) {
  }

  //! The pad action: icon "mActionSelect.png", shortcut s.
  QAction *MosaicSelectTool::getPrimaryAction() {
    // The tool is the action's parent, so Qt deletes both together; addTo(ToolPad *) makes it
    // checkable.
    QAction *action = new QAction(this);
    action->setIcon(getIcon("mActionSelect.png"));
    action->setToolTip("Select (s)");
    action->setShortcut(Qt::Key_S);
    action->setWhatsThis("<b>Function:</b>  Select cubes in a mosaic.<br><br>This tool gives "
                         "you a <b>drag-select</b> to select multiple files (this selects files "
                         "underneath the top one), a <b>control-click</b> select to add files "
                         "to the current selection, and a <b>click</b> selection to replace the "
                         "current selection with the file you clicked on.<br><p><b>Shortcut:"
                         "</b>  s</p>");
    return action;
  }

  //! Active: rubber-band selection by the view; inactive: no dragging.
  void MosaicSelectTool::updateTool() {
    if (!getWidget()) return;
    // activate() stores the new state before it emits activated(), so isActive() is current here.
    getWidget()->getView()->setDragMode(isActive() ? QGraphicsView::RubberBandDrag
                                                   : QGraphicsView::NoDrag);
  }
}
