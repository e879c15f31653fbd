/*
 * Turns mouse input into a figure in viewport pixels, paints it, and hands it out as vertices, a
 * rectangle, an angle or a GEOS geometry. Static calls such as enable and geometry forward to one
 * shared instance, so the process has a single mode and a single figure. While p_tracking is set,
 * p_vertices holds the points fixed so far and p_mouseLoc supplies the rest; getFoundVertices
 * joins the two, and the validity, geometry and angle methods build on its result. The tool starts
 * inactive: enable sets the mode, drops the old figure and activates it, and bandingComplete
 * announces a finished figure.
 */
#include "RubberBandTool.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include <QMessageBox>
#include <QPainter>
#include <QPen>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/CoordinateSequenceFactory.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LineString.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiLineString.h>
#include <geos/geom/Polygon.h>
#include <geos/util/GEOSException.h>

#include "MdiCubeViewport.h"
#include "PolygonTools.h"

namespace Orva {

  RubberBandTool *RubberBandTool::p_instance = nullptr;

  namespace {
    using geos::geom::Coordinate;

    std::unique_ptr<geos::geom::CoordinateSequence> sequence(std::vector<Coordinate> coords) {
      return globalFactory.getCoordinateSequenceFactory()->create(std::move(coords));
    }

    std::unique_ptr<geos::geom::LineString> lineString(const QList<QPoint> &points) {
      std::vector<Coordinate> coords;
      for (const QPoint &p : points) coords.emplace_back(p.x(), p.y());
      return globalFactory.createLineString(sequence(std::move(coords)));
    }

    // The caller must pass a closed shell, with the first coordinate repeated at the end, because
    // GEOS refuses to build a linear ring from an open one.
    std::unique_ptr<geos::geom::Geometry> polygon(std::vector<Coordinate> shell) {
      std::unique_ptr<geos::geom::LinearRing> ring =
        globalFactory.createLinearRing(sequence(std::move(shell)));
      return globalFactory.createPolygon(std::move(ring));
    }

    // Distance in whole pixels along the two axes, used for the point test: (10, 10) and (12, 13)
    // are 5 apart.
    int manhattan(QPoint a, QPoint b) {
      return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
    }
  }

  RubberBandTool::RubberBandTool(QWidget *parent)
    : Tool(parent), p_mouseDown(false), p_doubleClicking(false), p_tracking(false),
      p_allClicks(false), p_bandingMode(LineMode), p_mouseLoc(0, 0),
      p_mouseButton(Qt::NoButton), p_markFirstSide(false), p_pointTolerance(0) {
    // Activation waits for enableBanding, so creating the instance through any static call does
    // not start a figure.
    Tool::activate(false);
    repaint();
  }

  //! The process-wide rubber band, made with the given parent on the first call only.
  RubberBandTool *RubberBandTool::getInstance(QWidget *parent) {
    if (!p_instance) p_instance = new RubberBandTool(parent);
    return p_instance;
  }

  void RubberBandTool::enable(RubberBandMode mode, bool markFirstSide) {
    getInstance()->enableBanding(mode, markFirstSide);
  }

  void RubberBandTool::disable() { getInstance()->disableBanding(); }

  void RubberBandTool::clear() {
    getInstance()->reset();
    getInstance()->repaint();
  }

  RubberBandTool::RubberBandMode RubberBandTool::getMode() {
    return getInstance()->getCurrentMode();
  }

  void RubberBandTool::allowAllClicks() { getInstance()->enableAllClicks(); }
  void RubberBandTool::allowPoints(unsigned int n) { getInstance()->enablePoints(n); }
  Qt::MouseButton RubberBandTool::mouseButton() { return getInstance()->getMouseButton(); }
  QList<QPoint> RubberBandTool::getVertices() { return getInstance()->getFoundVertices(); }
  bool RubberBandTool::isValid() { return getInstance()->figureValid(); }
  bool RubberBandTool::isPoint() { return getInstance()->figureIsPoint(); }
  geos::geom::Geometry *RubberBandTool::geometry() { return getInstance()->getGeometry(); }
  QRect RubberBandTool::rectangle() { return getInstance()->getRectangle(); }

  /**
   * The cube pixels of a rectangle whose opposite corners are the viewport
   * pixels corner1 and corner2, in either order: every pixel from the one
   * the first corner's cube position rounds to through the one the second's
   * rounds to, columns and rows alike. The result's x is the sample and its
   * y the line, its edges inclusive (right() is the last sample).
   */
  QRect RubberBandTool::cubePixels(CubeViewport const *vp, QPoint const &corner1,
                                   QPoint const &corner2) {
    double s1, l1, s2, l2;
    vp->viewportToCube(corner1.x(), corner1.y(), s1, l1);
    vp->viewportToCube(corner2.x(), corner2.y(), s2, l2);
    // Adding 0.5 and taking the floor rounds to the nearest pixel on both sides of zero: 3.4 gives
    // 3, 3.5 gives 4 and -0.7 gives -1. A plain cast would truncate toward zero instead.
    int sample1 = (int) std::floor(s1 + 0.5), line1 = (int) std::floor(l1 + 0.5);
    int sample2 = (int) std::floor(s2 + 0.5), line2 = (int) std::floor(l2 + 0.5);
    // The two-point QRect constructor counts both corners as inside, so samples 3 to 7 give a
    // width of 5.
    return QRect(QPoint(std::min(sample1, sample2), std::min(line1, line2)),
                 QPoint(std::max(sample1, sample2), std::max(line1, line2)));
  }
  double RubberBandTool::getAngle() { return getInstance()->getAngleMeasure(); }
  double RubberBandTool::getArea() { return getInstance()->getAreaMeasure(); }

  // Restarts the figure even when the mode stays the same, which is how choosing the current shape
  // again clears it.
  void RubberBandTool::enableBanding(RubberBandMode mode, bool markFirstSide) {
    RubberBandMode old = p_bandingMode;
    p_bandingMode = mode;
    p_markFirstSide = markFirstSide;
    // Enabling a mode withdraws the all-buttons permission, so a caller that wants it must call
    // allowAllClicks after enable.
    p_allClicks = false;
    reset();
    Tool::activate(true);
    // Compared with the mode saved on entry, since p_bandingMode is already overwritten; listeners
    // hear about real changes, not restarts.
    if (old != mode) emit modeChanged();
  }

  void RubberBandTool::disableBanding() {
    Tool::activate(false);
    reset();
    repaint();
  }

  void RubberBandTool::enableAllClicks() { p_allClicks = true; }
  void RubberBandTool::enablePoints(unsigned int n) { p_pointTolerance = n; }

  void RubberBandTool::escapeKeyPress() { reset(); }
  // Vertices are viewport pixels, so after a change of scale they would lie over different parts
  // of the image; the figure is dropped instead of converted.
  void RubberBandTool::scaleChanged() { reset(); }

  //! The rubber band's own activation leaves the mode as it is.
  void RubberBandTool::enableRubberBandTool() {}

  // Forgets the figure and the drawing state but keeps the mode, the activation, the click
  // permission and the point tolerance. It emits no signal.
  void RubberBandTool::reset() {
    p_vertices.clear();
    p_tracking = false;
    p_mouseDown = false;
    p_doubleClicking = false;
    repaint();
  }

  void RubberBandTool::repaint() {
    // Without a current viewport there is nothing to paint. QWidget::repaint paints at once rather
    // than queueing, so the state must already be updated when this is called.
    if (cubeViewport()) cubeViewport()->viewport()->repaint();
  }

  //! Repaints the current viewport and, when it is linked, every linked viewport.
  void RubberBandTool::repaintLinked() {
    MdiCubeViewport *current = cubeViewport();
    if (!current) return;
    // Tracks whether the list contained the current viewport, so that it is painted once either
    // way.
    bool seen = false;
    for (MdiCubeViewport *vp : *cubeViewportList()) {
      if (vp == current) seen = true;
      if (drawsOn(vp)) vp->viewport()->repaint();
    }
    if (!seen) current->viewport()->repaint();
  }

  bool RubberBandTool::accepted(Qt::MouseButton s) const {
    return (s & Qt::LeftButton) || p_allClicks;
  }

  bool RubberBandTool::drawsOn(MdiCubeViewport *vp) const {
    MdiCubeViewport *current = cubeViewport();
    if (!vp || !current) return false;
    // Linking must hold on both sides: an unlinked current viewport shows the figure alone, and an
    // unlinked neighbour never shows it.
    return vp == current || (current->isLinked() && vp->isLinked());
  }

  //! The point moved onto the horizontal or vertical through the last vertex.
  QPoint RubberBandTool::snapMouse(QPoint p) const {
    if (p_vertices.isEmpty()) return p;
    QPoint last = p_vertices.last();
    // The longer direction wins. With the last vertex at (10, 10), a mouse at (50, 20) snaps to
    // (50, 10) and one at (20, 50) to (10, 50); a tie snaps to the vertical.
    if (std::abs(p.y() - last.y()) < std::abs(p.x() - last.x())) return QPoint(p.x(), last.y());
    return QPoint(last.x(), p.y());
  }

  // ------------------------------------------------------------ mouse input

  void RubberBandTool::mouseButtonPress(QPoint p, Qt::MouseButton s) {
    // Recorded before the button is checked, so mouseButton also reports a press that does not
    // draw.
    p_mouseLoc = p;
    p_mouseButton = s;
    if (!accepted(s)) return;

    switch (p_bandingMode) {
      // Angle vertices are placed on release, so a press adds nothing.
      case AngleMode:
        break;
      case CircleMode:
      case EllipseMode:
      case LineMode:
      case RectangleMode:
        reset();
        p_tracking = true;
        p_vertices.append(p);
        break;
      case RotatedRectangleMode:
        // Four vertices mean a finished rectangle, so this press starts a new one. With two
        // vertices the press changes nothing, and the release that follows completes the figure.
        if (p_vertices.size() == 4) reset();
        if (p_vertices.isEmpty()) {
          p_vertices.append(p);
          p_tracking = true;
        }
        break;
      case PolygonMode:
      case SegmentedLineMode:
        // Tracking ends with the double click, so a press without it begins a new figure, while a
        // press during it adds a vertex to the open one.
        if (!p_tracking) {
          reset();
          p_tracking = true;
        }
        // Skipping a repeat of the last point keeps zero-length sides out of the figure.
        if (p_vertices.isEmpty() || p_vertices.last() != p) p_vertices.append(p);
        break;
    }
    // Set after the switch because reset, called in several cases, clears it.
    p_mouseDown = true;
  }

  void RubberBandTool::mouseMove(QPoint p, Qt::MouseButton s) {
    // A finished figure no longer follows the mouse, and its stored location stays as it was.
    if (!p_tracking) return;
    p_mouseButton = s;
    p_mouseLoc = (s & Qt::ControlModifier) ? snapMouse(p) : p;

    switch (p_bandingMode) {
      case AngleMode:
      case RotatedRectangleMode:
        // With two points fixed, the mouse supplies what is missing and the figure can be
        // measured; before that there is no angle or rectangle yet.
        if (p_vertices.size() == 2) emit measureChange();
        break;
      case CircleMode:
      case EllipseMode:
      case RectangleMode:
        if (p_vertices.size() == 1) emit measureChange();
        break;
      case LineMode:
        emit measureChange();
        break;
      case PolygonMode:
      case SegmentedLineMode:
        // Dragging with the button down adds a vertex for each new position, which is how
        // irregular outlines are drawn; with the button up the mouse just carries the open end.
        if (p_mouseDown && (p_vertices.isEmpty() || p_vertices.last() != p)) p_vertices.append(p);
        if (p_bandingMode == SegmentedLineMode) emit measureChange();
        break;
    }
    repaintLinked();
  }

  void RubberBandTool::mouseButtonRelease(QPoint p, Qt::MouseButton s) {
    p_mouseLoc = (s & Qt::ControlModifier) ? snapMouse(p) : p;
    p_mouseButton = s;
    if (!accepted(s)) return;
    p_mouseDown = false;

    switch (p_bandingMode) {
      case AngleMode:
        // A fourth release begins the next angle. reset leaves p_mouseLoc alone, so the append
        // below still stores the new point.
        if (p_vertices.size() == 3) reset();
        p_vertices.append(p_mouseLoc);
        p_tracking = true;
        if (p_vertices.size() == 3) {
          p_tracking = false;
          emit bandingComplete();
        }
        break;
      case CircleMode:
      case EllipseMode:
      case LineMode:
      case RectangleMode:
        // Must run before p_tracking is cleared: getFoundVertices adds the mouse point while
        // tracking, and afterwards would return the lone starting vertex.
        p_vertices = getFoundVertices();
        p_tracking = false;
        emit bandingComplete();
        break;
      case RotatedRectangleMode:
        // The first release fixes the first side and keeps tracking, so the opposite side follows
        // the mouse until the second release stores all four corners.
        if (p_vertices.size() == 1) {
          p_vertices.append(p_mouseLoc);
        }
        else if (p_vertices.size() == 2) {
          p_vertices = getFoundVertices();
          p_tracking = false;
          emit bandingComplete();
        }
        break;
      case PolygonMode:
      case SegmentedLineMode:
        break;
    }
    p_doubleClicking = false;
    repaintLinked();
  }

  void RubberBandTool::mouseDoubleClick(QPoint p) {
    p_doubleClicking = true;
    p_mouseLoc = p;
    if (p_bandingMode == PolygonMode || p_bandingMode == SegmentedLineMode) {
      // Ending the tracking is what makes a polygon count as complete, so it has to precede the
      // signal for listeners to find a usable figure.
      p_tracking = false;
      repaint();
      emit bandingComplete();
    }
  }

  // ---------------------------------------------------------------- figures

  bool RubberBandTool::figureComplete() const {
    int n = p_vertices.size();
    switch (p_bandingMode) {
      case AngleMode:
        return (n == 2 && p_tracking) || n == 3;
      case CircleMode:
      case EllipseMode:
      case LineMode:
        return (n == 1 && p_tracking) || n == 2;
      case RectangleMode:
        return (n == 1 && p_tracking) || n == 4;
      case RotatedRectangleMode:
        return (n == 2 && p_tracking) || n == 4;
      case PolygonMode:
        return n > 2 && !p_tracking;
      case SegmentedLineMode:
        return n > 0;
    }
    return false;
  }

  /**
   * The stored vertices, completed from the live mouse location while a
   * figure is being drawn: circles and ellipses as centre and corner,
   * rectangles as their four corners in drawing order.
   */
  QList<QPoint> RubberBandTool::getFoundVertices() {
    QList<QPoint> found = p_vertices;
    // An incomplete figure comes back as its fixed points alone, so callers must check the count
    // before indexing. A finished one is already stored in full.
    if (!figureComplete() || !p_tracking) return found;

    QPoint m = p_mouseLoc;
    switch (p_bandingMode) {
      case AngleMode:
      case LineMode:
      case SegmentedLineMode:
        found.append(m);
        break;
      case RectangleMode: {
        QPoint p0 = found[0];
        found.clear();
        // A start at (10, 10) and a mouse at (60, 50) give (10, 10), (60, 10), (60, 50), (10, 50),
        // so indices 0 and 2 are opposite corners, which figureValid and getRectangle rely on.
        found << p0 << QPoint(m.x(), p0.y()) << m << QPoint(p0.x(), m.y());
        break;
      }
      case RotatedRectangleMode: {
        QPoint fourth;
        // The mouse location is passed by reference and is moved onto the true third corner, so it
        // has to be appended after this call.
        calcRectCorners(found[0], found[1], p_mouseLoc, fourth);
        found.append(p_mouseLoc);
        found.append(fourth);
        break;
      }
      case CircleMode: {
        QPoint p0 = found[0];
        // The horizontal distance alone sets the size, and the vertical one gives just the
        // direction. From (10, 10) to (31, 5), d is 21 / 2 = 10, so the centre is (20, 0) and the
        // corner (30, -10). The corner is built from d, not from the mouse, to keep both half-axes
        // equal.
        int d = std::abs(m.x() - p0.x()) / 2;
        int dx = m.x() >= p0.x() ? d : -d;
        int dy = m.y() >= p0.y() ? d : -d;
        found.clear();
        found << QPoint(p0.x() + dx, p0.y() + dy) << QPoint(p0.x() + 2 * dx, p0.y() + 2 * dy);
        break;
      }
      case EllipseMode: {
        QPoint p0 = found[0];
        QPoint centre((int) (p0.x() + (m.x() - p0.x()) * 0.5),
                      (int) (p0.y() + (m.y() - p0.y()) * 0.5));
        found.clear();
        found << centre << m;
        break;
      }
      case PolygonMode:
        break;
    }
    return found;
  }

  /**
   * The third and fourth corners of a rectangle whose first side runs from
   * p1 to p2 and whose opposite side passes through p3 (the mouse).
   */
  void RubberBandTool::calcRectCorners(QPoint p1, QPoint p2, QPoint &p3, QPoint &p4) {
    double slope = ((double) p2.y() - (double) p1.y()) / ((double) p2.x() - (double) p1.x());
    // Covers tilted sides: a zero slope would make the perpendicular slope t infinite, and a
    // vertical side makes the slope itself infinite, so both are handled apart.
    if (std::fabs(slope) > DBL_EPSILON && slope < DBL_MAX && slope > -DBL_MAX) {
      // Intersects the line through the mouse parallel to the first side with the perpendiculars
      // at p2 and p1. For p1 (0, 0), p2 (10, 10) and the mouse at (20, 10): slope 1, c = -10, t =
      // -1, x3 = 30 / 2 = 15 and x4 = 10 / 2 = 5, so the corners are (15, 5) and (5, -5).
      double c = p3.y() - slope * p3.x();
      double t = -1.0 / slope;
      double x3 = (p2.y() - t * p2.x() - c) / (slope - t);
      double x4 = (p1.y() - t * p1.x() - c) / (slope - t);
      p3 = QPoint((int) x3, (int) (c + slope * x3));
      p4 = QPoint((int) x4, (int) (c + slope * x4));
    }
    else if (std::fabs(slope) < DBL_EPSILON) {
      p3 = QPoint(p2.x(), p3.y());
      p4 = QPoint(p1.x(), p3.y());
    }
    else {
      p3 = QPoint(p3.x(), p2.y());
      p4 = QPoint(p3.x(), p1.y());
    }
  }

  bool RubberBandTool::figureValid() {
    if (!figureComplete()) return false;
    QList<QPoint> v = getFoundVertices();
    switch (p_bandingMode) {
      case AngleMode:
        return v.size() >= 3 && v[0] != v[1] && v[2] != v[1];
      case CircleMode:
      case EllipseMode:
        // Centre and corner must differ on both axes, otherwise a half-axis is zero. A circle
        // dragged one pixel sideways has d = 0 and is rejected here.
        return v.size() >= 2 && v[0].x() != v[1].x() && v[0].y() != v[1].y();
      case LineMode:
        // A nonzero point tolerance lets a click without a drag count as valid, so that
        // figureIsPoint can then report it as a point.
        return v.size() >= 2 && (p_pointTolerance != 0 || v[0] != v[1]);
      case RectangleMode:
        return v.size() >= 4 &&
               (p_pointTolerance != 0 || (v[0].x() != v[2].x() && v[0].y() != v[2].y()));
      case RotatedRectangleMode:
        return v.size() >= 3 && v[0] != v[1] && v[1] != v[2];
      case PolygonMode: {
        // getGeometry returns a new object that the caller owns; the unique_ptr frees it once its
        // existence has answered the question.
        std::unique_ptr<geos::geom::Geometry> g(getGeometry());
        return g != nullptr;
      }
      case SegmentedLineMode:
        return v.size() > 1;
    }
    return false;
  }

  bool RubberBandTool::figureIsPoint() {
    if (!figureValid()) return false;
    QList<QPoint> v = getFoundVertices();
    // The comparison is strict: tolerance 5 accepts distances 0 to 4, and the initial tolerance 0
    // accepts none, so nothing is a point until allowPoints is called.
    if (p_bandingMode == LineMode) return manhattan(v[0], v[1]) < (int) p_pointTolerance;
    if (p_bandingMode == RectangleMode) return manhattan(v[0], v[2]) < (int) p_pointTolerance;
    return false;
  }

  /**
   * The figure as a new GEOS geometry in viewport pixels, owned by the
   * caller; null when the vertex count does not fit the mode, an ellipse has
   * a zero axis, or the result is not valid.
   */
  geos::geom::Geometry *RubberBandTool::getGeometry() {
    QList<QPoint> v = getFoundVertices();
    std::unique_ptr<geos::geom::Geometry> geom;
    try {
      switch (p_bandingMode) {
        case AngleMode:
          if (v.size() == 3) {
            std::vector<std::unique_ptr<geos::geom::LineString> > lines;
            lines.push_back(lineString({v[0], v[1]}));
            lines.push_back(lineString({v[1], v[2]}));
            geom = globalFactory.createMultiLineString(std::move(lines));
          }
          break;
        case LineMode:
          if (v.size() == 2) geom = lineString(v);
          break;
        case SegmentedLineMode:
          if (v.size() >= 2) geom = lineString(v);
          break;
        case RectangleMode:
        case RotatedRectangleMode:
        case PolygonMode:
          if (v.size() >= 3) {
            std::vector<Coordinate> shell;
            for (const QPoint &p : v) shell.emplace_back(p.x(), p.y());
            // The vertices do not repeat the starting point, so it is added to close the ring.
            shell.emplace_back(v[0].x(), v[0].y());
            geom = polygon(std::move(shell));
          }
          break;
        case CircleMode:
        case EllipseMode:
          if (v.size() == 2) {
            double cx = v[0].x(), cy = v[0].y();
            double a = std::abs(v[0].x() - v[1].x());
            double b = std::abs(v[0].y() - v[1].y());
            // Leaves geom null, and also keeps a zero a out of the division in offset.
            if (a == 0 || b == 0) break;
            // Rounding of the 0.2 steps can put the ends a hair past the
            // axis; the radicand is held at zero there.
            auto offset = [=](double x) {
              double r = (1.0 - (x - cx) * (x - cx) / (a * a)) * b * b;
              return std::sqrt(std::max(0.0, r));
            };
            std::vector<Coordinate> shell;
            // Walks the upper half of the outline from left to right and the lower half back, in
            // steps of 0.2 pixel, so the points run round the ring in order. A half-axis of 10
            // gives about 100 points per half.
            for (double x = cx - a; x <= cx + a; x += 0.2) shell.emplace_back(x, cy + offset(x));
            for (double x = cx + a; x >= cx - a; x -= 0.2) shell.emplace_back(x, cy - offset(x));
            shell.push_back(shell.front());
            geom = polygon(std::move(shell));
          }
          break;
      }
      // GEOS can build a polygon whose sides cross, but it is not valid; such a figure is returned
      // as null.
      if (geom && !geom->isValid()) geom.reset();
    }
    catch (const geos::util::GEOSException &) {
      geom.reset();
    }
    // Hands ownership to the caller; until here the unique_ptr frees the geometry on every other
    // way out.
    return geom.release();
  }

  QRect RubberBandTool::getRectangle() {
    if (p_bandingMode == RectangleMode && figureValid()) {
      QList<QPoint> v = getFoundVertices();
      int left = std::min(v[0].x(), v[2].x());
      int right = std::max(v[0].x(), v[2].x());
      int top = std::min(v[0].y(), v[2].y());
      int bottom = std::max(v[0].y(), v[2].y());
      // Uses width and height, unlike cubePixels: corners at x = 10 and 60 give a width of 50, and
      // QRect::right() is then 59.
      return QRect(left, top, right - left, bottom - top);
    }
    QMessageBox::information(qobject_cast<QWidget *>(parent()), "Error",
                             "**PROGRAMMER ERROR** Invalid Rectangle", QMessageBox::Ok);
    return QRect();
  }

  //! The angle at the second vertex, 0 to pi; 0 outside angle mode or before three vertices.
  double RubberBandTool::getAngleMeasure() {
    if (p_bandingMode != AngleMode) return 0.0;
    QList<QPoint> v = getFoundVertices();
    if (v.size() < 3) return 0.0;
    double a1 = std::atan2((double) (v[0].y() - v[1].y()), (double) (v[0].x() - v[1].x()));
    double a2 = std::atan2((double) (v[2].y() - v[1].y()), (double) (v[2].x() - v[1].x()));
    // The difference of two atan2 results can lie on either side of zero, so it is brought into
    // one turn and then folded at pi. Arms along +x and +y give 0 - pi/2, which becomes 3pi/2 and
    // finally pi/2, whichever arm was drawn first.
    double r = a1 - a2;
    while (r < 0) r += 2 * M_PI;
    while (r > 2 * M_PI) r -= 2 * M_PI;
    if (r > M_PI) r = 2 * M_PI - r;
    return r;
  }

  // ---------------------------------------------------------------- painting

  void RubberBandTool::paintVerticesConnected(QPainter *painter) {
    for (int i = 1; i < p_vertices.size(); i++) painter->drawLine(p_vertices[i - 1], p_vertices[i]);
    // While tracking, one more line joins the last fixed vertex to the mouse.
    if (p_tracking && !p_vertices.isEmpty()) painter->drawLine(p_vertices.last(), p_mouseLoc);
  }

  void RubberBandTool::paintRectangle(QPoint a, QPoint b, QPainter *painter) {
    painter->drawLine(a.x(), a.y(), b.x(), a.y());
    painter->drawLine(b.x(), a.y(), b.x(), b.y());
    painter->drawLine(b.x(), b.y(), a.x(), b.y());
    painter->drawLine(a.x(), b.y(), a.x(), a.y());
  }

  void RubberBandTool::paintCross(QPoint p, QPainter *painter) {
    painter->drawLine(p.x() - 10, p.y() - 10, p.x() + 10, p.y() + 10);
    painter->drawLine(p.x() - 10, p.y() + 10, p.x() + 10, p.y() - 10);
  }

  void RubberBandTool::paintViewport(MdiCubeViewport *vp, QPainter *painter) {
    // Viewports that are not linked with the current one get no figure, even if asked to paint.
    if (!drawsOn(vp)) return;
    QPen red(QColor(255, 0, 0, 255), 1, Qt::SolidLine);
    QPen green(QColor(0, 255, 0, 255), 1, Qt::SolidLine);
    painter->setPen(red);

    switch (p_bandingMode) {
      case AngleMode:
      case SegmentedLineMode:
        paintVerticesConnected(painter);
        break;
      case LineMode:
        // A line too short to see is marked with a cross, but not before the button is released.
        if (figureIsPoint() && !p_tracking) paintCross(p_vertices[0], painter);
        else paintVerticesConnected(painter);
        break;
      case RectangleMode:
        if (figureIsPoint() && !p_tracking) {
          paintCross(p_vertices[0], painter);
        }
        else if (p_tracking && !p_vertices.isEmpty()) {
          paintRectangle(p_vertices[0], p_mouseLoc, painter);
        }
        else if (!p_vertices.isEmpty()) {
          paintVerticesConnected(painter);
          // The stored corners run round the rectangle, so joining the last to the first draws the
          // fourth side.
          painter->drawLine(p_vertices.last(), p_vertices[0]);
        }
        break;
      case RotatedRectangleMode:
        if (p_vertices.size() == 2) {
          // The mouse location becomes the third corner, so that the live
          // side drawn below runs from the second vertex to that corner.
          QPoint fourth;
          calcRectCorners(p_vertices[0], p_vertices[1], p_mouseLoc, fourth);
          painter->drawLine(p_mouseLoc, fourth);
          painter->drawLine(fourth, p_vertices[0]);
        }
        else if (p_vertices.size() == 4) {
          // The three other sides come from paintVerticesConnected below.
          painter->drawLine(p_vertices[0], p_vertices[3]);
        }
        paintVerticesConnected(painter);
        // Drawn last so that green covers the red line on the same pixels; the pen is then set
        // back to red.
        if (p_markFirstSide) {
          painter->setPen(green);
          if (p_vertices.size() >= 2) painter->drawLine(p_vertices[0], p_vertices[1]);
          else if (p_vertices.size() == 1) painter->drawLine(p_vertices[0], p_mouseLoc);
          painter->setPen(red);
        }
        break;
      case PolygonMode:
        paintVerticesConnected(painter);
        // The closing side appears once tracking has ended; an open polygon shows its loose end at
        // the mouse instead.
        if (!p_tracking && !p_vertices.isEmpty()) painter->drawLine(p_vertices.last(), p_vertices[0]);
        break;
      case CircleMode:
      case EllipseMode:
        if (!p_vertices.isEmpty()) {
          QList<QPoint> v = getFoundVertices();
          if (v.size() < 2) break;
          QPoint c = v[0], k = v[1];
          // Mirrors the corner through the centre to get the bounding box: centre (20, 20) and
          // corner (30, 30) give a box at (10, 10) that is 20 wide and 20 high.
          painter->drawEllipse(QRect(c.x() - (k.x() - c.x()), c.y() - (k.y() - c.y()),
                                     2 * (k.x() - c.x()), 2 * (k.y() - c.y())));
        }
        break;
    }
  }
}
