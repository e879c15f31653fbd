// Per-window settings: the file of parentless and parented windows, the
// defaults, writing only while visible, on close, hide and a watched close
// event, and bad files (keys read back with Python's configparser).
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>

#include "ChildWrites.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "MainWindow.h"
#include "OrvaTestSupport.h"
#include "SettingsTestSupport.h"

using namespace Orva;
using SettingsTest::FreshHome;

namespace {
  class MainWindowTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        iException::Clear();
      }
      FreshHome home;
  };
}


TEST_F(MainWindowTest, DefaultsWithoutAFile) {
  MainWindow w("P");
  EXPECT_EQ(w.applicationName(), "P");
  EXPECT_EQ(w.pos(), QPoint(300, 100));
  EXPECT_EQ(w.size(), QSize(900, 500));
  // Not visible: nothing is written.
  w.writeSettings();
  EXPECT_FALSE(SettingsTest::exists(home.config("P", "P")));
}

TEST_F(MainWindowTest, AWriteStoppedMidwayKeepsTheOldSettingsOrTheNew) {
  // Killed at each write in turn, the settings file holds the earlier
  // settings or the new ones, never settings cut short.
  std::string const file = home.config("K", "K");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(file.substr(0, file.rfind('/')))));
  std::string old = "[General]\npos=@Point(10 20)\nsize=@Size(500 300)\n";
  for (int i = 0; i < 400; i++) old += "key" + std::to_string(i) + "=" + std::string(40, 'x') + "\n";
  OrvaTest::writeFile(file, old);
  MainWindow w("K");
  w.show();
  w.resize(640, 410);
  w.move(50, 60);
  OrvaTest::everyKilledWrite(
      [&] {
        OrvaTest::writeFile(file, old);
        // The lock of a killed writer, which the next one would wait out.
        ::unlink((file + ".lock").c_str());
      },
      [&] { w.writeSettings(); },
      [&](int n) {
        std::string now = OrvaTest::readFile(file);
        // Whole: the new values and every earlier key (the file is written sorted).
        bool fresh = now.size() == old.size() &&
                     now.find("pos=@Point(50 60)\n") != std::string::npos &&
                     now.find("size=@Size(640 410)\n") != std::string::npos &&
                     now.find("key99=" + std::string(40, 'x') + "\n") != std::string::npos;
        if (n == 0) EXPECT_TRUE(fresh) << now.size() << " bytes";
        else EXPECT_TRUE(now == old || fresh) << now.size() << " bytes";
      });
}

TEST_F(MainWindowTest, FilesOfParentlessAndParentedWindows) {
  {
    MainWindow p("P");
    p.show();
    p.resize(640, 410);
    p.move(50, 60);
    p.writeSettings();
    EXPECT_EQ(p.settingsFileName().toStdString(), home.config("P", "P"));
  }
  auto keys = SettingsTest::keys(home.config("P", "P"));
  EXPECT_EQ(keys["pos"], "@Point(50 60)");
  EXPECT_EQ(keys["size"], "@Size(640 410)");

  MainWindow a("A");
  MainWindow b("B", &a);
  EXPECT_EQ(b.applicationName(), "A");
  EXPECT_EQ(b.settingsFileName().toStdString(), home.config("A", "B"));
  b.show();
  b.resize(700, 300);
  b.writeSettings();
  EXPECT_EQ(SettingsTest::keys(home.config("A", "B"))["size"], "@Size(700 300)");

  // A parent without a title: the window's own title names the folder.
  MainWindow untitled("");
  MainWindow c("C", &untitled);
  EXPECT_EQ(c.applicationName(), "C");

  // The settings are read back when a window of that name is built.
  MainWindow again("P");
  EXPECT_EQ(again.pos(), QPoint(50, 60));
  EXPECT_EQ(again.size(), QSize(640, 410));
}

TEST_F(MainWindowTest, WrittenOnCloseHideAndWatchedClose) {
  struct Trigger {
    const char *title;
    void (*act)(MainWindow &);
  };
  Trigger triggers[] = {
    {"closed", [](MainWindow &w) { w.close(); }},
    {"watched", [](MainWindow &w) {
       QCloseEvent e;
       EXPECT_FALSE(w.eventFilter(&w, &e));
     }},
  };
  for (const Trigger &t : triggers) {
    SCOPED_TRACE(t.title);
    MainWindow w(t.title);
    w.show();
    w.resize(512, 256);
    t.act(w);
    auto keys = SettingsTest::keys(home.config(t.title, t.title));
    EXPECT_EQ(keys["size"], "@Size(512 256)");
    EXPECT_EQ(keys.count("pos"), 1u);
  }
  // Qt hides a window before its hide event, so a hide by itself writes nothing.
  MainWindow hidden("hidden");
  hidden.show();
  hidden.hide();
  EXPECT_FALSE(SettingsTest::exists(home.config("hidden", "hidden")));

  // Closing leaves the event accepted: the window closes.
  MainWindow w("closes");
  w.show();
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, BadFilesGiveDefaults) {
  std::string dir = home.path() + "/.Orva/bad";
  OrvaTest::python("import os; os.makedirs('" + dir + "', exist_ok=True)");
  OrvaTest::writeFile(dir + "/bad.config", "\x01\x02 not a settings file [[[\n= =\n");
  MainWindow w("bad");
  EXPECT_EQ(w.pos(), QPoint(300, 100));
  EXPECT_EQ(w.size(), QSize(900, 500));
}
