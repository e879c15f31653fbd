// The figure geometry: the strict inside test, area, centroid and envelope
// of polygons and of the rubber band's geometries, checked against shapely
// on the same corners; empty figures and bad corners.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <geos/geom/Geometry.h>

#include "FigureGeometry.h"
#include "iException.h"
#include "OrvaTestSupport.h"

using namespace Orva;

namespace {
  // The ring is closed by writing the first corner again after the last, as WKT requires, so the
  // list must hold at least one corner.
  std::string wktOf(QList<QPointF> const &corners) {
    std::ostringstream out;
    // Seventeen significant digits carry a double through text unchanged, so shapely works on
    // exactly the corners given to GEOS.
    out.precision(17);
    out << "POLYGON((";
    for (QPointF const &p : corners) out << p.x() << " " << p.y() << ", ";
    out << corners.first().x() << " " << corners.first().y() << "))";
    return out.str();
  }

  //! shapely's answers for the polygon: area, centroid x, y, then contains for each point, one per line.
  std::vector<double> shapelyAnswers(QList<QPointF> const &corners,
                                     std::vector<QPointF> const &points) {
    std::ostringstream script;
    script.precision(17);
    script << "from shapely import wkt\nfrom shapely.geometry import Point\n"
           << "g = wkt.loads('" << wktOf(corners) << "')\n"
           << "print(repr(g.area)); print(repr(g.centroid.x)); print(repr(g.centroid.y))\n"
           << "for x, y in [";
    // The comma left after the last point is harmless, since Python allows one at the end of a
    // list.
    for (QPointF const &p : points) script << "(" << p.x() << "," << p.y() << "),";
    script << "]:\n    print(1 if g.contains(Point(x, y)) else 0)\n";
    std::istringstream in(OrvaTest::python(script.str()));
    std::vector<double> values;
    // Reading stops at the first text that is not a number, so broken output shows up as too few
    // values, which the caller's size check catches.
    double v;
    while (in >> v) values.push_back(v);
    return values;
  }
}


TEST(FigureGeometry, PolygonsAgreeWithShapely) {
  // The concave shape is a 10 by 6 box less a notch 10 wide and 4 deep, so its area is 60 - 20 =
  // 40, and (7, 5) lies in its bounding box yet outside the figure.
  std::vector<QList<QPointF> > shapes = {
    {{10, 10}, {14, 10}, {14, 14}, {10, 14}},                        // square
    {{0, 0}, {9, 1}, {3, 7}},                                         // triangle
    {{2, 2}, {12, 2}, {12, 8}, {7, 4}, {2, 8}},                       // concave
    {{5, 0}, {10, 5}, {5, 10}, {0, 5}},                               // diamond, edges cross pixels
  };
  for (QList<QPointF> const &corners : shapes) {
    std::vector<QPointF> points;
    // Coordinates of the shapes run from 0 to 14, so this grid reaches one unit past them and also
    // hits corners and edges, where a strict test differs from a loose one.
    for (int y = -1; y <= 15; y++) {
      for (int x = -1; x <= 15; x++) points.emplace_back(x, y);
    }
    points.emplace_back(12.5, 10.0);  // on the square's edge
    std::vector<double> expected = shapelyAnswers(corners, points);
    // The grid gives 17 * 17 = 289 points and the edge point makes 290, so 293 values are due.
    // Stopping here on a mismatch keeps the indexing below in range.
    ASSERT_EQ(expected.size(), points.size() + 3) << wktOf(corners);

    FigureGeometry figure = FigureGeometry::polygon(corners);
    ASSERT_FALSE(figure.isNull());
    // Area and centroid may differ in the last digits between the two computations, hence the
    // tolerance; the inside answers must match exactly.
    EXPECT_NEAR(figure.area(), expected[0], 1e-9) << wktOf(corners);
    EXPECT_NEAR(figure.centroid().x(), expected[1], 1e-9);
    EXPECT_NEAR(figure.centroid().y(), expected[2], 1e-9);
    for (size_t i = 0; i < points.size(); i++) {
      EXPECT_EQ(figure.contains(points[i].x(), points[i].y()), expected[i + 3] == 1)
          << wktOf(corners) << " at " << points[i].x() << "," << points[i].y();
    }
  }
}


TEST(FigureGeometry, SquareIsStrictlyInsideAndHasItsEnvelope) {
  FigureGeometry square = FigureGeometry::polygon({{10, 10}, {14, 10}, {14, 14}, {10, 14}});
  // The check in the loop shows that no point outside 11 to 13 is accepted, and the count shows
  // that none of the 3 * 3 points within is missed.
  int inside = 0;
  for (int y = 9; y <= 15; y++) {
    for (int x = 9; x <= 15; x++) {
      if (square.contains(x, y)) {
        inside++;
        EXPECT_TRUE(x >= 11 && x <= 13 && y >= 11 && y <= 13) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(inside, 9);  // the corners and edges are not inside
  EXPECT_EQ(square.envelope(), QRectF(QPointF(10, 10), QPointF(14, 14)));
  EXPECT_DOUBLE_EQ(square.area(), 16.0);
}


TEST(FigureGeometry, EmptyFiguresAndOwnership) {
  FigureGeometry empty;
  EXPECT_TRUE(empty.isNull());
  EXPECT_FALSE(empty.contains(0, 0));
  EXPECT_EQ(empty.area(), 0.0);
  // Unlike the inside test and the area, these two have no answer to give without a geometry, so
  // they throw before reaching GEOS.
  OrvaTest::expectError([&] { empty.centroid(); }, iException::ProgrammerError,
                        "Cannot compute the centroid of an empty figure");
  OrvaTest::expectError([&] { empty.envelope(); }, iException::ProgrammerError,
                        "Cannot compute the envelope of an empty figure");
  FigureGeometry fromNull(static_cast<geos::geom::Geometry *>(nullptr));
  EXPECT_TRUE(fromNull.isNull());

  // A moved figure keeps its geometry and its prepared inside test.
  FigureGeometry a = FigureGeometry::polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  // This first test builds the prepared form, so the moves below carry it along with the geometry
  // it refers to.
  EXPECT_TRUE(a.contains(2, 2));
  FigureGeometry b(std::move(a));
  EXPECT_TRUE(a.isNull());
  EXPECT_TRUE(b.contains(2, 2));
  a = std::move(b);
  EXPECT_TRUE(a.contains(1, 1));
  std::unique_ptr<geos::geom::Geometry> taken = a.release();
  ASSERT_TRUE(taken != nullptr);
  EXPECT_TRUE(a.isNull());
  EXPECT_DOUBLE_EQ(taken->getArea(), 16.0);
  // The raw pointer passes to the new figure, which becomes its only owner and deletes it.
  FigureGeometry back(taken.release());
  EXPECT_DOUBLE_EQ(back.area(), 16.0);
}


TEST(FigureGeometry, BadCornersAreErrors) {
  OrvaTest::expectError([] { FigureGeometry::polygon({{0, 0}, {1, 1}}); },
                        iException::ProgrammerError,
                        "A polygon needs at least three corners, not [2]");
  // Corners that all coincide give a figure with nothing inside and no area.
  FigureGeometry flat = FigureGeometry::polygon({{3, 3}, {3, 3}, {3, 3}});
  // Even the one point the figure consists of is not inside, because a collapsed ring encloses no
  // interior.
  EXPECT_FALSE(flat.contains(3, 3));
  EXPECT_EQ(flat.area(), 0.0);
}
