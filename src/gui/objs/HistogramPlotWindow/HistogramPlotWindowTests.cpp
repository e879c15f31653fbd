// The histogram window: its axes, white canvas and "Histogram Info" dock;
// items accepted whatever they hold, curves only of its own units; items
// cleared with the window's curves; the axis titles drawn whole in every
// font, offscreen and on a real X display.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>

#include <qwt_plot.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

#include "CubePlotCurve.h"
#include "GuiTestSupport.h"
#include "HistogramItem.h"
#include "HistogramPlotWindow.h"
#include "ModalAnswer.h"
#include "NavigationToolTestSupport.h"
#include "PlotTestSupport.h"
#include "SettingsTestSupport.h"
#include "XvfbDisplay.h"

using namespace Orva;

namespace {
  // Every test starts with a shown, empty histogram window under a main window. SetUp() calls
  // GuiTest::application() first, as Qt allows no widget before the application object exists.
  class HistogramPlotWindowTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        GuiTest::setDataArea();
        owner.reset(new QMainWindow);
        owner->setWindowTitle("histtest");
        window.reset(new HistogramPlotWindow("Histogram Plot", owner.get()));
        window->show();
        QCoreApplication::processEvents();
      }
      void TearDown() override {
        // The owner is the window's Qt parent and would delete it as a child. Resetting the window
        // first keeps the two smart pointers from deleting it twice.
        window.reset();
        owner.reset();
      }

      // As a member it is built before SetUp() runs and lasts until after TearDown() has deleted
      // both windows.
      SettingsTest::FreshHome home;
      std::unique_ptr<QMainWindow> owner;
      std::unique_ptr<HistogramPlotWindow> window;
  };
}


TEST_F(HistogramPlotWindowTest, AxesCanvasAndDock) {
  QwtPlot *plot = window->plot();
  EXPECT_EQ(window->xAxisUnits(), PlotCurve::PixelValue);
  EXPECT_EQ(window->yAxisUnits(), PlotCurve::Percentage);
  EXPECT_EQ(plot->axisTitle(QwtPlot::xBottom).text(), "Pixel Value");
  EXPECT_EQ(plot->axisTitle(QwtPlot::yLeft).text(), "Percentage");
  QwtText right = plot->axisTitle(QwtPlot::yRight);
  EXPECT_TRUE(plot->axisEnabled(QwtPlot::yRight));
  EXPECT_EQ(right.text(), "Frequency");
  EXPECT_EQ(right.color(), QColor(Qt::darkCyan));
  EXPECT_EQ(right.font().pointSize(), 13);
  EXPECT_EQ(right.font().weight(), 75);
  EXPECT_EQ(window->plotBackgroundColor(), QColor(Qt::white));
  EXPECT_TRUE(window->plotCurves().isEmpty());

  QDockWidget *dock = window->m_dock;
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->parent(), window.get());
  EXPECT_EQ(dock->windowTitle(), "Histogram Info");
  EXPECT_EQ(dock->objectName(), "DockWidget");
  EXPECT_EQ(dock->allowedAreas(), Qt::AllDockWidgetAreas);
  EXPECT_FALSE(dock->isFloating());
  // The layout may give the dock more room than its minimum, so the real width has just a lower
  // bound here.
  EXPECT_GE(dock->width(), 130);
  EXPECT_EQ(dock->minimumWidth(), 130);
  EXPECT_EQ(window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
  // The window creates the dock empty; HistogramTool::refreshPlot() sets its widget with each
  // measurement.
  EXPECT_EQ(dock->widget(), nullptr);

  // It can be moved to another side.
  window->addDockWidget(Qt::RightDockWidgetArea, dock);
  EXPECT_EQ(window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
}


TEST_F(HistogramPlotWindowTest, ItemsAreTakenAndClearedCurvesMustMatch) {
  // The QPointer turns null when the item is deleted, which is how the end of the test sees that
  // clearPlot() removed it.
  QPointer<HistogramItem> item = new HistogramItem(QString("anything"));
  int changes = 0;
  QObject::connect(window.get(), &PlotWindow::plotChanged, [&] { changes++; });
  window->add(item.data());
  EXPECT_EQ(item->plot(), window->plot());
  EXPECT_EQ(item->title().text(), "anything");  // no unique title given
  // Adding bars attaches the item and redraws, without the plotChanged signal.
  EXPECT_EQ(changes, 0);

  // A curve of other units is refused with the window's warning.
  GuiTest::Shown shown;
  // Has to be in place before add(), since a modal box holds up that call until something answers
  // it.
  GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::button("OK", &shown));
  // Band against PixelValue, where the window holds PixelValue against Percentage.
  CubePlotCurve *wrong = PlotTest::curve(PlotCurve::Band, PlotCurve::PixelValue, "w", {{1, 2}});
  window->add(wrong);
  EXPECT_EQ(shown.title, "Failed to add plot curve");
  EXPECT_TRUE(window->plotCurves().isEmpty());
  // A refused curve does not pass to the window, so the test still has to delete it.
  delete wrong;

  CubePlotCurve *right = PlotTest::curve(PlotCurve::PixelValue, PlotCurve::Percentage, "p",
                                         {{1, 50}, {2, 100}});
  window->add(right);
  // The bars added above do not count here: plotCurves() lists the curve alone.
  EXPECT_EQ(window->plotCurves().size(), 1);

  // One call removes both kinds of content, the listed curve and the bars that plotCurves() leaves
  // out.
  window->clearPlot();
  EXPECT_TRUE(item.isNull());
  EXPECT_TRUE(window->plotCurves().isEmpty());
}


TEST_F(HistogramPlotWindowTest, FrequenciesFromZeroAndWholeTitles) {
  // Bars of equal frequency, as a uniform region gives, stand on an axis that starts at 0.
  HistogramItem *item = new HistogramItem(QString("Frequency"));
  item->setYAxis(QwtPlot::yRight);
  item->setColor(Qt::darkCyan);
  QVector<QwtDoubleInterval> intervals;
  QVector<double> counts;
  // Ten adjoining bars from 0 to 10, all 166 high. The lowest and highest count are the same, so a
  // lower bound of 0 cannot come from the counts themselves.
  for (int i = 0; i < 10; i++) {
    intervals << QwtDoubleInterval(i, i + 1);
    counts << 166.0;
  }
  item->setData(QwtIntervalData(intervals, counts));
  window->add(item);
  window->replot();
  EXPECT_EQ(window->plot()->axisScaleDiv(QwtPlot::yRight).lowerBound(), 0.0);
  EXPECT_GE(window->plot()->axisScaleDiv(QwtPlot::yRight).upperBound(), 166.0);
  // The scale reset of the window leaves the frequency axis reaching to 0.
  window->resetScale();
  EXPECT_EQ(window->plot()->axisScaleDiv(QwtPlot::yRight).lowerBound(), 0.0);
  EXPECT_EQ(PlotTest::cutTitles(window->plot()), std::vector<std::string>());
  // A small window leaves the titles the least room. The events are processed before the check so
  // that the new layout is in effect.
  window->resize(100, 100);
  QCoreApplication::processEvents();
  EXPECT_EQ(PlotTest::cutTitles(window->plot()), std::vector<std::string>());
  window->resize(700, 450);
  QCoreApplication::processEvents();
  GuiTest::screenshot(window.get(), "histogram-window-equal-bars");
}


namespace {
  //! The titles not drawn whole of new histogram windows with their axes as short as their titles.
  std::vector<std::string> titlesNotDrawnWhole(QWidget *owner, std::string const &name) {
    // The window is built inside the callback, so each call measures a freshly laid out one, which
    // is gone again when the call returns.
    return PlotTest::titlesNotDrawnWholeInEachFont(
        [owner](std::string const &name) {
          HistogramPlotWindow window("Histogram Plot", owner);
          window.show();
          QCoreApplication::processEvents();
          return PlotTest::titlesNotDrawnWholeOnShortestAxes(window.plot(), name);
        },
        name);
  }
}


TEST_F(HistogramPlotWindowTest, AxisTitlesAreDrawnWhole) {
  EXPECT_EQ(titlesNotDrawnWhole(owner.get(), "histogram-window-shortest-axis"),
            std::vector<std::string>());
}

// Run on a real X display by AxisTitlesAreDrawnWholeOnAnXDisplay.
TEST_F(HistogramPlotWindowTest, AxisTitlesOnAnXDisplayChild) {
  // Skipped in an ordinary run; the test below starts it by name, with this variable as the sign
  // that it is the child on the X display.
  if (!std::getenv("ORVA_HISTOGRAM_WINDOW_X_CHILD")) {
    GTEST_SKIP() << "run by AxisTitlesAreDrawnWholeOnAnXDisplay";
  }
  EXPECT_EQ(titlesNotDrawnWhole(owner.get(), "histogram-window-shortest-axis-on-x"),
            std::vector<std::string>());
}

TEST_F(HistogramPlotWindowTest, AxisTitlesAreDrawnWholeOnAnXDisplay) {
  // Keeps a child process from starting a server and a child of its own.
  if (std::getenv("ORVA_HISTOGRAM_WINDOW_X_CHILD")) GTEST_SKIP() << "the child itself";
  XTest::XvfbDisplay server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  EXPECT_EQ(server.runTest("HistogramPlotWindowTest.AxisTitlesOnAnXDisplayChild",
                           "ORVA_HISTOGRAM_WINDOW_X_CHILD"), 0);
}
