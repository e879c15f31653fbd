#include "Reduce.h"

#include <cmath>

#include "Cube.h"
#include "iException.h"
#include "iString.h"
#include "Portal.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "SubArea.h"

namespace Orva {

  /**
   * Reduces the whole of inCube by the given scales. The band list is kept
   * with the object; the bands are read 1, 2, ... in order.
   */
  Reduce::Reduce(Cube *inCube, const std::vector<std::string> bands,
                 const double sampleScale, const double lineScale) :
    p_icube(inCube), p_sscale(sampleScale), p_lscale(lineScale), p_line(1.0),
    p_band(1), p_bands(bands), p_lineBuffer(NULL) {
    const double scales[] = {sampleScale, lineScale};
    const char *names[] = {"sample", "line"};
    for (int i = 0; i < 2; i++) {
      if (!(std::isfinite(scales[i]) && scales[i] > 0.0)) {
        std::string msg = "Invalid " + std::string(names[i]) + " scale [" +
                          iString(scales[i]) + "]; it must be a finite number above 0";
        throw iException::Message(iException::ProgrammerError, msg, "Reduce", __LINE__);
      }
    }
    p_startSample = 1;
    p_endSample = inCube->getSampleCount();
    p_startLine = 1;
    p_endLine = inCube->getLineCount();
    p_numBands = inCube->getBandCount();
    computeOutputSize();
    p_lineBuffer = new Portal(inCube->getSampleCount(), 1, inCube->getPixelType(), -0.5, -0.5);
  }


  Reduce::~Reduce() {
    delete p_lineBuffer;
  }


  //! Area sizes and output counts from the area and the scales.
  void Reduce::computeOutputSize() {
    p_inputSamples = p_endSample - p_startSample + 1;
    p_inputLines = p_endLine - p_startLine + 1;
    p_onsamps = (int) std::ceil(p_inputSamples / p_sscale);
    p_onlines = (int) std::ceil(p_inputLines / p_lscale);
  }


  /**
   * Sets the area to reduce (inclusive, not checked) and restarts the line
   * position.
   */
  void Reduce::setInputBoundary(int startSample, int endSample, int startLine, int endLine) {
    p_startSample = startSample;
    p_endSample = endSample;
    p_startLine = startLine;
    p_endLine = endLine;
    computeOutputSize();
    p_line = 1.0;
  }


  //! Reads input line (cube numbering) of the current band into the line buffer.
  void Reduce::readLine(int line) {
    p_lineBuffer->SetPosition(p_startSample, line, p_band);
    p_icube->read(*p_lineBuffer);
  }


  //! The line buffer's pixel at an offset from the area's first sample; Null past its ends.
  double Reduce::linePixel(int offset) const {
    if (offset < 0 || offset >= p_lineBuffer->size()) return Null;
    return (*p_lineBuffer)[offset];
  }


  /**
   * Brings the output cube's label in line with the reduction and returns
   * the "Results" group describing it.
   */
  PvlGroup Reduce::UpdateOutputLabel(Cube *outCube) {
    PvlGroup results("Results");
    results.AddKeyword(PvlKeyword("InputLines", iString(p_inputLines)));
    results.AddKeyword(PvlKeyword("InputSamples", iString(p_inputSamples)));
    results.AddKeyword(PvlKeyword("StartingLine", iString(p_startLine)));
    results.AddKeyword(PvlKeyword("StartingSample", iString(p_startSample)));
    results.AddKeyword(PvlKeyword("EndingLine", iString(p_endLine)));
    results.AddKeyword(PvlKeyword("EndingSample", iString(p_endSample)));
    results.AddKeyword(PvlKeyword("LineIncrement", iString(p_lscale, 14)));
    results.AddKeyword(PvlKeyword("SampleIncrement", iString(p_sscale, 14)));
    results.AddKeyword(PvlKeyword("OutputLines", iString(p_onlines)));
    results.AddKeyword(PvlKeyword("OutputSamples", iString(p_onsamps)));

    SubArea subArea;
    subArea.SetSubArea(p_icube->getLineCount(), p_icube->getSampleCount(), p_startLine,
                       p_startSample, p_endLine, p_endSample, p_lscale, p_sscale);
    subArea.UpdateLabel(p_icube, outCube, results);
    return results;
  }
}
