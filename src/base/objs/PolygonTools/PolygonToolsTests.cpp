/*
 * Checks PolygonTools by building geometries from WKT text, running one operation and comparing
 * the result with literal values, with another of the library's own operations, or with Python
 * programs that use shapely, decimal or OGR. Small helpers at the top write boxes and rotated
 * rings as text and reduce geometries to vertex sets, so a test can choose whether vertex order
 * counts. The operations hand back raw pointers, which the tests wrap in a unique_ptr or delete
 * inside the lambda that expects an error. Failures are compared by their text, gathered through
 * errorsOf or expectError. The projection tests add two small classes, a projection that counts
 * its calls and a mapper that halves coordinates, to make the conversion path visible.
 */
#include "PolygonTools.h"

#include <cmath>
#include <algorithm>
#include <iomanip>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/HeuristicOverlay.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>
#include <geos/io/WKBReader.h>
#include <geos/io/WKTReader.h>
#include <geos/util/GEOSException.h>

#include "CameraFixture.h"
#include "Cube.h"
#include "iException.h"
#include "MapCubeTestSupport.h"
#include "OrvaTestSupport.h"
#include "PolygonNesting.h"
#include "PolygonTestSupport.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "UniversalGroundMap.h"
#include "WorldMapper.h"

using geos::geom::Coordinate;
using geos::geom::Geometry;
using geos::geom::LinearRing;
using geos::geom::MultiPolygon;
using geos::geom::Polygon;
using Orva::PolygonTools;

#include "PolygonToolsKnownValidity.h"

using OrvaTest::python;
using OrvaTest::wkt;

namespace {

  // The cast is unchecked, so the type asked for must be the one the text produces or a base of
  // it: a LINEARRING may be taken as a LineString, but a POLYGON text taken as a LinearRing is
  // undefined behaviour.
  template <typename T>
  std::unique_ptr<T> as(std::string const &text) {
    return std::unique_ptr<T>(static_cast<T *>(wkt(text).release()));
  }

  std::unique_ptr<MultiPolygon> multi(std::string const &text) {
    return OrvaTest::multiPolygon(text);
  }

  // Writes the corners counterclockwise from the lower left when x0 < x1 and y0 < y1, and repeats
  // the first one, since a WKT polygon ring must be closed.
  std::string box(double x0, double y0, double x1, double y1) {
    std::ostringstream os;
    // Seventeen digits let a double survive the trip through text. With the stream's default of
    // six, a corner at 1 + 5e-11 would be written as 1, and the overlay cases that rely on that
    // small gap would test something else.
    os.precision(17);
    os << "POLYGON ((" << x0 << " " << y0 << ", " << x1 << " " << y0 << ", " << x1 << " " << y1
       << ", " << x0 << " " << y1 << ", " << x0 << " " << y0 << "))";
    return os.str();
  }

  //! The set of a geometry's vertices, rounded to 9 decimals.
  std::set<std::pair<long long, long long>> vertexSet(Geometry const &g) {
    // A set forgets order, start vertex, direction, the repeated closing vertex and doubled
    // points, so two geometries compare equal here when they merely visit the same places. Tests
    // that care about vertex order use equalsExact instead.
    std::set<std::pair<long long, long long>> set;
    std::unique_ptr<geos::geom::CoordinateSequence> coords = g.getCoordinates();
    for (std::size_t i = 0; i < coords->size(); i++) {
      // Scaling to whole numbers absorbs noise well below 1e-9 and turns -0.0 and 0.0 into the
      // same key. A longitude of 360 becomes 3.6e11, far inside the range of long long.
      set.insert({std::llround(coords->getAt(i).x * 1e9), std::llround(coords->getAt(i).y * 1e9)});
    }
    return set;
  }

  // The closing vertex is part of the result, so a square gives five entries. Callers that go on
  // to rotate the ring must pop it first.
  std::vector<Coordinate> ringCoordinates(Geometry const &g) {
    std::vector<Coordinate> v;
    g.getCoordinates()->toVector(v);
    return v;
  }

  //! The ring of a polygon started at another vertex and, when asked, run backwards.
  std::string rotatedRing(std::vector<Coordinate> open, std::size_t start, bool reverse) {
    // The reversal comes before the rotation, so start counts along the reversed order. The list
    // must be non-empty and without its closing vertex, because the size is a divisor below and
    // the ring is closed again after rotating. Example: 0 0, 0 10, 10 10, 10 0 with start 1 gives
    // 0 10, 10 10, 10 0, 0 0, 0 10.
    if (reverse) std::reverse(open.begin(), open.end());
    std::rotate(open.begin(), open.begin() + static_cast<long>(start % open.size()), open.end());
    open.push_back(open.front());
    std::ostringstream os;
    os.precision(17);
    for (std::size_t i = 0; i < open.size(); i++) {
      os << (i ? ", " : "") << open[i].x << " " << open[i].y;
    }
    return os.str();
  }
}

// ---------------------------------------------------------------------------
// Conversions, copies and text

TEST(PolygonToolsMake, TurnsEveryKindIntoAMultipolygon) {
  struct Case {
    std::string input;
    std::size_t polygons;
    double area;
  };
  // Points and lines contribute nothing, and neither does a polygon whose area is too small, so a
  // non-empty input may well give an empty multipolygon. In a mixed collection the polygon is kept
  // and the point beside it is left out, without an error.
  Case cases[] = {
    {"POINT (1 2)", 0, 0},
    {"LINESTRING (0 0, 1 1)", 0, 0},
    {"POLYGON EMPTY", 0, 0},
    {"POLYGON ((0 0, 1e-8 0, 1e-8 1e-8, 0 1e-8, 0 0))", 0, 0},   // area 1e-16, at most 2^-51
    {"POLYGON ((0 0, 2 0, 2 3, 0 3, 0 0))", 1, 6},
    {"MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)), ((5 5, 6 5, 6 6, 5 6, 5 5)))", 2, 2},
    {"GEOMETRYCOLLECTION (POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0)), POINT (7 7))", 1, 1},
    {"GEOMETRYCOLLECTION (POINT (7 7), LINESTRING (0 0, 5 5))", 0, 0},
  };
  for (Case const &c : cases) {
    std::unique_ptr<MultiPolygon> m = multi(c.input);
    EXPECT_EQ(c.polygons, m->getNumGeometries()) << c.input;
    EXPECT_DOUBLE_EQ(c.area, m->getArea()) << c.input;
  }
}

// Nested multipolygons are flattened into one list. The squares have their left edges at 0, 2, 4
// and 6, so the smallest x of entry i names the square: entry 3 must begin at 6.
TEST(PolygonToolsMake, CollectionsKeepMemberOrder) {
  std::unique_ptr<MultiPolygon> m = multi(
      "GEOMETRYCOLLECTION (MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)), ((2 0, 3 0, 3 1, 2 1, 2 0))),"
      " MULTIPOLYGON (((4 0, 5 0, 5 1, 4 1, 4 0)), ((6 0, 7 0, 7 1, 6 1, 6 0))))");
  ASSERT_EQ(4u, m->getNumGeometries());
  for (std::size_t i = 0; i < 4; i++) {
    EXPECT_DOUBLE_EQ(2.0 * i, m->getGeometryN(i)->getEnvelopeInternal()->getMinX());
  }
}

TEST(PolygonToolsCopy, IsDeepAndInOrder) {
  std::unique_ptr<MultiPolygon> m = multi(
      "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)), ((5 5, 6 5, 6 6, 5 6, 5 5)))");
  std::unique_ptr<MultiPolygon> copy(PolygonTools::CopyMultiPolygon(*m));
  ASSERT_NE(m.get(), copy.get());
  EXPECT_TRUE(copy->equalsExact(m.get()));
  EXPECT_NE(m->getGeometryN(0), copy->getGeometryN(0));
  // The source is destroyed before the copy is read again, so a copy that still shared polygons
  // with it would now be reading freed memory.
  m.reset();
  EXPECT_DOUBLE_EQ(2.0, copy->getArea());
}

TEST(PolygonToolsNesting, FollowsEveryHeaderFormGeosReads) {
  // Collection headers of one member each, in the forms GEOS reads: either
  // byte order, a byte order it does not know (the one in force stays), ISO
  // Z and M type codes, and the extended flags with a reference number.
  namespace Nesting = Orva::PolygonNesting;
  struct Form { std::string name, header; };
  std::vector<Form> forms = {
    {"little-endian", "010700000001000000"},
    {"big-endian", "000000000700000001"},
    {"unknown byte order", "020700000001000000"},
    {"ISO Z", "01EF03000001000000"},
    {"ISO M", "01D707000001000000"},
    {"extended Z with a reference number", "01070000A0E610000001000000"},
  };
  std::string innermost = "010700000000000000";   // an empty collection
  for (Form const &f : forms) {
    SCOPED_TRACE(f.name);
    // The empty collection at the core counts as a level too, so three headers make a nesting of
    // four. The expectation is worked out from the MaxGeometries constant and follows it when the
    // limit changes.
    for (int headers = 1; headers <= 3; headers++) {
      std::string hex;
      for (int k = 0; k < headers; k++) hex += f.header;
      hex += innermost;
      // Collections of collections up to a collection of multipolygons deep.
      EXPECT_EQ(headers + 1 <= Nesting::MaxGeometries, Nesting::hexWkbFits(hex)) << headers;
      std::istringstream in(hex);
      geos::io::WKBReader reader(Orva::globalFactory);
      // GEOS must read the text at each depth, including those hexWkbFits turns down. This shows
      // that the refusal comes from the depth limit and not from a malformed header.
      EXPECT_EQ(geos::geom::GEOS_GEOMETRYCOLLECTION, reader.readHEX(in)->getGeometryTypeId());
    }
  }
  // What is no WKB is left to the reader; a member past the end is not read.
  for (std::string hex : {"", "ZZ", "0107", "01070000000200000001070000000000000001"}) {
    EXPECT_TRUE(Nesting::hexWkbFits(hex)) << hex;
  }
  EXPECT_FALSE(Nesting::hexWkbFits("0107000000020000000107000000000000000107000000"
                                   "010000000107000000010000000107000000"));

  // In text as well a multipolygon takes up a level of its own: one collection around a
  // multipolygon fits, and so do two collections around a polygon, but two collections around a
  // multipolygon do not.
  EXPECT_TRUE(Nesting::wktFits("GEOMETRYCOLLECTION (MULTIPOLYGON (((0 0, 1 0, 0 1, 0 0))))"));
  EXPECT_TRUE(Nesting::wktFits("GEOMETRYCOLLECTION (GEOMETRYCOLLECTION (POLYGON ((0 0, 1 0, "
                               "0 1, 0 0)), POLYGON EMPTY))"));
  EXPECT_FALSE(Nesting::wktFits("GEOMETRYCOLLECTION (GEOMETRYCOLLECTION (MULTIPOLYGON "
                                "(((0 0, 1 0, 0 1, 0 0)))))"));
  // Members side by side do not add up: the second polygon starts at the same depth as the first,
  // so the check has to come back up a level at each closing bracket.
  EXPECT_TRUE(Nesting::wktFits("GEOMETRYCOLLECTION (POLYGON ((0 0, 1 0, 0 1, 0 0)), "
                               "POLYGON ((5 5, 6 5, 5 6, 5 5)))"));
}

TEST(PolygonToolsNames, FollowTheGeometryType) {
  std::pair<std::string, std::string> cases[] = {
    {"POINT (1 1)", "Point"},
    {"LINESTRING (0 0, 1 1)", "Line String"},
    {"LINEARRING (0 0, 1 0, 1 1, 0 0)", "Linear Ring"},
    {"POLYGON ((0 0, 1 0, 1 1, 0 0))", "Polygon"},
    {"MULTIPOINT (1 1, 2 2)", "Multi Point"},
    {"MULTILINESTRING ((0 0, 1 1), (2 2, 3 3))", "Multi Line String"},
    {"MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))", "Multi Polygon"},
    {"GEOMETRYCOLLECTION (POINT (1 1))", "Geometry Collection"},
  };
  for (auto const &c : cases) {
    EXPECT_EQ(c.second, PolygonTools::GetGeometryName(wkt(c.first).get())) << c.first;
  }
}

// Worked out: a 10 by 1 box gives 10 / 100 = 0.1, a 2 by 2 box gives 4 / 4 = 1 wherever it lies,
// and a 40 by 2.5 box gives 100 / 1600 = 0.0625. A small value therefore means a sliver.
TEST(PolygonToolsThickness, IsAreaOverTheLongerSideSquared) {
  EXPECT_DOUBLE_EQ(0.1, PolygonTools::Thickness(multi(box(0, 0, 10, 1)).get()));
  EXPECT_DOUBLE_EQ(1.0, PolygonTools::Thickness(multi(box(3, 3, 5, 5)).get()));
  EXPECT_DOUBLE_EQ(0.0625, PolygonTools::Thickness(multi(box(0, 0, 40, 2.5)).get()));
}

TEST(PolygonToolsGml, UnitSquareIsWrittenExactly) {
  std::unique_ptr<MultiPolygon> square = multi("POLYGON ((0 0, 0 1, 1 1, 1 0, 0 0))");
  // The whole document is compared as one string, so indentation, line ends and the blank after
  // the last coordinate pair are part of what is checked. The vertices must appear in the order of
  // the input, which starts at 0 0 and goes to 0 1 first.
  std::string expected =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
      "<ogr:FeatureCollection\n"
      "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
      "    xmlns:gml=\"http://www.opengis.net/gml\">\n"
      "  <gml:boundedBy>\n"
      "    <gml:Box>\n"
      "      <gml:coord><gml:X>0.0</gml:X><gml:Y>-90.0</gml:Y></gml:coord>\n"
      "      <gml:coord><gml:X>360.0</gml:X><gml:Y>90.0</gml:Y></gml:coord>\n"
      "    </gml:Box>\n"
      "  </gml:boundedBy>\n"
      "  <gml:featureMember>\n"
      "   <multi_polygon fid=\"0\">\n"
      "      <ID>A</ID>\n"
      "      <ogr:geometryProperty><gml:MultiPolygon><gml:polygonMember><gml:Polygon>"
      "<gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>0,0 0,1 1,1 1,0 0,0 "
      "</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs></gml:Polygon>"
      "</gml:polygonMember></gml:MultiPolygon></ogr:geometryProperty>\n"
      "</multi_polygon>\n"
      "</gml:featureMember>\n"
      "</ogr:FeatureCollection>\n";
  EXPECT_EQ(expected, PolygonTools::ToGML(square.get(), "A"));
}

TEST(PolygonToolsGml, NumbersHaveFifteenDigitsAndIdentifiersAreEscaped) {
  std::unique_ptr<MultiPolygon> m =
      multi("POLYGON ((359.5 -10, 359.5 10, 1.0000000000000002 10, 0.333333333333333333 -10,"
            " 359.5 -10))");
  // At fifteen digits 1.0000000000000002 is written as 1, where seventeen digits would show the
  // stray last place. The identifier holds a less-than sign, an ampersand, quotes and a
  // greater-than sign, each of which must come out as its XML entity.
  std::string gml = PolygonTools::ToGML(m.get(), "a<b & \"c\">");
  EXPECT_NE(std::string::npos, gml.find("<gml:coordinates>359.5,-10 359.5,10 1,10 "
                                        "0.333333333333333,-10 359.5,-10 </gml:coordinates>"))
      << gml;
  EXPECT_NE(std::string::npos, gml.find("<ID>a&lt;b &amp; &quot;c&quot;&gt;</ID>")) << gml;
  EXPECT_NE(std::string::npos, PolygonTools::ToGML(m.get(), "plain id").find("<ID>plain id</ID>"));
}

TEST(PolygonToolsGml, SeveralPolygonsWithHolesReadBackThroughOgr) {
  std::unique_ptr<MultiPolygon> m = multi(
      "MULTIPOLYGON (((0 0, 0 1, 1 1, 1 0, 0 0)),"
      " ((5 5, 5 9, 9 9, 9 5, 5 5), (6 6, 7 6, 7 7, 6 7, 6 6)))");
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("footprint.gml"), PolygonTools::ToGML(m.get(), "FP & 1"));

  // With --noout xmllint prints no document and exits with 0 when the file parses, so an ampersand
  // left bare in the identifier would show up here, before OGR is asked.
  EXPECT_EQ(0, std::system(("xmllint --noout " + dir.file("footprint.gml") + " 2>/dev/null").c_str()));
  std::string out = python(
      "from osgeo import ogr\n"
      "ds = ogr.Open('" + dir.file("footprint.gml") + "')\n"
      "layer = ds.GetLayer(0)\n"
      "f = layer.GetNextFeature()\n"
      "g = f.GetGeometryRef()\n"
      "print(layer.GetFeatureCount(), g.GetGeometryName(), g.GetGeometryCount(), g.GetArea(),"
      " f.GetField('ID'))\n");
  // The area is 1 for the first square plus 16 - 1 for the second with its hole, 16 in all; a hole
  // written as a separate polygon or lost would change it. The identifier comes back with a plain
  // ampersand, so escaping and reading undo each other.
  EXPECT_EQ("1 MULTIPOLYGON 2 16.0 FP & 1\n", out);
}

// ---------------------------------------------------------------------------
// Decimal places, precision and equality

TEST(PolygonToolsPrecision, DecimalPlaces) {
  // A power of ten belongs to the lower place: 10 gives 1 while 10.0001 gives 2, and 100 gives 2
  // while 180 gives 3. Below one the count goes down through zero, 0.1 giving 0 and 0.05 giving
  // -1. The sign plays no part, and zero, NaN and infinity all give 0.
  std::pair<double, int> cases[] = {
    {0, 0}, {0.5, 0}, {0.1, 0}, {0.05, -1}, {-0.05, -1}, {1, 1}, {10, 1}, {10.0001, 2},
    {10.5, 2}, {100, 2}, {180, 3}, {360, 3}, {-123.456, 3}, {2.220446049250313e-16, -15},
    {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 0},
  };
  for (auto const &c : cases) EXPECT_EQ(c.second, PolygonTools::DecimalPlace(c.first)) << c.first;
}

TEST(PolygonToolsPrecision, ReduceKeepsSignificantDigitsRoundingHalvesAway) {
  struct Case {
    double value;
    unsigned int digits;
    double expected;
  };
  // The digits are counted from the first significant one, not from the decimal point: -0.0123456
  // at three digits keeps four decimals, 123.456789 at five keeps two. Halves move away from zero
  // on both sides, so 0.125 becomes 0.13 and -0.125 becomes -0.13.
  Case cases[] = {
    {123.456789, 5, 123.46}, {-123.456789, 5, -123.46}, {-0.0123456, 3, -0.0123},
    {0, 7, 0}, {0.125, 2, 0.13}, {-0.125, 2, -0.13}, {359.99999999999997, 13, 360},
  };
  for (Case const &c : cases) {
    // The tolerance is relative, about the last bits of a double. For the expected value 0 it is 0
    // as well, so zero has to come back exactly.
    EXPECT_NEAR(c.expected, PolygonTools::ReducePrecision(c.value, c.digits),
                std::fabs(c.expected) * 1e-15) << c.value << " " << c.digits;
  }
  double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN equals nothing, itself included, so it needs isnan rather than a comparison. Both NaN and
  // infinity must pass through unchanged instead of being scaled.
  EXPECT_TRUE(std::isnan(PolygonTools::ReducePrecision(nan, 13)));
  EXPECT_EQ(-HUGE_VAL, PolygonTools::ReducePrecision(-HUGE_VAL, 13));
  EXPECT_DOUBLE_EQ(0.1234567890123456, PolygonTools::ReducePrecision(0.1234567890123456, 18));
  // Eighteen digits are still accepted and leave the value as it is; nineteen must report an
  // error.
  EXPECT_NE("", OrvaTest::errorsOf([] { PolygonTools::ReducePrecision(1.5, 19); }));
}

TEST(PolygonToolsPrecision, AgreesWithPythonDecimal) {
  // Pseudo-random values over many orders of magnitude, against the same rules
  // computed with exact decimal arithmetic.
  std::ostringstream values;
  // Python has to parse the very same doubles that are tested below, which takes seventeen digits.
  values.precision(17);
  std::vector<double> xs;
  unsigned long long state = 12345;
  for (int i = 0; i < 200; i++) {
    // The unsigned product wraps modulo 2^64, which is well defined, so the sequence is the same
    // on each run without any library generator.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift leaves 53 bits, and dividing by 2^53 gives a value from 0 up to but not including
    // 1. The 0.01 added below keeps x away from zero, and the exponent runs from -20 to 19.
    double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0;
    int exponent = static_cast<int>((state >> 3) % 40) - 20;
    double x = (i % 2 ? -1 : 1) * (mantissa + 0.01) * std::pow(10.0, exponent);
    xs.push_back(x);
    values << (i ? "," : "") << x;
  }
  // Decimal(x) holds the exact binary value of the double, and ROUND_HALF_UP in this module rounds
  // ties away from zero, for negative numbers too. Example: 123.456789 has place 3, is divided to
  // 0.123456789, rounded to 0.1234568 and scaled back to 123.4568.
  std::string out = python(
      "from decimal import Decimal, ROUND_HALF_UP, getcontext\n"
      "getcontext().prec = 60\n"
      "def place(x):\n"
      "    a = abs(Decimal(x)); r = 1\n"
      "    if a == 0: return 0\n"
      "    if a < 1:\n"
      "        while True:\n"
      "            a *= 10; r -= 1\n"
      "            if a >= 1: break\n"
      "    while a > 10:\n"
      "        a /= 10; r += 1\n"
      "    return r\n"
      "for x in [" + values.str() + "]:\n"
      "    p = place(x)\n"
      "    q = (Decimal(x) / Decimal(10) ** p).quantize(Decimal(1).scaleb(-7), ROUND_HALF_UP)\n"
      "    print(p, repr(float(q * Decimal(10) ** p)))\n");
  std::istringstream in(out);
  for (double x : xs) {
    int place;
    double reduced;
    // Each value has one output line, read in step with the list. If Python failed or printed too
    // little, the extraction fails and the test stops here with the output shown, instead of
    // comparing stale numbers.
    ASSERT_TRUE(in >> place >> reduced) << out;
    EXPECT_EQ(place, PolygonTools::DecimalPlace(x)) << x;
    EXPECT_NEAR(reduced, PolygonTools::ReducePrecision(x, 7), std::fabs(reduced) * 1e-14) << x;
  }
}

TEST(PolygonToolsEqual, NumbersAgreeInFifteenDigits) {
  struct Case {
    double a, b;
    bool equal;
  };
  double nan = std::numeric_limits<double>::quiet_NaN();
  // A difference of 4e-16 at 1 is lost in fifteen digits, while 1.00000000000001 differs in the
  // fifteenth and is unequal. The pair 9.99 and 10.01 lies on both sides of a change of decimal
  // place. NaN is not equal to itself, but equal infinities are equal.
  Case cases[] = {
    {1.0, 1.0000000000000004, true}, {1.0, 1.00000000000001, false}, {9.99, 10.01, false},
    {0, 0, true}, {-5, 5, false}, {360, 360.00000000000006, true}, {nan, nan, false},
    {HUGE_VAL, HUGE_VAL, true},
  };
  for (Case const &c : cases) EXPECT_EQ(c.equal, PolygonTools::Equal(c.a, c.b)) << c.a << " " << c.b;
  // The third ordinate takes no part: 3 against 99 still compares equal.
  EXPECT_TRUE(PolygonTools::Equal(Coordinate(1, 2, 3), Coordinate(1, 2, 99)));
}

TEST(PolygonToolsEqual, RingsCompareCyclicallyInOneDirection) {
  auto ring = as<LinearRing>("LINEARRING (0 0, 10 0, 10 10, 0 10, 0 0)");
  // This is the first ring started two vertices later, which must not matter. The next one visits
  // the same corners the other way round, which does.
  auto third = as<LinearRing>("LINEARRING (10 10, 0 10, 0 0, 10 0, 10 10)");
  auto reversed = as<LinearRing>("LINEARRING (0 0, 0 10, 10 10, 10 0, 0 0)");
  auto other = as<LinearRing>("LINEARRING (0 0, 10 0, 10 10, 0 11, 0 0)");
  EXPECT_TRUE(PolygonTools::Equal(ring.get(), third.get()));
  EXPECT_FALSE(PolygonTools::Equal(ring.get(), reversed.get()));
  EXPECT_FALSE(PolygonTools::Equal(ring.get(), other.get()));
}

TEST(PolygonToolsEqual, PolygonsPairTheirHoles) {
  auto a = as<Polygon>("POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 2 1, 2 2, 1 1), (5 5, 6 5, 6 6, 5 5))");
  // Shell and holes all start at other vertices here and the holes are listed in the opposite
  // order, so neither list position nor start vertex may be relied on.
  auto swapped = as<Polygon>("POLYGON ((10 0, 10 10, 0 10, 0 0, 10 0), (5 5, 6 5, 6 6, 5 5), (2 1, 2 2, 1 1, 2 1))");
  // One hole still matches and just the second differs, at 7 5 instead of 6 5, so finding a
  // partner for some of the holes is not enough.
  auto oneDiffers = as<Polygon>("POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 2 1, 2 2, 1 1), (5 5, 7 5, 6 6, 5 5))");
  EXPECT_TRUE(PolygonTools::Equal(a.get(), swapped.get()));
  EXPECT_FALSE(PolygonTools::Equal(a.get(), oneDiffers.get()));

  std::unique_ptr<MultiPolygon> m1 = multi("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((5 5, 6 5, 6 6, 5 5)))");
  std::unique_ptr<MultiPolygon> m2 = multi("MULTIPOLYGON (((6 5, 6 6, 5 5, 6 5)), ((1 0, 1 1, 0 0, 1 0)))");
  std::unique_ptr<MultiPolygon> m3 = multi("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))");
  EXPECT_TRUE(PolygonTools::Equal(m1.get(), m2.get()));
  EXPECT_FALSE(PolygonTools::Equal(m1.get(), m3.get()));
}

// ---------------------------------------------------------------------------
// Despiking and fixing

TEST(PolygonToolsDespike, RemovesSpikesAndStraightRunVertices) {
  struct Case {
    std::string ring;
    std::string expected;
  };
  // In the first ring the tip at 20 10.0001 goes, and so does 10 10 before it, leaving 10 10.0002
  // as the corner. In the second, 10 5 lies on a straight edge and is dropped. A line that just
  // runs out and back has nothing left and gives an empty ring, not an error.
  Case cases[] = {
    {"LINEARRING (0 0, 10 0, 10 10, 20 10.0001, 10 10.0002, 0 10, 0 0)",
     "LINEARRING (0 0, 10 0, 10 10.0002, 0 10, 0 0)"},
    {"LINEARRING (0 0, 10 0, 10 5, 10 10, 0 10, 0 0)", "LINEARRING (0 0, 10 0, 10 10, 0 10, 0 0)"},
    // A spike at the first position: the walk goes on with the last vertex.
    {"LINEARRING (5 -10, 5.00001 0, 10 0, 10 10, 0 10, 4.99999 0, 5 -10)",
     "LINEARRING (10 0, 10 10, 0 10, 4.99999 0, 10 0)"},
    {"LINESTRING (0 0, 1 0, 0 0)", "LINEARRING EMPTY"},
  };
  for (Case const &c : cases) {
      std::unique_ptr<LinearRing> out(PolygonTools::Despike(as<geos::geom::LineString>(c.ring).get()));
    // equalsExact compares vertex by vertex, so the expected texts also fix where the result
    // starts and which way it runs. The third ring must begin at 10 0, not at its old first
    // vertex.
    EXPECT_TRUE(out->equalsExact(wkt(c.expected).get())) << c.ring << " gave " << out->toString();
  }
}

TEST(PolygonToolsDespike, MultipolygonDropsEmptiedPolygonsAndRefusesBigChanges) {
  // The second polygon's ring is a degenerate sliver that despikes to nothing.
  std::unique_ptr<MultiPolygon> m = multi(
      "MULTIPOLYGON (((0 0, 10 0, 10 5, 10 10, 0 10, 0 0)), ((20 0, 30 0, 30 1e-13, 20 0)))");
  std::unique_ptr<MultiPolygon> out(PolygonTools::Despike(m.get()));
  ASSERT_EQ(1u, out->getNumGeometries());
  // Five points are the four corners and the closing one; the input ring had six, with 10 5 in the
  // middle of the right edge.
  EXPECT_EQ(5u, out->getGeometryN(0)->getExteriorRing()->getNumPoints());
  EXPECT_DOUBLE_EQ(100.0, out->getArea());

  // A long thin arm holds most of the area; despiking removes it.
  std::unique_ptr<Geometry> armed = wkt(
      "POLYGON ((0 0, 1 0, 1 1, 1000 2, 1 3, 0 3, 0 0))");
  // The body measures 1 by 3, an area of 3, while the arm is a triangle of base 2 and height 999,
  // an area of 999. Without its tip the polygon would keep about 0.3 percent of its area, so this
  // must end in an error. The delete frees the result should none be thrown.
  std::string errors = OrvaTest::errorsOf([&] { delete PolygonTools::Despike(armed.get()); });
  EXPECT_NE(std::string::npos, errors.find("Despike failed to correct the polygon MULTIPOLYGON"))
      << errors;
}

TEST(PolygonToolsDespike, TheFormForValidInputsGivesWhatDespikeGives) {
  // Polygons left whole and polygons that lose vertices, with and without
  // holes, alone and with others; invalid ones; one whose despiking fails.
  std::string const inputs[] = {
    "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)))",
    "MULTIPOLYGON (((0 0, 10 0, 10 5, 10 10, 0 10, 0 0)))",
    "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 4 2, 4 4, 2 4, 2 2)))",
    "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 4 2, 4 3, 4 4, 2 4, 2 2)))",
    "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)), ((20 0, 30 0, 30 10, 20 10, 20 0)))",
    "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)), ((20 0, 30 0, 30 5, 30 10, 20 10, 20 0)))",
    "MULTIPOLYGON (((0 0, 10 0, 10 5, 10 10, 0 10, 0 0)), ((20 0, 30 0, 30 1e-13, 20 0)))",
    "MULTIPOLYGON (((0 0, 10 0, 10 10, 20 10.0001, 10 10.0002, 0 10, 0 0)))",
    "MULTIPOLYGON (((0 0, 10 10, 10 0, 0 10, 0 0)))",
    "MULTIPOLYGON (((0 0, 4 0, 4 4, 0 4, 0 0)), ((2 2, 6 2, 6 6, 2 6, 2 2)))",
    "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (0 0, 4 2, 2 4, 0 0)))",
    "MULTIPOLYGON (((0 0, 1 0, 1 1, 1000 2, 1 3, 0 3, 0 0)))",
  };
  for (std::string const &text : inputs) {
    SCOPED_TRACE(text);
    std::unique_ptr<MultiPolygon> m = multi(text);
    std::string expected, errors;
    // When despiking fails, expected stays empty and the error text is kept instead. The same is
    // done for the other form below, so a pair agrees when both give the same geometry or both
    // fail with the same words.
    errors = OrvaTest::errorsOf([&] {
      std::unique_ptr<MultiPolygon> out(PolygonTools::Despike(m.get()));
      expected = out->toString();
    });
    for (bool known : {false, true}) {
      // The flag is a promise by the caller that the input is valid, so it may not be passed as
      // true for the crossed or overlapping inputs. Those are run with the flag false alone.
      if (known && !m->isValid()) continue;
      std::string got;
      EXPECT_EQ(errors, OrvaTest::errorsOf([&] {
        std::unique_ptr<MultiPolygon> out(Orva::PolygonToolsDetail::Despike(m.get(), known));
        got = out->toString();
      }));
      EXPECT_EQ(expected, got) << (known ? "known valid" : "validity unknown");
    }
  }
}

TEST(PolygonToolsDespike, SpikeTests) {
  EXPECT_TRUE(PolygonTools::TestSpiked(Coordinate(0, 0), Coordinate(10, 0), Coordinate(10, 0)));
  EXPECT_TRUE(PolygonTools::TestSpiked(Coordinate(0, 0), Coordinate(10, 0), Coordinate(5, 0.001)));
  EXPECT_FALSE(PolygonTools::TestSpiked(Coordinate(0, 0), Coordinate(10, 0), Coordinate(10, 10)));
  // One-sided: the walked segment is from the first to the middle vertex.
  EXPECT_FALSE(PolygonTools::TestSpiked(Coordinate(10, 10), Coordinate(10, 0), Coordinate(5, 0.001)));
  EXPECT_FALSE(PolygonTools::TestSpiked(Coordinate(5, 0.001), Coordinate(10, 0), Coordinate(0, 0)));
  // The same three points as in the line above, where the one-sided test says no. IsSpiked also
  // tries them from the other end, 0 0 to 10 0 to 5 0.001, and there the path turns back on
  // itself.
  EXPECT_TRUE(PolygonTools::IsSpiked(Coordinate(5, 0.001), Coordinate(10, 0), Coordinate(0, 0)));
}

TEST(PolygonToolsDespike, IsSpikedIsEitherOneSidedTestForAnyVertex) {
  // Seeded triples of every scale: turning back, going on almost straight,
  // at right angles, with triangles about the area limit, repeated vertices.
  std::mt19937_64 random(2718);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  // The kinds rotate with k, so each gets a sixth of the triples. Scale runs from 1e-3 to 1e3 with
  // either sign and step from 1e-12 to 10, so the first segment may be tiny against its
  // coordinates and even collapse to nothing in rounding.
  for (int k = 0; k < 200000; k++) {
    int kind = k % 6;
    double scale = std::pow(10.0, -3 + 6 * u(random)) * (u(random) < 0.5 ? 1 : -1);
    double step = std::pow(10.0, -12 + 13 * u(random));
    Coordinate middle(scale * u(random), scale * u(random) / 2);
    Coordinate first(middle.x + step * (u(random) - 0.5), middle.y + step * (u(random) - 0.5));
    double ux = middle.x - first.x, uy = middle.y - first.y, length = std::hypot(ux, uy);
    double off = std::pow(10.0, -18 + 16 * u(random));
    Coordinate last;
    switch (kind) {
      // The vector (-uy, ux) is the first segment turned by a right angle, so off sets how far the
      // last point leaves the straight line, from 1e-18 to 1e-2 of the segment's length. This kind
      // goes on ahead; the next one goes back over the segment.
      case 0: last = Coordinate(middle.x + 3 * u(random) * ux - off * uy,
                                middle.y + 3 * u(random) * uy + off * ux); break;
      case 1: last = Coordinate(middle.x - 0.9 * u(random) * ux - off * uy,
                                middle.y - 0.9 * u(random) * uy + off * ux); break;
      case 2: last = Coordinate(middle.x - uy * (1 + off), middle.y + ux); break;
      case 3: {
        // The triangle has the first segment as its base, so its area is length * height / 2,
        // which comes to 1e-12 up to 1e-8. A segment of zero length gets height 0, and the lower
        // bound of 1e-300 in the next lines keeps 0 / 0 out of the coordinates.
        double height = length > 0 ? 2 * std::pow(10.0, -12 + 4 * u(random)) / length : 0;
        last = Coordinate(middle.x + ux / 2 - uy / std::max(length, 1e-300) * height,
                          middle.y + uy / 2 + ux / std::max(length, 1e-300) * height);
      } break;
      case 4: last = middle; break;
      default: {
        double turn = 2 * M_PI * u(random);
        last = Coordinate(middle.x + step * std::cos(turn), middle.y + step * std::sin(turn));
      }
    }
    bool either = PolygonTools::TestSpiked(first, middle, last) ||
                  PolygonTools::TestSpiked(last, middle, first);
    // Stops at the first disagreement, as 200000 triples could otherwise flood the log. Seventeen
    // digits allow the failing triple to be entered again exactly.
    ASSERT_EQ(either, PolygonTools::IsSpiked(first, middle, last))
        << std::setprecision(17) << first.x << " " << first.y << ", " << middle.x << " "
        << middle.y << ", " << last.x << " " << last.y;
  }
}

TEST(PolygonToolsFix, DropsVerticesLostInDoublePrecision) {
  // This is the gap between 1 and the next larger double, so 1 + tiny is the closest neighbour of
  // 1 that can be told apart from it. Of the two vertices at height 5 one is dropped, and six
  // points become five.
  double tiny = std::ldexp(1.0, -52);
  std::unique_ptr<LinearRing> lost = Orva::globalFactory.createLinearRing(
      std::vector<Coordinate>{{0, 0}, {1 + tiny, 5}, {1, 5}, {0, 10}, {-5, 5}, {0, 0}});
  std::unique_ptr<LinearRing> fixed(PolygonTools::FixGeometry(lost.get()));
  EXPECT_EQ(5u, fixed->getNumPoints());

  // A gap of 1e-14 is some 45 times wider than the one above and is still a real difference, so
  // both vertices stay and the count remains six.
  std::unique_ptr<LinearRing> kept = Orva::globalFactory.createLinearRing(
      std::vector<Coordinate>{{0, 0}, {1 + 1e-14, 5}, {1, 5}, {0, 10}, {-5, 5}, {0, 0}});
  fixed.reset(PolygonTools::FixGeometry(kept.get()));
  EXPECT_EQ(6u, fixed->getNumPoints());

  // Fixing down to three vertices or fewer gives the input back.
  std::unique_ptr<LinearRing> triangle = Orva::globalFactory.createLinearRing(
      std::vector<Coordinate>{{0, 0}, {tiny, 0}, {1, 1}, {0, 0}});
  fixed.reset(PolygonTools::FixGeometry(triangle.get()));
  EXPECT_TRUE(fixed->equalsExact(triangle.get()));
}

TEST(PolygonToolsFix, UnsupportedKindsAreRefused) {
  std::unique_ptr<Geometry> point = wkt("POINT (1 1)");
  OrvaTest::expectError([&] { delete PolygonTools::ReducePrecision(point.get(), 13); },
                        Orva::iException::ProgrammerError,
                        "PolygonTools::ReducePrecision does not support [Point]");
  OrvaTest::expectError([&] { delete PolygonTools::FixGeometry(point.get()); },
                        Orva::iException::ProgrammerError,
                        "PolygonTools::FixGeometry does not support [Point]");
}

TEST(PolygonToolsFix, ReducingAPolygonRoundsItsRings) {
  std::unique_ptr<Geometry> poly = wkt(
      "POLYGON ((0.123456789 0, 10.987654321 0, 10.987654321 10.5555555, 0.123456789 10.5555555,"
      " 0.123456789 0), (1 1, 2 1, 2 2, 1 1))");
  std::unique_ptr<Geometry> reduced(PolygonTools::ReducePrecision(poly.get(), 4));
  // The result is a plain Geometry pointer, and the casts to Polygon below are unchecked. Stopping
  // here on any other kind keeps them valid.
  ASSERT_EQ("Polygon", PolygonTools::GetGeometryName(reduced.get()));
  std::vector<Coordinate> shell = ringCoordinates(*static_cast<Polygon *>(reduced.get())->getExteriorRing());
  // Four significant digits mean four decimals for 0.123456789 but two for 10.987654321, so the
  // vertices of one ring do not end up on a common grid.
  EXPECT_DOUBLE_EQ(0.1235, shell[0].x);
  EXPECT_DOUBLE_EQ(10.99, shell[1].x);
  EXPECT_DOUBLE_EQ(10.56, shell[2].y);
  EXPECT_EQ(1u, static_cast<Polygon *>(reduced.get())->getNumInteriorRing());
}

// ---------------------------------------------------------------------------
// Overlay

TEST(PolygonToolsOverlay, IntersectAndDifferenceAgreeWithShapely) {
  struct Case {
    std::string a, b;
  };
  // Worked out: the unit squares share 0.25 and leave 0.75. The holed square has area 96; the box
  // covers 7 by 2 of it less 1 of the hole, so 13 are shared and 83 are left. The two 3 by 3
  // squares share 1 each with the bar, leaving 16.
  Case cases[] = {
    {box(0, 0, 1, 1), box(0.5, 0.5, 1.5, 1.5)},
    {box(0, 0, 1, 1), box(5, 5, 6, 6)},
    {"POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 4 2, 4 4, 2 4, 2 2))", box(3, 3, 12, 5)},
    {"MULTIPOLYGON (((0 0, 3 0, 3 3, 0 3, 0 0)), ((5 0, 8 0, 8 3, 5 3, 5 0)))", box(2, 1, 6, 2)},
  };
  for (Case const &c : cases) {
    std::unique_ptr<Geometry> a = wkt(c.a), b = wkt(c.b);
    std::unique_ptr<Geometry> inter(PolygonTools::Intersect(a.get(), b.get()));
    std::unique_ptr<Geometry> diff(PolygonTools::Difference(a.get(), b.get()));
    std::string out = python(
        "from shapely import wkt\n"
        "a = wkt.loads('" + c.a + "'); b = wkt.loads('" + c.b + "')\n"
        "i = a.intersection(b); d = a.difference(b)\n"
        "print(repr(i.area), repr(d.area), i.is_valid and d.is_valid)\n");
    std::istringstream in(out);
    double iArea, dArea;
    std::string valid;
    ASSERT_TRUE(in >> iArea >> dArea >> valid) << out;
    // Areas and validity are compared, not the text, because two correct overlays may start their
    // rings at different vertices.
    EXPECT_NEAR(iArea, inter->getArea(), 1e-12) << c.a << " & " << c.b;
    EXPECT_NEAR(dArea, diff->getArea(), 1e-12) << c.a << " - " << c.b;
    EXPECT_TRUE(inter->isValid() && diff->isValid());
  }
  std::unique_ptr<Geometry> square = wkt(box(0, 0, 1, 1)), far = wkt(box(5, 5, 6, 6));
  std::unique_ptr<Geometry> none(PolygonTools::Intersect(square.get(), far.get()));
  EXPECT_TRUE(none->isEmpty());
}

TEST(PolygonToolsOverlay, SucceedsAfterRoundingWhenFullPrecisionFails) {
  // The top edge turns back through itself in a narrow loop, so GEOS refuses
  // the polygon at full precision ("Self-intersection at 6 10"); the rounded
  // retry despikes the loop's turning vertex and the overlay goes through.
  std::string looped = "POLYGON ((0 0, 10 0, 10 10, 4 10, 6 10.001, 6 9.999, 0 10, 0 0))";
  std::unique_ptr<Geometry> a = wkt(looped), b = wkt(box(5, 5, 15, 15));
  ASSERT_FALSE(a->isValid());
  // Calling the GEOS overlay directly must fail, which proves that the success of the next call
  // comes from the rounded retry and not from a lenient first attempt.
  EXPECT_THROW(geos::geom::HeuristicOverlay(a.get(), b.get(), 1), geos::util::GEOSException);
  std::unique_ptr<Geometry> inter(PolygonTools::Intersect(a.get(), b.get()));
  // The full square would share 5 by 5 = 25 with the box. The loop bends the top edge by no more
  // than 0.001, so the result may differ slightly, and the tolerance allows for that.
  EXPECT_NEAR(25.0, inter->getArea(), 0.01);
  EXPECT_TRUE(inter->isValid());
}

TEST(PolygonToolsOverlay, FailuresOfEveryAttemptCarryTheGeosText) {
  // Two overlapping polygons make an invalid multipolygon whose rings are all
  // fine, so rounding cannot help.
  std::unique_ptr<Geometry> overlapping = wkt(
      "MULTIPOLYGON (((0 0, 4 0, 4 4, 0 4, 0 0)), ((2 2, 6 2, 6 6, 2 6, 2 2)))");
  std::unique_ptr<Geometry> b = wkt(box(1, 1, 3, 3));
  std::string errors = OrvaTest::errorsOf([&] { delete PolygonTools::Intersect(overlapping.get(), b.get()); });
  // Position 0 asks for the message to start with this text, so no other error may stand before
  // it.
  EXPECT_EQ(0u, errors.find("**PROGRAMMER ERROR** Intersect operation failed. The reason given was ["))
      << errors;
  EXPECT_NE(std::string::npos, errors.find("invalid")) << errors;
  errors = OrvaTest::errorsOf([&] { delete PolygonTools::Difference(overlapping.get(), b.get()); });
  EXPECT_EQ(0u, errors.find("**PROGRAMMER ERROR** Difference operation failed. The reason given was ["))
      << errors;
  // The overlay itself lets no GEOS exception out either.
  errors = OrvaTest::errorsOf([&] { delete PolygonTools::Operate(overlapping.get(), b.get(), 2); });
  EXPECT_EQ(0u, errors.find("**PROGRAMMER ERROR** Operation [2] failed. The reason given was ["))
      << errors;
  EXPECT_NE(std::string::npos, errors.find("invalid")) << errors;

  // A ring that stays crossed when rounded fails in the rounding, an error of ours.
  std::unique_ptr<Geometry> bowtie = wkt("POLYGON ((0 0, 10 10, 10 0, 0 12, 0 0))");
  std::unique_ptr<Geometry> corner = wkt(box(5, 5, 15, 15));
  errors = OrvaTest::errorsOf([&] { delete PolygonTools::Intersect(bowtie.get(), corner.get()); });
  // Here the heading ends right after the word failed, without a GEOS reason, because the
  // exception caught was the library's own. Its text follows as a message of its own, which the
  // next line looks for.
  EXPECT_EQ(0u, errors.find("**PROGRAMMER ERROR** Intersect operation failed\n")) << errors;
  EXPECT_NE(std::string::npos, errors.find("Failed when attempting to reduce precision of linear ring"));
}

TEST(PolygonToolsOverlay, TheFormForKnownInputsGivesWhatTheOperationsGive) {
  // One polygon as a multipolygon (snapping makes a polygon of it), with
  // and without vertices in snapping distance of the other; several
  // polygons; a plain polygon; disjoint inputs; a first input that is not
  // valid and one that fails every attempt.
  struct Case {
    std::string a, b;
  };
  Case cases[] = {
    {"MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)))", box(0.5, 0.5, 1.5, 1.5)},
    {"MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)))", box(1 + 5e-11, 0.25, 2, 0.75)},
    {"MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)))", box(0.5, 0.5 + 3e-11, 1.5, 1.5)},
    {"MULTIPOLYGON (((0 0, 3 0, 3 3, 0 3, 0 0)), ((5 0, 8 0, 8 3, 5 3, 5 0)))", box(2, 1, 6, 2)},
    {"POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 4 2, 4 4, 2 4, 2 2))", box(3, 3, 12, 5)},
    {"MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)))", box(5, 5, 6, 6)},
    {"MULTIPOLYGON (((0 0, 10 0, 10 10, 4 10, 6 10.001, 6 9.999, 0 10, 0 0)))", box(5, 5, 15, 15)},
    {"MULTIPOLYGON (((0 0, 4 0, 4 4, 0 4, 0 0)), ((2 2, 6 2, 6 6, 2 6, 2 2)))", box(1, 1, 3, 3)},
  };
  for (Case const &c : cases) {
    for (unsigned int opcode : {1u, 3u}) {
      SCOPED_TRACE(c.a + (opcode == 1 ? " & " : " - ") + c.b);
      std::unique_ptr<Geometry> a = wkt(c.a), b = wkt(c.b);
      std::string expected;
      std::string errors = OrvaTest::errorsOf([&] {
        std::unique_ptr<Geometry> out(opcode == 1 ? PolygonTools::Intersect(a.get(), b.get())
                                                  : PolygonTools::Difference(a.get(), b.get()));
        expected = out->toString();
      });
      // Alone, and after an intersection of the same two that kept its snapped input.
      for (bool reused : {false, true}) {
        // The holder carries the snapped first input from one overlay to the next. It is made anew
        // for each run, so the run marked alone starts with an empty one and the reused run starts
        // with what the intersection left in it.
        Orva::PolygonToolsDetail::SnappedFirst snapped;
        if (reused) {
          bool ignored;
          try {
            delete Orva::PolygonToolsDetail::Overlay(a.get(), b.get(), 1, a->isValid(), ignored,
                                                      &snapped);
          }
          catch (Orva::iException &) {
            // The preparing intersection is allowed to fail for the bad inputs. Its errors are
            // cleared so that the text gathered next holds what the call under test reports and
            // nothing older.
            Orva::iException::Clear();
          }
        }
        std::string got;
        bool resultValid = false;
        EXPECT_EQ(errors, OrvaTest::errorsOf([&] {
          std::unique_ptr<Geometry> out(Orva::PolygonToolsDetail::Overlay(
              a.get(), b.get(), opcode, a->isValid(), resultValid, &snapped));
          got = out->toString();
          // The overlay reports the validity of its result through a reference so that callers
          // need not compute it again. The flag is checked against a fresh isValid, on a result
          // that has already been turned into text.
          EXPECT_EQ(out->isValid(), resultValid);
        }));
        EXPECT_EQ(expected, got) << (reused ? "reused" : "alone");
      }
    }
  }

  // A kept snapped input made for other geometries is not taken.
  std::unique_ptr<Geometry> a = wkt("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)))");
  std::unique_ptr<Geometry> b = wkt(box(1 + 5e-11, 0.25, 2, 0.75)), c = wkt(box(0.5, 0.5, 1.5, 1.5));
  Orva::PolygonToolsDetail::SnappedFirst snapped;
  bool valid;
  // Fills the holder from the pair a and b, then offers it to an overlay of a and c. The first
  // input is the same object in both, so a check on a alone would wrongly accept it; the second
  // input has to match too.
  delete Orva::PolygonToolsDetail::Overlay(a.get(), b.get(), 1, true, valid, &snapped);
  std::unique_ptr<Geometry> other(Orva::PolygonToolsDetail::Overlay(a.get(), c.get(), 3, true,
                                                                    valid, &snapped));
  std::unique_ptr<Geometry> plain(PolygonTools::Difference(a.get(), c.get()));
  EXPECT_EQ(plain->toString(), other->toString());
}

TEST(PolygonToolsOverlay, InvalidResultsAreRepairedWithinHalfTheArea) {
  // A valid square with an invalid bow-tie polygon of a larger signed area: the
  // repair drops the bow-tie, which changes the area by far more than half.
  Geometry *bigChange = wkt("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)),"
                            " ((10 10, 30 30, 30 10, 10 40, 10 10)))").release();
  ASSERT_FALSE(bigChange->isValid());
  // The areas are 1 for the square and 100 for the bow-tie, so dropping the bow-tie takes 101 down
  // to 1. The pointer was released and is not deleted here afterwards, even though the call
  // throws: the function is treated as its owner from the moment it is called.
  OrvaTest::expectError([&] { delete Orva::PolygonToolsDetail::RepairOverlayResult(bigChange, 1); },
                        Orva::iException::ProgrammerError, "Operation [1] failed");

  // The bow-tie is small against the square: the repair keeps two thirds or more.
  Geometry *smallChange = wkt("MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)),"
                              " ((20 20, 21 21, 21 20, 20 22, 20 20)))").release();
  // This bow-tie has an area of 0.5 against 100, so dropping it changes the total from 100.5 to
  // 100, which is accepted.
  std::unique_ptr<Geometry> repaired(Orva::PolygonToolsDetail::RepairOverlayResult(smallChange, 1));
  EXPECT_TRUE(repaired->isValid());
  EXPECT_DOUBLE_EQ(100.0, repaired->getArea());
}

// ---------------------------------------------------------------------------
// The 180-degree seam

TEST(PolygonToolsSeam, ExactJoinsOfTheTwoSquares) {
  auto east = as<Polygon>("POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0))");
  auto west = as<Polygon>("POLYGON ((-10 0, -10 10, 0 10, 0 0, -10 0))");
  // The shared edge opens the east ring, matching entries 3 and 2 of the west list. The join walks
  // the west list from 3 and stops before 2: 0 0, -10 0, then its first entry -10 0 again, then
  // -10 10. The repeat is the west ring's closing vertex, and 0 10 is left out. Then 10 10 and 10
  // 0 follow from the east ring.
  std::unique_ptr<MultiPolygon> joined(PolygonTools::FixSeam(east.get(), west.get()));
  ASSERT_TRUE(joined);
  EXPECT_TRUE(joined->getGeometryN(0)->getExteriorRing()->equalsExact(
      wkt("LINEARRING (0 0, -10 0, -10 0, -10 10, 10 10, 10 0, 0 0)").get()))
      << joined->toString();

  // With the pieces exchanged the shared edge lies at entries 2 and 3 of the west list, so its
  // first two vertices come first, then the east list from entry 1 round to its closing 0 0. Here
  // 0 10 stays and nothing is doubled, so the order of the arguments shows in the vertex list.
  joined.reset(PolygonTools::FixSeam(west.get(), east.get()));
  ASSERT_TRUE(joined);
  EXPECT_TRUE(joined->getGeometryN(0)->getExteriorRing()->equalsExact(
      wkt("LINEARRING (-10 0, -10 10, 0 10, 10 10, 10 0, 0 0, -10 0)").get()))
      << joined->toString();
}

TEST(PolygonToolsSeam, JoinsWhateverVertexEachRingStartsAt) {
  std::vector<Coordinate> a = ringCoordinates(*wkt("LINEARRING (0 0, 0 10, 10 10, 10 0, 0 0)"));
  std::vector<Coordinate> b = ringCoordinates(*wkt("LINEARRING (-10 0, -10 10, 0 10, 0 0, -10 0)"));
  a.pop_back();
  b.pop_back();
  for (bool reverseB : {false, true}) {
    for (std::size_t i = 0; i < a.size(); i++) {
      for (std::size_t j = 0; j < b.size(); j++) {
        auto p1 = as<Polygon>("POLYGON ((" + rotatedRing(a, i, false) + "))");
        auto p2 = as<Polygon>("POLYGON ((" + rotatedRing(b, j, reverseB) + "))");
        // When the shared edge wraps round a ring's start, the plain scan sees one end of it. With
        // a started at 0 10 it builds 10 10, 10 0, 0 0, a triangle of area 50 instead of 200.
        // FixSeam notices the missing area and falls back to the cyclic join, which must work for
        // both directions of b.
        std::unique_ptr<MultiPolygon> joined(PolygonTools::FixSeam(p1.get(), p2.get()));
        ASSERT_TRUE(joined) << i << " " << j << " " << reverseB;
        EXPECT_NEAR(200.0, joined->getArea(), 1e-9) << i << " " << j << " " << reverseB;
        EXPECT_TRUE(joined->isValid());
      }
    }
  }
}

TEST(PolygonToolsSeam, PiecesSharingOneVertexOrNothingStayApart) {
  auto a = as<Polygon>("POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0))");
  auto corner = as<Polygon>("POLYGON ((-10 -10, -10 0, 0 0, 0 -10, -10 -10))");
  auto apart = as<Polygon>("POLYGON ((20 0, 20 10, 30 10, 30 0, 20 0))");
  // The single shared vertex 0 0 is enough for the scan to report a run, but its ring is a
  // triangle of 50 where 200 is wanted, and the cyclic join asks for at least two matches. The
  // pair further off has no match and is given up at once.
  EXPECT_EQ(nullptr, PolygonTools::FixSeam(a.get(), corner.get()));
  EXPECT_EQ(nullptr, PolygonTools::FixSeam(a.get(), apart.get()));

  std::unique_ptr<MultiPolygon> both = multi(
      "MULTIPOLYGON (((0 0, 0 10, 10 10, 10 0, 0 0)), ((20 0, 20 10, 30 10, 30 0, 20 0)))");
  // The form for a whole multipolygon tries the polygons pair by pair. A pair that does not join
  // leaves both entries in the list, so no polygon may get lost.
  std::unique_ptr<MultiPolygon> kept(PolygonTools::FixSeam(both.get()));
  EXPECT_EQ(2u, kept->getNumGeometries());
}

TEST(PolygonToolsSeam, To180MatchesShapelysUnion) {
  // Footprints of 20 by 20 degrees across the 0/360 seam, as two pieces,
  // every start vertex and both directions, with and without a hole in the
  // west piece; one across 180, which stays in two pieces.
  struct Case {
    std::string west;
    std::string east;
    std::size_t polygons;
  };
  std::vector<Coordinate> westRing = ringCoordinates(*wkt("LINEARRING (0 0, 10 0, 10 20, 0 20, 0 0)"));
  westRing.pop_back();
  std::vector<Case> cases;
  for (bool reverse : {false, true}) {
    for (std::size_t start = 0; start < westRing.size(); start++) {
      std::string ring = rotatedRing(westRing, start, reverse);
      cases.push_back({"POLYGON ((" + ring + "))", box(350, 0, 360, 20), 1});
      // The hole brings the wanted area to 200 - 4 + 200 = 396. The plain scan builds its polygon
      // without holes, so this case needs the cyclic join, which passes on the holes of both
      // pieces.
      cases.push_back({"POLYGON ((" + ring + "), (2 2, 4 2, 4 4, 2 4, 2 2))",
                       box(350, 0, 360, 20), 1});
    }
  }
  // The east piece moves to -180..-170, at the far end of the range from 170..180. The two share
  // no vertex there, so they must remain two polygons.
  cases.push_back({box(170, 0, 180, 20), box(180, 0, 190, 20), 2});

  for (Case const &c : cases) {
    std::unique_ptr<MultiPolygon> footprint = multi(
        "GEOMETRYCOLLECTION (" + c.west + ", " + c.east + ")");
    std::unique_ptr<MultiPolygon> moved(PolygonTools::To180(footprint.get()));
    std::string out = python(
        "from shapely import wkt, affinity\n"
        "from shapely.ops import unary_union\n"
        "w = wkt.loads('" + c.west + "'); e = affinity.translate(wkt.loads('" + c.east + "'), -360)\n"
        "u = unary_union([w, e])\n"
        "u = u.normalize() if hasattr(u, 'normalize') else u\n"
        "print(wkt.dumps(u, rounding_precision=9))\n");
    std::unique_ptr<Geometry> expected = wkt(out);
    EXPECT_EQ(c.polygons, moved->getNumGeometries()) << c.west << " gave " << moved->toString();
    EXPECT_NEAR(expected->getArea(), moved->getArea(), 1e-9 * expected->getArea()) << c.west;
    // Shapely may start its rings elsewhere or run them the other way, so the sets of places are
    // compared. A vertex lost or added on a straight edge would still show, although it leaves the
    // area unchanged.
    EXPECT_EQ(vertexSet(*expected), vertexSet(*moved)) << c.west << "\n  ours "
        << moved->toString() << "\n  shapely " << out;
    EXPECT_TRUE(moved->isValid()) << moved->toString();
  }
}

TEST(PolygonToolsSeam, FootprintWestOf180IsUnchangedInShape) {
  std::unique_ptr<MultiPolygon> footprint = multi(box(20, -10, 40, 10));
  std::unique_ptr<MultiPolygon> moved(PolygonTools::To180(footprint.get()));
  ASSERT_EQ(1u, moved->getNumGeometries());
  EXPECT_DOUBLE_EQ(400.0, moved->getArea());
  EXPECT_EQ(vertexSet(*footprint), vertexSet(*moved));

  std::unique_ptr<MultiPolygon> eastOnly = multi(box(200, -10, 220, 10));
  moved.reset(PolygonTools::To180(eastOnly.get()));
  ASSERT_EQ(1u, moved->getNumGeometries());
  // 200 - 360 = -160. The west half of this footprint is empty and must not leave an empty polygon
  // behind, hence the count of one above.
  EXPECT_DOUBLE_EQ(-160.0, moved->getEnvelopeInternal()->getMinX());
}

TEST(PolygonToolsSeam, FootprintsTouching180KeepTheirOneSide) {
  // The overlay of the box on the far side gives a line or a point, not an
  // area: that side counts as empty and the footprint comes back as it was,
  // moved by 360 when it lies east.
  struct Case {
    std::string footprint;
    double minX;
    double maxX;
  };
  // The boxes touch 180 along a line, the triangles in the single point 180 0. A footprint on the
  // west side keeps 180 as its largest x and is not turned to -180; one on the east side starts at
  // 180 - 360 = -180.
  std::vector<Case> cases = {
    {box(170, -10, 180, 10), 170, 180},
    {"POLYGON ((170 -10, 180 0, 170 10, 170 -10))", 170, 180},
    {box(180, -10, 200, 10), -180, -160},
    {"POLYGON ((180 0, 190 -10, 190 10, 180 0))", -180, -170},
  };
  for (Case const &c : cases) {
    std::unique_ptr<MultiPolygon> footprint = multi(c.footprint);
    std::unique_ptr<MultiPolygon> moved(PolygonTools::To180(footprint.get()));
    ASSERT_EQ(1u, moved->getNumGeometries()) << c.footprint << " gave " << moved->toString();
    EXPECT_NEAR(footprint->getArea(), moved->getArea(), 1e-9) << c.footprint;
    EXPECT_DOUBLE_EQ(c.minX, moved->getEnvelopeInternal()->getMinX()) << c.footprint;
    EXPECT_DOUBLE_EQ(c.maxX, moved->getEnvelopeInternal()->getMaxX()) << c.footprint;
    EXPECT_TRUE(moved->isValid()) << moved->toString();
  }
}

// ---------------------------------------------------------------------------
// Conversions through a projection

namespace {
  //! The base's identity projection (x = longitude, y = latitude), counting its
  //! calls; a vertex at longitude 7 is sent far east, as a failing conversion
  //! can leave a stray value.
  class CountingProjection : public Orva::Projection {
    public:
      explicit CountingProjection(Orva::Pvl &label) : Orva::Projection(label) {}
      std::string ProjectionName() const override { return "Counting"; }
      std::string Version() const override { return "1"; }
      bool SetGround(const double lat, const double lon) override {
        calls++;
        // The call is counted before the longitude is changed, so the stray vertex counts like any
        // other. The value 1000 lies far outside the polygons used here.
        return Orva::Projection::SetGround(lat, lon == 7.0 ? 1000.0 : lon);
      }
      bool SetCoordinate(const double x, const double y) override {
        calls++;
        return Orva::Projection::SetCoordinate(x == 7.0 ? 1000.0 : x, y);
      }
      // Both directions add to this one counter, so a test that checks it should convert in one
      // direction only or expect the sum.
      int calls = 0;
  };

  // Equal radii make the body a sphere, so a test can work out distances by hand with a radius of
  // 1000. The label is returned by value, and a test may change its Mapping group before it builds
  // a projection from it.
  Orva::Pvl sphereLabel() {
    Orva::PvlGroup mapping("Mapping");
    for (auto const &k : std::vector<std::pair<std::string, std::string>>{
             {"ProjectionName", "Counting"}, {"EquatorialRadius", "1000"}, {"PolarRadius", "1000"},
             {"LatitudeType", "Planetocentric"}, {"LongitudeDirection", "PositiveEast"},
             {"LongitudeDomain", "360"}}) {
      mapping.AddKeyword(Orva::PvlKeyword(k.first, k.second));
    }
    Orva::Pvl label;
    label.AddGroup(mapping);
    return label;
  }

  //! World coordinates of twice the projection coordinates.
  class HalfMapper : public Orva::WorldMapper {
    public:
      double ProjectionX(double w) const override { return w / 2; }
      double ProjectionY(double w) const override { return w / 2; }
      double WorldX(double x) const override { return 2 * x; }
      double WorldY(double y) const override { return 2 * y; }
  };
}

TEST(PolygonToolsConvert, EmptyPolygonsNeedNoProjectionCallsButAProjection) {
  Orva::Pvl label = sphereLabel();
  CountingProjection proj(label);
  std::unique_ptr<MultiPolygon> empty = Orva::globalFactory.createMultiPolygon();
  std::unique_ptr<MultiPolygon> out(PolygonTools::LatLonToXY(*empty, &proj));
  EXPECT_TRUE(out->isEmpty());
  out.reset(PolygonTools::XYToLatLon(*empty, &proj));
  EXPECT_TRUE(out->isEmpty());
  EXPECT_EQ(0, proj.calls);

  // The missing projection is refused even though an empty polygon would never use one, so the
  // check has to come before the loop over the vertices.
  OrvaTest::expectError([&] { PolygonTools::LatLonToXY(*empty, nullptr); },
                        Orva::iException::ProgrammerError,
                        "Unable to convert Lon/Lat polygon to X/Y. No projection has was supplied");
  OrvaTest::expectError([&] { PolygonTools::XYToLatLon(*empty, nullptr); },
                        Orva::iException::ProgrammerError,
                        "Unable to convert X/Y polygon to Lon/Lat. No projection was supplied");
}

TEST(PolygonToolsConvert, LatLonToXYDropsTinyPolygonsAndBadHoles) {
  Orva::Pvl label = sphereLabel();
  CountingProjection proj(label);
  // A polygon of area 1e-14 is dropped; a self-crossing hole is dropped, its polygon kept.
  std::unique_ptr<MultiPolygon> in = multi(
      "MULTIPOLYGON (((20 20, 20.00000005 20, 20.00000005 20.00000005, 20 20.00000005, 20 20)),"
      " ((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 4 4, 4 2, 2 4, 2 2)))");
  std::unique_ptr<MultiPolygon> out(PolygonTools::LatLonToXY(*in, &proj));
  ASSERT_EQ(1u, out->getNumGeometries());
  EXPECT_EQ(0u, out->getGeometryN(0)->getNumInteriorRing());
  EXPECT_DOUBLE_EQ(100.0, out->getArea());
  // Three rings of five vertices each: the tiny polygon, the large shell and the bad hole. The two
  // that are dropped are converted first and judged afterwards, in the converted coordinates.
  EXPECT_EQ(15, proj.calls);   // every vertex, closing ones included
}

TEST(PolygonToolsConvert, AnInvalidResultIsDespiked) {
  // The stray vertex makes the top edge run out and back: despiked, not as built.
  Orva::Pvl label = sphereLabel();
  CountingProjection proj(label);
  std::unique_ptr<MultiPolygon> in = multi("POLYGON ((0 0, 10 0, 10 10, 7 10, 0 10, 0 0))");
  // The vertex 7 10 lands at 1000 10, so the top edge goes from 10 10 out to 1000 and back to 0 10
  // along the same line. Despiking takes the far point out, which is why the largest x has to be
  // 10 again.
  std::unique_ptr<MultiPolygon> out(PolygonTools::XYToLatLon(*in, &proj));
  ASSERT_EQ(1u, out->getNumGeometries());
  EXPECT_TRUE(out->isValid());
  EXPECT_DOUBLE_EQ(100.0, out->getArea());
  EXPECT_DOUBLE_EQ(10.0, out->getEnvelopeInternal()->getMaxX());

  // Going the other way the invalid polygon is dropped, and nothing is left to despike.
  std::string errors = OrvaTest::errorsOf([&] { delete PolygonTools::LatLonToXY(*in, &proj); });
  // The outer message comes first and its cause second, each on its own line, and the whole text
  // is compared.
  EXPECT_EQ("**PROGRAMMER ERROR** Unable to convert polygon from Lat/Lon to X/Y\n"
            "**PROGRAMMER ERROR** Despike failed to correct the polygon", errors);
}

TEST(PolygonToolsConvert, XYToLatLonGoesThroughTheWorldMapper) {
  Orva::Pvl label = sphereLabel();
  CountingProjection proj(label);
  // The mapper is handed over to the projection; nothing in this test deletes it.
  proj.SetWorldMapper(new HalfMapper);
  std::unique_ptr<MultiPolygon> world = multi(
      "POLYGON ((0 0, 20 0, 20 20, 0 20, 0 0), (4 4, 8 4, 8 8, 4 8, 4 4))");
  // World coordinates are halved before they reach the projection: 20 becomes 10, and the hole
  // from 4 to 8 becomes 2 to 4. None of the halved values is 7, so the stray vertex of the
  // projection does not come into play.
  std::unique_ptr<MultiPolygon> ground(PolygonTools::XYToLatLon(*world, &proj));
  EXPECT_TRUE(PolygonTools::Equal(ground.get(), multi(
      "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 4 2, 4 4, 2 4, 2 2))").get()))
      << ground->toString();
}

TEST(PolygonToolsConvert, RoundTripThroughATestProjection) {
  Orva::Pvl label = sphereLabel();
  // This is a reference into the label, so the changes below take effect in it, and they must be
  // made before the factory reads the label.
  Orva::PvlGroup &mapping = label.FindGroup("Mapping");
  mapping["ProjectionName"] = "Sinusoidal";
  mapping.AddKeyword(Orva::PvlKeyword("CenterLongitude", "20"));
  std::unique_ptr<Orva::Projection> proj(Orva::ProjectionFactory::Create(label));
  std::unique_ptr<MultiPolygon> ground = multi("POLYGON ((10 -20, 30 -20, 30 40, 10 40, 10 -20))");
  std::unique_ptr<MultiPolygon> xy(PolygonTools::LatLonToXY(*ground, proj.get()));
  // In a sinusoidal projection x is radius times longitude difference in radians times the cosine
  // of the latitude. The first vertex lies 10 degrees west of the centre at 20, the 20 / 2 of the
  // formula, at latitude -20, so x is about -164.0.
  EXPECT_NEAR(1000 * 20 * M_PI / 180 * std::cos(20 * M_PI / 180) / 2,
              -xy->getGeometryN(0)->getExteriorRing()->getCoordinateN(0).x, 1e-9);
  std::unique_ptr<MultiPolygon> back(PolygonTools::XYToLatLon(*xy, proj.get()));
  std::vector<Coordinate> a = ringCoordinates(*ground), b = ringCoordinates(*back);
  // Both conversions keep the vertices in order, so the rings can be compared entry by entry. A
  // different count would make the loop read past the end, hence the hard stop.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); i++) {
    EXPECT_NEAR(a[i].x, b[i].x, 1e-9);
    EXPECT_NEAR(a[i].y, b[i].y, 1e-9);
  }
}

TEST(PolygonToolsConvert, LatLonToSampleLineThroughGroundMaps) {
  OrvaTest::TempDir dir;
  std::unique_ptr<MultiPolygon> empty = Orva::globalFactory.createMultiPolygon();
  OrvaTest::expectError([&] { PolygonTools::LatLonToSampleLine(*empty, nullptr); },
                        Orva::iException::ProgrammerError,
                        "Unable to convert Lon/Lat polygon to Sample/Line. "
                        "No UniversalGroundMap was supplied");

  // A map cube of one degree a pixel from longitude 10, latitude 50.
  OrvaTest::writeMapCube(dir.file("map.cub"), 20, 10, 1, OrvaTest::degreeMapping(10.0, 50.0),
                         [](int, int, int) { return 1.0; });
  Orva::Cube map;
  map.open(dir.file("map.cub"));
  Orva::UniversalGroundMap onMap(map);
  std::unique_ptr<MultiPolygon> ground = multi(
      "POLYGON ((11 45, 14 45, 14 48, 11 48, 11 45), (12 46, 13 46, 13 47, 12 47, 12 46))");
  std::unique_ptr<MultiPolygon> image(PolygonTools::LatLonToSampleLine(*ground, &onMap));
  EXPECT_TRUE(PolygonTools::Equal(image.get(), multi(
      "POLYGON ((1.5 5.5, 4.5 5.5, 4.5 2.5, 1.5 2.5, 1.5 5.5),"
      " (2.5 4.5, 3.5 4.5, 3.5 3.5, 2.5 3.5, 2.5 4.5))").get())) << image->toString();
  std::unique_ptr<MultiPolygon> none(PolygonTools::LatLonToSampleLine(*empty, &onMap));
  EXPECT_TRUE(none->isEmpty());

  // Through a camera: the ground under four pixels comes back to those pixels.
  OrvaTest::CameraCube camera;
  camera.scene.samples = 40;
  camera.scene.lines = 30;
  OrvaTest::writeCameraCube(dir.file("framing.cub"), camera);
  Orva::Cube framing;
  framing.open(dir.file("framing.cub"));
  Orva::UniversalGroundMap onCamera(framing);
  // Makes sure the second half really goes through a camera. Without one the ground map would be
  // using a projection, and the test would repeat the first half.
  ASSERT_NE(nullptr, onCamera.GetCamera());
  std::vector<std::pair<double, double>> pixels = {{5, 5}, {30, 5}, {30, 20}, {5, 20}, {5, 5}};
  // From here to the end of the test this name means the stream and hides the function that parses
  // WKT, so the text is read through multi instead.
  std::ostringstream wkt;
  wkt.precision(17);
  wkt << "POLYGON ((";
  for (size_t i = 0; i < pixels.size(); i++) {
    // The longitude and latitude read below belong to the pixel set last, so this call has to come
    // first in each round. A pixel that misses the target has no ground point, and the test stops.
    ASSERT_TRUE(onCamera.SetImage(pixels[i].first, pixels[i].second));
    wkt << (i ? ", " : "") << onCamera.UniversalLongitude() << " " << onCamera.UniversalLatitude();
  }
  wkt << "))";
  std::unique_ptr<MultiPolygon> seen(PolygonTools::LatLonToSampleLine(*multi(wkt.str()),
                                                                     &onCamera));
  ASSERT_EQ(1u, seen->getNumGeometries());
  std::unique_ptr<geos::geom::CoordinateSequence> coords =
      seen->getGeometryN(0)->getExteriorRing()->getCoordinates();
  // The closing pixel is listed as a fifth entry, so the counts match with the closing vertex
  // included, and the comparison below can go index by index.
  ASSERT_EQ(pixels.size(), coords->size());
  for (size_t i = 0; i < pixels.size(); i++) {
    EXPECT_NEAR(pixels[i].first, coords->getAt(i).x, 1e-6) << i;
    EXPECT_NEAR(pixels[i].second, coords->getAt(i).y, 1e-6) << i;
  }
}
