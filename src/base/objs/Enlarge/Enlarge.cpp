#include "Enlarge.h"

#include <cmath>

#include "Cube.h"
#include "iException.h"
#include "iString.h"
#include "PvlKeyword.h"
#include "SubArea.h"

namespace Orva {

  namespace {
    //! Refuses a scale that is not a finite number above 0.
    void checkScale(double scale, const std::string &which, int line) {
      if (!(std::isfinite(scale) && scale > 0.0)) {
        std::string msg = "Invalid " + which + " scale [" + iString(scale) +
                          "]; it must be a finite number above 0";
        throw iException::Message(iException::ProgrammerError, msg, "Enlarge", line);
      }
    }
  }


  /**
   * Enlarges the whole of inCube by the given scales; the output counts are
   * the ceilings of the input counts times the scales.
   */
  Enlarge::Enlarge(Cube *inCube, const double sampleScale, const double lineScale) :
    p_inCube(inCube), p_sampleScale(sampleScale), p_lineScale(lineScale) {
    checkScale(sampleScale, "sample", __LINE__);
    checkScale(lineScale, "line", __LINE__);
    p_ss = 1.0;
    p_sl = 1.0;
    p_es = inCube->getSampleCount();
    p_el = inCube->getLineCount();
    p_outSamples = (int) std::ceil(inCube->getSampleCount() * sampleScale);
    p_outLines = (int) std::ceil(inCube->getLineCount() * lineScale);
  }


  Enlarge::~Enlarge() {
  }


  /**
   * Sets the area to enlarge (inclusive pixel numbers). A bound outside the
   * cube keeps its previous value; an inverted area, before or after that,
   * is refused and changes nothing.
   */
  void Enlarge::SetInputArea(double ss, double es, double sl, double el) {
    std::string msg = "Error in Input Area Dimesions";
    if (ss > es || sl > el) {
      throw iException::Message(iException::ProgrammerError, msg, "Enlarge", __LINE__);
    }
    double newSs = ss >= 1 ? ss : p_ss;
    double newEs = es <= p_inCube->getSampleCount() ? es : p_es;
    double newSl = sl >= 1 ? sl : p_sl;
    double newEl = el <= p_inCube->getLineCount() ? el : p_el;
    if (newSs > newEs || newSl > newEl) {
      throw iException::Message(iException::ProgrammerError, msg, "Enlarge", __LINE__);
    }
    p_ss = newSs;
    p_es = newEs;
    p_sl = newSl;
    p_el = newEl;
    p_outSamples = (int) std::ceil((p_es - p_ss + 1.0) * p_sampleScale);
    p_outLines = (int) std::ceil((p_el - p_sl + 1.0) * p_lineScale);
  }


  //! Samples of the output cube.
  int Enlarge::OutputSamples() const {
    return p_outSamples;
  }


  //! Lines of the output cube.
  int Enlarge::OutputLines() const {
    return p_outLines;
  }


  //! The input position of an output position; always maps.
  bool Enlarge::Xform(double &inSample, double &inLine, double outSample, double outLine) {
    inSample = (outSample - 0.5) / p_sampleScale + 0.5 + (p_ss - 1.0);
    inLine = (outLine - 0.5) / p_lineScale + 0.5 + (p_sl - 1.0);
    return true;
  }


  /**
   * Brings the output cube's label in line with the enlargement and returns
   * the "Results" group describing it.
   */
  PvlGroup Enlarge::UpdateOutputLabel(Cube *outCube) {
    int ns = p_inCube->getSampleCount();
    int nl = p_inCube->getLineCount();
    int ss = (int) p_ss;
    int es = (int) p_es;
    int sl = (int) p_sl;
    int el = (int) p_el;

    PvlGroup results("Results");
    results.AddKeyword(PvlKeyword("InputLines", iString(nl)));
    results.AddKeyword(PvlKeyword("InputSamples", iString(ns)));
    results.AddKeyword(PvlKeyword("StartingLine", iString(sl)));
    results.AddKeyword(PvlKeyword("StartingSample", iString(ss)));
    results.AddKeyword(PvlKeyword("EndingLine", iString(el)));
    results.AddKeyword(PvlKeyword("EndingSample", iString(es)));
    results.AddKeyword(PvlKeyword("LineIncrement", iString(1.0 / p_lineScale, 14)));
    results.AddKeyword(PvlKeyword("SampleIncrement", iString(1.0 / p_sampleScale, 14)));
    results.AddKeyword(PvlKeyword("OutputLines", iString(p_outLines)));
    results.AddKeyword(PvlKeyword("OutputSamples", iString(p_outSamples)));

    SubArea subArea;
    subArea.SetSubArea(nl, ns, sl, ss, el, es, 1.0 / p_lineScale, 1.0 / p_sampleScale);
    subArea.UpdateLabel(p_inCube, outCube, results);
    return results;
  }
}
