/*
 * Traces the outline of the valid pixels of a cube and turns it into a multipolygon in longitude
 * and latitude, which can also be stored as WKT text and read back. Create drives the work:
 * initCube sets up the ground map and the area, WalkPoly follows the edge, and Fix360Poly cuts the
 * resulting ring at the 0/360 meridian. Validity tests share one ground map, and each SetImage may
 * move it, so longitude, latitude and angles must be read before the next position is set. On
 * writing, WriteInit has to precede WriteData.
 */
#include "ImagePolygon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include <geos/algorithm/LineIntersector.h>
#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>
#include <geos/io/WKTReader.h>
#include <geos/io/WKTWriter.h>
#include <geos/util/GEOSException.h>
#include <geos/util/IllegalArgumentException.h>

#include "Brick.h"
#include "Camera.h"
#include "Cube.h"
#include "iException.h"
#include "PolygonNesting.h"
#include "PolygonTools.h"
#include "Projection.h"
#include "SpecialPixel.h"
#include "UniversalGroundMap.h"

using geos::geom::Coordinate;
using geos::geom::CoordinateArraySequence;
using geos::geom::Geometry;
using geos::geom::LinearRing;
using geos::geom::MultiPolygon;
using geos::geom::Polygon;

namespace Orva {

  namespace {
    //! A polygon of the shared factory whose shell is a copy of points.
    std::unique_ptr<Polygon> polygonOf(CoordinateArraySequence const &points) {
      // The ring gets its own copy, so the caller's sequence stays usable. GEOS throws for a ring
      // that is not closed or has too few points, which is why callers keep this call within reach
      // of a GEOSException handler.
      std::unique_ptr<LinearRing> shell(
          globalFactory.createLinearRing(points.clone()));
      return std::unique_ptr<Polygon>(globalFactory.createPolygon(std::move(shell)));
    }

    /**
     * The latitudes start + step, start + 2 step, ... strictly between start
     * and end. A step that is zero, points the wrong way or is not finite
     * gives none, and the spacing is never finer than 1/100000 of the span,
     * so the list always stays short.
     */
    std::vector<double> latitudesBetween(double start, double end, double step) {
      // From 50 to 90 with step 10 this gives 60, 70 and 80; from -90 to 90 with step 45 it gives
      // -45, 0 and 45. Both ends are left out because callers add them themselves.
      std::vector<double> result;
      double span = std::fabs(end - start);
      if (!std::isfinite(step) || step == 0.0 || !std::isfinite(span) || span == 0.0) {
        return result;
      }
      // A step pointing away from end has the opposite sign to the span, so the product is
      // negative.
      if ((end - start) * step < 0.0) return result;
      // For a span of 180 degrees the finest spacing is 0.0018. A smaller step is raised to that
      // size but keeps its sign.
      double minimum = span / 100000.0;
      if (std::fabs(step) < minimum) step = step < 0.0 ? -minimum : minimum;
      // Each value is computed from start rather than from the value before it, so rounding errors
      // do not add up along the list.
      for (long k = 1;; k++) {
        double value = start + k * step;
        bool between = step > 0.0 ? (value < end) : (value > end);
        if (!between) break;
        result.push_back(value);
      }
      return result;
    }
  }

  //! An empty footprint.
  ImagePolygon::ImagePolygon()
      : Blob("Footprint", "Polygon"),
        p_cube(nullptr), p_pixelTest(false), p_pixelBuffer(nullptr),
        p_lonLatPoints(nullptr), p_polygons(nullptr), p_groundMap(nullptr),
        p_leftBorder(nullptr), p_rightBorder(nullptr), p_topBorder(nullptr),
        p_bottomBorder(nullptr), p_startSample(1), p_startLine(1), p_endSample(0),
        p_endLine(0), p_sampleIncrement(1), p_lineIncrement(1), p_emissionLimit(180.0),
        p_incidenceLimit(180.0), p_ellipsoidLimb(false), p_subpixelAccuracy(50) {
  }

  // p_cube is not deleted: it points to the cube handed to Create, which belongs to the caller.
  // That cube must outlive later calls that still test pixels, such as validSampleDim.
  ImagePolygon::~ImagePolygon() {
    delete p_polygons;
    delete p_lonLatPoints;
    delete p_pixelBuffer;
    delete p_groundMap;
    delete p_leftBorder;
    delete p_rightBorder;
    delete p_topBorder;
    delete p_bottomBorder;
  }

  // Callers compare the result with other squares or take the root themselves. It is used on pixel
  // positions and also on longitudes and latitudes, where it treats degrees as flat and knows
  // nothing of the 0/360 wrap.
  double ImagePolygon::DistanceSquared(Coordinate const *p1, Coordinate const *p2) {
    return (p2->x - p1->x) * (p2->x - p1->x) + (p2->y - p1->y) * (p2->y - p1->y);
  }

  /**
   * Computes the footprint of the area of an open cube and leaves it in
   * Polygons(). With increasePrecision a failing walk is retried with
   * increments of two thirds of the previous ones.
   */
  void ImagePolygon::Create(Cube &cube, int sampleIncrement, int lineIncrement,
                            int startSample, int startLine, int numSamples, int numLines,
                            int band, bool increasePrecision) {
    // An increment of zero would keep the neighbour loops of FindNextPoint from ever advancing.
    if (sampleIncrement < 1 || lineIncrement < 1) {
      throw iException::Message(iException::UserError,
                                "Sample and line increments must be 1 or greater",
                                "ImagePolygon", __LINE__);
    }

    initCube(cube, startSample, startLine, numSamples, numLines, band);

    while (true) {
      // WalkPoly lowers these members while it walks, so each attempt sets them again from the
      // local values, which only the retry below changes.
      p_sampleIncrement = sampleIncrement;
      p_lineIncrement = lineIncrement;
      delete p_lonLatPoints;
      // WalkPoly appends to this sequence, so every attempt must begin with an empty one.
      p_lonLatPoints = new CoordinateArraySequence();
      try {
        WalkPoly();
        break;
      }
      catch (iException &e) {
        delete p_lonLatPoints;
        p_lonLatPoints = nullptr;
        if (increasePrecision) {
          // An increment of 10 goes to 6, then 4, then 2. The floor of 1 keeps the smaller
          // increment legal while the larger one is still shrinking, and since each value falls
          // until it reaches 1, the retries come to an end.
          sampleIncrement = std::max(1, (2 * sampleIncrement) / 3);
          lineIncrement = std::max(1, (2 * lineIncrement) / 3);
          if (sampleIncrement > 1 || lineIncrement > 1) {
            iException::Clear();
            continue;
          }
        }
        iException::Report(true);
        std::string msg = "Cannot find polygon for image [" + std::string(cube.getFilename()) +
                          "]: ";
        msg += increasePrecision ? "Cannot increase precision any further"
                                 : "The increment/step size might be too large";
        throw iException::Message(iException::UserError, msg, "ImagePolygon", __LINE__);
      }
    }

    // Needs the finished ring in p_lonLatPoints. It runs outside the retry loop, so a failure here
    // goes straight to the caller and is not tried again with finer increments.
    Fix360Poly();

    // Undoes the switch to the ellipsoid that initCube may have made for a limb image; positions
    // tested after Create use the elevation model again.
    if (p_groundMap->GetCamera() != nullptr) {
      p_groundMap->GetCamera()->IgnoreElevationModel(false);
    }
  }

  // Prepares everything SetImage depends on: ground map, cube, pixel test flag, pixel buffer and
  // area. The limb check at the end calls SetImage through IsLimb and therefore has to stay behind
  // all of them.
  void ImagePolygon::initCube(Cube &cube, int startSample, int startLine, int numSamples,
                              int numLines, int band) {
    // The new map is built before the old one is deleted, so a constructor that throws leaves the
    // object with its former map.
    UniversalGroundMap *map = new UniversalGroundMap(cube);
    delete p_groundMap;
    p_groundMap = map;
    p_groundMap->SetBand(band);
    p_cube = &cube;
    // When this flag is true, the content of a pixel takes part in deciding whether a position is
    // valid; when it is false, the ground map and the camera angles decide alone.
    p_pixelTest = false;

    // A cube without a usable camera may still carry a map projection, so a failure here only
    // leads to the second attempt. The user sees an error when both fail.
    try {
      Camera *camera = cube.getCamera();
      p_pixelTest = camera->HasProjection();
    }
    catch (iException &) {
      try {
        cube.getProjection();
        p_pixelTest = true;
        iException::Clear();
      }
      catch (iException &) {
        std::string msg = "Can not create polygon, ";
        msg += "cube [" + std::string(cube.getFilename());
        msg += "] is not a camera or map projection";
        throw iException::Message(iException::UserError, msg, "ImagePolygon", __LINE__);
      }
    }

    // Holds exactly one pixel; SetImage moves it to the position under test and reads into it.
    delete p_pixelBuffer;
    p_pixelBuffer = new Brick(1, 1, 1, cube.getPixelType());

    p_endSample = cube.getSampleCount();
    p_endLine = cube.getLineCount();
    // A count of zero means no limit, which leaves the end at the last sample or line of the cube.
    if (numSamples != 0) p_endSample = std::min(startSample + numSamples, p_endSample);
    if (numLines != 0) p_endLine = std::min(startLine + numLines, p_endLine);
    p_startSample = startSample;
    p_startLine = startLine;

    // The flag is tested first, so the four corner tests of IsLimb are made only when the
    // ellipsoid was asked for.
    if (p_ellipsoidLimb && IsLimb() && p_groundMap->GetCamera() != nullptr) {
      try {
        p_groundMap->GetCamera()->IgnoreElevationModel(true);
      }
      catch (iException &) {
        iException::Clear();
        std::string msg = "Cannot use an ellipsoid shape model";
        msg += " on a limb image without a camera.";
        throw iException::Message(iException::UserError, msg, "ImagePolygon", __LINE__);
      }
    }
  }

  //! True when the position sees the target within the limits (or has data).
  bool ImagePolygon::SetImage(double sample, double line) {
    if (p_pixelTest) {
      p_pixelBuffer->SetBasePosition(static_cast<int>(sample), static_cast<int>(line), 1);
      p_cube->read(*p_pixelBuffer);
      // A null pixel ends the test before the ground map is asked, so the map then still stands at
      // its previous point. Only after a true result can callers rely on it standing at this
      // position.
      if (IsNullPixel((*p_pixelBuffer)[0])) return false;
      return p_groundMap->SetImage(sample, line);
    }

    // The angles belong to the point the ground map was last set to, so the position must be set
    // before they are checked.
    if (!p_groundMap->SetImage(sample, line)) return false;
    return !cameraAnglesExceedLimits();
  }

  //! True when the ground map's camera sees its point beyond an angle limit.
  bool ImagePolygon::cameraAnglesExceedLimits() {
    Camera *camera = p_groundMap->GetCamera();
    // Without a camera there are no angles, and the limits do not apply.
    if (camera == nullptr) return false;
    try {
      // An angle equal to its limit is still accepted. If the camera cannot compute an angle and
      // throws, the point counts as within the limits.
      if (camera->EmissionAngle() > p_emissionLimit) return true;
      if (camera->IncidenceAngle() > p_incidenceLimit) return true;
    }
    catch (iException &) {
      iException::Clear();
    }
    return false;
  }

  // Whole numbers are pixel centres, so the area reaches half a pixel beyond its first and last
  // pixel. With an end sample of 100, sample 100.5 is inside and 101 is outside. FindSubpixel
  // needs this margin for its fractional positions.
  bool ImagePolygon::InsideImage(double sample, double line) const {
    return sample >= p_startSample - 0.5 && line > p_startLine - 0.5 &&
           sample <= p_endSample + 0.5 && line <= p_endLine + 0.5;
  }

  //! True unless all four corners of the cube are valid.
  bool ImagePolygon::IsLimb() {
    bool corner1 = SetImage(1, 1);
    bool corner2 = SetImage(p_endSample, 1);
    bool corner3 = SetImage(p_endSample, p_endLine);
    bool corner4 = SetImage(1, p_endLine);
    return !(corner1 && corner2 && corner3 && corner4);
  }

  // Scans column by column from the left in steps of one pixel, whatever the increments are, so
  // that the first valid position met lies on the left edge of the valid data. An area without
  // valid data costs one test per pixel before the error is thrown.
  Coordinate ImagePolygon::FindFirstPoint() {
    for (int s = p_startSample; s <= p_endSample; s++) {
      for (int l = p_startLine; l <= p_endLine; l++) {
        if (!SetImage(s, l)) continue;
        Coordinate c(s, l);
        // Passing the point as its own predecessor makes FindNextPoint look for an invalid
        // neighbour to start from. A result equal to the point means that no neighbour at the
        // current increments can be reached, so an isolated pixel is passed over.
        Coordinate next = FindNextPoint(&c, c, 0);
        if (!next.equals(c)) return c;
      }
    }
    throw iException::Message(iException::UserError, "No lat/lon data found for image",
                              "ImagePolygon", __LINE__);
  }

  /**
   * The next edge point clockwise around current, starting from the
   * direction of last; current itself when no neighbour qualifies.
   */
  Coordinate ImagePolygon::FindNextPoint(Coordinate *current, Coordinate last, int turns) {
    while (true) {
      // turns counts the neighbours turned to so far. Six of the eight can be accepted: with turns
      // starting at 0 the first one after last is skipped, and with turns starting at 1 it is
      // allowed and the search stops one neighbour earlier. In both cases the search ends before
      // it comes round to last.
      if (turns > 6) return *current;

      double dS = last.x - current->x;
      double dL = last.y - current->y;

      // With no direction to start from, the search takes the first neighbour that is outside the
      // area or invalid and uses it as last. If all neighbours are valid, the point lies in the
      // interior and there is no edge to follow.
      if (dS == 0.0 && dL == 0.0) {
        for (int row = -p_lineIncrement; row <= p_lineIncrement; row += p_lineIncrement) {
          for (int col = -p_sampleIncrement; col <= p_sampleIncrement;
               col += p_sampleIncrement) {
            Coordinate candidate(current->x + col, current->y + row);
            if (!InsideImage(candidate.x, candidate.y) || !SetImage(candidate.x, candidate.y)) {
              last = candidate;
              turns = 0;
              // Leaves both loops at once and starts the outer loop again with the new last.
              goto nextTurn;
            }
          }
        }
        throw iException::Message(iException::ProgrammerError,
                                  "Unable to create image footprint. Starting point is not "
                                  "on the edge of the image.",
                                  "ImagePolygon", __LINE__);
      }

      {
        int stepS, stepL;
        // Only the signs of dS and dL count. Lines grow downward, so the order is clockwise on the
        // image: with last to the left of current, the candidates are upper left, up, upper right,
        // right and so on. With increments of 10 samples and 5 lines, upper left means 10 samples
        // back and 5 lines up.
        if (dS < 0 && dL < 0) { stepS = 0; stepL = -1; }
        else if (dS == 0 && dL < 0) { stepS = 1; stepL = -1; }
        else if (dS > 0 && dL < 0) { stepS = 1; stepL = 0; }
        else if (dS > 0 && dL == 0) { stepS = 1; stepL = 1; }
        else if (dS > 0 && dL > 0) { stepS = 0; stepL = 1; }
        else if (dS == 0 && dL > 0) { stepS = -1; stepL = 1; }
        else if (dS < 0 && dL > 0) { stepS = -1; stepL = 0; }
        else if (dS < 0 && dL == 0) { stepS = -1; stepL = -1; }
        else {
          // A zero offset was handled above and the branches cover every other pair of signs, so
          // only a coordinate that is not a number ends up here.
          throw iException::Message(iException::ProgrammerError,
                                    "Unable to create image footprint. Error walking image.",
                                    "ImagePolygon", __LINE__);
        }
        double sampleStep = stepS * p_sampleIncrement;
        double lineStep = stepL * p_lineIncrement;
        Coordinate candidate(current->x + sampleStep, current->y + lineStep);
        // Pulls a step that overshoots the area back to its border, so that large increments still
        // reach the outermost pixels.
        MoveBackInsideImage(candidate.x, candidate.y, sampleStep, lineStep);
        // The neighbour met at turn 0 becomes the new last even if it is valid.
        if (turns != 0 && InsideImage(candidate.x, candidate.y) &&
            SetImage(candidate.x, candidate.y)) {
          return FindBestPoint(current, candidate, last);
        }
        // A rejected candidate becomes the direction to turn from, which moves the next pass one
        // neighbour further round.
        last = candidate;
        turns = turns + 1;
      }
    nextTurn:;
    }
  }

  // With large increments the true edge lies somewhere between the rejected neighbour last and the
  // accepted one found. This walks from last towards found one pixel at a time and takes the first
  // valid position, which keeps the outline close to the edge.
  Coordinate ImagePolygon::FindBestPoint(Coordinate *current, Coordinate found,
                                         Coordinate last) {
    // With both increments at 1 the two neighbours are adjacent and there is nothing between them
    // to search.
    if (p_sampleIncrement == 1 && p_lineIncrement == 1) return found;

    // last may lie outside the area, so the search starts from the nearest position within it.
    Coordinate position(std::min(std::max(last.x, static_cast<double>(p_startSample)),
                                 static_cast<double>(p_endSample)),
                        std::min(std::max(last.y, static_cast<double>(p_startLine)),
                                 static_cast<double>(p_endLine)));
    // Moves one whole pixel towards the target and stays there once it is reached. Both axes
    // advance together: from (1, 1) to (5, 3) the positions are (2, 2), (3, 3), (4, 3) and (5, 3).
    auto toward = [](double value, double target) {
      double whole = std::trunc(value);
      if (whole > target) return whole - 1;
      if (whole < target) return whole + 1;
      return whole;
    };
    while (!SetImage(position.x, position.y)) {
      // Reaching found ends the search in any case, so the loop cannot run on.
      if (position.equals(found)) break;
      position.x = toward(position.x, found.x);
      position.y = toward(position.y, found.y);
    }
    return FixCornerSkip(current, position);
  }

  Coordinate ImagePolygon::FixCornerSkip(Coordinate *current, Coordinate found) {
    if (p_sampleIncrement > p_endSample || p_lineIncrement > p_endLine) return found;

    Coordinate keep = found;
    Coordinate probe = found;
    if (found.x > current->x && found.y < current->y) {
      while (probe.x >= current->x && SetImage(probe.x, probe.y)) {
        keep = probe;
        probe.x -= 1;
      }
    }
    else if (found.x > current->x && found.y > current->y) {
      while (probe.y >= current->y && SetImage(probe.x, probe.y)) {
        keep = probe;
        probe.y -= 1;
      }
    }
    else if (found.x < current->x && found.y > current->y) {
      while (probe.x <= current->x && SetImage(probe.x, probe.y)) {
        keep = probe;
        probe.x += 1;
      }
    }
    else if (found.x < current->x && found.y < current->y) {
      while (probe.y <= current->y && SetImage(probe.x, probe.y)) {
        keep = probe;
        probe.y += 1;
      }
    }
    return keep.equals(*current) ? found : keep;
  }

  // Clamps a position only on the side the step was heading for. With a start sample of 1, a step
  // of -10 from sample 4 lands on -6 and is moved to 1.
  void ImagePolygon::MoveBackInsideImage(double &sample, double &line, double sampleStep,
                                         double lineStep) const {
    if (sample < p_startSample && sampleStep < 0) {
      // A step that began exactly on the border is left outside so that InsideImage rejects it. A
      // purely horizontal step would otherwise be clamped back onto the point it started from and
      // look like a new neighbour.
      if (sample - sampleStep == p_startSample) return;
      sample = p_startSample;
    }
    if (sample > p_endSample && sampleStep > 0) {
      if (sample - sampleStep == p_endSample) return;
      sample = p_endSample;
    }
    if (line < p_startLine && lineStep < 0) {
      if (line - lineStep == p_startLine) return;
      line = p_startLine;
    }
    if (line > p_endLine && lineStep > 0) {
      if (line - lineStep == p_endLine) return;
      line = p_endLine;
    }
  }

  //! Walks the edge, refines it, converts it to ground and repairs a pole.
  void ImagePolygon::WalkPoly() {
    std::vector<Coordinate> points;
    Coordinate first = FindFirstPoint();
    points.push_back(first);
    Coordinate current = first;
    // Equal to current on purpose: it makes the first FindNextPoint call search for an invalid
    // neighbour.
    Coordinate last = first;
    // Every dead end met, with the point the walk backs up to and the
    // increments: meeting one again means the walk only goes round between
    // dead ends and would never close.
    std::set<std::array<double, 6>> deadEnds;

    do {
      Coordinate next = FindNextPoint(&current, last, 0);

      int smaller = std::min(p_sampleIncrement, p_lineIncrement);
      // A walk in steps larger than one pixel can pass by its starting point without landing on
      // it. Once it comes nearer than the smaller increment, the ring is closed by force: with
      // increments 10 and 5 that is a distance below 5 pixels. The size test keeps the walk from
      // closing right at the start, where the distance is zero.
      if (points.size() > 2 && p_sampleIncrement != 1 && p_lineIncrement != 1 &&
          p_sampleIncrement < p_endSample && p_lineIncrement < p_endLine &&
          DistanceSquared(&current, &first) < static_cast<double>(smaller) * smaller) {
        next = first;
      }
      else if (p_sampleIncrement > p_endSample || p_lineIncrement > p_endLine) {
        for (Coordinate const &p : points) {
          if (p.equals(next)) {
            next = first;
            break;
          }
        }
      }

      if (next.equals(current)) {
        // No neighbour was found, so the walk backs up: the previous point becomes current and the
        // dead end becomes the direction to turn from.
        Coordinate deadEnd = current;
        current = last;
        last = deadEnd;
        // With so few points there is no earlier part of the walk to back up into.
        if (points.size() <= 2) {
          throw iException::Message(iException::ProgrammerError,
                                    "Failed to find next point in the image.",
                                    "ImagePolygon", __LINE__);
        }
        points.pop_back();
        bool metBefore = !deadEnds.insert({current.x, current.y, deadEnd.x, deadEnd.y,
                                           double(p_sampleIncrement),
                                           double(p_lineIncrement)}).second;
        // Starting at turn 1 lets the very first neighbour after the dead end be accepted, which a
        // normal step would skip. Getting current or the dead end again means there is no other
        // way on.
        next = FindNextPoint(&current, last, 1);
        if (metBefore || next.equals(current) || next.equals(deadEnd)) {
          throw iException::Message(iException::ProgrammerError,
                                    "Failed to find next valid point in the image.",
                                    "ImagePolygon", __LINE__);
        }
      }

      // A list of three points closing on the first is a ring, not a spike:
      // dropping it would leave the walk without a point.
      if ((p_sampleIncrement > 1 || p_lineIncrement > 1) && points.size() > 3 &&
          points[points.size() - 3].equals(next)) {
        // The walk went out and returned to a point it already had. From points A, B, C, D with
        // next equal to B, only A is kept and B is appended again below, so C and D vanish. The
        // smaller increments then let the walk take another path instead of repeating the same
        // spike.
        points.resize(points.size() - 3);
        current = points.back();
        if (p_sampleIncrement > 1) p_sampleIncrement--;
        if (p_lineIncrement > 1) p_lineIncrement--;
      }

      // A long walk may be circling without meeting its first point. The stretch between two equal
      // points is itself a closed ring, so it replaces the whole list and the walk ends; whatever
      // led up to it is dropped.
      if (points.size() > 250) {
        bool found = false;
        for (size_t i = 1; i < points.size() && !found; i++) {
          for (size_t j = i + 1; j < points.size(); j++) {
            if (points[i].equals(points[j])) {
              points = std::vector<Coordinate>(points.begin() + i, points.begin() + j + 1);
              found = true;
              break;
            }
          }
        }
        if (found) break;
      }

      last = current;
      current = next;
      points.push_back(current);
    } while (!current.equals(first));

    // The closing point repeats the first, so even a triangle needs four entries.
    if (points.size() <= 3) {
      throw iException::Message(iException::ProgrammerError,
                                "Failed to find enough points on the image.",
                                "ImagePolygon", __LINE__);
    }

    // Works in samples and lines and therefore has to come before the conversion to longitude and
    // latitude.
    FindSubpixel(points);

    std::vector<Coordinate> crossings;
    for (size_t i = 0; i < points.size(); i++) {
      // Called for its effect on the ground map, from which the longitude and latitude are then
      // read.
      SetImage(points[i].x, points[i].y);
      double lon = p_groundMap->UniversalLongitude();
      double lat = p_groundMap->UniversalLatitude();
      if (i != 0) {
        Coordinate const &previous = p_lonLatPoints->getAt(p_lonLatPoints->size() - 1);
        // A jump of at least 180 degrees between neighbours means that the ring crosses the seam
        // here. The point before the jump is recorded, and FixPolePoly later finds it in the ring
        // by comparing coordinates.
        if (std::fabs(lon - previous.x) >= 180.0) crossings.push_back(previous);
      }
      p_lonLatPoints->add(Coordinate(lon, lat));
    }

    // A last point that makes the ring fold back on itself is dropped.
    size_t n = p_lonLatPoints->size();
    // Point n - 1 is the closing copy of point 0, so n - 2 is the last distinct point. The test
    // ring joins the first two points with the two before the closing one; if it crosses itself,
    // point n - 2 is left out of the ring.
    if (n >= 4) {
      CoordinateArraySequence closure;
      closure.add(p_lonLatPoints->getAt(0));
      closure.add(p_lonLatPoints->getAt(1));
      closure.add(p_lonLatPoints->getAt(n - 3));
      closure.add(p_lonLatPoints->getAt(n - 2));
      closure.add(p_lonLatPoints->getAt(0));
      std::unique_ptr<Polygon> test;
      try {
        test = polygonOf(closure);
      }
      catch (geos::util::GEOSException const &e) {
        // A point the ground map could not convert (not a number) closes no ring.
        throw iException::Message(iException::ProgrammerError,
                                  "Unable to create image footprint due to geos exception [" +
                                  std::string(e.what()) + "]",
                                  "ImagePolygon", __LINE__);
      }
      if (!test->isValid()) {
        CoordinateArraySequence *kept = new CoordinateArraySequence();
        for (size_t i = 0; i < n; i++) {
          if (i != n - 2) kept->add(p_lonLatPoints->getAt(i));
        }
        delete p_lonLatPoints;
        p_lonLatPoints = kept;
      }
    }

    // Needs the finished ring together with the crossings collected while it was filled.
    FixPolePoly(&crossings);
  }

  //! Moves every edge point by bisection to within reach of the true edge.
  void ImagePolygon::FindSubpixel(std::vector<Coordinate> &points) {
    if (p_subpixelAccuracy <= 0 || points.size() < 2) return;
    double m = std::max(p_sampleIncrement, p_lineIncrement);
    size_t n = points.size();
    // The list is closed, so its first and last entries are the same point. The loop refines
    // entries 1 to n - 2 and then entry 0, whose predecessor is entry n - 2; the last entry is
    // copied from the first at the end.
    Coordinate prev = points[0];
    for (size_t step = 1; step <= n - 1; step++) {
      size_t k = step == n - 1 ? 0 : step;
      Coordinate cur = points[k];
      Coordinate next = points[k + 1];
      // The probe lies at a right angle to the line from the previous to the next point, on the
      // outer side of a clockwise walk. With m = 10 and neighbours (10, 20) and (30, 20), the
      // point (20, 20) gets the probe (20, 18).
      Coordinate probe(cur.x + (next.y - prev.y) / m, cur.y + (prev.x - next.x) / m);
      // cur is replaced only by valid positions inside the area, while probe takes the rejected
      // ones. Each pass halves the distance between them, so 2 pixels shrink to about 0.002 after
      // ten passes.
      for (int i = 0; i < p_subpixelAccuracy; i++) {
        Coordinate mid((cur.x + probe.x) / 2.0, (cur.y + probe.y) / 2.0);
        if (SetImage(mid.x, mid.y) && InsideImage(mid.x, mid.y)) cur = mid;
        else probe = mid;
      }
      // Keeps the position from before the refinement, so that the direction at the next point is
      // taken from the walked predecessor and not from the moved one.
      prev = points[k];
      points[k] = cur;
    }
    points[n - 1] = points[0];
  }

  // Searches for the borders on first use and gives 0 when there is no valid position. Both border
  // samples count: from 3 to 10 the width is 8.
  double ImagePolygon::validSampleDim() {
    if (p_leftBorder == nullptr || p_rightBorder == nullptr) calcImageBorderCoordinates();
    if (p_leftBorder == nullptr || p_rightBorder == nullptr) return 0.0;
    return p_rightBorder->x - p_leftBorder->x + 1;
  }

  // Works like validSampleDim, with the top and bottom borders and lines in place of samples.
  double ImagePolygon::validLineDim() {
    if (p_topBorder == nullptr || p_bottomBorder == nullptr) calcImageBorderCoordinates();
    if (p_topBorder == nullptr || p_bottomBorder == nullptr) return 0.0;
    return p_bottomBorder->y - p_topBorder->y + 1;
  }

  /**
   * Finds the missing border coordinates; each keeps the value found in the
   * last line or column that has a valid position.
   */
  void ImagePolygon::calcImageBorderCoordinates() {
    // Both pointers are set by initCube, which SetImage and the loops below depend on.
    if (p_groundMap == nullptr || p_cube == nullptr) {
      throw iException::Message(iException::ProgrammerError,
                                "The valid extent of a footprint is known only after Create",
                                "ImagePolygon", __LINE__);
    }
    int samples = p_cube->getSampleCount();
    int lines = p_cube->getLineCount();
    // A border that is already known is not searched for again. The break ends only the scan of
    // one line; later lines go on and replace the value.
    if (p_leftBorder == nullptr) {
      for (int l = p_startLine; l <= p_endLine; l++) {
        for (int s = p_startSample; s <= p_endSample; s++) {
          if (SetImage(s, l)) {
            delete p_leftBorder;
            p_leftBorder = new Coordinate(s, l);
            break;
          }
        }
      }
    }
    // The left border bounds this scan, so it has to be found first.
    if (p_rightBorder == nullptr && p_leftBorder != nullptr) {
      for (int l = p_startLine; l <= p_endLine; l++) {
        for (int s = samples; s >= p_leftBorder->x; s--) {
          if (SetImage(s, l)) {
            delete p_rightBorder;
            p_rightBorder = new Coordinate(s, l);
            break;
          }
        }
      }
    }
    // Without any valid position the top and bottom borders stay null too, and the dimension
    // methods return 0.
    if (p_leftBorder == nullptr || p_rightBorder == nullptr) return;
    int left = static_cast<int>(p_leftBorder->x);
    int right = static_cast<int>(p_rightBorder->x);
    // Only the columns between the left and right borders are searched.
    if (p_topBorder == nullptr) {
      for (int s = left; s <= right; s++) {
        for (int l = 1; l <= p_endLine; l++) {
          if (SetImage(s, l)) {
            delete p_topBorder;
            p_topBorder = new Coordinate(s, l);
            break;
          }
        }
      }
    }
    if (p_bottomBorder == nullptr && p_topBorder != nullptr) {
      for (int s = left; s <= right; s++) {
        for (int l = lines; l >= p_topBorder->y; l--) {
          if (SetImage(s, l)) {
            delete p_bottomBorder;
            p_bottomBorder = new Coordinate(s, l);
            break;
          }
        }
      }
    }
  }

  //! True when the ground map puts the pole at latitude inside the whole cube.
  bool ImagePolygon::poleInImage(double latitude) {
    // Moves the shared ground map to the pole; its previous point is lost.
    if (!p_groundMap->SetUniversalGround(latitude, 0.0)) return false;
    double sample = p_groundMap->Sample();
    double line = p_groundMap->Line();
    return sample >= 0.5 && line >= 0.5 && sample <= p_cube->getSampleCount() + 0.5 &&
           line <= p_cube->getLineCount() + 0.5;
  }

  /**
   * Takes a ring that jumps across the 0/360 meridian around a pole: down
   * the seam meridian to the pole, along it, and back up the other side.
   */
  void ImagePolygon::FixPolePoly(std::vector<Coordinate> *crossings) {
    bool northPole = poleInImage(90.0);
    bool southPole = poleInImage(-90.0);

    if (northPole && southPole) {
      throw iException::Message(iException::ProgrammerError,
                                "Unable to create image footprint because image has both poles",
                                "ImagePolygon", __LINE__);
    }
    // A ring that never jumps across the seam needs no detour to a pole.
    if (crossings->empty()) return;

    if (northPole || southPole) {
      // The test for the south pole moved the ground map, so it is set to the pole that was found
      // before its angles are checked. A pole beyond the angle limits is not part of the
      // footprint, and the ring stays as it is.
      p_groundMap->SetUniversalGround(northPole ? 90.0 : -90.0, 0.0);
      if (cameraAnglesExceedLimits()) return;
    }

    Coordinate pole;
    if (northPole) {
      pole = Coordinate(0, 90);
    }
    else if (southPole) {
      pole = Coordinate(0, -90);
    }
    else {
      // With neither pole in the image, an even number of crossings means that the ring came back
      // over the seam, which Fix360Poly handles. An odd number means that it runs once round a
      // pole, and the pole nearest to any ring point is taken; a tie goes to the north.
      if (crossings->size() % 2 == 0) return;
      Coordinate north(0, 90), south(0, -90);
      double northDist = std::numeric_limits<double>::max();
      double southDist = std::numeric_limits<double>::max();
      for (size_t i = 0; i < p_lonLatPoints->size(); i++) {
        Coordinate const &p = p_lonLatPoints->getAt(i);
        northDist = std::min(northDist, DistanceSquared(&north, &p));
        southDist = std::min(southDist, DistanceSquared(&south, &p));
      }
      pole = northDist > southDist ? south : north;
    }

    Coordinate *closest = nullptr;
    double closestDist = std::numeric_limits<double>::max();
    for (Coordinate &crossing : *crossings) {
      // Longitudes above 180 are brought below it so that a point at 350 counts as 10 degrees from
      // the pole's longitude 0, not 350.
      Coordinate moved = crossing;
      while (moved.x > 180.0) moved.x -= 360.0;
      double dist = DistanceSquared(&pole, &moved);
      if (dist < closestDist) {
        closestDist = dist;
        closest = &crossing;
      }
    }
    // The list is not empty here, so this is reached only when no distance compares as smaller,
    // such as with coordinates that are not numbers.
    if (closest == nullptr) {
      throw iException::Message(iException::ProgrammerError,
                                "Image contains a pole but did not detect a meridian crossing!",
                                "ImagePolygon", __LINE__);
    }

    std::unique_ptr<CoordinateArraySequence> ring(new CoordinateArraySequence());
    size_t n = p_lonLatPoints->size();
    for (size_t i = 0; i < n; i++) {
      Coordinate c = p_lonLatPoints->getAt(i);
      ring->add(c);
      // The detour belongs between the chosen crossing and its successor; every other point is
      // only copied. The last point has no successor.
      if (!c.equals(*closest) || i == n - 1) continue;

      Coordinate next = p_lonLatPoints->getAt(i + 1);
      // A jump to a larger longitude, as from 2 to 358, leaves over meridian 0 and returns from
      // 360. A jump to a smaller one does the reverse.
      double from = next.x > c.x ? 0.0 : 360.0;
      double to = next.x > c.x ? 360.0 : 0.0;

      // The successor moved next to the crossing across the seam; a
      // longitude of exactly 0 takes the non-negative rule.
      Coordinate moved;
      Coordinate meridianStart, meridianEnd;
      double step = 0.0;
      // Tries the seam at 0 first, then at 360, and stops when the successor lies within 180
      // degrees of the crossing. From (2, 80) to (358, 82) the successor moves to (-2, 82) and
      // step is about 4.47. From 358 to 2 the first try is far too long, and the second moves the
      // successor to 362.
      for (int k = 0; k <= 1; k++) {
        meridianStart = Coordinate(360.0 * k, 90);
        meridianEnd = Coordinate(360.0 * k, -90);
        if (c.x < 0 && next.x < 0) moved = Coordinate(next.x + 360.0 - 720.0 * k, next.y);
        else moved = Coordinate(next.x - 360.0 + 720.0 * k, next.y);
        step = std::sqrt(DistanceSquared(&c, &moved));
        if (step <= 180.0) break;
      }

      geos::algorithm::LineIntersector intersector;
      intersector.computeIntersection(c, moved, meridianStart, meridianEnd);
      if (!intersector.hasIntersection()) {
        throw iException::Message(iException::ProgrammerError,
                                  "Image contains a pole but could not determine a meridian "
                                  "crossing!",
                                  "ImagePolygon", __LINE__);
      }
      double crossLat = intersector.getIntersection(0).y;
      // The sign makes the steps run towards the pole; with the wrong one latitudesBetween would
      // return nothing. For the points (2, 80) and (358, 82) the seam is met at latitude 81, and a
      // north pole gives the latitudes 85.47 and 89.94 between.
      double inc = crossLat > pole.y ? -step : step;
      std::vector<double> between = latitudesBetween(crossLat, pole.y, inc);

      ring->add(Coordinate(from, crossLat));
      for (double lat : between) ring->add(Coordinate(from, lat));
      ring->add(Coordinate(from, pole.y));
      ring->add(Coordinate(to, pole.y));
      // The way back uses the same latitudes in reverse, so both sides of the seam have matching
      // points.
      for (auto it = between.rbegin(); it != between.rend(); ++it) {
        ring->add(Coordinate(to, *it));
      }
      ring->add(Coordinate(to, crossLat));
    }

    delete p_lonLatPoints;
    p_lonLatPoints = ring.release();
  }

  /**
   * Builds the footprint from the ring; a ring that crosses the 0/360
   * meridian is unwrapped and cut into the pieces on either side of it.
   */
  void ImagePolygon::Fix360Poly() {
    // Holds the ring with continuous longitudes, which may run below 0 or above 360. It is the
    // copy that gets cut; p_lonLatPoints is not changed.
    CoordinateArraySequence unwrapped;
    unwrapped.add(p_lonLatPoints->getAt(0));
    bool shifted = false, westward = false, crossed = false;
    double shift = 0.0, step = 0.0;
    for (size_t i = 1; i < p_lonLatPoints->size(); i++) {
      Coordinate const &point = p_lonLatPoints->getAt(i);
      Coordinate const &previous = p_lonLatPoints->getAt(i - 1);
      double diff = point.x - previous.x;
      // A jump that starts on a pole is the stretch along the pole that FixPolePoly inserted from
      // one side of the seam to the other. It is a real edge and must not be unwrapped.
      if (std::fabs(diff) > 180.0 && previous.y != 90.0 && previous.y != -90.0) {
        // A second jump brings the ring back over the seam and ends the shift. Longitudes 5, 355,
        // 350, 3 become 5, -5, -10, 3.
        if (shifted) {
          shifted = false;
          shift = 0.0;
        }
        else if (diff > 0) {
          shifted = true;
          westward = true;
          shift = -360.0;
        }
        else {
          shifted = true;
          westward = false;
          shift = 360.0;
        }
        crossed = true;
      }
      // The length of the first segment across the seam sets the spacing of the points along the
      // cut.
      if (crossed && step == 0.0) {
        step = std::sqrt((point.x + shift - previous.x) * (point.x + shift - previous.x) +
                         (point.y - previous.y) * (point.y - previous.y));
      }
      unwrapped.add(Coordinate(point.x + shift, point.y));
    }

    try {
      // Without a crossing the ring is already the footprint. The old polygons are deleted only
      // after the new ones exist.
      if (!crossed) {
        std::unique_ptr<Polygon> polygon = polygonOf(unwrapped);
        MultiPolygon *result = PolygonTools::MakeMultiPolygon(polygon.get());
        delete p_polygons;
        p_polygons = result;
        return;
      }

      std::vector<double> seam = latitudesBetween(-90.0, 90.0, step);
      // Builds a box from pole to pole whose side on the seam carries the intermediate latitudes,
      // while its other sides are single segments. The latitudes rise from -90, so the ring closes
      // at the north end of the seam.
      auto box = [&seam](double seamLon, double otherLon) {
        CoordinateArraySequence points;
        points.add(Coordinate(seamLon, 90));
        points.add(Coordinate(otherLon, 90));
        points.add(Coordinate(otherLon, -90));
        points.add(Coordinate(seamLon, -90));
        for (double lat : seam) points.add(Coordinate(seamLon, lat));
        points.add(Coordinate(seamLon, 90));
        return polygonOf(points);
      };

      // A ring that went west spills into -360 to 0, and one that went east into 360 to 720. The
      // other box covers the normal range from 0 to 360 in both cases.
      std::unique_ptr<Polygon> outsideBox = westward ? box(0.0, -360.0) : box(360.0, 720.0);
      std::unique_ptr<Polygon> insideBox = westward ? box(0.0, 360.0) : box(360.0, 0.0);
      std::unique_ptr<Polygon> polygon = polygonOf(unwrapped);

      std::unique_ptr<Geometry> outsideCut(PolygonTools::Intersect(polygon.get(),
                                                                   outsideBox.get()));
      std::unique_ptr<MultiPolygon> outside(PolygonTools::MakeMultiPolygon(outsideCut.get()));
      std::unique_ptr<Geometry> insideCut(PolygonTools::Intersect(polygon.get(),
                                                                  insideBox.get()));
      std::unique_ptr<MultiPolygon> inside(PolygonTools::MakeMultiPolygon(insideCut.get()));

      // Brings the part outside the range back into 0 to 360: a piece at -10 ends up at 350, one
      // at 365 at 5.
      double move = westward ? 360.0 : -360.0;
      std::vector<std::unique_ptr<Geometry>> pieces;
      for (size_t i = 0; i < outside->getNumGeometries(); i++) {
        std::unique_ptr<geos::geom::CoordinateSequence> coords =
            outside->getGeometryN(i)->getCoordinates();
        CoordinateArraySequence movedPoints;
        for (size_t j = 0; j < coords->size(); j++) {
          Coordinate c = coords->getAt(j);
          movedPoints.add(Coordinate(c.x + move, c.y));
        }
        pieces.push_back(polygonOf(movedPoints));
      }
      for (size_t i = 0; i < inside->getNumGeometries(); i++) {
        // inside keeps ownership of its geometries, so the collection receives copies.
        pieces.push_back(inside->getGeometryN(i)->clone());
      }
      MultiPolygon *result = globalFactory.createMultiPolygon(std::move(pieces)).release();
      delete p_polygons;
      p_polygons = result;
    }
    catch (geos::util::IllegalArgumentException const &e) {
      throw iException::Message(iException::ProgrammerError,
                                "Unable to create image footprint (Fix360Poly) due to "
                                "geos illegal argument [" + std::string(e.what()) + "]",
                                "ImagePolygon", __LINE__);
    }
    catch (geos::util::GEOSException const &e) {
      throw iException::Message(iException::ProgrammerError,
                                "Unable to create image footprint (Fix360Poly) due to "
                                "geos exception [" + std::string(e.what()) + "]",
                                "ImagePolygon", __LINE__);
    }
    catch (iException &e) {
      std::string cause = e.what();
      throw iException::Message(iException::ProgrammerError,
                                "Unable to create image footprint (Fix360Poly) due to "
                                "orva operation exception [" + cause + "]",
                                "ImagePolygon", __LINE__);
    }
    catch (...) {
      throw iException::Message(iException::ProgrammerError,
                                "Unable to create image footprint (Fix360Poly) due to "
                                "unknown exception",
                                "ImagePolygon", __LINE__);
    }
  }

  // Produces the text and its byte count together. WriteData sends exactly these bytes, so this
  // has to run again after the polygons change.
  void ImagePolygon::WriteInit() {
    if (p_polygons == nullptr) {
      throw iException::Message(iException::ProgrammerError, "Cannot write a NULL polygon!",
                                "ImagePolygon", __LINE__);
    }
    geos::io::WKTWriter writer;
    p_polygonText = writer.write(p_polygons);
    p_nbytes = static_cast<int>(p_polygonText.size());
  }

  void ImagePolygon::WriteData(std::fstream &stream) {
    stream.write(p_polygonText.c_str(), p_nbytes);
  }

  /**
   * Reads the WKT text at the blob's start byte. The byte count is checked
   * against the stream's length before anything is allocated.
   */
  void ImagePolygon::ReadData(std::istream &stream) {
    // p_startByte counts from 1 and stream offsets from 0, hence the subtraction.
    long long length = StreamLength(stream);
    long long offset = p_startByte - 1;
    if (length < 0 || offset < 0 || offset > length) {
      throw iException::Message(iException::IoError,
                                "Error preparing to read data from " + p_type + " [" +
                                p_blobName + "]",
                                "ImagePolygon", __LINE__);
    }
    stream.seekg(offset, std::ios::beg);
    if (stream.fail()) {
      throw iException::Message(iException::IoError,
                                "Error preparing to read data from " + p_type + " [" +
                                p_blobName + "]",
                                "ImagePolygon", __LINE__);
    }
    // With a length of 100 and a start byte of 91 the offset is 90, so a count of 10 just fits and
    // 11 is refused.
    if (p_nbytes < 0 || offset + p_nbytes > length) {
      throw iException::Message(iException::IoError,
                                "Error reading data from " + p_type + " [" + p_blobName + "]",
                                "ImagePolygon", __LINE__);
    }

    // The extra zero byte terminates the text for the string built from the buffer, which ends at
    // the first zero byte.
    std::vector<char> buffer(static_cast<size_t>(p_nbytes) + 1, '\0');
    stream.read(buffer.data(), p_nbytes);
    if (stream.fail()) {
      throw iException::Message(iException::IoError,
                                "Error reading data from " + p_type + " [" + p_blobName + "]",
                                "ImagePolygon", __LINE__);
    }
    std::string text(buffer.data());

    // GEOS's reader descends once per nested geometry: text nesting deeper
    // than a footprint can would run it out of stack.
    if (!PolygonNesting::wktFits(text)) {
      throw iException::Message(iException::IoError,
                                "Error reading data from " + p_type + " [" + p_blobName +
                                "]: the footprint nests deeper than a collection of "
                                "multipolygons",
                                "ImagePolygon", __LINE__);
    }
    std::unique_ptr<Geometry> geometry;
    try {
      // Reading with the shared factory ties the geometry to the same factory as the polygons
      // built by polygonOf.
      geos::io::WKTReader reader(&globalFactory);
      geometry = reader.read(text);
    }
    catch (geos::util::GEOSException const &e) {
      throw iException::Message(iException::IoError,
                                "Error reading data from " + p_type + " [" + p_blobName +
                                "]: the footprint is not a polygon [" + std::string(e.what()) +
                                "]",
                                "ImagePolygon", __LINE__);
    }
    auto kind = geometry->getGeometryTypeId();
    // Points and lines are valid WKT but enclose no area. A collection is let through here and
    // converted below.
    if (kind != geos::geom::GEOS_MULTIPOLYGON && kind != geos::geom::GEOS_POLYGON &&
        kind != geos::geom::GEOS_GEOMETRYCOLLECTION) {
      throw iException::Message(iException::IoError,
                                "Error reading data from " + p_type + " [" + p_blobName +
                                "]: the footprint is not a polygon",
                                "ImagePolygon", __LINE__);
    }
    // A multipolygon is taken over as it is. The other kinds are converted into a new object, and
    // the geometry that was read is freed at the end of the method.
    MultiPolygon *result = kind == geos::geom::GEOS_MULTIPOLYGON
                               ? dynamic_cast<MultiPolygon *>(geometry.release())
                               : PolygonTools::MakeMultiPolygon(geometry.get());
    // The members change only after every check and conversion has succeeded, so a failed read
    // leaves the previous footprint in place.
    p_polygonText = text;
    delete p_polygons;
    p_polygons = result;
  }
}
