#ifndef UserInterface_h
#define UserInterface_h

#include <string>
#include <vector>

#include "iString.h"
#include "OrvaAml.h"

namespace Orva {
  class Gui;

  /**
   * The parameter model of the running program as its command line fills it.
   *
   * Besides the program description and parameter values of OrvaAml it reads
   * the command-line words and the reserved options that begin with "-", keeps
   * the batch list and the error list, reads and writes the parameter history,
   * prints parameter help, and decides whether the program runs in its
   * generated window.
   *
   * Command-line items are a name with "=" and a value (in one, two or three
   * words) or a name alone; a value that begins with "(" is an array. Reserved
   * options are matched in upper case by unique prefix.
   */
  class UserInterface : public OrvaAml {
    public:
      UserInterface(std::string const &xmlfile, int &argc, char *argv[]);
      ~UserInterface();

      UserInterface(UserInterface const &) = delete;
      UserInterface &operator=(UserInterface const &) = delete;

      //! The program window, or null when the program runs without it.
      Gui *ProgramWindow() const { return p_window; }
      //! The process id given with "-PID"; 0 when there is no parent program.
      int ParentProcessId() const { return p_parentProcessId; }
      //! The number of rows of the "-BATCHLIST" file; 0 without the option.
      int BatchListRowCount() const { return static_cast<int>(p_batchList.size()); }
      //! False after "-ONERROR=CONTINUE": whether a failed batch row stops the rest.
      bool AbortOnError() const { return p_abortOnError; }
      //! True after "-INFO".
      bool GetInfoFlag() const { return p_infoRequested; }
      //! The file named by "-INFO"; empty for standard output.
      std::string GetInfoFileName() const { return p_infoFileName; }

      // The same queries under the names the application object uses.
      Gui *GetProgramWindow() const { return ProgramWindow(); }
      int GetParentProcessId() const { return ParentProcessId(); }
      int GetBatchListRowCount() const { return BatchListRowCount(); }
      bool GetAbortOnErrorFlag() const { return AbortOnError(); }

      void SetBatchList(int row);
      void SetErrorList(int row);
      void SaveHistory();

    private:
      void LoadCommandLine(int argc, char **argv);
      void GetNextParameter(unsigned int &curPos, std::string &name,
                            std::vector<std::string> &value);
      std::vector<std::string> ReadArray(iString arrayString);
      void EvaluateOption(std::string name, std::string value);
      void LoadBatchList(std::string file);
      void LoadHistory(std::string file);

      void printParameterSummary();
      void printParameterHelp(std::string const &name);
      void openWebHelp();

      std::vector<char *> p_commandWords;      //!< Every command-line word, the program path first.
      int p_parentProcessId;                   //!< The "-PID" value; 0 means no parent.
      bool p_abortOnError;                     //!< False after "-ONERROR=CONTINUE".
      std::string p_saveHistoryFile;           //!< The "-SAVE" file, or empty.
      std::string p_programPath;               //!< The first command-line word.
      std::string p_errorListFile;             //!< The "-ERRLIST" file, or empty.
      std::vector<std::vector<std::string> > p_batchList;  //!< Rows of the batch list.
      bool p_interactive;                      //!< Whether the program opens its window.
      bool p_infoRequested;                    //!< True after "-INFO".
      std::string p_infoFileName;              //!< The "-INFO" file, or empty.
      Gui *p_window;                           //!< The program window; owned.

      bool p_lastUsed;                         //!< "-LAST" was given (in full or shortened).
      bool p_restoreUsed;                      //!< "-RESTORE" was given.
  };
}

#endif
