// The help tool: its two actions in the "&Help" menu and on the permanent
// tool bar, and the documentation page handed to a stand-in browser that
// records its arguments, also for names with blanks and shell characters;
// a failing start and missing preferences.
#include <fstream>
#include <sys/stat.h>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QToolBar>
#include <QWhatsThis>

#include "Filename.h"
#include "HelpTool.h"
#include "NavigationToolTestSupport.h"
#include "iException.h"
#include "Preference.h"
#include "QOrvaApplication.h"
#include "ViewportTestSupport.h"

using namespace Orva;

namespace {

  /**
   * The viewer's application object, made before any other, so that an error
   * escaping a slot is shown in its "Error" box as in the viewer.
   */
  void viewerApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "HelpToolTests";
    static char *argv[] = {name, nullptr};
    new QOrvaApplication(argc, argv);
  }

  class HelpToolTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        viewerApplication();
        NavTest::ViewerFixture::SetUp();
        savedName = QCoreApplication::applicationName();
        saved = Preference::Preferences();
      }

      void TearDown() override {
        static_cast<Pvl &>(Preference::Preferences()) = saved;
        QCoreApplication::setApplicationName(savedName);
        NavTest::ViewerFixture::TearDown();
      }

      void attach() {
        help = new HelpTool(window.get());
        help->addTo(window.get());
        show();
      }

      void browser(const std::string &command) {
        Preference::Preferences().FindGroup("UserInterface").FindKeyword("GuiHelpBrowser")
          .SetValue(command);
      }

      //! A browser stand-in that writes each argument on a line of its log.
      std::string standIn() {
        std::string script = dir.file("browser");
        std::ofstream out(script.c_str());
        out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\"\n"
               "mv \"$0.part\" \"$0.log\"\n";
        out.close();
        ::chmod(script.c_str(), 0755);
        return script;
      }

      std::vector<std::string> recorded(const std::string &script) {
        std::string log = script + ".log";
        EXPECT_TRUE(ViewportTest::waitUntil([&log] { return SettingsTest::exists(log); }));
        std::ifstream in(log.c_str());
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        std::remove(log.c_str());
        return lines;
      }

      QString savedName;
      Pvl saved;
      HelpTool *help = nullptr;
  };
}


TEST_F(HelpToolTest, ActionsInTheMenuAndOnTheToolBar) {
  QCoreApplication::setApplicationName("pixscope");
  attach();
  QCoreApplication::setApplicationName("renamed");
  QAction *what = help->whatsThisAction();
  EXPECT_EQ(what->text(), "&What's This?");
  EXPECT_EQ(what->shortcut(), QKeySequence(Qt::SHIFT + Qt::Key_F1));
  EXPECT_EQ(what->toolTip(), "What's This");
  EXPECT_FALSE(what->icon().isNull());
  EXPECT_EQ(what->whatsThis(), "<b>Function:</b> Use this to get longer descriptions of button "
                               "      functions       <p><b>Shortcut:</b> Shift+F1</p>");
  QAction *about = help->aboutAction();
  EXPECT_EQ(about->text(), "About pixscope");
  EXPECT_EQ(about->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_H));
  EXPECT_EQ(window->getMenu("&Help")->actions(), QList<QAction *>({what, about}));
  EXPECT_TRUE(window->permanentToolBar()->actions().contains(what));
  EXPECT_FALSE(window->permanentToolBar()->actions().contains(about));

  what->trigger();
  EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
  QWhatsThis::leaveWhatsThisMode();
}

TEST_F(HelpToolTest, ThePageGoesToTheBrowserAsOneWord) {
  std::string script = standIn();
  browser(script);
  std::string marker = dir.file("ran");
  for (std::string name : {std::string("pixscope"), std::string("my viewer"),
                           "x'; touch " + marker + "; echo '", "q`touch " + marker + "`\"z"}) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    QCoreApplication::setApplicationName(QString::fromStdString(name));
    browser(script);
    attach();
    help->aboutAction()->trigger();
    std::string page = Filename("$ZEZUZODU/doc/Application/presentation/PrinterFriendly/" + name +
                                "/" + name + ".html").Expanded();
    EXPECT_EQ(recorded(script), std::vector<std::string>({"file:" + page}));
    EXPECT_FALSE(SettingsTest::exists(marker));
  }
}

TEST_F(HelpToolTest, FailuresOfTheBrowserAndThePreferences) {
  attach();
  // A command the shell cannot even parse fails at once, with the command in the message;
  // it names no program that is there, so it runs in the foreground.
  browser("(");
  std::string text = OrvaTest::errorsOf([this] {
    help->aboutProgram();
  });
  EXPECT_NE(text.find("**PROGRAMMER ERROR** Failed to execute [( 'file:"), std::string::npos) << text;
  EXPECT_NE(text.find(".html']"), std::string::npos) << text;

  // An empty browser still runs its command, which then starts with the page: no program
  // that is there, so its failure is reported.
  browser("");
  text = OrvaTest::errorsOf([this] { help->aboutProgram(); });
  EXPECT_NE(text.find("Failed to execute [ 'file:"), std::string::npos) << text;

  // A browser that is there runs in the background even when it fails later.
  browser("false");
  EXPECT_EQ(OrvaTest::errorsOf([this] { help->aboutProgram(); }), "");

  Preference::Preferences().FindGroup("UserInterface").DeleteKeyword("GuiHelpBrowser");
  EXPECT_NE(OrvaTest::errorsOf([this] { help->aboutProgram(); }), "");
  Preference::Preferences().DeleteGroup("UserInterface");
  EXPECT_NE(OrvaTest::errorsOf([this] { help->aboutProgram(); }), "");
}

TEST_F(HelpToolTest, ABrowserThatIsNotThereSaysSoInTheErrorBox) {
  QCoreApplication::setApplicationName("pixscope");
  attach();
  std::string page = Filename("$ZEZUZODU/doc/Application/presentation/PrinterFriendly/pixscope/"
                              "pixscope.html").Expanded();
  for (std::string missing : {dir.file("no-such-browser"), std::string("no-such-browser-here")}) {
    SCOPED_TRACE(missing);
    browser(missing);
    NavTest::BoxCatcher catcher;
    // As from the menu: the action's slot runs from the event loop.
    QMetaObject::invokeMethod(help->aboutAction(), "trigger", Qt::QueuedConnection);
    ASSERT_TRUE(ViewportTest::waitUntil([&catcher] { return !catcher.boxes.empty(); }));
    ASSERT_EQ(catcher.boxes.size(), 1u);
    EXPECT_EQ(catcher.boxes[0].title, "Error");
    EXPECT_EQ(catcher.boxes[0].icon, QMessageBox::Critical);
    QString text = catcher.boxes[0].text;
    EXPECT_TRUE(text.contains("PROGRAMMER ERROR")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString("Failed to execute [" + missing + " 'file:" +
                                                     page + "']")))
        << text.toStdString();
    EXPECT_EQ(iException::Count(), 0);
  }
}
