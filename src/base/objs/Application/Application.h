#ifndef Application_h
#define Application_h

#include <ctime>
#include <map>
#include <string>

#include "iString.h"

class QLocalSocket;

namespace Orva {
  class Gui;
  class iException;
  class Pvl;
  class PvlGroup;
  class PvlObject;
  class UserInterface;

  /**
   * The one program object of a command-line program of the suite.
   *
   * The program's main routine constructs it from its command-line arguments
   * and calls Run() with the program function. Construction loads the
   * preferences, reads the program description and the command line
   * (UserInterface) and, for a program started by a parent program with
   * "-PID", connects to the parent's local socket. Run() calls the function
   * once, or once per batch-list row, and returns the exit status.
   *
   * Progress, results, log text and errors go to the parent program when
   * there is one (as records: a code, ESC, the text, ESC and a newline),
   * else to the program window of an interactive run, else to the terminal. Each pass of the function has its own start time,
   * session log and accounting.
   */
  class Application {
    public:
      Application(int &argc, char *argv[]);
      ~Application();

      Application(Application const&) = delete;
      Application &operator=(Application const&) = delete;

      int Run(void (*funct)());
      void FunctionCleanup();
      int FunctionError(iException &e);

      static UserInterface &GetUserInterface();
      static bool HasParent();

      // Routing of progress, results and errors
      void SendParentData(std::string code, std::string const &message);
      void SendParentErrors(PvlObject &errors);
      void UpdateProgress(int percent, bool print);
      void UpdateProgress(std::string const &text, bool print);
      void ProcessGuiEvents();
      static void Log(PvlGroup &results);
      static void GuiLog(std::string const &text);
      static void GuiLog(PvlGroup &results);
      static void GuiLog(Pvl &results);
      void GuiReportError(iException &e);

      /**
       * The helper routines of the program window by name, each a routine
       * without arguments or result; the program fills the table before Run.
       */
      std::map<std::string, void *> &GuiHelpers() { return p_guiHelpers; }

      // Run record and identity
      PvlObject History();
      PvlGroup Accounting();
      static std::string DateTime(time_t *curtime = nullptr);
      static iString Name();
      static iString Version();
      static iString HostName();
      static iString UserName();
      int DirectIO();
      int PageFaults();
      int ProcessSwaps();

      // System information of the debugging log ("-INFO")
      static iString GetSystemDiskSpace();
      static PvlGroup GetEnviromentInfo();
      static PvlGroup GetUnameInfo();
      static iString GetLibraryDependencies(iString file);

    private:
      friend class ApplicationTestAccess;

      void startPass();
      void connectToParent();
      int reportFailure(iException &e);
      void writeDebugLog(bool passSucceeded);
      void dropConnection();
      static std::string durationText(double seconds);
      static Gui *window();
      static std::string errorText(iException &e, Pvl &errors);

      int p_BatchlistPass;              //!< Batch-list rows handled so far.
      QLocalSocket *p_connection;       //!< The parent connection, or null.
      time_t p_startTime;               //!< Start of the pass, seconds since the epoch.
      clock_t p_startClock;             //!< Process clock at the start of the pass.
      std::string p_datetime;           //!< The start time as DateTime() text.
      int p_startDirectIO;              //!< Always 0: the counts are not measured.
      int p_startPageFaults;            //!< Always 0.
      int p_startProcessSwaps;          //!< Always 0.
      UserInterface *p_ui;              //!< The parameter model and command line; owned.
      std::map<std::string, void *> p_guiHelpers;  //!< The window's helper routines by name.

      static iString p_appName;         //!< The name the program was started by.
  };

  //! The program's one Application object, or null when there is none.
  extern Application *iApp;
}

#endif
