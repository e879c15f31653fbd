// The advanced tracking tool in a viewer window: its table of 43 columns
// and Columns list, the rows written by mouse moves over plain, projected
// (checked with PROJ and numpy), sky, camera (checked against a camera of
// its own and the analytic scene) and mosaic cubes, linked viewports filling
// one row each, recording with R and from the find tool, and the Ids after a
// table file is loaded.
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include "AdvancedTrackTool.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "FindTool.h"
#include "GeoViewerTestSupport.h"
#include "GroundTab.h"
#include "iTime.h"
#include "ModalAnswer.h"
#include "NavigationToolTestSupport.h"
#include "OrvaTestSupport.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableMainWindow.h"
#include "TableRecord.h"
#include "UniversalGroundMap.h"

using namespace Orva;
using namespace ShellTest;
using Col = Orva::AdvancedTrackTool;

namespace {

  const QStringList Headings = {
    "Id", "Sample", "Line", "Band", "Pixel", "Planetocentric Latitude", "Planetographic Latitude",
    "360 Positive East Longitude", "360 Positive West Longitude", "180 Positive East Longitude",
    "180 Positive West Longitude", "Projected X", "Projected Y", "Local Radius", "Point X",
    "Point Y", "Point Z", "Right Ascension", "Declination", "Resolution", "Phase", "Incidence",
    "Emission", "LocalIncidence", "LocalEmission", "North Azimuth", "Sun Azimuth",
    "Solar Longitude", "Spacecraft X", "Spacecraft Y", "Spacecraft Z", "Spacecraft Azimuth",
    "Slant Distance", "Ephemeris Time", "Local Solar Time", "UTC", "Path", "Filename",
    "Serial Number", "Track Mosaic Index", "Track Mosaic FileName", "Track Mosaic Serial Number",
    "Notes"};

  class AdvancedTrackToolTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        NavTest::ViewerFixture::SetUp();
        track = new AdvancedTrackTool(window.get());
        track->addTo(window.get());
        show();
      }

      QTableWidget *table() { return track->tableWindow()->table(); }

      QString cell(int row, int column) {
        QTableWidgetItem *item = table()->item(row, column);
        return item ? item->text() : QString("<none>");
      }

      double number(int row, int column) {
        bool ok = false;
        double v = cell(row, column).toDouble(&ok);
        EXPECT_TRUE(ok) << Headings[column].toStdString() << ": " << cell(row, column).toStdString();
        return v;
      }

      //! The columns of the row that hold text.
      QStringList filled(int row) {
        QStringList out;
        for (int c = 0; c < table()->columnCount(); c++) {
          if (!cell(row, c).isEmpty()) out << Headings[c];
        }
        return out;
      }

      void moveOver(MdiCubeViewport *vp, QPoint p) { apply(vp->viewport(), {move(p.x(), p.y())}); }

      //! Opens the table window and makes the viewer window the active one again.
      void showTable() {
        track->trackingAction()->trigger();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
      }

      void pressR() {
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(window.get(), Qt::Key_R);
      }

      /**
       * A display pixel of the viewport whose cube position is exactly
       * (sample, line), trying scales 1, 2 and 4 around the point.
       */
      static bool exactly(MdiCubeViewport *vp, double sample, double line, QPoint &p) {
        for (double scale : {1.0, 2.0, 4.0}) {
          vp->setScale(scale, sample, line);
          int x0, y0;
          vp->cubeToViewport(sample, line, x0, y0);
          for (int x = x0 - 4; x <= x0 + 4; x++) {
            for (int y = y0 - 4; y <= y0 + 4; y++) {
              double s, l;
              vp->viewportToCube(x, y, s, l);
              if (s == sample && l == line) {
                p = QPoint(x, y);
                return true;
              }
            }
          }
        }
        return false;
      }

      static double sampleAt(MdiCubeViewport *vp, QPoint p) {
        double s, l;
        vp->viewportToCube(p.x(), p.y(), s, l);
        return s;
      }

      //! The display pixel that rounds to cube pixel (s, l).
      static QPoint pixelOf(MdiCubeViewport *vp, double s, double l) {
        int x, y;
        vp->cubeToViewport(s, l, x, y);
        return QPoint(x, y);
      }

      AdvancedTrackTool *track = nullptr;
  };

  std::vector<double> numbers(const std::string &text) {
    std::istringstream in(text);
    std::vector<double> v;
    double d;
    while (in >> d) v.push_back(d);
    return v;
  }

  QString g6(double v) { return QString::number(v, 'g', 6); }
  QString f15(double v) { return QString::number(v, 'f', 15); }
}


TEST_F(AdvancedTrackToolTest, TableColumnsActionAndActivity) {
  ASSERT_EQ(table()->columnCount(), 43);
  QStringList headings;
  for (int c = 0; c < 43; c++) headings << table()->horizontalHeaderItem(c)->text();
  EXPECT_EQ(headings, Headings);
  ASSERT_EQ(table()->rowCount(), 10);
  for (int r = 0; r < 10; r++) EXPECT_TRUE(filled(r).isEmpty());

  // One Columns entry per group of columns; without saved settings the default ones are
  // checked.
  QListWidget *list = track->tableWindow()->listWidget();
  QStringList entries, checked;
  for (int i = 0; i < list->count(); i++) {
    entries << list->item(i)->text();
    if (list->item(i)->checkState() == Qt::Checked) checked << list->item(i)->text();
  }
  EXPECT_EQ(checked, QStringList({"Sample:Line", "Pixel", "Planetocentric Lat",
                                  "360 East Longitude", "180 East Longitude"}));
  EXPECT_EQ(entries.size(), 36);
  EXPECT_EQ(entries.mid(0, 5), QStringList({"Id", "Sample:Line", "Band", "Pixel", "Planetocentric Lat"}));
  EXPECT_EQ(entries.mid(26, 3), QStringList({"Ephemeris iTime", "Local Solar iTime", "UTC"}));
  EXPECT_EQ(entries.last(), "Notes");
  struct Tip {
    const char *entry, *tip;
  };
  for (Tip t : std::vector<Tip>{{"Sample:Line", "Sample and Line"},
                                {"Projected X:Projected Y", "X and Y values for a projected image"},
                                {"XYZ", "The X, Y, and Z of surface intersection in body-fixed coordinates"},
                                {"Ra:Dec", "Right Ascension and Declination"},
                                {"Spacecraft Position", "The X, Y, and Z of the spacecraft position"},
                                {"UTC", "Internal time in UTC format"},
                                {"Radius", "Local Radius"}}) {
    QList<QListWidgetItem *> found = list->findItems(t.entry, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << t.entry;
    EXPECT_EQ(found.first()->toolTip(), t.tip);
  }

  QAction *action = track->trackingAction();
  EXPECT_EQ(action->text(), "Tracking ...");
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_T));
  EXPECT_FALSE(QPixmap(track->iconDirectory() + "/goto.png").isNull());
  EXPECT_EQ(action->parent(), window.get());
  EXPECT_TRUE(action->whatsThis().startsWith("<b>Function: </b> Opens the Advanced Tracking Tool"));
  EXPECT_TRUE(action->whatsThis().endsWith("<p><b>Shortcut: </b> Ctrl+T</p>"));
  EXPECT_TRUE(window->getMenu("&Options")->actions().contains(action));
  EXPECT_TRUE(window->permanentToolBar()->actions().contains(action));
  EXPECT_EQ(track->padAction(), nullptr);
  EXPECT_EQ(track->toolBarWidget(), nullptr);
  EXPECT_EQ(track->tableWindow()->windowTitle(), "Advanced Tracking");
  EXPECT_EQ(track->tableWindow()->statusBar()->currentMessage(), "To record press the R key");
  EXPECT_EQ(track->nextId(), 0);
  EXPECT_EQ(track->rowsOfLastUpdate(), 1);

  // Active from the start; hiding the window switches it off, showing it on again.
  EXPECT_TRUE(track->isActive());
  EXPECT_FALSE(track->tableWindow()->isVisible());
  showTable();
  EXPECT_TRUE(track->tableWindow()->isVisible());
  EXPECT_TRUE(track->isActive());
  const std::set<int> shown = {1, 2, 4, 5, 7, 9};
  for (int c = 0; c < 43; c++) EXPECT_EQ(table()->isColumnHidden(c), !shown.count(c)) << c;
  list->findItems("Pixel", Qt::MatchExactly).first()->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(table()->isColumnHidden(Col::PIXEL));
  list->findItems("Pixel", Qt::MatchExactly).first()->setCheckState(Qt::Checked);
  EXPECT_FALSE(table()->isColumnHidden(Col::PIXEL));
  // Without a viewport an update clears the current row.
  table()->item(0, Col::NOTES)->setText("note");
  track->updateRow(QPoint(5, 5));
  EXPECT_EQ(cell(0, Col::NOTES), "");
  track->tableWindow()->hide();
  EXPECT_FALSE(track->isActive());
  track->tableWindow()->show();
  EXPECT_TRUE(track->isActive());
}

TEST_F(AdvancedTrackToolTest, APlainCubeShowsPositionPixelAndFile) {
  std::string path = NavTest::cube(dir.file("plain.cub"), 40, 30, 2);
  MdiCubeViewport *vp = open(path, 300, 300);
  moveOver(vp, pixelOf(vp, 7, 9));
  double s, l;
  vp->viewportToCube(pixelOf(vp, 7, 9).x(), pixelOf(vp, 7, 9).y(), s, l);
  EXPECT_EQ(cell(0, Col::ID), "0");
  EXPECT_EQ(cell(0, Col::SAMPLE), g6(s));
  EXPECT_EQ(cell(0, Col::LINE), g6(l));
  EXPECT_EQ(cell(0, Col::BAND), "1");
  EXPECT_EQ(cell(0, Col::PIXEL), g6(NavTest::value(7, 9, 1)));
  EXPECT_EQ(cell(0, Col::PATH).toStdString(), dir.path());
  EXPECT_EQ(cell(0, Col::FILENAME), "plain.cub");
  EXPECT_EQ(cell(0, Col::TRACK_MOSAIC_INDEX), "-1");
  EXPECT_EQ(filled(0), QStringList({"Id", "Sample", "Line", "Band", "Pixel", "Path", "Filename",
                                    "Track Mosaic Index"}));
  EXPECT_TRUE(filled(1).isEmpty());

  // In colour the red band is the one shown.
  vp->viewRGB(2, 1, 1);
  ASSERT_TRUE(loaded(vp));
  moveOver(vp, pixelOf(vp, 3, 4));
  EXPECT_EQ(cell(0, Col::BAND), "2");
  EXPECT_EQ(cell(0, Col::PIXEL), g6(NavTest::value(3, 4, 2)));

  // The outer edge of the first pixel is on the image; just outside it the row is empty.
  vp->viewGray(1);
  ASSERT_TRUE(loaded(vp));
  QPoint edge;
  ASSERT_TRUE(exactly(vp, 0.5, 0.5, edge));
  moveOver(vp, edge);
  EXPECT_EQ(cell(0, Col::SAMPLE), "0.5");
  EXPECT_EQ(cell(0, Col::LINE), "0.5");
  EXPECT_EQ(cell(0, Col::PIXEL), g6(NavTest::value(1, 1, 1)));
  struct Off {
    double s, l;
  };
  for (Off o : std::vector<Off>{{0.49, 5.0}, {5.0, 0.49}, {40.51, 5.0}, {5.0, 30.51}}) {
    SCOPED_TRACE(std::to_string(o.s) + "," + std::to_string(o.l));
    moveOver(vp, pixelOf(vp, 5, 5));
    ASSERT_FALSE(filled(0).isEmpty());
    // At scale 100 a display pixel is a hundredth of a cube pixel.
    vp->setScale(100.0, o.s, o.l);
    QPoint p = pixelOf(vp, o.s, o.l);
    double ps, pl;
    vp->viewportToCube(p.x(), p.y(), ps, pl);
    ASSERT_TRUE(ps < 0.5 || pl < 0.5 || ps > 40.5 || pl > 30.5) << ps << "," << pl;
    moveOver(vp, p);
    EXPECT_TRUE(filled(0).isEmpty());
    vp->setScale(1.0, 20.0, 15.0);
  }
  // The outer edge of the last pixel is on the image; it rounds to the pixel beyond, read as Null.
  ASSERT_TRUE(exactly(vp, 40.5, 30.5, edge));
  moveOver(vp, edge);
  EXPECT_EQ(cell(0, Col::SAMPLE), "40.5");
  EXPECT_EQ(cell(0, Col::PIXEL), "Null");
}

TEST_F(AdvancedTrackToolTest, SpecialPixelsShowTheirNames) {
  const std::vector<double> values = {Null, Lrs, Hrs, His, Lis, 12.345678, -0.5};
  const QStringList names = {"Null", "Lrs", "Hrs", "His", "Lis", "12.3457", "-0.5"};
  std::string path = dir.file("special.cub");
  OrvaTest::makeBsqCube(path, (int) values.size(), 3, 1,
                        [&](int s, int, int) { return values[s - 1]; }, Orva::Double);
  MdiCubeViewport *vp = open(path, 200, 200);
  for (size_t i = 0; i < values.size(); i++) {
    moveOver(vp, pixelOf(vp, (double) i + 1, 2));
    EXPECT_EQ(cell(0, Col::PIXEL), names[(int) i]);
  }
}

/**
 * Projected columns against PROJ for the same equirectangular definition on
 * an ellipsoid's equatorial sphere: latitude and east longitudes from the
 * table's X and Y, the planetographic latitude and the radius by numpy.
 */
TEST_F(AdvancedTrackToolTest, ProjectedColumnsAgreeWithProj) {
  const double a = 3396190.0, c = 3376200.0, res = 5000.0;
  struct Case {
    const char *name;
    double lat, lon;    // the point at sample and line 20.5
    double west, east180, west180;
  };
  std::vector<Case> cases = {{"east 90", 20.0, 90.0, 270.0, 90.0, -90.0},
                             {"east 270", -35.0, 270.0, 90.0, -90.0, 90.0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    PvlGroup mapping = GeoTest::mappingAround(k.lat, k.lon, 40, 40, res, a);
    mapping["PolarRadius"] = iString(c, 16);
    std::string path = GeoTest::mapCube(dir.file(std::string(k.name) + ".cub"), 40, 40, mapping);
    MdiCubeViewport *vp = open(path, 300, 300);
    QPoint p;
    ASSERT_TRUE(exactly(vp, 20.5, 20.5, p));
    moveOver(vp, p);
    EXPECT_NEAR(number(0, Col::PLANETOCENTRIC_LAT), k.lat, 1e-9);
    EXPECT_NEAR(number(0, Col::EAST_LON_360), k.lon, 1e-9);
    EXPECT_NEAR(number(0, Col::WEST_LON_360), k.west, 1e-9);
    EXPECT_NEAR(number(0, Col::EAST_LON_180), k.east180, 1e-9);
    EXPECT_NEAR(number(0, Col::WEST_LON_180), k.west180, 1e-9);
    EXPECT_EQ(cell(0, Col::PLANETOCENTRIC_LAT).section('.', 1).size(), 15);

    // A few more points, against the peers.
    std::vector<QPoint> points = {p, pixelOf(vp, 3, 37), pixelOf(vp, 33, 6)};
    std::ostringstream py;
    py.precision(17);
    py << "import numpy as np\nfrom pyproj import Transformer\n"
       << "a, c = " << a << ", " << c << "\n"
       << "t = Transformer.from_crs('+proj=eqc +R=' + repr(a) + ' +lon_0=0 +lat_ts=0 +type=crs', "
          "'+proj=longlat +R=' + repr(a) + ' +type=crs', always_xy=True)\n";
    std::vector<std::vector<double> > shown;
    for (QPoint q : points) {
      moveOver(vp, q);
      shown.push_back({number(0, Col::PROJECTED_X), number(0, Col::PROJECTED_Y),
                       number(0, Col::PLANETOCENTRIC_LAT), number(0, Col::PLANETOGRAPHIC_LAT),
                       number(0, Col::EAST_LON_360), number(0, Col::WEST_LON_360),
                       number(0, Col::EAST_LON_180), number(0, Col::WEST_LON_180),
                       number(0, Col::RADIUS)});
      EXPECT_EQ(filled(0).size(), 17);  // position, pixel, geometry, file and mosaic index
      py << "lon, lat = t.transform(" << shown.back()[0] << ", " << shown.back()[1] << ")\n"
         << "g = np.degrees(np.arctan((a / c) ** 2 * np.tan(np.radians(lat))))\n"
         << "p = np.radians(lat)\n"
         << "r = a * c / np.sqrt((c * np.cos(p)) ** 2 + (a * np.sin(p)) ** 2)\n"
         << "e = lon % 360.0\n"
         << "print(repr(lat), repr(g), repr(e), repr((-e) % 360.0), repr(lon), repr(r))\n";
    }
    std::vector<double> peer = numbers(OrvaTest::python(py.str()));
    ASSERT_EQ(peer.size(), 6 * points.size());
    for (size_t i = 0; i < points.size(); i++) {
      const std::vector<double> &v = shown[i];
      const double *q = &peer[6 * i];
      EXPECT_NEAR(v[2], q[0], 1e-9);
      EXPECT_NEAR(v[3], q[1], 1e-9);
      EXPECT_NEAR(v[4], q[2], 1e-9);
      EXPECT_NEAR(v[5], q[3], 1e-9);
      EXPECT_NEAR(v[6], q[4], 1e-9);
      EXPECT_NEAR(v[7], Projection::To180Domain(q[3]), 1e-9);
      EXPECT_NEAR(v[8], q[5], 1e-6);
    }
  }
}

TEST_F(AdvancedTrackToolTest, ColumnsShowTheirHeadingsAndValuesWhole) {
  PvlGroup mapping = GeoTest::mappingAround(-35.123, 270.456, 40, 40, 5000.0, 3396190.0);
  MdiCubeViewport *vp = open(GeoTest::mapCube(dir.file("wide.cub"), 40, 40, mapping), 300, 300);
  showTable();
  QListWidget *list = track->tableWindow()->listWidget();
  for (int i = 0; i < list->count(); i++) list->item(i)->setCheckState(Qt::Checked);
  // The headings alone, then the values of 15 decimals.
  EXPECT_EQ(GuiTest::cutColumns(table()), std::vector<std::string>());
  moveOver(vp, pixelOf(vp, 7, 31));
  ASSERT_EQ(cell(0, Col::PLANETOCENTRIC_LAT).section('.', 1).size(), 15);
  EXPECT_EQ(GuiTest::cutColumns(table()), std::vector<std::string>());
  track->tableWindow()->resize(1200, 300);
  QCoreApplication::processEvents();
  GuiTest::screenshot(track->tableWindow(), "AdvancedTrackTool-whole-columns");
}

TEST_F(AdvancedTrackToolTest, ASkyMapShowsRightAscensionAndDeclination) {
  PvlGroup mapping = GeoTest::mappingAround(-12.0, 100.0, 40, 40, 20000.0);
  mapping.AddKeyword(PvlKeyword("TargetName", "Sky"));
  MdiCubeViewport *vp = open(GeoTest::mapCube(dir.file("sky.cub"), 40, 40, mapping), 300, 300);
  QPoint p;
  ASSERT_TRUE(exactly(vp, 20.5, 20.5, p));
  moveOver(vp, p);
  EXPECT_NEAR(number(0, Col::RIGHT_ASCENSION), 100.0, 1e-9);
  EXPECT_NEAR(number(0, Col::DECLINATION), -12.0, 1e-9);
  EXPECT_EQ(cell(0, Col::RIGHT_ASCENSION).section('.', 1).size(), 15);
  EXPECT_EQ(filled(0), QStringList({"Id", "Sample", "Line", "Band", "Pixel", "Projected X",
                                    "Projected Y", "Right Ascension", "Declination", "Path",
                                    "Filename", "Track Mosaic Index"}));
}

/**
 * The synthetic framing camera: the row against a camera of its own at the
 * same position, and against the analytic scene (the nadir resolution at
 * the boresight, the solar longitude, the time and the spacecraft position).
 */
TEST_F(AdvancedTrackToolTest, CameraColumnsAgreeWithTheCameraAndTheScene) {
  OrvaTest::CameraCube setup;  // 8 x 8 pixels, boresight at the centre
  std::string path = GeoTest::cameraCube(dir.file("camera.cub"), setup);
  MdiCubeViewport *vp = open(path, 300, 300);
  Pvl label(path);
  std::unique_ptr<Camera> own(CameraFactory::Create(label));

  QPoint p;
  ASSERT_TRUE(exactly(vp, 4.5, 4.5, p));
  moveOver(vp, p);
  ASSERT_TRUE(own->SetImage(4.5, 4.5));
  EXPECT_NEAR(number(0, Col::RESOLUTION), 400000.0 / 3500.0, 1e-3);
  EXPECT_EQ(cell(0, Col::SOLAR_LONGITUDE), "123.25");
  EXPECT_NEAR(number(0, Col::EPHEMERIS_TIME), 1005.0, 1e-6);
  EXPECT_EQ(cell(0, Col::EPHEMERIS_TIME).section('.', 1).size(), 15);
  EXPECT_EQ(cell(0, Col::EPHEMERIS_TIME), f15(own->Time().Et()));
  EXPECT_EQ(cell(0, Col::UTC).toStdString(), own->Time().UTC());
  EXPECT_EQ(cell(0, Col::UTC).left(4), "2000");
  std::vector<double> body =
    OrvaTest::rotate(setup.scene.bodyRotation(1005.0), setup.scene.spacecraft(1005.0));
  EXPECT_NEAR(number(0, Col::SPACECRAFT_X), body[0], 1e-5 * std::fabs(body[0]) + 1e-3);
  EXPECT_NEAR(number(0, Col::SPACECRAFT_Y), body[1], 1e-5 * std::fabs(body[1]) + 1e-3);
  EXPECT_NEAR(number(0, Col::SPACECRAFT_Z), body[2], 1e-5 * std::fabs(body[2]) + 1e-3);
  EXPECT_NEAR(number(0, Col::SLANT), 400.0, 1e-3);

  struct Spot {
    double s, l;
  };
  for (Spot spot : std::vector<Spot>{{4.5, 4.5}, {1.0, 2.0}, {7.0, 6.5}}) {
    SCOPED_TRACE(std::to_string(spot.s) + "," + std::to_string(spot.l));
    QPoint at;
    ASSERT_TRUE(exactly(vp, spot.s, spot.l, at));
    moveOver(vp, at);
    ASSERT_TRUE(own->SetImage(spot.s, spot.l));
    double lat = own->UniversalLatitude(), lon = own->UniversalLongitude();
    double west = std::fmod(360.0 - lon, 360.0);
    EXPECT_EQ(cell(0, Col::PLANETOCENTRIC_LAT), f15(lat));
    EXPECT_EQ(cell(0, Col::EAST_LON_360), f15(lon));
    EXPECT_NEAR(number(0, Col::WEST_LON_360), west, 1e-9);
    EXPECT_NEAR(number(0, Col::EAST_LON_180), lon > 180.0 ? lon - 360.0 : lon, 1e-9);
    EXPECT_NEAR(number(0, Col::WEST_LON_180), west > 180.0 ? west - 360.0 : west, 1e-9);
    // A sphere: planetographic and planetocentric agree.
    EXPECT_NEAR(number(0, Col::PLANETOGRAPHIC_LAT), lat, 1e-9);
    EXPECT_EQ(cell(0, Col::RADIUS), f15(own->LocalRadius().GetMeters()));
    double xyz[3], sc[3];
    own->Coordinate(xyz);
    own->InstrumentPosition(sc);
    EXPECT_EQ(cell(0, Col::POINT_X), g6(xyz[0]));
    EXPECT_EQ(cell(0, Col::POINT_Y), g6(xyz[1]));
    EXPECT_EQ(cell(0, Col::POINT_Z), g6(xyz[2]));
    EXPECT_EQ(cell(0, Col::SPACECRAFT_X), g6(sc[0]));
    EXPECT_EQ(cell(0, Col::RESOLUTION), g6(own->PixelResolution()));
    EXPECT_EQ(cell(0, Col::PHASE), g6(own->PhaseAngle()));
    EXPECT_EQ(cell(0, Col::INCIDENCE), g6(own->IncidenceAngle()));
    EXPECT_EQ(cell(0, Col::EMISSION), g6(own->EmissionAngle()));
    Angle phase, incidence, emission;
    bool success = false;
    own->LocalPhotometricAngles(phase, incidence, emission, success);
    EXPECT_EQ(cell(0, Col::LOCAL_INCIDENCE),
              success ? g6(incidence.GetAngle(Angle::Degrees)) : QString("NA"));
    EXPECT_EQ(cell(0, Col::LOCAL_EMISSION),
              success ? g6(emission.GetAngle(Angle::Degrees)) : QString("NA"));
    EXPECT_EQ(cell(0, Col::NORTH_AZIMUTH), g6(own->NorthAzimuth()));
    EXPECT_EQ(cell(0, Col::SUN_AZIMUTH), g6(own->SunAzimuth()));
    EXPECT_EQ(cell(0, Col::SPACECRAFT_AZIMUTH), g6(own->SpacecraftAzimuth()));
    EXPECT_EQ(cell(0, Col::SLANT), g6(own->SlantDistance()));
    EXPECT_EQ(cell(0, Col::SOLAR_TIME), g6(own->LocalSolarTime()));
    EXPECT_EQ(cell(0, Col::RIGHT_ASCENSION), g6(own->RightAscension()));
    EXPECT_EQ(cell(0, Col::DECLINATION), g6(own->Declination()));
    // No projection: the projected columns stay empty, as do the never-written ones.
    for (int column : {Col::PROJECTED_X, Col::PROJECTED_Y, Col::SERIAL_NUMBER, Col::NOTES}) {
      EXPECT_EQ(cell(0, column), "") << Headings[column].toStdString();
    }
  }

  // A camera whose pixels look past the limb keeps the sky, time and spacecraft columns.
  OrvaTest::CameraCube past;
  past.boresightSample = 10000.5;
  MdiCubeViewport *missing = open(GeoTest::cameraCube(dir.file("past.cub"), past), 300, 300);
  moveOver(missing, pixelOf(missing, 4, 4));
  EXPECT_EQ(filled(0), QStringList({"Id", "Sample", "Line", "Band", "Pixel", "Right Ascension",
                                    "Declination", "Spacecraft X", "Spacecraft Y", "Spacecraft Z",
                                    "Ephemeris Time", "UTC", "Path", "Filename",
                                    "Track Mosaic Index"}));

  // A map-projected camera cube adds the projected X and Y to the camera's columns.
  double lat0, lon0;
  ASSERT_TRUE(GeoTest::groundOf(path, 4.5, 4.5, lat0, lon0));
  MdiCubeViewport *both = open(
    GeoTest::bothCube(dir.file("both.cub"), GeoTest::mappingAround(lat0, lon0, 8, 8, 100.0), setup),
    300, 300);
  moveOver(both, pixelOf(both, 4, 4));
  EXPECT_NE(cell(0, Col::PROJECTED_X), "");
  EXPECT_NE(cell(0, Col::PROJECTED_Y), "");
  EXPECT_NE(cell(0, Col::PLANETOCENTRIC_LAT), "");
  EXPECT_NE(cell(0, Col::SPACECRAFT_X), "");
}

TEST_F(AdvancedTrackToolTest, LinkedViewportsFillOneRowEachAndRecordingMovesPastThem) {
  MdiCubeViewport *first = open(NavTest::cube(dir.file("first.cub"), 40, 30, 1), 200, 200);
  MdiCubeViewport *other = open(NavTest::cube(dir.file("other.cub"), 40, 30, 1), 200, 200);
  MdiCubeViewport *current = open(NavTest::cube(dir.file("current.cub"), 40, 30, 1), 200, 200);
  first->setLinked(true);
  current->setLinked(true);
  activate(current);
  QListWidget *list = track->tableWindow()->listWidget();
  for (const char *entry : {"Id", "Sample:Line", "Filename"}) {
    list->findItems(entry, Qt::MatchExactly).first()->setCheckState(Qt::Checked);
  }

  // Before any move: recording and leaving act on the current row only.
  showTable();
  table()->item(1, Col::NOTES)->setText("kept");
  track->record();
  EXPECT_EQ(track->tableWindow()->currentRow(), 0);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(current->viewport(), &leave);
  EXPECT_EQ(cell(1, Col::NOTES), "kept");

  QPoint p = pixelOf(current, 5, 6);
  moveOver(current, p);
  EXPECT_EQ(track->rowsOfLastUpdate(), 2);
  // One row per linked viewport in list order, the same Id, the current one's row selected.
  EXPECT_EQ(cell(0, Col::FILENAME), "first.cub");
  EXPECT_EQ(cell(1, Col::FILENAME), "current.cub");
  EXPECT_EQ(cell(0, Col::ID), "0");
  EXPECT_EQ(cell(1, Col::ID), "0");
  EXPECT_TRUE(filled(2).isEmpty());
  EXPECT_EQ(cell(1, Col::NOTES), "");
  EXPECT_FALSE(other->isLinked());  // the unlinked viewport gets no row
  QList<QTableWidgetItem *> selected = table()->selectedItems();
  ASSERT_FALSE(selected.isEmpty());
  for (QTableWidgetItem *item : selected) EXPECT_EQ(item->row(), 1);

  QString recorded = cell(0, Col::SAMPLE);
  pressR();
  EXPECT_EQ(track->tableWindow()->currentRow(), 2);
  EXPECT_EQ(track->tableWindow()->currentIndex(), 2);
  EXPECT_EQ(track->nextId(), 1);
  moveOver(current, pixelOf(current, 8, 9));
  EXPECT_EQ(cell(2, Col::ID), "1");
  EXPECT_EQ(cell(3, Col::ID), "1");
  EXPECT_EQ(cell(0, Col::SAMPLE), recorded);  // recorded rows keep their values
  // Leaving clears the rows of the last update, no more.
  QApplication::sendEvent(current->viewport(), &leave);
  EXPECT_TRUE(filled(2).isEmpty());
  EXPECT_TRUE(filled(3).isEmpty());
  EXPECT_FALSE(filled(1).isEmpty());

  // Unlinked, one row; R on an empty row records nothing.
  current->setLinked(false);
  moveOver(current, pixelOf(current, 8, 9));
  EXPECT_EQ(track->rowsOfLastUpdate(), 1);
  EXPECT_EQ(cell(2, Col::FILENAME), "current.cub");
  EXPECT_TRUE(filled(3).isEmpty());
  QApplication::sendEvent(current->viewport(), &leave);
  pressR();
  EXPECT_EQ(track->tableWindow()->currentRow(), 2);

  // Hidden, R does nothing; record(QPoint) writes the row, keeps it current and shows the window.
  moveOver(current, pixelOf(current, 8, 9));
  track->tableWindow()->hide();
  pressR();
  EXPECT_EQ(track->tableWindow()->currentRow(), 2);
  track->record(pixelOf(current, 10, 11));
  EXPECT_EQ(track->tableWindow()->currentRow(), 2);
  EXPECT_EQ(cell(2, Col::SAMPLE), g6(sampleAt(current, pixelOf(current, 10, 11))));
  EXPECT_TRUE(track->tableWindow()->isVisible());
  EXPECT_TRUE(track->isActive());

  // Recording at the last of the ten rows appends one.
  track->tableWindow()->setCurrentRow(9);
  moveOver(current, pixelOf(current, 3, 3));
  pressR();
  EXPECT_EQ(track->tableWindow()->currentRow(), 10);
  EXPECT_EQ(table()->rowCount(), 11);
  for (int c = 0; c < 43; c++) ASSERT_NE(table()->item(10, c), nullptr);
  EXPECT_EQ(track->nextId(), 2);

  // Moving off the image leaves the row empty and R then records nothing.
  current->setScale(1.0, 1.0, 1.0);
  moveOver(current, QPoint(2, 2));
  EXPECT_TRUE(filled(10).isEmpty());
  pressR();
  EXPECT_EQ(track->tableWindow()->currentRow(), 10);
}

namespace {
  //! A record of the "InputImages" table.
  TableRecord inputImage(const std::string &file, const std::string &serial) {
    TableField name("FileName", TableField::Text, 32);
    name = file;
    TableField number("SerialNumber", TableField::Text, 32);
    number = serial;
    TableRecord record;
    record += name;
    record += number;
    return record;
  }

  /**
   * A two-band mosaic whose second band tracks the input images: sample s of
   * line 1 names record s - 1 (stored with the pixel type's offset), sample 5
   * holds Null; with the table of three input images unless told otherwise.
   */
  std::string mosaic(const std::string &path, PixelType type, double offset,
                     std::vector<std::pair<std::string, std::vector<std::string> > > bandBin,
                     bool table = true, double sixth = std::nan("")) {
    OrvaTest::makeBsqCube(path, 6, 2, 2, [offset, sixth](int s, int, int b) {
      if (b == 1) return 10.0 * s;
      if (s == 6 && !std::isnan(sixth)) return sixth;
      return s == 5 ? Null : (s - 1) + offset;
    }, type);
    Cube cube;
    cube.open(path, "rw");
    if (table) {
      TableRecord r = inputImage("a.cub", "SN-A");
      Table images("InputImages", r);
      images += r;
      TableRecord b = inputImage("b.cub", "SN-B");
      images += b;
      TableRecord c = inputImage("c.cub", "SN-C");
      images += c;
      cube.write(images);
    }
    PvlGroup group("BandBin");
    for (auto &k : bandBin) {
      PvlKeyword keyword(k.first);
      for (auto &v : k.second) keyword.AddValue(v);
      group.AddKeyword(keyword);
    }
    if (!bandBin.empty()) cube.getLabel()->FindObject("OrvaCube").AddGroup(group);
    cube.close();
    return path;
  }
}

TEST_F(AdvancedTrackToolTest, TheMosaicOriginOfAPixel) {
  struct Type {
    const char *name;
    PixelType type;
    double offset;  // what the mosaic adds to the record index
  };
  std::vector<Type> types = {{"UnsignedByte", UnsignedByte, 1.0},
                             {"SignedWord", SignedWord, -32752.0},
                             {"Real", Real, -16777215.0},
                             {"Double", Double, 0.0}};
  const std::vector<std::string> files = {"a.cub", "b.cub", "c.cub"};
  for (const Type &t : types) {
    SCOPED_TRACE(t.name);
    MdiCubeViewport *vp = open(mosaic(dir.file(std::string(t.name) + ".cub"), t.type, t.offset,
                                      {{"FilterName", {"NA", "TRACKING"}}}),
                               200, 200);
    for (int s = 1; s <= 6; s++) {
      SCOPED_TRACE(s);
      int index = -1;
      std::string file, serial;
      track->TrackMosaicOrigin(vp, 1, s, index, file, serial);
      if (s == 5) {
        // No input image at a Null tracking value.
        EXPECT_EQ(index, -1);
        EXPECT_EQ(file, "");
      }
      else {
        EXPECT_EQ(index, s - 1);
        EXPECT_EQ(file, s <= 3 ? files[s - 1] : "");  // record 3 and above do not exist
        EXPECT_EQ(serial, s <= 3 ? "SN-" + std::string(1, "ABC"[s - 1]) : "");
      }
    }
    // An 8-bit value of 3 refers to record 2, and the row shows it.
    moveOver(vp, pixelOf(vp, 3, 1));
    EXPECT_EQ(cell(0, Col::TRACK_MOSAIC_INDEX), "2");
    EXPECT_EQ(cell(0, Col::TRACK_MOSAIC_FILENAME), "c.cub");
    EXPECT_EQ(cell(0, Col::TRACK_MOSAIC_SERIAL_NUMBER), "SN-C");
    EXPECT_EQ(cell(0, Col::PIXEL), "30");
    moveOver(vp, pixelOf(vp, 5, 1));
    EXPECT_EQ(cell(0, Col::TRACK_MOSAIC_INDEX), "-1");
    EXPECT_EQ(cell(0, Col::TRACK_MOSAIC_FILENAME), "");
  }

  // Without a table or a usable tracking band the index stays -1.
  struct Unused {
    const char *name;
    std::vector<std::pair<std::string, std::vector<std::string> > > bandBin;
    bool table;
  };
  std::vector<Unused> unused = {
    {"no table", {{"FilterName", {"NA", "TRACKING"}}}, false},
    {"first position", {{"FilterName", {"TRACKING", "NA"}}}, true},
    {"past the bands", {{"FilterName", {"NA", "NA", "TRACKING"}}}, true},
    {"no tracking value", {{"FilterName", {"NA", "Tracking"}}}, true},
    {"no BandBin", {}, true},
    // The position found last counts.
    {"last found first", {{"Center", {"NA", "TRACKING"}}, {"FilterName", {"TRACKING", "NA"}}}, true},
  };
  for (const Unused &u : unused) {
    SCOPED_TRACE(u.name);
    MdiCubeViewport *vp =
      open(mosaic(dir.file(std::string("unused") + std::to_string(&u - &unused[0]) + ".cub"),
                  UnsignedByte, 1.0, u.bandBin, u.table),
           200, 200);
    int index = -1;
    std::string file = "x", serial = "y";
    track->TrackMosaicOrigin(vp, 1, 2, index, file, serial);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(file, "x");
    EXPECT_EQ(serial, "y");
  }
  // Tracking values that name no record: the index is shown, the texts stay empty; a value
  // beyond the integers is not converted.
  struct Odd {
    PixelType type;
    double value;
    int index;
  };
  int made = 0;
  for (Odd o : std::vector<Odd>{{Double, -2.0, -2},
                                {Double, 5e12, -1},
                                {Double, -5e12, -1},
                                {Real, -20000000.0, -3222785},
                                {Double, 2147483647.0, INT_MAX}}) {
    SCOPED_TRACE(o.value);
    MdiCubeViewport *vp = open(mosaic(dir.file("odd" + std::to_string(made++) + ".cub"), o.type,
                                      0.0, {{"FilterName", {"NA", "TRACKING"}}}, true, o.value),
                               200, 200);
    int index = -1;
    std::string file, serial;
    track->TrackMosaicOrigin(vp, 1, 6, index, file, serial);
    EXPECT_EQ(index, o.index);
    EXPECT_EQ(file, "");
    EXPECT_EQ(serial, "");
  }

  MdiCubeViewport *last = open(mosaic(dir.file("last.cub"), UnsignedByte, 1.0,
                                      {{"FilterName", {"TRACKING", "NA"}}, {"Center", {"NA", "TRACKING"}}}),
                               200, 200);
  int index = -1;
  std::string file, serial;
  track->TrackMosaicOrigin(last, 1, 2, index, file, serial);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(file, "b.cub");
}

TEST_F(AdvancedTrackToolTest, IdsContinueAfterATableIsLoaded) {
  MdiCubeViewport *vp = open(NavTest::cube(dir.file("plain.cub"), 40, 30, 1), 200, 200);
  showTable();
  QListWidget *list = track->tableWindow()->listWidget();
  for (const char *entry : {"Id", "Sample:Line", "Pixel", "Filename"}) {
    list->findItems(entry, Qt::MatchExactly).first()->setCheckState(Qt::Checked);
  }
  for (int i = 0; i < 3; i++) {
    moveOver(vp, pixelOf(vp, 4 + i, 5 + 2 * i));
    pressR();
  }
  EXPECT_EQ(track->nextId(), 3);
  EXPECT_EQ(track->tableWindow()->currentRow(), 3);
  GuiTest::screenshot(track->tableWindow(), "AdvancedTrackTool-three-recorded-rows");

  // The saved table loads back and the Ids go on after its last row.
  std::string saved = dir.file("saved.txt");
  {
    GuiTest::Chooser seen;
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(saved), &seen));
    track->tableWindow()->saveAsTable();
    EXPECT_TRUE(seen.opened);
  }
  track->tableWindow()->clearTable();
  {
    GuiTest::Chooser seen;
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(saved), &seen));
    track->tableWindow()->loadTable();
  }
  EXPECT_EQ(track->tableWindow()->currentRow(), 3);
  EXPECT_EQ(cell(2, Col::ID), "2");
  EXPECT_EQ(cell(2, Col::FILENAME), "plain.cub");
  EXPECT_EQ(track->nextId(), 3);

  struct Load {
    const char *name;
    std::string text;
    int next;
  };
  std::vector<Load> loads = {
    {"ids 5 and 7", "Id,Sample,Line\n5,1,1\n7,2,2\n", 8},
    {"not an integer", "Id,Sample\nfirst,1\nlast,2\n", 1},
    {"no rows", "Id,Sample\n", 0},
  };
  for (const Load &l : loads) {
    SCOPED_TRACE(l.name);
    std::string file = dir.file(std::string(l.name) + ".txt");
    OrvaTest::writeFile(file, l.text);
    GuiTest::Chooser seen;
    GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(file), &seen));
    track->tableWindow()->loadTable();
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(track->nextId(), l.next);
  }

  // Tracking goes on after the loaded rows.
  std::string file = dir.file("ids 5 and 7.txt");
  GuiTest::Chooser seen;
  GuiTest::ModalAnswer answer(GuiTest::ModalAnswer::file(QString::fromStdString(file), &seen));
  track->tableWindow()->loadTable();
  QApplication::setActiveWindow(window.get());
  moveOver(vp, pixelOf(vp, 9, 9));
  EXPECT_EQ(cell(2, Col::ID), "8");
  pressR();
  EXPECT_EQ(track->tableWindow()->currentRow(), 3);
  EXPECT_EQ(track->nextId(), 9);
}

/**
 * What the viewer program does: the find tool's recordPoint goes to the
 * tracking tool's record; a found ground point becomes one row for each
 * linked viewport.
 */
TEST_F(AdvancedTrackToolTest, AFoundPointIsRecordedForEveryLinkedViewport) {
  FindTool *find = new FindTool(window.get());
  find->addTo(window.get());
  QObject::connect(find, &FindTool::recordPoint, track,
                   static_cast<void (AdvancedTrackTool::*)(QPoint)>(&AdvancedTrackTool::record));
  MdiCubeViewport *fine = open(
    GeoTest::mapCube(dir.file("fine.cub"), 60, 60, GeoTest::mappingAround(10.0, 20.0, 60, 60, 1000.0)),
    200, 200);
  MdiCubeViewport *coarse = open(
    GeoTest::mapCube(dir.file("coarse.cub"), 60, 60, GeoTest::mappingAround(10.0, 20.0, 60, 60, 2000.0)),
    200, 200);
  fine->setLinked(true);
  coarse->setLinked(true);
  activate(fine);
  showTable();

  find->tabWidget()->setCurrentIndex(1);
  find->groundTab()->p_latLineEdit->setText("10.05");
  find->groundTab()->p_lonLineEdit->setText("20.1");
  QPushButton *ok = nullptr, *recordButton = nullptr;
  for (QPushButton *b : find->dialog()->findChildren<QPushButton *>()) {
    if (b->text() == "Ok") ok = b;
    if (b->text() == "Record Point") recordButton = b;
  }
  ok->click();
  recordButton->click();

  EXPECT_EQ(track->tableWindow()->currentRow(), 2);
  EXPECT_EQ(track->nextId(), 1);
  EXPECT_EQ(cell(0, Col::FILENAME), "fine.cub");
  EXPECT_EQ(cell(1, Col::FILENAME), "coarse.cub");
  // Each viewport shows the point within its own pixel at its synced scale.
  const double degreesPerKm = 180.0 / (M_PI * GeoTest::MarsRadius / 1000.0);
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(cell(row, Col::ID), "0");
    EXPECT_NEAR(number(row, Col::PLANETOCENTRIC_LAT), 10.05, 1.0 * degreesPerKm);
    EXPECT_NEAR(number(row, Col::EAST_LON_360), 20.1, 1.0 * degreesPerKm);
  }
  // Synced: 2 km pixels at scale 2 show as much ground per screen pixel as the fine ones at 1.
  EXPECT_NEAR(coarse->scale(), 2.0, 1e-6);
}
