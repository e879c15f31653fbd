/*
 * Drives the tracking tool through a real scene widget and status bar, then reads back the text
 * and hidden state of its four labels. Mouse moves and leaves are mostly emitted as the scene's
 * own signals, so the connection from scene to tool is exercised too. The second test instead
 * sends a leave event to the viewport. Both depend on a projection being set before any label can
 * appear.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>

#include "MosaicGraphicsView.h"
#include "MosaicSceneTestSupport.h"
#include "MosaicSceneWidget.h"
#include "MosaicTrackTool.h"

using namespace Orva;

namespace {
  class MosaicTrackToolTest : public ::testing::Test {
    protected:
      void SetUp() override { GuiTest::application(); }

      // The tool is expected last in the scene's list; with another type there the cast gives
      // null.
      static MosaicTrackTool *trackTool(MosaicSceneWidget &scene) {
        return qobject_cast<MosaicTrackTool *>(scene.tools().last());
      }
  };
}

TEST_F(MosaicTrackToolTest, TheLabelsShowTheProjectionsPointUnderTheMouse) {
  QStatusBar status;
  MosaicSceneWidget scene(&status);
  MosaicTrackTool *track = trackTool(scene);
  ASSERT_NE(nullptr, track);
  EXPECT_EQ(nullptr, track->getPrimaryAction());
  QList<QLabel *> labels = {track->latitudeLabel(), track->longitudeLabel(), track->xLabel(),
                            track->yLabel()};
  EXPECT_EQ(labels, status.findChildren<QLabel *>());
  EXPECT_EQ("Latitude", track->latitudeLabel()->toolTip());
  EXPECT_EQ("Longitude", track->longitudeLabel()->toolTip());
  EXPECT_EQ("X", track->xLabel()->text());
  EXPECT_EQ("", track->latitudeLabel()->text());
  // isHidden() reads the explicit hide flag, so it works although the status bar is never shown.
  for (QLabel *l : labels) EXPECT_TRUE(l->isHidden());

  // No projection yet: nothing is shown.
  emit scene.mouseMove(QPointF(1000, -2500));
  for (QLabel *l : labels) EXPECT_TRUE(l->isHidden());

  scene.setProjection(OrvaTest::marsMapping("Equirectangular", 0));
  double radius = 3396190.0;
  struct Case { QPointF at; QString x, y; };
  // Scene y is negated, and six significant digits are kept: 123456.789 becomes 123457, 1250000
  // becomes 1.25e+06.
  for (Case c : {Case{QPointF(1000, -2500), "X 1000", "Y 2500"},
                 Case{QPointF(-3.5, 1250000), "X -3.5", "Y -1.25e+06"},
                 Case{QPointF(123456.789, -1250000), "X 123457", "Y 1.25e+06"}}) {
    emit scene.mouseMove(c.at);
    for (QLabel *l : labels) EXPECT_FALSE(l->isHidden());
    EXPECT_EQ(c.x, track->xLabel()->text());
    EXPECT_EQ(c.y, track->yLabel()->text());
    // Metres over the radius give radians, so 2500 m is about 0.0422 degrees.
    double lat = -c.at.y() / radius * 180 / M_PI;
    double lon = c.at.x() / radius * 180 / M_PI;
    EXPECT_EQ("LAT " + QString::number(lat, 'g', 6), track->latitudeLabel()->text());
    EXPECT_EQ("LON " + QString::number(lon, 'g', 6), track->longitudeLabel()->text());
  }

  emit scene.mouseLeave();
  for (QLabel *l : labels) EXPECT_TRUE(l->isHidden());

  // A label the status bar deleted is forgotten; the others go on.
  delete track->latitudeLabel();
  // The list still holds the deleted pointer, so it must not be looped over from here on.
  EXPECT_EQ(nullptr, track->latitudeLabel());
  emit scene.mouseMove(QPointF(1000, -2500));
  EXPECT_EQ("Y 2500", track->yLabel()->text());
  EXPECT_FALSE(track->xLabel()->isHidden());
}

TEST_F(MosaicTrackToolTest, LeavingTheViewHidesTheLabels) {
  QStatusBar status;
  MosaicSceneWidget scene(&status);
  scene.setProjection(OrvaTest::marsMapping("Equirectangular", 0));
  scene.resize(300, 200);
  scene.show();
  MosaicTrackTool *track = trackTool(scene);
  emit scene.mouseMove(QPointF(10, -10));
  ASSERT_FALSE(track->xLabel()->isHidden());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(scene.getView()->viewport(), &leave);
  EXPECT_TRUE(track->xLabel()->isHidden());
}
