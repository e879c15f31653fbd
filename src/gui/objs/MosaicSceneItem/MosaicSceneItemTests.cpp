/*
 * Tests the graphics item that draws one cube in a mosaic scene. Every test builds display
 * properties through the fixture and one or more scene widgets, then reads results from the item,
 * its polygon and label children, or pixels grabbed from the viewport. Expected vertices, the
 * split at longitude 180 and grey values come from Python scripts using pyproj, shapely and numpy,
 * so the C++ code is not checked against itself. Tests that click or grab must resize, show and
 * refit the scene before mapping scene points to the viewport. Where object lifetime matters,
 * deferred deletions are delivered by hand.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>
#include <tuple>

#include <gtest/gtest.h>

#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>
#include <geos/io/WKTWriter.h>

#include <QAction>
#include <QGraphicsPolygonItem>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolBar>
#include <QTest>

#include "CubeDisplayProperties.h"
#include "iException.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneTestSupport.h"
#include "MosaicSceneWidget.h"
#include "Projection.h"
#include "SpecialPixel.h"
#include "Stretch.h"

using namespace Orva;

namespace {

  //! Two polygons, the second crossing longitude 180.
  std::string twoPolygons() {
    // The text is a Python expression, not WKT. shapely closes the rings, so each polygon of four
    // corners comes out with five coordinates. The second runs from longitude 170 to 190, which a
    // 0 to 360 map shows in one piece and a -180 to 180 map has to cut.
    return OrvaTest::shapelyWkt(
        "MultiPolygon([Polygon([(10, 5), (10, 15), (30, 15), (30, 5)]),"
        " Polygon([(170, -20), (172, -5), (190, -8), (188, -22)])])");
  }

  class MosaicSceneItemTest : public ::testing::Test {
    protected:
      // Widgets, fonts and pixmaps need a running GUI application, so it has to exist before a
      // test body creates its first scene.
      void SetUp() override { GuiTest::application(); }

      // Flattens a menu to its texts with "-" for a separator, so that one list comparison covers
      // wording, order and grouping.
      static QStringList menuTexts(QMenu &menu) {
        QStringList texts;
        for (QAction *a : menu.actions()) texts << (a->isSeparator() ? "-" : a->text());
        return texts;
      }

      // Returns the first simple text child, or null if the polygon has none. Callers that
      // dereference the result directly rely on the item having given the polygon a label.
      static QGraphicsSimpleTextItem *labelOf(QGraphicsPolygonItem *polygon) {
        for (QGraphicsItem *child : polygon->childItems()) {
          if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(child)) return text;
        }
        return nullptr;
      }

      // Source of the display properties used by the tests. It is a fixture member, so it is
      // destroyed after the scenes and menus local to a test body.
      OrvaTest::Displays displays;
  };
}

TEST_F(MosaicSceneItemTest, AnItemNeedsTheScenesProjection) {
  MosaicSceneWidget scene(nullptr);
  CubeDisplayProperties *a = displays.mapCube("a.cub", "MULTIPOLYGON (((1 1, 1 2, 2 2, 2 1, 1 1)))");
  // No projection has been set on the scene, so the constructor has to throw. The item is built
  // directly here because the error belongs to the constructor, not to the scene's own way of
  // adding cubes.
  OrvaTest::expectError([&] { MosaicSceneItem item(a, &scene); }, iException::UserError,
                        "Parent does not have projection in MosaicWidget");

  // A footprint that cannot be projected takes its display with it.
  scene.setProjection(OrvaTest::marsMapping("Equirectangular", 0, "180"));
  // QPointer turns null when its object is destroyed, which lets the test see the deletion without
  // touching a dangling pointer. The NaN latitude is what makes the projection fail.
  QPointer<CubeDisplayProperties> bad =
      displays.mapCube("bad.cub", "MULTIPOLYGON (((170 0, 190 NaN, 190 0, 170 0)))");
  OrvaTest::expectError([&] { MosaicSceneItem item(bad, &scene); }, iException::IoError,
                        "Could not project the footprint from cube [bad.cub]");
  // No event loop runs in the test, so a deletion requested with deleteLater() stays pending until
  // it is delivered explicitly. Without this line the display would still exist at the check
  // below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(bad.isNull());
}

TEST_F(MosaicSceneItemTest, VerticesAreProjectedToXAndMinusY) {
  std::string wkt = twoPolygons();
  struct Case { std::string name, proj; };
  // The projection name selects the Mars mapping for the scene, and the proj string is the same
  // projection for pyproj. The two must stay in step, as must the radius and centre longitude 180
  // written into the script.
  for (Case c : {Case{"Equirectangular", "+proj=eqc +lat_ts=0 +lat_0=0"},
                 Case{"Sinusoidal", "+proj=sinu"}}) {
    SCOPED_TRACE(c.name);
    MosaicSceneWidget scene(nullptr);
    scene.setProjection(OrvaTest::marsMapping(c.name, 180));
    CubeDisplayProperties *d = displays.mapCube(c.name + ".cub", wkt);
    scene.addCubes({d});
    MosaicSceneItem *item = scene.cubeToMosaic(d);
    ASSERT_EQ(2, item->polygonItems().size());
    // This scene does not use the -180 to 180 domain, so no split copy is made and the polygon
    // crossing 180 stays whole: two footprint polygons give two items.
    EXPECT_EQ(nullptr, item->footprint180());
    EXPECT_EQ(QString::fromStdString(c.name + ".cub"), item->toolTip());

    std::ostringstream script;
    script.precision(17);
    // Prints one line per ring coordinate, polygon by polygon, with y negated because scene y
    // grows downwards while northing grows upwards.
    script << "from pyproj import Proj\nfrom shapely import wkt\n"
              "p = Proj('" << c.proj << " +R=3396190 +lon_0=180 +units=m +no_defs')\n"
              "for poly in wkt.loads('" << wkt << "').geoms:\n"
              "    for lon, lat in poly.exterior.coords:\n"
              "        x, y = p(lon, lat)\n"
              "        print('%.6f %.6f' % (x, -y))\n";
    std::istringstream expected(OrvaTest::python(script.str()));
    // Reading both sequences in step also fixes the order of polygons and vertices, including the
    // closing vertex that shapely repeats at the end of a ring.
    for (QGraphicsPolygonItem *polygon : item->polygonItems()) {
      for (QPointF v : polygon->polygon()) {
        double x, y;
        ASSERT_TRUE(expected >> x >> y);
        EXPECT_NEAR(x, v.x(), 1e-3);
        EXPECT_NEAR(y, v.y(), 1e-3);
      }
    }
    double rest;
    // The extraction must fail here. If it succeeded, pyproj would have produced more vertices
    // than the item drew.
    EXPECT_FALSE(expected >> rest);

    // Each polygon has its own label at the centre of its bounding rectangle.
    for (QGraphicsPolygonItem *polygon : item->polygonItems()) {
      QGraphicsSimpleTextItem *label = labelOf(polygon);
      ASSERT_NE(nullptr, label);
      EXPECT_EQ(QString::fromStdString(c.name + ".cub"), label->text());
      QPointF centre = polygon->polygon().boundingRect().center();
      EXPECT_NEAR(centre.x(), label->pos().x(), 1e-6);
      EXPECT_NEAR(centre.y(), label->pos().y(), 1e-6);
      EXPECT_EQ("Helvetica", label->font().family());
      EXPECT_EQ(10, label->font().pointSize());
      EXPECT_TRUE(label->flags() & QGraphicsItem::ItemIgnoresTransformations);
      EXPECT_TRUE(label->flags() & QGraphicsItem::ItemIsMovable);
      EXPECT_FALSE(label->isVisible());
    }
  }
}

TEST_F(MosaicSceneItemTest, AScene180DomainDrawsTheSplitCopy) {
  std::string wkt = twoPolygons();
  MosaicSceneWidget scene(nullptr);
  scene.setProjection(OrvaTest::marsMapping("Equirectangular", 0, "180"));
  CubeDisplayProperties *d = displays.mapCube("split.cub", wkt);
  scene.addCubes({d});
  MosaicSceneItem *item = scene.cubeToMosaic(d);
  geos::geom::MultiPolygon *split = item->footprint180();
  ASSERT_NE(nullptr, split);

  // shapely's split of the same footprint at longitude 180, the east part moved west:
  // every piece of ours equals one of shapely's, and the areas agree.
  std::string ours = geos::io::WKTWriter().write(split);
  // The eastern part is shifted by -360, so 170 to 190 becomes 170 to 180 and -180 to -170. With
  // the untouched first polygon that makes three pieces. equals() compares shapes, so start vertex
  // and ring direction do not matter. The match runs from our pieces to shapely's; the counts and
  // total area catch a piece that is missing or repeated.
  std::string verdict = OrvaTest::python(
      "from shapely import wkt\nfrom shapely.geometry import box\nfrom shapely.affinity import translate\n"
      "g = wkt.loads('" + wkt + "')\n"
      "west = g.intersection(box(0, -90, 180, 90))\n"
      "east = translate(g.intersection(box(180, -90, 360, 90)), -360)\n"
      "parts = [p for part in (west, east) for p in getattr(part, 'geoms', [part]) if not p.is_empty]\n"
      "mine = list(wkt.loads('" + ours + "').geoms)\n"
      "matched = all(any(m.equals(p) for p in parts) for m in mine)\n"
      "print(len(parts), len(mine), matched, abs(sum(p.area for p in parts) - sum(m.area for m in mine)) < 1e-9)\n");
  EXPECT_EQ("3 3 True True\n", verdict);

  // One polygon item per piece, each on its own side of the map.
  ASSERT_EQ(3, item->polygonItems().size());
  // The map is centred on longitude 0, so the sign of x tells the side. The pieces at 10 to 30 and
  // 170 to 180 count as west of the cut, the one at -180 to -170 as east.
  int west = 0, east = 0;
  for (QGraphicsPolygonItem *polygon : item->polygonItems()) {
    QRectF r = polygon->polygon().boundingRect();
    if (r.left() >= 0) west++;
    if (r.right() <= 0) east++;
  }
  EXPECT_EQ(2, west);
  EXPECT_EQ(1, east);
}

TEST_F(MosaicSceneItemTest, LabelsTurnOnlyOnTallPolygons) {
  MosaicSceneWidget scene(nullptr);
  CubeDisplayProperties *square = displays.mapCube("square.cub",
                                                   "MULTIPOLYGON (((1 1, 1 3, 3 3, 3 1, 1 1)))");
  CubeDisplayProperties *tall = displays.mapCube("tall.cub",
                                                 "MULTIPOLYGON (((5 1, 5 4, 6 4, 6 1, 5 1)))");
  CubeDisplayProperties *wide = displays.mapCube("wide.cub",
                                                 "MULTIPOLYGON (((1 5, 1 6, 4 6, 4 5, 1 5)))");
  // No setProjection() call comes first: the scene must have a projection by the time it builds
  // the items, since their constructor throws without one. The footprints measure 2 x 2, 1 x 3 and
  // 3 x 1, so the square pins the tie, where height equals width and the label stays level.
  scene.addCubes({square, tall, wide});
  EXPECT_EQ(0.0, labelOf(scene.cubeToMosaic(square)->polygonItems()[0])->rotation());
  EXPECT_EQ(90.0, labelOf(scene.cubeToMosaic(tall)->polygonItems()[0])->rotation());
  EXPECT_EQ(0.0, labelOf(scene.cubeToMosaic(wide)->polygonItems()[0])->rotation());
}

TEST_F(MosaicSceneItemTest, StylesFollowTheDisplayProperties) {
  MosaicSceneWidget scene(nullptr);
  CubeDisplayProperties *d = displays.mapCube("a.cub", twoPolygons());
  scene.addCubes({d});
  MosaicSceneItem *item = scene.cubeToMosaic(d);
  // The alpha of 60 separates the two uses of the colour: the fill keeps it, while outline and
  // label are expected fully opaque at 255.
  d->setColor(QColor(10, 150, 250, 60));
  d->setShowLabel(true);

  struct Case {
    std::string name;
    bool fill, outline, label, selectable;
  };
  for (Case c : {Case{"all", true, true, true, true}, Case{"none", false, false, false, false},
                 Case{"outline only", false, true, false, true}}) {
    SCOPED_TRACE(c.name);
    // No events are processed between these setters and the checks, so the item has to restyle
    // itself synchronously when its display changes.
    d->setShowFill(c.fill);
    d->setShowOutline(c.outline);
    d->setShowLabel(c.label);
    scene.setCubesSelectable(c.selectable);
    EXPECT_EQ(c.selectable, bool(item->flags() & QGraphicsItem::ItemIsSelectable));
    for (QGraphicsPolygonItem *polygon : item->polygonItems()) {
      EXPECT_EQ(c.selectable, bool(polygon->flags() & QGraphicsItem::ItemIsSelectable));
      if (c.fill) {
        EXPECT_EQ(Qt::SolidPattern, polygon->brush().style());
        EXPECT_EQ(QColor(10, 150, 250, 60), polygon->brush().color());
      }
      else {
        EXPECT_EQ(Qt::NoBrush, polygon->brush().style());
      }
      if (c.outline) {
        EXPECT_EQ(QColor(10, 150, 250, 255), polygon->pen().color());
        // A cosmetic pen keeps its width in screen pixels at any zoom. A normal pen would be
        // scaled with the view along with the footprint.
        EXPECT_TRUE(polygon->pen().isCosmetic());
      }
      else {
        EXPECT_EQ(Qt::NoPen, polygon->pen().style());
      }
      EXPECT_EQ(c.label, labelOf(polygon)->isVisible());
      EXPECT_EQ(QColor(10, 150, 250, 255), labelOf(polygon)->brush().color());
    }
  }

  // Supported properties: Zooming only in the primary scene.
  for (int p = CubeDisplayProperties::Color; p <= CubeDisplayProperties::ShowOutline; p++) {
    EXPECT_TRUE(d->supports(static_cast<CubeDisplayProperties::Property>(p)));
  }
  EXPECT_TRUE(d->supports(CubeDisplayProperties::ZOrdering));
  EXPECT_FALSE(d->supports(CubeDisplayProperties::Zooming));
  QToolBar bar;
  // Attaching the scene to a tool bar makes it the primary one. The same display is then shown in
  // both scenes, and support for Zooming has to be added to what the first item already declared.
  MosaicSceneWidget primary(nullptr);
  primary.addTo(&bar);
  primary.addCubes({d});
  EXPECT_TRUE(d->supports(CubeDisplayProperties::Zooming));
}

TEST_F(MosaicSceneItemTest, OnlyTheFootprintReactsToTheMouse) {
  MosaicSceneWidget scene(nullptr);
  CubeDisplayProperties *origin = displays.mapCube(
      "origin.cub", "MULTIPOLYGON (((-1 -1, -1 1, 1 1, 1 -1, -1 -1)))");
  // An L over a square: the L's bounding rectangle covers the square, its shape does not.
  CubeDisplayProperties *below = displays.mapCube("below.cub",
                                                  "MULTIPOLYGON (((6 6, 6 8, 8 8, 8 6, 6 6)))");
  CubeDisplayProperties *ell = displays.mapCube(
      "ell.cub", "MULTIPOLYGON (((3 3, 3 10, 5 10, 5 5, 10 5, 10 3, 3 3)))");
  scene.addCubes({origin, below, ell});
  MosaicSceneItem *item = scene.cubeToMosaic(origin);
  // The exact scene origin is reported as outside although the square from -1 to 1 surrounds it,
  // while a point half a unit away is inside. Keep this in mind when picking probe points for
  // contains().
  EXPECT_FALSE(item->contains(QPointF(0, 0)));
  EXPECT_TRUE(item->contains(QPointF(0.5, -0.5)));
  EXPECT_FALSE(item->contains(QPointF(3, -3)));
  EXPECT_TRUE(scene.cubeToMosaic(ell)->boundingRect().contains(QPointF(7, -7)));

  scene.resize(400, 400);
  scene.show();
  scene.refit();
  QWidget *viewport = scene.getView()->viewport();
  // Longitude 7, latitude 7 lies within the L's bounding rectangle of 3 to 10 but outside both
  // arms, so the click has to pass through the L and select the square.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, scene.getView()->mapFromScene(QPointF(7, -7)));
  EXPECT_TRUE(below->getValue(CubeDisplayProperties::Selected).toBool());
  EXPECT_FALSE(ell->getValue(CubeDisplayProperties::Selected).toBool());
  EXPECT_EQ(QList<CubeDisplayProperties *>({below}), scene.getSelectedCubes());

  // Longitude 4, latitude 9 is in the L's upright arm. A plain click replaces the selection, so
  // the square must be deselected in its display properties too, not just in the scene.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, scene.getView()->mapFromScene(QPointF(4, -9)));
  EXPECT_FALSE(below->getValue(CubeDisplayProperties::Selected).toBool());
  EXPECT_TRUE(ell->getValue(CubeDisplayProperties::Selected).toBool());

  // The display's selection reaches the scene.
  below->setSelected(true);
  EXPECT_TRUE(scene.cubeToMosaic(below)->isSelected());
  for (QGraphicsPolygonItem *polygon : scene.cubeToMosaic(below)->polygonItems()) {
    EXPECT_TRUE(polygon->isSelected());
  }
}

TEST_F(MosaicSceneItemTest, TheContextMenuAndAGoneDisplay) {
  QToolBar bar;
  MosaicSceneWidget primary(nullptr);
  primary.addTo(&bar);
  MosaicSceneWidget world(nullptr);
  QPointer<CubeDisplayProperties> d =
      displays.mapCube("menu.cub", "MULTIPOLYGON (((1 1, 1 3, 3 3, 3 1, 1 1)))");
  primary.addCubes({d});
  world.addCubes({d});
  QMenu menu;
  primary.cubeToMosaic(d)->fillContextMenu(&menu);
  // The whole list is compared, separators included, so adding, renaming or moving a menu entry
  // means updating it here.
  EXPECT_EQ(QStringList({"menu.cub", "-", "Change Transparency", "Change Color",
                         "Randomize Color", "Show Label", "Show Unfilled", "Show Cube Data",
                         "Hide Outline", "-", "Zoom Fit", "Bring to Front", "Bring Forward",
                         "Send to Back", "Send Backward", "-", "Close Cube"}),
            menuTexts(menu));
  // The cube name at the top serves as a heading and cannot be triggered.
  EXPECT_FALSE(menu.actions()[0]->isEnabled());

  // Guarded pointers are taken before the trigger because cubeToMosaic() could not be asked for a
  // closed cube afterwards. Closing from one scene's menu must remove the item from the other
  // scene as well.
  QPointer<MosaicSceneItem> primaryItem = primary.cubeToMosaic(d);
  QPointer<MosaicSceneItem> worldItem = world.cubeToMosaic(d);
  menu.actions().last()->trigger();
  // Two rounds, so that deletions scheduled while the first is being delivered are carried out
  // too.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(d.isNull());
  EXPECT_TRUE(primaryItem.isNull());
  EXPECT_TRUE(worldItem.isNull());
  EXPECT_TRUE(primary.items().isEmpty());
  EXPECT_TRUE(world.items().isEmpty());
}

TEST_F(MosaicSceneItemTest, AnItemWithoutItsDisplayOffersNothing) {
  MosaicSceneWidget scene(nullptr);
  CubeDisplayProperties *d = displays.mapCube("gone.cub",
                                              "MULTIPOLYGON (((1 1, 1 3, 3 3, 3 1, 1 1)))");
  MosaicSceneItem *item = scene.addCube(d);
  ASSERT_NE(nullptr, item);
  // With ShowDNs on, painting would normally draw pixels, so the blank image below shows that the
  // missing display is what stops it.
  d->setShowDNs(true);
  // Calls the private slot by name through the meta-object system. Both objects live in this
  // thread, so it runs at once, and the item can be examined in the state between losing its
  // display and being destroyed.
  QMetaObject::invokeMethod(item, "lostCubeDisplay");
  EXPECT_EQ(nullptr, item->cubeDisplay());
  QMenu menu;
  item->fillContextMenu(&menu);
  EXPECT_TRUE(menu.actions().isEmpty());
  EXPECT_EQ(nullptr, item->getStretch());
  EXPECT_EQ(0.0, item->getPixelValue(1, 1));
  QImage image(50, 50, QImage::Format_ARGB32);
  image.fill(0);
  QPainter painter(&image);
  // The style option is null, so paint() has to return before it looks at the option. The image
  // started fully transparent, and an unchanged centre pixel means nothing was drawn.
  item->paint(&painter, nullptr);
  painter.end();
  EXPECT_EQ(0u, image.pixel(25, 25));
  scene.setCubesSelectable(false);
  EXPECT_FALSE(item->flags() & QGraphicsItem::ItemIsSelectable);
}

namespace {
  //! The cube's DN for pixel (s, l) of the DN fixture: specials, out-of-range and plain values.
  double fixtureDn(int s, int l) {
    if (s == 2 && l == 2) return Null;
    if (s == 3 && l == 2) return Lrs;
    if (s == 4 && l == 2) return His;
    if (s == 5 && l == 2) return -5.0;
    if (s == 6 && l == 2) return 300.0;
    return 10.0 * s + 7.0 * l;
  }
}

TEST_F(MosaicSceneItemTest, PixelsAreDrawnThroughTheStretchOfTheWholeCube) {
  MosaicSceneWidget scene(nullptr);
  // A 10 x 10 cube over longitudes 0 to 10 and latitudes 0 to 10, footprint just inside it.
  CubeDisplayProperties *d = displays.mapCube(
      "dn.cub", "MULTIPOLYGON (((0.01 0.01, 0.01 9.99, 9.99 9.99, 9.99 0.01, 0.01 0.01)))",
      0.0, 10.0, 10, 10, fixtureDn);
  scene.addCubes({d});
  // Red cannot be mistaken for a grey value, whose three channels are equal, so a red probe means
  // the pixel was left transparent.
  scene.getView()->setBackgroundBrush(QColor(255, 0, 0));
  scene.resize(420, 420);
  scene.show();
  scene.refit();
  // Fill and outline would tint or cover the pixels being probed.
  d->setShowFill(false);
  d->setShowOutline(false);
  d->setShowDNs(true);

  ::testing::internal::CaptureStderr();
  QImage shot = scene.getView()->viewport()->grab().toImage();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ("", err);
  GuiTest::screenshot(&scene, "mosaic-scene-dns");

  // Probe the centre of every cube pixel and let numpy say what it must show.
  std::ostringstream script;
  // Seventeen significant digits reproduce a double exactly. The script's comparison with NULL and
  // its statistics depend on that.
  script.precision(17);
  script << "import numpy as np\n"
            "NULL = -1.7976931348623149e308\n"
            "dn = np.zeros((10, 10))\n";
  for (int l = 1; l <= 10; l++) {
    for (int s = 1; s <= 10; s++) script << "dn[" << l - 1 << ", " << s - 1 << "] = " << fixtureDn(s, l) << "\n";
  }
  // Special pixels are left out of the statistics, but -5 and 300 stay in. The limits at k = 14.14
  // standard deviations fall outside the data, so lo = -5 and hi = 300. Values are clamped to 0 to
  // 255 before stretching: DN 91 gives (91 + 5) * 255 / 305 = 80.3, shown as grey 80.
  script << "valid = dn[dn > -1.7e308]\n"  // every special pixel lies far below
            "k = 1.0 / np.sqrt(1.0 - 0.995)\n"
            "lo = max(valid.min(), valid.mean() - k * valid.std(ddof=1))\n"
            "hi = min(valid.max(), valid.mean() + k * valid.std(ddof=1))\n"
            "def grey(x, y):\n"
            "    s = int(x + 0.5 + 0.5); l = int(10 - (-y) + 0.5 + 0.5)\n"  // lon = x, lat = -y
            "    v = dn[l - 1, s - 1]\n"
            "    if v == NULL: return -1\n"
            "    v = 0.0 if v < 0 else (255.0 if v > 255 else v)\n"
            "    g = 0.0 if v < lo else (255.0 if v > hi else (v - lo) * 255.0 / (hi - lo))\n"
            "    return int(g) & 255\n";
  std::vector<QPoint> probes;
  for (int l = 1; l <= 10; l++) {
    for (int s = 1; s <= 10; s++) {
      QPoint at = scene.getView()->mapFromScene(QPointF(s - 0.5, -(10 - (l - 0.5))));
      // mapFromScene() rounds to whole viewport pixels. Mapping back gives the scene point the
      // probe really stands for, and the expected grey is worked out there.
      QPointF back = scene.getView()->mapToScene(at);
      probes.push_back(at);
      script << "print(grey(" << back.x() << ", " << back.y() << "))\n";
    }
  }
  std::istringstream expected(OrvaTest::python(script.str()));
  int transparent = 0;
  for (QPoint at : probes) {
    int grey;
    ASSERT_TRUE(expected >> grey);
    QRgb pixel = shot.pixel(at);
    if (grey < 0) {
      // Transparent: the red background shows.
      EXPECT_EQ(qRgb(255, 0, 0), pixel) << at.x() << "," << at.y();
      transparent++;
    }
    else {
      EXPECT_EQ(qRgb(grey, grey, grey), pixel) << at.x() << "," << at.y();
    }
  }
  // Null at (2, 2) is the single transparent pixel; Lrs and His are drawn.
  EXPECT_EQ(1, transparent);

  // The special values and the limits: Lrs, His and -5 show as 0 does, 300 as 255.
  auto at = [&](int s, int l) {
    return qRed(shot.pixel(scene.getView()->mapFromScene(QPointF(s - 0.5, -(10 - (l - 0.5))))));
  };
  Stretch *stretch = scene.cubeToMosaic(d)->getStretch();
  // Truncated and masked like the drawn pixels. With limits -5 and 300, DN 0 becomes 5 * 255 / 305
  // = 4.2, grey 4, and DN 255 becomes 217.4, grey 217, so neither end reaches pure black or white.
  int zero = static_cast<int>(stretch->Map(0.0)) & 255;
  int top = static_cast<int>(stretch->Map(255.0)) & 255;
  EXPECT_EQ(zero, at(3, 2));
  EXPECT_EQ(zero, at(4, 2));
  EXPECT_EQ(zero, at(5, 2));
  EXPECT_EQ(top, at(6, 2));
  // getPixelValue() hands Null through unchanged, so a caller can tell it from data, but turns His
  // into 0 and 300 into 255. The DN is not stretched yet: (7, 3) gives 91.
  EXPECT_EQ(Null, scene.cubeToMosaic(d)->getPixelValue(2, 2));
  EXPECT_EQ(0.0, scene.cubeToMosaic(d)->getPixelValue(4, 2));
  EXPECT_EQ(255.0, scene.cubeToMosaic(d)->getPixelValue(6, 2));
  EXPECT_EQ(10.0 * 7 + 7.0 * 3, scene.cubeToMosaic(d)->getPixelValue(7, 3));

  // A far zoom paints only what the viewport shows, with the same values.
  QPointF centre(7 - 0.5, -(10 - (3 - 0.5)));
  // Must be read before the zoom, because at() maps through the view's current transform while the
  // screenshot keeps the old one.
  int before = at(7, 3);
  scene.getView()->scale(20000, 20000);
  scene.getView()->centerOn(centre);
  QImage far = scene.getView()->viewport()->grab().toImage();
  QRgb middle = far.pixel(scene.getView()->mapFromScene(centre));
  EXPECT_EQ(qRgb(before, before, before), middle);
}

TEST_F(MosaicSceneItemTest, CubesWithoutAValidRangeStillPaint) {
  struct Case { std::string name; double value; bool transparent; };
  // Neither cube offers a range to stretch over: one has no valid pixel at all, and in the other
  // the minimum equals the maximum.
  for (Case c : {Case{"all null", Null, true}, Case{"constant", 7.0, false}}) {
    SCOPED_TRACE(c.name);
    MosaicSceneWidget scene(nullptr);
    CubeDisplayProperties *d = displays.mapCube(
        c.name + ".cub", "MULTIPOLYGON (((0.01 0.01, 0.01 9.99, 9.99 9.99, 9.99 0.01, 0.01 0.01)))",
        0.0, 10.0, 10, 10, [&c](int, int) { return c.value; });
    scene.addCubes({d});
    scene.getView()->setBackgroundBrush(QColor(255, 0, 0));
    scene.resize(200, 200);
    scene.show();
    scene.refit();
    d->setShowFill(false);
    d->setShowOutline(false);
    d->setShowDNs(true);
    ::testing::internal::CaptureStderr();
    QImage shot = scene.getView()->viewport()->grab().toImage();
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    // The point lies on the border between cube pixels, which does no harm because all pixels of
    // the cube hold the same value.
    QRgb pixel = shot.pixel(scene.getView()->mapFromScene(QPointF(5, -5)));
    EXPECT_EQ(c.transparent, pixel == qRgb(255, 0, 0));
    Stretch *stretch = scene.cubeToMosaic(d)->getStretch();
    ASSERT_NE(nullptr, stretch);
    // The fallback stretch has two pairs spanning the whole range of doubles, so any DN falls
    // between its inputs and painting needs no special case.
    EXPECT_EQ(2, stretch->Pairs());
    EXPECT_EQ(-DBL_MAX, stretch->Input(0));
    EXPECT_EQ(DBL_MAX, stretch->Input(1));
    // Falling back must not leave an error behind for a later report to pick up.
    EXPECT_EQ(0, iException::Count());
  }
}
