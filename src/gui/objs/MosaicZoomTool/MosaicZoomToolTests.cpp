/*
 * Drives the zoom tool through a real scene and checks what happens to the view's transform, the
 * scene's settings and the meters-per-pixel box. Each test gets a fresh fixture; input arrives as
 * the signals the primary scene would emit, or as direct calls on the tool. Triggering entry 1 of
 * the pad makes the zoom tool active and entry 0 makes it inactive, which matters because clicks
 * and rubber bands are dropped while it is inactive. Most checks compare the scale before and
 * after one step, so they don't depend on the window's size.
 */
#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include "CubeDisplayProperties.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneTestSupport.h"
#include "MosaicSceneWidget.h"
#include "MosaicZoomTool.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

namespace {

  /**
   * A primary scene over a Mars-sized projection with a ground range (so the
   * view can centre anywhere) holding one cube, its zoom tool and its box.
   */
  class MosaicZoomToolTest : public ::testing::Test {
    protected:
      void SetUp() override {
        GuiTest::application();
        PvlGroup mapping = OrvaTest::marsMapping("Equirectangular", 0, "180");
        mapping["MinimumLongitude"].SetValue("-60");
        mapping["MaximumLongitude"].SetValue("60");
        pair.primary.setProjection(mapping);
        pair.add({displays.mapCube("a.cub", "MULTIPOLYGON (((1 1, 1 5, 5 5, 5 1, 1 1)))")});
        // The tool is found by its position; the cast gives null if another tool type sits at
        // index 1, and the assertion below then ends the test before anything uses it.
        zoom = qobject_cast<MosaicZoomTool *>(pair.primary.tools()[1]);
        ASSERT_NE(nullptr, zoom);
        view = pair.primary.getView();
      }

      // Viewport pixels per scene unit. The tool scales both axes by the same factor, so the
      // horizontal entry is enough.
      double scale() const { return view->transform().m11(); }

      //! The scene point at the viewport's centre.
      QPointF centre() const { return view->mapToScene(view->viewport()->rect().center()); }

      //! Whether the view is centred on the point, to the pixels scroll bars round to.
      bool centredOn(QPointF p) const {
        QPointF c = centre();
        // Scene units covered by one pixel: at a scale of 0.001 a pixel is 1000 units, so the
        // check allows 2000 either way.
        double pixel = 1.0 / scale();
        return std::fabs(c.x() - p.x()) <= 2 * pixel && std::fabs(c.y() - p.y()) <= 2 * pixel;
      }

      //! The application object, made before the scenes.
      struct Application {
        Application() { GuiTest::application(); }
      } application;
      // Members are built in declaration order and destroyed in reverse, so this comes after the
      // application object and outlives the scenes in pair.
      OrvaTest::Displays displays;
      OrvaTest::ScenePair pair;
      MosaicZoomTool *zoom = nullptr;
      MosaicGraphicsView *view = nullptr;
  };
}

TEST_F(MosaicZoomToolTest, ActionsAndTheToolBarWidget) {
  QList<QAction *> actions = zoom->getViewActions();
  ASSERT_EQ(3, actions.size());
  struct Case { QString text, tip; QKeySequence key; QString whatsStart; };
  std::vector<Case> cases = {
    {"Zoom In", "Zoom in on the mosaic scene", QKeySequence(Qt::Key_Plus),
     "<b>Function:</b> Zoom in 2X at the center of the active viewport"},
    {"Zoom Out", "Zoom out on the mosaic scene", QKeySequence(Qt::Key_Minus),
     "<b>Function:</b> Zoom out 2X at the center of the view"},
    {"Fit in View", "Zoom to where all of the cubes are visible in the mosaic scene",
     QKeySequence(Qt::Key_Asterisk), "<b>Function:</b> Fit the entire mosaic inside the view."},
  };
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(cases[i].text, actions[i]->text());
    EXPECT_EQ(cases[i].tip, actions[i]->toolTip());
    EXPECT_EQ(cases[i].key, actions[i]->shortcut());
    EXPECT_TRUE(actions[i]->whatsThis().startsWith(cases[i].whatsStart)) << i;
    EXPECT_FALSE(actions[i]->icon().isNull());
  }
  EXPECT_TRUE(actions[0]->whatsThis().contains("LeftButton zooms in 2X under pointer"));
  EXPECT_TRUE(actions[2]->whatsThis().contains("are easily available on the numeric keypad"));
  // Compares pointers: the scene must hand out the tool's own action objects, in the same order
  // and with no others among them.
  EXPECT_EQ(actions, pair.primary.getViewActions());

  // Every call makes a new action owned by the tool, so this one is separate from the action
  // already on the pad.
  QAction *primary = zoom->getPrimaryAction();
  EXPECT_EQ("Zoom (z)", primary->toolTip());
  EXPECT_EQ(QKeySequence(Qt::Key_Z), primary->shortcut());
  EXPECT_TRUE(primary->whatsThis().endsWith("<p><b>Shortcut:</b>  z</p> "));

  ASSERT_NE(nullptr, zoom->resolutionBox());
  // Installing the layout made the tool-bar widget the parent of the box, the buttons and the
  // label, so the box leads to all of them.
  QWidget *bar = zoom->resolutionBox()->parentWidget();
  QList<QToolButton *> buttons = bar->findChildren<QToolButton *>();
  ASSERT_EQ(3, buttons.size());
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(actions[i], buttons[i]->defaultAction());
    EXPECT_TRUE(buttons[i]->autoRaise());
    EXPECT_EQ(QSize(22, 22), buttons[i]->iconSize());
  }
  // Qt rounds the smallest positive double to the box's decimals, so the box can hold 0.
  EXPECT_LE(zoom->resolutionBox()->minimum(), DBL_MIN);
  EXPECT_EQ(DBL_MAX, zoom->resolutionBox()->maximum());
  EXPECT_EQ(8, zoom->resolutionBox()->decimals());
  EXPECT_EQ("Meters per pixel", bar->findChild<QLabel *>()->text());
}

TEST_F(MosaicZoomToolTest, ActivationConfiguresTheScene) {
  pair.pad.actions()[1]->trigger();
  ASSERT_TRUE(zoom->isActive());
  EXPECT_FALSE(pair.primary.cubesSelectable());
  EXPECT_EQ(Qt::NoContextMenu, view->contextMenuPolicy());
  // Repeats the tool's own formula: the span of the whole view's width divided by the viewport's
  // width. The two widths can differ by frame and scroll bar, so this need not equal 1 / scale().
  double mpp = (view->mapToScene(QPoint(view->width(), 0)).x() - view->mapToScene(QPoint(0, 0)).x()) /
               view->viewport()->width();
  EXPECT_DOUBLE_EQ(mpp, zoom->metersPerPixel());
  // The box rounds to 8 decimals while metersPerPixel() keeps the full value, hence the tolerance
  // here and not above.
  EXPECT_NEAR(mpp, zoom->resolutionBox()->value(), 1e-8);
  EXPECT_NEAR(0.05 * mpp, zoom->resolutionBox()->singleStep(), 1e-9);

  pair.pad.actions()[0]->trigger();
  EXPECT_FALSE(zoom->isActive());
  EXPECT_TRUE(pair.primary.cubesSelectable());
  EXPECT_EQ(Qt::DefaultContextMenu, view->contextMenuPolicy());
}

TEST_F(MosaicZoomToolTest, ClicksZoomAboutThePointOnlyWhileActive) {
  QPointF point(150000, -180000);
  struct Case { Qt::MouseButton button; double factor; bool centred; };
  pair.pad.actions()[1]->trigger();
  for (Case c : {Case{Qt::LeftButton, 2.0, true}, Case{Qt::RightButton, 0.5, true},
                 Case{Qt::MiddleButton, 1.0, false}}) {
    // Taken anew for each case because the zooms accumulate on one view.
    double before = scale();
    emit pair.primary.mouseButtonRelease(point, c.button);
    EXPECT_NEAR(c.factor, scale() / before, 1e-12) << c.button;
    if (c.centred) {
      EXPECT_TRUE(centredOn(point)) << c.button;
    }
  }

  pair.pad.actions()[0]->trigger();
  double before = scale();
  emit pair.primary.mouseButtonRelease(point, Qt::LeftButton);
  emit pair.primary.rubberBandComplete(QRectF(0, 0, 1000, 1000), Qt::LeftButton);
  EXPECT_EQ(before, scale());

  // The wheel works whichever tool is active.
  emit pair.primary.mouseWheel(point, 120);
  // 120 / 60 gives a factor of 2; the wheel handler does not ask whether the tool is active.
  EXPECT_NEAR(2.0, scale() / before, 1e-12);
}

TEST_F(MosaicZoomToolTest, WheelStepsAndThePointUnderTheCursor) {
  struct Case { int delta; double factor; };
  QPointF point(200000, -150000);
  for (Case c : {Case{120, 2.0}, Case{-120, 0.5}, Case{60, 1.0}, Case{-60, 1.0},
                 Case{30, 0.5}, Case{240, 4.0}}) {
    view->centerOn(QPointF(100000, -100000));
    // The tool first centres on the point, then on the cursor's mirror image about the centre. In
    // a viewport 800 wide with the cursor at 300, it centres on pixel 500, which moves the point
    // from 400 back to 300.
    QPoint cursor = view->mapFromScene(point);
    double before = scale();
    emit pair.primary.mouseWheel(point, c.delta);
    EXPECT_NEAR(c.factor, scale() / before, 1e-12) << c.delta;
    QPoint after = view->mapFromScene(point);
    // Pixel positions and scroll bars are whole numbers, so the point may land one pixel off.
    EXPECT_LE(std::abs(after.x() - cursor.x()), 1) << c.delta;
    EXPECT_LE(std::abs(after.y() - cursor.y()), 1) << c.delta;
  }

  // A delta of 0 is ignored.
  QTransform before = view->transform();
  QPointF at = centre();
  emit pair.primary.mouseWheel(point, 0);
  EXPECT_EQ(before, view->transform());
  EXPECT_EQ(at, centre());
}

TEST_F(MosaicZoomToolTest, TheLimiterKeepsOneUnitToTenBillion) {
  int shortSide = std::min(view->width(), view->height());
  int longSide = std::max(view->width(), view->height());

  // The shorter side spanning exactly one unit: Zoom In changes nothing.
  view->resetTransform();
  view->scale(shortSide, shortSide);
  zoom->zoomIn2X();
  EXPECT_NEAR(shortSide, scale(), 1e-9 * shortSide);

  // Passing the limit lands on it.
  view->resetTransform();
  view->scale(shortSide / 1.5, shortSide / 1.5);
  // The side spans 1.5 units, and a factor of 4 would leave 0.375, so the limiter cuts the factor
  // to 1.5.
  zoom->zoomBy(4.0);
  EXPECT_NEAR(shortSide, scale(), 1e-9 * shortSide);

  // Zooming out past 1e10 units across the longer side lands on 1e10.
  view->resetTransform();
  view->scale(longSide / 5e9, longSide / 5e9);
  // The first step goes from 5e9 to 1e10 units, just at the limit; the second would reach 2e10, so
  // its factor becomes 1.
  zoom->zoomOut2X();
  zoom->zoomOut2X();
  EXPECT_NEAR(longSide / 1e10, scale(), 1e-9 * longSide / 1e10);

  // In range nothing is limited; Zoom Actual is 1.1.
  view->resetTransform();
  view->scale(0.001, 0.001);
  EXPECT_EQ(3.0, zoom->limitZoomBy(3.0));
  zoom->zoomActual();
  EXPECT_NEAR(0.0011, scale(), 1e-15);
}

TEST_F(MosaicZoomToolTest, ACentreAtTheOriginIsNoCentre) {
  view->centerOn(QPointF(100000, -100000));
  QPointF before = centre();
  zoom->zoomBy(2.0, QPointF(0, 0));
  EXPECT_TRUE(centredOn(before));
  // Only an exact zero in both coordinates counts as no centre, so even this tiny offset recentres
  // the view.
  zoom->zoomBy(2.0, QPointF(0, 1e-300));
  EXPECT_TRUE(centredOn(QPointF(0, 1e-300)));
}

TEST_F(MosaicZoomToolTest, RubberBandsFitTheBoxOrZoomOutByIt) {
  pair.pad.actions()[1]->trigger();
  QWidget *viewport = view->viewport();
  struct Case { QRectF box; Qt::MouseButton button; };
  for (Case c : {Case{QRectF(50000, -200000, 120000, 40000), Qt::LeftButton},
                 Case{QRectF(50000, -200000, 40000, 40000), Qt::LeftButton},
                 Case{QRectF(60000, -150000, 30000, 90000), Qt::RightButton}}) {
    // Read before the signal, since the handler ends by recomputing it from the new view.
    double mpp = zoom->metersPerPixel();
    double before = scale();
    emit pair.primary.rubberBandComplete(c.box, c.button);
    // The width rule only when strictly wider; a square uses the height.
    double wanted = c.box.width() > c.box.height() ? c.box.width() / viewport->width()
                                                   : c.box.height() / viewport->height();
    // With a viewport 800 wide, the 120000-wide box wants 150 units per pixel; from 300 now, k is
    // 2. The right button uses 1 / k, so a smaller box zooms out further.
    double k = mpp / wanted;
    double expected = c.button == Qt::LeftButton ? k : 1.0 / k;
    EXPECT_NEAR(expected, scale() / before, 1e-9 * expected);
    EXPECT_TRUE(centredOn(c.box.center()));
  }

  // A middle-button band only refreshes the box.
  view->scale(2, 2);
  // The view was scaled behind the tool's back, so its stored meters per pixel is stale until the
  // signal refreshes it.
  double before = scale();
  emit pair.primary.rubberBandComplete(QRectF(50000, -200000, 1000, 1000), Qt::MiddleButton);
  EXPECT_EQ(before, scale());
  EXPECT_NEAR(1.0 / scale() * view->width() / viewport->width(), zoom->metersPerPixel(),
              1e-9 * zoom->metersPerPixel());
}

TEST_F(MosaicZoomToolTest, FitAndManualZoom) {
  view->scale(0.1, 0.1);
  zoom->zoomFit();
  QRectF cubes = pair.primary.cubesBoundingRect();
  QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
  EXPECT_TRUE(shown.contains(cubes));
  // Guards against a fit that shows the cubes but leaves them tiny.
  EXPECT_LT(shown.width(), 3 * cubes.width());

  double mpp = zoom->metersPerPixel();
  zoom->resolutionBox()->setValue(mpp / 4);
  double before = scale();
  // Setting the value from code does not emit editingFinished, so the slot is called by hand. A
  // quarter of the meters per pixel means a factor of 4, within the box's rounding.
  zoom->zoomManual();
  EXPECT_NEAR(4.0, scale() / before, 1e-6);

  // A box value of 0 (Qt's rounding lets it in) is not a zoom.
  zoom->resolutionBox()->setValue(0);
  before = scale();
  zoom->zoomManual();
  EXPECT_EQ(before, scale());

  // With no cubes the fit leaves the view and still refreshes the box.
  MosaicSceneWidget empty(nullptr);
  QToolBar bar;
  // The box is null until the tool-bar widget exists, and it is dereferenced below.
  empty.addTo(&bar);
  MosaicZoomTool *emptyZoom = qobject_cast<MosaicZoomTool *>(empty.tools()[1]);
  empty.getView()->scale(3, 3);
  QTransform t = empty.getView()->transform();
  // A marker value: if the fit skipped the refresh, it would still be in the box at the end.
  emptyZoom->resolutionBox()->setValue(12345);
  emptyZoom->zoomFit();
  EXPECT_EQ(t, empty.getView()->transform());
  EXPECT_NE(12345, emptyZoom->resolutionBox()->value());
}
