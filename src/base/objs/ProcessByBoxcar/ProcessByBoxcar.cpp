#include "ProcessByBoxcar.h"

#include "BoxcarCachingAlgorithm.h"
#include "BoxcarManager.h"
#include "Cube.h"
#include "iException.h"
#include "ProcessCubeChecks.h"
#include "LineManager.h"
#include "Progress.h"

namespace Orva {

  //! A process without a boxcar size.
  ProcessByBoxcar::ProcessByBoxcar() {
    p_boxcarSize = false;
    p_boxcarSamples = 0;
    p_boxcarLines = 0;
  }


  ProcessByBoxcar::~ProcessByBoxcar() {
  }


  //! The window size of the next run.
  void ProcessByBoxcar::SetBoxcarSize(const int ns, const int nl) {
    p_boxcarSamples = ns;
    p_boxcarLines = nl;
    p_boxcarSize = true;
  }


  /**
   * For every pixel of every line of every band in turn: reads the window
   * centred on the pixel, lets the function set the pixel's output value,
   * and writes each finished output line.
   */
  void ProcessByBoxcar::StartProcess(void funct(Buffer &in, double &out)) {
    ProcessCubeChecks::requireOneInputAndOutput(p_inputCubes.size(), p_outputCubes.size(),
                                                "ProcessByBoxcar");
    Cube *in = p_inputCubes[0];
    Cube *out = p_outputCubes[0];
    ProcessCubeChecks::requireSameSize(*in, *out,
                                       ProcessCubeChecks::Lines | ProcessCubeChecks::Samples |
                                           ProcessCubeChecks::Bands,
                                       "ProcessByBoxcar");
    if (!p_boxcarSize) {
      throw iException::Message(iException::ProgrammerError,
                                "Use the SetBoxcarSize method to set the boxcar size",
                                "ProcessByBoxcar", __LINE__);
    }

    BoxcarManager box(*in, p_boxcarSamples, p_boxcarLines);
    LineManager line(*out);

    in->addCachingAlgorithm(new BoxcarCachingAlgorithm());
    out->addCachingAlgorithm(new BoxcarCachingAlgorithm());

    p_progress->SetMaximumSteps(in->getLineCount() * in->getBandCount());
    p_progress->CheckStatus();

    double value;
    box.begin();
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) {
        in->read(box);
        funct(box, value);
        line[i] = value;
        box.next();
      }
      out->write(line);
      p_progress->CheckStatus();
    }
  }


  //! Forgets the boxcar size, then closes and deletes every cube.
  void ProcessByBoxcar::EndProcess() {
    p_boxcarSize = false;
    Process::EndProcess();
  }
}
