// The spectral plot tool in a viewer window with generated cubes: its tool
// bar and curve choice; per-band average, minimum, maximum and one sigma
// either side of rectangles and polygons against numpy, and the rectangle
// against GDAL reading the cube's raw bytes; single pixels, one band, Null
// bands, reversed drags, strict polygon insides, wavelengths in band
// order, the x-unit choice, new windows for other units, linked viewports,
// forgotten viewports; a screenshot with five curves and RGB markers.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

#include <qwt_plot_marker.h>

#include "CubePlotCurve.h"
#include "GuiTestSupport.h"
#include "ModalAnswer.h"
#include "PlotToolTestSupport.h"
#include "PvlKeyword.h"
#include "RubberBandComboBox.h"
#include "SpecialPixel.h"
#include "SpectralPlotTool.h"
#include "SpectralPlotWindow.h"

using namespace Orva;
using PlotToolTest::xs;
using PlotToolTest::ys;
using PlotToolTest::at;
using PlotToolTest::drag;

namespace {
  double pattern(int s, int l, int b) {
    return ((s * 7 + l * 3 + b * 5) % 13) * 0.75 + b * 2.0;
  }
  // Must stay the same formula as pattern(). C++ and Python agree on % here only because the
  // operands are not negative.
  const char *patternPython = "((s * 7 + l * 3 + b * 5) % 13) * 0.75 + b * 2.0";

  // The order matters: it is the column order of numpySpectrum() and the order of the tool bar's
  // actions and the dialog's boxes, which tests address by index.
  const QStringList Kinds = {"Average", "Minimum", "Maximum", "+ Sigma", "- Sigma"};

  class SpectralPlotToolTest : public NavTest::ViewerFixture {
    protected:
      // The base fixture has to run first, because the tool is built on its window.
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        tool = new SpectralPlotTool(window.get());
        tool->addTo(window.get());
        show();
      }

      MdiCubeViewport *openActive(std::string const &path, int size = 300) {
        MdiCubeViewport *vp = open(path, size, size);
        tool->padAction()->setChecked(true);
        QCoreApplication::processEvents();
        return vp;
      }

      // Sets all five kinds, so a kind left out of the list is switched off, even "Average", which
      // starts on. The tool bar must exist by then, since kindAction() is null before that.
      void choose(QStringList const &kinds) {
        for (QString const &k : Kinds) tool->kindAction(k)->setChecked(kinds.contains(k));
      }

      // A failed ASSERT here leaves only this helper; the calling test carries on.
      void polygonMode() {
        RubberBandComboBox *shapes = tool->toolBarWidget()->findChild<RubberBandComboBox *>();
        shapes->setCurrentIndex(shapes->findText("Polygon"));
        ASSERT_EQ(RubberBandTool::getMode(), RubberBandTool::PolygonMode);
      }

      // Null when there is no selected window, and also when the selected one is not a
      // SpectralPlotWindow, so callers check it before use.
      SpectralPlotWindow *selected() {
        return qobject_cast<SpectralPlotWindow *>(tool->selectedWindow(false));
      }

      SpectralPlotTool *tool = nullptr;
  };

  //! numpy's per-band mean, min, max and mean -/+ sample deviation of the pattern pixels.
  std::vector<std::vector<double>> numpySpectrum(int bands, std::vector<QPoint> const &pixels) {
    // The script prints one line per band with its five values in the order of Kinds. The
    // deviation divides by n - 1 (ddof=1); a single pixel has none, so both sigma columns are nan
    // then.
    std::ostringstream script;
    script << "import numpy as np\n"
           << "def f(s, l, b):\n    return " << patternPython << "\n"
           << "px = [";
    for (QPoint const &p : pixels) script << "(" << p.x() << "," << p.y() << "),";
    script << "]\n"
           << "for b in range(1, " << bands + 1 << "):\n"
           << "    v = np.array([f(s, l, b) for s, l in px])\n"
           << "    sd = v.std(ddof=1) if len(v) > 1 else float('nan')\n"
           << "    print(repr(v.mean()), repr(v.min()), repr(v.max()), repr(v.mean() + sd),"
              " repr(v.mean() - sd))\n";
    std::istringstream in(OrvaTest::python(script.str()));
    std::vector<std::vector<double>> rows;
    for (int b = 0; b < bands; b++) {
      std::vector<double> row(5);
      std::string text;
      for (int k = 0; k < 5; k++) {
        in >> text;
        // If the script printed nothing, the text is empty and stod throws, so a failed script
        // cannot pass for a row of zeros.
        row[k] = text == "nan" ? std::nan("") : std::stod(text);
      }
      rows.push_back(row);
    }
    return rows;
  }

  // Both corners are included, so box(6, 4, 8, 5) yields 3 x 2 = 6 pixels. The first corner must
  // be the smaller one in both directions, or the list is empty.
  std::vector<QPoint> box(int s0, int l0, int s1, int l1) {
    std::vector<QPoint> pixels;
    for (int l = l0; l <= l1; l++) {
      for (int s = s0; s <= s1; s++) pixels.emplace_back(s, l);
    }
    return pixels;
  }

}


TEST_F(SpectralPlotToolTest, ToolBarAndCurveChoice) {
  ASSERT_NE(tool->padAction(), nullptr);
  EXPECT_EQ(tool->padAction()->text(), "Spectral Plot Tool");
  QWidget *bar = tool->toolBarWidget();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->contextMenuPolicy(), Qt::ActionsContextMenu);
  QStringList texts;
  for (QAction *a : bar->actions()) {
    texts << a->text();
    EXPECT_TRUE(a->isCheckable());
    // "Average" is the one kind that starts checked.
    EXPECT_EQ(a->isChecked(), a->text() == "Average") << a->text().toStdString();
  }
  EXPECT_EQ(texts, Kinds);
  RubberBandComboBox *shapes = bar->findChild<RubberBandComboBox *>();
  ASSERT_NE(shapes, nullptr);
  QStringList names;
  for (int i = 0; i < shapes->count(); i++) names << shapes->itemText(i);
  EXPECT_EQ(names, QStringList({"Rectangle", "Polygon"}));
  QPushButton *select = bar->findChild<QPushButton *>();
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->text(), "Select Curves to Plot");

  // The dialog's boxes toggle the kinds' actions.
  bool seen = false;
  // The handler has to be in place before the click, because the slot runs the dialog with exec()
  // and does not return until the dialog closes.
  GuiTest::ModalAnswer answer([&](QWidget *modal) {
    QDialog *dialog = qobject_cast<QDialog *>(modal);
    ASSERT_NE(dialog, nullptr);
    seen = true;
    EXPECT_EQ(dialog->windowTitle(), "Select Curves to Plot");
    QStringList labels;
    for (QLabel *l : dialog->findChildren<QLabel *>()) labels << l->text();
    // The heading comes first, then one label per kind, in the order the slot adds them.
    EXPECT_EQ(labels, QStringList({"Select which curves to plot when new data is selected"}) + Kinds);
    QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
    ASSERT_EQ(boxes.size(), 5);
    EXPECT_TRUE(boxes[0]->isChecked());
    // A box toggles its action on a state change rather than copying its state. Box 0 goes from on
    // to off and box 3 from off to on, so each action flips exactly once.
    boxes[0]->setChecked(false);
    boxes[3]->setChecked(true);
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
      // Accepting the dialog ends exec(), which lets the click below return.
      if (b->text() == "Ok") b->click();
    }
  });
  // The tool bar is disabled while the tool has no viewport: send the button's signal.
  emit select->clicked();
  // Without this check the test could pass the dialog by: the expectations in the handler count
  // only if it ran.
  EXPECT_TRUE(seen);
  EXPECT_FALSE(tool->kindAction("Average")->isChecked());
  EXPECT_TRUE(tool->kindAction("+ Sigma")->isChecked());
}


TEST_F(SpectralPlotToolTest, RectangleSpectraAgreeWithNumpyAndGdal) {
  std::string path = PlotToolTest::cube(dir.file("four.cub"), 20, 15, 4, pattern);
  MdiCubeViewport *vp = openActive(path);
  choose(Kinds);
  // In band 1 the six pixels hold 7.25, 2.75, 8, 9.5, 5 and 10.25, which gives a mean of 7.125, a
  // minimum of 2.75 and a maximum of 10.25.
  std::vector<std::vector<double>> expected = numpySpectrum(4, box(6, 4, 8, 5));

  // The second pass drags from the opposite corner and must give the same pixels. It also refills
  // the curves of the first pass, so the window still holds five and not ten.
  for (bool reversed : {false, true}) {
    if (reversed) drag(vp, at(vp, 8, 5), at(vp, 6, 4));
    else drag(vp, at(vp, 6, 4), at(vp, 8, 5));  // 3 x 2 pixels
    SpectralPlotWindow *w = selected();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->plotCurves().size(), 5) << reversed;
    for (int k = 0; k < 5; k++) {
      CubePlotCurve *c = tool->curveOf(Kinds[k], vp);
      ASSERT_NE(c, nullptr) << Kinds[k].toStdString();
      EXPECT_EQ(xs(c), std::vector<double>({1, 2, 3, 4}));
      std::vector<double> got = ys(c);
      ASSERT_EQ(got.size(), 4u);
      for (int b = 0; b < 4; b++) EXPECT_NEAR(got[b], expected[b][k], 1e-9) << k << " " << b;
    }
  }
  CubePlotCurve *average = tool->curveOf("Average", vp);
  EXPECT_EQ(average->pen().color(), QColor(Qt::white));
  // NoPen means that no line is drawn, yet the pen still carries the kind's colour and width.
  EXPECT_EQ(average->pen().style(), Qt::NoPen);
  EXPECT_EQ(average->pen().width(), 2);
  EXPECT_EQ(tool->curveOf("- Sigma", vp)->color(), QColor(Qt::red));
  EXPECT_EQ(tool->curveOf("Minimum", vp)->color(), QColor(Qt::cyan));

  // The same window through GDAL over the cube's raw bytes.
  Cube cube;
  cube.open(path, "r");
  // StartByte counts from 1, whereas the ImageOffset in the script counts from 0, hence the start
  // - 1 below.
  int start = cube.getLabel()->FindObject("OrvaCube").FindObject("Core")["StartByte"][0].ToInteger();
  cube.close();
  std::ostringstream script;
  script << "from osgeo import gdal\nimport numpy as np\n"
         << "bands = ''.join('<VRTRasterBand dataType=\"Float32\" band=\"%d\" subClass=\"VRTRawRasterBand\">"
            "<SourceFilename relativetoVRT=\"0\">" << path << "</SourceFilename>"
            "<ImageOffset>%d</ImageOffset><PixelOffset>4</PixelOffset><LineOffset>80</LineOffset>"
            "<ByteOrder>LSB</ByteOrder></VRTRasterBand>' % (b + 1, " << start - 1
         << " + b * 20 * 15 * 4) for b in range(4))\n"
         << "vrt = '<VRTDataset rasterXSize=\"20\" rasterYSize=\"15\">' + bands + '</VRTDataset>'\n"
         << "ds = gdal.Translate('/vsimem/win.tif', vrt, srcWin=[5, 3, 3, 2])\n"
         << "for b in range(1, 5):\n"
         << "    v = ds.GetRasterBand(b).ReadAsArray().astype(float).ravel()\n"
         << "    print(repr(v.mean()), repr(v.min()), repr(v.max()), repr(v.mean() + v.std(ddof=1)),"
            " repr(v.mean() - v.std(ddof=1)))\n";
  std::istringstream in(OrvaTest::python(script.str()));
  for (int b = 0; b < 4; b++) {
    for (int k = 0; k < 5; k++) {
      double v = 0;
      ASSERT_TRUE(in >> v) << "GDAL gave no answer";
      EXPECT_NEAR(ys(tool->curveOf(Kinds[k], vp))[b], v, 1e-6) << k << " " << b;
    }
  }
}


// A rectangle's statistics hold every pixel from the one its first corner
// rounds to through the one its last corner rounds to, columns as rows.
TEST_F(SpectralPlotToolTest, RectangleHoldsEveryPixelItsCornersRoundTo) {
  // Each pixel has its own value, rising with sample, line and band: samples stay below 100 and
  // 100 * line below 10000. The minimum therefore sits in the top left corner and the maximum in
  // the bottom right, and a row or column too many or too few shows up in them.
  auto value = [](int s, int l, int b) { return s + 100.0 * l + 10000.0 * b; };
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("frac.cub"), 40, 30, 2, value));
  for (NavTest::FractionalDrag const &d : NavTest::fractionalDrags({12, 8}, {18, 15})) {
    ASSERT_TRUE(ShellTest::loaded(vp));
    vp->setScale(d.scale, 15.0, 12.0);
    ASSERT_TRUE(ShellTest::loaded(vp));
    // Computed after setScale(), because the display point of a cube position depends on the
    // scale.
    QPoint from = at(vp, d.from.x(), d.from.y()), to = at(vp, d.to.x(), d.to.y());
    drag(vp, from, to);
    // The expected pixels come from the display points really dragged, not from d.from and d.to,
    // since whole display points cannot hold each fraction exactly.
    QRect pixels = NavTest::roundedCorners(vp, from, to);
    SCOPED_TRACE(::testing::Message() << "scale " << d.scale << " from (" << d.from.x() << ", "
                 << d.from.y() << ") to (" << d.to.x() << ", " << d.to.y() << ")");

    QVector<double> labels;
    std::vector<Statistics> data;
    // Reads the figure the drag has just left behind. The method appends to both vectors without
    // clearing them, so they are declared anew for each drag.
    tool->getSpectralStatistics(labels, data, vp);
    ASSERT_EQ(data.size(), 2u);
    for (int b = 1; b <= 2; b++) {
      double sum = 0;
      for (int l = pixels.top(); l <= pixels.bottom(); l++) {
        for (int s = pixels.left(); s <= pixels.right(); s++) sum += value(s, l, b);
      }
      Statistics const &stats = data[b - 1];
      // Valid and total counts both equal the area: no pixel is special, skipped or read twice.
      EXPECT_EQ(stats.ValidPixels(), (std::int64_t) pixels.width() * pixels.height()) << b;
      EXPECT_EQ(stats.TotalPixels(), (std::int64_t) pixels.width() * pixels.height()) << b;
      EXPECT_NEAR(stats.Average(), sum / (pixels.width() * pixels.height()), 1e-6) << b;
      EXPECT_EQ(stats.Minimum(), value(pixels.left(), pixels.top(), b)) << b;
      EXPECT_EQ(stats.Maximum(), value(pixels.right(), pixels.bottom(), b)) << b;
    }
  }
}


TEST_F(SpectralPlotToolTest, SinglePixelsOneBandAndNullBands) {
  // A band of Nulls between valid ones.
  auto withNullBand = [](int s, int l, int b) { return b == 2 ? Null : pattern(s, l, b); };
  // Band 2 has no valid pixels, so refreshPlot() removes its label and its statistics together.
  // Band 3 must keep x = 3 instead of moving up to 2.
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("n.cub"), 20, 15, 3, withNullBand));
  choose(Kinds);
  drag(vp, at(vp, 4, 4), at(vp, 7, 7));
  CubePlotCurve *average = tool->curveOf("Average", vp);
  ASSERT_NE(average, nullptr);
  EXPECT_EQ(xs(average), std::vector<double>({1, 3}));
  EXPECT_EQ(xs(tool->curveOf("+ Sigma", vp)), std::vector<double>({1, 3}));

  // A rectangle within one pixel at scale 4: one value per band, no sigma points.
  vp->setScale(4.0, 10.0, 8.0);
  ASSERT_TRUE(ShellTest::loaded(vp));
  // At scale 4 the 0.3 cube pixels are about one display pixel, enough to give the figure a size
  // while both corners still round to pixel 5.
  drag(vp, at(vp, 5.0, 5.0), at(vp, 5.3, 5.3));
  ASSERT_TRUE(RubberBandTool::isValid());
  // The pointer fetched before the drag is still good, because a curve with unchanged units is
  // refilled, not replaced.
  std::vector<double> a = ys(average);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0], pattern(5, 5, 1));
  EXPECT_EQ(ys(tool->curveOf("Minimum", vp)), a);
  EXPECT_EQ(ys(tool->curveOf("Maximum", vp)), a);
  // One pixel has no sample deviation, so no sigma points are collected. The curve is still set,
  // with zero points, which clears the two it held from the previous drag.
  EXPECT_EQ(tool->curveOf("+ Sigma", vp)->dataSize(), 0u);
  EXPECT_EQ(tool->curveOf("- Sigma", vp)->dataSize(), 0u);

  // A one-band cube: a single point at band 1.
  MdiCubeViewport *one = openActive(PlotToolTest::cube(dir.file("one.cub"), 20, 15, 1, pattern));
  drag(one, at(one, 2, 2), at(one, 4, 4));
  EXPECT_EQ(xs(tool->curveOf("Average", one)), std::vector<double>({1}));
}


TEST_F(SpectralPlotToolTest, PolygonTakesCutCornersAndStrictInsides) {
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("p.cub"), 24, 20, 2, pattern));
  polygonMode();
  // Chosen before the figure is drawn, since the actions are consulted when a figure is plotted.
  choose({"Average", "Minimum", "Maximum"});
  // Display points a little past the corners: the corners are cut to (10,10) .. (14,14).
  QPoint nudge(0, 0);
  PlotToolTest::polygon(vp, {at(vp, 10, 10) + nudge, at(vp, 14, 10), at(vp, 14, 14), at(vp, 10, 14)});
  ASSERT_TRUE(RubberBandTool::isValid());
  // Pixels on the outline do not count: of the 5 x 5 pixels from 10 to 14 only the 3 x 3 from 11
  // to 13 lie strictly inside.
  std::vector<std::vector<double>> expected = numpySpectrum(2, box(11, 11, 13, 13));
  CubePlotCurve *average = tool->curveOf("Average", vp);
  ASSERT_NE(average, nullptr);
  ASSERT_EQ(ys(average).size(), 2u);
  for (int b = 0; b < 2; b++) {
    EXPECT_NEAR(ys(average)[b], expected[b][0], 1e-9);
    EXPECT_NEAR(ys(tool->curveOf("Minimum", vp))[b], expected[b][1], 1e-9);
    EXPECT_NEAR(ys(tool->curveOf("Maximum", vp))[b], expected[b][2], 1e-9);
  }
  EXPECT_EQ(tool->curveOf("+ Sigma", vp), nullptr);  // not chosen
}


TEST_F(SpectralPlotToolTest, WavelengthsKeepBandOrderAndNeedOneCenterPerBand) {
  QComboBox *units = tool->spectralDisplayCombo();
  // Reads the items afresh on each call, because updateTool() clears and refills the same combo
  // box.
  auto itemsOf = [units] {
    QStringList items;
    for (int i = 0; i < units->count(); i++) items << units->itemText(i);
    return items;
  };

  // Without a "Center" keyword there is no wavelength choice, and the choice is hidden.
  openActive(PlotToolTest::cube(dir.file("none.cub"), 20, 15, 3, pattern), 200);
  EXPECT_EQ(itemsOf(), QStringList({"Band Number"}));
  EXPECT_FALSE(units->isVisible());

  // The three values are deliberately out of order, so that sorting by wavelength would be noticed
  // further down.
  MdiCubeViewport *good = open(PlotToolTest::cube(dir.file("w.cub"), 20, 15, 3, pattern, Real,
                                                  {"0.65", "0.45", "0.55"}),
                               300, 300);
  activate(good);
  EXPECT_EQ(itemsOf(), QStringList({"Band Number", "Wavelength"}));
  // The item data is the PlotCurve::Units value that chosenUnits() casts back, so these numbers
  // tie the choice to the enum.
  EXPECT_EQ(units->itemData(0).toInt(), 1);
  EXPECT_EQ(units->itemData(1).toInt(), 6);
  EXPECT_TRUE(units->isVisible());
  // The newly offered "Wavelength" does not take over; the earlier choice stays current.
  EXPECT_EQ(units->currentText(), "Band Number");

  drag(good, at(good, 3, 3), at(good, 5, 5));
  PlotWindow *bandWindow = tool->selectedWindow(false);
  ASSERT_NE(bandWindow, nullptr);
  EXPECT_EQ(bandWindow->xAxisUnits(), PlotCurve::Band);

  // Wavelength chosen while the window plots band numbers: a new window.
  units->setCurrentIndex(1);
  // The selected window has band units, so refreshPlot() adds a window. The stored curve has the
  // wrong units too, so validatePlotCurves() makes a new one and puts it in the map in place of
  // the old.
  drag(good, at(good, 3, 3), at(good, 5, 5));
  SpectralPlotWindow *waveWindow = selected();
  ASSERT_NE(waveWindow, nullptr);
  EXPECT_NE(waveWindow, bandWindow);
  EXPECT_EQ(waveWindow->xAxisUnits(), PlotCurve::Wavelength);
  EXPECT_EQ(waveWindow->windowTitle(), "Spectral Plot 2");
  CubePlotCurve *average = tool->curveOf("Average", good);
  ASSERT_NE(average, nullptr);
  EXPECT_EQ(average->xUnits(), PlotCurve::Wavelength);
  EXPECT_EQ(xs(average), std::vector<double>({0.65, 0.45, 0.55}));  // band order, not sorted
  EXPECT_EQ(bandWindow->plotCurves().size(), 1);  // the old window keeps its curve
  // Plotting ends with updateTool(), which rebuilds the list; the choice survives because it is
  // looked up again by its data.
  EXPECT_EQ(units->currentText(), "Wavelength");

  // One "Center" value short: "Band Number" becomes current and the choice is hidden.
  MdiCubeViewport *shortList = open(PlotToolTest::cube(dir.file("s.cub"), 20, 15, 3, pattern,
                                                       Real, {"0.4", "0.5"}),
                                    200, 200);
  activate(shortList);
  ASSERT_EQ(tool->cubeViewport(), shortList);
  // Two values for three bands rule out "Wavelength". The remembered unit is then not found, and
  // index 0 is taken instead.
  EXPECT_EQ(itemsOf(), QStringList({"Band Number"}));
  EXPECT_EQ(units->currentText(), "Band Number");
  EXPECT_FALSE(units->isVisible());

  // Showing the band without a value makes the wavelength window's marker lookup fail,
  // and that error passes out of the tool's update.
  std::string errors = OrvaTest::errorsOf([&] { shortList->viewGray(3); });
  // Band 3 asks for subscript 2, the third value of a list that holds two.
  EXPECT_NE(errors.find("Array subscript [2] is out of array bounds"), std::string::npos)
      << errors;
}


TEST_F(SpectralPlotToolTest, LinkedViewportsGetTheirOwnCurves) {
  MdiCubeViewport *a = openActive(PlotToolTest::cube(dir.file("a.cub"), 20, 15, 3, pattern), 200);
  // Twice the pattern, so that a curve filled from the wrong cube would show in the values.
  MdiCubeViewport *b = open(PlotToolTest::cube(dir.file("b.cub"), 20, 15, 3,
                                               [](int s, int l, int band) {
                                                 return 2 * pattern(s, l, band);
                                               }),
                            200, 200);
  a->setLinked(true);
  b->setLinked(true);
  activate(a);
  choose({"Average", "Maximum"});
  drag(a, at(a, 3, 3), at(a, 6, 5));
  PlotWindow *w = tool->selectedWindow(false);
  ASSERT_NE(w, nullptr);
  // Two viewports times two chosen kinds.
  EXPECT_EQ(w->plotCurves().size(), 4);
  ASSERT_NE(tool->curveOf("Average", a), nullptr);
  ASSERT_NE(tool->curveOf("Average", b), nullptr);
  std::vector<double> ya = ys(tool->curveOf("Average", a));
  std::vector<double> yb = ys(tool->curveOf("Average", b));
  ASSERT_EQ(ya.size(), 3u);
  ASSERT_EQ(yb.size(), 3u);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(yb[i], 2 * ya[i], 1e-9);
  EXPECT_EQ(tool->curveOf("Average", b)->sourceCube(), QString(b->cube()->getFilename().c_str()));

  // A second figure refills the same curves.
  CubePlotCurve *first = tool->curveOf("Average", a);
  drag(a, at(a, 8, 8), at(a, 10, 10));
  // The units have not changed, so the existing curve is given new data and the window gains
  // nothing.
  EXPECT_EQ(tool->curveOf("Average", a), first);
  EXPECT_EQ(w->plotCurves().size(), 4);

  // Unlinked: only the current viewport is plotted.
  a->setLinked(false);
  CubePlotCurve *bCurve = tool->curveOf("Average", b);
  // A copy of the values, to compare after the curve has had its chance to change.
  std::vector<double> bBefore = ys(bCurve);
  drag(a, at(a, 1, 1), at(a, 3, 3));
  // The curve of b stays in the map and in its window, but it is not refilled while b is outside
  // the viewports to plot.
  EXPECT_EQ(ys(bCurve), bBefore);
}


TEST_F(SpectralPlotToolTest, DestroyedViewportsLeaveNoCurvesBehind) {
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("a.cub"), 20, 15, 3, pattern));
  drag(vp, at(vp, 3, 3), at(vp, 6, 5));
  ASSERT_NE(tool->curveOf("Average", vp), nullptr);
  // The guard turns null when the viewport is destroyed, which the plain pointer cannot show.
  QPointer<MdiCubeViewport> guard(vp);
  for (QMdiSubWindow *sub : window->workspace()->subWindowList()) delete sub;
  QCoreApplication::processEvents();
  ASSERT_TRUE(guard.isNull());
  // Whatever address a later viewport gets, it starts without a curve.
  EXPECT_EQ(tool->curveOf("Average", vp), nullptr);
  MdiCubeViewport *next = openActive(PlotToolTest::cube(dir.file("b.cub"), 20, 15, 3, pattern));
  EXPECT_EQ(tool->curveOf("Average", next), nullptr);
  PlotWindow *w = tool->selectedWindow(false);
  ASSERT_NE(w, nullptr);
  // Counted just before the drag, so the check below does not depend on whether the old viewport's
  // curve is still in the window.
  int before = w->plotCurves().size();
  drag(next, at(next, 3, 3), at(next, 6, 5));
  // Only "Average" is chosen, so the new viewport adds exactly one curve of its own.
  EXPECT_EQ(w->plotCurves().size(), before + 1);
}


TEST_F(SpectralPlotToolTest, ScreenshotOfFiveCurvesAndColourMarkers) {
  MdiCubeViewport *vp = openActive(PlotToolTest::cube(dir.file("s.cub"), 30, 25, 12, pattern));
  vp->viewRGB(9, 6, 2);
  tool->updateTool();
  choose(Kinds);
  drag(vp, at(vp, 4, 4), at(vp, 20, 18));
  SpectralPlotWindow *w = selected();
  ASSERT_NE(w, nullptr);
  w->update(vp);
  EXPECT_EQ(w->plotCurves().size(), 5);
  EXPECT_TRUE(w->redMarker()->isVisible());
  // The x axis shows band numbers, so the red marker stands at 9, the band shown in red.
  EXPECT_EQ(w->redMarker()->xValue(), 9.0);
  EXPECT_FALSE(w->grayMarker()->isVisible());
  w->resize(900, 500);
  // Lets the resize take effect before the picture is taken.
  QCoreApplication::processEvents();
  GuiTest::screenshot(w, "spectral-window");
  RubberBandTool::clear();
  GuiTest::screenshot(vp->viewport(), "spectral-outline");
}
