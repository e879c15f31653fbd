#ifndef ProcessBySpectra_h
#define ProcessBySpectra_h

#include <string>
#include <vector>

#include "ProcessByWalk.h"

namespace Orva {

  /**
   * Feeds a program function spectra: every band of one pixel, of one line
   * or of one sample column at a time, in place over one cube, from one
   * input to one output, or over lists of cubes.
   *
   * Every further input must have each of the first input's lines, samples
   * and bands or 1 of them. Wrapping is on, so in the list mode an input
   * with fewer spectra than the run starts again at its first.
   */
  class ProcessBySpectra : public ProcessByWalk<ProcessBySpectra> {
    public:
      //! The shape of the spectra handed to the function.
      enum SpectraType {
        PerPixel = 0,   //!< 1 x 1 x bands: the spectrum of one pixel.
        PerLine = 1,    //!< samples x 1 x bands: the spectra of one line.
        PerSample = 2   //!< 1 x lines x bands: the spectra of one sample column.
      };

      ProcessBySpectra();

      void SetType(const int type);

    private:
      friend class ProcessByWalk<ProcessBySpectra>;

      //! Every input added by name meets these besides the caller's requirements.
      static constexpr int InputRequirements = RequireSameSpatialSize | RequireEachMatchOrOne;

      void VerifyCubeInPlace();
      void VerifyCubeIO();
      void VerifyCubeIOList();
      std::vector<int> brickOf(const Cube *cube) const;

      int p_spectraType;  //!< One of SpectraType.
  };
}

#endif
