// The spectral window on real viewports: band markers for gray and colour
// displays in band and wavelength units, hidden markers moved but not
// shown, the "Show Band Markers" entry, a null update, the wavelength
// lookup error, and a destroyed viewport.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <qwt_plot_marker.h>

#include "iException.h"
#include "PlotToolTestSupport.h"
#include "SpectralPlotWindow.h"

using namespace Orva;

namespace {
  double bandValue(int s, int l, int b) { return s + l + 10.0 * b; }

  class SpectralPlotWindowTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        show();
      }

      // The window has both a Qt parent and a unique_ptr. The pointer must go first: a deleted
      // child takes itself off its parent's list, while a parent deleted first would leave the
      // pointer dangling. As a local of the test body it does go before the fixture.
      std::unique_ptr<SpectralPlotWindow> make(PlotCurve::Units units) {
        return std::unique_ptr<SpectralPlotWindow>(new SpectralPlotWindow(units, window.get()));
      }

      // Filled by position in marks() and in the case table, so the field order must match both.
      struct Marks {
        bool gray, red, green, blue;
        double grayX, redX, greenX, blueX;
      };
      static Marks marks(SpectralPlotWindow *w) {
        return {w->grayMarker()->isVisible(), w->redMarker()->isVisible(),
                w->greenMarker()->isVisible(), w->blueMarker()->isVisible(),
                w->grayMarker()->xValue(), w->redMarker()->xValue(),
                w->greenMarker()->xValue(), w->blueMarker()->xValue()};
      }
  };
}


TEST_F(SpectralPlotWindowTest, ConstructionAndTheOptionsEntry) {
  auto w = make(PlotCurve::Band);
  EXPECT_EQ(w->windowTitle(), "Spectral Plot");
  EXPECT_EQ(w->xAxisUnits(), PlotCurve::Band);
  EXPECT_EQ(w->yAxisUnits(), PlotCurve::PixelValue);
  EXPECT_TRUE(w->bandMarkersVisible());
  EXPECT_EQ(w->viewport(), nullptr);
  // Until a viewport arrives the four markers sit at 0, shown.
  Marks m = marks(w.get());
  // createMarker() hides each marker, but the constructor then calls setBandMarkersVisible(true),
  // which shows all four.
  EXPECT_TRUE(m.gray && m.red && m.green && m.blue);
  EXPECT_EQ(m.grayX, 0.0);
  EXPECT_EQ(w->grayMarker()->linePen().color(), QColor(Qt::white));
  EXPECT_EQ(w->redMarker()->linePen().color(), QColor(Qt::red));
  EXPECT_EQ(w->greenMarker()->linePen().color(), QColor(Qt::green));
  EXPECT_EQ(w->blueMarker()->linePen().color(), QColor(Qt::blue));
  EXPECT_EQ(w->blueMarker()->lineStyle(), QwtPlotMarker::VLine);
  EXPECT_EQ(w->grayMarker()->plot(), w->plot());
  w->drawBandMarkers();  // no viewport: nothing happens

  QAction *show = w->showMarkersAction();
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->text(), "Show Band Markers");
  EXPECT_TRUE(show->isCheckable());
  EXPECT_TRUE(show->isChecked());
  bool inOptions = false;
  for (QAction *entry : w->menuBar()->actions()) {
    if (entry->text() == "&Options" && entry->menu()) {
      inOptions = entry->menu()->actions().contains(show);
    }
  }
  EXPECT_TRUE(inOptions);
}


TEST_F(SpectralPlotWindowTest, MarkersFollowTheDisplayedBands) {
  MdiCubeViewport *vp = open(PlotToolTest::cube(dir.file("c.cub"), 20, 20, 5, bandValue,
                                                Real, {"0.45", "0.55", "0.65", "0.75", "0.85"}),
                             120, 120);
  struct Case {
    PlotCurve::Units units;
    bool colour;
    int gray, red, green, blue;
    Marks expected;
  };
  // Each row gives units, display and bands, then the expected marks. In the last row bands 4, 5
  // and 1 read indexes 3, 4 and 0 of the center list, hence 0.75, 0.85 and 0.45.
  std::vector<Case> cases = {
    {PlotCurve::Band, false, 3, 0, 0, 0, {true, false, false, false, 3, 0, 0, 0}},
    {PlotCurve::Band, true, 0, 5, 3, 1, {false, true, true, true, 3, 5, 3, 1}},
    {PlotCurve::Wavelength, false, 2, 0, 0, 0, {true, false, false, false, 0.55, 0, 0, 0}},
    {PlotCurve::Wavelength, true, 0, 4, 5, 1, {false, true, true, true, 0, 0.75, 0.85, 0.45}},
  };
  for (Case const &c : cases) {
    // A new window for each case starts with its markers at 0, while the viewport is shared and so
    // has its display set anew each time.
    auto w = make(c.units);
    if (c.colour) vp->viewRGB(c.red, c.green, c.blue);
    else vp->viewGray(c.gray);
    w->update(vp);
    EXPECT_EQ(w->viewport(), vp);
    Marks m = marks(w.get());
    EXPECT_EQ(m.gray, c.expected.gray);
    EXPECT_EQ(m.red, c.expected.red);
    EXPECT_EQ(m.green, c.expected.green);
    EXPECT_EQ(m.blue, c.expected.blue);
    // Positions are compared only for markers expected to show; the x values given for hidden ones
    // are fillers.
    if (c.expected.gray) {
      EXPECT_DOUBLE_EQ(m.grayX, c.expected.grayX);
    }
    if (c.expected.red) {
      EXPECT_DOUBLE_EQ(m.redX, c.expected.redX);
      EXPECT_DOUBLE_EQ(m.greenX, c.expected.greenX);
      EXPECT_DOUBLE_EQ(m.blueX, c.expected.blueX);
    }
  }
}


TEST_F(SpectralPlotWindowTest, HiddenMarkersMoveWithoutShowingAndNullUpdatesKeepTheViewport) {
  MdiCubeViewport *vp = open(PlotToolTest::cube(dir.file("c.cub"), 20, 20, 5, bandValue), 120, 120);
  auto w = make(PlotCurve::Band);
  vp->viewGray(2);
  w->update(vp);
  // Goes through the action, so the toggled() connection is tested along with the slot.
  w->showMarkersAction()->setChecked(false);
  EXPECT_FALSE(w->bandMarkersVisible());
  Marks m = marks(w.get());
  EXPECT_FALSE(m.gray || m.red || m.green || m.blue);

  vp->viewGray(4);
  w->update(nullptr);  // keeps the viewport and redraws its markers
  m = marks(w.get());
  EXPECT_EQ(w->viewport(), vp);
  EXPECT_EQ(m.grayX, 4.0);
  EXPECT_FALSE(m.gray);

  // The marker was moved to band 4 while hidden, so showing it needs no new draw.
  w->setBandMarkersVisible(true);
  EXPECT_TRUE(w->grayMarker()->isVisible());
  // The slot showed all four markers; this draw hides the coloured ones again, as a gray display
  // leaves their bands at 0.
  w->drawBandMarkers();
  m = marks(w.get());
  EXPECT_TRUE(m.gray);
  EXPECT_FALSE(m.red || m.green || m.blue);
}


TEST_F(SpectralPlotWindowTest, MissingWavelengthsPassTheKeywordErrorOut) {
  MdiCubeViewport *plain = open(PlotToolTest::cube(dir.file("p.cub"), 20, 20, 3, bandValue),
                                120, 120);
  // Two wavelengths for three bands, so that band 2 can be placed and band 3 cannot.
  MdiCubeViewport *shortList = open(
      PlotToolTest::cube(dir.file("s.cub"), 20, 20, 3, bandValue, Real, {"0.4", "0.5"}), 120, 120);
  auto w = make(PlotCurve::Wavelength);
  shortList->viewGray(2);
  w->update(shortList);
  EXPECT_DOUBLE_EQ(w->grayMarker()->xValue(), 0.5);

  // Band 3 has no value: the error passes out and the marker stays.
  shortList->viewGray(3);
  // Band 3 becomes subscript 2. The lookup throws before setXValue() is reached, which is why the
  // marker still stands at band 2's 0.5.
  std::string errors = OrvaTest::errorsOf([&] { w->drawBandMarkers(); });
  EXPECT_NE(errors.find("Array subscript [2] is out of array bounds"), std::string::npos) << errors;
  EXPECT_DOUBLE_EQ(w->grayMarker()->xValue(), 0.5);

  // Without a "Center" keyword at all.
  plain->viewGray(1);
  // The wavelength keyword stays empty here, so even band 1, subscript 0, has no value to read.
  errors = OrvaTest::errorsOf([&] { w->update(plain); });
  EXPECT_NE(errors.find("PROGRAMMER ERROR"), std::string::npos) << errors;
}


TEST_F(SpectralPlotWindowTest, ADestroyedViewportIsForgotten) {
  MdiCubeViewport *vp = open(PlotToolTest::cube(dir.file("c.cub"), 20, 20, 5, bandValue), 120, 120);
  auto w = make(PlotCurve::Band);
  vp->viewGray(3);
  w->update(vp);
  ASSERT_EQ(w->viewport(), vp);
  // A second, independent QPointer proves that the viewport is really gone; otherwise a null from
  // the window could have another cause.
  QPointer<MdiCubeViewport> guard(vp);
  // subWindowList() returns a list of its own, so deleting the subwindows does not disturb the
  // loop.
  for (QMdiSubWindow *sub : window->workspace()->subWindowList()) delete sub;
  QCoreApplication::processEvents();
  ASSERT_TRUE(guard.isNull());
  EXPECT_EQ(w->viewport(), nullptr);
  w->drawBandMarkers();  // nothing to mark, no use of the old viewport
  w->update(nullptr);
  // Both calls returned before touching a marker, so the last position, band 3, remains.
  EXPECT_DOUBLE_EQ(w->grayMarker()->xValue(), 3.0);

  // A new viewport is taken up again.
  MdiCubeViewport *next = open(PlotToolTest::cube(dir.file("d.cub"), 20, 20, 5, bandValue),
                               120, 120);
  next->viewGray(5);
  w->update(next);
  EXPECT_DOUBLE_EQ(w->grayMarker()->xValue(), 5.0);
}
