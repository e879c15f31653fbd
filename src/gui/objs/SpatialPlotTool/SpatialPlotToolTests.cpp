// The spatial plot tool in a viewer window: its tool bar; line profiles
// (points, lengths, the unsampled end) with nearest, bilinear and cubic
// sampling against scipy, cubic convolution on a linear ramp; rotated-rectangle
// profiles and special rows; replots on a change of interpolation; linked
// viewports; new target windows; invalid figures; forgotten viewports; a
// screenshot of a profile.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>

#include "CubePlotCurve.h"
#include "GuiTestSupport.h"
#include "Interpolator.h"
#include "PlotToolTestSupport.h"
#include "PlotWindow.h"
#include "RubberBandComboBox.h"
#include "SpatialPlotTool.h"
#include "SpecialPixel.h"

using namespace Orva;
using PlotToolTest::xs;
using PlotToolTest::ys;
using PlotToolTest::at;
using PlotToolTest::drag;

namespace {
  // Values a cube of Real pixels holds exactly.
  double pattern(int s, int l, int) { return ((s * s + 3 * l) % 17) + 0.25 * s; }
  // Must stay the same formula as pattern(), because numpyLine() builds its expected image from
  // this text. The two remainders agree because cube samples and lines start at 1, so neither
  // operand is ever negative.
  const char *patternPython = "((s * s + 3 * l) % 17) + 0.25 * s";

  // Puts the tool into a viewer window and drives it as a user would: a test opens a cube, picks a
  // shape and an interpolation, drags a figure, then reads the curve or calls
  // getSpatialStatistics() directly.
  class SpatialPlotToolTest : public NavTest::ViewerFixture {
    protected:
      // The base SetUp() comes first because the tool takes the fixture's window as its parent.
      // The tool is added before the window is shown, and nothing here deletes it.
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        tool = new SpatialPlotTool(window.get());
        tool->addTo(window.get());
        show();
      }

      // Checking the pad action makes this the active tool, so that later drags draw its figures.
      // The size is that of the viewport in screen pixels, not of the cube.
      MdiCubeViewport *openActive(std::string const &path, int size = 300) {
        MdiCubeViewport *vp = open(path, size, size);
        tool->padAction()->setChecked(true);
        QCoreApplication::processEvents();
        return vp;
      }

      // A changed index runs refreshPlot() at once, so a valid figure is replotted before this
      // returns; choosing the current entry again emits nothing. A name that is not in the list
      // gives index -1, which the tool samples as bilinear.
      void interpolation(QString const &name) {
        QComboBox *c = tool->interpolationCombo();
        c->setCurrentIndex(c->findText(name));
      }

      // Replaces the default line shape. The assertion inside a helper ends only the helper, not
      // the test that called it.
      void rotatedMode() {
        RubberBandComboBox *shapes = tool->toolBarWidget()->findChild<RubberBandComboBox *>();
        shapes->setCurrentIndex(shapes->findText("Rotated Rectangle"));
        ASSERT_EQ(RubberBandTool::getMode(), RubberBandTool::RotatedRectangleMode);
      }

      SpatialPlotTool *tool = nullptr;
  };

  /**
   * The profile of a line from (s0, l0) to (s1, l1) of the pattern of an
   * ns x nl cube, computed by scipy: n = round(length) points at fractions
   * i / n, each the value of scipy.ndimage.map_coordinates (order 0 for
   * nearest neighbour, 1 for bilinear) at that cube position, pixel centres
   * at whole cube coordinates; for cubic convolution the sum over every
   * pixel of its value weighted by Keys' kernel (a = -1) of its distances.
   */
  std::vector<double> numpyLine(double s0, double l0, double s1, double l1, int type,
                                int ns = 30, int nl = 30) {
    // 17 significant digits carry a double to Python unchanged; the default of 6 would move the
    // sampled positions by more than the tests tolerate.
    std::ostringstream script;
    script.precision(17);
    // The image is indexed line first, so map_coordinates gets lines before samples, and the 1
    // subtracted turns cube position 10 into array index 9. Types 1 and 2 become spline orders 0
    // and 1; type 4 takes the kernel branch. At a distance of 0.5 the kernel gives 0.625 and at
    // 1.5 it gives -0.125, so the four weights of a halfway point sum to 1.
    script << "import math\nimport numpy as np\nfrom scipy import ndimage\n"
           << "ns, nl = " << ns << ", " << nl << "\n"
           << "s, l = np.meshgrid(np.arange(1, ns + 1), np.arange(1, nl + 1))\n"
           << "image = (" << patternPython << ").astype(float)\n"
           << "s0, l0, s1, l1, kind = " << s0 << ", " << l0 << ", " << s1 << ", " << l1 << ", "
           << type << "\n"
           << "n = int(math.floor(math.hypot(s1 - s0, l1 - l0) + 0.5))\n"
           << "f = np.arange(n) / n\n"
           << "ps, pl = s0 + (s1 - s0) * f, l0 + (l1 - l0) * f\n"
           << "def keys(x):\n"
           << "    x = np.abs(x)\n"
           << "    return np.where(x <= 1, x**3 - 2 * x**2 + 1,\n"
           << "                    np.where(x < 2, -x**3 + 5 * x**2 - 8 * x + 4, 0.0))\n"
           << "if kind == 4:\n"
           << "    v = [float((image * keys(s - a) * keys(l - b)).sum()) for a, b in zip(ps, pl)]\n"
           << "else:\n"
           << "    v = ndimage.map_coordinates(image, [pl - 1, ps - 1], order=kind - 1)\n"
           << "for x in v:\n    print(repr(float(x)))\n";
    // Each printed repr reads back as the same double. Reading stops at the first text that is not
    // a number, so unexpected output shows up as a short or empty list.
    std::istringstream in(OrvaTest::python(script.str()));
    std::vector<double> values;
    double v;
    while (in >> v) values.push_back(v);
    return values;
  }

  //! The cube positions of the ends of the line on the viewport, as the tool reads them.
  void lineEnds(MdiCubeViewport *vp, double &s0, double &l0, double &s1, double &l1) {
    // Vertices are whole viewport pixels, so the ends of a drag can differ slightly from the cube
    // positions asked for. Converting them back gives the expected profile the same ends as the
    // tool's.
    QList<QPoint> v = RubberBandTool::getVertices();
    ASSERT_GE(v.size(), 2);
    vp->viewportToCube(v[0].x(), v[0].y(), s0, l0);
    vp->viewportToCube(v[1].x(), v[1].y(), s1, l1);
  }

}


TEST_F(SpatialPlotToolTest, ToolBar) {
  ASSERT_NE(tool->padAction(), nullptr);
  EXPECT_EQ(tool->padAction()->text(), "Spatial Plot Tool");
  QWidget *bar = tool->toolBarWidget();
  ASSERT_NE(bar, nullptr);
  RubberBandComboBox *shapes = bar->findChild<RubberBandComboBox *>();
  ASSERT_NE(shapes, nullptr);
  QStringList names;
  for (int i = 0; i < shapes->count(); i++) names << shapes->itemText(i);
  EXPECT_EQ(names.size(), 2);
  EXPECT_TRUE(names.contains("Line") && names.contains("Rotated Rectangle"));
  EXPECT_EQ(shapes->currentText(), "Line");
  QStringList labels;
  for (QLabel *l : bar->findChildren<QLabel *>()) labels << l->text();
  // The tool's own code adds only the first label; the second comes with the base class's widget,
  // which is laid out after the interpolation chooser.
  EXPECT_EQ(labels, QStringList({"Interpolation:", "Plot Into:"}));
  QComboBox *c = tool->interpolationCombo();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->count(), 3);
  EXPECT_EQ(c->itemText(0), "Nearest Neighbor");
  // The item data is what getSpatialStatistics() casts back to an interpolation type, and
  // numpyLine() takes the same numbers. They are not consecutive: cubic convolution is 4.
  EXPECT_EQ(c->itemData(0).toInt(), 1);
  EXPECT_EQ(c->itemText(1), "BiLinear");
  EXPECT_EQ(c->itemData(1).toInt(), 2);
  EXPECT_EQ(c->itemText(2), "Cubic Convolution");
  EXPECT_EQ(c->itemData(2).toInt(), 4);
  EXPECT_EQ(c->currentText(), "BiLinear");
}


// Both lines run through all three interpolations on one viewport, so the same curve is refilled
// each time. The first is a 3-4-5 triangle and gives 5 points; the second is about 11.65 long and
// gives 12.
TEST_F(SpatialPlotToolTest, LineProfilesMatchScipy) {
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("p.cub"), 30, 30, 1, pattern));
  ASSERT_EQ(RubberBandTool::getMode(), RubberBandTool::LineMode);
  // Points whose fractions lie below and above one half, in samples and lines.
  struct Line {
    double s0, l0, s1, l1;
  };
  for (Line line : std::vector<Line>({{10, 20, 13, 24}, {6.2, 8.3, 17.1, 12.4}})) {
    for (auto const &choice : std::vector<std::pair<QString, int>>(
             {{"BiLinear", 2}, {"Nearest Neighbor", 1}, {"Cubic Convolution", 4}})) {
      interpolation(choice.first);
      drag(vp, at(vp, line.s0, line.l0), at(vp, line.s1, line.l1));
      PlotWindow *w = tool->selectedWindow(false);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->windowTitle(), "Spatial Plot");
      EXPECT_EQ(w->xAxisUnits(), PlotCurve::PixelNumber);
      EXPECT_EQ(w->yAxisUnits(), PlotCurve::PixelValue);
      CubePlotCurve *curve = tool->curveOf(vp);
      ASSERT_NE(curve, nullptr);
      // Only the first nine characters are compared, since the window may alter a title to keep it
      // unique.
      EXPECT_EQ(curve->title().text().left(9), "DN Values");
      EXPECT_EQ(curve->color(), QColor(Qt::white));
      double s0, l0, s1, l1;
      lineEnds(vp, s0, l0, s1, l1);
      std::vector<double> expected = numpyLine(s0, l0, s1, l1, choice.second);
      // Keeps an empty expected list from matching an empty curve and passing without comparing
      // anything.
      ASSERT_GE(expected.size(), 5u);
      std::vector<double> positions;
      for (size_t i = 1; i <= expected.size(); i++) positions.push_back((double) i);
      EXPECT_EQ(xs(curve), positions);
      std::vector<double> got = ys(curve);
      ASSERT_EQ(got.size(), expected.size()) << choice.first.toStdString();
      for (size_t i = 0; i < got.size(); i++) {
        EXPECT_NEAR(got[i], expected[i], 1e-9) << choice.first.toStdString() << " " << i;
      }
    }
  }
}


TEST_F(SpatialPlotToolTest, LengthsRoundToPointCountsAndStartsAreSampledExactly) {
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("p.cub"), 40, 40, 1, pattern), 400);
  // At scale 10 a tenth of a cube pixel is one viewport pixel, so ends at 12.4 and 12.5 stay
  // distinct although vertices are whole pixels.
  vp->setScale(10.0, 12.0, 20.0);
  ASSERT_TRUE(ShellTest::loaded(vp));
  struct Case {
    double s1;
    size_t points;
  };
  // Lengths 2.5, 2.4 and 0.4 give floor(3.0) = 3, floor(2.9) = 2 and floor(0.9) = 0 points. The
  // profile is read directly because refreshPlot() leaves the old curve in place when there are no
  // points.
  for (Case c : std::vector<Case>({{12.5, 3}, {12.4, 2}, {10.4, 0}})) {
    drag(vp, at(vp, 10, 20), at(vp, c.s1, 20));
    QVector<double> positions, values;
    tool->getSpatialStatistics(positions, values, vp);
    EXPECT_EQ((size_t) positions.size(), c.points) << c.s1;
  }

  // Nearest at (10.7, 20.2) reads the pixel that holds it, (11, 20); bilinear
  // reads (10, 20) .. (11, 21) with the fractions 0.7 and 0.2.
  interpolation("Nearest Neighbor");
  drag(vp, at(vp, 10.7, 20.2), at(vp, 13.7, 24.2));
  QVector<double> positions, values;
  tool->getSpatialStatistics(positions, values, vp);
  ASSERT_FALSE(values.isEmpty());
  EXPECT_DOUBLE_EQ(values[0], pattern(11, 20, 1));
  interpolation("BiLinear");
  // getSpatialStatistics() appends, so without clearing, values[0] would still be the
  // nearest-neighbour result.
  positions.clear();
  values.clear();
  tool->getSpatialStatistics(positions, values, vp);
  ASSERT_FALSE(values.isEmpty());
  // The pixels are 9.5, 13.75, 12.5 and 16.75 with weights 0.24, 0.56, 0.06 and 0.14, which gives
  // 13.075.
  double bilinear = 0.3 * 0.8 * pattern(10, 20, 1) + 0.7 * 0.8 * pattern(11, 20, 1) +
                    0.3 * 0.2 * pattern(10, 21, 1) + 0.7 * 0.2 * pattern(11, 21, 1);
  EXPECT_NEAR(values[0], bilinear, 1e-9);
  EXPECT_EQ(positions.size(), 5);
}


// Keys' kernel with a = -1 does not reproduce a slope at every fraction: a quarter of the way
// between centres it is off by 0.09375 of the step. Halfway the weights are symmetric and the ramp
// comes back exactly, so the lines must keep to halves.
TEST_F(SpatialPlotToolTest, CubicConvolutionReproducesARamp) {
  auto ramp = [](int s, int l, int) { return 2.0 * s + 3.0 * l + 1.0; };
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("r.cub"), 40, 40, 1, ramp), 400);
  // At scale 2 half a cube pixel is one viewport pixel, so the ends can fall exactly on pixel
  // edges.
  vp->setScale(2.0, 20.0, 20.0);
  ASSERT_TRUE(ShellTest::loaded(vp));
  interpolation("Cubic Convolution");
  // Rows and columns through pixel edges: every point lies halfway between pixel centres.
  struct Case {
    double s0, l0, s1, l1;
  };
  // The lengths are 6 and 8, so points are one whole pixel apart and each stays on a half in both
  // directions. The first value is 2 * 10.5 + 3 * 20.5 + 1 = 83.5.
  for (Case c : std::vector<Case>({{10.5, 20.5, 16.5, 20.5}, {12.5, 9.5, 12.5, 17.5}})) {
    drag(vp, at(vp, c.s0, c.l0), at(vp, c.s1, c.l1));
    QVector<double> positions, values;
    tool->getSpatialStatistics(positions, values, vp);
    int n = (int) std::floor(std::hypot(c.s1 - c.s0, c.l1 - c.l0) + 0.5);
    ASSERT_EQ(values.size(), n);
    for (int i = 0; i < n; i++) {
      double s = c.s0 + (c.s1 - c.s0) * i / n, l = c.l0 + (c.l1 - c.l0) * i / n;
      EXPECT_DOUBLE_EQ(values[i], 2.0 * s + 3.0 * l + 1.0) << i;
      EXPECT_EQ(positions[i], i + 1);
    }
  }
}


TEST_F(SpatialPlotToolTest, RotatedRectanglesAverageRowsAndSkipSpecialRows) {
  auto withNullRow = [](int s, int l, int b) { return l == 8 ? Null : pattern(s, l, b); };
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("n.cub"), 30, 30, 1, withNullRow));
  rotatedMode();
  // Nearest neighbour reads one pixel per sample, so the Null line cannot spoil the rows beside it
  // as a wider window could.
  interpolation("Nearest Neighbor");
  // Initial side (10,5)-(13,5), 3 pixels; the other side 10 pixels down.
  PlotToolTest::rotatedRectangle(vp, at(vp, 10, 5), at(vp, 13, 5), at(vp, 13, 15));
  ASSERT_TRUE(RubberBandTool::isValid());
  CubePlotCurve *curve = tool->curveOf(vp);
  ASSERT_NE(curve, nullptr);
  // Row 4 (line 8) is all Null: left out, the other position numbers stay.
  EXPECT_EQ(xs(curve), std::vector<double>({1, 2, 3, 5, 6, 7, 8, 9, 10}));
  std::vector<double> got = ys(curve);
  ASSERT_EQ(got.size(), 9u);
  int k = 0;
  for (int j = 0; j < 10; j++) {
    if (j == 3) continue;
    double mean = (pattern(10, 5 + j, 1) + pattern(11, 5 + j, 1) + pattern(12, 5 + j, 1)) / 3.0;
    EXPECT_NEAR(got[k++], mean, 1e-9) << j;
  }
}


TEST_F(SpatialPlotToolTest, InterpolationChangesReplotOnlyAValidFigure) {
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("p.cub"), 30, 30, 1, pattern));
  drag(vp, at(vp, 10, 20), at(vp, 13, 24));
  CubePlotCurve *curve = tool->curveOf(vp);
  ASSERT_NE(curve, nullptr);
  std::vector<double> bilinear = ys(curve);
  interpolation("Nearest Neighbor");
  // The same curve pointer shows the new values because refreshPlot() refills the viewport's
  // existing curve.
  std::vector<double> nearest = ys(curve);
  EXPECT_NE(nearest, bilinear);
  // The nominal ends suffice here: no sampled coordinate, such as 10.6 or 22.4, is closer than 0.1
  // to a half, so a small shift of the ends still picks the same pixels.
  EXPECT_EQ(nearest.size(), numpyLine(10, 20, 13, 24, 1).size());
  for (size_t i = 0; i < nearest.size(); i++) {
    EXPECT_NEAR(nearest[i], numpyLine(10, 20, 13, 24, 1)[i], 1e-9);
  }

  // Without a valid figure refreshPlot() returns before touching any curve, so the
  // nearest-neighbour values must remain.
  RubberBandTool::clear();
  ASSERT_FALSE(RubberBandTool::isValid());
  interpolation("Cubic Convolution");
  EXPECT_EQ(ys(curve), nearest);
}


TEST_F(SpatialPlotToolTest, LinkedViewportsTargetsAndInvalidFigures) {
  MdiCubeViewport *a = openActive(PlotToolTest::cube(dir.file("a.cub"), 30, 30, 1, pattern), 200);
  MdiCubeViewport *b = open(PlotToolTest::cube(dir.file("b.cub"), 30, 30, 1, pattern), 200, 200);
  MdiCubeViewport *c = open(PlotToolTest::cube(dir.file("c.cub"), 30, 30, 1, pattern), 200, 200);
  for (MdiCubeViewport *vp : {a, b, c}) vp->setLinked(true);
  activate(a);
  drag(a, at(a, 5, 5), at(a, 12, 9));
  PlotWindow *first = tool->selectedWindow(false);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->plotCurves().size(), 3);
  QStringList titles;
  for (CubePlotCurve *curve : first->plotCurves()) titles << curve->title().text();
  titles.removeDuplicates();
  EXPECT_EQ(titles.size(), 3);  // the window keeps titles unique
  for (MdiCubeViewport *vp : {a, b, c}) {
    ASSERT_NE(tool->curveOf(vp), nullptr);
    EXPECT_EQ(tool->curveOf(vp)->sourceCube(), QString(vp->cube()->getFilename().c_str()));
  }

  // Another target: new curves there, the old window unchanged.
  std::vector<double> old = ys(tool->curveOf(a));
  // Kept because curveOf() will return a different curve once the target changes.
  // validatePlotCurves() creates curves only for viewports missing from the map, so the map has to
  // be emptied for the second window to get its own three.
  CubePlotCurve *oldCurve = tool->curveOf(a);
  tool->windowChooser()->setCurrentIndex(tool->windowChooser()->count() - 1);
  PlotWindow *second = tool->selectedWindow(false);
  ASSERT_NE(second, first);
  drag(a, at(a, 2, 2), at(a, 20, 12));
  EXPECT_EQ(second->plotCurves().size(), 3);
  EXPECT_EQ(first->plotCurves().size(), 3);
  EXPECT_EQ(ys(oldCurve), old);

  // An invalid figure: the message, and nothing plotted.
  std::vector<double> now = ys(tool->curveOf(a));
  NavTest::BoxCatcher boxes;
  // Start and end coincide, so the figure has no length. rubberBandComplete() then skips
  // refreshPlot(), and the curve keeps its values.
  drag(a, at(a, 7, 7), at(a, 7, 7));
  // The message may arrive only through the event loop; the bound of 200 passes ends the wait if
  // it never does.
  for (int i = 0; i < 200 && boxes.boxes.empty(); i++) QCoreApplication::processEvents();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].title, "Error");
  EXPECT_EQ(boxes.boxes[0].text, "The selected Area contains no valid pixels");
  EXPECT_EQ(ys(tool->curveOf(a)), now);
}


TEST_F(SpatialPlotToolTest, DestroyedViewportsLeaveNoCurvesBehind) {
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("a.cub"), 30, 30, 1, pattern));
  drag(vp, at(vp, 5, 5), at(vp, 12, 9));
  ASSERT_NE(tool->curveOf(vp), nullptr);
  // The guard proves the viewport is gone. After that vp serves only as a map key and must not be
  // dereferenced.
  QPointer<MdiCubeViewport> guard(vp);
  for (QMdiSubWindow *sub : window->workspace()->subWindowList()) delete sub;
  QCoreApplication::processEvents();
  ASSERT_TRUE(guard.isNull());
  EXPECT_EQ(tool->curveOf(vp), nullptr);
  MdiCubeViewport *next = openActive(PlotToolTest::cube(dir.file("b.cub"), 30, 30, 1, pattern));
  PlotWindow *w = tool->selectedWindow(false);
  int before = w->plotCurves().size();
  drag(next, at(next, 5, 5), at(next, 12, 9));
  // The new viewport may get the old address. Had the map kept its entry, the old curve would be
  // reused and the count would not grow.
  EXPECT_EQ(w->plotCurves().size(), before + 1);
}


TEST_F(SpatialPlotToolTest, ScreenshotOfAProfile) {
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("a.cub"), 60, 60, 1, pattern), 300);
  drag(vp, at(vp, 3, 5), at(vp, 55, 40));
  PlotWindow *w = tool->selectedWindow(false);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->plotCurves().size(), 1);
  w->resize(900, 500);
  QCoreApplication::processEvents();
  GuiTest::screenshot(w, "spatial-window");
  // The rubber band is cleared first so that the second picture shows the viewport without the
  // figure being drawn. Neither picture is compared here; only the curve count is checked.
  RubberBandTool::clear();
  GuiTest::screenshot(vp->viewport(), "spatial-outline");
}
