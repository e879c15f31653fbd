// The pan tool in a viewer window: its actions and tool-bar widget; the
// direction steps by the rate in the field on the current viewport and the
// linked ones; the rate chooser and the empty field; the rate kept in the
// settings file (read back with Python's configparser); drags of one pixel
// and right-click centring, also on a linked viewport at another scale.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include "NavigationToolTestSupport.h"
#include "PanTool.h"

using namespace Orva;
using namespace ShellTest;
using NavTest::BoxCatcher;

namespace {

  class PanToolTest : public NavTest::ViewerFixture {
    protected:
      //! Attaches the tool, with the saved rate written first when given.
      void attach(const char *savedRate = nullptr) {
        if (savedRate) {
          QSettings settings(QString::fromStdString(settingsFile()), QSettings::NativeFormat);
          settings.setValue("rate", savedRate);
        }
        pan = new PanTool(window.get());
        pan->addTo(window.get());
        show();
      }

      std::string settingsFile() const { return home.config("pixscope", "Pan Tool"); }

      QAction *action(const QString &text) {
        for (QAction *a : window->findChildren<QAction *>()) {
          if (a->text() == text) return a;
        }
        return nullptr;
      }

      //! The scroll position of a viewport.
      static QPoint at(MdiCubeViewport *vp) {
        return QPoint(vp->horizontalScrollBar()->value(), vp->verticalScrollBar()->value());
      }

      //! Picks the chooser entry as the user does.
      void choose(int index) {
        pan->rateChooser()->setCurrentIndex(index);
        QMetaObject::invokeMethod(pan->rateChooser(), "activated", Q_ARG(int, index));
      }

      PanTool *pan = nullptr;
  };
}


TEST_F(PanToolTest, ActionsAndToolBar) {
  attach();
  struct Row {
    const char *text;
    QKeySequence shortcut;
  };
  for (Row r : std::vector<Row>{{"&Pan Right", QKeySequence(Qt::CTRL + Qt::Key_Right)},
                                {"&Pan Left", QKeySequence(Qt::CTRL + Qt::Key_Left)},
                                {"&Pan Up", QKeySequence(Qt::CTRL + Qt::Key_Up)},
                                {"&Pan Down", QKeySequence(Qt::CTRL + Qt::Key_Down)}}) {
    SCOPED_TRACE(r.text);
    ASSERT_NE(action(r.text), nullptr);
    EXPECT_EQ(action(r.text)->shortcut(), r.shortcut);
    EXPECT_FALSE(action(r.text)->icon().isNull());
  }
  QStringList menu;
  for (QAction *a : window->getMenu("&View")->actions()) menu << a->text();
  EXPECT_EQ(menu, QStringList({"&Pan Left", "&Pan Right", "&Pan Up", "&Pan Down"}));
  EXPECT_EQ(pan->padAction()->toolTip(), "Pan (P)");
  EXPECT_EQ(pan->padAction()->shortcut(), QKeySequence(Qt::Key_P));

  QStringList tips;
  for (QToolButton *b : pan->toolBarWidget()->findChildren<QToolButton *>()) tips << b->toolTip();
  EXPECT_EQ(tips, QStringList({"Pan Left", "Pan Right", "Pan Up", "Pan Down"}));
  QStringList entries;
  for (int i = 0; i < pan->rateChooser()->count(); i++) entries << pan->rateChooser()->itemText(i);
  EXPECT_EQ(entries,
            QStringList({"1/4 Screen", "1/2 Screen", "3/4 Screen", "Full Screen", "Custom"}));
  EXPECT_EQ(pan->rateChooser()->toolTip(), "Pan Rate");
  EXPECT_EQ(pan->rateField()->toolTip(), "Custom Pan Rate");
  EXPECT_EQ(pan->rateField()->width(), 50);
  const QIntValidator *validator = qobject_cast<const QIntValidator *>(pan->rateField()->validator());
  ASSERT_NE(validator, nullptr);
  EXPECT_EQ(validator->bottom(), 1);
  EXPECT_EQ(validator->top(), 100);
}

TEST_F(PanToolTest, SavedRatesSelectTheirEntry) {
  struct Case {
    const char *saved;  // null: no file
    const char *field;
    int index;
  };
  std::vector<Case> cases = {{nullptr, "75", 2}, {"25", "25", 0}, {"50", "50", 1},
                             {"100", "100", 3}, {"40", "40", 4}, {"abc", "abc", 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.saved ? c.saved : "no file");
    TearDown();
    SetUp();
    QFile::remove(QString::fromStdString(settingsFile()));
    attach(c.saved);
    EXPECT_EQ(pan->rateField()->text(), c.field);
    EXPECT_EQ(pan->rateChooser()->currentIndex(), c.index);
  }
  // A saved text that is no number pans by 0 pixels.
  MdiCubeViewport *vp = open(NavTest::cube(dir.file("n.cub"), 1000, 500, 1), 600, 300);
  vp->setScale(2.0, 500.0, 250.0);
  QPoint before = at(vp);
  action("&Pan Right")->trigger();
  EXPECT_EQ(at(vp), before);
}

TEST_F(PanToolTest, DirectionStepsOnTheLinkedViewports) {
  attach();
  MdiCubeViewport *other = open(NavTest::cube(dir.file("o.cub"), 1000, 500, 1), 400, 400);
  MdiCubeViewport *vp = open(NavTest::cube(dir.file("p.cub"), 1000, 500, 1), 600, 300);
  activate(vp);

  struct Step {
    const char *action;
    QPoint move;  // rate 75 of a 600 x 300 display
  };
  std::vector<Step> steps = {{"&Pan Right", {450, 0}}, {"&Pan Left", {-450, 0}},
                             {"&Pan Down", {0, 225}}, {"&Pan Up", {0, -225}}};
  for (bool linked : {true, false}) {
    for (const Step &s : steps) {
      SCOPED_TRACE(std::string(s.action) + (linked ? " linked" : " unlinked"));
      vp->setLinked(linked);
      other->setLinked(true);
      // At scale 4 around the middle there is room to move either way.
      vp->setScale(4.0, 500.0, 250.0);
      other->setScale(4.0, 500.0, 250.0);
      QPoint before = at(vp), otherBefore = at(other);
      action(s.action)->trigger();
      EXPECT_EQ(at(vp) - before, s.move);
      EXPECT_EQ(at(other) - otherBefore, linked ? s.move : QPoint(0, 0));
    }
  }

  // The whole screen moves by the display's width, as far as the range allows.
  vp->setLinked(false);
  choose(3);
  EXPECT_EQ(pan->rateField()->text(), "100");
  vp->setScale(4.0, 500.0, 250.0);
  QPoint before = at(vp);
  action("&Pan Right")->trigger();
  EXPECT_EQ(at(vp).x() - before.x(), 600);
  vp->setScale(1.0, 500.0, 250.0);
  before = at(vp);
  action("&Pan Right")->trigger();
  EXPECT_EQ(at(vp).x(), vp->horizontalScrollBar()->maximum());
  EXPECT_LT(at(vp).x() - before.x(), 600);
}

TEST_F(PanToolTest, CustomRateAndTheSettingsFile) {
  attach();
  MdiCubeViewport *vp = open(NavTest::cube(dir.file("c.cub"), 1000, 500, 1), 600, 300);
  vp->setScale(4.0, 500.0, 250.0);
  pan->padAction()->trigger();

  // "Custom" empties the field: every direction warns and nothing moves.
  choose(4);
  EXPECT_EQ(pan->rateField()->text(), "");
  for (const char *step : {"&Pan Left", "&Pan Up", "&Pan Right", "&Pan Down"}) {
    SCOPED_TRACE(step);
    QPoint before = at(vp);
    BoxCatcher catcher;
    action(step)->trigger();
    ASSERT_EQ(catcher.boxes.size(), 1u);
    EXPECT_EQ(catcher.boxes[0].title, "Invalid Value");
    EXPECT_EQ(catcher.boxes[0].text, "You must enter a value in the text box \n to use the "
                                     "Custom pan percentage option");
    EXPECT_EQ(at(vp), before);
  }

  // Choosing an entry fills the field; the file changes only on Return.
  choose(1);
  EXPECT_EQ(pan->rateField()->text(), "50");
  EXPECT_EQ(SettingsTest::keys(settingsFile()).count("rate"), 0u);
  QTest::keyClick(pan->rateField(), Qt::Key_Return);
  EXPECT_EQ(SettingsTest::keys(settingsFile())["rate"], "50");
  pan->rateField()->setText("33");
  QTest::keyClick(pan->rateField(), Qt::Key_Return);
  EXPECT_EQ(SettingsTest::keys(settingsFile())["rate"], "33");
  QPoint before = at(vp);
  action("&Pan Down")->trigger();
  EXPECT_EQ(at(vp).y() - before.y(), 99);  // 33 % of 300
}

TEST_F(PanToolTest, DragsAndRightClicks) {
  attach();
  MdiCubeViewport *other = open(NavTest::cube(dir.file("o.cub"), 1000, 500, 1), 400, 400);
  MdiCubeViewport *vp = open(NavTest::cube(dir.file("d.cub"), 1000, 500, 1), 400, 400);
  activate(vp);
  pan->padAction()->trigger();
  ASSERT_TRUE(pan->isActive());
  vp->setLinked(true);
  other->setLinked(true);

  struct Drag {
    QPoint from, to;
  };
  std::vector<Drag> drags = {{{200, 200}, {201, 200}}, {{200, 200}, {199, 200}},
                             {{200, 200}, {200, 201}}, {{200, 200}, {200, 199}},
                             {{150, 120}, {160, 100}}};
  for (const Drag &d : drags) {
    SCOPED_TRACE(std::to_string(d.to.x() - d.from.x()) + "," + std::to_string(d.to.y() - d.from.y()));
    vp->setScale(4.0, 500.0, 250.0);
    other->setScale(2.0, 500.0, 250.0);
    QPoint before = at(vp), otherBefore = at(other);
    apply(vp->viewport(), {press(d.from.x(), d.from.y()), move(d.to.x(), d.to.y()),
                           release(d.to.x(), d.to.y())});
    EXPECT_EQ(at(vp) - before, d.from - d.to);
    EXPECT_EQ(at(other) - otherBefore, d.from - d.to);
  }

  // Shift with the left button starts no drag; moves after a release pan nothing.
  vp->setScale(4.0, 500.0, 250.0);
  QPoint before = at(vp);
  apply(vp->viewport(), {press(200, 200, Qt::LeftButton, Qt::ShiftModifier), move(220, 230),
                         release(220, 230, Qt::LeftButton, Qt::ShiftModifier), move(240, 240)});
  EXPECT_EQ(at(vp), before);

  // A right click centres the clicked pixel, on the linked viewport at its own scale.
  struct Click {
    QPoint at;
    double scale, otherScale;
  };
  for (Click c : std::vector<Click>{{{100, 300}, 1.0, 0.5}, {{320, 90}, 2.0, 3.0}}) {
    SCOPED_TRACE(std::to_string(c.at.x()));
    vp->setScale(c.scale, 500.0, 250.0);
    other->setScale(c.otherScale, 500.0, 250.0);
    QPointF target = under(vp, c.at.x(), c.at.y());
    QPointF otherTarget = under(other, c.at.x(), c.at.y());
    apply(vp->viewport(), {press(c.at.x(), c.at.y(), Qt::RightButton),
                           release(c.at.x(), c.at.y(), Qt::RightButton)});
    QPointF now = middle(vp), otherNow = middle(other);
    EXPECT_NEAR(now.x(), target.x(), 1.0 / c.scale + 1e-6);
    EXPECT_NEAR(now.y(), target.y(), 1.0 / c.scale + 1e-6);
    EXPECT_NEAR(otherNow.x(), otherTarget.x(), 1.0 / c.otherScale + 1e-6);
    EXPECT_NEAR(otherNow.y(), otherTarget.y(), 1.0 / c.otherScale + 1e-6);
  }

  // With the current viewport unlinked only it moves.
  vp->setLinked(false);
  other->setScale(2.0, 500.0, 250.0);
  QPoint otherBefore = at(other);
  apply(vp->viewport(), {press(200, 200), move(210, 215), release(210, 215)});
  EXPECT_EQ(at(other), otherBefore);
}
