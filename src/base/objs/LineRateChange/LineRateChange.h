#ifndef LineRateChange_h
#define LineRateChange_h

namespace Orva {

  /**
   * One period of constant line rate of a line-scan observation: the image
   * line it starts at, the ephemeris time of that line and its seconds per
   * line.
   */
  struct LineRateChange {
    int firstLine;          //!< parent line at which the period starts
    double firstTime;       //!< ephemeris seconds of firstLine
    double secondsPerLine;  //!< line rate of the period
  };
}

#endif
