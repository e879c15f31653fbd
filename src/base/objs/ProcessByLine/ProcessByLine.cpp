#include "ProcessByLine.h"

#include "Cube.h"
#include "ProcessCubeChecks.h"

namespace Orva {

  //! A brick process with wrapping on.
  ProcessByLine::ProcessByLine() {
    SetWrap(true);
  }


  //! Adds a cube the caller has opened, as Process::SetInputCube(Cube*) does.
  void ProcessByLine::SetInputCube(Cube *inCube) {
    Process::SetInputCube(inCube);
  }


  //! Process::SetInputCube by parameter with RequireSameSpatialSize and RequireBandsMatchOrOne.
  Cube *ProcessByLine::SetInputCube(const std::string &parameter, int requirements) {
    return Process::SetInputCube(parameter,
                                 requirements | RequireSameSpatialSize | RequireBandsMatchOrOne);
  }


  //! Process::SetInputCube by file name with RequireSameSpatialSize and RequireBandsMatchOrOne.
  Cube *ProcessByLine::SetInputCube(const std::string &fname, const DidoDidributeInput &att,
                                    int requirements) {
    return Process::SetInputCube(fname, att,
                                 requirements | RequireSameSpatialSize | RequireBandsMatchOrOne);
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


  //! The in-place loop over lines.
  void ProcessByLine::StartProcess(void funct(Buffer &inout)) {
    VerifyCubeInPlace();
    runInPlace(funct);
  }


  //! The one-to-one loop over lines.
  void ProcessByLine::StartProcess(void funct(Buffer &in, Buffer &out)) {
    VerifyCubeIO();
    runIO(funct);
  }


  //! The list loop over lines.
  void ProcessByLine::StartProcess(void funct(std::vector<Buffer *> &in,
                                              std::vector<Buffer *> &out)) {
    VerifyCubeIOList();
    runIOList(funct);
  }
}
