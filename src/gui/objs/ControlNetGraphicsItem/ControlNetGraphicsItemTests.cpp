/*
 * Checks how a control network is drawn over the mosaic scene: where the point items are placed,
 * their colours, tool tips, arrows and crosshair size, and what a rebuild keeps. The fixture loads
 * a network file into a ControlNet and puts one ControlNetGraphicsItem over the scene of its base
 * class. The tests find a point item by its id and compare its scene points with positions
 * projected by the fixture's helpers. Projection changes and cubesChanged signals drive the
 * rebuilds. The last test does without the fixture, because it needs a scene that has no
 * projection.
 */
#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGraphicsScene>

#include "ControlNet.h"
#include "ControlNetGraphicsItem.h"
#include "ControlPoint.h"
#include "ControlPointGraphicsItem.h"
#include "MosaicControlNetFixtures.h"
#include "MosaicSceneWidget.h"
#include "SerialNumberList.h"

using namespace Orva;

namespace {

  class ControlNetGraphicsItemTest : public OrvaTest::MosaicNetworkScene {
    protected:
      void SetUp() override {
        // The base class comes first: the network file and the scene used on the next lines are
        // its members.
        OrvaTest::MosaicNetworkScene::SetUp();
        net.reset(new ControlNet(networkFile));
        item = new ControlNetGraphicsItem(net.get(), &scene());
      }

      void TearDown() override {
        // The item holds a bare pointer to the network, so it is deleted before the network is
        // released.
        delete item;
        net.reset();
      }

      // Searches the current children on each call, so a test that causes a rebuild gets the item
      // that exists now and not one kept from before. Children of other types are skipped, and an
      // unknown id gives null.
      ControlPointGraphicsItem *pointItem(QString id) {
        for (QGraphicsItem *child : item->childItems()) {
          ControlPointGraphicsItem *p = dynamic_cast<ControlPointGraphicsItem *>(child);
          if (p && iString(p->controlPoint()->GetId()).ToQt() == id) return p;
        }
        return nullptr;
      }

      static void expectAt(QPointF expected, QPointF actual, char const *what) {
        EXPECT_NEAR(expected.x(), actual.x(), 1e-6) << what;
        EXPECT_NEAR(expected.y(), actual.y(), 1e-6) << what;
      }

      std::unique_ptr<ControlNet> net;
      ControlNetGraphicsItem *item = nullptr;
  };
}

TEST_F(ControlNetGraphicsItemTest, EveryPlacementCase) {
  EXPECT_EQ(scene().getScene(), item->scene());
  EXPECT_EQ(DBL_MAX, item->zValue());
  EXPECT_TRUE(item->boundingRect().isEmpty());
  ASSERT_EQ(7, item->childItems().size());

  std::pair<double, double> ref2 = groundOf(1, 4, 4);
  std::pair<double, double> ref1 = groundOf(0, 3, 3);
  struct Case { QString id; QPointF center, apriori; };
  // The expected centre is the adjusted position if there is one, else the a-priori one, else the
  // reference measure's. The second point is set only when an adjusted point has a different
  // starting position to compare with; otherwise it is a default QPointF, as for Coinciding.
  std::vector<Case> cases = {
    {"AdjustedApriori", scenePointOf(12, 23), scenePointOf(10, 20)},
    {"Coinciding", scenePointOf(-5, -30), QPointF()},
    {"AdjustedReference", scenePointOf(30, 40), scenePointOf(ref2.first, ref2.second)},
    {"AdjustedUnseen", scenePointOf(-20, 50), QPointF()},
    {"AprioriOnly", scenePointOf(40, -60), QPointF()},
    {"ReferenceOnly", scenePointOf(ref1.first, ref1.second), QPointF()},
    {"Nowhere", QPointF(), QPointF()},
  };
  for (Case const &c : cases) {
    ControlPointGraphicsItem *p = pointItem(c.id);
    ASSERT_NE(nullptr, p) << c.id.toStdString();
    expectAt(c.center, p->centerPoint(), c.id.toStdString().c_str());
    expectAt(c.apriori, p->aprioriPoint(), c.id.toStdString().c_str());
    EXPECT_EQ(DBL_MAX, p->zValue());
  }
  EXPECT_TRUE(pointItem("Nowhere")->rect().isEmpty());
  // One ground map per cube that holds a reference measure used.
  EXPECT_EQ(2, item->groundMapCount());
}

TEST_F(ControlNetGraphicsItemTest, ColoursToolTipsAndCrosshairSize) {
  struct Case { QString id; QColor colour; };
  for (Case c : {Case{"AdjustedApriori", Qt::blue}, Case{"Coinciding", Qt::green},
                 Case{"AdjustedReference", Qt::darkGreen}, Case{"AprioriOnly", Qt::magenta},
                 Case{"ReferenceOnly", Qt::red}}) {
    EXPECT_EQ(c.colour, pointItem(c.id)->pen().color()) << c.id.toStdString();
  }

  // A measure whose serial number belongs to a cube in the scene is listed as file name plus
  // serial number. One without a cube, such as ALPHA_ORBITER/PLAIN/9 below, is listed by serial
  // number alone, and so is every measure when no list is passed.
  EXPECT_EQ("Point ID: ReferenceOnly\nPoint Type: Free\nNumber of Measures: 2\nIgnored: Yes\n"
            "Edit Locked: Yes\ncube1.cub (ALPHA_ORBITER/PLAIN/1)\ncube2.cub (ALPHA_ORBITER/PLAIN/2)",
            pointItem("ReferenceOnly")->toolTip());
  EXPECT_EQ("Point ID: AdjustedUnseen\nPoint Type: Free\nNumber of Measures: 2\nIgnored: No\n"
            "Edit Locked: No\nALPHA_ORBITER/PLAIN/9\ncube3.cub (ALPHA_ORBITER/PLAIN/3)",
            pointItem("AdjustedUnseen")->toolTip());
  EXPECT_TRUE(pointItem("AprioriOnly")->makeToolTip(nullptr).endsWith("\nALPHA_ORBITER/PLAIN/3"));

  ControlPointGraphicsItem *p = pointItem("AprioriOnly");
  // The view's scale accumulates, so the crosshair is measured at 1, 16 and 16 / 64 = 0.25 times
  // the starting scale. It has to stay about 12 screen pixels wide at each of them.
  for (double factor : {1.0, 16.0, 1.0 / 64}) {
    view()->scale(factor, factor);
    QSize size = pixels(p->calcCrosshairRect());
    EXPECT_NEAR(12, size.width(), 1) << factor;
    EXPECT_NEAR(12, size.height(), 1) << factor;
  }
}

TEST_F(ControlNetGraphicsItemTest, ArrowsOnlyWhereThePositionsDiffer) {
  for (QString id : {"AdjustedApriori", "AdjustedReference", "Coinciding"}) {
    EXPECT_TRUE(pointItem(id)->calcArrowHead().isEmpty()) << id.toStdString();
  }
  item->setArrowsVisible(true);
  ControlPointGraphicsItem *moved = pointItem("AdjustedApriori");
  QPolygonF head = moved->calcArrowHead();
  ASSERT_EQ(3, head.size());
  QRectF cross = moved->calcCrosshairRect();
  // The middle corner of the head is its tip, at the centre of the crosshair. The outer two are
  // 4/5 of the crosshair width apart, so a crosshair 10 units wide gives a base of 8.
  EXPECT_EQ(cross.center(), head[1]);
  double h = cross.width() * 4 / 5;
  EXPECT_NEAR(h, QLineF(head[0], head[2]).length(), 1e-6 * h);
  // The a-priori point may lie exactly on the edge of the rectangle, so a rectangle widened by
  // 1e-6 is accepted too.
  EXPECT_TRUE(moved->rect().contains(moved->aprioriPoint()) ||
              moved->rect().adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(moved->aprioriPoint()));
  EXPECT_TRUE(pointItem("Coinciding")->calcArrowHead().isEmpty());
  EXPECT_TRUE(pointItem("AprioriOnly")->calcArrowHead().isEmpty());

  QRectF around = QRectF(moved->aprioriPoint(), moved->centerPoint()).normalized();
  view()->fitInView(around.adjusted(-4e5, -4e5, 4e5, 4e5), Qt::KeepAspectRatio);
  // The first picture fits the items' rectangles to the new scale, the second draws them.
  scene().grab();
  GuiTest::screenshot(&scene(), "control-network-with-arrows");
}

TEST_F(ControlNetGraphicsItemTest, RebuildsFromCachedGroundPositions) {
  // After a projection change the points are placed from their cached ground positions.
  useProjection(-90, 90, -180, 180, "Sinusoidal");
  ASSERT_EQ(7, item->childItems().size());
  std::pair<double, double> ref1 = groundOf(0, 3, 3);
  expectAt(scenePointOf(12, 23), pointItem("AdjustedApriori")->centerPoint(), "adjusted");
  expectAt(scenePointOf(10, 20), pointItem("AdjustedApriori")->aprioriPoint(), "apriori");
  expectAt(scenePointOf(ref1.first, ref1.second), pointItem("ReferenceOnly")->centerPoint(),
           "reference");
  // Still two after the rebuild: the count has not grown with the second placement.
  EXPECT_EQ(2, item->groundMapCount());

  EXPECT_EQ("cube1.cub", QFileInfo(item->snToFilename("ALPHA_ORBITER/PLAIN/1")).fileName());
  EXPECT_EQ("", item->snToFilename("ALPHA_ORBITER/PLAIN/9"));
}

TEST_F(ControlNetGraphicsItemTest, RebuiltPointsKeepTheArrowsSwitchedOn) {
  // Another projection, then other cubes: the new point items show arrows while they are on.
  item->setArrowsVisible(true);
  useProjection(-90, 90, -180, 180, "Sinusoidal");
  ASSERT_EQ(7, item->childItems().size());
  EXPECT_TRUE(pointItem("AdjustedApriori")->arrowVisible());
  EXPECT_EQ(3, pointItem("AdjustedApriori")->calcArrowHead().size());
  // The signal is emitted by hand, which asks for a rebuild without opening or closing a cube.
  emit scene().cubesChanged();
  EXPECT_TRUE(pointItem("AdjustedReference")->arrowVisible());
  EXPECT_EQ(3, pointItem("AdjustedReference")->calcArrowHead().size());

  item->setArrowsVisible(false);
  emit scene().cubesChanged();
  EXPECT_FALSE(pointItem("AdjustedApriori")->arrowVisible());
  EXPECT_TRUE(pointItem("AdjustedApriori")->calcArrowHead().isEmpty());
}

TEST(ControlNetGraphicsItemNoProjection, EveryPointDrawsNothing) {
  // Qt needs the application object before the first widget, and the scene below is one. The
  // locals are destroyed in reverse order, so the item goes before the scene and the network it
  // points to.
  GuiTest::application();
  OrvaTest::TempDir dir;
  OrvaTest::MosaicNetworkScene::writeNetwork(dir.file("n.net"));
  ControlNet net(dir.file("n.net"));
  MosaicSceneWidget scene(nullptr);
  ControlNetGraphicsItem item(&net, &scene);
  ASSERT_EQ(7, item.childItems().size());
  for (QGraphicsItem *child : item.childItems()) {
    ControlPointGraphicsItem *p = dynamic_cast<ControlPointGraphicsItem *>(child);
    EXPECT_EQ(QPointF(), p->centerPoint());
    EXPECT_TRUE(p->rect().isEmpty());
  }
  EXPECT_EQ("", item.snToFilename("ALPHA_ORBITER/PLAIN/1"));
}
