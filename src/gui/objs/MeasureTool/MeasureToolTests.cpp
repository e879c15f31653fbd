// The measure tool in a real viewer: its tool bar, units and the
// "Measurements" table; lines, segmented lines (80 segments, one segment
// off the planet), rectangles, polygons and angles drawn with the mouse on
// plain, map-projected, sky and camera cubes. Distances are checked against
// pyproj's Geod on a sphere of the tool's radius, areas against shapely's
// area divided by the scale squared, angles against numpy's arctan2. Also
// linked viewports, the table shown or hidden, and a screenshot.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <geos/geom/Geometry.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>

#include "Camera.h"
#include "CameraFixture.h"
#include "MapCubeTestSupport.h"
#include "MdiCubeViewport.h"
#include "MeasureTool.h"
#include "NavigationToolTestSupport.h"
#include "Projection.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"
#include "SpecialPixel.h"
#include "TableMainWindow.h"

using namespace Orva;
using namespace ShellTest;

namespace {
  // A sphere of this radius has a circumference of 360 metres, so a map cube with one degree per
  // pixel has pixels one metre high. The map tests pass it to geodMeters, so it must match the
  // radius the tool takes from the cube's mapping.
  const double radius = 57.29577951308232;   // one degree is one metre

  // Pixel value for the written cubes; the band is ignored. The tests check positions and lengths,
  // so the values themselves carry no expectation.
  double flat(int s, int l, int) { return s + l; }

  // Seventeen significant digits bring a double through the Python text and back without loss; the
  // stream's default of six would spoil the tight tolerances below.
  std::string num(double v) {
    std::ostringstream out;
    out.precision(17);
    out << v;
    return out.str();
  }

  //! pyproj's distance in metres on a sphere of radius r.
  double geodMeters(double r, double lat1, double lon1, double lat2, double lon2) {
    // Equal a and b make the ellipsoid a sphere. inv() takes longitude before latitude, the
    // reverse of this function's parameters, and returns two azimuths and then the distance, hence
    // the index 2.
    return std::stod(OrvaTest::python(
      "from pyproj import Geod\n"
      "g = Geod(a=" + num(r) + ", b=" + num(r) + ")\n"
      "print(repr(g.inv(" + num(lon1) + ", " + num(lat1) + ", " + num(lon2) + ", " + num(lat2) +
      ")[2]))\n"));
  }

  // Writes the points as a Python list of tuples, such as [(250,120),(150,200),]. Python accepts
  // the trailing comma, so the last point needs no special case.
  std::string pointsText(const QList<QPoint> &points) {
    std::string out = "[";
    for (const QPoint &p : points) out += "(" + num(p.x()) + "," + num(p.y()) + "),";
    return out + "]";
  }

  // Gives each test a shown window with its own measure tool. Tests open a cube through plainCube,
  // mapCube or limbCube, which all end in view(), draw with line() or clicks(), and compare the
  // tool's getters and table cells with values worked out independently.
  class MeasureToolTest : public NavTest::ViewerFixture {
    protected:
      void SetUp() override {
        // The base set-up has to come first, because the tool is built on the fixture's window.
        NavTest::ViewerFixture::SetUp();
        tool = new MeasureTool(window.get());
        tool->addTo(window.get());
        show();
      }

      MdiCubeViewport *view(const std::string &path, double scale, int width = 400) {
        MdiCubeViewport *vp = open(path, width, width);
        // Puts the cube's middle at the viewport's middle. Pixel centres are whole numbers, so 40
        // samples span 0.5 to 40.5 and their middle is 40 / 2 + 0.5 = 20.5.
        vp->setScale(scale, vp->cubeSamples() / 2.0 + 0.5, vp->cubeLines() / 2.0 + 0.5);
        EXPECT_TRUE(loaded(vp));
        // Activating here means that a test which opens a cube can draw at once; a test that opens
        // none has to activate the tool itself.
        tool->activate(true);
        return vp;
      }

      // The cube gets neither mapping nor camera, so kilometres, metres and ground coordinates are
      // unavailable on it. At the default scale its 40 x 30 pixels cover 80 x 60 viewport pixels.
      MdiCubeViewport *plainCube(const std::string &name, int ns = 40, int nl = 30,
                                 double scale = 2.0) {
        return view(OrvaTest::makeBsqCube(dir.file(name), ns, nl, 1, flat), scale);
      }

      //! A map cube whose pixel (s, l) centre lies at longitude 10 + s - 0.5, latitude 20 - l + 0.5.
      MdiCubeViewport *mapCube(const std::string &name, bool sky = false) {
        // With this corner, pixel (3, 4) is centred on longitude 12.5 and latitude 16.5. The tests
        // repeat this formula to get the expected ground points, so the two must change together.
        PvlGroup mapping = OrvaTest::degreeMapping(10.0, 20.0);
        if (sky) mapping.AddKeyword(PvlKeyword("TargetName", "Sky"));
        std::string path = dir.file(name);
        OrvaTest::writeMapCube(path, 40, 30, 1, mapping, flat);
        return view(path, 2.0);
      }

      //! An 8 x 8 framing camera whose corners look past the limb.
      MdiCubeViewport *limbCube(const std::string &name) {
        OrvaTest::CameraCube c;
        // The forward and inverse coefficients are reciprocals, 20 x 0.05 = 1, for samples and for
        // lines. Changing one without its partner would make the two directions of the camera
        // model disagree.
        c.transx[1] = 20.0;
        c.transy[2] = 20.0;
        c.itranss[1] = 0.05;
        c.itransl[2] = 0.05;
        std::string path = dir.file(name);
        OrvaTest::writeCameraCube(path, c);
        return view(path, 20.0);
      }

      // An unknown name gives index -1, which leaves the box without a current text, and the
      // assertion then fails. Being in a helper, the assertion ends this method but not the
      // calling test.
      void figure(const QString &kind) {
        RubberBandComboBox *box = tool->figureBox();
        box->setCurrentIndex(box->findText(kind));
        ASSERT_EQ(box->currentText(), kind);
      }

      void unit(const QString &text) {
        int index = tool->unitsBox()->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        tool->unitsBox()->setCurrentIndex(index);
        // QComboBox emits activated when the user picks an entry, not when setCurrentIndex is
        // called, so the signal is raised by hand to make the tool see a user's choice.
        QMetaObject::invokeMethod(tool->unitsBox(), "activated", Q_ARG(int, index));
      }

      // The result is a whole viewport pixel, so the requested position is seldom hit exactly; at
      // scale 2 one viewport pixel is half a cube pixel. Tests therefore convert the point back
      // with viewportToCube before computing what they expect.
      static QPoint at(MdiCubeViewport *vp, double s, double l) {
        int x, y;
        vp->cubeToViewport(s, l, x, y);
        return QPoint(x, y);
      }

      void line(MdiCubeViewport *vp, QPoint a, QPoint b) {
        ShellTest::apply(vp->viewport(), {press(a.x(), a.y()), move(b.x(), b.y()), release(b.x(), b.y())});
      }

      // Clicks every point but the last, which gets the double click that finishes the figure. The
      // list must not be empty, since back() is taken unconditionally.
      void clicks(MdiCubeViewport *vp, const std::vector<QPoint> &points) {
        std::vector<Step> steps;
        for (size_t i = 0; i + 1 < points.size(); i++) steps.push_back(click(points[i].x(), points[i].y()));
        steps.push_back(doubleClick(points.back().x(), points.back().y()));
        ShellTest::apply(vp->viewport(), steps);
      }

      QString cell(int row, int column) {
        QTableWidgetItem *item = tool->tableWindow()->table()->item(row, column);
        return item ? item->text() : QString("<none>");
      }

      // Formats an expected value with six significant digits, as the table and the value field
      // do. Text comparisons are therefore coarse, and the precise checks go through the tool's
      // getters.
      static QString g(double v) { return QString::number(v, 'g', 6); }

      MeasureTool *tool = nullptr;
  };
}

TEST_F(MeasureToolTest, ToolBarUnitsAndTable) {
  QTableWidget *table = tool->tableWindow()->table();
  EXPECT_EQ(tool->tableWindow()->windowTitle(), "Measurements");
  ASSERT_EQ(table->columnCount(), 23);
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Feature\nName");
  EXPECT_EQ(table->horizontalHeaderItem(5)->text(), "End\nLongitude");
  EXPECT_EQ(table->horizontalHeaderItem(18)->text(), "Segments Sum\nkm");
  EXPECT_EQ(table->horizontalHeaderItem(22)->text(), "Notes");
  QListWidget *list = tool->tableWindow()->listWidget();
  ASSERT_EQ(list->count(), 17);
  EXPECT_EQ(list->item(2)->text(), "Ground Range");
  EXPECT_EQ(list->item(2)->toolTip(), "Start Latitude/Longitude to End Latitude/Longitude");
  // A first window shows the default columns: the ground range and the distance in km.
  QStringList checked;
  for (int i = 0; i < list->count(); i++) {
    if (list->item(i)->checkState() == Qt::Checked) checked << list->item(i)->text();
  }
  EXPECT_EQ(checked, QStringList({"Ground Range", "Kilometer Distance"}));
  tool->menuAction()->trigger();
  // Visible are columns 2 to 5, the start and end coordinates, and column 10, the distance in
  // kilometres. The other 18 must be hidden.
  for (int c = 0; c < 23; c++) EXPECT_EQ(table->isColumnHidden(c), !(c >= 2 && c <= 5) && c != 10) << c;
  tool->tableWindow()->hide();
  // One row exists and is current before anything has been measured.
  EXPECT_EQ(table->rowCount(), 1);
  EXPECT_EQ(tool->tableWindow()->currentRow(), 0);
  QMenu *menu = window->getMenu("&Options");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions().contains(tool->menuAction()));
  EXPECT_EQ(tool->menuAction()->text(), "Measuring ...");
  EXPECT_EQ(tool->padAction()->toolTip(), "Measure (M)");
  EXPECT_EQ(tool->padAction()->shortcut(), QKeySequence(Qt::Key_M));
  EXPECT_TRUE(tool->valueEdit()->isReadOnly());
  EXPECT_EQ(tool->valueEdit()->maxLength(), 12);
  EXPECT_EQ(tool->figureBox()->count(), 8);

  // Units follow the figure kind and keep their index where the list has it.
  plainCube("units.cub");
  EXPECT_EQ(tool->figureBox()->currentText(), "Line");
  EXPECT_EQ(tool->unitsBox()->currentText(), "pixels");
  EXPECT_FALSE(tool->allSegmentsBox()->isEnabled());
  figure("Angle");
  EXPECT_EQ(tool->unitsBox()->currentText(), "degrees");
  figure("Line");
  // "m", "radians" and "m^2" share a position in their lists, so this one choice carries through
  // Angle, Circle and Segmented Line below without being made again.
  unit("m");
  EXPECT_EQ(tool->valueEdit()->text(), "N/A");
  figure("Angle");
  EXPECT_EQ(tool->unitsBox()->currentText(), "radians");
  figure("Circle");
  EXPECT_EQ(tool->unitsBox()->currentText(), "m^2");
  figure("Segmented Line");
  EXPECT_EQ(tool->unitsBox()->currentText(), "m");
  EXPECT_TRUE(tool->allSegmentsBox()->isEnabled());
}

TEST_F(MeasureToolTest, LineOnACubeWithoutGround) {
  MdiCubeViewport *vp = plainCube("plain.cub");
  QPoint a = at(vp, 5, 6), b = at(vp, 25, 20);
  line(vp, a, b);
  double s0, l0, s1, l1;
  // The expected length starts from the whole viewport pixels actually pressed, not from the (5,
  // 6) and (25, 20) that were asked for.
  vp->viewportToCube(a.x(), a.y(), s0, l0);
  vp->viewportToCube(b.x(), b.y(), s1, l1);
  double pixels = std::stod(OrvaTest::python(
    "import numpy as np\nprint(repr(float(np.hypot(" + num(s1 - s0) + ", " + num(l1 - l0) + "))))\n"));
  EXPECT_NEAR(tool->distancePixels(), pixels, 1e-12);
  // Without ground, the coordinates (2 to 5) and the distances in km and m (10, 11) are missing; a
  // line has no angle or area either, which accounts for 13 to 17.
  for (int c : {2, 3, 4, 5, 10, 11, 13, 14, 15, 16, 17}) EXPECT_EQ(cell(0, c), "N/A") << c;
  EXPECT_EQ(cell(0, 6), g(s0));
  EXPECT_EQ(cell(0, 7), g(l0));
  EXPECT_EQ(cell(0, 8), g(s1));
  EXPECT_EQ(cell(0, 9), g(l1));
  EXPECT_EQ(cell(0, 12), g(pixels));
  EXPECT_EQ(cell(0, 21), "plain.cub");
  EXPECT_EQ(cell(0, 20).toStdString(), dir.path());
  EXPECT_EQ(tool->valueEdit()->text(), g(pixels));

  // Kilometres without camera or projection: the message, and the row stays current.
  unit("km");
  // The catcher has to exist before the line is drawn, because the message box appears while the
  // figure is being completed.
  NavTest::BoxCatcher boxes;
  // With the table visible a finished figure normally moves on to a new row. Showing it here
  // proves that the refused measurement does not: the row count stays at 1.
  tool->tableWindow()->showTable();
  line(vp, a, b);
  QCoreApplication::processEvents();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].title, "Error");
  EXPECT_EQ(boxes.boxes[0].text, "File must have a Camera Model or Projection to measure in km or m");
  EXPECT_EQ(tool->tableWindow()->table()->rowCount(), 1);
  EXPECT_EQ(tool->valueEdit()->text(), "N/A");
}

TEST_F(MeasureToolTest, LinesOnAMapCubeAgainstPyproj) {
  MdiCubeViewport *vp = mapCube("map.cub");
  unit("km");
  struct Case {
    double s0, l0, s1, l1;
    bool ground;
  } cases[] = {
    {3, 4, 30, 22, true},
    {1, 1, 40, 30, true},
    {0.2, 5, 20, 5, false},    // one end off the cube: no ground values at all
    {5, 5, 40.9, 5, false},
  };
  // The table stays hidden, so each case overwrites row 0 and the cells read below belong to the
  // line just drawn.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.s0);
    QPoint a = at(vp, c.s0, c.l0), b = at(vp, c.s1, c.l1);
    line(vp, a, b);
    double s0, l0, s1, l1;
    vp->viewportToCube(a.x(), a.y(), s0, l0);
    vp->viewportToCube(b.x(), b.y(), s1, l1);
    // The cube spans samples 0.5 to 40.5, so 0.2 and 40.9 lie just outside. One such end is enough
    // to drop both ends' coordinates and the distance, while the image coordinates are still
    // recorded.
    if (!c.ground) {
      for (int col : {2, 3, 4, 5, 10, 11}) EXPECT_EQ(cell(0, col), "N/A") << col;
      EXPECT_EQ(tool->distanceKm(), Null);
      EXPECT_EQ(cell(0, 6), g(s0));
      continue;
    }
    double lat0 = 20 - (l0 - 0.5), lon0 = 10 + (s0 - 0.5);
    double lat1 = 20 - (l1 - 0.5), lon1 = 10 + (s1 - 0.5);
    double meters = geodMeters(radius, lat0, lon0, lat1, lon1);
    EXPECT_NEAR(tool->distanceM(), meters, 1e-9 * meters);
    // The tolerance is the same relative 1e-9 as for metres: 20 m is 0.02 km, and 1e-12 x 20 =
    // 2e-11 is 1e-9 of that.
    EXPECT_NEAR(tool->distanceKm(), meters / 1000.0, 1e-12 * meters);
    EXPECT_EQ(cell(0, 10), g(tool->distanceKm()));
    EXPECT_EQ(cell(0, 2), g(lat0));
    EXPECT_EQ(cell(0, 3), g(lon0));
    EXPECT_EQ(cell(0, 4), g(lat1));
    EXPECT_EQ(cell(0, 5), g(lon1));
    EXPECT_EQ(tool->valueEdit()->text(), g(tool->distanceKm()));
  }
}

TEST_F(MeasureToolTest, SkyMapsShowSwappedCoordinatesButMeasureTheTrueOnes) {
  MdiCubeViewport *vp = mapCube("sky.cub", true);
  ASSERT_NE(vp->projection(), nullptr);
  ASSERT_TRUE(vp->projection()->IsSky());
  QPoint a = at(vp, 3, 25), b = at(vp, 35, 2);
  line(vp, a, b);
  double s0, l0, s1, l1;
  vp->viewportToCube(a.x(), a.y(), s0, l0);
  vp->viewportToCube(b.x(), b.y(), s1, l1);
  double lat0 = 20 - (l0 - 0.5), lon0 = 10 + (s0 - 0.5);
  double lat1 = 20 - (l1 - 0.5), lon1 = 10 + (s1 - 0.5);
  // On a sky cube the latitude columns show the longitude and the longitude columns the latitude.
  EXPECT_EQ(cell(0, 2), g(lon0));
  EXPECT_EQ(cell(0, 3), g(lat0));
  EXPECT_EQ(cell(0, 4), g(lon1));
  EXPECT_EQ(cell(0, 5), g(lat1));
  // The distance has to come from the unswapped values. Degrees of longitude shrink with latitude,
  // so exchanging the two would give another length and fail here.
  double meters = geodMeters(radius, lat0, lon0, lat1, lon1);
  EXPECT_NEAR(tool->distanceM(), meters, 1e-9 * meters);
}

TEST_F(MeasureToolTest, AreasAgainstShapely) {
  MdiCubeViewport *map = mapCube("area.cub");
  struct Case {
    const char *kind;
    std::vector<Step> steps;
  } cases[] = {
    {"Rectangle", {press(165, 175), move(200, 190), release(235, 226)}},
    {"Polygon", {click(150, 150), click(260, 170), doubleClick(190, 240)}},
    {"Circle", {press(180, 180), move(200, 200), release(230, 230)}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    figure(c.kind);
    unit("m^2");
    ShellTest::apply(map->viewport(), c.steps);
    ASSERT_TRUE(RubberBandTool::isValid());
    // The test takes ownership of the returned geometry, and the unique_ptr deletes it at the end
    // of each case.
    std::unique_ptr<geos::geom::Geometry> geometry(RubberBandTool::geometry());
    ASSERT_TRUE(geometry);
    QList<QPoint> v = RubberBandTool::getVertices();
    double shapely = std::stod(OrvaTest::python(
      "from shapely import wkt\nprint(repr(wkt.loads('" + geometry->toString() + "').area))\n"));
    // The geometry is in viewport pixels, so its area shrinks by the scale twice. The rectangle's
    // 70 x 51 = 3570 becomes 3570 / 4 = 892.5 cube pixels.
    double pixels = shapely / (map->scale() * map->scale());
    EXPECT_NEAR(tool->areaPixels(), pixels, 1e-9 * pixels);
    EXPECT_NEAR(tool->areaM2(), pixels, 1e-9 * pixels);     // 1 m per pixel
    EXPECT_NEAR(tool->areaKm2(), pixels * 1e-6, 1e-15 * pixels);
    EXPECT_EQ(cell(0, 17), g(tool->areaPixels()));
    EXPECT_EQ(cell(0, 16), g(tool->areaM2()));
    EXPECT_EQ(tool->valueEdit()->text(), g(tool->areaM2()));
    if (std::string(c.kind) == "Rectangle") {
      // The diagonal from the first corner to the opposite one.
      double s0, l0, s2, l2;
      map->viewportToCube(v[0].x(), v[0].y(), s0, l0);
      map->viewportToCube(v[2].x(), v[2].y(), s2, l2);
      EXPECT_NEAR(tool->distancePixels(), std::hypot(s2 - s0, l2 - l0), 1e-9);
      EXPECT_NE(cell(0, 10), "N/A");
    }
    else {
      // Circles and polygons have an area but no distance.
      EXPECT_EQ(cell(0, 12), "N/A");
    }
  }

  // On a camera cube the area takes the resolution at the figure's centroid.
  MdiCubeViewport *cam = limbCube("areacam.cub");
  figure("Rectangle");
  QPoint a = at(cam, 3, 3), b = at(cam, 6, 5);
  ShellTest::apply(cam->viewport(), {press(a.x(), a.y()), move(b.x(), b.y()), release(b.x(), b.y())});
  double pixels = std::abs((b.x() - a.x()) * (b.y() - a.y())) / (cam->scale() * cam->scale());
  EXPECT_NEAR(tool->areaPixels(), pixels, 1e-9);
  double s, l;
  // The integer division can drop half a viewport pixel, which at scale 20 is 0.025 of a cube
  // pixel.
  cam->viewportToCube((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, s, l);
  // SetImage must succeed first, because the resolution read next belongs to the point last set on
  // the camera.
  ASSERT_TRUE(cam->camera()->SetImage(s, l));
  double res = cam->camera()->PixelResolution();
  EXPECT_NEAR(tool->areaM2(), pixels * res * res, 1e-6 * pixels * res * res);
}

TEST_F(MeasureToolTest, AnglesAgainstNumpy) {
  MdiCubeViewport *vp = plainCube("angle.cub");
  figure("Angle");
  // The third click completes an angle; no double click is needed. The second click is the vertex.
  ShellTest::apply(vp->viewport(), {click(250, 120), click(150, 200), click(260, 260)});
  QList<QPoint> v = RubberBandTool::getVertices();
  ASSERT_EQ(v.size(), 3);
  // Takes both arms from the middle point. With arms (100, -80) and (110, 60) the cross product is
  // 14800 and the dot product 6200, about 67.3 degrees. abs() removes the sign, which depends on
  // the order of the clicks.
  double expected = std::stod(OrvaTest::python(
    "import numpy as np\n"
    "p = np.array(" + pointsText(v) + ", dtype=float)\n"
    "a = p[0] - p[1]\nb = p[2] - p[1]\n"
    "print(repr(abs(float(np.arctan2(a[0]*b[1] - a[1]*b[0], a @ b)))))\n"));
  EXPECT_NEAR(tool->angleRad(), expected, 1e-12);
  EXPECT_NEAR(tool->angleDeg(), expected * 180 / M_PI, 1e-10);
  EXPECT_EQ(cell(0, 13), g(tool->angleDeg()));
  EXPECT_EQ(cell(0, 14), g(tool->angleRad()));
  for (int c : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17}) EXPECT_EQ(cell(0, c), "N/A") << c;
  EXPECT_EQ(tool->valueEdit()->text(), g(tool->angleDeg()));
}

TEST_F(MeasureToolTest, EightySegments) {
  MdiCubeViewport *vp = plainCube("segments.cub", 200, 100, 1.0);
  figure("Segmented Line");
  std::vector<QPoint> points;
  // A zigzag of 81 points whose lower ends vary by up to six pixels, so the segments differ in
  // length and a sum over the wrong ones would not match.
  for (int i = 0; i <= 80; i++) points.push_back(QPoint(20 + 4 * i, i % 2 ? 150 : 190 + i % 7));
  clicks(vp, points);
  ASSERT_EQ(RubberBandTool::getVertices().size(), 81);
  EXPECT_EQ(tool->recordedSegments(), 75);
  // Totals over the first 75 segments; coordinates of the 80th.
  std::string xy = "[";
  for (const QPoint &p : points) {
    double s, l;
    vp->viewportToCube(p.x(), p.y(), s, l);
    xy += "(" + num(s) + "," + num(l) + "),";
  }
  // diff yields 80 segment vectors, hypot their lengths, and the slice keeps the first 75, the
  // tool's maxSegments.
  double total = std::stod(OrvaTest::python(
    "import numpy as np\np = np.array(" + xy + "])\n"
    "print(repr(float(np.hypot(*np.diff(p, axis=0).T)[:75].sum())))\n"));
  EXPECT_NEAR(tool->distancePixels(), total, 1e-9);
  // points[79] is where the 80th segment starts. The single row therefore shows the coordinates of
  // the last segment drawn, although that segment is not part of the recorded total.
  double s79, l79;
  vp->viewportToCube(points[79].x(), points[79].y(), s79, l79);
  EXPECT_EQ(cell(0, 6), g(s79));
  EXPECT_EQ(cell(0, 7), g(l79));
  EXPECT_EQ(cell(0, 19), "");

  // With "Show All Segments": 75 numbered rows.
  tool->allSegmentsBox()->setChecked(true);
  clicks(vp, points);
  EXPECT_GE(tool->tableWindow()->table()->rowCount(), 75);
  EXPECT_EQ(cell(0, 19), "1");
  EXPECT_EQ(cell(74, 19), "75");
  EXPECT_EQ(tool->tableWindow()->table()->rowCount(), 75);
  // With a row per segment, row 0 describes the first segment and so starts at the first point.
  double s0, l0;
  vp->viewportToCube(points[0].x(), points[0].y(), s0, l0);
  EXPECT_EQ(cell(0, 6), g(s0));
}

TEST_F(MeasureToolTest, ASegmentOffThePlanet) {
  MdiCubeViewport *vp = limbCube("limb.cub");
  ASSERT_NE(vp->camera(), nullptr);
  unit("km");
  figure("Segmented Line");
  tool->allSegmentsBox()->setChecked(true);
  // The third point is near the corner, beyond the limb. It ends the second segment and starts the
  // third, so one bad point costs two segments their ground values.
  std::vector<QPoint> points = {at(vp, 4.5, 4.5), at(vp, 5.5, 4.2), at(vp, 0.7, 0.7),
                                at(vp, 4.0, 5.0)};
  double s, l;
  vp->viewportToCube(points[2].x(), points[2].y(), s, l);
  ASSERT_FALSE(vp->camera()->SetImage(s, l)) << "the corner must look past the limb";
  clicks(vp, points);
  // Segments without ground are still recorded, which keeps the rows in step with the figure.
  ASSERT_EQ(tool->recordedSegments(), 3);

  // The first segment against pyproj, on the sphere of the end point's radius.
  double lat[2], lon[2];
  for (int i = 0; i < 2; i++) {
    vp->viewportToCube(points[i].x(), points[i].y(), s, l);
    ASSERT_TRUE(vp->camera()->SetImage(s, l));
    lat[i] = vp->camera()->UniversalLatitude();
    lon[i] = vp->camera()->UniversalLongitude();
  }
  // The loop leaves the camera on the second point, so this is the radius at the segment's end.
  // Any further SetImage before this line would change the expected distance.
  double r = vp->camera()->LocalRadius().GetMeters();
  double km = geodMeters(r, lat[0], lon[0], lat[1], lon[1]) / 1000.0;
  EXPECT_EQ(cell(0, 10), g(km));
  // Column 18 is a running sum, so in the first row it equals that segment's own length; from the
  // first invalid segment on it is N/A.
  EXPECT_EQ(cell(0, 18), g(km));
  for (int row : {1, 2}) {
    EXPECT_EQ(cell(row, 10), "N/A") << row;
    EXPECT_EQ(cell(row, 11), "N/A") << row;
    EXPECT_EQ(cell(row, 18), "N/A") << row;
    // The length in pixels needs no ground and stays available.
    EXPECT_NE(cell(row, 12), "N/A") << row;
  }
  // The single row's totals are invalid too.
  EXPECT_EQ(tool->distanceKm(), Null);
  EXPECT_EQ(tool->distanceM(), Null);
  tool->allSegmentsBox()->setChecked(false);
  clicks(vp, points);
  EXPECT_EQ(cell(0, 10), "N/A");
  EXPECT_EQ(cell(0, 11), "N/A");
}

TEST_F(MeasureToolTest, LinkedViewportsAndTheTableWindow) {
  MdiCubeViewport *a = plainCube("first.cub");
  MdiCubeViewport *b = plainCube("second.cub");
  a->setLinked(true);
  b->setLinked(true);
  // The second cube was opened last, so the first has to be made active again before drawing on
  // it.
  activate(a);
  ASSERT_EQ(tool->cubeViewport(), a);
  line(a, at(a, 3, 3), at(a, 10, 8));
  EXPECT_EQ(cell(0, 21), "first.cub");
  EXPECT_EQ(cell(1, 21), "second.cub");
  double s, l;
  // The linked viewport is measured at the same viewport pixels, converted with its own
  // transformation, not at the first cube's samples and lines.
  b->viewportToCube(at(a, 10, 8).x(), at(a, 10, 8).y(), s, l);
  EXPECT_EQ(cell(1, 8), g(s));

  // Hidden table: each figure replaces the current row.
  line(a, at(a, 4, 4), at(a, 12, 9));
  EXPECT_EQ(tool->tableWindow()->currentRow(), 0);
  // Shown: a finished figure closes its row and the next one starts below.
  tool->menuAction()->trigger();
  ASSERT_TRUE(tool->tableWindow()->isVisible());
  line(a, at(a, 4, 4), at(a, 12, 9));
  // The two linked viewports fill rows 0 and 1, so the next figure starts at row 2 and the table
  // has three rows.
  EXPECT_EQ(tool->tableWindow()->currentRow(), 2);
  EXPECT_EQ(tool->tableWindow()->table()->rowCount(), 3);

  // Segment blocks of linked viewports follow one another.
  figure("Segmented Line");
  tool->allSegmentsBox()->setChecked(true);
  // Three points make two segments, and two viewports make four rows: 2 and 3 for the first cube,
  // 4 and 5 for the second, each block numbered from 1.
  clicks(a, {at(a, 2, 2), at(a, 8, 3), at(a, 12, 10)});
  int row = 2;
  EXPECT_EQ(cell(row, 19), "1");
  EXPECT_EQ(cell(row + 1, 19), "2");
  EXPECT_EQ(cell(row, 21), "first.cub");
  EXPECT_EQ(cell(row + 1, 21), "first.cub");
  EXPECT_EQ(cell(row + 2, 21), "second.cub");
  EXPECT_EQ(cell(row + 3, 21), "second.cub");
  EXPECT_EQ(cell(row + 3, 19), "2");
  QListWidget *list = tool->tableWindow()->listWidget();
  for (int i = 0; i < list->count(); i++) {
    QString entry = list->item(i)->text();
    if (entry == "Pixel Range" || entry == "Pixel Distance" || entry == "Segment Number" ||
        entry == "Filename") {
      list->item(i)->setCheckState(Qt::Checked);
    }
  }
  tool->tableWindow()->resize(1100, 400);
  // Lets the resize and the newly shown columns take effect before the columns are checked and the
  // picture is taken.
  QCoreApplication::processEvents();
  EXPECT_EQ(GuiTest::cutColumns(tool->tableWindow()->table()), std::vector<std::string>());
  GuiTest::screenshot(tool->tableWindow(), "MeasureTool_measurements");

  // An unlinked viewport is measured alone.
  b->setLinked(false);
  figure("Line");
  line(a, at(a, 4, 4), at(a, 12, 9));
  // The table is still visible, so the finished line has closed its row: the measurement is one
  // above the current row. Were the second cube still measured, its name would stand there
  // instead.
  int current = tool->tableWindow()->currentRow();
  EXPECT_EQ(cell(current - 1, 21), "first.cub");
  EXPECT_EQ(cell(current, 21), "");
}
