#ifndef PostgresServer_h
#define PostgresServer_h

// A private PostgreSQL 15 server for the tests of one test program.
//
// The first call of PostgresServer::instance() creates a cluster in a new
// temporary folder (initdb with a password generated for the run and
// scram-sha-256 authentication) and starts it with pg_ctl, listening only on
// 127.0.0.1 at a free port, its socket inside that folder. At normal exit the
// server is stopped ("pg_ctl -m fast stop") and the folder removed; a watchdog
// process does the same when the test program dies any other way. As root the
// server commands run as the "postgres" user, which owns the folder.
//
// Commands are run with fork/exec rather than Qt, so that the clean-up can run
// from an exit handler.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace OrvaTest {

  //! The exit status and output of a program run.
  struct CommandResult {
    int status = -1;      //!< exit status, -1 when it did not run or exit normally
    std::string output;   //!< standard output
    std::string errors;   //!< standard error
  };

  /**
   * Runs a program (argv[0] a path) with extra environment entries, standard
   * input from /dev/null and its output collected through files in scratchDir.
   */
  inline CommandResult runCommand(std::vector<std::string> const &argv,
                                  std::vector<std::string> const &extraEnv,
                                  std::string const &scratchDir) {
    CommandResult result;
    static int serial = 0;
    std::string base = scratchDir + "/cmd" + std::to_string(::getpid()) + "-" +
                       std::to_string(serial++);
    std::string outFile = base + ".out", errFile = base + ".err";

    std::vector<char *> args;
    for (std::string const &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText;
    for (char **e = environ; *e != nullptr; e++) envText.push_back(*e);
    for (std::string const &e : extraEnv) envText.push_back(e);
    std::vector<char *> env;
    for (std::string const &e : envText) env.push_back(const_cast<char *>(e.c_str()));
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) {
      int wstatus = 0;
      while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
      }
      if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    }
    std::ifstream out(outFile), err(errFile);
    std::stringstream o, e;
    o << out.rdbuf();
    e << err.rdbuf();
    result.output = o.str();
    result.errors = e.str();
    std::remove(outFile.c_str());
    std::remove(errFile.c_str());
    return result;
  }

  class PostgresServer {
    public:
      //! The server of this test program, started by the first call.
      static PostgresServer &instance() {
        static PostgresServer *server = nullptr;
        if (server == nullptr) {
          server = new PostgresServer;
          std::atexit([] { PostgresServer::instance().stop(); });
          server->start();
        }
        return *server;
      }

      bool running() const { return m_running; }
      //! What went wrong when the server is not running.
      std::string const &error() const { return m_error; }

      std::string host() const { return "127.0.0.1"; }
      int port() const { return m_port; }
      std::string user() const { return "orvatest"; }
      std::string password() const { return m_password; }
      std::string database() const { return "postgres"; }

      /**
       * Runs SQL through psql over TCP, the password passed in the
       * environment; unaligned, tuples only, stopping at the first error.
       */
      CommandResult psql(std::string const &sql) const {
        return runCommand({bin("psql"), "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1",
                           "-h", host(), "-p", std::to_string(m_port), "-U", user(),
                           "-d", database(), "-c", sql},
                          {"PGPASSWORD=" + m_password, "PGCONNECT_TIMEOUT=10"}, m_dir);
      }

      //! Stops the server and removes its folder; nothing when not started.
      void stop() {
        if (m_dir.empty()) return;
        if (m_running) {
          runAsOwner({bin("pg_ctl"), "-D", dataDir(), "-m", "fast", "-w", "stop"});
          m_running = false;
        }
        runCommand({"/bin/rm", "-rf", m_dir}, {}, "/tmp");
        m_dir.clear();
        if (m_watchdogPipe >= 0) ::close(m_watchdogPipe);
        m_watchdogPipe = -1;
      }

    private:
      PostgresServer() = default;

      static std::string bin(std::string const &program) {
        return "/usr/lib/postgresql/15/bin/" + program;
      }
      std::string dataDir() const { return m_dir + "/data"; }

      //! Runs a server command, as the "postgres" user when running as root.
      CommandResult runAsOwner(std::vector<std::string> argv) const {
        if (::geteuid() == 0) {
          argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
        }
        return runCommand(argv, {}, "/tmp");
      }

      static int freePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return -1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        int port = -1;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
          port = ntohs(address.sin_port);
        }
        ::close(fd);
        return port;
      }

      static std::string newPassword() {
        std::random_device device;
        std::string text;
        char const *digits = "0123456789abcdefghijklmnopqrstuvwxyz";
        for (int i = 0; i < 32; i++) text += digits[device() % 36];
        return text;
      }

      /**
       * A process that waits for the end of this one (the pipe's write end
       * closes however the program ends) and then stops the server and
       * removes the folder.
       */
      void startWatchdog() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        std::string stop = "/usr/lib/postgresql/15/bin/pg_ctl -D '" + dataDir() +
                           "' -m fast -w stop";
        if (::geteuid() == 0) stop = "/usr/sbin/runuser -u postgres -- " + stop;
        std::string script = "read -r _; " + stop + "; /bin/rm -rf '" + m_dir + "'";
        char const *args[] = {"/bin/sh", "-c", script.c_str(), nullptr};
        pid_t pid = ::fork();
        if (pid == 0) {
          // Only async-signal-safe calls until exec.
          ::dup2(fds[0], 0);
          int null = ::open("/dev/null", O_WRONLY);
          ::dup2(null, 1);
          ::dup2(null, 2);
          ::setsid();
          ::execv("/bin/sh", const_cast<char **>(args));
          ::_exit(127);
        }
        ::close(fds[0]);
        if (pid < 0) {
          ::close(fds[1]);
          return;
        }
        m_watchdogPipe = fds[1];
      }

      void start() {
        char pattern[] = "/tmp/orvapg-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
          m_error = "cannot create the server folder";
          return;
        }
        m_dir = pattern;
        if (::geteuid() == 0) {
          passwd *owner = ::getpwnam("postgres");
          if (owner == nullptr || ::chown(m_dir.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
            m_error = "cannot hand the server folder to the postgres user";
            return;
          }
        }
        startWatchdog();

        m_password = newPassword();
        std::string pwfile = m_dir + "/pwfile";
        {
          int fd = ::open(pwfile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
          if (fd < 0) {
            m_error = "cannot write the password file";
            return;
          }
          std::string line = m_password + "\n";
          bool written = ::write(fd, line.data(), line.size()) ==
                         static_cast<ssize_t>(line.size());
          ::close(fd);
          if (!written) {
            m_error = "cannot write the password file";
            return;
          }
          if (::geteuid() == 0) {
            passwd *owner = ::getpwnam("postgres");
            if (::chown(pwfile.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
              m_error = "cannot hand the password file to the postgres user";
              return;
            }
          }
        }

        CommandResult init = runAsOwner({bin("initdb"), "-D", dataDir(), "-U", user(),
                                         "-A", "scram-sha-256", "--pwfile=" + pwfile, "-N",
                                         "-E", "UTF8", "--locale=C"});
        std::remove(pwfile.c_str());
        if (init.status != 0) {
          m_error = "initdb failed: " + init.errors;
          return;
        }

        // A port found free may be taken before the server binds it: retry.
        for (int attempt = 0; attempt < 5 && !m_running; attempt++) {
          m_port = freePort();
          std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(m_port) +
                                " -k " + m_dir + " -c fsync=off -c max_connections=20";
          CommandResult started = runAsOwner({bin("pg_ctl"), "-D", dataDir(), "-l",
                                              m_dir + "/server.log", "-w", "-t", "60",
                                              "-o", options, "start"});
          m_running = (started.status == 0);
          if (!m_running) m_error = "pg_ctl start failed: " + started.output + started.errors;
        }
      }

      std::string m_dir;          //!< the server folder, empty when removed
      std::string m_password;     //!< the password of the run
      int m_port = -1;
      bool m_running = false;
      std::string m_error;
      int m_watchdogPipe = -1;    //!< write end held while the server may run
  };
}

#endif
