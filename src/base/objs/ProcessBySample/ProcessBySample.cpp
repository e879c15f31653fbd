#include "ProcessBySample.h"

#include "Cube.h"
#include "ProcessCubeChecks.h"

namespace Orva {

  //! A brick process with wrapping on, so one-band list inputs start again per band.
  ProcessBySample::ProcessBySample() {
    SetWrap(true);
  }


  //! Adds a cube the caller has opened, as Process::SetInputCube(Cube*) does.
  void ProcessBySample::SetInputCube(Cube *inCube) {
    Process::SetInputCube(inCube);
  }


  //! Process::SetInputCube by parameter with RequireSameSpatialSize and RequireBandsMatchOrOne.
  Cube *ProcessBySample::SetInputCube(const std::string &parameter, int requirements) {
    return Process::SetInputCube(parameter,
                                 requirements | RequireSameSpatialSize | RequireBandsMatchOrOne);
  }


  //! Process::SetInputCube by file name with RequireSameSpatialSize and RequireBandsMatchOrOne.
  Cube *ProcessBySample::SetInputCube(const std::string &fname, const DidoDidributeInput &att,
                                      int requirements) {
    return Process::SetInputCube(fname, att,
                                 requirements | RequireSameSpatialSize | RequireBandsMatchOrOne);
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


  //! The in-place loop over sample columns.
  void ProcessBySample::StartProcess(void funct(Buffer &inout)) {
    VerifyCubeInPlace();
    runInPlace(funct);
  }


  //! The one-to-one loop over sample columns.
  void ProcessBySample::StartProcess(void funct(Buffer &in, Buffer &out)) {
    VerifyCubeIO();
    runIO(funct);
  }


  //! The list loop over sample columns.
  void ProcessBySample::StartProcess(void funct(std::vector<Buffer *> &in,
                                                std::vector<Buffer *> &out)) {
    VerifyCubeIOList();
    runIOList(funct);
  }
}
