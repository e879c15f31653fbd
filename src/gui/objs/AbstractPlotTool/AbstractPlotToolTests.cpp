// The plot tool base in a viewer window, through a small tool of its own
// kind of window: the "Plot Into:" chooser (fresh, unique and reused
// titles, closing the selected and other windows, "New Window..."), the
// windows told of the current viewport, the viewports to plot with and
// without links, repaints by source cube, curve creation and destruction;
// and the histogram, spectral and spatial tools outlining one figure until
// their windows close.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>

#include "AbstractPlotTool.h"
#include "CubePlotCurve.h"
#include "GuiTestSupport.h"
#include "HistogramTool.h"
#include "PlotToolTestSupport.h"
#include "PlotWindow.h"
#include "RubberBandComboBox.h"
#include "SpatialPlotTool.h"
#include "SpectralPlotTool.h"

using namespace Orva;

namespace {

  //! A plot window that records the viewports it is told of.
  class RecordingWindow : public PlotWindow {
    public:
      // "Test Plot" is the base title that addWindow() makes unique, so later windows become "Test
      // Plot 2" and so on.
      RecordingWindow(QWidget *parent)
        : PlotWindow("Test Plot", PlotCurve::Band, PlotCurve::PixelValue, parent) {}
      // Replaces the inherited reaction: the viewport is only noted, in the order of the calls.
      void update(MdiCubeViewport *viewport) override { told.push_back(viewport); }
      std::vector<MdiCubeViewport *> told;
  };

  // The smallest concrete plot tool. The using declarations make protected members callable from
  // the tests; the one for repaintViewports brings in both forms, with and without a curve.
  class TestPlotTool : public AbstractPlotTool {
    public:
      TestPlotTool(QWidget *parent) : AbstractPlotTool(parent) {}
      using AbstractPlotTool::createToolBarWidget;
      using AbstractPlotTool::repaintViewports;
      // Grows by one at the end of each selectedWindowChanged(), so it counts how often the
      // chooser's current entry changed.
      int detached = 0;

    protected:
      PlotWindow *createWindow() override {
        return new RecordingWindow(qobject_cast<QWidget *>(parent()));
      }
      void detachCurves() override { detached++; }
  };

  //! Counts the paint events a widget receives.
  class PaintCounter : public QObject {
    public:
      explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
      bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint) paints++;
        // False passes the event on, so the watched widget still paints itself.
        return false;
      }
      int paints = 0;
  };

  // A viewer window with one TestPlotTool added to it. A test that deletes the tool must set the
  // pointer to null, and may not call entries() afterwards.
  class AbstractPlotToolTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        tool = new TestPlotTool(window.get());
        tool->addTo(window.get());
        show();
        bar = tool->toolBarWidget();
      }

      // The chooser's texts from top to bottom, "New Window..." included.
      QStringList entries() const {
        QStringList texts;
        for (int i = 0; i < tool->windowChooser()->count(); i++) {
          texts << tool->windowChooser()->itemText(i);
        }
        return texts;
      }

      //! Closes the window as the user would and lets the event loop delete it.
      static void closeWindow(PlotWindow *w) {
        // Closing only schedules the deletion, through closed() and deleteLater(). The guard turns
        // null once the window is really gone, and by then removeWindow() has taken out its entry.
        // The loop requests deferred deletions explicitly, since processEvents() alone can leave
        // them waiting, and its limit of 20 rounds makes a window that is never deleted fail the
        // check instead of hanging the test.
        QPointer<PlotWindow> guard(w);
        w->close();
        for (int i = 0; i < 20 && guard; i++) {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          QCoreApplication::processEvents();
        }
        EXPECT_TRUE(guard.isNull());
      }

      TestPlotTool *tool = nullptr;
      QWidget *bar = nullptr;
  };
}


TEST_F(AbstractPlotToolTest, FreshToolListsOnlyNewWindow) {
  QComboBox *chooser = tool->windowChooser();
  EXPECT_EQ(entries(), QStringList({"New Window..."}));
  // A combo box makes its first item current by itself; the constructor undoes that, so a fresh
  // tool has no target window.
  EXPECT_EQ(chooser->currentIndex(), -1);
  // The invalid value is how the tool tells "New Window..." from an entry that holds a window.
  EXPECT_FALSE(chooser->itemData(0).isValid());
  EXPECT_EQ(chooser->sizeAdjustPolicy(), QComboBox::AdjustToContents);
  EXPECT_EQ(chooser->toolTip(), "Select which plot window to place plot curves.");
  EXPECT_EQ(chooser->whatsThis(),
            "<b>Function:</b> This will allow the selection of a window to place new plot curves "
            "into.  Current curves in this window will be replaced by new plot curves.  You "
            "cannot paste plot curves into this window.");
  EXPECT_EQ(tool->selectedWindow(false), nullptr);
  EXPECT_TRUE(tool->plotWindows().isEmpty());
  // The constructor connects the chooser only after clearing its current entry, so building the
  // tool detaches nothing.
  EXPECT_EQ(tool->detached, 0);

  // The tool-bar part: "Plot Into:" then the chooser.
  QList<QLabel *> labels = bar->findChildren<QLabel *>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "Plot Into:");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isAncestorOf(chooser));
}


TEST_F(AbstractPlotToolTest, SelectedWindowIsMadeOnceAndShown) {
  PlotWindow *first = tool->selectedWindow(true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(entries(), QStringList({"Test Plot", "New Window..."}));
  EXPECT_EQ(tool->windowChooser()->currentIndex(), 0);
  // The change of entry shows the window: selectedWindowChanged() finds it in the newly current
  // entry and calls showWindow().
  EXPECT_TRUE(first->isVisible());
  // Nothing was current, so only the change to the new window counts.
  EXPECT_EQ(tool->detached, 1);
  EXPECT_EQ(tool->selectedWindow(true), first);
  EXPECT_EQ(tool->selectedWindow(false), first);
  EXPECT_EQ(tool->plotWindows(), QList<PlotWindow *>({first}));
  EXPECT_EQ(tool->detached, 1);
  // With a window current, a new one changes the entry twice: to none, then to it.
  tool->addWindow();
  // One change from before plus these two gives 3.
  EXPECT_EQ(tool->detached, 3);
}


TEST_F(AbstractPlotToolTest, NewWindowEntryMakesOneWindowAndDetachesThreeTimes) {
  // This change runs selectedWindowChanged(), which calls addWindow(). Clearing the current entry
  // there detaches once, selecting the new window detaches a second time, and the outer call
  // detaches a third time when it resumes. The index ends at 0 again, but that row now holds the
  // window, which was inserted before "New Window...".
  tool->windowChooser()->setCurrentIndex(0);  // "New Window..."
  ASSERT_EQ(tool->plotWindows().size(), 1);
  EXPECT_EQ(entries(), QStringList({"Test Plot", "New Window..."}));
  EXPECT_EQ(tool->windowChooser()->currentIndex(), 0);
  EXPECT_TRUE(tool->plotWindows()[0]->isVisible());
  EXPECT_EQ(tool->detached, 3);
}


TEST_F(AbstractPlotToolTest, TitlesAreUniqueAndFreedTitlesReused) {
  PlotWindow *a = tool->addWindow();
  PlotWindow *b = tool->addWindow();
  PlotWindow *c = tool->addWindow();
  EXPECT_EQ(a->windowTitle(), "Test Plot");
  EXPECT_EQ(b->windowTitle(), "Test Plot 2");
  EXPECT_EQ(c->windowTitle(), "Test Plot 3");
  EXPECT_EQ(entries(), QStringList({"Test Plot", "Test Plot 2", "Test Plot 3", "New Window..."}));
  EXPECT_EQ(tool->selectedWindow(false), c);

  // Row 1 goes while row 2 is current. The combo box moves its index along with the item, so c
  // stays selected at row 1.
  closeWindow(b);
  EXPECT_EQ(entries(), QStringList({"Test Plot", "Test Plot 3", "New Window..."}));
  EXPECT_EQ(tool->selectedWindow(false), c);  // another window closed: selection kept

  // The search for a title starts again at the base and takes the first free one: "Test Plot" is
  // in use, "Test Plot 2" is free. The position does not follow the number, as a new window goes
  // last, just before "New Window...".
  PlotWindow *d = tool->addWindow();
  EXPECT_EQ(d->windowTitle(), "Test Plot 2");
  EXPECT_EQ(entries(), QStringList({"Test Plot", "Test Plot 3", "Test Plot 2", "New Window..."}));
  EXPECT_EQ(tool->plotWindows(), QList<PlotWindow *>({a, c, d}));
}


TEST_F(AbstractPlotToolTest, ClosingTheSelectedWindowLeavesNoneSelected) {
  PlotWindow *a = tool->addWindow();
  PlotWindow *b = tool->addWindow();
  ASSERT_EQ(tool->selectedWindow(false), b);
  int before = tool->detached;
  // removeWindow() clears the current entry before it removes the row. Otherwise the combo box
  // would pick a neighbour by itself, which would show another window or, on "New Window...", make
  // one. Clearing first also gives exactly one detach.
  closeWindow(b);
  EXPECT_EQ(tool->windowChooser()->currentIndex(), -1);
  EXPECT_EQ(tool->selectedWindow(false), nullptr);
  EXPECT_EQ(tool->detached, before + 1);
  EXPECT_EQ(tool->plotWindows(), QList<PlotWindow *>({a}));

  // The next request makes a new window rather than reusing the other one.
  PlotWindow *next = tool->selectedWindow(true);
  // With nothing current, a request does not fall back on a, although a is still listed; b's title
  // is free again and is reused.
  EXPECT_NE(next, a);
  EXPECT_EQ(next->windowTitle(), "Test Plot 2");

  // Selecting an existing window shows it.
  a->hide();
  tool->windowChooser()->setCurrentIndex(0);
  EXPECT_EQ(tool->selectedWindow(false), a);
  EXPECT_TRUE(a->isVisible());
}


TEST_F(AbstractPlotToolTest, ShowPlotWindowCreatesWhenNoneSelected) {
  tool->showPlotWindow();
  ASSERT_EQ(tool->plotWindows().size(), 1);
  PlotWindow *w = tool->plotWindows()[0];
  // Hiding, unlike closing, keeps the window and its entry, so the second call finds it selected
  // and shows it instead of making another.
  w->hide();
  tool->showPlotWindow();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(tool->plotWindows().size(), 1);
}


TEST_F(AbstractPlotToolTest, ViewportsToPlotFollowLinks) {
  MdiCubeViewport *v1 = open(NavTest::cube(dir.file("a.cub"), 20, 20, 1), 120, 120);
  MdiCubeViewport *v2 = open(NavTest::cube(dir.file("b.cub"), 20, 20, 1), 120, 120);
  MdiCubeViewport *v3 = open(NavTest::cube(dir.file("c.cub"), 20, 20, 1), 120, 120);
  // The middle viewport is made current so that the order can be checked: with the first two
  // linked the result must be v1, v2, not the current one first.
  activate(v2);
  ASSERT_EQ(tool->cubeViewport(), v2);

  struct Case {
    bool l1, l2, l3;
    QList<MdiCubeViewport *> expected;
  };
  std::vector<Case> cases = {
    {false, false, false, {v2}},
    {true, false, true, {v2}},        // current unlinked: only itself
    {true, true, false, {v1, v2}},    // current linked: every linked, workspace order
    {true, true, true, {v1, v2, v3}},
    {false, true, false, {v2}},
  };
  for (Case const &c : cases) {
    // All three links are set in each round, so no case depends on the one before it.
    v1->setLinked(c.l1);
    v2->setLinked(c.l2);
    v3->setLinked(c.l3);
    // A failure prints the links as digits, such as 101 for the second case.
    EXPECT_EQ(tool->viewportsToPlot(), c.expected) << c.l1 << c.l2 << c.l3;
  }
}


TEST_F(AbstractPlotToolTest, WindowsAreToldOfTheCurrentViewport) {
  MdiCubeViewport *v1 = open(NavTest::cube(dir.file("a.cub"), 20, 20, 1), 120, 120);
  // The casts hold because createWindow() of this tool makes nothing but RecordingWindows.
  RecordingWindow *w1 = static_cast<RecordingWindow *>(tool->addWindow());
  RecordingWindow *w2 = static_cast<RecordingWindow *>(tool->addWindow());
  // Forgets whatever was told while the windows were being made, so that exactly one entry from
  // updateTool() is expected.
  w1->told.clear();
  w2->told.clear();
  tool->updateTool();
  EXPECT_EQ(w1->told, std::vector<MdiCubeViewport *>({v1}));
  EXPECT_EQ(w2->told, std::vector<MdiCubeViewport *>({v1}));

  MdiCubeViewport *v2 = open(NavTest::cube(dir.file("b.cub"), 20, 20, 1), 120, 120);
  activate(v2);
  // Opening and activating may each tell the windows, so only the last viewport told is compared.
  ASSERT_FALSE(w1->told.empty());
  EXPECT_EQ(w1->told.back(), v2);
}


TEST_F(AbstractPlotToolTest, RepaintsOnlyViewportsOfTheCurvesCube) {
  MdiCubeViewport *v1 = open(NavTest::cube(dir.file("a.cub"), 20, 20, 1), 120, 120);
  MdiCubeViewport *v2 = open(NavTest::cube(dir.file("b.cub"), 20, 20, 1), 120, 120);
  // Two counters per viewport, because the two forms of repaintViewports() address different
  // widgets: the one with a curve repaints the viewport widget itself, the one without repaints
  // the drawing area inside it.
  PaintCounter c1(v1), c2(v2);
  PaintCounter d1(v1->viewport()), d2(v2->viewport());

  CubePlotCurve *curve = AbstractPlotTool::createCurve("x", QPen(Qt::red), PlotCurve::Band,
                                                       PlotCurve::PixelValue);
  // The source ties the curve to v1's cube file; the tool compares that file name with each
  // viewport's.
  curve->setSource(v1, {QPoint(1, 1), QPoint(5, 1), QPoint(5, 5)}, -1);
  tool->repaintViewports(curve);
  // repaint() paints before it returns, so the counts can be read without running the event loop.
  EXPECT_GE(c1.paints, 1);
  EXPECT_EQ(c2.paints, 0);

  CubePlotCurve other(PlotCurve::Band, PlotCurve::PixelValue);
  c1.paints = 0;
  tool->repaintViewports(&other);  // no viewport shows its (empty) source
  EXPECT_EQ(c1.paints, 0);
  EXPECT_EQ(c2.paints, 0);

  // The protected form repaints every drawing area at once.
  tool->repaintViewports();
  EXPECT_GE(d1.paints, 1);
  EXPECT_GE(d2.paints, 1);
  // The curve was never put into a window, so it still belongs to the test.
  delete curve;
}


TEST_F(AbstractPlotToolTest, CreateCurveTakesPenColourAndUnits) {
  QPen pen(Qt::green);
  // Width and style are set apart from the colour, to show that setting the curve's colour after
  // its pen leaves them intact.
  pen.setWidth(3);
  pen.setStyle(Qt::DashLine);
  CubePlotCurve *curve = AbstractPlotTool::createCurve("Average", pen, PlotCurve::Wavelength,
                                                       PlotCurve::PixelValue);
  EXPECT_EQ(curve->title().text(), "Average");
  EXPECT_EQ(curve->xUnits(), PlotCurve::Wavelength);
  EXPECT_EQ(curve->yUnits(), PlotCurve::PixelValue);
  EXPECT_EQ(curve->color(), QColor(Qt::green));
  EXPECT_EQ(curve->pen().width(), 3);
  EXPECT_EQ(curve->pen().style(), Qt::DashLine);
  delete curve;
}


TEST_F(AbstractPlotToolTest, DestroyingTheToolDeletesItsWindows) {
  QPointer<PlotWindow> a = tool->addWindow();
  QPointer<PlotWindow> b = tool->addWindow();
  // The destructor deletes the windows directly, so the guards are null at once, with no event
  // loop in between.
  delete tool;
  tool = nullptr;
  EXPECT_TRUE(a.isNull());
  EXPECT_TRUE(b.isNull());
}


namespace {
  //! The outline colours (red, green, blue) found along the top edge of a figure.
  std::set<char> outlineColours(MdiCubeViewport *vp, int s0, int s1, int line) {
    // Grabbing renders the drawing area afresh, so the image holds the outlines of the windows
    // open at this moment.
    QImage image = vp->viewport()->grab().toImage();
    std::set<char> seen;
    for (int s = s0; s <= s1; s++) {
      QPoint p = PlotToolTest::at(vp, s, line);
      // Takes a row of pixels on either side as well, since the outline may lie a pixel off the
      // computed position.
      for (int dy = -1; dy <= 1; dy++) {
        QColor c = image.pixelColor(p.x(), p.y() + dy);
        // One strong channel with two weak ones counts as a colour. Pure red (255, 0, 0) gives
        // 'r', while white, grey and black give nothing.
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80) seen.insert('r');
        if (c.green() > 200 && c.red() < 80 && c.blue() < 80) seen.insert('g');
        if (c.blue() > 200 && c.red() < 80 && c.green() < 80) seen.insert('b');
      }
    }
    return seen;
  }
}


TEST_F(AbstractPlotToolTest, ThreeToolsOutlineOneFigureUntilTheirWindowsClose) {
  delete tool;
  tool = nullptr;
  HistogramTool *histogram = new HistogramTool(window.get());
  SpectralPlotTool *spectral = new SpectralPlotTool(window.get());
  SpatialPlotTool *spatial = new SpatialPlotTool(window.get());
  for (Tool *t : std::vector<Tool *>({histogram, spectral, spatial})) t->addTo(window.get());
  // All pixels hold 0.0, so the image adds no red, green or blue that could pass for an outline.
  MdiCubeViewport *vp = open(PlotToolTest::cube(dir.file("z.cub"), 30, 24, 3,
                                                [](int, int, int) { return 0.0; }),
                             200, 200);
  QPoint a = PlotToolTest::at(vp, 8, 6), b = PlotToolTest::at(vp, 20, 16);

  histogram->padAction()->setChecked(true);
  // Lets the switch of tool take effect before the mouse events arrive.
  QCoreApplication::processEvents();
  PlotToolTest::drag(vp, a, b);
  spectral->padAction()->setChecked(true);
  QCoreApplication::processEvents();
  PlotToolTest::drag(vp, a, b);
  spatial->padAction()->setChecked(true);
  QCoreApplication::processEvents();
  RubberBandComboBox *shapes = spatial->toolBarWidget()->findChild<RubberBandComboBox *>();
  shapes->setCurrentIndex(shapes->findText("Rotated Rectangle"));
  PlotToolTest::rotatedRectangle(vp, a, PlotToolTest::at(vp, 20, 6), b);

  // Asked without creating, so a figure that produced no window shows up as null in the check
  // below.
  QPointer<PlotWindow> windows[3] = {histogram->selectedWindow(false),
                                     spectral->selectedWindow(false),
                                     spatial->selectedWindow(false)};
  ASSERT_TRUE(windows[0] && windows[1] && windows[2]);
  ASSERT_EQ(windows[0]->plotCurves().size(), 1);
  ASSERT_EQ(windows[1]->plotCurves().size(), 1);
  ASSERT_EQ(windows[2]->plotCurves().size(), 1);
  // Gives each tool a colour of its own to be recognised by; the histogram's curve is left as it
  // was and counted as red.
  windows[1]->plotCurves()[0]->setColor(Qt::green);
  windows[2]->plotCurves()[0]->setColor(Qt::blue);
  // Removes the figure itself from the viewport, so that only the windows' outlines can be found.
  RubberBandTool::clear();
  QCoreApplication::processEvents();
  GuiTest::screenshot(vp->viewport(), "plot-tools-outlines");

  // The figure's top edge shows an outline while any window is open, only in
  // the colours of the windows still open.
  const char colours[3] = {'r', 'g', 'b'};
  std::set<char> open = {'r', 'g', 'b'};
  // Samples 9 to 19 lie strictly between the corners at 8 and 20, which keeps the vertical sides
  // out of the search.
  std::set<char> seen = outlineColours(vp, 9, 19, 6);
  EXPECT_FALSE(seen.empty());
  for (int i = 0; i < 3; i++) {
    windows[i]->close();
    for (int k = 0; k < 20 && windows[i]; k++) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
    ASSERT_TRUE(windows[i].isNull());
    open.erase(colours[i]);
    seen = outlineColours(vp, 9, 19, 6);
    // An outline can hide another beneath it, so an open window's colour may be absent; only a
    // colour whose window has closed is wrong. After the first round, for instance, 'g' and 'b'
    // are allowed and 'r' is not.
    for (char c : seen) EXPECT_TRUE(open.count(c)) << c << " after closing window " << i;
    // Some outline must remain while a window is open, and none after the last one closes.
    EXPECT_EQ(seen.empty(), open.empty()) << i;
  }
}
