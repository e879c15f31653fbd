/*
 * Passes events on through notify, where an iException ends in a message box and the event counts
 * as not handled; other exceptions pass through.
 */
#include "QOrvaApplication.h"

#include <clocale>

#include <QMessageBox>

#include "iException.h"

namespace Orva {

  QOrvaApplication::QOrvaApplication(int &argc, char **argv) : QApplication(argc, argv) {
    // Where en_US is not installed the numeric locale stays as it was.
    setlocale(LC_NUMERIC, "en_US");
  }

  QOrvaApplication::~QOrvaApplication() {
  }

  bool QOrvaApplication::notify(QObject *receiver, QEvent *event) {
    try {
      return QApplication::notify(receiver, event);
    }
    catch (iException &e) {
      const char *text = e.what();
      QMessageBox::critical(nullptr, "Error", QString::fromUtf8(text ? text : ""),
                            QMessageBox::Ok);
      // Cleared only after the box has shown the text; if kept, it would turn up again with the
      // next error.
      e.Clear();
      return false;
    }
  }
}
