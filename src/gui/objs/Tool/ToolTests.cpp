// The tool base and the tool pad: joining a viewer window (pad, tool bars,
// menus), the exclusive pad group, routing of mouse, scale and rubber-band
// signals to the active tool only, restretch requests to every tool,
// following the workspace's viewport, and activation edge cases.
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

#include "Cube.h"
#include "NavigationToolTestSupport.h"
#include "ZoomTool.h"
#include "WindowTool.h"
#include "StretchTool.h"
#include "StatisticsTool.h"
#include "SpectralPlotTool.h"
#include "SpecialPixelTool.h"
#include "SpatialPlotTool.h"
#include "ScatterPlotConfigDialog.h"
#include "ScatterPlotTool.h"
#include "PanTool.h"
#include "MeasureTool.h"
#include "HistogramTool.h"
#include "FindTool.h"
#include "EditTool.h"
#include "BlinkTool.h"
#include "BandTool.h"
#include "AdvancedTrackTool.h"
#include "Filename.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "MdiCubeViewport.h"
#include "OrvaTestSupport.h"
#include "RubberBandTool.h"
#include "Tool.h"
#include "ToolPad.h"
#include "ViewerShellTestSupport.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

using namespace Orva;
using namespace ShellTest;

namespace {

  //! A tool with a pad action, a tool-bar widget and menu entries, counting its hooks.
  class PadTool : public Tool {
    public:
      // With onPad false the tool has neither a pad action nor a tool-bar widget. The parent is
      // null, so each test hands the tool to a window with setParent.
      PadTool(const QString &name, const QString &menu = QString(), bool onPad = true)
        : Tool(nullptr), m_name(name), m_menu(menu), m_onPad(onPad) {}

      void updateTool() override { updates++; }
      using Tool::addTo;
      // Declaring this overload alone would hide the other addTo overloads; the using line above
      // keeps addTo(window) callable on a PadTool.
      void addTo(QMenu *menu) override { menu->addAction(m_name); }

      int presses = 0, releases = 0, moves = 0, scales = 0, bands = 0, measures = 0;
      int stretches = 0, connects = 0, disconnects = 0, rubberBands = 0, updates = 0;
      // Null here and -1 for the band mean that no restretch request has arrived yet.
      MdiCubeViewport *stretchedViewport = nullptr;
      int stretchedBand = -1;

    protected:
      QAction *toolPadAction(ToolPad *pad) override {
        if (!m_onPad) return nullptr;
        QAction *action = new QAction(pad);
        action->setText(m_name);
        return action;
      }
      QWidget *createToolBarWidget(QStackedWidget *parent) override {
        // Null keeps the tool out of the shared stack, which is why JoinsTheWindow counts three
        // widgets for four tools.
        return m_onPad ? new QLabel(m_name, parent) : nullptr;
      }
      QString menuName() const override { return m_menu; }
      // Unlike the base hooks, these overrides only count and emit no clearWarningSignal.
      void mouseButtonPress(QPoint, Qt::MouseButton) override { presses++; }
      void mouseButtonRelease(QPoint, Qt::MouseButton) override { releases++; }
      // Counts only the overload without a button; the viewport's other mouseMove signal still
      // goes to the empty base hook.
      void mouseMove(QPoint) override { moves++; }
      void scaleChanged() override { scales++; }
      void rubberBandComplete() override { bands++; }
      void updateMeasure() override { measures++; }
      void stretchRequested(MdiCubeViewport *vp, int band) override {
        stretches++;
        stretchedViewport = vp;
        stretchedBand = band;
      }
      // The base calls this only when there is a viewport to connect, so connects stays 0 for a
      // tool activated without one.
      void addConnections(MdiCubeViewport *) override { connects++; }
      void removeConnections(MdiCubeViewport *) override { disconnects++; }
      // Does not call the base, so activating a PadTool leaves the shared rubber band's state as
      // it is.
      void enableRubberBandTool() override { rubberBands++; }

    private:
      QString m_name, m_menu;
      bool m_onPad;
  };

  // Gives each test a shown window and one small open cube, which all viewports of the test share.
  class ToolTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // No widget can be created before the application object exists, so this has to come
        // first.
        GuiTest::application();
        GuiTest::setDataArea();
        iException::Clear();
        window.reset(new ViewportMainWindow("tooltest"));
        window->show();
        cube.open(gradientCube(dir.file("tools.cub"), 30, 30, 2), "r");
      }

      void TearDown() override {
        // The window goes first, while the cube its viewports use is still open, and any error
        // raised on the way is cleared after it. A test that already reset the window is fine, as
        // resetting an empty pointer does nothing.
        window.reset();
        iException::Clear();
      }

      // Each call adds another viewport on the same cube. Tools that joined the window beforehand
      // have it as their current viewport on return; tools added later must be given one.
      MdiCubeViewport *openViewport() {
        MdiCubeViewport *vp = window->workspace()->addCubeViewport(&cube);
        loaded(vp);
        return vp;
      }

      // Members are destroyed in reverse order: the window, then the cube, then the directory
      // holding the cube's file. Keep this order when adding members.
      OrvaTest::TempDir dir;
      Cube cube;
      std::unique_ptr<ViewportMainWindow> window;
  };
}


// Covers the joining steps for three full tools and one that offers neither menu, pad action nor
// widget.
TEST_F(ToolTest, JoinsTheWindow) {
  PadTool *a = new PadTool("A", "&View");
  PadTool *b = new PadTool("B", "&View");
  PadTool *c = new PadTool("C", "&Options");
  PadTool *plain = new PadTool("plain", QString(), false);
  for (PadTool *t : {a, b, c, plain}) {
    // The window now owns the tool and deletes it when it is reset, so the tests never delete
    // these tools.
    t->setParent(window.get());
    t->addTo(window.get());
  }
  // One menu per name, in the order first asked for, holding every tool's entries.
  QList<QAction *> menus = window->menuBar()->actions();
  // An assertion rather than an expectation, because the next lines index the list.
  ASSERT_EQ(menus.size(), 2);
  EXPECT_EQ(menus[0]->text(), "&View");
  EXPECT_EQ(menus[1]->text(), "&Options");
  EXPECT_EQ(window->getMenu("&View")->actions().size(), 2);

  // Pad actions are checkable members of the pad and its exclusive group.
  ToolPad *pad = window->toolPad();
  // Four tools joined but plain returned no action, which leaves three.
  EXPECT_EQ(pad->actions().size(), 3);
  EXPECT_TRUE(pad->actionGroup()->isExclusive());
  EXPECT_EQ(pad->actionGroup()->actions().size(), 3);
  EXPECT_TRUE(a->padAction()->isCheckable());
  EXPECT_EQ(plain->padAction(), nullptr);

  // All tool-bar widgets share one stack on the window's "Active Tool" bar.
  QStackedWidget *stack = Tool::activeToolBarStack();
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->parentWidget(), window->activeToolBar());
  EXPECT_EQ(stack->count(), 3);
  EXPECT_EQ(a->toolBarWidget()->parentWidget(), stack);
  // Joining alone does not enable the widget; that takes activation and a viewport.
  EXPECT_FALSE(a->toolBarWidget()->isEnabled());
}

TEST_F(ToolTest, PadActivatesOneToolAtATime) {
  PadTool *a = new PadTool("A");
  PadTool *b = new PadTool("B");
  a->setParent(window.get());
  b->setParent(window.get());
  a->addTo(window.get());
  b->addTo(window.get());
  MdiCubeViewport *vp = openViewport();
  QWidget *area = vp->viewport();

  // Goes the way a click does: trigger checks the action, and its toggled signal calls
  // activate(true).
  a->padAction()->trigger();
  EXPECT_TRUE(a->isActive());
  EXPECT_EQ(a->connects, 1);
  EXPECT_EQ(a->rubberBands, 1);
  EXPECT_TRUE(a->toolBarWidget()->isEnabled());
  EXPECT_EQ(Tool::activeToolBarStack()->currentWidget(), a->toolBarWidget());
  apply(area, {press(5, 5), move(6, 6), release(6, 6)});
  vp->setScale(2.0);
  // The band's signals are emitted by hand on the shared instance, so no drag is needed and any
  // tool still connected to it would count them.
  emit RubberBandTool::getInstance()->bandingComplete();
  emit RubberBandTool::getInstance()->measureChange();
  EXPECT_EQ(a->presses, 1);
  EXPECT_EQ(a->releases, 1);
  EXPECT_EQ(a->moves, 1);
  // Only a lower bound: the test does not fix how many signals one setScale sends.
  EXPECT_GE(a->scales, 1);
  EXPECT_EQ(a->bands, 1);
  EXPECT_EQ(a->measures, 1);
  // Counters never go below zero, so a zero sum proves that each of them is zero.
  EXPECT_EQ(b->presses + b->moves + b->scales + b->bands + b->measures, 0);

  // The exclusive group unchecks A's action, and that alone deactivates A; nothing here calls A
  // directly.
  b->padAction()->trigger();
  EXPECT_FALSE(a->isActive());
  EXPECT_FALSE(a->padAction()->isChecked());
  EXPECT_FALSE(a->toolBarWidget()->isEnabled());
  EXPECT_EQ(a->disconnects, 1);
  EXPECT_TRUE(b->isActive());
  EXPECT_EQ(Tool::activeToolBarStack()->currentWidget(), b->toolBarWidget());
  apply(area, {press(5, 5), release(6, 6)});
  emit RubberBandTool::getInstance()->bandingComplete();
  // Still 1 from the first round, so the second press and band signal reached only B.
  EXPECT_EQ(a->presses, 1);
  EXPECT_EQ(a->bands, 1);
  EXPECT_EQ(b->presses, 1);
  EXPECT_EQ(b->bands, 1);
  // The rubber band is one shared instance and outlives this window, so it is switched off for the
  // tests that follow.
  RubberBandTool::disable();
}

// Neither tool is activated here: restretch connections are made by registerTool when a viewport
// is added, not by activation.
TEST_F(ToolTest, RestretchRequestsReachEveryTool) {
  PadTool *a = new PadTool("A");
  PadTool *b = new PadTool("B");
  a->setParent(window.get());
  b->setParent(window.get());
  a->addTo(window.get());
  b->addTo(window.get());
  MdiCubeViewport *vp = openViewport();
  EXPECT_EQ(vp->registeredTools().size(), 3);  // the track tool and the two
  // Requests sent while the viewport was being opened would otherwise be counted as well.
  a->stretches = b->stretches = 0;
  emit vp->requestRestretch(vp, 2);
  // Exactly one call also shows that the viewport was connected once per tool.
  EXPECT_EQ(a->stretches, 1);
  EXPECT_EQ(b->stretches, 1);
  EXPECT_EQ(a->stretchedViewport, vp);
  EXPECT_EQ(b->stretchedBand, 2);
}

TEST_F(ToolTest, FollowsTheWorkspaceViewport) {
  PadTool *a = new PadTool("A");
  a->setParent(window.get());
  a->addTo(window.get());

  // Active without a viewport: checked, no connections, its widget disabled.
  a->activate(true);
  EXPECT_TRUE(a->isActive());
  EXPECT_TRUE(a->padAction()->isChecked());
  // With a null viewport addViewportConnections returns before it reaches the addConnections hook.
  EXPECT_EQ(a->connects, 0);
  EXPECT_FALSE(a->toolBarWidget()->isEnabled());

  QSignalSpy changed(a, &Tool::viewportChanged);
  MdiCubeViewport *first = openViewport();
  EXPECT_EQ(a->cubeViewport(), first);
  // Being already active, the tool connects as soon as the viewport arrives. A further
  // announcement of the same viewport takes the early return, so the count stays at 1.
  EXPECT_EQ(a->connects, 1);
  EXPECT_TRUE(a->toolBarWidget()->isEnabled());
  EXPECT_GE(changed.count(), 1);

  MdiCubeViewport *second = openViewport();
  EXPECT_EQ(a->cubeViewport(), second);
  // Moving from the first viewport to the second disconnects once; the arrival of the first caused
  // no disconnect, since there was nothing to leave.
  EXPECT_EQ(a->disconnects, 1);
  changed.clear();
  int updates = a->updates;
  a->setCubeViewport(second);
  EXPECT_EQ(changed.count(), 0);
  // Setting the current viewport again refreshes the tool exactly once and signals no change.
  EXPECT_EQ(a->updates, updates + 1);

  // The viewport that is no longer current is not connected to the tool.
  emit first->mouseButtonPress(QPoint(5, 5), Qt::LeftButton);
  EXPECT_EQ(a->presses, 0);
  apply(second->viewport(), {press(5, 5)});
  EXPECT_EQ(a->presses, 1);

  // Clicking into the first viewport activates its sub-window and makes it current.
  apply(first->viewport(), {press(5, 5)});
  EXPECT_EQ(a->cubeViewport(), first);
  // The press that makes the first viewport current is counted too (1 becomes 2), so the switch is
  // finished before that viewport emits its press signal.
  EXPECT_EQ(a->presses, 2);
  // Index 1 is the sub-window of the second viewport; activating it from code has to move the tool
  // just as a click does.
  window->workspace()->setActiveSubWindow(window->workspace()->subWindowList()[1]);
  EXPECT_EQ(a->cubeViewport(), second);
}

TEST_F(ToolTest, ActivationEdges) {
  PadTool *a = new PadTool("A");
  a->setParent(window.get());
  QSignalSpy clear(a, &Tool::clearWarningSignal);
  // Before joining a workspace the tool hands out its shared empty list, not null.
  EXPECT_TRUE(a->cubeViewportList()->empty());
  a->activate(false);
  // Switching off an inactive tool takes neither branch of activate, so nothing is emitted.
  EXPECT_EQ(clear.count(), 0);

  a->addTo(window.get());
  openViewport();
  // Called directly while its action is unchecked, the steps run once.
  a->activate(true);
  // activate(true) checks the action, whose toggled signal calls activate again; without the
  // m_activating guard this count could be 2.
  EXPECT_EQ(a->connects, 1);
  EXPECT_EQ(a->rubberBands, 1);
  EXPECT_EQ(clear.count(), 0);
  a->activate(true);
  // Going from inactive to active emits nothing; the repeated call on an active tool emits the
  // first signal, and switching off below emits the second.
  EXPECT_EQ(clear.count(), 1);
  EXPECT_EQ(a->connects, 1);
  a->activate(false);
  EXPECT_EQ(clear.count(), 2);
  EXPECT_EQ(a->disconnects, 1);
  EXPECT_FALSE(a->padAction()->isChecked());
  EXPECT_EQ(a->cubeViewportList()->size(), 1u);

  // A tool without a pad action is switched by its own code only, and its
  // activation leaves the rubber band alone.
  PadTool *plain = new PadTool("plain", QString(), false);
  plain->setParent(window.get());
  plain->addTo(window.get());
  // The viewport was opened before this tool joined, so the added signal passed it by and the
  // viewport is set by hand.
  plain->setCubeViewport(window->workspace()->cubeViewportList()->at(0));
  plain->activate(true);
  EXPECT_EQ(plain->connects, 1);
  EXPECT_EQ(plain->rubberBands, 0);
}

// Uses the plain base class, joined to the workspace only, so it has no pad action and no widget.
TEST_F(ToolTest, DefaultHooksClearWarnings) {
  Tool tool(nullptr);
  tool.addTo(window->workspace());
  MdiCubeViewport *vp = openViewport();
  tool.activate(true);
  // The spy starts after activation, so it sees only what the mouse events cause.
  QSignalSpy clear(&tool, &Tool::clearWarningSignal);
  apply(vp->viewport(), {press(5, 5), release(5, 5), doubleClick(6, 6)});
  // The press and the release give one signal each, as in PadActivatesOneToolAtATime, so the
  // double click accounts for the other four.
  EXPECT_EQ(clear.count(), 6);
  // Comes after the count, because switching off emits the signal once more.
  tool.activate(false);
}

TEST_F(ToolTest, ToolPadGroup) {
  QWidget parent;
  // The pad lives on the stack and has a parent, so the parent is declared first: the pad is then
  // destroyed first and has left the parent's children before the parent deletes them.
  ToolPad pad("Tool Pad", &parent);
  EXPECT_EQ(pad.windowTitle(), "Tool Pad");
  EXPECT_EQ(pad.iconSize(), QSize(22, 22));
  // The group belongs to the pad's parent, not to the pad itself; without a parent, as for the
  // loose pad below, it has no owner.
  EXPECT_EQ(pad.actionGroup()->parent(), &parent);
  EXPECT_TRUE(pad.actionGroup()->isExclusive());
  ToolPad loose("Example Tool Pad", nullptr);
  EXPECT_EQ(loose.actionGroup()->parent(), nullptr);
}

TEST_F(ToolTest, SurvivesItsViewportAndItsWindow) {
  // A tool that no workspace reaches keeps a viewport that is then deleted.
  PadTool *a = new PadTool("A");
  a->setParent(window.get());
  a->addTo(window.get());
  MdiCubeViewport *vp = openViewport();
  // This tool never joins the workspace, so no signal can change its viewport; only the guarded
  // pointer can turn it null.
  Tool loose(nullptr);
  loose.setCubeViewport(vp);
  loose.activate(true);
  for (QMdiSubWindow *w : window->workspace()->subWindowList()) w->close();
  // Objects handed to deleteLater go only when their DeferredDelete event is delivered, and
  // processEvents does not do that outside a running event loop, so these events are sent
  // explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  EXPECT_EQ(loose.cubeViewport(), nullptr);
  EXPECT_EQ(a->cubeViewport(), nullptr);
  // Both tools now hold a null viewport, and switching them off or on must not touch the deleted
  // one.
  loose.activate(false);
  a->activate(true);
  a->activate(false);

  // The shared tool-bar stack of a window that is gone is made anew on the next window.
  window.reset();
  // The stack was a child of the old window's tool bar and went with it, which the guarded static
  // pointer reports as null.
  EXPECT_EQ(Tool::activeToolBarStack(), nullptr);
  ViewportMainWindow next("next");
  PadTool *b = new PadTool("B");
  b->setParent(&next);
  b->addTo(&next);
  ASSERT_NE(Tool::activeToolBarStack(), nullptr);
  EXPECT_EQ(Tool::activeToolBarStack()->parentWidget(), next.activeToolBar());
  // A count of 1 shows a fresh stack holding only B's widget, with nothing carried over from the
  // first window.
  EXPECT_EQ(Tool::activeToolBarStack()->count(), 1);
}

TEST(ToolIcons, EveryIconTheInteractiveClassesLoadIsInstalled) {
  // Every picture file named in the interactive classes' sources (tool pads, tool
  // bars, menus, dialogs, plot windows), as "/name.png", "name.png" or ".../icons/name.png".
  const std::regex named("(?:\"/?|icons/)([A-Za-z0-9_+-]+\\.png)");
  // The file chooser's proposed output name is not a picture the library loads.
  const std::set<std::string> notIcons = {"untitled.png"};
  // A set, so an icon named in several sources is checked once.
  std::set<std::string> icons;
  QDirIterator it(QString::fromStdString(OrvaTest::sourceDir() + "/src/gui/objs"),
                  {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QString path = it.next();
    // Test sources may name pictures the library itself never loads, and this one names several.
    if (path.endsWith("Tests.cpp")) continue;
    std::ifstream in(path.toStdString());
    std::stringstream text;
    text << in.rdbuf();
    // Kept in a variable because the regex iterators below point into the string and need it to
    // live as long as the loop.
    std::string source = text.str();
    for (std::sregex_iterator m(source.begin(), source.end(), named), end; m != end; ++m) {
      // Group 1 is the bare file name: both "/undo.png" and "$base/icons/undo.png" in a source
      // give undo.png.
      if (!notIcons.count((*m)[1])) icons.insert((*m)[1]);
    }
  }
  // The tools' own icons are among them.
  for (const char *name : {"stretch_global.png", "undo.png", "histogram.png", "scatterplot.png",
                           "spectral_plot.png", "guiRun.png", "plot_table.png", "view_tree.png"}) {
    // Guards the scan itself: if it found no files or no names, the loop below would check nothing
    // and still pass.
    EXPECT_TRUE(icons.count(name)) << name;
  }

  // The installed data area holds each, as the picture Qt reads.
  const QString folder = QString::fromStdString(Filename("$base/icons").Expanded());
  for (const std::string &name : icons) {
    QString file = folder + "/" + QString::fromStdString(name);
    EXPECT_TRUE(QFileInfo(file).isFile()) << "missing " << name;
    // Checked apart from the file's existence, since a file can be present and still not decode as
    // an image.
    EXPECT_FALSE(QImage(file).isNull()) << "unreadable " << name;
  }
}

namespace {
  // Adds nothing to the fixture; it only gives the test below its own suite name.
  class ToolPadIcons : public NavTest::ViewerFixture {};
}

TEST_F(ToolPadIcons, EveryToolPadButtonShowsItsIcon) {
  QList<Tool *> tools = {new BandTool(window.get()), new ZoomTool(window.get()),
                         new PanTool(window.get()), new StretchTool(window.get()),
                         new FindTool(window.get()), new BlinkTool(window.get()),
                         new EditTool(window.get()), new MeasureTool(window.get()),
                         new SpecialPixelTool(window.get()), new SpatialPlotTool(window.get()),
                         new SpectralPlotTool(window.get()), new ScatterPlotTool(window.get()),
                         new HistogramTool(window.get()), new StatisticsTool(window.get())};
  // Tools join before the window is shown, so the pad is laid out with all its buttons.
  for (Tool *tool : tools) tool->addTo(window.get());
  show();
  QList<QToolButton *> buttons = window->toolPad()->findChildren<QToolButton *>();
  int shown = 0;
  for (QAction *action : window->toolPad()->actions()) {
    // Adds the tool tip to any failure below, to tell which action it was.
    SCOPED_TRACE(action->toolTip().toStdString());
    // An icon made from a file name is not null even when the file is absent, so the test asks for
    // a pixmap, which is.
    EXPECT_FALSE(action->icon().pixmap(22, 22).isNull());
    // The button shows the picture, never the action's words instead.
    for (QToolButton *b : buttons) {
      // The pad also has tool buttons of its own, such as the one for overflowing items, which
      // belong to no action in the list.
      if (b->defaultAction() != action) continue;
      shown++;
      EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
      EXPECT_FALSE(b->icon().isNull());
    }
  }
  int onPad = 0;
  for (Tool *tool : tools) onPad += tool->padAction() ? 1 : 0;
  // Equal totals mean that no pad action went without a button and none was counted twice.
  EXPECT_EQ(shown, onPad);
  // Of the 14 tools up to two may lack a pad action; the bound also keeps the equality above from
  // passing at 0 and 0.
  EXPECT_GE(onPad, 12);
  GuiTest::screenshot(window->toolPad(), "ToolPad-every-tool");
}
