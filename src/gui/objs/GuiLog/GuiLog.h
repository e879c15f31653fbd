#ifndef GuiLog_h
#define GuiLog_h

#include <QString>
#include <QWidget>

class QTextEdit;

namespace Orva {

  /**
   * The log area of the program window: results, session-log echoes and
   * log texts of child programs are appended to it as paragraphs of
   * 10-point Courier; it can be cleared and saved to a file.
   */
  class GuiLog : public QWidget {
      Q_OBJECT

    public:
      GuiLog(QWidget *parent = nullptr);
      ~GuiLog();

      void Write(const QString &text);

    public slots:
      void Clear();
      void Save();

    private:
      friend class GuiTestAccess;
      void setLogFont();

      QTextEdit *p_textEdit;  //!< The text area, owned through the layout.
  };
}

#endif
