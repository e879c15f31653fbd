#ifndef ProgramLauncher_h
#define ProgramLauncher_h

#include "iString.h"

namespace Orva {

  /**
   * Starts other programs from library code and waits for them.
   *
   * RunSystemCommand hands one command line to the system shell (POSIX
   * system()) and waits for it to end; a non-zero status is an error.
   */
  class ProgramLauncher {
    public:
      static void RunSystemCommand(iString commandLine);

    private:
      ProgramLauncher() = delete;
  };
}

#endif
