#include "PvlEditDialog.h"

#include <sstream>
#include <string>

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "Filename.h"
#include "iException.h"
#include "Pvl.h"
#include "TextLines.h"

namespace Orva {
  /**
   * Shows the lines of the file the document was read from, one paragraph
   * each. A document without a file name, or a file that cannot be read,
   * gives an empty text area.
   */
  PvlEditDialog::PvlEditDialog(Pvl &pvl, QWidget *parent) : QDialog(parent, Qt::WindowFlags()) {
    p_pvlEdit = new QTextEdit;

    QString filename = Filename::ToQt(pvl.FileName());
    if (!filename.isEmpty()) {
      QFile file(filename);
      if (file.open(QIODevice::ReadOnly)) {
        TextLines::append(*p_pvlEdit, TextLines::read(file));
        file.close();
      }
    }

    p_saveButton = new QPushButton("Save Changes &As...");
    p_saveButton->setEnabled(false);
    QPushButton *closeButton = new QPushButton("&Close");

    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->addWidget(p_saveButton);
    buttons->addWidget(closeButton);

    QVBoxLayout *layout = new QVBoxLayout;
    layout->addWidget(p_pvlEdit);
    layout->addLayout(buttons);
    setLayout(layout);

    setWindowTitle("Pvl File: " + filename);
    p_pvlEdit->document()->setModified(false);

    connect(p_pvlEdit, SIGNAL(textChanged()), this, SLOT(enableSaveButton()));
    connect(p_saveButton, SIGNAL(clicked()), this, SLOT(saveTextEdit()));
    connect(closeButton, SIGNAL(clicked()), this, SLOT(reject()));
  }


  //! Enables the save button; nothing disables it again.
  void PvlEditDialog::enableSaveButton() {
    p_saveButton->setEnabled(true);
  }


  /**
   * Parses the text and, when it is valid PVL, writes the document to the
   * chosen file in its formatted form; the title then names that file.
   */
  void PvlEditDialog::saveTextEdit() {
    Pvl pvl;
    try {
      std::stringstream text(p_pvlEdit->toPlainText().toLocal8Bit().toStdString());
      text >> pvl;
    }
    catch (iException &) {
      showErrors();
      return;
    }

    QString name = QFileDialog::getSaveFileName(parentWidget(), "Select a registration template",
        ".", "Select registration template (*.def *.pvl);;All (*)");
    if (name.isEmpty()) return;

    try {
      pvl.Write(Filename::ToStd(name));
    }
    catch (iException &) {
      showErrors();
      return;
    }
    setWindowTitle("Pvl File: " + name);
    p_pvlEdit->document()->setModified(false);
  }


  /**
   * Close, Escape and the window's close: text edited since it was loaded
   * or last saved is dropped only when the user says so. Save closes once
   * the text has been written; Discard undoes the edits, and Cancel keeps
   * the dialog with them.
   */
  void PvlEditDialog::reject() {
    if (p_pvlEdit->document()->isModified()) {
      QMessageBox box(QMessageBox::Information, windowTitle(),
                      "The document contains unsaved changes\n"
                      "Do you want to save the changes before exiting?",
                      QMessageBox::NoButton, this);
      // One role for all three keeps them in this order on every platform.
      QPushButton *save = box.addButton("&Save", QMessageBox::AcceptRole);
      QPushButton *discard = box.addButton("&Discard", QMessageBox::AcceptRole);
      QPushButton *cancel = box.addButton("Cancel", QMessageBox::AcceptRole);
      box.setDefaultButton(save);
      box.setEscapeButton(cancel);
      box.exec();
      QAbstractButton *answer = box.clickedButton();
      if (answer == static_cast<QAbstractButton *>(save)) {
        saveTextEdit();
        if (p_pvlEdit->document()->isModified()) return;
      }
      else if (answer == static_cast<QAbstractButton *>(discard)) {
        // Back to the text as loaded or last saved, for the next showing.
        QTextDocument *doc = p_pvlEdit->document();
        while (doc->isModified() && doc->isUndoAvailable()) doc->undo();
      }
      else {
        return;
      }
    }
    QDialog::reject();
  }


  //! The error list in a warning box; the list is then cleared.
  void PvlEditDialog::showErrors() {
    QMessageBox::warning(parentWidget(), "Error", QString::fromLocal8Bit(iException::Errors().c_str()),
                         QMessageBox::Ok, QMessageBox::NoButton);
    iException::Clear();
  }
}
