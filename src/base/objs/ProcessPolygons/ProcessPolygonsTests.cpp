/*
 * Burns small polygons into pairs of average and count cubes and checks the pixels read back, by
 * worked numbers, against shapely and gdal, and against a slow reference fill. A test creates or
 * reopens a pair, calls Rasterize with open rings, ends the process and then reads the cubes by
 * name, so EndProcess must come before the reading. A Null count marks a pixel nothing was burnt
 * into, which is how the filled set is recovered. The remaining tests cover refused rings, the
 * naming of the count cube, pairs that are one file, and the scan-line fill.
 */
#include "ProcessPolygons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include <unistd.h>

#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Point.h>
#include <geos/geom/Polygon.h>
#include <geos/geom/prep/PreparedGeometry.h>
#include <geos/geom/prep/PreparedGeometryFactory.h>

#include "Cube.h"
#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "iException.h"
#include "MosaicTestSupport.h"
#include "OrvaTestSupport.h"
#include "PolygonTools.h"
#include "SpecialPixel.h"

using namespace Orva;
using OrvaTest::expectError;
using OrvaTest::readBand;

namespace {
  using Ring = std::vector<std::pair<double, double>>;

  // Holds the two cube paths that the helpers share: create writes the pair there and filled reads
  // the count cube back from there, so a test that uses other paths has to read them itself.
  class ProcessPolygonsTest : public OrvaTest::CubeFixture {
    protected:
      std::string avg = dir.file("avg.cub");
      std::string cnt = dir.file("cnt.cub");

      // The average cube stores floats, so a mean is rounded to float each time it is written;
      // exact comparisons in the tests rely on values that survive this or on a reference that
      // rounds the same way.
      void create(ProcessPolygons &p, int ns, int nl, int nb) {
        DidoDidributeOutput att("+Real");
        p.SetOutputCube(avg, cnt, att, ns, nl, nb);
      }

      // Rasterize takes its vectors, band and value by non-const reference, so literals cannot be
      // passed to it directly; the local vectors and the by-value parameters here supply the
      // variables it needs. The ring is given open, without repeating its first vertex.
      static void burn(ProcessPolygons &p, const Ring &ring, int band, double value) {
        std::vector<double> xs, ys;
        for (auto &v : ring) {
          xs.push_back(v.first);
          ys.push_back(v.second);
        }
        p.Rasterize(xs, ys, band, value);
      }

      //! The (sample, line) of every pixel of a band whose count is not Null.
      std::set<std::pair<int, int>> filled(int ns, int band = 1) {
        // An ordered set sorts by sample first and line second, the order Python gives sorted
        // tuples, which the comparison with shapely depends on.
        std::set<std::pair<int, int>> cells;
        std::vector<double> counts = readBand(cnt, band);
        for (size_t i = 0; i < counts.size(); i++) {
          if (!IsNullPixel(counts[i])) cells.insert({(int) i % ns + 1, (int) i / ns + 1});
        }
        return cells;
      }
  };
}

TEST_F(ProcessPolygonsTest, FillsThePixelsWhoseCentresAreInside) {
  ProcessPolygons p;
  create(p, 10, 10, 1);
  // The square spans 2.5 to 4.5 both ways, so 3 and 4 are the only whole coordinates inside it,
  // and no centre lies on an edge.
  burn(p, {{2.5, 2.5}, {2.5, 4.5}, {4.5, 4.5}, {4.5, 2.5}}, 1, 7.0);
  p.EndProcess();
  EXPECT_EQ(filled(10), (std::set<std::pair<int, int>>{{3, 3}, {3, 4}, {4, 3}, {4, 4}}));
  std::vector<double> a = readBand(avg, 1);
  std::vector<double> c = readBand(cnt, 1);
  EXPECT_EQ(a[2 * 10 + 2], 7.0);
  EXPECT_EQ(c[3 * 10 + 3], 1.0);
  EXPECT_TRUE(IsNullPixel(a[0]));
}

TEST_F(ProcessPolygonsTest, KeepsRunningMeansPerBand) {
  ProcessPolygons p;
  create(p, 4, 4, 3);
  Ring square{{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}};
  // The square holds only the centre (1, 1). The means in band 2 run 2, then (2 * 1 + 4) / 2 = 3,
  // then (3 * 2 + 6) / 3 = 4, with a count of 3.
  for (double v : {2.0, 4.0, 6.0}) burn(p, square, 2, v);
  // One value per band: bands 1 to 3 of pixel (1, 1), plus a value for a band the cubes lack.
  std::vector<double> xs{0.5, 0.5, 1.5, 1.5}, ys{0.5, 1.5, 1.5, 0.5}, values{10, 20, 30, 40};
  p.Rasterize(xs, ys, values);
  p.EndProcess();
  EXPECT_EQ(readBand(avg, 1)[0], 10.0);
  EXPECT_EQ(readBand(cnt, 1)[0], 1.0);
  // The fourth value weighs one quarter against the three before it: 4 * 3 / 4 + 20 / 4 = 3 + 5 =
  // 8.
  EXPECT_EQ(readBand(avg, 2)[0], 4.0 * 3 / 4 + 20.0 / 4);
  EXPECT_EQ(readBand(cnt, 2)[0], 4.0);
  EXPECT_EQ(readBand(avg, 3)[0], 30.0);
  // Other pixels and bands stay untouched.
  EXPECT_TRUE(IsNullPixel(readBand(avg, 2)[1]));
  EXPECT_EQ(filled(4, 1).size(), 1u);
}

TEST_F(ProcessPolygonsTest, AgreesWithShapelyAndGdalOnTheSamePixelCentres) {
  // Polygons inside, across the image edges (the last sample and line lie on the
  // clipped boundary), concave, with vertices on pixel centres, and wholly outside.
  const int ns = 12, nl = 9;
  std::vector<Ring> rings = {
    {{-3, -2}, {15, -1}, {14, 12}, {-1, 11}},
    {{1.2, 1.7}, {9.6, 2.1}, {5.3, 8.4}},
    {{2, 2}, {10, 2}, {10, 8}, {6, 4}, {2, 8}},
    {{3.0, 3.0}, {7.0, 3.0}, {7.0, 6.0}, {3.0, 6.0}},
    {{6.5, -4}, {13.7, 4.4}, {6.5, 12.2}, {-2.2, 4.4}},
    {{20, 20}, {25, 20}, {25, 30}},
  };
  std::ostringstream ours, polys;
  for (const Ring &ring : rings) {
    ProcessPolygons p;
    // Each ring gets a new pair under the same names, so the counts read below belong to that ring
    // alone.
    create(p, ns, nl, 1);
    burn(p, ring, 1, 1.0);
    p.EndProcess();
    // Each cell ends in a space, and a ring that fills nothing gives an empty line; the script
    // prints the same layout, since the two texts are compared whole.
    for (auto &cell : filled(ns)) ours << cell.first << "," << cell.second << " ";
    ours << "\n";
    polys << "[";
    for (auto &v : ring) polys << "(" << v.first << "," << v.second << "),";
    // The trailing commas are harmless, as Python accepts them in list literals.
    polys << "],\n";
  }
  std::string dirPath = dir.path();
  // The expected cells come from shapely: the ring is clipped to the box from 0 to ns and 0 to nl,
  // and covers also accepts centres on the boundary. For gdal the y axis is negated and the extent
  // shifted by half a pixel, so that grid cell [0, 0] spans x 0.5 to 1.5 and y -1.5 to -0.5, with
  // its centre at (1, -1) for pixel (1, 1). Centres within 1e-9 of the boundary are left out of
  // the gdal check, because the two may treat them differently.
  std::string script = R"(
import json, subprocess
from shapely.geometry import Polygon, Point, box
from shapely.prepared import prep
from osgeo import gdal
ns, nl = )" + std::to_string(ns) + ", " + std::to_string(nl) + R"(
rings = [)" + polys.str() + R"(]
image = box(0, 0, ns, nl)
for k, ring in enumerate(rings):
    clipped = image.intersection(Polygon(ring))
    inside = prep(clipped)
    cells = [(s, l) for s in range(1, ns + 1) for l in range(1, nl + 1)
             if inside.covers(Point(s, l))]
    print(' '.join('%d,%d' % c for c in sorted(cells)) + (' ' if cells else ''))
    # gdal_rasterize burns centres inside; compare where the centre is off the boundary.
    src = ')" + dirPath + R"(/poly%d.json' % k
    out = ')" + dirPath + R"(/poly%d.tif' % k
    flipped = [(x, -y) for x, y in ring]
    json.dump({'type': 'FeatureCollection', 'features': [{'type': 'Feature', 'properties': {},
               'geometry': {'type': 'Polygon', 'coordinates': [flipped + [flipped[0]]]}}]},
              open(src, 'w'))
    subprocess.run(['gdal_rasterize', '-q', '-burn', '1', '-init', '0', '-ot', 'Byte',
                    '-te', '0.5', str(-nl - 0.5), str(ns + 0.5), '-0.5', '-ts', str(ns), str(nl),
                    src, out], check=True)
    grid = gdal.Open(out).ReadAsArray()
    for s in range(1, ns + 1):
        for l in range(1, nl + 1):
            if clipped.boundary.distance(Point(s, l)) > 1e-9:
                if bool(grid[l - 1, s - 1]) != ((s, l) in cells):
                    print('gdal disagrees at', k, s, l)
)";
  // A disagreement with gdal prints an extra line in the script's output, so this one comparison
  // checks both libraries.
  EXPECT_EQ(ours.str(), OrvaTest::python(script));
  // The first polygon covers the whole image, its last sample and line included.
  EXPECT_NE(ours.str().find(std::to_string(ns) + "," + std::to_string(nl) + " \n"),
            std::string::npos);
}

TEST_F(ProcessPolygonsTest, RefusesRingsOfTooFewVertices) {
  ProcessPolygons p;
  create(p, 5, 5, 1);
  struct Case { std::vector<double> xs, ys; };
  // The cases are no vertex at all, two vertices, and three samples against two lines; the last
  // has enough samples but unpaired coordinates.
  for (Case c : {Case{{}, {}}, Case{{1, 2}, {1, 2}}, Case{{1, 2, 3}, {1, 2}}}) {
    int band = 1;
    double value = 1;
    std::string errors = OrvaTest::errorsOf([&] { p.Rasterize(c.xs, c.ys, band, value); });
    EXPECT_NE(errors.find("**PROGRAMMER ERROR** ERROR! geos exception 1 ["), std::string::npos)
        << errors;
    // The message must also give the number of samples passed: 0, 2 and 3 for the three cases.
    EXPECT_NE(errors.find(std::to_string(c.xs.size())), std::string::npos) << errors;
  }
  // A refused ring leaves the process usable: it still ends normally and no pixel has been
  // counted.
  p.EndProcess();
  EXPECT_TRUE(filled(5).empty());
}

TEST_F(ProcessPolygonsTest, SelfCrossingRingsFailWithTheGeosText) {
  ProcessPolygons p;
  create(p, 10, 10, 1);
  // Rings crossing themselves, inside the image and across its edge.
  for (Ring ring : {Ring{{2, 2}, {8, 8}, {8, 2}, {2, 8}},
                    Ring{{2, 2}, {8, 2}, {2, 6}, {8, 6}, {3, 1}, {12, 12}}}) {
    std::vector<double> xs, ys;
    for (auto &v : ring) {
      xs.push_back(v.first);
      ys.push_back(v.second);
    }
    int band = 1;
    double value = 1;
    std::string errors = OrvaTest::errorsOf([&] { p.Rasterize(xs, ys, band, value); });
    // A position of 0 means that the error text starts with this prefix, which is stricter than
    // finding it somewhere in the text.
    EXPECT_EQ(0u, errors.find("**PROGRAMMER ERROR** ERROR! geos exception 1 [")) << errors;
    // FillPolygon takes no vertices and works on the ring Rasterize stored, so the ring that has
    // just failed must fail here in the same way.
    errors = OrvaTest::errorsOf([&] { p.FillPolygon(1); });
    EXPECT_EQ(0u, errors.find("**PROGRAMMER ERROR** ERROR! geos exception 1 [")) << errors;
  }
  p.EndProcess();
  EXPECT_TRUE(filled(10).empty());
}

TEST_F(ProcessPolygonsTest, NamesTheCountCubeAfterTheAverageCube) {
  std::string out = dir.file("out.cub");
  {
    // The program object supplies the value of the TO parameter and is needed only while the pair
    // is created, hence the inner scope.
    OrvaTest::MosaicProgram app(dir.path(), out);
    ProcessPolygons p;
    p.SetOutputCube("TO", 3, 2, 1);
    p.EndProcess();
  }
  EXPECT_TRUE(Filename(out).Exists());
  EXPECT_TRUE(Filename(dir.file("out-count.cub")).Exists());

  // Reopening without a count name looks for "-count-." and the extension.
  ProcessPolygons q;
  EXPECT_NE(OrvaTest::errorsOf([&] { q.AppendOutputCube(out, ""); }).find("out-count-.cub"),
            std::string::npos);
  // A count cube of Nulls stands for nothing burnt yet, matching the average cube just created, so
  // the first burn below gives a count of 1.
  OrvaTest::writeCube(dir.file("out-count-.cub"), 3, 2, 1, [](int, int, int) { return Null; });
  Cube *count = q.AppendOutputCube(out, "");
  EXPECT_EQ(count->getFilename(), dir.file("out-count-.cub"));
  burn(q, {{0, 0}, {0, 3}, {4, 3}, {4, 0}}, 1, 5.0);
  q.EndProcess();
  EXPECT_EQ(readBand(dir.file("out-count-.cub"), 1), (std::vector<double>(6, 1.0)));
  EXPECT_EQ(readBand(out, 1), (std::vector<double>(6, 5.0)));
}

TEST_F(ProcessPolygonsTest, AnAverageCubeThatIsItsCountCubeIsRefused) {
  // A pair written before: average 5 and count 1 everywhere.
  {
    ProcessPolygons p;
    create(p, 3, 2, 1);
    burn(p, {{0, 0}, {0, 3}, {4, 3}, {4, 0}}, 1, 5.0);
    p.EndProcess();
  }
  std::string const avgBefore = OrvaTest::readFile(avg);
  // The third case below opens the average cube through this link, so the test stops here if the
  // link cannot be made.
  ASSERT_EQ(::symlink(avg.c_str(), dir.file("link.cub").c_str()), 0);
  auto message = [&](const std::string &named) {
    return "The output [" + named + "] names the same file [" + avg + "] as the output [" +
           avg + "]; choose another output file, as the two outputs would write over each "
           "other";
  };

  // Reopening a pair whose count name leads back to the average cube.
  // The count cube as given, and as the error names it.
  std::vector<std::pair<std::string, std::string>> const counts = {
    {avg, avg}, {dir.path() + "/./avg.cub", avg}, {dir.file("link.cub"), dir.file("link.cub")}};
  // The same file is reached by its own path, by a path with a "/./" step, and through the link.
  // The error shows the second without that step but names the link as it was given.
  for (const auto &count : counts) {
    SCOPED_TRACE(count.first);
    ProcessPolygons p;
    expectError([&] { p.AppendOutputCube(avg, count.first); }, iException::UserError,
                message(count.second));
    // Ending the process after the refusal must not write to the average cube either, so its bytes
    // are compared with those read before.
    p.EndProcess();
    EXPECT_TRUE(OrvaTest::readFile(avg) == avgBefore);
  }

  // A new pair of one file: the average cube made first is kept, nothing is burnt twice.
  std::string fresh = dir.file("fresh.cub");
  ProcessPolygons q;
  DidoDidributeOutput att("+Real");
  // The count name has no extension, yet it leads to fresh.cub, the file just made for the
  // averages, as the expected message shows.
  expectError([&] { q.SetOutputCube(fresh, dir.file("fresh"), att, 3, 2, 1); },
              iException::UserError,
              "The output [" + fresh + "] names the same file [" + fresh +
              "] as the output [" + fresh + "]; choose another output file, as the two "
              "outputs would write over each other");
  q.EndProcess();
  // Null is an ordinary double that equals itself, so whole vectors of it can be compared.
  EXPECT_EQ(readBand(fresh, 1), (std::vector<double>(6, Null)));

  // The pair as it was still opens and adds.
  ProcessPolygons r;
  r.AppendOutputCube(avg, cnt);
  burn(r, {{0, 0}, {0, 3}, {4, 3}, {4, 0}}, 1, 7.0);
  r.EndProcess();
  // Reopening carries on from the stored pair: mean 5 with count 1 plus the value 7 gives (5 * 1 +
  // 7) / 2 = 6 with count 2.
  EXPECT_EQ(readBand(avg, 1), (std::vector<double>(6, 6.0)));
  EXPECT_EQ(readBand(cnt, 1), (std::vector<double>(6, 2.0)));
}

TEST_F(ProcessPolygonsTest, TheScanLineFillCoversStartsUpToEachEnd) {
  ProcessPolygons p;
  create(p, 8, 8, 1);
  // Rasterize stores the polygon; the scan-line fill then burns it again.
  burn(p, {{2, 2}, {6, 2}, {6, 5}, {2, 5}}, 1, 3.0);
  // Mode 1 burns the single stored value into the single stored band, so no value or band has to
  // be passed again.
  p.FillPolygon(1);
  p.EndProcess();
  std::vector<double> counts = readBand(cnt, 1);
  std::ostringstream grid;
  for (int l = 1; l <= 8; l++) {
    for (int s = 1; s <= 8; s++) {
      double c = counts[(l - 1) * 8 + s - 1];
      grid << (IsNullPixel(c) ? 0 : (int) c);
    }
    grid << "\n";
  }
  // Centres on the boundary count for Rasterize; the scan lines fill samples 2 to 5.
  EXPECT_EQ(grid.str(),
            "00000000\n"
            "02222100\n"
            "02222100\n"
            "02222100\n"
            "02222100\n"
            "00000000\n"
            "00000000\n"
            "00000000\n");
  // The pixel was burnt twice with 3, and (3 * 1 + 3) / 2 leaves the mean at 3.
  EXPECT_EQ(readBand(avg, 1)[8 + 1], 3.0);
}

namespace {
  //! A polygon's ring as geos sees it, closed by its first vertex.
  std::unique_ptr<geos::geom::Geometry> geosPolygon(const std::vector<double> &xs,
                                                    const std::vector<double> &ys) {
    std::vector<geos::geom::Coordinate> ring;
    for (size_t i = 0; i < xs.size(); i++) ring.emplace_back(xs[i], ys[i]);
    // The vectors must be of equal length and not empty, as the first vertex is read again to
    // close the ring; geos refuses a linear ring that is not closed.
    ring.emplace_back(xs[0], ys[0]);
    return globalFactory.createPolygon(globalFactory.createLinearRing(
        std::make_unique<geos::geom::CoordinateArraySequence>(std::move(ring))));
  }
}

TEST_F(ProcessPolygonsTest, MatchesAPixelByPixelFillOfManyPolygons) {
  // Polygons over a 3-band image of two by two chunks (Real tiles of 300
  // samples by 350 lines): scattered ones, large ones across the chunks
  // with lines of more than 64 filled samples, concave ones with vertices on pixel centres, one
  // over the whole image. Each is burnt into one band, or into every band
  // with a value too many. The reference fills pixel by pixel: a geos point
  // at each candidate centre, the prepared covers test on the clipped
  // polygon, the running means kept in floats as the cube stores them.
  const int ns = 600, nl = 700, nb = 3;
  // The fixed seed gives the same polygons on every run with the same library, so a failing pixel
  // can be found again.
  std::mt19937 random(5);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  struct Burn {
    std::vector<double> xs, ys, values;
    int band;
  };
  std::vector<Burn> burns;
  for (int k = 0; k < 120; k++) {
    Burn b;
    double cx = -10 + u(random) * (ns + 20), cy = -10 + u(random) * (nl + 20);
    double height = k % 4 == 0 ? 60 + u(random) * 80 : 4 + u(random) * 20;
    double width = k % 4 == 0 ? 40 + u(random) * 70 : 12;
    if (k % 4 == 0) {
      cx = 250 + u(random) * 100;
      cy = 300 + u(random) * 100;
    }
    int vertices = 3 + k % 6;
    for (int v = 0; v < vertices; v++) {
      // The random part stays below one step, so the angles rise strictly: with 4 vertices the
      // first falls in 0 to 0.8 steps and the second in 1 to 1.8. This keeps the ring from
      // crossing itself before any rounding, which matters because geos rejects such rings.
      double a = 6.283 * (v + 0.8 * u(random)) / vertices;
      double r = (v % 2 && k % 3 == 0) ? 0.4 : 1.0;
      double x = cx + r * width * std::cos(a), y = cy + r * height * std::sin(a);
      if (k % 5 == 0) {
        x = std::round(x);
        y = std::round(y);
      }
      b.xs.push_back(x);
      b.ys.push_back(y);
    }
    b.band = 1 + k % nb;
    // Odd polygons carry four values for three bands, so the 9.0 must be dropped; for them the
    // band set above is not used.
    if (k % 2) b.values = {1.0 + k, 2.5 * k, 0.75, 9.0};
    burns.push_back(b);
  }
  burns.push_back({{-1, ns + 2.0, ns + 2.0, -1}, {-3, -3, nl + 1.0, nl + 1.0}, {}, 2});
  // Edges through pixel centres between vertices, and a diagonal through centres.
  burns.push_back({{10, 30, 30, 10}, {100.5, 100.5, 140.5, 140.5}, {}, 1});
  // The slanted edge follows line = sample + 100 and passes through the centres (101, 201) to
  // (160, 260), which must count as filled.
  burns.push_back({{100.5, 160.5, 100.5}, {200.5, 260.5, 260.5}, {}, 3});

  std::vector<double> refAvg((size_t) ns * nl * nb, Null), refCnt((size_t) ns * nl * nb, Null);
  std::unique_ptr<geos::geom::Geometry> image =
      geosPolygon({0, 0, (double) ns, (double) ns}, {0, (double) nl, (double) nl, 0});
  for (size_t k = 0; k < burns.size(); k++) {
    const Burn &b = burns[k];
    std::unique_ptr<geos::geom::Geometry> poly = geosPolygon(b.xs, b.ys);
    if (!poly->intersects(image.get())) continue;
    std::unique_ptr<geos::geom::Geometry> clipped(image->intersection(poly.get()));
    const geos::geom::Envelope *env = clipped->getEnvelopeInternal();
    std::unique_ptr<geos::geom::prep::PreparedGeometry> prepared(
        geos::geom::prep::PreparedGeometryFactory::prepare(clipped.get()));
    for (int x = (int) std::floor(env->getMinX()); x <= std::ceil(env->getMaxX()); x++) {
      for (int y = (int) std::floor(env->getMinY()); y <= std::ceil(env->getMaxY()); y++) {
        // The image rectangle starts at 0, so a centre at 0 can pass the covers test on its edge
        // although no such pixel exists; without this check the index below would point to a wrong
        // pixel or before the array.
        if (x == 0 || y == 0) continue;
        std::unique_ptr<geos::geom::Point> centre(
            globalFactory.createPoint(geos::geom::Coordinate(x, y)));
        if (!prepared->covers(centre.get())) continue;
        size_t count = b.values.empty() ? 1 : b.values.size();
        for (size_t i = 0; i < count; i++) {
          int band = b.values.empty() ? b.band : (int) i + 1;
          if (band > nb) continue;
          double value = b.values.empty() ? 0.5 + k : b.values[i];
          // Bands follow one another, each stored line by line: the first pixel of band 2 is at (1
          // * 700 + 0) * 600 + 0 = 420000.
          size_t at = ((size_t) (band - 1) * nl + (y - 1)) * ns + (x - 1);
          double c = refCnt[at];
          double n = IsNullPixel(c) ? 1 : c + 1;
          refCnt[at] = n;
          // The old mean has already been rounded to float and the new one is rounded again, so
          // the result depends on the order of the burns; both fills must take them in the same
          // order to agree exactly.
          refAvg[at] = IsNullPixel(refAvg[at]) ? value : (double) (float) ((refAvg[at] * c + value) / n);
          refAvg[at] = (double) (float) refAvg[at];
        }
      }
    }
  }

  ProcessPolygons p;
  create(p, ns, nl, nb);
  for (size_t k = 0; k < burns.size(); k++) {
    Burn b = burns[k];
    if (b.values.empty()) {
      // This must be the same formula as in the reference, which gives every single-band burn a
      // value of its own.
      double value = 0.5 + k;
      p.Rasterize(b.xs, b.ys, b.band, value);
    }
    else {
      p.Rasterize(b.xs, b.ys, b.values);
    }
  }
  p.EndProcess();

  for (int band = 1; band <= nb; band++) {
    std::vector<double> a = readBand(avg, band), c = readBand(cnt, band);
    size_t offset = (size_t) (band - 1) * nl * ns;
    for (size_t i = 0; i < a.size(); i++) {
      // The comparison is exact, without a tolerance, and stops at the first difference instead of
      // reporting up to 420000 pixels per band.
      ASSERT_EQ(refCnt[offset + i], c[i]) << "band " << band << " pixel " << i;
      ASSERT_EQ(refAvg[offset + i], a[i]) << "band " << band << " pixel " << i;
    }
  }
}
