#include "ProcessRubberSheet.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "Brick.h"
#include "Cube.h"
#include "iException.h"
#include "iString.h"
#include "Interpolator.h"
#include "Portal.h"
#include "Progress.h"
#include "SpecialPixel.h"
#include "TileManager.h"
#include "Transform.h"

namespace Orva {

  namespace {
    //! Deletes the quads left in a queue when a quad tree ends early (an error).
    class QueueGuard {
      public:
        explicit QueueGuard(std::deque<ProcessRubberSheet::Quad *> &queue) : m_queue(queue) {
        }
        ~QueueGuard() {
          for (ProcessRubberSheet::Quad *q : m_queue) delete q;
          m_queue.clear();
        }
      private:
        std::deque<ProcessRubberSheet::Quad *> &m_queue;
    };

    /**
     * The most input pixels held at once for the interpolation windows, and
     * the most output pixels held for rows of tiles not yet written.
     */
    const double regionPixelLimit = 4.0 * 1024 * 1024;
    const long long stripPixelLimit = 2LL * 1024 * 1024;

    //! floor(value) of a value already known to lie within the range of int.
    inline int floorOf(double value) {
      int whole = (int) value;
      return (value < whole) ? whole - 1 : whole;
    }

    //! Whether floor(value) is a cube coordinate, as a portal accepts it.
    inline bool isCoordinate(double value) {
      return value >= (double) INT_MIN && value < (double) INT_MAX + 1.0;
    }

    /**
     * A rectangle of one band of the input cube, read with one cube read,
     * from which the interpolation windows of many output pixels are taken.
     * Its pixels are those a portal read at the same place gets: the cube's
     * values, and Null outside the cube.
     */
    class InputRegion {
      public:
        explicit InputRegion(Cube &cube) : m_cube(cube) {
        }

        /**
         * Makes the region hold the pixels from (s0, l0) to (s1, l1) of band,
         * reading it anew when it does not. A new region spans the whole
         * width of the cube when that stays within the limit, and reaches on
         * in the direction the requests move, so that the tiles that follow
         * find their windows already there.
         */
        void cover(int band, int s0, int l0, int s1, int l1) {
          if (m_brick && band == m_band && s0 >= m_s0 && s1 <= m_s1 &&
              l0 >= m_l0 && l1 <= m_l1) {
            return;
          }
          bool upwards = m_brick && band == m_band && l0 < m_l0;

          long long ns = m_cube.getSampleCount();
          long long nl = m_cube.getLineCount();
          long long rs0 = s0, rs1 = s1, rl0 = l0, rl1 = l1;
          long long height = rl1 - rl0 + 1;
          long long wideS0 = std::min<long long>(rs0, 1);
          long long wideS1 = std::max<long long>(rs1, ns);
          if ((double) (wideS1 - wideS0 + 1) * (double) height <= regionPixelLimit) {
            rs0 = wideS0;
            rs1 = wideS1;
          }
          long long width = rs1 - rs0 + 1;
          long long room = (long long) (regionPixelLimit / (double) width) - height;
          long long extra = std::max<long long>(0, std::min(room, std::max(height, 16LL)));
          if (upwards) {
            rl0 = std::max(rl0 - extra, std::min<long long>(rl0, 1));
          }
          else {
            rl1 = std::min(rl1 + extra, std::max<long long>(rl1, nl));
          }

          m_brick.reset();
          std::unique_ptr<Brick> brick(new Brick((int) width, (int) (rl1 - rl0 + 1), 1,
                                                 m_cube.getPixelType()));
          brick->SetBasePosition((int) rs0, (int) rl0, band);
          m_cube.read(*brick);
          m_brick = std::move(brick);
          m_band = band;
          m_s0 = (int) rs0;
          m_s1 = (int) rs1;
          m_l0 = (int) rl0;
          m_l1 = (int) rl1;
          m_width = (int) width;
        }

        //! Copies the window of samples x lines pixels whose first pixel is (s, l).
        void window(int s, int l, int samples, int lines, double *out) const {
          const double *row = m_brick->DoubleBuffer() +
                              ((long long) (l - m_l0) * m_width + (s - m_s0));
          for (int i = 0; i < lines; i++, row += m_width) {
            for (int j = 0; j < samples; j++) *out++ = row[j];
          }
        }

      private:
        Cube &m_cube;
        std::unique_ptr<Brick> m_brick;  //!< the region, null before the first read
        int m_band = 0;
        int m_s0 = 0, m_s1 = -1, m_l0 = 0, m_l1 = -1;
        int m_width = 0;
    };


    /**
     * Output tiles gathered into rows of tiles, one row per band, each
     * written with one cube write once all its tiles are there. Every pixel
     * is written as the tile write would write it, those past the cube's
     * edges included. Tiles of a row not yet complete when a run ends early
     * are written one by one.
     */
    class OutputRows {
      public:
        OutputRows(Cube &cube, int tileSize) :
            m_cube(cube), m_tileSize(tileSize),
            m_tilesPerRow((cube.getSampleCount() - 1) / tileSize + 1) {
          long long width = (long long) m_tilesPerRow * tileSize;
          long long pixels = width * tileSize * cube.getBandCount();
          if (pixels > stripPixelLimit) return;
          m_rows.resize(cube.getBandCount());
          for (Row &row : m_rows) {
            row.brick.reset(new Brick((int) width, tileSize, 1, cube.getPixelType()));
          }
        }

        //! Takes a computed tile; writes it, or its row once that is complete.
        void put(TileManager &tile) {
          if (m_rows.empty()) {
            m_cube.write(tile);
            return;
          }
          Row &row = m_rows[tile.Band() - 1];
          if (row.tiles > 0 && row.line != tile.Line()) writeTilesOf(row, tile);
          row.line = tile.Line();
          Brick &brick = *row.brick;
          int width = brick.SampleDimension();
          int column = tile.Sample() - 1;
          for (int i = 0; i < m_tileSize; i++) {
            std::memcpy(brick.DoubleBuffer() + (long long) i * width + column,
                        tile.DoubleBuffer() + (long long) i * m_tileSize,
                        sizeof(double) * m_tileSize);
          }
          row.first = (row.tiles == 0) ? tile.Sample() : row.first;
          row.tiles++;
          if (row.tiles == m_tilesPerRow) {
            brick.SetBasePosition(1, row.line, tile.Band());
            row.tiles = 0;
            m_cube.write(brick);
          }
        }

        //! Writes, one by one, the tiles of rows not yet complete.
        void finish(TileManager &tile) {
          for (Row &row : m_rows) {
            if (row.tiles > 0) writeTilesOf(row, tile);
          }
        }

      private:
        struct Row {
          std::unique_ptr<Brick> brick;
          int line = 0;   //!< first cube line of the row
          int first = 0;  //!< first sample of its first tile
          int tiles = 0;  //!< tiles held, from the first sample on
        };

        //! Writes the tiles a row holds through the tile buffer, in their order.
        void writeTilesOf(Row &row, TileManager &tile) {
          int band = (int) (&row - m_rows.data()) + 1;
          int tileRow = (row.line - 1) / m_tileSize;
          int firstColumn = (row.first - 1) / m_tileSize;
          int width = row.brick->SampleDimension();
          int count = row.tiles;
          row.tiles = 0;
          for (int t = 0; t < count; t++) {
            tile.SetTile(tileRow * m_tilesPerRow + firstColumn + t + 1, band);
            int column = tile.Sample() - 1;
            for (int i = 0; i < m_tileSize; i++) {
              std::memcpy(tile.DoubleBuffer() + (long long) i * m_tileSize,
                          row.brick->DoubleBuffer() + (long long) i * width + column,
                          sizeof(double) * m_tileSize);
            }
            m_cube.write(tile);
          }
        }

        Cube &m_cube;
        int m_tileSize;
        int m_tilesPerRow;
        std::vector<Row> m_rows;  //!< one per band; empty when rows would take too much memory
    };
  }


  //! The buffering of one StartProcess.
  struct ProcessRubberSheet::Run {
    Run(Cube &in, Cube &out, int tileSize) : input(in), output(out, tileSize) {
    }
    InputRegion input;
    OutputRows output;
  };


  //! No callback, empty maps, no forced point, tiles of 128, quads down to 8.
  ProcessRubberSheet::ProcessRubberSheet() :
    p_bandChangeFunct(NULL), p_forceSamp(Null), p_forceLine(Null),
    p_startQuadSize(128), p_endQuadSize(8), p_run(NULL) {
  }


  ProcessRubberSheet::~ProcessRubberSheet() {
  }


  /**
   * Sets the callback told of the band before the first tile of each band.
   * With a callback the geometry is computed for every tile, as the
   * transformation may depend on the band.
   */
  void ProcessRubberSheet::BandChange(void (*funct)(const int band)) {
    p_bandChangeFunct = funct;
  }


  /**
   * Sets the edge of the square output tiles (default 128); 2 selects the
   * pixel-by-pixel mode. Below 1 is refused.
   */
  void ProcessRubberSheet::SetTileSize(int size) {
    if (size < 1) {
      std::string msg = "Invalid tile size [" + iString(size) + "]; it must be at least 1";
      throw iException::Message(iException::ProgrammerError, msg, "ProcessRubberSheet", __LINE__);
    }
    p_startQuadSize = size;
  }


  /**
   * Sets the line extent below which a quad is filled pixel by pixel instead
   * of split (default 8). Below 1 is refused: a one-line quad would split into
   * empty quads for ever.
   */
  void ProcessRubberSheet::SetMinimumQuadSize(int size) {
    if (size < 1) {
      std::string msg = "Invalid minimum quad size [" + iString(size) +
                        "]; it must be at least 1";
      throw iException::Message(iException::ProgrammerError, msg, "ProcessRubberSheet", __LINE__);
    }
    p_endQuadSize = size;
  }


  /**
   * Sets the output position around which the quad tree always descends to
   * single pixels when a quad maps at none of its corners; it takes effect
   * only when neither coordinate is Null.
   */
  void ProcessRubberSheet::SetForcedPoint(double sample, double line) {
    p_forceSamp = sample;
    p_forceLine = line;
  }


  /**
   * Resamples the one input cube into the one output cube: every output pixel
   * gets the interpolated input value at the position the transformation
   * gives, or Null where it gives none.
   */
  void ProcessRubberSheet::StartProcess(Transform &trans, Interpolator &interp) {
    if (p_inputCubes.size() != 1) {
      std::string msg = "You must specify exactly one input cube";
      throw iException::Message(iException::ProgrammerError, msg, "ProcessRubberSheet", __LINE__);
    }
    if (p_outputCubes.size() != 1) {
      std::string msg = "You must specify exactly one output cube";
      throw iException::Message(iException::ProgrammerError, msg, "ProcessRubberSheet", __LINE__);
    }

    p_sampMap.assign(p_startQuadSize, std::vector<double>(p_startQuadSize, 0.0));
    p_lineMap.assign(p_startQuadSize, std::vector<double>(p_startQuadSize, 0.0));

    Cube *icube = p_inputCubes[0];
    Cube *ocube = p_outputCubes[0];
    TileManager otile(*ocube, p_startQuadSize, p_startQuadSize);
    Portal iportal(interp.Samples(), interp.Lines(), icube->getPixelType(),
                   interp.HotSample(), interp.HotLine());

    p_progress->SetMaximumSteps((int) otile.MaxMap());
    p_progress->CheckStatus();

    Run run(*icube, *ocube, p_startQuadSize);
    p_run = &run;
    try {
      if (p_bandChangeFunct == NULL) {
        int bands = ocube->getBandCount();
        long long tilesPerBand = otile.MaxMap() / bands;
        for (long long tile = 1; tile <= tilesPerBand; tile++) {
          for (int band = 1; band <= bands; band++) {
            otile.SetTile((int) tile, band);
            if (p_startQuadSize == 2) {
              SlowGeom(otile, iportal, trans, interp);
            }
            else {
              QuadTree(otile, iportal, trans, interp, band != 1);
            }
            run.output.put(otile);
            p_progress->CheckStatus();
          }
        }
      }
      else {
        int lastBand = 0;
        for (otile.begin(); !otile.end(); otile.next()) {
          if (otile.Band() != lastBand) {
            lastBand = otile.Band();
            p_bandChangeFunct(lastBand);
          }
          if (p_startQuadSize == 2) {
            SlowGeom(otile, iportal, trans, interp);
          }
          else {
            QuadTree(otile, iportal, trans, interp, false);
          }
          run.output.put(otile);
          p_progress->CheckStatus();
        }
      }
      run.output.finish(otile);
    }
    catch (...) {
      p_run = NULL;
      p_sampMap.clear();
      p_lineMap.clear();
      // The tiles computed before the error are written, as they would have
      // been one by one; a failure there leaves the first error to report.
      try {
        run.output.finish(otile);
      }
      catch (...) {
      }
      throw;
    }

    p_run = NULL;
    p_sampMap.clear();
    p_lineMap.clear();
  }


  //! Whether an input position lies inside the input cube (edges included).
  bool ProcessRubberSheet::insideInput(double samp, double line) const {
    Cube *icube = p_inputCubes[0];
    return samp >= 0.5 && line >= 0.5 && line <= icube->getLineCount() + 0.5 &&
           samp <= icube->getSampleCount() + 0.5;
  }


  //! Sets tile pixel index to the interpolated input value at (samp, line).
  void ProcessRubberSheet::interpolate(TileManager &otile, int index, double samp,
                                       double line, Portal &iportal, Interpolator &interp) {
    iportal.SetPosition(samp, line, otile.Band());
    p_inputCubes[0]->read(iportal);
    otile[index] = interp.Interpolate(samp, line, iportal.DoubleBuffer());
  }


  /**
   * Computes one output tile through the quad tree. With useLastTileMap the
   * maps of the previous tile (the same position on an earlier band) are
   * used as they are.
   */
  void ProcessRubberSheet::QuadTree(TileManager &otile, Portal &iportal, Transform &trans,
                                    Interpolator &interp, bool useLastTileMap) {
    if (!useLastTileMap) {
      QuadQueue quadList;
      QueueGuard guard(quadList);
      Quad *quad = new Quad;
      quad->sline = quad->slineTile = otile.Line();
      quad->ssamp = quad->ssampTile = otile.Sample();
      quad->eline = otile.Line(otile.size() - 1);
      quad->esamp = otile.Sample(otile.size() - 1);
      quadList.push_back(quad);
      while (!quadList.empty()) {
        ProcessQuad(quadList, trans, p_lineMap, p_sampMap);
      }
    }

    const int size = p_startQuadSize;
    interpolateTile(otile, iportal, interp, [this, size](int index, double &samp, double &line) {
      int i = index / size;
      int j = index - i * size;
      line = p_lineMap[i][j];
      samp = p_sampMap[i][j];
    });
  }


  /**
   * Sets every pixel of the tile from the input position position(index,
   * sample, line) gives it: Null where the line is Null, otherwise the
   * interpolated value of the window placed there. The windows of the tile
   * are taken from one region of the input read at once, unless their
   * places are too scattered for that to pay, or one of them is no cube
   * coordinate; then each window is read by itself.
   */
  template <class Position>
  void ProcessRubberSheet::interpolateTile(TileManager &otile, Portal &iportal,
                                           Interpolator &interp, Position position) {
    const int count = otile.size();
    const double hotSamp = interp.HotSample();
    const double hotLine = interp.HotLine();
    const int windowSamps = iportal.SampleDimension();
    const int windowLines = iportal.LineDimension();

    // The extent of the windows' first pixels.
    bool regional = p_run != NULL;
    long long mapped = 0;
    double minSamp = 0, maxSamp = 0, minLine = 0, maxLine = 0;
    for (int index = 0; index < count && regional; index++) {
      double samp, line;
      position(index, samp, line);
      if (line == Null) continue;
      double s = samp - hotSamp;
      double l = line - hotLine;
      if (!isCoordinate(s) || !isCoordinate(l)) {
        regional = false;
        break;
      }
      if (mapped == 0) {
        minSamp = maxSamp = s;
        minLine = maxLine = l;
      }
      else {
        minSamp = std::min(minSamp, s);
        maxSamp = std::max(maxSamp, s);
        minLine = std::min(minLine, l);
        maxLine = std::max(maxLine, l);
      }
      mapped++;
    }

    if (regional && mapped > 0) {
      long long s0 = floorOf(minSamp), l0 = floorOf(minLine);
      long long s1 = (long long) floorOf(maxSamp) + windowSamps - 1;
      long long l1 = (long long) floorOf(maxLine) + windowLines - 1;
      double area = (double) (s1 - s0 + 1) * (double) (l1 - l0 + 1);
      double windows = (double) mapped * windowSamps * windowLines;
      regional = s1 <= INT_MAX && l1 <= INT_MAX && area <= regionPixelLimit &&
                 area <= 64.0 * windows + 65536.0;
      if (regional) p_run->input.cover(otile.Band(), (int) s0, (int) l0, (int) s1, (int) l1);
    }

    double window[16 * 16];
    std::vector<double> largeWindow;
    double *values = window;
    if (windowSamps * windowLines > 16 * 16) {
      largeWindow.resize((size_t) windowSamps * windowLines);
      values = largeWindow.data();
    }

    for (int index = 0; index < count; index++) {
      double samp, line;
      position(index, samp, line);
      if (line == Null) {
        otile[index] = Null;
      }
      else if (regional) {
        p_run->input.window(floorOf(samp - hotSamp), floorOf(line - hotLine),
                            windowSamps, windowLines, values);
        otile[index] = interp.Interpolate(samp, line, values);
      }
      else {
        interpolate(otile, index, samp, line, iportal, interp);
      }
    }
  }


  //! Splits the front quad when its line extent allows, else fills it pixel by pixel.
  void ProcessRubberSheet::splitOrFill(QuadQueue &quadList, Transform &trans,
                                       TileMap &lineMap, TileMap &sampMap) {
    Quad *quad = quadList.front();
    if (quad->eline - quad->sline >= p_endQuadSize) {
      SplitQuad(quadList);
    }
    else {
      SlowQuad(quadList, trans, lineMap, sampMap);
    }
  }


  /**
   * Handles the quad at the front of the queue: fills it from a bilinear fit
   * of its corners when the fit holds at the centre, splits it or fills it
   * pixel by pixel otherwise, and drops it when it maps nowhere.
   */
  void ProcessRubberSheet::ProcessQuad(QuadQueue &quadList, Transform &trans,
                                       TileMap &lineMap, TileMap &sampMap) {
    Quad *quad = quadList.front();
    int extent = quad->eline - quad->sline;

    // Corners in the order top-left, top-right, bottom-left, bottom-right.
    double cornerSamp[4] = {(double) quad->ssamp, (double) quad->esamp,
                            (double) quad->ssamp, (double) quad->esamp};
    double cornerLine[4] = {(double) quad->sline, (double) quad->sline,
                            (double) quad->eline, (double) quad->eline};
    double inSamp[4], inLine[4];
    int bad = 0;
    for (int c = 0; c < 4; c++) {
      if (!trans.Xform(inSamp[c], inLine[c], cornerSamp[c], cornerLine[c])) bad++;
    }

    if (bad == 4) {
      if (extent < p_endQuadSize) {
        SlowQuad(quadList, trans, lineMap, sampMap);
        return;
      }
      if (p_forceSamp != Null && p_forceLine != Null &&
          quad->ssamp <= p_forceSamp && p_forceSamp <= quad->esamp &&
          quad->sline <= p_forceLine && p_forceLine <= quad->eline) {
        SplitQuad(quadList);
        return;
      }

      int centerSamp = (quad->ssamp + quad->esamp) / 2;
      int centerLine = (quad->sline + quad->eline) / 2;
      bool found =
        TestLine(trans, quad->ssamp + 1, quad->esamp - 1, quad->sline, quad->sline, 4) ||
        TestLine(trans, quad->ssamp + 1, quad->esamp - 1, quad->eline, quad->eline, 4) ||
        TestLine(trans, quad->ssamp, quad->ssamp, quad->sline + 1, quad->eline - 1, 4) ||
        TestLine(trans, quad->esamp, quad->esamp, quad->sline + 1, quad->eline - 1, 4) ||
        TestLine(trans, centerSamp, centerSamp, quad->sline + 1, quad->eline - 1, 4) ||
        TestLine(trans, quad->ssamp + 1, quad->esamp - 1, centerLine, centerLine, 4);
      if (found) {
        SplitQuad(quadList);
        return;
      }

      for (int line = quad->sline; line <= quad->eline; line++) {
        std::vector<double> &row = lineMap[line - quad->slineTile];
        for (int samp = quad->ssamp; samp <= quad->esamp; samp++) {
          row[samp - quad->ssampTile] = Null;
        }
      }
      delete quad;
      quadList.pop_front();
      return;
    }

    if (bad > 0) {
      splitOrFill(quadList, trans, lineMap, sampMap);
      return;
    }

    // Fit input line and sample as a0 L + a1 S + a2 L S + a3 by Cramer's rule.
    double A[4][4];
    for (int c = 0; c < 4; c++) {
      A[c][0] = cornerLine[c];
      A[c][1] = cornerSamp[c];
      A[c][2] = cornerLine[c] * cornerSamp[c];
      A[c][3] = 1.0;
    }
    double detA = Det4x4(A);
    if (detA == 0.0) {
      splitOrFill(quadList, trans, lineMap, sampMap);
      return;
    }

    double lineCoef[4], sampCoef[4];
    for (int k = 0; k < 4; k++) {
      double B[4][4];
      for (int c = 0; c < 4; c++) {
        for (int m = 0; m < 4; m++) B[c][m] = A[c][m];
      }
      for (int c = 0; c < 4; c++) B[c][k] = inLine[c];
      lineCoef[k] = Det4x4(B) / detA;
      for (int c = 0; c < 4; c++) B[c][k] = inSamp[c];
      sampCoef[k] = Det4x4(B) / detA;
    }

    // The fit must hold within half a pixel at the quad's centre.
    double midLine = (quad->sline + quad->eline) * 0.5;
    double midSamp = (quad->ssamp + quad->esamp) * 0.5;
    double cSamp, cLine;
    if (!trans.Xform(cSamp, cLine, midSamp, midLine)) {
      splitOrFill(quadList, trans, lineMap, sampMap);
      return;
    }
    double fitSamp = sampCoef[0] * midLine + sampCoef[1] * midSamp +
                     sampCoef[2] * midLine * midSamp + sampCoef[3];
    double fitLine = lineCoef[0] * midLine + lineCoef[1] * midSamp +
                     lineCoef[2] * midLine * midSamp + lineCoef[3];
    if (std::fabs(fitSamp - cSamp) > 0.5 || std::fabs(fitLine - cLine) > 0.5) {
      splitOrFill(quadList, trans, lineMap, sampMap);
      return;
    }

    // Fill by forward differences: the values at the first sample step by a
    // constant from line to line, and each line by its own constant.
    double ss = quad->ssamp;
    double firstLine = lineCoef[0] * quad->sline + lineCoef[1] * ss +
                       lineCoef[2] * quad->sline * ss + lineCoef[3];
    double firstSamp = sampCoef[0] * quad->sline + sampCoef[1] * ss +
                       sampCoef[2] * quad->sline * ss + sampCoef[3];
    double firstLineStep = lineCoef[0] + lineCoef[2] * ss;
    double firstSampStep = sampCoef[0] + sampCoef[2] * ss;
    double lineIncr = lineCoef[1] + lineCoef[2] * quad->sline;
    double sampIncr = sampCoef[1] + sampCoef[2] * quad->sline;
    for (int line = quad->sline; line <= quad->eline; line++) {
      std::vector<double> &lrow = lineMap[line - quad->slineTile];
      std::vector<double> &srow = sampMap[line - quad->slineTile];
      double l = firstLine;
      double s = firstSamp;
      for (int samp = quad->ssamp; samp <= quad->esamp; samp++) {
        lrow[samp - quad->ssampTile] = l;
        srow[samp - quad->ssampTile] = s;
        l += lineIncr;
        s += sampIncr;
      }
      firstLine += firstLineStep;
      firstSamp += firstSampStep;
      lineIncr += lineCoef[2];
      sampIncr += sampCoef[2];
    }

    delete quad;
    quadList.pop_front();
  }


  /**
   * Replaces the front quad by its four quarters, appended top-left,
   * top-right, bottom-left, bottom-right. The line extent sets the split for
   * both directions; the right and bottom quarters keep the quad's ends.
   */
  void ProcessRubberSheet::SplitQuad(QuadQueue &quadList) {
    Quad *quad = quadList.front();
    int n = (quad->eline - quad->sline + 1) / 2;

    Quad *q1 = new Quad(*quad);
    q1->eline = quad->sline + n - 1;
    q1->esamp = quad->ssamp + n - 1;
    quadList.push_back(q1);

    Quad *q2 = new Quad(*quad);
    q2->eline = quad->sline + n - 1;
    q2->ssamp = quad->ssamp + n;
    quadList.push_back(q2);

    Quad *q3 = new Quad(*quad);
    q3->sline = quad->sline + n;
    q3->esamp = quad->ssamp + n - 1;
    quadList.push_back(q3);

    Quad *q4 = new Quad(*quad);
    q4->sline = quad->sline + n;
    q4->ssamp = quad->ssamp + n;
    quadList.push_back(q4);

    delete quad;
    quadList.pop_front();
  }


  /**
   * Fills the maps of the front quad by transforming each of its pixels;
   * pixels that do not map, or map outside the input cube, get Null.
   */
  void ProcessRubberSheet::SlowQuad(QuadQueue &quadList, Transform &trans,
                                    TileMap &lineMap, TileMap &sampMap) {
    Quad *quad = quadList.front();
    for (int line = quad->sline; line <= quad->eline; line++) {
      std::vector<double> &lrow = lineMap[line - quad->slineTile];
      std::vector<double> &srow = sampMap[line - quad->slineTile];
      for (int samp = quad->ssamp; samp <= quad->esamp; samp++) {
        int j = samp - quad->ssampTile;
        lrow[j] = Null;
        double inSamp, inLine;
        if (trans.Xform(inSamp, inLine, samp, line) && insideInput(inSamp, inLine)) {
          lrow[j] = inLine;
          srow[j] = inSamp;
        }
      }
    }
    delete quad;
    quadList.pop_front();
  }


  //! Computes one output tile by transforming every one of its pixels.
  void ProcessRubberSheet::SlowGeom(TileManager &otile, Portal &iportal, Transform &trans,
                                    Interpolator &interp) {
    // Every pixel is transformed first; the tile's windows are then read together.
    const int count = otile.size();
    double samps[4], lines[4];
    std::vector<double> moreSamps, moreLines;
    double *sampOf = samps, *lineOf = lines;
    if (count > 4) {
      moreSamps.resize(count);
      moreLines.resize(count);
      sampOf = moreSamps.data();
      lineOf = moreLines.data();
    }
    for (int i = 0; i < count; i++) {
      double inSamp, inLine;
      if (trans.Xform(inSamp, inLine, otile.Sample(i), otile.Line(i)) &&
          insideInput(inSamp, inLine)) {
        sampOf[i] = inSamp;
        lineOf[i] = inLine;
      }
      else {
        lineOf[i] = Null;
      }
    }
    interpolateTile(otile, iportal, interp, [sampOf, lineOf](int i, double &samp, double &line) {
      line = lineOf[i];
      samp = sampOf[i];
    });
  }


  /**
   * Whether any point of the grid from (ssamp, sline) to (esamp, eline) at the
   * given step maps; stops at the first that does.
   */
  bool ProcessRubberSheet::TestLine(Transform &trans, int ssamp, int esamp, int sline,
                                    int eline, int increment) {
    for (int line = sline; line <= eline; line += increment) {
      for (int samp = ssamp; samp <= esamp; samp += increment) {
        double inSamp, inLine;
        if (trans.Xform(inSamp, inLine, samp, line)) return true;
      }
    }
    return false;
  }


  //! The determinant of a 3 x 3 matrix.
  double ProcessRubberSheet::Det3x3(double m[3][3]) {
    return m[0][0] * m[1][1] * m[2][2] - m[0][0] * m[1][2] * m[2][1] -
           m[0][1] * m[1][0] * m[2][2] + m[0][1] * m[1][2] * m[2][0] +
           m[0][2] * m[1][0] * m[2][1] - m[0][2] * m[1][1] * m[2][0];
  }


  //! The determinant of a 4 x 4 matrix by cofactors along the first row.
  double ProcessRubberSheet::Det4x4(double m[4][4]) {
    double det = 0.0;
    double sign = 1.0;
    for (int col = 0; col < 4; col++) {
      double minor[3][3];
      for (int r = 1; r < 4; r++) {
        int mc = 0;
        for (int c = 0; c < 4; c++) {
          if (c == col) continue;
          minor[r - 1][mc++] = m[r][c];
        }
      }
      det += sign * m[0][col] * Det3x3(minor);
      sign = -sign;
    }
    return det;
  }
}
