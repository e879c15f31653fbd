#include "Application.h"

#include <iostream>

#include "Progress.h"

namespace Orva {

  Application *iApp = nullptr;

  namespace {
    //! The program name; "Unknown" until an Application has been constructed.
    iString &programName() {
      static iString name("Unknown");
      return name;
    }
  }

  Application::Application(int &argc, char *argv[]) {
    if (argc > 0 && argv && argv[0]) programName() = argv[0];
    iApp = this;
  }

  Application::~Application() {
    if (iApp == this) iApp = nullptr;
  }

  iString Application::Name() {
    return programName();
  }

  // A program without a parent connection or generated window reports on the terminal.
  void Application::UpdateProgress(int percent, bool print) {
    if (print) Progress::WriteTerminalPercent(std::cout, percent);
  }

  void Application::UpdateProgress(std::string const &text, bool print) {
    if (print) {
      std::cout << Name() << ": " << text << std::endl;
    }
    ProcessGuiEvents();
  }

  void Application::ProcessGuiEvents() {
    // Without the generated window there are no events to process and no stop request.
  }
}
