/*
 * Checks how overlapping footprints are cut into disjoint, labelled areas, and how those areas are
 * written to and read from list files. Footprints come either as WKT polygons handed straight to a
 * set or as small map cubes written to a temporary directory, and they also serve as the reference
 * for the result. GEOS checks partitions in process, and Python scripts check the written files
 * from outside. Writing hands a set's entries over and leaves null slots, so tests inspect or copy
 * entries before they write. Threaded searches are compared byte for byte with a direct search
 * followed by a write.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <geos/geom/Geometry.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>
#include <geos/io/WKBWriter.h>
#include <geos/io/WKTReader.h>
#include <geos/util/GEOSException.h>

#include "ChildWrites.h"
#include "Cube.h"
#include "iException.h"
#include "ImageOverlap.h"
#include "ImageOverlapSet.h"
#include "ImagePolygon.h"
#include "MapCubeTestSupport.h"
#include "OrvaTestSupport.h"
#include "PolygonTools.h"
#include "PvlGroup.h"
#include "SerialNumberList.h"

using namespace Orva;
using geos::geom::Geometry;

namespace Orva {
  //! Reaches the recording operations directly.
  class ImageOverlapSetTester {
    public:
      //! The counters and the calculation gate of a set.
      static std::vector<int> state(ImageOverlapSet &set) {
        // The order is next entry to write, last final entry, threaded flag, search list present,
        // gate open; an idle set gives {0, -1, 0, 0, 1}. The gate flag is read without its lock,
        // so call this while no search is running on the set.
        return {set.p_nextToWrite, set.p_lastFinal, set.p_threaded ? 1 : 0,
                set.p_searchList == nullptr ? 0 : 1, set.p_calculationGate.isOpen ? 1 : 0};
      }
      // One overload for each form of HandleError: with an iException, with a GEOS exception, and
      // with a message alone. Indices say which entries the failure concerns, and an index that
      // names no entry, such as -1, adds nothing to the group.
      static void record(ImageOverlapSet &set, iException &e, SerialNumberList *list,
                         std::string const &msg, int first, int second) {
        // When the set does not collect errors this call throws after it has recorded the group,
        // so callers with a strict set must expect an exception.
        set.HandleError(e, list, msg, first, second);
      }
      // The exception pointer may be null; the group then has a Description but no Error keyword.
      static void record(ImageOverlapSet &set, const geos::util::GEOSException *e,
                         SerialNumberList *list, std::string const &msg, int first,
                         int second) {
        set.HandleError(e, list, msg, first, second);
      }
      // This form has one parameter fewer than the other two, so a call with a bare nullptr after
      // the set is resolved by its number of arguments, and the null becomes the list.
      static void record(ImageOverlapSet &set, SerialNumberList *list, std::string const &msg,
                         int first, int second) {
        set.HandleError(list, msg, first, second);
      }
      //! Places a piece as the search does (replacing entry position, or inserted there).
      static bool place(ImageOverlapSet &set, Geometry *piece, int position, bool insert) {
        // The copy source and serial list stay null and the piece is not marked as known to be
        // valid, so its validity is checked here. Callers release the piece from its unique_ptr
        // first, which hands it over to the set.
        return set.SetPolygon(piece, position, nullptr, insert);
      }
      //! Makes the set's searches compare every pair of entries.
      static void compareEveryPair(ImageOverlapSet &set) { set.p_indexPairs = false; }
  };
}
using geos::geom::MultiPolygon;

namespace {
  // The caller owns the result. Searches are given raw pointers taken from it, so a test keeps the
  // unique_ptr alive through the search and the later comparison with the inputs.
  std::unique_ptr<MultiPolygon> wkt(std::string const &text) {
    geos::io::WKTReader reader(&globalFactory);
    std::unique_ptr<Geometry> g = reader.read(text);
    return std::unique_ptr<MultiPolygon>(PolygonTools::MakeMultiPolygon(g.get()));
  }

  // The ring runs from the lower left corner up, right, down and back to its start, so it is
  // closed and clockwise when x0 < x1 and y0 < y1. std::to_string writes six decimals, so use
  // rectangle() where differences below 1e-6 matter.
  std::string box(double x0, double y0, double x1, double y1) {
    return "MULTIPOLYGON (((" + std::to_string(x0) + " " + std::to_string(y0) + ", " +
           std::to_string(x0) + " " + std::to_string(y1) + ", " + std::to_string(x1) + " " +
           std::to_string(y1) + ", " + std::to_string(x1) + " " + std::to_string(y0) + ", " +
           std::to_string(x0) + " " + std::to_string(y0) + ")))";
  }

  //! A rectangle in full precision.
  std::string rectangle(double x0, double y0, double x1, double y1) {
    char text[400];
    // Seventeen significant digits bring a double back unchanged from text, so a gap of 1e-12
    // between two squares survives the parsing. Ten numbers of at most 24 characters plus the
    // fixed text stay well within the 400 bytes.
    std::snprintf(text, sizeof(text),
                  "MULTIPOLYGON (((%.17g %.17g, %.17g %.17g, %.17g %.17g, %.17g %.17g, "
                  "%.17g %.17g)))", x0, y0, x0, y1, x1, y1, x1, y0, x0, y0);
    return text;
  }

  /**
   * Footprints whose envelopes touch, nearly touch, nest or lie apart:
   * squares of a grid sharing edges and corners; pairs of squares a hair
   * apart (inside and beyond the overlay's snapping distance) or a hair
   * overlapping; an L and a ring whose envelopes hold squares they do not
   * meet; diamonds whose envelopes overlap while they do not; repeats and
   * nested squares; scattered squares of random sizes; two empty polygons
   * and two of next to no area.
   */
  std::vector<std::string> crowdedFootprints() {
    std::vector<std::string> out;
    for (int r = 0; r < 4; r++) {
      for (int c = 0; c < 5; c++) out.push_back(rectangle(c, r, c + 1, r + 1));
      // Entries without real area sit in the middle of the list, not just at its end: the empty
      // polygon gets index 10 and the square of area 1e-16 gets index 16, with ordinary squares
      // following both.
      if (r == 1) out.push_back("MULTIPOLYGON EMPTY");
      if (r == 2) out.push_back(rectangle(2.5, 2.5, 2.5 + 1e-8, 2.5 + 1e-8));
    }
    double x = 10.0;
    // Each gap makes a base square, a right neighbour and an upper neighbour, both the gap away
    // from the base; a negative gap overlaps it. With -1e-6 the base and the right one share a
    // strip 1e-6 wide and 0.75 high. The two neighbours share about 0.5 by 0.25 whatever the gap
    // is.
    for (double gap : {1e-12, 5e-11, 2e-10, 1e-9, 1e-7, 0.0, -1e-7, -1e-6}) {
      out.push_back(rectangle(x, 0, x + 1, 1));
      out.push_back(rectangle(x + 1 + gap, 0.25, x + 2 + gap, 1.25));
      out.push_back(rectangle(x + 0.5, 1 + gap, x + 1.5, 2 + gap));
      x += 3.0;
    }
    // Long edges a hair apart: snapping one to the other leaves a sliver of
    // real area in common.
    out.push_back(rectangle(-3, 100, -2, 1100));
    // The two long edges run side by side from y = 350 to y = 1100, so a gap of only 5e-11 over
    // 750 units amounts to an area of about 3.75e-8.
    out.push_back(rectangle(-2 + 5e-11, 350, -1, 1350));
    // A square inside one that is a sliver taller, with a distant square
    // between them: the taller one is left empty, to be removed by the next
    // entry that meets it.
    out.push_back(rectangle(80, 0, 80.1, 1));
    out.push_back(rectangle(90, 0, 91, 1));
    // The extra height of 5e-10 over a width of 0.1 leaves about 5e-11 of area outside the first
    // square. The order of these three footprints matters, as the distant square has to lie
    // between the two in the list.
    out.push_back(rectangle(80, 0, 80.1, 1 + 5e-10));
    out.push_back("MULTIPOLYGON (((40 0, 40 4, 41 4, 41 1, 44 1, 44 0, 40 0)))");
    out.push_back(rectangle(42, 2, 43, 3));
    // The hole spans 51 to 55 in both directions. The next square, 52 to 54, lies wholly inside
    // the hole and shares nothing with the ring, while the one after it covers the ring's upper
    // right corner and shares an area of 2.
    out.push_back("MULTIPOLYGON (((50 0, 50 6, 56 6, 56 0, 50 0), "
                  "(51 1, 55 1, 55 5, 51 5, 51 1)))");
    out.push_back(rectangle(52, 2, 54, 4));
    out.push_back(rectangle(54.5, 4.5, 57, 7));
    // Neighbouring centres are 1.2 apart in x and in y. Diamonds of radius 1 meet only if the two
    // distances add up to at most 2, and here they give 2.4, yet the envelopes overlap by 0.8 in
    // each direction.
    for (int k = 0; k < 4; k++) {
      double cx = 60 + 1.2 * k, cy = 1.2 * k;
      char text[300];
      std::snprintf(text, sizeof(text),
                    "MULTIPOLYGON (((%.17g %.17g, %.17g %.17g, %.17g %.17g, %.17g %.17g, "
                    "%.17g %.17g)))", cx - 1, cy, cx, cy + 1, cx + 1, cy, cx, cy - 1, cx - 1, cy);
      out.push_back(text);
    }
    // The same square comes twice with an empty polygon in between, and the smaller one after them
    // lies inside both. Equal and nested footprints therefore also cut across the grid squares
    // made first.
    out.push_back(rectangle(0.5, 0.5, 2.5, 2.5));
    out.push_back("MULTIPOLYGON EMPTY");
    out.push_back(rectangle(0.5, 0.5, 2.5, 2.5));
    out.push_back(rectangle(1, 1, 1.5, 1.5));
    unsigned state = 2024;
    // A small linear generator on unsigned arithmetic, which wraps without error. Sixteen bits of
    // the state are scaled to the range from 0 up to but not including 1, and the state is
    // captured by reference so that successive calls move on.
    auto uniform = [&state]() {
      state = state * 1103515245u + 12345u;
      return static_cast<double>((state >> 8) & 0xffff) / 65536.0;
    };
    for (int k = 0; k < 30; k++) {
      // The declarators are evaluated from left to right, so the draws have a fixed order and the
      // squares come out the same in each run. Sides range from 0.3 to just under 2.3.
      double x0 = uniform() * 60, y0 = uniform() * 6, side = 0.3 + uniform() * 2;
      out.push_back(rectangle(x0, y0, x0 + side, y0 + side * (0.5 + uniform())));
    }
    // A footprint of area 1e-16 closes the list, so the search also ends on an entry of next to no
    // area.
    out.push_back(rectangle(30, 30, 30 + 1e-8, 30 + 1e-8));
    return out;
  }

  std::string repeated(std::string const &text, int times) {
    std::string out;
    for (int k = 0; k < times; k++) out += text;
    return out;
  }

  // Keeps the order in which the entry holds its serial numbers. Tests that state an exact order
  // compare this vector directly; where just the coverage counts, it is turned into a set first.
  std::vector<std::string> serialsOf(const ImageOverlap *overlap) {
    std::vector<std::string> serials;
    for (int i = 0; i < overlap->SerialCount(); i++) serials.push_back(overlap->SerialAt(i));
    return serials;
  }

  /**
   * The entries are pairwise disjoint, together cover the union of the
   * inputs, and each names exactly the inputs that contain a point inside it.
   */
  void expectPartition(ImageOverlapSet &set,
                       std::map<std::string, const MultiPolygon *> const &inputs) {
    // Both unions start from an empty multipolygon, so an empty input map or an empty set needs no
    // special case. The set must not have been written yet, because written entries are null and
    // fail the check below.
    std::unique_ptr<Geometry> all(globalFactory.createMultiPolygon());
    for (auto const &in : inputs) all = all->Union(in.second);
    std::unique_ptr<Geometry> covered(globalFactory.createMultiPolygon());
    for (int i = 0; i < set.OverlapCount(); i++) {
      const ImageOverlap *a = set.OverlapAt(i);
      ASSERT_NE(nullptr, a);
      for (int j = i + 1; j < set.OverlapCount(); j++) {
        // Neighbouring entries share edges, and computed intersections may leave a trace of area
        // there, so the test allows less than 1e-12 instead of demanding zero.
        EXPECT_LT(a->AreaPolygon()->intersection(set.OverlapAt(j)->AreaPolygon())->getArea(),
                  1e-12) << "entries " << i << " and " << j;
      }
      covered = covered->Union(a->AreaPolygon());
      // An empty entry has no interior point to test, but it has already taken part in the
      // disjointness check and the union.
      if (a->AreaPolygon()->isEmpty()) continue;
      // In a correct partition an entry lies wholly inside or wholly outside a given input, so a
      // single point in its interior decides which inputs must be named.
      std::unique_ptr<geos::geom::Point> inside = a->AreaPolygon()->getInteriorPoint();
      std::set<std::string> expected;
      for (auto const &in : inputs) {
        if (in.second->contains(inside.get())) expected.insert(in.first);
      }
      std::vector<std::string> got = serialsOf(a);
      EXPECT_EQ(expected, std::set<std::string>(got.begin(), got.end())) << "entry " << i;
    }
    // The symmetric difference grows both when part of an input is missing from the entries and
    // when an entry reaches beyond the inputs, so one comparison covers both directions.
    EXPECT_LT(all->symDifference(covered.get())->getArea(), 1e-9);
  }

  /**
   * Checks an overlap-list file against its footprints with shapely and OGR;
   * returns what the peer printed ("OK <records>" when the file is a partition).
   */
  std::string peerCheck(OrvaTest::TempDir const &dir, std::string const &listFile,
                        std::map<std::string, const MultiPolygon *> const &inputs) {
    std::string lines;
    // One line per footprint, the serial number and the WKT text separated by a tab.
    for (auto const &in : inputs) lines += in.first + "\t" + in.second->toString() + "\n";
    OrvaTest::writeFile(dir.file("footprints.txt"), lines);
    // The script is run as a main program with sys.argv replaced, so it finds the list file and
    // the footprint file as its arguments. The paths are pasted between single quotes in Python
    // source, so they must not hold a quote or a backslash. The returned text keeps the newline
    // that callers compare with.
    return OrvaTest::python(
        "import sys, runpy\nsys.argv = ['check', '" + listFile + "', '" +
        dir.file("footprints.txt") + "']\nrunpy.run_path('" ORVA_SOURCE_DIR
        "/src/base/objs/ImageOverlapSet/testdata/check_partition.py', run_name='__main__')\n");
  }

  //! The footprints stored in the listed cubes (all but the index skip), by serial number.
  struct StoredFootprints {
    // Owns the polygons that bySerial points into. Holding them through unique_ptr keeps those
    // pointers valid while the vector grows, and the struct has to outlive any use of the map.
    std::vector<std::unique_ptr<ImagePolygon>> polygons;
    std::map<std::string, const MultiPolygon *> bySerial;
  };
  void readStoredFootprints(SerialNumberList &list, StoredFootprints &out, int skip = -1) {
    for (int k = 0; k < list.Size(); k++) {
      // The default of -1 matches no index, so nothing is left out. A test that has deleted a cube
      // passes its index, as opening it here would throw.
      if (k == skip) continue;
      Cube cube;
      cube.open(list.Filename(k));
      out.polygons.push_back(std::make_unique<ImagePolygon>());
      cube.read(*out.polygons.back());
      out.bySerial[list.SerialNumber(k)] = out.polygons.back()->Polygons();
    }
  }

  class ImageOverlapSetTest : public ::testing::Test {
    protected:
      // The pending messages belong to iException itself and not to a test, so they are cleared on
      // both sides; otherwise one test's failure text could show up in the errors another test
      // reads.
      void SetUp() override { iException::Clear(); }
      void TearDown() override { iException::Clear(); }

      //! A map cube of 4 x 4 one-degree pixels at (x0, y0) carrying its footprint.
      std::string footprintCube(std::string const &name, double x0, double y0) {
        // The footprint is about four degrees wide. Cubes whose x0 differ by 2 or 3 degrees
        // therefore overlap, while those placed 5 or more degrees apart stay separate.
        std::string path = dir.file(name);
        OrvaTest::writeMapCube(path, 4, 4, 1, OrvaTest::degreeMapping(x0, y0),
                               [](int, int, int) { return 1.0; });
        // The finished map cube is opened again for update, because the footprint is computed from
        // the cube and then stored in the same file, where a search reads it back. Closing it
        // completes the file before its path is handed out.
        Cube cube;
        cube.open(path, "rw");
        ImagePolygon poly;
        poly.Create(cube, 1, 1, 1, 1, 0, 0, 1, false);
        cube.write(poly);
        cube.close();
        return path;
      }

      OrvaTest::TempDir dir;
  };
}

TEST_F(ImageOverlapSetTest, GivenPolygonsArePartitionedByCoverage) {
  struct Case {
    std::string name;
    std::string a, b;
    std::vector<std::vector<std::string>> serials;
  };
  // The serial lists give the entries in the order the set holds them. For two partly overlapping
  // squares these are what is left of a, what is left of b, and then the common area with both
  // names. When b lies inside a, b's entry gains a and reads {b, a}; equal squares end as one
  // entry.
  std::vector<Case> cases = {
    {"disjoint", box(0, 0, 2, 2), box(5, 5, 7, 7), {{"a"}, {"b"}}},
    {"partial", box(0, 0, 4, 4), box(2, 2, 6, 6), {{"a"}, {"b"}, {"a", "b"}}},
    {"b inside a", box(0, 0, 10, 10), box(2, 2, 4, 4), {{"a"}, {"b", "a"}}},
    {"a inside b", box(2, 2, 4, 4), box(0, 0, 10, 10), {{"a", "b"}, {"b"}}},
    {"equal", box(0, 0, 3, 3), box(0, 0, 3, 3), {{"a", "b"}}},
    {"equal but reversed ring", box(0, 0, 3, 3),
     "MULTIPOLYGON (((0 0, 3 0, 3 3, 0 3, 0 0)))", {{"a", "b"}}},
    {"b of next to no area", box(0, 0, 3, 3), box(5, 5, 5.0000001, 5.0000001), {{"a"}}},
    // Long strips crossing at a small angle: each keeps a thin wedge of its
    // own beside the common area, whose sharp corner is no spike.
    {"strips crossing at a small angle",
     "MULTIPOLYGON (((6.2208751815585792 0.23652846979754916, 5.7785692420933277 "
     "10.226741953798467, 6.2371587162354594 10.247045508723911, 6.6794646557007109 "
     "0.25683202472299183, 6.2208751815585792 0.23652846979754916)))",
     "MULTIPOLYGON (((6.2101109669336543 -0.37542900759820874, 5.8387916031900398 "
     "9.6176747109723646, 6.1389394423886783 9.6288274726987488, 6.5102588061322928 "
     "-0.3642762458718245, 6.2101109669336543 -0.37542900759820874)))",
     {{"a"}, {"b"}, {"a", "b"}}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<MultiPolygon> a = wkt(c.a), b = wkt(c.b);
    // Errors are collected, so a failed polygon operation would not throw here but show up in
    // ErrorGroups, which is checked to be empty further down.
    ImageOverlapSet set(true);
    set.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
    ASSERT_EQ(static_cast<int>(c.serials.size()), set.OverlapCount());
    for (int i = 0; i < set.OverlapCount(); i++) {
      EXPECT_EQ(c.serials[i], serialsOf(set.OverlapAt(i))) << "entry " << i;
    }
    // The input of next to no area leaves no entry behind, so there is nothing for the partition
    // checks to match with b, and this case is left to the serial lists above.
    if (c.name != "b of next to no area") expectPartition(set, {{"a", a.get()}, {"b", b.get()}});
    EXPECT_TRUE(set.ErrorGroups().empty());
    EXPECT_TRUE(set["nobody"].empty());
    EXPECT_FALSE(set["a"].empty());
    if (c.name != "b of next to no area") {
      // Writing comes last, since it empties the slots that the checks above read.
      set.WriteImageOverlaps(dir.file("given.lis"));
      EXPECT_EQ("OK " + std::to_string(c.serials.size()) + "\n",
                peerCheck(dir, dir.file("given.lis"), {{"a", a.get()}, {"b", b.get()}}));
    }
  }
}

TEST_F(ImageOverlapSetTest, ManyOverlappingPolygonsEndAsAPartition) {
  std::vector<std::unique_ptr<MultiPolygon>> owned;
  std::vector<MultiPolygon *> polygons;
  std::vector<std::string> serials;
  std::map<std::string, const MultiPolygon *> inputs;
  for (int k = 0; k < 6; k++) {
    // Squares of side 3 step by 1.5 in x and alternate between y = 0 and y = 1. Direct neighbours
    // share an area 1.5 wide and 2 high, while a square and the next but one merely touch along an
    // edge.
    owned.push_back(wkt(box(k * 1.5, (k % 2) * 1.0, k * 1.5 + 3, (k % 2) * 1.0 + 3)));
    polygons.push_back(owned.back().get());
    serials.push_back("s" + std::to_string(k));
    inputs[serials.back()] = owned.back().get();
  }
  ImageOverlapSet set(true);
  set.FindImageOverlaps(serials, polygons);
  EXPECT_GT(set.OverlapCount(), 6);
  expectPartition(set, inputs);
  int count = set.OverlapCount();
  set.WriteImageOverlaps(dir.file("chain.lis"));
  EXPECT_EQ("OK " + std::to_string(count) + "\n", peerCheck(dir, dir.file("chain.lis"), inputs));
}

TEST_F(ImageOverlapSetTest, PassingOverDistantPairsFindsWhatComparingEveryPairFinds) {
  std::vector<std::unique_ptr<MultiPolygon>> owned;
  std::vector<MultiPolygon *> polygons;
  std::vector<std::string> serials;
  for (std::string const &text : crowdedFootprints()) {
    owned.push_back(wkt(text));
    polygons.push_back(owned.back().get());
    serials.push_back("f" + std::to_string(serials.size()));
  }
  // Both sets get the same polygons in the same order and differ in the pair index alone. The
  // switch has to be set before the search, which is when it is used.
  ImageOverlapSet indexed(true), everyPair(true);
  ImageOverlapSetTester::compareEveryPair(everyPair);
  indexed.FindImageOverlaps(serials, polygons);
  everyPair.FindImageOverlaps(serials, polygons);

  // The same entries in the same order, and the same recorded failures.
  ASSERT_EQ(everyPair.OverlapCount(), indexed.OverlapCount());
  for (int i = 0; i < indexed.OverlapCount(); i++) {
    EXPECT_EQ(serialsOf(everyPair.OverlapAt(i)), serialsOf(indexed.OverlapAt(i))) << "entry " << i;
    // The texts are compared, not the shapes, so the rings must also start at the same vertex and
    // run the same way. Passing over pairs must not change the order in which pieces are cut.
    EXPECT_EQ(everyPair.OverlapAt(i)->AreaPolygon()->toString(),
              indexed.OverlapAt(i)->AreaPolygon()->toString()) << "entry " << i;
  }
  ASSERT_EQ(everyPair.ErrorGroups().size(), indexed.ErrorGroups().size());
  for (size_t k = 0; k < indexed.ErrorGroups().size(); k++) {
    std::ostringstream a, b;
    // The groups are compared through their printed form, which covers keyword names, values and
    // order at once.
    a << everyPair.ErrorGroups()[k];
    b << indexed.ErrorGroups()[k];
    EXPECT_EQ(a.str(), b.str());
  }

  // Against every pair of footprints: the area two footprints share is the
  // area of the entries that name both.
  std::map<std::pair<std::string, std::string>, double> named;
  // Sums entry areas by pair of names, in both orders. An entry of area 4 named {a, b} adds 4 to
  // (a, b) and (b, a), and also to (a, a) and (b, b).
  for (int i = 0; i < indexed.OverlapCount(); i++) {
    std::vector<std::string> s = serialsOf(indexed.OverlapAt(i));
    for (size_t a = 0; a < s.size(); a++) {
      for (size_t b = 0; b < s.size(); b++) {
        named[{s[a], s[b]}] += indexed.OverlapAt(i)->AreaPolygon()->getArea();
      }
    }
  }
  int sharing = 0;
  for (size_t a = 0; a < polygons.size(); a++) {
    // Footprints below this area leave no entry of their own to be named in, so they are skipped:
    // the squares of side 1e-8 have an area of 1e-16, and the empty polygons have none.
    if (polygons[a]->getArea() < 1e-14) continue;
    for (size_t b = a + 1; b < polygons.size(); b++) {
      if (polygons[b]->getArea() < 1e-14) continue;
      double common = polygons[a]->intersection(polygons[b])->getArea();
      if (common > 1e-10) sharing++;
      // Looking up a pair that no entry names creates a zero, which is the right value for
      // footprints that do not meet. The extra parentheses keep the macro from splitting its
      // arguments at the comma within the braces.
      EXPECT_NEAR(common, (named[{serials[a], serials[b]}]), 1e-6)
          << serials[a] << " and " << serials[b];
    }
  }
  // Ensures that the comparison above had real work to do: with few sharing pairs it would mostly
  // compare zero with zero.
  EXPECT_GT(sharing, 40);
}

TEST_F(ImageOverlapSetTest, RandomFootprintSetsArePartitionedAsShapelyCutsThem) {
  // Seeded sets of the shapes that meet at small angles and in slivers:
  // jittered quadrilaterals, long strips, stars with sharp points, slivers
  // and footprints that differ by 1e-4 only.
  unsigned state = 0;
  auto uniform = [&state](double low, double high) {
    state = state * 1103515245u + 12345u;
    return low + (high - low) * static_cast<double>((state >> 8) & 0xffff) / 65536.0;
  };
  // Takes the corners of a ring without the closing one. The loop runs one step past the end and
  // the index wraps round, so the first vertex is written again with the same digits; four corners
  // give five vertices.
  auto ring = [](std::vector<std::pair<double, double>> const &points) {
    std::string text = "MULTIPOLYGON (((";
    char vertex[80];
    for (size_t k = 0; k <= points.size(); k++) {
      auto const &p = points[k % points.size()];
      std::snprintf(vertex, sizeof(vertex), "%s%.17g %.17g", k ? ", " : "", p.first, p.second);
      text += vertex;
    }
    return text + ")))";
  };
  // A w by h rectangle about (cx, cy), turned by angle.
  auto rotated = [](double cx, double cy, double w, double h, double angle) {
    // The corner signs are scaled by half the width and height, turned about the origin and then
    // moved to the centre. For a width of 4 and a height of 3 the first corner is (-2, -1.5)
    // before the turn.
    std::vector<std::pair<double, double>> points;
    for (auto corner : std::vector<std::pair<double, double>>{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}) {
      double x = corner.first * w / 2, y = corner.second * h / 2;
      points.push_back({cx + x * std::cos(angle) - y * std::sin(angle),
                        cy + x * std::sin(angle) + y * std::cos(angle)});
    }
    return points;
  };
  struct Kind {
    std::string name;
    unsigned seed;
    int count;
    // The functions capture the generator by reference, so a call to shape() moves the shared
    // state on and gives the next footprint of its kind. They must not be kept beyond this test.
    std::function<std::vector<std::pair<double, double>>()> shape;
  };
  std::vector<Kind> kinds = {
    {"quadrilaterals", 7, 40, [&] {
       auto points = rotated(uniform(0, 10), uniform(0, 10), uniform(0.5, 3), uniform(0.5, 3),
                             uniform(0, 3.14159));
       // Corners move by at most 0.1 in x and y while the sides are at least 0.5 long, so the
       // outline becomes irregular without crossing itself.
       for (auto &p : points) p = {p.first + uniform(-0.1, 0.1), p.second + uniform(-0.1, 0.1)};
       return points;
     }},
    {"strips", 5, 40, [&] {
       // The strips are 10 long, at most 0.5 wide and turned by no more than 0.05 radians, so
       // those that cross do so at small angles and share long, thin areas.
       return rotated(uniform(0, 10), 5 + uniform(-0.5, 0.5), uniform(0.3, 0.5), 10,
                      uniform(-0.05, 0.05));
     }},
    {"stars", 11, 30, [&] {
       double cx = uniform(0, 10), cy = uniform(0, 10);
       // Gives 5 to 12 tips, as the draw stays below 8 and is cut to a whole number from 0 to 7.
       // The points follow one another by angle around the centre, at most 72 degrees apart, so
       // the ring cannot cross itself whatever radii are drawn.
       int tips = 5 + static_cast<int>(uniform(0, 8));
       std::vector<std::pair<double, double>> points;
       for (int k = 0; k < tips; k++) {
         double angle = 2 * 3.14159265358979 * k / tips, r = uniform(0.3, 2.5);
         points.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
       }
       return points;
     }},
    {"slivers", 3, 40, [&] {
       return rotated(uniform(0, 10), uniform(0, 10), uniform(2, 6), uniform(0.01, 0.1),
                      uniform(0, 3.14159));
     }},
    {"near-identical", 9, 10, [&] {
       // Ten copies of one 4 by 3 rectangle, with the corners shifted by up to 1e-4. Nearly the
       // whole area is common to them, and the rest falls into very thin pieces along the edges.
       auto points = rotated(5, 5, 4, 3, 0.3);
       for (auto &p : points) p = {p.first + uniform(-1e-4, 1e-4), p.second + uniform(-1e-4, 1e-4)};
       return points;
     }},
  };
  for (Kind const &kind : kinds) {
    SCOPED_TRACE(kind.name);
    // Seeding at the start of a kind makes its footprints independent of how many numbers the
    // kinds before it have drawn.
    state = kind.seed;
    std::vector<std::unique_ptr<MultiPolygon>> owned;
    std::vector<MultiPolygon *> polygons;
    std::vector<std::string> serials;
    std::string lines;
    for (int k = 0; k < kind.count; k++) {
      owned.push_back(wkt(ring(kind.shape())));
      // An invalid input would make the comparison fail for a reason that lies outside the search,
      // so the shapes are checked before they are used.
      ASSERT_TRUE(owned.back()->isValid()) << owned.back()->toString();
      polygons.push_back(owned.back().get());
      serials.push_back("r" + std::to_string(k));
      lines += serials.back() + "\t" + owned.back()->toString() + "\n";
    }
    ImageOverlapSet set(true);
    set.FindImageOverlaps(serials, polygons);
    EXPECT_TRUE(set.ErrorGroups().empty());
    int count = 0;
    // Empty entries are left out of the number expected from the script. This has to be counted
    // before the write, after which the slots are null.
    for (int i = 0; i < set.OverlapCount(); i++) {
      if (!set.OverlapAt(i)->AreaPolygon()->isEmpty()) count++;
    }
    set.WriteImageOverlaps(dir.file("random.lis"));
    OrvaTest::writeFile(dir.file("random.txt"), lines);
    // The script gets the list file, the footprints and a tolerance of 1e-9 as its arguments and
    // works out the partition on its own, so agreement does not rest on the GEOS calls made in
    // this process.
    EXPECT_EQ("OK " + std::to_string(count) + "\n",
              OrvaTest::python("import sys, runpy\nsys.argv = ['compare', '" +
                               dir.file("random.lis") + "', '" + dir.file("random.txt") +
                               "', '1e-9']\nrunpy.run_path('" ORVA_SOURCE_DIR
                               "/src/base/objs/ImageOverlapSet/testdata/compare_partition.py', "
                               "run_name='__main__')\n"));
  }
}

TEST_F(ImageOverlapSetTest, PiecesLeftOutAsInvalidAreRecorded) {
  // A shell with a hole outside it: of area 3, but no valid polygon.
  std::string invalid = "MULTIPOLYGON (((0 0, 0 2, 2 2, 2 0, 0 0), (3 3, 3 4, 4 4, 4 3, 3 3)))";
  std::unique_ptr<MultiPolygon> a = wkt(box(0, 0, 1, 1)), b = wkt(box(5, 5, 6, 6));
  for (bool collect : {true, false}) {
    SCOPED_TRACE(collect ? "collected" : "not collected");
    ImageOverlapSet set(collect);
    set.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
    auto placeInvalid = [&] {
      // Position 1 holds b's footprint and the piece is placed as a replacement, which is why the
      // recorded group names b. The lambda lets the same step run both directly and inside
      // expectError.
      ImageOverlapSetTester::place(set, wkt(invalid).release(), 1, false);
    };
    if (collect) {
      placeInvalid();
      // With errors collected the search can go on, so the entry is emptied in place and keeps its
      // position.
      EXPECT_TRUE(set.OverlapAt(1)->AreaPolygon()->isEmpty());
    }
    else {
      OrvaTest::expectError(placeInvalid, iException::ProgrammerError,
                            "A piece of the overlap is not a valid polygon and was left out");
    }
    // The group is there in both modes: a set that does not collect records the failure before it
    // throws.
    ASSERT_EQ(1u, set.ErrorGroups().size());
    PvlGroup group = set.ErrorGroups()[0];
    EXPECT_EQ("b", std::string(group["PolySerialNumbers"][0]));
    EXPECT_EQ("A piece of the overlap is not a valid polygon and was left out",
              std::string(group["Description"][0]));
  }

  // Pieces of next to no area are still emptied or passed over unrecorded.
  ImageOverlapSet set(true);
  set.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
  // The piece has an area of 5e-6 times 1e-5, or 5e-11, which counts as none. Replacing an entry
  // with it empties that entry, and the call still reports success.
  EXPECT_TRUE(ImageOverlapSetTester::place(set, wkt(rectangle(0, 0, 5e-6, 1e-5)).release(), 1,
                                           false));
  EXPECT_TRUE(set.OverlapAt(1)->AreaPolygon()->isEmpty());
  // The same small piece offered for insertion adds no entry, so the count below stays at 2, and
  // it is not treated as a failure either.
  EXPECT_TRUE(ImageOverlapSetTester::place(set, wkt(rectangle(0, 0, 5e-6, 1e-5)).release(), 1,
                                           true));
  EXPECT_EQ(2, set.OverlapCount());
  EXPECT_TRUE(set.ErrorGroups().empty());
}

TEST_F(ImageOverlapSetTest, ANewSetIsIdleWithItsGateOpen) {
  ImageOverlapSet set(true);
  EXPECT_EQ(0, set.OverlapCount());
  EXPECT_TRUE(set.ErrorGroups().empty());
  // Nothing written, nothing final, not threaded, no search list, gate open.
  EXPECT_EQ((std::vector<int>{0, -1, 0, 0, 1}), ImageOverlapSetTester::state(set));
}

TEST_F(ImageOverlapSetTest, MismatchedArgumentsFailBeforeAnythingIsAdded) {
  std::unique_ptr<MultiPolygon> a = wkt(box(0, 0, 1, 1));
  ImageOverlapSet set;
  // Two serial numbers come with one polygon. The sizes are compared before the first pair is
  // taken, so not even a is added.
  OrvaTest::expectError([&] { set.FindImageOverlaps({"a", "b"}, {a.get()}); },
                        iException::ProgrammerError, "Invalid argument sizes. Sizes must match.");
  EXPECT_EQ(0, set.OverlapCount());
}

TEST_F(ImageOverlapSetTest, AWrittenListReadsBackRecordForRecord) {
  std::unique_ptr<MultiPolygon> a = wkt(box(0, 0, 4, 4)), b = wkt(box(2, 2, 6, 6));
  ImageOverlapSet set;
  set.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
  std::vector<std::vector<std::string>> serials;
  std::vector<std::unique_ptr<Geometry>> areas;
  for (int i = 0; i < set.OverlapCount(); i++) {
    serials.push_back(serialsOf(set.OverlapAt(i)));
    // The areas are cloned because the write below gives up the set's entries, and the copies are
    // needed for comparison with what is read back.
    areas.push_back(set.OverlapAt(i)->AreaPolygon()->clone());
  }
  std::string file = dir.file("overlaps.lis");
  set.WriteImageOverlaps(file);
  std::string bytes = OrvaTest::readFile(file);
  // A record is two lines, the serial numbers and the polygon, and newlines stand between lines
  // but not after the last one. Three records make six lines and so five newlines.
  EXPECT_EQ(2 * 3 - 1, std::count(bytes.begin(), bytes.end(), '\n'));
  EXPECT_NE('\n', bytes.back());
  EXPECT_TRUE(set["a"].empty());  // written entries are handed over

  // A second pass appends nothing.
  set.WriteImageOverlaps(dir.file("again.lis"));
  // With every entry already written the pass still succeeds and makes an empty file. This differs
  // from a set that has had no entries at all, for which writing is an error.
  EXPECT_EQ("", OrvaTest::readFile(dir.file("again.lis")));

  ImageOverlapSet back;
  back.ReadImageOverlaps(file);
  ASSERT_EQ(3, back.OverlapCount());
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(serials[i], serialsOf(back.OverlapAt(i)));
    // Compares the shapes as point sets, so the order of vertices does not matter here; the byte
    // comparison of the copied file below is the stricter check.
    EXPECT_TRUE(back.OverlapAt(i)->AreaPolygon()->equals(areas[i].get()));
  }
  // What was read can be written again.
  back.WriteImageOverlaps(dir.file("copy.lis"));
  EXPECT_EQ(bytes, OrvaTest::readFile(dir.file("copy.lis")));
}

TEST_F(ImageOverlapSetTest, ASearchAfterAWritePassesOverTheEmptiedSlots) {
  std::unique_ptr<MultiPolygon> a = wkt(box(0, 0, 4, 4)), b = wkt(box(2, 2, 6, 6));
  std::unique_ptr<MultiPolygon> c = wkt(box(10, 10, 14, 14)), d = wkt(box(12, 12, 16, 16));
  for (bool everyPair : {false, true}) {
    SCOPED_TRACE(everyPair ? "every pair" : "indexed");
    ImageOverlapSet set;
    if (everyPair) ImageOverlapSetTester::compareEveryPair(set);
    set.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
    set.WriteImageOverlaps(dir.file("first.lis"));
    // The slots are kept rather than removed, so the second search begins with three null entries
    // at indices 0 to 2 and must not touch them. Its own results follow from index 3 on.
    ASSERT_EQ(3, set.OverlapCount());  // three emptied slots stay

    set.FindImageOverlaps({"c", "d"}, {c.get(), d.get()});
    ASSERT_EQ(6, set.OverlapCount());
    std::vector<std::vector<std::string>> later;
    for (int i = 3; i < set.OverlapCount(); i++) later.push_back(serialsOf(set.OverlapAt(i)));
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"c"}, {"d"}, {"c", "d"}}), later);
    EXPECT_TRUE(set.ErrorGroups().empty());

    // The next pass appends what the second search found.
    set.WriteImageOverlaps(dir.file("first.lis"));
    // The second pass writes to the name used before. Reading back six records shows that the
    // first three were kept and the three new ones were put after them with a proper separator.
    ImageOverlapSet back;
    back.ReadImageOverlaps(dir.file("first.lis"));
    EXPECT_EQ(6, back.OverlapCount());
  }
}

TEST_F(ImageOverlapSetTest, ListFilesThatAreNotExactlyRecordsAreRejected) {
  std::unique_ptr<MultiPolygon> a = wkt(box(0, 0, 4, 4)), b = wkt(box(2, 2, 6, 6));
  ImageOverlapSet set;
  set.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
  std::string good = dir.file("good.lis");
  set.WriteImageOverlaps(good);
  std::string text = OrvaTest::readFile(good);
  struct Case { std::string name; std::string content; bool exists; int kept; };
  // The number kept is how many good records come before the fault, as those stay in the set even
  // though reading ends with an error. A newline after the third record already announces a
  // fourth, so three are kept and the file is still refused.
  for (Case const &c : {Case{"trailing newline", text + "\n", true, 3},
                        Case{"zero bytes", "", true, 0},
                        Case{"missing", "", false, 0},
                        Case{"garbage record", "a\nNOTHEX", true, 0},
                        // Deep enough to run GEOS's reader out of stack.
                        Case{"deeply nested record",
                             text + "\nc\n" + repeated("010700000001000000", 14000) +
                             "010700000000000000", true, 3}}) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file("bad.lis");
    // The cases share one path, so the file of the case before is removed; otherwise the missing
    // file would be found.
    std::remove(path.c_str());
    if (c.exists) OrvaTest::writeFile(path, c.content);
    ImageOverlapSet back;
    OrvaTest::expectError([&] { back.ReadImageOverlaps(path); }, iException::UserError,
                          "The overlap file [" + path +
                          "] does not contain a valid list of image overlaps");
    EXPECT_EQ(c.kept, back.OverlapCount());
  }
}

TEST_F(ImageOverlapSetTest, WriteFailuresNameTheFile) {
  // The set is refused for having no entries before the target is opened, so a file that already
  // exists under that name keeps its content.
  ImageOverlapSet empty;
  OrvaTest::writeFile(dir.file("keep.lis"), "untouched");
  OrvaTest::expectError([&] { empty.WriteImageOverlaps(dir.file("keep.lis")); },
                        iException::UserError, "No overlaps were found.");
  EXPECT_EQ("untouched", OrvaTest::readFile(dir.file("keep.lis")));

  std::unique_ptr<MultiPolygon> a = wkt(box(0, 0, 4, 4)), b = wkt(box(2, 2, 6, 6));
  ImageOverlapSet set;
  set.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
  std::string bad = dir.file("no/such/dir/x.lis");
  OrvaTest::expectError([&] { set.WriteImageOverlaps(bad); }, iException::IoError,
                        "Unable to write the image overlap list to [" + bad + "]");
}

TEST_F(ImageOverlapSetTest, CubeSearchesRecordMissingCubesAndEnd) {
  // Cubes overlap their neighbours; the last one is removed before the search.
  struct Case { std::string name; int cubes; bool collect; };
  // The cubes stand at longitudes 10, 12 and 14, so the middle one overlaps both others and the
  // outer two do not meet. Taking the middle one away leaves footprints with nothing in common.
  for (Case const &c : {Case{"one", 1, true}, Case{"two", 2, true}, Case{"three collected", 3, true},
                        Case{"three not collected", 3, false}}) {
    SCOPED_TRACE(c.name);
    SerialNumberList list(false);
    std::vector<std::string> paths;
    for (int k = 0; k < c.cubes; k++) {
      paths.push_back(footprintCube(c.name + std::to_string(k) + ".cub", 10.0 + 2 * k, 50.0));
      list.Add(paths.back(), true);
    }
    bool missing = c.cubes == 3;
    // The cube is removed after it was added to the list, so its serial number is known and the
    // failure first appears when the search opens the file.
    if (missing) std::remove(paths[1].c_str());

    for (bool threaded : {false, true}) {
      SCOPED_TRACE(threaded ? "threaded" : "on the calling thread");
      ImageOverlapSet set(c.collect);
      std::string file = dir.file("out.lis");
      // Both forms use the same file name, so a list left by the run before could otherwise pass
      // for the result of this one.
      std::remove(file.c_str());
      std::string errors = OrvaTest::errorsOf([&] {
        if (threaded) set.FindImageOverlaps(list, file);
        else set.FindImageOverlaps(list);
      });
      if (missing && !c.collect) {
        // The open failure is recorded, then ends the search.
        EXPECT_NE("", errors);
        ASSERT_EQ(1u, set.ErrorGroups().size());
        EXPECT_NE(std::string::npos,
                  std::string(set.ErrorGroups()[0]["Description"][0]).find(
                      "Unable to open cube for serial number ["));
        // The direct search keeps the footprint it had read before the missing cube, hence one
        // entry. The recorded error group survives in both forms, even where the entries are
        // reset.
        EXPECT_EQ(threaded ? 0 : 1, set.OverlapCount());  // a threaded search resets the set
        continue;
      }
      if (missing) {
        ASSERT_EQ(1u, set.ErrorGroups().size());
        PvlGroup group = set.ErrorGroups()[0];
        EXPECT_EQ("ImageOverlapError", group.Name());
        EXPECT_TRUE(group.HasKeyword("Error"));
        EXPECT_TRUE(group.HasKeyword("Description"));
        // The failure happens while cubes are being opened and concerns no overlap, so the group
        // has no serial numbers of entries.
        EXPECT_FALSE(group.HasKeyword("PolySerialNumbers"));
      }
      if (c.cubes == 1) {
        // A single footprint is its own overlap.
        EXPECT_EQ("", errors);
        if (threaded) {
          ImageOverlapSet back;
          back.ReadImageOverlaps(file);
          EXPECT_EQ(1, back.OverlapCount());
        }
        else {
          EXPECT_EQ(1, set.OverlapCount());
        }
        continue;
      }
      if (missing) {
        // Cubes 1 and 3 do not meet: nothing is listed.
        if (threaded) EXPECT_NE(std::string::npos, errors.find("No overlaps were found."));
        else EXPECT_EQ(0, set.OverlapCount());
        continue;
      }
      EXPECT_EQ("", errors);
      if (threaded) {
        // A threaded search leaves the set empty once its list is complete, so the results have to
        // be read from the file.
        EXPECT_EQ(0, set.OverlapCount());
        ImageOverlapSet back;
        back.ReadImageOverlaps(file);
        EXPECT_EQ(3, back.OverlapCount());
      }
      else {
        EXPECT_EQ(3, set.OverlapCount());
        set.WriteImageOverlaps(file);
      }
      // Either way the list is a partition of the two stored footprints, by the peers.
      StoredFootprints stored;
      readStoredFootprints(list, stored);
      // Two footprints that partly overlap give three records: the rest of the first, the rest of
      // the second and their common area.
      EXPECT_EQ("OK 3\n", peerCheck(dir, file, stored.bySerial));
    }
  }
}

TEST_F(ImageOverlapSetTest, ACubeWithoutAFootprintEndsTheReadingUnrecorded) {
  // Unlike a cube that cannot be opened, a cube without its footprint blob is
  // not recorded and ends the search whether errors are collected or not.
  SerialNumberList list(false);
  list.Add(footprintCube("with.cub", 10.0, 50.0), true);
  std::string bare = dir.file("bare.cub");
  OrvaTest::writeMapCube(bare, 4, 4, 1, OrvaTest::degreeMapping(11.0, 50.0),
                         [](int, int, int) { return 1.0; });
  // The bare cube comes second, so reading has already succeeded once when it fails.
  list.Add(bare, true);

  struct Case { std::string name; bool collect; bool threaded; };
  for (Case const &c : {Case{"collected", true, false}, Case{"not collected", false, false},
                        Case{"collected, threaded", true, true},
                        Case{"not collected, threaded", false, true}}) {
    SCOPED_TRACE(c.name);
    ImageOverlapSet set(c.collect);
    std::string file = dir.file("bare.lis");
    std::string errors = OrvaTest::errorsOf([&] {
      if (c.threaded) set.FindImageOverlaps(list, file);
      else set.FindImageOverlaps(list);
    });
    EXPECT_NE(std::string::npos, errors.find("Unable to find Polygon [Footprint]")) << errors;
    // In the threaded form the write passes also end without a list, but that must not add a
    // second message which would hide the real cause.
    EXPECT_EQ(std::string::npos, errors.find("No overlaps were found.")) << errors;
    EXPECT_TRUE(set.ErrorGroups().empty());
  }
}

TEST_F(ImageOverlapSetTest, ADamagedFootprintEndsTheReadingWithAnError) {
  // One longitude of the stored text made "nan": as the first vertex GEOS
  // cannot close the ring; as a later one the ring closes around a vertex
  // that is not a number.
  struct Case { std::string name; int vertex; std::string expected; };
  for (Case const &c : {Case{"first vertex", 0, "the footprint is not a polygon ["},
                        Case{"second vertex", 1, "has an invalid footprint"}}) {
    SCOPED_TRACE(c.name);
    SerialNumberList list(false);
    list.Add(footprintCube("fine.cub", 10.0, 50.0), true);
    std::string damaged = footprintCube("damaged.cub", 11.0, 50.0);
    std::string bytes = OrvaTest::readFile(damaged);
    // The footprint is stored as WKT inside the cube file, so it can be found by its opening words
    // and changed with plain string operations.
    size_t first = bytes.find("MULTIPOLYGON (((");
    ASSERT_NE(std::string::npos, first);
    // Sixteen is the length of the searched text, so first now stands on the longitude of the
    // first vertex. The loop below steps over one comma and blank for each vertex to be skipped.
    first += 16;
    for (int k = 0; k < c.vertex; k++) first = bytes.find(", ", first) + 2;
    size_t end = bytes.find(' ', first);
    ASSERT_GE(end - first, 3u);
    // The replacement has the same length as the number it covers, filled up with blanks, so the
    // file size and the position of the bytes after it do not change. This is why the longitude
    // must have at least three characters.
    bytes.replace(first, end - first, "nan" + std::string(end - first - 3, ' '));
    OrvaTest::writeFile(damaged, bytes);
    list.Add(damaged, true);

    for (bool threaded : {false, true}) {
      SCOPED_TRACE(threaded ? "threaded" : "calling thread");
      ImageOverlapSet set(true);
      std::string errors = OrvaTest::errorsOf([&] {
        if (threaded) set.FindImageOverlaps(list, dir.file("damaged.lis"));
        else set.FindImageOverlaps(list);
      });
      EXPECT_NE(std::string::npos, errors.find(c.expected)) << errors;
      EXPECT_TRUE(set.ErrorGroups().empty());
    }
  }
}

TEST_F(ImageOverlapSetTest, AThreadedSearchWritesWhatTheSearchFinds) {
  SerialNumberList list(false);
  // Six columns and five rows at steps of 3 degrees. Footprints about 4 degrees wide overlap their
  // neighbours by roughly one degree, including those at the corners, so many pairs have to be
  // cut.
  for (int k = 0; k < 30; k++) {
    list.Add(footprintCube("grid" + std::to_string(k) + ".cub", 10.0 + 3 * (k % 6),
                           50.0 - 3 * (k / 6)), true);
  }
  ImageOverlapSet threaded(true);
  threaded.FindImageOverlaps(list, dir.file("threaded.lis"));
  EXPECT_EQ(0, threaded.OverlapCount());

  ImageOverlapSet direct(true);
  direct.FindImageOverlaps(list);
  int count = direct.OverlapCount();
  direct.WriteImageOverlaps(dir.file("direct.lis"));

  ImageOverlapSet back;
  back.ReadImageOverlaps(dir.file("threaded.lis"));
  EXPECT_EQ(count, back.OverlapCount());

  // The threaded file is a partition of the cubes' stored footprints.
  StoredFootprints stored;
  readStoredFootprints(list, stored);
  EXPECT_EQ("OK " + std::to_string(count) + "\n",
            peerCheck(dir, dir.file("threaded.lis"), stored.bySerial));
  // Equal bytes require the same records in the same order, although the threaded form writes in
  // several passes while the search is still running.
  EXPECT_EQ(OrvaTest::readFile(dir.file("direct.lis")),
            OrvaTest::readFile(dir.file("threaded.lis")));

  ImageOverlapSet busy;
  std::unique_ptr<MultiPolygon> a = wkt(box(0, 0, 1, 1));
  // A single given polygon is enough to make the set hold an entry, and the threaded search is
  // then refused, since it needs a set without overlaps.
  busy.FindImageOverlaps({"a"}, {a.get()});
  OrvaTest::expectError([&] { busy.FindImageOverlaps(list, dir.file("x.lis")); },
                        iException::ProgrammerError,
                        "FindImageOverlaps(SerialNumberList&,std::string) may not be called on "
                        "an ImageOverlapSet which already contains overlaps.");
}

TEST_F(ImageOverlapSetTest, ThreadedSearchesWriteTheSameFileEveryTime) {
  // A chain of three overlapping footprints, then a dozen apart from every
  // other: the overlaps are final, and may be written, long before the
  // search ends, and the last entries hold one serial number each.
  SerialNumberList chained(false), apart(false);
  for (int k = 0; k < 3; k++) {
    chained.Add(footprintCube("chain" + std::to_string(k) + ".cub", 10.0 + 2 * k, 50.0), true);
  }
  for (int k = 0; k < 12; k++) {
    std::string path = footprintCube("apart" + std::to_string(k) + ".cub", 30.0 + 5 * k, 50.0);
    chained.Add(path, true);
    apart.Add(path, true);
  }
  ImageOverlapSet direct(true);
  direct.FindImageOverlaps(chained);
  direct.WriteImageOverlaps(dir.file("direct.lis"));
  std::string expected = OrvaTest::readFile(dir.file("direct.lis"));
  ImageOverlapSet back;
  back.ReadImageOverlaps(dir.file("direct.lis"));
  // The twelve separate footprints give one entry apiece and the chain of three gives five. The
  // separate ones are listed here, although a search over them alone lists nothing.
  ASSERT_EQ(12 + 5, back.OverlapCount());

  // How the write passes and the search interleave may differ from run to run, so the search is
  // repeated to give a dependence on timing a chance to show.
  for (int run = 0; run < 6; run++) {
    SCOPED_TRACE(run);
    std::string file = dir.file("threaded.lis");
    ImageOverlapSet threaded(true);
    EXPECT_EQ("", OrvaTest::errorsOf([&] { threaded.FindImageOverlaps(chained, file); }));
    std::string written = OrvaTest::readFile(file);
    // A plain truth test keeps two long lists out of the failure message and reports record counts
    // instead. Records are counted from newlines: five of them give 5 / 2 + 1 = 3 in whole
    // numbers.
    EXPECT_TRUE(written == expected)
        << std::count(written.begin(), written.end(), '\n') / 2 + 1 << " records written, "
        << back.OverlapCount() << " expected";
    EXPECT_TRUE(threaded.ErrorGroups().empty());

    // Footprints that never meet list nothing, and no pass makes the file.
    std::string none = dir.file("none.lis");
    std::remove(none.c_str());
    ImageOverlapSet empty(true);
    // With several footprints of which no two meet, the outcome is an error and not a list of
    // single footprints. The file must not exist afterwards, so it is removed before the search.
    OrvaTest::expectError([&] { empty.FindImageOverlaps(apart, none); },
                          iException::UserError, "No overlaps were found.");
    EXPECT_FALSE(std::ifstream(none).good());
    EXPECT_EQ(0, empty.OverlapCount());
  }
}

TEST_F(ImageOverlapSetTest, ErrorGroupsNameBothOverlapsInOrder) {
  // Entry 0 is covered by cubes a and b (equal footprints), entry 1 by cube c.
  SerialNumberList list(false);
  std::vector<std::string> files = {footprintCube("ga.cub", 10, 50), footprintCube("gb.cub", 10, 50),
                                    footprintCube("gc.cub", 30, 50)};
  for (std::string const &f : files) list.Add(f, true);
  std::vector<std::string> serials;
  for (int i = 0; i < 3; i++) serials.push_back(list.SerialNumber(i));
  std::unique_ptr<MultiPolygon> a = wkt(box(0, 0, 2, 2)), b = wkt(box(0, 0, 2, 2)),
                                c = wkt(box(5, 5, 7, 7));
  // Lists keyword names in order with repeats kept, because a group about two overlaps holds the
  // same names twice and the order tells which block belongs to which overlap.
  auto names = [](PvlGroup const &group) {
    std::vector<std::string> result;
    for (int i = 0; i < group.Keywords(); i++) result.push_back(group[i].Name());
    return result;
  };

  ImageOverlapSet set(true);
  set.FindImageOverlaps(serials, {a.get(), b.get(), c.get()});
  // The equal footprints a and b merge into entry 0 with both serial numbers, which leaves c as
  // entry 1. The indices passed to record below rely on this.
  ASSERT_EQ(2, set.OverlapCount());
  try {
    throw iException::Message(iException::UserError, "cause", "here", 1);
  }
  catch (iException &e) {
    ImageOverlapSetTester::record(set, e, &list, "described", 0, 1);
  }
  ASSERT_EQ(1u, set.ErrorGroups().size());
  PvlGroup group = set.ErrorGroups()[0];
  EXPECT_EQ((std::vector<std::string>{"PolySerialNumbers", "Filenames", "Polygon",
                                      "PolySerialNumbers", "Filenames", "Polygon", "Error",
                                      "Description"}),
            names(group));
  // Keywords are read by position here, as a lookup by name could not tell the second overlap's
  // values from the first's. Indices 0 to 2 belong to entry 0 and 3 to 5 to entry 1.
  EXPECT_EQ(2, group[0].Size());
  EXPECT_EQ(serials[0], std::string(group[0][0]));
  EXPECT_EQ(serials[1], std::string(group[0][1]));
  EXPECT_EQ(files[0], std::string(group[1][0]));
  EXPECT_EQ(files[1], std::string(group[1][1]));
  EXPECT_EQ(1, group[3].Size());
  EXPECT_EQ(serials[2], std::string(group[3][0]));
  EXPECT_EQ(files[2], std::string(group[4][0]));
  EXPECT_NE(std::string::npos, std::string(group["Error"][0]).find("cause"));
  EXPECT_EQ("described", std::string(group["Description"][0]));
  EXPECT_EQ("", OrvaTest::errorsOf([] {}));  // a collected failure is cleared

  // Without indices, without a list, without an exception, with an empty description.
  ImageOverlapSetTester::record(set, &list, "", -1, 7);
  ImageOverlapSetTester::record(set, static_cast<const geos::util::GEOSException *>(nullptr),
                                nullptr, "Unable to find overlap", 1, -1);
  ASSERT_EQ(3u, set.ErrorGroups().size());
  EXPECT_EQ(std::vector<std::string>{"Description"}, names(set.ErrorGroups()[1]));
  EXPECT_EQ("", std::string(set.ErrorGroups()[1]["Description"][0]));
  // Index 1 supplies the serial numbers, while the missing list leaves out the file names and the
  // null exception leaves out the Error keyword.
  EXPECT_EQ((std::vector<std::string>{"PolySerialNumbers", "Description"}),
            names(set.ErrorGroups()[2]));

  // Not collected: the exception passes on, the other forms raise their description.
  ImageOverlapSet strict(false);
  strict.FindImageOverlaps(serials, {a.get(), b.get(), c.get()});
  std::string passed = OrvaTest::errorsOf([&] {
    try {
      throw iException::Message(iException::UserError, "original", "here", 1);
    }
    catch (iException &e) {
      ImageOverlapSetTester::record(strict, e, &list, "described", 0, -1);
    }
  });
  EXPECT_NE(std::string::npos, passed.find("**USER ERROR** original"));
  // The null stands for the serial number list, since this call fits only the overload with five
  // parameters.
  OrvaTest::expectError([&] { ImageOverlapSetTester::record(strict, nullptr, "plain", 0, 1); },
                        iException::ProgrammerError, "plain");
  geos::util::GEOSException geosFailure("TopologyException", "side location conflict");
  OrvaTest::expectError(
      [&] { ImageOverlapSetTester::record(strict, &geosFailure, nullptr, "overlay", 1, 0); },
      iException::ProgrammerError, "overlay");
  // The three failures were recorded although each of them also threw, so a strict set can still
  // be asked afterwards what went wrong.
  EXPECT_EQ(3u, strict.ErrorGroups().size());
  EXPECT_EQ("TopologyException: side location conflict",
            std::string(strict.ErrorGroups()[2]["Error"][0]));
}

TEST_F(ImageOverlapSetTest, AThirtyCubeSearchWithACubeMissingEndsEitherWay) {
  SerialNumberList list(false);
  std::vector<std::string> paths;
  for (int k = 0; k < 30; k++) {
    paths.push_back(footprintCube("miss" + std::to_string(k) + ".cub", 10.0 + 3 * (k % 6),
                                  50.0 - 3 * (k / 6)));
    list.Add(paths.back(), true);
  }
  // The cube at index 13 lies inside the grid with neighbours around it, so the search has to do
  // without a footprint that would have been cut many times.
  std::remove(paths[13].c_str());
  for (bool collect : {true, false}) {
    SCOPED_TRACE(collect ? "errors collected" : "errors end the search");
    ImageOverlapSet direct(collect);
    std::string directErrors = OrvaTest::errorsOf([&] { direct.FindImageOverlaps(list); });
    ImageOverlapSet threaded(collect);
    std::string file = dir.file(collect ? "collected.lis" : "ended.lis");
    std::string threadedErrors =
        OrvaTest::errorsOf([&] { threaded.FindImageOverlaps(list, file); });
    ASSERT_EQ(1u, threaded.ErrorGroups().size());
    EXPECT_NE(std::string::npos,
              std::string(threaded.ErrorGroups()[0]["Description"][0])
                  .find("Unable to open cube for serial number [" + list.SerialNumber(13) + "]"));
    EXPECT_EQ(0, threaded.OverlapCount());
    if (collect) {
      // The other 29 footprints are searched; the file holds what the direct search finds.
      EXPECT_EQ("", directErrors);
      EXPECT_EQ("", threadedErrors);
      int count = direct.OverlapCount();
      // The 29 footprints that remain overlap their neighbours, so common areas come on top of the
      // single ones.
      EXPECT_GT(count, 29);
      direct.WriteImageOverlaps(dir.file("direct29.lis"));
      EXPECT_EQ(OrvaTest::readFile(dir.file("direct29.lis")), OrvaTest::readFile(file));

      // The file is a partition of the 29 stored footprints, by the peers.
      StoredFootprints stored;
      // The missing cube is passed over here too, both because its file is gone and because its
      // footprint must not be expected in the list.
      readStoredFootprints(list, stored, 13);
      EXPECT_EQ("OK " + std::to_string(count) + "\n", peerCheck(dir, file, stored.bySerial));
    }
    else {
      EXPECT_NE("", directErrors) << "the open failure passes on";
      EXPECT_NE("", threadedErrors);
    }
  }
}

TEST_F(ImageOverlapSetTest, VerticesThatAreNotNumbersAreRefusedWhereFootprintsEnter) {
  std::unique_ptr<MultiPolygon> good = wkt(box(0.5, 0.5, 3, 3));
  std::string hexOfGood;
  {
    std::ostringstream os;
    geos::io::WKBWriter().writeHEX(*good, os);
    hexOfGood = os.str();
  }
  for (std::string const &bad : {std::string("nan"), std::string("inf"), std::string("-inf")}) {
    SCOPED_TRACE(bad);
    std::unique_ptr<MultiPolygon> undefined =
        wkt("MULTIPOLYGON (((0 0, 1 0, " + bad + " 0.5, 0 1, 0 0)))");
    // Makes sure that the reader has kept the odd vertex. Had it been dropped while parsing, the
    // polygon would be an ordinary one and the checks below would prove nothing.
    ASSERT_EQ(5u, undefined->getNumPoints());

    // Given polygons: refused before anything is added, whether errors are collected or not.
    for (bool collect : {true, false}) {
      ImageOverlapSet set(collect);
      // The faulty polygon is the second one, so an empty set afterwards shows that the vertices
      // of the whole input are checked before the first footprint is added.
      OrvaTest::expectError(
          [&] { set.FindImageOverlaps({"a", "b"}, {good.get(), undefined.get()}); },
          iException::ProgrammerError,
          "The polygon of serial number [b] has a vertex that is not a finite number");
      EXPECT_EQ(0, set.OverlapCount());
      EXPECT_TRUE(set.ErrorGroups().empty());
    }

    // An overlap-list record holding the ring: the records before it are kept,
    // and what was kept searches.
    std::string hexOfUndefined;
    {
      std::ostringstream os;
      geos::io::WKBWriter().writeHEX(*undefined, os);
      hexOfUndefined = os.str();
    }
    std::string file = dir.file("undefined.lis");
    // The two records are put together by hand in the list format, with no newline at the end, so
    // the vertex is the sole reason for refusing the file.
    OrvaTest::writeFile(file, "a\n" + hexOfGood + "\nb\n" + hexOfUndefined);
    ImageOverlapSet read(true);
    OrvaTest::expectError([&] { read.ReadImageOverlaps(file); }, iException::UserError,
                          "The overlap file [" + file +
                          "] does not contain a valid list of image overlaps");
    EXPECT_EQ(1, read.OverlapCount());
    std::vector<std::string> serials;
    std::vector<MultiPolygon *> polygons;
    std::vector<std::unique_ptr<MultiPolygon>> copies;
    for (int k = 0; k < read.OverlapCount(); k++) {
      serials.push_back("s" + std::to_string(k));
      // The overlaps belong to the set that read them, so copies are made to serve as input for a
      // separate search.
      copies.emplace_back(PolygonTools::CopyMultiPolygon(read.OverlapAt(k)->AreaPolygon()));
      polygons.push_back(copies.back().get());
    }
    ImageOverlapSet searched(true);
    searched.FindImageOverlaps(serials, polygons);
    EXPECT_EQ(1, searched.OverlapCount());
  }
}

TEST_F(ImageOverlapSetTest, SerialNumbersAListCannotHoldAreRefusedBeforeTheFileIsTouched) {
  std::unique_ptr<MultiPolygon> a = wkt(box(0, 0, 4, 4)), b = wkt(box(2, 2, 6, 6));
  std::string file = dir.file("serials.lis");

  // Every serial number that is written reads back as it was, in every record.
  for (std::string serial : {std::string("S/1"), std::string("a b"), std::string("a\rb"),
                             std::string("cr\r")}) {
    SCOPED_TRACE(serial);
    ImageOverlapSet set;
    // A carriage return inside or at the end of a serial number must come back unchanged: only a
    // line feed separates lines in a list. The overlap area puts the serial number next to another
    // one, so the comma separator is tried as well.
    set.FindImageOverlaps({serial, "other"}, {a.get(), b.get()});
    std::vector<std::vector<std::string>> serials;
    for (int i = 0; i < set.OverlapCount(); i++) serials.push_back(serialsOf(set.OverlapAt(i)));
    set.WriteImageOverlaps(file);
    ImageOverlapSet back;
    back.ReadImageOverlaps(file);
    ASSERT_EQ(static_cast<int>(serials.size()), back.OverlapCount());
    for (int i = 0; i < back.OverlapCount(); i++) {
      EXPECT_EQ(serials[i], serialsOf(back.OverlapAt(i)));
    }
  }

  // One that would read back as others is named, and nothing is written: no
  // file where there was none, an old file left as it was, every entry kept.
  struct Refused { std::string serial, named, reason; };
  // The second field is the serial number as the message shows it. Line ends appear as a backslash
  // and a letter, which keeps the message on one line and makes the character visible.
  for (Refused const &r : {Refused{"a,b", "a,b", "it holds a \",\""},
                           Refused{"a\nb", "a\\nb", "it holds a line end"},
                           Refused{"\r\n", "\r\\n", "it holds a line end"},
                           Refused{"", "", "it is empty"}}) {
    SCOPED_TRACE(r.named);
    std::string const message = "The serial number [" + r.named +
                                "] cannot be written to an overlap list: " + r.reason;
    for (bool existing : {false, true}) {
      std::remove(file.c_str());
      if (existing) OrvaTest::writeFile(file, "old");
      ImageOverlapSet set;
      // The refused serial number is on the second footprint, so a check made record by record
      // while writing would already have touched the file by the time it was reached.
      set.FindImageOverlaps({"first", r.serial}, {a.get(), b.get()});
      int count = set.OverlapCount();
      OrvaTest::expectError([&] { set.WriteImageOverlaps(file); }, iException::UserError,
                            message);
      if (existing) EXPECT_EQ("old", OrvaTest::readFile(file));
      else EXPECT_FALSE(std::ifstream(file).good());
      EXPECT_EQ(count, set.OverlapCount());
      for (int i = 0; i < count; i++) EXPECT_NE(nullptr, set.OverlapAt(i));
    }
  }

  // The threaded search writes as it goes: it refuses such a list before any
  // cube is read or the file is touched, and the set stays idle.
  SerialNumberList list(false);
  list.Add(footprintCube("plain.cub", 10.0, 50.0), true);
  list.Add(footprintCube("comma,name.cub", 12.0, 50.0), true);
  // States what the case depends on: the list takes the file name as this cube's serial number,
  // comma included.
  ASSERT_EQ("comma,name.cub", list.SerialNumber(1));
  std::remove(file.c_str());
  ImageOverlapSet threaded(true);
  OrvaTest::expectError([&] { threaded.FindImageOverlaps(list, file); }, iException::UserError,
                        "The serial number [comma,name.cub] cannot be written to an overlap list: "
                        "it holds a \",\"");
  EXPECT_FALSE(std::ifstream(file).good());
  EXPECT_EQ(0, threaded.OverlapCount());
  // The refusal must leave no trace of a started search: no threaded flag, no search list and an
  // open gate, so the set can be used again.
  EXPECT_EQ((std::vector<int>{0, -1, 0, 0, 1}), ImageOverlapSetTester::state(threaded));
}


TEST_F(ImageOverlapSetTest, AnOverlapListThatIsACubeOfTheSearchIsRefused) {
  SerialNumberList list(false);
  std::string a = footprintCube("a.cub", 10.0, 50.0);
  std::string b = footprintCube("b.cub", 12.0, 50.0);
  list.Add(a, true);
  list.Add(b, true);
  std::string const before = OrvaTest::readFile(b);
  ASSERT_EQ(0, ::symlink(b.c_str(), dir.file("link.lis").c_str()));
  ASSERT_EQ(0, ::link(b.c_str(), dir.file("hard.lis").c_str()));
  // Four ways to name the same cube: its plain path, a path with an extra "/./", a symbolic link
  // and a hard link. Comparing names would miss most of them; for the hard link even resolving the
  // path does not help, so the files themselves must be compared.
  for (std::string const &out : {b, dir.path() + "/./b.cub", dir.file("link.lis"),
                                 dir.file("hard.lis")}) {
    SCOPED_TRACE(out);
    ImageOverlapSet set(true);
    OrvaTest::expectError([&] { set.FindImageOverlaps(list, out); }, iException::UserError,
                          "The overlap list [" + out + "] names the same file [" + b +
                          "] as a cube of the search; choose another output file, as writing "
                          "it would destroy the cube the search reads");
    EXPECT_TRUE(before == OrvaTest::readFile(b));
    EXPECT_EQ(0, set.OverlapCount());
    EXPECT_EQ((std::vector<int>{0, -1, 0, 0, 1}), ImageOverlapSetTester::state(set));
  }

  // Beside the cubes, the list is written and the cubes stay as they were.
  ImageOverlapSet set(true);
  // The search reads the same two cubes as before, so this also shows that the refusal depends on
  // the target and not on the cubes.
  set.FindImageOverlaps(list, dir.file("overlaps.lis"));
  ImageOverlapSet back;
  back.ReadImageOverlaps(dir.file("overlaps.lis"));
  EXPECT_EQ(3, back.OverlapCount());
  EXPECT_TRUE(before == OrvaTest::readFile(b));
}


TEST_F(ImageOverlapSetTest, AListWriteKilledAtAnyWriteLeavesTheOldListOrTheNewOne) {
  // The threaded search writes pass by pass: the passes go beside the list, which is
  // replaced only after the last one.
  SerialNumberList list(false);
  for (int k = 0; k < 24; k++) {
    list.Add(footprintCube("grid" + std::to_string(k) + ".cub", 10.0 + 3 * (k % 6),
                           50.0 - 3 * (k / 6)), true);
  }
  ImageOverlapSet direct(true);
  direct.FindImageOverlaps(list);
  direct.WriteImageOverlaps(dir.file("direct.lis"));
  // The complete list from an undisturbed direct search is the one new content that is accepted
  // below, for the threaded form as well.
  const std::string fresh = OrvaTest::readFile(dir.file("direct.lis"));

  std::unique_ptr<MultiPolygon> a = wkt(box(0, 0, 4, 4)), b = wkt(box(2, 2, 6, 6));
  ImageOverlapSet earlier;
  earlier.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
  const std::string file = dir.file("overlaps.lis");
  earlier.WriteImageOverlaps(file);
  const std::string old = OrvaTest::readFile(file);

  for (bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "threaded" : "after the search");
    // The first function restores the old list before a run, the second does the write that may be
    // cut short, and the third looks at what is left on disk.
    OrvaTest::everyKilledWrite(
        [&] { OrvaTest::writeFile(file, old); },
        [&] {
          ImageOverlapSet set(true);
          if (threaded) {
            set.FindImageOverlaps(list, file);
          }
          else {
            set.FindImageOverlaps(list);
            set.WriteImageOverlaps(file);
          }
        },
        [&](int n) {
          std::string now = OrvaTest::readFile(file);
          // A value of 0 marks the run that was allowed to finish, which must leave the new list.
          // After an interrupted run either complete list is fine, but not a mixture or a part of
          // one.
          if (n == 0) EXPECT_TRUE(now == fresh);
          else EXPECT_TRUE(now == old || now == fresh) << now.size() << " bytes";
        });
  }
}

TEST_F(ImageOverlapSetTest, APassRefusedOnAFullDiskLosesNoOverlap) {
  std::unique_ptr<MultiPolygon> a = wkt(box(0, 0, 4, 4)), b = wkt(box(2, 2, 6, 6));
  ImageOverlapSet expected;
  expected.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
  expected.WriteImageOverlaps(dir.file("expected.lis"));
  const std::string whole = OrvaTest::readFile(dir.file("expected.lis"));

  const std::string file = dir.file("overlaps.lis");
  OrvaTest::writeFile(file, "old list");
  ImageOverlapSet set;
  set.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
  {
    // The disk fills after a part of the list.
    OrvaTest::FileSizeLimit limit((long long) whole.size() / 2);
    // Without the limit in force the write would succeed and the test would show nothing. The
    // limit is tied to this block, so the retry after it has room again.
    ASSERT_TRUE(limit.set());
    OrvaTest::expectError([&] { set.WriteImageOverlaps(file); }, iException::IoError,
                          "Unable to write the image overlap list to [" + file + "]");
  }
  EXPECT_EQ(OrvaTest::readFile(file), "old list");
  // Entries are given up only when their records have reached the target, so after a refused pass
  // none of the slots may be null.
  for (int i = 0; i < set.OverlapCount(); i++) EXPECT_NE(set.OverlapAt(i), nullptr) << i;

  // With room again, the next write holds the whole list.
  set.WriteImageOverlaps(file);
  EXPECT_EQ(OrvaTest::readFile(file), whole);

  // A threaded search refused on a full disk keeps the old list.
  SerialNumberList list(false);
  for (int k = 0; k < 12; k++) {
    list.Add(footprintCube("grid" + std::to_string(k) + ".cub", 10.0 + 3 * (k % 6),
                           50.0 - 3 * (k / 6)), true);
  }
  ImageOverlapSet threaded(true);
  {
    OrvaTest::FileSizeLimit limit(500);
    ASSERT_TRUE(limit.set());
    OrvaTest::expectError([&] { threaded.FindImageOverlaps(list, file); }, iException::IoError,
                          "Unable to write the image overlap list to [" + file + "]");
  }
  // The target now holds the list from the retry above, and the refused threaded search must leave
  // exactly that in place.
  EXPECT_EQ(OrvaTest::readFile(file), whole);
  // No file of a refused pass stays beside the list.
  for (auto const &entry : std::filesystem::directory_iterator(dir.path())) {
    // A search for the prefix at position 0 returns 0 exactly when the name starts with it. Files
    // made beside the target carry the target's name after a dot, so one left behind would be
    // found here.
    EXPECT_NE(entry.path().filename().string().rfind(".overlaps.lis", 0), 0u)
        << entry.path().string();
  }
}

TEST_F(ImageOverlapSetTest, AListIsWrittenAsADirectWriteWouldWhereARenameWouldNot) {
  std::unique_ptr<MultiPolygon> a = wkt(box(0, 0, 4, 4)), b = wkt(box(2, 2, 6, 6));
  ImageOverlapSet expected;
  expected.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
  expected.WriteImageOverlaps(dir.file("expected.lis"));
  const std::string list = OrvaTest::readFile(dir.file("expected.lis"));

  // Every name of a file of several names gets the list.
  std::string name = dir.file("linked.lis"), other = dir.file("other.lis");
  OrvaTest::writeFile(name, "old");
  // Two names for one file. Renaming a new file over one name would leave the other with the old
  // content, so the list has to be written into the existing file.
  ASSERT_EQ(::link(name.c_str(), other.c_str()), 0);
  ImageOverlapSet set;
  set.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
  set.WriteImageOverlaps(name);
  EXPECT_EQ(OrvaTest::readFile(name), list);
  EXPECT_EQ(OrvaTest::readFile(other), list);

  // Through a link that names no file yet, the file it names is made and the link stays.
  std::string dangling = dir.file("dangling.lis"), made = dir.file("made.lis");
  ASSERT_EQ(::symlink(made.c_str(), dangling.c_str()), 0);
  ImageOverlapSet third;
  third.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
  third.WriteImageOverlaps(dangling);
  struct stat info;
  // lstat looks at the link itself, where stat would follow it and report the file it names.
  ASSERT_EQ(::lstat(dangling.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(OrvaTest::readFile(made), list);

  // A read-only list in a folder the user may add to stays refused; another user's list
  // the user may write, in a sticky folder, is written and stays its owner's.
  if (::geteuid() != 0) return;
  std::string open = dir.file("open");
  ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
  // The mode given to mkdir is reduced by the process's umask, so it is set again to be sure that
  // the other user may add files here.
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  std::string locked = open + "/locked.lis", shared = dir.file("shared.lis");
  OrvaTest::writeFile(locked, "old");
  OrvaTest::writeFile(shared, "old");
  ASSERT_EQ(::chmod(locked.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
  // The sticky bit stops a user from renaming over or deleting files owned by somebody else. The
  // shared list can therefore be changed only by writing into it, even though the folder is open
  // to everyone.
  ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
  // The outcome is packed as binary digits, the read-only list first. Refusing it gives 0 and
  // writing the shared one then gives 0 * 2 + 1 = 1; had both been written the result would be 3.
  int code = OrvaTest::asAnotherUser([&]() {
    int result = 0;
    for (std::string const &target : {locked, shared}) {
      ImageOverlapSet mine;
      mine.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
      try {
        mine.WriteImageOverlaps(target);
        result = result * 2 + 1;
      }
      catch (iException &) {
        result = result * 2;
      }
    }
    return result;
  });
  EXPECT_EQ(code, 1) << "2 for the read-only list written, 0 for the shared one refused";
  EXPECT_EQ(OrvaTest::readFile(locked), "old");
  EXPECT_EQ(OrvaTest::readFile(shared), list);
  ASSERT_EQ(::stat(shared.c_str(), &info), 0);
  // A new file renamed into place would belong to the user who wrote it, so an unchanged owner
  // shows that the existing file was written.
  EXPECT_EQ(info.st_uid, 0u);
}

TEST_F(ImageOverlapSetTest, AListIsWrittenThroughALinkAndNeverOverAFolder) {
  std::unique_ptr<MultiPolygon> a = wkt(box(0, 0, 4, 4)), b = wkt(box(2, 2, 6, 6));
  ImageOverlapSet expected;
  expected.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
  expected.WriteImageOverlaps(dir.file("expected.lis"));

  std::string real = dir.file("real.lis"), link = dir.file("link.lis");
  OrvaTest::writeFile(real, "old");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  ImageOverlapSet set;
  set.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
  // The list goes to the file behind the link. The lstat below checks that the link has not been
  // replaced by a regular file of the same name.
  set.WriteImageOverlaps(link);
  struct stat info;
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(OrvaTest::readFile(real), OrvaTest::readFile(dir.file("expected.lis")));

  // A folder of that name is refused, and no overlap is handed over.
  ImageOverlapSet other;
  other.FindImageOverlaps({"a", "b"}, {a.get(), b.get()});
  std::string folder = dir.file("folder.lis");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  OrvaTest::expectError([&] { other.WriteImageOverlaps(folder); }, iException::IoError,
                        "Unable to write the image overlap list to [" + folder + "]");
  for (int i = 0; i < other.OverlapCount(); i++) EXPECT_NE(other.OverlapAt(i), nullptr) << i;
  // The same set writes to another name after the refusal, and the result must equal the full
  // list, so the failed attempt has neither used up entries nor left the set in a state that
  // blocks later passes.
  other.WriteImageOverlaps(dir.file("after.lis"));
  EXPECT_EQ(OrvaTest::readFile(dir.file("after.lis")), OrvaTest::readFile(dir.file("expected.lis")));
}
