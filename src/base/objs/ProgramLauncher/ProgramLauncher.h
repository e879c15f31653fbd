#ifndef ProgramLauncher_h
#define ProgramLauncher_h

#include "iString.h"

namespace Orva {

  /**
   * Starts other programs from library code and waits for them.
   *
   * RunSystemCommand hands one command line to the system shell (POSIX
   * system()) and waits for it to end; a non-zero status is an error.
   *
   * RunOrvaProgram starts a program of the suite ("$ZEZUZODU/bin/" + its
   * file name) as a child with its parameter text and "-pid=" + this
   * process's id, serves the child's records on the local server
   * "orva_" + user + "_" + pid and carries each one out with
   * ProcessOrvaMessageFromChild until the child ends. A record is the code,
   * ESC, the text, ESC and one trailing byte.
   *
   * The server accepts connections of this user only: its socket is
   * user-only and every peer's uid is checked on accept. The child is started
   * without a shell: the program path is one word, and only the parameter
   * text is split into arguments (blanks outside double quotes separate
   * them, three double quotes stand for one literal quote).
   */
  class ProgramLauncher {
    public:
      static void RunSystemCommand(iString commandLine);
      static void RunOrvaProgram(iString programName, iString parameters);
      static void ProcessOrvaMessageFromChild(iString code, iString message);
      static iString QuotedParameter(iString const &name, iString const &value);

    private:
      ProgramLauncher() = delete;
  };
}

#endif
