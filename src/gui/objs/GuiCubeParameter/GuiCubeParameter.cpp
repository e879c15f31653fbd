/*
 * Extends the file-name widget with a menu for working on the cube it names. The attribute entry
 * reads the field, runs the dialog for the parameter's file mode and writes the result back
 * through Set; the two view entries share one routine that differs only after the cube has been
 * opened. Work that can throw runs inside Gui::Guarded, so the code after it must cope with a body
 * that was left early.
 */
#include "GuiCubeParameter.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "Application.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "Gui.h"
#include "GuiInputAttribute.h"
#include "GuiOutputAttribute.h"
#include "iException.h"
#include "ProgramLauncher.h"
#include "Pvl.h"
#include "UserInterface.h"

namespace Orva {

  GuiCubeParameter::GuiCubeParameter(QGridLayout *grid, UserInterface &ui, int group, int param)
      : GuiFilenameParameter(grid, ui, group, param) {
    p_menu = new QMenu;
    // SLOT yields text that connect resolves at run time, so renaming a slot without changing this
    // table still compiles but leaves its menu entry without effect.
    struct Entry {
      char const *text;
      char const *slot;
    };
    Entry const entries[] = {
      {"Select Cube", SLOT(SelectFile())},
      {"Change Attributes ...", SLOT(SelectAttribute())},
      {"View cube", SLOT(ViewCube())},
      {"View labels", SLOT(ViewLabel())},
    };
    for (Entry const &entry : entries) {
      QAction *action = new QAction(this);
      action->setText(entry.text);
      p_menu->addAction(action);
      connect(action, SIGNAL(triggered(bool)), this, entry.slot);
    }

    p_fileButton->setMenu(p_menu);
    // In this mode a click on the button itself keeps its own action, and only the arrow opens the
    // menu.
    p_fileButton->setPopupMode(QToolButton::MenuButtonPopup);
    p_fileButton->setWhatsThis("<p><b>Function:</b>             "
        "Opens a file chooser window to select a file from</p> <p>            "
        "<b>Hint: </b> Click the arrow for more cube parameter options</p>");
    p_type = CubeWidget;
  }


  GuiCubeParameter::~GuiCubeParameter() {
    // The menu is made without a parent and setMenu does not take ownership, so it has to be
    // deleted here.
    delete p_menu;
    p_menu = nullptr;
  }


  /**
   * Edits the attributes of the cube name in the dialog for the file mode
   * and writes a changed answer back after the expanded file name.
   */
  void GuiCubeParameter::SelectAttribute() {
    std::string text = Value();
    std::string title = p_ui->ParamName(p_group, p_param);
    std::string current, answer;
    int accepted = 0;
    // Becomes true only as the last step of the guarded body; after an exception it is still false
    // and the field is left alone.
    bool asked = false;
    Gui::Guarded([&] {
      if (p_ui->ParamFileMode(p_group, p_param) == "input") {
        DidoDidributeInput attribute(text);
        attribute.Write(current);
        accepted = GuiInputAttribute::GetAttributes(current, answer, title, p_fileButton);
      }
      else {
        DidoDidributeOutput attribute("+" + p_ui->PixelType(p_group, p_param));
        // Read before Set(text), while the attribute holds just the parameter's own pixel type and
        // not yet what the user typed.
        bool propagation = attribute.PropagatePixelType();
        attribute.Set(text);
        current = GuiOutputAttribute::WrittenForm(attribute);
        accepted = GuiOutputAttribute::GetAttributes(current, answer, title, propagation,
                                                     p_fileButton);
      }
      asked = true;
    });
    if (!asked) return;

    if (accepted == 1 && answer != current) {
      Set(Filename(text).Expanded() + answer);
    }
  }


  void GuiCubeParameter::ViewCube() {
    openForView(false);
  }


  void GuiCubeParameter::ViewLabel() {
    openForView(true);
  }


  /**
   * Opens the cube named by the field for reading, so that an unreadable
   * name fails here, then shows its label in the log area or starts the
   * cube viewer on it in the background. Errors are shown in the window.
   */
  void GuiCubeParameter::openForView(bool showLabel) {
    Gui::Guarded([&] {
      // The qualified call runs the base class check directly, without virtual dispatch. An
      // unmodified field ends in the message below.
      if (!GuiParameter::IsModified()) {
        throw iException::Message(iException::UserError, "You must enter a cube name to open",
                                  "GuiCubeParameter", __LINE__);
      }
      std::string name = Value();
      Cube cube;
      cube.open(name, "r");
      if (showLabel) {
        Application::GuiLog(*cube.getLabel());
        cube.close();
        return;
      }
      cube.close();

      std::string viewer = Filename("$ZEZUZODU/bin/pixscope").Expanded();
      // Each word goes through ShellWord because the command is a single shell line; the trailing
      // & lets the call return while the viewer runs.
      ProgramLauncher::RunSystemCommand(Gui::ShellWord(viewer) + " " + Gui::ShellWord(name) +
                                        " &");
    });
  }
}
