// The window tool in a viewer window: its menu and the Link button on the
// permanent tool bar, enablement for 0, 1 and 2 viewports, the Link check
// following the current viewport and its flag, Link All and Unlink All,
// Resize by the active container's size, the cursor mode for open and new
// viewports, and the workspace commands with their shortcuts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>

#include "NavigationToolTestSupport.h"
#include "BandTool.h"
#include "BlinkTool.h"
#include "HelpTool.h"
#include "PanTool.h"
#include "ToolPad.h"
#include "WindowTool.h"
#include "ZoomTool.h"

using namespace Orva;
using namespace ShellTest;

namespace {

  // Adds the window tool to the viewer window before any cube is opened, so every viewport of a
  // test arrives through the tool's workspace connections.
  class WindowToolTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        // The base set-up comes first because the next line already uses its window.
        NavTest::ViewerFixture::SetUp();
        tool = new WindowTool(window.get());
        tool->addTo(window.get());
        show();
      }

      // Makes a cube file under the given name and opens it, w and h being handed to open(). Use a
      // different name for each cube in a test, as the name is also the file's name in the test
      // directory.
      MdiCubeViewport *openOne(const std::string &name, int w = 300, int h = 200) {
        return open(NavTest::cube(dir.file(name), 300, 200, 1), w, h);
      }

      // This list and the next repeat the two groups in WindowTool::updateTool; an action moved
      // between the groups there has to move here as well.
      std::vector<QAction *> always() const {
        return {tool->cascadeAction(), tool->tileAction(), tool->resizeAction(),
                tool->closeAction(), tool->closeAllAction(), tool->changeCursorAction()};
      }
      std::vector<QAction *> several() const {
        return {tool->nextAction(), tool->prevAction(), tool->linkAction(),
                tool->linkAllAction(), tool->unlinkAllAction()};
      }

      WindowTool *tool = nullptr;
  };
}


TEST_F(WindowToolTest, MenuAndPermanentToolBar) {
  QStringList menu;
  // Separators are written as "-", so a single comparison covers the texts, their order and the
  // grouping.
  for (QAction *a : window->getMenu("&Window")->actions()) menu << (a->isSeparator() ? "-" : a->text());
  // The cursor entry offers the arrow because the crosshair is the mode at the start.
  EXPECT_EQ(menu, QStringList({"&Cascade", "&Tile", "Resize", "-", "Change cursor to arrow.", "-",
                               "&Next", "&Prev", "Close", "Close All", "-", "&Link", "&Link All",
                               "&Unlink All"}));
  EXPECT_TRUE(window->permanentToolBar()->actions().contains(tool->linkAction()));
  struct Key {
    QAction *action;
    QKeySequence key;
  };
  // Pairs each action with its key; Cascade, Tile, Resize and the cursor switch have no shortcut
  // and are left out.
  for (Key k : std::vector<Key>{{tool->prevAction(), QKeySequence(Qt::Key_F6)},
                                {tool->nextAction(), QKeySequence(Qt::Key_F5)},
                                {tool->closeAction(), QKeySequence(Qt::Key_F3)},
                                {tool->closeAllAction(), QKeySequence(Qt::CTRL + Qt::Key_F3)},
                                {tool->linkAction(), QKeySequence(Qt::CTRL + Qt::Key_L)},
                                {tool->linkAllAction(), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_L)},
                                {tool->unlinkAllAction(), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_U)}}) {
    SCOPED_TRACE(k.action->text().toStdString());
    EXPECT_EQ(k.action->shortcut(), k.key);
  }
  // Nothing has triggered the tool: its constructor activates it.
  EXPECT_TRUE(tool->isActive());
  EXPECT_TRUE(tool->linkAction()->isCheckable());
  EXPECT_EQ(tool->linkAction()->toolTip(), "Link viewports");
  EXPECT_TRUE(tool->linkAction()->whatsThis().contains(tool->iconDirectory() + "/linked.png"));
  EXPECT_TRUE(tool->linkAction()->whatsThis().contains(
    "<p><b>Tools using Link:</b> Zoom, Pan, Blink, and Advanced Tracking </p>"));
}

// Goes up from no viewport to three and back down to none, checking both groups of actions and the
// Link check on the way.
TEST_F(WindowToolTest, EnablementByViewportCount) {
  struct State {
    int viewports;
    bool always, several;
  };
  std::vector<MdiCubeViewport *> views;
  // The states build on each other: viewports stay open between rounds, so the numbers must not
  // decrease.
  for (State s : std::vector<State>{{0, false, false}, {1, true, false}, {2, true, true},
                                    {3, true, true}}) {
    SCOPED_TRACE(s.viewports);
    // Opens only what is lacking: in the round for 2, views already holds v0.cub, so just v1.cub
    // is added.
    while ((int) views.size() < s.viewports) {
      views.push_back(openOne("v" + std::to_string(views.size()) + ".cub"));
    }
    for (QAction *a : always()) EXPECT_EQ(a->isEnabled(), s.always) << a->text().toStdString();
    for (QAction *a : several()) EXPECT_EQ(a->isEnabled(), s.several) << a->text().toStdString();
    if (s.viewports == 0) {
      EXPECT_FALSE(tool->linkAction()->isChecked());
      // Disabled shortcuts do nothing.
      QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
      EXPECT_FALSE(tool->linkAction()->isChecked());
    }
  }

  // Link follows the current viewport's flag.
  views[0]->setLinked(true);
  // The flag was set while another viewport was current, so the check learns of it only now, when
  // updateTool reads isLinked().
  activate(views[0]);
  EXPECT_TRUE(tool->linkAction()->isChecked());
  activate(views[1]);
  EXPECT_FALSE(tool->linkAction()->isChecked());
  EXPECT_FALSE(views[1]->isLinked());
  // Unchecking Link for views[1] emits toggled(false). This flag staying set shows that the signal
  // no longer reaches the viewport that was current before.
  EXPECT_TRUE(views[0]->isLinked());

  // Toggling Link changes only the current viewport; its flag changed elsewhere comes back.
  tool->linkAction()->trigger();
  // The trigger flips the check, and toggled carries the new value to the connected viewport,
  // views[1].
  EXPECT_TRUE(views[1]->isLinked());
  EXPECT_FALSE(views[2]->isLinked());
  views[1]->setLinked(false);
  // The way back: setLinked makes the viewport emit linkChanging, which unchecks the action.
  EXPECT_FALSE(tool->linkAction()->isChecked());

  tool->linkAllAction()->trigger();
  for (MdiCubeViewport *vp : views) EXPECT_TRUE(vp->isLinked());
  // views[1] is still the current viewport, so its change is the one that moves the check.
  EXPECT_TRUE(tool->linkAction()->isChecked());
  tool->unlinkAllAction()->trigger();
  for (MdiCubeViewport *vp : views) EXPECT_FALSE(vp->isLinked());
  EXPECT_FALSE(tool->linkAction()->isChecked());

  // Closing down to one viewport disables the stepping and linking actions again.
  tool->closeAction()->trigger();
  // Each trigger closes the sub-window active at that moment, so two of them take the count from
  // three to one.
  tool->closeAction()->trigger();
  QCoreApplication::processEvents();
  // Stops the test on any other count, since the checks below describe exactly one open viewport.
  ASSERT_EQ(window->workspace()->cubeViewportList()->size(), 1u);
  for (QAction *a : several()) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  tool->closeAllAction()->trigger();
  QCoreApplication::processEvents();
  for (QAction *a : always()) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
}

// Steps once round the three sub-windows and then one step back.
TEST_F(WindowToolTest, NextAndPrevStepThroughTheSubWindows) {
  MdiCubeViewport *a = openOne("a.cub");
  MdiCubeViewport *b = openOne("b.cub");
  MdiCubeViewport *c = openOne("c.cub");
  activate(a);
  // Holds the viewport the tool regards as current after each step.
  std::vector<MdiCubeViewport *> seen;
  for (int i = 0; i < 3; i++) {
    tool->nextAction()->trigger();
    QCoreApplication::processEvents();
    seen.push_back(tool->cubeViewport());
  }
  EXPECT_EQ(seen.back(), a);
  EXPECT_NE(seen[0], a);
  // The order of b and c is left open: it is enough that the first two steps reach different
  // viewports and the third comes back to a.
  EXPECT_NE(seen[0], seen[1]);
  tool->prevAction()->trigger();
  QCoreApplication::processEvents();
  // From a, one step back must give the viewport seen just before it. If the steps went b, c, a,
  // that is c.
  EXPECT_EQ(tool->cubeViewport(), seen[1]);
  (void) b;
  (void) c;
}

// Uses three different sizes, so that a sub-window resized by mistake would show.
TEST_F(WindowToolTest, ResizeGivesLinkedSubWindowsTheActiveContainerSize) {
  MdiCubeViewport *a = openOne("a.cub", 350, 250);
  MdiCubeViewport *b = openOne("b.cub", 200, 150);
  MdiCubeViewport *c = openOne("c.cub", 260, 180);
  activate(a);
  // Taken before any resize; this inner size of the active sub-window is what the linked ones
  // should get.
  QSize container = a->parentWidget()->size();
  QSize subA = subWindowOf(a)->size(), subB = subWindowOf(b)->size(), subC = subWindowOf(c)->size();
  // The frame must make the sub-window differ from its container, or the last part of the test
  // could not tell a resized sub-window from an untouched one.
  ASSERT_NE(container, subA);

  // Nothing linked: nothing changes.
  tool->resizeAction()->trigger();
  EXPECT_EQ(subWindowOf(b)->size(), subB);
  EXPECT_EQ(subWindowOf(a)->size(), subA);

  // The active viewport unlinked: only the linked sub-windows change.
  b->setLinked(true);
  tool->resizeAction()->trigger();
  // The size comes from the current viewport whether or not it is linked; its own link flag only
  // decides whether it is resized too.
  EXPECT_EQ(subWindowOf(b)->size(), container);
  EXPECT_EQ(subWindowOf(c)->size(), subC);
  EXPECT_EQ(subWindowOf(a)->size(), subA);

  // Linked itself, the active sub-window takes its own container's size.
  a->setLinked(true);
  tool->resizeAction()->trigger();
  EXPECT_EQ(subWindowOf(a)->size(), container);
  // c is never linked, so it keeps its first size through all three calls.
  EXPECT_EQ(subWindowOf(c)->size(), subC);
}

// Covers both ways a viewport gets its cursor: changeCursor for those already open, and the
// workspace's cubeViewportAdded signal for new ones.
TEST_F(WindowToolTest, CursorModeForOpenAndNewViewports) {
  MdiCubeViewport *a = openOne("a.cub");
  MdiCubeViewport *b = openOne("b.cub");
  // No switch has happened yet, so this crosshair was set as each viewport was added.
  for (MdiCubeViewport *vp : {a, b}) EXPECT_EQ(vp->viewport()->cursor().shape(), Qt::CrossCursor);
  tool->changeCursorAction()->trigger();
  EXPECT_EQ(tool->changeCursorAction()->text(), "Change cursor to crosshair.");
  for (MdiCubeViewport *vp : {a, b}) EXPECT_EQ(vp->viewport()->cursor().shape(), Qt::ArrowCursor);
  MdiCubeViewport *c = openOne("c.cub");
  // c was opened after the switch, so only the signal can have given it the arrow.
  EXPECT_EQ(c->viewport()->cursor().shape(), Qt::ArrowCursor);
  tool->changeCursorAction()->trigger();
  EXPECT_EQ(tool->changeCursorAction()->text(), "Change cursor to arrow.");
  for (MdiCubeViewport *vp : {a, b, c}) EXPECT_EQ(vp->viewport()->cursor().shape(), Qt::CrossCursor);
}

// Links one viewport by the action and another by the shortcut, then takes a picture with a third
// left unlinked for contrast.
TEST_F(WindowToolTest, TwoLinkedSubWindowsOnScreen) {
  MdiCubeViewport *a = openOne("a.cub", 300, 200);
  MdiCubeViewport *b = openOne("b.cub", 300, 200);
  openOne("c.cub", 300, 200);
  tool->tileAction()->trigger();
  activate(a);
  tool->linkAction()->trigger();
  activate(b);
  // The shortcut works only while Link is enabled, which needs the several viewports opened above.
  QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_TRUE(a->isLinked());
  EXPECT_TRUE(b->isLinked());
  // QIcon has no equality operator, so the cache keys are compared instead.
  EXPECT_EQ(subWindowOf(a)->windowIcon().cacheKey(), MdiCubeViewport::linkedIcon().cacheKey());
  GuiTest::screenshot(window.get(), "window-tool-two-linked");
}

// Puts the window tool beside other tools and checks that menus, permanent tool bar and tool pad
// each hold the right actions. The order in which the tools are added matters for the tool bar
// checks below; the window tool comes first, from the fixture.
TEST_F(WindowToolTest, SevenToolsInOneWindow) {
  ZoomTool *zoom = new ZoomTool(window.get());
  zoom->addTo(window.get());
  PanTool *pan = new PanTool(window.get());
  pan->addTo(window.get());
  BandTool *band = new BandTool(window.get());
  band->addTo(window.get());
  BlinkTool *blink = new BlinkTool(window.get());
  blink->addTo(window.get());
  HelpTool *help = new HelpTool(window.get());
  help->addTo(window.get());

  auto texts = [this](const char *menu) {
    QStringList out;
    for (QAction *a : window->getMenu(menu)->actions()) out << (a->isSeparator() ? "-" : a->text());
    return out;
  };
  EXPECT_EQ(texts("&View"), QStringList({"&Fit in Window", "&Actual Pixels", "Zoom In", "Zoom Out",
                                         "&Pan Left", "&Pan Right", "&Pan Up", "&Pan Down"}));
  // 11 actions and 3 separators; MenuAndPermanentToolBar checks the entries themselves.
  EXPECT_EQ(texts("&Window").size(), 14);
  EXPECT_EQ(texts("&Options"), QStringList({"&Blink ..."}));
  EXPECT_EQ(texts("&Help"), QStringList({"&What's This?", "About " + QCoreApplication::applicationName()}));

  QList<QAction *> permanent = window->permanentToolBar()->actions();
  // This has to come before the order checks: indexOf gives -1 for a missing action, and -1 would
  // pass as being further left.
  for (QAction *a : {tool->linkAction(), blink->blinkAction(), help->whatsThisAction()}) {
    EXPECT_TRUE(permanent.contains(a)) << a->text().toStdString();
  }
  EXPECT_LT(permanent.indexOf(tool->linkAction()), permanent.indexOf(blink->blinkAction()));
  EXPECT_LT(permanent.indexOf(blink->blinkAction()), permanent.indexOf(help->whatsThisAction()));

  QList<QAction *> pad = window->toolPad()->actions();
  for (Tool *t : std::vector<Tool *>{zoom, pan, band}) {
    // A null action would make the lookup in the next line meaningless, so the test stops here.
    ASSERT_NE(t->padAction(), nullptr);
    EXPECT_TRUE(pad.contains(t->padAction()));
  }
  // These three have no button on the tool pad; they are reached through the menus and the
  // permanent tool bar.
  for (Tool *t : std::vector<Tool *>{tool, blink, help}) EXPECT_EQ(t->padAction(), nullptr);

  // One pad tool at a time; the window tool stays active throughout.
  zoom->padAction()->trigger();
  pan->padAction()->trigger();
  // Zoom was activated just before, so it must have given way when Pan was triggered.
  EXPECT_FALSE(zoom->isActive());
  EXPECT_TRUE(pan->isActive());
  EXPECT_TRUE(tool->isActive());
  // Adding the blink tool does not activate it, and nothing here triggers its action.
  EXPECT_FALSE(blink->isActive());
}
