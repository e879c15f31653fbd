#include "BrowseDialog.h"

#include <QCloseEvent>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

namespace Orva {

  BrowseDialog::BrowseDialog(QString title, QStringList &filterList, QDir &directory,
                             QWidget *parent)
    : FileDialog(title, filterList, directory, parent), p_dir(&directory), p_closing(false) {
    QList<QPushButton *> buttons = findChildren<QPushButton *>();
    if (buttons.size() > 0) {
      buttons[0]->setText("View");
      buttons[0]->disconnect();
      // Shown on press, not on release.
      connect(buttons[0], SIGNAL(pressed()), this, SLOT(displayCube()));
    }
    if (buttons.size() > 1) buttons[1]->setText("Close");
    // The file dialog relabels its buttons as the selection changes; these labels stay.
    setLabelText(QFileDialog::Accept, "View");
    setLabelText(QFileDialog::Reject, "Close");
    setFileMode(QFileDialog::ExistingFile);
  }

  //! Hands the folder back and shows the first selected file; the dialog stays open.
  void BrowseDialog::displayCube() {
    *p_dir = directory();
    QStringList files = selectedFiles();
    if (!files.isEmpty() && !files.first().isEmpty()) {
      emit fileSelected(files.first());
      return;
    }
    QMessageBox::warning(this, "File Not Found",
                         "\nFile not found.\nPlease verify the correct file name was given",
                         QMessageBox::Ok);
  }

  //! Accept, Enter, double click and Escape show the selection instead of ending the dialog.
  void BrowseDialog::done(int result) {
    // Closing ends the dialog for real (the close box and Close run through here).
    if (p_closing) QDialog::done(result);
    else displayCube();
  }

  //! Closes through the base's handling, which writes the settings, and hides the dialog.
  void BrowseDialog::closeEvent(QCloseEvent *event) {
    p_closing = true;
    FileDialog::closeEvent(event);
    p_closing = false;
  }
}
