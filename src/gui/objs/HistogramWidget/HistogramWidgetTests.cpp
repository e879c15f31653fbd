// The histogram plot's axis titles as drawn: whole on one line wherever its
// layout holds them on one line, wrapped whole below that, offscreen with the
// application's font, a smaller one and an expanded one, and on a real X
// display.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <qwt_plot.h>

#include "GuiTestSupport.h"
#include "HistogramWidget.h"
#include "PlotTestSupport.h"
#include "StretchEditorTestSupport.h"
#include "XvfbDisplay.h"

using namespace Orva;

namespace {
  /**
   * The titles not drawn whole in a green band's plot shown at its size hint, then with
   * its bottom axis as short as its title on one line and shorter (where it wraps), and
   * with its vertical axes as short as their titles on one line.
   */
  std::vector<std::string> titlesNotDrawnWhole(std::string const &screenshot) {
    HistogramWidget plot("Visible Green Hist", QColor(Qt::green).lighter(110),
                         QColor(Qt::green).darker(110));
    plot.setHistogram(StretchTest::ramp(50, 150, 101));
    plot.show();
    plot.resize(plot.sizeHint());
    QApplication::processEvents();
    std::vector<std::string> cut;
    auto check = [&](std::string const &when) {
      for (std::string const &title : PlotTest::titlesNotDrawnWhole(&plot)) {
        cut.push_back(when + ": " + title);
      }
    };
    check("at its size hint");
    PlotTest::fitAxisToTitle(&plot, QwtPlot::xBottom);
    check("shortest bottom axis");
    GuiTest::screenshot(&plot, screenshot);
    PlotTest::fitAxisToTitle(&plot, QwtPlot::xBottom, -20);
    check("bottom axis too short for one line");
    plot.resize(plot.sizeHint());
    PlotTest::fitAxisToTitle(&plot, QwtPlot::yLeft);
    check("shortest vertical axes");
    return cut;
  }
}

TEST(HistogramWidgetTest, AxisTitlesAreDrawnWhole) {
  GuiTest::application();
  // Neither an application font smaller than the axes' own nor an expanded one changes
  // the titles' drawing.
  EXPECT_EQ(PlotTest::titlesNotDrawnWholeInEachFont(titlesNotDrawnWhole,
                                                    "histogram-widget-shortest-axis"),
            std::vector<std::string>());
}

// Run on a real X display by AxisTitlesAreDrawnWholeOnAnXDisplay.
TEST(HistogramWidgetTest, AxisTitlesOnAnXDisplayChild) {
  if (!std::getenv("ORVA_HISTOGRAM_X_CHILD")) {
    GTEST_SKIP() << "run by AxisTitlesAreDrawnWholeOnAnXDisplay";
  }
  GuiTest::application();
  EXPECT_EQ(titlesNotDrawnWhole("histogram-widget-shortest-axis-on-x"),
            std::vector<std::string>());
}

TEST(HistogramWidgetTest, AxisTitlesAreDrawnWholeOnAnXDisplay) {
  if (std::getenv("ORVA_HISTOGRAM_X_CHILD")) GTEST_SKIP() << "the child itself";
  XTest::XvfbDisplay server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  EXPECT_EQ(server.runTest("HistogramWidgetTest.AxisTitlesOnAnXDisplayChild",
                           "ORVA_HISTOGRAM_X_CHILD"), 0);
}
