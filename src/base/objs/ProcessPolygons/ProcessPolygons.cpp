#include "ProcessPolygons.h"

#include <cmath>
#include <memory>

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
#include <geos/util/IllegalArgumentException.h>

#include "Application.h"
#include "Brick.h"
#include "Cube.h"
#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "PolygonTools.h"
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
    catch (geos::util::IllegalArgumentException &e) {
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
      std::unique_ptr<geos::geom::prep::PreparedGeometry> inside(
          geos::geom::prep::PreparedGeometryFactory::prepare(clipped.get()));
      for (int x = (int) std::floor(env->getMinX()); x <= std::ceil(env->getMaxX()); x++) {
        if (x == 0) continue;
        for (int y = (int) std::floor(env->getMinY()); y <= std::ceil(env->getMaxY()); y++) {
          if (y == 0) continue;
          std::unique_ptr<geos::geom::Point> centre(globalFactory.createPoint(Coordinate(x, y)));
          if (inside->covers(centre.get())) fillPixel(x, y, mode);
        }
      }
    }
    catch (geos::util::IllegalArgumentException &e) {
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
    catch (geos::util::IllegalArgumentException &e) {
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
    Process::EndProcess();
  }
}
