#ifndef XvfbDisplay_h
#define XvfbDisplay_h
// An X server of the test's own (Xvfb on a free display chosen by the
// server), stopped when the object goes, and a way to run this very test
// program again on it with one test selected.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace XTest {

  class XvfbDisplay {
    public:
      //! Starts the server; display() is empty when it could not start.
      XvfbDisplay() {
        if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return;
        m_server = ::fork();
        if (m_server == 0) {
          ::close(pipeFds[0]);
          int quiet = ::open("/dev/null", O_WRONLY);
          ::dup2(quiet, 1);
          ::dup2(quiet, 2);
          std::string fd = std::to_string(pipeFds[1]);
          ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                  "-nolisten", "tcp", (char *) nullptr);
          ::_exit(127);
        }
        ::close(pipeFds[1]);
        pollfd wait = {pipeFds[0], POLLIN, 0};
        char c;
        std::string number;
        while (::poll(&wait, 1, 30000) > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n') {
          number += c;
        }
        ::close(pipeFds[0]);
        if (!number.empty()) m_display = ":" + number;
      }

      ~XvfbDisplay() {
        if (m_server > 0) {
          ::kill(m_server, SIGTERM);
          ::waitpid(m_server, nullptr, 0);
        }
      }

      XvfbDisplay(const XvfbDisplay &) = delete;
      XvfbDisplay &operator=(const XvfbDisplay &) = delete;

      const std::string &display() const { return m_display; }

      /**
       * Runs this test program on the display with only the named test and
       * the variable `marker` set, and returns its exit status; a run that
       * did not pass exactly one test (a name that matches none, a test that
       * skipped) counts as failed, with -2. The output of a child that did
       * not pass is written to the standard error.
       */
      int runTest(const std::string &test, const std::string &marker) const {
        std::string self(4096, '\0');
        ssize_t n = ::readlink("/proc/self/exe", &self[0], self.size() - 1);
        if (n <= 0) return -1;
        self.resize(n);
        std::string command = "env QT_QPA_PLATFORM=xcb DISPLAY=" + m_display + " " + marker +
                              "=1 '" + self + "' --gtest_filter='" + test + "' 2>&1";
        FILE *pipe = ::popen(command.c_str(), "r");
        if (!pipe) return -1;
        std::string output;
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, got);
        int status = ::pclose(pipe);
        int result = -1;
        if (WIFEXITED(status)) result = WEXITSTATUS(status);
        if (result == 0) {
          bool passedOne = output.find("[  PASSED  ] 1 test.") != std::string::npos &&
                           output.find("[  SKIPPED ]") == std::string::npos;
          if (!passedOne) result = -2;
        }
        // What the child said is shown only when it did not pass.
        if (result != 0) std::fprintf(stderr, "%s\n", output.c_str());
        return result;
      }

    private:
      pid_t m_server = -1;
      std::string m_display;
  };
}

#endif
