/*
 * Drives a mosaic scene widget through its public interface, its signals and synthetic Qt events,
 * and checks what the user would see. The tests share one fixture, which writes footprints as text
 * polygons, turns them into cube displays and holds the geometry checks for a fitted view. Some
 * tests build a lone scene, which behaves as a world view until it is added to a tool bar, and
 * others use a pair of a primary and a world scene that must follow each other. Dialogs are
 * answered by a helper object that has to exist before the action opening them is triggered. Two
 * things need care when editing: deferred deletions are delivered by hand because no event loop
 * runs between steps, and one test swaps a process-wide preference for the length of a block.
 */
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include <QAction>
#include <QColorDialog>
#include <QGraphicsPolygonItem>
#include <QMenu>
#include <QMouseEvent>
#include <QFileDialog>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QHelpEvent>
#include <QMetaMethod>
#include <QMessageBox>
#include <QResizeEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "Cube.h"
#include "CubeDisplayProperties.h"
#include "Filename.h"
#include "iException.h"
#include "ModalAnswer.h"
#include "MosaicControlNetTool.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneTestSupport.h"
#include "MosaicSceneWidget.h"
#include "MosaicTool.h"
#include "Projection.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

// Lets a QVariant hold a Qt::MouseButton, so that the tests can read the button back from a
// recorded signal with value<Qt::MouseButton>(). The macro has to stand at global scope, ahead of
// the first use of the type in a QVariant.
Q_DECLARE_METATYPE(Qt::MouseButton)

using namespace Orva;
using OrvaTest::ScenePair;

namespace {

  // Longitude comes first and latitude second in each vertex. The ring covers 1 to 5 on both axes
  // and ends on its first vertex, which closes it as the polygon format requires.
  std::string const square = "MULTIPOLYGON (((1 1, 1 5, 5 5, 5 1, 1 1)))";

  // GoogleTest builds a new fixture object for each test, so displays opened in one test are not
  // carried over into the next.
  class MosaicSceneWidgetTest : public ::testing::Test {
    protected:
      // Runs before each test body, so the application call comes ahead of the widgets, which Qt
      // does not allow without an application object.
      void SetUp() override {
        GuiTest::application();
        // The string-based signal spies look argument types up by name at run time. Without this
        // registration they could not record the button argument of the mouse signals.
        qRegisterMetaType<Qt::MouseButton>("Qt::MouseButton");
      }

      //! A square footprint of side 2 whose lower-left corner is (lon, lat).
      static std::string squareAt(double lon, double lat, double side = 2) {
        return boxAt(lon, lat, side, side);
      }

      //! A rectangular footprint whose lower-left corner is (lon, lat).
      static std::string boxAt(double lon, double lat, double width, double height) {
        std::ostringstream wkt;
        // The ring starts at the lower-left corner, goes up, right and down, and repeats the
        // start. For example boxAt(162, -4, 0.95, 12) gives 162 -4, 162 8, 162.95 8, 162.95 -4,
        // 162 -4. The stream keeps its default of six significant digits, so coordinates with more
        // digits would be rounded.
        wkt << "MULTIPOLYGON (((" << lon << " " << lat << ", " << lon << " " << lat + height
            << ", " << lon + width << " " << lat + height << ", " << lon + width << " " << lat
            << ", " << lon << " " << lat << ")))";
        return wkt.str();
      }

      // Names come from the meta object and therefore carry the namespace. The order is that of
      // tools(), so a comparison with an expected list also checks the order of the tools.
      static QStringList toolClasses(MosaicSceneWidget &scene) {
        QStringList names;
        for (MosaicTool *tool : scene.tools()) names << tool->metaObject()->className();
        return names;
      }

      //! The scene area the view shows.
      static QRectF shown(MosaicSceneWidget &scene) {
        // The viewport is measured rather than the view, because the view's own rectangle also
        // covers its scroll bars and frame.
        QWidget *viewport = scene.getView()->viewport();
        return scene.getView()->mapToScene(viewport->rect()).boundingRect();
      }

      //! The rectangle grown by 10 % of its size on every side.
      static QRectF withMargin(QRectF r) {
        // A rectangle at (0, 0) of 10 by 4 becomes one at (-1, -0.4) of 12 by 4.8: the margins are
        // taken from the original size and added on both sides, so the size grows by a fifth and
        // the centre stays.
        return r.adjusted(-0.1 * r.width(), -0.1 * r.height(), 0.1 * r.width(), 0.1 * r.height());
      }

      //! The view shows the rectangle whole and centred, filling it along one axis.
      static void expectFitted(MosaicSceneWidget &scene, QRectF const &wanted) {
        QRectF view = shown(scene);
        // To the pixel: scroll bars move by whole pixels, and the fit leaves 2 on every side.
        double pixel = view.width() / scene.getView()->viewport()->width();
        // The centre may be off by one and a half pixels, because scroll positions are whole
        // numbers. The same pixel size serves both axes, which relies on the view being scaled
        // equally in x and y.
        EXPECT_NEAR(wanted.center().x(), view.center().x(), 1.5 * pixel);
        EXPECT_NEAR(wanted.center().y(), view.center().y(), 1.5 * pixel);
        EXPECT_TRUE(view.adjusted(-2 * pixel, -2 * pixel, 2 * pixel, 2 * pixel).contains(wanted));
        // A fit that keeps the aspect ratio fills one axis only, hence the "or". Two pixels left
        // free on both sides make four, and the bound of six leaves two more for rounding.
        EXPECT_TRUE(std::fabs(view.width() - wanted.width()) < 6 * pixel ||
                    std::fabs(view.height() - wanted.height()) < 6 * pixel);
      }

      // Supplies the cube files and their displays. Tests that need a second display of the same
      // file ask it for the path and open that path again.
      OrvaTest::Displays displays;
  };
}

TEST_F(MosaicSceneWidgetTest, ConstructionBuildsTheToolsAndStartsAsAWorldView) {
  QStatusBar status;
  MosaicSceneWidget withStatus(&status);
  MosaicSceneWidget without(nullptr);
  // Both scenes must create these tools in this order; the status bar only adds the track tool at
  // the end. A new tool or a changed order has to be entered here too.
  QStringList common = {"Orva::MosaicSelectTool", "Orva::MosaicZoomTool",
                        "Orva::MosaicPanTool", "Orva::MosaicControlNetTool",
                        "Orva::MosaicAreaTool", "Orva::MosaicFindTool", "Orva::MosaicGridTool"};
  EXPECT_EQ(common + QStringList({"Orva::MosaicTrackTool"}), toolClasses(withStatus));
  EXPECT_EQ(common, toolClasses(without));
  // The first tool, the select tool, is the active one from the start, without anyone having
  // chosen it.
  EXPECT_TRUE(withStatus.tools()[0]->isActive());
  EXPECT_FALSE(withStatus.tools()[1]->isActive());

  EXPECT_EQ(nullptr, withStatus.getProjection());
  EXPECT_TRUE(withStatus.cubesSelectable());
  EXPECT_FALSE(withStatus.userHasTools());
  ASSERT_NE(nullptr, withStatus.getProgress());
  EXPECT_FALSE(withStatus.getProgress()->isVisible());
  EXPECT_EQ(nullptr, withStatus.getProgress()->parent());
  EXPECT_EQ(Qt::ScrollBarAlwaysOff, withStatus.getView()->horizontalScrollBarPolicy());
  EXPECT_EQ(QGraphicsView::MinimalViewportUpdate, withStatus.getView()->viewportUpdateMode());
  EXPECT_EQ(QGraphicsView::AnchorViewCenter, withStatus.getView()->resizeAnchor());
  EXPECT_TRUE(withStatus.whatsThis().startsWith("This is the mosaic world view."));
  EXPECT_TRUE(withStatus.getView()->resizeZooming());
  EXPECT_EQ(3, withStatus.getViewActions().size());

  // A tool bar makes it the primary scene.
  QToolBar bar;
  // Being put on a tool bar is what turns a world view into the primary scene: the help text, the
  // scroll bars and the refit on resize all change with this call, so the checks above must come
  // before it.
  withStatus.addTo(&bar);
  EXPECT_TRUE(withStatus.userHasTools());
  EXPECT_EQ("This is the mosaic scene. The opened cubes will be shown here. You can fully "
            "interact with the files shown here.", withStatus.whatsThis());
  EXPECT_EQ(Qt::ScrollBarAlwaysOn, withStatus.getView()->verticalScrollBarPolicy());
  EXPECT_FALSE(withStatus.getView()->resizeZooming());

  // The projection action.
  QToolBar permanent;
  withStatus.addToPermanent(&permanent);
  // The second call checks that the action is not duplicated. A tool bar holds a given action
  // once, so the count stays at one as long as the scene hands out the same action again.
  withStatus.addToPermanent(&permanent);
  ASSERT_EQ(1, permanent.actions().size());
  QAction *projection = permanent.actions()[0];
  EXPECT_EQ("Select Map File", projection->text());
  EXPECT_EQ("Select Map File", projection->toolTip());
  EXPECT_TRUE(projection->whatsThis().endsWith("examples are available in $base/templates/maps."));
}

// Looks the slots up in the meta objects, where private slots can be seen as well, so access can
// be checked without calling them.
TEST_F(MosaicSceneWidgetTest, SlotsHaveTheirDeclaredAccess) {
  struct Case {
    QMetaObject const *owner;
    char const *slot;
    QMetaMethod::Access access;
  };
  QMetaObject const *scene = &MosaicSceneWidget::staticMetaObject;
  QMetaObject const *network = &MosaicControlNetTool::staticMetaObject;
  std::vector<Case> cases = {
    {scene, "addCubes", QMetaMethod::Public},
    {scene, "refit", QMetaMethod::Public},
    {scene, "setCubesSelectable", QMetaMethod::Public},
    {scene, "setProjection", QMetaMethod::Public},
    {scene, "setOutlineRect", QMetaMethod::Public},
    {scene, "exportView", QMetaMethod::Private},
    {scene, "saveList", QMetaMethod::Private},
    {scene, "removeMosItem", QMetaMethod::Private},
    {scene, "fitInView", QMetaMethod::Private},
    {scene, "askNewProjection", QMetaMethod::Private},
    {scene, "sendVisibleRectChanged", QMetaMethod::Private},
    {network, "updateTool", QMetaMethod::Private},
    {network, "openControlNet", QMetaMethod::Private},
    {network, "objectDestroyed", QMetaMethod::Private},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(std::string(c.owner->className()) + "::" + c.slot);
    // Only the class's own methods: an override declared again is its own entry.
    int found = -1;
    for (int i = c.owner->methodOffset(); i < c.owner->methodCount(); i++) {
      // The name is compared without the parameter list, so overloads of a slot match alike and
      // the last one found is examined.
      if (c.owner->method(i).name() == c.slot) found = i;
    }
    // Must be fatal: with -1 the following lines would ask the meta object for a method that does
    // not exist.
    ASSERT_NE(-1, found);
    EXPECT_EQ(QMetaMethod::Slot, c.owner->method(found).methodType());
    EXPECT_EQ(c.access, c.owner->method(found).access());
  }
}

TEST_F(MosaicSceneWidgetTest, AddingCubesMakesOneItemEachAboveTheOthers) {
  MosaicSceneWidget scene(nullptr);
  QSignalSpy changed(&scene, SIGNAL(cubesChanged()));

  // Even an empty list announces a change, but with no cube there is nothing to take a projection
  // from, so it stays null.
  scene.addCubes({});
  EXPECT_EQ(1, changed.count());
  EXPECT_EQ(nullptr, scene.getProjection());

  CubeDisplayProperties *a = displays.mapCube("a.cub", squareAt(1, 1));
  CubeDisplayProperties *b = displays.mapCube("b.cub", squareAt(2, 2));
  // The list names one display twice. The duplicate is dropped without an error, and the whole
  // call emits a single cubesChanged, however many cubes it carries.
  scene.addCubes({a, b, a});
  EXPECT_EQ(2, changed.count());
  ASSERT_NE(nullptr, scene.getProjection());
  EXPECT_EQ(2, scene.items().size());
  EXPECT_EQ(QList<CubeDisplayProperties *>({a, b}), scene.cubeDisplays());
  EXPECT_EQ(QStringList({QString::fromStdString(displays.file("a.cub")),
                         QString::fromStdString(displays.file("b.cub"))}), scene.cubeFilenames());
  // Items are stacked in the order in which they were added, beginning at 1, so a later cube lies
  // above an earlier one.
  EXPECT_EQ(1.0, scene.cubeToMosaic(a)->zValue());
  EXPECT_EQ(2.0, scene.cubeToMosaic(b)->zValue());
  // Adding a display that already has an item returns null and leaves the scene as it was; null
  // here means "nothing new".
  EXPECT_EQ(nullptr, scene.addCube(a));
  EXPECT_EQ(2, scene.items().size());

  // An empty list still refits to the cubes already there.
  scene.getView()->scale(0.01, 0.01);
  QTransform before = scene.getView()->transform();
  scene.addCubes({});
  EXPECT_NE(before, scene.getView()->transform());
  EXPECT_EQ(3, changed.count());

  CubeDisplayProperties *outside = displays.mapCube("c.cub", squareAt(8, 8));
  // Asking for the item of a display that the scene does not hold throws; it does not return null.
  OrvaTest::expectError([&] { scene.cubeToMosaic(outside); }, iException::ProgrammerError,
                        "Cube is not in the mosaic");

  // Selection in the scene reaches the displays; a deleted display takes its item along.
  scene.cubeToMosaic(b)->polygonItems()[0]->setSelected(true);
  EXPECT_EQ(QList<CubeDisplayProperties *>({b}), scene.getSelectedCubes());
  EXPECT_TRUE(b->getValue(CubeDisplayProperties::Selected).toBool());
  EXPECT_TRUE(scene.cubeToMosaic(b)->isSelected());
  delete a;
  // Objects removed with deleteLater() go away only when their event is delivered. No event loop
  // runs here, so the events are sent by hand before the items are counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(QList<CubeDisplayProperties *>({b}), scene.cubeDisplays());
  EXPECT_EQ(1, scene.items().size());
}

TEST_F(MosaicSceneWidgetTest, TheFirstCubeGivesTheInitialProjection) {
  // A map-projected cube: its own Mapping group.
  {
    MosaicSceneWidget scene(nullptr);
    CubeDisplayProperties *map = displays.mapCube("map.cub", square);
    // Only computes the mapping group; the scene takes up a projection when cubes are added, as
    // the next steps show.
    PvlGroup own = scene.createInitialProjection(map);
    EXPECT_EQ("Equirectangular", std::string(own["ProjectionName"][0]));
    // The value is 180 divided by pi. With that radius one degree along the equator is one unit of
    // length, which is why the tool tip test can use degrees directly as scene coordinates.
    EXPECT_DOUBLE_EQ(57.29577951308232, own["EquatorialRadius"][0].ToDouble());
    scene.addCubes({map});
    EXPECT_EQ("Equirectangular", scene.getProjection()->ProjectionName());
    EXPECT_DOUBLE_EQ(57.29577951308232, scene.getProjection()->EquatorialRadius());
  }

  // A camera cube: the template with the fixed keywords and the camera's target.
  {
    MosaicSceneWidget scene(nullptr);
    std::string path = displays.file("camera.cub");
    OrvaTest::writeSmallCameraCube(path, 5, 9);
    CubeDisplayProperties *camera = displays.open(path);
    PvlGroup mapping = scene.createInitialProjection(camera);
    // Names, values and their order are compared, and the values as text: "3396190.0" would not
    // match "3396190".
    std::vector<std::pair<std::string, std::string>> expected = {
      {"ProjectionName", "Equirectangular"}, {"LatitudeType", "Planetocentric"},
      {"LongitudeDirection", "PositiveEast"}, {"LongitudeDomain", "360"},
      {"CenterLatitude", "0"}, {"CenterLongitude", "180"}, {"MinimumLatitude", "-90"},
      {"MaximumLatitude", "90"}, {"MinimumLongitude", "0"}, {"MaximumLongitude", "360"},
      {"TargetName", "Mars"}, {"EquatorialRadius", "3396190.0"}, {"PolarRadius", "3396190.0"}};
    // Fatal on purpose: the loop indexes the expected list by the group's own count, so the two
    // must have the same length.
    ASSERT_EQ(static_cast<int>(expected.size()), mapping.Keywords());
    for (int i = 0; i < mapping.Keywords(); i++) {
      EXPECT_EQ(expected[i].first, mapping[i].Name());
      EXPECT_EQ(expected[i].second, std::string(mapping[i][0])) << expected[i].first;
    }
    EXPECT_EQ("meters", mapping["EquatorialRadius"].Unit());
    EXPECT_EQ("meters", mapping["PolarRadius"].Unit());
    EXPECT_EQ(0, iException::Count());
  }

  // No camera and no projection: the label's target, radii from the target; no target:
  // the cube is reported and skipped, and the next cube tries again.
  {
    MosaicSceneWidget scene(nullptr);
    // Builds a cube with neither a map projection nor a usable camera: it takes the Mapping group
    // out of a footprint cube and adds an Instrument group, with or without a target. The cube is
    // closed before the display opens it, so that the display reads the changed label.
    auto plainCube = [&](std::string const &name, bool target) {
      std::string path = displays.file(name);
      OrvaTest::writeFootprintCube(path, square);
      Cube cube;
      cube.open(path, "rw");
      cube.deleteGroup("Mapping");
      PvlGroup instrument("Instrument");
      instrument.AddKeyword(PvlKeyword("SpacecraftName", "Nobody"));
      if (target) instrument.AddKeyword(PvlKeyword("TargetName", "Mars"));
      cube.putGroup(instrument);
      cube.close();
      return displays.open(path);
    };
    CubeDisplayProperties *untargeted = plainCube("untargeted.cub", false);
    CubeDisplayProperties *targeted = plainCube("targeted.cub", true);
    PvlGroup mapping = scene.createInitialProjection(targeted);
    // The target is appended after the template's keywords and the radii are left out. They appear
    // only once the projection is built, as the two radii checked at the end of this block show.
    EXPECT_EQ("TargetName", mapping[mapping.Keywords() - 1].Name());
    EXPECT_FALSE(mapping.HasKeyword("EquatorialRadius"));

    ::testing::internal::CaptureStderr();
    // The error of the failing cube does not reach the caller. It is written to standard error,
    // and the count checked below shows that nothing is left behind in the exception list for a
    // later report.
    scene.addCubes({untargeted});
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("**PVL ERROR** Keyword [TargetName] does not exist"))
        << err;
    EXPECT_EQ(nullptr, scene.getProjection());
    EXPECT_TRUE(scene.items().isEmpty());
    EXPECT_EQ(0, iException::Count());

    // The earlier failure left the projection null, so this cube is treated as the first one and
    // supplies it.
    scene.addCubes({targeted});
    ASSERT_NE(nullptr, scene.getProjection());
    EXPECT_DOUBLE_EQ(3396190.0, scene.getProjection()->EquatorialRadius());
    EXPECT_DOUBLE_EQ(3376200.0, scene.getProjection()->PolarRadius());
    EXPECT_EQ(1, scene.items().size());
  }
}

// Sets the three z values by hand, sends one request through the display and compares the values
// of all three items, so that side effects on the other two are caught as well.
TEST_F(MosaicSceneWidgetTest, StackingOrderMovesFollowTheOverlaps) {
  struct Case {
    std::string name;
    std::vector<double> z;        // items 0 (the one moved), 1 (overlapping), 2 (elsewhere)
    char const *request;
    std::vector<double> expected;
  };
  std::vector<Case> cases = {
    {"up past the overlapping one", {1, 2, 3}, "moveUpOne", {3, 2, 4}},
    {"up without an overlapping item above", {2, 1, 3}, "moveUpOne", {2, 1, 3}},
    {"down below the overlapping one", {3, 2, 1}, "moveDownOne", {1, 2, 0}},
    {"top when tied at the top", {3, 3, 1}, "moveToTop", {3, 3, 1}},
    {"top with negatives", {-3, -2, -1}, "moveToTop", {1, -2, -1}},
    {"bottom with positives", {3, 2, 1}, "moveToBottom", {-1, 2, 1}},
    {"bottom when already lowest", {-1, 2, 1}, "moveToBottom", {-1, 2, 1}},
    {"up past a tie elsewhere", {1, 2, 2}, "moveUpOne", {3, 2, 2}},
  };
  // The squares cover 1 to 3 and 2 to 4, which overlap between 2 and 3, while the third one covers
  // 7 to 9 and touches neither.
  CubeDisplayProperties *moved = displays.mapCube("moved.cub", squareAt(1, 1));
  CubeDisplayProperties *over = displays.mapCube("over.cub", squareAt(2, 2));
  CubeDisplayProperties *away = displays.mapCube("away.cub", squareAt(7, 7));
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, destroyed at the end of the iteration. The displays are shared by
    // the cases, so a scene that lived on would go on answering their requests.
    MosaicSceneWidget scene(nullptr);
    scene.addCubes({moved, over, away});
    QList<CubeDisplayProperties *> all = {moved, over, away};
    for (int i = 0; i < 3; i++) scene.cubeToMosaic(all[i])->setZValue(c.z[i]);
    QMetaObject::invokeMethod(moved, c.request);
    for (int i = 0; i < 3; i++) EXPECT_EQ(c.expected[i], scene.cubeToMosaic(all[i])->zValue()) << i;
  }

  MosaicSceneWidget scene(nullptr);
  scene.addCubes({moved, over, away});
  // The flag chooses the direction: true looks upwards, false downwards. Only overlapping items
  // count, so the cube that lies elsewhere has no next item, and the result is null.
  EXPECT_EQ(scene.cubeToMosaic(over), scene.getNextItem(scene.cubeToMosaic(moved), true));
  EXPECT_EQ(nullptr, scene.getNextItem(scene.cubeToMosaic(moved), false));
  EXPECT_EQ(nullptr, scene.getNextItem(scene.cubeToMosaic(away), true));
  EXPECT_TRUE(MosaicSceneWidget::zOrderGreaterThan(scene.cubeToMosaic(away),
                                                   scene.cubeToMosaic(moved)));
  EXPECT_EQ(3.0, scene.maximumZ());
  // The lowest item stands at 1, yet the minimum is 0.
  EXPECT_EQ(0.0, scene.minimumZ());
}

TEST_F(MosaicSceneWidgetTest, TheCustomRubberBandNeedsMoreThanTenPixels) {
  MosaicSceneWidget scene(nullptr);
  scene.addCubes({displays.mapCube("a.cub", square)});
  scene.resize(400, 300);
  scene.show();
  QWidget *viewport = scene.getView()->viewport();
  QSignalSpy band(&scene, SIGNAL(rubberBandComplete(QRectF, Qt::MouseButton)));
  QSignalSpy release(&scene, SIGNAL(mouseButtonRelease(QPointF, Qt::MouseButton)));
  QSignalSpy moves(&scene, SIGNAL(mouseMove(QPointF)));
  QSignalSpy presses(&scene, SIGNAL(mouseButtonPress(QPointF, Qt::MouseButton)));

  scene.enableRubberBand(true);
  struct Case { QPoint end; bool completes; };
  // The two end points differ by one pixel to pin down the limit. A drag from (100, 100) to (105,
  // 103) makes a band of 6 by 4, whose sides add up to 10, and is not enough; 6 by 5 adds up to 11
  // and completes.
  for (Case c : {Case{QPoint(105, 103), false}, Case{QPoint(105, 104), true}}) {
    band.clear();
    release.clear();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 100));
    QRubberBand *shownBand = scene.getView()->findChild<QRubberBand *>();
    ASSERT_NE(nullptr, shownBand);
    // Built by hand so that the event says the left button is held while no button caused it, as
    // in a real drag.
    QMouseEvent move(QEvent::MouseMove, c.end, viewport->mapToGlobal(c.end), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // The band counts the pixels at both ends, so each side is one more than the difference of the
    // points: 5 and 3 give 6 and 4.
    EXPECT_EQ(c.end - QPoint(100, 100) + QPoint(1, 1),
              QPoint(shownBand->width(), shownBand->height()));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, c.end);
    // The band has to be gone as soon as the release has been handled. A deferred deletion would
    // not do, since the next press looks for a band again and could find the old one.
    EXPECT_EQ(nullptr, scene.getView()->findChild<QRubberBand *>());
    // A release ends in exactly one of the two signals: a finished band replaces the plain
    // release, and a band that is too small falls back to it.
    EXPECT_EQ(c.completes ? 1 : 0, band.count());
    EXPECT_EQ(c.completes ? 0 : 1, release.count());
    if (c.completes) {
      QRectF r = band.at(0).at(0).toRectF();
      QRectF expected = scene.getView()->mapToScene(QRect(QPoint(100, 100), c.end)).boundingRect();
      EXPECT_NEAR(expected.left(), r.left(), 1e-9);
      EXPECT_NEAR(expected.width(), r.width(), 1e-9);
      EXPECT_EQ(Qt::LeftButton, band.at(0).at(1).value<Qt::MouseButton>());
    }
  }
  // A lower bound, because the widget may receive further moves besides the two sent here.
  EXPECT_GE(moves.count(), 2);
  EXPECT_EQ(2, presses.count());

  // Disabled, a drag is an ordinary press and release.
  scene.enableRubberBand(false);
  band.clear();
  release.clear();
  QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(50, 50));
  QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(150, 150));
  EXPECT_EQ(0, band.count());
  ASSERT_EQ(1, release.count());
  EXPECT_EQ(Qt::RightButton, release.at(0).at(1).value<Qt::MouseButton>());
}

TEST_F(MosaicSceneWidgetTest, ToolTipsComeFromTheTopmostItemUnderThePoint) {
  MosaicSceneWidget scene(nullptr);
  // The squares cover 1 to 5 and 3 to 7 on both axes, so the point (4, 4) lies in both, while (2,
  // 2) and (6, 6) lie in one each.
  CubeDisplayProperties *low = displays.mapCube("low.cub", squareAt(1, 1, 4));
  CubeDisplayProperties *high = displays.mapCube("high.cub", squareAt(3, 3, 4));
  scene.addCubes({low, high});
  scene.resize(400, 300);
  scene.show();
  scene.refit();

  // Scene y grows downwards while latitude grows upwards, hence the minus sign. The event is sent
  // to the viewport, and the text is then read from the scene widget, which holds the result of
  // the latest request.
  auto tipAt = [&](double lon, double lat) {
    QPoint at = scene.getView()->mapFromScene(QPointF(lon, -lat));
    QHelpEvent help(QEvent::ToolTip, at, scene.getView()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(scene.getView()->viewport(), &help);
    return scene.toolTip();
  };
  EXPECT_EQ("high.cub", tipAt(4, 4));   // both overlap here
  EXPECT_EQ("low.cub", tipAt(2, 2));
  EXPECT_EQ("high.cub", tipAt(6, 6));
  EXPECT_EQ("", tipAt(0.6, 7.0));

  // Raising the cube that was added first reverses the answer at (4, 4): the z value decides, not
  // the order of adding.
  scene.cubeToMosaic(low)->setZValue(10);
  EXPECT_EQ("low.cub", tipAt(4, 4));
}

TEST_F(MosaicSceneWidgetTest, TheOutlineRectangleAndFitting) {
  ScenePair pair;
  CubeDisplayProperties *a = displays.mapCube("a.cub", squareAt(1, 1, 3));
  CubeDisplayProperties *b = displays.mapCube("b.cub", squareAt(5, 2, 3));
  // A projection with a ground range, so the view can centre anywhere on the planet.
  pair.primary.setProjection(OrvaTest::marsMapping("Equirectangular", 0));
  pair.add({a, b});
  // The pointers are compared: the two scenes share one projection object and do not hold equal
  // copies.
  EXPECT_EQ(pair.primary.getProjection(), pair.world.getProjection());

  // From the first cubes on the world view outlines the area the primary view shows, though
  // the primary scene fitted its view before the world view had its cubes.
  QGraphicsRectItem *outline = nullptr;
  // The outline is recognised by its type, since footprints are drawn as polygons. The assignment
  // inside the condition leaves null behind when no item matches, which the assertion below relies
  // on.
  for (QGraphicsItem *item : pair.world.getScene()->items()) {
    if ((outline = dynamic_cast<QGraphicsRectItem *>(item))) break;
  }
  ASSERT_NE(nullptr, outline);
  QGraphicsView *primaryView = pair.primary.getView();
  // The corners use the size of the whole view, scroll bars included, so this rectangle can be a
  // little larger than the one shown() gives.
  EXPECT_EQ(QRectF(primaryView->mapToScene(0, 0),
                   primaryView->mapToScene(primaryView->width(), primaryView->height())),
            outline->rect());

  // The outline lies above all cubes; outside the scene it is empty at (0, 0).
  QRectF scene = pair.world.getView()->sceneRect();
  QRectF inside(scene.left() + 1, scene.top() + 1, 2, 2);
  pair.world.setOutlineRect(inside);
  EXPECT_EQ(inside, outline->rect());
  // The largest double keeps the outline above the cubes, however often they are brought to the
  // front.
  EXPECT_EQ(std::numeric_limits<double>::max(), outline->zValue());
  EXPECT_EQ(Qt::NoBrush, outline->brush().style());
  EXPECT_EQ(QColor(Qt::black), outline->pen().color());
  EXPECT_TRUE(outline->pen().isCosmetic());
  // Moving the left edge out by a single unit is enough: a rectangle that is not wholly inside the
  // scene is not clipped but replaced by the empty one.
  pair.world.setOutlineRect(scene.adjusted(-1, 0, 0, 0));
  EXPECT_EQ(QRectF(0, 0, 0, 0), outline->rect());

  // The world view refits after every outline change; the primary scene never does.
  pair.world.getView()->scale(0.1, 0.1);
  pair.primary.getView()->scale(0.1, 0.1);
  // Both transforms are read after both scalings, because a change of the primary view can itself
  // reach the world view through the outline.
  QTransform primaryBefore = pair.primary.getView()->transform();
  QTransform worldBefore = pair.world.getView()->transform();
  pair.world.setOutlineRect(inside);
  pair.primary.setOutlineRect(inside);
  EXPECT_NE(worldBefore, pair.world.getView()->transform());
  EXPECT_EQ(primaryBefore, pair.primary.getView()->transform());

  // Zoom fit acts in the primary scene only, from either scene's request.
  MosaicSceneWidget lone(nullptr);
  lone.resize(200, 160);
  lone.show();
  lone.addCubes({a});
  QTransform loneBefore = lone.getView()->transform();
  QMetaObject::invokeMethod(a, "zoomFit");
  EXPECT_EQ(loneBefore, lone.getView()->transform());
  expectFitted(pair.primary, withMargin(pair.primary.cubeToMosaic(a)->boundingRect()));

  // The primary scene's visible area reaches the world view's outline.
  QSignalSpy visible(&pair.primary, SIGNAL(visibleRectChanged(QRectF)));
  pair.primary.getView()->scale(4, 4);
  ASSERT_GE(visible.count(), 1);
  // The last emission is the one that counts, because scaling may report more than one
  // intermediate area.
  QRectF last = visible.last().at(0).toRectF();
  QRectF mapped = QRectF(pair.primary.getView()->mapToScene(0, 0),
                         pair.primary.getView()->mapToScene(pair.primary.getView()->width(),
                                                            pair.primary.getView()->height()));
  EXPECT_EQ(mapped, last);
}

TEST_F(MosaicSceneWidgetTest, EveryFitCentresTheCubesWithTheirMarginWhateverTheRange) {
  // Cubes against the eastern edge of a sinusoidal map of the whole planet centred on 343:
  // a map file without a ground range (0 to 360 filled in), whose range ends at the
  // meridian opposite the centre, just east of the cubes; the easternmost cube is narrow
  // and as tall as the mosaic.
  std::string const a = displays.file("a.cub"), b = displays.file("b.cub");
  // The first cube covers longitudes 150 to 153 and the second 162 to 162.95. The centre 343 has
  // its opposite meridian at 163, so the second ends 0.05 degrees short of the map's edge; its
  // latitudes, -4 to 8, span those of the first, 1 to 4.
  OrvaTest::writeFootprintCube(a, squareAt(150, 1, 3));
  OrvaTest::writeFootprintCube(b, boxAt(162, -4, 0.95, 12));
  OrvaTest::TempDir maps;
  std::string path = maps.file("sinusoidal.map");
  OrvaTest::writeFile(path, "Group = Mapping\n ProjectionName = Sinusoidal\n TargetName = Mars\n"
                            " LatitudeType = Planetocentric\n LongitudeDirection = PositiveEast\n"
                            " LongitudeDomain = 360\n CenterLongitude = 343\nEnd_Group\nEnd\n");

  // A primary view of the usual shape, and one far wider than tall, whose fits need more
  // room than the scene rectangle keeps about the cubes.
  for (QSize size : {QSize(500, 400), QSize(700, 130)}) {
    SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    ScenePair pair;
    pair.primary.resize(size);
    CubeDisplayProperties *cubeB = displays.open(b);
    pair.add({displays.open(a), cubeB});
    {
      GuiTest::Chooser seen;
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(path), &seen));
      // trigger() returns only after the chooser has been answered, so the answering object is
      // created first and lives until the end of the block.
      pair.permanent.actions()[0]->trigger();
    }
    ASSERT_EQ("Sinusoidal", pair.primary.getProjection()->ProjectionName());
    QRectF cubes = pair.primary.cubesBoundingRect();
    double minX, maxX, minY, maxY;
    ASSERT_TRUE(pair.primary.getProjection()->XYRange(minX, maxX, minY, maxY));
    // Makes sure that the case is the difficult one: the cubes with their margin reach beyond the
    // right edge of the map. A scene rectangle limited to the projection's range could not be
    // scrolled far enough to centre them.
    ASSERT_LT(maxX, withMargin(cubes).right());

    {
      SCOPED_TRACE("the refit after the map file, in both scenes");
      expectFitted(pair.primary, withMargin(cubes));
      expectFitted(pair.world, withMargin(pair.world.cubesBoundingRect()));
    }
    {
      SCOPED_TRACE("Fit in View");
      // Spoils the fit first, so that the check passes only if the action really fits again.
      pair.primary.getView()->scale(3, 3);
      for (QAction *action : pair.primary.getViewActions()) {
        if (action->text() == "Fit in View") action->trigger();
      }
      expectFitted(pair.primary, withMargin(cubes));
      // The world view outlines a primary view of the usual shape.
      QGraphicsRectItem *outline = nullptr;
      for (QGraphicsItem *item : pair.world.getScene()->items()) {
        if ((outline = dynamic_cast<QGraphicsRectItem *>(item))) break;
      }
      ASSERT_NE(nullptr, outline);
      // True for 500 by 400, since 500 is less than 800, and false for 700 by 130, since 700 is
      // more than 260.
      if (size.width() < 2 * size.height()) {
        EXPECT_TRUE(outline->rect().contains(shown(pair.primary)));
      }
    }
    {
      SCOPED_TRACE("the world view after an outline change and after a resize");
      pair.world.getView()->scale(3, 3);
      pair.world.setOutlineRect(QRectF(cubes.center(), QSizeF(1, 1)));
      expectFitted(pair.world, withMargin(pair.world.cubesBoundingRect()));
      pair.world.resize(260, 120);
      // After a resize the world view fits the bounding rectangle of its items, which includes the
      // outline, and not the cubes with their margin as after an outline change.
      expectFitted(pair.world, pair.world.getScene()->itemsBoundingRect());
    }
    // The state is saved at two moments, here and after the zoom to one cube, so that the reopened
    // scenes below have two different views to restore.
    PvlObject afterFit = pair.primary.toPvl();
    {
      SCOPED_TRACE("a cube's Zoom Fit");
      QMetaObject::invokeMethod(cubeB, "zoomFit");
      expectFitted(pair.primary, withMargin(pair.primary.cubeToMosaic(cubeB)->boundingRect()));
    }
    PvlObject afterZoomFit = pair.primary.toPvl();

    // Saved and reopened as the controller reopens a project (the projection, the cubes,
    // then the rest of the scene), the view shows the same.
    struct Saved {
      char const *what;
      PvlObject project;
      bool zoomFit;
    };
    for (Saved const &saved : {Saved{"reopened after Fit in View", afterFit, false},
                               Saved{"reopened after Zoom Fit", afterZoomFit, true}}) {
      SCOPED_TRACE(saved.what);
      ScenePair reopened;
      reopened.primary.resize(size);
      // The projection must be there before the cubes, or the first cube would provide one of its
      // own; the view can be restored only after the cubes exist.
      reopened.primary.preloadFromPvl(saved.project);
      CubeDisplayProperties *reopenedB = displays.open(b);
      reopened.add({displays.open(a), reopenedB});
      reopened.primary.fromPvl(saved.project);
      MosaicSceneItem *item = reopened.primary.cubeToMosaic(reopenedB);
      expectFitted(reopened.primary, withMargin(saved.zoomFit ? item->boundingRect()
                                                              : reopened.primary.cubesBoundingRect()));
    }
  }
}

TEST_F(MosaicSceneWidgetTest, TheViewsRefitOnResizeAsTheirFlagSays) {
  MosaicSceneWidget scene(nullptr);
  scene.addCubes({displays.mapCube("a.cub", square)});
  scene.resize(300, 200);
  scene.show();
  MosaicGraphicsView *view = scene.getView();
  // Shrinks the view, delivers a resize event with a chosen old size and reports whether the
  // transform changed, that is, whether the view fitted itself. The widget itself keeps its size,
  // so only the event can cause a fit.
  auto resized = [&](QSize old) {
    view->scale(0.01, 0.01);
    QTransform before = view->transform();
    QResizeEvent event(QSize(300, 200), old);
    QApplication::sendEvent(view->viewport(), &event);
    return before != view->transform();
  };
  // The flag is on at first because the scene has not been put on a tool bar.
  EXPECT_TRUE(resized(QSize(250, 200)));
  view->enableResizeZooming(false);
  EXPECT_FALSE(resized(QSize(250, 200)));
  // Without the flag only an old size lacking a positive width and height fits.
  for (QSize old : {QSize(-1, -1), QSize(0, 200), QSize(250, 0)}) {
    EXPECT_TRUE(resized(old)) << old.width() << " x " << old.height();
  }
}

// Each map file leaves out different keywords, to show which are filled in and which are kept as
// written.
TEST_F(MosaicSceneWidgetTest, ANewMapFileReprojectsBothScenes) {
  OrvaTest::TempDir maps;
  struct Case {
    std::string name;
    std::string text;
    std::string minLon, maxLon;
  };
  std::vector<Case> cases = {
    {"domain 180", "Group = Mapping\n ProjectionName = Sinusoidal\n TargetName = Mars\n"
                   " LatitudeType = Planetocentric\n LongitudeDirection = PositiveEast\n"
                   " LongitudeDomain = 180\n CenterLongitude = 0\nEnd_Group\nEnd\n",
     "-180", "180"},
    {"domain 360", "Object = OrvaCube\n Group = Mapping\n  ProjectionName = Sinusoidal\n"
                   "  TargetName = Mars\n  LatitudeType = Planetocentric\n"
                   "  LongitudeDirection = PositiveEast\n  LongitudeDomain = 360\n"
                   "  CenterLongitude = 0\n End_Group\nEnd_Object\nEnd\n", "0", "360"},
    {"full ranges", "Group = Mapping\n ProjectionName = Sinusoidal\n TargetName = Mars\n"
                    " EquatorialRadius = 3000000.0\n PolarRadius = 3000000.0\n"
                    " LatitudeType = Planetocentric\n LongitudeDirection = PositiveEast\n"
                    " LongitudeDomain = 360\n CenterLongitude = 0\n MinimumLatitude = -10\n"
                    " MaximumLatitude = 20\n MinimumLongitude = 5\n MaximumLongitude = 50\n"
                    "End_Group\nEnd\n", "5", "50"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    ScenePair pair;
    CubeDisplayProperties *a = displays.mapCube(c.name + ".cub", square);
    pair.add({a});
    // Created after the cube was added, so the projection taken from that cube is not counted and
    // exactly one change is expected.
    QSignalSpy primaryChanged(&pair.primary, SIGNAL(projectionChanged(Projection *)));
    std::string path = maps.file(c.name + ".map");
    OrvaTest::writeFile(path, c.text);
    GuiTest::Chooser seen;
    {
      GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(path), &seen));
      pair.permanent.actions()[0]->trigger();
    }
    EXPECT_EQ("Select Map File", seen.title);
    EXPECT_EQ(QStringList({"Map Files (*.map)", "All Files (*)"}), seen.filters);
    ASSERT_EQ(1, primaryChanged.count());
    Projection *p = pair.primary.getProjection();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ("Sinusoidal", p->ProjectionName());
    EXPECT_EQ(p, pair.world.getProjection());
    EXPECT_EQ("Sinusoidal", pair.permanent.actions()[0]->text());
    PvlGroup mapping = p->Mapping();
    // Compares just the beginning of the stored text, so that a value written with decimals, such
    // as 360.0, still matches 360.
    EXPECT_EQ(c.minLon, std::string(mapping["MinimumLongitude"][0]).substr(0, c.minLon.size()));
    EXPECT_EQ(c.maxLon, std::string(mapping["MaximumLongitude"][0]).substr(0, c.maxLon.size()));
    // Radii given in the file win over those of the target; without them Mars supplies 3396190.
    if (c.name == "full ranges") EXPECT_DOUBLE_EQ(3000000.0, p->EquatorialRadius());
    else EXPECT_DOUBLE_EQ(3396190.0, p->EquatorialRadius());

    // Both scenes' items follow: the square's corner (5, 5) in the sinusoidal projection.
    p->SetUniversalGround(5, 5);
    QPointF corner(p->XCoordinate(), -p->YCoordinate());
    for (MosaicSceneWidget *scene : {&pair.primary, &pair.world}) {
      // The order of the polygon's vertices is not assumed: the nearest one is sought, and it must
      // lie on the corner to within a millionth of a unit.
      double nearest = 1e300;
      for (QPointF v : scene->cubeToMosaic(a)->polygonItems()[0]->polygon()) {
        nearest = std::min(nearest, std::hypot(v.x() - corner.x(), v.y() - corner.y()));
      }
      EXPECT_LT(nearest, 1e-6);
    }
  }
}

namespace {
  /**
   * For its lifetime, the data area's "Base" is a copy (by links) of the test
   * tree's whose default map template names a projection without plug-in, as
   * an installation without the equirectangular plug-in has it.
   */
  class BaseWithoutDefaultProjection {
    public:
      BaseWithoutDefaultProjection() {
        namespace fs = std::filesystem;
        Orva::PvlGroup &data = Orva::Preference::Preferences().FindGroup("DataDirectory");
        // A copy of the keyword, taken before it is replaced, which the destructor puts back.
        m_saved = data["Base"];
        fs::path real(std::string(Orva::Filename(std::string(m_saved[0])).Expanded()));
        fs::path base = fs::path(m_dir.path()) / "base";
        fs::create_directories(base / "templates" / "maps");
        for (fs::directory_entry const &e : fs::directory_iterator(real)) {
          // Everything except the templates directory is linked as it stands. That directory is
          // rebuilt, because writing into a linked one would change the real data area.
          if (e.path().filename() != "templates") fs::create_symlink(e.path(), base / e.path().filename());
        }
        for (fs::directory_entry const &e : fs::directory_iterator(real / "templates")) {
          // The same again one level down: the other template directories are linked, and the maps
          // directory stays a real one that holds only the file written below.
          if (e.path().filename() != "maps") {
            fs::create_symlink(e.path(), base / "templates" / e.path().filename());
          }
        }
        OrvaTest::writeFile((base / "templates" / "maps" / "equirectangular.map").string(),
                            "Group = Mapping\n  ProjectionName = Orthographic\nEnd_Group\nEnd\n");
        data.AddKeyword(Orva::PvlKeyword("Base", base.string()), Orva::PvlContainer::Replace);
      }

      // The body of a destructor runs before the members are destroyed, so the preference points
      // to the real data area again by the time the temporary directory object goes away.
      ~BaseWithoutDefaultProjection() {
        Orva::Preference::Preferences().FindGroup("DataDirectory").AddKeyword(
            m_saved, Orva::PvlContainer::Replace);
      }

    private:
      OrvaTest::TempDir m_dir;
      Orva::PvlKeyword m_saved;
  };
}

TEST_F(MosaicSceneWidgetTest, CubesWithoutAProjectionSayWhyAndAppearOnceAMapFileIsChosen) {
  // Cubes that are not map-projected, of a named target: their initial projection comes
  // from the default map template.
  auto plainCube = [&](std::string const &name, double lon) {
    std::string path = displays.file(name);
    OrvaTest::writeFootprintCube(path, squareAt(lon, 1));
    Cube cube;
    cube.open(path, "rw");
    cube.deleteGroup("Mapping");
    PvlGroup instrument("Instrument");
    instrument.AddKeyword(PvlKeyword("TargetName", "Mars"));
    cube.putGroup(instrument);
    cube.close();
    return displays.open(path);
  };
  CubeDisplayProperties *a = plainCube("a.cub", 1);
  CubeDisplayProperties *b = plainCube("b.cub", 2);
  ScenePair pair;

  // Without the template's plug-in the scene stays empty and says why in the window,
  // without blocking the loading; a second batch updates the same box.
  std::string const reason = "Unsupported projection, unable to find plugin for [Orthographic]";
  {
    // Limited to this block, so that the map file chosen further down is handled with the real
    // data area.
    BaseWithoutDefaultProjection base;
    ::testing::internal::CaptureStderr();
    pair.add({a});
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find(reason)) << err;
    EXPECT_EQ(nullptr, pair.primary.getProjection());
    EXPECT_TRUE(pair.primary.items().isEmpty());
    QList<QMessageBox *> boxes = pair.primary.findChildren<QMessageBox *>();
    ASSERT_EQ(1, boxes.size());
    EXPECT_EQ("Error", boxes[0]->windowTitle());
    EXPECT_TRUE(boxes[0]->text().contains(QString::fromStdString(reason)))
        << boxes[0]->text().toStdString();
    EXPECT_TRUE(boxes[0]->informativeText().contains("Select Map File"));
    EXPECT_TRUE(boxes[0]->isVisible());
    // The box must be visible without being modal: a modal one would hold up the loading, and this
    // test, until somebody answered it.
    EXPECT_FALSE(boxes[0]->isModal());
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
    // The world view reports on standard error only.
    EXPECT_TRUE(pair.world.findChildren<QMessageBox *>().isEmpty());

    ::testing::internal::CaptureStderr();
    // The output of the second batch is captured and dropped. What matters is that the box is
    // reused and that no exception stays in the list.
    pair.add({b});
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, pair.primary.findChildren<QMessageBox *>().size());
    EXPECT_EQ(0, iException::Count());
  }

  // A map file chosen afterwards projects the cubes already listed, in both scenes, and
  // the box goes.
  OrvaTest::TempDir maps;
  std::string path = maps.file("sinusoidal.map");
  OrvaTest::writeFile(path, "Group = Mapping\n ProjectionName = Sinusoidal\n TargetName = Mars\n"
                            " LatitudeType = Planetocentric\n LongitudeDirection = PositiveEast\n"
                            " LongitudeDomain = 360\n CenterLongitude = 0\nEnd_Group\nEnd\n");
  QSignalSpy changed(&pair.primary, SIGNAL(cubesChanged()));
  {
    GuiTest::Chooser seen;
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(path), &seen));
    pair.permanent.actions()[0]->trigger();
  }
  ASSERT_NE(nullptr, pair.primary.getProjection());
  EXPECT_EQ("Sinusoidal", pair.primary.getProjection()->ProjectionName());
  for (MosaicSceneWidget *scene : {&pair.primary, &pair.world}) {
    // Neither cube had an item until now, yet both appear, in the order in which they were first
    // added.
    EXPECT_EQ(QList<CubeDisplayProperties *>({a, b}), scene->cubeDisplays());
  }
  EXPECT_GE(changed.count(), 1);
  // The box is removed by a deferred deletion, so it can still be found as a child until the event
  // is delivered.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(pair.primary.findChildren<QMessageBox *>().isEmpty());

  // They are added once: a later projection only reprojects them.
  pair.primary.setProjection(OrvaTest::marsMapping("Sinusoidal", 90));
  EXPECT_EQ(2, pair.primary.items().size());
  EXPECT_EQ(2, pair.world.items().size());
}

TEST_F(MosaicSceneWidgetTest, AMapFileThatFailsKeepsTheProjection) {
  OrvaTest::TempDir maps;
  // The three files fail for different reasons: there is no mapping group at all, there is no
  // domain from which to fill in the missing longitude range, or the target has no known radii.
  std::vector<std::pair<std::string, std::string>> cases = {
    {"no mapping group", "Group = Other\n A = 1\nEnd_Group\nEnd\n"},
    {"no domain for a missing range", "Group = Mapping\n ProjectionName = Sinusoidal\n"
                                      " TargetName = Mars\n LatitudeType = Planetocentric\n"
                                      " LongitudeDirection = PositiveEast\n CenterLongitude = 0\n"
                                      "End_Group\nEnd\n"},
    {"unknown target", "Group = Mapping\n ProjectionName = Sinusoidal\n TargetName = Nowhere\n"
                       " LongitudeDomain = 360\nEnd_Group\nEnd\n"},
  };
  ScenePair pair;
  pair.add({displays.mapCube("a.cub", square)});
  // Kept as a pointer, so the checks below require the very same projection object and not just an
  // equal one.
  Projection *before = pair.primary.getProjection();
  for (auto const &c : cases) {
    SCOPED_TRACE(c.first);
    std::string path = maps.file("bad.map");
    OrvaTest::writeFile(path, c.second);
    GuiTest::Shown box;
    // Declared outside the callback because it has to outlive it: the error box opens after the
    // chooser has closed.
    std::unique_ptr<GuiTest::ModalAnswer> boxAnswer;
    {
      GuiTest::ModalAnswer chooser([&](QWidget *modal) {
        QFileDialog *dialog = qobject_cast<QFileDialog *>(modal);
        // If anything other than the chooser opens, it is closed at once; otherwise the test would
        // wait in a modal window for ever.
        if (!dialog) {
          modal->close();
          return;
        }
        // Prepared only now, while the chooser is open, so that it answers the next modal window
        // and not the chooser itself.
        boxAnswer.reset(new GuiTest::ModalAnswer(GuiTest::ModalAnswer::button("OK", &box)));
        dialog->selectFile(QString::fromStdString(path));
        // The slot is protected in QFileDialog, so it is invoked by name.
        QMetaObject::invokeMethod(dialog, "accept");
      });
      pair.permanent.actions()[0]->trigger();
    }
    boxAnswer.reset();
    EXPECT_EQ("Error", box.title);
    EXPECT_TRUE(box.text.startsWith("**")) << box.text.toStdString();
    EXPECT_EQ(before, pair.primary.getProjection());
    EXPECT_EQ(0, iException::Count());
  }

  // A cancelled chooser changes nothing.
  {
    GuiTest::Chooser cancelled;
    // An empty path stands for cancelling the dialog.
    GuiTest::ModalAnswer chooser(GuiTest::ModalAnswer::file("", &cancelled));
    pair.permanent.actions()[0]->trigger();
  }
  EXPECT_EQ(before, pair.primary.getProjection());
}

TEST_F(MosaicSceneWidgetTest, ReprojectionProgressAndACubeThatCannotBeProjected) {
  struct Case { int cubes; int maximum; };
  displays.mapCube("first.cub", square);
  // The maximum is the number of progress steps, not always the number of cubes: 45 cubes take 23
  // steps, which is half of 45 rounded up, while 19 cubes and 1 cube take a step each.
  for (Case c : {Case{45, 23}, Case{19, 19}, Case{1, 1}}) {
    MosaicSceneWidget scene(nullptr);
    QList<CubeDisplayProperties *> list;
    // Opening the same file again gives a separate display, so one file on disk is enough for a
    // list of 45.
    for (int i = 0; i < c.cubes; i++) list << displays.open(displays.file("first.cub"));
    scene.addCubes(list);
    scene.setProjection(OrvaTest::marsMapping("Sinusoidal", 0));
    EXPECT_EQ(0, scene.getProgress()->minimum());
    EXPECT_EQ(c.maximum, scene.getProgress()->maximum()) << c.cubes;
    EXPECT_EQ(c.maximum, scene.getProgress()->value());
    EXPECT_FALSE(scene.getProgress()->isVisible());
    // The first 28 characters are exactly the expected words; whatever follows them in the text is
    // not checked. The scene is called secondary because it is on no tool bar.
    EXPECT_EQ("Reprojecting secondary scene", scene.getProgress()->text().left(28));
  }

  // A corrupt footprint (a vertex without latitude) cannot be split at longitude 180.
  ScenePair pair;
  CubeDisplayProperties *good = displays.mapCube("good.cub", square);
  // The triangle runs from 170 to 190 and so crosses 180. In the first projection it still gets an
  // item, as the count of two shows; the trouble starts with a domain of 180, where it has to be
  // split.
  CubeDisplayProperties *bad = displays.mapCube(
      "bad.cub", "MULTIPOLYGON (((170 0, 190 NaN, 190 0, 170 0)))");
  pair.add({good, bad});
  ASSERT_EQ(2, pair.world.items().size());
  ::testing::internal::CaptureStderr();
  pair.primary.setProjection(OrvaTest::marsMapping("Sinusoidal", 0, "180"));
  std::string err = ::testing::internal::GetCapturedStderr();
  std::string report = "**PROGRAMMER ERROR** The file [bad.cub] is being removed due to not "
                       "being able to project";
  size_t firstReport = err.find(report);
  ASSERT_NE(std::string::npos, firstReport) << err;
  EXPECT_NE(std::string::npos, err.find(report, firstReport + 1)) << err;  // once per scene
  // Searches on behind the second report: two scenes give two reports, and a third would mean that
  // one scene tried the cube again.
  EXPECT_EQ(std::string::npos, err.find(report, err.find(report, firstReport + 1) + 1));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A second round, because destroying objects in the first one may post further deferred
  // deletions.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(QList<CubeDisplayProperties *>({good}), pair.primary.cubeDisplays());
  EXPECT_EQ(QList<CubeDisplayProperties *>({good}), pair.world.cubeDisplays());
}

namespace {
  //! Sends a mouse event with the left button held (or released) to a viewport.
  void mouse(QWidget *viewport, QEvent::Type type, QPoint at) {
    // Qt describes the state after the event, so the button being released no longer counts as
    // held.
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }

  //! The context-menu action of that text for the item.
  QAction *menuAction(QMenu &menu, MosaicSceneItem *item, QString const &text) {
    menu.clear();
    item->fillContextMenu(&menu);
    for (QAction *a : menu.actions()) {
      if (a->text() == text) return a;
    }
    return nullptr;
  }
}

TEST_F(MosaicSceneWidgetTest, BothScenesFollowEveryChangeMadeInEither) {
  ScenePair pair;
  pair.primary.setProjection(OrvaTest::marsMapping("Equirectangular", 180));
  CubeDisplayProperties *a = displays.mapCube("alpha.cub", squareAt(1, 1, 5));
  CubeDisplayProperties *b = displays.mapCube("beta.cub", squareAt(4, 3, 5));
  CubeDisplayProperties *c = displays.mapCube(
      "gamma.cub", "MULTIPOLYGON (((2 6, 3 11, 10 10, 9 5, 2 6)))");
  a->setColor(QColor(230, 60, 60, 60));
  b->setColor(QColor(60, 200, 60, 60));
  c->setColor(QColor(60, 90, 240, 60));
  pair.add({a, b, c});
  QList<CubeDisplayProperties *> all = {a, b, c};
  ASSERT_EQ(all, pair.primary.cubeDisplays());
  ASSERT_EQ(all, pair.world.cubeDisplays());
  QMenu menu;

  // Labels on through each cube's own menu, one in the world view.
  for (CubeDisplayProperties *d : all) {
    // The second cube is switched on from the world view and the others from the primary view, so
    // that both directions are covered.
    MosaicSceneWidget *scene = d == b ? &pair.world : &pair.primary;
    QAction *show = menuAction(menu, scene->cubeToMosaic(d), "Show Label");
    ASSERT_NE(nullptr, show);
    show->trigger();
  }
  for (MosaicSceneWidget *scene : {&pair.primary, &pair.world}) {
    for (CubeDisplayProperties *d : all) {
      for (QGraphicsPolygonItem *polygon : scene->cubeToMosaic(d)->polygonItems()) {
        // The label is the first child of the footprint's polygon.
        EXPECT_TRUE(polygon->childItems().first()->isVisible());
      }
    }
  }
  pair.primary.refit();
  GuiTest::screenshot(&pair.primary, "mosaic-three-footprints");

  // A colour chosen in the world view reaches the primary scene.
  {
    GuiTest::ModalAnswer answer([](QWidget *modal) {
      if (QColorDialog *dialog = qobject_cast<QColorDialog *>(modal)) {
        dialog->setCurrentColor(QColor(250, 200, 0, 90));
        dialog->accept();
      }
      else {
        modal->close();
      }
    });
    menuAction(menu, pair.world.cubeToMosaic(c), "Change Color")->trigger();
  }
  for (MosaicSceneWidget *scene : {&pair.primary, &pair.world}) {
    QGraphicsPolygonItem *polygon = scene->cubeToMosaic(c)->polygonItems().first();
    EXPECT_EQ(QColor(250, 200, 0, 90), polygon->brush().color());
    // The outline takes the chosen colour but stays fully opaque, while the fill keeps the chosen
    // alpha of 90.
    EXPECT_EQ(QColor(250, 200, 0, 255), polygon->pen().color());
  }

  // A rubber band in the primary scene selects alpha and beta in both scenes.
  QWidget *viewport = pair.primary.getView()->viewport();
  // Scene y grows downwards, so the bottom left is the corner at longitude 1, latitude 1. Eight
  // pixels further out the press lands beside the footprint; on it, the press could pick the cube
  // instead of starting a band.
  QPoint from = pair.primary.getView()->mapFromScene(
      pair.primary.cubeToMosaic(a)->boundingRect().bottomLeft()) + QPoint(-8, 8);
  Projection *projection = pair.primary.getProjection();
  // Latitude comes first. The band thus reaches longitude 5, latitude 4: past alpha's corner at
  // (1, 1) and beta's at (4, 3), but short of gamma, whose lowest latitude is 5.
  projection->SetUniversalGround(4, 5);  // inside beta, below gamma's bounding rectangle
  QPoint to = pair.primary.getView()->mapFromScene(
      QPointF(projection->XCoordinate(), -projection->YCoordinate()));
  mouse(viewport, QEvent::MouseButtonPress, from);
  // A first short move, so that the drag is under way before the pointer jumps to the far corner.
  mouse(viewport, QEvent::MouseMove, from + QPoint(20, -20));
  mouse(viewport, QEvent::MouseMove, to);
  GuiTest::screenshot(&pair.primary, "mosaic-rubber-band-selection");
  mouse(viewport, QEvent::MouseButtonRelease, to);
  EXPECT_TRUE(a->getValue(CubeDisplayProperties::Selected).toBool());
  EXPECT_TRUE(b->getValue(CubeDisplayProperties::Selected).toBool());
  EXPECT_FALSE(c->getValue(CubeDisplayProperties::Selected).toBool());
  EXPECT_EQ(QList<CubeDisplayProperties *>({a, b}), pair.world.getSelectedCubes());
  EXPECT_EQ(QList<CubeDisplayProperties *>({a, b}), pair.primary.getSelectedCubes());

  // Deselecting in the world view reaches the primary scene.
  pair.world.getScene()->clearSelection();
  EXPECT_TRUE(pair.primary.getSelectedCubes().isEmpty());
  EXPECT_FALSE(a->getValue(CubeDisplayProperties::Selected).toBool());

  // Stacking order from either scene's menu moves the cube in both.
  menuAction(menu, pair.world.cubeToMosaic(a), "Bring to Front")->trigger();
  for (MosaicSceneWidget *scene : {&pair.primary, &pair.world}) {
    // The cube began at 1 and the highest stood at 3, so the new top is 4, in both scenes alike.
    EXPECT_EQ(4.0, scene->cubeToMosaic(a)->zValue());
    EXPECT_EQ(scene->maximumZ(), scene->cubeToMosaic(a)->zValue());
  }
  menuAction(menu, pair.primary.cubeToMosaic(c), "Send to Back")->trigger();
  for (MosaicSceneWidget *scene : {&pair.primary, &pair.world}) {
    // The minimum counts as 0 while the items are positive, and one below that is -1.
    EXPECT_EQ(-1.0, scene->cubeToMosaic(c)->zValue());
  }
  // Zoom Fit asked in the world view zooms the primary scene to the cube.
  menuAction(menu, pair.world.cubeToMosaic(c), "Zoom Fit")->trigger();
  QRectF seen = shown(pair.primary);
  QRectF cube = pair.primary.cubeToMosaic(c)->boundingRect();
  EXPECT_TRUE(seen.intersects(cube));
  // The margins make the fitted area 1.2 times the cube along one axis; the factor of two leaves
  // room for a view whose shape shows more to the sides.
  EXPECT_LT(seen.width(), 2 * cube.width() + 1e-6);

  // The world view shows where the primary scene looks.
  pair.primary.getView()->scale(3, 3);
  pair.primary.getView()->centerOn(pair.primary.cubeToMosaic(b)->boundingRect().center());
  QGraphicsRectItem *outline = nullptr;
  for (QGraphicsItem *item : pair.world.getScene()->items()) {
    if ((outline = dynamic_cast<QGraphicsRectItem *>(item))) break;
  }
  ASSERT_NE(nullptr, outline);
  QRectF looked = pair.primary.getView()->mapToScene(pair.primary.getView()->rect()).boundingRect();
  // Compared to within two per cent of the width that the primary view shows, since the views
  // scroll by whole pixels.
  EXPECT_NEAR(looked.center().x(), outline->rect().center().x(), 0.02 * looked.width());
  EXPECT_NEAR(looked.width(), outline->rect().width(), 0.02 * looked.width());
  GuiTest::screenshot(&pair.world, "mosaic-world-view-outline");
}
