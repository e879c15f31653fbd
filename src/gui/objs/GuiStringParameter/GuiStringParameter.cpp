/*
 * Shows a parameter's value in a single-line text field, which Value() reads back and Set() fills.
 */
#include "GuiStringParameter.h"

#include <QLineEdit>

namespace Orva {

  GuiStringParameter::GuiStringParameter(QGridLayout *grid, UserInterface &ui, int group, int param)
      : GuiParameter(grid, ui, group, param) {
    p_valueEdit = new QLineEdit;
    PlaceTextField(grid, p_valueEdit);
    p_type = StringWidget;
  }


  GuiStringParameter::~GuiStringParameter() {
  }


  iString GuiStringParameter::Value() {
    return TextOf(p_valueEdit);
  }


  void GuiStringParameter::Set(iString value) {
    // The bytes are read as Latin-1, so each byte becomes one character.
    p_valueEdit->setText(QString::fromLatin1(value.c_str()));
  }
}
