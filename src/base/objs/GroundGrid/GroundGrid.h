#ifndef GroundGrid_h
#define GroundGrid_h

namespace Orva {
  class Angle;
  class Latitude;
  class Longitude;
  class Progress;
  class PvlGroup;
  class UniversalGroundMap;

  /**
   * A latitude and longitude grid over an image, as a raster of bits, one
   * per image pixel, set where a grid line passes. Lines are walked on the
   * ground in small angular steps; each step is mapped to a pixel through a
   * universal ground map and consecutive pixels are joined by straight
   * segments. Latitude and longitude lines share one raster, or have one each.
   *
   * Pixel (x, y), 0-based, is bit x + y * width of one continuous bit string
   * (least significant bit first within each byte; rows are not padded).
   * The ground map belongs to the caller and must outlive the grid.
   */
  class GroundGrid {
    public:
      GroundGrid(UniversalGroundMap *gmap, bool splitLatLon, unsigned int width,
                 unsigned int height);
      virtual ~GroundGrid();

      GroundGrid(GroundGrid const &) = delete;
      GroundGrid &operator=(GroundGrid const &) = delete;

      void CreateGrid(Latitude baseLat, Longitude baseLon, Angle latInc, Angle lonInc,
                      Progress *progress = 0);
      void CreateGrid(Latitude baseLat, Longitude baseLon, Angle latInc, Angle lonInc,
                      Progress *progress, Angle latRes, Angle lonRes);

      void SetGroundLimits(Latitude minLat, Longitude minLon, Latitude maxLat,
                           Longitude maxLon);
      void WalkBoundary();

      bool PixelOnGrid(int x, int y);
      bool PixelOnGrid(int x, int y, bool latGrid);

      virtual bool GetXY(Latitude lat, Longitude lon, unsigned int &x, unsigned int &y);

      void DrawLineOnGrid(unsigned int x1, unsigned int y1, unsigned int x2, unsigned int y2,
                          bool isLatLine = true);
      void SetGridBit(unsigned int x, unsigned int y, bool latGrid);
      bool GetGridBit(unsigned int x, unsigned int y, bool latGrid);

    private:
      void release();
      void clearRasters();
      unsigned char *raster(bool latGrid, const char *operation);
      Latitude latitudeAt(Angle const &planetocentric) const;
      double groupDegrees(Angle const &planetocentric) const;
      void walkLatitude(Latitude const &lat, Angle const &step);
      void walkLongitude(Longitude const &lon, Angle const &step);

      unsigned char *p_gridBits;     //!< combined raster, when not split
      unsigned char *p_latLineBits;  //!< latitude lines, when split
      unsigned char *p_lonLineBits;  //!< longitude lines, when split
      unsigned int p_width;          //!< raster width (image samples)
      unsigned int p_height;         //!< raster height (image lines)
      unsigned int p_gridBytes;      //!< bytes of each raster
      UniversalGroundMap *p_groundMap;  //!< not owned
      Latitude *p_minLatitude;       //!< owned limits
      Longitude *p_minLongitude;
      Latitude *p_maxLatitude;
      Longitude *p_maxLongitude;
      PvlGroup *p_mappingGroup;      //!< owned copy describing the target
      double p_defaultStep;          //!< default drawing step (degrees)
      bool p_gridDrawn;              //!< CreateGrid has drawn; the next one clears first
  };
}

#endif
