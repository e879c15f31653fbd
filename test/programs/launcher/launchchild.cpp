// A child program for the program launcher's tests. It plays the child side
// of the parent records byte by byte, so that tests control exactly what the
// parent reads. Each argument is one action, done in order:
//   connect        connect to the parent's server ("-pid=" gives its id)
//   send=TEXT      write TEXT in one write; "\e" stands for ESC, "\n" for a newline
//   records=N      write N records "PROGRESS" ESC percent ESC newline, one write each
//   pause=MS       wait MS milliseconds
//   argv=FILE      write every argument received, one per line, to FILE
//   mode=FILE      write the access bits of the parent's socket, in octal, to FILE
//   intruder=FILE  (run as root) open the parent's socket to all, let the user
//                  nobody connect and send a record, and write to FILE whether
//                  the parent closed that connection ("closed")
//   abort          end by abort()
//   exit=N         end with status N
// With no exit action the program ends with status 0.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>

#include "Environment.h"

namespace {
  std::string unescape(std::string const &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
      if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'e') {
        out += '\x1b';
        i++;
      }
      else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
        out += '\n';
        i++;
      }
      else {
        out += text[i];
      }
    }
    return out;
  }

  int connectTo(std::string const &path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
      std::exit(90);
    }
    return fd;
  }

  std::string serverPath(std::string const &pid) {
    return QDir::tempPath().toStdString() + "/orva_" + Orva::Environment::userName() + "_" + pid;
  }

  void intrude(std::string const &socket, std::string const &resultFile) {
    ::chmod(socket.c_str(), 0777);
    std::string script =
        "import socket, sys\n"
        "s = socket.socket(socket.AF_UNIX)\n"
        "s.connect(sys.argv[1])\n"
        "s.settimeout(30)\n"
        "try:\n"
        "    s.sendall(b\"PROGRESSTEXT\\x1bIntruder\\x1b\\n\")\n"
        "    print(\"closed\" if s.recv(16) == b\"\" else \"data\")\n"
        "except (BrokenPipeError, ConnectionResetError):\n"
        "    print(\"closed\")\n";
    std::string command = "runuser -u nobody -- /usr/bin/python3 -c '" + script + "' '" +
                          socket + "' > '" + resultFile + "' 2>&1";
    if (std::system(command.c_str()) != 0) std::exit(92);
  }

  void writeAll(int fd, std::string const &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) std::exit(91);
      done += static_cast<size_t>(n);
    }
  }
}

int main(int argc, char *argv[]) {
  std::string pid;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg.compare(0, 5, "-pid=") == 0) pid = arg.substr(5);
  }

  int connection = -1;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    std::string::size_type eq = arg.find('=');
    std::string action = arg.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);

    if (action == "connect") {
      connection = connectTo(serverPath(pid));
    }
    else if (action == "send") {
      writeAll(connection, unescape(value));
    }
    else if (action == "records") {
      int count = std::atoi(value.c_str());
      for (int r = 0; r < count; r++) {
        writeAll(connection, "PROGRESS\x1b" + std::to_string(r * 100 / count) + "\x1b\n");
      }
    }
    else if (action == "pause") {
      ::usleep(static_cast<useconds_t>(std::atoi(value.c_str())) * 1000);
    }
    else if (action == "argv") {
      std::ofstream out(value.c_str());
      for (int a = 1; a < argc; a++) out << argv[a] << "\n";
    }
    else if (action == "mode") {
      struct stat info;
      std::ofstream out(value.c_str());
      if (::stat(serverPath(pid).c_str(), &info) == 0) out << std::oct << (info.st_mode & 07777);
    }
    else if (action == "intruder") {
      intrude(serverPath(pid), value);
    }
    else if (action == "abort") {
      std::abort();
    }
    else if (action == "exit") {
      return std::atoi(value.c_str());
    }
  }
  return 0;
}
