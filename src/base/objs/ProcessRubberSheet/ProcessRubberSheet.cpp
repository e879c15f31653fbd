#include "ProcessRubberSheet.h"

#include <cmath>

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
  }


  //! No callback, empty maps, no forced point, tiles of 128, quads down to 8.
  ProcessRubberSheet::ProcessRubberSheet() :
    p_bandChangeFunct(NULL), p_forceSamp(Null), p_forceLine(Null),
    p_startQuadSize(128), p_endQuadSize(8) {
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
            ocube->write(otile);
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
          ocube->write(otile);
          p_progress->CheckStatus();
        }
      }
    }
    catch (...) {
      p_sampMap.clear();
      p_lineMap.clear();
      throw;
    }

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

    int index = 0;
    for (int i = 0; i < p_startQuadSize; i++) {
      for (int j = 0; j < p_startQuadSize; j++, index++) {
        double line = p_lineMap[i][j];
        if (line == Null) {
          otile[index] = Null;
        }
        else {
          interpolate(otile, index, p_sampMap[i][j], line, iportal, interp);
        }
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
    for (int i = 0; i < otile.size(); i++) {
      double inSamp, inLine;
      if (trans.Xform(inSamp, inLine, otile.Sample(i), otile.Line(i)) &&
          insideInput(inSamp, inLine)) {
        interpolate(otile, i, inSamp, inLine, iportal, interp);
      }
      else {
        otile[i] = Null;
      }
    }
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
