// A small program of the suite for the application framework's tests: it
// runs one action, chosen by MODE, through the application object.
#include <fstream>
#include <string>

#include <unistd.h>

#include "Application.h"
#include "iException.h"
#include "iString.h"
#include "ProgramLauncher.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "UserInterface.h"

using namespace Orva;

namespace {
  // Appends, so that successive runs naming the same TRACE file add their lines in order; without
  // TRACE nothing is written.
  void appendTrace(UserInterface &ui, std::string const &line) {
    if (!ui.WasEntered("TRACE")) return;
    std::ofstream trace(ui.GetFilename("TRACE").c_str(), std::ios::app);
    trace << line << "\n";
  }

  void apptest() {
    UserInterface &ui = Application::GetUserInterface();
    std::string mode = ui.GetString("MODE");
    std::string value = ui.WasEntered("VALUE") ? ui.GetString("VALUE") : std::string();
    int count = ui.GetInteger("COUNT");

    // Written before the mode is acted on, so runs that fail or name an unknown mode leave a line
    // too.
    appendTrace(ui, mode + " " + value);

    if (mode == "ok") {
      return;
    }
    if (mode == "log") {
      PvlGroup results("Results");
      results.AddKeyword(PvlKeyword("Value", value));
      results.AddKeyword(PvlKeyword("Count", iString(count)));
      Application::Log(results);
      PvlGroup more("More");
      more.AddKeyword(PvlKeyword("Item", "2"));
      Application::Log(more);
      return;
    }
    if (mode == "biglog") {
      PvlGroup results("Results");
      // COUNT scales the size: 3 gives a value of 300000 characters.
      results.AddKeyword(PvlKeyword("Value", std::string(count * 100000, 'x')));
      Application::Log(results);
      return;
    }
    if (mode == "guilog") {
      Application::GuiLog(value);
      return;
    }
    if (mode == "progress") {
      Progress progress;
      progress.SetText("Counting");
      progress.SetMaximumSteps(count);
      // The loop makes one call more than the maximum: for COUNT 3, i runs from 0 to 3, four
      // calls.
      for (int i = 0; i <= count; i++) progress.CheckStatus();
      return;
    }
    if (mode == "sleep") {
      ::sleep(count);
      return;
    }
    if (mode == "launch") {
      // VALUE: a program of the suite, a blank and its parameter text.
      std::string::size_type blank = value.find(' ');
      // "prog a=1 b=2" splits at the first blank into "prog" and "a=1 b=2". Without a blank the
      // parameter text must be set empty explicitly: npos + 1 wraps to 0, and substr would return
      // the whole value.
      ProgramLauncher::RunOrvaProgram(value.substr(0, blank),
          blank == std::string::npos ? std::string() : value.substr(blank + 1));
      return;
    }
    if (mode == "fail") {
      throw iException::Message(iException::UserError, "Requested failure [" + value + "]",
                                "apptest", __LINE__);
    }
    if (mode == "nested") {
      // Only the third message is thrown; the first two calls discard the object they return. They
      // run from the innermost cause outwards.
      iException::Message(iException::IoError, "Innermost cause", "apptest", __LINE__);
      iException::Message(iException::ProgrammerError, "Middle cause", "apptest", __LINE__);
      throw iException::Message(iException::UserError, "Outer failure", "apptest", __LINE__);
    }
    if (mode == "system") {
      throw iException::Message(iException::SystemError, "System failure", "apptest", __LINE__);
    }
    // Reached only by a mode that matched no branch above, since each of those returns or throws.
    throw iException::Message(iException::UserError, "Unknown mode [" + mode + "]",
                              "apptest", __LINE__);
  }
}

int main(int argc, char *argv[]) {
  // The application object is built from the command line before Run, as apptest reads its
  // parameters through the static Application interface. The result of Run becomes the exit
  // status.
  Application app(argc, argv);
  return app.Run(apptest);
}
