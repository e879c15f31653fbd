// The stand-alone histogram plot: its set-up, the curves of Load (counts
// 2, 0, 2; no counts; several loads), the cumulative curve toggle before
// and after a load, the tracker and background toggles, saving with its
// failure box, a cancelled print, the help dialog, and the axis titles drawn
// whole in every font, offscreen and on a real X display.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrinter>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

#include "GuiTestSupport.h"
#include "Histogram.h"
#include "ModalAnswer.h"
#include "OrvaTestSupport.h"
#include "PlotTestSupport.h"
#include "QHistogram.h"
#include "XvfbDisplay.h"

using namespace Orva;

namespace {
  // Puts the plot into a shown main window, so that it has a real size and a parent for the
  // dialogs it opens. The window owns the plot, which tests use through a plain pointer and must
  // not delete.
  class QHistogramTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        owner.reset(new QMainWindow);
        plot = new QHistogram(owner.get());
        owner->setCentralWidget(plot);
        owner->resize(500, 350);
        owner->show();
        // Runs the pending show and resize events, so the plot is laid out before a test reads its
        // size or scales.
        QCoreApplication::processEvents();
      }
      // Deleting the window deletes the plot too, along with its attached curves and the help
      // dialogs that are its children.
      void TearDown() override { owner.reset(); }

      static std::vector<QPointF> points(QwtPlotCurve *c) {
        std::vector<QPointF> all;
        for (size_t i = 0; i < c->dataSize(); i++) all.push_back(c->sample((int) i));
        return all;
      }

      std::unique_ptr<QMainWindow> owner;
      QHistogram *plot = nullptr;
  };
}


TEST_F(QHistogramTest, SetUp) {
  EXPECT_EQ(plot->title().text(), "Histogram Plot");
  QwtText left = plot->axisTitle(QwtPlot::yLeft);
  EXPECT_EQ(left.text(), "Frequency");
  EXPECT_EQ(left.color(), QColor(Qt::red));
  EXPECT_EQ(left.font().pointSize(), 13);
  EXPECT_EQ(left.font().weight(), 75);
  QwtText right = plot->axisTitle(QwtPlot::yRight);
  EXPECT_EQ(right.text(), "Percentage");
  EXPECT_EQ(right.color(), QColor(Qt::blue));
  EXPECT_EQ(right.font().pointSize(), 13);
  EXPECT_EQ(plot->axisTitle(QwtPlot::xBottom).text(), "Pixel Value (DN)");
  // Qwt leaves the right axis off by default, so the constructor has to turn it on for the
  // percentages to be seen.
  EXPECT_TRUE(plot->axisEnabled(QwtPlot::yRight));
  // The scale is fixed and not fitted to the data, so the percentages of different histograms are
  // drawn to the same height.
  EXPECT_DOUBLE_EQ(plot->axisScaleDiv(QwtPlot::yRight).lowerBound(), 0.0);
  EXPECT_DOUBLE_EQ(plot->axisScaleDiv(QwtPlot::yRight).upperBound(), 100.0);
  EXPECT_EQ(plot->canvasBackground().color(), QColor(Qt::white));
  ASSERT_NE(plot->zoomer(), nullptr);
  EXPECT_EQ(plot->zoomer()->canvas(), plot->canvas());
  EXPECT_EQ(plot->histogramCurve(), nullptr);
  EXPECT_EQ(plot->cdfCurve(), nullptr);
  // Before the first Load the cumulative toggle has nothing to act on.
  plot->cdfCurveVisible();
  EXPECT_EQ(plot->cdfCurve(), nullptr);
}


TEST_F(QHistogramTest, CountsFromZeroAndWholeTitles) {
  // Counts of 30 and 40 stand on an axis that starts at 0.
  Histogram hist(0.0, 1.0, 2);
  // 30 values of 0.0 come first; resize keeps them and fills up to 70 with 1.0, which makes 40 of
  // those.
  std::vector<double> values(30, 0.0);
  values.resize(70, 1.0);
  hist.AddData(values.data(), (unsigned) values.size());
  plot->Load(hist);
  // Automatic scaling alone would fit the axis to the counts, 30 to 40, and start it well above 0,
  // which would exaggerate the difference between the bins.
  EXPECT_EQ(plot->axisScaleDiv(QwtPlot::yLeft).lowerBound(), 0.0);
  EXPECT_GE(plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), 40.0);
  EXPECT_EQ(PlotTest::cutTitles(plot), std::vector<std::string>());
  GuiTest::screenshot(owner.get(), "qhistogram-from-zero");
  // However small its window, the plot keeps room for its titles.
  owner->resize(50, 50);
  // The new size reaches the layout only when the pending events have run.
  QCoreApplication::processEvents();
  EXPECT_EQ(PlotTest::cutTitles(plot), std::vector<std::string>());
}


TEST_F(QHistogramTest, LoadSkipsEmptyBinsAndAccumulates) {
  Histogram hist(0.0, 2.0, 3);  // bin middles 0, 1, 2
  // The bins are 1 wide around their middles, so 0.0 and 0.1 fall into the first, 1.9 and 2.0 into
  // the last, and the middle one stays empty.
  double values[] = {0.0, 0.1, 2.0, 1.9};
  hist.AddData(values, 4);
  // Makes sure that there is an empty bin to skip; without one the checks below would prove
  // nothing about it.
  ASSERT_EQ(hist.BinCount(1), 0);
  plot->Load(hist);
  QwtPlotCurve *counts = plot->histogramCurve();
  QwtPlotCurve *cdf = plot->cdfCurve();
  ASSERT_NE(counts, nullptr);
  ASSERT_NE(cdf, nullptr);
  EXPECT_EQ(points(counts), std::vector<QPointF>({{0, 2}, {2, 2}}));
  // Each occupied bin holds 2 of the 4 valid pixels, 2 / 4 * 100 = 50, so the running total is 50
  // and then 100. The empty bin adds no point, and the line runs straight from 0 to 2.
  EXPECT_EQ(points(cdf), std::vector<QPointF>({{0, 50}, {2, 100}}));
  EXPECT_EQ(counts->style(), QwtPlotCurve::Lines);
  EXPECT_EQ(counts->pen().color(), QColor(Qt::red));
  EXPECT_EQ(counts->pen().width(), 2);
  EXPECT_EQ(counts->yAxis(), QwtPlot::yLeft);
  EXPECT_EQ(cdf->pen().color(), QColor(Qt::blue));
  EXPECT_EQ(cdf->pen().width(), 2);
  EXPECT_EQ(cdf->yAxis(), QwtPlot::yRight);
  EXPECT_EQ(counts->plot(), plot);

  // The toggle hides and shows the newest cumulative curve.
  plot->cdfCurveVisible();
  EXPECT_FALSE(cdf->isVisible());
  plot->cdfCurveVisible();
  EXPECT_TRUE(cdf->isVisible());

  // A second load adds a new pair; the first stays on the plot.
  Histogram empty(0.0, 10.0, 11);
  // All 11 bins are empty and skipped, so Load never divides by the number of valid pixels, which
  // is 0 here.
  plot->Load(empty);
  EXPECT_NE(plot->histogramCurve(), counts);
  EXPECT_EQ(plot->histogramCurve()->dataSize(), 0u);
  EXPECT_EQ(plot->cdfCurve()->dataSize(), 0u);
  // Two loads of two curves each. The members now point to the second pair, so the toggle no
  // longer reaches the first cumulative curve.
  EXPECT_EQ(plot->itemList(QwtPlotItem::Rtti_PlotCurve).size(), 4);
  EXPECT_EQ(counts->plot(), plot);
}


TEST_F(QHistogramTest, CumulativeEndsAtOneHundredOverManyBins) {
  Histogram hist(-5.0, 5.0, 101);
  std::vector<double> values;
  // 37 and 1000 have no common factor, so the 997 values are all different and spread from -5.0 to
  // at most 4.99; i = 28, for example, gives 1036 % 1000 = 36 and so -4.64. All lie within the
  // histogram's range and count as valid.
  for (int i = 0; i < 997; i++) values.push_back(-5.0 + (i * 37 % 1000) / 100.0);
  hist.AddData(values.data(), values.size());
  plot->Load(hist);
  std::vector<QPointF> cdf = points(plot->cdfCurve());
  ASSERT_FALSE(cdf.empty());
  // The total is a sum of rounded quotients, so it may miss 100 by a tiny amount.
  EXPECT_NEAR(cdf.back().y(), 100.0, 1e-9);
  // Strictly rising, because a bin without pixels, which would repeat the value before it, gets no
  // point.
  for (size_t i = 1; i < cdf.size(); i++) EXPECT_GT(cdf[i].y(), cdf[i - 1].y());
}


TEST_F(QHistogramTest, TrackerAndBackgroundToggles) {
  QwtPlotZoomer *zoomer = plot->zoomer();
  // The toggle depends on the mode it finds, so the test sets a known one first.
  zoomer->setTrackerMode(QwtPicker::ActiveOnly);
  plot->trackerEnabled();
  EXPECT_EQ(zoomer->trackerMode(), QwtPicker::AlwaysOn);
  plot->trackerEnabled();
  EXPECT_EQ(zoomer->trackerMode(), QwtPicker::ActiveOnly);
  // trackerEnabled tests for ActiveOnly alone; from AlwaysOff, as from AlwaysOn, it therefore goes
  // to ActiveOnly.
  zoomer->setTrackerMode(QwtPicker::AlwaysOff);
  plot->trackerEnabled();
  EXPECT_EQ(zoomer->trackerMode(), QwtPicker::ActiveOnly);

  plot->switchBackground();
  EXPECT_EQ(plot->canvasBackground().color(), QColor(Qt::black));
  // The pens take the colour opposite to the canvas, or the rubber band and the position text
  // would vanish into it.
  EXPECT_EQ(zoomer->rubberBandPen().color(), QColor(Qt::white));
  EXPECT_EQ(zoomer->trackerPen().color(), QColor(Qt::white));
  // No flag is kept: the method reads the canvas colour to choose the next one, so a second call
  // leads back to white.
  plot->switchBackground();
  EXPECT_EQ(plot->canvasBackground().color(), QColor(Qt::white));
  EXPECT_EQ(zoomer->rubberBandPen().color(), QColor(Qt::black));
  EXPECT_EQ(zoomer->trackerPen().color(), QColor(Qt::black));
}


TEST_F(QHistogramTest, SaveWritesTheImageOrSaysWhy) {
  OrvaTest::TempDir dir;
  Histogram hist(0.0, 2.0, 3);
  double values[] = {0.0, 1.0, 1.0, 2.0};
  hist.AddData(values, 4);
  plot->Load(hist);

  GuiTest::Chooser seen;
  std::string png = dir.file("plot.png");
  {
    // The answer has to be in place before the call, since savePlot does not return while its
    // chooser is open.
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(png), &seen));
    plot->savePlot();
  }
  EXPECT_TRUE(seen.opened);
  EXPECT_EQ(seen.title, "Choose output file");
  EXPECT_EQ(seen.filters, QStringList({"Images (*.png *.jpg *.tif)"}));
  QImage saved(QString::fromStdString(png));
  ASSERT_FALSE(saved.isNull());
  // The picture is a grab of the whole widget, axes and titles included, so at a device pixel
  // ratio of 1 it has the widget's size.
  EXPECT_EQ(saved.size(), plot->size());
  GuiTest::screenshot(plot, "qhistogram");

  // An unknown suffix cannot be written: the box names the file.
  std::string bad = dir.file("plot.nosuchformat");
  GuiTest::Shown shown;
  {
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(bad), &seen));
    // A second answer for the box that follows the chooser, within the same call of savePlot.
    GuiTest::ModalAnswer box(GuiTest::ModalAnswer::button("OK", &shown));
    plot->savePlot();
  }
  EXPECT_EQ(shown.title, "Error");
  EXPECT_EQ(shown.text, "Unable to save" + QString::fromStdString(bad));

  // A cancelled chooser writes nothing.
  std::string none = dir.file("none.png");
  {
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file("", &seen));
    plot->savePlot();
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(none)));
}


TEST_F(QHistogramTest, CancelledPrintKeepsTheSharedPrinter) {
  {
    GuiTest::ModalAnswer cancel([](QWidget *modal) {
      // Rejecting makes exec() return something other than Accepted, so printPlot stops before it
      // draws a page.
      if (QDialog *d = qobject_cast<QDialog *>(modal)) d->reject();
      else modal->close();
    });
    plot->printPlot();
    EXPECT_TRUE(cancel.answered());
  }
  // printPlot prepares the printer before it opens the dialog, so there is one even after a
  // cancelled print.
  QPrinter *printer = QHistogram::sharedPrinter();
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(printer->colorMode(), QPrinter::Color);
  EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::Letter);
  {
    GuiTest::ModalAnswer cancel([](QWidget *modal) {
      if (QDialog *d = qobject_cast<QDialog *>(modal)) d->reject();
      else modal->close();
    });
    plot->printPlot();
  }
  // The same object serves both prints; a new one each time would lose the choices made in the
  // print dialog.
  EXPECT_EQ(QHistogram::sharedPrinter(), printer);
}


TEST_F(QHistogramTest, HelpOpensANewDialogEachTime) {
  plot->showHelp();
  plot->showHelp();
  // showHelp keeps no pointer to its dialog and makes a new one each time; both remain children of
  // the plot, where they are found here.
  QList<QDialog *> dialogs = plot->findChildren<QDialog *>();
  ASSERT_EQ(dialogs.size(), 2);
  QDialog *help = dialogs[0];
  EXPECT_EQ(help->windowTitle(), "Basic Help");
  EXPECT_FALSE(help->isModal());
  EXPECT_TRUE(help->isVisible());
  QStringList texts;
  // The labels are found in the order in which they were added to the dialog, so the list reads
  // from top to bottom.
  for (QLabel *l : help->findChildren<QLabel *>()) texts << l->text();
  EXPECT_EQ(texts, QStringList({
      "Zoom Options:",
      "  <b>Left click</b> on the mouse, drag, and release to select an area to zoom in on",
      "  <b>Middle click</b> on the mouse to zoom out one level",
      "  <b>Right click</b> on the mouse to clear the zoom and return to the original plot"}));
}


namespace {
  /**
   * The titles not drawn whole of a histogram plot in a window of that font (or of the
   * application's), at its window's size and with its axes as short as their titles.
   */
  std::vector<std::string> titlesNotDrawnWhole(QFont const *windowFont,
                                               std::string const &screenshot) {
    QMainWindow owner;
    // Set before the plot is made, so that the plot is constructed with the font inherited from
    // its window.
    if (windowFont) owner.setFont(*windowFont);
    QHistogram *plot = new QHistogram(&owner);
    owner.setCentralWidget(plot);
    owner.resize(500, 350);
    owner.show();
    QCoreApplication::processEvents();
    return PlotTest::titlesNotDrawnWholeOnShortestAxes(plot, screenshot);
  }

  //! The same in every font, the application's and a window's of its own.
  std::vector<std::string> titlesNotDrawnWholeInEveryFont(std::string const &name) {
    // With a null font the window sets none of its own and follows the application's.
    std::vector<std::string> cut = PlotTest::titlesNotDrawnWholeInEachFont(
        [](std::string const &n) { return titlesNotDrawnWhole(nullptr, n); }, name);
    // A font set on the window alone reaches the plot by inheritance and differs from the
    // application's, so it needs a case of its own.
    QFont expanded = PlotTest::expandedFont();
    for (std::string const &c : titlesNotDrawnWhole(&expanded, name + "-window-font")) {
      cut.push_back("expanded window font, " + c);
    }
    return cut;
  }
}


TEST(QHistogramTitleTest, AxisTitlesAreDrawnWhole) {
  GuiTest::application();
  // Comparing with an empty list, not just testing for emptiness, prints the names of the cut
  // titles when the test fails.
  EXPECT_EQ(titlesNotDrawnWholeInEveryFont("qhistogram-shortest-axis"),
            std::vector<std::string>());
}

// Run on a real X display by AxisTitlesAreDrawnWholeOnAnXDisplay.
TEST(QHistogramTitleTest, AxisTitlesOnAnXDisplayChild) {
  // The variable marks the child process; in an ordinary run this test is skipped, as its display
  // need not be an X server.
  if (!std::getenv("ORVA_QHISTOGRAM_X_CHILD")) {
    GTEST_SKIP() << "run by AxisTitlesAreDrawnWholeOnAnXDisplay";
  }
  GuiTest::application();
  EXPECT_EQ(titlesNotDrawnWholeInEveryFont("qhistogram-shortest-axis-on-x"),
            std::vector<std::string>());
}

TEST(QHistogramTitleTest, AxisTitlesAreDrawnWholeOnAnXDisplay) {
  // Keeps a child process from starting a server and a child of its own.
  if (std::getenv("ORVA_QHISTOGRAM_X_CHILD")) GTEST_SKIP() << "the child itself";
  XTest::XvfbDisplay server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  // The test name and the variable are plain strings that the compiler cannot check, so renaming
  // the child test means changing them here too.
  EXPECT_EQ(server.runTest("QHistogramTitleTest.AxisTitlesOnAnXDisplayChild",
                           "ORVA_QHISTOGRAM_X_CHILD"), 0);
}

TEST_F(QHistogramTest, ASaveOverAFileAsksAndAFailureLeavesItWhole) {
  OrvaTest::TempDir dir;
  Histogram hist(0.0, 2.0, 3);
  // An empty histogram will do, since saving takes a picture of the widget whatever it shows.
  plot->Load(hist);

  // An unknown suffix cannot be written: the file the user agreed to replace stays as it was.
  std::string bad = dir.file("plot.nosuchformat");
  OrvaTest::writeFile(bad, "old picture");
  GuiTest::SaveAsked asked =
      GuiTest::saveUnder([this] { plot->savePlot(); }, QString::fromStdString(bad), "Yes");
  // First the question about replacing the file, then the message that saving failed.
  ASSERT_EQ(asked.shown.size(), 2);
  EXPECT_TRUE(asked.shown[0].text.contains("already exists")) << asked.shown[0].text.toStdString();
  EXPECT_EQ(asked.shown[1].text, "Unable to save" + QString::fromStdString(bad));
  // The picture must be complete before the old file is given up; opening the target for writing
  // at once would already have emptied it.
  EXPECT_EQ(OrvaTest::readFile(bad), "old picture");

  // "No" keeps the file and the chooser; "Yes" replaces it.
  std::string png = dir.file("plot.png");
  OrvaTest::writeFile(png, "old picture");
  asked = GuiTest::saveUnder([this] { plot->savePlot(); }, QString::fromStdString(png), "No");
  EXPECT_TRUE(asked.stayedOpen);
  EXPECT_EQ(OrvaTest::readFile(png), "old picture");
  asked = GuiTest::saveUnder([this] { plot->savePlot(); }, QString::fromStdString(png), "Yes");
  // Only the question this time, with no failure box after it.
  EXPECT_EQ(asked.shown.size(), 1);
  EXPECT_EQ(QImage(QString::fromStdString(png)).size(), plot->size());
}
