#include "HelpTool.h"

#include <cstdlib>
#include <iostream>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QToolBar>
#include <QWhatsThis>

#include "Filename.h"
#include "Gui.h"
#include "iException.h"
#include "iString.h"
#include "Preference.h"

namespace Orva {

  HelpTool::HelpTool(QWidget *parent) : Tool(parent) {
    p_whatsThis = new QAction(parent);
    p_whatsThis->setShortcut(Qt::SHIFT + Qt::Key_F1);
    p_whatsThis->setText("&What's This?");
    p_whatsThis->setIcon(QPixmap(iconDirectory() + "/contexthelp.png"));
    p_whatsThis->setToolTip("What's This");
    p_whatsThis->setWhatsThis("<b>Function:</b> Use this to get longer descriptions of button "
                              "      functions       <p><b>Shortcut:</b> Shift+F1</p>");
    connect(p_whatsThis, &QAction::triggered, this, &HelpTool::whatsThis);

    p_aboutProgram = new QAction(parent);
    p_aboutProgram->setShortcut(Qt::CTRL + Qt::Key_H);
    p_aboutProgram->setText("About " + QCoreApplication::applicationName());
    connect(p_aboutProgram, &QAction::triggered, this, &HelpTool::aboutProgram);
  }


  HelpTool::~HelpTool() {}


  QString HelpTool::menuName() const {
    return "&Help";
  }


  void HelpTool::addTo(QMenu *menu) {
    menu->addAction(p_whatsThis);
    menu->addAction(p_aboutProgram);
  }


  void HelpTool::addToPermanent(QToolBar *toolbar) {
    toolbar->addAction(p_whatsThis);
  }


  void HelpTool::whatsThis() {
    QWhatsThis::enterWhatsThisMode();
  }


  /**
   * Starts the help browser of the preferences on the program's page, in
   * the background, or in the foreground when its program is not there, so
   * that the failure is reported. The page goes to the shell as one quoted
   * word, so no program name or installation path can run a command of its own.
   */
  void HelpTool::aboutProgram() {
    std::string name = Filename::ToStd(QCoreApplication::applicationName());
    std::string page = Filename("$ZEZUZODU/doc/Application/presentation/PrinterFriendly/" +
                                name + "/" + name + ".html").Expanded();
    std::string browser =
      Preference::Preferences().FindGroup("UserInterface").FindKeyword("GuiHelpBrowser")[0];
    std::string command = Gui::HelpBrowserCommand(browser, " " + Gui::ShellWord("file:" + page) +
                                                  " &");
    std::cout.flush();
    std::cerr.flush();
    if (std::system(command.c_str()) != 0) {
      throw iException::Message(iException::ProgrammerError,
                                "Failed to execute [" + command + "]", __FILE__, __LINE__);
    }
  }
}
