/*
 * Builds a two-row form of validated line edits, which the page owns once the layout is set.
 */
#include "GroundTab.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace Orva {

  GroundTab::GroundTab(QWidget *parent) : QWidget(parent) {
    p_lonLineEdit = new QLineEdit;
    p_lonLineEdit->setValidator(new QDoubleValidator(parent));
    p_latLineEdit = new QLineEdit;
    // An empty field or 95 is Intermediate to the validator, not Invalid, so text() can still
    // return either.
    p_latLineEdit->setValidator(new QDoubleValidator(-90.0, 90.0, 99, parent));

    QGridLayout *grid = new QGridLayout;
    grid->addWidget(new QLabel("Latitude"), 0, 0);
    grid->addWidget(p_latLineEdit, 0, 1);
    grid->addWidget(new QLabel("Longitude"), 1, 0);
    grid->addWidget(p_lonLineEdit, 1, 1);
    setLayout(grid);
  }

  GroundTab::~GroundTab() {
  }
}
