/*
 * Tests the pan tool in two ways. One test triggers the pad's actions and reads the drag mode, the
 * cube's selectable flag and the effect of simulated clicks. The other builds the tools directly
 * on a scene and compares their actions.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsPolygonItem>
#include <QTest>
#include <QToolBar>

#include "CubeDisplayProperties.h"
#include "MosaicGraphicsView.h"
#include "MosaicPanTool.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneTestSupport.h"
#include "MosaicSceneWidget.h"
#include "MosaicSelectTool.h"
#include "ToolPad.h"

using namespace Orva;

namespace {
  // As a fixture member, displays is destroyed after the locals of a test body, so it outlives the
  // ScenePair its cubes are added to.
  class MosaicPanToolTest : public ::testing::Test {
    protected:
      void SetUp() override { GuiTest::application(); }
      OrvaTest::Displays displays;
  };
}

TEST_F(MosaicPanToolTest, PanDragsTheViewAndSelectSelectsAgain) {
  OrvaTest::ScenePair pair;
  CubeDisplayProperties *d = displays.mapCube("a.cub", "MULTIPOLYGON (((1 1, 1 5, 5 5, 5 1, 1 1)))");
  pair.add({d});
  QList<QAction *> pad = pair.pad.actions();
  ASSERT_EQ(7, pad.size());  // select, zoom, pan, network, area, find, grid; not track
  // These positions follow the pad's order, so a tool inserted before pan shifts them; the size
  // assertion above stops the test before an index can run past the end.
  QAction *select = pad[0], *pan = pad[2];
  EXPECT_TRUE(select->isChecked());
  EXPECT_EQ(QGraphicsView::RubberBandDrag, pair.primary.getView()->dragMode());

  pan->trigger();
  EXPECT_EQ(QGraphicsView::ScrollHandDrag, pair.primary.getView()->dragMode());
  EXPECT_FALSE(pair.primary.cubesSelectable());
  MosaicSceneItem *item = pair.primary.cubeToMosaic(d);
  EXPECT_FALSE(item->flags() & QGraphicsItem::ItemIsSelectable);
  QWidget *viewport = pair.primary.getView()->viewport();
  // The scene item is never moved from the origin, so its own coordinates serve as scene
  // coordinates here. The result is in viewport pixels, as the click needs.
  QPoint inside = pair.primary.getView()->mapFromScene(item->boundingRect().center());
  QTest::mouseClick(viewport, Qt::LeftButton, {}, inside);
  EXPECT_FALSE(d->getValue(CubeDisplayProperties::Selected).toBool());

  select->trigger();
  EXPECT_EQ(QGraphicsView::RubberBandDrag, pair.primary.getView()->dragMode());
  EXPECT_TRUE(pair.primary.cubesSelectable());
  EXPECT_TRUE(item->flags() & QGraphicsItem::ItemIsSelectable);
  // The same point is clicked as before, so the different outcome comes from the tool change
  // alone.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, inside);
  EXPECT_TRUE(d->getValue(CubeDisplayProperties::Selected).toBool());

  // The select tool alone, switched off, leaves no dragging.
  pair.primary.tools()[0]->activate(false);
  EXPECT_EQ(QGraphicsView::NoDrag, pair.primary.getView()->dragMode());
}

TEST_F(MosaicPanToolTest, PrimaryActions) {
  MosaicSceneWidget scene(nullptr);
  MosaicPanTool pan(&scene);
  MosaicSelectTool select(&scene);
  struct Case { MosaicTool *tool; QString tip; QKeySequence key; QString whatsStart; };
  for (Case c : {Case{&pan, "Pan (p)", QKeySequence(Qt::Key_P),
                      "<b>Function:</b>  Pan around the current mosaic."},
                 Case{&select, "Select (s)", QKeySequence(Qt::Key_S),
                      "<b>Function:</b>  Select cubes in a mosaic."}}) {
    QAction *action = c.tool->getPrimaryAction();
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(c.tool, action->parent());
    EXPECT_EQ(c.tip, action->toolTip());
    EXPECT_EQ(c.key, action->shortcut());
    // QAction derives text and icon text from each other when one is unset, so either form is
    // accepted.
    EXPECT_TRUE(action->text().isEmpty() || action->text() == action->iconText());
    EXPECT_FALSE(action->icon().isNull());
    EXPECT_TRUE(action->whatsThis().startsWith(c.whatsStart));
  }
  // The trailing space belongs to the pan text; the select text ends without one.
  EXPECT_TRUE(pan.getPrimaryAction()->whatsThis().endsWith("<p><b>Shortcut:</b>  p</p> "));
  EXPECT_TRUE(select.getPrimaryAction()->whatsThis().endsWith("<p><b>Shortcut:</b>  s</p>"));
  EXPECT_EQ("", pan.projectPvlObjectName());
  EXPECT_EQ("", select.projectPvlObjectName());
}
