/*
 * Shows an integer parameter as a text field whose validator refuses letters while typing but lets
 * unfinished text such as a lone minus sign stand, so Value can return text that is no integer.
 */
#include "GuiIntegerParameter.h"

#include <QLineEdit>
#include <QIntValidator>

namespace Orva {

  GuiIntegerParameter::GuiIntegerParameter(QGridLayout *grid, UserInterface &ui, int group, int param)
      : GuiParameter(grid, ui, group, param) {
    p_valueEdit = new QLineEdit;
    p_valueEdit->setValidator(new QIntValidator(p_valueEdit));
    PlaceTextField(grid, p_valueEdit);
    p_type = IntegerWidget;
  }


  GuiIntegerParameter::~GuiIntegerParameter() {
  }


  iString GuiIntegerParameter::Value() {
    return TextOf(p_valueEdit);
  }


  void GuiIntegerParameter::Set(iString value) {
    p_valueEdit->setText(QString::fromLatin1(value.c_str()));
  }
}
