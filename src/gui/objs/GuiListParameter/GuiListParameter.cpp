/*
 * Shows a list parameter as radio buttons in column 2 of its grid row. The group id of a button is
 * its option index, so Value, Set and Exclusions pass directly between the checked button and the
 * option in the model. A click reaches ValueChanged through the group, while Set emits it itself,
 * because checking a button in code is no click.
 */
#include "GuiListParameter.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "UserInterface.h"

namespace Orva {

  GuiListParameter::GuiListParameter(QGridLayout *grid, UserInterface &ui, int group, int param)
      : GuiParameter(grid, ui, group, param) {
    // The column can be several buttons high; at the top the name stands beside the first one.
    p_label->setAlignment(Qt::AlignRight | Qt::AlignTop);

    QVBoxLayout *box = new QVBoxLayout;
    grid->addLayout(box, param, 2);

    p_buttonGroup = new QButtonGroup;
    p_buttonGroup->setExclusive(true);
    bool helpers = ui.HelpersSize(group, param) != 0;
    for (int o = 0; o < ui.ParamListSize(group, param); o++) {
      QRadioButton *button = new QRadioButton(OptionText(o));
      if (o != 0 || !helpers) {
        box->addWidget(button);
        p_buttonGroup->addButton(button, o);
        RememberWidget(button);
      }
      else {
        QHBoxLayout *line = new QHBoxLayout;
        box->addLayout(line);
        line->addWidget(button);
        p_buttonGroup->addButton(button, o);
        QWidget *helper = AddHelpers(p_buttonGroup);
        line->addWidget(helper);
        // The helper button was remembered by AddHelpers; the radio button goes first.
        p_widgets.removeOne(helper);
        RememberWidget(button);
        RememberWidget(helper);
      }
    }
    connect(p_buttonGroup, SIGNAL(buttonClicked(QAbstractButton *)), this, SIGNAL(ValueChanged()));
    p_type = ListWidget;
  }


  GuiListParameter::~GuiListParameter() {
    // The group was made without a parent, so it is deleted here, and the helper actions, which
    // are its children, go with it.
    delete p_buttonGroup;
    p_buttonGroup = nullptr;
  }


  //! The chosen option's value; empty while no button is checked.
  iString GuiListParameter::Value() {
    int option = p_buttonGroup->checkedId();
    if (option < 0) return "";
    return p_ui->ParamListValue(p_group, p_param, option);
  }


  //! Checks the option the text selects (see ChosenOption) and emits ValueChanged.
  void GuiListParameter::Set(iString value) {
    int option = ChosenOption(value);
    // A text that selects no option leaves the checked button as it was.
    if (option >= 0) p_buttonGroup->button(option)->setChecked(true);
    emit ValueChanged();
  }


  std::vector<std::string> GuiListParameter::Exclusions() {
    return OptionExclusions(p_buttonGroup->checkedId());
  }
}
