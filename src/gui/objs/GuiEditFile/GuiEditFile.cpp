#include "GuiEditFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QTextStream>

#include "Filename.h"
#include "Gui.h"
#include "TextLines.h"
#include "UserInterface.h"

namespace Orva {
  GuiEditFile *GuiEditFile::m_instance = nullptr;


  /**
   * Shows the file in the one editor of the process, making the editor on
   * first use. An editor whose window went with its program window is
   * replaced by a new one.
   */
  void GuiEditFile::EditFile(UserInterface &ui, std::string filename) {
    if (m_instance && !m_instance->p_editWindow) {
      delete m_instance;
      m_instance = nullptr;
    }
    if (m_instance) {
      m_instance->showWindow(filename);
    }
    else {
      m_instance = new GuiEditFile(ui, filename);
    }
  }


  GuiEditFile::GuiEditFile(UserInterface &ui, std::string filename) :
      QObject(nullptr), p_parentWindow(ui.ProgramWindow()),
      p_fileName(Filename::ToQt(filename)), p_file(nullptr),
      p_textChanged(false) {
    // Qt::SubWindow lacks the window bit: with a program window as parent
    // the editor is drawn inside it, without one it is a window of its own.
    // The main window's constructor adds the window bit, so the flags are
    // set again afterwards.
    p_editWindow = new QMainWindow(p_parentWindow, Qt::SubWindow);
    p_editWindow->setWindowFlags(Qt::SubWindow);
    p_editWindow->setWindowTitle(p_fileName);
    p_editWindow->resize(400, 600);
    p_editWindow->setStatusBar(new QStatusBar(p_editWindow));

    QMenuBar *menuBar = p_editWindow->menuBar();
    QMenu *fileMenu = menuBar->addMenu("&File");

    p_openAction = newAction("&Open...", Qt::CTRL + Qt::Key_O, "Open File",
                             "Open a file to edit", SLOT(open()));
    p_saveAction = newAction("&Save...", Qt::CTRL + Qt::Key_S, "Save File",
                             "Save the current file", SLOT(saveFile()));
    p_saveAsAction = newAction("Save &As...", Qt::CTRL + Qt::Key_A, "Save As File",
                               "Save the current file into another file", SLOT(saveAs()));
    p_closeAction = newAction("&Close...", Qt::CTRL + Qt::Key_C, "Close File",
                              "Close the current file", SLOT(closeFile()));
    fileMenu->addAction(p_openAction);
    fileMenu->addAction(p_saveAction);
    fileMenu->addAction(p_saveAsAction);
    fileMenu->addAction(p_closeAction);

    p_exitAction = menuBar->addAction("&Exit");
    p_exitAction->setText("&Exit...");
    p_exitAction->setShortcut(Qt::CTRL + Qt::Key_E);
    p_exitAction->setToolTip("Exit");
    p_exitAction->setWhatsThis("Exit the Editor");
    connect(p_exitAction, SIGNAL(triggered()), this, SLOT(closeWin()));

    p_editText = new QTextEdit(p_editWindow);
    p_editText->setUndoRedoEnabled(true);
    p_editText->resize(400, 500);
    p_editWindow->setCentralWidget(p_editText);

    if (!p_fileName.isEmpty()) OpenFile(p_fileName);

    connect(p_editText, SIGNAL(textChanged()), this, SLOT(setTextChanged()));
    p_editWindow->show();
  }


  //! An action of the File menu, its parent the menu bar.
  QAction *GuiEditFile::newAction(QString const &text, QKeySequence const &key,
                                  QString const &tip, QString const &whatsThis,
                                  char const *slot) {
    QAction *action = new QAction(text, p_editWindow->menuBar());
    action->setShortcut(key);
    action->setToolTip(tip);
    action->setWhatsThis(whatsThis);
    connect(action, SIGNAL(triggered()), this, slot);
    return action;
  }


  GuiEditFile::~GuiEditFile() {
    if (p_file) {
      p_file->close();
      delete p_file;
      p_file = nullptr;
    }
    if (p_editText) {
      delete p_editText.data();
      p_editText = nullptr;
    }
    if (p_editWindow) {
      delete p_editWindow.data();
      p_editWindow = nullptr;
    }
    if (m_instance == this) m_instance = nullptr;
  }


  //! Shows the file (after the save question when the text has changed).
  void GuiEditFile::showWindow(std::string filename) {
    p_fileName = Filename::ToQt(filename);
    if (!p_fileName.isEmpty()) askToSave();
    p_editWindow->setWindowTitle(p_fileName);
    OpenFile(p_fileName);
    p_editWindow->show();
  }


  //! Titles the window with the file name without its directory.
  void GuiEditFile::windowTitle(QString &filename) {
    Filename name(Filename::ToStd(filename));
    p_editWindow->setWindowTitle(Filename::ToQt(name.Name()));
  }


  /**
   * Loads the file into the text area, one paragraph per line; a file that
   * does not exist is created empty.
   */
  void GuiEditFile::OpenFile(QString filename) {
    if (filename.isEmpty()) {
      QMessageBox::information(nullptr, "Error", "No output file selected", QMessageBox::Ok);
      return;
    }

    if (p_file) {
      p_editText->clear();
      p_file->close();
      delete p_file;
      p_file = nullptr;
    }

    p_file = new QFile(filename);
    windowTitle(filename);

    if (p_file->open(QIODevice::ReadWrite)) {
      TextLines::append(*p_editText, TextLines::read(*p_file));
    }
    else {
      TextLines::append(*p_editText,
          QStringList() << "" << "This file cannot be edited. Please check the file's Write permissions");
    }
    p_textChanged = false;
  }


  //! Empties the current file on disk.
  void GuiEditFile::clearFile() {
    if (!p_file) return;
    p_file->close();
    p_file->open(QIODevice::ReadWrite | QIODevice::Truncate);
  }


  /**
   * Writes the text to the open current file, without a line end after the
   * last line. The file is replaced whole (ReplaceFileWhole: a new file
   * beside it with its permission bits, or in place where none can be made
   * there); on failure a warning tells why and the file is left as it was.
   * A closed file (after Close) is not written.
   */
  void GuiEditFile::saveFile() {
    if (!p_file || !p_file->isOpen()) return;

    QString path = p_file->fileName();
    QByteArray bytes;
    {
      QTextStream stream(&bytes, QIODevice::WriteOnly);
      stream << p_editText->toPlainText();
      stream.flush();
    }
    FileReplacement result = ReplaceFileWhole(Filename::ToStd(path), bytes.toStdString());
    if (result != FileReplacement::Written) {
      QString reason = (result == FileReplacement::NotOpened) ?
          "the file cannot be written" : "the text could not be written whole";
      QMessageBox::warning(nullptr, "Error",
          "Unable to save the file [" + path + "]: " + reason, QMessageBox::Ok);
      return;
    }

    // Keep the file open on what was just written, not on the replaced file.
    p_file->close();
    p_file->open(QIODevice::ReadWrite);
    p_textChanged = false;
  }


  /**
   * Asks for a file name to save the text under; a name that exists is
   * replaced only once the user says so.
   */
  void GuiEditFile::saveAs() {
    chooseFile("&Save", "&Close", SLOT(saveAsFile(QString)), true);
  }


  //! Saves the text under the given name, which becomes the current file.
  void GuiEditFile::saveAsFile(QString filename) {
    if (p_file) {
      p_file->close();
      delete p_file;
      p_file = nullptr;
    }
    p_file = new QFile(filename);
    if (p_file->open(QIODevice::ReadWrite)) {
      saveFile();
    }
    else {
      QMessageBox::warning(nullptr, "Error",
          "Unable to save the file [" + filename + "]: " + p_file->errorString(), QMessageBox::Ok);
    }
    windowTitle(filename);
  }


  /**
   * Asks for another file to edit, after the save question. Cancel (or
   * Escape) and a failed save open nothing, so the edits are not dropped.
   */
  void GuiEditFile::open() {
    if (p_textChanged) {
      QMessageBox question(QMessageBox::Question, "Save File?",
                           "Are you sure you want to save this file?",
                           QMessageBox::NoButton, nullptr);
      QAbstractButton *save = question.addButton("&Save", QMessageBox::AcceptRole);
      question.addButton("&Cancel", QMessageBox::RejectRole);
      question.exec();
      if (question.clickedButton() != save) return;
      saveFile();
      if (p_textChanged && p_file && p_file->isOpen()) return;
    }
    chooseFile(QString(), QString(), SLOT(OpenFile(QString)));
  }


  /**
   * A new, non-modal chooser of the working directory's name, deleted when
   * done; its file selection calls the slot. Button texts replace the
   * accept and cancel texts when given. A chooser for saving asks before it
   * selects a file that exists ("... already exists. Do you want to replace
   * it?"); No keeps the file and the chooser.
   */
  void GuiEditFile::chooseFile(QString const &acceptText, QString const &rejectText,
                               char const *slot, bool forSaving) {
    QFileDialog *dialog = new QFileDialog(nullptr, "Open", QDir::current().dirName(),
                                          "All files (*)");
    // The toolkit's own dialog, so that its buttons can be relabelled.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (forSaving) dialog->setAcceptMode(QFileDialog::AcceptSave);
    if (!acceptText.isEmpty()) dialog->setLabelText(QFileDialog::Accept, acceptText);
    if (!rejectText.isEmpty()) dialog->setLabelText(QFileDialog::Reject, rejectText);
    connect(dialog, SIGNAL(fileSelected(QString)), this, slot);
    dialog->show();
  }


  //! The Close question: saves when the user chooses Save.
  void GuiEditFile::askToSave() {
    if (!p_textChanged) return;
    int answer = QMessageBox::question(nullptr, "Save File?",
        "Changes have been made to the file. Do you want to Save?",
        QMessageBox::Save | QMessageBox::No);
    if (answer == QMessageBox::Save) saveFile();
  }


  //! Closes the current file (after the save question) and empties the area.
  void GuiEditFile::closeFile() {
    askToSave();
    if (p_file) p_file->close();
    p_editText->clear();
    p_textChanged = false;
    p_editWindow->setWindowTitle("");
  }


  //! Closes the editor window (after the save question); the file stays open.
  void GuiEditFile::closeWin() {
    askToSave();
    p_editWindow->close();
    p_editText->clear();
    p_textChanged = false;
  }


  //! Notes that the text changed.
  void GuiEditFile::setTextChanged() {
    p_textChanged = true;
  }
}
