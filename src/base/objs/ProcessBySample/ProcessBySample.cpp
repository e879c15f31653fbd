#include "ProcessBySample.h"

#include "Cube.h"
#include "ProcessCubeChecks.h"

namespace Orva {

  //! A brick process with wrapping on, so one-band list inputs start again per band.
  ProcessBySample::ProcessBySample() {
    SetWrap(true);
  }


  //! Exactly one cube; its bricks are whole sample columns.
  void ProcessBySample::VerifyCubeInPlace() {
    Cube *cube = ProcessCubeChecks::onlyCube(p_inputCubes, p_outputCubes, "ProcessBySample");
    SetBrickSize(1, cube->getLineCount(), 1);
  }


  /**
   * One input and one output with equal sample and band counts; the line
   * counts may differ, each cube's bricks are its own whole columns.
   */
  void ProcessBySample::VerifyCubeIO() {
    ProcessCubeChecks::requireOneInputAndOutput(p_inputCubes.size(), p_outputCubes.size(),
                                                "ProcessBySample");
    Cube *in = p_inputCubes[0];
    Cube *out = p_outputCubes[0];
    ProcessCubeChecks::requireSameSize(*in, *out,
                                       ProcessCubeChecks::Samples | ProcessCubeChecks::Bands,
                                       "ProcessBySample");
    SetInputBrickSize(1, in->getLineCount(), 1);
    SetOutputBrickSize(1, out->getLineCount(), 1);
  }


  /**
   * At least one cube; every output with the first output's samples and
   * bands; each cube's bricks are its own whole columns.
   */
  void ProcessBySample::VerifyCubeIOList() {
    ProcessCubeChecks::requireSomeCube(p_inputCubes.size(), p_outputCubes.size(),
                                       "ProcessBySample");
    ProcessCubeChecks::requireOutputsLike(p_outputCubes, nullptr,
                                          ProcessCubeChecks::Samples | ProcessCubeChecks::Bands,
                                          "ProcessBySample");

    for (int i = 1; i <= (int) p_inputCubes.size(); i++) {
      SetInputBrickSize(1, p_inputCubes[i - 1]->getLineCount(), 1, i);
    }
    for (int i = 1; i <= (int) p_outputCubes.size(); i++) {
      SetOutputBrickSize(1, p_outputCubes[i - 1]->getLineCount(), 1, i);
    }
  }
}
