/*
 * Turns a triggered action into a signal that carries its position, and leaves the selection
 * itself to the receiver, who calls setSelected(). That call keeps the checked state, the widget's
 * visibility and the selected flag in step. Without a widget it throws before any of them changes.
 */
#include "Tab.h"

#include <QWidget>

#include "iException.h"

namespace Orva {
  Tab::Tab(QWidget *associatedWidget, QWidget *parent) : QAction(parent),
      p_associatedWidget(associatedWidget), p_position(0), p_radioGroup(0), p_selected(false) {
    setCheckable(true);
    connect(this, SIGNAL(triggered()), this, SLOT(handleTriggered()));
  }


  //! Forgets the associated widget, which belongs to others.
  Tab::~Tab() {
    p_associatedWidget = nullptr;
  }


  void Tab::setPosition(const int &newPosition) {
    p_position = newPosition;
  }


  const int &Tab::getPosition() const {
    return p_position;
  }


  void Tab::setRadioGroup(const int &groupNumber) {
    p_radioGroup = groupNumber;
  }


  const int &Tab::getRadioGroup() const {
    return p_radioGroup;
  }


  bool Tab::isSelected() {
    return p_selected;
  }


  /**
   * Selects or deselects the tab: its checked state and the visibility of
   * its widget follow.
   */
  void Tab::setSelected(bool newStatus) {
    if (!p_associatedWidget) {
      throw iException::Message(iException::ProgrammerError,
          "Tab::setSelected called but can't show or hide the associatedWidget because it is NULL!",
          "Tab", __LINE__);
    }
    // Does not emit triggered(), so selecting a tab from code does not come back as a click.
    setChecked(newStatus);
    if (newStatus) p_associatedWidget->show();
    else p_associatedWidget->hide();
    p_selected = newStatus;
  }


  void Tab::handleTriggered() {
    // Qt has already flipped the checked state here, while p_selected still holds the old one.
    emit clicked(p_position);
  }
}
