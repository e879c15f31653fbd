#ifndef Enlarge_h
#define Enlarge_h

#include "PvlGroup.h"
#include "Transform.h"

namespace Orva {
  class Cube;

  /**
   * The transformation that magnifies an area of an input cube by a sample
   * and a line scale (output pixels per input pixel), for ProcessRubberSheet.
   * The outer edge of the first output pixel maps to the outer edge of the
   * area's first input pixel, so the enlarged pixels tile the area exactly.
   */
  class Enlarge : public Transform {
    public:
      Enlarge(Cube *inCube, const double sampleScale, const double lineScale);
      ~Enlarge();

      void SetInputArea(double ss, double es, double sl, double el);

      int OutputSamples() const;
      int OutputLines() const;

      bool Xform(double &inSample, double &inLine, double outSample, double outLine);

      PvlGroup UpdateOutputLabel(Cube *outCube);

    private:
      Cube *p_inCube;       //!< not owned
      int p_outSamples;     //!< output sample count
      int p_outLines;       //!< output line count
      double p_sampleScale; //!< output samples per input sample
      double p_lineScale;   //!< output lines per input line
      double p_ss;          //!< first sample of the area
      double p_es;          //!< last sample of the area
      double p_sl;          //!< first line of the area
      double p_el;          //!< last line of the area
  };
}

#endif
