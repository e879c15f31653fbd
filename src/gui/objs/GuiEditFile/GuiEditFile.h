#ifndef GuiEditFile_h
#define GuiEditFile_h

#include <string>

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QFile;
class QMainWindow;
class QTextEdit;
class QWidget;

namespace Orva {
  class UserInterface;

  /**
   * A small plain-text editor that a program's helper routine opens on a
   * file named by a parameter. There is one editor per process, made by the
   * first EditFile; it is a sub-window drawn inside the program window, or a
   * window of its own when the program has none.
   *
   * Every line of the file is one paragraph of the text area, so saving
   * writes the file back as it was read (without a line end after the last
   * line). Saving writes a new file beside the current one, which then
   * replaces it; a failed save is reported and leaves the file as it was.
   * Loading another file and leaving ask first when the text has changed.
   */
  class GuiEditFile : public QObject {
      Q_OBJECT

    public:
      static void EditFile(UserInterface &ui, std::string filename);

      GuiEditFile(UserInterface &ui, std::string filename);
      ~GuiEditFile();

      void showWindow(std::string filename);
      void windowTitle(QString &filename);
      void clearFile();

      static GuiEditFile *m_instance;  //!< The one editor; null until EditFile makes it.

    public slots:
      void open();
      void OpenFile(QString filename);
      void setTextChanged();
      void saveAs();
      void saveAsFile(QString filename);
      void saveFile();
      void closeFile();
      void closeWin();

    private:
      friend class GuiEditFileTestAccess;

      GuiEditFile(GuiEditFile const &) = delete;
      GuiEditFile &operator=(GuiEditFile const &) = delete;

      QAction *newAction(QString const &text, QKeySequence const &key, QString const &tip,
                         QString const &whatsThis, char const *slot);
      void askToSave();
      void chooseFile(QString const &acceptText, QString const &rejectText, char const *slot,
                      bool forSaving = false);

      QWidget *p_parentWindow;               //!< The program window; null without one.
      QString p_fileName;                    //!< The name last given to the constructor or showWindow.
      QPointer<QMainWindow> p_editWindow;    //!< The editor window; gone with its parent.
      QPointer<QTextEdit> p_editText;        //!< The text area, the window's central widget.
      QFile *p_file;                         //!< The current file; owned; null until one is opened.
      bool p_textChanged;                    //!< Changed since loaded or saved.
      QAction *p_openAction;
      QAction *p_saveAction;
      QAction *p_saveAsAction;
      QAction *p_closeAction;
      QAction *p_exitAction;
  };
}

#endif
