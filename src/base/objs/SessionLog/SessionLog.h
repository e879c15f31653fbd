#ifndef SessionLog_h
#define SessionLog_h

#include <ostream>
#include <string>

#include "Pvl.h"

namespace Orva {
  class PvlGroup;
  class PvlObject;

  /**
   * The record of one run of a program, held as a PVL document.
   *
   * The document holds one object, the run's history entry
   * (Application::History), to which the results groups the program reports,
   * the "Error" groups of a failure and, for a run without error, the
   * "Accounting" group are added. The preference group SessionLog says
   * whether the log goes to a file (FileOutput, FileName, FileAccess) and
   * whether it is shown whole at the end of the run (TerminalOutput).
   *
   * One log exists per process, made on first use; TheLog(true) starts a new
   * one for the next run.
   */
  class SessionLog : public Pvl {
    public:
      static SessionLog &TheLog(bool restart = false);
      static void Shutdown();

      void Write();
      void AddError(Pvl &errors);
      void AddResults(PvlGroup &results);
      void AddAccounting();

      //! True when the whole log is shown at the end of the run.
      bool TerminalOutput() const { return p_terminalOutput; }

      friend std::ostream &operator<<(std::ostream &os, SessionLog &log);

    private:
      SessionLog();
      ~SessionLog() = default;
      SessionLog(SessionLog const &) = delete;
      SessionLog &operator=(SessionLog const &) = delete;

      PvlObject *p_historyObject;  //!< The run's history entry, the document's only object.
      bool p_errorAdded;           //!< An error group was added.
      bool p_terminalOutput;       //!< TerminalOutput is "ON".
      bool p_fileOutput;           //!< FileOutput is "ON".
      std::string p_logFileName;   //!< FileName as written.
      std::string p_fileAccess;    //!< FileAccess in upper case.
      bool p_accountingAdded;      //!< The accounting group was added.

      static SessionLog *p_log;    //!< The one log, or null.
  };

  std::ostream &operator<<(std::ostream &os, SessionLog &log);
}

#endif
