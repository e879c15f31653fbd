#include "WarningWidget.h"

#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QIcon>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>

#include "Filename.h"

namespace Orva {

  namespace {
    //! A 22 x 22 status-bar button with a 15 x 15 icon.
    QPushButton *statusButton(QStatusBar *bar, const QString &icon, const QString &tip, bool flat) {
      QPushButton *button = new QPushButton(bar);
      button->setFixedSize(22, 22);
      button->setFlat(flat);
      button->setIconSize(QSize(15, 15));
      button->setIcon(QIcon(icon));
      button->setToolTip(tip);
      return button;
    }
  }

  WarningWidget::WarningWidget(QStatusBar *statusBar)
    : QObject(statusBar), mbWarningActive(false), mSBar(statusBar) {
    QString icons = Filename::ToQt(Filename("$base/icons").Expanded());

    mNoWarning = statusButton(statusBar, icons + "/pixscope_NoWarning.png", "No Warning", true);
    mNoWarning->show();
    statusBar->insertPermanentWidget(0, mNoWarning, 0);

    statusBar->showMessage("Ready");
    msWarningText = "Ready";
    mbWarningActive = false;

    mDialog = new QDialog(statusBar, Qt::WindowFlags());
    mDialog->setWindowTitle("Warning");
    mDialog->setSizeGripEnabled(true);

    mTextEdit = new QTextEdit(mDialog);
    mTextEdit->setReadOnly(true);
    mTextEdit->setFont(QFont("Helvetica", 11, QFont::Normal, false));

    QPushButton *ok = new QPushButton("Ok", mDialog);
    ok->setShortcut(Qt::Key_Enter);
    connect(ok, &QPushButton::clicked, this, &WarningWidget::resetWarning);

    QGridLayout *layout = new QGridLayout(mDialog);
    layout->addWidget(mTextEdit, 0, 0, 1, 3);
    layout->addWidget(ok, 1, 1, 1, 1);
    mDialog->setLayout(layout);

    mWarning = statusButton(statusBar, icons + "/pixscope_Warning.png", "Warning", false);
    mWarning->hide();
    statusBar->insertPermanentWidget(0, mWarning, 0);
    connect(mWarning, &QPushButton::clicked, mDialog, &QDialog::show);

    mDialog->resize(800, 250);
    mTextEdit->setBaseSize(750, 200);
  }

  WarningWidget::~WarningWidget() {}

  //! Raises a warning: the warning button, the message kept in the status bar and the dialog text.
  void WarningWidget::viewWarningWidgetIcon(std::string &message, std::string const &detail) {
    mbWarningActive = true;
    mWarning->show();
    mNoWarning->hide();
    msWarningText = "**PROGRAMMER ERROR** " + QString::fromStdString(message);
    setWarningText("**PROGRAMMER ERROR** " + message + "<br>" + detail);
  }

  /**
   * The text with the part between its first "[" and its first "]" in red;
   * without a "[", the part from the start to the first "]". A text with no
   * "]", or whose first "]" comes before its first "[", is left as it is.
   */
  QString WarningWidget::highlighted(const QString &text) {
    int open = text.indexOf('[');
    int close = text.indexOf(']');
    if (close < 0 || close < open) return text;
    return text.left(open + 1) + "<font color=#ff0000>" + text.mid(open + 1, close - open - 1) +
           "</font>" + text.mid(close);
  }

  void WarningWidget::setWarningText(std::string text) {
    QString shown = highlighted(QString::fromStdString(text));
    mSBar->showMessage(shown);
    mTextEdit->setHtml(shown);
  }

  void WarningWidget::resetWarning() {
    if (!mbWarningActive) return;
    mWarning->hide();
    mNoWarning->show();
    mDialog->hide();
    mbWarningActive = false;
    msWarningText = "Ready";
    mSBar->showMessage("Ready");
  }

  //! Puts the stored warning back whenever something else replaces it in the status bar.
  void WarningWidget::checkMessage() {
    if (mbWarningActive && !msWarningText.isEmpty() && mSBar->currentMessage() != msWarningText) {
      mSBar->showMessage(msWarningText);
    }
  }
}
