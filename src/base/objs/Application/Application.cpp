#include "Application.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QMetaObject>
#include <QThread>

#include "CubeManager.h"
#include "Environment.h"
#include "Filename.h"
#include "Gui.h"
#include "iException.h"
#include "Message.h"
#include "Preference.h"
#include "ProgramLauncher.h"
#include "ShellWord.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SessionLog.h"
#include "UserInterface.h"

using std::string;

namespace Orva {

  Application *iApp = nullptr;
  iString Application::p_appName("Unknown");

  namespace {
    //! Set after the first results group was shown: later ones follow an empty line.
    bool s_logWritten = false;

    /**
     * The Qt core application object of a command-line run, with its own
     * copy of the arguments: Qt refers to them for as long as the object
     * lives (until the process ends), longer than a caller's may last.
     */
    QCoreApplication *s_coreApplication = nullptr;
    std::vector<std::string> s_qtWords;
    std::vector<char *> s_qtArgv;
    int s_qtArgc = 0;

    void createCoreApplication(int argc, char *argv[]) {
      for (int i = 0; i < argc; i++) s_qtWords.push_back(argv[i] ? argv[i] : "");
      for (std::string &w : s_qtWords) s_qtArgv.push_back(&w[0]);
      s_qtArgv.push_back(nullptr);
      s_qtArgc = argc;
      s_coreApplication = new QCoreApplication(s_qtArgc, s_qtArgv.data());
    }

    char const c_esc = '\x1b';

    /**
     * The text with every ESC byte written as "^[", so that no text can end
     * a record early or start one of its own.
     */
    string withoutEsc(string const &text) {
      if (text.find(c_esc) == string::npos) return text;
      string clean;
      clean.reserve(text.size() + 8);
      for (char c : text) {
        if (c == c_esc) clean += "^[";
        else clean += c;
      }
      return clean;
    }

    /**
     * A new, empty temporary file from a prefix, in the directory of the
     * preference DataDirectory/Temporary (Filename places a relative prefix
     * there).
     */
    string temporaryFile(char const *prefix) {
      Filename temp;
      temp.Temporary(prefix, "txt");
      return temp.Expanded();
    }


    /**
     * The lines of a file, each cut into pieces of at most maxLength
     * characters. A file that cannot be read gives no lines.
     */
    std::vector<string> fileLines(string const &file, size_t maxLength) {
      std::vector<string> lines;
      std::ifstream in(file.c_str());
      string line;
      while (in && std::getline(in, line)) {
        if (line.empty()) lines.push_back(line);
        for (size_t start = 0; start < line.size(); start += maxLength) {
          lines.push_back(line.substr(start, maxLength));
        }
      }
      return lines;
    }

    /**
     * A group of single-valued keywords from the first lines of a file, one
     * line per keyword; a line longer than maxLength is cut there, and a
     * missing line gives an empty value.
     */
    PvlGroup keywordsFromLines(string const &groupName, char const *const *names, int count,
                               string const &file, size_t maxLength) {
      PvlGroup group(groupName);
      std::ifstream in(file.c_str());
      for (int i = 0; i < count; i++) {
        string line;
        if (in) std::getline(in, line);
        if (line.size() > maxLength) line.erase(maxLength);
        group.AddKeyword(PvlKeyword(names[i], line));
      }
      return group;
    }

    //! What body makes of a new temporary file of the prefix; the file is removed afterwards.
    template <typename Body>
    auto withTemporaryFile(char const *prefix, Body body) -> decltype(body(string())) {
      string temp = temporaryFile(prefix);
      try {
        auto result = body(temp);
        std::remove(temp.c_str());
        return result;
      }
      catch (...) {
        std::remove(temp.c_str());
        throw;
      }
    }

    //! The lines a system command writes into a temporary file, each ending in a newline.
    iString commandOutput(char const *prefix, string const &command) {
      return withTemporaryFile(prefix, [&command](string const &temp) {
        iString text;
        ProgramLauncher::RunSystemCommand(command + " > " + shellWord(temp));
        for (string const &line : fileLines(temp, 511)) text += line + "\n";
        return text;
      });
    }
  }


  /**
   * Starts the program: locale, installation check, preferences, program
   * description, command line, Qt core application and parent connection.
   * A start-up error is reported and ends the process with its type.
   */
  Application::Application(int &argc, char *argv[])
      : p_BatchlistPass(0), p_connection(nullptr), p_startTime(0), p_startClock(0),
        p_startDirectIO(0), p_startPageFaults(0), p_startProcessSwaps(0), p_ui(nullptr) {
    if (argc > 0 && argv && argv[0]) p_appName = argv[0];

    std::setlocale(LC_ALL, "en_US");
    static char langSetting[] = "LANG=en_US";
    putenv(langSetting);

    char const *installation = std::getenv("ZEZUZODU");
    if (!installation || !*installation) {
      std::cerr << "Please set ZEZUZODU before running any Orva applications" << std::endl;
      std::abort();
    }

    p_startDirectIO = DirectIO();
    p_startPageFaults = PageFaults();
    p_startProcessSwaps = ProcessSwaps();

    try {
      Filename xml(p_appName + ".xml");
      Preference::Preferences(xml.Name() == "unitTest.xml");

      if (!xml.Exists()) {
        xml = "$ZEZUZODU/bin/xml/" + xml.Name();
        if (!xml.Exists()) {
          throw iException::Message(iException::IoError, Message::FileOpen(xml.Expanded()),
                                    "Application", __LINE__);
        }
      }

      p_ui = new UserInterface(xml.Expanded(), argc, argv);

      if (!p_ui->ProgramWindow()) {
        p_datetime = DateTime(&p_startTime);
        p_startClock = std::clock();
        if (!QCoreApplication::instance()) createCoreApplication(argc, argv);
        QCoreApplication::addLibraryPath(
            Filename::ToQt(Filename("$ZEZUZODU/3rdParty/plugins").Expanded()));
      }
    }
    catch (iException &e) {
      std::exit(e.Report());
    }

    iApp = this;

    if (p_ui->ParentProcessId() != 0) connectToParent();
  }


  Application::~Application() {
    delete p_ui;
    p_ui = nullptr;
    dropConnection();
    if (iApp == this) iApp = nullptr;
  }


  /**
   * Connects to the parent's local server. A connection that is not made
   * within 30000 ms, or whose peer runs as another user, is not kept.
   */
  void Application::connectToParent() {
    QString serverName = Filename::ToQt(
        "orva_" + UserName() + "_" + iString(p_ui->ParentProcessId()));
    p_connection = new QLocalSocket;
    p_connection->connectToServer(serverName, QIODevice::ReadWrite);
    if (!p_connection->waitForConnected(30000)) {
      dropConnection();
      return;
    }

    // Records go only to a parent of the same user.
    struct ucred peer;
    socklen_t length = sizeof(peer);
    int fd = static_cast<int>(p_connection->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        peer.uid != ::getuid()) {
      dropConnection();
    }
  }


  void Application::dropConnection() {
    if (!p_connection) return;
    p_connection->abort();
    delete p_connection;
    p_connection = nullptr;
  }


  //! Takes the start time, date-time text, CPU clock and counters of a new pass.
  void Application::startPass() {
    p_datetime = DateTime(&p_startTime);
    p_startClock = std::clock();
    p_startDirectIO = DirectIO();
    p_startPageFaults = PageFaults();
    p_startProcessSwaps = ProcessSwaps();
  }


  /**
   * Runs the program function once, or once per batch-list row, and returns
   * 0 or the type of the last failure.
   */
  int Application::Run(void (*funct)()) {
    int status = 0;
    try {
      if (Gui *gui = p_ui->ProgramWindow()) {
        // Each press of the window's Run action runs the function.
        gui->Exec(funct);
        return 0;
      }
      if (p_ui->BatchListRowCount() > 0) {
        int rows = p_ui->BatchListRowCount();
        for (int row = 0; row < rows; row++) {
          try {
            p_ui->SetBatchList(row);
            if (row != 0) {
              startPass();
              SessionLog::TheLog(true);
            }
            funct();
            FunctionCleanup();
            p_BatchlistPass++;
          }
          catch (iException &e) {
            p_ui->SetErrorList(row);
            status = FunctionError(e);
            p_BatchlistPass++;
            if (p_ui->AbortOnError()) {
              for (int later = row + 1; later < rows; later++) {
                p_ui->SetErrorList(later);
                p_BatchlistPass++;
              }
              break;
            }
          }
        }
      }
      else {
        p_ui->SaveHistory();
        p_ui->VerifyAll();
        funct();
        FunctionCleanup();
      }
    }
    catch (iException &e) {
      status = reportFailure(e);
    }
    return status;
  }


  /**
   * Reports a failure through FunctionError. When the report fails in turn,
   * the whole error list goes to standard error and its newest type (never
   * 0) is the result.
   */
  int Application::reportFailure(iException &e) {
    try {
      return FunctionError(e);
    }
    catch (iException &) {
      int type = iException::Report();
      return type != 0 ? type : static_cast<int>(iException::SystemError);
    }
  }


  /**
   * The steps after a successful pass: closes the cubes of the open-cube
   * cache, writes the session log, shows it
   * whole when its terminal output is on, and writes the debugging log with
   * "-INFO".
   */
  void Application::FunctionCleanup() {
    CubeManager::p_instance.CleanCubes();

    SessionLog &log = SessionLog::TheLog();
    log.Write();

    if (log.TerminalOutput()) {
      std::ostringstream text;
      text << log << std::endl;
      if (HasParent()) SendParentData("LOG", text.str());
      else if (Gui *gui = window()) gui->Log(text.str());
      else std::cout << text.str() << std::flush;
    }

    if (p_ui->GetInfoFlag()) writeDebugLog(true);
  }


  /**
   * Reports a failed pass: adds the errors to the session log and writes it,
   * sends them to the parent or standard error, writes the debugging log
   * with "-INFO", and returns the error type after clearing the error list.
   */
  int Application::FunctionError(iException &e) {
    Pvl errors = iException::PvlErrors();
    SessionLog &log = SessionLog::TheLog();
    log.AddError(errors);
    log.Write();

    if (HasParent()) {
      SendParentErrors(errors);
    }
    else if (Gui *gui = window()) {
      // The caller shows the warning box.
      gui->LoadMessage(errorText(e, errors));
    }
    else if (log.TerminalOutput()) {
      std::cerr << log << std::endl;
    }
    else if (e.IsPvlFormat()) {
      std::cerr << errors << std::endl;
    }
    else {
      std::cerr << iException::Errors() << std::endl;
    }

    if (p_ui->GetInfoFlag()) writeDebugLog(false);

    int type = e.Type();
    iException::Clear();
    return type;
  }


  //! The user interface of the running program.
  UserInterface &Application::GetUserInterface() {
    if (!iApp || !iApp->p_ui) {
      throw iException::Message(iException::ProgrammerError,
          "There is no application object to give its user interface", "Application",
          __LINE__);
    }
    return *iApp->p_ui;
  }


  //! The program window of an interactive run, or null.
  Gui *Application::window() {
    return iApp && iApp->p_ui ? iApp->p_ui->ProgramWindow() : nullptr;
  }


  //! True when the program was started by a parent program ("-PID" not 0).
  bool Application::HasParent() {
    return iApp && iApp->p_ui && iApp->p_ui->ParentProcessId() != 0;
  }


  // ------------------------------------------------------------- routing

  /**
   * Sends one record to the parent: the code, ESC, the text, ESC and a
   * newline, in one write, and waits until it has been written. A write that
   * makes no progress for 30000 ms fails, and the connection is given up.
   */
  void Application::SendParentData(std::string code, std::string const &message) {
    string pid = iString(p_ui ? p_ui->ParentProcessId() : 0);
    if (!p_connection) {
      throw iException::Message(iException::SystemError,
          "Unable to communicate with parent process with pid [" + pid + "]", "Application",
          __LINE__);
    }

    string record = withoutEsc(code);
    record += c_esc;
    record += withoutEsc(message);
    record += c_esc;
    record += '\n';

    bool sent = p_connection->write(record.data(), static_cast<qint64>(record.size())) != -1;
    while (sent && p_connection->bytesToWrite() > 0) {
      sent = p_connection->waitForBytesWritten(30000);
    }
    if (!sent) {
      dropConnection();
      throw iException::Message(iException::SystemError,
          "Unable to send data to parent [" + pid + "]", "Application", __LINE__);
    }
  }


  //! Sends each group of an error document as one "ERROR" record.
  void Application::SendParentErrors(PvlObject &errors) {
    if (!HasParent()) return;
    for (int g = 0; g < errors.Groups(); g++) {
      std::ostringstream text;
      text << errors.Group(g) << std::endl;
      SendParentData("ERROR", text.str());
    }
  }


  namespace {
    /**
     * Whether the calling thread is the window's. Reports made on another
     * thread (a library object's own worker, during a run) reach the window's
     * widgets through its thread's event queue, and process no events.
     */
    bool onWindowThread(Gui *gui) {
      return QThread::currentThread() == gui->thread();
    }
  }

  /**
   * A progress percentage: to the parent when print is on, else to the
   * program window's bar, else on standard output when print is on
   * (overwriting its line until 100).
   */
  void Application::UpdateProgress(int percent, bool print) {
    if (HasParent() && print) SendParentData("PROGRESS", iString(percent));
    else if (Gui *gui = window()) {
      if (onWindowThread(gui)) gui->Progress(percent);
      else QMetaObject::invokeMethod(gui, [gui, percent] { gui->Progress(percent); },
                                     Qt::QueuedConnection);
    }
    else if (print && !HasParent()) Progress::WriteTerminalPercent(std::cout, percent);
  }


  //! A progress text: to the parent when print is on, else the window's status, else standard output.
  void Application::UpdateProgress(std::string const &text, bool print) {
    if (HasParent() && print) {
      SendParentData("PROGRESSTEXT", text);
    }
    else if (Gui *gui = window()) {
      if (onWindowThread(gui)) gui->ProgressText(text);
      else QMetaObject::invokeMethod(gui, [gui, text] { gui->ProgressText(text); },
                                     Qt::QueuedConnection);
    }
    else if (print && !HasParent()) {
      string program = p_ui ? p_ui->ProgramName() : string(Name());
      std::cout << program << ": " << text << std::endl;
    }
    ProcessGuiEvents();
  }


  /**
   * Lets the program window handle pending events; a stop requested there
   * becomes a cancel with empty text. Off the window's thread it does nothing.
   */
  void Application::ProcessGuiEvents() {
    Gui *gui = window();
    if (gui && onWindowThread(gui) && gui->ProcessEvents()) {
      throw iException::Message(iException::Cancel, "", "Application", __LINE__);
    }
  }


  /**
   * Records a results group in the session log and, unless the log is shown
   * whole at the end, shows it now: to the parent or on standard output.
   */
  void Application::Log(PvlGroup &results) {
    if (!iApp) {
      // No program, so no session log: the group can only be shown.
      std::cout << results << std::endl;
      return;
    }

    SessionLog &log = SessionLog::TheLog();
    log.AddResults(results);
    if (log.TerminalOutput()) return;

    std::ostringstream text;
    if (s_logWritten) text << std::endl;
    text << results << std::endl;

    if (HasParent()) iApp->SendParentData("LOG", text.str());
    else if (Gui *gui = window()) gui->Log(text.str());
    else std::cout << text.str() << std::flush;
    s_logWritten = true;
  }


  //! Text for a program window's log: sent on to a parent, else to the window, else dropped.
  void Application::GuiLog(std::string const &text) {
    if (HasParent()) iApp->SendParentData("GUILOG", text);
    else if (Gui *gui = window()) gui->Log(text);
  }


  void Application::GuiLog(PvlGroup &results) {
    std::ostringstream text;
    text << results << std::endl;
    GuiLog(text.str());
  }


  void Application::GuiLog(Pvl &results) {
    std::ostringstream text;
    text << results << std::endl;
    GuiLog(text.str());
  }


  /**
   * Reports an error of a window action in the warning box, whose "Abort"
   * ends the process with the error's type; a cancel only shows "Stopped".
   * Without a window the report goes to standard error. The error list is
   * left empty.
   */
  void Application::GuiReportError(iException &e) {
    Pvl errors = iException::PvlErrors();
    Gui *gui = window();
    if (e.Type() == iException::Cancel) {
      iException::Clear();
      if (gui) gui->ProgressText("Stopped");
      return;
    }
    if (!gui) {
      if (e.IsPvlFormat()) std::cerr << errors << std::endl;
      else std::cerr << iException::Errors() << std::endl;
      iException::Clear();
      return;
    }
    int type = e.Type();
    gui->LoadMessage(errorText(e, errors));
    if (gui->ShowWarning() != 0) std::exit(type);
    gui->ProgressText("Error");
    iException::Clear();
  }


  /**
   * The text of an error report: the PVL document and a newline when errors
   * are reported as PVL, else the plain error text.
   */
  std::string Application::errorText(iException &e, Pvl &errors) {
    std::ostringstream text;
    if (e.IsPvlFormat()) text << errors << std::endl;
    else text << iException::Errors();
    return text.str();
  }


  // ------------------------------------------------------ run record

  /**
   * The history entry of the current pass: an object named after the
   * program with the versions, path, start time, host, user and description,
   * and the group "UserParameters".
   */
  PvlObject Application::History() {
    if (p_ui && p_ui->ProgramWindow()) startPass();

    PvlObject history(p_ui->ProgramName());
    history.AddKeyword(PvlKeyword("OrvaVersion", Version()));
    history.AddKeyword(PvlKeyword("ProgramVersion", p_ui->Version()));
    string path;
    if (QCoreApplication::instance()) {
      path = Filename::ToStd(QCoreApplication::applicationDirPath());
    }
    history.AddKeyword(PvlKeyword("ProgramPath", path));
    history.AddKeyword(PvlKeyword("ExecutionDateTime", p_datetime));
    history.AddKeyword(PvlKeyword("HostName", HostName()));
    history.AddKeyword(PvlKeyword("UserName", UserName()));
    history.AddKeyword(PvlKeyword("Description", p_ui->Brief()));

    Pvl parameters;
    p_ui->CommandLine(parameters);
    history.AddGroup(parameters.FindGroup("UserParameters"));
    return history;
  }


  //! The connect and CPU times of the current pass.
  PvlGroup Application::Accounting() {
    time_t now = std::time(nullptr);
    double connectSeconds = static_cast<double>(now - p_startTime);
    double cpuSeconds = static_cast<double>(std::clock() - p_startClock) / 1000000.0;

    PvlGroup accounting("Accounting");
    accounting.AddKeyword(PvlKeyword("ConnectTime", durationText(connectSeconds)));
    accounting.AddKeyword(PvlKeyword("CpuTime", durationText(cpuSeconds)));
    return accounting;
  }


  /**
   * A duration as hours, minutes and seconds with one decimal,
   * "%02d:%02d:%04.1f". The seconds are rounded to tenths first, so that a
   * duration just short of a full minute reads as that minute rather than
   * as 60.0 seconds.
   */
  std::string Application::durationText(double seconds) {
    double tenths = std::floor(seconds * 10.0 + 0.5) / 10.0;
    int minutes = static_cast<int>(tenths / 60.0);
    double rest = tenths - 60.0 * minutes;
    if (rest < 0.0) rest = 0.0;
    char text[64];
    std::snprintf(text, sizeof(text), "%02d:%02d:%04.1f", minutes / 60, minutes % 60, rest);
    return text;
  }


  /**
   * The current local time as "%Y-%m-%dT%H:%M:%S"; with a pointer given, the
   * current calendar time is stored through it.
   */
  std::string Application::DateTime(time_t *curtime) {
    time_t now = std::time(nullptr);
    if (curtime) *curtime = now;
    struct tm local;
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &local);
    return text;
  }


  iString Application::Name() {
    return p_appName;
  }

  iString Application::Version() {
    return Environment::orvaVersion();
  }

  iString Application::HostName() {
    return Environment::hostName();
  }

  iString Application::UserName() {
    return Environment::userName();
  }

  //! Not measured: always 0.
  int Application::DirectIO() {
    return 0;
  }

  //! Not measured: always 0.
  int Application::PageFaults() {
    return 0;
  }

  //! Not measured: always 0.
  int Application::ProcessSwaps() {
    return 0;
  }


  // -------------------------------------------------- debugging log

  /**
   * Writes the debugging log of a pass ("-INFO"): the full report on the
   * first pass, only the session log on later batch passes; to the "-INFO"
   * file, or to standard output when none was named.
   */
  void Application::writeDebugLog(bool passSucceeded) {
    string file = p_ui->GetInfoFileName();
    SessionLog &log = SessionLog::TheLog();

    if (p_BatchlistPass > 0) {
      std::ostringstream text;
      text << log << std::endl;
      if (file.empty()) {
        std::cout << text.str() << std::flush;
      }
      else {
        std::ofstream out(Filename(file).Expanded().c_str(), std::ios::out | std::ios::app);
        if (out) out << text.str();
      }
      return;
    }

    // The executable as it is on disk, whatever path the program was started by.
    string executable;
    if (QCoreApplication::instance()) {
      executable = Filename::ToStd(QCoreApplication::applicationFilePath());
    }
    if (executable.empty()) executable = p_appName;

    std::ostringstream logText;
    logText << log;
    std::istringstream logStream(logText.str());
    Pvl document;
    logStream >> document;
    document.AddGroup(GetUnameInfo());
    document.AddGroup(GetEnviromentInfo());

    std::ostringstream report;
    report << document << std::endl;
    report << "\n############### User Preferences ################\n" << std::endl;
    report << Preference::Preferences();
    report << (passSucceeded ? "\n############## System Disk Space ################\n"
                             : "\n############ System Disk Space #############\n") << std::endl;
    report << GetSystemDiskSpace() << std::endl;
    report << "\n############ Executable Information #############\n" << std::endl;
    report << GetLibraryDependencies(executable) << std::endl;

    if (file.empty()) {
      std::cout << report.str() << std::flush;
      return;
    }
    // Replaced whole: a run stopped while the report is written leaves the
    // old one, and a report the disk had no room for is no success.
    FileReplacement result = ReplaceFileWhole(Filename(file).Expanded(), report.str());
    if (result == FileReplacement::NotOpened) {
      throw iException::Message(iException::SystemError,
          "Error opening debugging log file [" + file + "]", "Application", __LINE__);
    }
    if (result == FileReplacement::NotWritten) {
      throw iException::Message(iException::SystemError,
          "Error writing debugging log file [" + file + "]", "Application", __LINE__);
    }
  }


  //! The report of the system command df, one line per line of its output.
  iString Application::GetSystemDiskSpace() {
    return commandOutput("SystemDiskSpace", "df");
  }


  /**
   * The group "EnviromentVariables": SHELL, HOME, PWD, ZEZUZODU and ORVA3DATA
   * as printenv shows them; a variable that is not set has an empty value.
   */
  PvlGroup Application::GetEnviromentInfo() {
    static char const *const variables[] = {"SHELL", "HOME", "PWD", "ZEZUZODU", "ORVA3DATA"};
    static char const *const keywords[] = {"Shell", "Home", "Pwd", "ZEZUZODU", "ORVA3DATA"};
    return withTemporaryFile("EnviromentInfo", [](string const &temp) {
      for (int i = 0; i < 5; i++) {
        string redirect = (i == 0 ? " > " : " >> ") + shellWord(temp);
        ProgramLauncher::RunSystemCommand(string("printenv ") + variables[i] + redirect +
                                          " || echo" + redirect);
      }
      return keywordsFromLines("EnviromentVariables", keywords, 5, temp, 254);
    });
  }


  //! The group "UNAME": the machine as uname describes it.
  PvlGroup Application::GetUnameInfo() {
    static char const *const options[] = {"-m", "-p", "-i", "-o", "-s", "-v", "-r", "-a"};
    static char const *const keywords[] = {
      "MachineHardware", "Processor", "HardwarePlatform", "OperatingSystem",
      "KernelName", "KernelVersion", "KernelRelease", "FullUnameString"
    };
    return withTemporaryFile("UnameConsoleInfo", [](string const &temp) {
      for (int i = 0; i < 8; i++) {
        ProgramLauncher::RunSystemCommand(string("uname ") + options[i] +
                                          (i == 0 ? " > " : " >> ") + shellWord(temp));
      }
      return keywordsFromLines("UNAME", keywords, 8, temp, 255);
    });
  }


  //! The shared libraries of an executable as "ldd -v" lists them.
  iString Application::GetLibraryDependencies(iString file) {
    // "--" ends the options, so that no file name is taken for one.
    return commandOutput("LibraryDependencies", "ldd -v -- " + shellWord(file));
  }
}
