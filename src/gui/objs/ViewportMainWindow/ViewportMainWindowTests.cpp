// The viewer main window: its layout of workspace, tool bars, tool pad and
// status bar; menus by name; the close request; the "state" file and the
// restoring of geometry and tool-bar layout in a fresh home; warnings; and
// a whole session: two generated cubes, a test tool driven through the pad
// that draws every rubber-band kind with QTest input, with screenshots.
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QCursor>
#include <QTest>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>

#include "Cube.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "MdiCubeViewport.h"
#include "OrvaTestSupport.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"
#include "SettingsTestSupport.h"
#include "ToolPad.h"
#include "TrackTool.h"
#include "ViewerShellTestSupport.h"
#include "ViewportMainWindow.h"
#include "WarningWidget.h"
#include "Workspace.h"
#include "XvfbDisplay.h"

using namespace Orva;
using namespace ShellTest;
using SettingsTest::FreshHome;

namespace {

  /**
   * A measuring tool as a viewer program would write one: a pad action, a
   * shape chooser on the "Active Tool" bar that sets the rubber band when
   * the tool becomes active, and the figures it was given.
   */
  class MeasureTool : public Tool {
    public:
      MeasureTool(QWidget *parent) : Tool(parent) {}
      using Tool::addTo;

      // Null until createToolBarWidget has run; enableRubberBandTool uses it unchecked, so the
      // tool must be added to a window before it is activated.
      RubberBandComboBox *chooser = nullptr;
      int completed = 0;
      int pressed = 0;
      QList<QPoint> lastVertices;

    protected:
      QAction *toolPadAction(ToolPad *pad) override {
        // The pad is the parent, so the action is deleted with it.
        QAction *action = new QAction(pad);
        action->setText("Measure");
        action->setIcon(QIcon(iconDirectory() + "/pixscope_line.png"));
        action->setToolTip("Measure (M)");
        return action;
      }
      QWidget *createToolBarWidget(QStackedWidget *parent) override {
        QWidget *widget = new QWidget(parent);
        chooser = new RubberBandComboBox(255, 32, true);
        QHBoxLayout *layout = new QHBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the new widget the chooser's parent, which ViewerSession relies on to
        // recognise the tool's page in the stack.
        layout->addWidget(chooser);
        return widget;
      }
      QString menuName() const override { return "&Options"; }
      void addTo(QMenu *menu) override { menu->addAction("Measure settings"); }
      void enableRubberBandTool() override { chooser->reset(); }
      void rubberBandComplete() override {
        completed++;
        // Copied at the moment of completion, because the shared rubber band is used again for the
        // next shape.
        lastVertices = RubberBandTool::getVertices();
      }
      void mouseButtonPress(QPoint, Qt::MouseButton) override { pressed++; }
      //! Answers every viewport's stretch request with a fixed stretch of the gradient.
      void stretchRequested(MdiCubeViewport *vp, int band) override {
        const QString pairs = "0:0 350:255";
        if (band == 0) vp->stretchGray(pairs);
        else if (band == 1) vp->stretchRed(pairs);
        else if (band == 2) vp->stretchGreen(pairs);
        else if (band == 3) vp->stretchBlue(pairs);
      }
  };

  class ViewportMainWindowTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        GuiTest::setDataArea();
        iException::Clear();
        // The rubber band and the exception list are shared by the whole process, so both are
        // cleared before a test and again after it; otherwise one test's shape or error could show
        // up in the next.
        RubberBandTool::disable();
      }
      void TearDown() override {
        RubberBandTool::disable();
        iException::Clear();
      }

      // A new fixture is built for each test, and this member exists before the test body creates
      // a window, so settings saved by one test are not read by another.
      FreshHome home;
      OrvaTest::TempDir dir;
  };

  // Text such as "(10,40)(60,40)" lets a failed comparison print the whole vertex list at once; an
  // empty list gives an empty string.
  std::string pointsText(const QList<QPoint> &points) {
    std::ostringstream out;
    for (const QPoint &p : points) out << "(" << p.x() << "," << p.y() << ")";
    return out.str();
  }
}


TEST_F(ViewportMainWindowTest, Layout) {
  ViewportMainWindow w("pixscope");
  EXPECT_EQ(w.windowTitle(), "pixscope");
  EXPECT_EQ(w.centralWidget(), w.workspace());
  struct Bar {
    QToolBar *bar;
    const char *title, *name;
    Qt::ToolBarAreas allowed;
    Qt::ToolBarArea area;
  };
  // The object names are pinned here because stored layouts refer to the bars by them.
  std::vector<Bar> bars = {
    {w.permanentToolBar(), "Standard Tools", "perm", Qt::TopToolBarArea | Qt::BottomToolBarArea,
     Qt::TopToolBarArea},
    {w.activeToolBar(), "Active Tool", "Active", Qt::TopToolBarArea | Qt::BottomToolBarArea,
     Qt::TopToolBarArea},
    {w.toolPad(), "Tool Pad", "ViewportMainWindow", Qt::LeftToolBarArea | Qt::RightToolBarArea,
     Qt::RightToolBarArea},
  };
  for (const Bar &b : bars) {
    SCOPED_TRACE(b.title);
    EXPECT_EQ(b.bar->windowTitle(), b.title);
    EXPECT_EQ(b.bar->objectName(), b.name);
    EXPECT_EQ(b.bar->allowedAreas(), b.allowed);
    EXPECT_EQ(w.toolBarArea(b.bar), b.area);
    EXPECT_EQ(b.bar->iconSize(), QSize(22, 22));
    EXPECT_EQ(b.bar->parent(), &w);
  }
  EXPECT_TRUE(w.toolPad()->actionGroup()->isExclusive());
  EXPECT_EQ(w.toolPad()->actionGroup()->parent(), &w);
  ASSERT_NE(w.trackTool(), nullptr);
  EXPECT_EQ(w.trackTool()->getStatusBar(), w.statusBar());
  // The constructor sets this message before it attaches the track tool, so the check also shows
  // that attaching the tool leaves the message alone.
  EXPECT_EQ(w.statusBar()->currentMessage(), "Ready");
  EXPECT_EQ(w.trackTool()->sampleLabel()->text(), "S n/a");
  // No settings exist in the fresh home, so these are the default position and size.
  EXPECT_EQ(w.pos(), QPoint(300, 100));
  EXPECT_EQ(w.size(), QSize(900, 500));
}

// Four requests for three different titles must give three menu-bar entries, in the order of first
// request. The ampersand counts as part of the title.
TEST_F(ViewportMainWindowTest, MenusByName) {
  ViewportMainWindow w("menus");
  QMenu *view = w.getMenu("&View");
  EXPECT_EQ(w.getMenu("&View"), view);
  QMenu *plain = w.getMenu("View");
  EXPECT_NE(plain, view);
  w.getMenu("&File");
  QList<QAction *> entries = w.menuBar()->actions();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0]->text(), "&View");
  EXPECT_EQ(entries[1]->text(), "View");
  EXPECT_EQ(entries[2]->text(), "&File");
}

TEST_F(ViewportMainWindowTest, CloseSavesAndStaysOpen) {
  ViewportMainWindow w("closing");
  w.show();
  // The window is shown first because the size is written only for a visible window;
  // StateFileIsNamedAfterTheTitle checks the hidden case.
  w.resize(800, 450);
  QSignalSpy closing(&w, &ViewportMainWindow::closeWindow);
  // close() returns false because closeEvent ignores the event, yet the event filter has already
  // saved everything by then.
  EXPECT_FALSE(w.close());
  EXPECT_EQ(closing.count(), 1);
  EXPECT_TRUE(w.isVisible());
  auto keys = SettingsTest::keys(home.config("closing", "closing"));
  EXPECT_EQ(keys["size"], "@Size(800 450)");
  EXPECT_EQ(keys.count("pos"), 1u);
  // rfind with position 0 is a "starts with" test: the layout's bytes are not compared, only that
  // a byte array was stored.
  EXPECT_EQ(keys["state"].rfind("@ByteArray(", 0), 0u) << keys["state"];
}

// A child window takes its application name from its parent, so window B under A keeps its
// geometry in folder A, file B, but its tool-bar state in folder B, file B. The checks make sure
// that neither key strays into the other file.
TEST_F(ViewportMainWindowTest, StateFileIsNamedAfterTheTitle) {
  ViewportMainWindow a("A");
  ViewportMainWindow b("B", &a);
  EXPECT_EQ(b.applicationName(), "A");
  EXPECT_EQ(b.settingsFileName().toStdString(), home.config("A", "B"));
  EXPECT_EQ(b.stateFileName().toStdString(), home.config("B", "B"));
  b.show();
  b.writeSettings();
  EXPECT_EQ(SettingsTest::keys(home.config("A", "B")).count("size"), 1u);
  EXPECT_EQ(SettingsTest::keys(home.config("A", "B")).count("state"), 0u);
  EXPECT_EQ(SettingsTest::keys(home.config("B", "B")).count("state"), 1u);
  EXPECT_EQ(SettingsTest::keys(home.config("B", "B")).count("size"), 0u);

  // Not visible: only the "state" is written.
  a.writeSettings();
  // For the window without a parent both names are "A", so geometry and state would share this one
  // file.
  auto keys = SettingsTest::keys(home.config("A", "A"));
  EXPECT_EQ(keys.count("state"), 1u);
  EXPECT_EQ(keys.count("size"), 0u);
}

TEST_F(ViewportMainWindowTest, ReopeningRestoresGeometryAndToolBars) {
  QByteArray defaultLayout;
  {
    ViewportMainWindow w("viewer");
    // Taken before any bar is moved, to serve as the reference for the first start at the end of
    // the test.
    defaultLayout = w.saveState(0);
    w.show();
    w.resize(760, 420);
    w.move(40, 30);
    // Adding a bar the window already holds moves it to the new area; no second bar appears.
    w.addToolBar(Qt::BottomToolBarArea, w.permanentToolBar());
    w.addToolBar(Qt::LeftToolBarArea, w.toolPad());
    // This writes the settings file; the window itself goes away at the end of the block, so the
    // next one can learn the layout only from the file.
    w.close();
  }
  {
    ViewportMainWindow w("viewer");
    // The window is never shown here: the constructor's readSettings alone must have restored the
    // geometry.
    EXPECT_EQ(w.size(), QSize(760, 420));
    EXPECT_EQ(w.pos(), QPoint(40, 30));
    EXPECT_EQ(w.toolBarArea(w.permanentToolBar()), Qt::BottomToolBarArea);
    EXPECT_EQ(w.toolBarArea(w.toolPad()), Qt::LeftToolBarArea);
    EXPECT_EQ(w.toolBarArea(w.activeToolBar()), Qt::TopToolBarArea);
  }
  // The default "state" changes nothing on a first start.
  FreshHome other;
  // The title is the same as above, so it is the new home that makes this a first start, in which
  // readSettings falls back on its "0" state.
  ViewportMainWindow first("viewer");
  EXPECT_EQ(first.saveState(0), defaultLayout);
}

TEST_F(ViewportMainWindowTest, WarningsReachTheLight) {
  ViewportMainWindow w("warnings");
  w.show();
  // displayWarning takes its first argument by non-const reference, so a named string is needed
  // rather than a literal.
  std::string message = "Unable to open [gone.cub]";
  w.displayWarning(message, "No such file");
  WarningWidget *light = w.trackTool()->warningWidget();
  EXPECT_TRUE(light->warningActive());
  EXPECT_EQ(w.statusBar()->currentMessage().toStdString(),
            "**PROGRAMMER ERROR** Unable to open [gone.cub]");
  // While a warning is active, another message must not push it off the status bar.
  w.statusBar()->showMessage("something else");
  EXPECT_EQ(w.statusBar()->currentMessage().toStdString(),
            "**PROGRAMMER ERROR** Unable to open [gone.cub]");
  w.resetWarning();
  EXPECT_FALSE(light->warningActive());
  // The reset brings back "Ready", not the message that was refused in between.
  EXPECT_EQ(w.statusBar()->currentMessage(), "Ready");
}

TEST_F(ViewportMainWindowTest, ViewerSession) {
  ViewportMainWindow w("session");
  w.resize(900, 600);
  MeasureTool *measure = new MeasureTool(&w);
  measure->addTo(&w);
  // The shapes drawn further down go through this shared tool, so it is attached to the workspace
  // before any viewport is opened.
  RubberBandTool::getInstance()->addTo(w.workspace());
  w.show();

  std::string first = gradientCube(dir.file("first.cub"), 120, 90, 3);
  std::string second = gradientCube(dir.file("second.cub"), 60, 60, 1);
  // The first name carries the band list 3,2,1; the second cube is the gray one used for tracking
  // and drawing.
  w.workspace()->addCubeViewport(QString::fromStdString(first + "+3,2,1"));
  w.workspace()->addCubeViewport(QString::fromStdString(second));
  std::vector<MdiCubeViewport *> views = *w.workspace()->cubeViewportList();
  // An ASSERT, since views[1] is read below and must exist.
  ASSERT_EQ(views.size(), 2u);
  for (MdiCubeViewport *vp : views) ASSERT_TRUE(loaded(vp));
  w.workspace()->tileSubWindows();
  QCoreApplication::processEvents();
  MdiCubeViewport *gray = views[1];
  // Creation order keeps index 1 on the second cube, whichever subwindow is on top or active.
  w.workspace()->setActiveSubWindow(w.workspace()->subWindowList(QMdiArea::CreationOrder)[1]);
  ASSERT_TRUE(loaded(gray));
  // The screenshot waits until all progress bars stand at 100, so that it does not catch a
  // half-loaded image.
  for (QProgressBar *bar : w.workspace()->findChildren<QProgressBar *>()) {
    ASSERT_TRUE(ViewportTest::waitUntil([bar] { return bar->value() == 100; }));
  }
  GuiTest::screenshot(&w, "viewer-two-cubes");
  // No mouse event has reached a viewport yet, so the labels still show their empty text.
  EXPECT_EQ(w.trackTool()->sampleLabel()->text(), "S n/a");
  EXPECT_EQ(w.trackTool()->grayLabel()->text(), "n/a");

  // The pad holds the measure tool; its menu entry went to "&Options".
  ASSERT_NE(measure->padAction(), nullptr);
  EXPECT_TRUE(w.toolPad()->actions().contains(measure->padAction()));
  EXPECT_EQ(w.getMenu("&Options")->actions().size(), 1);

  // A mouse move over the gray cube shows its sample, line and DN.
  int x, y;
  // The cube position is turned into screen pixels by the viewport itself, so the check holds at
  // whatever scale the tiling gave.
  gray->cubeToViewport(10, 12, x, y);
  apply(gray->viewport(), {move(x, y)});
  EXPECT_EQ(w.trackTool()->sampleLabel()->text(), "S 10");
  EXPECT_EQ(w.trackTool()->lineLabel()->text(), "L 12");
  // The expected value is formatted with six significant digits, like the label; other settings
  // could fail on the text alone.
  EXPECT_EQ(w.trackTool()->grayLabel()->text(),
            QString::number(ViewportTest::gradient(10, 12, 1), 'g', 6));
  GuiTest::screenshot(&w, "viewer-tracking");

  // Through the pad: the tool becomes active and sets the chooser's shape.
  measure->padAction()->trigger();
  EXPECT_TRUE(measure->isActive());
  // Line mode comes from chooser->reset(), called when the tool is enabled.
  EXPECT_EQ(RubberBandTool::getMode(), RubberBandTool::LineMode);
  EXPECT_EQ(Tool::activeToolBarStack()->currentWidget(), measure->chooser->parentWidget());

  struct Kind {
    const char *entry;
    std::vector<Step> steps;
    const char *vertices;
  };
  // Expected vertices follow from the drag. The circle spans 21 across and 5 down; the larger
  // extent counts, 21 / 2 gives radius 10, hence centre (30,30) and corner (40,40). The ellipse
  // uses each extent by itself: 20 by 10 gives centre (30,25) and corner (40,30). For the rotated
  // rectangle the first drag fixes one side, and the pointer at (25,40) adds only its distance of
  // 30 from that side, so its x of 25 does not appear.
  std::vector<Kind> kinds = {
    {"Circle", {press(20, 20), move(30, 25), release(41, 25)}, "(30,30)(40,40)"},
    {"Ellipse", {press(20, 20), move(30, 25), release(40, 30)}, "(30,25)(40,30)"},
    {"Rectangle", {press(10, 10), move(20, 20), release(50, 30)}, "(10,10)(50,10)(50,30)(10,30)"},
    {"Rotated Rectangle", {press(10, 10), release(30, 10), move(25, 40), press(25, 40),
                           release(25, 40)}, "(10,10)(30,10)(30,40)(10,40)"},
    {"Polygon", {click(15, 15), click(80, 20), doubleClick(50, 70)}, "(15,15)(80,20)(50,70)"},
    {"Line", {press(10, 40), move(30, 45), release(60, 40, Qt::LeftButton, Qt::ControlModifier)},
     "(10,40)(60,40)"},
    {"Segmented Line", {click(10, 10), click(30, 30), doubleClick(50, 10)},
     "(10,10)(30,30)(50,10)"},
    {"Angle", {click(50, 10), click(10, 10), click(10, 50)}, "(50,10)(10,10)(10,50)"},
  };
  for (const Kind &k : kinds) {
    SCOPED_TRACE(k.entry);
    // The entry must match the chooser's text exactly: findText gives -1 for an unknown one, which
    // would select nothing.
    measure->chooser->setCurrentIndex(measure->chooser->findText(k.entry));
    int before = measure->completed;
    apply(gray->viewport(), k.steps);
    // Exactly one completion per shape: finishing early and again at the end would fail as well as
    // not finishing. Polygon and segmented line end on the double click, the angle on its third
    // click.
    EXPECT_EQ(measure->completed, before + 1);
    EXPECT_EQ(pointsText(measure->lastVertices), k.vertices);
    EXPECT_TRUE(RubberBandTool::isValid());
  }
  // Shows that presses reach the active tool as well as the rubber band; their number is left
  // open.
  EXPECT_GT(measure->pressed, 0);

  // A polygon being drawn, seen on the screen.
  measure->chooser->setCurrentIndex(measure->chooser->findText("Polygon"));
  // There is no double click, so the polygon stays unfinished and its last edge follows the
  // pointer to (40,120).
  apply(gray->viewport(), {click(20, 20), click(150, 40), click(120, 140), move(40, 120)});
  GuiTest::screenshot(&w, "viewer-polygon-drawing");
  QImage drawn = gray->viewport()->grab().toImage();
  // (85,30) is the midpoint of the edge from (20,20) to (150,40), so it must carry the red line.
  EXPECT_EQ(drawn.pixelColor(85, 30), QColor(255, 0, 0));

  // The warning light, and its dialog, from the window's slot.
  std::string message = "Unable to stretch [second.cub]";
  w.displayWarning(message, "The band holds no valid pixels");
  // The click has to return while the dialog is open, or the screenshots after it could not be
  // taken.
  w.trackTool()->warningWidget()->warningButton()->click();
  GuiTest::screenshot(&w, "viewer-warning");
  GuiTest::screenshot(w.trackTool()->warningWidget()->dialog(), "viewer-warning-dialog");
  w.resetWarning();
  // TearDown runs only after the local window is destroyed, so the band is switched off here while
  // its viewport still exists.
  RubberBandTool::disable();
}

// Run on a real X display by RealWindowUnderXvfb: the pointer over the
// image, the window's geometry and tool bars across a close and reopening.
TEST_F(ViewportMainWindowTest, RealWindowChild) {
  if (!std::getenv("ORVA_VIEWER_X_CHILD")) GTEST_SKIP() << "run by RealWindowUnderXvfb";
  std::string cubeFile = gradientCube(dir.file("real.cub"), 50, 40, 1);
  {
    ViewportMainWindow w("realviewer");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.workspace()->addCubeViewport(QString::fromStdString(cubeFile));
    MdiCubeViewport *vp = w.workspace()->cubeViewportList()->at(0);
    ASSERT_TRUE(loaded(vp));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vp->viewport()));

    int x, y;
    vp->cubeToViewport(7, 5, x, y);
    QCursor::setPos(vp->viewport()->mapToGlobal(QPoint(x, y)));
    // The X server moves the pointer in its own time, so the test waits until the new position is
    // reported.
    ASSERT_TRUE(ViewportTest::waitUntil([vp, x, y] {
      return vp->viewport()->mapFromGlobal(QCursor::pos()) == QPoint(x, y);
    }));
    vp->viewport()->repaint();
    EXPECT_EQ(w.trackTool()->sampleLabel()->text(), "S 7");
    EXPECT_EQ(w.trackTool()->lineLabel()->text(), "L 5");
    GuiTest::screenshot(&w, "viewer-real-window");

    w.resize(820, 470);
    w.move(60, 80);
    w.addToolBar(Qt::LeftToolBarArea, w.toolPad());
    // The new size also has to arrive before close(), which stores the size the window has at that
    // moment.
    ASSERT_TRUE(ViewportTest::waitUntil([&w] { return w.size() == QSize(820, 470); }));
    EXPECT_FALSE(w.close());
  }
  // The first window is gone by now, so size, position and pad area can come only from the
  // settings file.
  ViewportMainWindow again("realviewer");
  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
  EXPECT_EQ(again.size(), QSize(820, 470));
  EXPECT_EQ(again.pos(), QPoint(60, 80));
  EXPECT_EQ(again.toolBarArea(again.toolPad()), Qt::LeftToolBarArea);
}

TEST_F(ViewportMainWindowTest, RealWindowUnderXvfb) {
  // Keeps a child process from starting a server and a child of its own.
  if (std::getenv("ORVA_VIEWER_X_CHILD")) GTEST_SKIP() << "the child itself";
  XTest::XvfbDisplay server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  // The variable must be the one RealWindowChild looks for: a skipped test also ends with exit
  // code 0, so a wrong name would pass without checking anything.
  EXPECT_EQ(server.runTest("ViewportMainWindowTest.RealWindowChild", "ORVA_VIEWER_X_CHILD"), 0);
}
