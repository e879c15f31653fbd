#ifndef WorldMapper_h
#define WorldMapper_h

namespace Orva {

  /**
   * Converts between projection coordinates (meters) and world coordinates,
   * such as the samples and lines of a map-projected cube. A Projection owns
   * the mapper installed in it.
   */
  class WorldMapper {
    public:
      WorldMapper();
      virtual ~WorldMapper();

      //! The projection x of a world x.
      virtual double ProjectionX(double worldX) const = 0;
      //! The projection y of a world y.
      virtual double ProjectionY(double worldY) const = 0;
      //! The world x of a projection x.
      virtual double WorldX(double projectionX) const = 0;
      //! The world y of a projection y.
      virtual double WorldY(double projectionY) const = 0;
      //! Meters per world unit; 1 unless a mapper says otherwise.
      virtual double Resolution() const;

    private:
      WorldMapper(WorldMapper const &) = delete;
      WorldMapper &operator=(WorldMapper const &) = delete;
  };
}

#endif
