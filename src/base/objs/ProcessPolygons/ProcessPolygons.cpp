#include "ProcessPolygons.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <unordered_map>

#include <geos/algorithm/locate/IndexedPointInAreaLocator.h>
#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LineString.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Point.h>
#include <geos/geom/Polygon.h>
#include <geos/geom/prep/PreparedGeometry.h>
#include <geos/geom/prep/PreparedGeometryFactory.h>
#include <geos/util/GEOSException.h>

#include "Application.h"
#include "Brick.h"
#include "Cube.h"
#include "CubeCachingAlgorithm.h"
#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "PolygonTools.h"
#include "RawCubeChunk.h"
#include "SpecialPixel.h"
#include "UserInterface.h"

using geos::geom::Coordinate;
using geos::geom::CoordinateArraySequence;
using geos::geom::Geometry;

namespace {
  Orva::iException &geosError(const std::string &text, int line) {
    return Orva::iException::Message(Orva::iException::ProgrammerError,
                                     "ERROR! geos exception 1 [" + text + "]",
                                     "ProcessPolygons", line);
  }

  /**
   * Whether a pixel centre lies inside or on a geometry, asked line by line
   * (startLine, then the centres of the line from left to right).
   *
   * Areas are asked through an index of their edges, which locates a point
   * exactly as the prepared geometry's covers test does, without making a
   * point for each centre. A line that passes no vertex within a tolerance
   * crosses each edge it meets once: a centre farther than the tolerance
   * from every crossing is inside exactly when an odd number of crossings
   * lie to its left, which needs no look-up; the computed crossings err by
   * far less than the tolerance. The other centres, and every centre of a
   * line near a vertex, are located through the index. Other geometries (a
   * clip that left only an edge or a corner) use the prepared test.
   */
  class CentreTest {
    public:
      explicit CentreTest(const Geometry &geometry) {
        geos::geom::GeometryTypeId type = geometry.getGeometryTypeId();
        if (type == geos::geom::GEOS_POLYGON || type == geos::geom::GEOS_MULTIPOLYGON) {
          m_locator.reset(new geos::algorithm::locate::IndexedPointInAreaLocator(geometry));
          for (size_t g = 0; g < geometry.getNumGeometries(); g++) {
            const geos::geom::Polygon *polygon =
                dynamic_cast<const geos::geom::Polygon *>(geometry.getGeometryN(g));
            if (!polygon) continue;
            addRing(polygon->getExteriorRing());
            for (size_t h = 0; h < polygon->getNumInteriorRing(); h++) {
              addRing(polygon->getInteriorRingN(h));
            }
          }
        }
        else {
          m_prepared = geos::geom::prep::PreparedGeometryFactory::prepare(&geometry);
        }
      }

      //! Prepares the tests of the centres of line y.
      void startLine(int y) {
        m_crossings.clear();
        m_below = 0;
        m_lastX = INT_MIN;
        m_nearVertex = false;
        if (!m_locator) return;
        for (const Edge &e : m_edges) {
          if (std::fabs(e.y0 - y) <= tolerance) m_nearVertex = true;
          if ((e.y0 < y) != (e.y1 < y)) {
            m_crossings.push_back(e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0));
          }
        }
        std::sort(m_crossings.begin(), m_crossings.end());
      }

      //! Whether centre (x, y) of the line started is inside or on the geometry.
      bool operator()(int x, int y) {
        Coordinate centre(x, y);
        if (!m_locator) {
          std::unique_ptr<geos::geom::Point> point(Orva::globalFactory.createPoint(centre));
          return m_prepared->covers(point.get());
        }
        if (!m_nearVertex) {
          if (x < m_lastX) m_below = 0;
          m_lastX = x;
          while (m_below < m_crossings.size() && m_crossings[m_below] < x - tolerance) {
            m_below++;
          }
          bool nearCrossing = m_below < m_crossings.size() &&
                              m_crossings[m_below] <= x + tolerance;
          if (!nearCrossing) return m_below % 2 == 1;
        }
        return m_locator->locate(&centre) != geos::geom::Location::EXTERIOR;
      }

    private:
      //! An edge of a ring, from its vertex (x0, y0) to the next.
      struct Edge {
        double x0, y0, x1, y1;
      };

      void addRing(const geos::geom::LineString *ring) {
        const geos::geom::CoordinateSequence *points = ring->getCoordinatesRO();
        for (size_t i = 0; i + 1 < points->getSize(); i++) {
          const Coordinate &a = points->getAt(i), &b = points->getAt(i + 1);
          m_edges.push_back({a.x, a.y, b.x, b.y});
        }
      }

      static constexpr double tolerance = 1e-6;
      std::unique_ptr<geos::algorithm::locate::IndexedPointInAreaLocator> m_locator;
      std::unique_ptr<geos::geom::prep::PreparedGeometry> m_prepared;
      std::vector<Edge> m_edges;        //!< every edge of every ring of an area
      std::vector<double> m_crossings;  //!< x where the line crosses edges, ascending
      size_t m_below = 0;               //!< crossings left of the last centre, less the tolerance
      int m_lastX = INT_MIN;            //!< the last centre asked on the line
      bool m_nearVertex = false;        //!< the line passes a vertex within the tolerance
  };

  //! The longest run of a line's pixels filled with one read and write of each cube.
  const int maxRunSamples = 64;

  /**
   * The chunk policy of the two cubes: polygons land anywhere in the image,
   * so chunks are kept while the cache holds at most 32 MiB, and beyond
   * that the least recently used are freed. (The default policy keeps
   * only the chunk of the last pixel, which wrote a chunk out and read it
   * back whenever consecutive polygons lay in different chunks.)
   */
  class RecentChunksPolicy : public Orva::CubeCachingAlgorithm {
    public:
      CacheResult recommendChunksToFree(QList<Orva::RawCubeChunk *> allocated,
                                        QList<Orva::RawCubeChunk *> justUsed,
                                        const Orva::Buffer &) override {
        // The chunks of an access repeated at once are already the newest.
        if (justUsed != m_lastJustUsed) {
          for (Orva::RawCubeChunk *chunk : justUsed) m_lastUse[chunk] = ++m_clock;
          m_lastJustUsed = justUsed;
        }

        // The chunks of one cube are all of one size.
        long long cached =
            allocated.isEmpty() ? 0 : allocated.size() * (long long) allocated[0]->getByteCount();
        QList<Orva::RawCubeChunk *> toFree;
        if (cached <= budget) return CacheResult(toFree);

        // Oldest first; chunks never seen count as the oldest.
        std::vector<std::pair<long long, Orva::RawCubeChunk *>> byAge;
        for (Orva::RawCubeChunk *chunk : allocated) {
          if (justUsed.contains(chunk)) continue;
          auto found = m_lastUse.find(chunk);
          byAge.emplace_back(found == m_lastUse.end() ? 0 : found->second, chunk);
        }
        std::sort(byAge.begin(), byAge.end(),
                  [](const std::pair<long long, Orva::RawCubeChunk *> &a,
                     const std::pair<long long, Orva::RawCubeChunk *> &b) {
                    return a.first < b.first;
                  });
        for (size_t i = 0; i < byAge.size() && cached > budget; i++) {
          toFree.append(byAge[i].second);
          cached -= byAge[i].second->getByteCount();
          m_lastUse.erase(byAge[i].second);
        }
        m_lastJustUsed.clear();
        return CacheResult(toFree);
      }

    private:
      static constexpr long long budget = 32LL << 20;
      long long m_clock = 0;                                     //!< counts accesses
      QList<Orva::RawCubeChunk *> m_lastJustUsed;                //!< the chunks of the last access
      std::unordered_map<Orva::RawCubeChunk *, long long> m_lastUse;  //!< by address
  };
}

namespace Orva {

  //! A process with no cubes yet.
  ProcessPolygons::ProcessPolygons() {
  }


  ProcessPolygons::~ProcessPolygons() {
  }


  /**
   * Creates the average cube and the count cube, both ns x nl x nb with the
   * attribute, and sets up the pixel bricks and the image rectangle.
   */
  void ProcessPolygons::SetOutputCube(const std::string &avgFileName,
                                      const std::string &countFileName,
                                      DidoDidributeOutput &attributes, const int ns,
                                      const int nl, const int nb) {
    Process::SetOutputCube(avgFileName, attributes, ns, nl, nb);
    Process::SetOutputCube(countFileName, attributes, ns, nl, nb);
    setUpPair(nb);
  }


  /**
   * Creates the pair from an output-cube parameter: the average cube by its
   * value, the count cube next to it with "-count" after the base name.
   */
  void ProcessPolygons::SetOutputCube(const std::string &parameter, const int ns,
                                      const int nl, const int nb) {
    UserInterface &ui = Application::GetUserInterface();
    std::string avgName = ui.GetFilename(parameter, "");
    DidoDidributeOutput attributes = ui.GetOutputAttribute(parameter);
    Filename file(avgName);
    std::string countName = file.Path() + "/" + file.Basename() + "-count";
    SetOutputCube(avgName, countName, attributes, ns, nl, nb);
  }


  /**
   * Reopens an existing pair read-write to add polygons to it. Without a count
   * name the count cube is the average cube's base name + "-count-." + its
   * extension, in its directory. Returns the count cube.
   */
  Cube *ProcessPolygons::AppendOutputCube(const std::string &avgFileName,
                                          const std::string &countFileName) {
    Cube *average = new Cube;
    try {
      average->open(avgFileName, "rw");
    }
    catch (...) {
      delete average;
      throw;
    }
    p_outputCubes.push_back(average);

    std::string countName = countFileName;
    if (countName.empty()) {
      Filename file(avgFileName);
      countName = file.Path() + "/" + file.Basename() + "-count-." + file.Extension();
    }
    Cube *count = new Cube;
    try {
      // A count cube that is the average cube under another name would have
      // the running count and mean of a pixel written over each other.
      RefuseSecondOutput(CubeFiles(countName), "");
      count->open(countName, "rw");
    }
    catch (...) {
      // Without its count cube the average cube is no pair: drop it too.
      delete count;
      p_outputCubes.pop_back();
      delete average;
      throw;
    }
    p_outputCubes.push_back(count);
    setUpPair(average->getBandCount());
    return count;
  }


  //! The image rectangle and the two one-pixel bricks of nb bands.
  void ProcessPolygons::setUpPair(int nb) {
    Cube *average = p_outputCubes[0];
    Cube *count = p_outputCubes[1];
    double ns = average->getSampleCount();
    double nl = average->getLineCount();
    std::vector<Coordinate> corners{Coordinate(0, 0), Coordinate(0, nl), Coordinate(ns, nl),
                                    Coordinate(ns, 0), Coordinate(0, 0)};
    delete m_imagePoly;
    m_imagePoly = globalFactory.createPolygon(globalFactory.createLinearRing(
        std::make_unique<CoordinateArraySequence>(std::move(corners)))).release();
    delete m_average;
    delete m_count;
    m_average = new Brick(average->getSampleCount(), average->getLineCount(),
                          average->getBandCount(), 1, 1, nb, average->getPixelType());
    m_count = new Brick(count->getSampleCount(), count->getLineCount(), count->getBandCount(),
                        1, 1, nb, count->getPixelType());
    for (std::vector<std::unique_ptr<Brick>> &bricks : m_runBricks) bricks.clear();
    average->addCachingAlgorithm(new RecentChunksPolicy);
    count->addCachingAlgorithm(new RecentChunksPolicy);
  }


  //! Burns one value per band (value i into band i + 1) into the polygon.
  void ProcessPolygons::Rasterize(std::vector<double> &samples, std::vector<double> &lines,
                                  std::vector<double> &values) {
    m_samples = samples;
    m_lines = lines;
    m_values = values;
    DoWork(0);
  }


  //! Burns one value into one band (1-based) of the polygon.
  void ProcessPolygons::Rasterize(std::vector<double> &samples, std::vector<double> &lines,
                                  int &band, double &value) {
    m_samples = samples;
    m_lines = lines;
    m_band = band;
    m_value = value;
    m_values.assign(1, 1.0);
    DoWork(1);
  }


  /**
   * The polygon of the vertex lists, closed by its first vertex. A ring needs
   * three vertices, and a line for every sample.
   */
  Geometry *ProcessPolygons::makePolygon() const {
    size_t count = m_samples.size();
    if (count < 3) {
      throw geosError("A polygon needs at least 3 vertices; " + iString((int) count) +
                      " given", __LINE__);
    }
    if (m_lines.size() < count) {
      throw geosError(iString((int) count) + " vertex samples but " +
                      iString((int) m_lines.size()) + " vertex lines", __LINE__);
    }
    std::vector<Coordinate> ring;
    ring.reserve(count + 1);
    for (size_t i = 0; i < count; i++) ring.emplace_back(m_samples[i], m_lines[i]);
    ring.emplace_back(m_samples[0], m_lines[0]);
    try {
      return globalFactory.createPolygon(globalFactory.createLinearRing(
          std::make_unique<CoordinateArraySequence>(std::move(ring)))).release();
    }
    catch (geos::util::GEOSException &e) {
      throw geosError(e.what(), __LINE__);
    }
  }


  /**
   * Adds the value of each band to pixel (x, y): the count grows by one and
   * the average becomes the mean of the old values and the new one.
   */
  void ProcessPolygons::fillPixel(int x, int y, int mode) {
    Cube *average = p_outputCubes[0];
    Cube *count = p_outputCubes[1];
    for (size_t i = 0; i < m_values.size(); i++) {
      int band = mode == 0 ? (int) i + 1 : m_band;
      double value = mode == 0 ? m_values[i] : m_value;

      m_count->SetBasePosition((int) (x + 0.5), (int) (y + 0.5), band);
      count->read(*m_count);
      double oldCount = (*m_count)[0];
      double newCount = IsNullPixel(oldCount) ? 1 : oldCount + 1;
      (*m_count)[0] = newCount;
      count->write(*m_count);

      m_average->SetBasePosition((int) (x + 0.5), (int) (y + 0.5), band);
      average->read(*m_average);
      double oldAverage = (*m_average)[0];
      (*m_average)[0] = IsNullPixel(oldAverage)
                            ? value
                            : (oldAverage * oldCount + value) / newCount;
      average->write(*m_average);
    }
  }


  /**
   * The brick of a run of sampleCount pixels of a line (1 to maxRunSamples)
   * and as many bands as the one-pixel bricks, on the average cube
   * (cubeIndex 0) or the count cube (1).
   */
  Brick &ProcessPolygons::runBrick(int cubeIndex, int sampleCount) {
    std::vector<std::unique_ptr<Brick>> &bricks = m_runBricks[cubeIndex];
    if (bricks.size() < (size_t) sampleCount) bricks.resize((size_t) sampleCount);
    std::unique_ptr<Brick> &brick = bricks[(size_t) sampleCount - 1];
    if (!brick) {
      Cube *cube = p_outputCubes[(size_t) cubeIndex];
      const Brick &pixel = cubeIndex == 0 ? *m_average : *m_count;
      brick.reset(new Brick(cube->getSampleCount(), cube->getLineCount(),
                            cube->getBandCount(), sampleCount, 1, pixel.BandDimension(),
                            cube->getPixelType()));
    }
    return *brick;
  }


  /**
   * Adds the values to the run of sampleCount pixels of line y from sample
   * firstSample on, as fillPixel does to each of them. Each pixel of the
   * run, and each band, goes through the same reads, updates and writes in
   * the same order as with fillPixel, and no two pixels share a brick, so
   * the cubes end the same; the run is read and written at once.
   */
  void ProcessPolygons::fillRun(int firstSample, int y, int sampleCount, int mode) {
    if (sampleCount == 1) {
      fillPixel(firstSample, y, mode);
      return;
    }
    Cube *average = p_outputCubes[0];
    Cube *count = p_outputCubes[1];
    Brick &averageRun = runBrick(0, sampleCount);
    Brick &countRun = runBrick(1, sampleCount);
    m_oldCounts.resize((size_t) sampleCount);
    m_newCounts.resize((size_t) sampleCount);
    for (size_t i = 0; i < m_values.size(); i++) {
      int band = mode == 0 ? (int) i + 1 : m_band;
      double value = mode == 0 ? m_values[i] : m_value;

      // The first band of a run brick holds the pixels at indexes 0 to
      // sampleCount - 1.
      countRun.SetBasePosition(firstSample, y, band);
      count->read(countRun);
      for (int k = 0; k < sampleCount; k++) {
        double oldCount = countRun[k];
        double newCount = IsNullPixel(oldCount) ? 1 : oldCount + 1;
        m_oldCounts[(size_t) k] = oldCount;
        m_newCounts[(size_t) k] = newCount;
        countRun[k] = newCount;
      }
      count->write(countRun);

      averageRun.SetBasePosition(firstSample, y, band);
      average->read(averageRun);
      for (int k = 0; k < sampleCount; k++) {
        double oldAverage = averageRun[k];
        averageRun[k] = IsNullPixel(oldAverage)
                            ? value
                            : (oldAverage * m_oldCounts[(size_t) k] + value) /
                              m_newCounts[(size_t) k];
      }
      average->write(averageRun);
    }
  }


  /**
   * Fills every pixel whose centre lies inside or on the polygon clipped to
   * the image; the candidates are the whole positions of the clipped
   * polygon's envelope.
   */
  void ProcessPolygons::DoWork(int mode) {
    std::unique_ptr<Geometry> polygon(makePolygon());
    try {
      if (!polygon->intersects(m_imagePoly)) return;
      std::unique_ptr<Geometry> clipped(m_imagePoly->intersection(polygon.get()));
      const geos::geom::Envelope *env = clipped->getEnvelopeInternal();
      if (env->isNull()) return;
      CentreTest covers(*clipped);
      // The test of each centre stands alone, so the centres are tested line
      // by line, and the filled centres of a line are filled a run of
      // samples at a time.
      int firstX = (int) std::floor(env->getMinX()), lastX = (int) std::ceil(env->getMaxX());
      int firstY = (int) std::floor(env->getMinY()), lastY = (int) std::ceil(env->getMaxY());
      for (int y = firstY; y <= lastY; y++) {
        if (y == 0) continue;
        covers.startLine(y);
        int runStart = 0, runLength = 0;
        for (int x = firstX; x <= lastX; x++) {
          bool filled = x != 0 && covers(x, y);
          if (filled && runLength > 0 && runLength < maxRunSamples) {
            runLength++;
            continue;
          }
          if (runLength > 0) fillRun(runStart, y, runLength, mode);
          runLength = 0;
          if (filled) {
            runStart = x;
            runLength = 1;
          }
        }
        if (runLength > 0) fillRun(runStart, y, runLength, mode);
      }
    }
    catch (geos::util::GEOSException &e) {
      throw geosError(e.what(), __LINE__);
    }
  }


  /**
   * The scan-line fill: each line y crosses the polygon in pairs of
   * coordinates; the pixels from each start to before each end are filled.
   */
  void ProcessPolygons::FillPolygon(int mode) {
    std::unique_ptr<Geometry> polygon(makePolygon());
    try {
      if (!polygon->intersects(m_imagePoly)) return;
      std::unique_ptr<Geometry> clipped(m_imagePoly->intersection(polygon.get()));
      const geos::geom::Envelope *env = clipped->getEnvelopeInternal();
      if (env->isNull()) return;
      for (int y = (int) std::floor(env->getMinY()); y <= std::ceil(env->getMaxY()); y++) {
        std::vector<Coordinate> ends{Coordinate(std::floor(env->getMinX()), y),
                                     Coordinate(std::floor(env->getMaxX()), y)};
        std::unique_ptr<geos::geom::LineString> scan(globalFactory.createLineString(
            std::make_unique<CoordinateArraySequence>(std::move(ends))));
        std::unique_ptr<Geometry> crossing(scan->intersection(polygon.get()));
        std::unique_ptr<geos::geom::CoordinateSequence> coords(crossing->getCoordinates());
        for (size_t c = 0; c + 1 < coords->getSize(); c += 2) {
          int xs = (int) coords->getAt(c).x;
          int xe = (int) coords->getAt(c + 1).x;
          for (int k = xs; k < xe; k++) fillPixel(k, y, mode);
        }
      }
    }
    catch (geos::util::GEOSException &e) {
      throw geosError(e.what(), __LINE__);
    }
  }


  //! Releases the image rectangle and the bricks, then closes both cubes.
  void ProcessPolygons::EndProcess() {
    delete m_imagePoly;
    m_imagePoly = nullptr;
    delete m_average;
    m_average = nullptr;
    delete m_count;
    m_count = nullptr;
    for (std::vector<std::unique_ptr<Brick>> &bricks : m_runBricks) bricks.clear();
    Process::EndProcess();
  }
}
