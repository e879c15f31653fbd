#include "PvlEditDialog.h"

#include <sstream>
#include <string>

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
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
  }


  //! The error list in a warning box; the list is then cleared.
  void PvlEditDialog::showErrors() {
    QMessageBox::warning(parentWidget(), "Error", QString::fromLocal8Bit(iException::Errors().c_str()),
                         QMessageBox::Ok, QMessageBox::NoButton);
    iException::Clear();
  }
}
