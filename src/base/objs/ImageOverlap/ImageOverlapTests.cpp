/*
 * Tests the text record of ImageOverlap in both directions, along with its serial number matching
 * and its ownership of the polygon. Most record tests build the text by hand or with Write, read
 * it through the stream constructor, and compare serial numbers, geometry or error text. The
 * expected hexadecimal comes from hexOf, which calls the GEOS writer directly and so does not
 * depend on Write. Refusals are checked for their message and, on writing, for leaving the stream
 * empty.
 */
#include "ImageOverlap.h"

#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKBWriter.h>
#include <geos/io/WKTReader.h>

#include "iException.h"
#include "OrvaTestSupport.h"
#include "PolygonTestSupport.h"
#include "PolygonTools.h"

using geos::geom::MultiPolygon;
using Orva::ImageOverlap;

namespace {
  std::unique_ptr<MultiPolygon> multi(std::string const &text) {
    return OrvaTest::multiPolygon(text);
  }

  // Leaves the writer's output dimension at its default, where Write sets it to 2. The shapes used
  // here have only x and y.
  std::string hexOf(geos::geom::Geometry const &g) {
    std::ostringstream os;
    geos::io::WKBWriter writer;
    writer.writeHEX(g, os);
    return os.str();
  }

  // Two separate squares of area 1 and 4, so the whole measures 5.
  const char *Square = "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)), ((5 5, 7 5, 7 7, 5 7, 5 5)))";
}

TEST(ImageOverlapRecord, WritesSerialsThenHexWkbAndReadsBack) {
  std::unique_ptr<MultiPolygon> poly = multi(Square);
  // Add takes a non-const reference, so the serial numbers need to be named variables; a literal
  // would not compile.
  std::string a = "MRO/CTX/1", b = "MRO/CTX/2";
  ImageOverlap overlap(a, *poly);
  overlap.Add(b);

  std::ostringstream os;
  overlap.Write(os);
  std::string record = os.str();
  EXPECT_EQ("MRO/CTX/1,MRO/CTX/2\n" + hexOf(*poly), record);
  // The record ends with the hexadecimal text, as whoever writes a list puts the separators in.
  // The serial line is 9 + 1 + 9 = 19 characters long, which puts its line end at index 19 in the
  // next check.
  EXPECT_NE('\n', record.back());
  // Little-endian WKB of a multipolygon, no SRID.
  EXPECT_EQ(19u, record.find("\n01060000000200")) << record;

  std::istringstream in(record);
  ImageOverlap back(in);
  ASSERT_EQ(2, back.SerialCount());
  EXPECT_EQ(a, back.SerialAt(0));
  EXPECT_EQ(b, back.SerialAt(1));
  EXPECT_TRUE(back.AreaPolygon()->equalsExact(poly.get()));
  EXPECT_DOUBLE_EQ(5.0, back.Area());

  // Independent readers decode the same hexadecimal text.
  OrvaTest::TempDir dir;
  // Only the part after the first line end is polygon text, so the serial line is cut off for the
  // outside readers.
  OrvaTest::writeFile(dir.file("record.hex"), record.substr(record.find('\n') + 1));
  std::string out = OrvaTest::python(
      "import shapely.wkb\nfrom osgeo import ogr\n"
      "h = open('" + dir.file("record.hex") + "').read()\n"
      "s = shapely.wkb.loads(h, hex=True)\n"
      "o = ogr.CreateGeometryFromWkb(bytes.fromhex(h))\n"
      "print(s.geom_type, s.area, o.GetGeometryName(), o.GetArea())\n");
  EXPECT_EQ("MultiPolygon 5.0 MULTIPOLYGON 5.0\n", out);
}

TEST(ImageOverlapRecord, SerialLines) {
  std::unique_ptr<MultiPolygon> poly = multi(Square);
  std::string hex = hexOf(*poly);
  struct Case {
    std::string line;
    std::vector<std::string> serials;
  };
  // An empty field ends the list: "A,,B" yields only A, and ",A" yields nothing. A single trailing
  // comma is harmless, and blanks inside a serial number are kept.
  Case cases[] = {
    {"", {}},
    {"A", {"A"}},
    {"A,,B", {"A"}},
    {"A,B,", {"A", "B"}},
    {",A", {}},
    {"a b,A", {"a b", "A"}},
  };
  for (Case const &c : cases) {
    std::istringstream in(c.line + "\n" + hex);
    ImageOverlap overlap(in);
    ASSERT_EQ(static_cast<int>(c.serials.size()), overlap.SerialCount()) << c.line;
    for (std::size_t i = 0; i < c.serials.size(); i++) {
      EXPECT_EQ(c.serials[i], overlap.SerialAt(static_cast<int>(i))) << c.line;
    }
  }

  // An overlap without serial numbers writes an empty first line.
  ImageOverlap none;
  none.SetPolygon(*poly);
  std::ostringstream os;
  none.Write(os);
  EXPECT_EQ("\n" + hex, os.str());
}

TEST(ImageOverlapRecord, BadRecordsFail) {
  std::unique_ptr<MultiPolygon> poly = multi(Square);
  std::string hex = hexOf(*poly);

  // The serial line is parsed before the polygon, so the duplicate is reported with empty brackets
  // even though the record's polygon is valid.
  std::istringstream twice("A,B,A\n" + hex);
  OrvaTest::expectError([&] { ImageOverlap o(twice); }, Orva::iException::ProgrammerError,
                        "Duplicate SN added to []");

  // The text inside the brackets comes from GEOS, so only the start of the message and a closing
  // bracket are checked.
  std::istringstream notWkb("A\nZZZZ");
  std::string errors = OrvaTest::errorsOf([&] { ImageOverlap o(notWkb); });
  EXPECT_EQ(0u, errors.find("**PROGRAMMER ERROR** Unable to read the overlap's polygon [")) << errors;
  EXPECT_NE(std::string::npos, errors.find("]")) << errors;

  // This is well-formed WKB, so it passes the reader and is refused for its geometry type.
  std::istringstream point("A\n" + hexOf(*OrvaTest::wkt("POINT (1 2)")));
  errors = OrvaTest::errorsOf([&] { ImageOverlap o(point); });
  EXPECT_NE(std::string::npos, errors.find("[Point]")) << errors;

  // A single polygon becomes a multipolygon.
  std::istringstream single("A\n" + hexOf(*OrvaTest::wkt("POLYGON ((0 0, 2 0, 2 2, 0 0))")));
  // The ring is a right triangle with two sides of length 2, hence the area of 2.
  ImageOverlap o(single);
  EXPECT_EQ(geos::geom::GEOS_MULTIPOLYGON, o.AreaPolygon()->getGeometryTypeId());
  EXPECT_DOUBLE_EQ(2.0, o.Area());
}

TEST(ImageOverlapRecord, NestingDeeperThanACollectionOfMultipolygonsIsRefused) {
  // Little-endian headers: n collections of one member each around a multipolygon.
  std::string polygon = hexOf(*OrvaTest::wkt("POLYGON ((0 0, 2 0, 2 2, 0 2, 0 0))"));
  // Each level puts one more collection header in front, and the innermost multipolygon holds the
  // one polygon. With n = 1 this is a collection of one multipolygon, the deepest form that is
  // accepted.
  auto nested = [&polygon](int n) {
    std::string hex;
    for (int k = 0; k < n; k++) hex += "010700000001000000";
    return hex + "010600000001000000" + polygon;
  };
  std::istringstream fits("A\n" + nested(1));
  ImageOverlap o(fits);
  EXPECT_DOUBLE_EQ(4.0, o.Area());
  // Deep enough to run GEOS's reader out of stack.
  for (int depth : {2, 14000}) {
    // Depth 2 is the first one over the limit. Both depths must give the same message, which shows
    // that the nesting check comes before the GEOS reader and not after it.
    SCOPED_TRACE(depth);
    std::istringstream deep("A\n" + nested(depth));
    OrvaTest::expectError([&] { ImageOverlap d(deep); }, Orva::iException::ProgrammerError,
                          "Unable to read the overlap's polygon [it nests deeper than a "
                          "collection of multipolygons]");
  }
  // A first point that is not a number leaves the ring unclosed.
  std::string nan = "000000000000F87F", zero = "0000000000000000", one = "000000000000F03F";
  // The ring's points are (nan, 0), (0, 1), (1, 1), (1, 0) and (nan, 0). NaN never equals itself,
  // so the first and last points differ although their bytes are the same. Only the start of the
  // message is checked.
  std::istringstream notANumber("A\n01030000000100000005000000" + nan + zero + zero + one +
                                one + one + one + zero + nan + zero);
  std::string errors = OrvaTest::errorsOf([&] { ImageOverlap n(notANumber); });
  EXPECT_EQ(0u, errors.find("**PROGRAMMER ERROR** Unable to read the overlap's polygon ["))
      << errors;
}

TEST(ImageOverlapRecord, VerticesThatAreNotNumbersAreRefused) {
  for (std::string bad : {"nan", "inf", "-inf"}) {
    SCOPED_TRACE(bad);
    // The bad value sits in the middle of the ring, so the ring still closes and the record gets
    // as far as the check for finite vertices.
    std::istringstream record(
        "A\n" + hexOf(*OrvaTest::wkt("MULTIPOLYGON (((0 0, 1 0, " + bad + " 0.5, 0 1, 0 0)))")));
    OrvaTest::expectError([&] { ImageOverlap o(record); }, Orva::iException::ProgrammerError,
                          "Unable to read the overlap's polygon [a vertex is not a finite number]");
  }
}

TEST(ImageOverlapSerials, ExactMatchesOnly) {
  std::unique_ptr<MultiPolygon> poly = multi(Square);
  // The variants differ from "A" only in case or by a trailing blank, and neither may match.
  std::string a = "A", b = "B", lower = "a", blank = "A ";
  ImageOverlap ab(a, *poly);
  ab.Add(b);
  ImageOverlap justB(b, *poly);
  ImageOverlap none;

  EXPECT_TRUE(ab.HasSerialNumber(a));
  EXPECT_FALSE(ab.HasSerialNumber(lower));
  EXPECT_FALSE(ab.HasSerialNumber(blank));
  EXPECT_TRUE(ab.HasAnySameSerialNumber(justB));
  EXPECT_TRUE(justB.HasAnySameSerialNumber(ab));
  EXPECT_FALSE(ab.HasAnySameSerialNumber(none));
  EXPECT_FALSE(none.HasAnySameSerialNumber(ab));

  std::string message;
  OrvaTest::expectError([&] { ab.Add(b); }, Orva::iException::ProgrammerError,
                        "Duplicate SN added to [" + ab.AreaPolygon()->toString() + "]");
  // The refused Add left the list unchanged.
  EXPECT_EQ(2, ab.SerialCount());
}

TEST(ImageOverlapPolygon, HoldsItsOwnCopy) {
  std::unique_ptr<MultiPolygon> first = multi(Square);
  std::unique_ptr<MultiPolygon> second = multi("POLYGON ((0 0, 3 0, 3 3, 0 3, 0 0))");
  ImageOverlap overlap;
  overlap.SetPolygon(*first);
  overlap.SetPolygon(second.get());
  // Both originals are destroyed before the area is measured, so the 9 of the 3 by 3 square can
  // only come from the overlap's own copy, and the second SetPolygon has replaced the first.
  second.reset();
  first.reset();
  EXPECT_DOUBLE_EQ(9.0, overlap.Area());

  // An empty polygon counts as a polygon that is held: its area is 0, where a missing one raises
  // an error.
  std::unique_ptr<MultiPolygon> empty = Orva::globalFactory.createMultiPolygon();
  overlap.SetPolygon(*empty);
  EXPECT_DOUBLE_EQ(0.0, overlap.Area());
}

TEST(ImageOverlapPolygon, NoPolygonYetIsAnErrorNotACrash) {
  ImageOverlap overlap;
  std::string a = "A";
  overlap.Add(a);
  OrvaTest::expectError([&] { overlap.Area(); }, Orva::iException::ProgrammerError,
                        "The overlap has no polygon to measure yet");
  std::ostringstream os;
  OrvaTest::expectError([&] { overlap.Write(os); }, Orva::iException::ProgrammerError,
                        "The overlap has no polygon to write yet");
  // The missing polygon is noticed before the serial line goes out, so not even "A" reaches the
  // stream.
  EXPECT_EQ("", os.str());
}

TEST(ImageOverlapRecord, EverySerialNumberWrittenReadsBackOrTheWriteIsRefused) {
  std::unique_ptr<MultiPolygon> poly = multi(Square);
  std::string other = "B";

  // Bytes that are not the record's separators stand in it as they are; in
  // its binary form a carriage return is one of them.
  for (std::string serial : {std::string("A"), std::string("with blanks "), std::string("a\rb"),
                             std::string("ends in\r"), std::string("tab\tand \"quotes\""),
                             std::string("MRO/CTX/1;2=3"), std::string("nul\0byte", 8)}) {
    SCOPED_TRACE(serial);
    ImageOverlap overlap(serial, *poly);
    // A second serial number puts a comma after the unusual one, so the test also shows that the
    // separator is still found behind it.
    overlap.Add(other);
    std::ostringstream os;
    overlap.Write(os);
    std::istringstream in(os.str());
    ImageOverlap back(in);
    ASSERT_EQ(2, back.SerialCount());
    EXPECT_EQ(serial, back.SerialAt(0));
    EXPECT_EQ(other, back.SerialAt(1));
    EXPECT_TRUE(back.AreaPolygon()->equalsExact(poly.get()));
  }

  // A "," would split the serial number, a line end would end the list, and
  // an empty one would end it too; such a record is never begun.
  struct Refused { std::string serial, named, reason; };
  for (Refused const &r : {Refused{"a,b", "a,b", "it holds a \",\""},
                           Refused{",", ",", "it holds a \",\""},
                           Refused{"trailing,", "trailing,", "it holds a \",\""},
                           Refused{"a\nb", "a\\nb", "it holds a line end"},
                           Refused{"ends in\n", "ends in\\n", "it holds a line end"},
                           Refused{"\r\n", "\r\\n", "it holds a line end"},
                           Refused{"", "", "it is empty"}}) {
    // The named field is the serial number as the message shows it: a line end appears as a
    // backslash and an n, while a carriage return stays as it is.
    SCOPED_TRACE(r.named);
    // The refused serial number is tried in both places. In the second place a valid one comes
    // before it, so the empty stream shows that the list is checked in full before anything is
    // written.
    for (bool first : {true, false}) {
      std::string serial = r.serial;
      ImageOverlap overlap(first ? serial : other, *poly);
      overlap.Add(first ? other : serial);
      std::ostringstream os;
      OrvaTest::expectError([&] { overlap.Write(os); }, Orva::iException::UserError,
                            "The serial number [" + r.named +
                            "] cannot be written to an overlap list: " + r.reason);
      EXPECT_EQ("", os.str());
    }
  }
}
