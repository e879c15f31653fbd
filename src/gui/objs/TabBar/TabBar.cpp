#include "TabBar.h"

#include "Tab.h"

namespace Orva {
  TabBar::TabBar() : QToolBar(), p_tabs(new QVector<Tab *>), p_radioStyle(false) {
  }


  //! Deletes the list; the tabs belong to their Qt parents.
  TabBar::~TabBar() {
    delete p_tabs;
    p_tabs = nullptr;
  }


  /**
   * Appends the tab, deselected (its widget hidden). A tab without widget
   * fails before it is added, so the bar stays as it was.
   */
  void TabBar::addTab(Tab *tab) {
    tab->setSelected(false);
    tab->setPosition(p_tabs->size());
    connect(tab, SIGNAL(clicked(const int &)), this, SLOT(tabClicked(const int &)));
    p_tabs->append(tab);
    addAction(tab);
  }


  void TabBar::setRadioStyle(const bool &radioStyle) {
    p_radioStyle = radioStyle;
  }


  bool TabBar::radioStyle() const {
    return p_radioStyle;
  }


  int TabBar::size() const {
    return p_tabs->size();
  }


  //! Selects or deselects a tab by index, without the radio rule.
  void TabBar::setSelected(const int &index, const bool &status) {
    if (index >= 0 && index < p_tabs->size()) (*p_tabs)[index]->setSelected(status);
  }


  bool TabBar::isSelected(const int &index) {
    if (index < 0 || index >= p_tabs->size()) return false;
    return (*p_tabs)[index]->isSelected();
  }


  bool TabBar::noneSelected() {
    for (Tab *tab : *p_tabs) {
      if (tab->isSelected()) return false;
    }
    return true;
  }


  //! Whether no other tab of the tab's radio group is selected.
  bool TabBar::noOthersInGrpSelected(const int &index) const {
    int group = (*p_tabs)[index]->getRadioGroup();
    for (int i = 0; i < p_tabs->size(); i++) {
      Tab *tab = (*p_tabs)[i];
      if (i != index && tab->getRadioGroup() == group && tab->isSelected()) return false;
    }
    return true;
  }


  void TabBar::deselectOthersInGrp(const int &index) {
    int group = (*p_tabs)[index]->getRadioGroup();
    for (int i = 0; i < p_tabs->size(); i++) {
      Tab *tab = (*p_tabs)[i];
      if (i != index && tab->getRadioGroup() == group) tab->setSelected(false);
    }
  }


  //! A triggered tab: toggled, or in radio style selected alone in its group.
  void TabBar::tabClicked(const int &index) {
    Tab *tab = (*p_tabs)[index];
    if (!p_radioStyle || noOthersInGrpSelected(index)) {
      tab->setSelected(!tab->isSelected());
    }
    else {
      deselectOthersInGrp(index);
      tab->setSelected(true);
    }
  }


  //! Enables or disables the bar and each of its tabs.
  void TabBar::setEnabled(bool enabled) {
    QToolBar::setEnabled(enabled);
    for (Tab *tab : *p_tabs) tab->setEnabled(enabled);
  }
}
