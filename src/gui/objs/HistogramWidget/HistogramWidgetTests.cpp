// The histogram plot's axis titles as drawn: whole on one line wherever its
// layout holds them on one line, wrapped whole below that, offscreen with the
// application's font, a smaller one and an expanded one, and on a real X
// display; and a plot built before its font changes draws its titles as one built
// in that font.
#include <algorithm>
#include <cstdlib>
#include <memory>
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
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  EXPECT_EQ(server.runTest("HistogramWidgetTest.AxisTitlesOnAnXDisplayChild",
                           "ORVA_HISTOGRAM_X_CHILD"), 0);
}

namespace {
  //! A green band's plot as the stretch dialog shows it, at the size given.
  struct GreenPlot {
    explicit GreenPlot(QSize size = QSize())
        : plot("Visible Green Hist", QColor(Qt::green).lighter(110),
               QColor(Qt::green).darker(110)) {
      plot.setHistogram(StretchTest::ramp(50, 150, 101));
      plot.show();
      plot.resize(size.isValid() ? size : plot.sizeHint());
      QApplication::processEvents();
    }
    HistogramWidget plot;
  };

  /**
   * The titles of a plot built before its font changes, drawn against those of a plot
   * built in the new font: how each title's ink differs in length along its axis. The
   * font changes as the application's or as the plot's own. One line each, empty when
   * both plots draw their titles alike.
   */
  std::vector<std::string> titlesNotFollowingTheFont() {
    std::vector<std::string> differ;
    struct Change {
      char const *what;
      bool application;
    };
    for (Change const &change : {Change{"application font", true}, Change{"plot's font", false}}) {
      GreenPlot before;
      QFont expanded = PlotTest::expandedFont();
      std::vector<int> built;
      QSize size;
      {
        PlotTest::ApplicationFont inThatFont(expanded);
        GreenPlot reference;
        built = PlotTest::titleInkLengths(&reference.plot);
        size = reference.plot.size();
      }
      before.plot.resize(size);
      std::unique_ptr<PlotTest::ApplicationFont> application;
      if (change.application) application.reset(new PlotTest::ApplicationFont(expanded));
      else before.plot.setFont(expanded);
      QApplication::processEvents();
      std::vector<int> changed = PlotTest::titleInkLengths(&before.plot);
      if (built.size() != changed.size()) {
        differ.push_back(std::string(change.what) + ": another number of titles");
        continue;
      }
      for (size_t i = 0; i < built.size(); i++) {
        if (std::abs(built[i] - changed[i]) > std::max(2, built[i] / 20)) {
          differ.push_back(std::string(change.what) + ": title " + std::to_string(i) + " drawn " +
                           std::to_string(changed[i]) + " long, in a plot built in that font " +
                           std::to_string(built[i]));
        }
      }
      for (std::string const &cut : PlotTest::titlesNotDrawnWhole(&before.plot)) {
        differ.push_back(std::string(change.what) + ": " + cut);
      }
    }
    return differ;
  }
}

TEST(HistogramWidgetTest, AxisTitlesFollowAFontChangedAfterThePlotIsBuilt) {
  GuiTest::application();
  EXPECT_EQ(titlesNotFollowingTheFont(), std::vector<std::string>());
}

// Run on a real X display by AxisTitlesFollowAFontChangeOnAnXDisplay.
TEST(HistogramWidgetTest, AxisTitlesFollowAFontChangeOnAnXDisplayChild) {
  if (!std::getenv("ORVA_HISTOGRAM_FONT_X_CHILD")) {
    GTEST_SKIP() << "run by AxisTitlesFollowAFontChangeOnAnXDisplay";
  }
  GuiTest::application();
  EXPECT_EQ(titlesNotFollowingTheFont(), std::vector<std::string>());
}

TEST(HistogramWidgetTest, AxisTitlesFollowAFontChangeOnAnXDisplay) {
  if (std::getenv("ORVA_HISTOGRAM_FONT_X_CHILD")) GTEST_SKIP() << "the child itself";
  XTest::XvfbDisplay server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  EXPECT_EQ(server.runTest("HistogramWidgetTest.AxisTitlesFollowAFontChangeOnAnXDisplayChild",
                           "ORVA_HISTOGRAM_FONT_X_CHILD"), 0);
}
