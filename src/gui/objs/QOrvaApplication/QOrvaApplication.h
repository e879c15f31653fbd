#ifndef QOrvaApplication_h
#define QOrvaApplication_h

#include <QApplication>

namespace Orva {
  /**
   * The QApplication of the GUI programs: sets the numeric locale and shows
   * an iException that escapes an event handler in an "Error" box, clears
   * it and lets the event loop go on.
   */
  class QOrvaApplication : public QApplication {
      Q_OBJECT

    public:
      QOrvaApplication(int &argc, char **argv);
      ~QOrvaApplication();

      bool notify(QObject *receiver, QEvent *event) override;
  };
}

#endif
