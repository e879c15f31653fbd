// The scatter plot window over viewports of a generated three-band cube:
// the counts against numpy and their colours on the grabbed canvas, the
// gray map and contours, alarming onto the plot from a viewport and onto the
// viewports from a box on the plot (against numpy), the settings file, empty
// data, construction errors, the best-fit line of the spectrogram, and the
// axis titles drawn whole in every font, offscreen and on a real X display.
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

#include <qwt_color_map.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>

#include "CubePlotCurve.h"
#include "Filename.h"
#include "NavigationToolTestSupport.h"
#include "PlotWindowBestFitDialog.h"
#include "ScatterPlotData.h"
#include "ScatterPlotTestSupport.h"
#include "ScatterPlotWindow.h"
#include "Stretch.h"
#include "PlotTestSupport.h"
#include "XvfbDisplay.h"

using namespace Orva;

namespace {
  // The two sizes differ, so code that swapped samples and lines would bin or select other pixels
  // than numpy does.
  const int NS = 40, NL = 30;

  // Each test gets a freshly generated cube open in vp. make() puts the plot window under test in
  // plotWindow, and the helpers below read that member, so make() has to run before them.
  class ScatterWindowTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        show();
        path = dir.file("pair.lev1.cub");
        OrvaTest::makeBsqCube(path, NS, NL, 3, ScatterTest::value);
        vp = open(path, 200, 160);
      }

      void TearDown() override {
        // The plot window is a child of window, and Qt parents delete their children. It has to go
        // while window still lives; otherwise the parent would delete it first and the unique_ptr
        // a second time.
        plotWindow.reset();
        NavTest::ViewerFixture::TearDown();
      }

      //! A shown window of band xBand (10 bins) against band yBand (6 bins) of the whole cube.
      ScatterPlotWindow *make(int xBand = 1, int yBand = 2, Cube *xCube = nullptr,
                              Cube *yCube = nullptr) {
        // The new window is built before reset() deletes the old one. A second call would
        // therefore read the settings file before the old window has written its values, so a test
        // that wants those values resets plotWindow itself first.
        plotWindow.reset(new ScatterPlotWindow("ignored", xCube ? xCube : vp->cube(), xBand, 10,
                                               yCube ? yCube : vp->cube(), yBand, 6,
                                               QwtDoubleRange(1, NS), QwtDoubleRange(1, NL),
                                               window.get()));
        plotWindow->resize(800, 600);
        plotWindow->show();
        // The pending show and layout events are handled here, so that the canvas has its final
        // size before a test converts plot positions to pixels or grabs an image.
        QCoreApplication::processEvents();
        return plotWindow.get();
      }

      // Only the canvas is grabbed, without axes and titles, so image positions are canvas pixels,
      // the same coordinates that the scale maps of the plot give.
      QImage canvas() { return plotWindow->plot()->canvas()->grab().toImage(); }

      //! A move over the canvas at the pixel, with these buttons held.
      void moveOverCanvas(QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
        QWidget *c = plotWindow->plot()->canvas();
        // For a move, Qt passes NoButton as the button that caused the event; the buttons held
        // during a drag go in the separate set after it.
        QMouseEvent move(QEvent::MouseMove, at, c->mapToGlobal(at), Qt::NoButton, buttons,
                         Qt::NoModifier);
        // sendEvent delivers at once, through the event filters on the canvas too, so a test can
        // read the alarm box right after this call.
        QApplication::sendEvent(c, &move);
      }

      //! The canvas pixel of a plot position.
      QPoint pixelOf(double x, double y) {
        QwtPlot *p = plotWindow->plot();
        // Rounding to whole pixels shifts the position by up to half a pixel. Tests that need the
        // exact DN under the mouse convert the pixel back with invTransform instead of using the x
        // and y given here.
        return QPoint(qRound(p->transform(QwtPlot::xBottom, x)),
                      qRound(p->transform(QwtPlot::yLeft, y)));
      }

      //! How many bins show another value than their count, probed at the bin centres.
      int alarmedBins() {
        ScatterPlotData const *data = plotWindow->scatterData();
        int n = 0;
        for (int y = 0; y < 6; y++) {
          for (int x = 0; x < 10; x++) {
            // The first and last bins are centred on the smallest and largest DN, so 10 bins have
            // 9 steps between their centres and 6 bins have 5. Bin 0 gives the minimum and bin 9
            // the maximum.
            double xDn = data->xCubeMin() + x * (data->xCubeMax() - data->xCubeMin()) / 9.0;
            double yDn = data->yCubeMin() + y * (data->yCubeMax() - data->yCubeMin()) / 5.0;
            // An alarmed bin shows the largest count, so one that already holds the largest count
            // looks unchanged and is not counted here. The result is a lower bound, good for
            // telling none from some.
            n += data->value(xDn, yDn) != data->binCount(x, y);
          }
        }
        return n;
      }

      //! The viewport pixels the window draws red on the viewport.
      std::set<std::pair<int, int>> redPixels(MdiCubeViewport *v) {
        // The window paints on a white image of the viewport's size rather than on the viewport,
        // so red in it can only come from paint().
        QImage image(v->viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
          // The inner block ends the painter before the image is read.
          QPainter painter(&image);
          plotWindow->paint(v, &painter);
        }
        std::set<std::pair<int, int>> red;
        for (int y = 0; y < image.height(); y++) {
          for (int x = 0; x < image.width(); x++) {
            if (QColor(image.pixel(x, y)) == QColor(Qt::red)) red.insert({x, y});
          }
        }
        return red;
      }

      //! The cube pixels under these viewport pixels.
      static std::set<std::pair<int, int>> cubePixels(MdiCubeViewport *v,
                                                      std::set<std::pair<int, int>> const &at) {
        std::set<std::pair<int, int>> pixels;
        for (auto const &p : at) {
          double s, l;
          v->viewportToCube(p.first, p.second, s, l);
          // Cube pixel n covers n - 0.5 up to n + 0.5, so adding a half and taking the floor gives
          // its number: 3.4 becomes 3 and 3.5 becomes 4. A plain cast would cut 3.9 to 3.
          pixels.insert({(int) std::floor(s + 0.5), (int) std::floor(l + 0.5)});
        }
        return pixels;
      }

      //! The viewport pixel over the cube pixel.
      static QPoint over(MdiCubeViewport *v, int s, int l) {
        int x, y;
        v->cubeToViewport(s, l, x, y);
        return QPoint(x, y);
      }

      //! Another viewport of the same cube object as v, at scale 1 around the middle.
      MdiCubeViewport *sameCube(MdiCubeViewport *v) {
        MdiCubeViewport *other = window->workspace()->addCubeViewport(v->cube());
        // In creation order the last subwindow is the one just added; another order could give the
        // subwindow of a different viewport to resize.
        QMdiSubWindow *sub = window->workspace()->subWindowList(QMdiArea::CreationOrder).last();
        sizeDisplay(other, sub, 200, 160);
        // At this scale the 40 by 30 cube fits whole in the 200 by 160 display, so a box on the
        // plot can find its matching pixels in view.
        other->setScale(1.0, NS / 2.0, NL / 2.0);
        EXPECT_TRUE(ShellTest::loaded(other));
        return other;
      }

      std::string path;
      MdiCubeViewport *vp = nullptr;
      std::unique_ptr<ScatterPlotWindow> plotWindow;
  };
}


TEST_F(ScatterWindowTest, ShowsTheCountsInColourWithTheirBar) {
  ScatterPlotWindow *w = make();
  EXPECT_EQ("Scatter Plot", w->windowTitle());
  EXPECT_EQ("pair Band 1 Pixel Value", w->plot()->axisTitle(QwtPlot::xBottom).text());
  EXPECT_EQ("pair Band 2 Pixel Value", w->plot()->axisTitle(QwtPlot::yLeft).text());
  EXPECT_EQ("Scatter Plot Counts", w->spectrogram()->title().text());
  EXPECT_EQ("Gray", w->colorAction()->text());
  EXPECT_EQ("Show Contour Lines", w->contourAction()->text());
  EXPECT_FALSE(w->spectrogram()->testDisplayMode(QwtPlotSpectrogram::ContourMode));
  // Before a mouse move the box must select nothing: either it is a null rectangle or its left
  // bound lies below the valid DNs.
  EXPECT_TRUE(w->plotAlarmBox().isNull() || w->plotAlarmBox().left() < ValidMinimum);

  // The options menu ends with the window's three actions; the left-out base actions are absent.
  QStringList options;
  for (QAction *menuAction : w->menuBar()->actions()) {
    if (menuAction->text() != "&Options") continue;
    for (QAction *a : menuAction->menu()->actions()) options << a->text();
  }
  ASSERT_GE(options.size(), 3);
  EXPECT_EQ(QStringList({"Gray", "Show Contour Lines", "Change Alarming"}), options.mid(options.size() - 3));
  QStringList all;
  // This searches the whole window and not just the options menu, so an unwanted base action would
  // be found in other menus or tool bars as well.
  for (QAction *a : w->findChildren<QAction *>()) all << a->text();
  EXPECT_TRUE(all.contains("Create Best Fit Line"));
  EXPECT_TRUE(all.contains("Reset Scale"));
  EXPECT_FALSE(all.contains("Show Table"));
  EXPECT_FALSE(all.contains("Clear Plot"));

  // The counts equal numpy's binning of the same pixels.
  ScatterPlotData const *data = w->scatterData();
  ASSERT_TRUE(data);
  // The rows are y bins and the columns x bins, hence counts[y][x] here against binCount(x, y) in
  // the data.
  std::vector<std::vector<int>> counts = ScatterTest::numpyCounts(NS, NL, 1, 10, 2, 6);
  ASSERT_EQ(6u, counts.size());
  int maximum = 0;
  for (int y = 0; y < 6; y++) {
    for (int x = 0; x < 10; x++) {
      EXPECT_EQ(counts[y][x], data->binCount(x, y)) << x << ", " << y;
      maximum = std::max(maximum, counts[y][x]);
    }
  }
  // The colour checks below divide by this maximum.
  ASSERT_GT(maximum, 0);

  // The bar and the contour levels span 0 to the largest count.
  QwtScaleWidget *bar = w->plot()->axisWidget(QwtPlot::yRight);
  EXPECT_TRUE(w->plot()->axisEnabled(QwtPlot::yRight));
  EXPECT_EQ("Counts", bar->title().text());
  EXPECT_TRUE(bar->isColorBarEnabled());
  EXPECT_EQ(0.0, bar->colorBarInterval().minValue());
  EXPECT_EQ(maximum, bar->colorBarInterval().maxValue());
  EXPECT_EQ(0.0, w->plot()->axisScaleDiv(QwtPlot::yRight).lowerBound());
  EXPECT_EQ(maximum, w->plot()->axisScaleDiv(QwtPlot::yRight).upperBound());
  QList<double> levels = w->spectrogram()->contourLevels();
  ASSERT_EQ(6, levels.size());
  // The levels start at 0 and stop one step short of the top: a largest count of 60 would give 0,
  // 10, 20, 30, 40 and 50.
  for (int i = 0; i < 6; i++) EXPECT_NEAR(i * maximum / 6.0, levels[i], 1e-9);
  EXPECT_EQ(0.0, w->plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound());
  // Ten bins over DNs 0 to 9, and six up to 5 on the y axis, make each bin one DN wide and centred
  // on a whole DN. Bin number and DN are then the same, which the probes and loops of these tests
  // rely on.
  EXPECT_EQ(9.0, w->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound());
  EXPECT_EQ(5.0, w->plot()->axisScaleDiv(QwtPlot::yLeft).upperBound());

  // Each bin's centre shows the colour of count / maximum.
  QImage image = canvas();
  // The outermost bins are left out because their centres lie on the ends of the axes, right at
  // the edge of the canvas.
  for (int y = 1; y < 5; y++) {
    for (int x = 1; x < 9; x++) {
      QColor expected = ScatterTest::interpolate(ScatterTest::colorStops(),
                                                 counts[y][x] / (double) maximum);
      QColor seen = ScatterTest::probe(image, w->plot(), x, y);
      EXPECT_TRUE(ScatterTest::near(expected, seen))
          << x << ", " << y << ": " << ScatterTest::describe(seen) << " not "
          << ScatterTest::describe(expected);
    }
  }
  GuiTest::screenshot(w, "ScatterPlotWindow-colour");
}


TEST_F(ScatterWindowTest, GrayMapContoursAndBackToColour) {
  ScatterPlotWindow *w = make();
  QwtPlotZoomer *zoomer = w->zoomer();
  // Zooming in first gives the map change something to undo: the index must fall from 1 back to 0
  // and the x axis must reach 9 again. The spy is made afterwards, so signals from this zoom are
  // not counted.
  zoomer->zoom(QRectF(2, 1, 3, 2));
  ASSERT_EQ(1u, zoomer->zoomRectIndex());
  QSignalSpy changed(w, SIGNAL(plotChanged()));

  w->colorPlot();
  // The action names the map it switches to, not the one shown: "Colorize" while the plot is gray
  // and "Gray" while it is in colour.
  EXPECT_EQ("Colorize", w->colorAction()->text());
  EXPECT_EQ(0u, zoomer->zoomRectIndex());
  EXPECT_EQ(9.0, w->plot()->axisScaleDiv(QwtPlot::xBottom).upperBound());
  EXPECT_EQ(1, changed.count());
  EXPECT_EQ(QColor(Qt::black), w->plot()->canvasBackground().color());

  w->showHideContour();
  EXPECT_EQ("Hide Contour Lines", w->contourAction()->text());
  EXPECT_TRUE(w->spectrogram()->testDisplayMode(QwtPlotSpectrogram::ContourMode));
  EXPECT_TRUE(w->spectrogram()->testDisplayMode(QwtPlotSpectrogram::ImageMode));
  EXPECT_EQ(QColor(Qt::white), w->spectrogram()->defaultContourPen().color());
  EXPECT_EQ(2, changed.count());

  std::vector<std::vector<int>> counts = ScatterTest::numpyCounts(NS, NL, 1, 10, 2, 6);
  int maximum = w->scatterData()->maxCount();
  QImage image = canvas();
  // The pairs are x bin, then y bin. Contour lines now lie over the image, and a probe that hit
  // one would see the white pen instead of the gray of the count.
  for (auto const &bin : std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {6, 4}, {8, 3}}) {
    QColor expected = ScatterTest::interpolate(ScatterTest::grayStops(),
                                               counts[bin.second][bin.first] / (double) maximum);
    QColor seen = ScatterTest::probe(image, w->plot(), bin.first, bin.second);
    EXPECT_TRUE(ScatterTest::near(expected, seen)) << ScatterTest::describe(seen);
  }
  GuiTest::screenshot(w, "ScatterPlotWindow-gray-contours");

  // Back to colour: the same text, icon and map, and a red contour pen.
  QImage grayIcon = w->colorAction()->icon().pixmap(16, 16).toImage();
  w->colorPlot();
  EXPECT_EQ("Gray", w->colorAction()->text());
  EXPECT_EQ(QColor(Qt::red), w->spectrogram()->defaultContourPen().color());
  EXPECT_EQ(QColor(Qt::darkCyan), w->plot()->canvasBackground().color());
  QImage grayPng(QString::fromStdString(Filename("$base/icons/gray.png").Expanded()));
  ASSERT_FALSE(grayPng.isNull());
  EXPECT_FALSE(w->colorAction()->icon().isNull());
  EXPECT_NE(grayIcon, w->colorAction()->icon().pixmap(16, 16).toImage());
  QwtInterval range(0, maximum);
  // QColor::rgb() has full alpha, so the alpha bits are set on the map's value too and only red,
  // green and blue decide.
  EXPECT_EQ(QColor(Qt::red).rgb(), w->spectrogram()->colorMap()->rgb(range, maximum) | 0xff000000);
  EXPECT_EQ(QColor(Qt::green).rgb(),
            w->spectrogram()->colorMap()->rgb(range, 0.3 * maximum) | 0xff000000);
  w->showHideContour();
  EXPECT_FALSE(w->spectrogram()->testDisplayMode(QwtPlotSpectrogram::ContourMode));
}


TEST_F(ScatterWindowTest, MovesOverTheXViewportAlarmTheBinsOfTheBox) {
  ScatterPlotWindow *w = make();
  ScatterPlotData const *data = w->scatterData();

  // The box of 25 x 25 pixels starts at the pixel under the mouse; at line
  // 27 only its first 4 rows lie in the cube.
  struct Case {
    int s, l;
  };
  for (Case c : {Case{3, 2}, Case{10, 27}}) {
    SCOPED_TRACE(std::to_string(c.s) + ", " + std::to_string(c.l));
    w->setMousePosition(vp, over(vp, c.s, c.l));
    std::set<std::pair<int, int>> expected;
    for (int l = c.l; l < c.l + 25 && l <= NL; l++) {
      for (int s = c.s; s < c.s + 25 && s <= NS; s++) {
        double x = ScatterTest::value(s, l, 1), y = ScatterTest::value(s, l, 2);
        if (x >= ValidMinimum) expected.insert({(int) x, (int) y});
      }
    }
    ASSERT_FALSE(expected.empty());
    // There are 10 x 6 = 60 bins, so fewer than 60 expected leaves at least one that must keep its
    // count.
    ASSERT_LT(expected.size(), 60u);
    for (int y = 0; y < 6; y++) {
      for (int x = 0; x < 10; x++) {
        double shown = data->value(x, y);
        if (expected.count({x, y})) EXPECT_EQ(data->maxCount(), shown) << x << ", " << y;
        else EXPECT_EQ(data->binCount(x, y), shown) << x << ", " << y;
      }
    }
  }

  // An alarmed bin shows the top colour on the canvas, an unalarmed one its count's.
  w->setMousePosition(vp, over(vp, 3, 2));
  QImage image = canvas();
  int probed = 0;
  for (int y = 1; y < 5; y++) {
    for (int x = 1; x < 9; x++) {
      // A bin holding the largest count has the top colour with or without an alarm, so it is
      // expected to be red in either case.
      bool isAlarmed = data->value(x, y) != data->binCount(x, y) ||
                       data->binCount(x, y) == data->maxCount();
      QColor seen = ScatterTest::probe(image, w->plot(), x, y);
      QColor expected = isAlarmed ? QColor(Qt::red)
          : ScatterTest::interpolate(ScatterTest::colorStops(),
                                     data->binCount(x, y) / (double) data->maxCount());
      EXPECT_TRUE(ScatterTest::near(expected, seen)) << x << ", " << y;
      probed += isAlarmed;
    }
  }
  EXPECT_GT(probed, 0);
  GuiTest::screenshot(w, "ScatterPlotWindow-alarmed");

  // Outside the widened ranges, with plot alarming off, and on leaving: nothing alarmed.
  EXPECT_GT(alarmedBins(), 0);
  // A null viewport stands for the mouse having left the viewports.
  w->setMousePosition(nullptr, QPoint(0, 0));
  EXPECT_EQ(0, alarmedBins());
  // Centring the view on the cube's first pixel moves the top left corner of the viewport off the
  // cube, which the check on the sample confirms: the cube starts at 0.5.
  vp->setScale(1.0, 1.0, 1.0);
  ASSERT_TRUE(ShellTest::loaded(vp));
  double s, l;
  vp->viewportToCube(0, 0, s, l);
  ASSERT_LT(s, 0.5);
  w->setMousePosition(vp, QPoint(0, 0));
  EXPECT_EQ(0, alarmedBins());
  // Bins are alarmed once more first, so the zero after switching off shows that the next move
  // clears them and not merely that it adds none.
  w->setMousePosition(vp, over(vp, 1, 1));
  EXPECT_GT(alarmedBins(), 0);
  w->setAlarmingPlot(false);
  w->setMousePosition(vp, over(vp, 1, 1));
  EXPECT_EQ(0, alarmedBins());
}


TEST_F(ScatterWindowTest, ViewportsOfEitherBandOnlyInGray) {
  ScatterPlotWindow *w = make(1, 3);
  EXPECT_TRUE(w->isXCube(vp));
  EXPECT_FALSE(w->isYCube(vp));
  EXPECT_FALSE(w->isXCube(nullptr));

  // Another band of the x cube is a y viewport only as the y band.
  MdiCubeViewport *other = sameCube(vp);
  other->viewGray(3);
  ASSERT_TRUE(ShellTest::loaded(other));
  EXPECT_TRUE(w->isYCube(other));
  EXPECT_FALSE(w->isXCube(other));
  other->viewGray(2);
  ASSERT_TRUE(ShellTest::loaded(other));
  EXPECT_FALSE(w->isYCube(other));
  EXPECT_FALSE(w->isXCube(other));

  // Colour shows no band alone: neither, and moves over it alarm nothing.
  other->viewRGB(1, 3, 2);
  // The three colours include both plotted bands, 1 and 3, yet the viewport counts for neither
  // axis.
  ASSERT_TRUE(ShellTest::loaded(other));
  EXPECT_FALSE(w->isXCube(other));
  EXPECT_FALSE(w->isYCube(other));
  // The move over the gray viewport alarms some bins, so the move over the colour viewport has to
  // clear them to give zero.
  w->setMousePosition(vp, over(vp, 5, 5));
  EXPECT_GT(alarmedBins(), 0);
  w->setMousePosition(other, over(other, 5, 5));
  EXPECT_EQ(0, alarmedBins());

  // Once the cubes are forgotten, no viewport is either.
  w->forgetCubes();
  EXPECT_FALSE(w->isXCube(vp));
  // This is the move that alarmed bins a moment ago, with the viewport unchanged; only the
  // forgotten cubes make the difference.
  w->setMousePosition(vp, over(vp, 5, 5));
  EXPECT_EQ(0, alarmedBins());
}


TEST_F(ScatterWindowTest, BoxOnThePlotFollowsTheMouse) {
  ScatterPlotWindow *w = make();
  QwtPlot *p = w->plot();
  QPoint at = pixelOf(4.3, 2.2);
  // Both helpers turn a canvas pixel into a DN. The expected bounds come from the rounded pixel
  // the event carries, not from 4.3 and 2.2.
  auto xOf = [p](int column) { return p->invTransform(QwtPlot::xBottom, column); };
  auto yOf = [p](int row) { return p->invTransform(QwtPlot::yLeft, row); };
  QSignalSpy changed(w, SIGNAL(plotChanged()));

  struct Case {
    int width, height, half, halfHeight;
  };
  // The half sizes come from integer division: 5 / 2 and 4 / 2 are both 2, so widths 4 and 5 give
  // the same box, and 1 / 2 is 0, which leaves a box without width or height at the mouse.
  for (Case c : {Case{5, 3, 2, 1}, Case{4, 2, 2, 1}, Case{1, 1, 0, 0}}) {
    SCOPED_TRACE(c.width);
    w->setAlarmViewportScreenBoxSize(c.width, c.height);
    moveOverCanvas(at);
    QRectF box = w->plotAlarmBox();
    EXPECT_DOUBLE_EQ(xOf(at.x() - c.half), box.left());
    EXPECT_DOUBLE_EQ(xOf(at.x() + c.half), box.right());
    // Rows grow downward: the lower y bound comes from the lower row.
    EXPECT_DOUBLE_EQ(yOf(at.y() + c.halfHeight), box.top());
    EXPECT_DOUBLE_EQ(yOf(at.y() - c.halfHeight), box.bottom());
    EXPECT_LE(box.top(), box.bottom());
  }
  // Each pass sets a size and moves once, and only one signal comes from the two together.
  EXPECT_EQ(3, changed.count());
  EXPECT_EQ(w->plotAlarmBox().left(), w->plotAlarmBox().right());

  // In DN units the box is the plot position +- half the sizes.
  w->setAlarmViewportUnits(ScatterPlotWindow::CubeUnits);
  moveOverCanvas(at);
  QRectF box = w->plotAlarmBox();
  EXPECT_DOUBLE_EQ(xOf(at.x()) - 0.5, box.left());
  EXPECT_DOUBLE_EQ(xOf(at.x()) + 0.5, box.right());
  EXPECT_DOUBLE_EQ(yOf(at.y()) - 0.5, box.top());
  EXPECT_DOUBLE_EQ(yOf(at.y()) + 0.5, box.bottom());
  w->setAlarmViewportDnBoxSize(3.0, 0.25);
  moveOverCanvas(at);
  EXPECT_DOUBLE_EQ(xOf(at.x()) + 1.5, w->plotAlarmBox().right());
  EXPECT_DOUBLE_EQ(yOf(at.y()) - 0.125, w->plotAlarmBox().top());

  // A drag (a button held) keeps the box; leaving the canvas clears it.
  QRectF kept = w->plotAlarmBox();
  int before = changed.count();
  moveOverCanvas(pixelOf(7, 4), Qt::LeftButton);
  EXPECT_EQ(kept, w->plotAlarmBox());
  EXPECT_EQ(before, changed.count());
  // A plain Leave event to the canvas stands in for the mouse going out. The bounds become Null, a
  // special pixel value, rather than a default rectangle of zeros, since 0 is a real DN of these
  // bands.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(p->canvas(), &leave);
  EXPECT_EQ(Null, w->plotAlarmBox().left());
  EXPECT_EQ(Null, w->plotAlarmBox().bottom());
  EXPECT_EQ(before + 1, changed.count());

  // With viewport alarming off a move gives no box.
  w->setAlarmingViewport(false);
  moveOverCanvas(at);
  EXPECT_EQ(Null, w->plotAlarmBox().right());
}


TEST_F(ScatterWindowTest, BoxOnThePlotPaintsTheMatchingViewportPixelsRed) {
  ScatterPlotWindow *w = make();
  // The second viewport shows the y band of the same cube, so the loop below can require both
  // viewports to mark the same pixels.
  MdiCubeViewport *yView = sameCube(vp);
  yView->viewGray(2);
  ASSERT_TRUE(ShellTest::loaded(yView));
  ASSERT_TRUE(w->isYCube(yView));

  struct Case {
    ScatterPlotWindow::AlarmRangeUnits units;
    double xSize, ySize;
    double x, y;
  };
  for (Case c : {Case{ScatterPlotWindow::ScreenUnits, 0, 0, 4.0, 2.0},
                 Case{ScatterPlotWindow::CubeUnits, 3.0, 2.2, 5.2, 3.1}}) {
    SCOPED_TRACE((int) c.units);
    w->setAlarmViewportUnits(c.units);
    if (c.units == ScatterPlotWindow::ScreenUnits) w->setAlarmViewportScreenBoxSize(41, 41);
    else w->setAlarmViewportDnBoxSize(c.xSize, c.ySize);
    moveOverCanvas(pixelOf(c.x, c.y));
    QRectF box = w->plotAlarmBox();
    // The expected pixels are found with the box the window really holds. The nominal y edge 3.1 -
    // 1.1 = 2.0 falls on a whole DN, where the rounding of the mouse to a pixel decides whether DN
    // 2 is inside.
    std::set<std::pair<int, int>> expected = ScatterTest::numpyBoxPixels(NS, NL, 1, 2, box);
    ASSERT_FALSE(expected.empty());
    for (MdiCubeViewport *v : {vp, yView}) {
      std::set<std::pair<int, int>> red = redPixels(v);
      // The set of cube pixels would hide several red points on one cube pixel, so the number of
      // points is compared as well.
      EXPECT_EQ(expected.size(), red.size());
      EXPECT_EQ(expected, cubePixels(v, red));
    }
  }

  // The screenshot: the viewport as drawn, with the window's points on top.
  Stretch stretch;
  // DN 0 maps to gray 40 instead of black, and DN 9, the largest of the band, to white.
  stretch.AddPair(0, 40);
  stretch.AddPair(9, 255);
  vp->stretchGray(stretch);
  QPixmap shot = vp->viewport()->grab();
  {
    QPainter painter(&shot);
    w->paint(vp, &painter);
  }
  shot.save(QString::fromStdString(GuiTest::screenshotDir() + "/ScatterPlotWindow-viewport-alarm.png"));

  // No points once viewport alarming is off, the box is gone or the cubes forgotten.
  w->setAlarmingViewport(false);
  EXPECT_TRUE(redPixels(vp).empty());
  w->setAlarmingViewport(true);
  // Points return without another mouse move: switching the alarm off hides them but keeps the
  // box.
  EXPECT_FALSE(redPixels(vp).empty());
  w->forgetCubes();
  EXPECT_TRUE(redPixels(vp).empty());
}


TEST_F(ScatterWindowTest, SettingsFileIsSharedAndWrittenOnDestruction) {
  std::string file = home.config("pixscope", "Scatter Plot");
  make();
  // Creating and showing a window writes nothing; the file appears when the window is destroyed.
  EXPECT_FALSE(SettingsTest::exists(file));
  plotWindow.reset();
  std::map<std::string, std::string> keys = SettingsTest::keys(file);
  std::map<std::string, std::string> defaults = {
      {"alarmOntoPlot", "true"},          {"alarmOntoViewport", "true"},
      {"alarmPlotSamples", "25"},         {"alarmPlotLines", "25"},
      {"alarmViewportUnits", "1"},        {"alarmViewportScreenWidth", "5"},
      {"alarmViewportScreenHeight", "5"}, {"alarmViewportXDnBoxSize", "1"},
      {"alarmViewportYDnBoxSize", "1"}};
  EXPECT_EQ(defaults, keys);

  // Two windows: the one destroyed last leaves its values, which the next one reads.
  std::unique_ptr<ScatterPlotWindow> first(new ScatterPlotWindow(
      "", vp->cube(), 1, 10, vp->cube(), 2, 6, QwtDoubleRange(1, NS), QwtDoubleRange(1, NL),
      window.get()));
  ScatterPlotWindow *second = make();
  first->setAlarmingPlot(false);
  first->setAlarmPlotBoxSize(3, 5);
  second->setAlarmingViewport(false);
  second->setAlarmPlotBoxSize(7, 9);
  second->setAlarmViewportUnits(ScatterPlotWindow::CubeUnits);
  second->setAlarmViewportScreenBoxSize(11, 13);
  second->setAlarmViewportDnBoxSize(2.5, 0.125);
  // The order decides the result: each window writes its whole set of values when it goes, so the
  // second one overwrites what the first has just written.
  first.reset();
  plotWindow.reset();
  keys = SettingsTest::keys(file);
  // The first window had left "false" here. The second kept its own "true" from the time it was
  // made and wrote that over it.
  EXPECT_EQ("true", keys["alarmOntoPlot"]);
  EXPECT_EQ("false", keys["alarmOntoViewport"]);
  EXPECT_EQ("9", keys["alarmPlotLines"]);
  EXPECT_EQ("0", keys["alarmViewportUnits"]);
  EXPECT_EQ("13", keys["alarmViewportScreenHeight"]);
  EXPECT_EQ("2.5", keys["alarmViewportXDnBoxSize"]);
  EXPECT_EQ("0.125", keys["alarmViewportYDnBoxSize"]);

  ScatterPlotWindow *next = make();
  EXPECT_TRUE(next->alarmingPlot());
  EXPECT_FALSE(next->alarmingViewport());
  EXPECT_EQ(qMakePair(7, 9), next->alarmPlotBoxSize());
  EXPECT_EQ(ScatterPlotWindow::CubeUnits, next->alarmViewportUnits());
  EXPECT_EQ(qMakePair(11, 13), next->alarmViewportScreenBoxSize());
  EXPECT_EQ(qMakePair(2.5, 0.125), next->alarmViewportDnBoxSize());
}


TEST_F(ScatterWindowTest, DataWithoutPairsHasNoContoursAndAnEmptyBar) {
  // x valid on odd samples only, y on even samples only: no pixel pair counts.
  std::string empty = dir.file("empty.cub");
  OrvaTest::makeBsqCube(empty, 20, 10, 2, [](int s, int l, int b) {
    // Each band has valid DNs of its own, so both axes get a range. Pixel (1, 1) holds 2 and Lrs,
    // pixel (2, 1) holds Null and 2: one of the two is always special.
    if (b == 1) return s % 2 ? (double) (s + l) : Null;
    return s % 2 ? Lrs : (double) (s * l % 7);
  });
  MdiCubeViewport *ev = open(empty, 100, 100);
  plotWindow.reset(new ScatterPlotWindow("", ev->cube(), 1, 16, ev->cube(), 2, 16,
                                         QwtDoubleRange(1, 20), QwtDoubleRange(1, 10),
                                         window.get()));
  ScatterPlotWindow *w = plotWindow.get();
  EXPECT_EQ(0, w->scatterData()->maxCount());
  EXPECT_TRUE(w->spectrogram()->contourLevels().isEmpty());
  EXPECT_EQ(0.0, w->plot()->axisScaleDiv(QwtPlot::yRight).lowerBound());
  EXPECT_EQ(0.0, w->plot()->axisScaleDiv(QwtPlot::yRight).upperBound());
  EXPECT_EQ(0.0, w->plot()->axisWidget(QwtPlot::yRight)->colorBarInterval().maxValue());
  // Contours are switched on although there are no levels, and the window is then drawn, so
  // painting has to cope with a largest count of 0.
  w->showHideContour();
  w->show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(canvas().isNull());
}


TEST_F(ScatterWindowTest, SixContourLevelsWhateverTheLargestCount) {
  // Eight distinct values per line in eight bins, the same on every line: each
  // bin counts the number of lines. For these largest counts, adding a sixth
  // of the count six times stays just below it.
  for (int lines : {1, 2, 4, 8, 13}) {
    SCOPED_TRACE(lines);
    std::string steps = dir.file("steps" + std::to_string(lines) + ".cub");
    // Both bands hold the sample number, so the filled bins lie on the diagonal, each gaining one
    // pixel per line.
    OrvaTest::makeBsqCube(steps, 8, lines, 2, [](int s, int, int) { return (double) s; });
    MdiCubeViewport *sv = open(steps, 100, 100);
    ScatterPlotWindow w("", sv->cube(), 1, 8, sv->cube(), 2, 8, QwtDoubleRange(1, 8),
                        QwtDoubleRange(1, lines), window.get());
    ASSERT_EQ(lines, w.scatterData()->maxCount());
    QList<double> levels = w.spectrogram()->contourLevels();
    ASSERT_EQ(6, levels.size());
    // For 13 lines the step is 13 / 6, about 2.17, and the last level about 10.83. A sum that runs
    // while it is below 13 would add a seventh level there, which the size check above catches.
    for (int i = 0; i < 6; i++) EXPECT_NEAR(i * lines / 6.0, levels[i], 1e-9);
  }
}


TEST_F(ScatterWindowTest, BandsThatCannotBeBinnedRefuseTheWindow) {
  std::string flat = dir.file("flat.cub");
  // Band 1 is 4 everywhere, so its smallest and largest DN are equal and the bins have no
  // ascending range. Band 3, asked for in the second case, is not in this two-band cube.
  OrvaTest::makeBsqCube(flat, 10, 10, 2, [](int s, int, int b) { return b == 1 ? 4.0 : s; });
  MdiCubeViewport *fv = open(flat, 100, 100);
  ViewportTest::expectErrorText([&] {
    ScatterPlotWindow w("", fv->cube(), 1, 8, fv->cube(), 2, 8, QwtDoubleRange(1, 10),
                        QwtDoubleRange(1, 10), window.get());
  }, "Input pairs must be in ascending order");
  ViewportTest::expectErrorText([&] {
    ScatterPlotWindow w("", fv->cube(), 2, 8, fv->cube(), 3, 8, QwtDoubleRange(1, 10),
                        QwtDoubleRange(1, 10), window.get());
  }, "Cannot gather histogram for band [3]");
  // The error state is reached through a static call and so outlasts the two windows; clearing it
  // keeps these expected errors from showing up in later tests.
  iException::Clear();
}


TEST_F(ScatterWindowTest, BestFitLineOfTheSpectrogramHasOnePointPerXBin) {
  ScatterPlotWindow *w = make(3, 1);
  PlotWindowBestFitDialog dialog(w, w->plot());
  // Nothing was chosen in the dialog: it has to pick the spectrogram by itself, or the fit below
  // would have no data.
  ASSERT_EQ(w->spectrogram(), dialog.selectedSpectrogram());
  dialog.createBestFitLine();
  ASSERT_EQ(1, w->plotCurves().size());
  CubePlotCurve *line = w->plotCurves().first();
  EXPECT_EQ("Scatter Plot Counts Best Fit", line->title().text());
  QVector<double> xs = w->scatterData()->discreteXValues();
  ASSERT_EQ(10, xs.size());
  ASSERT_EQ(10u, line->dataSize());
  for (int i = 0; i < 10; i++) EXPECT_EQ(xs[i], line->sample(i).x());
}


namespace {
  //! The titles not drawn whole of each scatter plot window the test makes.
  std::vector<std::string> titlesNotDrawnWhole(std::function<ScatterPlotWindow *()> const &make,
                                               std::string const &name) {
    return PlotTest::titlesNotDrawnWholeInEachFont(
        [&make](std::string const &name) {
          // A new window is made on every call, so it is built under the font in force at that
          // moment. The fixture keeps it alive until the next make(), which the bare plot pointer
          // needs. The inner name is the one the helper passes in, not the outer one.
          return PlotTest::titlesNotDrawnWholeOnShortestAxes(make()->plot(), name);
        },
        name);
  }
}


TEST_F(ScatterWindowTest, AxisTitlesAreDrawnWhole) {
  // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
  // titles concerned.
  EXPECT_EQ(titlesNotDrawnWhole([this] { return make(); }, "scatter-window-shortest-axis"),
            std::vector<std::string>());
}

// Run on a real X display by AxisTitlesAreDrawnWholeOnAnXDisplay.
TEST_F(ScatterWindowTest, AxisTitlesOnAnXDisplayChild) {
  // In an ordinary run the variable is not set and this test skips itself; the test below sets it
  // for the child.
  if (!std::getenv("ORVA_SCATTER_X_CHILD")) {
    GTEST_SKIP() << "run by AxisTitlesAreDrawnWholeOnAnXDisplay";
  }
  EXPECT_EQ(titlesNotDrawnWhole([this] { return make(); }, "scatter-window-shortest-axis-on-x"),
            std::vector<std::string>());
}

TEST_F(ScatterWindowTest, AxisTitlesAreDrawnWholeOnAnXDisplay) {
  // This keeps a child process from starting a display and a child of its own.
  if (std::getenv("ORVA_SCATTER_X_CHILD")) GTEST_SKIP() << "the child itself";
  XTest::XvfbDisplay server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  // Qt picks its platform once, when the application object is made, so the X display needs a
  // process of its own. The test is named by a string here, which has to change along with the
  // child test's name.
  EXPECT_EQ(server.runTest("ScatterWindowTest.AxisTitlesOnAnXDisplayChild",
                           "ORVA_SCATTER_X_CHILD"), 0);
}
