/*
 * Tests MosaicFindTool on a projected scene, first alone and then inside the full mosaic window.
 * Typed points go through the two fields and the Go to Point button, while clicks are imitated by
 * emitting the scene's release signal. Both routes use the scene's one projection and the tool's
 * single spot, so the checks compare the spot, the field texts and the view centre after each
 * step. The last test saves and reopens real projects to see that empty fields stay empty.
 */
#include <cfloat>
#include <memory>

#include <gtest/gtest.h>

#include <QAction>
#include <QDoubleValidator>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "FindSpotGraphicsItem.h"
#include "iException.h"
#include "MosaicFindTool.h"
#include "MosaicMainWindow.h"
#include "MosaicSceneTestSupport.h"
#include "MosaicToolTestSupport.h"
#include "OrvaTestSupport.h"
#include "Projection.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SettingsTestSupport.h"

using namespace Orva;

namespace {

  //! The primary scene over latitudes -60 to 60 and longitudes -60 to 60 with its find tool.
  class MosaicFindToolTest : public OrvaTest::MosaicToolScene {
    protected:
      // The projection must be set before points are converted. A non-null latitude field shows
      // that the tool-bar widget has been built. If either check fails, googletest skips the test
      // body.
      void SetUp() override {
        useProjection(-60, 60, -60, 60);
        find = tool<MosaicFindTool>();
        ASSERT_NE(nullptr, find);
        ASSERT_NE(nullptr, find->latitudeField());
      }

      //! The scene point of a ground point.
      QPointF scenePoint(double lat, double lon) {
        // Follows the tool's own conversion: projection y grows upwards and scene y downwards,
        // hence the minus sign. SetGround() also moves the current point of the projection that
        // the tool uses.
        Projection *p = scene().getProjection();
        EXPECT_TRUE(p->SetGround(lat, lon));
        return QPointF(p->XCoordinate(), -p->YCoordinate());
      }

      // Enters a point and presses Go to Point, returning the message box that appeared. Its title
      // is empty if there was none. setText() is not held back by a validator, so texts that could
      // not be typed can be tried as well.
      GuiTest::Shown go(QString lat, QString lon) {
        find->latitudeField()->setText(lat);
        find->longitudeField()->setText(lon);
        // The tool bar's buttons work while the tool is active and its bar shown.
        find->activate(true);
        // The click runs inside withBox() because a warning is modal and would otherwise block the
        // test.
        return OrvaTest::withBox([this] { button(find->latitudeField(), "Go to Point")->click(); });
      }

      MosaicFindTool *find = nullptr;
  };
}

TEST_F(MosaicFindToolTest, ActionAndToolBar) {
  QAction *action = find->getPrimaryAction();
  EXPECT_EQ("Find (f)", action->toolTip());
  EXPECT_EQ(QKeySequence(Qt::Key_F), action->shortcut());
  EXPECT_FALSE(action->icon().isNull());
  EXPECT_TRUE(action->whatsThis().startsWith("<b>Function:</b>  Find a specific latitude/longitude"));
  EXPECT_TRUE(action->whatsThis().endsWith("<p><b>Shortcut:</b>  f</p> "));
  EXPECT_EQ("MosaicFindTool", find->projectPvlObjectName());

  QWidget *bar = find->latitudeField()->parentWidget();
  QHBoxLayout *layout = qobject_cast<QHBoxLayout *>(bar->layout());
  ASSERT_NE(nullptr, layout);
  EXPECT_EQ(0, layout->contentsMargins().left());
  // Two labels, two fields, two buttons and the closing spacer make seven items.
  ASSERT_EQ(7, layout->count());
  EXPECT_EQ("Latitude", qobject_cast<QLabel *>(layout->itemAt(0)->widget())->text());
  EXPECT_EQ(find->latitudeField(), layout->itemAt(1)->widget());
  EXPECT_EQ("Longitude", qobject_cast<QLabel *>(layout->itemAt(2)->widget())->text());
  EXPECT_EQ(find->longitudeField(), layout->itemAt(3)->widget());
  EXPECT_EQ("Go to Point", qobject_cast<QPushButton *>(layout->itemAt(4)->widget())->text());
  EXPECT_EQ("Clear Point", qobject_cast<QPushButton *>(layout->itemAt(5)->widget())->text());
  EXPECT_NE(nullptr, layout->itemAt(6)->spacerItem());
}

// Covers the order of the checks: latitude text, longitude text, then position. For "-91" with
// "abc" both fields are wrong, and only the latitude is reported.
TEST_F(MosaicFindToolTest, FieldValidationWarnings) {
  struct Case { QString lat, lon, title, text; };
  std::vector<Case> cases = {
    {"90.5", "0", "Error", "Latitude value must be in the range -90 to 90"},
    {"", "0", "Error", "Latitude value must be in the range -90 to 90"},
    {"-91", "abc", "Error", "Latitude value must be in the range -90 to 90"},
    {"10", "abc", "Error", "Longitude value must be a double"},
    {"10", "", "Error", "Longitude value must be a double"},
    // Accepted by the fields; the projection places 90 outside this scene.
    {"90", "0", "Point Not Found", "Lat/Lon not within this view."},
    {"0", "1e6", "Point Not Found", "Lat/Lon not within this view."},
  };
  // No case places a spot, so the pointer must still be null after each one, whichever box was
  // shown.
  for (Case const &c : cases) {
    GuiTest::Shown shown = go(c.lat, c.lon);
    EXPECT_EQ(c.title, shown.title) << c.lat.toStdString() << " " << c.lon.toStdString();
    EXPECT_EQ(c.text, shown.text) << c.lat.toStdString() << " " << c.lon.toStdString();
    EXPECT_EQ(nullptr, find->findSpot());
  }
}

TEST_F(MosaicFindToolTest, GoToPointMarksAndRecentresAndKeepsTheSpotWhenNotFound) {
  // Calculated before the button is pressed. The tool repeats the same conversion from the same
  // numbers, which is why the spot's centre can be compared exactly.
  QPointF expected = scenePoint(20, 30);
  EXPECT_EQ("", go("20", "30").title);
  ASSERT_NE(nullptr, find->findSpot());
  EXPECT_EQ(expected, find->findSpot()->centre());
  EXPECT_EQ(scene().getScene(), find->findSpot()->scene());
  EXPECT_EQ(DBL_MAX, find->findSpot()->zValue());
  EXPECT_EQ(Qt::NoPen, find->findSpot()->pen().style());
  EXPECT_EQ(QColor(Qt::red), find->findSpot()->brush().color());
  // The width of one screen pixel in scene units. A view scrolls in whole pixels, so its centre
  // can only come close to the point, and two pixels are allowed.
  double pixel = 1.0 / view()->transform().m11();
  EXPECT_NEAR(expected.x(), centre().x(), 2 * pixel);
  EXPECT_NEAR(expected.y(), centre().y(), 2 * pixel);

  FindSpotGraphicsItem *first = find->findSpot();
  // Latitude 80 passes the field's range of -90 to 90 but lies beyond the scene's limit of 60. The
  // unchanged pointer shows that the old spot was kept and not rebuilt.
  EXPECT_EQ("Point Not Found", go("80", "30").title);
  EXPECT_EQ(first, find->findSpot());

  // A second point replaces the spot: one spot in the scene.
  go("-10", "-20");
  int spots = 0;
  // Counts in the scene and not through the tool, since the tool knows only its latest spot and a
  // leftover one would go unnoticed.
  for (QGraphicsItem *item : scene().getScene()->items()) {
    if (dynamic_cast<FindSpotGraphicsItem *>(item)) spots++;
  }
  EXPECT_EQ(1, spots);

  find->activate(true);
  button(find->latitudeField(), "Clear Point")->click();
  EXPECT_EQ(nullptr, find->findSpot());
  // A second clear, with no spot left, must simply return.
  find->clearPoint();
}

TEST_F(MosaicFindToolTest, LeftClicksWhileActiveMarkWithoutRecentring) {
  QPointF point = scenePoint(12.5, -33.25);
  // Starts inactive with known texts, so that an ignored click can be told from one that rewrites
  // the fields.
  find->activate(false);
  find->latitudeField()->setText("1");
  find->longitudeField()->setText("2");

  emit scene().mouseButtonRelease(point, Qt::LeftButton);
  EXPECT_EQ(nullptr, find->findSpot());
  EXPECT_EQ("1", find->latitudeField()->text());

  find->activate(true);
  // The tool is active now, so only the button can be the reason that these two clicks do nothing.
  emit scene().mouseButtonRelease(point, Qt::RightButton);
  emit scene().mouseButtonRelease(point, Qt::MiddleButton);
  EXPECT_EQ(nullptr, find->findSpot());

  // Unlike Go to Point, a click must not move the view, so the centre is compared exactly and
  // without a pixel allowance.
  QPointF before = centre();
  emit scene().mouseButtonRelease(point, Qt::LeftButton);
  ASSERT_NE(nullptr, find->findSpot());
  EXPECT_EQ(point, find->findSpot()->centre());
  EXPECT_EQ(before, centre());
  // The coordinates come back through the projection and are written with 10 significant digits,
  // so a result like 12.4999999999 reads "12.5". The tolerance covers what that rounding leaves.
  EXPECT_NEAR(12.5, find->latitudeField()->text().toDouble(), 1e-8);
  EXPECT_NEAR(-33.25, find->longitudeField()->text().toDouble(), 1e-8);
  // With sign and decimal point removed, only digits are left to count.
  EXPECT_LE(find->latitudeField()->text().remove('-').remove('.').size(), 10);

  // Outside the scene rectangle nothing changes.
  FindSpotGraphicsItem *spot = find->findSpot();
  // Far outside the scene rectangle the click is dropped before the projection is asked, so the
  // spot remains the same object.
  emit scene().mouseButtonRelease(view()->sceneRect().bottomRight() + QPointF(1e6, 1e6),
                                  Qt::LeftButton);
  EXPECT_EQ(spot, find->findSpot());
}

TEST_F(MosaicFindToolTest, TheSpotStaysEightPixelsAtEveryZoom) {
  go("10", "10");
  ASSERT_NE(nullptr, find->findSpot());
  for (double factor : {1.0, 8.0, 0.125}) {
    view()->scale(factor, factor);
    FindSpotGraphicsItem *spot = find->findSpot();
    // The rectangle is held in scene units, so the test recalculates it for the current scale
    // before measuring it in screen pixels. The allowance of one pixel covers rounding.
    spot->setRect(spot->calcRect());
    QSize size = pixels(spot->rect());
    EXPECT_NEAR(8, size.width(), 1) << factor;
    EXPECT_NEAR(8, size.height(), 1) << factor;
    if (factor != 1.0) GuiTest::screenshot(&scene(), factor > 1 ? "find-spot-zoomed-in"
                                                                 : "find-spot-zoomed-out");
  }

  // A spot at the scene origin is never seen.
  FindSpotGraphicsItem origin(QPointF(0, 0), &scene());
  EXPECT_TRUE(origin.rect().isEmpty());
}

TEST_F(MosaicFindToolTest, ProjectObject) {
  PvlObject none = find->toPvl();
  EXPECT_EQ("MosaicFindTool", none.Name());
  // The order is checked as well as the names: Latitude, Longitude, Visible.
  ASSERT_EQ(3, none.Keywords());
  EXPECT_EQ("Latitude", none[0].Name());
  EXPECT_EQ("Longitude", none[1].Name());
  EXPECT_EQ("Visible", none[2].Name());
  EXPECT_EQ("0", std::string(none["Visible"][0]));

  // Visible 0 only fills the fields.
  PvlObject fields("MosaicFindTool");
  fields.AddKeyword(PvlKeyword("Latitude", "15.5"));
  fields.AddKeyword(PvlKeyword("Longitude", "-7"));
  fields.AddKeyword(PvlKeyword("Visible", "0"));
  find->fromPvl(fields);
  EXPECT_EQ("15.5", find->latitudeField()->text());
  EXPECT_EQ("-7", find->longitudeField()->text());
  EXPECT_EQ(nullptr, find->findSpot());

  fields["Visible"].SetValue("1");
  // Visible 1 makes the restore run the same path as the Go to Point button, reading the point
  // from the fields just filled. The point must lie inside the scene, or a message box would open.
  find->fromPvl(fields);
  ASSERT_NE(nullptr, find->findSpot());
  EXPECT_EQ(scenePoint(15.5, -7), find->findSpot()->centre());
  PvlObject shown = find->toPvl();
  EXPECT_EQ("15.5", std::string(shown["Latitude"][0]));
  EXPECT_EQ("-7", std::string(shown["Longitude"][0]));
  EXPECT_EQ("1", std::string(shown["Visible"][0]));

  PvlObject missing("MosaicFindTool");
  // These two are valid, so the missing Visible is the only cause of the error.
  missing.AddKeyword(PvlKeyword("Latitude", "1"));
  missing.AddKeyword(PvlKeyword("Longitude", "2"));
  EXPECT_THROW(find->fromPvl(missing), iException);
  iException::Clear();
  PvlObject wrong = fields;
  wrong["Visible"].SetValue("yes");
  EXPECT_THROW(find->fromPvl(wrong), iException);
  iException::Clear();

  // The fields are filled before Visible is read, so they hold the object's
  // texts when Visible fails, and the spot stays.
  struct Case {
    char const *what;
    bool withVisible;
  };
  // Both ways for Visible to fail are tried, as an unreadable value and as an absent keyword. The
  // outcome must be the same.
  for (Case const &c : {Case{"Visible no integer", true}, Case{"Visible missing", false}}) {
    SCOPED_TRACE(c.what);
    PvlObject failing("MosaicFindTool");
    failing.AddKeyword(PvlKeyword("Latitude", "20"));
    failing.AddKeyword(PvlKeyword("Longitude", "-3"));
    if (c.withVisible) failing.AddKeyword(PvlKeyword("Visible", "yes"));
    // Puts back texts that differ from the failing object's, so each round proves that the fields
    // were filled anew.
    find->latitudeField()->setText("15.5");
    find->longitudeField()->setText("-7");
    EXPECT_THROW(find->fromPvl(failing), iException);
    iException::Clear();
    EXPECT_EQ("20", find->latitudeField()->text());
    EXPECT_EQ("-3", find->longitudeField()->text());
    ASSERT_NE(nullptr, find->findSpot());
    // The spot still marks 15.5, -7 although the fields now read 20, -3: a failed restore can
    // leave fields and spot apart.
    EXPECT_EQ(scenePoint(15.5, -7), find->findSpot()->centre());
  }
}

TEST_F(MosaicFindToolTest, WithoutToolBarWidgetTheProjectObjectChangesNothing) {
  // Constructed directly and never asked for its tool-bar widget, so both field pointers are null.
  MosaicFindTool bare(&scene());
  PvlObject obj = bare.toPvl();
  EXPECT_EQ("", std::string(obj["Latitude"][0]));
  EXPECT_EQ("0", std::string(obj["Visible"][0]));
  PvlObject fields("MosaicFindTool");
  fields.AddKeyword(PvlKeyword("Latitude", "1"));
  fields.AddKeyword(PvlKeyword("Longitude", "2"));
  fields.AddKeyword(PvlKeyword("Visible", "1"));
  bare.fromPvl(fields);
  EXPECT_EQ(nullptr, bare.findSpot());
  // Returns at the null fields, before any message box could open, so no box has to be answered
  // here.
  bare.getUserGroundPoint();
  EXPECT_EQ(nullptr, bare.findSpot());
}


namespace {
  //! The mosaic window with its current mosaic in reach.
  class FindWindow : public MosaicMainWindow {
    public:
      // Gives the tests access to the inherited controller, which they need in order to wait for a
      // load to finish.
      FindWindow() : MosaicMainWindow("tilescape") {}
      using MosaicMainWindow::controller;

      //! The find tool of the primary scene, made active through its tool-pad button.
      MosaicFindTool *activeFind() {
        MosaicFindTool *find = nullptr;
        // A window can hold more than one find tool, and only one whose tool bar was built has a
        // latitude field. The result is null if none has.
        for (MosaicFindTool *t : findChildren<MosaicFindTool *>()) {
          if (t->latitudeField()) find = t;
        }
        for (QAction *a : findChild<QToolBar *>("Tool Pad")->actions()) {
          // The tool-pad button is recognised by its tool tip, so this text must match the one set
          // in getPrimaryAction().
          if (a->toolTip() == "Find (f)") a->trigger();
        }
        QApplication::processEvents();
        return find;
      }
  };
}

TEST(MosaicFindToolWindowTest, FieldsLeftEmptyReopenEmptyFromAProject) {
  GuiTest::application();
  GuiTest::setDataArea();
  SettingsTest::FreshHome home;
  OrvaTest::TempDir dir;
  QString cube = QString::fromStdString(dir.file("a.cub"));
  OrvaTest::writeFootprintCube(cube.toStdString(), "MULTIPOLYGON (((1 1, 1 5, 4 5, 4 1, 1 1)))");
  OrvaTest::attachCameraStatistics(cube.toStdString(), {{"Resolution", {1, 2, 3, 0}}});

  // A new shown window that has opened the file through the File menu's entry, and its
  // find tool made active.
  struct Opened {
    // The window owns the tool, so the tool pointer is valid only as long as this struct holds the
    // window.
    std::unique_ptr<FindWindow> window;
    MosaicFindTool *find;
  };
  auto openIn = [](QString const &entry, QString const &file) {
    Opened opened{std::unique_ptr<FindWindow>(new FindWindow), nullptr};
    opened.window->show();
    OrvaTest::chooseIn(*opened.window, entry, file);
    // Loading must be finished before the tool is looked up, as the fields are read straight after
    // this function returns.
    OrvaTest::waitIdle(opened.window->controller());
    opened.find = opened.window->activeFind();
    return opened;
  };

  // Typed into the fields as a user types, or left empty; saved and reopened in a new window.
  struct Case { QString lat, lon; };
  int n = 0;
  // Both fields empty, then each one alone, so that a fault in one field's handling cannot hide
  // behind the other.
  for (Case const &c : {Case{"", ""}, Case{"2.5", ""}, Case{"", "3"}}) {
    SCOPED_TRACE("latitude [" + c.lat.toStdString() + "] longitude [" + c.lon.toStdString() + "]");
    // Every case writes its own project: p0.mos, p1.mos and p2.mos.
    QString project = QString::fromStdString(dir.file("p" + std::to_string(n++) + ".mos"));
    {
      // The block destroys the first window before the project is reopened, so the texts can only
      // come from the file.
      Opened typed = openIn("Open Cube...", cube);
      ASSERT_NE(typed.find, nullptr);
      QTest::keyClicks(typed.find->latitudeField(), c.lat);
      QTest::keyClicks(typed.find->longitudeField(), c.lon);
      OrvaTest::chooseIn(*typed.window, "Save Project As...", project);
    }
    Opened reopened = openIn("Load Project...", project);
    ASSERT_NE(reopened.find, nullptr);
    // An empty field is stored as "Null" and must come back empty, not as that word.
    EXPECT_EQ(reopened.find->latitudeField()->text().toStdString(), c.lat.toStdString());
    EXPECT_EQ(reopened.find->longitudeField()->text().toStdString(), c.lon.toStdString());
    // Go to Point was never pressed, so Visible was saved as 0 and no spot may appear, even where
    // a number was typed.
    EXPECT_EQ(reopened.find->findSpot(), nullptr);
  }
}
