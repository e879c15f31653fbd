#ifndef guitest_h
#define guitest_h
// The program function and helper routines of guitest, shared by its main
// routine and the in-process window tests.

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "Application.h"
#include "Buffer.h"
#include "Filename.h"
#include "iException.h"
#include "ProcessByLine.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "UserInterface.h"

namespace guitest {

  struct Settings {
    std::string mode;
    double factor;
    int offset;
    std::string rounding;
  };

  inline Settings &settings() {
    static Settings s;
    return s;
  }

  /**
   * With the variable GUITEST_HOLD naming a folder, the run holds at its
   * first line: it writes "held" into the folder and handles the window's
   * events (a stop cancels it there) until a file "release" appears in the
   * folder, for 20 s at most.
   */
  inline void hold() {
    char const *folder = std::getenv("GUITEST_HOLD");
    if (!folder || !*folder) return;
    std::string const dir = folder;
    std::ofstream(dir + "/held") << "held\n";
    QElapsedTimer clock;
    clock.start();
    QTimer tick;  // wakes the wait below
    tick.start(20);
    while (::access((dir + "/release").c_str(), F_OK) != 0) {
      if (clock.elapsed() > 20000) {
        throw Orva::iException::Message(Orva::iException::UserError,
            "The run was held for 20 s and never released", "guitest", __LINE__);
      }
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      Orva::iApp->ProcessGuiEvents();
    }
  }

  inline void walk(Orva::Buffer &in, Orva::Buffer &out) {
    Settings const &s = settings();
    if (in.Line() == 1) hold();
    if (s.mode == "FAIL" && in.Line() > 1) {
      throw Orva::iException::Message(Orva::iException::UserError,
          "Requested failure after line [1]", "guitest", __LINE__);
    }
    for (int i = 0; i < in.size(); i++) {
      if (Orva::IsSpecial(in[i])) {
        out[i] = in[i];
        continue;
      }
      double v = in[i] * (s.mode == "SCALE" ? s.factor : 1.0) + s.offset;
      if (s.rounding == "NEAREST") v = std::floor(v + 0.5);
      else if (s.rounding == "DOWN") v = std::floor(v);
      out[i] = v;
    }
  }

  inline void run() {
    Orva::UserInterface &ui = Orva::Application::GetUserInterface();
    Settings &s = settings();
    s.mode = ui.GetString("MODE");
    s.factor = ui.GetDouble("FACTOR");
    s.offset = ui.GetInteger("OFFSET");
    s.rounding = ui.GetString("ROUNDING");

    Orva::ProcessByLine p;
    p.SetInputCube("FROM");
    p.SetOutputCube("TO");
    p.StartProcess(walk);
    p.EndProcess();

    Orva::PvlGroup results("Results");
    results.AddKeyword(Orva::PvlKeyword("Mode", s.mode));
    if (ui.GetBoolean("LOGTITLE")) results.AddKeyword(Orva::PvlKeyword("Title", ui.GetString("TITLE")));
    Orva::Application::Log(results);

    if (ui.WasEntered("NOTES")) {
      std::ofstream notes(ui.GetFilename("NOTES").c_str());
      notes << (ui.WasEntered("TITLE") ? ui.GetString("TITLE") : std::string()) << "\n";
    }
  }

  //! FACTOR times two.
  inline void doubleFactor() {
    Orva::UserInterface &ui = Orva::Application::GetUserInterface();
    double factor = ui.GetDouble("FACTOR");
    ui.Clear("FACTOR");
    ui.PutDouble("FACTOR", factor * 2.0);
  }

  //! FACTOR divided by two.
  inline void halveFactor() {
    Orva::UserInterface &ui = Orva::Application::GetUserInterface();
    double factor = ui.GetDouble("FACTOR");
    ui.Clear("FACTOR");
    ui.PutDouble("FACTOR", factor / 2.0);
  }

  //! TITLE from the base name of FROM; fails without FROM.
  inline void fillTitle() {
    Orva::UserInterface &ui = Orva::Application::GetUserInterface();
    std::string title = Orva::Filename(ui.GetFilename("FROM")).Basename();
    ui.Clear("TITLE");
    ui.PutString("TITLE", title);
  }

  //! The helper table of the program.
  inline void addHelpers(Orva::Application &app) {
    app.GuiHelpers()["doubleFactor"] = reinterpret_cast<void *>(&doubleFactor);
    app.GuiHelpers()["halveFactor"] = reinterpret_cast<void *>(&halveFactor);
    app.GuiHelpers()["fillTitle"] = reinterpret_cast<void *>(&fillTitle);
  }
}

#endif
