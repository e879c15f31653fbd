#ifndef SocketThread_h
#define SocketThread_h

#include <atomic>
#include <string>

#include <QString>
#include <QThread>

namespace Orva {
  /**
   * Serves the cube viewer's single-instance socket: a Unix-domain socket
   * at "/tmp/orva_pixscope_" + user name. Each connection carries one
   * message of blank-separated words; "raise" emits focusApp(), any other
   * word newImage(word).
   *
   * The socket is bound user-only, and connections from other users are
   * closed unread. A silent or failing client only loses its connection;
   * socket, bind and listen failures end the thread with one line on
   * standard error.
   */
  class SocketThread : public QThread {
      Q_OBJECT

    public:
      SocketThread(QObject *parent = nullptr);
      ~SocketThread();

      void stop() { p_done = true; }

      static std::string socketPath();

      //! How long a connection may stay silent before it is closed (milliseconds).
      static const int receiveTimeout = 2000;

    signals:
      void newImage(const QString &image);
      void focusApp();

    protected:
      void run() override;

    private:
      void handle(int connection);

      std::atomic<bool> p_done;
  };
}

#endif
