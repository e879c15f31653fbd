// The zoom tool in a viewer window: its actions, menu entries and tool-bar
// widget; the factors, actual pixels and fits on the current viewport and
// the linked ones, worked out in the test from the rules of each operation;
// typed scales with their warnings; the viewport's limits; and clicks and
// drags through the rubber band with every button and modifier.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "NavigationToolTestSupport.h"
#include "iString.h"
#include "ToolPad.h"
#include "ZoomTool.h"

using namespace Orva;
using namespace ShellTest;
using NavTest::BoxCatcher;

namespace {

  // Gives every test a viewer window with a zoom tool added to it, and helpers to find the tool's
  // actions, type a scale and put a viewport in a known state.
  class ZoomToolTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        // The base set-up has to come first, because the tool is built on the fixture's window.
        NavTest::ViewerFixture::SetUp();
        zoom = new ZoomTool(window.get());
        zoom->addTo(window.get());
        show();
      }

      // Finds an action by its exact text, ampersand included, or returns null. Both trees are
      // searched because the tool makes its fixed actions as children of the window, but Fit Width
      // and Fit Height as children of itself.
      QAction *action(const QString &text) {
        for (QAction *a : window->findChildren<QAction *>()) {
          if (a->text() == text) return a;
        }
        for (QAction *a : zoom->findChildren<QAction *>()) {
          if (a->text() == text) return a;
        }
        return nullptr;
      }

      // setText does not consult the validator, so even abc reaches the slot. The slot is private
      // and is therefore invoked by name, which must follow any renaming; the call runs at once,
      // as tool and test share a thread.
      void typed(const QString &text) {
        zoom->scaleField()->setText(text);
        QMetaObject::invokeMethod(zoom, "zoomManual");
      }

      //! Puts the viewport at the scale, centred on the cube's middle.
      static void reset(MdiCubeViewport *vp, double scale) {
        // Dividing by 2.0 yields doubles, which select the overload that takes a cube position
        // instead of display pixels.
        vp->setScale(scale, vp->cubeSamples() / 2.0, vp->cubeLines() / 2.0);
      }

      ZoomTool *zoom = nullptr;
  };

  //! Whether two cube points lie within the width of one display pixel at the scale.
  ::testing::AssertionResult near(QPointF a, QPointF b, double scale) {
    // One display pixel covers 1 / scale cube pixels, so at 0.5 the points may lie 2 apart. The
    // small addition absorbs floating-point error.
    double tolerance = 1.0 / scale + 1e-6;
    if (std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x() << "," << a.y() << ") vs (" << b.x()
                                         << "," << b.y() << ") at scale " << scale;
  }
}


TEST_F(ZoomToolTest, ActionsMenuAndToolBar) {
  struct Row {
    const char *text;
    QKeySequence shortcut;
    bool icon;
  };
  std::vector<Row> rows = {
    {"Zoom In", QKeySequence(Qt::Key_Plus), true},
    {"Zoom In 4X", QKeySequence(Qt::CTRL + Qt::Key_Plus), false},
    {"Zoom In 8X", QKeySequence(Qt::ALT + Qt::Key_Plus), false},
    {"Zoom Out", QKeySequence(Qt::Key_Minus), true},
    {"Zoom Out 4X", QKeySequence(Qt::CTRL + Qt::Key_Minus), false},
    {"Zoom Out 8X", QKeySequence(Qt::ALT + Qt::Key_Minus), false},
    {"&Actual Pixels", QKeySequence(Qt::Key_Slash), true},
    {"&Fit in Window", QKeySequence(Qt::Key_Asterisk), true},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    QAction *a = action(r.text);
    ASSERT_NE(a, nullptr);
    // The window as parent is what lets the helper's first search find these actions.
    EXPECT_EQ(a->parent(), window.get());
    EXPECT_EQ(a->shortcut(), r.shortcut);
    // An icon made from an image that could not be loaded is null, so this also shows that the
    // icon files are found.
    EXPECT_EQ(!a->icon().isNull(), r.icon);
  }
  QStringList menu;
  for (QAction *a : window->getMenu("&View")->actions()) menu << a->text();
  // The order is that of the calls in addTo; the 4X and 8X actions are left out of the menu.
  EXPECT_EQ(menu, QStringList({"&Fit in Window", "&Actual Pixels", "Zoom In", "Zoom Out"}));

  QAction *pad = zoom->padAction();
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->toolTip(), "Zoom (Z)");
  EXPECT_EQ(pad->shortcut(), QKeySequence(Qt::Key_Z));
  EXPECT_TRUE(pad->whatsThis().startsWith("<b>Function:</b>  Zoom in or out of the current cube."));

  QStringList tips;
  for (QToolButton *b : zoom->toolBarWidget()->findChildren<QToolButton *>()) {
    tips << b->toolTip();
    EXPECT_EQ(b->iconSize(), QSize(22, 22));
    EXPECT_TRUE(b->whatsThis().startsWith("<b>Function:</b>"));
  }
  // The buttons are found in the order in which createToolBarWidget makes them, so moving a button
  // there changes this list.
  EXPECT_EQ(tips, QStringList({"Zoom In", "Zoom Out", "Zoom 1:1", "Fit in viewport"}));
  QLineEdit *field = zoom->scaleField();
  ASSERT_NE(field, nullptr);
  // No viewport is open yet, so there is no scale to show.
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(field->maxLength(), 8);
  EXPECT_EQ(field->maximumWidth(), 80);
  EXPECT_EQ(field->toolTip(), "Scale");
  EXPECT_EQ(field->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

TEST_F(ZoomToolTest, FactorsFollowTheLinkedViewports) {
  MdiCubeViewport *other = open(NavTest::cube(dir.file("wide.cub"), 1000, 500, 1));
  MdiCubeViewport *current = open(NavTest::cube(dir.file("small.cub"), 300, 200, 1));
  activate(current);
  ASSERT_EQ(zoom->cubeViewport(), current);

  struct Factor {
    const char *action;
    double factor;  // 0: actual pixels
  };
  std::vector<Factor> factors = {{"Zoom In", 2},        {"Zoom In 4X", 4},  {"Zoom In 8X", 8},
                                 {"Zoom Out", 0.5},     {"Zoom Out 4X", 0.25},
                                 {"Zoom Out 8X", 0.125}, {"&Actual Pixels", 0}};
  struct Links {
    bool current, other;
  };
  // The other viewport follows only in the first pair, where both are linked. The second shows
  // that an unlinked current viewport changes alone, the third that an unlinked other one is left
  // out.
  std::vector<Links> links = {{true, true}, {false, true}, {true, false}};
  for (const Links &l : links) {
    for (const Factor &f : factors) {
      SCOPED_TRACE(std::string(f.action) + (l.current ? " current linked" : " current unlinked") +
                   (l.other ? ", other linked" : ", other unlinked"));
      current->setLinked(l.current);
      other->setLinked(l.other);
      // The two start at different scales so that multiplying each one's own scale can be told
      // from copying the current one: 2X must give 0.74 here and 1 in the other, not 0.74 twice.
      reset(current, 0.37);
      reset(other, 0.5);
      // Taken before the action runs, as zooming by a factor has to leave the middle of each view
      // in place.
      QPointF centre = middle(current), otherCentre = middle(other);
      action(f.action)->trigger();
      double expected = f.factor == 0 ? 1.0 : f.factor * 0.37;
      // 0.5 is the starting scale, expected unchanged unless both viewports are linked.
      double otherExpected = !(l.current && l.other) ? 0.5 : (f.factor == 0 ? 1.0 : f.factor * 0.5);
      EXPECT_DOUBLE_EQ(current->scale(), expected);
      EXPECT_DOUBLE_EQ(other->scale(), otherExpected);
      // The smaller of the scales before and after has the coarser display pixels, and so gives
      // the tolerance that covers rounding at either one.
      EXPECT_TRUE(near(middle(current), centre, std::min(current->scale(), 0.37)));
      EXPECT_TRUE(near(middle(other), otherCentre, std::min(other->scale(), 0.5)));
      // The field follows the current viewport alone, in percent: 2X from 0.37 reads 74.
      EXPECT_EQ(zoom->scaleField()->text(), QString::number(expected * 100, 'g', 6));
    }
  }

  // Key presses reach the same actions: Plus from 0.5 gives 1, shown as 100.
  current->setLinked(false);
  reset(current, 0.5);
  current->setFocus();
  QTest::keyClick(current->viewport(), Qt::Key_Plus);
  EXPECT_DOUBLE_EQ(current->scale(), 1.0);
  EXPECT_EQ(zoom->scaleField()->text(), "100");
  // The scale is already 1, so actual pixels must leave it there.
  QTest::keyClick(current->viewport(), Qt::Key_Slash);
  EXPECT_DOUBLE_EQ(current->scale(), 1.0);
}

TEST_F(ZoomToolTest, FitsEachCubeIntoItsOwnViewport) {
  struct Case {
    const char *action;
    int samples, lines;
    double scale;  // of the 500 x 500 display
    double otherScale;  // of the 300 x 200 cube in its 400 x 400 display
  };
  // A whole fit takes the smaller of the width and height ratios: for 1000 x 501 that is 500 /
  // 1000, not 500 / 501, and for the 300 x 200 cube 400 / 300, not 400 / 200. The odd line count
  // also puts the middle on a half line, 250.5.
  std::vector<Case> cases = {
    {"&Fit in Window", 1000, 500, 0.5, 400.0 / 300.0},
    {"&Fit in Window", 1000, 501, 500.0 / 1000.0, 400.0 / 300.0},
    {"Fit Width", 1000, 501, 0.5, 400.0 / 300.0},
    {"Fit Height", 1000, 501, 500.0 / 501.0, 2.0},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.lines));
    // The counter gives each case its own file names. It is raised in the next statement, after
    // both names of the case have used the same number.
    MdiCubeViewport *other =
      open(NavTest::cube(dir.file("o" + std::to_string(n) + ".cub"), 300, 200, 1));
    MdiCubeViewport *vp = open(NavTest::cube(dir.file("f" + std::to_string(n++) + ".cub"),
                                            c.samples, c.lines, 1), 500, 500);
    activate(vp);
    vp->setLinked(true);
    other->setLinked(true);
    action(c.action)->trigger();
    EXPECT_DOUBLE_EQ(vp->scale(), c.scale);
    EXPECT_TRUE(near(middle(vp), QPointF(c.samples * 0.5, c.lines * 0.5), vp->scale()));
    EXPECT_DOUBLE_EQ(other->scale(), c.otherScale);
    EXPECT_TRUE(near(middle(other), QPointF(150, 100), other->scale()));
    // Viewports of an earlier case would still be linked and would follow the next one, so each
    // case closes its own and lets the pending events run.
    window->workspace()->closeAllSubWindows();
    QCoreApplication::processEvents();
  }
  // With no viewport the field empties and nothing happens.
  EXPECT_EQ(zoom->cubeViewport(), nullptr);
  EXPECT_EQ(zoom->scaleField()->text(), "");
  // There is nothing to compare here: the action only has to return early on the null viewport.
  action("&Fit in Window")->trigger();
}

TEST_F(ZoomToolTest, TypedScalesAndTheirWarnings) {
  MdiCubeViewport *a = open(NavTest::cube(dir.file("a.cub"), 300, 200, 1));
  MdiCubeViewport *b = open(NavTest::cube(dir.file("b.cub"), 1000, 500, 1));
  MdiCubeViewport *c = open(NavTest::cube(dir.file("c.cub"), 300, 200, 1));
  activate(a);
  for (MdiCubeViewport *vp : {a, b, c}) {
    vp->setLinked(true);
    vp->setScale(0.25);
  }

  // A typed 50 reaches every linked viewport as the same scale, through Return as well.
  zoom->padAction()->trigger();
  zoom->scaleField()->setText("50");
  // Goes the way of a user: the validator accepts 50, the field signals Return and zoomManual
  // runs. Setting the text alone changes no scale.
  QTest::keyClick(zoom->scaleField(), Qt::Key_Return);
  for (MdiCubeViewport *vp : {a, b, c}) EXPECT_DOUBLE_EQ(vp->scale(), 0.5);
  EXPECT_EQ(zoom->scaleField()->text(), "50");

  struct Bad {
    const char *text;
    double percent;  // as the message writes it, with 14 significant digits
  };
  // The text abc converts to 0, so its message names the same percentage as a typed 0.
  for (Bad bad : std::vector<Bad>{{"0", 0.0}, {"-5", -5.0}, {"abc", 0.0}}) {
    SCOPED_TRACE(bad.text);
    // Has to exist before the scale is typed, since a warning box blocks until it is closed. A new
    // one for each text starts with an empty list.
    BoxCatcher catcher;
    typed(bad.text);
    // The current viewport and the two linked ones each refuse the value and each bring up a box.
    ASSERT_EQ(catcher.boxes.size(), 3u);
    for (const BoxCatcher::Box &box : catcher.boxes) {
      EXPECT_EQ(box.title, "Warning");
      int rescale = box.text.indexOf(QString("**USER ERROR** Unable to rescale image to [") +
                                     iString(bad.percent, 14).ToQt() + "]");
      int cause = box.text.indexOf("Scale value must be greater than 0.");
      EXPECT_GE(rescale, 0) << box.text.toStdString();
      // The headline is recorded after the cause but has to come before it in the text.
      EXPECT_GT(cause, rescale) << box.text.toStdString();
    }
    for (MdiCubeViewport *vp : {a, b, c}) EXPECT_DOUBLE_EQ(vp->scale(), 0.5);
    // The refused text is gone, replaced by the scale still in force.
    EXPECT_EQ(zoom->scaleField()->text(), "50");
    // Messages left over here would be repeated in the boxes of the next text.
    EXPECT_EQ(iException::Errors(), "");
  }

  // Beyond the limits the viewports clamp, without a warning.
  a->setLinked(false);
  BoxCatcher none;
  // 100000 percent asks for scale 1000, but this viewport stops at 400, which the field shows as
  // 40000. At the other end 0.0001 percent stops at 1 / 200, shown as 0.5.
  typed("100000");
  EXPECT_DOUBLE_EQ(a->scale(), 400.0);
  EXPECT_EQ(zoom->scaleField()->text(), "40000");
  typed("0.0001");
  EXPECT_DOUBLE_EQ(a->scale(), 1.0 / 200.0);
  EXPECT_EQ(zoom->scaleField()->text(), "0.5");
  EXPECT_TRUE(none.boxes.empty());
  // The current viewport was unlinked before these values were typed, so this one keeps the 0.5
  // from the first part.
  EXPECT_DOUBLE_EQ(b->scale(), 0.5);
}

TEST_F(ZoomToolTest, ClicksByButtonAndModifier) {
  // Cubes large enough that every clicked point can move to the middle.
  MdiCubeViewport *other = open(NavTest::cube(dir.file("other.cub"), 3000, 2000, 1));
  MdiCubeViewport *vp = open(NavTest::cube(dir.file("click.cub"), 3000, 2000, 1));
  activate(vp);
  // The tool has to be active before the mouse events are sent, as they reach it through the
  // rubber band.
  zoom->padAction()->trigger();
  ASSERT_TRUE(zoom->isActive());
  EXPECT_EQ(RubberBandTool::getMode(), RubberBandTool::RectangleMode);

  struct Click {
    const char *name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    double factor;  // 0: scale 1; 1: the scale kept
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier,
                              shift = Qt::ShiftModifier, alt = Qt::AltModifier;
  // The less obvious rows are Shift winning over Ctrl, Alt being ignored, and the middle button
  // giving actual pixels with Ctrl alone but not with Ctrl and Shift.
  std::vector<Click> clicks = {
    {"left", Qt::LeftButton, none, 2},
    {"ctrl left", Qt::LeftButton, ctrl, 4},
    {"shift left", Qt::LeftButton, shift, 8},
    {"ctrl shift left", Qt::LeftButton, ctrl | shift, 8},
    {"alt left", Qt::LeftButton, alt, 2},
    {"right", Qt::RightButton, none, 0.5},
    {"ctrl right", Qt::RightButton, ctrl, 0.25},
    {"shift right", Qt::RightButton, shift, 0.125},
    {"ctrl shift right", Qt::RightButton, ctrl | shift, 0.125},
    {"middle", Qt::MiddleButton, none, 1},
    {"shift middle", Qt::MiddleButton, shift, 1},
    {"ctrl shift middle", Qt::MiddleButton, ctrl | shift, 1},
    {"ctrl middle", Qt::MiddleButton, ctrl, 0},
  };
  for (bool linked : {false, true}) {
    for (const Click &c : clicks) {
      SCOPED_TRACE(std::string(c.name) + (linked ? " linked" : " unlinked"));
      vp->setLinked(linked);
      other->setLinked(true);
      reset(vp, 0.8);
      reset(other, 0.3);
      // Recorded before the click changes the views. The same display position lies over different
      // cube points here, because the scales are 0.8 and 0.3.
      QPointF target = under(vp, 130, 95), otherTarget = under(other, 130, 95);
      // Press and release at one position make a point, not a rectangle, and so take the click
      // branch of rubberBandComplete.
      apply(vp->viewport(), {press(130, 95, c.button, c.modifiers),
                             release(130, 95, c.button, c.modifiers)});
      double expected = c.factor == 0 ? 1.0 : c.factor * 0.8;
      double otherExpected = !linked ? 0.3 : (c.factor == 0 ? 1.0 : c.factor * 0.3);
      EXPECT_DOUBLE_EQ(vp->scale(), expected);
      // Only a view with room to scroll both ways can bring the point to its middle.
      if (expected * 2000 > 800) {
        EXPECT_TRUE(near(middle(vp), target, std::min(expected, 0.8)));
      }
      EXPECT_DOUBLE_EQ(other->scale(), otherExpected);
      // 2000 is the cube's shorter side. Doubling 0.3 gives 1200 display pixels, enough to check
      // the middle; keeping 0.3 gives 600, and only the scale is checked.
      if (linked && otherExpected * 2000 > 800) {
        EXPECT_TRUE(near(middle(other), otherTarget, std::min(otherExpected, 0.3)));
      }
    }
  }
}

TEST_F(ZoomToolTest, DragsZoomTheRectangleToTheDisplay) {
  MdiCubeViewport *other = open(NavTest::cube(dir.file("other.cub"), 3000, 2000, 1), 400, 300);
  MdiCubeViewport *vp = open(NavTest::cube(dir.file("drag.cub"), 3000, 2000, 1));
  activate(vp);
  zoom->padAction()->trigger();
  vp->setLinked(true);
  other->setLinked(true);

  struct Drag {
    const char *name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    QPoint from, to;
    double ratio;       // 0: nothing happens
    double otherRatio;  // the other display is 400 x 300
  };
  // The rectangle of a drag from p to q is |q - p| pixels wide and high.
  std::vector<Drag> drags = {
    {"left 100 x 50", Qt::LeftButton, Qt::NoModifier, {50, 60}, {150, 110}, 4.0, 4.0},
    {"left backwards", Qt::LeftButton, Qt::NoModifier, {150, 110}, {50, 60}, 4.0, 4.0},
    {"right 100 x 50", Qt::RightButton, Qt::NoModifier, {50, 60}, {150, 110}, 0.25, 0.25},
    {"middle", Qt::MiddleButton, Qt::NoModifier, {50, 60}, {150, 110}, 4.0, 4.0},
    {"4 wide", Qt::LeftButton, Qt::NoModifier, {50, 60}, {54, 160}, 0, 0},
    {"4 high", Qt::LeftButton, Qt::NoModifier, {50, 60}, {150, 64}, 0, 0},
    {"5 wide", Qt::LeftButton, Qt::NoModifier, {50, 60}, {55, 160}, 4.0, 3.0},
    {"5 high", Qt::LeftButton, Qt::NoModifier, {50, 60}, {150, 65}, 4.0, 4.0},
  };
  for (const Drag &d : drags) {
    SCOPED_TRACE(d.name);
    reset(vp, 0.5);
    reset(other, 0.5);
    // The same arithmetic as in rubberBandComplete: from 50, 60 to 150, 110 the rectangle is 100 x
    // 50 and its centre 100, 85. Taking the smaller coordinate makes a backwards drag give the
    // same result.
    int w = std::abs(d.to.x() - d.from.x()), h = std::abs(d.to.y() - d.from.y());
    QPoint centre(std::min(d.from.x(), d.to.x()) + w / 2, std::min(d.from.y(), d.to.y()) + h / 2);
    QPointF target = under(vp, centre.x(), centre.y());
    QPointF otherTarget = under(other, centre.x(), centre.y());
    apply(vp->viewport(), {press(d.from.x(), d.from.y(), d.button, d.modifiers),
                           move((d.from.x() + d.to.x()) / 2, (d.from.y() + d.to.y()) / 2),
                           release(d.to.x(), d.to.y(), d.button, d.modifiers)});
    // With a side of 4 pixels the drag must do nothing, neither here nor in the linked viewport;
    // the rows with 5 lie just past that limit.
    if (d.ratio == 0) {
      EXPECT_DOUBLE_EQ(vp->scale(), 0.5);
      EXPECT_DOUBLE_EQ(other->scale(), 0.5);
      continue;
    }
    EXPECT_DOUBLE_EQ(vp->scale(), 0.5 * d.ratio);
    // The other display measures the same rectangle against its own size. For 5 x 100 the height
    // decides in both: 400 / 100 = 4 in the first, 300 / 100 = 3 in this one.
    EXPECT_DOUBLE_EQ(other->scale(), 0.5 * d.otherRatio);
    // Zoomed out, the whole cube fits and stays put; zoomed in, the centre moves.
    if (d.ratio > 1) {
      // The tolerance is that of the starting scale 0.5, two cube pixels, since the target was
      // read at that scale.
      EXPECT_TRUE(near(middle(vp), target, 0.5));
      EXPECT_TRUE(near(middle(other), otherTarget, 0.5));
    }
  }
  GuiTest::screenshot(window.get(), "zoom-tool-active");
}
