// The palette window: defaults, the ".config" file read before a title is
// set, writes under the parent's title and its own on its close and the
// parent's close (its hide event comes when it no longer counts as visible),
// and nothing while hidden (keys read with configparser).
#include <memory>

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QMainWindow>
#include <QSettings>

#include "GuiTestSupport.h"
#include "PaletteWindow.h"
#include "SettingsTestSupport.h"

using namespace Orva;
using SettingsTest::FreshHome;

namespace {
  class PaletteWindowTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        owner.reset(new QMainWindow);
        owner->setWindowTitle("A");
      }
      FreshHome home;
      std::unique_ptr<QMainWindow> owner;
  };
}


TEST_F(PaletteWindowTest, DefaultsWithoutAFile) {
  PaletteWindow p(owner.get());
  EXPECT_EQ(p.size(), QSize(900, 500));
  EXPECT_EQ(p.pos(), QPoint(300, 100));
  EXPECT_EQ(p.settingsFileName().toStdString(), home.config("A", ""));
}

TEST_F(PaletteWindowTest, ReadsTheUntitledFileAtConstruction) {
  {
    QSettings s(QString::fromStdString(home.config("A", "")), QSettings::NativeFormat);
    s.setValue("pos", QPoint(11, 22));
    s.setValue("size", QSize(333, 244));
  }
  {
    QSettings s(QString::fromStdString(home.config("A", "P")), QSettings::NativeFormat);
    s.setValue("pos", QPoint(55, 66));
    s.setValue("size", QSize(400, 300));
  }
  PaletteWindow p(owner.get());
  EXPECT_EQ(p.pos(), QPoint(11, 22));
  EXPECT_EQ(p.size(), QSize(333, 244));
  // An explicit read after the title is set uses the titled file.
  p.setWindowTitle("P");
  p.readSettings();
  EXPECT_EQ(p.pos(), QPoint(55, 66));
  EXPECT_EQ(p.size(), QSize(400, 300));
}

TEST_F(PaletteWindowTest, WritesOnEachWayOfClosingWhileVisible) {
  enum Way { OwnClose, OwnHide, ParentClose };
  for (Way way : {OwnClose, OwnHide, ParentClose}) {
    SCOPED_TRACE(way);
    FreshHome fresh;
    QMainWindow owner;
    owner.setWindowTitle("A");
    PaletteWindow p(&owner);
    p.setWindowTitle("P");
    p.show();
    p.resize(420, 310);
    p.move(40, 60);
    if (way == OwnClose) p.close();
    else if (way == OwnHide) p.hide();
    else {
      QCloseEvent event;
      QApplication::sendEvent(&owner, &event);
      EXPECT_TRUE(event.isAccepted());  // the parent's event is not consumed
    }
    auto keys = SettingsTest::keys(fresh.config("A", "P"));
    if (way == OwnHide) {
      // The hide event comes when the window no longer counts as visible.
      EXPECT_TRUE(keys.empty());
      continue;
    }
    EXPECT_EQ(keys["pos"], "@Point(40 60)");
    EXPECT_EQ(keys["size"], "@Size(420 310)");
  }
}

TEST_F(PaletteWindowTest, HiddenWindowWritesNothing) {
  PaletteWindow p(owner.get());
  p.setWindowTitle("P");
  QCloseEvent event;
  QApplication::sendEvent(owner.get(), &event);
  p.writeSettings();
  EXPECT_FALSE(SettingsTest::exists(home.config("A", "P")));
}
