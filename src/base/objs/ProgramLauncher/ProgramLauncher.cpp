#include "ProgramLauncher.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStringList>

#include "Application.h"
#include "Filename.h"
#include "iException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  namespace {
    char const c_esc = '\x1b';

    /**
     * Splits the bytes of a child's connection into records. The state is
     * kept from one chunk to the next, so a record split between two reads
     * is still carried out whole.
     */
    class RecordParser {
      public:
        void feed(QByteArray const &chunk) {
          for (char c : chunk) {
            if (m_skipTrailer) {
              m_skipTrailer = false;
            }
            else if (!m_inText) {
              if (c == c_esc) m_inText = true;
              else m_code += c;
            }
            else if (c == c_esc) {
              std::string code, text;
              code.swap(m_code);
              text.swap(m_text);
              m_inText = false;
              m_skipTrailer = true;
              ProgramLauncher::ProcessOrvaMessageFromChild(code, text);
            }
            else {
              m_text += c;
            }
          }
        }

      private:
        std::string m_code;
        std::string m_text;
        bool m_inText = false;
        bool m_skipTrailer = false;
    };

    //! True when the peer of the connection runs as this process's user.
    bool peerIsThisUser(QLocalSocket &connection) {
      struct ucred peer;
      socklen_t length = sizeof(peer);
      int fd = static_cast<int>(connection.socketDescriptor());
      return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
             peer.uid == ::getuid();
    }

    iException &listenError(QString const &serverName, std::string const &reason, int line) {
      return iException::Message(iException::SystemError,
          "Unable to listen for child programs on [" + Filename::ToStd(serverName) + "]: " + reason,
          "ProgramLauncher", line);
    }

    /**
     * Clears the server's path: a socket of this user left there by an
     * earlier process of the same id is removed; anything else there is not
     * this process's to replace, so the server cannot listen.
     */
    void clearServerPath(QString const &serverName) {
      std::string path = Filename::ToStd(QDir::tempPath() + "/" + serverName);
      struct stat info;
      if (::lstat(path.c_str(), &info) != 0) return;
      if (S_ISSOCK(info.st_mode) && info.st_uid == ::getuid()) {
        ::unlink(path.c_str());
        return;
      }
      throw listenError(serverName, "[" + path + "] exists and is not a socket of this user",
                        __LINE__);
    }

    //! The first value of a keyword of an error group; a missing one throws.
    std::string value(PvlGroup const &group, std::string const &name) {
      return group.FindKeyword(name)[0];
    }
  }


  /**
   * Runs the command line through the system shell and waits for it. The
   * status in the error is the raw one that system() returns (for a command
   * that exits normally, its exit code times 256).
   */
  void ProgramLauncher::RunSystemCommand(iString commandLine) {
    // Output still buffered here would otherwise appear after the command's own.
    std::cout.flush();
    std::cerr.flush();
    int status = std::system(commandLine.c_str());
    if (status != 0) {
      throw iException::Message(iException::ProgrammerError,
          "Executing command [" + commandLine + "] failed with return status [" +
          iString(status) + "]", "ProgramLauncher", __LINE__);
    }
  }


  /**
   * Runs a program of the suite as a child and relays its records until it
   * ends. A child that ends before connecting, crashes, is still running
   * 30000 ms after closing its connection, or exits with a code other than
   * 0 is an error; the child's own error entries lie below it.
   */
  void ProgramLauncher::RunOrvaProgram(iString programName, iString parameters) {
    Filename program("$ZEZUZODU/bin/" + Filename(programName).Name());
    QString programPath = QFileInfo(Filename::ToQt(program.Expanded())).absoluteFilePath();
    iString pid(static_cast<int>(::getpid()));
    // The parameters name files: each argument reaches the child as the bytes given.
    QStringList arguments = QProcess::splitCommand(Filename::ToQt(parameters));
    arguments << Filename::ToQt("-pid=" + pid);

    if (!program.Exists()) {
      throw iException::Message(iException::SystemError,
          "Program [" + programName + "] does not appear to be a valid Orva 3 program",
          "ProgramLauncher", __LINE__);
    }

    QString serverName = Filename::ToQt("orva_" + Application::UserName() + "_" + pid);
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    clearServerPath(serverName);
    if (!server.listen(serverName)) {
      throw listenError(serverName, iString(server.errorString()), __LINE__);
    }

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(programPath, arguments, QIODevice::ReadWrite);
    process.waitForStarted(30000);

    // Wait for the child's connection. The waits are short slices so that a
    // child that ends without connecting is noticed at once; one that keeps
    // running without connecting is waited for without limit.
    std::unique_ptr<QLocalSocket> connection;
    while (!connection) {
      if (!server.hasPendingConnections()) server.waitForNewConnection(0);
      if (!server.hasPendingConnections() && process.state() != QProcess::Running) {
        throw iException::Message(iException::ProgrammerError,
            "Orva child process failed to communicate with parent", "ProgramLauncher",
            __LINE__);
      }
      if (!server.hasPendingConnections()) {
        server.waitForNewConnection(100);
        if (!server.hasPendingConnections()) process.waitForFinished(100);
      }
      while (!connection && server.hasPendingConnections()) {
        std::unique_ptr<QLocalSocket> candidate(server.nextPendingConnection());
        candidate->setParent(nullptr);
        if (peerIsThisUser(*candidate)) connection = std::move(candidate);
        else candidate->abort();
      }
    }

    RecordParser parser;
    while (connection->state() != QLocalSocket::UnconnectedState) {
      if (!connection->waitForReadyRead(1000)) continue;
      parser.feed(connection->readAll());
    }
    // What arrived together with the close.
    parser.feed(connection->readAll());

    if (!process.waitForFinished(30000) && process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(-1);
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
      throw iException::Message(iException::SystemError,
          "Running Orva program [" + programName + "] failed with return status [" +
          iString(process.exitCode()) + "]", "ProgramLauncher", __LINE__);
    }
  }


  /**
   * name="value" as one word of RunOrvaProgram's parameter text, each double
   * quote of the value written as three, so that blanks and quotes in the
   * value survive the split into arguments.
   */
  iString ProgramLauncher::QuotedParameter(iString const &name, iString const &value) {
    iString text = name + "=\"";
    for (char c : value) {
      if (c == '"') text += "\"\"\"";
      else text += c;
    }
    return text + "\"";
  }


  /**
   * Carries out one record of a child. Progress, captions, results and log
   * text go on through the running application (nothing happens without
   * one); error entries join the calling thread's error list in any case.
   * Unknown codes are ignored.
   */
  void ProgramLauncher::ProcessOrvaMessageFromChild(iString code, iString message) {
    if (code == "ERROR") {
      Pvl errors;
      std::istringstream in(message);
      in >> errors;
      for (int g = 0; g < errors.Groups(); g++) {
        PvlGroup const &group = errors.Group(g);
        std::string text = value(group, "Message");
        int type = iString::ToInteger(value(group, "Code"));
        std::string file = value(group, "File");
        int line = iString::ToInteger(value(group, "Line"));
        group.FindKeyword("Class");
        iException::Message(static_cast<iException::errType>(type), text, file.c_str(), line);
      }
      return;
    }

    if (!iApp) return;

    if (code == "PROGRESSTEXT") {
      iApp->UpdateProgress(message, true);
    }
    else if (code == "PROGRESS") {
      iApp->UpdateProgress(message.ToInteger(), true);
    }
    else if (code == "LOG") {
      Pvl log;
      std::istringstream in(message);
      in >> log;
      if (log.Groups() == 1 && log.Objects() == 0 && log.Keywords() == 0) {
        Application::Log(log.Group(0));
      }
    }
    else if (code == "GUILOG") {
      Application::GuiLog(message);
    }
  }
}
