/*
 * Offers the list options of a parameter in a combo box whose index is the option number of the
 * model. Value and exclusions are looked up by that index, while Set goes the other way, from a
 * text to an index.
 */
#include "GuiComboBoxParameter.h"

#include <iostream>

#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "UserInterface.h"

namespace Orva {

  GuiComboBoxParameter::GuiComboBoxParameter(QGridLayout *grid, UserInterface &ui,
                                             int group, int param)
      : GuiParameter(grid, ui, group, param) {
    p_label->setAlignment(Qt::AlignRight | Qt::AlignTop);

    QVBoxLayout *box = new QVBoxLayout;
    grid->addLayout(box, param, 2);

    p_combo = new QComboBox;
    for (int o = 0; o < ui.ParamListSize(group, param); o++) {
      // Inserting at o keeps combo index and option number equal; sorting or adding a heading
      // entry would make Value return another option's value.
      p_combo->insertItem(o, QIcon(), OptionText(o), QVariant());
    }
    box->addWidget(p_combo);
    // The activated signal comes from a user's choice and not from setCurrentIndex, which is why
    // Set emits ValueChanged itself.
    connect(p_combo, SIGNAL(activated(int)), this, SIGNAL(ValueChanged()));

    p_type = ComboWidget;
    RememberWidget(p_combo);
  }


  GuiComboBoxParameter::~GuiComboBoxParameter() {
    delete p_combo;
    p_combo = nullptr;
  }


  iString GuiComboBoxParameter::Value() {
    return p_ui->ParamListValue(p_group, p_param, p_combo->currentIndex());
  }


  //! Chooses the option the text selects (see ChosenOption) and emits ValueChanged.
  void GuiComboBoxParameter::Set(iString value) {
    int option = ChosenOption(value);
    // A negative result keeps the current choice, yet ValueChanged is still emitted.
    if (option >= 0) p_combo->setCurrentIndex(option);
    emit ValueChanged();
  }


  std::vector<std::string> GuiComboBoxParameter::Exclusions() {
    return OptionExclusions(p_combo->currentIndex());
  }


  void GuiComboBoxParameter::setOption(int option) {
    std::cout << "Combo box option: " << option << std::endl;
  }
}
