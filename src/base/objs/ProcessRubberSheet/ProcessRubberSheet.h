#ifndef ProcessRubberSheet_h
#define ProcessRubberSheet_h

#include <deque>
#include <vector>

#include "Process.h"

namespace Orva {
  class Interpolator;
  class Portal;
  class TileManager;
  class Transform;

  /**
   * Resamples one input cube into one output cube through a backward
   * Transform and an Interpolator.
   *
   * The output is walked in square tiles. Within a tile the transformation
   * is approximated by bilinear fits over a breadth-first quad tree: a quad
   * whose four corners map and whose fitted centre lies within half a pixel
   * of the transformed centre is filled from the fit; other quads are split
   * down to the minimum quad size and then transformed pixel by pixel. A
   * tile size of 2 transforms every output pixel individually.
   *
   * Without a band-change callback the geometry of a tile position is
   * computed once and reused for all bands; with one, the callback is told
   * of each new band and the geometry is computed for every tile.
   */
  class ProcessRubberSheet : public Process {
    public:
      ProcessRubberSheet();
      ~ProcessRubberSheet();

      void StartProcess(Transform &trans, Interpolator &interp);

      void BandChange(void (*funct)(const int band));

      void SetTileSize(int size);
      void SetMinimumQuadSize(int size);
      void SetForcedPoint(double sample, double line);

      //! Edge of the square output tiles and of the first quad of a tile.
      int TileSize() const {
        return p_startQuadSize;
      }
      //! Line extent below which a quad is filled pixel by pixel.
      int MinimumQuadSize() const {
        return p_endQuadSize;
      }

      //! A rectangle of the current output tile, inclusive, in output coordinates.
      class Quad {
        public:
          int slineTile;  //!< first line of the tile (origin of the map rows)
          int ssampTile;  //!< first sample of the tile (origin of the map columns)
          int sline;      //!< start line
          int ssamp;      //!< start sample
          int eline;      //!< end line
          int esamp;      //!< end sample
      };

    private:
      //! The quads still to do; owns them. Taken from the front, appended at the back.
      typedef std::deque<Quad *> QuadQueue;
      //! Rows (line offsets in the tile) of columns (sample offsets).
      typedef std::vector< std::vector<double> > TileMap;

      void QuadTree(TileManager &otile, Portal &iportal, Transform &trans,
                    Interpolator &interp, bool useLastTileMap);
      void ProcessQuad(QuadQueue &quadList, Transform &trans,
                       TileMap &lineMap, TileMap &sampMap);
      void SplitQuad(QuadQueue &quadList);
      void SlowQuad(QuadQueue &quadList, Transform &trans,
                    TileMap &lineMap, TileMap &sampMap);
      void SlowGeom(TileManager &otile, Portal &iportal, Transform &trans,
                    Interpolator &interp);
      bool TestLine(Transform &trans, int ssamp, int esamp, int sline, int eline,
                    int increment);
      double Det3x3(double m[3][3]);
      double Det4x4(double m[4][4]);

      void splitOrFill(QuadQueue &quadList, Transform &trans,
                       TileMap &lineMap, TileMap &sampMap);
      void interpolate(TileManager &otile, int index, double samp, double line,
                       Portal &iportal, Interpolator &interp);
      template <class Position>
      void interpolateTile(TileManager &otile, Portal &iportal, Interpolator &interp,
                           Position position);
      bool insideInput(double samp, double line) const;

      struct Run;

      void (*p_bandChangeFunct)(const int band);  //!< null, or told of each new band
      TileMap p_sampMap;    //!< input sample of each pixel of the current tile
      TileMap p_lineMap;    //!< input line of each pixel, Null where it does not map
      double p_forceSamp;   //!< forced output sample, Null when unset
      double p_forceLine;   //!< forced output line, Null when unset
      int p_startQuadSize;  //!< tile size
      int p_endQuadSize;    //!< minimum quad size
      Run *p_run;           //!< input and output buffering of a running StartProcess
  };
}

#endif
