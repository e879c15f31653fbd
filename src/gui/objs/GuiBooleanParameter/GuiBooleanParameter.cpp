/*
 * Presents a boolean parameter as a check box in its grid row and translates between the two box
 * states and the words "YES" and "NO". Reading the value, comparing it with the default and
 * picking the list of parameters to exclude all rest on the exact words Value returns, so a change
 * of spelling there has to be made in the other places too.
 */
#include "GuiBooleanParameter.h"

#include <QCheckBox>
#include <QGridLayout>

#include "UserInterface.h"

namespace Orva {

  GuiBooleanParameter::GuiBooleanParameter(QGridLayout *grid, UserInterface &ui,
                                           int group, int param)
      : GuiParameter(grid, ui, group, param) {
    p_checkBox = new QCheckBox(QString::fromStdString(ui.ParamBrief(group, param)));
    grid->addWidget(p_checkBox, param, 2);
    RememberWidget(p_checkBox);
    connect(p_checkBox, SIGNAL(toggled(bool)), this, SIGNAL(ValueChanged()));
    if (ui.HelpersSize(group, param) != 0) {
      grid->addWidget(AddHelpers(p_checkBox), param, 3);
    }
    p_type = BooleanWidget;
  }


  GuiBooleanParameter::~GuiBooleanParameter() {
  }


  iString GuiBooleanParameter::Value() {
    return p_checkBox->isChecked() ? "YES" : "NO";
  }


  //! Checks the box for a true word of the model; a text that is no boolean word fails.
  void GuiBooleanParameter::Set(iString value) {
    p_checkBox->setChecked(p_ui->StringToBool(value));
    // The toggled signal fires only when the state changes, so this emit covers a Set that leaves
    // the box as it was; a Set that flips the box emits ValueChanged twice.
    emit ValueChanged();
  }


  //! Whether the box differs from the default (or "NO" without one).
  bool GuiBooleanParameter::IsModified() {
    // A disabled parameter counts as unmodified whatever its box shows.
    if (!IsEnabled()) return false;
    iString reference = p_ui->ParamDefault(p_group, p_param);
    if (reference.empty()) reference = "NO";
    // Upper case lets a default such as "true" match the words below: it becomes "TRUE", then
    // "YES", and an unchecked box then counts as modified.
    reference.UpCase();
    if (reference == "0" || reference == "FALSE" || reference == "N" || reference == "OFF") {
      reference = "NO";
    }
    else if (reference == "1" || reference == "TRUE" || reference == "Y" || reference == "ON") {
      reference = "YES";
    }
    return reference != Value();
  }


  std::vector<std::string> GuiBooleanParameter::Exclusions() {
    std::vector<std::string> names;
    if (Value() == "YES") {
      for (int i = 0; i < p_ui->ParamExcludeSize(p_group, p_param); i++) {
        names.push_back(p_ui->ParamExclude(p_group, p_param, i));
      }
    }
    else {
      for (int i = 0; i < p_ui->ParamIncludeSize(p_group, p_param); i++) {
        names.push_back(p_ui->ParamInclude(p_group, p_param, i));
      }
    }
    return names;
  }
}
