#ifndef ProgramRun_h
#define ProgramRun_h

// Runs the test programs of this folder as real processes, for the tests of
// the application framework: exit status, standard output and error, and,
// when asked, a parent program played by a local server that records the
// bytes the child sends.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QDir>

#include "OrvaTestSupport.h"

extern char **environ;

namespace ProgramRun {

  //! The installed test program of the given name.
  inline std::string program(std::string const &name = "apptest") {
    return OrvaTest::testTree() + "/bin/" + name;
  }

  //! Its installed description file.
  inline std::string description(std::string const &name = "apptest") {
    return OrvaTest::testTree() + "/bin/xml/" + name + ".xml";
  }

  //! The path of the local server a child started with "-pid=" + pid connects to.
  inline std::string parentSocketPath(long pid) {
    return QDir::tempPath().toStdString() + "/orva_orvatest_" + std::to_string(pid);
  }

  //! What to run.
  struct Command {
    std::string path = program();            //!< The file executed.
    std::string argv0;                       //!< The first argument; the path when empty.
    std::vector<std::string> args;           //!< The further arguments.
    std::string workdir;                     //!< Working directory; unchanged when empty.
    std::map<std::string, std::string> env;  //!< Variables set over the test's environment.
    std::vector<std::string> unset;          //!< Variables removed.
    bool serveParent = false;                //!< Listen as the parent of this test's pid.
    bool readParent = true;                  //!< Read what the child sends (else never read).
    int timeoutSeconds = 120;                //!< The child is killed after this long.
  };

  //! What happened.
  struct Outcome {
    bool exited = false;        //!< Ended by exit (else by a signal).
    int status = -1;            //!< Exit status when exited.
    int signal = 0;             //!< The signal that ended it otherwise.
    bool timedOut = false;      //!< Killed after the time limit.
    bool parentConnected = false;
    std::string out;            //!< Standard output.
    std::string err;            //!< Standard error.
    std::string parent;         //!< Bytes received by the parent server.
  };

  inline void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }

  //! A listening Unix-domain socket at the path, or -1.
  inline int listenAt(std::string const &path) {
    ::unlink(path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 4) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  inline Outcome run(Command const &what) {
    Outcome outcome;

    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return outcome;

    int server = -1;
    std::string serverPath;
    if (what.serveParent) {
      serverPath = parentSocketPath(::getpid());
      server = listenAt(serverPath);
      if (server >= 0) setNonBlocking(server);
    }

    std::vector<std::string> words;
    words.push_back(what.argv0.empty() ? what.path : what.argv0);
    for (std::string const &a : what.args) words.push_back(a);

    std::map<std::string, std::string> env;
    for (char **e = environ; *e; e++) {
      std::string entry = *e;
      std::string::size_type eq = entry.find('=');
      if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (auto const &kv : what.env) env[kv.first] = kv.second;
    for (std::string const &name : what.unset) env.erase(name);
    std::vector<std::string> envWords;
    for (auto const &kv : env) envWords.push_back(kv.first + "=" + kv.second);

    std::vector<char *> argv, envp;
    for (std::string &w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    for (std::string &w : envWords) envp.push_back(&w[0]);
    envp.push_back(nullptr);

    pid_t child = ::fork();
    if (child == 0) {
      ::dup2(outPipe[1], 1);
      ::dup2(errPipe[1], 2);
      int devnull = ::open("/dev/null", O_RDONLY);
      if (devnull >= 0) ::dup2(devnull, 0);
      if (!what.workdir.empty() && ::chdir(what.workdir.c_str()) != 0) ::_exit(126);
      ::execve(what.path.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    setNonBlocking(outPipe[0]);
    setNonBlocking(errPipe[0]);

    int connection = -1;
    bool outOpen = true, errOpen = true;
    timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    char buffer[65536];

    while (outOpen || errOpen) {
      std::vector<pollfd> fds;
      if (outOpen) fds.push_back({outPipe[0], POLLIN, 0});
      if (errOpen) fds.push_back({errPipe[0], POLLIN, 0});
      if (server >= 0 && connection < 0) fds.push_back({server, POLLIN, 0});
      if (connection >= 0 && what.readParent) fds.push_back({connection, POLLIN, 0});
      ::poll(fds.data(), fds.size(), 200);

      for (pollfd const &p : fds) {
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        if (p.fd == server) {
          connection = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
          if (connection >= 0) {
            setNonBlocking(connection);
            outcome.parentConnected = true;
          }
          continue;
        }
        ssize_t n = ::read(p.fd, buffer, sizeof(buffer));
        if (n > 0) {
          if (p.fd == outPipe[0]) outcome.out.append(buffer, n);
          else if (p.fd == errPipe[0]) outcome.err.append(buffer, n);
          else outcome.parent.append(buffer, n);
        }
        else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          if (p.fd == outPipe[0]) outOpen = false;
          else if (p.fd == errPipe[0]) errOpen = false;
          else {
            ::close(connection);
            connection = -2;   // the child closed it; none is accepted again
          }
        }
      }

      timespec now;
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      if (now.tv_sec - start.tv_sec > what.timeoutSeconds) {
        ::kill(child, SIGKILL);
        outcome.timedOut = true;
        break;
      }
    }

    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
      outcome.exited = true;
      outcome.status = WEXITSTATUS(status);
    }
    else if (WIFSIGNALED(status)) {
      outcome.signal = WTERMSIG(status);
    }

    // Whatever the child sent before it ended.
    if (connection >= 0 && what.readParent) {
      ssize_t n;
      while ((n = ::read(connection, buffer, sizeof(buffer))) > 0) outcome.parent.append(buffer, n);
    }
    if (connection >= 0) ::close(connection);
    if (server >= 0) {
      ::close(server);
      ::unlink(serverPath.c_str());
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    return outcome;
  }

  //! One parent record: code, ESC, text, ESC, newline.
  inline std::string record(std::string const &code, std::string const &text) {
    return code + "\x1b" + text + "\x1b\n";
  }

  /**
   * A home directory with a user preference file: the given PVL groups
   * after the cube format the programs need.
   */
  inline void writeUserPreferences(std::string const &home, std::string const &groups = "") {
    ::mkdir(home.c_str(), 0755);
    ::mkdir((home + "/.Orva").c_str(), 0755);
    OrvaTest::writeFile(home + "/.Orva/OrvaPreferences",
        "Group = CubeCustomization\n  Format = Attached\nEnd_Group\n" + groups + "End\n");
  }
}

#endif
