#ifndef Reduce_h
#define Reduce_h

#include <string>
#include <vector>

#include "PvlGroup.h"

namespace Orva {
  class Cube;
  class Portal;

  /**
   * The geometry of shrinking an area of an input cube by a sample and a line
   * scale (input pixels per output pixel). Its derived function objects,
   * Nearest and Average, each fill one output line per call; a line-by-line
   * process presents them the output lines of band 1 in order, then those of
   * band 2, and so on.
   */
  class Reduce {
    public:
      Reduce(Cube *inCube, const std::vector<std::string> bands,
             const double sampleScale, const double lineScale);
      ~Reduce();

      void setInputBoundary(int startSample, int endSample, int startLine, int endLine);

      //! Samples of the output cube.
      int OutputSamples() const {
        return p_onsamps;
      }
      //! Lines of the output cube.
      int OutputLines() const {
        return p_onlines;
      }

      PvlGroup UpdateOutputLabel(Cube *outCube);

    protected:
      void readLine(int line);
      double linePixel(int offset) const;

      Cube *p_icube;                   //!< not owned
      double p_sscale;                 //!< input samples per output sample
      double p_lscale;                 //!< input lines per output line
      int p_startSample;               //!< first sample of the area
      int p_endSample;                 //!< last sample of the area
      int p_startLine;                 //!< first line of the area
      int p_endLine;                   //!< last line of the area
      double p_line;                   //!< next input line, from 1 at the area's first line
      int p_onsamps;                   //!< output sample count
      int p_onlines;                   //!< output line count
      int p_inputSamples;              //!< samples of the area
      int p_inputLines;                //!< lines of the area
      int p_numBands;                  //!< bands of the input cube
      int p_band;                      //!< band being reduced
      std::vector<std::string> p_bands;  //!< band list handed over at construction
      Portal *p_lineBuffer;            //!< owned; one whole input line, area start first

    private:
      Reduce(const Reduce &other) = delete;
      Reduce &operator=(const Reduce &other) = delete;

      void computeOutputSize();
  };
}

#endif
