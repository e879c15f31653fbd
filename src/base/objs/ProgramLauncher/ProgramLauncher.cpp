#include "ProgramLauncher.h"

#include <cstdlib>
#include <iostream>

#include "iException.h"

namespace Orva {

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
}
