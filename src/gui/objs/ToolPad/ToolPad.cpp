#include "ToolPad.h"

#include <QActionGroup>

namespace Orva {

  /**
   * A tool bar with that title and parent; the action group's QObject parent
   * is the same parent widget (none when it is null).
   */
  ToolPad::ToolPad(const QString &title, QWidget *parent) : QToolBar(title, parent) {
    p_actionGroup = new QActionGroup(parent);
    p_actionGroup->setExclusive(true);
    setIconSize(QSize(22, 22));
  }

  //! A group that has no parent of its own goes with the pad.
  ToolPad::~ToolPad() {
    if (!p_actionGroup->parent()) delete p_actionGroup;
  }
}
