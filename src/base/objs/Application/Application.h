#ifndef Application_h
#define Application_h

#include <string>

#include "iString.h"

namespace Orva {

  /**
   * The one program object of a program of the suite.
   *
   * It knows the program's name and routes progress reports: to the parent
   * program when one started this program, to the generated window when the
   * program runs with it, and to the terminal otherwise.
   */
  class Application {
    public:
      Application(int &argc, char *argv[]);
      ~Application();

      Application(Application const&) = delete;
      Application &operator=(Application const&) = delete;

      //! The program's name: the first word of the command line, "Unknown" before construction.
      static iString Name();

      void UpdateProgress(int percent, bool print);
      void UpdateProgress(std::string const &text, bool print);
      void ProcessGuiEvents();
  };

  //! The program's one Application object, or null when there is none.
  extern Application *iApp;
}

#endif
