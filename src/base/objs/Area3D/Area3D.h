#ifndef Area3D_h
#define Area3D_h

#include <optional>

#include "Displacement.h"

namespace Orva {
  class Distance;

  /**
   * An axis-aligned box in three dimensions between a start corner and an
   * end corner.
   *
   * Each of the six coordinates may be unset. On every axis where both are
   * set the start never lies beyond the end; a box of zero size is allowed.
   * Every modifier rebuilds the box through setArea, which checks the new
   * corners before it stores anything, so a rejected change leaves the box as
   * it was.
   */
  class Area3D {
    public:
      Area3D();
      Area3D(Displacement const &startX, Displacement const &startY,
             Displacement const &startZ, Distance const &width, Distance const &height,
             Distance const &depth);
      Area3D(Displacement const &startX, Displacement const &startY,
             Displacement const &startZ, Displacement const &endX,
             Displacement const &endY, Displacement const &endZ);
      Area3D(Area3D const &areaToCopy) = default;
      virtual ~Area3D();

      Displacement getStartX() const;
      Displacement getStartY() const;
      Displacement getStartZ() const;
      Distance getWidth() const;
      Distance getHeight() const;
      Distance getDepth() const;
      Displacement getEndX() const;
      Displacement getEndY() const;
      Displacement getEndZ() const;

      bool isValid() const;

      void setStartX(Displacement const &startX);
      void setStartY(Displacement const &startY);
      void setStartZ(Displacement const &startZ);
      void moveStartX(Displacement const &startX);
      void moveStartY(Displacement const &startY);
      void moveStartZ(Displacement const &startZ);
      void setWidth(Distance const &width);
      void setHeight(Distance const &height);
      void setDepth(Distance const &depth);
      void setEndX(Displacement const &endX);
      void setEndY(Displacement const &endY);
      void setEndZ(Displacement const &endZ);
      void moveEndX(Displacement const &endX);
      void moveEndY(Displacement const &endY);
      void moveEndZ(Displacement const &endZ);
      void setXDimension(Displacement const &startX, Distance const &width);
      void setYDimension(Displacement const &startY, Distance const &height);
      void setZDimension(Displacement const &startZ, Distance const &depth);

      Area3D intersect(Area3D const &otherArea) const;

      bool operator==(Area3D const &otherArea) const;
      bool operator!=(Area3D const &otherArea) const;
      Area3D &operator=(Area3D const &areaToCopy) = default;

    protected:
      virtual void setArea(Displacement const &startX, Displacement const &startY,
                           Displacement const &startZ, Displacement const &endX,
                           Displacement const &endY, Displacement const &endZ);

    private:
      std::optional<Displacement> m_startX;
      std::optional<Displacement> m_startY;
      std::optional<Displacement> m_startZ;
      std::optional<Displacement> m_endX;
      std::optional<Displacement> m_endY;
      std::optional<Displacement> m_endZ;
  };
}

#endif
