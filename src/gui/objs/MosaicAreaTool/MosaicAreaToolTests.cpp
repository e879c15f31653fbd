/*
 * Drives the area tool through its fields, buttons, scene clicks and project object, and compares
 * the box it draws with figures worked out separately by numpy and pyproj. The fixture sets a
 * whole-globe projection and finds the tool; a test then writes the fields, presses Update Box
 * through update() and looks at the message box and the polygon. Several checks compare box() with
 * an earlier pointer: the same pointer means that refused input left the drawn box alone. The
 * window tests open a whole mosaic window instead and ask whether the field texts fit, once more
 * in a child process on an X display.
 */
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Distance.h"
#include "iException.h"
#include "MosaicAreaTool.h"
#include "MosaicToolTestSupport.h"
#include "OrvaTestSupport.h"
#include "Projection.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SettingsTestSupport.h"
#include "XvfbDisplay.h"

using namespace Orva;

namespace {

  // Sphere radius in meters for the expected angles; it has to match the 3396190 written into the
  // numpy and pyproj strings.
  double const marsRadius = 3396190.0;

  class MosaicAreaToolTest : public OrvaTest::MosaicToolScene {
    protected:
      void SetUp() override {
        useProjection(-90, 90, -180, 180);
        area = tool<MosaicAreaTool>();
        ASSERT_NE(nullptr, area);
        // The fields are null until the tool bar is built, and setFields() dereferences them, so a
        // failure here stops the test before a crash.
        ASSERT_NE(nullptr, area->fields()[0]);
      }

      // Takes the values as text so that a test can also enter what is no number, such as "abc" or
      // an empty field.
      void setFields(QString lat, QString lon, QString size) {
        area->fields()[0]->setText(lat);
        area->fields()[1]->setText(lon);
        area->fields()[2]->setText(size);
      }

      // Presses Update Box as a user would and returns the message box that came up; title and
      // text are empty when none did.
      GuiTest::Shown update() {
        // The tool bar's buttons work while the tool is active and its bar shown.
        area->activate(true);
        return OrvaTest::withBox([this] { button(area->fields()[0], "Update Box")->click(); });
      }

      //! The box's vertices inverse-projected by pyproj, as "lon lat" lines.
      std::string groundVertices(std::string const &proj) {
        std::ostringstream points;
        // Seventeen significant digits carry a double through the text file unchanged, which the
        // comparisons to 1e-9 degrees rely on.
        points.precision(17);
        // Scene y grows downward while projection y grows northward, so the sign is turned before
        // the inverse projection.
        for (QPointF p : area->box()->polygon()) points << p.x() << " " << -p.y() << "\n";
        OrvaTest::writeFile(dir.file("box.txt"), points.str());
        // +over keeps longitudes from being wrapped into -180 to 180; otherwise a vertex at 360
        // could come back as 0 and the whole-circle box could not be checked.
        return OrvaTest::python(
            "import numpy as np, pyproj\n"
            "s = np.loadtxt('" + dir.file("box.txt") + "')\n"
            "t = pyproj.Transformer.from_crs('" + proj + " +over',\n"
            "    '+proj=longlat +R=3396190 +over', always_xy=True)\n"
            "lon, lat = t.transform(s[:, 0], s[:, 1])\n"
            "for a, b in zip(lon, lat): print(repr(a), repr(b))\n");
      }

      OrvaTest::TempDir dir;
      MosaicAreaTool *area = nullptr;
  };
}

TEST_F(MosaicAreaToolTest, ActionAndToolBar) {
  QAction *action = area->getPrimaryAction();
  EXPECT_EQ("Show Area (a)", action->toolTip());
  EXPECT_EQ(QKeySequence(Qt::Key_A), action->shortcut());
  EXPECT_FALSE(action->icon().isNull());
  EXPECT_TRUE(action->whatsThis().endsWith("<p><b>Shortcut:</b>  a</p> "));
  QWidget *bar = area->fields()[0]->parentWidget();
  QStringList labels;
  for (QLabel *label : bar->findChildren<QLabel *>()) labels << label->text();
  EXPECT_EQ(QStringList({"Latitude", "Longitude", "Size (meters)"}), labels);
  EXPECT_EQ("This is the width and the height of the box",
            bar->findChildren<QLabel *>()[2]->toolTip());
  // Only the size is preset; latitude and longitude stay empty until typed, clicked or restored
  // from a project.
  EXPECT_EQ("", area->fields()[0]->text());
  EXPECT_EQ("10000", area->fields()[2]->text());
}

TEST_F(MosaicAreaToolTest, EquatorBoxAgainstNumpyAndPyproj) {
  setFields("0", "20", "100000");
  EXPECT_EQ("", update().title);
  ASSERT_NE(nullptr, area->box());
  EXPECT_EQ(DBL_MAX, area->box()->zValue());
  EXPECT_EQ(Qt::NoBrush, area->box()->brush().style());

  // On the equator the latitude range is 2 asin(size / 2R); the longitude half-range is
  // asin(sin(size / 2R)) = size / 2R, the same to a few parts in a million.
  QRectF range = area->calcLatLonRange(QPointF(20, 0), Distance(100000, Distance::Meters));
  std::istringstream peer(OrvaTest::python(
      "import numpy as np\nh = 100000 / (2 * 3396190.0)\n"
      "print(repr(np.degrees(2 * np.arcsin(h))), repr(np.degrees(2 * np.arcsin(np.sin(h)))))\n"));
  double latRange, lonRange;
  peer >> latRange >> lonRange;
  EXPECT_NEAR(latRange, range.height(), 1e-12);
  EXPECT_NEAR(lonRange, range.width(), 1e-12);
  // In numbers, h is 0.0147224, so the latitude range is about 1.68712 degrees and the longitude
  // range about 1.68706; the difference of 0.00006 fits the looser tolerance.
  EXPECT_NEAR(range.height(), range.width(), 1e-4);
  EXPECT_NEAR(20 - lonRange / 2, range.x(), 1e-12);
  // The rectangle keeps longitude in x and latitude in y, so top() is the southern edge, here
  // about -0.8436, and bottom() the northern one.
  EXPECT_NEAR(-latRange / 2, range.y(), 1e-12);

  // Closed, about 101 vertices per edge, each on an edge of the range.
  QPolygonF polygon = area->box()->polygon();
  EXPECT_EQ(polygon.first(), polygon.last());
  EXPECT_GE(polygon.size(), 4 * 100);
  // Four edges of 100 to 102 vertices, plus the repeated first one that closes the polygon, give
  // the limits 400 and 409.
  EXPECT_LE(polygon.size(), 4 * 102 + 1);
  std::istringstream in(groundVertices("+proj=eqc +R=3396190 +lon_0=0 +lat_ts=0"));
  double lon, lat;
  int count = 0;
  while (in >> lon >> lat) {
    // A vertex needs to match just one of the four edges, since the other coordinate runs along
    // that edge.
    bool onEdge = std::fabs(lat - range.top()) < 1e-9 || std::fabs(lat - range.bottom()) < 1e-9 ||
                  std::fabs(lon - range.left()) < 1e-9 || std::fabs(lon - range.right()) < 1e-9;
    EXPECT_TRUE(onEdge) << lon << " " << lat;
    count++;
  }
  // Without this count the loop above would also pass if the conversion printed nothing or stopped
  // early.
  EXPECT_EQ(polygon.size(), count);

  // The view centres on the box.
  Projection *p = scene().getProjection();
  p->SetGround(0, 20);
  QPointF c = view()->mapToScene(view()->viewport()->rect().center());
  // Scene units covered by one screen pixel. The view can only be centred to whole pixels, hence
  // the tolerance of two.
  double pixel = 1.0 / view()->transform().m11();
  EXPECT_NEAR(p->XCoordinate(), c.x(), 2 * pixel);
}

TEST_F(MosaicAreaToolTest, PolesRecentreTheBoxWithTheWholeCircle) {
  Distance size(1000000, Distance::Meters);
  // Half the edge as an angle: asin(500000 / 3396190) is about 8.466 degrees, so a centre at 89
  // would reach to 97.466, past the pole.
  double d = std::asin(500000 / marsRadius) * 180 / M_PI;
  struct Case { double lat; double centre; };
  // Each of these boxes reaches a pole, so the centre moves onto it: latitude 89 gives a range
  // from about 81.534 to 98.466.
  for (Case c : {Case{89.0, 90.0}, Case{90.0, 90.0}, Case{-88.5, -90.0}}) {
    QRectF r = area->calcLatLonRange(QPointF(30, c.lat), size);
    EXPECT_NEAR(c.centre - d, r.y(), 1e-12) << c.lat;
    EXPECT_NEAR(2 * d, r.height(), 1e-12) << c.lat;
    // The longitude asked for, 30, no longer matters: around a pole the range is the projection's
    // whole circle, starting at its lowest longitude.
    EXPECT_EQ(-180.0, r.x()) << c.lat;
    EXPECT_EQ(360.0, r.width()) << c.lat;
  }
  useProjection(-90, 90, 0, 360, "Equirectangular", "360");
  // The same rule with longitudes 0 to 360: the circle now starts at 0 instead of -180.
  EXPECT_EQ(0.0, area->calcLatLonRange(QPointF(30, 90), size).x());

  setFields("89", "30", "1000000");
  update();
  ASSERT_NE(nullptr, area->box());
  // The bottom edge runs round the whole circle; beyond the pole nothing maps, so the
  // side edges stop at it.
  std::istringstream in(groundVertices("+proj=eqc +R=3396190 +lon_0=180 +lat_ts=0"));
  double lon, lat, minLon = 1e9, maxLon = -1e9;
  int bottom = 0;
  while (in >> lon >> lat) {
    // Vertices at latitude 81.534 belong to the bottom edge; their extreme longitudes show below
    // that it runs from 0 to 360.
    if (std::fabs(lat - (90 - d)) < 1e-9) {
      bottom++;
      minLon = std::min(minLon, lon);
      maxLon = std::max(maxLon, lon);
    }
    else {
      // Whatever is not on the bottom edge has to lie on a side edge, at longitude 0 or 360 and no
      // higher than the pole.
      EXPECT_TRUE(std::fabs(lon) < 1e-9 || std::fabs(lon - 360) < 1e-9) << lon << " " << lat;
      EXPECT_GT(lat, 90 - d);
      EXPECT_LE(lat, 90 + 1e-9);
    }
  }
  EXPECT_GE(bottom, 100);
  EXPECT_NEAR(0, minLon, 1e-9);
  EXPECT_NEAR(360, maxLon, 1e-6);
  view()->centerOn(area->box()->boundingRect().center());
  GuiTest::screenshot(&scene(), "area-box-at-pole");
}

TEST_F(MosaicAreaToolTest, FieldChecks) {
  struct Case { QString lat, lon, size, text; };
  std::vector<Case> cases = {
    {"", "", "10000", ""},
    {"Null", "10", "10000", ""},
    {"10", "", "10000", ""},
    {"10", "10", "", ""},
    {"95", "10", "10000", "Latitude value must be in the range -90 to 90"},
    {"10", "-", "10000", "Longitude value invalid"},
    {"10", "10", "abc", "Area value invalid"},
    // A zero or infinite size would never advance along the edges.
    {"10", "10", "0", "Area value invalid"},
    {"10", "10", "1e400", "Area value invalid"},
  };
  // A valid box first, so that each refused input below has something it could wrongly replace.
  setFields("5", "5", "10000");
  update();
  QGraphicsPolygonItem *shown = area->box();
  ASSERT_NE(nullptr, shown);
  for (Case const &c : cases) {
    setFields(c.lat, c.lon, c.size);
    GuiTest::Shown box = update();
    EXPECT_EQ(c.text, box.text) << c.lat.toStdString() << "," << c.lon.toStdString() << ","
                                << c.size.toStdString();
    // The first four cases expect no message at all: an empty or "Null" field is passed over
    // quietly, while a wrong value is reported.
    if (!c.text.isEmpty()) {
      EXPECT_EQ("Error", box.title);
    }
    EXPECT_EQ(shown, area->box());
  }

  // Outside the scene: the old box stays.
  setFields("10", "10", "10000");
  useProjection(-60, 60, -60, 60);
  // The projection change draws the box anew from the fields, so the pointer is read again before
  // it serves as the reference.
  shown = area->box();
  ASSERT_NE(nullptr, shown);
  setFields("10", "170", "10000");
  GuiTest::Shown box = update();
  EXPECT_EQ("Cannot Calculate Box", box.title);
  EXPECT_EQ("Lat/Lon not within this view.", box.text);
  EXPECT_EQ(shown, area->box());

  // A negative size is the length's own error, and the old box stays.
  setFields("10", "10", "-5");
  // This error is looked for in the collected error text and not in a message box, so the slot is
  // called directly instead of through update().
  std::string errors = OrvaTest::errorsOf([this] { area->userChangedBox(); });
  EXPECT_NE(std::string::npos, errors.find("Negative distances are not supported")) << errors;
  EXPECT_EQ(shown, area->box());

  button(area->fields()[0], "Clear Box")->click();
  EXPECT_EQ(nullptr, area->box());
}

TEST_F(MosaicAreaToolTest, ClicksAndProjectionChanges) {
  Projection *p = scene().getProjection();
  p->SetGround(12.25, -40.5);
  QPointF point(p->XCoordinate(), -p->YCoordinate());

  // The tool is not active yet, so even a left click must do nothing.
  emit scene().mouseButtonRelease(point, Qt::LeftButton);
  EXPECT_EQ(nullptr, area->box());
  area->activate(true);
  // With the tool active, only the left button places a box; the others must leave the fields
  // untouched as well.
  emit scene().mouseButtonRelease(point, Qt::RightButton);
  emit scene().mouseButtonRelease(point, Qt::MiddleButton);
  EXPECT_EQ(nullptr, area->box());
  EXPECT_EQ("", area->fields()[0]->text());

  emit scene().mouseButtonRelease(point, Qt::LeftButton);
  ASSERT_NE(nullptr, area->box());
  // The click's scene point is turned back into latitude and longitude and stored as text, so the
  // comparison allows for rounding; the size field keeps its preset.
  EXPECT_NEAR(12.25, area->fields()[0]->text().toDouble(), 1e-8);
  EXPECT_NEAR(-40.5, area->fields()[1]->text().toDouble(), 1e-8);
  EXPECT_EQ("10000", area->fields()[2]->text());

  // A projection change redraws the box, also after Clear Box.
  QRectF before = area->box()->boundingRect();
  area->clearBox();
  // clearBox() removes the box but not the field texts, and these are enough to draw it again in
  // the new projection.
  useProjection(-90, 90, -180, 180, "Sinusoidal");
  ASSERT_NE(nullptr, area->box());
  EXPECT_NE(before, area->box()->boundingRect());
}

TEST_F(MosaicAreaToolTest, ProjectObject) {
  PvlObject empty = area->toPvl();
  EXPECT_EQ("MosaicAreaTool", empty.Name());
  // With no box shown the object carries its name and no keywords, so a project records nothing to
  // restore.
  EXPECT_EQ(0, empty.Keywords());

  PvlObject without("MosaicAreaTool");
  without.AddKeyword(PvlKeyword("Latitude", "3"));
  area->fromPvl(without);
  // An object with only some of the keywords is ignored as a whole; the latitude it does hold is
  // not taken over.
  EXPECT_EQ("", area->fields()[0]->text());

  PvlObject saved("MosaicAreaTool");
  saved.AddKeyword(PvlKeyword("Latitude", "3"));
  saved.AddKeyword(PvlKeyword("Longitude", "4"));
  saved.AddKeyword(PvlKeyword("Area", "Null"));
  saved.AddKeyword(PvlKeyword("Visible", "1"));
  area->fromPvl(saved);
  ASSERT_NE(nullptr, area->box());
  PvlObject written = area->toPvl();
  ASSERT_EQ(4, written.Keywords());
  std::vector<std::string> names = {"Latitude", "Longitude", "Area", "Visible"};
  // The saved "Null" area left the preset size in place, so 10000 is what gets written back.
  std::vector<std::string> values = {"3", "4", "10000", "1"};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(names[i], written[i].Name());
    EXPECT_EQ(values[i], std::string(written[i][0]));
  }

  // The texts are restored before Visible is read: a Visible that is no
  // integer leaves them restored and the box as it was.
  PvlObject wrong = saved;
  wrong["Latitude"].SetValue("6");
  wrong["Visible"].SetValue("yes");
  QGraphicsPolygonItem *box = area->box();
  EXPECT_THROW(area->fromPvl(wrong), iException);
  // Empties the stored errors, so that they do not turn up in a later check of error text.
  iException::Clear();
  EXPECT_EQ("6", area->fields()[0]->text());
  EXPECT_EQ(box, area->box());

  // A project cannot hang the load with a zero size.
  PvlObject zero = saved;
  zero["Area"].SetValue("0");
  // Clearing first makes the null check below meaningful: a box could then only come from the load
  // itself.
  area->clearBox();
  GuiTest::Shown shown = OrvaTest::withBox([&] { area->fromPvl(zero); });
  EXPECT_EQ("Area value invalid", shown.text);
  EXPECT_EQ(nullptr, area->box());
}

namespace {
  //! The area tool's fields that do not show their values whole in a new mosaic window.
  std::vector<std::string> cutFieldsOfANewWindow(std::string const &screenshot) {
    GuiTest::application();
    GuiTest::setDataArea();
    // Declared before the window so that it outlives it; the window then starts from a fresh home,
    // not from the settings of an earlier run.
    SettingsTest::FreshHome home;
    MosaicMainWindow window("tilescape");
    window.show();
    QApplication::processEvents();
    MosaicAreaTool *area = OrvaTest::activeSceneTool<MosaicAreaTool>(window, "Show Area (a)");
    // A missing tool or hidden bar is returned as an entry, so that the callers' comparison with
    // an empty list fails with a readable reason.
    if (!area || !area->fields()[2]->isVisible()) return {"no area tool bar"};
    GuiTest::screenshot(&window, screenshot);
    std::vector<std::string> cut = OrvaTest::cutTexts(area->fields());
    // An edge of a thousand kilometres stays whole too.
    area->fields()[2]->setText("1000000");
    QApplication::processEvents();
    for (std::string const &c : OrvaTest::cutTexts({area->fields()[2]})) cut.push_back(c);
    return cut;
  }
}

TEST(MosaicAreaToolWindowTest, FieldsOpenWideEnoughForTheirValues) {
  EXPECT_EQ(cutFieldsOfANewWindow("mosaic-area-tool-bar"), std::vector<std::string>());
}

// Run on a real X display by FieldsOpenWideEnoughOnAnXDisplay.
TEST(MosaicAreaToolWindowTest, FieldsOnAnXDisplayChild) {
  // Skipped in an ordinary run; the variable is set only when the test below starts this one as
  // its child.
  if (!std::getenv("ORVA_AREA_X_CHILD")) GTEST_SKIP() << "run by FieldsOpenWideEnoughOnAnXDisplay";
  EXPECT_EQ(cutFieldsOfANewWindow("mosaic-area-tool-bar-on-x"), std::vector<std::string>());
}

TEST(MosaicAreaToolWindowTest, FieldsOpenWideEnoughOnAnXDisplay) {
  // The child has the variable set and must not start a further server and child.
  if (std::getenv("ORVA_AREA_X_CHILD")) GTEST_SKIP() << "the child itself";
  XTest::XvfbDisplay server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  // The name has to match the child test exactly; a result of 0 means that it passed.
  EXPECT_EQ(server.runTest("MosaicAreaToolWindowTest.FieldsOnAnXDisplayChild", "ORVA_AREA_X_CHILD"),
            0);
}
