#include "FileDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include "Filename.h"
#include "MainWindow.h"

namespace Orva {

  FileDialog::FileDialog(QString title, QStringList &filterList, QDir &directory,
                         QWidget *parent)
    : QFileDialog(parent, QString(), QString(), QString()), p_filterList(filterList),
      p_dir(directory) {
    // The wiring below needs the dialog's own widgets, never a platform dialog.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setWindowTitle(title);
    setFileMode(QFileDialog::ExistingFiles);
    if (parent) {
      parent->installEventFilter(this);
      p_appName = Filename::ToStd(parent->windowTitle());
    }
    connect(this, SIGNAL(accepted()), this, SLOT(sendSignal()));

    setNameFilters(p_filterList);
    setViewMode(QFileDialog::Detail);
    if (p_dir.exists()) setDirectory(p_dir.absolutePath());
    else setDirectory(QDir::current().absolutePath());

    p_comboBoxes = findChildren<QComboBox *>();
    for (int i = 0; i < p_comboBoxes.size() && i < 2; i++) p_comboBoxes[i]->setEditable(true);
    if (p_comboBoxes.size() >= 2 && p_comboBoxes[1]->lineEdit()) {
      QComboBox *filterBox = p_comboBoxes[1];
      QLineEdit *edit = filterBox->lineEdit();
      edit->disconnect();
      // Each change of the typed text is announced as if that filter had been picked.
      connect(edit, SIGNAL(textChanged(const QString &)),
              filterBox, SIGNAL(activated(const QString &)));
      connect(edit, SIGNAL(editingFinished()), this, SLOT(saveFilter()));
    }

    p_pushButtons = findChildren<QPushButton *>();
    for (QPushButton *button : p_pushButtons) {
      button->disconnect();
      if (button->text().contains("Open", Qt::CaseInsensitive)) {
        connect(button, SIGNAL(clicked()), this, SLOT(done()));
      }
      else if (button->text() == "Cancel") {
        connect(button, SIGNAL(clicked()), this, SLOT(cancel()));
      }
    }

    readSettings();
  }

  FileDialog::~FileDialog() {}

  QString FileDialog::settingsFileName() const {
    QString folder = p_appName.empty() ? windowTitle() : Filename::ToQt(p_appName);
    return MainWindow::settingsFileName(folder, windowTitle());
  }

  //! Closes the dialog, then reports the chosen files.
  void FileDialog::done() {
    close();
    sendSignal();
  }

  //! Hands the folder back and emits fileSelected once per chosen name, in order.
  void FileDialog::sendSignal() {
    p_dir = directory();
    for (const QString &name : selectedFiles()) {
      if (!name.isEmpty()) emit fileSelected(name);
    }
  }

  //! Closes the dialog and hands its folder back; reports nothing.
  void FileDialog::cancel() {
    close();
    p_dir = directory();
  }

  //! Puts a newly typed filter first in the caller's list and offers it.
  void FileDialog::saveFilter() {
    if (!p_pushButtons.isEmpty()) p_pushButtons[0]->setDefault(false);
    if (p_comboBoxes.size() < 2) return;
    QString filter = p_comboBoxes[1]->currentText();
    if (p_filterList.contains(filter, Qt::CaseSensitive)) return;
    p_filterList.prepend(filter);
    setNameFilters(p_filterList);
  }

  void FileDialog::readSettings() {
    if (p_appName.empty()) p_appName = Filename::ToStd(windowTitle());
    QSettings settings(settingsFileName(), QSettings::NativeFormat);
    QPoint pos = settings.value("pos", QPoint(300, 100)).toPoint();
    QSize size = settings.value("size", QSize(355, 350)).toSize();
    resize(size);
    move(pos);
  }

  //! Writes "pos" and "size", only while the dialog is visible.
  void FileDialog::writeSettings() {
    if (!isVisible()) return;
    if (p_appName.empty()) p_appName = Filename::ToStd(windowTitle());
    QSettings settings(settingsFileName(), QSettings::NativeFormat);
    settings.setValue("pos", pos());
    settings.setValue("size", size());
    settings.sync();
  }

  //! Saves the geometry when the parent window is hidden or closed.
  bool FileDialog::eventFilter(QObject *, QEvent *event) {
    if (event->type() == QEvent::Hide || event->type() == QEvent::Close) writeSettings();
    return false;
  }

  void FileDialog::closeEvent(QCloseEvent *event) {
    writeSettings();
    QFileDialog::closeEvent(event);
  }
}
