// The best-fit dialog: the entries it offers, the fit against scipy's
// linear regression, the N/A and Undefined cases, entries whose item has
// gone, and the fitted curves it adds for a curve and a scatter spectrogram.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

#include <qwt_plot.h>
#include <qwt_plot_spectrogram.h>

#include "CubeDataThreadTestSupport.h"
#include "CubePlotCurve.h"
#include "iString.h"
#include "PlotTestSupport.h"
#include "PlotWindow.h"
#include "PlotWindowBestFitDialog.h"
#include "ScatterPlotData.h"
#include "SpecialPixel.h"

using namespace Orva;
using PlotTest::curve;

namespace {
  // Gives each test an empty plot window with pixel number and pixel value as its units.
  class BestFitTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // Qt needs the application object before the first widget is created.
        GuiTest::application();
        GuiTest::setDataArea();
        parent.reset(new QWidget);
        w.reset(new PlotWindow("Fit", PlotCurve::PixelNumber, PlotCurve::PixelValue,
                               parent.get()));
      }
      void TearDown() override {
        // The window goes before its parent: a Qt parent deletes its children, which would leave w
        // holding a deleted object.
        w.reset();
        parent.reset();
      }
      std::unique_ptr<QWidget> parent;
      std::unique_ptr<PlotWindow> w;
  };

  // What the dialog displays: the three value labels and whether OK is enabled.
  struct Shown {
    QString equation, r, r2;
    bool ok;
  };

  // Reads the labels by grid position, since the dialog's members are private. Rows 1 to 3 of
  // column 1 must match the layout built in the dialog's constructor.
  Shown shown(PlotWindowBestFitDialog *d) {
    QGridLayout *grid = d->findChild<QGridLayout *>();
    auto value = [grid](int row) {
      return qobject_cast<QLabel *>(grid->itemAtPosition(row, 1)->widget())->text();
    };
    Shown s;
    s.equation = value(1);
    s.r = value(2);
    s.r2 = value(3);
    s.ok = false;
    for (QPushButton *b : d->findChildren<QPushButton *>()) {
      if (b->text() == "&Ok") s.ok = b->isEnabled();
    }
    return s;
  }

  // Finds the button by its text, where the ampersand marks the shortcut key; null if no button
  // matches.
  QPushButton *okButton(PlotWindowBestFitDialog *d) {
    for (QPushButton *b : d->findChildren<QPushButton *>()) {
      if (b->text() == "&Ok") return b;
    }
    return nullptr;
  }
}


TEST_F(BestFitTest, FitsAgreeWithScipy) {
  struct Case {
    std::vector<std::pair<double, double>> points;
  };
  std::vector<Case> cases = {
    {{{1, 2.5}, {2, 3.9}, {4, 9.2}, {7, 14.1}, {9, 20.3}}},
    {{{0, 10}, {1, 8.5}, {3, 2.25}, {6, -7.5}}},          // a negative slope
    {{{1, -5}, {2, -3}, {3, -1.5}, {10, 12}}},            // a negative intercept
  };
  for (Case const &c : cases) {
    // A window for each case, so that after the click it holds just the data curve and its fitted
    // line.
    std::unique_ptr<PlotWindow> window(new PlotWindow("Fit", PlotCurve::PixelNumber,
                                                      PlotCurve::PixelValue, parent.get()));
    window->add(curve(PlotCurve::PixelNumber, PlotCurve::PixelValue, "data", c.points));
    PlotWindowBestFitDialog dialog(window.get(), window->plot());

    std::string xs = "[", ys = "[";
    for (auto const &p : c.points) {
      // Six decimals hold these points exactly, and Python accepts the trailing comma in a list.
      xs += std::to_string(p.first) + ",";
      ys += std::to_string(p.second) + ",";
    }
    std::string out = OrvaTest::python(
        "import json\nfrom scipy import stats\n"
        "r = stats.linregress(" + xs + "], " + ys + "])\n"
        "print(json.dumps([r.slope, r.intercept, r.rvalue]))\n");
    QJsonArray peer = QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
    ASSERT_EQ(3, peer.size()) << out;
    double b = peer[0].toDouble(), a = peer[1].toDouble(), r = peer[2].toDouble();

    Shown s = shown(&dialog);
    EXPECT_TRUE(s.ok);
    QString equation = s.equation;
    ASSERT_TRUE(equation.startsWith("y = "));
    // The slope starts after the four characters of "y = ". In "y = -4.0x + 9.0" xAt is 8, so the
    // slope is the 4 characters from 4 and the intercept starts at 12.
    int xAt = equation.indexOf("x + ");
    double slope = equation.mid(4, xAt - 4).toDouble();
    double intercept = equation.mid(xAt + 4).toDouble();
    // The tolerance is relative for values above 1 and absolute below, so a result near zero isn't
    // held to an impossible precision.
    EXPECT_NEAR(b, slope, 1e-11 * std::max(1.0, std::fabs(b)));
    EXPECT_NEAR(a, intercept, 1e-11 * std::max(1.0, std::fabs(a)));
    EXPECT_NEAR(r, s.r.toDouble(), 1e-11);
    EXPECT_NEAR(r * r, s.r2.toDouble(), 1e-11);
    if (a < 0) {
      EXPECT_TRUE(equation.contains("x + -")) << equation.toStdString();
    }

    // click() runs the connected slots before it returns, so the new curve can be checked at once.
    okButton(&dialog)->click();
    QList<CubePlotCurve *> curves = window->plotCurves();
    ASSERT_EQ(2, curves.size());
    CubePlotCurve *line = curves.first();
    EXPECT_EQ("data Best Fit", line->title().text());
    ASSERT_EQ(c.points.size(), line->dataSize());
    for (size_t i = 0; i < c.points.size(); i++) {
      EXPECT_EQ(c.points[i].first, line->sample((int) i).x());
      EXPECT_NEAR(a + b * c.points[i].first, line->sample((int) i).y(), 1e-9);
    }
    EXPECT_EQ(QwtSymbol::NoSymbol, line->markerSymbol().style);
    EXPECT_EQ(Qt::SolidLine, line->pen().style());
    EXPECT_FALSE(dialog.isVisible());
  }
}


TEST_F(BestFitTest, WhatCannotBeFitted) {
  struct Case {
    std::string name;
    std::vector<std::pair<double, double>> points;
    QString equation, r;
    bool ok;
  };
  // The single point fails the count test and the single x value fails in the regression. In the
  // last case only (1, 1) and (3, 3) take part, which gives slope 1 and intercept 0.
  std::vector<Case> cases = {
    {"no curve", {}, "N/A", "N/A", false},
    {"one point", {{3, 4}}, "N/A", "N/A", false},
    {"one x value", {{2, 1}, {2, 5}, {2, 9}}, "N/A", "N/A", false},
    {"flat", {{1, 4}, {2, 4}, {5, 4}}, "y = 0.0x + 4.0", "Undefined", true},
    {"null values", {{1, 1}, {2, Null}, {3, 3}, {4, Null}}, "y = 1.0x + 0.0", "1.0", true},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PlotWindow> window(new PlotWindow("Fit", PlotCurve::PixelNumber,
                                                      PlotCurve::PixelValue, parent.get()));
    // Without a curve the combo box stays empty, so no statistics are ever created.
    if (!c.name.empty() && c.name != "no curve") {
      window->add(curve(PlotCurve::PixelNumber, PlotCurve::PixelValue, "c", c.points));
    }
    PlotWindowBestFitDialog dialog(window.get(), window->plot());
    Shown s = shown(&dialog);
    EXPECT_EQ(c.equation, s.equation);
    EXPECT_EQ(c.r, s.r);
    // One expected text serves r and r squared, since the only number among the cases is 1, its
    // own square.
    EXPECT_EQ(c.r, s.r2);
    EXPECT_EQ(c.ok, s.ok);
    if (c.ok) {
      okButton(&dialog)->click();
      CubePlotCurve *line = window->plotCurves().first();
      ASSERT_EQ(c.points.size(), line->dataSize());  // every x, also those left out of the fit
      if (c.name == "flat") {
        for (size_t i = 0; i < line->dataSize(); i++) EXPECT_EQ(4.0, line->sample((int) i).y());
      }
    }
  }
}


TEST_F(BestFitTest, EntriesListCurvesInReverseAndDropThoseGone) {
  CubePlotCurve *first = curve(PlotCurve::PixelNumber, PlotCurve::PixelValue, "first", {{1, 1}, {2, 2}});
  CubePlotCurve *second = curve(PlotCurve::PixelNumber, PlotCurve::PixelValue, "second", {{1, 5}, {2, 1}});
  w->add(first);
  w->add(second);
  PlotWindowBestFitDialog dialog(w.get(), w->plot());
  QComboBox *chooser = dialog.findChild<QComboBox *>();
  ASSERT_EQ(2, chooser->count());
  EXPECT_EQ("first", chooser->itemText(0));  // plotCurves lists the last item first
  EXPECT_EQ("second", chooser->itemText(1));
  EXPECT_EQ(1, chooser->currentIndex());  // the entry inserted first stays current
  EXPECT_EQ(second, dialog.selectedCurve());
  EXPECT_EQ(nullptr, dialog.selectedSpectrogram());
  // From (1, 5) to (2, 1) the slope is (1 - 5) / (2 - 1) = -4, and the intercept is 5 + 4 = 9.
  EXPECT_EQ("y = -4.0x + 9.0", shown(&dialog).equation);
  chooser->setCurrentIndex(0);
  EXPECT_EQ("y = 1.0x + 0.0", shown(&dialog).equation);

  // Choosing the entry of a deleted curve drops it and fits the one now current.
  chooser->setCurrentIndex(1);
  // Deleting a Qwt item detaches it from its plot, so the window no longer lists it while the
  // combo box still holds its address.
  delete first;
  chooser->setCurrentIndex(0);
  EXPECT_EQ(1, chooser->count());
  EXPECT_EQ(second, dialog.selectedCurve());
  EXPECT_EQ("y = -4.0x + 9.0", shown(&dialog).equation);

  // Entries are read once: a curve added later is not offered.
  w->add(curve(PlotCurve::PixelNumber, PlotCurve::PixelValue, "later", {{1, 1}, {3, 2}}));
  EXPECT_EQ(1, chooser->count());
}


TEST_F(BestFitTest, ScatterSpectrogramIsFittedByItsBins) {
  OrvaTest::TempDir dir;
  OrvaTest::makeBsqCube(dir.file("pair.cub"), 64, 48, 2, [](int s, int l, int b) {
    return b == 1 ? (double) (s + l % 3) : 2.0 * s + 7.0 + (l % 5);
  });
  Cube cube;
  cube.open(dir.file("pair.cub"), "r");
  ScatterPlotData data(&cube, 1, 512, &cube, 2, 100, QwtDoubleRange(1, 64), QwtDoubleRange(1, 48));

  QwtPlotSpectrogram *spectrogram = new QwtPlotSpectrogram("Scatter");
  spectrogram->setRenderThreadCount(1);
  // The spectrogram takes ownership of its data, so it gets a copy; the local object stays
  // available for the comparison below.
  spectrogram->setData(data.copy());
  spectrogram->attach(w->plot());
  // Has no scatter data, so it must not appear among the entries.
  QwtPlotSpectrogram *other = new QwtPlotSpectrogram("not scatter");
  other->attach(w->plot());

  PlotWindowBestFitDialog dialog(w.get(), w->plot());
  QComboBox *chooser = dialog.findChild<QComboBox *>();
  ASSERT_EQ(1, chooser->count());
  EXPECT_EQ("Scatter", chooser->itemText(0));
  EXPECT_EQ(spectrogram, dialog.selectedSpectrogram());
  EXPECT_EQ(nullptr, dialog.selectedCurve());

  // The same weighted fit, independently.
  std::string pairs = "[";
  for (int i = 0; i < data.numberOfBins(); i++) {
    if (data.binCount(i) == 0) continue;
    QPointF p = data.binXY(i);
    char item[96];
    // 17 significant digits carry a double over without loss. The longest item, two numbers of 24
    // characters, a count of 11 and 5 marks, fits the buffer.
    snprintf(item, sizeof item, "(%.17g,%.17g,%d),", p.x(), p.y(), data.binCount(i));
    pairs += item;
  }
  pairs += "]";
  // Repeating each bin by its count turns the weighted fit into a plain one. polyfit returns the
  // slope first, but the script prints the intercept first, unlike the scipy test above.
  std::string out = OrvaTest::python(
      "import json\nimport numpy as np\n"
      "p = np.array(" + pairs + ")\n"
      "x = np.repeat(p[:,0], p[:,2].astype(int)); y = np.repeat(p[:,1], p[:,2].astype(int))\n"
      "b, a = np.polyfit(x, y, 1)\n"
      "print(json.dumps([a, b]))\n");
  QJsonArray peer = QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
  ASSERT_EQ(2, peer.size()) << out;
  double a = peer[0].toDouble(), b = peer[1].toDouble();
  QString equation = shown(&dialog).equation;
  int xAt = equation.indexOf("x + ");
  EXPECT_NEAR(b, equation.mid(4, xAt - 4).toDouble(), 1e-8);
  EXPECT_NEAR(a, equation.mid(xAt + 4).toDouble(), 1e-7);

  okButton(&dialog)->click();
  ASSERT_EQ(1, w->plotCurves().size());
  CubePlotCurve *line = w->plotCurves().first();
  EXPECT_EQ("Scatter Best Fit", line->title().text());
  EXPECT_EQ(QColor(Qt::red), line->color());
  EXPECT_EQ(PlotCurve::PixelNumber, line->xUnits());
  // The line has one point for each of the 512 x bins, whether or not pixels fell into them.
  ASSERT_EQ(512u, line->dataSize());
  QVector<double> xs = data.discreteXValues();
  // Steps of 51 check 11 points, from 0 to 510, across the whole range.
  for (int i = 0; i < 512; i += 51) {
    EXPECT_EQ(xs[i], line->sample(i).x());
    EXPECT_NEAR(a + b * xs[i], line->sample(i).y(), 1e-6);
  }
  // The line of a spectrogram carries no source, unlike that of a curve.
  EXPECT_EQ("", line->sourceCube());
  cube.close();
}


TEST_F(BestFitTest, WindowActionOpensTheDialogAndCopiesTheSource) {
  PlotTest::Viewport vp;
  CubePlotCurve *c = curve(PlotCurve::PixelNumber, PlotCurve::PixelValue, "DN", {{1, 2}, {2, 4}, {3, 7}});
  c->setSource(vp.view.get(), {QPoint(1, 1), QPoint(20, 20)}, 1);
  w->add(c);
  w->createBestFitLine();
  // The window makes the dialog a child of its plot, which is where it can be found.
  QList<PlotWindowBestFitDialog *> dialogs = w->plot()->findChildren<PlotWindowBestFitDialog *>();
  ASSERT_EQ(1, dialogs.size());
  EXPECT_TRUE(dialogs[0]->isVisible());
  // The plot window stays usable while the dialog is open, so curves can disappear under its
  // entries.
  EXPECT_FALSE(dialogs[0]->isModal());
  GuiTest::screenshot(dialogs[0], "PlotWindowBestFitDialog");
  okButton(dialogs[0])->click();
  CubePlotCurve *line = w->plotCurves().first();
  // The suffix follows the curve's full title, which names its source as well.
  EXPECT_EQ("DN - img+1 Best Fit", line->title().text());
  EXPECT_EQ(c->sourceCube(), line->sourceCube());
  EXPECT_EQ(c->sourceVertices(), line->sourceVertices());
  EXPECT_EQ(c->color(), line->color());
}
