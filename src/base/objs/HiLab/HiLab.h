#ifndef HiLab_h
#define HiLab_h

namespace Orva {
  class Cube;
}

/**
 * The detector of a HiRISE image cube: the CPMM and channel numbers, the
 * summing and the TDI of the cube's Instrument group, and the CCD number
 * that the CPMM number stands for.
 */
class HiLab {
  public:
    HiLab(Orva::Cube *cube);

    int getCpmmNumber() const { return p_cpmmNumber; }
    int getChannelNumber() const { return p_channel; }
    int getSumming() const { return p_bin; }
    int getTdi() const { return p_tdi; }
    int getCcd() const;

  private:
    int p_cpmmNumber;
    int p_channel;
    int p_bin;
    int p_tdi;
};

#endif
