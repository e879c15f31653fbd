#include "GuiHelperAction.h"

namespace Orva {

  GuiHelperAction::GuiHelperAction(QObject *parent, const QString &funct)
      : QAction(parent), p_helperFunction(funct) {
    connect(this, SIGNAL(triggered(bool)), this, SLOT(retrigger()));
  }


  GuiHelperAction::~GuiHelperAction() {
  }


  void GuiHelperAction::retrigger() {
    emit trigger(p_helperFunction);
  }
}
