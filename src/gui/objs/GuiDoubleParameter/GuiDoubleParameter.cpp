/*
 * Binds a floating-point parameter to a validated line edit and passes its text on unconverted.
 */
#include "GuiDoubleParameter.h"

#include <QLineEdit>
#include <QDoubleValidator>

namespace Orva {

  GuiDoubleParameter::GuiDoubleParameter(QGridLayout *grid, UserInterface &ui, int group, int param)
      : GuiParameter(grid, ui, group, param) {
    p_valueEdit = new QLineEdit;
    p_valueEdit->setValidator(new QDoubleValidator(p_valueEdit));
    PlaceTextField(grid, p_valueEdit);
    p_type = DoubleWidget;
  }


  GuiDoubleParameter::~GuiDoubleParameter() {
  }


  iString GuiDoubleParameter::Value() {
    return TextOf(p_valueEdit);
  }


  void GuiDoubleParameter::Set(iString value) {
    // The validator restrains typing only, so setText also shows a text that is no number.
    p_valueEdit->setText(QString::fromLatin1(value.c_str()));
  }
}
