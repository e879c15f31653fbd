#ifndef SubArea_h
#define SubArea_h

namespace Orva {
  class Cube;
  class PvlGroup;

  /**
   * The record of an output cube cut from an area of an input cube and
   * resampled at a sample and a line increment (input pixels per output
   * pixel), which brings the output's AlphaCube, Mapping and Instrument
   * groups in line with the new pixel grid.
   */
  class SubArea {
    public:
      SubArea();

      void SetSubArea(int orignl, int origns, int sl, int ss, int el, int es,
                      double linc, double sinc);

      void UpdateLabel(Cube *icube, Cube *ocube, PvlGroup &results);

    private:
      int p_sl;        //!< start line
      int p_ss;        //!< start sample
      int p_el;        //!< end line
      int p_es;        //!< end sample
      int p_nl;        //!< lines of the input cube
      int p_ns;        //!< samples of the input cube
      double p_linc;   //!< input lines per output line
      double p_sinc;   //!< input samples per output sample
  };
}

#endif
