// The histogram tool in a viewer window with generated cubes: its action
// and tool bar; rectangles, lines and other figures drawn through the
// rubber band; counts, cumulative percentages and statistics against numpy
// on the same pixels; figure pixels against shapely; the messages; the
// reuse and renewal of the bars and the curve; outlines on the viewport;
// and a screenshot of a window with bars, curve and dock.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>

#include <geos/geom/Geometry.h>
#include <geos/io/WKTWriter.h>

#include <qwt_plot.h>

#include "CubePlotCurve.h"
#include "FigureGeometry.h"
#include "GuiTestSupport.h"
#include "Histogram.h"
#include "HistogramItem.h"
#include "HistogramPlotWindow.h"
#include "HistogramTool.h"
#include "iException.h"
#include "PlotToolTestSupport.h"
#include "RubberBandComboBox.h"
#include "SpecialPixel.h"
#include "ToolPad.h"

using namespace Orva;
using PlotToolTest::at;
using PlotToolTest::drag;

namespace {

  //! Values with repeats, so that median and mode are meaningful.
  double pattern(int s, int l, int b) {
    // Runs from -4 to 11 in steps of 1.5, and each further band lies 100 higher. Pixel (5, 4) of
    // band 1 gives 35 % 11 = 2, so 2 * 1.5 - 4 = -1.
    return ((s * 3 + l * 5) % 11) * 1.5 - 4.0 + 100.0 * (b - 1);
  }
  // The formula of pattern() again, for numpyHistogram() to build the same band in Python. The two
  // have to be changed together.
  const char *patternPython = "((s * 3 + l * 5) % 11) * 1.5 - 4.0 + 100.0 * (b - 1)";

  // Puts a histogram tool into the viewer window of the base fixture. Tests open a cube, draw on
  // it with the mouse and then look at the window that the tool selected.
  class HistogramToolTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        // The viewer window is the tool's parent and deletes it, so the fixture keeps a plain
        // pointer.
        tool = new HistogramTool(window.get());
        tool->addTo(window.get());
        show();
      }

      //! Opens the cube and makes the tool the active one on it.
      MdiCubeViewport *openActive(std::string const &path) {
        MdiCubeViewport *vp = open(path, 400, 400);
        // Checking the pad action is what activates the tool, as a click on its button would.
        tool->padAction()->setChecked(true);
        QCoreApplication::processEvents();
        return vp;
      }

      // Passing false asks for an existing window without making one, so the result is null as
      // long as nothing was plotted.
      HistogramPlotWindow *selected() {
        return qobject_cast<HistogramPlotWindow *>(tool->selectedWindow(false));
      }

      // The bars are missing from plotCurves(), so they are found among the plot's items by their
      // Qwt type. The cast relies on the tool's windows holding no other kind of histogram item.
      static QList<HistogramItem *> items(PlotWindow *w) {
        QList<HistogramItem *> found;
        for (QwtPlotItem *item : w->plot()->itemList(QwtPlotItem::Rtti_PlotHistogram)) {
          found << static_cast<HistogramItem *>(item);
        }
        return found;
      }

      // Empty as long as no statistics have been put into the dock.
      static QString dockText(HistogramPlotWindow *w) {
        if (!w->m_dock->widget()) return QString();
        QLabel *label = w->m_dock->widget()->findChild<QLabel *>();
        return label ? label->text() : QString();
      }

      HistogramTool *tool = nullptr;
  };

  //! numpy's histogram of the pixels of a pattern band: kept bin middles, counts, cumulative, statistics.
  struct Expected {
    // Parallel lists with one entry per occupied bin, in ascending order of value.
    std::vector<double> x, counts, cumulative;
    double binSize, average, minimum, maximum, stdev, variance, median, mode, skew;
  };

  // Computes independently what the tool should plot for a cube of pattern() values. The script
  // builds the whole band, ns by nl pixels, because the bins span the range of the band and not
  // that of the region; the listed pixels alone are then counted.
  Expected numpyHistogram(int ns, int nl, std::vector<QPoint> const &pixels) {
    std::ostringstream script;
    script << "import numpy as np\n"
           << "def f(s, l, b):\n    return " << patternPython << "\n"
           << "band = np.array([[f(s, l, 1) for s in range(1, " << ns + 1 << ")] for l in range(1, "
           << nl + 1 << ")])\n"
           << "start, end, bins = band.min(), band.max(), 65536\n"
           << "vals = np.array([f(s, l, 1) for s, l in [";
    for (QPoint const &p : pixels) script << "(" << p.x() << "," << p.y() << "),";
    // Bin middles lie at start + i * width, so 65536 bins span 65535 widths and a value goes to
    // the nearest middle. With a band from -4 to 11, the value -1 gives floor(65535 * 3 / 15 +
    // 0.5) = 13107, whose middle is -1 again. argmax returns the first hit, so the median is the
    // first bin at which half the pixels are reached and the mode the lowest of equally full bins.
    // ddof=1 divides by n - 1.
    script << "]])\n"
           << "idx = np.clip(np.floor((bins - 1) * (vals - start) / (end - start) + 0.5).astype(int),"
              " 0, bins - 1)\n"
           << "counts = np.bincount(idx, minlength=bins)\n"
           << "width = (end - start) / (bins - 1)\n"
           << "kept = np.nonzero(counts)[0]\n"
           << "cum = np.cumsum(counts[kept] / len(vals) * 100.0)\n"
           << "median = start + np.argmax(np.cumsum(counts) >= 0.5 * len(vals)) * width\n"
           << "mode = start + np.argmax(counts) * width\n"
           << "std = vals.std(ddof=1)\n"
           << "print(len(kept))\n"
           << "for i, c in zip(kept, cum): print(repr(start + i * width), counts[i], repr(c))\n"
           << "for v in [width, vals.mean(), vals.min(), vals.max(), std, vals.var(ddof=1), median,"
              " mode, 3 * (vals.mean() - median) / std]: print(repr(float(v)))\n";
    // The output is read in the order it is printed: the number of occupied bins, one row for
    // each, then nine single values. repr() prints doubles without loss.
    std::istringstream in(OrvaTest::python(script.str()));
    Expected e;
    int n = 0;
    in >> n;
    for (int i = 0; i < n; i++) {
      double x, c, cum;
      in >> x >> c >> cum;
      e.x.push_back(x);
      e.counts.push_back(c);
      e.cumulative.push_back(cum);
    }
    in >> e.binSize >> e.average >> e.minimum >> e.maximum >> e.stdev >> e.variance >> e.median >>
        e.mode >> e.skew;
    // A missing or unreadable number puts the stream in a failed state, so a broken script shows
    // here and not as odd expected values.
    EXPECT_TRUE(in) << "numpy gave no answer";
    return e;
  }

  //! The numbers of the statistics text, in order, and whether its layout is the expected one.
  std::vector<double> statisticsOf(QString const &text) {
    // Anchored at both ends, so a missing space or blank line is a mismatch. The result is then
    // empty, and the callers' check for eight values fails.
    QRegularExpression layout(
        "^  Average = (\\S+)\\n\\n  Minimum = (\\S+)\\n\\n  Maximum = (\\S+)\\n\\n"
        "  Stand\\. Dev\\.= (\\S+)\\n\\n  Variance = (\\S+)\\n\\n  Median = (\\S+)\\n\\n"
        "  Mode = (\\S+)\\n\\n  Skew = (\\S+)$");
    QRegularExpressionMatch m = layout.match(text);
    std::vector<double> values;
    if (!m.hasMatch()) return values;
    for (int i = 1; i <= 8; i++) values.push_back(m.captured(i).toDouble());
    return values;
  }

  // Both corners are included and the pixels run row by row, the order in which regionPixels()
  // lists a rectangle.
  std::vector<QPoint> rectanglePixels(int s0, int l0, int s1, int l1) {
    std::vector<QPoint> pixels;
    for (int l = l0; l <= l1; l++) {
      for (int s = s0; s <= s1; s++) pixels.emplace_back(s, l);
    }
    return pixels;
  }
}


TEST_F(HistogramToolTest, ActionAndToolBar) {
  QAction *action = tool->padAction();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->toolTip(), "Histogram (H)");
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_H));
  EXPECT_EQ(action->whatsThis(), "<b>Function:</b>  Plot histogram in active viewport       "
                                 "<p><b>Shortcut:</b> H</p> ");
  EXPECT_EQ(action->parent(), window->toolPad());

  QWidget *bar = tool->toolBarWidget();
  ASSERT_NE(bar, nullptr);
  RubberBandComboBox *shapes = bar->findChild<RubberBandComboBox *>();
  ASSERT_NE(shapes, nullptr);
  QStringList names;
  for (int i = 0; i < shapes->count(); i++) names << shapes->itemText(i);
  EXPECT_EQ(names, QStringList({"Rectangle", "Line"}));
  EXPECT_EQ(shapes->currentText(), "Rectangle");
  QStringList labels;
  for (QLabel *l : bar->findChildren<QLabel *>()) labels << l->text();
  EXPECT_EQ(labels, QStringList({"Plot Into:"}));

  // Activating on a viewport puts the rubber band into the chosen shape.
  openActive(PlotToolTest::cube(dir.file("a.cub"), 30, 20, 1, pattern));
  EXPECT_EQ(RubberBandTool::getMode(), RubberBandTool::RectangleMode);
  // The second entry, Line; choosing it changes the rubber band at once, without a new activation
  // of the tool.
  shapes->setCurrentIndex(1);
  EXPECT_EQ(RubberBandTool::getMode(), RubberBandTool::LineMode);
}


TEST_F(HistogramToolTest, RectangleAgreesWithNumpyInBothDragDirections) {
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("real.cub"), 30, 20, 1, pattern));
  // 8 samples by 6 lines, so 48 pixels.
  Expected e = numpyHistogram(30, 20, rectanglePixels(5, 4, 12, 9));
  ASSERT_FALSE(e.x.empty());

  // The second pass starts at the opposite corner and must give the same result. It also draws
  // into the window of the first pass, so the counts of one curve and one set of bars show that
  // nothing was added twice.
  for (bool reversed : {false, true}) {
    if (reversed) drag(vp, at(vp, 12, 9), at(vp, 5, 4));
    else drag(vp, at(vp, 5, 4), at(vp, 12, 9));
    HistogramPlotWindow *w = selected();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Histogram Plot");

    QList<QPoint> region = HistogramTool::regionPixels(vp);
    std::vector<QPoint> expectedRegion = rectanglePixels(5, 4, 12, 9);
    EXPECT_EQ(std::vector<QPoint>(region.begin(), region.end()), expectedRegion) << reversed;

    ASSERT_EQ(w->plotCurves().size(), 1);
    CubePlotCurve *curve = w->plotCurves()[0];
    EXPECT_EQ(curve->pen().color(), QColor(Qt::red));
    EXPECT_EQ(curve->pen().width(), 2);
    EXPECT_EQ(curve->markerSymbol().style, QwtSymbol::NoSymbol);
    EXPECT_EQ(curve->yAxis(), QwtPlot::yLeft);
    std::vector<QPointF> points = PlotToolTest::points(curve);
    ASSERT_EQ(points.size(), e.x.size());
    for (size_t i = 0; i < points.size(); i++) {
      EXPECT_NEAR(points[i].x(), e.x[i], 1e-9);
      EXPECT_NEAR(points[i].y(), e.cumulative[i], 1e-9);
    }
    // The shares are taken of the valid pixels, so the last point stands at 100 percent.
    EXPECT_NEAR(points.back().y(), 100.0, 1e-9);

    QList<HistogramItem *> bars = items(w);
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0]->title().text(), "Frequency");
    EXPECT_EQ(bars[0]->yAxis(), QwtPlot::yRight);
    EXPECT_EQ(bars[0]->color(), QColor(Qt::darkCyan));
    QwtIntervalData const &data = bars[0]->data();
    ASSERT_EQ(data.size(), (int) e.x.size());
    for (int i = 0; i < data.size(); i++) {
      // From the bin's middle to the middle plus one bin width.
      EXPECT_NEAR(data.interval(i).minValue(), e.x[i], 1e-9);
      EXPECT_NEAR(data.interval(i).maxValue(), e.x[i] + e.binSize, 1e-9);
      EXPECT_EQ(data.value(i), e.counts[i]);
    }

    std::vector<double> stats = statisticsOf(dockText(w));
    ASSERT_EQ(stats.size(), 8u) << dockText(w).toStdString();
    std::vector<double> expected = {e.average, e.minimum, e.maximum, e.stdev,
                                    e.variance, e.median, e.mode, e.skew};
    for (int i = 0; i < 8; i++) {
      // The text carries six significant digits, so the tolerance grows with the value; the 1.0
      // keeps it from vanishing for values near zero.
      EXPECT_NEAR(stats[i], expected[i], 1e-5 * std::max(1.0, std::fabs(expected[i]))) << i;
    }
  }
}


// A rectangle holds every pixel from the one its first corner rounds to
// through the one its last corner rounds to, columns as rows, whatever the
// corners' fractions within their pixels and the zoom.
TEST_F(HistogramToolTest, RectangleHoldsEveryPixelItsCornersRoundTo) {
  // With 40 samples per line, s + 100 * l is different for every pixel, so the minimum and maximum
  // name the corner pixels: (12, 8) holds 812.
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("frac.cub"), 40, 30, 1,
                                                      [](int s, int l, int) {
                                                        return s + 100.0 * l;
                                                      }));
  for (NavTest::FractionalDrag const &d : NavTest::fractionalDrags({12, 8}, {18, 15})) {
    ASSERT_TRUE(ShellTest::loaded(vp));
    vp->setScale(d.scale, 15.0, 12.0);
    ASSERT_TRUE(ShellTest::loaded(vp));
    // Converted after the new scale is set and loaded, since a cube position has another viewport
    // point at each scale.
    QPoint from = at(vp, d.from.x(), d.from.y()), to = at(vp, d.to.x(), d.to.y());
    drag(vp, from, to);
    // The expected corners come from the points really used for the drag. Those are whole viewport
    // points and need not match the fractions of d exactly.
    QRect pixels = NavTest::roundedCorners(vp, from, to);
    SCOPED_TRACE(::testing::Message() << "scale " << d.scale << " from (" << d.from.x() << ", "
                 << d.from.y() << ") to (" << d.to.x() << ", " << d.to.y() << ")");

    std::vector<QPoint> expected = rectanglePixels(pixels.left(), pixels.top(), pixels.right(),
                                                   pixels.bottom());
    QList<QPoint> region = HistogramTool::regionPixels(vp);
    EXPECT_EQ(std::vector<QPoint>(region.begin(), region.end()), expected);

    double sum = 0;
    for (QPoint const &p : expected) sum += p.x() + 100.0 * p.y();
    HistogramPlotWindow *w = selected();
    ASSERT_NE(w, nullptr);
    std::vector<double> stats = statisticsOf(dockText(w));
    ASSERT_EQ(stats.size(), 8u) << dockText(w).toStdString();
    // The mean of a full rectangle is a whole number or ends in .5, so the six digits of the text
    // hold it completely.
    EXPECT_NEAR(stats[0], sum / expected.size(), 1e-6) << "average";
    // Whole numbers of at most four digits pass through the text unchanged, which allows an exact
    // comparison.
    EXPECT_EQ(stats[1], pixels.left() + 100.0 * pixels.top()) << "minimum";
    EXPECT_EQ(stats[2], pixels.right() + 100.0 * pixels.bottom()) << "maximum";
  }
}


TEST_F(HistogramToolTest, LineReadsTruncatedEndsAndByteBars) {
  // Line 5 holds 17 at sample 14 and 40 elsewhere; everything else is 3.
  auto bytes = [](int s, int l, int) -> double {
    if (l != 5) return 3;
    return s == 14 ? 17 : 40;
  };
  MdiCubeViewport *vp = openActive(
      PlotToolTest::cube(dir.file("byte.cub"), 30, 20, 1, bytes, UnsignedByte));
  tool->toolBarWidget()->findChild<RubberBandComboBox *>()->setCurrentIndex(1);  // Line
  ASSERT_EQ(RubberBandTool::getMode(), RubberBandTool::LineMode);

  drag(vp, at(vp, 11, 5), at(vp, 20, 5));
  QList<QPoint> region = HistogramTool::regionPixels(vp);
  QList<QPoint> expected;
  for (int s = 11; s <= 20; s++) expected << QPoint(s, 5);
  EXPECT_EQ(region, expected);

  HistogramPlotWindow *w = selected();
  ASSERT_NE(w, nullptr);
  QList<HistogramItem *> bars = items(w);
  ASSERT_EQ(bars.size(), 1);
  QwtIntervalData const &data = bars[0]->data();
  // The empty bins between 17 and 40 leave no bars of height 0.
  ASSERT_EQ(data.size(), 2);
  EXPECT_EQ(data.interval(0).minValue(), 17.0);
  EXPECT_EQ(data.interval(0).maxValue(), 18.0);
  EXPECT_EQ(data.value(0), 1.0);
  EXPECT_EQ(data.interval(1).minValue(), 40.0);
  EXPECT_EQ(data.value(1), 9.0);
  std::vector<QPointF> points = PlotToolTest::points(w->plotCurves()[0]);
  ASSERT_EQ(points.size(), 2u);
  // One of ten pixels is 10 percent; the nine others bring the curve to 100.
  EXPECT_DOUBLE_EQ(points[0].y(), 10.0);
  EXPECT_EQ(points[1], QPointF(40.0, 100.0));

  // A steep line steps by lines and rounds its samples.
  drag(vp, at(vp, 3, 2), at(vp, 5, 9));
  region = HistogramTool::regionPixels(vp);
  QList<QPoint> steep;
  // Eight lines and three samples, so the line advances by lines. The samples come out as 3, 3, 4,
  // 4, 4, 4, 5, 5.
  for (int k = 0; k < 8; k++) steep << QPoint((int) (k * (2.0 / 7.0) + 3 + 0.5), 2 + k);
  EXPECT_EQ(region, steep);
}


TEST_F(HistogramToolTest, SignedWordBinsAreOneValueWide) {
  // A checkerboard: -5 where sample plus line is odd, 300 where it is even.
  auto words = [](int s, int l, int) -> double { return (s + l) % 2 ? -5 : 300; };
  MdiCubeViewport *vp = openActive(
      PlotToolTest::cube(dir.file("word.cub"), 30, 20, 1, words, SignedWord));
  drag(vp, at(vp, 3, 3), at(vp, 6, 5));  // 4 x 3 pixels, six of each value
  HistogramPlotWindow *w = selected();
  ASSERT_NE(w, nullptr);
  QwtIntervalData const &data = items(w)[0]->data();
  ASSERT_EQ(data.size(), 2);
  EXPECT_EQ(data.interval(0).minValue(), -5.0);
  EXPECT_EQ(data.interval(0).maxValue(), -4.0);
  EXPECT_EQ(data.value(0), 6.0);
  EXPECT_EQ(data.interval(1).minValue(), 300.0);
  EXPECT_EQ(data.value(1), 6.0);
  EXPECT_EQ(PlotToolTest::points(w->plotCurves()[0]),
            std::vector<QPointF>({{-5.0, 50.0}, {300.0, 100.0}}));
  // Six of the twelve pixels reach exactly half at -5, and both bins hold six, so median and mode
  // each depend on how a tie is settled.
  std::vector<double> stats = statisticsOf(dockText(w));
  ASSERT_EQ(stats.size(), 8u);
  EXPECT_DOUBLE_EQ(stats[0], 147.5);  // average
  EXPECT_DOUBLE_EQ(stats[5], -5.0);   // median: the first bin reaching half
  EXPECT_DOUBLE_EQ(stats[6], -5.0);   // mode: the first of the largest bins
}


TEST_F(HistogramToolTest, InvalidFiguresAreRefused) {
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("a.cub"), 30, 20, 3, pattern));
  struct Case {
    const char *what;
    int shape;  // chooser index: 0 Rectangle, 1 Line
    QPoint from, to;
    const char *message;
  };
  std::vector<Case> cases = {
    {"click", 0, at(vp, 5, 5), at(vp, 5, 5), "The selected Area contains no valid pixels"},
    {"flat rectangle", 0, at(vp, 5, 5), at(vp, 9, 5),
     "The selected Area contains no valid pixels"},
    {"zero-length line", 1, at(vp, 7, 7), at(vp, 7, 7),
     "The selected Area contains no valid pixels"},
  };
  for (Case const &c : cases) {
    tool->toolBarWidget()->findChild<RubberBandComboBox *>()->setCurrentIndex(c.shape);
    // Created before the drag, so that it is already there when the tool opens its box.
    NavTest::BoxCatcher boxes;
    drag(vp, c.from, c.to);
    // Bounded, so that a box that never comes fails the next assertion instead of hanging the
    // test.
    for (int i = 0; i < 200 && boxes.boxes.empty(); i++) QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes.boxes[0].title, "Error") << c.what;
    EXPECT_EQ(boxes.boxes[0].text, c.message) << c.what;
    // The window was raised (made when none existed) but nothing was plotted.
    ASSERT_NE(selected(), nullptr);
    // The refusal comes before refreshPlot(), the place where the bars and the curve are made.
    EXPECT_TRUE(selected()->plotCurves().isEmpty()) << c.what;
    EXPECT_TRUE(items(selected()).isEmpty()) << c.what;
  }
}


TEST_F(HistogramToolTest, ColourViewportIsRefusedWithOneWarning) {
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("a.cub"), 30, 20, 3, pattern));
  // Turns the viewport into a colour one, which is why the cube has three bands.
  vp->viewRGB(1, 2, 3);
  NavTest::BoxCatcher boxes;
  drag(vp, at(vp, 5, 5), at(vp, 9, 9));
  for (int i = 0; i < 200 && boxes.boxes.empty(); i++) QCoreApplication::processEvents();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
  EXPECT_EQ(boxes.boxes[0].text, "Cannot create histogram on colored viewport");
  // No plot window is made just to stay empty.
  EXPECT_EQ(selected(), nullptr);
  // selected() would not find a window that was made but not selected, so the children of the
  // viewer window are searched too.
  EXPECT_TRUE(window->findChildren<HistogramPlotWindow *>().isEmpty());
}


TEST_F(HistogramToolTest, RegionWithoutValidPixelsKeepsThePreviousHistogram) {
  auto withNulls = [](int s, int l, int b) { return l >= 15 ? Null : pattern(s, l, b); };
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("n.cub"), 30, 20, 1, withNulls));
  // A region of valid pixels first, so that there are bars and a curve to be kept.
  drag(vp, at(vp, 2, 2), at(vp, 6, 6));
  HistogramPlotWindow *w = selected();
  ASSERT_NE(w, nullptr);
  std::vector<QPointF> before = PlotToolTest::points(w->plotCurves()[0]);
  // Held as a copy, so that it cannot follow later changes of the item, which the tool reuses for
  // each region.
  QwtIntervalData barsBefore = items(w)[0]->data();
  QString textBefore = dockText(w);

  // Without a valid pixel each statistic is Null, which the tool writes out as a number like the
  // others.
  QString allNull = "  Average = -1.79769e+308\n\n  Minimum = -1.79769e+308\n\n"
                    "  Maximum = -1.79769e+308\n\n  Stand. Dev.= -1.79769e+308\n\n"
                    "  Variance = -1.79769e+308\n\n  Median = -1.79769e+308\n\n"
                    "  Mode = -1.79769e+308\n\n  Skew = -1.79769e+308";
  // Off the image, then only Null pixels.
  for (std::pair<QPoint, QPoint> figure : {std::make_pair(at(vp, -12, -9), at(vp, -3, -2)),
                                           std::make_pair(at(vp, 3, 16), at(vp, 9, 19))}) {
    drag(vp, figure.first, figure.second);
    // The dock shows the new, empty measurement while the plot beside it still shows the earlier
    // one.
    EXPECT_EQ(dockText(w), allNull);
    ASSERT_EQ(w->plotCurves().size(), 1);
    EXPECT_EQ(PlotToolTest::points(w->plotCurves()[0]), before);
    ASSERT_EQ(items(w).size(), 1);
    EXPECT_EQ(items(w)[0]->data().values(), barsBefore.values());
  }
  // Makes sure the first region had real statistics, without which the comparisons above would
  // prove little.
  EXPECT_NE(textBefore, allNull);
}


TEST_F(HistogramToolTest, ItemAndCurveAreReusedUntilTheTargetChanges) {
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("a.cub"), 30, 20, 1, pattern));
  drag(vp, at(vp, 2, 2), at(vp, 6, 6));
  HistogramPlotWindow *first = selected();
  ASSERT_NE(first, nullptr);
  // Guarded pointers, so a curve or item that was deleted and replaced would show as null instead
  // of being mistaken for the same object.
  QPointer<CubePlotCurve> curve = first->plotCurves()[0];
  QPointer<HistogramItem> item = items(first)[0];
  std::vector<QPointF> firstPoints = PlotToolTest::points(curve);

  drag(vp, at(vp, 10, 3), at(vp, 20, 15));
  ASSERT_EQ(first->plotCurves().size(), 1);
  EXPECT_EQ(first->plotCurves()[0], curve.data());
  ASSERT_EQ(items(first).size(), 1);
  EXPECT_EQ(items(first)[0], item.data());
  std::vector<QPointF> secondPoints = PlotToolTest::points(curve);
  // The same objects carry new data: the second region replaced the first and was not added to it.
  EXPECT_NE(secondPoints, firstPoints);
  // refreshPlot() passes the viewport to the curve as its source, and from there comes the file
  // name.
  EXPECT_EQ(curve->sourceCube(), QString(vp->cube()->getFilename().c_str()));

  // "New Window..." in "Plot Into:": the next region goes into a new window.
  QComboBox *chooser = tool->windowChooser();
  // "New Window..." is the last entry. Choosing it makes the window at once, before anything is
  // drawn.
  chooser->setCurrentIndex(chooser->count() - 1);
  HistogramPlotWindow *second = selected();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->windowTitle(), "Histogram Plot 2");
  drag(vp, at(vp, 1, 1), at(vp, 3, 3));
  ASSERT_EQ(second->plotCurves().size(), 1);
  // The tool let go of the first pair when the window changed and made another for the second.
  EXPECT_NE(second->plotCurves()[0], curve.data());
  EXPECT_EQ(items(second).size(), 1);
  EXPECT_EQ(PlotToolTest::points(curve), secondPoints);  // the first window keeps its histogram

  // After "Clear Plot" the next region makes a new item and curve.
  QPointer<CubePlotCurve> secondCurve = second->plotCurves()[0];
  // Deletes the curve and the bars while the tool still refers to them. Its guarded pointers turn
  // null, and the next region therefore builds a new pair.
  second->clearPlot();
  EXPECT_TRUE(secondCurve.isNull());
  EXPECT_TRUE(items(second).isEmpty());
  drag(vp, at(vp, 4, 4), at(vp, 8, 8));
  ASSERT_EQ(second->plotCurves().size(), 1);
  EXPECT_EQ(items(second).size(), 1);
}


TEST_F(HistogramToolTest, OtherFiguresTakePixelsStrictlyInsideAsShapelySays) {
  // Draws each figure with the mouse, hands its geometry to shapely as text and compares the
  // pixels both find inside. All four shapes take the path through figureRegion().
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("a.cub"), 40, 30, 1, pattern));
  struct Case {
    const char *what;
    RubberBandTool::RubberBandMode mode;
    // Drawing is put off until the loop has switched the rubber band to the mode, since each shape
    // takes its own mouse gestures.
    std::function<void()> draw;
  };
  std::vector<Case> cases = {
    {"circle", RubberBandTool::CircleMode, [&] { drag(vp, at(vp, 15, 14), at(vp, 21, 20)); }},
    {"ellipse", RubberBandTool::EllipseMode, [&] { drag(vp, at(vp, 20, 12), at(vp, 29, 16)); }},
    {"polygon", RubberBandTool::PolygonMode, [&] {
       PlotToolTest::polygon(vp, {at(vp, 5, 5), at(vp, 16, 7), at(vp, 12, 18), at(vp, 7, 13)});
     }},
    {"rotated rectangle", RubberBandTool::RotatedRectangleMode, [&] {
       PlotToolTest::rotatedRectangle(vp, at(vp, 10, 5), at(vp, 18, 11), at(vp, 14, 16));
     }},
  };
  for (Case const &c : cases) {
    // The tool's chooser offers Rectangle and Line, so these shapes are set on the rubber band
    // directly.
    RubberBandTool::enable(c.mode);
    c.draw();
    ASSERT_TRUE(RubberBandTool::isValid()) << c.what;
    FigureGeometry figure(RubberBandTool::geometry());
    ASSERT_FALSE(figure.isNull()) << c.what;
    geos::io::WKTWriter writer;
    // Enough digits for shapely to judge by practically the same coordinates as the tool.
    writer.setRoundingPrecision(17);
    std::string wkt = writer.write(figure.geometry());

    // Every pixel of a generous box around the figure with its viewport point.
    std::ostringstream script;
    script << "from shapely import wkt\nfrom shapely.geometry import Point\n"
           << "g = wkt.loads('" << wkt << "')\n"
           << "for s, l, x, y in [";
    // Reaches a few pixels beyond the cube of 40 by 30 on every side. Lines are the outer loop, so
    // shapely's answers arrive in the reading order of regionPixels().
    for (int l = -2; l <= 33; l++) {
      for (int s = -2; s <= 43; s++) {
        QPoint p = at(vp, s, l);
        script << "(" << s << "," << l << "," << p.x() << "," << p.y() << "),";
      }
    }
    // shapely's contains() is false for a point on the boundary, so pixels that touch the outline
    // do not count.
    script << "]:\n    if g.contains(Point(x, y)): print(s, l)\n";
    std::istringstream in(OrvaTest::python(script.str()));
    QList<QPoint> expected;
    int s, l;
    while (in >> s >> l) expected << QPoint(s, l);
    // Two empty lists would agree as well, so the figure has to hold at least one pixel.
    ASSERT_FALSE(expected.isEmpty()) << c.what;
    EXPECT_EQ(HistogramTool::regionPixels(vp), expected) << c.what;

    // The plotted histogram has one value per region pixel.
    HistogramPlotWindow *w = selected();
    ASSERT_NE(w, nullptr) << c.what;
    ASSERT_EQ(items(w).size(), 1);
    // The bar heights are pixel counts. Their sum equals the size of the region because the
    // figures lie on the cube and the pattern has no Null; special pixels would not be counted.
    double total = 0;
    for (double v : items(w)[0]->data().values()) total += v;
    EXPECT_EQ(total, expected.size()) << c.what;
  }
}


TEST_F(HistogramToolTest, ErrorsOfHistogramCreationLeaveTheSlot) {
  // Opened without activating the tool, so the drag below draws a figure that nothing measures
  // yet.
  MdiCubeViewport *vp = open(PlotToolTest::cube(dir.file("w.cub"), 30, 20, 1,
                                                [](int, int, int) { return 7.0; }, UnsignedWord),
                             400, 400);
  RubberBandTool::enable(RubberBandTool::RectangleMode);
  // Drawn while the tool is not active, then measured directly.
  drag(vp, at(vp, 2, 2), at(vp, 6, 6));
  // An inactive tool has to be given its viewport by hand; without one refreshPlot() would return
  // before it makes a histogram.
  tool->setCubeViewport(vp);
  // The direct call lets the exception travel straight to expectError(), without passing through
  // Qt's event handling.
  OrvaTest::expectError([&] { tool->refreshPlot(); }, iException::ProgrammerError,
                        "Unsupported pixel type");
  // refreshPlot() asks for the window before it makes the histogram, so the window exists, but the
  // error comes before any bars or curve are made.
  ASSERT_NE(selected(), nullptr);
  EXPECT_TRUE(selected()->plotCurves().isEmpty());
  EXPECT_TRUE(items(selected()).isEmpty());
}


TEST_F(HistogramToolTest, OutlineIsDrawnAndGoesWithTheWindow) {
  // A uniform cube, so that nothing in the image itself can be taken for the red outline.
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("a.cub"), 30, 20, 1,
                                                      [](int, int, int) { return 0.0; }));
  auto redOnOutline = [&]() {
    QImage image = vp->viewport()->grab().toImage();
    int red = 0;
    for (int s = 6; s <= 14; s++) {
      QPoint p = at(vp, s, 4);
      for (int dy = -1; dy <= 1; dy++) {
        QColor c = image.pixelColor(p.x(), p.y() + dy);
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80) red++;
      }
    }
    return red;
  };
  EXPECT_EQ(redOnOutline(), 0);
  drag(vp, at(vp, 5, 4), at(vp, 15, 12));
  // Takes away the rubber band's own drawing, so that the red still found belongs to the outline
  // of the curve's source.
  RubberBandTool::clear();
  QCoreApplication::processEvents();
  EXPECT_GT(redOnOutline(), 0);
  GuiTest::screenshot(vp->viewport(), "histogram-outline");

  // Guarded, because the loop below waits for the closed window to be deleted.
  QPointer<PlotWindow> w = tool->selectedWindow(false);
  ASSERT_TRUE(w);
  w->close();
  for (int i = 0; i < 20 && w; i++) {
    // processEvents() alone need not carry out a deleteLater(), so pending deletions are sent
    // explicitly. The limit of 20 rounds ends the wait if the window stays alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(w.isNull());
  // The curve went with its window and took the outline off the viewport.
  EXPECT_EQ(redOnOutline(), 0);
}


TEST_F(HistogramToolTest, ScreenshotOfBarsCurveAndDock) {
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("a.cub"), 60, 50, 1, pattern));
  drag(vp, at(vp, 3, 3), at(vp, 50, 40));
  HistogramPlotWindow *w = selected();
  ASSERT_NE(w, nullptr);
  // A fixed size, set and laid out before the picture is taken, makes screenshots of different
  // runs comparable.
  w->resize(900, 500);
  QCoreApplication::processEvents();
  std::string path = GuiTest::screenshot(w, "histogram-window");
  // Reads the picture back from disk, which shows that a usable file was written; how the plot
  // looks is left to the eye.
  QImage shot(QString::fromStdString(path));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.width(), w->width());
}
