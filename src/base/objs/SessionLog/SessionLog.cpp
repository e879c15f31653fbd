#include "SessionLog.h"

#include <cstdlib>
#include <iostream>

#include "Application.h"
#include "iException.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Orva {

  SessionLog *SessionLog::p_log = nullptr;

  /**
   * A new log: reads the preference group SessionLog and starts with the
   * run's history entry.
   */
  SessionLog::SessionLog() : p_historyObject(nullptr), p_errorAdded(false),
      p_terminalOutput(false), p_fileOutput(false), p_accountingAdded(false) {
    PvlGroup const &prefs = Preference::Preferences().FindGroup("SessionLog");
    p_terminalOutput = iString::UpCase(prefs.FindKeyword("TerminalOutput")[0]) == "ON";
    p_fileOutput = iString::UpCase(prefs.FindKeyword("FileOutput")[0]) == "ON";
    p_logFileName = prefs.FindKeyword("FileName")[0];
    p_fileAccess = iString::UpCase(prefs.FindKeyword("FileAccess")[0]);

    if (!iApp) {
      throw iException::Message(iException::ProgrammerError,
          "A session log needs the program's Application object", "SessionLog", __LINE__);
    }
    AddObject(iApp->History());
    p_historyObject = &Object(Objects() - 1);

    static bool registered = false;
    if (!registered) {
      std::atexit(SessionLog::Shutdown);
      registered = true;
    }
  }


  /**
   * The process's log, made on first use; with restart true the current log
   * is deleted and a new one made.
   */
  SessionLog &SessionLog::TheLog(bool restart) {
    if (restart && p_log) {
      delete p_log;
      p_log = nullptr;
    }
    if (!p_log) p_log = new SessionLog;
    return *p_log;
  }


  void SessionLog::Shutdown() {
    delete p_log;
    p_log = nullptr;
  }


  //! Adds the accounting group, once per log, and only to a log without error.
  void SessionLog::AddAccounting() {
    if (p_accountingAdded) return;
    if (!p_errorAdded && iApp) p_historyObject->AddGroup(iApp->Accounting());
    p_accountingAdded = true;
  }


  //! Adds a copy of a results group.
  void SessionLog::AddResults(PvlGroup &results) {
    p_historyObject->AddGroup(results);
  }


  //! Adds every top-level group named "Error" of an error document.
  void SessionLog::AddError(Pvl &errors) {
    for (int g = 0; g < errors.Groups(); g++) {
      PvlGroup const &group = errors.Group(g);
      if (!group.IsNamed("Error")) continue;
      p_historyObject->AddGroup(group);
      p_errorAdded = true;
    }
  }


  /**
   * Completes the log with the accounting and, with file output on, writes
   * it to the log file: replacing it with FileAccess "OVERWRITE", appending
   * otherwise. In the file a newline stands in place of the closing "End",
   * so that appended logs follow each other. A log that cannot be written
   * ends the process with status 1.
   */
  void SessionLog::Write() {
    AddAccounting();
    if (!p_fileOutput) return;

    SetTerminator("\n");
    bool written = true;
    try {
      if (p_fileAccess == "OVERWRITE") Pvl::Write(p_logFileName);
      else Pvl::Append(p_logFileName);
    }
    catch (iException &) {
      written = false;
    }
    SetTerminator("End");

    if (!written) {
      std::cerr << "**WARNING** Unable to write session log [" << p_logFileName
                << "] Disk may be full or directory permissions not writeable" << std::endl;
      std::exit(1);
    }
  }


  //! Completes the log with the accounting and writes it as PVL.
  std::ostream &operator<<(std::ostream &os, SessionLog &log) {
    log.AddAccounting();
    os << static_cast<Pvl &>(log);
    return os;
  }
}
