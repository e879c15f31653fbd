#include "SocketThread.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "Application.h"
#include "Filename.h"

namespace Orva {

  namespace {
    const size_t maxMessage = 1024 * 1024;

    /**
     * Whether the file at the path is a socket of this user that no server
     * answers: only such a file may be removed to make room for a new one.
     */
    bool staleOwnSocket(const std::string &path, const sockaddr_un &address) {
      struct stat info;
      if (lstat(path.c_str(), &info) != 0) return false;
      if (!S_ISSOCK(info.st_mode) || info.st_uid != getuid()) return false;
      int probe = socket(AF_UNIX, SOCK_STREAM, 0);
      if (probe < 0) return false;
      bool answered = ::connect(probe, (const sockaddr *) &address, sizeof(address)) == 0;
      close(probe);
      return !answered;
    }
  }


  SocketThread::SocketThread(QObject *parent) : QThread(parent), p_done(false) {
  }

  SocketThread::~SocketThread() {
  }

  std::string SocketThread::socketPath() {
    return "/tmp/orva_pixscope_" + Application::UserName();
  }

  void SocketThread::run() {
    std::string path = socketPath();
    sockaddr_un address;
    memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    bool fits = path.size() + 1 <= sizeof(address.sun_path);
    if (fits) memcpy(address.sun_path, path.c_str(), path.size() + 1);

    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    if (sock < 0) {
      std::cerr << "Unable to create socket" << std::endl;
      return;
    }
    fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK);

    // The socket file is made user-only.
    mode_t oldMask = umask(0077);
    bool bound = fits && bind(sock, (const sockaddr *) &address, sizeof(address)) == 0;
    umask(oldMask);
    if (!bound) {
      std::cerr << "Unable to bind to socket [" << path << "]" << std::endl;
      // Only a dead socket of this user is removed, so that the next start
      // can bind; a live instance's socket or another user's file stays.
      if (fits && staleOwnSocket(path, address)) remove(path.c_str());
      close(sock);
      return;
    }

    if (listen(sock, 5) != 0) {
      std::cerr << "Unable to listen to socket [" << path << "]" << std::endl;
      remove(path.c_str());
      close(sock);
      return;
    }

    p_done = false;
    while (!p_done) {
      int connection = accept(sock, nullptr, nullptr);
      if (connection < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          // A transient accept failure ends no more than this pass.
          std::cerr << "Unable to read from socket [" << path << "]" << std::endl;
        }
        msleep(100);
        continue;
      }
      handle(connection);
    }

    remove(path.c_str());
    close(sock);
  }

  //! Reads the one message of a connection of this user and emits its words.
  void SocketThread::handle(int connection) {
    int flags = fcntl(connection, F_GETFL);
    fcntl(connection, F_SETFL, flags & ~O_NONBLOCK);

    ucred peer;
    socklen_t length = sizeof(peer);
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        peer.uid != getuid()) {
      close(connection);
      return;
    }

    timeval timeout;
    timeout.tv_sec = receiveTimeout / 1000;
    timeout.tv_usec = (receiveTimeout % 1000) * 1000;
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));

    std::vector<char> buffer(maxMessage);
    ssize_t received = recv(connection, buffer.data(), buffer.size(), 0);
    if (received < 0) {
      std::cerr << "Unable to read from socket [" << socketPath() << "]" << std::endl;
      close(connection);
      return;
    }

    std::string text(buffer.data(), (size_t) received);
    while (!text.empty()) {
      size_t blank = text.find(' ');
      std::string word = text.substr(0, blank);
      text = blank == std::string::npos ? std::string() : text.substr(blank + 1);
      if (word == "raise") {
        emit focusApp();
      }
      else {
        // An image name is its text up to the first NUL byte.
        emit newImage(Filename::ToQt(std::string(word.c_str())));
      }
    }
    close(connection);
  }
}
