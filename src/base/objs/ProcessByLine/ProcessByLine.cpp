#include "ProcessByLine.h"

#include "Cube.h"
#include "ProcessCubeChecks.h"

namespace Orva {

  //! A brick process with wrapping on.
  ProcessByLine::ProcessByLine() {
    SetWrap(true);
  }


  //! Exactly one cube; its bricks are whole lines.
  void ProcessByLine::VerifyCubeInPlace() {
    Cube *cube = ProcessCubeChecks::onlyCube(p_inputCubes, p_outputCubes, "ProcessByLine");
    SetBrickSize(cube->getSampleCount(), 1, 1);
  }


  /**
   * One input and one output with equal line and band counts; the sample
   * counts may differ, each cube's bricks are its own whole lines.
   */
  void ProcessByLine::VerifyCubeIO() {
    ProcessCubeChecks::requireOneInputAndOutput(p_inputCubes.size(), p_outputCubes.size(),
                                                "ProcessByLine");
    Cube *in = p_inputCubes[0];
    Cube *out = p_outputCubes[0];
    ProcessCubeChecks::requireSameSize(*in, *out,
                                       ProcessCubeChecks::Lines | ProcessCubeChecks::Bands,
                                       "ProcessByLine");
    SetInputBrickSize(in->getSampleCount(), 1, 1);
    SetOutputBrickSize(out->getSampleCount(), 1, 1);
  }


  /**
   * At least one cube; every output with the first output's lines and
   * bands (inputs were tested when added); each cube's bricks are its own
   * whole lines.
   */
  void ProcessByLine::VerifyCubeIOList() {
    ProcessCubeChecks::requireSomeCube(p_inputCubes.size(), p_outputCubes.size(), "ProcessByLine");
    ProcessCubeChecks::requireOutputsLike(p_outputCubes, nullptr,
                                          ProcessCubeChecks::Lines | ProcessCubeChecks::Bands,
                                          "ProcessByLine");

    for (int i = 1; i <= (int) p_inputCubes.size(); i++) {
      SetInputBrickSize(p_inputCubes[i - 1]->getSampleCount(), 1, 1, i);
    }
    for (int i = 1; i <= (int) p_outputCubes.size(); i++) {
      SetOutputBrickSize(p_outputCubes[i - 1]->getSampleCount(), 1, 1, i);
    }
  }
}
