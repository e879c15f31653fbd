// The track tool: its status-bar read-outs, sample and line with the half
// pixel, pixel values of gray and colour viewports (with the buffers'
// edges, loading and special pixels), leaving and moving outside, the
// ground position of a map-projected cube checked with PROJ, and the way to
// the warning light.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCursor>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>

#include "CameraFixture.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "Cube.h"
#include "GuiTestSupport.h"
#include "iException.h"
#include "MapCubeTestSupport.h"
#include "MdiCubeViewport.h"
#include "OrvaTestSupport.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "TrackTool.h"
#include "ViewerShellTestSupport.h"
#include "ViewportBuffer.h"
#include "WarningWidget.h"
#include "Workspace.h"

using namespace Orva;
using namespace ShellTest;

namespace {

  // Gives each test a shown main window with a workspace and a track tool on its status bar. Tests
  // open cubes through view(), then either send mouse events to the viewport or call updateLabels
  // directly, and compare the label texts.
  class TrackToolTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        GuiTest::setDataArea();
        // Cleared here and again in TearDown, so that errors recorded by one test do not carry
        // over into the next.
        iException::Clear();
        window.reset(new QMainWindow);
        window->resize(700, 500);
        workspace = new Workspace(window.get());
        window->setCentralWidget(workspace);
        track = new TrackTool(window->statusBar());
        track->addTo(workspace);
        // The window has to be shown because isVisible() is true only when the label's ancestors
        // are visible too, and several tests rely on it.
        window->show();
      }

      void TearDown() override {
        // The window goes while the cubes are still open, since the viewports were given plain
        // pointers to them.
        window.reset();
        iException::Clear();
      }

      // Opens the cube read-only in a new viewport and returns once it has loaded, so that the
      // read-outs are values and not "BUSY". The load is checked with EXPECT because the ASSERT
      // macros cannot be used in a function that returns a value.
      MdiCubeViewport *view(const std::string &path) {
        // The fixture keeps the cube, because the workspace receives only a raw pointer.
        cubes.emplace_back(new Cube);
        cubes.back()->open(path, "r");
        MdiCubeViewport *vp = workspace->addCubeViewport(cubes.back().get());
        // The sub-window list is in creation order by default, so the last entry is the one just
        // added.
        workspace->subWindowList().last()->resize(420, 380);
        vp->setScale(1.0, 1.0, 1.0);
        EXPECT_TRUE(loaded(vp));
        return vp;
      }

      //! The viewport pixel whose cube position rounds to (s, l).
      static QPoint pixelOf(CubeViewport *vp, int s, int l) {
        int x, y;
        vp->cubeToViewport(s, l, x, y);
        return QPoint(x, y);
      }

      // The order must match that of the expected list in empty, as the two are compared element
      // by element.
      std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (QLabel *l : {track->sampleLabel(), track->lineLabel(), track->latLabel(),
                          track->lonLabel(), track->grayLabel(), track->redLabel(),
                          track->greenLabel(), track->blueLabel()}) {
          out.push_back(l->text().toStdString());
        }
        return out;
      }

      const std::vector<std::string> empty = {"S n/a", "L n/a", "Lat n/a", "Lon n/a",
                                              "n/a", "R n/a", "G n/a", "B n/a"};

      // Members are destroyed in reverse order, so the directory outlives the cubes opened from
      // it, and the cubes outlive the window.
      OrvaTest::TempDir dir;
      std::vector<std::unique_ptr<Cube> > cubes;
      std::unique_ptr<QMainWindow> window;
      Workspace *workspace = nullptr;
      TrackTool *track = nullptr;
  };
}


// Checks the state straight after construction, before a cube is open: tool tips, initial
// visibility, parent and reserved widths.
TEST_F(TrackToolTest, ReadOutsOnTheStatusBar) {
  struct Label {
    QLabel *label;
    const char *tip;
    bool shown;
  };
  std::vector<Label> labels = {
    {track->sampleLabel(), "Sample Position", true}, {track->lineLabel(), "Line Position", true},
    {track->latLabel(), "Latitude Position", false}, {track->lonLabel(), "Longitude Position", false},
    {track->grayLabel(), "Gray Pixel Value", true}, {track->redLabel(), "Red Pixel Value", false},
    {track->greenLabel(), "Green Pixel Value", false}, {track->blueLabel(), "Blue Pixel Value", false}};
  for (const Label &l : labels) {
    SCOPED_TRACE(l.tip);
    EXPECT_EQ(l.label->toolTip(), l.tip);
    EXPECT_EQ(l.label->isVisible(), l.shown);
    EXPECT_EQ(l.label->parentWidget(), window->statusBar());
    EXPECT_GT(l.label->minimumWidth(), 0);
  }
  // The sizing text fixes the minimum width whatever the label shows.
  EXPECT_EQ(track->sampleLabel()->minimumWidth(), track->lineLabel()->minimumWidth());
  // The red label's sizing text is the gray one with a "W " prefix in front, so it must reserve
  // more room.
  EXPECT_GT(track->redLabel()->minimumWidth(), track->grayLabel()->minimumWidth());
  EXPECT_EQ(texts(), empty);
  EXPECT_TRUE(track->isActive());
  EXPECT_EQ(track->getStatusBar(), window->statusBar());
  ASSERT_NE(track->warningWidget(), nullptr);
  // The warning light sits left of the read-outs.
  EXPECT_LT(track->warningWidget()->noWarningButton()->x(), track->sampleLabel()->x());
}

// Runs over a cube of 40 samples, 30 lines and 2 bands whose values depend on sample, line and
// band, so a wrong row, column or band shows up as a wrong number.
TEST_F(TrackToolTest, GrayPixelsUnderTheMouse) {
  MdiCubeViewport *vp = view(gradientCube(dir.file("gray.cub"), 40, 30, 2));
  QWidget *area = vp->viewport();
  struct Spot {
    int s, l;
  };
  // The four corners and one inner pixel; the corners catch an index that is off by one at either
  // end.
  for (Spot p : std::vector<Spot>{{1, 1}, {17, 9}, {40, 30}, {40, 1}, {1, 30}}) {
    SCOPED_TRACE(std::to_string(p.s) + "," + std::to_string(p.l));
    // Goes through a mouse move on the viewport's widget, so the tool's event handling is covered
    // as well as updateLabels.
    apply(area, {move(pixelOf(vp, p.s, p.l).x(), pixelOf(vp, p.s, p.l).y())});
    EXPECT_EQ(track->sampleLabel()->text().toStdString(), "S " + std::to_string(p.s));
    EXPECT_EQ(track->lineLabel()->text().toStdString(), "L " + std::to_string(p.l));
    EXPECT_EQ(track->grayLabel()->text(),
              QString::number(ViewportTest::gradient(p.s, p.l, 1), 'g', 6));
    EXPECT_FALSE(track->latLabel()->isVisible());
    EXPECT_FALSE(track->redLabel()->isVisible());
  }
  // The last column and the bottom row of the buffer show their values.
  QRect rect = vp->grayBuffer()->bufferXYRect();
  // QRect::bottomRight() is the last pixel inside the rectangle, so it must still give a value.
  track->updateLabels(rect.bottomRight());
  EXPECT_NE(track->grayLabel()->text(), "n/a");

  // The band shown is the one read.
  vp->viewGray(2);
  // Switching the band reloads the buffer; reading before that is done would give "BUSY".
  ASSERT_TRUE(loaded(vp));
  track->updateLabels(pixelOf(vp, 3, 4));
  EXPECT_EQ(track->grayLabel()->text(), QString::number(ViewportTest::gradient(3, 4, 2), 'g', 6));

  // Leaving clears every label; a move outside the widget without a leave keeps them.
  apply(area, {move(pixelOf(vp, 3, 4).x(), pixelOf(vp, 3, 4).y())});
  // This x is past the range check in mouseMove, which returns before updateLabels, so the text
  // from (3, 4) stays.
  apply(area, {move(vp->width() + 5, 10)});
  EXPECT_EQ(track->sampleLabel()->text(), "S 3");
  QEvent leave(QEvent::Leave);
  // sendEvent delivers the event before it returns, so the labels can be compared at once.
  QApplication::sendEvent(area, &leave);
  EXPECT_EQ(texts(), empty);
}

TEST_F(TrackToolTest, HalfPixelEdges) {
  MdiCubeViewport *vp = view(gradientCube(dir.file("edge.cub"), 20, 20, 1));
  // At scale 2 neighbouring columns are half a sample apart, so one column falls exactly on the
  // image's left edge at 0.5.
  vp->setScale(2.0, 10.0, 10.0);
  // Find the columns whose cube sample is exactly 0.5 and just below it.
  int half = -1;
  for (int x = 0; x < vp->viewport()->width(); x++) {
    double s, l;
    vp->viewportToCube(x, 40, s, l);
    // The exact comparison works because steps of 0.5 have no rounding error in a double.
    if (s == 0.5) half = x;
  }
  // At least 1, so that half - 1 below is still a column of the viewport.
  ASSERT_GE(half, 1);
  int row = pixelOf(vp, 5, 5).y();
  track->updateLabels(QPoint(half, row));
  // Sample 0.5 is inside and truncates from 1.0 to 1. The column before it is at 0.0, which is
  // below the limit and clears everything.
  EXPECT_EQ(track->sampleLabel()->text(), "S 1");
  track->updateLabels(QPoint(half - 1, row));
  EXPECT_EQ(texts(), empty);

  // Past the last sample + 0.5 nothing is shown.
  int beyond = -1;
  for (int x = 0; x < vp->viewport()->width(); x++) {
    double s, l;
    vp->viewportToCube(x, 40, s, l);
    // Keeps only the first column past 20.5, which makes the column before it the last one inside
    // the image.
    if (s > 20.5 && beyond < 0) beyond = x;
  }
  ASSERT_GE(beyond, 0);
  track->updateLabels(QPoint(beyond, row));
  EXPECT_EQ(texts(), empty);
  track->updateLabels(QPoint(beyond - 1, row));
  EXPECT_NE(track->sampleLabel()->text(), "S n/a");
}

// Each colour shows a different band, so a label that reads another colour's buffer fails the
// comparison.
TEST_F(TrackToolTest, ColourPixelsAndLoading) {
  MdiCubeViewport *vp = view(gradientCube(dir.file("colour.cub"), 40, 30, 3));
  vp->viewRGB(3, 2, 1);
  ASSERT_TRUE(loaded(vp));
  QPoint p = pixelOf(vp, 6, 7);
  track->updateLabels(p);
  EXPECT_FALSE(track->grayLabel()->isVisible());
  EXPECT_EQ(track->redLabel()->text(), "R " + QString::number(ViewportTest::gradient(6, 7, 3), 'g', 6));
  EXPECT_EQ(track->greenLabel()->text(), "G " + QString::number(ViewportTest::gradient(6, 7, 2), 'g', 6));
  EXPECT_EQ(track->blueLabel()->text(), "B " + QString::number(ViewportTest::gradient(6, 7, 1), 'g', 6));
  EXPECT_TRUE(track->redLabel()->isVisible());

  // A buffer that is loading reads "BUSY"; the others still show their values.
  vp->greenBuffer()->scaleChanged();
  // Confirms that the buffer is still loading when the labels are read; the wait in loaded() comes
  // only after the checks.
  ASSERT_TRUE(vp->greenBuffer()->working());
  track->updateLabels(p);
  EXPECT_EQ(track->greenLabel()->text(), "BUSY");
  EXPECT_EQ(track->redLabel()->text(), "R " + QString::number(ViewportTest::gradient(6, 7, 3), 'g', 6));
  EXPECT_EQ(track->blueLabel()->text(), "B " + QString::number(ViewportTest::gradient(6, 7, 1), 'g', 6));
  ASSERT_TRUE(loaded(vp));

  // Back to gray: the colour labels hide again.
  vp->viewGray(1);
  ASSERT_TRUE(loaded(vp));
  track->updateLabels(p);
  EXPECT_TRUE(track->grayLabel()->isVisible());
  // Visibility is set again on each update inside the image, so a viewport that went from colour
  // to gray must not leave the colour labels showing.
  EXPECT_FALSE(track->redLabel()->isVisible());
}

// Puts one value in each sample, so that pixelText alone and the whole path from file to label can
// be held against the same list of names.
TEST_F(TrackToolTest, SpecialPixelNames) {
  const std::vector<double> values = {Null, Lrs, Hrs, His, Lis, 7.25, -1.5e-7, 123456789.0};
  // The ordinary numbers show the effect of six significant digits: 123456789 becomes 1.23457e+08,
  // while 7.25 is not padded.
  const std::vector<std::string> names = {"Null", "Lrs", "Hrs", "His", "Lis", "7.25", "-1.5e-07",
                                          "1.23457e+08"};
  std::string path = dir.file("special.cub");
  // Samples count from 1, hence s - 1. Storing doubles keeps the special values and the very small
  // number as they are.
  OrvaTest::makeBsqCube(path, (int) values.size(), 2, 1,
                        [&](int s, int, int) { return values[s - 1]; }, Orva::Double);
  MdiCubeViewport *vp = view(path);
  for (size_t i = 0; i < values.size(); i++) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(TrackTool::pixelText(values[i]).toStdString(), names[i]);
    track->updateLabels(pixelOf(vp, (int) i + 1, 1));
    EXPECT_EQ(track->grayLabel()->text().toStdString(), names[i]);
  }
  // The limit itself counts as an ordinary number, because pixelText compares with >=.
  EXPECT_EQ(TrackTool::pixelText(ValidMinimum), QString::number(ValidMinimum, 'g', 6));
  vp->viewRGB(1, 1, 1);
  ASSERT_TRUE(loaded(vp));
  track->updateLabels(pixelOf(vp, 1, 1));
  // The colour prefix also goes in front of a special pixel's name. Sample 1 holds Null, and
  // sample 4, read below, holds His.
  EXPECT_EQ(track->redLabel()->text(), "R Null");
  track->updateLabels(pixelOf(vp, 4, 1));
  EXPECT_EQ(track->blueLabel()->text(), "B His");
}

TEST_F(TrackToolTest, GroundPositionOfACameraCube) {
  OrvaTest::CameraCube camera;
  camera.scene.samples = 40;
  camera.scene.lines = 30;
  std::string path = dir.file("framing.cub");
  OrvaTest::writeCameraCube(path, camera);
  MdiCubeViewport *vp = view(path);
  ASSERT_NE(vp->camera(), nullptr);
  // Without a projection the lookup has to take the camera branch; with one, the camera would not
  // be asked.
  ASSERT_EQ(vp->projection(), nullptr);

  // The read-outs agree with a camera of the same cube made on its own.
  Pvl label(path);
  // A separate camera keeps the expected values independent of the state that the viewport's own
  // camera is left in.
  std::unique_ptr<Camera> reference(CameraFactory::Create(label));
  for (auto pixel : std::vector<std::pair<int, int> >{{2, 3}, {20, 15}, {39, 28}}) {
    SCOPED_TRACE(pixel.first);
    QPoint p = pixelOf(vp, pixel.first, pixel.second);
    apply(vp->viewport(), {move(p.x(), p.y())});
    ASSERT_TRUE(track->latLabel()->isVisible());
    double s, l;
    // The expected position comes from the same screen pixel the tool was given, not from the
    // whole-number pair, because the texts are compared for equality.
    vp->viewportToCube(p.x(), p.y(), s, l);
    ASSERT_TRUE(reference->SetImage(s, l));
    EXPECT_EQ(QString("Lat %1").arg(reference->UniversalLatitude(), 0, 'g', -1),
              track->latLabel()->text());
    EXPECT_EQ(QString("Lon %1").arg(reference->UniversalLongitude(), 0, 'g', -1),
              track->lonLabel()->text());
  }
}

// Collects the shown latitudes and longitudes for nine pixels, lets PROJ invert the same map
// positions, and compares the two lists in order.
TEST_F(TrackToolTest, GroundPositionOfAMapCubeAgreesWithProj) {
  PvlGroup mapping = OrvaTest::degreeMapping(-20.0, 25.0);
  mapping["ProjectionName"] = iString("Sinusoidal");
  mapping["LongitudeDomain"] = iString("180");
  std::string path = dir.file("map.cub");
  OrvaTest::writeMapCube(path, 40, 30, 1, mapping, ViewportTest::gradient);
  MdiCubeViewport *vp = view(path);
  ASSERT_NE(vp->projection(), nullptr);

  struct Spot {
    int x, y;
  };
  std::vector<Spot> spots;
  // Columns and lines near the edges and the middle give points on both sides of the central
  // meridian.
  for (int s : {2, 11, 39}) {
    for (int l : {1, 15, 30}) spots.push_back({pixelOf(vp, s, l).x(), pixelOf(vp, s, l).y()});
  }
  std::string script = "from pyproj import Transformer\n"
                       "t = Transformer.from_crs('+proj=sinu +R=57.29577951308232 +lon_0=0 +type=crs',"
                       " '+proj=longlat +R=57.29577951308232 +type=crs', always_xy=True)\n";
  std::vector<std::pair<std::string, std::string> > shown;
  for (const Spot &p : spots) {
    apply(vp->viewport(), {move(p.x, p.y)});
    ASSERT_TRUE(track->latLabel()->isVisible());
    ASSERT_TRUE(track->lonLabel()->isVisible());
    shown.emplace_back(track->latLabel()->text().toStdString(), track->lonLabel()->text().toStdString());
    double s, l;
    vp->viewportToCube(p.x, p.y, s, l);
    script += "lon, lat = t.transform(" + QString::number(-20.0 + (s - 0.5), 'g', 17).toStdString() +
              ", " + QString::number(25.0 - (l - 0.5), 'g', 17).toStdString() + ")\n"
              "print(repr(lat), repr(lon))\n";
  }
  // One Python run answers all the points and prints one latitude and longitude pair for each, in
  // the order of shown.
  std::istringstream peer(OrvaTest::python(script));
  for (auto &texts : shown) {
    SCOPED_TRACE(texts.first + " " + texts.second);
    double lat, lon;
    ASSERT_TRUE(peer >> lat >> lon);
    // rfind with start position 0 tests for a prefix; the four characters are then skipped before
    // the number is parsed.
    ASSERT_EQ(texts.first.rfind("Lat ", 0), 0u);
    ASSERT_EQ(texts.second.rfind("Lon ", 0), 0u);
    double shownLat = std::stod(texts.first.substr(4));
    double shownLon = std::stod(texts.second.substr(4));
    // Six significant digits.
    EXPECT_NEAR(shownLat, lat, 1e-5 * std::max(1.0, std::fabs(lat)));
    // The tolerance is relative for values above 1 and absolute below. Near 24 it is about 2.4e-4,
    // while rounding to six digits is off by at most 5e-5.
    EXPECT_NEAR(shownLon, lon, 1e-5 * std::max(1.0, std::fabs(lon)));
  }
  // The projection's own longitude domain: west of the centre reads negative.
  double lon0 = std::stod(shown[0].second.substr(4));
  // The first spot is sample 2, west of longitude 0. In a domain from 0 to 360 the same point
  // would read as a positive number.
  EXPECT_LT(lon0, 0.0);

  // Beyond the pole the ground read-outs are not available but stay shown.
  double lat, lon;
  EXPECT_EQ(TrackTool::groundPosition(vp, 1.0, 1.0, lat, lon), TrackTool::GroundFound);
  PvlGroup wide = OrvaTest::degreeMapping(-20.0, 120.0);
  wide["ProjectionName"] = iString("Sinusoidal");
  OrvaTest::writeMapCube(dir.file("wide.cub"), 40, 30, 1, wide, ViewportTest::gradient);
  MdiCubeViewport *off = view(dir.file("wide.cub"));
  ASSERT_EQ(TrackTool::groundPosition(off, 1.0, 1.0, lat, lon), TrackTool::GroundFailed);
  // Makes the new viewport the current one, since updateLabels takes its viewport from the tool
  // and not as an argument.
  track->setCubeViewport(off);
  track->updateLabels(pixelOf(off, 1, 1));
  EXPECT_EQ(track->latLabel()->text(), "Lat n/a");
  EXPECT_EQ(track->lonLabel()->text(), "Lon n/a");
  EXPECT_TRUE(track->latLabel()->isVisible());
  // The cube position is written before the ground lookup, so a failed lookup does not take it
  // away.
  EXPECT_EQ(track->sampleLabel()->text(), "S 1");
}

// Covers the path through viewportUpdated and locateCursor, with no mouse event sent to the tool.
TEST_F(TrackToolTest, FollowsTheCursorAfterRepaints) {
  MdiCubeViewport *vp = view(gradientCube(dir.file("cursor.cub"), 40, 30, 1));
  QPoint p = pixelOf(vp, 12, 8);
  QCursor::setPos(vp->viewport()->mapToGlobal(p));
  // Some platforms do not let a program move the pointer; the test cannot tell anything there and
  // is skipped.
  if (vp->viewport()->mapFromGlobal(QCursor::pos()) != p) GTEST_SKIP() << "no pointer here";
  // repaint() paints at once without waiting for the event loop, so the labels can be checked on
  // the next line.
  vp->viewport()->repaint();
  EXPECT_EQ(track->sampleLabel()->text(), "S 12");
  EXPECT_EQ(track->lineLabel()->text(), "L 8");
}

TEST_F(TrackToolTest, WarningsGoToTheLight) {
  // A named string is needed because displayWarning takes the message by non-const reference.
  std::string message = "Unable to stretch [band 2]";
  track->displayWarning(message, "no data");
  EXPECT_TRUE(track->warningWidget()->warningActive());
  EXPECT_EQ(window->statusBar()->currentMessage(), "**PROGRAMMER ERROR** Unable to stretch [band 2]");
  track->resetStatusWarning();
  EXPECT_FALSE(track->warningWidget()->warningActive());
  // Resetting has to bring back the idle text as well as switch the warning state off.
  EXPECT_EQ(window->statusBar()->currentMessage(), "Ready");
}
