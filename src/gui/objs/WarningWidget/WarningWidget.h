#ifndef WarningWidget_h
#define WarningWidget_h

#include <string>

#include <QObject>
#include <QString>

class QDialog;
class QPushButton;
class QStatusBar;
class QTextEdit;

namespace Orva {

  /**
   * The warning light of the viewer's status bar: a flat no-warning button
   * while all is well; after a warning, a warning button that opens a
   * "Warning" dialog with the message and its detail, while the status bar
   * keeps showing the message until the dialog's "Ok" clears it.
   */
  class WarningWidget : public QObject {
      Q_OBJECT

    public:
      WarningWidget(QStatusBar *statusBar);
      ~WarningWidget();

      void viewWarningWidgetIcon(std::string &message, std::string const &detail);
      void setWarningText(std::string text);

      static QString highlighted(const QString &text);

      //! Whether a warning is being shown.
      bool warningActive() const { return mbWarningActive; }
      QString storedMessage() const { return msWarningText; }
      QDialog *dialog() const { return mDialog; }
      QPushButton *noWarningButton() const { return mNoWarning; }
      QPushButton *warningButton() const { return mWarning; }
      QTextEdit *textBox() const { return mTextEdit; }

    public slots:
      void resetWarning();
      void checkMessage();

    private:
      QDialog *mDialog;
      QPushButton *mNoWarning;
      QPushButton *mWarning;
      bool mbWarningActive;
      QStatusBar *mSBar;
      QString msWarningText;
      QTextEdit *mTextEdit;
  };
}

#endif
