#include "FileDialog.h"

#include <QCloseEvent>
#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QHideEvent>
#include <QShowEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include "Filename.h"
#include "iException.h"
#include "MainWindow.h"

namespace Orva {

  namespace {
    /**
     * The toolkit's own save dialog, asking before it accepts a name whose
     * written file (the name as the caller will complete it) exists.
     */
    class ReplaceAskingDialog : public QFileDialog {
      public:
        ReplaceAskingDialog(QWidget *parent, QString const &caption, QString const &start,
                            QString const &filter,
                            std::function<QString(QString const &)> written)
          : QFileDialog(parent, caption, start, filter), m_written(written) {
          setOption(QFileDialog::DontUseNativeDialog, true);
          // The question below asks about the file that will be written, which the
          // toolkit's own question would not know.
          setOption(QFileDialog::DontConfirmOverwrite, true);
          setAcceptMode(QFileDialog::AcceptSave);
          setFileMode(QFileDialog::AnyFile);
        }

        void accept() override {
          QStringList files = selectedFiles();
          if (files.size() == 1 && !QFileInfo(files[0]).isDir()) {
            QString file = m_written ? m_written(files[0]) : files[0];
            if (!FileDialog::mayReplace(this, file)) return;
          }
          QFileDialog::accept();
        }

      private:
        std::function<QString(QString const &)> m_written;
    };
  }

  /**
   * Whether a save may go on to write the file: yes when no such file
   * exists, else the user's answer to "<name> already exists. Do you want
   * to replace it?" (No, the default, keeps the file and the dialog).
   */
  bool FileDialog::mayReplace(QWidget *dialog, QString const &file) {
    QFileInfo info(file);
    if (file.isEmpty() || !info.exists() || info.isDir()) return true;
    return QMessageBox::warning(dialog, dialog ? dialog->windowTitle() : QString(),
                                info.fileName() +
                                " already exists.\nDo you want to replace it?",
                                QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
  }

  /**
   * Asks for the name of a file to save, in a modal dialog started at the
   * path given; the caller's completion of the name (a suffix it adds, say)
   * is the file whose replacement is asked about. An empty name when the
   * dialog is cancelled.
   */
  QString FileDialog::getSaveFileName(QWidget *parent, QString const &caption,
                                      QString const &start, QString const &filter,
                                      std::function<QString(QString const &)> written) {
    ReplaceAskingDialog dialog(parent, caption, start, filter, written);
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.selectedFiles().value(0);
  }

  /**
   * Writes the file whole or not at all: write fills a new file beside it,
   * which takes the name only when every byte went, so a write that fails
   * or is given up leaves a file of that name as it was (a link is followed,
   * the file's permissions kept). In a folder where no file can be made
   * beside it, the file is written in place, once its whole contents are
   * made and the disk has room for them. A device or a pipe of that name is
   * written as it is. False when the file was not written; opened, when
   * given, tells whether it could be opened for the write.
   */
  bool FileDialog::writeWhole(QString const &file, std::function<bool(QIODevice &)> write,
                              bool *opened) {
    if (opened) *opened = false;
    //! The contents could not be made: the file is left alone.
    struct NotMade {};
    FileReplacement result;
    try {
      result = ReplaceFileWhole(Filename::ToStd(file), [&write](int fd, bool) {
        QFile out;
        if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) return false;
        // The buffered bytes are flushed here, so that a failure to write
        // them is seen before the file takes the old one's place.
        bool written = write(out) && out.flush() && out.error() == QFileDevice::NoError;
        out.close();
        return written;
      }, [&write]() {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!write(buffer)) throw NotMade();
        return buffer.data().toStdString();
      });
    }
    catch (NotMade const &) {
      if (opened) *opened = true;
      return false;
    }
    if (opened) *opened = result != FileReplacement::NotOpened;
    return result == FileReplacement::Written;
  }

  /**
   * Writes the lines, each ended by a line feed, to the file (its name
   * expanded), whole or not at all. A file that cannot be opened, or whose
   * lines cannot all be written, is the text file's I/O error naming it.
   */
  void FileDialog::writeLines(QString const &file, QStringList const &lines) {
    std::string expanded = Filename(Filename::ToStd(file)).Expanded();
    std::string text;
    for (QString const &line : lines) text += Filename::ToStd(line) + "\n";
    bool opened = false;
    bool written = writeWhole(Filename::ToQt(expanded), [&text](QIODevice &out) {
      return out.write(text.data(), (qint64) text.size()) == (qint64) text.size();
    }, &opened);
    if (!opened) {
      throw iException::Message(iException::IoError,
                                "TextFile:Open:-> Unable to open: [" + expanded + "]", "TextFile",
                                __LINE__);
    }
    if (!written) {
      throw iException::Message(iException::IoError,
                                "TextFile:PutLine: -> Error writing text file: [" + expanded + "]",
                                "TextFile", __LINE__);
    }
  }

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

  /**
   * However the dialog ends, a name field's completion list goes with it,
   * and the list lets go of its field: the list would otherwise come back
   * on its own when the folder it completes from has been read or changes
   * (a save writes a file there), and keep the keyboard from the windows.
   */
  void FileDialog::hideEvent(QHideEvent *event) {
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
      QCompleter *completer = edit->completer();
      if (!completer || completer->widget() != edit) continue;
      if (completer->popup()) completer->popup()->hide();
      completer->setWidget(nullptr);
    }
    QFileDialog::hideEvent(event);
  }

  //! A dialog shown again completes in its name fields again.
  void FileDialog::showEvent(QShowEvent *event) {
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
      QCompleter *completer = edit->completer();
      if (completer && !completer->widget()) completer->setWidget(edit);
    }
    QFileDialog::showEvent(event);
  }
}
