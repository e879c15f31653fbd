#ifndef ProcessByBoxcar_h
#define ProcessByBoxcar_h

#include "Process.h"

namespace Orva {
  class Buffer;

  /**
   * Hands a program function a window (boxcar) centred on each pixel of one
   * input cube in turn and stores the value the function returns as that
   * pixel of an output cube of the same size. Window pixels outside the
   * cube read as Null.
   *
   * The boxcar size must be set before each run; EndProcess() forgets it.
   */
  class ProcessByBoxcar : public Process {
    public:
      ProcessByBoxcar();
      virtual ~ProcessByBoxcar();

      void SetBoxcarSize(const int ns, const int nl);

      void StartProcess(void funct(Buffer &in, double &out));

      virtual void EndProcess();

    private:
      bool p_boxcarSize;     //!< SetBoxcarSize was called for this run.
      int p_boxcarSamples;   //!< Samples of the window.
      int p_boxcarLines;     //!< Lines of the window.
  };
}

#endif
