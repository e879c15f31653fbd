/*
 * Turns a table the user types into the pairs of a stretch. An edited cell runs readTable, which
 * rebuilds p_stretch from all the rows and emits stretchChanged. A stretch given from outside goes
 * the other way: setStretch copies its pairs and refills the table. Rows come and go through the
 * two buttons, and a row counts only once both its cells hold a value.
 */
#include "ManualStretchType.h"

#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include "iException.h"
#include "Stretch.h"

namespace Orva {

  ManualStretchType::ManualStretchType(Histogram const &histogram, Stretch const &stretch,
                                       QString const &name, QColor const &color)
      : StretchType(histogram, stretch, name, color) {
    QWidget *controls = new QWidget();
    QHBoxLayout *buttons = new QHBoxLayout();
    QPushButton *addButton = new QPushButton("Add Row");
    connect(addButton, SIGNAL(clicked(bool)), this, SLOT(addButtonPressed(bool)));
    buttons->addWidget(addButton);
    QPushButton *deleteButton = new QPushButton("Delete Row");
    connect(deleteButton, SIGNAL(clicked(bool)), this, SLOT(deleteButtonPressed(bool)));
    buttons->addWidget(deleteButton);
    controls->setLayout(buttons);
    p_mainLayout->addWidget(controls, 1, 0);

    p_errorMessage = new QLabel();
    p_mainLayout->addWidget(p_errorMessage, 4, 0);

    // One whole row at a time can be selected, which lets deleteSelectedRow take the top row of
    // the first range as the row to remove.
    p_table->setSelectionMode(QAbstractItemView::SingleSelection);
    p_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    p_table->setEditTriggers(QAbstractItemView::DoubleClicked |
                             QAbstractItemView::SelectedClicked |
                             QAbstractItemView::AnyKeyPressed);
    connect(p_table, SIGNAL(cellChanged(int, int)), this, SLOT(readTable()));

    // The table is the source of this editor's pairs: it is refilled only
    // when a stretch is given.
    disconnect(this, SIGNAL(stretchChanged()), this, SLOT(updateTable()));

    setLayout(p_mainLayout);
    setStretch(stretch);
  }


  void ManualStretchType::setStretch(Stretch newStretch) {
    // A stretch with the same text leaves the table as it is and emits nothing, so handing an
    // editor its own stretch back does not start another round of signals.
    if (newStretch.Text() == p_stretch->Text()) return;
    p_stretch->CopyPairs(newStretch);
    updateTable();
    emit stretchChanged();
  }


  void ManualStretchType::addButtonPressed(bool) {
    // The new row has no items yet, so convertTableToStretch passes over it until both cells are
    // filled.
    p_table->insertRow(p_table->rowCount());
  }


  void ManualStretchType::deleteButtonPressed(bool) {
    // A user error must not leave a Qt slot; it is shown in the error box
    // the viewer shows for errors of its tools, and the list is emptied.
    try {
      deleteSelectedRow();
    }
    catch (iException &) {
      QString text = QString::fromStdString(iException::Errors());
      iException::Clear();
      QMessageBox::critical(this, "Error", text);
    }
  }


  void ManualStretchType::deleteSelectedRow() {
    QList<QTableWidgetSelectionRange> ranges = p_table->selectedRanges();
    if (ranges.isEmpty()) {
      throw iException::Message(iException::UserError, "You must select a row to delete",
                                "ManualStretchType", __LINE__);
    }
    p_table->removeRow(ranges.first().topRow());
  }


  void ManualStretchType::readTable() {
    *p_stretch = convertTableToStretch();
    emit stretchChanged();
  }


  Stretch ManualStretchType::convertTableToStretch() {
    // Starting from a copy keeps whatever the stretch holds besides its pairs.
    Stretch result = *p_stretch;
    result.ClearPairs();
    // Cleared on each reading, so an old error disappears once the table reads without one.
    p_errorMessage->setText("");

    if (p_table->columnCount() != 2) return result;
    for (int row = 0; row < p_table->rowCount(); row++) {
      QTableWidgetItem *input = p_table->item(row, 0);
      QTableWidgetItem *output = p_table->item(row, 1);
      if (!input || !output) continue;
      if (!input->data(Qt::DisplayRole).isValid() || !output->data(Qt::DisplayRole).isValid()) {
        continue;
      }
      try {
        result.AddPair(input->data(Qt::DisplayRole).toString().toDouble(),
                       output->data(Qt::DisplayRole).toString().toDouble());
      }
      catch (iException &) {
        p_errorMessage->setText("<font color='red'>" +
                                QString::fromStdString(iException::Errors()) + "</font>");
        iException::Clear();
        // The first refused pair ends the reading: if row 2 is refused, the pairs of rows 0 and 1
        // are kept and row 3 is not looked at.
        break;
      }
    }
    return result;
  }
}
