// The find tool in a viewer window: its actions, tool-bar widgets and
// dialog; clicks on plain, map-projected, camera and map-projected camera
// cubes centring the linked viewports, with and without "Sync Scale"; the
// pixel diagonal of a projected pixel checked with PROJ and a numpy
// haversine; typed points; the red dot; linking the georeferenced viewports
// and handing the point on through recordPoint.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

#include "FindTool.h"
#include "GeoViewerTestSupport.h"
#include "GroundTab.h"
#include "ImageTab.h"
#include "Camera.h"
#include "SpecialPixel.h"
#include "NavigationToolTestSupport.h"
#include "OrvaTestSupport.h"
#include "ToolPad.h"
#include "UniversalGroundMap.h"

using namespace Orva;
using namespace ShellTest;

namespace {

  // Gives each test a viewer window with the find tool added and chosen. The helpers drive the
  // tool through its dialog as a user would, and work out expected pixels without the viewports'
  // own ground maps.
  class FindToolTest : public NavTest::ViewerFixture {
    protected:
      // The base fixture goes first because the tool takes the window as its parent. The tool is
      // added before the window is shown, and its pad action is triggered last so that later
      // clicks go to this tool.
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        find = new FindTool(window.get());
        find->addTo(window.get());
        show();
        find->padAction()->trigger();
      }

      //! Puts every viewport back at scale 1 around its cube's middle, unlinked.
      void reset() {
        // Scale 1 gives the tests a known start: an expected synced scale is then simply the ratio
        // of two ground distances. An 80 by 80 cube is centred on (40, 40).
        for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) {
          vp->setLinked(false);
          vp->setScale(1.0, vp->cubeSamples() / 2.0, vp->cubeLines() / 2.0);
        }
        // Lets pending events run, so that a test records viewport positions only after things
        // have settled.
        QCoreApplication::processEvents();
      }

      // Selects the Ground page first, because Ok reads only the page on show. setText does not
      // apply the validator, so a test can also enter text that a user could not type.
      void typeGround(const QString &lat, const QString &lon) {
        find->tabWidget()->setCurrentIndex(1);
        find->groundTab()->p_latLineEdit->setText(lat);
        find->groundTab()->p_lonLineEdit->setText(lon);
        button("Ok")->click();
      }

      // The counterpart for an image point. Page 0 is the Image page, and the arguments are sample
      // first, then line.
      void typeImage(const QString &sample, const QString &line) {
        find->tabWidget()->setCurrentIndex(0);
        find->imageTab()->p_sampLineEdit->setText(sample);
        find->imageTab()->p_lineLineEdit->setText(line);
        button("Ok")->click();
      }

      // Finds a dialog button by its exact label, or returns null. The callers use the result
      // without a check, so the labels in the tests have to match those in the dialog.
      QPushButton *button(const QString &text) {
        for (QPushButton *b : find->dialog()->findChildren<QPushButton *>()) {
          if (b->text() == text) return b;
        }
        return nullptr;
      }

      //! The pixel of a ground point in a cube, through a ground map of its own.
      static bool pixelOfGround(MdiCubeViewport *vp, double lat, double lon, QPointF &pixel) {
        // A map of its own leaves the position held by the viewport's ground map alone, and keeps
        // the expected pixel independent of the state the tool has set. On failure the pixel
        // argument is left unchanged.
        UniversalGroundMap map(*vp->cube());
        if (!map.SetUniversalGround(lat, lon)) return false;
        pixel = QPointF(map.Sample(), map.Line());
        return true;
      }

      FindTool *find = nullptr;
  };

  ::testing::AssertionResult near(QPointF a, QPointF b, double scale) {
    // Allows two screen pixels, expressed in cube pixels: about 2 at scale 1, 1 at scale 2 and 4
    // at scale 0.5. Centring works on whole screen pixels, so an exact match cannot be expected;
    // the small constant absorbs rounding.
    double tolerance = 2.0 / scale + 1e-6;
    if (std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x() << "," << a.y() << ") vs (" << b.x()
                                         << "," << b.y() << ") at scale " << scale;
  }

  // Reads numbers separated by white space and stops at the first text that is not one. Callers
  // check the count, because output that is not numeric gives a short or empty list.
  std::vector<double> numbers(const std::string &text) {
    std::istringstream in(text);
    std::vector<double> v;
    double d;
    while (in >> d) v.push_back(d);
    return v;
  }
}


// Checks what the tool builds before any cube is open, then how the first viewport enables the
// controls and the loss of the last one disables them.
TEST_F(FindToolTest, ActionsToolBarAndDialog) {
  QAction *action = find->findAction();
  EXPECT_EQ(action->text(), "&Find Point");
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_F));
  EXPECT_EQ(action->parent(), window.get());
  EXPECT_FALSE(action->icon().isNull());
  EXPECT_FALSE(action->isEnabled());  // no viewport yet
  EXPECT_TRUE(window->getMenu("&Options")->actions().contains(action));

  QAction *pad = find->padAction();
  EXPECT_EQ(pad->parent(), window->toolPad());
  EXPECT_EQ(pad->toolTip(), "Find (F)");
  EXPECT_EQ(pad->shortcut(), QKeySequence(Qt::Key_F));
  EXPECT_EQ(pad->whatsThis(), "<b>Function:</b>  Find a lat/lon or line/sample coordinate in "
                              "this cube.       <p><b>Shortcut:</b>F</p> ");

  // The tool-bar controls, left to right.
  QWidget *bar = find->toolBarWidget();
  ASSERT_NE(bar, nullptr);
  // The order in this list is the expected order on screen; the loop compares the x position of
  // each control with that of the one before it.
  std::vector<QWidget *> order = {find->cubeTypeField(), find->findButton(), find->linkButton(),
                                  find->redDotButton(), find->syncScaleBox()};
  for (size_t i = 0; i < order.size(); i++) {
    ASSERT_NE(order[i], nullptr);
    EXPECT_EQ(order[i]->parentWidget(), bar);
    if (i > 0) {
      EXPECT_LT(order[i - 1]->x(), order[i]->x());
    }
  }
  EXPECT_TRUE(find->cubeTypeField()->isReadOnly());
  EXPECT_EQ(find->cubeTypeField()->toolTip(), "Cube Type");
  // The length covers the whole help text including its markup, so a change of wording means a new
  // number here.
  EXPECT_EQ(find->cubeTypeField()->whatsThis().size(), 254);
  EXPECT_TRUE(find->findButton()->whatsThis().startsWith(
    "<b>Function:</b> Centers all linked viewports to the selected lat/lon."));
  // Only the start of this long text is compared word for word; its length stands for the rest.
  EXPECT_EQ(find->findButton()->whatsThis().size(), 524);
  EXPECT_EQ(find->findButton()->toolTip(), "Find Point");
  EXPECT_EQ(find->linkButton()->toolTip(), "Link Georeferenced Images");
  EXPECT_EQ(find->linkButton()->whatsThis(),
            "<b>Function: </b> Links all open images that have                              "
            "a camera model or are map projections");
  for (QToolButton *b : {find->findButton(), find->linkButton()}) {
    EXPECT_TRUE(b->autoRaise());
    EXPECT_EQ(b->iconSize(), QSize(22, 22));
    EXPECT_FALSE(b->icon().isNull());
  }
  // A QPixmap is null when its file cannot be loaded, so this tests the icon files themselves and
  // not just that the buttons were given icons.
  for (const char *icon : {"/find.png", "/link_valid.png", "/redDot.png"}) {
    EXPECT_FALSE(QPixmap(find->iconDirectory() + icon).isNull()) << icon;
  }
  EXPECT_TRUE(find->redDotButton()->isCheckable());
  EXPECT_TRUE(find->redDotButton()->isChecked());
  EXPECT_EQ(find->redDotButton()->toolTip(), "Hide red dot");
  EXPECT_EQ(find->syncScaleBox()->text(), "Sync Scale");
  EXPECT_TRUE(find->syncScaleBox()->isChecked());
  EXPECT_EQ(find->syncScaleBox()->toolTip(), "Synchronize Scale");
  EXPECT_EQ(find->syncScaleBox()->whatsThis(),
            "<b>Function:</b> Syncronizes the scale of all linked viewports.");

  // The dialog: its title, tabs, fields and buttons.
  QDialog *dialog = find->dialog();
  EXPECT_EQ(dialog->parent(), window.get());
  EXPECT_EQ(dialog->windowTitle(), "Find Latitude/Longitude Coordinate");
  ASSERT_EQ(find->tabWidget()->count(), 2);
  EXPECT_EQ(find->tabWidget()->tabText(0), "Image");
  EXPECT_EQ(find->tabWidget()->tabText(1), "Ground");
  EXPECT_EQ(find->tabWidget()->widget(0), find->imageTab());
  EXPECT_EQ(find->tabWidget()->widget(1), find->groundTab());
  auto lat = qobject_cast<const QDoubleValidator *>(find->groundTab()->p_latLineEdit->validator());
  ASSERT_NE(lat, nullptr);
  EXPECT_EQ(lat->bottom(), -90.0);
  EXPECT_EQ(lat->top(), 90.0);
  EXPECT_EQ(lat->decimals(), 99);
  // The longitude field is only required to have a validator for doubles; its range is not checked
  // here.
  EXPECT_NE(qobject_cast<const QDoubleValidator *>(find->groundTab()->p_lonLineEdit->validator()),
            nullptr);
  // Without a validator, the sample field takes whatever is typed.
  EXPECT_EQ(find->imageTab()->p_sampLineEdit->validator(), nullptr);
  // The fields are still empty because updateTool leaves them alone while no point is recorded.
  for (QLineEdit *f : {find->groundTab()->p_latLineEdit, find->groundTab()->p_lonLineEdit,
                       find->imageTab()->p_sampLineEdit, find->imageTab()->p_lineLineEdit}) {
    EXPECT_EQ(f->text(), "");
  }
  QStringList buttons;
  for (QPushButton *b : dialog->findChildren<QPushButton *>()) buttons << b->text();
  EXPECT_EQ(buttons, QStringList({"Ok", "Record Point", "Close"}));

  // Nothing is recorded at construction; the dot is shown.
  for (double v : {find->sample(), find->line(), find->latitude(), find->longitude()}) {
    EXPECT_EQ(v, DBL_MAX);
  }
  EXPECT_TRUE(find->dotShown());

  // The button and the menu action show the dialog; Close hides it.
  open(NavTest::cube(dir.file("plain.cub"), 40, 30, 1), 200, 200);
  EXPECT_TRUE(action->isEnabled());
  find->findButton()->click();
  EXPECT_TRUE(dialog->isVisible());
  button("Close")->click();
  EXPECT_FALSE(dialog->isVisible());
  action->trigger();
  EXPECT_TRUE(dialog->isVisible());

  // Losing the last viewport disables the tool's controls and closes the dialog.
  window->workspace()->closeAllSubWindows();
  // Runs the pending events, so that the closing has taken effect before the controls are
  // examined.
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(action->isEnabled());
  EXPECT_FALSE(find->findButton()->isEnabled());
  EXPECT_FALSE(find->linkButton()->isEnabled());
  EXPECT_FALSE(find->syncScaleBox()->isEnabled());
  // The tool-bar widget is off without a viewport; the red-dot button itself stays enabled.
  EXPECT_TRUE(find->redDotButton()->isEnabledTo(bar));
  // isEnabledTo leaves out the state of the bar itself. It therefore shows that the tool disabled
  // this button, which isEnabled alone could not tell from a disabled bar.
  EXPECT_FALSE(find->findButton()->isEnabledTo(bar));
  EXPECT_EQ(find->cubeTypeField()->text(), "None");
}

// Opens one cube of each kind, then returns to each in turn, so that the type field is checked
// both on opening and on a change of viewport.
TEST_F(FindToolTest, CubeTypeAndTheControlsFollowTheCurrentViewport) {
  std::string cam = GeoTest::cameraCube(dir.file("camera.cub"));
  double lat, lon;
  // The ground point under one camera pixel becomes the middle of the map cubes, so that the cubes
  // cover common ground.
  ASSERT_TRUE(GeoTest::groundOf(cam, 30.5, 30.5, lat, lon));
  PvlGroup mapping = GeoTest::mappingAround(lat, lon, 60, 60, 100.0);
  struct Kind {
    const char *name;
    std::string path;
    const char *type;
  };
  // The plain cube comes first on purpose: with one viewport open, linking and syncing must be
  // off, and from the second cube on they must be enabled.
  std::vector<Kind> kinds = {
    {"plain", NavTest::cube(dir.file("plain.cub"), 40, 30, 1), "None"},
    {"projected", GeoTest::mapCube(dir.file("map.cub"), 60, 60, mapping), "Projection"},
    {"camera", cam, "Camera"},
    {"both", GeoTest::bothCube(dir.file("both.cub"), mapping), "Both"},
  };
  std::vector<MdiCubeViewport *> views;
  for (const Kind &k : kinds) {
    SCOPED_TRACE(k.name);
    views.push_back(open(k.path, 200, 200));
    EXPECT_EQ(find->cubeTypeField()->text(), k.type);
    // Linking and syncing need a second viewport.
    EXPECT_EQ(find->linkButton()->isEnabled(), views.size() > 1);
    EXPECT_EQ(find->syncScaleBox()->isEnabled(), views.size() > 1);
    EXPECT_TRUE(find->findButton()->isEnabled());
  }
  // No cube is opened in this loop, so the text can only be right if activating a viewport updates
  // the tool.
  for (size_t i = 0; i < kinds.size(); i++) {
    activate(views[i]);
    EXPECT_EQ(find->cubeTypeField()->text(), kinds[i].type) << kinds[i].name;
  }
}

/**
 * A click on the current viewport over every kind of cube, with the other
 * viewports linked or not and "Sync Scale" on or off. The viewport "bystander"
 * is never linked: it never moves and never shows the dot.
 */
TEST_F(FindToolTest, AClickCentresEveryViewportLinkedWithTheCurrentOne) {
  std::string cam = GeoTest::cameraCube(dir.file("camera.cub"));
  double lat0, lon0;
  ASSERT_TRUE(GeoTest::groundOf(cam, 30.5, 30.5, lat0, lon0));
  // A square pixel with this side has a diagonal of 100 m, as the two squared sides add up to 100
  // squared. Away from the equator the diagonal is shorter, but the ratio between the fine and
  // coarse maps stays 2.
  const double r = 100.0 / std::sqrt(2.0);
  MdiCubeViewport *plain = open(NavTest::cube(dir.file("plain.cub"), 80, 80, 1), 200, 200);
  MdiCubeViewport *fine =
    open(GeoTest::mapCube(dir.file("fine.cub"), 80, 80, GeoTest::mappingAround(lat0, lon0, 80, 80, r)),
         200, 200);
  MdiCubeViewport *coarse = open(
    GeoTest::mapCube(dir.file("coarse.cub"), 80, 80, GeoTest::mappingAround(lat0, lon0, 80, 80, 2 * r)),
    200, 200);
  MdiCubeViewport *camera = open(cam, 200, 200);
  MdiCubeViewport *both =
    open(GeoTest::bothCube(dir.file("both.cub"), GeoTest::mappingAround(lat0, lon0, 60, 60, r)), 200,
         200);
  MdiCubeViewport *bystander = open(
    GeoTest::mapCube(dir.file("by.cub"), 80, 80, GeoTest::mappingAround(lat0, lon0, 80, 80, r)),
    200, 200);
  std::vector<MdiCubeViewport *> all = {plain, fine, coarse, camera, both, bystander};
  const char *names[] = {"plain", "fine", "coarse", "camera", "both", "bystander"};

  struct Case {
    MdiCubeViewport *current;
    bool linked;
    bool sync;
  };
  std::vector<Case> cases;
  // Four current viewports, linked or not, synced or not, give 16 cases. The coarse map and the
  // bystander are never current.
  for (MdiCubeViewport *current : {plain, fine, camera, both}) {
    for (bool linked : {true, false}) {
      for (bool sync : {true, false}) cases.push_back({current, linked, sync});
    }
  }
  for (const Case &c : cases) {
    // The position in the list selects the name shown when a case fails.
    int ci = (int) (std::find(all.begin(), all.end(), c.current) - all.begin());
    SCOPED_TRACE(std::string(names[ci]) + (c.linked ? " linked" : " unlinked") +
                 (c.sync ? " sync" : " no sync"));
    // Each case starts from the same scales and links, as the case before it has moved, zoomed and
    // linked the viewports.
    reset();
    activate(c.current);
    ASSERT_EQ(find->cubeViewport(), c.current);
    if (c.linked) {
      for (MdiCubeViewport *vp : all) {
        if (vp != bystander) vp->setLinked(true);
      }
    }
    find->syncScaleBox()->setChecked(c.sync);
    // Kept to show afterwards that a viewport outside the link, or one that cannot map the point,
    // has not moved at all.
    std::vector<QPointF> before;
    for (MdiCubeViewport *vp : all) before.push_back(middle(vp));

    QPoint at(115, 90);
    // Has to be read before the click. The click centres the viewport, after which the same screen
    // position lies over another cube pixel.
    QPointF clicked = under(c.current, at.x(), at.y());
    apply(c.current->viewport(), {click(at.x(), at.y())});

    bool image = c.current == plain;
    double lat = DBL_MAX, lon = DBL_MAX;
    if (image) {
      // Exact comparison is intended: the recorded pair is the converted click itself, with
      // nothing computed in between. The ground pair has to stay unset.
      EXPECT_EQ(find->sample(), clicked.x());
      EXPECT_EQ(find->line(), clicked.y());
      EXPECT_EQ(find->latitude(), DBL_MAX);
      EXPECT_EQ(find->longitude(), DBL_MAX);
    }
    else {
      // A fresh ground map on the same cube repeats the conversion the tool makes, so the latitude
      // and longitude can be compared exactly as well.
      UniversalGroundMap map(*c.current->cube());
      ASSERT_TRUE(map.SetImage(clicked.x(), clicked.y()));
      lat = map.UniversalLatitude();
      lon = map.UniversalLongitude();
      EXPECT_EQ(find->latitude(), lat);
      EXPECT_EQ(find->longitude(), lon);
      EXPECT_EQ(find->sample(), DBL_MAX);
      EXPECT_EQ(find->line(), DBL_MAX);
    }
    // For the plain cube both coordinates are unset and this distance is invalid. It is not used
    // in that case, since only ground points lead to a scale ratio.
    Distance reference = find->distancePerPixel(c.current, lat, lon);

    for (size_t i = 0; i < all.size(); i++) {
      MdiCubeViewport *vp = all[i];
      SCOPED_TRACE(names[i]);
      // The same rule the tool applies: the current viewport takes part in any case, the others
      // only when both they and the current one are linked.
      bool withCurrent = vp == c.current || (c.linked && vp != bystander);
      QPointF target;
      bool moves = false;
      double scale = 1.0;
      // An image point is centred at the same sample and line in each linked viewport, map and
      // camera cubes included, and their scales stay at 1.
      if (withCurrent && image) {
        target = clicked;
        moves = true;
      }
      else if (withCurrent && vp->universalGroundMap()) {
        // The plain cube has no ground map and drops out before this. A cube that has one but does
        // not cover the point must not move either.
        moves = pixelOfGround(vp, lat, lon, target);
        // The ratio needs no further factor, because reset() left the current viewport at scale 1.
        if (moves && c.sync) scale = find->distancePerPixel(vp, lat, lon) / reference;
      }
      if (moves) {
        EXPECT_NEAR(vp->scale(), scale, 1e-9);
        EXPECT_TRUE(near(middle(vp), target, vp->scale()));
        int x, y;
        // Converted after the centring, so this is where the dot has to be now and not where the
        // click was made.
        vp->cubeToViewport(target.x(), target.y(), x, y);
        EXPECT_TRUE(GeoTest::dotAt(vp, x, y));
      }
      else {
        // Both comparisons are exact: a viewport that is left alone must not have been set again,
        // even to nearly the same place.
        EXPECT_EQ(vp->scale(), 1.0);
        EXPECT_EQ(middle(vp), before[i]);
      }
      if (!withCurrent) {
        EXPECT_EQ(GeoTest::redPixels(vp), 0);
      }
    }
    // The current viewport keeps its own scale: the ratio is 1.
    EXPECT_EQ(c.current->scale(), 1.0);
    // Follows from the two map resolutions: each coarse pixel spans twice the ground, so it is
    // drawn twice as large. It holds for ground points with linked viewports and syncing on, which
    // is what the condition selects.
    if (c.sync && c.linked && !image) {
      EXPECT_NEAR(coarse->scale() / fine->scale(), 2.0, 1e-6);
    }
  }
}

// A click on a cube with a ground map that finds no ground there must clear the old point without
// falling back to the image pair.
TEST_F(FindToolTest, AClickOffTheBodyRecordsNothing) {
  OrvaTest::CameraCube past = GeoTest::framing();
  past.boresightSample = 10000.5;  // every pixel looks past the limb
  MdiCubeViewport *camera = open(GeoTest::cameraCube(dir.file("past.cub"), past), 200, 200);
  MdiCubeViewport *map =
    open(GeoTest::mapCube(dir.file("map.cub"), 60, 60, GeoTest::mappingAround(0.0, 0.0, 60, 60, 100.0)),
         200, 200);
  // A point recorded before is forgotten by the click.
  activate(map);
  // Records a real ground point first; without it, the unset values checked later could simply be
  // those from construction.
  apply(map->viewport(), {click(120, 90)});
  ASSERT_NE(find->latitude(), DBL_MAX);

  // Returns the map viewport to its middle and unlinks it, after which both are linked so that a
  // wrongly kept point would move the map as well.
  reset();
  camera->setLinked(true);
  map->setLinked(true);
  activate(camera);
  QPointF mapMiddle = middle(map), cameraMiddle = middle(camera);
  apply(camera->viewport(), {click(150, 60)});
  for (double v : {find->sample(), find->line(), find->latitude(), find->longitude()}) {
    EXPECT_EQ(v, DBL_MAX);
  }
  EXPECT_EQ(middle(map), mapMiddle);
  EXPECT_EQ(middle(camera), cameraMiddle);
  // The map showed a dot before this click, so zero red pixels also proves that the linked
  // viewports were repainted.
  EXPECT_EQ(GeoTest::redPixels(camera), 0);
  EXPECT_EQ(GeoTest::redPixels(map), 0);
  QSignalSpy spy(find, &FindTool::recordPoint);
  button("Record Point")->click();
  // With no point recorded there is no pixel to hand on, so the button must not emit.
  EXPECT_EQ(spy.count(), 0);
  // With nothing recorded the dialog's fields keep their text.
  find->imageTab()->p_sampLineEdit->setText("kept");
  find->groundTab()->p_latLineEdit->setText("kept too");
  // Called directly to show that an update without a point writes neither pair of fields.
  find->updateTool();
  EXPECT_EQ(find->imageTab()->p_sampLineEdit->text(), "kept");
  EXPECT_EQ(find->groundTab()->p_latLineEdit->text(), "kept too");
}

/**
 * Two projected viewports whose pixel diagonals at the point are 100 m and
 * 200 m: the corners' ground points from PROJ, the diagonal by a numpy
 * haversine on the sphere, and the synced scale the ratio of the two.
 */
TEST_F(FindToolTest, SyncScaleComparesProjectedPixelDiagonals) {
  const double r = 100.0 / std::sqrt(2.0);
  const double R = GeoTest::MarsRadius;
  PvlGroup fineMap = GeoTest::mappingAround(0.0, 10.0, 80, 80, r);
  PvlGroup coarseMap = GeoTest::mappingAround(0.0, 10.0, 80, 80, 2 * r);
  MdiCubeViewport *fine = open(GeoTest::mapCube(dir.file("fine.cub"), 80, 80, fineMap), 260, 260);
  MdiCubeViewport *coarse =
    open(GeoTest::mapCube(dir.file("coarse.cub"), 80, 80, coarseMap), 260, 260);
  fine->setLinked(true);
  coarse->setLinked(true);
  activate(fine);
  // Typing the point instead of clicking gives coordinates that do not depend on the viewport, so
  // the same numbers can be put into the script below.
  typeGround("0.001", "10.002");
  // Exact, because the typed text and the literal here are parsed to the same double.
  EXPECT_EQ(find->latitude(), 0.001);
  EXPECT_EQ(find->longitude(), 10.002);

  // The peer: each pixel's corners around the point, inverted by PROJ, and the haversine.
  std::ostringstream py;
  // Seventeen significant digits carry a double through text without loss, so the script works
  // with the same map corners as the cubes.
  py.precision(17);
  // The script projects the point and turns it into a pixel position in which whole numbers are
  // pixel centres. An offset of half a pixel from the map's corner gives sample 1, and going back
  // with ds = -0.5 gives the corner itself. The two opposite pixel corners are then inverted to
  // ground points, and the haversine gives the distance between them.
  py << "import numpy as np\nfrom pyproj import Transformer\n"
     << "R = " << R << "\n"
     << "t = Transformer.from_crs('+proj=eqc +R=' + repr(R) + ' +lon_0=0 +lat_ts=0 +type=crs', "
        "'+proj=longlat +R=' + repr(R) + ' +type=crs', always_xy=True)\n"
     << "f = Transformer.from_crs('+proj=longlat +R=' + repr(R) + ' +type=crs', "
        "'+proj=eqc +R=' + repr(R) + ' +lon_0=0 +lat_ts=0 +type=crs', always_xy=True)\n"
     << "def diagonal(x0, y0, res):\n"
     << "    x, y = f.transform(10.002, 0.001)\n"
     << "    s, l = (x - x0) / res + 0.5, (y0 - y) / res + 0.5\n"
     << "    c = []\n"
     << "    for ds in (-0.5, 0.5):\n"
     << "        lon, lat = t.transform(x0 + (s + ds - 0.5) * res, y0 - (l + ds - 0.5) * res)\n"
     << "        c.append((np.radians(lat), np.radians(lon)))\n"
     << "    (p1, l1), (p2, l2) = c\n"
     << "    h = np.sin((p2 - p1) / 2) ** 2 + np.cos(p1) * np.cos(p2) * np.sin((l2 - l1) / 2) ** 2\n"
     << "    return 2 * R * np.arcsin(np.sqrt(h))\n"
     << "a = diagonal(" << fineMap["UpperLeftCornerX"][0] << ", " << fineMap["UpperLeftCornerY"][0]
     << ", " << r << ")\n"
     << "b = diagonal(" << coarseMap["UpperLeftCornerX"][0] << ", "
     << coarseMap["UpperLeftCornerY"][0] << ", " << 2 * r << ")\n"
     << "print(repr(a), repr(b), repr(b / a))\n";
  std::vector<double> peer = numbers(OrvaTest::python(py.str()));
  // The values are indexed below, so a script that failed or printed something else has to stop
  // the test here.
  ASSERT_EQ(peer.size(), 3u);
  // First confirms that the script itself gives the lengths the map was built for; only then is it
  // used to judge the tool.
  EXPECT_NEAR(peer[0], 100.0, 1e-3);
  EXPECT_NEAR(peer[1], 200.0, 1e-3);
  EXPECT_NEAR(find->distancePerPixel(fine, 0.001, 10.002).GetMeters(), peer[0], 1e-6);
  EXPECT_NEAR(find->distancePerPixel(coarse, 0.001, 10.002).GetMeters(), peer[1], 1e-6);

  // The current viewport is divided by its own distance, so its scale does not change at all.
  EXPECT_EQ(fine->scale(), 1.0);
  // The scale is checked twice: closely against the script's ratio, and more loosely against the
  // nominal 2.
  EXPECT_NEAR(coarse->scale(), peer[2], 1e-9);
  EXPECT_NEAR(coarse->scale(), 2.0, 1e-6);
  QPointF pixel;
  for (MdiCubeViewport *vp : {fine, coarse}) {
    ASSERT_TRUE(pixelOfGround(vp, 0.001, 10.002, pixel));
    EXPECT_TRUE(near(middle(vp), pixel, vp->scale()));
    int x, y;
    vp->cubeToViewport(pixel.x(), pixel.y(), x, y);
    EXPECT_TRUE(GeoTest::dotAt(vp, x, y));
  }
  // Tiling puts both viewports in view for the picture. The events are run and both are checked as
  // loaded before it is taken.
  window->workspace()->tileSubWindows();
  QCoreApplication::processEvents();
  EXPECT_TRUE(loaded(fine));
  EXPECT_TRUE(loaded(coarse));
  GuiTest::screenshot(window.get(), "FindTool-linked-projected-viewports");

  // From the coarse one at scale 2 the fine one goes to half of it: 1.
  activate(coarse);
  typeGround("0.001", "10.002");
  // This covers the factor for the current scale: 100 m over 200 m is 0.5, times the current scale
  // of 2 gives 1. The ratio alone would leave the fine map at 0.5.
  EXPECT_NEAR(fine->scale(), 1.0, 1e-9);

  // Invalid distances: no ground map, a special value, unset values, a latitude past the pole.
  MdiCubeViewport *plain = open(NavTest::cube(dir.file("plain.cub"), 40, 40, 1), 200, 200);
  EXPECT_FALSE(find->distancePerPixel(plain, 0.0, 10.0).Valid());
  EXPECT_FALSE(find->distancePerPixel(fine, Null, 10.0).Valid());
  EXPECT_FALSE(find->distancePerPixel(fine, 0.0, DBL_MAX).Valid());
  // 95 is an ordinary number and passes the tests for special and unset values, so here it is the
  // ground map that has to refuse it.
  EXPECT_FALSE(find->distancePerPixel(fine, 95.0, 10.0).Valid());
  EXPECT_FALSE(find->distancePerPixel(nullptr, 0.0, 10.0).Valid());
}

// Mixes the two ways of measuring a pixel: the camera viewport uses its resolution and the map
// viewport its pixel diagonal, and the synced scale has to be the quotient of the two.
TEST_F(FindToolTest, SyncScaleFromACameraComparesItsResolutionWithTheDiagonal) {
  std::string cam = GeoTest::cameraCube(dir.file("camera.cub"));
  double lat0, lon0;
  ASSERT_TRUE(GeoTest::groundOf(cam, 30.5, 30.5, lat0, lon0));
  MdiCubeViewport *map = open(
    GeoTest::mapCube(dir.file("map.cub"), 80, 80, GeoTest::mappingAround(lat0, lon0, 80, 80, 50.0)),
    200, 200);
  MdiCubeViewport *camera = open(cam, 200, 200);
  map->setLinked(true);
  camera->setLinked(true);
  activate(camera);
  // Read before the click, since centring moves another cube pixel under this position.
  QPointF clicked = under(camera, 90, 110);
  apply(camera->viewport(), {click(90, 110)});

  // The camera's own pixel resolution there, through a camera of its own.
  UniversalGroundMap own(*camera->cube());
  ASSERT_TRUE(own.SetImage(clicked.x(), clicked.y()));
  double resolution = own.GetCamera()->PixelResolution();
  EXPECT_NEAR(find->distancePerPixel(camera, find->latitude(), find->longitude()).GetMeters(),
              resolution, 1e-6);
  // A 50 m pixel's diagonal is about 70.7 m at these latitudes' cosine.
  double diagonal = find->distancePerPixel(map, find->latitude(), find->longitude()).GetMeters();
  double c = std::cos(find->latitude() * M_PI / 180.0);
  // One degree of longitude shrinks with the cosine of the latitude, so the pixel measures 50 m by
  // 50 m times c on the ground. At the equator the diagonal is 70.7 m; at 60 degrees, with c =
  // 0.5, it would be 55.9 m.
  EXPECT_NEAR(diagonal, 50.0 * std::sqrt(1.0 + c * c), 1e-3);
  // The camera is at scale 1, so the quotient is the whole expected scale.
  EXPECT_NEAR(map->scale(), diagonal / resolution, 1e-9);
  EXPECT_EQ(camera->scale(), 1.0);

  // Unchecked: each keeps its own scale.
  reset();
  map->setLinked(true);
  camera->setLinked(true);
  // A scale other than 1 is set so that keeping it can be told apart from being put back to the
  // default or matched to the camera.
  map->setScale(0.5);
  find->syncScaleBox()->setChecked(false);
  activate(camera);
  apply(camera->viewport(), {click(90, 110)});
  EXPECT_EQ(map->scale(), 0.5);
  QPointF pixel;
  ASSERT_TRUE(pixelOfGround(map, find->latitude(), find->longitude(), pixel));
  // The point is still centred although the scale is not synced. At scale 0.5 the two allowed
  // screen pixels amount to four cube pixels.
  EXPECT_TRUE(near(middle(map), pixel, 0.5));
}

// Follows one recorded point through typed text, a change of viewport and a cube without a ground
// map, checking each time which fields are filled and which are blank.
TEST_F(FindToolTest, TypedPointsAndTheFieldsThatFollowThem) {
  PvlGroup mapping = GeoTest::mappingAround(0.0, 0.0, 60, 60, 1000.0);
  MdiCubeViewport *map = open(GeoTest::mapCube(dir.file("map.cub"), 60, 60, mapping), 200, 200);
  MdiCubeViewport *plain = open(NavTest::cube(dir.file("plain.cub"), 60, 60, 1), 200, 200);
  plain->setLinked(true);
  map->setLinked(true);
  QLineEdit *latField = find->groundTab()->p_latLineEdit;
  QLineEdit *lonField = find->groundTab()->p_lonLineEdit;
  QLineEdit *sampField = find->imageTab()->p_sampLineEdit;
  QLineEdit *lineField = find->imageTab()->p_lineLineEdit;
  // The same format as the tool's fields, so the expected texts agree digit for digit.
  auto g6 = [](double v) { return QString::number(v, 'g', 6); };

  // Empty and non-numeric ground entries read 0.
  activate(map);
  struct Entry {
    const char *lat, *lon;
  };
  // Neither "abc" nor the incomplete exponent "1e" converts to a number, so both count as 0, just
  // as an empty field does.
  for (Entry e : std::vector<Entry>{{"", ""}, {"abc", "1e"}}) {
    SCOPED_TRACE(std::string(e.lat) + "/" + e.lon);
    typeGround(e.lat, e.lon);
    EXPECT_EQ(find->latitude(), 0.0);
    EXPECT_EQ(find->longitude(), 0.0);
    EXPECT_EQ(find->sample(), DBL_MAX);
    EXPECT_EQ(latField->text(), "0");
    EXPECT_EQ(lonField->text(), "0");
    // The point at the middle of the map: the sample and line fields show its pixel.
    EXPECT_EQ(sampField->text(), g6(30.5));
    EXPECT_EQ(lineField->text(), g6(30.5));
    EXPECT_TRUE(near(middle(map), QPointF(30.5, 30.5), 1.0));
  }

  // An image point on the map shows its ground point; the plain viewport centres on it too.
  typeImage("12.25", "40");
  EXPECT_EQ(find->sample(), 12.25);
  EXPECT_EQ(find->line(), 40.0);
  // The latitude shown in the field is derived for display only. The recorded ground pair stays
  // unset, which is why the plain viewport can follow the image pair.
  EXPECT_EQ(find->latitude(), DBL_MAX);
  UniversalGroundMap own(*map->cube());
  ASSERT_TRUE(own.SetImage(12.25, 40.0));
  EXPECT_EQ(latField->text(), g6(own.UniversalLatitude()));
  EXPECT_EQ(lonField->text(), g6(own.UniversalLongitude()));
  EXPECT_EQ(sampField->text(), "12.25");
  EXPECT_EQ(lineField->text(), "40");
  EXPECT_TRUE(near(middle(map), QPointF(12.25, 40.0), 1.0));
  EXPECT_TRUE(near(middle(plain), QPointF(12.25, 40.0), 1.0));

  // On the plain viewport the ground fields empty.
  activate(plain);
  // Activating the plain viewport is enough to update the fields. The point is still recorded, but
  // this cube has no ground map to derive a latitude and longitude from.
  EXPECT_EQ(latField->text(), "");
  EXPECT_EQ(lonField->text(), "");
  EXPECT_EQ(sampField->text(), "12.25");

  // A ground point typed with the plain viewport current moves only viewports with a ground map.
  reset();
  plain->setLinked(true);
  map->setLinked(true);
  activate(plain);
  QPointF plainMiddle = middle(plain);
  typeGround("0.2", "-0.3");
  EXPECT_EQ(find->latitude(), 0.2);
  EXPECT_EQ(find->longitude(), -0.3);
  // The current viewport itself stays put, because its cube cannot map a ground point, while the
  // linked map viewport still centres on it.
  EXPECT_EQ(middle(plain), plainMiddle);
  QPointF pixel;
  ASSERT_TRUE(pixelOfGround(map, 0.2, -0.3, pixel));
  // Scale 1 is expected even with syncing on: the current cube gives no valid distance, so the map
  // keeps its own scale.
  EXPECT_TRUE(near(middle(map), pixel, 1.0));
  EXPECT_EQ(sampField->text(), "");  // the plain viewport cannot map it
  EXPECT_EQ(lineField->text(), "");
  EXPECT_EQ(latField->text(), "0.2");
  EXPECT_EQ(lonField->text(), "-0.3");
  // Each update writes the fields from the recorded point again.
  sampField->setText("edited");
  find->updateTool();
  EXPECT_EQ(sampField->text(), "");
}

// Checks that the signal carries viewport coordinates and is sent only when the current cube can
// place the recorded point.
TEST_F(FindToolTest, RecordPointHandsOnThePixelInTheCurrentViewport) {
  std::string cam = GeoTest::cameraCube(dir.file("camera.cub"));
  double lat0, lon0;
  ASSERT_TRUE(GeoTest::groundOf(cam, 30.5, 30.5, lat0, lon0));
  MdiCubeViewport *camera = open(cam, 200, 200);
  MdiCubeViewport *plain = open(NavTest::cube(dir.file("plain.cub"), 60, 60, 1), 200, 200);
  QSignalSpy spy(find, &FindTool::recordPoint);

  // Nothing recorded: nothing to hand on.
  activate(camera);
  button("Record Point")->click();
  EXPECT_EQ(spy.count(), 0);

  // A ground point inside the camera's image.
  double lat, lon;
  ASSERT_TRUE(GeoTest::groundOf(cam, 20.0, 35.0, lat, lon));
  // Written with 17 digits so that the typed text reads back as the same doubles. The six digits
  // used in the fields could land on a slightly different pixel.
  typeGround(QString::number(lat, 'g', 17), QString::number(lon, 'g', 17));
  button("Record Point")->click();
  ASSERT_EQ(spy.count(), 1);
  QPointF pixel;
  ASSERT_TRUE(pixelOfGround(camera, lat, lon, pixel));
  int x, y;
  // The point has been centred by now, so the expected position is worked out with the viewport as
  // it stood when the button was clicked.
  camera->cubeToViewport(pixel.x(), pixel.y(), x, y);
  // takeFirst also removes the signal from the spy, so the next count starts from zero again.
  EXPECT_EQ(spy.takeFirst().at(0).toPoint(), QPoint(x, y));

  // A ground point outside the camera's image emits nothing.
  typeGround(QString::number(lat0 + 5.0, 'g', 17), QString::number(lon0, 'g', 17));
  // The point is recorded even though this cube cannot show it. The missing signal below therefore
  // comes from the failed look-up and not from an empty point.
  EXPECT_EQ(find->latitude(), lat0 + 5.0);
  button("Record Point")->click();
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(find->imageTab()->p_sampLineEdit->text(), "");

  // An image point on the plain viewport.
  activate(plain);
  typeImage("10.5", "20.5");
  button("Record Point")->click();
  ASSERT_EQ(spy.count(), 1);
  // The plain cube has no ground map, so the recorded sample and line are converted directly.
  plain->cubeToViewport(10.5, 20.5, x, y);
  EXPECT_EQ(spy.takeFirst().at(0).toPoint(), QPoint(x, y));
}

// Linking is decided by the ground map alone, and the dot depends on both the button and the
// links.
TEST_F(FindToolTest, LinkingGeoreferencedViewportsAndTheRedDot) {
  std::string cam = GeoTest::cameraCube(dir.file("camera.cub"));
  MdiCubeViewport *plain = open(NavTest::cube(dir.file("plain.cub"), 60, 60, 1), 200, 200);
  MdiCubeViewport *map = open(
    GeoTest::mapCube(dir.file("map.cub"), 60, 60, GeoTest::mappingAround(0.0, 0.0, 60, 60, 100.0)),
    200, 200);
  MdiCubeViewport *camera = open(cam, 200, 200);
  plain->setLinked(true);  // linked by the user, but without a ground map
  find->linkButton()->click();
  // The button sets the link state of each viewport instead of only adding links, so a link made
  // by hand is taken away from a cube without a ground map.
  EXPECT_FALSE(plain->isLinked());
  EXPECT_TRUE(map->isLinked());
  EXPECT_TRUE(camera->isLinked());
  // A second click gives the same result: the button does not toggle the links.
  find->linkButton()->click();
  EXPECT_TRUE(map->isLinked());

  // The dot in the current viewport, hidden and shown by its button.
  activate(map);
  apply(map->viewport(), {click(100, 100)});
  EXPECT_GT(GeoTest::redPixels(map), 0);
  // The plain viewport was unlinked above, so no dot may appear there.
  EXPECT_EQ(GeoTest::redPixels(plain), 0);
  find->redDotButton()->click();
  EXPECT_FALSE(find->dotShown());
  EXPECT_FALSE(find->redDotButton()->isChecked());
  EXPECT_EQ(find->redDotButton()->toolTip(), "Show red dot");
  // Hiding must take effect in the same click, which needs the repaint at the end of the slot.
  EXPECT_EQ(GeoTest::redPixels(map), 0);
  find->redDotButton()->click();
  EXPECT_TRUE(find->dotShown());
  EXPECT_TRUE(find->redDotButton()->isChecked());
  EXPECT_EQ(find->redDotButton()->toolTip(), "Hide red dot");
  int x, y;
  QPointF at = under(map, 100, 100);
  map->cubeToViewport(at.x(), at.y(), x, y);
  EXPECT_TRUE(GeoTest::dotAt(map, x, y));
  // A small ring around the point, drawn with a pen 3 pixels wide, and nothing elsewhere.
  int near = 0;
  for (int dy = -6; dy <= 6; dy++) {
    for (int dx = -6; dx <= 6; dx++) {
      if (!GeoTest::red(map, x + dx, y + dy)) continue;
      near++;
      // The outline reaches 2 pixels from the point and half of the 3 pixel pen adds 1.5, so red
      // may extend 3.5 pixels, rounded up to 4 here.
      EXPECT_LE(std::abs(dx), 4) << dx << "," << dy;
      EXPECT_LE(std::abs(dy), 4) << dx << "," << dy;
    }
  }
  EXPECT_GE(near, 16);
  // A full block of 7 by 7 pixels is the upper limit. The range leaves room for how the rounded
  // corners are drawn.
  EXPECT_LE(near, 49);
  // The total for the viewport equals the count around the point, so no old dot remains elsewhere.
  EXPECT_EQ(GeoTest::redPixels(map), near);

  // The current viewport changes: the dot follows the viewports linked with it only.
  map->setLinked(false);
  activate(camera);
  EXPECT_EQ(GeoTest::redPixels(map), 0);
}


// Checks both pages of the dialog for fields that are cut off. An empty list means that none was
// found.
TEST_F(FindToolTest, DialogOpensWithItsFieldsWhole) {
  find->dialog()->show();
  QApplication::processEvents();
  EXPECT_EQ(std::vector<std::string>(), GuiTest::cutFields(find->dialog()));
  QTabWidget *tabs = find->dialog()->findChild<QTabWidget *>();
  ASSERT_NE(tabs, nullptr);
  // The Ground page is hidden at first and gets its final layout when shown, so it is brought to
  // the front and events are run before it is checked.
  tabs->setCurrentIndex(1);
  QApplication::processEvents();
  EXPECT_EQ(std::vector<std::string>(), GuiTest::cutFields(find->dialog()));
}
