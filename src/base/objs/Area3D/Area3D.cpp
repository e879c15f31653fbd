#include "Area3D.h"

#include "Distance.h"
#include "iException.h"
#include "iString.h"

namespace Orva {

  namespace {
    //! The coordinate, or an invalid displacement when it is unset.
    Displacement valueOf(std::optional<Displacement> const &coordinate) {
      return coordinate ? *coordinate : Displacement();
    }

    //! The size from start to end; invalid when either is unset.
    Distance sizeOf(std::optional<Displacement> const &start,
                    std::optional<Displacement> const &end) {
      if (!start || !end) {
        return Distance();
      }
      return Distance(end->GetMeters() - start->GetMeters(), Distance::Meters);
    }

    /**
     * Equality of two coordinates by their signed values: unset equals
     * unset, and a coordinate of -5 m differs from one of 5 m.
     */
    bool sameCoordinate(std::optional<Displacement> const &a,
                        std::optional<Displacement> const &b) {
      if (!a || !b) {
        return !a && !b;
      }
      return a->GetMeters() == b->GetMeters();
    }
  }

  //! A box with all six coordinates unset.
  Area3D::Area3D() {
  }

  /**
   * A box from a start corner and its sizes; an invalid size leaves the end
   * of that axis unset.
   */
  Area3D::Area3D(Displacement const &startX, Displacement const &startY,
                 Displacement const &startZ, Distance const &width, Distance const &height,
                 Distance const &depth) {
    setArea(startX, startY, startZ, startX + Displacement(width),
            startY + Displacement(height), startZ + Displacement(depth));
  }

  //! A box between two corners.
  Area3D::Area3D(Displacement const &startX, Displacement const &startY,
                 Displacement const &startZ, Displacement const &endX,
                 Displacement const &endY, Displacement const &endZ) {
    setArea(startX, startY, startZ, endX, endY, endZ);
  }

  Area3D::~Area3D() {
  }

  Displacement Area3D::getStartX() const {
    return valueOf(m_startX);
  }

  Displacement Area3D::getStartY() const {
    return valueOf(m_startY);
  }

  Displacement Area3D::getStartZ() const {
    return valueOf(m_startZ);
  }

  Distance Area3D::getWidth() const {
    return sizeOf(m_startX, m_endX);
  }

  Distance Area3D::getHeight() const {
    return sizeOf(m_startY, m_endY);
  }

  Distance Area3D::getDepth() const {
    return sizeOf(m_startZ, m_endZ);
  }

  Displacement Area3D::getEndX() const {
    return valueOf(m_endX);
  }

  Displacement Area3D::getEndY() const {
    return valueOf(m_endY);
  }

  Displacement Area3D::getEndZ() const {
    return valueOf(m_endZ);
  }

  //! True when all six coordinates are set.
  bool Area3D::isValid() const {
    return m_startX && m_startY && m_startZ && m_endX && m_endY && m_endZ;
  }

  void Area3D::setStartX(Displacement const &startX) {
    setArea(startX, getStartY(), getStartZ(), getEndX(), getEndY(), getEndZ());
  }

  void Area3D::setStartY(Displacement const &startY) {
    setArea(getStartX(), startY, getStartZ(), getEndX(), getEndY(), getEndZ());
  }

  void Area3D::setStartZ(Displacement const &startZ) {
    setArea(getStartX(), getStartY(), startZ, getEndX(), getEndY(), getEndZ());
  }

  //! Moves the box along X so that it starts at startX, keeping its width.
  void Area3D::moveStartX(Displacement const &startX) {
    Displacement deltaX = startX - getStartX();
    setArea(startX, getStartY(), getStartZ(), getEndX() + deltaX, getEndY(), getEndZ());
  }

  //! Moves the box along Y so that it starts at startY, keeping its height.
  void Area3D::moveStartY(Displacement const &startY) {
    Displacement deltaY = startY - getStartY();
    setArea(getStartX(), startY, getStartZ(), getEndX(), getEndY() + deltaY, getEndZ());
  }

  //! Moves the box along Z so that it starts at startZ, keeping its depth.
  void Area3D::moveStartZ(Displacement const &startZ) {
    Displacement deltaZ = startZ - getStartZ();
    setArea(getStartX(), getStartY(), startZ, getEndX(), getEndY(), getEndZ() + deltaZ);
  }

  //! Sets the end of X to the start plus the width.
  void Area3D::setWidth(Distance const &width) {
    setArea(getStartX(), getStartY(), getStartZ(), getStartX() + Displacement(width),
            getEndY(), getEndZ());
  }

  //! Sets the end of Y to the start plus the height.
  void Area3D::setHeight(Distance const &height) {
    setArea(getStartX(), getStartY(), getStartZ(), getEndX(),
            getStartY() + Displacement(height), getEndZ());
  }

  //! Sets the end of Z to the start plus the depth.
  void Area3D::setDepth(Distance const &depth) {
    setArea(getStartX(), getStartY(), getStartZ(), getEndX(), getEndY(),
            getStartZ() + Displacement(depth));
  }

  void Area3D::setEndX(Displacement const &endX) {
    setArea(getStartX(), getStartY(), getStartZ(), endX, getEndY(), getEndZ());
  }

  void Area3D::setEndY(Displacement const &endY) {
    setArea(getStartX(), getStartY(), getStartZ(), getEndX(), endY, getEndZ());
  }

  void Area3D::setEndZ(Displacement const &endZ) {
    setArea(getStartX(), getStartY(), getStartZ(), getEndX(), getEndY(), endZ);
  }

  //! Moves the box along X so that it ends at endX, keeping its width.
  void Area3D::moveEndX(Displacement const &endX) {
    Displacement deltaX = endX - getEndX();
    setArea(getStartX() + deltaX, getStartY(), getStartZ(), endX, getEndY(), getEndZ());
  }

  //! Moves the box along Y so that it ends at endY, keeping its height.
  void Area3D::moveEndY(Displacement const &endY) {
    Displacement deltaY = endY - getEndY();
    setArea(getStartX(), getStartY() + deltaY, getStartZ(), getEndX(), endY, getEndZ());
  }

  //! Moves the box along Z so that it ends at endZ, keeping its depth.
  void Area3D::moveEndZ(Displacement const &endZ) {
    Displacement deltaZ = endZ - getEndZ();
    setArea(getStartX(), getStartY(), getStartZ() + deltaZ, getEndX(), getEndY(), endZ);
  }

  //! Sets X to run from startX over the width.
  void Area3D::setXDimension(Displacement const &startX, Distance const &width) {
    setArea(startX, getStartY(), getStartZ(), startX + Displacement(width), getEndY(),
            getEndZ());
  }

  //! Sets Y to run from startY over the height.
  void Area3D::setYDimension(Displacement const &startY, Distance const &height) {
    setArea(getStartX(), startY, getStartZ(), getEndX(), startY + Displacement(height),
            getEndZ());
  }

  //! Sets Z to run from startZ over the depth.
  void Area3D::setZDimension(Displacement const &startZ, Distance const &depth) {
    setArea(getStartX(), getStartY(), startZ, getEndX(), getEndY(),
            startZ + Displacement(depth));
  }

  /**
   * The overlap of the two boxes, or an empty box when they do not overlap
   * on some axis or either has an unset coordinate. Boxes that only touch
   * give a box of zero size on that axis. Nothing is raised, and the calling
   * thread's error list is left as it was.
   */
  Area3D Area3D::intersect(Area3D const &otherArea) const {
    if (!isValid() || !otherArea.isValid()) {
      return Area3D();
    }

    Displacement start[3], end[3];
    Displacement const mine[6] = {getStartX(), getStartY(), getStartZ(),
                                  getEndX(), getEndY(), getEndZ()};
    Displacement const theirs[6] = {otherArea.getStartX(), otherArea.getStartY(),
                                    otherArea.getStartZ(), otherArea.getEndX(),
                                    otherArea.getEndY(), otherArea.getEndZ()};
    for (int axis = 0; axis < 3; axis++) {
      start[axis] = (theirs[axis] > mine[axis]) ? theirs[axis] : mine[axis];
      end[axis] = (theirs[axis + 3] < mine[axis + 3]) ? theirs[axis + 3] : mine[axis + 3];
      if (start[axis] > end[axis]) {
        return Area3D();
      }
    }

    return Area3D(start[0], start[1], start[2], end[0], end[1], end[2]);
  }

  /**
   * True when both boxes have the same coordinates set and those hold the
   * same signed values.
   */
  bool Area3D::operator==(Area3D const &otherArea) const {
    return sameCoordinate(m_startX, otherArea.m_startX) &&
           sameCoordinate(m_startY, otherArea.m_startY) &&
           sameCoordinate(m_startZ, otherArea.m_startZ) &&
           sameCoordinate(m_endX, otherArea.m_endX) &&
           sameCoordinate(m_endY, otherArea.m_endY) &&
           sameCoordinate(m_endZ, otherArea.m_endZ);
  }

  bool Area3D::operator!=(Area3D const &otherArea) const {
    return !(*this == otherArea);
  }

  /**
   * Replaces all six coordinates. Invalid arguments leave their coordinate
   * unset. A set start beyond its set end is rejected with the first
   * inverted axis (X, then Y, then Z), and the box then keeps its old
   * coordinates.
   */
  void Area3D::setArea(Displacement const &startX, Displacement const &startY,
                       Displacement const &startZ, Displacement const &endX,
                       Displacement const &endY, Displacement const &endZ) {
    Displacement const *starts[3] = {&startX, &startY, &startZ};
    Displacement const *ends[3] = {&endX, &endY, &endZ};
    char const *axisNames[3] = {"X", "Y", "Z"};

    for (int axis = 0; axis < 3; axis++) {
      Displacement const &start = *starts[axis];
      Displacement const &end = *ends[axis];
      if (start.Valid() && end.Valid() && start > end) {
        iString msg = iString("Cannot have a 3D area with inverted ") + axisNames[axis] +
                      " coordinates of [" + iString(start.GetMeters(), 14) +
                      " meters] to [" + iString(end.GetMeters(), 14) + " meters]";
        throw iException::Message(iException::ProgrammerError, msg, "Area3D", __LINE__);
      }
    }

    auto keep = [](Displacement const &value) {
      return value.Valid() ? std::optional<Displacement>(value) : std::nullopt;
    };
    m_startX = keep(startX);
    m_startY = keep(startY);
    m_startZ = keep(startZ);
    m_endX = keep(endX);
    m_endY = keep(endY);
    m_endZ = keep(endZ);
  }
}
