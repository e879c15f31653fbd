#include "GuiLog.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include "FileDialog.h"

namespace Orva {

  GuiLog::GuiLog(QWidget *parent) : QWidget(parent) {
    QVBoxLayout *layout = new QVBoxLayout;
    setLayout(layout);
    p_textEdit = new QTextEdit;
    layout->addWidget(p_textEdit);
    setLogFont();
  }


  GuiLog::~GuiLog() {
  }


  //! Courier at 10 points for the text appended from now on.
  void GuiLog::setLogFont() {
    p_textEdit->setFont(QFont("Courier"));
    p_textEdit->setFontPointSize(10);
  }


  //! Appends the text as a new paragraph.
  void GuiLog::Write(const QString &text) {
    p_textEdit->append(text);
  }


  //! Empties the area; emptying resets the character format, so the font is set again.
  void GuiLog::Clear() {
    p_textEdit->clear();
    setLogFont();
  }


  /**
   * Asks for a file name and writes the plain text of the area to it in
   * UTF-8, so that the file holds every letter the area shows, with no line
   * end after the last line. A file that cannot be written is reported in a
   * warning box.
   */
  void GuiLog::Save() {
    QString name = QFileDialog::getSaveFileName(this, "Save log to file", "", "");
    if (name.isEmpty()) return;

    QByteArray text = p_textEdit->toPlainText().toUtf8();
    bool written = FileDialog::writeWhole(name, [&text](QIODevice &file) {
      return file.write(text) == text.size();
    });
    if (!written) {
      QMessageBox::warning(this, "Save log to file",
                           "Unable to write the log to the file [" + name + "]");
    }
  }
}
