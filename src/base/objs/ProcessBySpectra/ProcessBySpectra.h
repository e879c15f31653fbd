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

      void SetInputCube(Cube *inCube);
      Cube *SetInputCube(const std::string &parameter, int requirements = 0);
      Cube *SetInputCube(const std::string &fname, const DidoDidributeInput &att,
                         int requirements = 0);

      void StartProcess(void funct(Buffer &inout));
      void StartProcess(void funct(Buffer &in, Buffer &out));
      void StartProcess(void funct(std::vector<Buffer *> &in, std::vector<Buffer *> &out));

      using ProcessByWalk<ProcessBySpectra>::StartProcess;

    private:
      friend class ProcessByWalk<ProcessBySpectra>;

      void VerifyCubeInPlace();
      void VerifyCubeIO();
      void VerifyCubeIOList();
      std::vector<int> brickOf(const Cube *cube) const;

      int p_spectraType;  //!< One of SpectraType.
  };
}

#endif
