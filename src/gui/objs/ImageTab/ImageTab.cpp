/*
 * Lays out two labelled line edits in a two-by-two grid; setLayout makes this page the parent of
 * fields and labels, which it then deletes.
 */
#include "ImageTab.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace Orva {

  ImageTab::ImageTab(QWidget *parent) : QWidget(parent) {
    p_sampLineEdit = new QLineEdit;
    p_lineLineEdit = new QLineEdit;

    QGridLayout *grid = new QGridLayout;
    grid->addWidget(new QLabel("Sample"), 0, 0);
    grid->addWidget(p_sampLineEdit, 0, 1);
    grid->addWidget(new QLabel("Line"), 1, 0);
    grid->addWidget(p_lineLineEdit, 1, 1);
    setLayout(grid);
  }

  ImageTab::~ImageTab() {
  }
}
